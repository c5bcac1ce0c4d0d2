// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app_icon.h"

#include "ui/picture.h"

#include <QDirIterator>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace vorlen {

namespace {

// A PNG file's size, read from its header alone: the signature, then the header chunk with
// the width and the height, four bytes each, most significant first.
QSize pngSize(const QString& file)
{
    QFile png(file);
    if (!png.open(QIODevice::ReadOnly))
        return QSize();
    const QByteArray head = png.read(24);
    if (head.size() != 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return QSize();
    const auto number = [&head](int at) {
        int value = 0;
        for (int i = at; i < at + 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(head[i]);
        return value;
    };
    return QSize(number(16), number(20));
}

// An icon made of picture files, one for each size it is drawn in. The files are listed, and
// their sizes read from their headers, when the icon is first asked about; a picture is read
// each time it is asked for and not kept, as the desktop takes a window's icon once, when the
// window is made. Every mode and state shows the same pictures: the desktop asks for the
// normal ones.
class DrawnSizesEngine final : public QIconEngine
{
public:
    using Files = std::function<QStringList()>;

    explicit DrawnSizesEngine(Files files) : m_files(std::move(files)) {}

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const Drawn& drawn : drawnSizes())
            sizes.append(drawn.size);
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const Drawn* drawn = fitFor(size);
        return drawn ? drawn->size.scaled(size, Qt::KeepAspectRatio).boundedTo(drawn->size)
                     : QSize();
    }

    // The picture drawn for the size, or the smallest larger one shrunk to it, or the largest.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const Drawn* drawn = fitFor(size);
        if (!drawn)
            return QPixmap();
        QImage image = readPng(drawn->file);
        image.setDevicePixelRatio(1.0); // an @2x file counts in its own pixels here
        const QPixmap picture = QPixmap::fromImage(std::move(image));
        const QSize actual = actualSize(size, mode, state);
        if (picture.isNull() || picture.size() == actual)
            return picture;
        return picture.scaled(actual, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * scale, mode, state));
    }

    QIconEngine* clone() const override { return new DrawnSizesEngine(*this); }
    QString key() const override { return QStringLiteral("vorlen.drawn-sizes"); }
    bool isNull() override { return drawnSizes().empty(); }

private:
    struct Drawn
    {
        QSize size;
        QString file;
    };

    const std::vector<Drawn>& drawnSizes()
    {
        if (!m_drawn) {
            m_drawn.emplace();
            for (const QString& file : m_files()) {
                const QSize size = pngSize(file);
                if (size.isValid())
                    m_drawn->push_back({size, file});
            }
            std::sort(m_drawn->begin(), m_drawn->end(), [](const Drawn& a, const Drawn& b) {
                return a.size.width() < b.size.width();
            });
        }
        return *m_drawn;
    }

    const Drawn* fitFor(const QSize& size)
    {
        const std::vector<Drawn>& drawn = drawnSizes();
        for (const Drawn& one : drawn) {
            if (one.size.width() >= size.width() && one.size.height() >= size.height())
                return &one;
        }
        return drawn.empty() ? nullptr : &drawn.back();
    }

    Files m_files;
    std::optional<std::vector<Drawn>> m_drawn; // smallest first, once listed
};

} // namespace

QIcon applicationIcon()
{
    // One file per size, as the icon theme lays them out: :/icon/NxN/apps/<name>.png. Listed
    // without a name filter, which would compile a pattern for the listing alone.
    return QIcon(new DrawnSizesEngine([] {
        QStringList files;
        QDirIterator sizes(QStringLiteral(":/icon"), QDir::Files, QDirIterator::Subdirectories);
        while (sizes.hasNext()) {
            const QString file = sizes.next();
            if (file.endsWith(QLatin1String(".png")))
                files.append(file);
        }
        return files;
    }));
}

QIcon pictureIcon(const QString& path)
{
    return QIcon(new DrawnSizesEngine([path] { return QStringList{path, twinOf(path)}; }));
}

} // namespace vorlen
