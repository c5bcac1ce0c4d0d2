// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The finale tune as the program carries it, read without any file: its bytes and its length.
// The finale uses the length to last as long as the tune would, also when nothing is heard.

#include <cstdint>
#include <vector>

namespace vorlen {

// The TuneFileSize bytes of the tune file, decoded from the chunk table.
std::vector<std::uint8_t> carriedTuneBytes();

// How long the carried tune plays, in seconds, from its own tempo map.
double carriedTuneSeconds();

} // namespace vorlen
