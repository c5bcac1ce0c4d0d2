// SPDX-License-Identifier: GPL-3.0-or-later
// With no sound server and no sound card, or no SoundFont, making a player gives nothing, at
// once and without a word on the console: the game then simply plays no tune.

#include "sound_support.h"
#include "tune/fluid_player.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlen;
using namespace vorlen::test;

class TestFluidPlayerOffline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noPlayerWithoutSound_data();
    void noPlayerWithoutSound();

private:
    QTemporaryDir m_dir;
};

void TestFluidPlayerOffline::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A server socket that nobody listens on, and an ALSA set-up that names no device, so that
    // this holds on a desktop with a sound card too.
    qputenv("PULSE_SERVER",
            QFile::encodeName(QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("gone"))));
    QFile alsaConfig(m_dir.filePath(QStringLiteral("asound.conf")));
    QVERIFY(alsaConfig.open(QIODevice::WriteOnly));
    alsaConfig.close();
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(alsaConfig.fileName()));
}

void TestFluidPlayerOffline::noPlayerWithoutSound_data()
{
    QTest::addColumn<bool>("systemSoundFonts");
    QTest::newRow("no sound server, no sound card") << true;
    QTest::newRow("no SoundFont") << false;
}

void TestFluidPlayerOffline::noPlayerWithoutSound()
{
    QFETCH(bool, systemSoundFonts);

    FluidPlayerOptions options = defaultFluidPlayerOptions();
    if (!systemSoundFonts)
        options.soundFonts = {m_dir.filePath(QStringLiteral("none.sf2")).toStdString()};

    std::shared_ptr<MediaControl> player;
    QElapsedTimer timer;
    timer.start();
    const QByteArray console = consoleOutputOf([&] { player = createFluidPlayer(options); },
                                               m_dir.filePath(QStringLiteral("console.txt")));
    const qint64 elapsedMs = timer.elapsed();

    QVERIFY(!player);
    QCOMPARE(console, QByteArray());
    // A hang guard, not a speed figure: the drivers give up at once, while one that waited for a
    // server would never return. Loading the SoundFont first takes seconds on a loaded machine,
    // and many more under the sanitizers, so the guard leaves room for that.
    QVERIFY2(elapsedMs < 120000, qPrintable(QString::number(elapsedMs)));
}

QTEST_GUILESS_MAIN(TestFluidPlayerOffline)
#include "test_fluid_player_offline.moc"
