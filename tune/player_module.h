// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's way to the FluidSynth player: the player and the sound libraries under it live
// in a module of their own, which the program opens only once the game window is shown, on a
// thread of its own, so that the title window starts without them and the finale finds them
// ready. The program never links FluidSynth.
//
// The module exports one C function, named by PlayerModuleEntry, that makes a player as
// createFluidPlayer(defaultFluidPlayerOptions()) does (tune/fluid_player.h). Once opened, the
// module stays for the rest of the run: the players it makes run its code.

#include "tune/media_player.h"

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vorlen {

// The module's one exported function: makes a new player into *player and says whether it
// did; never throws.
using PlayerModuleEntryFunction = bool (*)(std::shared_ptr<MediaControl>* player) noexcept;
inline constexpr const char* PlayerModuleEntry = "vorlen_create_fluid_player";

// The file name of the module, in its folder.
inline constexpr const char* PlayerModuleFileName = "fluidsynth-player.so";

// Where the module of a program in executableDir lies: in the installed module folder, found
// at the same place relative to the program as the install rules put it, when it is there;
// else beside the program, where the build puts it.
std::string playerModulePath(const std::string& executableDir);

class PlayerModule
{
public:
    explicit PlayerModule(std::string path);
    PlayerModule(const PlayerModule&) = delete;
    PlayerModule& operator=(const PlayerModule&) = delete;
    // Waits for an opening that is under way.
    ~PlayerModule();

    // Starts opening the module on a thread of its own and returns at once; the first call
    // does it, later ones do nothing.
    void prepare();

    // A new player, as MediaPlayerFactory gives it: opens the module first if prepare() has
    // not (waiting for an opening under way), and is empty when the module cannot be opened
    // (missing, damaged, a library under it missing) or makes no player. Prints nothing.
    std::shared_ptr<MediaControl> createPlayer();

    // Whether the module has been opened and offers its entry; waits like createPlayer.
    bool isOpen();

private:
    PlayerModuleEntryFunction entry();

    const std::string m_path;
    std::once_flag m_started;
    std::promise<PlayerModuleEntryFunction> m_opened;
    std::shared_future<PlayerModuleEntryFunction> m_entry;
    std::thread m_opener;
};

} // namespace vorlen
