// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures on scaled displays: the drawn size that fits, scaled smoothly to whole screen
// pixels, so that every pip of a die keeps the same weight at 125 % as at 100 %.

#include "assets/title_pixels.h"
#include "ui/picture.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace vorlen;

class PictureTest : public QObject
{
    Q_OBJECT

private slots:
    void drawsOnWholeScreenPixels_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("sourceWidth"); // the drawn size the picture is made from
        QTest::addColumn<int>("devicePixels");
        QTest::newRow("100 %") << 1.0 << 32 << 32;
        QTest::newRow("125 %") << 1.25 << 64 << 40;
        QTest::newRow("150 %") << 1.5 << 64 << 48;
        QTest::newRow("175 %") << 1.75 << 64 << 56;
        QTest::newRow("200 %") << 2.0 << 64 << 64;
    }

    // A six as the game window paints it at each scale: where the die lands in screen pixels,
    // which file it comes from, and pips of equal weight. A painter that scaled the @2x file by
    // itself without smoothing would drop whole rows of some pips and not of others.
    void drawsOnWholeScreenPixels()
    {
        QFETCH(qreal, scale);
        QFETCH(int, sourceWidth);
        QFETCH(int, devicePixels);
        const Picture six(QStringLiteral(":/assets/design6.png"));
        QCOMPARE(six.size(), QSize(32, 32));
        QCOMPARE(six.sourceFor(QSize(devicePixels, devicePixels)).width(), sourceWidth);

        // A window of the game at this scale, the die box at (16, 16) as in the game window.
        QImage screen(QSize(200, 100) * scale, QImage::Format_RGB32);
        screen.setDevicePixelRatio(scale);
        screen.fill(Qt::black);
        {
            QPainter painter(&screen);
            painter.translate(16, 16);
            six.draw(painter, QRect(0, 0, 32, 32));
        }
        screen.setDevicePixelRatio(1.0);
        const int at = qRound(16 * scale);
        const QRect die(at, at, devicePixels, devicePixels);
        QCOMPARE(screen.copy(die), six.scaledTo(die.size()).convertToFormat(QImage::Format_RGB32));
        QCOMPARE(screen.pixel(die.topLeft() - QPoint(1, 1)), qRgb(0, 0, 0)); // nothing outside
        QCOMPARE(screen.pixel(die.bottomRight() + QPoint(1, 1)), qRgb(0, 0, 0));

        // The six pips lie at 8 and 24 across and 8, 16 and 24 down on a white face. Each keeps
        // its weight and its centre to a fiftieth of a screen pixel; rows and columns dropped by
        // a coarse scaling move the centres by a twentieth to a fifth of a pixel.
        std::vector<double> weights;
        for (int y : {8, 16, 24}) {
            for (int x : {8, 24}) {
                const int left = at + qRound((x - 4) * scale), right = at + qRound((x + 4) * scale);
                const int top = at + qRound((y - 4) * scale), bottom = at + qRound((y + 4) * scale);
                double dark = 0, sumX = 0, sumY = 0;
                for (int py = top; py < bottom; ++py) {
                    for (int px = left; px < right; ++px) {
                        const double d = 255 - qRed(screen.pixel(px, py));
                        dark += d;
                        sumX += d * (px + 0.5);
                        sumY += d * (py + 0.5);
                    }
                }
                const QPointF centre(sumX / dark, sumY / dark);
                const QPointF expected(at + x * scale, at + y * scale);
                QVERIFY2(std::abs(centre.x() - expected.x()) < 0.02 &&
                             std::abs(centre.y() - expected.y()) < 0.02,
                         qPrintable(QStringLiteral("pip at %1, %2 drawn centred at %3, %4")
                                        .arg(expected.x())
                                        .arg(expected.y())
                                        .arg(centre.x())
                                        .arg(centre.y())));
                weights.push_back(dark / (scale * scale));
            }
        }
        const auto [lightest, heaviest] = std::minmax_element(weights.begin(), weights.end());
        QVERIFY2(*heaviest / *lightest < 1.05,
                 qPrintable(QStringLiteral("pip weights %1 to %2").arg(*lightest).arg(*heaviest)));
    }

    // At 100 % only the 1x file is read; the @2x twin when a scaled display asks for more.
    void theTwinIsReadWhenFirstNeeded()
    {
        const Picture six(QStringLiteral(":/assets/design6.png"));
        QVERIFY(!six.twinRead());
        QCOMPARE(six.sourceFor(QSize(32, 32)).width(), 32);
        QVERIFY(!six.twinRead());
        QImage screen(QSize(32, 32), QImage::Format_RGB32);
        {
            QPainter painter(&screen);
            six.draw(painter, QRect(0, 0, 32, 32));
        }
        QVERIFY(!six.twinRead());
        QCOMPARE(six.sourceFor(QSize(40, 40)).width(), 64);
        QVERIFY(six.twinRead());
        const Picture copy = six; // the copies share what was read
        QVERIFY(copy.twinRead());
    }

    // The game's pictures are read as the PNG files they are: Qt's image format plugins, which
    // a reader left to find the format loads to ask each of them, stay unloaded.
    void noImageFormatPluginIsLoaded()
    {
        const Picture title(QStringLiteral(":/assets/title.png"));
        QVERIFY(!title.isNull());
        QCOMPARE(title.sourceFor(QSize(960, 864)).width(), 960);
        QVERIFY(!readPng(QStringLiteral(":/assets/logo.png")).isNull());
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY2(!maps.readAll().contains("/imageformats/"), "an image format plugin is loaded");
    }

    // The title picture's pixels carried in the program are title.png's, and its twin is the
    // @2x file's.
    void theTitlePixelsAreThePicture()
    {
        const QImage pixels(reinterpret_cast<const uchar*>(TitlePixels), TitlePixelsWidth,
                            TitlePixelsHeight, TitlePixelsWidth * 4, QImage::Format_RGB32);
        const Picture carried(pixels, twinOf(QStringLiteral(":/assets/title.png")));
        const Picture read(QStringLiteral(":/assets/title.png"));
        QCOMPARE(carried.size(), read.size());
        QCOMPARE(carried.sourceFor(read.size()).convertToFormat(QImage::Format_RGB32),
                 read.sourceFor(read.size()).convertToFormat(QImage::Format_RGB32));
        QVERIFY(!carried.twinRead());
        const QSize twice = read.size() * 2;
        QCOMPARE(carried.sourceFor(twice).convertToFormat(QImage::Format_RGB32),
                 read.sourceFor(twice).convertToFormat(QImage::Format_RGB32));
    }

    void copiesShareOneKey()
    {
        const Picture one(QStringLiteral(":/assets/face1.png"));
        const Picture copy = one;
        QCOMPARE(copy.cacheKey(), one.cacheKey());
        QVERIFY(Picture(QStringLiteral(":/assets/face1.png")).cacheKey() != one.cacheKey());
        QVERIFY(Picture(QStringLiteral(":/assets/no-such-picture.png")).isNull());
    }
};

QTEST_MAIN(PictureTest)
#include "test_picture.moc"
