// SPDX-License-Identifier: GPL-3.0-or-later
// What the finale's sound costs the desktop, side by side with a floor measured in the same run.
//
// Run under a private sound server (the Makefile starts one). A child process plays the finale
// tune the way the game does, one new player per finale, the old one dropped after the new one
// is made, ten times over; between finales it has FluidSynth's own command-line program render
// the same tune with the same SoundFont and settings to a file, which is the floor. Printed:
// the finale's process CPU against the floor's (medians of the alternating pairs), the CPU of
// the idle program after a finale, and the resident memory before the first finale, after one
// and after ten. Figures only: nothing is asserted.

#include "contest/contest_state.h"
#include "tune/fluid_player.h"
#include "tune/tune_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace vorlen;

namespace {

double cpuSeconds(const rusage& usage)
{
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double processCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

void sleepFor(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// FluidSynth's command-line program renders the tune to a file as fast as it can; its process
// CPU is the floor for what playing the tune must cost. -1 when it could not run.
double offlineRenderCpu(const std::string& soundFont, const std::string& tune,
                        const std::string& wav)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -1.0;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execlp("fluidsynth", "fluidsynth", "-ni", "-q", "-o", "synth.dynamic-sample-loading=1",
               "-r", "44100", "-F", wav.c_str(), soundFont.c_str(), tune.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return cpuSeconds(usage);
}

std::string firstExisting(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        if (access(path.c_str(), R_OK) == 0)
            return path;
    return {};
}

struct Figures
{
    std::vector<double> finaleCpu;
    std::vector<double> offlineCpu;
    std::vector<double> idleCpuShare;
    double rssBefore = 0;
    double rssAfterOne = 0;
    double rssAfterAll = 0;
    double tuneSeconds = 0;
};

// One finale as the game plays it: a new player (the finished one still held until the new one
// is made), render, run, watch every 200 ms until the end, stop. False when it could not play.
bool playFinale(std::shared_ptr<MediaControl>& held, const std::string& tune, double& seconds)
{
    std::shared_ptr<MediaControl> player = createFluidPlayer();
    held = player;
    if (!player || !player->RenderFile(tune) || !player->Run())
        return false;
    auto position = queryInterface<MediaPosition>(player);
    double duration = 0;
    if (!position->get_Duration(duration))
        return false;
    seconds = duration;
    // Bounded by the clock as well, so that a stalled sound server cannot hold the bench.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration<double>(duration * 2 + 10);
    double now = 0;
    while (position->get_CurrentPosition(now) && now < duration &&
           std::chrono::steady_clock::now() < deadline)
        sleepFor(0.2);
    player->Stop();
    return now >= duration;
}

int runChild(const std::string& tune, const std::string& wav, int finales)
{
    const std::string soundFont = firstExisting(defaultFluidPlayerOptions().soundFonts);
    Figures f;
    std::shared_ptr<MediaControl> held;
    sleepFor(1.0);
    f.rssBefore = residentMiB();
    for (int i = 0; i < finales; ++i) {
        const double cpuStart = processCpu();
        if (!playFinale(held, tune, f.tuneSeconds)) {
            std::fprintf(stderr, "the finale could not play\n");
            return 1;
        }
        // The last notes fade out; then the program sits idle with the finished player held.
        sleepFor(3.0);
        f.finaleCpu.push_back(processCpu() - cpuStart);
        const double idleStart = processCpu();
        sleepFor(3.0);
        f.idleCpuShare.push_back((processCpu() - idleStart) / 3.0);
        if (i == 0)
            f.rssAfterOne = residentMiB();
        f.offlineCpu.push_back(offlineRenderCpu(soundFont, tune, wav));
    }
    f.rssAfterAll = residentMiB();
    std::printf("%.6f %.6f %.6f %.3f %.3f %.3f %.3f\n", median(f.finaleCpu),
                median(f.offlineCpu), median(f.idleCpuShare), f.rssBefore, f.rssAfterOne,
                f.rssAfterAll, f.tuneSeconds);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--child"))
        return runChild(args[2].toStdString(), args[3].toStdString(), args[4].toInt());

    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::fprintf(stderr, "run under tests/support/with-pulse (make bench does)\n");
        return 2;
    }
    const int finales = qEnvironmentVariableIsSet("VORLEN_BENCH_FINALES")
                            ? std::max(1, qEnvironmentVariableIntValue("VORLEN_BENCH_FINALES"))
                            : 10;
    QTemporaryDir dir;
    ContestState state;
    if (!dir.isValid() || !WriteTuneFile(state, dir.path() + QLatin1Char('/'))) {
        std::fprintf(stderr, "cannot write the tune\n");
        return 1;
    }
    const std::string tune = QDir(dir.path()).filePath(TuneFileName).toStdString();
    const std::string wav = QDir(dir.path()).filePath(QStringLiteral("floor.wav")).toStdString();

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QString::fromStdString(tune),
                 QString::fromStdString(wav), QString::number(finales)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        std::fprintf(stderr, "the sound bench's child failed\n");
        return 1;
    }
    double finale = 0, offline = 0, idle = 0, before = 0, afterOne = 0, afterAll = 0, seconds = 0;
    const QByteArray output = child.readAllStandardOutput();
    if (std::sscanf(output.constData(), "%lf %lf %lf %lf %lf %lf %lf", &finale, &offline, &idle,
                    &before, &afterOne, &afterAll, &seconds) != 7) {
        std::fprintf(stderr, "the sound bench's child said: %s\n", output.constData());
        return 1;
    }

    std::printf("\nThe finale's sound (%d finales of the %.1f s tune, alternating with the floor)\n",
                finales, seconds);
    std::printf("%-44s %10s %10s %8s\n", "", "game", "floor", "ratio");
    std::printf("%-44s %9.2fs %9.2fs %8.2f\n", "process CPU over a finale (vs offline render)",
                finale, offline, offline > 0 ? finale / offline : 0.0);
    std::printf("%-44s %9.2f%% %9.2f%% %8s\n", "CPU of a core, idle after the finale", idle * 100,
                0.0, idle > 0 ? "unbounded" : "-");
    std::printf("%-44s %7.1fMiB %7.1fMiB %8.2f\n", "memory after one finale (vs before)", afterOne,
                before, afterOne / before);
    std::printf("%-44s %7.1fMiB %7.1fMiB %8.2f\n", "memory after all finales (vs before)", afterAll,
                before, afterAll / before);
    return 0;
}
