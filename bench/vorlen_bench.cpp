// SPDX-License-Identifier: GPL-3.0-or-later
// Times the moments a player can feel: opening the game window, one throw, writing the tune
// file, reading the tune. Runs offscreen; prints the median and the slowest of each.

#include "app/program.h"
#include "contest/tune_file_steps.h"
#include "tune/midi_file.h"
#include "tune/tune_file.h"
#include "ui/controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vorlen;

namespace {

class FixedRandom final : public RandomSource
{
public:
    void seed(float) override {}
    double next() override
    {
        m_r = m_r + 0.137;
        m_r -= static_cast<int>(m_r);
        return m_r;
    }

private:
    double m_r = 0;
};

void report(const char* what, int runs, const std::function<void()>& work)
{
    std::vector<double> micros;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        micros.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(micros.begin(), micros.end());
    std::printf("%-40s median %10.1f us   max %10.1f us   (%d runs)\n", what,
                micros[micros.size() / 2], micros.back(), runs);
}

} // namespace

int main(int argc, char* argv[])
{
    // Each line reaches a file or a pipe as soon as it is printed, as it does a terminal.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFontSubstitutes();
    QTemporaryDir dir;
    FixedRandom random;

    report("open the game window (load and show)", 20, [&] {
        Program program({random, {}, [] {}, dir.path()});
        program.start();
        program.titleForm().NoOption()->click();
    });

    Program program({random, {}, [] {}, dir.path()});
    program.start();
    program.titleForm().NoOption()->click();
    ArenaProcedures& arena = *program.procedures();
    program.state().PlayerCount = 1;
    report("one throw (six dice, lamps, score)", 2000, [&] {
        program.state().Scores[1] = 0;
        arena.ThrowDice(1);
    });

    ContestState state;
    report("write the tune file", 50, [&] {
        QFile::remove(dir.filePath(TuneFileName));
        WriteTuneFile(state, dir.path() + QLatin1Char('/'));
    });

    QFile file(dir.filePath(TuneFileName));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read back %s\n", qPrintable(file.fileName()));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    report("read and check the tune (strict parse)", 2000, [&] {
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        volatile bool ok =
            parseMidiFile({data, static_cast<std::size_t>(bytes.size())}).has_value();
        (void)ok;
    });
    return 0;
}
