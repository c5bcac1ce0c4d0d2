// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The game window's procedures: start-up, a contest's set-up and turns, the throw and its
// scoring, the standings, the contest end, and the window's unload. They take the steps of the
// contest (contest/turns.h) in the order of play and show on the window's controls what each
// step gives; the name dialog is theirs too.
//
// Order of a throw: Player_Click marks the throw as running, ThrowDice rolls the six dice one
// after another (letting pending window events run before each draw, so the dice appear one by
// one and the quit button stays alive), ScoreThrow adds the points and, when the thrower's
// total passes 2998, draws the final standings and runs EndContest, which returns only when the
// finale tune has finished. Back in Player_Click the turn moves on, or a new round starts after
// the standings are refreshed.
//
// What a throw gave reaches a screen reader once, right after the throw: with the focus, which
// lands on the next player's throw button and finds it in that button's description; or, where
// the focus stays where it was (one player, whose own button takes the turn again, or a player
// who has put the focus on the quit button), as an announcement. The button that has the focus
// keeps its description meanwhile. The end of a contest is announced with the last throw, once
// the final standings are drawn.
//
// The finale always ends and always shows the result: with the tune heard, the wait ends when
// the tune's position reaches its end, or at the latest by the clock (finaleClockLimit); with
// no tune heard (sound off, or the tune could not start), the final standings stay as long as
// the carried tune would play, silently, on a single timer.

#include "arena/services.h"
#include "contest/contest_state.h"
#include "contest/turns.h"
#include "ui/dice_arena.h"

#include <QInputDialog>
#include <QObject>
#include <QPointer>

#include <chrono>

namespace vorlen {

class ArenaProcedures : public QObject
{
    Q_OBJECT
public:
    ArenaProcedures(ContestState& state, DiceArena& window, const Services& services);

    void Form_Load();
    void Form_Unload();
    void Exiter_Click();
    void Beginner_Click();
    void Counter_Click(int index);
    void PlayRounds();
    void Player_Click(int index);
    void ThrowDice(int player);
    void ScoreThrow(int player);
    void ShowStandings();
    void EndContest();
    void Playtimer_Timer();

    // Whose turn it is (CurrentPlayer) and whether a throw is running (ThrowRunning).
    const Turns& turns() const { return m_turns; }

private:
    QString askName(int player);
    QInputDialog& nameDialog(int player);
    void waitForTuneEnd();
    void parkFocus();
    void holdSilently(std::chrono::milliseconds span);
    void offerFocus(PushButton* shown);
    void offerTurn();

    ContestState& m_state;
    DiceArena& m_window;
    ArenaControls& m_c;
    const QFont m_throwFont;    // the throw buttons' font as the window made them
    const Services& m_services; // the program's, which outlives its windows
    Turns m_turns;
    QString m_lastThrow; // what the last throw gave, as a screen reader is told it
    // Each player's own name dialog, made when first needed, a child of the window.
    PerPlayer<QPointer<QInputDialog>> m_nameDialogs;
};

} // namespace vorlen
