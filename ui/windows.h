// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the game's two windows share: how assistive tools see them, and where they open.

#include <QWidget>

namespace vorlen {

// Makes window known to assistive tools as a frame, and the game's pictures in it as images.
// Call it first thing in the window's constructor.
void installWindowAccessibility(QWidget* window);

// Centres window on the available area of its screen when it is first shown; later shows leave
// it where the player put it.
void centreOnFirstShow(QWidget* window);

} // namespace vorlen
