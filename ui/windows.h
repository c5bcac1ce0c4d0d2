// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the game's two windows share: how assistive tools see them, and where they open.

#include <QWidget>

namespace vorlen {

// Makes window known to assistive tools as a frame, and the game's pictures in it as images.
// Call it first thing in the window's constructor.
void installWindowAccessibility(QWidget* window);

// Makes control known to assistive tools as a notification: its name is a message they present
// when it appears. Its window must have called installWindowAccessibility.
void markAsNotification(QWidget* control);

// Centres window on the available area of its screen when it is first shown; later shows leave
// it where the player put it.
void centreOnFirstShow(QWidget* window);

// Where a window whose frame is frameSize goes so that it covers nothing of the frame `beside`:
// to its right, else to its left, top edges level and kept on the available area; where there
// is room on neither side, centred on the available area. The top-left corner of its frame.
QPoint besideOrCentred(const QRect& beside, const QSize& frameSize, const QRect& available);

} // namespace vorlen
