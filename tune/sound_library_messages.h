// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vorlen {

// Keeps the sound libraries (FluidSynth, ALSA, PulseAudio's client library) off the console.
// Safe to call any number of times, from any thread.
void silenceSoundLibraries();

} // namespace vorlen
