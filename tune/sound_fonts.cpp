// SPDX-License-Identifier: GPL-3.0-or-later
#include "tune/sound_fonts.h"

#include <filesystem>
#include <system_error>

namespace vorlen {

const std::vector<std::string>& debianSoundFonts()
{
    // Built once, on the first call, and the same vector is handed back by reference on every
    // later call; C++ makes that first initialisation thread-safe.
    static const std::vector<std::string> fonts = {
        "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf3/MuseScore_General.sf3",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",   "/usr/share/sounds/sf3/FluidR3Mono_GM.sf3",
        "/usr/share/sounds/sf2/FluidR3_GS.sf2"};
    return fonts;
}

bool isSoundFontFile(const std::string& path)
{
    std::error_code error;
    // An empty path is refused before the file system is asked; with the error_code overload a
    // path that cannot be examined gives false instead of throwing, and a link is followed.
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string firstSoundFontFile(const std::vector<std::string>& fonts)
{
    for (const std::string& path : fonts) {
        if (isSoundFontFile(path))
            return path;
    }
    // Empty when no listed path is a regular file, or when the list itself is empty.
    return {};
}

std::string soundFontOnDisk()
{
    return firstSoundFontFile(debianSoundFonts());
}

} // namespace vorlen
