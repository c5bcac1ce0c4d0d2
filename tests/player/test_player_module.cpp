// SPDX-License-Identifier: GPL-3.0-or-later
// The player module as the program opens it: the sound libraries come with it and not before,
// on a thread of its own; a module that is missing, damaged or not the player's gives no player,
// as a missing sound device does, and without a word on the console.

#include "sound_support.h"
#include "tune/player_module.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>

using namespace vorlen;
using namespace vorlen::test;

namespace {

bool mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

class TestPlayerModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noPlayerWithoutTheModule_data();
    void noPlayerWithoutTheModule();
    void theSoundLibrariesComeWithTheModule();
    void foundBesideTheProgram();

private:
    QTemporaryDir m_dir;
};

void TestPlayerModule::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // No sound server, and an ALSA set-up whose device is of a kind ALSA does not know: the
    // module opens but makes no player, and ALSA, loaded with the module and none of the test's
    // own libraries, says so on the console unless the player has told it otherwise.
    qputenv("PULSE_SERVER",
            QFile::encodeName(QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("gone"))));
    QFile alsaConfig(m_dir.filePath(QStringLiteral("asound.conf")));
    QVERIFY(alsaConfig.open(QIODevice::WriteOnly));
    alsaConfig.write("pcm.!default { type nonesuch }\n");
    alsaConfig.close();
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(alsaConfig.fileName()));
}

void TestPlayerModule::noPlayerWithoutTheModule_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("none found") << QString();
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("missing/fluidsynth-player.so"));
    const QString damaged = m_dir.filePath(QStringLiteral("fluidsynth-player.so"));
    QFile file(damaged);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray("\x7f"
                              "ELF\x02\x01\x01",
                              7) +
                   QByteArray(57, '\0'));
    QTest::newRow("damaged") << damaged;
    QTest::newRow("not the player's") << QStringLiteral(VORLEN_TEST_NOT_A_PLAYER_MODULE);
}

void TestPlayerModule::noPlayerWithoutTheModule()
{
    QFETCH(QString, path);
    PlayerModule module(QFile::encodeName(path).toStdString());
    std::shared_ptr<MediaControl> player;
    bool open = true;
    const QByteArray console = consoleOutputOf(
        [&] {
            module.prepare();
            player = module.createPlayer();
            open = module.isOpen();
        },
        m_dir.filePath(QStringLiteral("console.txt")));
    QVERIFY(!player);
    QVERIFY(!open);
    QCOMPARE(console, QByteArray());
    QVERIFY(!mapped("libfluidsynth"));
}

void TestPlayerModule::theSoundLibrariesComeWithTheModule()
{
    QVERIFY2(!mapped("libfluidsynth") && !mapped("libpulse."), "linked into the test");
    PlayerModule module(VORLEN_TEST_PLAYER_MODULE);
    QVERIFY(!mapped("fluidsynth-player.so"));
    std::shared_ptr<MediaControl> player;
    bool open = false;
    const QByteArray console = consoleOutputOf(
        [&] {
            module.prepare(); // returns at once; the module opens meanwhile
            module.prepare();
            open = module.isOpen();
            player = module.createPlayer();
        },
        m_dir.filePath(QStringLiteral("console.txt")));
    QVERIFY(open);
    QVERIFY(mapped("fluidsynth-player.so"));
    QVERIFY(mapped("libfluidsynth"));
    // No sound server, no sound card: no player, and nothing said, though the libraries are
    // the module's own and none of the program's.
    QVERIFY(!player);
    QCOMPARE(console, QByteArray());
}

void TestPlayerModule::foundBesideTheProgram()
{
    QTemporaryDir program;
    QVERIFY(program.isValid());
    const std::string folder = QFile::encodeName(program.path()).toStdString();
    QCOMPARE(playerModulePath(folder), std::string());
    QFile module(program.filePath(QStringLiteral("fluidsynth-player.so")));
    QVERIFY(module.open(QIODevice::WriteOnly));
    module.close();
    QCOMPARE(playerModulePath(folder), folder + "/fluidsynth-player.so");
}

QTEST_GUILESS_MAIN(TestPlayerModule)
#include "test_player_module.moc"
