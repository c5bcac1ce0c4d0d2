// SPDX-License-Identifier: GPL-3.0-or-later
#include "tune/carried_tune.h"

#include "tune/midi_file.h"
#include "tune/tune_chunks.h"

#include <stdexcept>

namespace vorlen {

namespace {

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

std::vector<std::uint8_t> carriedTuneBytes()
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(TuneFileSize);
    for (const std::string_view chunk : TuneChunks) {
        if (chunk.size() % 2 != 0)
            throw std::invalid_argument("odd chunk in the tune table");
        for (std::size_t i = 0; i < chunk.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(16 * hexValue(chunk[i]) + hexValue(chunk[i + 1])));
    }
    if (bytes.size() != static_cast<std::size_t>(TuneFileSize))
        throw std::length_error("the tune table does not spell the whole tune");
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
