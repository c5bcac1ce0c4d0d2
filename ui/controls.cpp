// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/controls.h"

#include "ui/contrast.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTextLayout>
#include <QTranslator>

#include <algorithm>
#include <clocale>

#include <dlfcn.h>

namespace vorlen {

namespace {

// The invisible marks and controls that steer the writing direction (Unicode's Bidi_Control):
// the isolate around a name, and the marks a name may hold itself.
bool steersDirection(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069);
}

bool steersDirection(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return steersDirection(c); });
}

// The style of a control that shows a line holding a player's name: its own style draws it
// all, but for the caption, which drawTextLine draws where the style would put it.
class NameLineStyle : public QProxyStyle
{
public:
    // `base` (owned; null for the application's style) draws everything else.
    explicit NameLineStyle(QStyle* base) : QProxyStyle(base) {}

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text, QPalette::ColorRole role) const override
    {
        if (!steersDirection(text)) {
            QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
            return;
        }
        // As QStyle's own: the text in the palette's colour, etched where the style etches
        // disabled text.
        painter->save();
        if (role != QPalette::NoRole)
            painter->setPen(QPen(palette.brush(role), painter->pen().widthF()));
        if (!enabled && styleHint(SH_EtchDisabledText)) {
            const QPen pen = painter->pen();
            painter->setPen(palette.light().color());
            drawTextLine(*painter, rect.adjusted(1, 1, 1, 1), flags, text);
            painter->setPen(pen);
        }
        drawTextLine(*painter, rect, flags, text);
        painter->restore();
    }
};

// Gives `control` the style that draws its name lines with drawTextLine, once.
void drawNameLines(QWidget& control)
{
    if (dynamic_cast<NameLineStyle*>(control.style()))
        return;
    auto* style = new NameLineStyle(QStyleFactory::create(control.style()->name()));
    style->setParent(&control);
    control.setStyle(style);
}

} // namespace

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {}

void PushButton::setCaption(const QString& caption)
{
    setCaption(caption, caption);
}

void PushButton::setCaption(const QString& caption, const QString& shown)
{
    m_caption = caption;
    QString text = shown;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (steersDirection(text))
        drawNameLines(*this);
    setText(text);
    setAccessibleName(caption);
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
    setCaption(caption, caption);
}

void Label::setCaption(const QString& caption, const QString& shown)
{
    m_caption = caption;
    if (steersDirection(shown))
        drawNameLines(*this);
    setText(shown);
    if (shown != caption)
        setAccessibleName(caption);
    else if (!accessibleName().isEmpty())
        setAccessibleName(QString());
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

QString nameInLine(const QString& name, const QWidget& control, const QString& rest)
{
    // The room the control leaves its text: a button keeps its margin and frame clear, a label
    // its frame; a few pixels more cover the difference between measuring and laying out.
    const QStyle* style = control.style();
    int inset = 4;
    if (qobject_cast<const QPushButton*>(&control))
        inset += style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &control) +
                 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &control);
    const QFontMetrics metrics(control.font());
    const int room = control.contentsRect().width() - inset - metrics.horizontalAdvance(rest);
    const QString shown = metrics.elidedText(name, Qt::ElideRight, std::max(room, 0));
    return QChar(0x2068) + shown + QChar(0x2069); // first-strong isolate ... pop isolate
}

void drawTextLine(QPainter& painter, const QRect& rect, int flags, const QString& text)
{
    // The marks of a mnemonic go, as QPainter::drawText takes them out: "&&" shows one '&'.
    QString shown = text;
    if (flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) {
        shown.clear();
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
                ++i;
            shown += text.at(i);
        }
    }
    Qt::LayoutDirection direction = painter.layoutDirection();
    if (flags & Qt::TextForceLeftToRight)
        direction = Qt::LeftToRight;
    else if (flags & Qt::TextForceRightToLeft)
        direction = Qt::RightToLeft;
    const Qt::Alignment alignment = QStyle::visualAlignment(
        direction, Qt::Alignment(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)));

    const QFont font = painter.font();
    QFont ownOnly = font;
    ownOnly.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> marks;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (!steersDirection(shown.at(i)))
            continue;
        QTextLayout::FormatRange mark;
        mark.start = int(i);
        mark.length = 1;
        mark.format.setFont(ownOnly);
        marks << mark;
    }
    layout.setFormats(marks);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return;
    }
    line.setLineWidth(0x01000000); // no wrapping, as drawText's
    line.setPosition(QPointF(0, 0));
    layout.endLayout();

    // Where drawText puts the top of a line in the line's own font alone, and that font's
    // baseline below it.
    const QFontMetricsF own(ownOnly);
    const QRectF bounds = own.boundingRect(
        QRectF(rect), flags & ~(Qt::TextShowMnemonic | Qt::TextHideMnemonic), shown);
    const qreal top = bounds.top();
    const qreal baseline = top + own.ascent();

    qreal left = rect.x();
    qreal naturalLeft = rect.x();
    if (alignment & Qt::AlignRight) {
        left += rect.width() - line.horizontalAdvance();
        naturalLeft += rect.width() - line.naturalTextWidth();
    } else if (alignment & Qt::AlignHCenter) {
        left += (rect.width() - line.horizontalAdvance()) / 2;
        naturalLeft += (rect.width() - line.naturalTextWidth()) / 2;
    }
    const QRectF drawn(naturalLeft, top, line.naturalTextWidth(), bounds.height());
    const bool clip = !(flags & Qt::TextDontClip) && !QRectF(rect).contains(drawn);
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    line.draw(&painter, QPointF(left, baseline - line.ascent()));
    if (clip)
        painter.restore();
}

QString nameOnButton(const QString& name, QPushButton& button, const QString& rest, QFont font)
{
    qreal size = font.pointSizeF();
    for (;;) {
        if (size > 0) {
            font.setPointSizeF(size);
            button.setFont(font);
        }
        const QString shown = nameInLine(name, button, rest);
        size -= 0.25;
        if (QStringView(shown).sliced(1, shown.size() - 2) == name || size < MinNamePointSize)
            return shown;
    }
}

void installFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

FontsReadAhead::FontsReadAhead()
{
    // The locale the application object sets as it is made, set first, so that the font
    // library, which reads numbers in its configuration by the locale, never sees it change.
    std::setlocale(LC_ALL, "");
    try {
        m_reader = std::thread([this] {
            // The font library Qt reads the desktop's fonts through, already loaded with Qt and
            // not linked here. Its set-up is its own and safe on any thread; Qt's set-up later
            // finds it done.
            using FcInit = int (*)();
            if (void* setUp = dlsym(RTLD_DEFAULT, "FcInit"))
                reinterpret_cast<FcInit>(setUp)();
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_next; });
            const std::optional<std::pair<QFont, QString>> firstWords = std::move(m_firstWords);
            m_firstWords.reset();
            lock.unlock();
            if (firstWords) {
                // The desktop's fonts, and the first words' font found among them, which Qt
                // keeps for every thread (each opens the font file for itself).
                const QFontMetricsF metrics(firstWords->first);
                metrics.horizontalAdvance(firstWords->second);
            }
        });
    } catch (...) {
        // No thread to be had: the fonts are read when the first text needs them.
    }
}

FontsReadAhead::~FontsReadAhead()
{
    finish();
}

void FontsReadAhead::next(std::optional<std::pair<QFont, QString>> firstWords)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_next)
            return;
        m_next = true;
        m_firstWords = std::move(firstWords);
    }
    m_wake.notify_all();
}

void FontsReadAhead::applicationMade(const QFont& font, const QString& words)
{
    next(std::pair(font, words));
}

void FontsReadAhead::finish()
{
    next(std::nullopt);
    if (m_reader.joinable())
        m_reader.join();
}

QTranslator* installQtTranslation(const QString& folder)
{
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    auto* translator = new QTranslator(qApp);
    // Debian ships Qt's Swedish texts as one catalogue, qt_sv; newer Qt splits out qtbase_sv.
    if (translator->load(swedish, QStringLiteral("qtbase"), QStringLiteral("_"), folder) ||
        translator->load(swedish, QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        QCoreApplication::installTranslator(translator);
        return translator;
    }
    delete translator;
    return nullptr;
}

QFont gameFont(qreal pointSize, bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace vorlen
