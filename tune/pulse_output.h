// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The game's own sound output to a PulseAudio server (or PipeWire's): one client and one
// playback stream, named so that the desktop's volume mixer shows the game, with the game's
// icon and the media role of a game.
//
// Audio is asked for on the output's own thread, in blocks of whole stereo frames of 32-bit
// floats. When the server goes away, the output says so once and asks for nothing more.
// Nothing here blocks on the server beyond the bounded wait of connect(); destroying the output
// is prompt even when the server has died or stopped answering.

#include <cstddef>
#include <functional>
#include <memory>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace vorlen {

class PulseOutput
{
public:
    // Fills count interleaved stereo frames.
    using Render = std::function<void(float* frames, std::size_t count)>;
    // The server or the stream is gone.
    using Lost = std::function<void()>;

    static constexpr int kSampleRate = 44100;

    // Connects to the server, waiting at most a few seconds; empty when there is none. Never
    // starts a server of its own.
    static std::unique_ptr<PulseOutput> connect(Render render, Lost lost);

    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;
    ~PulseOutput();

    // Opens the playback stream, asking for periods blocks of periodFrames frames in the
    // server's buffer, and returns at once; the first block is asked for as soon as the stream
    // is ready. False when the connection is gone.
    bool start(std::size_t periodFrames, int periods);

private:
    PulseOutput(Render render, Lost lost);
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    void reportLost(); // on the output's thread

    Render m_render;
    Lost m_lost;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    bool m_ready = false;
    bool m_lostReported = false;
    bool m_timedOut = false;
};

} // namespace vorlen
