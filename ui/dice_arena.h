// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The game window: every control made from the control table, reachable by name and index, and
// the window's events handed on as signals. The window holds no rules; the game window's
// procedures (arena/) act on its controls.

// moc cannot read the Swedish control names; it needs nothing from these headers.
#ifndef Q_MOC_RUN
#include "ui/arena_controls.h"
#endif
#include "ui/announcer.h"
#include "ui/controls.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <array>

namespace vorlen {

class DiceArena : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize InnerSize{419, 355};

    DiceArena();

    ArenaControls& controls() { return m_controls; }
    // The control made from a row of the table, in table order.
    QObject* controlAt(int row) const { return m_byRow[row]; }
    // The window's context menu (right click, the Menu key, Shift+F10): "Regler" (F1),
    // "Om Vorlen", "Ljud", and "Avluta programmet" (Ctrl+Q), which ends the program exactly as
    // the quit button does. The keys work wherever the focus is in the window.
    QAction* rulesAction() const { return m_rules; }
    QAction* aboutAction() const { return m_about; }
    // "Ljud": checked while the finale's tune is to be heard. On when the window opens.
    QAction* soundSwitch() const { return m_sound; }
    QAction* quitAction() const { return m_quit; }
    QMenu* contextMenu() const { return m_menu; }
    // Tells assistive tools a message at once (see Announcer).
    void announce(const QString& message) { m_announcer->announce(message); }
    Announcer* announcer() const { return m_announcer; }

signals:
    void beginnerClicked();
    void counterClicked(int index);
    void playerClicked(int index);
    void exiterClicked();
    void rulesAsked();
    void aboutAsked();
    void playTimerTicked();
    // The window is being closed (close box, system menu, or the desktop going down). The
    // handler ends the program; the window never refuses to close.
    void unloading();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QObject* makeControl(const ControlRow& row);
    template <class T> T* find(ControlName name, int index) const;
    void collectControls();
    void connectEvents();
    void setTabOrder();
    void makeContextMenu();

    // Holds every visible control; it keeps the laid-out size when the window grows, so a
    // larger window only shows more of the button-face background, never what lies outside.
    QWidget* m_inner;
    std::array<QObject*, ArenaControlTable.size()> m_byRow{};
    ArenaControls m_controls;
    QAction* m_rules = nullptr;
    QAction* m_about = nullptr;
    QAction* m_sound = nullptr;
    QAction* m_quit = nullptr;
    QMenu* m_menu = nullptr;
    Announcer* m_announcer = nullptr;
};

} // namespace vorlen
