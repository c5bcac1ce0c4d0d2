// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rules of the contest as pure functions: score tables, the face law, the points of a
// throw, the order of the standings and the text of a standings line.

#include "contest/contest_state.h"

#include <QString>

#include <array>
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

// The longest name the name dialog takes, in UTF-16 units. A standings line has 185 pixels:
// rank, blanks and "5990 poäng" take about 90 of them, which leaves room for some 16 letters
// of average width in the game's 8.25 point font. A longer name could only be cut off.
inline constexpr int MaxNameLength = 16;

// A typed name on one line, in its own order: line breaks, tabs and other control characters
// become blanks, and so do the invisible controls that open or close an embedding, override or
// isolate of writing direction (U+202A-U+202E, U+2066-U+2069, U+061C). It is cut to
// MaxNameLength without splitting a character. Everything else, letters of any script
// included, stays as typed.
QString oneLineName(const QString& typed);

// What a screen reader says for a die: "Tärning 3: sexa", or "Tärning 3" before any throw
// (face 0).
QString dieName(int position, int face);

// What a throw gave, said to a screen reader:
// "Åsa fick 300 poäng: 1, 1, 6, 3, 4, 2. Totalt 510."
QString throwSummary(const QString& name, int points, const std::array<std::int16_t, 6>& faces,
                     int total);

// The end of a contest, said to a screen reader, from the final standings (the winner first):
// "Tävlingen klar ! Åsa vann med 3010 poäng." With two or more players the standings follow:
// " Resultatlista: 1.  Åsa   3010 poäng. 2.  Bo   40 poäng."
QString contestEndSummary(const std::vector<Standing>& ranks);

} // namespace vorlen
