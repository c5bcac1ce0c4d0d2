// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/title_form.h"

#include "assets/title_pixels.h"
#include "ui/app_icon.h"
#include "ui/windows.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QShortcut>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>

namespace vorlen {

namespace {

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

unsigned int askForNameAtom(xcb_connection_t* connection)
{
    static constexpr char name[] = "_NET_WM_NAME";
    return xcb_intern_atom(connection, 0, sizeof name - 1, name).sequence;
}

} // namespace

TitleForm::TitleForm()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_picture(picture()), m_noOption(new PushButton(this))
{
    if (xcb_connection_t* connection = x11Connection())
        m_nameAtomRequest = askForNameAtom(connection);
    installWindowAccessibility(this);
    centreOnFirstShow(this);
    // The bar stays blank. Qt sends the program's name for an empty title; on X11 the window
    // takes it off again when shown (clearNetWindowName), while a Wayland compositor keeps the
    // title it was sent, so there the title is a blank.
    setWindowTitle(QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
                       ? QStringLiteral(" ")
                       : QString());
    setAccessibleName(QStringLiteral("Vorlen"));
    setAccessibleDescription(pictureText());
    setWindowIcon(pictureIcon(QStringLiteral(":/assets/logo.png")));
    setFixedSize(InnerSize);
    setFont(wordsFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    m_noOption->setCaption(firstWords());
    m_noOption->setGeometry(352, 112, 113, 25);
    keepTextReadable(m_noOption, QPalette::Button, QPalette::ButtonText);
    m_noOption->setFocus();
    connect(m_noOption, &QPushButton::clicked, this, &TitleForm::noOptionClicked);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &TitleForm::rulesAsked);
    // Ctrl+Q ends the program before the game as the close box does: there is no quit button
    // here, and the title window is the only one open.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this,
            &QWidget::close);
}

TitleForm::~TitleForm()
{
    if (xcb_connection_t* connection = x11Connection(); connection && m_nameAtomRequest)
        xcb_discard_reply(connection, m_nameAtomRequest);
}

Picture TitleForm::picture()
{
    // The 1x pixels are in the program as the window shows them (title_pixels.h): the window
    // is drawn without decoding title.png first. The @2x twin is read when needed.
    const QImage pixels(reinterpret_cast<const uchar*>(TitlePixels), TitlePixelsWidth,
                        TitlePixelsHeight, TitlePixelsWidth * 4, QImage::Format_RGB32);
    return Picture(pixels, twinOf(QStringLiteral(":/assets/title.png")));
}

QString TitleForm::firstWords()
{
    return QStringLiteral("Till spel");
}

QFont TitleForm::wordsFont()
{
    return gameFont(8.25);
}

QString TitleForm::pictureText()
{
    QFile source(QStringLiteral(":/assets/title_text.txt"));
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    QStringList rules;
    QStringList points;
    for (const QString& line : QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("rule: "))) {
            rules << line.mid(6);
        } else if (line.startsWith(QLatin1String("points: "))) {
            const QStringList v = line.mid(8).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (v.size() != 3)
                continue;
            // As the picture shows each row: the count, the die, "=" and the points.
            points << v[0] + QStringLiteral(" st 1:or = ") + v[1] + QStringLiteral(" poäng");
            points << v[0] + QStringLiteral(" st 6:or = ") + v[2] + QStringLiteral(" poäng");
        }
    }
    return (rules + points).join(QLatin1Char('\n'));
}

void TitleForm::paintEvent(QPaintEvent*)
{
    // Drawn unscaled from the top-left, from the drawn size that suits the display's scale.
    QPainter painter(this);
    m_picture.draw(painter, QRect(QPoint(0, 0), m_picture.size()));
}

void TitleForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    clearNetWindowName();
}

void TitleForm::clearNetWindowName()
{
    // Qt never leaves a title bar empty: for an empty title it puts the program's name into
    // _NET_WM_NAME, which desktops prefer. The title window's bar is meant to stay blank.
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    if (!m_nameAtom) {
        if (!m_nameAtomRequest)
            m_nameAtomRequest = askForNameAtom(connection);
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom_cookie_t{m_nameAtomRequest}, nullptr);
        m_nameAtomRequest = 0;
        if (!atom)
            return;
        m_nameAtom = atom->atom;
        std::free(atom);
    }
    xcb_delete_property(connection, static_cast<xcb_window_t>(winId()), m_nameAtom);
    xcb_flush(connection);
}

} // namespace vorlen
