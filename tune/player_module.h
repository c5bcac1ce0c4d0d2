// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's way to the FluidSynth player: the player and the sound libraries under it live
// in a module of their own, which the program opens only once the game window is shown, on a
// thread of its own, so that the title window starts without them and the finale finds them
// ready. The program never links FluidSynth.
//
// The module exports three C functions: PlayerModuleEntry makes a player as
// FluidSound::createPlayer does over defaultFluidPlayerOptions() (tune/fluid_player.h), and the
// other two make the sound ready ahead of a finale, or drop what was made ready. Once opened,
// the module stays for the rest of the run: the players it makes run its code.

#include "tune/media_player.h"

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vorlen {

// The module's exported functions; none throws. The entry makes a new player into *player and
// says whether it did.
using PlayerModuleEntryFunction = bool (*)(std::shared_ptr<MediaControl>* player) noexcept;
inline constexpr const char* PlayerModuleEntry = "vorlen_create_fluid_player";
// Has the sound made ready for the tune file at tunePath, off the caller's thread.
using PlayerModulePrepareFunction = void (*)(const char* tunePath) noexcept;
inline constexpr const char* PlayerModulePrepare = "vorlen_prepare_fluid_sound";
// Drops the sound made ready.
using PlayerModuleReleaseFunction = void (*)() noexcept;
inline constexpr const char* PlayerModuleRelease = "vorlen_release_fluid_sound";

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

    // Opens the module as prepare() does, and once it is open has it make the sound ready for
    // the tune file at tunePath (FluidSound::prepare): for the game window shown with the sound
    // on, the sound switched on, and each new contest. Returns at once.
    void prepareSound(const std::string& tunePath);
    // Drops the sound made ready, now or once the module is open: the sound switched off.
    void releaseSound();

    // A new player, as MediaPlayerFactory gives it: opens the module first if prepare() has
    // not (waiting for an opening under way), and is empty when the module cannot be opened
    // (missing, damaged, a library under it missing) or makes no player. Prints nothing.
    std::shared_ptr<MediaControl> createPlayer();

    // Whether the module has been opened and offers its entry; waits like createPlayer.
    bool isOpen();

    // The module's functions, all of them or none.
    struct Entries
    {
        PlayerModuleEntryFunction create = nullptr;
        PlayerModulePrepareFunction prepare = nullptr;
        PlayerModuleReleaseFunction release = nullptr;
    };

private:
    Entries entries();
    // Tells the opened module what is wanted of its sound now; needs m_soundMutex.
    void passSoundWish();

    const std::string m_path;
    std::once_flag m_started;
    std::promise<Entries> m_opened;
    std::shared_future<Entries> m_entries;
    std::thread m_opener;

    // What the program wants of the sound, passed on once the module is open.
    std::mutex m_soundMutex;
    bool m_open = false;
    Entries m_known;
    enum class SoundWish
    {
        None,
        Ready,
        Dropped
    } m_wish = SoundWish::None;
    std::string m_tunePath;
};

} // namespace vorlen
