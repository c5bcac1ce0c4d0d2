// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The game's icons: its own, as the desktop's menus show it, and each window's. An icon reads
// its pictures only when they are asked for (the desktop takes a window's icon when the window
// is made), so that making one costs nothing.

#include <QIcon>

namespace vorlen {

// The icon holding every size it is drawn in (16 to 256 pixels), so that each place that
// shows it takes a picture drawn for its size rather than a shrunken large one.
QIcon applicationIcon();

// A window's icon from a picture of the game (a resource path such as ":/assets/logo.png")
// and its @2x twin.
QIcon pictureIcon(const QString& path);

} // namespace vorlen
