// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorlen {

namespace {

// Every source counts in its own pixels, premultiplied as the painter draws it.
QImage readSource(const QString& path)
{
    QImage image = readPng(path);
    if (image.isNull())
        return image;
    // The reader marks an @2x file as such; here every source counts in its own pixels.
    image.setDevicePixelRatio(1.0);
    return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QString twinOf(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    return path.left(path.size() - suffix.size() - 1) + QStringLiteral("@2x.") + suffix;
}

QImage readPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

Picture::Picture(const QString& path)
{
    auto data = std::make_shared<Data>();
    data->sources.reserve(2); // a reference to a source stays good when the twin is read
    data->twin = twinOf(path);
    QImage image = readSource(path);
    if (image.isNull())
        data->readTwin(); // no file of this size: the twin alone, if it is there
    else
        data->sources.push_back(std::move(image));
    if (data->sources.empty())
        return;
    m_data = std::move(data);
}

Picture::Picture(const QImage& pixels, const QString& twinPath)
{
    if (pixels.isNull())
        return;
    auto data = std::make_shared<Data>();
    data->sources.reserve(2);
    data->sources.push_back(pixels);
    data->twin = twinPath;
    m_data = std::move(data);
}

void Picture::Data::readTwin()
{
    if (twin.isEmpty())
        return;
    QImage image = readSource(twin);
    twin.clear();
    if (image.isNull())
        return;
    sources.push_back(std::move(image));
    std::sort(sources.begin(), sources.end(),
              [](const QImage& a, const QImage& b) { return a.width() < b.width(); });
}

bool Picture::twinRead() const
{
    return m_data && m_data->twin.isEmpty();
}

QSize Picture::size() const
{
    return m_data ? m_data->sources.front().size() : QSize();
}

qint64 Picture::cacheKey() const
{
    return static_cast<qint64>(reinterpret_cast<quintptr>(m_data.get()));
}

const QImage& Picture::sourceFor(const QSize& devicePixels) const
{
    const QImage& first = m_data->sources.front();
    if (first.width() >= devicePixels.width() && first.height() >= devicePixels.height())
        return first;
    m_data->readTwin();
    for (const QImage& source : m_data->sources) {
        if (source.width() >= devicePixels.width() && source.height() >= devicePixels.height())
            return source;
    }
    return m_data->sources.back();
}

QImage Picture::scaledTo(const QSize& devicePixels) const
{
    const QImage& source = sourceFor(devicePixels);
    if (source.size() == devicePixels)
        return source;
    if (m_data->lastScaled.size() != devicePixels) {
        // Qt's smooth scaling averages every source pixel an output pixel covers when it
        // shrinks, so a pip keeps its weight instead of losing or doubling a row.
        m_data->lastScaled =
            source.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return m_data->lastScaled;
}

QRect devicePixelsOf(const QPainter& painter, const QRectF& target)
{
    const QRectF mapped = painter.deviceTransform().mapRect(target);
    const QPoint topLeft(qRound(mapped.left()), qRound(mapped.top()));
    const QPoint end(qRound(mapped.right()), qRound(mapped.bottom()));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

void Picture::draw(QPainter& painter, const QRectF& target) const
{
    if (!m_data || target.isEmpty())
        return;
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale) {
        // Turned or sheared: no pixel grid to meet; let the painter filter it.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_data->readTwin();
        painter.drawImage(target, m_data->sources.back());
        painter.restore();
        return;
    }
    const QRect pixels = devicePixelsOf(painter, target);
    if (pixels.isEmpty())
        return;
    const QImage image = scaledTo(pixels.size());
    // Paint in screen pixels: undo whatever maps the painter's units onto the screen (the
    // display scale and the widget's offset), so the image lands one pixel per pixel.
    painter.save();
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    painter.drawImage(pixels.topLeft(), image);
    painter.restore();
}

} // namespace vorlen
