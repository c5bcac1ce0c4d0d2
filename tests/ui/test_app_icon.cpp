// SPDX-License-Identifier: GPL-3.0-or-later
// The application icon carries every size it is drawn in, and hands out the picture drawn for
// a size rather than another one scaled to it.

#include "ui/app_icon.h"
#include "ui/picture.h"

#include <QImage>
#include <QTest>

using namespace vorlen;

class AppIconTest : public QObject
{
    Q_OBJECT

private slots:
    void givesTheDrawnPictureForEachSize_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d px", size) << size;
    }

    void givesTheDrawnPictureForEachSize()
    {
        QFETCH(int, size);
        const QIcon icon = applicationIcon();
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));

        const QString file = QStringLiteral(":/icon/%1x%1/apps/se.vorlen.Vorlen.png").arg(size);
        const QImage drawn(file);
        QCOMPARE(drawn.size(), QSize(size, size));
        QVERIFY(drawn.hasAlphaChannel());
        const QImage given = icon.pixmap(QSize(size, size), 1.0).toImage();
        QCOMPARE(given.convertToFormat(QImage::Format_ARGB32),
                 drawn.convertToFormat(QImage::Format_ARGB32));
    }

    // A window's icon holds its picture and the @2x twin, each given as drawn.
    void aWindowIconHoldsThePictureAndItsTwin()
    {
        const QIcon icon = pictureIcon(QStringLiteral(":/assets/logo.png"));
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(32, 32), QSize(64, 64)}));
        for (const QString& file :
             {QStringLiteral(":/assets/logo.png"), QStringLiteral(":/assets/logo@2x.png")}) {
            QImage drawn = readPng(file);
            drawn.setDevicePixelRatio(1.0);
            const QImage given = icon.pixmap(drawn.size(), 1.0).toImage();
            QCOMPARE(given.convertToFormat(QImage::Format_ARGB32),
                     drawn.convertToFormat(QImage::Format_ARGB32));
        }
        QVERIFY(pictureIcon(QStringLiteral(":/assets/no-such-picture.png")).isNull());
    }
};

QTEST_MAIN(AppIconTest)
#include "test_app_icon.moc"
