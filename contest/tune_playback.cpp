// SPDX-License-Identifier: GPL-3.0-or-later
#include "contest/tune_playback.h"

#include <cmath>
#include <limits>

namespace vorlen {

// Clears TuneFailed first, then routes every failed step, and any exception, through fail, which
// sets TuneFailed and releases the player. TunePlaying is set and the timer started only after Run
// succeeds.
void PlayTune(ContestState& state, QTimer& playTimer, const MediaPlayerFactory& createPlayer)
{
    state.TuneFailed = False;
    const auto fail = [&] {
        state.TuneFailed = True;
        ReleaseTune(state, playTimer);
    };
    try {
        // An empty factory counts as a failed creation.
        state.TuneControl = createPlayer ? createPlayer() : nullptr;
        if (!state.TuneControl)
            return fail();
        state.TunePosition = queryInterface<MediaPosition>(state.TuneControl);
        if (!state.TunePosition)
            return fail();
        state.TuneAudio = queryInterface<BasicAudio>(state.TuneControl);
        if (!state.TuneAudio)
            return fail();
        if (!state.TuneControl->RenderFile(state.TunePath.toStdString()))
            return fail();
        if (!state.TuneControl->Run())
            return fail();
    } catch (...) {
        return fail();
    }
    state.TunePlaying = True;
    playTimer.start();
}

void StopTune(ContestState& state, QTimer& playTimer)
{
    // With no player there is nothing to stop, and the timer is left as it is.
    if (!state.TuneControl)
        return;
    playTimer.stop();
    state.TuneControl->Stop();
}

void ReleaseTune(ContestState& state, QTimer& playTimer)
{
    playTimer.stop();
    state.TunePlaying = False;
    state.TuneControl.reset();
    state.TunePosition.reset();
    state.TuneAudio.reset();
}

bool tuneAtEnd(MediaPosition& position)
{
    double duration = 0;
    double current = 0;
    if (!position.get_Duration(duration) || !position.get_CurrentPosition(current))
        return false;
    // Any comparison with NaN is false, so an unordered position never ends the tune.
    return current >= duration; // false for NaN
}

void Playtimer_Timer(ContestState& state, QTimer& playTimer)
{
    // Ticks that arrive after a release or a stop do nothing.
    if (state.TunePlaying != True)
        return;
    if (tuneAtEnd(*state.TunePosition)) {
        // The player is kept, not released, so its position still reads as the end.
        StopTune(state, playTimer); // the timer with it
        state.TunePlaying = False;
    }
}

std::chrono::milliseconds timerSpan(double seconds)
{
    // The negated test catches zero, negative values and NaN in one check.
    if (!(seconds > 0)) // also not-a-number
        return std::chrono::milliseconds(0);
    constexpr double longest = std::numeric_limits<int>::max();
    // Rounding up keeps a tiny positive length from becoming zero: 0.0001 s gives 1 ms.
    const double ms = std::ceil(seconds * 1000.0);
    return std::chrono::milliseconds(ms >= longest ? std::numeric_limits<int>::max()
                                                   : static_cast<int>(ms));
}

std::chrono::milliseconds finaleClockLimit(double tuneSeconds)
{
    if (!(tuneSeconds > 0))
        tuneSeconds = 0;
    // A 40 s tune gives 40 * 1.25 + 3 = 53 s, so 53000 ms.
    return timerSpan(tuneSeconds * 1.25 + 3.0);
}

} // namespace vorlen
