#include "tune/fluid_player.h"

#include "tune/midi_file.h"
#include "tune/safe_file.h"

#include <fluidsynth.h>

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

namespace vorlen {

namespace {

// Far above any tune the game carries; keeps a stray huge file from being read into memory.
constexpr std::size_t kMaxTuneBytes = 1024 * 1024;

// FluidSynth keeps at most this many tracks and counts ticks in an int; a file beyond either
// would fail on the audio thread and never reach its end.
constexpr std::uint16_t kMaxFluidTracks = 128;

// Controllers released on Stop so that notes held by a pedal end too.
constexpr int kSustainPedal = 64;
constexpr int kSostenutoPedal = 66;

void discardAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// The game prints nothing: FluidSynth logs to the console by default, and ALSA reports a
// missing sound card there too. ALSA is reached through FluidSynth, so its handler is looked
// up at run time instead of linking the library ourselves.
void silenceLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);

        using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);
        if (void* symbol = dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"))
            reinterpret_cast<SetAlsaErrorHandler>(symbol)(&discardAlsaMessage);
    });
}

// Only a regular file is opened, so a FIFO of the tune's name cannot block the finale.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path)
{
    return readRegularFile(path, kMaxTuneBytes);
}

// FluidSynth reads only a six-byte header and loses its way at a chunk of another type, so it
// gets the header cut down to six bytes and the track chunks alone.
std::vector<std::uint8_t> playableBytes(const std::vector<std::uint8_t>& bytes,
                                        const MidiFile& file)
{
    std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + 14);
    out[4] = 0;
    out[5] = 0;
    out[6] = 0;
    out[7] = 6;
    for (const MidiFile::Chunk& chunk : file.trackChunks) {
        const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(chunk.offset);
        out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(chunk.size));
    }
    return out;
}

bool fluidCanPlay(const MidiFile& file)
{
    return file.escapeEventCount == 0 && file.trackCount <= kMaxFluidTracks &&
           file.lastTick <= static_cast<std::uint64_t>(INT_MAX);
}

class FluidPlayer final : public MediaControl, public MediaPosition, public BasicAudio
{
public:
    FluidPlayer() = default;
    FluidPlayer(const FluidPlayer&) = delete;
    FluidPlayer& operator=(const FluidPlayer&) = delete;
    ~FluidPlayer() override;

    bool open(const FluidPlayerOptions& options);

    bool RenderFile(const std::string& path) override;
    bool Run() override;
    bool Stop() override;
    bool get_Duration(double& seconds) override;
    bool get_CurrentPosition(double& seconds) override;

private:
    static int renderAudio(void* data, int len, int nfx, float* fx[], int nout, float* out[]);
    void releaseNotes();    // needs m_mutex
    void dropFluidPlayer(); // needs m_mutex

    std::mutex m_mutex;
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    fluid_audio_driver_t* m_driver = nullptr;
    fluid_player_t* m_player = nullptr;

    std::optional<MidiFile> m_tune;
    bool m_playing = false;
    // The furthest tick played, noted after every audio block, so that the end is seen even
    // when nobody asks for the position while it passes.
    std::uint64_t m_tick = 0;
};

FluidPlayer::~FluidPlayer()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_player)
            fluid_player_stop(m_player);
        m_playing = false;
        if (m_synth)
            fluid_synth_all_sounds_off(m_synth, -1);
    }
    // Outside the lock: deleting the driver waits for its thread, which takes the lock.
    if (m_driver)
        delete_fluid_audio_driver(m_driver);
    if (m_player)
        delete_fluid_player(m_player);
    if (m_synth)
        delete_fluid_synth(m_synth);
    if (m_settings)
        delete_fluid_settings(m_settings);
}

bool FluidPlayer::open(const FluidPlayerOptions& options)
{
    m_settings = new_fluid_settings();
    if (!m_settings)
        return false;
    fluid_settings_setint(m_settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(m_settings, "audio.period-size", options.periodSize);
    fluid_settings_setint(m_settings, "audio.periods", options.periods);

    m_synth = new_fluid_synth(m_settings);
    if (!m_synth)
        return false;
    const bool loaded = std::any_of(
        options.soundFonts.begin(), options.soundFonts.end(), [this](const std::string& path) {
            return fluid_synth_sfload(m_synth, path.c_str(), 1) != FLUID_FAILED;
        });
    if (!loaded)
        return false;

    for (const std::string& driver : options.audioDrivers) {
        if (fluid_settings_setstr(m_settings, "audio.driver", driver.c_str()) != FLUID_OK)
            continue;
        m_driver = new_fluid_audio_driver2(m_settings, &FluidPlayer::renderAudio, this);
        if (m_driver)
            return true;
    }
    return false;
}

int FluidPlayer::renderAudio(void* data, int len, int nfx, float* fx[], int nout, float* out[])
{
    auto* self = static_cast<FluidPlayer*>(data);
    std::lock_guard lock(self->m_mutex);
    int result = FLUID_OK;
    if (nfx == 0 && nout >= 2) {
        // The drivers give no separate effect buffers: mix reverb and chorus into the output.
        float* effects[4] = {out[0], out[1], out[0], out[1]};
        result = fluid_synth_process(self->m_synth, len, 4, effects, nout, out);
    } else {
        result = fluid_synth_process(self->m_synth, len, nfx, fx, nout, out);
    }
    if (self->m_player && self->m_playing) {
        const int tick = fluid_player_get_current_tick(self->m_player);
        if (tick > 0)
            self->m_tick = std::max(self->m_tick, static_cast<std::uint64_t>(tick));
    }
    return result;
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
    // The synthesizer outlives its player, and notes the player started would sound on.
    fluid_synth_system_reset(m_synth);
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
        dropFluidPlayer();
        m_tune.reset();
        m_playing = false;
        m_tick = 0;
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
    std::lock_guard lock(m_mutex);
    if (!m_tune || fluid_player_play(m_player) != FLUID_OK)
        return false;
    m_playing = true;
    return true;
}

bool FluidPlayer::Stop()
{
    std::lock_guard lock(m_mutex);
    if (m_player && m_playing) {
        // FluidSynth keeps its tick on stop; the tick noted last stays the position.
        fluid_player_stop(m_player);
        releaseNotes();
    }
    m_playing = false;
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

FluidPlayerOptions defaultFluidPlayerOptions()
{
    FluidPlayerOptions options;
    options.soundFonts = {"/usr/share/sounds/sf2/default-GM.sf2",
                          "/usr/share/sounds/sf2/TimGM6mb.sf2"};
    options.audioDrivers = {"pulseaudio", "alsa"};
    return options;
}

std::shared_ptr<MediaControl> createFluidPlayer(const FluidPlayerOptions& options)
{
    try {
        silenceLibraries();
        auto player = std::make_shared<FluidPlayer>();
        if (!player->open(options))
            return {};
        return player;
    } catch (...) {
        return {};
    }
}

std::shared_ptr<MediaControl> createFluidPlayer()
{
    return createFluidPlayer(defaultFluidPlayerOptions());
}

} // namespace vorlen
