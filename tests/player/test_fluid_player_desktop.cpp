// SPDX-License-Identifier: GPL-3.0-or-later
// The player as a desktop sees it, through the private PulseAudio server: the stream it shows
// in the volume mixer, the output it closes and the threads it ends once the tune is silent,
// the SoundFonts it plays with, and what it does when the server dies under it.
//
// The home folder is made unusable for the whole run, and nothing may reach the console.

#include "midi_bytes.h"
#include "sound_support.h"
#include "tune/fluid_player.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <unistd.h>

using namespace vorlen;
using namespace vorlen::test;

namespace {

constexpr int kPlayDeadlineMs = static_cast<int>(kTwoTempoTuneSeconds * 2000) + 10000;
// The last notes and the reverb die away before the output closes: well under this.
constexpr int kFreeDeadlineMs = 20000;

QString pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The blocks of `pactl list sink-inputs` (or clients) that belong to this process.
QStringList ownEntries(const QString& what)
{
    const QString pid = QStringLiteral("application.process.id = \"%1\"").arg(getpid());
    QStringList own;
    const QStringList blocks =
        pactl({QStringLiteral("list"), what}).split(QRegularExpression(QStringLiteral("\n\n+")));
    for (const QString& block : blocks)
        if (block.contains(pid))
            own << block;
    return own;
}

int threadCount()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                .size());
}

// The private server's process: the one whose command line names the socket we talk to.
pid_t soundServerPid()
{
    const QString socket = qEnvironmentVariable("PULSE_SERVER").section(QLatin1Char(':'), 1);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number || pid == getpid())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = cmdline.readAll();
        if (line.startsWith("pulseaudio") && line.contains(QFile::encodeName(socket)))
            return pid;
    }
    return 0;
}

} // namespace

class TestFluidPlayerDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mixerShowsTheGame();
    void silentMeansFree_data();
    void silentMeansFree();
    void soundFontsOfBothFormsPlay_data();
    void soundFontsOfBothFormsPlay();
    void releaseIsPromptWhileTheServerHangs();
    // Last: it ends the sound server.
    void serverLossFreesThePlayer();

private:
    // A player playing tune (the 2.25 s tune by default).
    Player startedPlayer(const FluidPlayerOptions& options = defaultFluidPlayerOptions(),
                         const QString& tune = QString());

    QTemporaryDir m_dir;
    QString m_tune;
    // Twenty seconds of notes: sounding, and its stream listed, for as long as a slow machine
    // takes to look.
    QString m_longTune;
    int m_threadsBefore = 0;
};

void TestFluidPlayerDesktop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "run under tests/support/with-pulse");
    m_tune = m_dir.filePath(QStringLiteral("Congratulation.mid"));
    QVERIFY(writeBytes(m_tune, twoTempoTune()));
    m_longTune = m_dir.filePath(QStringLiteral("long.mid"));
    QVERIFY(writeBytes(m_longTune, repeatedNoteTune(40)));

    // A home folder the sound library cannot use: it then looks for its cookie in vain, and
    // says so on the console unless it is told otherwise.
    qputenv("HOME", "/proc");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("PULSE_COOKIE");

    QVERIFY(!pactl({QStringLiteral("info")}).isEmpty()); // the server answers
    m_threadsBefore = threadCount();
}

Player TestFluidPlayerDesktop::startedPlayer(const FluidPlayerOptions& options, const QString& tune)
{
    const std::string path = (tune.isEmpty() ? m_tune : tune).toStdString();
    Player p;
    const QByteArray console = consoleOutputOf(
        [&] {
            p = makePlayer(options);
            if (p.control && !(p.control->RenderFile(path) && p.control->Run()))
                p.release();
        },
        m_dir.filePath(QStringLiteral("console.txt")));
    if (!console.isEmpty())
        qWarning("console: %s", console.constData());
    return console.isEmpty() ? p : Player{};
}

void TestFluidPlayerDesktop::mixerShowsTheGame()
{
    Player p = startedPlayer(defaultFluidPlayerOptions(), m_longTune);
    QVERIFY(p.control);

    QStringList streams;
    QVERIFY(
        waitUntil([&] { return !(streams = ownEntries(QStringLiteral("sink-inputs"))).isEmpty(); },
                  kPlayDeadlineMs));
    QCOMPARE(streams.size(), 1);
    const QString stream = streams.front();
    for (const char* property :
         {"application.name = \"Vorlen\"", "application.icon_name = \"se.vorlen.Vorlen\"",
          "media.role = \"game\""})
        QVERIFY2(stream.contains(QLatin1String(property)), qPrintable(property + stream));
    QVERIFY2(!stream.contains(QLatin1String("FluidSynth")), qPrintable(stream));

    const QStringList clients = ownEntries(QStringLiteral("clients"));
    QCOMPARE(clients.size(), 1);
    QVERIFY2(clients.front().contains(QLatin1String("application.name = \"Vorlen\"")),
             qPrintable(clients.front()));
}

void TestFluidPlayerDesktop::silentMeansFree_data()
{
    QTest::addColumn<bool>("toTheEnd");
    QTest::addColumn<bool>("stop");
    QTest::newRow("played to the end, noticed by the player") << true << false;
    QTest::newRow("played to the end, then stopped") << true << true;
    QTest::newRow("stopped mid-tune") << false << true;
}

void TestFluidPlayerDesktop::silentMeansFree()
{
    QFETCH(bool, toTheEnd);
    QFETCH(bool, stop);

    Player p = startedPlayer();
    QVERIFY(p.control);
    const double duration = p.duration();
    QVERIFY(
        waitUntil([&] { return toTheEnd ? p.now() >= duration : p.now() > 0.3; }, kPlayDeadlineMs));
    if (stop)
        QVERIFY(p.control->Stop());
    const double held = p.now();

    // The stream leaves the mixer, the client leaves the server, and the output's threads end,
    // all while the game still holds the player.
    QVERIFY2(waitUntil(
                 [&] {
                     return ownEntries(QStringLiteral("clients")).isEmpty() &&
                            threadCount() <= m_threadsBefore;
                 },
                 kFreeDeadlineMs),
             qPrintable(
                 QStringLiteral("%1 threads, %2 before").arg(threadCount()).arg(m_threadsBefore)));
    QVERIFY(ownEntries(QStringLiteral("sink-inputs")).isEmpty());

    // Position and duration answer as before: the end, or where the stop left it.
    QCOMPARE(p.now(), held);
    QCOMPARE(p.duration(), duration);
    QVERIFY(toTheEnd ? held >= duration : held < duration);
    QVERIFY(p.control->Stop());
    QVERIFY(!p.control->Run()); // a freed player does not start again
    QCOMPARE(p.now(), held);
}

void TestFluidPlayerDesktop::soundFontsOfBothFormsPlay_data()
{
    QTest::addColumn<QString>("font");
    QTest::newRow("sf2 (fluid-soundfont-gm)")
        << QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2");
    QTest::newRow("sf3 (musescore-general-soundfont)")
        << QStringLiteral("/usr/share/sounds/sf3/MuseScore_General.sf3");
}

void TestFluidPlayerDesktop::soundFontsOfBothFormsPlay()
{
    QFETCH(QString, font);
    QVERIFY2(QFile::exists(font), qPrintable(font + QStringLiteral(" is not installed")));
    const std::vector<std::string> fonts = generalMidiSoundFonts();
    QCOMPARE(std::count(fonts.begin(), fonts.end(), font.toStdString()), 1);

    // A desktop with this font alone: the others named first are missing.
    FluidPlayerOptions options = defaultFluidPlayerOptions();
    options.soundFonts = {m_dir.filePath(QStringLiteral("missing.sf2")).toStdString(),
                          font.toStdString()};
    Player p = startedPlayer(options, m_longTune);
    QVERIFY(p.control);
    // Heard at some moment of the tune: a sink just started may stall first, and on a slow
    // machine the first notes of a compressed font come late.
    double loudest = -1.0;
    QVERIFY2(waitUntil(
                 [&] {
                     loudest = std::max(loudest, soundLevel(300));
                     return loudest > kAudible;
                 },
                 kPlayDeadlineMs),
             qPrintable(QString::number(loudest)));
}

void TestFluidPlayerDesktop::releaseIsPromptWhileTheServerHangs()
{
    Player p = startedPlayer();
    QVERIFY(p.control);
    QVERIFY(waitUntil([&] { return p.now() > 0.3; }, kPlayDeadlineMs));

    // A server that stops answering (stopped, or stuck on a device) neither closes the
    // connection nor asks for sound: dropping the player must not wait for it.
    const pid_t server = soundServerPid();
    QVERIFY(server > 0);
    QCOMPARE(::kill(server, SIGSTOP), 0);
    QElapsedTimer timer;
    timer.start();
    p.release();
    const qint64 releaseMs = timer.elapsed();
    QCOMPARE(::kill(server, SIGCONT), 0);
    QVERIFY2(releaseMs < 5000, qPrintable(QString::number(releaseMs))); // hang guard
    QVERIFY(waitUntil([&] { return threadCount() <= m_threadsBefore; }, kFreeDeadlineMs));
}

void TestFluidPlayerDesktop::serverLossFreesThePlayer()
{
    Player p = startedPlayer();
    QVERIFY(p.control);
    QVERIFY(waitUntil([&] { return p.now() > 0.3; }, kPlayDeadlineMs));

    const pid_t server = soundServerPid();
    QVERIFY(server > 0);
    QCOMPARE(::kill(server, SIGKILL), 0);

    // Nothing can sound any more: the player frees its output and synthesizer by itself, and
    // the position stays where the sound stopped.
    QVERIFY(waitUntil([&] { return threadCount() <= m_threadsBefore; }, kFreeDeadlineMs));
    const double held = p.now();
    QVERIFY(held > 0.3 && held < p.duration());
    QVERIFY(p.control->Stop());
    QCOMPARE(p.now(), held);

    // Dropping it, and asking for a new one with no server, are prompt and silent.
    QElapsedTimer timer;
    timer.start();
    bool made = true;
    const QByteArray console = consoleOutputOf(
        [&] {
            p.release();
            made = createFluidPlayer(FluidPlayerOptions{{"/usr/share/sounds/sf2/TimGM6mb.sf2"},
                                                        {"pulseaudio"}}) != nullptr;
        },
        m_dir.filePath(QStringLiteral("console.txt")));
    QVERIFY(!made);
    QCOMPARE(console, QByteArray());
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed()))); // hang guard
}

QTEST_GUILESS_MAIN(TestFluidPlayerDesktop)
#include "test_fluid_player_desktop.moc"
