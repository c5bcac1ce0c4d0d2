// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The turn sequence of a contest and the scoring of its throws, on the contest state and free
// of any window: whose turn it is, what a throw counts and scores, when a round and the contest
// end. The game window's procedures (arena/arena_procedures.h) take these steps in the order of
// play and show what each one gives.

#include "contest/contest_state.h"
#include "contest/random_source.h"
#include "contest/rules.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorlen {

class Turns
{
public:
    Turns(ContestState& state, RandomSource& random);

    // A new contest: every total back to zero, and the contest open again.
    void newContest();
    // The number of players of the contest, 1 to 6.
    void seat(int count);
    // The round start: nobody has thrown yet in this round, and it is player 1's turn.
    void startRound();

    // Whether a throw by player index is taken now. Not while the dice of a running throw are
    // still rolling: the running throw moves the turn on when it has finished, and two throws
    // never interleave. And only from the player whose turn it is.
    bool mayThrow(int index) const;
    void beginThrow();
    enum class Next
    {
        ContestOver, // the throw ended the contest: no one throws again in it
        NextPlayer,  // the turn has moved on to CurrentPlayer
        NextRound,   // the last player of the round has thrown
    };
    Next endThrow(int index);

    // The dice of a throw: the counts cleared, then one die after another.
    void clearCounts();
    // The face of the die at position (1 to 6): drawn by the face law, and drawn again until it
    // lies in 1 to 6. Pending events run before every draw, so that the window can show the
    // dice one by one and answer its quit button between them.
    std::int16_t rollDie(int position);
    // Counts the die last rolled by the tag of its face image: 1 counts a one, 6 a six. True
    // when it scores.
    bool countDie(int tag);

    struct Score
    {
        std::int16_t points = 0;
        std::int16_t total = 0;
        bool endsContest = false; // the total has passed 2998
    };
    // The points of the throw added to the player's total; nothing once the contest is over.
    std::optional<Score> scoreThrow(int player);
    // The faces of the last throw, die positions 1 to 6.
    const std::array<std::int16_t, 6>& faces() const { return m_faces; }

    // The players of the contest by total, highest first; RankNames rebuilt on the way.
    std::vector<Standing> standings();
    // The contest is over: every total back to zero.
    void closeContest();

    std::int16_t CurrentPlayer = 0;
    Flag ThrowRunning = False;

private:
    ContestState& m_state;
    RandomSource& m_random;
    std::array<std::int16_t, 6> m_faces{};
};

} // namespace vorlen
