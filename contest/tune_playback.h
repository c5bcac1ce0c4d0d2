// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Playing the finale tune: start it, watch it with the game window's timer, stop it at its end,
// and let go of the player.
//
// PlayTune creates a new player, asks it for its position and audio interfaces, renders the
// tune file named by TunePath and runs it; any failure on the way only sets TuneFailed and
// releases the player, without a message. The timer then checks every 200 ms and stops the
// player once the position has reached the duration; the stopped player keeps its position, so
// anyone still comparing position and duration sees the end. Releasing the player stops the
// timer and ends the watch with it, so no tick ever reads a position that is gone.

#include "contest/contest_state.h"

#include <QTimer>

#include <chrono>

namespace vorlen {

void PlayTune(ContestState& state, QTimer& playTimer, const MediaPlayerFactory& createPlayer);
void StopTune(ContestState& state, QTimer& playTimer);
void ReleaseTune(ContestState& state, QTimer& playTimer);
void Playtimer_Timer(ContestState& state, QTimer& playTimer);

// True once the tune's position has reached its duration. A failed read, or values that cannot
// be ordered, count as not yet at the end.
bool tuneAtEnd(MediaPosition& position);

// The longest the finale waits for a tune of this many seconds before the clock ends it. The
// position normally ends the wait first: this bound is for a player whose sound output died
// (the sound server gone), whose position then stops for good. The bound has to lose to a tune
// that plays slowly but plays: a sound server may take the tune at 0.8 of the wall clock and
// stall up to 2 s before its first sound, so the bound is a quarter more than the tune, plus
// 3 s. A length that is not a number or below zero counts as zero.
std::chrono::milliseconds finaleClockLimit(double tuneSeconds);

// A length in seconds as the milliseconds of a timer: not-a-number and negative lengths give
// zero, and a length beyond what a timer can hold gives the longest it can.
std::chrono::milliseconds timerSpan(double seconds);

} // namespace vorlen
