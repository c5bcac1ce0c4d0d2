// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every control of the game window, one row each, in stacking order: the first row lies in
// front of all others. Positions and sizes are in twips as the game's layout was drawn
// (15 twips to a pixel at 96 dpi) and are converted to pixels in one place, toPixels().

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorlen {

enum class ControlKind
{
    Timer,
    PushButton,
    GraphicalButton,
    Label,
    PictureBox,
    Image
};

enum class ControlName
{
    PlayTimer,
    Player,
    Counter,
    DicePresent,
    Exiter,
    Beginner,
    Finale,
    Tillägg,
    InfoIt,
    Reklam,
    GreenLamp,
    ShowResult,
    Store,
    Spelarantal,
    Resultat
};

// The control arrays have seven members each, index 0 to 6; the other names are single controls.
inline constexpr bool isSingleControl(ControlName name)
{
    switch (name) {
    case ControlName::Player:
    case ControlName::Counter:
    case ControlName::DicePresent:
    case ControlName::GreenLamp:
    case ControlName::ShowResult:
    case ControlName::Store:
        return false;
    default:
        return true;
    }
}

// Six control arrays of seven and nine single controls.
inline constexpr std::size_t ArenaControlCount = 6 * 7 + 9;

enum class Border
{
    None,
    FixedSingle,
    Flat
};

// A colour as 0xRRGGBB, or one of the system colours.
inline constexpr std::int32_t ButtonFace = -1;
inline constexpr std::int32_t ButtonText = -2;

inline constexpr int toPixels(int twips)
{
    return twips / 15;
}

struct ControlRow
{
    ControlName name;
    int index; // member of a control array, 0 to 6; -1 for a single control
    ControlKind kind;
    int left, top, width, height; // twips
    const char* caption;          // UTF-8
    const char* picture;          // resource path, or nullptr
    std::int32_t background = ButtonFace;
    std::int32_t foreground = ButtonText;
    Border border = Border::None;
    bool autoSize = false; // labels and picture boxes follow their content
    bool stretch = false;  // images: the picture fills the control
    bool bigFont = false;  // the window's 18 point bold font instead of 8.25 point
    int tag = 0;           // images: 1 and 6 on the face images that score, 0 on the others
    bool visible = true;
    bool enabled = true;
    int tabIndex = -1; // place in the keyboard order; -1 when not in it
    // What a screen reader says for a control that shows only a picture or a bare digit.
    const char* accessibleName = nullptr;
    const char* accessibleDescription = nullptr;
    int interval = 0; // a timer's interval in milliseconds
};

extern const std::array<ControlRow, ArenaControlCount> ArenaControlTable;

} // namespace vorlen
