// SPDX-License-Identifier: GPL-3.0-or-later
// The player against the real FluidSynth, a real SoundFont and a PulseAudio null sink.
//
// The null sink plays at roughly, not exactly, wall-clock speed and may stall at a cold start,
// so the waits here are generous deadlines and never assume that play time equals wall time.

#include "midi_bytes.h"
#include "sound_support.h"
#include "tune/fluid_player.h"
#include "tune/midi_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

#include <sys/stat.h>

using namespace vorlen;
using namespace vorlen::test;

namespace {

// Long enough for the whole tune even when the sink runs slow and stalls at its start.
constexpr int kPlayDeadlineMs = static_cast<int>(kTwoTempoTuneSeconds * 2000) + 10000;
// A released note and its reverb fade within about a second of sound; a held one never does.
constexpr int kFadeMs = 4000;
constexpr int kWindowMs = 300;

bool silent(double level)
{
    return level >= 0.0 && level < kSilent;
}

// Whether the sink falls silent within kFadeMs of the sound it plays, heard in windows of
// kWindowMs; `last` gets the last window's level. Counted in sound, not in time: on a loaded
// machine the sink runs behind the clock, and starting each recording takes a while.
bool fadesOut(double& last)
{
    for (int heard = 0; heard < kFadeMs; heard += kWindowMs) {
        if (silent(last = soundLevel(kWindowMs)))
            return true;
    }
    return false;
}

} // namespace

class TestFluidPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void renderRefusesBadFiles_data();
    void renderRefusesBadFiles();
    void operationsNeedARenderedTune();
    void durationComesFromTheTempoMap();
    void playsToTheEndAndStaysThereAfterStop_data();
    void playsToTheEndAndStaysThereAfterStop();
    void stopMidTuneKeepsThePosition();
    void secondPlayerPlaysFromTheStart();
    void releasingMidTuneIsSafe();

private:
    QString writeFile(const QString& name, const Bytes& bytes);

    QTemporaryDir m_dir;
    QString m_tune;
};

QString TestFluidPlayer::writeFile(const QString& name, const Bytes& bytes)
{
    const QString path = m_dir.filePath(name);
    if (!writeBytes(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestFluidPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_tune = writeFile(QStringLiteral("Congratulation.mid"), twoTempoTune());
    QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "run under tests/support/with-pulse");
}

void TestFluidPlayer::renderRefusesBadFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Bytes>("bytes");

    const Bytes tune = twoTempoTune();
    QTest::newRow("missing file") << QString() << Bytes{};
    QTest::newRow("directory") << QStringLiteral(".") << Bytes{};
    QTest::newRow("empty") << QStringLiteral("empty.mid") << Bytes{};
    QTest::newRow("text") << QStringLiteral("text.mid") << text("MThd? No, just words.\n");
    QTest::newRow("cut in a track")
        << QStringLiteral("cut.mid") << Bytes(tune.begin(), tune.end() - 12);
    // Legal in the format, but FluidSynth stops at escaped sysex and would never reach the end.
    QTest::newRow("escaped sysex")
        << QStringLiteral("escape.mid")
        << join({header(0, 1, 96), track(join({{0x00, 0xF7, 0x01, 0xF8}, endOfTrack()}))});
    // Opening a FIFO for reading waits for a writer: the finale would hang.
    QTest::newRow("FIFO") << QStringLiteral("|fifo") << Bytes{};
    Bytes huge = tune; // a playable tune, but far more bytes than any tune needs
    huge.resize(1024 * 1024 + 1, 0);
    QTest::newRow("more than 1 MiB") << QStringLiteral("huge.mid") << huge;
}

void TestFluidPlayer::renderRefusesBadFiles()
{
    QFETCH(QString, name);
    QFETCH(Bytes, bytes);

    QString path;
    if (name.isEmpty())
        path = m_dir.filePath(QStringLiteral("no such tune.mid"));
    else if (name == QLatin1String("."))
        path = m_dir.path();
    else if (name == QLatin1String("|fifo")) {
        path = m_dir.filePath(QStringLiteral("fifo.mid"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else
        path = writeFile(name, bytes);

    Player p = makePlayer();
    QVERIFY(p.control);
    QVERIFY(!p.control->RenderFile(path.toStdString()));
    double seconds = 0.0;
    QVERIFY(!p.position->get_Duration(seconds));
}

void TestFluidPlayer::operationsNeedARenderedTune()
{
    Player p = makePlayer();
    QVERIFY(p.control);
    QVERIFY(p.position);
    QVERIFY(p.audio);
    double seconds = 0.0;
    QVERIFY(!p.control->Run());
    QVERIFY(!p.position->get_Duration(seconds));
    QVERIFY(!p.position->get_CurrentPosition(seconds));
}

void TestFluidPlayer::durationComesFromTheTempoMap()
{
    Player p = makePlayer();
    QVERIFY(p.control);
    QVERIFY(p.control->RenderFile(m_tune.toStdString()));
    QCOMPARE(p.duration(), parseMidiFile(twoTempoTune())->durationSeconds());
    QVERIFY(qAbs(p.duration() - kTwoTempoTuneSeconds) < 1e-12);
    QCOMPARE(p.now(), 0.0);
}

void TestFluidPlayer::playsToTheEndAndStaysThereAfterStop_data()
{
    QTest::addColumn<QString>("path");

    // FluidSynth reads only a six-byte header; the player must hand it one even when the file
    // has a longer header, and FluidSynth must skip the unknown chunk as the reader does.
    const Bytes tune = twoTempoTune();
    const Bytes unusual = join({chunk("MThd", {0, 1, 0, 2, 0, 96, 0xAB, 0xCD}),
                                chunk("XFIH", {1, 2, 3}), Bytes(tune.begin() + 14, tune.end())});
    QTest::newRow("tune file") << m_tune;
    QTest::newRow("long header, unknown chunk")
        << writeFile(QStringLiteral("unusual.mid"), unusual);
}

void TestFluidPlayer::playsToTheEndAndStaysThereAfterStop()
{
    QFETCH(QString, path);
    Player p = makePlayer();
    QVERIFY(p.control);
    QVERIFY(p.control->RenderFile(path.toStdString()));
    const double duration = p.duration();
    QVERIFY(p.control->Run());

    // Rising: every reading at least the one before, and some reading strictly inside the tune.
    double last = 0.0;
    bool sawInside = false;
    bool risesSteadily = true;
    QVERIFY2(waitUntil(
                 [&] {
                     const double now = p.now();
                     risesSteadily = risesSteadily && now >= last;
                     sawInside = sawInside || (now > 0.0 && now < duration);
                     last = now;
                     return now >= duration;
                 },
                 kPlayDeadlineMs),
             qPrintable(QStringLiteral("position stuck at %1 of %2").arg(last).arg(duration)));
    QVERIFY(risesSteadily);
    QVERIFY(sawInside);

    QVERIFY(p.control->Stop());
    QVERIFY(p.now() >= duration);
    QTest::qWait(300);
    QVERIFY(p.now() >= duration);
    QCOMPARE(p.duration(), duration);
}

void TestFluidPlayer::stopMidTuneKeepsThePosition()
{
    // Twenty seconds of notes: the stop comes while the tune still sounds, however late the
    // sink starts to play it.
    Player p = makePlayer();
    QVERIFY(p.control);
    QVERIFY(p.control->RenderFile(
        writeFile(QStringLiteral("long.mid"), repeatedNoteTune(40)).toStdString()));
    QVERIFY(p.control->Run());
    QVERIFY(waitUntil([&] { return p.now() > 0.3; }, kPlayDeadlineMs));
    double playing = -1.0;
    QVERIFY2(waitUntil([&] { return (playing = soundLevel(300)) > kAudible; }, 10000),
             qPrintable(QString::number(playing)));
    QVERIFY(p.control->Stop());
    // The released note and its reverb fade out. A held piano note would still measure about
    // 18 here, and for as long as it is held.
    double afterStop = -1.0;
    QVERIFY2(fadesOut(afterStop), qPrintable(QString::number(afterStop)));

    const double stoppedAt = p.now();
    QVERIFY(stoppedAt > 0.3);
    QVERIFY(stoppedAt < p.duration());
    QTest::qWait(400);
    QCOMPARE(p.now(), stoppedAt); // neither rewound nor running on
}

void TestFluidPlayer::secondPlayerPlaysFromTheStart()
{
    Player first = makePlayer();
    QVERIFY(first.control);
    QVERIFY(first.control->RenderFile(m_tune.toStdString()));
    QVERIFY(first.control->Run());
    QVERIFY(waitUntil([&] { return first.now() >= first.duration(); }, kPlayDeadlineMs));
    QVERIFY(first.control->Stop());

    // The finale makes a new player for the next contest while the finished one is still held.
    Player second = makePlayer();
    QVERIFY(second.control);
    QVERIFY(second.control->RenderFile(m_tune.toStdString()));
    QCOMPARE(second.now(), 0.0);
    QVERIFY(second.control->Run());
    QVERIFY(waitUntil([&] { return second.now() > 0.0; }, kPlayDeadlineMs));
    QVERIFY(second.now() < second.duration());
    QVERIFY(waitUntil([&] { return second.now() >= second.duration(); }, kPlayDeadlineMs));
    QVERIFY(first.now() >= first.duration());
}

void TestFluidPlayer::releasingMidTuneIsSafe()
{
    for (int round = 0; round < 3; ++round) {
        Player p = makePlayer();
        QVERIFY(p.control);
        QVERIFY(p.control->RenderFile(m_tune.toStdString()));
        QVERIFY(p.control->Run());
        QVERIFY(waitUntil([&] { return p.now() > 0.2; }, kPlayDeadlineMs));
        // Dropped in the order the game drops them, without a Stop, while notes sound.
        p.control.reset();
        p.position.reset();
        QVERIFY(p.audio);
        p.audio.reset();
    }

    // No note left hanging: the sink falls silent once the last reverb has faded.
    double afterRelease = -1.0;
    QVERIFY2(fadesOut(afterRelease), qPrintable(QString::number(afterRelease)));

    Player after = makePlayer();
    QVERIFY(after.control);
    QVERIFY(after.control->RenderFile(m_tune.toStdString()));
    QVERIFY(after.control->Run());
    QVERIFY(waitUntil([&] { return after.now() > 0.0; }, kPlayDeadlineMs));
}

QTEST_GUILESS_MAIN(TestFluidPlayer)
#include "test_fluid_player.moc"
