// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The media player that plays the finale tune: a small layer over FluidSynth.
//
// One player object answers three interfaces, the way the game holds it: the control
// (render a file, run, stop), the position (duration and current position in seconds) and the
// audio handle, which is only held. Each interface is a shared reference to the same player;
// the player goes away when the last reference is dropped.
//
// Every operation returns false on failure, like a status code.

#include <functional>
#include <memory>
#include <string>

namespace vorlen {

class MediaControl
{
public:
    virtual ~MediaControl() = default;
    // Reads and checks the whole file, then prepares it for playing. Fails for a missing,
    // unreadable or malformed file.
    virtual bool RenderFile(const std::string& path) = 0;
    // Starts playing and returns at once; the tune plays on by itself.
    virtual bool Run() = 0;
    // Stops playing and leaves the position where it is (no rewind); sounding notes end.
    virtual bool Stop() = 0;
};

class MediaPosition
{
public:
    virtual ~MediaPosition() = default;
    // Length of the rendered tune in seconds.
    virtual bool get_Duration(double& seconds) = 0;
    // Playback position in seconds; rises while playing, reaches at least the duration at the
    // end and stays there after a stop.
    virtual bool get_CurrentPosition(double& seconds) = 0;
};

class BasicAudio
{
public:
    virtual ~BasicAudio() = default;
};

// Asks a player for another of its interfaces; empty when it has none.
template <class Interface, class From>
std::shared_ptr<Interface> queryInterface(const std::shared_ptr<From>& player)
{
    return std::dynamic_pointer_cast<Interface>(player);
}

// Makes a new, independent player, or gives nothing when none can be made (no SoundFont, no
// sound device, no sound libraries); how players are made is swappable so that the game's own
// code can be exercised without a sound device. The program's makes FluidSynth players
// (tune/player_module.h).
using MediaPlayerFactory = std::function<std::shared_ptr<MediaControl>()>;

// Lets the sound's threads allocate from the program's main heap. glibc otherwise gives each of
// them a heap of its own, and the few blocks a library keeps there when a finale ends pin
// megabytes that are never handed back. Call it first thing in main, before any thread starts.
void keepOneHeap();

} // namespace vorlen
