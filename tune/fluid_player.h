#pragma once

// The FluidSynth player behind createFluidPlayer(): one synthesizer and one audio output per
// player, so that players never share a rendering thread.
//
// Every change to the player (render, run, stop, release) and every rendered audio block take
// the same lock; FluidSynth crashes when its player is changed while its synthesizer renders.
// Duration and position come from the tune's own tempo map, never from FluidSynth's end-of-song
// status, which arrives seconds late or, with a note left held, never.

#include "tune/media_player.h"

#include <string>
#include <vector>

namespace vorlen {

struct FluidPlayerOptions
{
    // Tried in order; the first that loads is used.
    std::vector<std::string> soundFonts;
    // FluidSynth audio driver names, tried in order.
    std::vector<std::string> audioDrivers;
    // Frames per period and number of periods; larger periods cost less processor time.
    int periodSize = 512;
    int periods = 4;
};

// The system's General MIDI SoundFont (loaded on demand, so only the instruments the tune uses
// stay in memory), else the small one; PulseAudio, else ALSA.
FluidPlayerOptions defaultFluidPlayerOptions();

// A new player, or empty when no SoundFont loads or no audio driver starts. Prints nothing.
std::shared_ptr<MediaControl> createFluidPlayer(const FluidPlayerOptions& options);

} // namespace vorlen
