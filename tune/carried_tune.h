// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The finale tune as the program carries it, read without any file: its bytes and its length.
// The finale uses the length to last as long as the tune would, also when nothing is heard.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vorlen {

// The one reader of the chunk table's hex digits. Writes the bytes that digits spell into
// buffer from index at, two digits to a byte, upper or lower case, a last odd digit alone as a
// byte of its own; returns the index just after the last byte written. Anything but a hex digit
// throws std::invalid_argument, a byte beyond the buffer std::out_of_range; nothing is written
// then.
std::size_t decodeHex(std::string_view digits, std::span<std::uint8_t> buffer, std::size_t at);

// The TuneFileSize bytes of the tune file, decoded from the chunk table: chunk k from byte 10 k.
std::vector<std::uint8_t> carriedTuneBytes();

// How long the carried tune plays, in seconds, from its own tempo map.
double carriedTuneSeconds();

} // namespace vorlen
