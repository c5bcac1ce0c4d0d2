#pragma once

// The finale tune as the program carries it: a table of 20-digit hexadecimal chunks, each
// spelling ten bytes of the tune file, in file order. The table is written by
// tools/make_tune.py; edit the score there, never the table.

#include "contest/contest_state.h"

#include <array>
#include <string_view>

namespace vorlen {

inline constexpr int TuneChunkCount = TuneFileSize / 10;

extern const std::array<std::string_view, TuneChunkCount> TuneChunks;

} // namespace vorlen
