// SPDX-License-Identifier: GPL-3.0-or-later
#include "tune/pulse_output.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <cstdint>
#include <utility>

namespace vorlen {

namespace {

// What the desktop's volume mixer shows: the game's name, the icon of its application id, and
// the media role of a game (which the server's policies may use, for example to duck music).
constexpr const char* kApplicationName = "Vorlen";
// The application id serves as both the id and the icon name, so the mixer shows whatever icon is
// installed under that id.
constexpr const char* kApplicationId = VORLEN_APP_ID;
constexpr const char* kMediaRole = "game";

// A server that accepts the connection but never answers is given up after this long.
constexpr pa_usec_t kConnectTimeout = 5 * PA_USEC_PER_SEC;

// One stereo frame holds two floats, matching the two-channel FLOAT32NE stream made in start;
// onWrite hands only whole frames to the renderer.
constexpr std::size_t kFrameBytes = 2 * sizeof(float);

// Frees a property list at the end of the scope.
struct Properties
{
    Properties() : list(pa_proplist_new()) {}
    ~Properties() { pa_proplist_free(list); }
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;
    pa_proplist* list;
};

} // namespace

PulseOutput::PulseOutput(Render render, Lost lost)
    : m_render(std::move(render)), m_lost(std::move(lost))
{
}

std::unique_ptr<PulseOutput> PulseOutput::connect(Render render, Lost lost)
{
    // Every early return below destroys output, and the destructor then frees whatever loop and
    // context were made, so a failed connect returns empty and leaves nothing behind.
    std::unique_ptr<PulseOutput> output(new PulseOutput(std::move(render), std::move(lost)));
    output->m_loop = pa_threaded_mainloop_new();
    if (!output->m_loop)
        return {};

    Properties properties;
    pa_proplist_sets(properties.list, PA_PROP_APPLICATION_NAME, kApplicationName);
    pa_proplist_sets(properties.list, PA_PROP_APPLICATION_ID, kApplicationId);
    pa_proplist_sets(properties.list, PA_PROP_APPLICATION_ICON_NAME, kApplicationId);
    pa_proplist_sets(properties.list, PA_PROP_MEDIA_ROLE, kMediaRole);
    output->m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(output->m_loop),
                                                     kApplicationName, properties.list);
    if (!output->m_context)
        return {};
    // The state callback wakes the wait below on each context change; until m_ready is set it
    // reports no loss, so a failed connect never calls m_lost.
    pa_context_set_state_callback(output->m_context, &PulseOutput::onContextState, output.get());
    // With PA_CONTEXT_NOAUTOSPAWN no server is started when none runs, and the context then fails
    // instead of waiting.
    if (pa_context_connect(output->m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return {};
    if (pa_threaded_mainloop_start(output->m_loop) < 0)
        return {};

    // The lock is taken before the state is checked, and pa_threaded_mainloop_wait releases it
    // only while waiting, so a signal from the loop's thread cannot slip in between the check and
    // the wait.
    pa_threaded_mainloop_lock(output->m_loop);
    // The timer fires on the loop's thread about five seconds from now, sets m_timedOut and wakes
    // the wait.
    pa_time_event* timeout = pa_context_rttime_new(
        output->m_context, pa_rtclock_now() + kConnectTimeout,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
            auto* self = static_cast<PulseOutput*>(data);
            self->m_timedOut = true;
            pa_threaded_mainloop_signal(self->m_loop, 0);
        },
        output.get());
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(output->m_context);
        // When the timer could not be made, the wait would have no bound, so the loop stops at
        // once and the state read below decides.
        if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state) || output->m_timedOut ||
            !timeout)
            break;
        pa_threaded_mainloop_wait(output->m_loop);
    }
    // The timer is freed under the lock, so it cannot fire into an output that connect has already
    // returned or destroyed.
    if (timeout)
        pa_threaded_mainloop_get_api(output->m_loop)->time_free(timeout);
    // m_ready is set only here, so onContextState treats a bad state as a loss only after the
    // context was once ready.
    output->m_ready = pa_context_get_state(output->m_context) == PA_CONTEXT_READY;
    pa_threaded_mainloop_unlock(output->m_loop);
    if (!output->m_ready)
        return {};
    return output;
}

PulseOutput::~PulseOutput()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    if (m_stream) {
        // The callbacks are cleared before disconnecting, so the state changes of teardown reach
        // neither reportLost nor m_render.
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_unlock(m_loop);
    // Wakes the output's thread and waits for it; it never waits for the server.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

bool PulseOutput::start(std::size_t periodFrames, int periods)
{
    pa_threaded_mainloop_lock(m_loop);
    bool started = false;
    // A stream is made at most once per output and never after a loss; a second call returns
    // false.
    if (!m_stream && !m_lostReported && pa_context_get_state(m_context) == PA_CONTEXT_READY) {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kSampleRate, 2};
        Properties properties;
        pa_proplist_sets(properties.list, PA_PROP_MEDIA_ROLE, kMediaRole);
        pa_proplist_sets(properties.list, PA_PROP_MEDIA_NAME, kApplicationName);
        m_stream = pa_stream_new_with_proplist(m_context, kApplicationName, &spec, nullptr,
                                               properties.list);
        if (m_stream) {
            // For example, 1024 frames give a period of 8192 bytes, and 4 periods give a tlength
            // of 32768 bytes; minreq of one period makes the server ask for data a period at a
            // time, and each -1 leaves that field to the server.
            const auto period = static_cast<std::uint32_t>(periodFrames * kFrameBytes);
            pa_buffer_attr buffer{};
            buffer.maxlength = static_cast<std::uint32_t>(-1);
            buffer.tlength = period * static_cast<std::uint32_t>(periods);
            buffer.prebuf = static_cast<std::uint32_t>(-1);
            buffer.minreq = period;
            buffer.fragsize = static_cast<std::uint32_t>(-1);
            pa_stream_set_state_callback(m_stream, &PulseOutput::onStreamState, this);
            pa_stream_set_write_callback(m_stream, &PulseOutput::onWrite, this);
            // PA_STREAM_ADJUST_LATENCY has the server fit its own buffering to the tlength asked
            // for.
            started = pa_stream_connect_playback(m_stream, nullptr, &buffer,
                                                 PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) == 0;
        }
    }
    pa_threaded_mainloop_unlock(m_loop);
    return started;
}

void PulseOutput::reportLost()
{
    if (m_lostReported)
        return;
    // The flag makes the report happen once, whichever of the context and stream callbacks sees
    // the failure first; clearing the write callback stops further calls to m_render.
    m_lostReported = true;
    if (m_stream)
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    m_lost();
}

void PulseOutput::onContextState(pa_context* context, void* data)
{
    auto* self = static_cast<PulseOutput*>(data);
    const pa_context_state_t state = pa_context_get_state(context);
    if (self->m_ready && !PA_CONTEXT_IS_GOOD(state))
        self->reportLost();
    // The signal wakes the wait in connect on every state change, good or bad.
    pa_threaded_mainloop_signal(self->m_loop, 0);
}

void PulseOutput::onStreamState(pa_stream* stream, void* data)
{
    auto* self = static_cast<PulseOutput*>(data);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        self->reportLost();
}

void PulseOutput::onWrite(pa_stream* stream, std::size_t bytes, void* data)
{
    auto* self = static_cast<PulseOutput*>(data);
    // pa_stream_begin_write may give a smaller buffer than asked, so several buffers can be filled
    // in one request until less than a frame remains.
    while (bytes >= kFrameBytes) {
        void* buffer = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &buffer, &size) < 0 || !buffer)
            return;
        // The size is cut to whole frames: 8196 bytes become 8192, which is 1024 frames.
        size -= size % kFrameBytes;
        // A buffer smaller than one frame is handed back unwritten.
        if (size == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        self->m_render(static_cast<float*>(buffer), size / kFrameBytes);
        if (pa_stream_write(stream, buffer, size, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= size;
    }
}

} // namespace vorlen
