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
    // Frames per period and number of periods. Larger periods cost less processor time. The
    // buffer holds four periods (0.19 s) and more is asked for each time one has played, so a
    // busy desktop may keep the sound from being rendered for up to three periods (0.14 s)
    // before a dropout is heard. The buffer is filled at once at the start, far faster than it
    // plays, so the tune's first note does not wait for it.
    int periodSize = 2048;
    int periods = 4;
};

// The General MIDI SoundFonts to try, in order: the game's own choice among the fonts Debian's
// packages install (tune/sound_fonts.h), the one "Om Vorlen" names.
std::vector<std::string> generalMidiSoundFonts();

// Those SoundFonts (loaded on demand, so only the instruments the tune uses stay in memory);
// the game's own PulseAudio stream, else ALSA.
FluidPlayerOptions defaultFluidPlayerOptions();

// A new player, or empty when no SoundFont loads or no audio driver starts. Prints nothing.
// Its SoundFont is loaded now, and the tune's instruments when the tune is rendered.
std::shared_ptr<MediaControl> createFluidPlayer(const FluidPlayerOptions& options);

// The sound of the game's finales, made ready ahead: a synthesizer with the chosen SoundFont
// loaded and the tune's instruments in memory, made on a thread of its own ("vorlen-sound") at
// a low priority, and no audio output, which costs nothing until the tune plays. The next player
// takes it, and plays its first note as soon as its output starts. Only the SoundFont is bound
// to it: the player reads the tune file as it is then, and loads any instrument a changed
// tune wants that is not there yet before its first note. A SoundFont changed since (another
// chosen, the file replaced) is loaded anew by the player.
class FluidSound
{
public:
    explicit FluidSound(FluidPlayerOptions options);
    FluidSound(const FluidSound&) = delete;
    FluidSound& operator=(const FluidSound&) = delete;
    // Waits for a synthesizer under way.
    ~FluidSound();

    // Has a synthesizer made ready for the tune file at tunePath, unless one is ready or under
    // way; returns at once.
    void prepare(const std::string& tunePath);
    // Drops the synthesizer made ready, and one under way when it is done: the sound is off.
    void release();
    // A new player, as createFluidPlayer makes it, with the synthesizer made ready when there
    // is one. One still under way is not waited for (the player makes its own, and the worker
    // drops its at its next step). Nothing is made ready again until prepare.
    std::shared_ptr<MediaControl> createPlayer();

    // Waits for a synthesizer under way; whether one is ready.
    bool waitUntilReady();
    // The SoundFont of the synthesizer that is ready; empty when none is.
    std::string readySoundFont();

private:
    struct Shared;
    static void work(Shared& shared);
    std::unique_ptr<Shared> m_shared;
};

} // namespace vorlen
