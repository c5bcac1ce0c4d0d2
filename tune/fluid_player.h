// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The FluidSynth player behind createFluidPlayer(): one synthesizer and one audio output per
// player, so that players never share a rendering thread.
//
// Silent means free: once the tune has ended or been stopped and its last notes have died
// away, the player closes its audio output and frees its synthesizer and SoundFont by itself,
// keeping only the tune's tempo map and the position reached. The same happens at once when the
// sound server goes away. Dropping the player is prompt in every case.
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
    // Audio outputs, tried in order: "pulseaudio" is the game's own named PulseAudio stream,
    // any other name a FluidSynth audio driver.
    std::vector<std::string> audioDrivers;
    // Frames per period and number of periods. Larger periods cost less processor time; the
    // tune's first note waits for the first block to be rendered, not for the whole buffer.
    int periodSize = 2048;
    int periods = 2;
};

// The General MIDI SoundFonts to try, in order: FluidSynth's own default setting, then the
// fonts Debian's packages install, in sf2 and sf3 form.
std::vector<std::string> generalMidiSoundFonts();

// Those SoundFonts (loaded on demand, so only the instruments the tune uses stay in memory);
// the game's own PulseAudio stream, else ALSA.
FluidPlayerOptions defaultFluidPlayerOptions();

// A new player, or empty when no SoundFont loads or no audio driver starts. Prints nothing.
std::shared_ptr<MediaControl> createFluidPlayer(const FluidPlayerOptions& options);

} // namespace vorlen
