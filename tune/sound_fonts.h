// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the General MIDI SoundFonts of Debian's packages lie, and which of them is on this
// desktop: a look at the file system alone, so that asking costs no sound library.

#include <string>
#include <vector>

namespace vorlen {

// The fonts Debian's packages install: the chosen default in both forms, then each package's
// font, in the order the player tries them after FluidSynth's own default.
const std::vector<std::string>& debianSoundFonts();

// The first of those fonts that is a regular file here (FluidSynth's own default is one of
// them on Debian); empty when there is none, and the finale then has no tune to be heard.
std::string soundFontOnDisk();

// Whether path names a regular file, or a link to one: the only kind of SoundFont worth
// handing to FluidSynth.
bool isSoundFontFile(const std::string& path);

} // namespace vorlen
