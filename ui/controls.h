// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The kinds of control the game's windows are made of. Each one is a thin Qt widget that
// offers exactly what the game needs: show and hide, a caption, a picture, a tag.

#include "ui/picture.h"

#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <QWidget>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace vorlen {

// A push button. Enter and Return press it like Space does, so the game can be played from the
// keyboard alone. The caption shows exactly what it is given: an '&' is not a shortcut.
class PushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit PushButton(QWidget* parent);
    void setCaption(const QString& caption);
    // A caption shown in a fitted form (see nameInLine); screen readers get the caption itself.
    void setCaption(const QString& caption, const QString& shown);
    QString caption() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_caption;
};

// Static text, never interpreted as markup. With auto-size the label follows its caption on one
// line, keeping its top-left corner; without it the caption wraps within the label's size.
class Label : public QLabel
{
    Q_OBJECT
public:
    Label(QWidget* parent, bool autoSize);
    void setCaption(const QString& caption);
    // A caption shown in a fitted form (see nameInLine); screen readers get the caption itself.
    void setCaption(const QString& caption, const QString& shown);
    QString caption() const { return m_caption; }

private:
    bool m_autoSize;
    QString m_caption;
};

// Shows one picture at its top-left corner on its background colour, inside an optional border.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent);
    void setPicture(const Picture& picture);
    Picture picture() const { return m_picture; }
    void setBorderWidth(int pixels);
    void setBorderColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Picture m_picture;
    int m_border = 0;
    QColor m_borderColor = Qt::black;
};

// A picture that takes no input, with a tag. With stretch the picture fills the control.
class Image : public QWidget
{
    Q_OBJECT
public:
    Image(QWidget* parent, bool stretch);
    void setPicture(const Picture& picture);
    Picture picture() const { return m_picture; }
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Picture m_picture;
    int m_tag = 0;
    bool m_stretch;
};

// Gives a control's text colour (`text`) a readable contrast on its face colour (`face`) when the
// desktop's theme would not: the theme's colour stays whenever it reads well enough.
void keepTextReadable(QWidget* control, QPalette::ColorRole face, QPalette::ColorRole text);

// A player's name as a line of the game shows it inside `control`, where `rest` is the rest of
// that line. The name is isolated from the text around it (Unicode first-strong isolation), so
// no letter or control character in it can reorder the rank, the total, "poäng" or "kastar";
// and it is shortened with "…" where the whole line would not fit the control otherwise. The
// control that shows the line draws it with drawTextLine.
QString nameInLine(const QString& name, const QWidget& control, const QString& rest);

// Draws `text` on one line in `rect` as QPainter::drawText does with `flags` (alignment, text
// direction, mnemonics), in the painter's font and pen, with one difference: the line's height
// and baseline are always its own font's. The game's font has no glyph for the marks that
// isolate a name, and the desktop's fonts would otherwise supply one, and with it their own
// ascent and descent, which move the whole line down and clip it. So the direction marks and
// controls are drawn in the line's own font (they have no ink), and any letter that comes from
// another font (a name in Arabic, say) stands on the same baseline as the rest of the line.
void drawTextLine(QPainter& painter, const QRect& rect, int flags, const QString& text);

// A player's name on a push button, with `rest` after it: the button's font shrinks from
// `font`, a quarter point at a time down to MinNamePointSize, until the whole name fits; a name
// too long even then is shortened with "…" at the smallest size. Sets the button's font and
// returns the text to show, isolated as nameInLine's is.
inline constexpr qreal MinNamePointSize = 7.0;
QString nameOnButton(const QString& name, QPushButton& button, const QString& rest, QFont font);

// The game's one font face, "MS Sans Serif", which Debian lacks: Liberation Sans has the
// closest metrics. Call once before any window is made.
void installFontSubstitutes();

// Reads the desktop's fonts on a thread of its own while the program starts, so that the first
// window's first words find them read; they would otherwise wait for the desktop's whole font
// set-up. First the font library's own set-up (fontconfig: its configuration files and its
// font list), which needs no application object and runs while it is made; then, once the
// application object is made (applicationMade()), Qt's font database from it and the first
// words' font in it, which Qt lets any thread do. Made before the application object, when the
// game starts; finish() waits for the thread, and must be called before the application object
// goes.
class FontsReadAhead
{
public:
    FontsReadAhead();
    FontsReadAhead(const FontsReadAhead&) = delete;
    FontsReadAhead& operator=(const FontsReadAhead&) = delete;
    ~FontsReadAhead();

    // The application object is made and the font substitutes installed; the first window's
    // first words are these, in this font.
    void applicationMade(const QFont& font, const QString& words);
    // Waits for the thread; Qt's font database is left unread if the application was never
    // made.
    void finish();

private:
    void next(std::optional<std::pair<QFont, QString>> firstWords);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_next = false; // whether the application is made, or will not be
    std::optional<std::pair<QFont, QString>> m_firstWords;
    std::thread m_reader;
};

// Qt's own texts (the name field's context menu and the like) in Swedish, from Qt's
// translations in `folder`: the game speaks Swedish whatever the desktop's language. Without
// the file Qt keeps its English texts and the game works the same. Returns the installed
// translator (owned by the application), or null when there is none.
QTranslator* installQtTranslation(const QString& folder);
QFont gameFont(qreal pointSize, bool bold = false);

} // namespace vorlen
