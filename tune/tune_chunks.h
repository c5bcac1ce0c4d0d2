// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The finale tune as the program carries it: a table of 20-digit hexadecimal chunks, each
// spelling ten bytes of the tune file, in file order. The table is written by
// tools/make_tune.py; edit the score there, never the table.

#include <array>
#include <string_view>

namespace vorlen {

// The tune file is exactly this long, the two zero bytes after its last track included.
inline constexpr int TuneFileSize = 7610;
inline constexpr int TuneChunkCount = TuneFileSize / 10;

extern const std::array<std::string_view, TuneChunkCount> TuneChunks;

} // namespace vorlen
