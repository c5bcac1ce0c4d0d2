// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The title picture's 1x pixels, generated at build time from title.png: the first thing the
// program shows, ready to be drawn without decoding a PNG file first. Opaque 32-bit
// 0xffRRGGBB, row after row (QImage::Format_RGB32), 16-byte aligned; part of the program file,
// read from it as the window is first drawn. Its @2x twin stays a PNG file, read when a scaled
// display first needs it.

#include <cstdint>

namespace vorlen {

inline constexpr int TitlePixelsWidth = 480;
inline constexpr int TitlePixelsHeight = 432;
extern const std::uint32_t TitlePixels[];

} // namespace vorlen
