// SPDX-License-Identifier: GPL-3.0-or-later
// What the finale's sound costs the desktop, side by side with a floor measured in the same run.
//
// Run under a private sound server (the Makefile starts one). A child process plays the finale
// tune the way the game does, one new player per finale, the old one dropped after the new one
// is made, five times over (ten in `make bench-full`); after each finale it has FluidSynth's own
// command-line program render the same tune with the same SoundFont and settings to a file,
// three times, which is the floor. Printed, each pair as soon as it is measured, then the
// medians: the finale's process CPU against the floor's (and the spread of the pairs' ratios),
// the CPU of the idle program after a finale, the resident memory before the first finale,
// after one and after all, and how long after the start the first note sounds at the sink,
// beyond the tune's own silent start (read from the floor's file): after the tune is started,
// and after the finale begins (the contest's end: the player made, the tune read and started),
// for the first finale and as the median of all. As in the game, the sound is made ready ahead
// of each finale (the player module's prepareSound, as a contest's start asks for it).
//
// Each finale plays the whole tune in real time, so each pair takes the tune's length and
// more. A stretch of the tune would not do for the ratio: the floor's own start (a process
// started, its SoundFont and the tune's instruments loaded) is a part of its half second that
// would weigh twice as much against half the tune, and the game's start and fade likewise.
// Five pairs, with the floor's median of three: over any five consecutive finales of twelve,
// measured on a shared two-core machine under a steady load of 6 to 10, the ratio stayed
// within 0.06. The machine's load moves it more than that (on the same machine about 1.0 under
// a load of 6 to 12, 1.15 to 1.2 near idle, where a finale took more CPU and the floor did
// not): compare runs made on a like machine.
//
// Then, for each SoundFont desktop whose fonts are installed here (all of them as they are, and
// each package's font alone, shown to a child in a mount namespace of its own): the first note
// after the contest's end beyond the tune's rest, and the memory before anything was made
// ready, made ready, at the peak and after the finales, against FluidSynth's own program's peak
// for the same tune and SoundFont. There one finale stopped after 4 s of the tune tells what
// is asked (runFontChild says why); `make bench-full` plays two whole ones. Figures only:
// nothing is asserted.
//
// VORLEN_BENCH_FINALES (5), VORLEN_BENCH_FONT_FINALES (1), VORLEN_BENCH_FONT_SECONDS (4; 0 plays
// the whole tune), VORLEN_BENCH_PERIOD (frames x count, as "2048x2") and VORLEN_BENCH_SOUNDFONT
// (a path) change what is measured.

#include "contest/contest_state.h"
#include "contest/tune_file_steps.h"
#include "tune/fluid_player.h"
#include "tune/midi_file.h"
#include "tune/player_module.h"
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
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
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

// A figure of /proc/self/status given in kB, in MiB; 0 when it is not there.
double statusMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
    return 0.0;
}

// The part of it that is the process's own memory (heap and the like), not mapped files such as
// the libraries' code, which the first finale pages in once.
double anonymousMiB()
{
    return statusMiB("RssAnon:");
}

// The highest resident memory the process has had.
double peakResidentMiB()
{
    return statusMiB("VmHWM:");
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
                        const std::string& wav, double* peakMiB = nullptr)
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
    if (peakMiB)
        *peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return cpuSeconds(usage);
}

std::string firstExisting(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        if (access(path.c_str(), R_OK) == 0)
            return path;
    return {};
}

// Where the first sound lies in a WAV file of 16-bit samples, in seconds; -1 when none. Read
// in small blocks, so that the bench's own memory stays out of the figures.
double firstSoundInWav(const std::string& path, int threshold)
{
    std::ifstream in(path, std::ios::binary);
    auto number = [](const unsigned char* at, int size) {
        std::uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | at[i];
        return value;
    };
    unsigned char header[12];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return -1.0;
    std::uint32_t channels = 2;
    std::uint32_t rate = 44100;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) {
        const std::string id(reinterpret_cast<const char*>(chunk), 4);
        const std::uint32_t size = number(chunk + 4, 4);
        if (id == "fmt ") {
            unsigned char format[16];
            if (size < sizeof format || !in.read(reinterpret_cast<char*>(format), sizeof format))
                return -1.0;
            channels = std::max<std::uint32_t>(1, number(format + 2, 2));
            rate = std::max<std::uint32_t>(1, number(format + 4, 4));
            in.seekg(size - sizeof format + (size & 1), std::ios::cur);
        } else if (id == "data") {
            std::vector<unsigned char> block(4096);
            std::uint64_t sample = 0;
            std::uint64_t left = size;
            while (left >= 2 && in.read(reinterpret_cast<char*>(block.data()),
                                        static_cast<std::streamsize>(
                                            std::min<std::uint64_t>(left, block.size())))) {
                const auto got = static_cast<std::size_t>(in.gcount());
                for (std::size_t i = 0; i + 1 < got; i += 2, ++sample)
                    if (std::abs(static_cast<std::int16_t>(number(&block[i], 2))) > threshold)
                        return static_cast<double>(sample / channels) / rate;
                left -= got;
            }
            return -1.0;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return -1.0;
}

// Records the null sink from before the tune starts and finds the wall-clock time of its first
// sound: each block read is dated when it arrives, and the samples in it by their distance from
// its end. The recorder stops as soon as the sound is found.
class FirstSound
{
public:
    static constexpr int kRate = 8000;

    bool start()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0)
                dup2(null, STDERR_FILENO);
            execlp("parec", "parec", "--device=nul.monitor", "--raw", "--format=s16le",
                   "--channels=1", "--rate=8000", "--latency-msec=5", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        m_fd = pipeEnds[0];
        if (m_pid < 0)
            return false;
        // Recording has begun once the first block arrives.
        char block[512];
        return read(m_fd, block, sizeof block) > 0;
    }

    // Seconds from `from` to the first sample above threshold; -1 when none came in time.
    double secondsAfter(std::chrono::steady_clock::time_point from, int threshold)
    {
        double result = -1.0;
        const auto deadline = from + std::chrono::seconds(10);
        std::vector<std::int16_t> block(256);
        while (result < 0 && std::chrono::steady_clock::now() < deadline) {
            const ssize_t got = read(m_fd, block.data(), block.size() * 2);
            const auto arrived = std::chrono::steady_clock::now();
            if (got <= 0)
                break;
            const std::size_t samples = static_cast<std::size_t>(got) / 2;
            for (std::size_t i = 0; i < samples; ++i) {
                if (std::abs(block[i]) > threshold) {
                    const auto when =
                        arrived - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(double(samples - i) / kRate));
                    result = std::chrono::duration<double>(when - from).count();
                    break;
                }
            }
        }
        stop();
        return result;
    }

    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_fd >= 0) {
            close(m_fd);
            m_fd = -1;
        }
    }

    ~FirstSound() { stop(); }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
};

// A sample this far from zero counts as sound, in both the recording and the floor's file.
constexpr int kSoundThreshold = 200;

struct Figures
{
    std::vector<double> finaleCpu;
    std::vector<double> offlineCpu;
    std::vector<double> idleCpuShare;
    std::vector<double> firstSound;
    std::vector<double> firstSoundFromStart;
    double rssBefore = 0;
    double rssAfterOne = 0;
    double rssAfterAll = 0;
    double anonBefore = 0;
    double anonAfterOne = 0;
    double anonAfterAll = 0;
    double tuneSeconds = 0;
};

// One finale as the game plays it: a new player (the finished one still held until the new one
// is made), render, run, watch every 200 ms until the end, stop. With playFor above 0 it is
// stopped after that many seconds of the tune, as a player who leaves the finale early stops
// it. False when it could not play.
bool playFinale(std::shared_ptr<MediaControl>& held, const MediaPlayerFactory& createPlayer,
                const std::string& tune, double& seconds, double& firstSound,
                double& firstSoundFromStart, double playFor = 0)
{
    FirstSound recorder;
    if (!recorder.start())
        return false;
    // The finale begins: the contest's last throw has been scored.
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<MediaControl> player = createPlayer();
    held = player;
    if (!player || !player->RenderFile(tune))
        return false;
    const auto run = std::chrono::steady_clock::now();
    if (!player->Run())
        return false;
    firstSoundFromStart = recorder.secondsAfter(start, kSoundThreshold);
    firstSound = firstSoundFromStart < 0
                     ? -1.0
                     : firstSoundFromStart - std::chrono::duration<double>(run - start).count();
    auto position = queryInterface<MediaPosition>(player);
    double duration = 0;
    if (!position->get_Duration(duration))
        return false;
    seconds = duration;
    const double end = playFor > 0 ? std::min(playFor, duration) : duration;
    // Bounded by the clock as well, so that a stalled sound server cannot hold the bench.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(end * 2 + 10);
    double now = 0;
    while (position->get_CurrentPosition(now) && now < end &&
           std::chrono::steady_clock::now() < deadline)
        sleepFor(0.2);
    player->Stop();
    return now >= end;
}

// One desktop's SoundFonts, for the table of first notes and memory: the files the packages
// install (empty: the desktop as it is here), the links they make, and a name.
struct FontRow
{
    const char* name;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> links; // path, target
};

const std::vector<FontRow>& fontRows()
{
    static const std::string sf2 = "/usr/share/sounds/sf2/";
    static const std::string sf3 = "/usr/share/sounds/sf3/";
    static const std::vector<FontRow> rows = {
        {"all installed here", {}, {}},
        {"musescore-general-soundfont alone",
         {sf3 + "MuseScore_General_Full.sf3"},
         {{sf3 + "MuseScore_General.sf3", sf3 + "MuseScore_General_Full.sf3"},
          {sf3 + "default-GM.sf3", sf3 + "MuseScore_General_Full.sf3"}}},
        {"musescore-general-soundfont-small alone",
         {sf3 + "MuseScore_General_Lite.sf3"},
         {{sf3 + "MuseScore_General.sf3", sf3 + "MuseScore_General_Lite.sf3"},
          {sf3 + "default-GM.sf3", sf3 + "MuseScore_General_Lite.sf3"}}},
        {"fluid-soundfont-gm alone",
         {sf2 + "FluidR3_GM.sf2"},
         {{sf2 + "default-GM.sf2", sf2 + "FluidR3_GM.sf2"},
          {sf3 + "default-GM.sf3", sf2 + "FluidR3_GM.sf2"}}},
        {"timgm6mb-soundfont alone",
         {sf2 + "TimGM6mb.sf2"},
         {{sf2 + "default-GM.sf2", sf2 + "TimGM6mb.sf2"},
          {sf3 + "default-GM.sf3", sf2 + "TimGM6mb.sf2"}}},
    };
    return rows;
}

// The shell lines that show a process in a mount namespace of its own only the row's files
// under /usr/share/sounds, laid out as the packages lay them.
std::string showOnly(const FontRow& row, const std::string& keep)
{
    std::string script = "mkdir -p '" + keep + "'\nmount --bind /usr/share/sounds '" + keep +
                         "'\nmount -t tmpfs -o size=64k none /usr/share/sounds\n"
                         "mkdir -p /usr/share/sounds/sf2 /usr/share/sounds/sf3\n";
    for (const std::string& file : row.files)
        script += "touch '" + file + "'\nmount --bind '" + keep + "/" +
                  file.substr(std::string("/usr/share/sounds/").size()) + "' '" + file + "'\n";
    for (const auto& [path, target] : row.links)
        script += "ln -s '" + target + "' '" + path + "'\n";
    return script + "exec \"$0\" \"$@\"";
}

// How long a step will take, for the line that says what the bench is doing.
std::string about(double seconds)
{
    char text[32];
    if (seconds < 90)
        std::snprintf(text, sizeof text, "about %.0f s",
                      std::max(5.0, std::round(seconds / 5) * 5));
    else
        std::snprintf(text, sizeof text, "about %.1f min", std::round(seconds / 30) / 2);
    return text;
}

// A number from the environment; the fallback when the variable is not set or not a number.
double envNumber(const char* name, double fallback)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    char* end = nullptr;
    const double number = std::strtod(value, &end);
    return end != value ? number : fallback;
}

// The tune's length in seconds, from its file; 0 when it cannot be read.
double tuneSecondsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const std::optional<MidiFile> tune = parseMidiFile(bytes);
    return tune ? tune->durationSeconds() : 0.0;
}

// A first note that was not heard.
constexpr double kUnmeasured = std::numeric_limits<double>::quiet_NaN();

// Milliseconds, or "unmeasured".
std::string millis(double seconds)
{
    char text[32];
    if (std::isnan(seconds))
        return "unmeasured";
    const double ms = std::round(seconds * 1000);
    std::snprintf(text, sizeof text, "%.0f ms", ms == 0 ? 0.0 : ms); // no "-0 ms"
    return text;
}

// The waits around each finale, beyond the tune itself: the sound made ready ahead of it, its
// last notes fading out, the idle program after it; and the floor's renders, about two seconds.
constexpr double kReadyWait = 2.0;
constexpr double kFadeWait = 3.0;
constexpr double kIdleWait = 3.0;
constexpr double kFloorSeconds = 2.0;
// How many times the floor is rendered after each finale; the pair's floor is their median.
constexpr int kFloorRenders = 3;

// The finale as the game plays it after the players set up a contest: the sound made ready
// ahead (FluidSound, as the player module holds it), then the player made at the contest's end.
// Prints the SoundFont, the first note's delay beyond the tune's own rest for each finale, and
// the memory: before anything was made ready, made ready, at the peak, after the last finale,
// and FluidSynth's own program's peak for the same tune and SoundFont.
//
// With playFor above 0 each finale is stopped after that many seconds of the tune. The peak
// does not wait for the rest: it comes while the sound is made ready (the tune's instruments
// loaded, and in an sf3 SoundFont decoded) and as the output starts. Checked before the finales
// were cut short, by reading VmHWM in /proc/PID/status of these children every 250 ms through
// two whole finales of each SoundFont installed here (FluidR3_GM, MuseScore_General_Full,
// TimGM6mb): it grew by less than 0.1 MiB after the first second of play, in the first finale
// and the second alike; the table prints whole MiB. FluidSynth's own program's peak, the
// floor, still comes from rendering the whole tune. `make bench-full` plays whole finales.
int runFontChild(const std::string& tune, const std::string& wav, int finales, double playFor)
{
    FluidSound sound(defaultFluidPlayerOptions());
    sleepFor(0.5);
    const double before = residentMiB();
    std::vector<double> firstNotes;
    double ready = 0;
    std::string font;
    std::shared_ptr<MediaControl> held;
    for (int i = 0; i < finales; ++i) {
        sound.prepare(tune);
        if (!sound.waitUntilReady()) {
            std::fprintf(stderr, "no SoundFont was made ready\n");
            return 1;
        }
        font = sound.readySoundFont();
        ready = std::max(ready, residentMiB());
        double seconds = 0, firstSound = -1, fromStart = -1;
        const MediaPlayerFactory createPlayer = [&sound] { return sound.createPlayer(); };
        if (!playFinale(held, createPlayer, tune, seconds, firstSound, fromStart, playFor)) {
            std::fprintf(stderr, "the finale could not play\n");
            return 1;
        }
        sleepFor(kFadeWait);
        firstNotes.push_back(fromStart);
    }
    const double after = residentMiB();
    const double peak = peakResidentMiB();
    double ownPeak = 0;
    if (offlineRenderCpu(font, tune, wav, &ownPeak) < 0) {
        std::fprintf(stderr, "FluidSynth's own program did not render the tune\n");
        return 1;
    }
    const double rest = firstSoundInWav(wav, kSoundThreshold);
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(font, error);
    std::printf("%s\n", error ? font.c_str() : real.filename().c_str());
    for (double note : firstNotes)
        if (note >= 0 && rest >= 0)
            std::printf("%.6f ", note - rest);
        else
            std::printf("- ");
    std::printf("\n%.3f %.3f %.3f %.3f %.3f\n", before, ready, peak, after, ownPeak);
    return 0;
}

// Runs runFontChild for each row whose SoundFonts are installed, and prints each row as soon as
// it is measured.
void fontTable(const std::string& tune, const std::string& wav, const QString& folder, int finales,
               double playFor, double tuneSeconds)
{
    const double played = playFor > 0 ? std::min(playFor, tuneSeconds) : tuneSeconds;
    std::printf("\nThe first note and the memory, for each SoundFont desktop (%d finale%s each, ",
                finales, finales == 1 ? "" : "s");
    if (playFor > 0 && playFor < tuneSeconds)
        std::printf("stopped after %.0f s of the %.1f s tune; ", playFor, tuneSeconds);
    else
        std::printf("the whole %.1f s tune; ", tuneSeconds);
    std::printf("the sound made ready ahead as the game does)\n");
    int installedRows = 0;
    for (const FontRow& row : fontRows()) {
        bool installed = true;
        for (const std::string& file : row.files)
            installed = installed && access(file.c_str(), R_OK) == 0;
        installedRows += installed ? 1 : 0;
    }
    std::printf("playing %d finale%s for each of the %d desktops installed here (%s)...\n", finales,
                finales == 1 ? "" : "s", installedRows,
                about(installedRows * (1.5 + finales * (0.5 + played + kFadeWait))).c_str());
    std::printf("%-40s %-27s %13s  %s\n", "desktop (the SoundFont that plays)", "", "first notes",
                "memory MiB: before, ready, peak, after; own peak; ratio");
    for (const FontRow& row : fontRows()) {
        bool installed = true;
        for (const std::string& file : row.files)
            installed = installed && access(file.c_str(), R_OK) == 0;
        if (!installed) {
            std::printf("%-40s not installed here\n", row.name);
            continue;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList arguments = {QStringLiteral("--font-child"), QString::fromStdString(tune),
                                       QString::fromStdString(wav), QString::number(finales),
                                       QString::number(playFor)};
        if (row.files.empty()) {
            child.start(QCoreApplication::applicationFilePath(), arguments);
        } else {
            const std::string keep = (folder + QStringLiteral("/sounds")).toStdString();
            child.start(QStringLiteral("unshare"),
                        QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                    QStringLiteral("private"), QStringLiteral("--"),
                                    QStringLiteral("sh"), QStringLiteral("-ec"),
                                    QString::fromStdString(showOnly(row, keep)),
                                    QCoreApplication::applicationFilePath()} +
                            arguments);
        }
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            std::printf("%-40s could not be measured (the child's words are above; a mount "
                        "namespace needs root or user namespaces)\n",
                        row.name);
            continue;
        }
        const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
        if (lines.size() != 3)
            continue;
        QString notes;
        for (const QByteArray& note : lines[1].trimmed().split(' '))
            notes += QString::fromStdString(millis(note == "-" ? kUnmeasured : note.toDouble())) +
                     QLatin1Char(' ');
        double before = 0, ready = 0, peak = 0, after = 0, own = 0;
        std::sscanf(lines[2].constData(), "%lf %lf %lf %lf %lf", &before, &ready, &peak, &after,
                    &own);
        std::printf("%-40s %-27s %13s  %.0f, %.0f, %.0f, %.0f; %.0f; %.2f\n", row.name,
                    lines[0].constData(), qPrintable(notes.trimmed()), before, ready, peak, after,
                    own, own > 0 ? (peak - before) / own : 0.0);
    }
    std::printf("%s\n",
                "  first notes: from the contest's end (the player made) to the first note at the "
                "sink, beyond the tune's own rest;\n  ratio: the peak above the memory before, "
                "against FluidSynth's own program's peak (at most 1.1)");
}

// Plays the finales alternating with the floor, prints a line for each pair as soon as it is
// measured, then the medians.
int runChild(const std::string& tune, const std::string& wav, int finales)
{
    // The game's way: players from the player module, which the game opens once its window is
    // shown, a while before the first finale. The options below take the player linked here.
    PlayerModule module(VORLEN_BENCH_PLAYER_MODULE);
    bool linked = false;
    FluidPlayerOptions options = defaultFluidPlayerOptions();
    if (qEnvironmentVariableIsSet("VORLEN_BENCH_PERIOD")) {
        linked = true;
        // frames x count, for choosing the block size by measurement
        const QStringList parts =
            qEnvironmentVariable("VORLEN_BENCH_PERIOD").split(QLatin1Char('x'));
        if (parts.size() == 2) {
            options.periodSize = parts[0].toInt();
            options.periods = parts[1].toInt();
        }
    }
    if (qEnvironmentVariableIsSet("VORLEN_BENCH_SOUNDFONT")) {
        linked = true;
        options.soundFonts = {qEnvironmentVariable("VORLEN_BENCH_SOUNDFONT").toStdString()};
    }
    const MediaPlayerFactory createPlayer =
        linked ? MediaPlayerFactory([&options] { return createFluidPlayer(options); })
               : MediaPlayerFactory([&module] { return module.createPlayer(); });
    if (!linked)
        module.prepare();
    const std::string soundFont = firstExisting(options.soundFonts);
    const double tuneSeconds = tuneSecondsOf(tune);
    // Said before the memory is first read, so that the output's buffer is in every figure.
    std::printf(
        "\nThe finale's sound: %d finales of the %.1f s tune (blocks of %d frames x %d), each"
        " followed by the floor:\nFluidSynth's own program rendering the same tune with"
        " the same SoundFont to a file, %d times (their median)\nSoundFont: %s\n"
        "Players: %s\n",
        finales, tuneSeconds, options.periodSize, options.periods, kFloorRenders, soundFont.c_str(),
        linked ? "the player linked into the bench, with the options asked for"
               : "from the player module, opened ahead as the game opens it");
    std::printf("playing %d finales alternating with the floor (%s)...\n", finales,
                about(1 + finales * ((linked ? 0 : kReadyWait) + tuneSeconds + kFadeWait +
                                     kIdleWait + kFloorSeconds))
                    .c_str());
    Figures f;
    std::vector<double> pairRatios;
    std::shared_ptr<MediaControl> held;
    sleepFor(1.0);
    f.rssBefore = residentMiB();
    f.anonBefore = anonymousMiB();
    for (int i = 0; i < finales; ++i) {
        // As the game does when a contest starts: the sound is made ready while it is played.
        if (!linked) {
            module.prepareSound(tune);
            sleepFor(kReadyWait);
        }
        const double cpuStart = processCpu();
        double firstSound = -1;
        double firstSoundFromStart = -1;
        if (!playFinale(held, createPlayer, tune, f.tuneSeconds, firstSound, firstSoundFromStart)) {
            std::fprintf(stderr, "the finale could not play\n");
            return 1;
        }
        // The last notes fade out; then the program sits idle with the finished player held.
        sleepFor(kFadeWait);
        f.finaleCpu.push_back(processCpu() - cpuStart);
        const double idleStart = processCpu();
        sleepFor(kIdleWait);
        f.idleCpuShare.push_back((processCpu() - idleStart) / kIdleWait);
        if (i == 0) {
            f.rssAfterOne = residentMiB();
            f.anonAfterOne = anonymousMiB();
        }
        // The floor, rendered a few times: a render lasts half a second, and one is either
        // spared or caught by whatever else the machine runs then, where a finale lasts the
        // tune and takes its share of both.
        std::vector<double> floors;
        for (int r = 0; r < kFloorRenders; ++r)
            floors.push_back(offlineRenderCpu(soundFont, tune, wav));
        f.offlineCpu.push_back(median(floors));
        const double silentStart = firstSoundInWav(wav, kSoundThreshold);
        if (firstSound >= 0 && silentStart >= 0)
            f.firstSound.push_back(firstSound - silentStart);
        if (firstSoundFromStart >= 0 && silentStart >= 0)
            f.firstSoundFromStart.push_back(firstSoundFromStart - silentStart);
        else
            f.firstSoundFromStart.push_back(kUnmeasured); // keeps the first finale first
        const double game = f.finaleCpu.back();
        const double floor = f.offlineCpu.back();
        if (floor > 0)
            pairRatios.push_back(game / floor);
        std::printf("  finale %d: process CPU %.3f s, floor %.3f s, ratio %.2f; contest's end to "
                    "the first note %s; idle after it %.2f%% of a core\n",
                    i + 1, game, floor, floor > 0 ? game / floor : 0.0,
                    millis(f.firstSoundFromStart.back()).c_str(), f.idleCpuShare.back() * 100);
    }
    f.rssAfterAll = residentMiB();
    f.anonAfterAll = anonymousMiB();
    std::vector<double> fromStart;
    for (double seconds : f.firstSoundFromStart)
        if (!std::isnan(seconds))
            fromStart.push_back(seconds);

    const double finale = median(f.finaleCpu);
    const double offline = median(f.offlineCpu);
    const double idle = median(f.idleCpuShare);
    const double before = f.rssBefore;
    std::printf("%-44s %10s %10s %8s\n", "medians", "game", "floor", "ratio");
    std::printf("%-44s %9.2fs %9.2fs %8.2f\n", "process CPU over a finale (vs offline render)",
                finale, offline, offline > 0 ? finale / offline : 0.0);
    if (pairRatios.size() > 1)
        std::printf("%-44s %10s %10s %4.2f-%.2f\n", "  the ratio of each pair, lowest to highest",
                    "", "", *std::min_element(pairRatios.begin(), pairRatios.end()),
                    *std::max_element(pairRatios.begin(), pairRatios.end()));
    std::printf("%-44s %9.2f%% %9.2f%% %8s\n", "CPU of a core, idle after the finale", idle * 100,
                0.0, idle * 100 >= 0.005 ? "unbounded" : "-");
    std::printf("%-44s %7.1fMiB %7.1fMiB %8.2f\n", "memory after one finale (vs before)",
                f.rssAfterOne, before, f.rssAfterOne / before);
    std::printf("%-44s %7.1fMiB %7.1fMiB %8.2f\n", "memory after all finales (vs before)",
                f.rssAfterAll, before, f.rssAfterAll / before);
    std::printf("%-44s %7.1fMiB %7.1fMiB %8.2f\n", "  of it anonymous, after one finale",
                f.anonAfterOne, f.anonBefore, f.anonAfterOne / f.anonBefore);
    std::printf("%-44s %7.1fMiB %7.1fMiB %8.2f\n", "  of it anonymous, after all finales",
                f.anonAfterAll, f.anonBefore, f.anonAfterAll / f.anonBefore);
    // Beyond the tune's own rest a first note may come out a few milliseconds below zero: the
    // recording is dated to within a few milliseconds.
    const auto printStart = [](const char* what, double value) {
        std::printf("%-44s %10s\n", what, millis(value).c_str());
    };
    printStart("start of the tune to its first note, beyond",
               f.firstSound.empty() ? kUnmeasured : median(f.firstSound));
    std::printf("%-44s\n", "  the tune's own silent start (recorded)");
    // From the moment the contest's last throw is scored: the player made, the tune read and
    // started, and its first note at the sink.
    printStart("contest's end to the first note, 1st finale", f.firstSoundFromStart.front());
    printStart("contest's end to the first note, median",
               fromStart.empty() ? kUnmeasured : median(fromStart));
    std::printf("%-44s\n", "  beyond the tune's own silent start");
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Each line reaches a file or a pipe as soon as it is printed, as it does a terminal.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // As the game does, so that the memory figures are the game's.
    vorlen::keepOneHeap();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--child"))
        return runChild(args[2].toStdString(), args[3].toStdString(), args[4].toInt());
    if (args.size() == 6 && args[1] == QLatin1String("--font-child"))
        return runFontChild(args[2].toStdString(), args[3].toStdString(), args[4].toInt(),
                            args[5].toDouble());

    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::fprintf(stderr, "run under tests/support/with-pulse (make bench does)\n");
        return 2;
    }
    // `make bench`'s defaults; `make bench-full` asks for more.
    const int finales = std::max(1, static_cast<int>(envNumber("VORLEN_BENCH_FINALES", 5)));
    const int fontFinales =
        std::max(1, static_cast<int>(envNumber("VORLEN_BENCH_FONT_FINALES", 1)));
    const double fontSeconds = envNumber("VORLEN_BENCH_FONT_SECONDS", 4);
    QTemporaryDir dir;
    ContestState state;
    if (!dir.isValid() || !WriteTuneFile(state, dir.path() + QLatin1Char('/'))) {
        std::fprintf(stderr, "cannot write the tune\n");
        return 1;
    }
    const std::string tune = QDir(dir.path()).filePath(TuneFileName).toStdString();
    const std::string wav = QDir(dir.path()).filePath(QStringLiteral("floor.wav")).toStdString();

    // The child prints its figures itself, straight to this program's output, as it measures
    // them.
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QString::fromStdString(tune),
                 QString::fromStdString(wav), QString::number(finales)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        std::fprintf(stderr, "the sound bench's child failed\n");
        return 1;
    }

    // What a finale would wait for besides, had the game not opened the player module ahead
    // (the sound switched on just before the contest's end): opening it in a fresh process.
    std::vector<double> opening;
    for (int i = 0; i < 5; ++i) {
        QProcess open;
        open.start(QStringLiteral(VORLEN_BENCH_OPEN_PLAYER_MODULE), {});
        if (open.waitForFinished(30000) && open.exitStatus() == QProcess::NormalExit &&
            open.exitCode() == 0)
            opening.push_back(open.readAllStandardOutput().trimmed().toDouble());
    }
    std::printf("%-44s %10s\n", "opening the player module, not opened ahead",
                millis(opening.empty() ? kUnmeasured : median(opening) / 1000).c_str());

    fontTable(tune, wav, dir.path(), fontFinales, fontSeconds, tuneSecondsOf(tune));
    return 0;
}
