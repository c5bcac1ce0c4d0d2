// SPDX-License-Identifier: GPL-3.0-or-later
// The FluidSynth player as the program's module (tune/player_module.h): its exported functions,
// over the one sound of the game. Everything else in the module stays inside it
// (fluidsynth_player_module.map).

#include "tune/fluid_player.h"
#include "tune/player_module.h"

#include <type_traits>

namespace {

// Made on first use and kept to the end: the program ends without unwinding (a finale's
// wait never resumes), and a worker still loading a SoundFont then simply stops with it.
vorlen::FluidSound& sound()
{
    static auto* const made = new vorlen::FluidSound(vorlen::defaultFluidPlayerOptions());
    return *made;
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool
vorlen_create_fluid_player(std::shared_ptr<vorlen::MediaControl>* player) noexcept
{
    try {
        *player = sound().createPlayer();
        return *player != nullptr;
    } catch (...) {
        return false;
    }
}

extern "C" __attribute__((visibility("default"))) void
vorlen_prepare_fluid_sound(const char* tunePath) noexcept
{
    try {
        sound().prepare(tunePath ? tunePath : "");
    } catch (...) {
        // Nothing made ready: the finale makes its own.
    }
}

extern "C" __attribute__((visibility("default"))) void vorlen_release_fluid_sound() noexcept
{
    try {
        sound().release();
    } catch (...) {
    }
}

// The exported functions have the types the program looks them up as.
static_assert(
    std::is_same_v<decltype(&vorlen_create_fluid_player), vorlen::PlayerModuleEntryFunction>);
static_assert(
    std::is_same_v<decltype(&vorlen_prepare_fluid_sound), vorlen::PlayerModulePrepareFunction>);
static_assert(
    std::is_same_v<decltype(&vorlen_release_fluid_sound), vorlen::PlayerModuleReleaseFunction>);
