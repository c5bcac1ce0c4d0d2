// SPDX-License-Identifier: GPL-3.0-or-later
#include "tune/fluid_player.h"

#include "tune/midi_file.h"
#include "tune/pulse_output.h"
#include "tune/safe_file.h"
#include "tune/sound_fonts.h"
#include "tune/sound_library_messages.h"

#include <fluidsynth.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vorlen {

namespace {

// FluidSynth 2.4 (Debian 13) starts libinstpatch for every synth it makes, and that library
// registers GObject parameters it never frees: about a kilobyte a synth, none of it the game's.
// In the sanitizer build the leak checker looks away for this one call; the synth itself is
// freed by closeAndFree like everything else here.
fluid_synth_t* newSynth(fluid_settings_t* settings)
{
#if defined(__SANITIZE_ADDRESS__)
    const __lsan::ScopedDisabler libraryStart;
#endif
    return new_fluid_synth(settings);
}

// The worker's niceness (the interface runs at 0, the lowest priority is 19).
constexpr int kWorkerNice = 10;

// Far above any tune the game carries; keeps a stray huge file from being read into memory.
constexpr std::size_t kMaxTuneBytes = 1024 * 1024;

// FluidSynth keeps at most this many tracks and counts ticks in an int; a file beyond either
// would fail on the audio thread and never reach its end.
constexpr std::uint16_t kMaxFluidTracks = 128;

// Controllers released on Stop so that notes held by a pedal end too.
constexpr int kSustainPedal = 64;
constexpr int kSostenutoPedal = 66;

// The audio driver name that stands for the game's own PulseAudio output (FluidSynth's own
// "pulseaudio" driver calls itself "FluidSynth" in the mixer and cannot be renamed).
constexpr const char* kOwnPulseOutput = "pulseaudio";

// After the tune ends or stops, the output stays open until no voice has sounded for this long
// (the reverb dies away with the voices), and never longer than the longest fade.
constexpr std::uint64_t kReverbTailFrames = PulseOutput::kSampleRate / 2;
constexpr std::uint64_t kLongestFadeFrames = PulseOutput::kSampleRate * 4;

// Freed memory goes back to the system rather than staying with the allocator: the synthesizer
// and the samples it loaded are many small blocks.
void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Only a regular file is opened, so a FIFO of the tune's name cannot block the finale.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path)
{
    return readRegularFile(path, kMaxTuneBytes);
}

// A manufacturer number no synthesizer acts on (non-commercial use).
constexpr std::uint8_t kNonCommercialSysex = 0x7D;

// FluidSynth reads only a six-byte header and loses its way at a chunk of another type, so it
// gets the header cut down to six bytes and the track chunks alone. A reset of the whole
// synthesizer before the first note is made one that nothing acts on: the synthesizer is in that
// state already, and FluidSynth's reset would select, and so load, the first instrument of
// every channel (the piano, most SoundFonts' largest) which the tune then never plays.
std::vector<std::uint8_t> playableBytes(const std::vector<std::uint8_t>& bytes,
                                        const MidiFile& file)
{
    std::vector<std::uint8_t> in = bytes;
    const std::uint64_t firstNote = file.firstNoteTick();
    for (const ResetEvent& reset : file.resets)
        if (reset.tick < firstNote)
            in[reset.offset] = kNonCommercialSysex;
    std::vector<std::uint8_t> out(in.begin(), in.begin() + 14);
    out[4] = 0;
    out[5] = 0;
    out[6] = 0;
    out[7] = 6;
    for (const MidiFile::Chunk& chunk : file.trackChunks) {
        const auto from = in.begin() + static_cast<std::ptrdiff_t>(chunk.offset);
        out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(chunk.size));
    }
    return out;
}

bool fluidCanPlay(const MidiFile& file)
{
    return file.escapeEventCount == 0 && file.trackCount <= kMaxFluidTracks &&
           file.lastTick <= static_cast<std::uint64_t>(INT_MAX);
}

// Which file a path named when it was looked at: a SoundFont replaced or re-pointed (Debian's
// alternatives) since then is another.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::string& path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, info.st_size,
                        std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
}

// A synthesizer with its settings and its SoundFont loaded, no audio output.
struct SynthKit
{
    SynthKit() = default;
    SynthKit(const SynthKit&) = delete;
    SynthKit& operator=(const SynthKit&) = delete;
    ~SynthKit()
    {
        if (synth)
            delete_fluid_synth(synth); // the SoundFont with it
        if (settings)
            delete_fluid_settings(settings);
    }

    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int fontId = FLUID_FAILED;
    std::string font;
    std::optional<FileIdentity> identity;
    // The first SoundFont of the options that was a file when the kit was made: normally the
    // font itself, unless that one did not load.
    std::string firstFile;
};
using SynthKitPtr = std::unique_ptr<SynthKit>;

// The first SoundFont of the options that loads, in a new synthesizer set up as the player
// plays. The SoundFont is loaded on demand, and no instrument is selected: each instrument's
// samples are read (and, in a compressed SoundFont, decoded) only when the tune asks for it, so
// the game holds what its tune plays and no more (a reset would select the piano on every
// channel, which most SoundFonts make their largest instrument). Empty when none loads.
SynthKitPtr makeSynthKit(const FluidPlayerOptions& options)
{
    auto kit = std::make_unique<SynthKit>();
    kit->settings = new_fluid_settings();
    if (!kit->settings)
        return {};
    fluid_settings_setint(kit->settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setnum(kit->settings, "synth.sample-rate", PulseOutput::kSampleRate);
    fluid_settings_setint(kit->settings, "audio.period-size", options.periodSize);
    fluid_settings_setint(kit->settings, "audio.periods", options.periods);
    // The player's own reset at the start of the tune would select the piano everywhere.
    fluid_settings_setint(kit->settings, "player.reset-synth", 0);
    kit->synth = newSynth(kit->settings);
    if (!kit->synth)
        return {};
    kit->firstFile = firstSoundFontFile(options.soundFonts);
    // A SoundFont named in the list but not on this desktop is passed over before FluidSynth
    // is asked for it: each of its loaders would try to open the file in turn, and
    // libinstpatch's (FluidSynth 2.4) keeps the error it gets back, a little memory for every
    // missing name.
    for (const std::string& path : options.soundFonts) {
        if (!isSoundFontFile(path))
            continue;
        const std::optional<FileIdentity> identity = identityOf(path);
        const int id = fluid_synth_sfload(kit->synth, path.c_str(), 0);
        if (id != FLUID_FAILED) {
            kit->fontId = id;
            kit->font = path;
            kit->identity = identity;
            return kit;
        }
    }
    return {};
}

// Whether the kit holds the SoundFont the options choose now, the very file it loaded.
bool kitStillChosen(const SynthKit& kit, const FluidPlayerOptions& options)
{
    return firstSoundFontFile(options.soundFonts) == kit.firstFile && kit.identity &&
           identityOf(kit.font) == kit.identity;
}

constexpr int kBankSelectMsb = 0;
constexpr int kBankSelectLsb = 32;
// FluidSynth's drum channel (the tenth of each sixteen) starts in the drum bank; every other
// channel in bank 0.
constexpr int kChannelsPerPort = 16;
constexpr int kDrumChannel = 9;
constexpr int kDrumBank = 128;

// Selects on the synthesizer every instrument the tune chooses, in the tune's order, and keeps
// each one's samples loaded (pinned), so that none is read while the tune plays; instruments
// already loaded cost nothing. Then leaves each channel as the tune's start finds it: its first
// bank, and its first instrument where a note comes before any program change. goOn is asked
// before each instrument; the rest is left when it says no.
void readyVoices(
    fluid_synth_t* synth, int fontId, const MidiFile& tune,
    const std::function<bool()>& goOn = [] { return true; })
{
    const std::vector<VoiceChoice> choices = voiceChoices(tune);
    const auto select = [synth](const VoiceChoice& choice) {
        // The bank through the controllers, as the tune sends it, so that the synthesizer's
        // own bank rules (the drum channel's included) and its fallback for a missing
        // instrument decide, as they will in play.
        if (choice.bankMsb >= 0)
            fluid_synth_cc(synth, choice.channel, kBankSelectMsb, choice.bankMsb);
        if (choice.bankLsb >= 0)
            fluid_synth_cc(synth, choice.channel, kBankSelectLsb, choice.bankLsb);
        fluid_synth_program_change(synth, choice.channel, choice.program);
    };
    for (const VoiceChoice& choice : choices) {
        if (!goOn())
            return;
        select(choice);
        if (fluid_preset_t* preset = fluid_synth_get_channel_preset(synth, choice.channel))
            fluid_synth_pin_preset(synth, fontId, fluid_preset_get_banknum(preset),
                                   fluid_preset_get_num(preset));
    }
    for (const VoiceChoice& choice : choices) {
        if (choice.bankMsb >= 0 || choice.bankLsb >= 0)
            fluid_synth_bank_select(synth, choice.channel,
                                    choice.channel % kChannelsPerPort == kDrumChannel ? kDrumBank
                                                                                      : 0);
    }
    for (const VoiceChoice& choice : choices) {
        if (choice.initial)
            select(choice);
    }
}

class FluidPlayer final : public MediaControl, public MediaPosition, public BasicAudio
{
public:
    FluidPlayer() = default;
    FluidPlayer(const FluidPlayer&) = delete;
    FluidPlayer& operator=(const FluidPlayer&) = delete;
    ~FluidPlayer() override;

    // With the kit given (its SoundFont loaded ahead), or one made now.
    bool open(const FluidPlayerOptions& options, SynthKitPtr kit);

    bool RenderFile(const std::string& path) override;
    bool Run() override;
    bool Stop() override;
    bool get_Duration(double& seconds) override;
    bool get_CurrentPosition(double& seconds) override;

private:
    static int renderAudio(void* data, int len, int nfx, float* fx[], int nout, float* out[]);
    void renderInterleaved(float* frames, std::size_t count);
    void afterBlock(std::size_t frames); // needs m_mutex
    void beginFade();                    // needs m_mutex
    void fallSilent();                   // needs m_mutex
    void outputLost();
    void releaseNotes();    // needs m_mutex
    void dropFluidPlayer(); // needs m_mutex
    void closeAndFree();    // the janitor's work; takes the locks itself
    void janitor();

    // Guards the synthesizer, the MIDI player and every flag below. The output's thread takes
    // it for every block; nobody holding it waits for the output (that would deadlock).
    std::mutex m_mutex;
    std::condition_variable m_wake;
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    int m_fontId = FLUID_FAILED;
    fluid_player_t* m_player = nullptr;

    // Guards the outputs themselves: made at open, started by Run, closed by the janitor.
    std::mutex m_outputMutex;
    std::unique_ptr<PulseOutput> m_pulse;
    fluid_audio_driver_t* m_driver = nullptr;
    std::size_t m_periodFrames = 0;
    int m_periods = 0;

    std::thread m_janitor;

    std::optional<MidiFile> m_tune;
    bool m_started = false; // Run succeeded once
    bool m_playing = false;
    bool m_fading = false;  // stopped or at the end; the last notes and the reverb die away
    bool m_silent = false;  // nothing will sound again; the janitor frees everything
    bool m_closing = false; // the player is being dropped
    std::uint64_t m_fadeFrames = 0;
    std::uint64_t m_quietFrames = 0;
    // The furthest tick played, noted after every audio block, so that the end is seen even
    // when nobody asks for the position while it passes.
    std::uint64_t m_tick = 0;
};

FluidPlayer::~FluidPlayer()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        m_playing = false;
    }
    m_wake.notify_all();
    if (m_janitor.joinable())
        m_janitor.join();
    else
        closeAndFree(); // open() failed before the janitor started
}

bool FluidPlayer::open(const FluidPlayerOptions& options, SynthKitPtr kit)
{
    if (!kit)
        kit = makeSynthKit(options);
    if (!kit)
        return false;
    // The player owns them from here on, and frees them with closeAndFree.
    m_settings = std::exchange(kit->settings, nullptr);
    m_synth = std::exchange(kit->synth, nullptr);
    m_fontId = kit->fontId;
    m_periodFrames = static_cast<std::size_t>(std::max(64, options.periodSize));
    m_periods = std::max(2, options.periods);

    for (const std::string& driver : options.audioDrivers) {
        if (driver == kOwnPulseOutput) {
            m_pulse = PulseOutput::connect(
                [this](float* frames, std::size_t count) { renderInterleaved(frames, count); },
                [this] { outputLost(); });
            if (m_pulse)
                break;
            continue;
        }
        if (fluid_settings_setstr(m_settings, "audio.driver", driver.c_str()) != FLUID_OK)
            continue;
        m_driver = new_fluid_audio_driver2(m_settings, &FluidPlayer::renderAudio, this);
        if (m_driver)
            break;
    }
    if (!m_pulse && !m_driver)
        return false;
    m_janitor = std::thread([this] { janitor(); });
    return true;
}

void FluidPlayer::janitor()
{
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_silent || m_closing; });
    }
    closeAndFree();
}

void FluidPlayer::closeAndFree()
{
    {
        // Outside m_mutex: closing an output waits for its thread, which takes m_mutex.
        std::lock_guard outputs(m_outputMutex);
        m_pulse.reset();
        if (m_driver) {
            delete_fluid_audio_driver(m_driver);
            m_driver = nullptr;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_playing = false;
        m_silent = true;
        if (m_player) {
            fluid_player_stop(m_player);
            delete_fluid_player(m_player);
            m_player = nullptr;
        }
        // The synthesizer takes its SoundFont with it.
        if (m_synth) {
            delete_fluid_synth(m_synth);
            m_synth = nullptr;
        }
        if (m_settings) {
            delete_fluid_settings(m_settings);
            m_settings = nullptr;
        }
    }
    returnFreedMemory();
}

int FluidPlayer::renderAudio(void* data, int len, int nfx, float* fx[], int nout, float* out[])
{
    auto* self = static_cast<FluidPlayer*>(data);
    std::lock_guard lock(self->m_mutex);
    if (self->m_silent || !self->m_synth) {
        for (int i = 0; i < nout; ++i)
            std::fill(out[i], out[i] + len, 0.0f);
        return FLUID_OK;
    }
    int result = FLUID_OK;
    if (nfx == 0 && nout >= 2) {
        // The drivers give no separate effect buffers: mix reverb and chorus into the output.
        float* effects[4] = {out[0], out[1], out[0], out[1]};
        result = fluid_synth_process(self->m_synth, len, 4, effects, nout, out);
    } else {
        result = fluid_synth_process(self->m_synth, len, nfx, fx, nout, out);
    }
    self->afterBlock(static_cast<std::size_t>(std::max(0, len)));
    return result;
}

void FluidPlayer::renderInterleaved(float* frames, std::size_t count)
{
    std::lock_guard lock(m_mutex);
    if (m_silent || !m_synth || count > static_cast<std::size_t>(INT_MAX)) {
        std::fill(frames, frames + 2 * count, 0.0f);
        return;
    }
    fluid_synth_write_float(m_synth, static_cast<int>(count), frames, 0, 2, frames, 1, 2);
    afterBlock(count);
}

void FluidPlayer::afterBlock(std::size_t frames)
{
    if (m_playing && m_player) {
        const int tick = fluid_player_get_current_tick(m_player);
        if (tick > 0)
            m_tick = std::max(m_tick, static_cast<std::uint64_t>(tick));
        if (m_tick >= m_tune->lastTick) {
            // The end: the player notices it itself, whether or not anybody watches.
            fluid_player_stop(m_player);
            releaseNotes();
            m_playing = false;
            beginFade();
        }
        return;
    }
    if (!m_fading)
        return;
    m_fadeFrames += frames;
    m_quietFrames = fluid_synth_get_active_voice_count(m_synth) == 0 ? m_quietFrames + frames : 0;
    if (m_quietFrames >= kReverbTailFrames || m_fadeFrames >= kLongestFadeFrames)
        fallSilent();
}

void FluidPlayer::beginFade()
{
    m_fading = true;
    m_fadeFrames = 0;
    m_quietFrames = 0;
}

void FluidPlayer::fallSilent()
{
    m_fading = false;
    m_playing = false;
    m_silent = true;
    m_wake.notify_all();
}

void FluidPlayer::outputLost()
{
    // The sound server is gone: nothing more can sound, and the position stays where it got.
    std::lock_guard lock(m_mutex);
    fallSilent();
}

void FluidPlayer::releaseNotes()
{
    const int channels = fluid_synth_count_midi_channels(m_synth);
    for (int channel = 0; channel < channels; ++channel) {
        fluid_synth_cc(m_synth, channel, kSustainPedal, 0);
        fluid_synth_cc(m_synth, channel, kSostenutoPedal, 0);
    }
    fluid_synth_all_notes_off(m_synth, -1);
}

void FluidPlayer::dropFluidPlayer()
{
    if (!m_player)
        return;
    fluid_player_stop(m_player);
    delete_fluid_player(m_player);
    m_player = nullptr;
    // The synthesizer outlives its player, and notes the player started would sound on. (A
    // reset would select the piano on every channel, and load it.)
    fluid_synth_all_sounds_off(m_synth, -1);
}

bool FluidPlayer::RenderFile(const std::string& path)
{
    try {
        const std::optional<std::vector<std::uint8_t>> bytes = readFileBytes(path);
        if (!bytes)
            return false;
        std::optional<MidiFile> tune = parseMidiFile(*bytes);
        if (!tune || !fluidCanPlay(*tune))
            return false;
        const std::vector<std::uint8_t> playable = playableBytes(*bytes, *tune);

        std::lock_guard lock(m_mutex);
        if (!m_synth || m_started || m_silent)
            return false; // this player has played, or has freed its synthesizer
        dropFluidPlayer();
        m_tune.reset();
        m_playing = false;
        m_tick = 0;
        // The instruments are loaded here, before the first note, rather than on the audio
        // thread when the tune selects them; those a prepared synthesizer has are already there.
        readyVoices(m_synth, m_fontId, *tune);
        m_player = new_fluid_player(m_synth);
        if (!m_player)
            return false;
        if (fluid_player_add_mem(m_player, playable.data(), playable.size()) != FLUID_OK) {
            dropFluidPlayer();
            return false;
        }
        m_tune = std::move(tune);
        return true;
    } catch (...) {
        return false; // out of memory: no tune, as the caller expects from a status
    }
}

bool FluidPlayer::Run()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_tune || !m_player || m_started || m_silent ||
            fluid_player_play(m_player) != FLUID_OK)
            return false;
        m_started = true;
        m_playing = true;
    }
    // The stream opens only now, so that nothing runs before the tune and its first block is
    // the tune's beginning.
    std::lock_guard outputs(m_outputMutex);
    if (!m_pulse || m_pulse->start(m_periodFrames, m_periods))
        return true;
    std::lock_guard lock(m_mutex);
    if (m_player)
        fluid_player_stop(m_player);
    fallSilent();
    return false;
}

bool FluidPlayer::Stop()
{
    std::lock_guard lock(m_mutex);
    if (m_playing) {
        // FluidSynth keeps its tick on stop; the tick noted last stays the position. The
        // released notes and the reverb die away before the output closes.
        fluid_player_stop(m_player);
        releaseNotes();
        m_playing = false;
        beginFade();
    } else if (!m_started && !m_silent) {
        fallSilent(); // never played: nothing to let die away
    }
    return true;
}

bool FluidPlayer::get_Duration(double& seconds)
{
    std::lock_guard lock(m_mutex);
    if (!m_tune)
        return false;
    seconds = m_tune->durationSeconds();
    return true;
}

bool FluidPlayer::get_CurrentPosition(double& seconds)
{
    std::lock_guard lock(m_mutex);
    if (!m_tune)
        return false;
    // FluidSynth's tick runs on past the last event while the last notes fade; the position
    // stops at the end so that it equals the duration exactly there.
    seconds = m_tune->tempo.secondsAt(std::min(m_tick, m_tune->lastTick));
    return true;
}

} // namespace

std::vector<std::string> generalMidiSoundFonts()
{
    return debianSoundFonts();
}

FluidPlayerOptions defaultFluidPlayerOptions()
{
    FluidPlayerOptions options;
    options.soundFonts = generalMidiSoundFonts();
    options.audioDrivers = {kOwnPulseOutput, "alsa"};
    return options;
}

namespace {

std::shared_ptr<MediaControl> openPlayer(const FluidPlayerOptions& options, SynthKitPtr kit)
{
    try {
        silenceSoundLibraries();
        auto player = std::make_shared<FluidPlayer>();
        if (!player->open(options, std::move(kit)))
            return {};
        return player;
    } catch (...) {
        return {};
    }
}

} // namespace

std::shared_ptr<MediaControl> createFluidPlayer(const FluidPlayerOptions& options)
{
    return openPlayer(options, nullptr);
}

// ---- the sound made ready ahead of the finale ----------------------------------------------

struct FluidSound::Shared
{
    explicit Shared(FluidPlayerOptions o) : options(std::move(o)) {}

    const FluidPlayerOptions options;
    std::mutex mutex;
    std::condition_variable changed;
    bool wanted = false;  // a synthesizer is to be ready (the sound is on)
    bool pending = false; // one is asked for and the worker has not begun it
    bool working = false; // the worker is making one
    // The finale came first: the worker stops at its next step and drops what it made.
    std::atomic<bool> abandoned = false;
    bool quitting = false;
    std::string tunePath;
    SynthKitPtr ready;
    std::thread worker;
};

FluidSound::FluidSound(FluidPlayerOptions options)
    : m_shared(std::make_unique<Shared>(std::move(options)))
{
}

FluidSound::~FluidSound()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->quitting = true;
    }
    m_shared->changed.notify_all();
    if (m_shared->worker.joinable())
        m_shared->worker.join();
}

void FluidSound::prepare(const std::string& tunePath)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->wanted = true;
    m_shared->tunePath = tunePath;
    if (!m_shared->ready && (!m_shared->working || m_shared->abandoned))
        m_shared->pending = true;
    if (!m_shared->worker.joinable()) {
        try {
            m_shared->worker = std::thread([shared = m_shared.get()] { work(*shared); });
        } catch (...) {
            // No thread to be had: the finale makes its own.
            m_shared->wanted = false;
            m_shared->pending = false;
        }
    }
    m_shared->changed.notify_all();
}

void FluidSound::release()
{
    SynthKitPtr dropped;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->wanted = false;
        m_shared->pending = false;
        dropped = std::move(m_shared->ready);
    }
    dropped.reset();
    returnFreedMemory();
}

bool FluidSound::waitUntilReady()
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->changed.wait(lock, [this] { return !m_shared->pending && !m_shared->working; });
    return m_shared->ready != nullptr;
}

std::string FluidSound::readySoundFont()
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->ready ? m_shared->ready->font : std::string();
}

std::shared_ptr<MediaControl> FluidSound::createPlayer()
{
    SynthKitPtr kit;
    {
        // A synthesizer still under way is not waited for: the worker has the processor only
        // when nothing else wants it, and on a busy desktop that could be long. The player
        // makes its own at once, and the worker drops its own at its next step.
        std::lock_guard lock(m_shared->mutex);
        m_shared->pending = false;
        if (m_shared->working)
            m_shared->abandoned = true;
        kit = std::move(m_shared->ready);
        // The next is made when asked for again (a new contest), not while this one plays.
        m_shared->wanted = false;
    }
    // A SoundFont installed, removed or replaced since: the player takes the one chosen now.
    if (kit && !kitStillChosen(*kit, m_shared->options))
        kit.reset();
    return openPlayer(m_shared->options, std::move(kit));
}

void FluidSound::work(Shared& shared)
{
    // At a low priority: the sound is made ready while the players set up a contest, and never
    // slows the windows down. Not the lowest: a busy desktop still leaves it a share.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNice);
    pthread_setname_np(pthread_self(), "vorlen-sound");
    std::unique_lock lock(shared.mutex);
    while (true) {
        shared.changed.wait(lock, [&shared] { return shared.quitting || shared.pending; });
        if (shared.quitting)
            return;
        shared.pending = false;
        shared.working = true;
        shared.abandoned = false;
        const std::string tunePath = shared.tunePath;
        lock.unlock();
        SynthKitPtr kit;
        try {
            silenceSoundLibraries();
            kit = makeSynthKit(shared.options);
            // The tune as it is now; one changed by the finale is made ready then.
            if (kit) {
                const std::optional<std::vector<std::uint8_t>> bytes = readFileBytes(tunePath);
                const std::optional<MidiFile> tune =
                    bytes ? parseMidiFile(*bytes) : std::optional<MidiFile>();
                if (tune && fluidCanPlay(*tune) && !shared.abandoned)
                    readyVoices(kit->synth, kit->fontId, *tune,
                                [&shared] { return !shared.abandoned; });
            }
        } catch (...) {
            kit.reset();
        }
        lock.lock();
        shared.working = false;
        if (shared.wanted && !shared.abandoned && !shared.quitting && !shared.ready)
            shared.ready = std::move(kit);
        // Anything not kept (the sound switched off meanwhile) is freed outside the lock.
        SynthKitPtr unwanted = std::move(kit);
        shared.changed.notify_all();
        if (unwanted) {
            lock.unlock();
            unwanted.reset();
            returnFreedMemory();
            lock.lock();
        }
    }
}

} // namespace vorlen
