// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A picture of the game, held at every size it was drawn in (the 1x file and its @2x twin),
// and painted sharp at any display scale: the drawn size that fits the screen pixels best is
// scaled smoothly to exactly the pixels the picture covers and then put there unscaled. A
// painter left to scale it itself would pick the @2x file at 125 % and drop rows of pixels.

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

namespace vorlen {

class Picture
{
public:
    Picture() = default;
    // Loads a picture file (a resource path such as ":/assets/face1.png"); its @2x twin is
    // read when a size is first asked for that the file alone does not cover (a scaled
    // display), so that a display at 100 % never reads it.
    explicit Picture(const QString& path);
    // A picture whose 1x pixels are these (shared, not copied: pixels made over constant data
    // must outlive every copy of the picture), and whose @2x twin is read from twinPath when
    // first needed.
    Picture(const QImage& pixels, const QString& twinPath);

    bool isNull() const { return !m_data; }
    // The size in 1x pixels.
    QSize size() const;
    // Equal for copies of one picture, different for pictures loaded apart.
    qint64 cacheKey() const;

    // The drawn size fit for an area of `devicePixels`: the smallest that covers it, or the
    // largest when none does.
    const QImage& sourceFor(const QSize& devicePixels) const;
    // Whether the @2x twin has been read.
    bool twinRead() const;
    // The picture smoothly scaled to `devicePixels`; the last result is kept for the next paint.
    QImage scaledTo(const QSize& devicePixels) const;

    // Paints the picture into `target` (in the painter's coordinates) on whole screen pixels.
    void draw(QPainter& painter, const QRectF& target) const;

private:
    struct Data
    {
        void readTwin();
        std::vector<QImage> sources; // by size, smallest first
        QString twin;                // the twin's file while it is not read yet
        QImage lastScaled;
    };
    std::shared_ptr<Data> m_data;
};

// The @2x twin's name of a picture file: ":/assets/face1@2x.png" for ":/assets/face1.png".
QString twinOf(const QString& path);

// A picture file of the game, read as the PNG it is; null when it cannot be read. A reader
// left to find the format itself would first load every image format plugin of Qt to ask it.
QImage readPng(const QString& path);

// The screen pixels a rectangle of the painter covers, each edge rounded to the nearest pixel
// edge, so that neighbouring pictures neither overlap nor leave a gap.
QRect devicePixelsOf(const QPainter& painter, const QRectF& target);

} // namespace vorlen
