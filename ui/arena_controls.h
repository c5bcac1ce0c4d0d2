// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Typed access to the game window's controls, by name and index.

#include "ui/control_table.h"
#include "ui/controls.h"

#include <QTimer>

#include <array>

namespace vorlen {

// Each group has seven slots; the {} below starts every slot null, so a slot the window never
// fills stays null.
template <class T> using ControlArray = std::array<T*, 7>;

// Holds pointers only: it has no destructor and deletes none of the controls or the timer. Every
// member starts null until the window assigns it.
struct ArenaControls
{
    ControlArray<PushButton> Player{};
    ControlArray<PushButton> Counter{};
    ControlArray<PictureBox> DicePresent{};
    ControlArray<Image> GreenLamp{};
    ControlArray<Label> ShowResult{};
    ControlArray<Image> Store{};
    PushButton* Beginner = nullptr;
    PushButton* Exiter = nullptr;
    Label* InfoIt = nullptr;
    Label* Tillägg = nullptr;
    Label* Resultat = nullptr;
    Label* Spelarantal = nullptr;
    Label* Finale = nullptr;
    Image* Reklam = nullptr;
    QTimer* PlayTimer = nullptr;
};

} // namespace vorlen
