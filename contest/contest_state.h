// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The contest state: every value that the game window and the shared procedures hand to each
// other. One record, made once by the program, lives for the whole run and is passed by
// reference; it starts out as all zeros, false, empty texts and no player.

#include "tune/media_player.h"
#include "tune/tune_chunks.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

namespace vorlen {

// A flag holds -1 for true and 0 for false, and nothing else.
using Flag = std::int16_t;
inline constexpr Flag True = -1;
inline constexpr Flag False = 0;

inline constexpr int MaxPlayers = 6;

// Entries 1..6 by player number, die position or count; entry 0 is never used.
template <class T> using PerPlayer = std::array<T, MaxPlayers + 1>;

struct ContestState
{
    QString AppDir;                 // the program's directory, ending in one separator
    std::int16_t PlayerCount = 0;   // 1..6 once a count is chosen
    PerPlayer<QString> PlayerNames; // as typed; may be empty
    PerPlayer<std::int16_t> Scores{};
    PerPlayer<std::int16_t> OnesTable{};  // points for exactly k ones
    PerPlayer<std::int16_t> SixesTable{}; // points for exactly k sixes
    std::int16_t OnesCount = 0;
    std::int16_t SixesCount = 0;
    PerPlayer<Flag> HasThrown{};
    Flag ContestOver = False;
    QStringList RankNames; // rebuilt by every standings refresh, entries 1..PlayerCount at 0..n-1

    QString TunePath;
    Flag TunePlaying = False;
    Flag TuneFailed = False;
    std::shared_ptr<MediaControl> TuneControl;
    std::shared_ptr<MediaPosition> TunePosition;
    std::shared_ptr<BasicAudio> TuneAudio;
    std::array<unsigned char, TuneFileSize> TuneBuffer{};
};

} // namespace vorlen
