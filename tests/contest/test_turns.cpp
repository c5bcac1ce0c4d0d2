// SPDX-License-Identifier: GPL-3.0-or-later
// The turn sequence and the scoring of whole contests, on the contest state alone: no display,
// no widget, scripted dice.

#include "contest/turns.h"
#include "tests/support/scripted_random.h"

#include <QTest>

using namespace vorlen;

namespace {

// The tags of the game's face images: 1 on the one, 6 on the six, 0 on the others.
int tagOf(int face)
{
    return face == 1 || face == 6 ? face : 0;
}

// One throw by player as the game window takes it, with these faces at positions 1 to 6.
Turns::Next throwFaces(Turns& turns, test::ScriptedRandom& random, int player,
                       std::initializer_list<int> faces)
{
    random.pushFaces(faces);
    turns.beginThrow();
    turns.clearCounts();
    for (int i = 1; i <= 6; ++i)
        turns.countDie(tagOf(turns.rollDie(i)));
    turns.scoreThrow(player);
    return turns.endThrow(player);
}

} // namespace

class TurnsTest : public QObject
{
    Q_OBJECT

private slots:
    // Three players take turns in order, every throw scores by the tables, the standings of a
    // complete round come in order of the totals, and the throw past 2998 ends the contest
    // before the players after the thrower have thrown.
    void aWholeContestOfTurns()
    {
        ContestState state;
        test::ScriptedRandom random;
        InitScoreTables(state);
        Turns turns(state, random);
        state.Scores[2] = 50; // left over from an earlier contest
        state.ContestOver = True;

        turns.newContest();
        QCOMPARE(state.ContestOver, False);
        QCOMPARE(state.Scores[2], std::int16_t(0));
        turns.seat(3);
        state.PlayerNames = {"", "Anna", "", "Cilla"};
        turns.startRound();
        QCOMPARE(turns.CurrentPlayer, std::int16_t(1));

        QVERIFY(!turns.mayThrow(2)); // out of turn
        QCOMPARE(throwFaces(turns, random, 1, {1, 3, 1, 6, 4, 2}), Turns::Next::NextPlayer);
        QCOMPARE(state.OnesCount, std::int16_t(2));
        QCOMPARE(state.SixesCount, std::int16_t(1));
        QCOMPARE(turns.faces(), (std::array<std::int16_t, 6>{1, 3, 1, 6, 4, 2}));
        QCOMPARE(state.Scores[1], std::int16_t(60));
        QCOMPARE(turns.CurrentPlayer, std::int16_t(2));
        QVERIFY(!turns.mayThrow(1)); // who has thrown waits for the next round
        QCOMPARE(throwFaces(turns, random, 2, {2, 3, 4, 5, 2, 3}), Turns::Next::NextPlayer);
        QCOMPARE(state.Scores[2], std::int16_t(0));
        QCOMPARE(throwFaces(turns, random, 3, {6, 6, 6, 1, 5, 5}), Turns::Next::NextRound);
        QCOMPARE(state.Scores[3], std::int16_t(310));
        QCOMPARE(state.HasThrown[3], True);

        QStringList lines;
        for (const Standing& at : turns.standings())
            lines << standingsLine(int(lines.size()) + 1, at.name, at.total);
        QCOMPARE(lines, (QStringList{QStringLiteral("1.  Cilla   310 poäng"),
                                     QStringLiteral("2.  Anna   60 poäng"),
                                     QStringLiteral("3.     0 poäng")}));
        QCOMPARE(state.RankNames, (QStringList{"Anna", "", "Cilla"}));

        turns.startRound();
        QCOMPARE(turns.CurrentPlayer, std::int16_t(1));
        QCOMPARE(state.HasThrown[3], False);
        QCOMPARE(throwFaces(turns, random, 1, {2, 2, 2, 2, 2, 6}), Turns::Next::NextPlayer);
        QCOMPARE(state.Scores[1], std::int16_t(70));

        // A running throw takes no other throw, not even from the player whose turn it is.
        turns.beginThrow();
        QVERIFY(!turns.mayThrow(2));
        turns.ThrowRunning = False;

        // Six ones lift player 2 past 2998: the contest is over, player 3 does not throw.
        random.pushFaces({1, 1, 1, 1, 1, 1});
        turns.beginThrow();
        turns.clearCounts();
        for (int i = 1; i <= 6; ++i)
            QVERIFY(turns.countDie(tagOf(turns.rollDie(i))));
        const std::optional<Turns::Score> score = turns.scoreThrow(2);
        QVERIFY(score);
        QCOMPARE(score->points, std::int16_t(3000));
        QCOMPARE(score->total, std::int16_t(3000));
        QVERIFY(score->endsContest);
        turns.closeContest();
        QCOMPARE(turns.endThrow(2), Turns::Next::ContestOver);
        QCOMPARE(state.ContestOver, True);
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(state.Scores[i], std::int16_t(0));
        QCOMPARE(random.remaining(), std::size_t(0));

        // A throw after the end is counted but scores nothing.
        QCOMPARE(throwFaces(turns, random, 2, {6, 6, 6, 6, 6, 6}), Turns::Next::ContestOver);
        QCOMPARE(state.SixesCount, std::int16_t(6));
        QVERIFY(!turns.scoreThrow(2));
        QCOMPARE(state.Scores[2], std::int16_t(0));
    }

    void aSevenIsDrawnAgain()
    {
        ContestState state;
        test::ScriptedRandom random;
        InitScoreTables(state);
        Turns turns(state, random);
        turns.seat(2);
        turns.startRound();
        random.pushValue(0.99); // 6.94 rounds to 7: not a face
        QCOMPARE(throwFaces(turns, random, 1, {1, 2, 2, 2, 2, 2}), Turns::Next::NextPlayer);
        QCOMPARE(state.Scores[1], std::int16_t(10));
        QCOMPARE(random.remaining(), std::size_t(0));
    }
};

QTEST_GUILESS_MAIN(TurnsTest)
#include "test_turns.moc"
