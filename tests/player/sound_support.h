// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the player tests share: a player held through its three interfaces, waits on a
// condition with a deadline, and the loudness of what the private null sink plays.

#include "tune/fluid_player.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <functional>

#include <unistd.h>

namespace vorlen::test {

struct Player
{
    std::shared_ptr<MediaControl> control;
    std::shared_ptr<MediaPosition> position;
    std::shared_ptr<BasicAudio> audio;

    double now() const
    {
        double seconds = -1.0;
        return position->get_CurrentPosition(seconds) ? seconds : -1.0;
    }
    double duration() const
    {
        double seconds = -1.0;
        return position->get_Duration(seconds) ? seconds : -1.0;
    }
    void release()
    {
        control.reset();
        position.reset();
        audio.reset();
    }
};

inline Player makePlayer(const FluidPlayerOptions& options = defaultFluidPlayerOptions())
{
    Player p;
    p.control = createFluidPlayer(options);
    if (p.control) {
        p.position = queryInterface<MediaPosition>(p.control);
        p.audio = queryInterface<BasicAudio>(p.control);
    }
    return p;
}

// Polls done() while events run, until it holds or the deadline passes.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Loudness (root mean square of 16-bit samples) of the next milliseconds of what the null sink
// plays, or -1 when that much could not be recorded. The sink runs behind the clock, and
// further behind on a loaded machine: so this waits for the amount of sound it asks for, not
// for the time.
inline double soundLevel(int ms)
{
    QProcess recorder;
    recorder.start(QStringLiteral("parec"),
                   {QStringLiteral("--device=nul.monitor"), QStringLiteral("--raw"),
                    QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                    QStringLiteral("--rate=8000"), QStringLiteral("--latency-msec=20")});
    if (!recorder.waitForStarted(5000)) {
        qWarning("the recorder did not start: %s", qPrintable(recorder.errorString()));
        return -1.0;
    }
    const qsizetype wanted = qsizetype(8000) * ms / 1000 * 2;
    QByteArray data;
    QElapsedTimer waited;
    waited.start();
    while (data.size() < wanted && waited.elapsed() < 4 * ms + 10000) {
        QTest::qWait(20);
        data += recorder.readAllStandardOutput();
    }
    recorder.terminate();
    recorder.waitForFinished(5000);
    if (data.size() < wanted) {
        // What the failure of a test that waits for sound reports: the sink stood still, or
        // the recorder was not let run.
        qWarning("the sound server gave %lld of %lld bytes of sound in %lld ms",
                 static_cast<long long>(data.size()), static_cast<long long>(wanted),
                 static_cast<long long>(waited.elapsed()));
        return -1.0;
    }
    data.truncate(wanted);
    const qsizetype samples = data.size() / 2;
    double sum = 0.0;
    for (qsizetype i = 0; i < samples; ++i) {
        const auto low = static_cast<quint8>(data[2 * i]);
        const auto high = static_cast<quint8>(data[2 * i + 1]);
        const double value = static_cast<qint16>(quint16(low | (high << 8)));
        sum += value * value;
    }
    return std::sqrt(sum / double(samples));
}

// Runs work() with the process's stdout and stderr sent to a file, and returns what landed there.
inline QByteArray consoleOutputOf(const std::function<void()>& work, const QString& path)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(STDOUT_FILENO);
    const int savedErr = dup(STDERR_FILENO);
    FILE* capture = std::fopen(QFile::encodeName(path).constData(), "w");
    if (!capture || savedOut < 0 || savedErr < 0)
        qFatal("cannot capture the console");
    dup2(fileno(capture), STDOUT_FILENO);
    dup2(fileno(capture), STDERR_FILENO);

    work();

    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    std::fclose(capture);

    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("(capture lost)");
}

// Sound levels: the tune's piano measures about 200 while it plays.
inline constexpr double kAudible = 50.0;
inline constexpr double kSilent = 2.0;

} // namespace vorlen::test
