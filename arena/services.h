// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the program hands down from main() to the game window's procedures: where the dice get
// their luck, how a tune player is made, how the program ends, where its folder is, how long
// the carried tune plays, and how the sound is made ready ahead of the finale. Tests hand down
// their own.

#include "contest/random_source.h"
#include "tune/carried_tune.h"
#include "tune/media_player.h"

#include <QString>

#include <functional>

namespace vorlen {

struct Services
{
    RandomSource& random;
    MediaPlayerFactory createPlayer;
    // Ends the whole program at once: no handler runs after it, and no waiting step resumes.
    std::function<void()> endProgram;
    QString programDirectory;
    // How long the carried tune plays, in seconds: the finale holds the result that long when
    // the tune is not heard (sound switched off, or the tune could not start).
    double tuneSeconds = carriedTuneSeconds();
    // Gets the making of players ready ahead of the finale, for the tune file at the path
    // given, off the interface thread, and returns at once: called once the game window is
    // shown with the sound on, when the sound is switched on, and when a contest starts with
    // the sound on. Empty when there is nothing to get ready.
    std::function<void(const QString& tunePath)> prepareSound = {};
    // Drops what was made ready: called when the sound is switched off. Empty when there is
    // nothing to drop.
    std::function<void()> releaseSound = {};
};

} // namespace vorlen
