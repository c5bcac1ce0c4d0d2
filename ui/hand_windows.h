// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The windows a player opens beside the game and closes again: the rules with the points table
// (F1), and "Om Vorlen". Neither touches the contest: opening and closing one leaves the
// turn, the focus and the finale as they were.

#include "ui/picture.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace vorlen {

// A window of its own that Escape and the close box close. F1 and Ctrl+Q mean in it what they
// mean in the game's windows; it keeps nothing running when the game's own windows close, and
// on closing it hands the keyboard back to the window it was opened from.
class HandWindow : public QWidget
{
    Q_OBJECT
public:
    // Shows the window in front, or brings it to the front when it is open already.
    void bringUp();

signals:
    void rulesAsked();
    void quitAsked();

protected:
    HandWindow();
    void hideEvent(QHideEvent* event) override;
    // Where the window opens the first time, given the window it was opened from, if any.
    // Centred on the screen unless a window says otherwise.
    virtual void placeFirst(QWidget* cameFrom);

private:
    QPointer<QWidget> m_cameFrom;
    bool m_placed = false;
};

// The title picture with its rules and points table, without "Till spel"; a screen reader
// finds the rules in its description, as in the title window's. It opens beside the window it
// was opened from where the screen has room, so that the game stays in sight.
class RulesWindow : public HandWindow
{
    Q_OBJECT
public:
    static constexpr QSize InnerSize{480, 433};
    RulesWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void placeFirst(QWidget* cameFrom) override;

private:
    Picture m_picture;
};

// The program's name and version, its licence, what the finale's tune is played with, and
// whose work the pictures and the letters are.
class AboutBox : public HandWindow
{
    Q_OBJECT
public:
    explicit AboutBox(const QString& version);
    // The SoundFont the tune would be played with; empty when there is none.
    void setSoundFont(const QString& path);
    // All the box says, its heading first, as a screen reader gets it.
    QString text() const { return accessibleDescription(); }

    // What the box says below its heading ("Vorlen" and the version).
    static QString aboutText(const QString& soundFont);

private:
    QLabel* m_heading;
    QLabel* m_text;
};

} // namespace vorlen
