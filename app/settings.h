// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The player's settings file, ~/.config/vorlen.conf: for now only whether the finale is heard.
// It is named after the program alone: an organisation name would also move the user's data
// folder, where the tune may be kept.
//
// Only a regular file there, or a link to one, is ever opened. Anything else in its place (a
// FIFO would block the game for good) is left as it is: the game then starts with the defaults,
// and a choice made during the run lasts for the run. A file that cannot be read or parsed
// gives the defaults too.

#include <QString>

namespace vorlen {

// Where the settings file is, whatever is there now.
QString settingsPath();

// The sound switch as the player left it; on until they turn it off.
bool soundChoice();
void keepSoundChoice(bool on);

} // namespace vorlen
