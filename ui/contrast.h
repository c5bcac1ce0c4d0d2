// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text that stays readable on any desktop theme. Where a control pairs a colour of its own
// with one of the theme's (the red quit button with the theme's button text), the theme's
// colour is kept only when it reads well enough; otherwise black or white takes its place.
// Contrast is measured as the accessibility guidelines do: the ratio of the two colours'
// relative luminances, each plus 0.05.

#include <QColor>

namespace vorlen {

// The least contrast for ordinary text.
inline constexpr double MinimumTextContrast = 4.5;

double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& a, const QColor& b);
// `preferred` when it reaches MinimumTextContrast on `background`; else black or white,
// whichever contrasts more (one of them always reaches 4.5:1).
QColor readableOn(const QColor& background, const QColor& preferred);

} // namespace vorlen
