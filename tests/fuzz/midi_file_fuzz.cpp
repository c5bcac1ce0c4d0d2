// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the tune-file reader: it must refuse or accept without a crash, a
// leak or undefined behaviour, and what it accepts must give a usable tempo map.

#include "tune/midi_file.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = vorlen::parseMidiFile({data, size});
    if (!file)
        return 0;

    const double duration = file->durationSeconds();
    if (!std::isfinite(duration) || duration < 0.0)
        std::abort();
    // The position the player reports climbs with the tick; it must never run backwards.
    const double half = file->tempo.secondsAt(file->lastTick / 2);
    if (half > duration)
        std::abort();
    return 0;
}
