// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program: the title window first, then the game window for the rest of the run.

#include "arena/arena_procedures.h"
#include "arena/services.h"
#include "contest/contest_state.h"
#include "ui/dice_arena.h"
#include "ui/title_form.h"

#include <memory>

namespace vorlen {

class Program
{
public:
    explicit Program(Services services);
    ~Program();

    // Opens the title window and seeds the dice from the time of day.
    void start();

    TitleForm& titleForm() { return *m_title; }
    // Null until "Till spel" has opened the game window.
    DiceArena* diceArena() { return m_arena.get(); }
    ArenaProcedures* procedures() { return m_procedures; }
    ContestState& state() { return m_state; }

private:
    void NoOption_Click();
    void prepareSound();

    Services m_services;
    ContestState m_state;
    std::unique_ptr<TitleForm> m_title;
    std::unique_ptr<DiceArena> m_arena;
    ArenaProcedures* m_procedures = nullptr; // owned by the game window
};

} // namespace vorlen
