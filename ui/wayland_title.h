// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The title a Wayland compositor shows for a window, kept empty where Qt would fill it.

class QWindow;

namespace vorlen {

// Keeps the title that the compositor has for window empty, for every time it is shown. Qt
// never sends an empty title: for one it sends the program's name, which the compositor then
// shows in the window's bar and in its lists of windows. Does nothing when the program does not
// run on Wayland. Call it once window exists (from the widget's first show event, say).
void keepWaylandTitleEmpty(QWindow* window);

} // namespace vorlen
