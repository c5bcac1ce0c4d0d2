// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The game's own icon, as the desktop's menus show it, for the title bars and the task bar.

#include <QIcon>

namespace vorlen {

// The icon holding every size it is drawn in (16 to 256 pixels), so that each place that
// shows it takes a picture drawn for its size rather than a shrunken large one.
QIcon applicationIcon();

} // namespace vorlen
