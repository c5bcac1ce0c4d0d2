// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/hand_windows.h"

#include "ui/app_icon.h"
#include "ui/controls.h"
#include "ui/title_form.h"
#include "ui/windows.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace vorlen {

// ---- a window at hand -------------------------------------------------------------------

HandWindow::HandWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    // Closing hides the window rather than destroying it, since WA_DeleteOnClose is not set, so a
    // later bringUp shows the same window again and the hide hands the keyboard back through
    // hideEvent.
    installWindowAccessibility(this);
    // Closing the game's own windows ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowIcon(pictureIcon(QStringLiteral(":/assets/logo.png")));
    setFont(gameFont(8.25));
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
    // These are the window's own shortcuts, so they work wherever the focus is inside it; F1 and
    // Ctrl+Q only emit signals, leaving it to whoever connects them to open the rules or end the
    // program.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &HandWindow::rulesAsked);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this,
            &HandWindow::quitAsked);
}

void HandWindow::bringUp()
{
    // The window it came from is noted only when another window is active. Bringing it up while it
    // is itself active keeps the earlier one, and the QPointer turns null if that window is
    // destroyed.
    QWidget* active = QApplication::activeWindow();
    if (active && active != this)
        m_cameFrom = active;
    // Placed only the first time, so a window the player has moved opens where it was left on
    // every later bringUp.
    if (!m_placed) {
        m_placed = true;
        placeFirst(m_cameFrom);
    }
    // raise and activateWindow bring an already open window forward and give it the keyboard,
    // which show alone would not.
    show();
    raise();
    activateWindow();
}

void HandWindow::placeFirst(QWidget*)
{
    centreOnFirstShow(this);
}

void HandWindow::hideEvent(QHideEvent* event)
{
    // Only a hide the program causes itself (close, Escape, the Stäng button) hands the keyboard
    // back; a spontaneous one from the window system does not, nor does a window that is gone or
    // hidden.
    QWidget::hideEvent(event);
    // Without a window manager nothing would take the keyboard back, and the player's next
    // key would go nowhere; with one, this asks for what it would do anyway.
    if (m_cameFrom && m_cameFrom->isVisible() && !event->spontaneous())
        m_cameFrom->activateWindow();
}

// ---- the rules --------------------------------------------------------------------------

RulesWindow::RulesWindow() : m_picture(TitleForm::picture())
{
    setWindowTitle(QStringLiteral("Regler – Vorlen"));
    setAccessibleName(QStringLiteral("Regler"));
    setAccessibleDescription(TitleForm::pictureText());
    // Fixed, so the window cannot be resized; paintEvent draws the picture unscaled and the white
    // background fills what it leaves.
    setFixedSize(InnerSize);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
}

void RulesWindow::placeFirst(QWidget* cameFrom)
{
    // With no window to be beside, or one without a screen, the window is centred as any other.
    QScreen* screen = cameFrom ? cameFrom->screen() : nullptr;
    if (!screen) {
        HandWindow::placeFirst(cameFrom);
        return;
    }
    // This window's frame is not known before it is first shown; the frame of the window it
    // was opened from is the best guess of it. The inside is placed, not the frame: where the
    // guess is wrong, the two windows' insides, and so their title bars, are still level.
    const QRect outer = cameFrom->frameGeometry();
    const QRect inner = cameFrom->geometry();
    // Example: outer (100,70)–(519,479) and inner (108,100)–(511,471) give margins 8, 30, 8, 8, so
    // this window's guessed frame is 480×433 grown to 496×471.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QPoint at = besideOrCentred(outer, size().grownBy(frame), screen->availableGeometry());
    // The inside goes at the frame's place plus the left and top margins, (8, 30) in the example.
    setGeometry(QRect(at + QPoint(frame.left(), frame.top()), size()));
}

void RulesWindow::paintEvent(QPaintEvent*)
{
    // As the title window draws it: unscaled from the top-left.
    QPainter painter(this);
    m_picture.draw(painter, QRect(QPoint(0, 0), m_picture.size()));
}

// ---- "Om Vorlen" ------------------------------------------------------------------------

AboutBox::AboutBox(const QString& version)
    : m_heading(new QLabel(QStringLiteral("Vorlen ") + version, this)), m_text(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Om Vorlen"));
    setAccessibleName(windowTitle());

    auto* logo = new Image(this, true);
    logo->setPicture(Picture(QStringLiteral(":/assets/logo.png")));
    logo->setFixedSize(72, 72);
    logo->setAccessibleName(QStringLiteral("Vorlen"));
    logo->setFocusPolicy(Qt::NoFocus);

    // Plain text, so the version and a SoundFont path are shown as written and never read as
    // markup.
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setFont(gameFont(12, true));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    // A fixed width makes word wrap give a settled height; with SetFixedSize below the box takes
    // its content's size and cannot be resized.
    m_text->setFixedWidth(340);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* close = new QPushButton(QStringLiteral("Stäng"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* top = new QHBoxLayout;
    top->addWidget(logo, 0, Qt::AlignTop);
    top->addSpacing(12);
    auto* words = new QVBoxLayout;
    words->addWidget(m_heading);
    words->addSpacing(4);
    words->addWidget(m_text);
    top->addLayout(words);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addWidget(close, 0, Qt::AlignRight);
    // With the focus on the default button, Enter or Space closes the box at once.
    close->setFocus();
    // Fills the text with the no-sound line until a path is given, and builds the accessible
    // description with it.
    setSoundFont(QString());
}

void AboutBox::setSoundFont(const QString& path)
{
    m_text->setText(aboutText(path));
    // Rebuilt on each change so that text() and a screen reader always get what the box shows.
    setAccessibleDescription(m_heading->text() + QLatin1Char('\n') + m_text->text());
}

QString AboutBox::aboutText(const QString& soundFont)
{
    const QString sound =
        soundFont.isEmpty()
            ? QStringLiteral("Melodin vid tävlingens slut: inget ljud, ingen SoundFont finns.")
            : QStringLiteral("Melodin vid tävlingens slut spelas av FluidSynth med "
                             "SoundFont-filen %1.")
                  .arg(soundFont);
    // The empty strings become blank lines between the paragraphs once joined with newlines.
    return QStringList{
        QStringLiteral("Ett tärningsspel för 1 till 6 spelare vid en dator."),
        QString(),
        QStringLiteral("Licens: GNU General Public License, version 3 eller senare "
                       "(GPL-3.0-or-later). Programmet kommer utan garanti."),
        QString(),
        sound,
        QString(),
        QStringLiteral("Bilderna och melodin är Vorlens utvecklares eget verk, under samma "
                       "licens. Bokstäverna i bilderna är ritade med typsnitten DejaVu; texten "
                       "i fönstren visas med typsnittet Liberation Sans (SIL Open Font "
                       "License)."),
        QString(),
        QStringLiteral("© 2026 Vorlens utvecklare"),
    }
        .join(QLatin1Char('\n'));
}

} // namespace vorlen
