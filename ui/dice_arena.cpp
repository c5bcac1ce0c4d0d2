// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dice_arena.h"

#include "ui/app_icon.h"
#include "ui/contrast.h"
#include "ui/windows.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QShortcut>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <vector>

namespace vorlen {

namespace {

QColor colorOf(std::int32_t value, const QPalette& system)
{
    if (value == ButtonFace)
        return system.color(QPalette::Button);
    if (value == ButtonText)
        return system.color(QPalette::ButtonText);
    return QColor::fromRgb(static_cast<QRgb>(value));
}

// A caption's colour: the table's own colour as it stands (its fixed pairs are part of the
// game's look), or the theme's, which must read on the face it is put on. The theme's button
// text on the red quit button is white on a dark desktop, 4.0:1; black reads at 5.3:1.
QColor textColorOf(const ControlRow& row, const QPalette& system, const QColor& face)
{
    const QColor text = colorOf(row.foreground, system);
    return row.foreground >= 0 ? text : readableOn(face, text);
}

QRect geometryOf(const ControlRow& row)
{
    return {toPixels(row.left), toPixels(row.top), toPixels(row.width), toPixels(row.height)};
}

QString captionOf(const ControlRow& row)
{
    return QString::fromUtf8(row.caption);
}

} // namespace

DiceArena::DiceArena() : m_inner(new QWidget(this))
{
    installWindowAccessibility(this);
    m_announcer = new Announcer(this);
    centreOnFirstShow(this);
    setWindowTitle(QStringLiteral("    SPEL MED TÄRNINGAR"));
    setAccessibleName(windowTitle().trimmed());
    setWindowIcon(pictureIcon(QStringLiteral(":/assets/arena_icon.png")));
    setFont(gameFont(18, true));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    resize(InnerSize);
    m_inner->setGeometry(QRect(QPoint(0, 0), InnerSize));

    // Qt stacks a later sibling above an earlier one; the table lists the frontmost first, so
    // each new control is sent to the back as it is made.
    for (std::size_t i = 0; i < ArenaControlTable.size(); ++i) {
        m_byRow[i] = makeControl(ArenaControlTable[i]);
        if (auto* widget = qobject_cast<QWidget*>(m_byRow[i]))
            widget->lower();
    }
    collectControls();
    connectEvents();
    setTabOrder();
    makeContextMenu();
    m_controls.Beginner->setFocus();
}

void DiceArena::makeContextMenu()
{
    // Each entry with a key is an action of the window too, so that the key works without the
    // menu, and the menu shows it beside the entry.
    m_rules = new QAction(QStringLiteral("Regler"), this);
    m_rules->setShortcut(QKeySequence(Qt::Key_F1));
    connect(m_rules, &QAction::triggered, this, &DiceArena::rulesAsked);
    m_about = new QAction(QStringLiteral("Om Vorlen"), this);
    connect(m_about, &QAction::triggered, this, &DiceArena::aboutAsked);
    m_sound = new QAction(QStringLiteral("Ljud"), this);
    m_sound->setCheckable(true);
    m_sound->setChecked(true);
    // The quit button's own words, and its own way out.
    m_quit = new QAction(QStringLiteral("Avluta programmet"), this);
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_quit, &QAction::triggered, this, &DiceArena::exiterClicked);
    addActions({m_rules, m_quit});

    m_menu = new QMenu(this);
    m_menu->setAccessibleName(QStringLiteral("Meny"));
    m_menu->addActions({m_rules, m_about});
    m_menu->addSeparator();
    m_menu->addAction(m_sound);
    m_menu->addSeparator();
    m_menu->addAction(m_quit);
    // Right click and the Menu key arrive as context-menu events; Shift+F10 does not on every
    // platform, so it is a shortcut of its own, wherever the focus is in the window.
    auto* shiftF10 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(shiftF10, &QShortcut::activated, this, [this] {
        QWidget* at = focusWidget() ? focusWidget() : this;
        m_menu->popup(at->mapToGlobal(at->rect().center()));
    });
}

void DiceArena::contextMenuEvent(QContextMenuEvent* event)
{
    // A popup, not a nested event loop: the finale's wait and a throw's dice go on meanwhile.
    m_menu->popup(event->globalPos());
    event->accept();
}

QObject* DiceArena::makeControl(const ControlRow& row)
{
    const QPalette system = palette();
    QWidget* widget = nullptr;
    switch (row.kind) {
    case ControlKind::Timer: {
        auto* timer = new QTimer(this);
        timer->setInterval(row.interval);
        return timer;
    }
    case ControlKind::PushButton:
    case ControlKind::GraphicalButton: {
        auto* button = new PushButton(m_inner);
        button->setCaption(captionOf(row));
        if (row.kind == ControlKind::GraphicalButton) {
            // A solid face in the button's own colour, with the classic bevel that sinks when
            // pressed; a style sheet would lose the pressed look.
            QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"));
            classic->setParent(button);
            button->setStyle(classic);
            QPalette palette = button->palette();
            const QColor face = colorOf(row.background, system);
            palette.setColor(QPalette::Button, face);
            palette.setColor(QPalette::ButtonText, textColorOf(row, system, face));
            button->setPalette(palette);
        } else {
            keepTextReadable(button, QPalette::Button, QPalette::ButtonText);
        }
        widget = button;
        break;
    }
    case ControlKind::Label: {
        auto* label = new Label(m_inner, row.autoSize);
        QPalette palette = label->palette();
        const QColor face = colorOf(row.background, system);
        palette.setColor(QPalette::Window, face);
        palette.setColor(QPalette::WindowText, textColorOf(row, system, face));
        label->setPalette(palette);
        label->setAutoFillBackground(true);
        if (row.border == Border::FixedSingle) {
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setLineWidth(1);
        }
        widget = label;
        break;
    }
    case ControlKind::PictureBox: {
        auto* box = new PictureBox(m_inner);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, colorOf(row.background, system));
        box->setPalette(palette);
        box->setBorderWidth(row.border == Border::None ? 0 : 1);
        if (row.picture)
            box->setPicture(Picture(QString::fromUtf8(row.picture)));
        widget = box;
        break;
    }
    case ControlKind::Image: {
        auto* image = new Image(m_inner, row.stretch);
        if (row.picture)
            image->setPicture(Picture(QString::fromUtf8(row.picture)));
        image->setTag(row.tag);
        widget = image;
        break;
    }
    }

    widget->setFont(gameFont(row.bigFont ? 18 : 8.25, row.bigFont));
    widget->setGeometry(geometryOf(row));
    if (auto* label = qobject_cast<Label*>(widget))
        label->setCaption(captionOf(row)); // after the font and place: auto-size measures it
    widget->setEnabled(row.enabled);
    if (row.kind != ControlKind::PushButton && row.kind != ControlKind::GraphicalButton)
        widget->setFocusPolicy(Qt::NoFocus);
    widget->setVisible(row.visible);
    if (row.accessibleName)
        widget->setAccessibleName(QString::fromUtf8(row.accessibleName));
    if (row.accessibleDescription)
        widget->setAccessibleDescription(QString::fromUtf8(row.accessibleDescription));
    return widget;
}

template <class T> T* DiceArena::find(ControlName name, int index) const
{
    for (std::size_t i = 0; i < ArenaControlTable.size(); ++i) {
        if (ArenaControlTable[i].name == name && ArenaControlTable[i].index == index)
            return qobject_cast<T*>(m_byRow[i]);
    }
    return nullptr;
}

void DiceArena::collectControls()
{
    ArenaControls& c = m_controls;
    for (int i = 0; i <= 6; ++i) {
        c.Player[i] = find<PushButton>(ControlName::Player, i);
        c.Counter[i] = find<PushButton>(ControlName::Counter, i);
        c.DicePresent[i] = find<PictureBox>(ControlName::DicePresent, i);
        c.GreenLamp[i] = find<Image>(ControlName::GreenLamp, i);
        c.ShowResult[i] = find<Label>(ControlName::ShowResult, i);
        c.Store[i] = find<Image>(ControlName::Store, i);
    }
    c.Beginner = find<PushButton>(ControlName::Beginner, -1);
    c.Exiter = find<PushButton>(ControlName::Exiter, -1);
    c.InfoIt = find<Label>(ControlName::InfoIt, -1);
    c.Tillägg = find<Label>(ControlName::Tillägg, -1);
    c.Resultat = find<Label>(ControlName::Resultat, -1);
    c.Spelarantal = find<Label>(ControlName::Spelarantal, -1);
    c.Finale = find<Label>(ControlName::Finale, -1);
    c.Reklam = find<Image>(ControlName::Reklam, -1);
    c.PlayTimer = find<QTimer>(ControlName::PlayTimer, -1);
}

void DiceArena::connectEvents()
{
    for (int i = 1; i <= 6; ++i) {
        connect(m_controls.Player[i], &QPushButton::clicked, this,
                [this, i] { emit playerClicked(i); });
        connect(m_controls.Counter[i], &QPushButton::clicked, this,
                [this, i] { emit counterClicked(i); });
    }
    connect(m_controls.Beginner, &QPushButton::clicked, this, &DiceArena::beginnerClicked);
    connect(m_controls.Exiter, &QPushButton::clicked, this, &DiceArena::exiterClicked);
    connect(m_controls.PlayTimer, &QTimer::timeout, this, &DiceArena::playTimerTicked);
}

void DiceArena::setTabOrder()
{
    std::vector<std::pair<int, QWidget*>> chain;
    for (std::size_t i = 0; i < ArenaControlTable.size(); ++i) {
        auto* widget = qobject_cast<QWidget*>(m_byRow[i]);
        if (widget && widget->focusPolicy() != Qt::NoFocus && ArenaControlTable[i].tabIndex >= 0)
            chain.emplace_back(ArenaControlTable[i].tabIndex, widget);
    }
    std::sort(chain.begin(), chain.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1].second, chain[i].second);
}

void DiceArena::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit unloading();
}

} // namespace vorlen
