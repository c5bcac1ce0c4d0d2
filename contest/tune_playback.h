#pragma once

// Playing the finale tune: start it, watch it with the game window's timer, stop it at its end,
// and let go of the player.
//
// PlayTune creates a new player, asks it for its position and audio interfaces, renders the
// tune file named by TunePath and runs it; any failure on the way only sets TuneFailed and
// drops the player, without a message. The timer then checks every 200 ms and stops the player
// once the position has reached the duration; the stopped player keeps its position, so anyone
// still comparing position and duration sees the end.

#include "contest/contest_state.h"

#include <QTimer>

namespace vorlen {

void PlayTune(ContestState& state, QTimer& playTimer, const MediaPlayerFactory& createPlayer);
void StopTune(ContestState& state, QTimer& playTimer);
void ReleaseTune(ContestState& state);
void Playtimer_Timer(ContestState& state, QTimer& playTimer);

// True once the tune's position has reached its duration. A failed read, or values that cannot
// be ordered, count as not yet at the end.
bool tuneAtEnd(MediaPosition& position);

} // namespace vorlen
