#include "contest/tune_playback.h"

namespace vorlen {

void PlayTune(ContestState& state, QTimer& playTimer, const MediaPlayerFactory& createPlayer)
{
    state.TuneFailed = False;
    const auto fail = [&] {
        state.TuneFailed = True;
        ReleaseTune(state);
    };
    try {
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
    if (!state.TuneControl)
        return;
    playTimer.stop();
    state.TuneControl->Stop();
}

void ReleaseTune(ContestState& state)
{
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
    return current >= duration; // false for NaN
}

void Playtimer_Timer(ContestState& state, QTimer& playTimer)
{
    if (state.TunePlaying != True)
        return;
    if (tuneAtEnd(*state.TunePosition)) {
        StopTune(state, playTimer);
        state.TunePlaying = False;
        playTimer.stop();
    }
}

} // namespace vorlen
