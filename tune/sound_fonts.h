// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the General MIDI SoundFonts of Debian's packages lie, and which of them is on this
// desktop: a look at the file system alone, so that asking costs no sound library.

#include <string>
#include <vector>

namespace vorlen {

// The fonts Debian's packages install, in the game's order of choice: the system's chosen
// default in sf2 form, then in sf3 form, then each package's font. An sf2 font comes first
// because it is read as it lies, where an sf3 font's samples are decoded before they sound.
const std::vector<std::string>& debianSoundFonts();

// The first of these fonts that is a regular file here; empty when there is none.
std::string firstSoundFontFile(const std::vector<std::string>& fonts);

// The SoundFont the finale's tune is played with: the first of Debian's fonts that is here
// (firstSoundFontFile of debianSoundFonts, the player's own choice); empty when there is none,
// and the finale then has no tune to be heard.
std::string soundFontOnDisk();

// Whether path names a regular file, or a link to one: the only kind of SoundFont worth
// handing to FluidSynth.
bool isSoundFontFile(const std::string& path);

} // namespace vorlen
