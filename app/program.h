// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program: the title window first, then the game window for the rest of the run.

#include "arena/arena_procedures.h"
#include "arena/services.h"
#include "contest/contest_state.h"
#include "ui/dice_arena.h"
#include "ui/hand_windows.h"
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
    // Null until a player first opens them.
    RulesWindow* rulesWindow() { return m_rules.get(); }
    AboutBox* aboutBox() { return m_about.get(); }

private:
    void NoOption_Click();
    void prepareSound();
    void showRules();
    void showAbout();
    // Ctrl+Q in a window at hand: what it does in the game's window of the moment.
    void quit();
    void keepAtHand(HandWindow& window);

    Services m_services;
    ContestState m_state;
    std::unique_ptr<TitleForm> m_title;
    std::unique_ptr<DiceArena> m_arena;
    // After the game's own windows, so that they go first.
    std::unique_ptr<RulesWindow> m_rules;
    std::unique_ptr<AboutBox> m_about;
    ArenaProcedures* m_procedures = nullptr; // owned by the game window
};

} // namespace vorlen
