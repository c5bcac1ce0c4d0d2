// SPDX-License-Identifier: GPL-3.0-or-later
#include "contest/turns.h"

#include <QCoreApplication>

namespace vorlen {

// Runs the turns and scoring of a contest on a ContestState and a RandomSource, both held by
// reference, so every change lands in the shared state. A contest starts with newContest and seat,
// then startRound. Each throw goes through mayThrow, beginThrow, clearCounts, rollDie and countDie
// per die, then scoreThrow and endThrow. CurrentPlayer and ThrowRunning carry the turn between
// these calls.
Turns::Turns(ContestState& state, RandomSource& random) : m_state(state), m_random(random) {}

void Turns::newContest()
{
    for (int i = 1; i <= MaxPlayers; ++i)
        m_state.Scores[i] = 0;
    m_state.ContestOver = False;
}

void Turns::seat(int count)
{
    m_state.PlayerCount = static_cast<std::int16_t>(count);
}

void Turns::startRound()
{
    for (int i = 1; i <= m_state.PlayerCount; ++i)
        m_state.HasThrown[i] = False;
    CurrentPlayer = 1;
}

bool Turns::mayThrow(int index) const
{
    // rollDie lets events run, so a click can arrive mid-throw; ThrowRunning drops it here.
    return ThrowRunning != True && index == CurrentPlayer;
}

void Turns::beginThrow()
{
    ThrowRunning = True;
}

Turns::Next Turns::endThrow(int index)
{
    m_state.HasThrown[index] = True;
    ThrowRunning = False;
    // Once closeContest has run, the turn stays put and CurrentPlayer keeps the last thrower.
    if (m_state.ContestOver == True)
        return Next::ContestOver;
    // With 3 players, player 3's throw returns NextRound and leaves CurrentPlayer at 3 until
    // startRound resets it.
    if (CurrentPlayer < m_state.PlayerCount) {
        ++CurrentPlayer;
        return Next::NextPlayer;
    }
    return Next::NextRound;
}

void Turns::clearCounts()
{
    m_state.OnesCount = 0;
    m_state.SixesCount = 0;
}

std::int16_t Turns::rollDie(int position)
{
    std::int16_t face = 0;
    do {
        QCoreApplication::processEvents();
        face = drawFace(m_random.next());
    } while (face < 1 || face > 6);
    m_faces[position - 1] = face;
    return face;
}

bool Turns::countDie(int tag)
{
    bool scores = false;
    if (tag == 1) {
        ++m_state.OnesCount;
        scores = true;
    }
    if (tag == 6) {
        ++m_state.SixesCount;
        scores = true;
    }
    return scores;
}

std::optional<Turns::Score> Turns::scoreThrow(int player)
{
    if (m_state.ContestOver == True)
        return std::nullopt;
    const std::int16_t points = throwPoints(m_state, m_state.OnesCount, m_state.SixesCount);
    m_state.Scores[player] = static_cast<std::int16_t>(m_state.Scores[player] + points);
    // 2990 + 10 = 3000 passes 2998 and ends the contest; 2980 + 10 does not.
    return Score{points, m_state.Scores[player], m_state.Scores[player] > 2998};
}

std::vector<Standing> Turns::standings()
{
    const int n = m_state.PlayerCount;
    // Only players 1 to n go in, so names kept above the current count are left out.
    m_state.RankNames.clear();
    for (int i = 1; i <= n; ++i)
        m_state.RankNames.append(m_state.PlayerNames[i]);
    return rankStandings(m_state.PlayerNames, m_state.Scores, n);
}

void Turns::closeContest()
{
    for (int i = 1; i <= MaxPlayers; ++i)
        m_state.Scores[i] = 0;
    m_state.ContestOver = True;
}

} // namespace vorlen
