// SPDX-License-Identifier: GPL-3.0-or-later
#include "tune/carried_tune.h"

#include "tune/midi_file.h"
#include "tune/tune_chunks.h"

#include <algorithm>
#include <stdexcept>

namespace vorlen {

namespace {

// Maps one ASCII hex digit of either case to 0 to 15; any other character, such as 'g', throws
// invalid_argument.
int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    throw std::invalid_argument("bad hex digit in the tune table");
}

} // namespace

// Two passes: every digit is checked first, then the room, so a failure leaves the buffer
// untouched.
std::size_t decodeHex(std::string_view digits, std::span<std::uint8_t> buffer, std::size_t at)
{
    // Every digit is checked, and then the room, before the first byte is written.
    for (const char digit : digits)
        hexValue(digit);
    // Odd counts round up: 5 digits need 3 bytes, and the last byte holds the lone digit, 0 to 15.
    const std::size_t count = (digits.size() + 1) / 2;
    // at is compared with the size first, so buffer.size() - at cannot wrap around below zero.
    if (at > buffer.size() || count > buffer.size() - at)
        throw std::out_of_range("tune buffer position");
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = hexValue(digits[i]);
        buffer[at + i / 2] = static_cast<std::uint8_t>(
            i + 1 < digits.size() ? 16 * high + hexValue(digits[i + 1]) : high);
    }
    return at + count;
}

std::vector<std::uint8_t> carriedTuneBytes()
{
    std::vector<std::uint8_t> bytes(TuneFileSize);
    for (std::size_t k = 0; k < TuneChunks.size(); ++k)
        decodeHex(TuneChunks[k], bytes, 10 * k);
    return bytes;
}

double carriedTuneSeconds()
{
    // The table never changes while the program runs: read it once.
    static const double seconds = [] {
        const std::optional<MidiFile> tune = parseMidiFile(carriedTuneBytes());
        if (!tune)
            throw std::logic_error("the carried tune does not parse");
        return tune->durationSeconds();
    }();
    return seconds;
}

} // namespace vorlen
