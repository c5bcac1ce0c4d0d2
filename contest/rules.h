#pragma once

// The rules of the contest as pure functions: score tables, the face law, the points of a
// throw, the order of the standings and the text of a standings line.

#include "contest/contest_state.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace vorlen {

// Fills both score tables; they never change afterwards.
void InitScoreTables(ContestState& state);

// One draw of the face law: r * 6 + 1 rounded to the nearest integer, an exact half to the
// even neighbour. The result lies in 1..7; 7 means "draw again".
std::int16_t drawFace(double r);

// Points of a throw that shows the given numbers of ones and sixes.
std::int16_t throwPoints(const ContestState& state, int onesCount, int sixesCount);

// The directory with exactly one trailing separator: appended only when it is not already
// the last character (a root directory already ends in one).
QString withTrailingSeparator(const QString& directory, QChar separator);

struct Standing
{
    QString name;
    std::int16_t total = 0;
};

// Players 1..count ordered by total, highest first, by the game's exchange sort: a strict,
// signed comparison, so equal totals are never exchanged with each other directly, yet an
// exchange with a third player can still put a later player above an earlier one.
std::vector<Standing> rankStandings(const PerPlayer<QString>& names,
                                    const PerPlayer<std::int16_t>& totals, int count);

// "1.  Anna   3010 poäng"
QString standingsLine(int rank, const QString& name, std::int16_t total);

} // namespace vorlen
