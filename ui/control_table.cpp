// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/control_table.h"

namespace vorlen {

namespace {

// clang-format off
// name, index, kind, left, top, width, height (twips), caption, picture, background, foreground,
// border, auto-size, stretch, big font, tag, visible, enabled, tab index, accessible name,
// accessible description, timer interval (ms)
constexpr auto Rows = std::to_array<ControlRow>({
    {ControlName::PlayTimer, -1, ControlKind::Timer, 0, 0, 0, 0, "", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, true, false, -1, nullptr, nullptr, 200}, // disabled until the tune plays
    {ControlName::Player, 6, ControlKind::PushButton, 240, 1800, 1335, 375, "Kastare", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, 24},
    {ControlName::Counter, 6, ControlKind::PushButton, 2040, 2760, 255, 255, "6", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, 23, nullptr, "Antal spelare: 6"},
    {ControlName::DicePresent, 6, ControlKind::PictureBox, 3840, 240, 480, 480, "", ":/assets/design6.png", 0x000000, ButtonText, Border::None, true, false, false, 0, false, true, 22, "Tärning 6"},
    {ControlName::Counter, 5, ControlKind::PushButton, 1680, 2760, 255, 255, "5", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, 21, nullptr, "Antal spelare: 5"},
    {ControlName::Counter, 4, ControlKind::PushButton, 1320, 2760, 255, 255, "4", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, 20, nullptr, "Antal spelare: 4"},
    {ControlName::Counter, 3, ControlKind::PushButton, 960, 2760, 255, 255, "3", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, 19, nullptr, "Antal spelare: 3"},
    {ControlName::Counter, 2, ControlKind::PushButton, 600, 2760, 255, 255, "2", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, 18, nullptr, "Antal spelare: 2"},
    {ControlName::Counter, 1, ControlKind::PushButton, 240, 2760, 255, 255, "1", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, 17, nullptr, "Antal spelare: 1"},
    {ControlName::Counter, 0, ControlKind::PushButton, 1440, 7200, 255, 255, "1", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, 16}, // spare
    {ControlName::Exiter, -1, ControlKind::GraphicalButton, 3240, 4800, 2775, 375, "Avluta programmet", nullptr, 0xFF0000, ButtonText, Border::None, false, false, false, 0, true, true, 14}, // solid red face
    {ControlName::Beginner, -1, ControlKind::PushButton, 3240, 1440, 2775, 375, "Starta ny tävling", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, true, true, 13},
    {ControlName::Player, 5, ControlKind::PushButton, 240, 1800, 1335, 375, "Kastare", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, 12},
    {ControlName::Player, 4, ControlKind::PushButton, 240, 1800, 1335, 375, "Kastare", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, 11},
    {ControlName::Player, 3, ControlKind::PushButton, 240, 1800, 1335, 375, "Kastare", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, 10},
    {ControlName::Player, 2, ControlKind::PushButton, 240, 1800, 1335, 375, "Kastare", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, 9},
    {ControlName::Player, 1, ControlKind::PushButton, 240, 1800, 1335, 375, "Kastare", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, 8},
    {ControlName::Player, 0, ControlKind::PushButton, 240, 7200, 1335, 375, "Kastare", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, 6}, // spare, below the inner area
    {ControlName::DicePresent, 5, ControlKind::PictureBox, 3120, 240, 510, 510, "", ":/assets/design5.png", 0x000000, ButtonText, Border::Flat, true, false, false, 0, false, true, 5, "Tärning 5"}, // the one die box with a border
    {ControlName::DicePresent, 4, ControlKind::PictureBox, 2400, 240, 480, 480, "", ":/assets/design4.png", 0x000000, ButtonText, Border::None, true, false, false, 0, false, true, 4, "Tärning 4"},
    {ControlName::DicePresent, 3, ControlKind::PictureBox, 1680, 240, 480, 480, "", ":/assets/design3.png", 0x000000, ButtonText, Border::None, true, false, false, 0, false, true, 3, "Tärning 3"},
    {ControlName::DicePresent, 2, ControlKind::PictureBox, 960, 240, 480, 480, "", ":/assets/design2.png", 0x000000, ButtonText, Border::None, true, false, false, 0, false, true, 2, "Tärning 2"},
    {ControlName::DicePresent, 1, ControlKind::PictureBox, 240, 240, 480, 480, "", ":/assets/design1.png", 0x000000, ButtonText, Border::None, true, false, false, 0, false, true, 1, "Tärning 1"},
    {ControlName::DicePresent, 0, ControlKind::PictureBox, 240, 7200, 615, 495, "", nullptr, ButtonFace, ButtonText, Border::FixedSingle, true, false, false, 0, false, true, 0}, // spare
    {ControlName::Finale, -1, ControlKind::Label, 240, 3360, 2700, 435, "Tävlingen klar !", nullptr, ButtonFace, ButtonText, Border::None, true, false, true, 0, false, true, 34},
    {ControlName::Tillägg, -1, ControlKind::Label, 480, 1440, 855, 195, "Föregående", nullptr, ButtonFace, ButtonText, Border::None, true, false, false, 0, false, true, 33},
    {ControlName::InfoIt, -1, ControlKind::Label, 480, 1140, 3045, 195, "Grön lampa indikerar poänggivande tärning", nullptr, ButtonFace, ButtonText, Border::None, true, false, false, 0, false, true, 32},
    {ControlName::Reklam, -1, ControlKind::Image, 4920, 240, 1080, 1080, "", ":/assets/logo.png", ButtonFace, ButtonText, Border::None, false, true, false, 0, true, true, -1, "Vorlen"}, // the 32 px logo stretched to 72 px
    {ControlName::GreenLamp, 6, ControlKind::Image, 3960, 840, 210, 210, "", ":/assets/lamp.png", ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, -1, "Tärning 6 ger poäng"},
    {ControlName::GreenLamp, 5, ControlKind::Image, 3240, 840, 210, 210, "", ":/assets/lamp.png", ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, -1, "Tärning 5 ger poäng"},
    {ControlName::GreenLamp, 4, ControlKind::Image, 2520, 840, 210, 210, "", ":/assets/lamp.png", ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, -1, "Tärning 4 ger poäng"},
    {ControlName::GreenLamp, 3, ControlKind::Image, 1800, 840, 210, 210, "", ":/assets/lamp.png", ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, -1, "Tärning 3 ger poäng"},
    {ControlName::GreenLamp, 2, ControlKind::Image, 1080, 840, 210, 210, "", ":/assets/lamp.png", ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, -1, "Tärning 2 ger poäng"},
    {ControlName::GreenLamp, 1, ControlKind::Image, 360, 840, 210, 210, "", ":/assets/lamp.png", ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, -1, "Tärning 1 ger poäng"},
    {ControlName::GreenLamp, 0, ControlKind::Image, 600, 7200, 375, 255, "", nullptr, ButtonFace, ButtonText, Border::None, false, false, false, 0, false, true, -1}, // spare
    {ControlName::ShowResult, 6, ControlKind::Label, 3240, 4080, 2775, 270, "", nullptr, 0xFFFF00, 0xFF0000, Border::FixedSingle, false, false, false, 0, false, true, 31},
    {ControlName::ShowResult, 5, ControlKind::Label, 3240, 3720, 2775, 270, "", nullptr, 0xFFFF00, 0xFF0000, Border::FixedSingle, false, false, false, 0, false, true, 30},
    {ControlName::ShowResult, 4, ControlKind::Label, 3240, 3360, 2775, 270, "", nullptr, 0xFFFF00, 0xFF0000, Border::FixedSingle, false, false, false, 0, false, true, 29},
    {ControlName::ShowResult, 3, ControlKind::Label, 3240, 3000, 2775, 270, "", nullptr, 0xFFFF00, 0xFF0000, Border::FixedSingle, false, false, false, 0, false, true, 28},
    {ControlName::ShowResult, 2, ControlKind::Label, 3240, 2640, 2775, 270, "", nullptr, 0xFFFF00, 0xFF0000, Border::FixedSingle, false, false, false, 0, false, true, 27},
    {ControlName::ShowResult, 1, ControlKind::Label, 3240, 2280, 2775, 270, "", nullptr, 0xFFFF00, 0xFF0000, Border::FixedSingle, false, false, false, 0, false, true, 26},
    {ControlName::ShowResult, 0, ControlKind::Label, 3240, 1920, 2775, 270, "Resultatlista", nullptr, 0xFFFF00, 0xFF0000, Border::FixedSingle, false, false, false, 0, true, true, 25}, // heading of the standings
    {ControlName::Store, 6, ControlKind::Image, 3360, 6240, 480, 480, "", ":/assets/face6.png", ButtonFace, ButtonText, Border::None, false, false, false, 6, true, true, -1},
    {ControlName::Spelarantal, -1, ControlKind::Label, 240, 2280, 915, 195, "Antal spelare", nullptr, ButtonFace, ButtonText, Border::None, true, false, false, 0, false, true, 15},
    {ControlName::Resultat, -1, ControlKind::Label, 1440, 1440, 585, 195, "Resultat", nullptr, ButtonFace, ButtonText, Border::None, true, false, false, 0, false, true, 7},
    {ControlName::Store, 5, ControlKind::Image, 2760, 6240, 480, 480, "", ":/assets/face5.png", ButtonFace, ButtonText, Border::None, false, false, false, 0, true, true, -1},
    {ControlName::Store, 4, ControlKind::Image, 2160, 6240, 480, 480, "", ":/assets/face4.png", ButtonFace, ButtonText, Border::None, false, false, false, 0, true, true, -1},
    {ControlName::Store, 3, ControlKind::Image, 1560, 6240, 480, 480, "", ":/assets/face3.png", ButtonFace, ButtonText, Border::None, false, false, false, 0, true, true, -1},
    {ControlName::Store, 2, ControlKind::Image, 960, 6240, 480, 480, "", ":/assets/face2.png", ButtonFace, ButtonText, Border::None, false, false, false, 0, true, true, -1},
    {ControlName::Store, 1, ControlKind::Image, 360, 6240, 480, 480, "", ":/assets/face1.png", ButtonFace, ButtonText, Border::None, false, false, false, 1, true, true, -1}, // below the inner area: never seen
    {ControlName::Store, 0, ControlKind::Image, 0, 7200, 480, 480, "", ":/assets/face1.png", ButtonFace, ButtonText, Border::None, false, false, false, 0, true, false, -1}, // spare, shows the one-pip face
});
// clang-format on

// Every control once: each member 0 to 6 of a control array and each single control (index -1)
// has exactly one row, so a lost or doubled row stops the build instead of leaving a control
// made from an empty row.
constexpr bool holdsEachControlOnce()
{
    // Each row is checked against its own rules and then against every later row only, so each
    // pair of rows is compared once: 51 rows make 1275 comparisons, all done by the compiler.
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        const ControlRow& row = Rows[i];
        // A row marks itself as a single control only by index -1; any other index claims a place
        // in a control array.
        const bool single = row.index == -1;
        // Rejects a row whose index disagrees with its name: a Player row with -1, a Finale row
        // with 0, or an array member outside 0 to 6, such as 7 or -2.
        if (single != isSingleControl(row.name) || (!single && (row.index < 0 || row.index > 6)))
            return false;
        // Two rows clash when both name and index match, so Store 0 and Store 1 may share a
        // picture but never a slot.
        for (std::size_t j = i + 1; j < Rows.size(); ++j)
            if (Rows[j].name == row.name && Rows[j].index == row.index)
                return false;
    }
    // Every row has a valid slot and no slot is taken twice.
    return true;
}

// 6 arrays of 7 slots plus 9 single names give exactly 51 possible slots, and 51 rows fill them.
// The table's other rows, counted by hand, are 51.
static_assert(Rows.size() == ArenaControlCount);
// Together with the count above, 51 valid and distinct rows over 51 possible slots means every
// slot is filled exactly once, so no control falls back to a defaulted row.
static_assert(holdsEachControlOnce());

} // namespace

// Copies the checked constexpr table into the array that other files see; its size must equal
// ArenaControlCount, as the first static_assert already requires.
const std::array<ControlRow, ArenaControlCount> ArenaControlTable = Rows;

} // namespace vorlen
