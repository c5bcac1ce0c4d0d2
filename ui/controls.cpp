#include "ui/controls.h"

#include "ui/contrast.h"

#include <QKeyEvent>
#include <QPainter>

namespace vorlen {

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {}

void PushButton::setCaption(const QString& caption)
{
    m_caption = caption;
    QString shown = caption;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    setText(shown);
}

QString PushButton::caption() const
{
    return m_caption;
}

void PushButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!event->isAutoRepeat())
            click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

Label::Label(QWidget* parent, bool autoSize) : QLabel(parent), m_autoSize(autoSize)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(!autoSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Label::setCaption(const QString& caption)
{
    setText(caption);
    if (m_autoSize)
        resize(sizeHint());
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

void PictureBox::setPicture(const Picture& picture)
{
    m_picture = picture;
    update();
}

void PictureBox::setBorderWidth(int pixels)
{
    m_border = pixels;
    update();
}

void PictureBox::setBorderColor(const QColor& color)
{
    m_borderColor = color;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_border > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_borderColor);
        const QRect all = rect();
        painter.drawRect(all.x(), all.y(), all.width(), m_border);
        painter.drawRect(all.x(), all.bottom() - m_border + 1, all.width(), m_border);
        painter.drawRect(all.x(), all.y(), m_border, all.height());
        painter.drawRect(all.right() - m_border + 1, all.y(), m_border, all.height());
    }
    if (m_picture.isNull())
        return;
    m_picture.draw(painter, QRect(QPoint(m_border, m_border), m_picture.size()));
}

Image::Image(QWidget* parent, bool stretch) : QWidget(parent), m_stretch(stretch)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Image::setPicture(const Picture& picture)
{
    m_picture = picture;
    update();
}

void Image::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    m_picture.draw(painter, m_stretch ? QRect(rect()) : QRect(QPoint(0, 0), m_picture.size()));
}

void keepTextReadable(QWidget* control, QPalette::ColorRole face, QPalette::ColorRole text)
{
    QPalette palette = control->palette();
    const QColor readable = readableOn(palette.color(face), palette.color(text));
    if (readable == palette.color(text))
        return;
    palette.setColor(text, readable);
    control->setPalette(palette);
}

void installFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

QFont gameFont(qreal pointSize, bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace vorlen
