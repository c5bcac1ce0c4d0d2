// SPDX-License-Identifier: GPL-3.0-or-later
// The FluidSynth player as the program's module (tune/player_module.h): its one exported
// function. Everything else in the module stays inside it (fluidsynth_player_module.map).

#include "tune/fluid_player.h"
#include "tune/player_module.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) bool
vorlen_create_fluid_player(std::shared_ptr<vorlen::MediaControl>* player) noexcept
{
    try {
        *player = vorlen::createFluidPlayer(vorlen::defaultFluidPlayerOptions());
        return *player != nullptr;
    } catch (...) {
        return false;
    }
}

// The exported function has the type the program looks it up as.
static_assert(
    std::is_same_v<decltype(&vorlen_create_fluid_player), vorlen::PlayerModuleEntryFunction>);
