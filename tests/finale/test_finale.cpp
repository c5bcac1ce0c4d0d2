// SPDX-License-Identifier: GPL-3.0-or-later
// The end of a contest with the tune: what stays on screen while it plays, how the timer
// watches it, and the states a player goes through.

#include "contest/tune_playback.h"
#include "tests/support/arena_fixture.h"
#include "tests/support/fake_player.h"
#include "tests/support/widget_test_main.h"

#include <QElapsedTimer>
#include <QScreen>

#include <cmath>
#include <limits>

using namespace vorlen;
using test::ArenaFixture;
using test::FakePlayers;

#ifndef Q_MOC_RUN
static Label* föregående(ArenaFixture& f)
{
    return f.c().Tillägg;
}
#endif

class FinaleTest : public QObject
{
    Q_OBJECT

private slots:
    void standingsStayUntilTheTuneEnds()
    {
        FakePlayers players;
        players.duration = 0.6;
        ArenaFixture f(players.factory());
        f.startContest({QStringLiteral("A"), QStringLiteral("B")});
        f.throwFaces({2, 2, 2, 2, 2, 2});

        // While the tune plays, look at the window a few times and let the tune run on. Once
        // it has reached its end the game may close the finale at any moment, and a look then
        // would see the window after the tune.
        struct Look
        {
            bool finale, standings, beginner, föregåendeShown, resultat;
            QString first;
        };
        std::vector<Look> looks;
        QTimer clock;
        clock.setInterval(20);
        QObject::connect(&clock, &QTimer::timeout, [&] {
            if (players.made.empty() || players.last().position >= players.last().duration)
                return;
            looks.push_back({f.c().Finale->isVisible(), f.c().ShowResult[1]->isVisible(),
                             f.c().Beginner->isVisible(), föregående(f)->isVisible(),
                             f.c().Resultat->isVisible(), f.c().ShowResult[1]->caption()});
            players.last().position += 0.05;
        });
        clock.start();
        f.throwFaces({6, 6, 6, 6, 6, 6}); // returns when the tune has ended
        clock.stop();

        QVERIFY(looks.size() >= 10); // the tune lasted 12 looks or so
        for (const Look& look : looks) {
            QVERIFY(look.finale);
            QVERIFY(look.standings);
            QVERIFY(!look.beginner);
            QVERIFY(look.föregåendeShown);
            QVERIFY(!look.resultat);
            QCOMPARE(look.first, QStringLiteral("1.  B   3000 poäng"));
        }
        QVERIFY(players.last().position >= players.last().duration);
        QCOMPARE(QString::fromStdString(players.last().rendered),
                 f.dir.path() + QStringLiteral("/Congratulation.mid"));
        QCOMPARE(f.state().TuneFailed, False);
        QVERIFY(f.c().Beginner->isVisible());
        QVERIFY(!f.c().Finale->isVisible());
        QVERIFY(!f.c().ShowResult[1]->isVisible());
        QVERIFY(!föregående(f)->isVisible());

        // The timer sees the end too, stops the player where it is, and rests.
        QTRY_COMPARE(f.state().TunePlaying, False);
        QCOMPARE(players.last().stops, 1);
        QVERIFY(!f.c().PlayTimer->isActive());
        QVERIFY(f.state().TunePosition); // the stopped player stays until the next tune
    }

    // The real player takes a moment to read its SoundFont before the first note: the result
    // is on the screen before that, not the last throw's picture.
    void theResultIsOnTheScreenBeforeTheTuneIsMade()
    {
        FakePlayers players;
        ArenaFixture f(players.factory());
        DiceArena& arena = f.window();
        QVERIFY(QTest::qWaitForWindowExposed(&arena));
        f.startContest({QStringLiteral("A")});
        QImage onScreen, drawnNow;
        players.whileMaking = [&] {
            onScreen = arena.screen()->grabWindow(arena.winId()).toImage();
            drawnNow = arena.grab().toImage();
        };
        players.duration = 0;
        f.throwFaces({6, 6, 6, 6, 6, 6});
        QVERIFY(!onScreen.isNull());
        QCOMPARE(onScreen.convertToFormat(QImage::Format_RGB32),
                 drawnNow.convertToFormat(QImage::Format_RGB32));
    }

    // Without a tune heard, the result stays as long as the tune would have played, then the
    // finale ends as usual; no player is made when the sound is off.
    void aFinaleWithoutATuneHoldsTheResult_data()
    {
        QTest::addColumn<bool>("canCreate");
        QTest::addColumn<bool>("renderSucceeds");
        QTest::addColumn<bool>("soundOn");
        QTest::newRow("no player") << false << true << true;
        QTest::newRow("unplayable file") << true << false << true;
        QTest::newRow("sound switched off") << true << true << false;
    }

    void aFinaleWithoutATuneHoldsTheResult()
    {
        QFETCH(bool, canCreate);
        QFETCH(bool, renderSucceeds);
        QFETCH(bool, soundOn);
        FakePlayers players;
        players.canCreate = canCreate;
        players.renderSucceeds = renderSucceeds;
        const double tuneSeconds = 0.4;
        ArenaFixture f(players.factory(), tuneSeconds);
        f.window().soundSwitch()->setChecked(soundOn);
        f.startContest({QStringLiteral("A")});

        int looks = 0;
        bool resultShownThroughout = true;
        QTimer clock;
        clock.setInterval(20);
        QObject::connect(&clock, &QTimer::timeout, [&] {
            if (!f.c().Finale->isVisible())
                return; // not yet at the end
            ++looks;
            resultShownThroughout =
                resultShownThroughout && f.c().ShowResult[1]->isVisible() &&
                f.c().ShowResult[1]->caption() == QStringLiteral("1.  A   3000 poäng") &&
                !f.c().Beginner->isVisible();
        });
        clock.start();
        QElapsedTimer held;
        held.start();
        f.throwFaces({1, 1, 1, 1, 1, 1}); // returns when the finale is over
        const qint64 elapsed = held.elapsed();
        clock.stop();

        QVERIFY2(elapsed >= 400, qPrintable(QString::number(elapsed)));
        QVERIFY(looks >= 5);
        QVERIFY(resultShownThroughout);
        QVERIFY(f.c().Beginner->isVisible());
        QVERIFY(!f.c().Finale->isVisible());
        QVERIFY(!f.c().ShowResult[1]->isVisible());
        QVERIFY(!f.state().TuneControl && !f.state().TunePosition && !f.state().TuneAudio);
        QVERIFY(!f.c().PlayTimer->isActive());
        if (soundOn)
            QCOMPARE(f.state().TuneFailed, True);
        else
            QVERIFY(players.made.empty());
    }

    // A player whose position stops for good (its sound server gone) no longer keeps the
    // finale forever: once the tune's time is over and the position has stood still for a few
    // seconds, the finale ends, and the stuck player is stopped. One whose position creeps on
    // too slowly is ended by the clock's limit.
    void aFinaleWhosePositionStopsStillEnds_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("step");         // position gained on each look of a 20 ms timer
        QTest::addColumn<bool>("beforeTheLimit"); // seconds apart from the clock's limit
        QTest::newRow("stands still") << 0.2 << 0.0 << false;
        QTest::newRow("stands still, a longer tune") << 3.5 << 0.0 << true;
        QTest::newRow("creeps on") << 0.2 << 0.0005 << false;
    }

    void aFinaleWhosePositionStopsStillEnds()
    {
        QFETCH(double, duration);
        QFETCH(double, step);
        QFETCH(bool, beforeTheLimit);
        FakePlayers players;
        players.duration = duration;
        ArenaFixture f(players.factory());
        f.startContest({QStringLiteral("A")});
        QTimer creep;
        creep.setInterval(20);
        QObject::connect(&creep, &QTimer::timeout, [&] {
            if (!players.made.empty())
                players.last().position += step;
        });
        creep.start();
        QElapsedTimer held;
        held.start();
        f.throwFaces({6, 6, 6, 6, 6, 6});
        const qint64 elapsed = held.elapsed();
        creep.stop();
        QVERIFY(players.last().position < duration); // the tune never reached its end
        QVERIFY2(elapsed >= qint64(duration * 1000), qPrintable(QString::number(elapsed)));
        if (step > 0)
            QVERIFY2(elapsed >= finaleClockLimit(duration).count(),
                     qPrintable(QString::number(elapsed)));
        if (beforeTheLimit) // ended by the standing position, 3.9 s before the limit
            QVERIFY2(elapsed < finaleClockLimit(duration).count(),
                     qPrintable(QString::number(elapsed)));
        QVERIFY(f.c().Beginner->isVisible());
        QVERIFY(!f.c().Finale->isVisible());
        QCOMPARE(players.last().stops, 1);
        QCOMPARE(f.state().TunePlaying, False);
        QVERIFY(!f.c().PlayTimer->isActive());
    }

    // "Ljud" switched off while the tune plays silences it at once; the result stays until
    // the tune would have ended, not until the clock's limit.
    void switchingTheSoundOffSilencesTheTune()
    {
        FakePlayers players;
        players.duration = 0.5; // its position stays at 0: only the switch can end it early
        ArenaFixture f(players.factory());
        f.startContest({QStringLiteral("A")});
        int stopsRightAfter = -1;
        bool finaleShownAfter = false;
        QTimer::singleShot(100, [&] {
            f.window().soundSwitch()->trigger();
            stopsRightAfter = players.last().stops;
            finaleShownAfter = f.c().Finale->isVisible();
        });
        QElapsedTimer held;
        held.start();
        f.throwFaces({6, 6, 6, 6, 6, 6});
        const qint64 elapsed = held.elapsed();
        QCOMPARE(stopsRightAfter, 1);
        QVERIFY(finaleShownAfter);
        QVERIFY2(elapsed >= 500, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < finaleClockLimit(0.5).count(), qPrintable(QString::number(elapsed)));
        QCOMPARE(f.state().TunePlaying, False);
        QVERIFY(f.c().Beginner->isVisible());
    }

    // The sound switched off while the result is being drawn, before the tune is prepared:
    // no tune is made, and the result stays silently.
    void aSwitchMadeWhileTheResultIsDrawnHolds()
    {
        FakePlayers players;
        ArenaFixture f(players.factory());
        f.startContest({QStringLiteral("A")});
        QTimer look;
        look.setInterval(0);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (!f.c().Finale->isVisible())
                return;
            look.stop();
            f.window().soundSwitch()->setChecked(false);
        });
        look.start();
        f.throwFaces({6, 6, 6, 6, 6, 6});
        QVERIFY(!look.isActive());
        QVERIFY(players.made.empty());
        QVERIFY(f.c().Beginner->isVisible());
    }

    void clockLimit_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("the carried tune's length") << 27.5 << qint64(37375);
        QTest::newRow("nothing to play") << 0.0 << qint64(3000);
        QTest::newRow("below zero") << -4.0 << qint64(3000);
        QTest::newRow("not a number") << std::nan("") << qint64(3000);
        QTest::newRow("endless") << HUGE_VAL << qint64(std::numeric_limits<int>::max());
        QTest::newRow("beyond a timer") << 1e12 << qint64(std::numeric_limits<int>::max());
    }

    void clockLimit()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, limit);
        QCOMPARE(qint64(finaleClockLimit(seconds).count()), limit);
    }

    void theNextTuneGetsANewPlayerFromTheStart()
    {
        FakePlayers players;
        players.duration = 0.0; // over as soon as it starts
        ArenaFixture f(players.factory());
        f.startContest({QStringLiteral("A")});
        f.throwFaces({1, 1, 1, 1, 1, 1});
        QTRY_COMPARE(f.state().TunePlaying, False);
        f.startContest({QStringLiteral("A")});
        f.throwFaces({6, 6, 6, 6, 6, 6});
        QCOMPARE(players.made.size(), std::size_t(2));
        QVERIFY(players.made[0] != players.made[1]);
        QCOMPARE(f.state().TuneControl.get(), static_cast<MediaControl*>(players.made[1].get()));
        QCOMPARE(players.made[0].use_count(), 1L); // the first player was let go
    }

    void quittingDuringTheTuneReleasesThePlayer()
    {
        FakePlayers players;
        players.duration = 1000;
        ArenaFixture f(players.factory());
        f.startContest({QStringLiteral("A")});
        // Quit while the tune plays; in the real program the unload never returns.
        QTimer::singleShot(50, [&] {
            f.clickAt(f.c().Exiter);
            players.last().position = 1000; // let this test's wait end
        });
        f.throwFaces({1, 1, 1, 1, 1, 1});
        QCOMPARE(f.ends, 1);
        QCOMPARE(players.made[0].use_count(), 1L);
    }

    // ---- the timer and the player's states, without the window's flow ----

    void timerTick_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("stops");
        QTest::newRow("not playing") << false << 5.0 << 1.0 << false;
        QTest::newRow("before the end") << true << 0.5 << 1.0 << false;
        QTest::newRow("exactly at the end") << true << 1.0 << 1.0 << true;
        QTest::newRow("past the end") << true << 1.2 << 1.0 << true;
        QTest::newRow("position not a number") << true << std::nan("") << 1.0 << false;
        QTest::newRow("duration not a number") << true << 1.0 << std::nan("") << false;
    }

    void timerTick()
    {
        QFETCH(bool, playing);
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(bool, stops);
        ContestState state;
        QTimer timer;
        FakePlayers players;
        PlayTune(state, timer, players.factory());
        QCOMPARE(state.TunePlaying, True);
        QVERIFY(timer.isActive());
        state.TunePlaying = playing ? True : False;
        players.last().position = position;
        players.last().duration = duration;

        Playtimer_Timer(state, timer);

        QCOMPARE(players.last().stops, stops ? 1 : 0);
        QCOMPARE(state.TunePlaying, (playing && !stops) ? True : False);
        QCOMPARE(timer.isActive(), !stops);
        QVERIFY(state.TunePosition); // still answers after a stop
    }

    void stopAndReleaseWithoutAPlayerLeaveNothingToWatch()
    {
        ContestState state;
        QTimer timer;
        timer.start(200);
        StopTune(state, timer);
        QVERIFY(timer.isActive()); // no player: nothing to stop
        ReleaseTune(state, timer);
        QVERIFY(!timer.isActive());
        QVERIFY(!state.TuneControl && !state.TunePosition && !state.TuneAudio);
    }

    // Once the player is let go, by the unload or by a failed start while an earlier tune was
    // still being watched, the watch is over: a tick that still arrives reads no position.
    void aTickAfterReleaseDoesNothing_data()
    {
        QTest::addColumn<bool>("byAFailedStart");
        QTest::newRow("released") << false;
        QTest::newRow("a failed start released it") << true;
    }

    void aTickAfterReleaseDoesNothing()
    {
        QFETCH(bool, byAFailedStart);
        ContestState state;
        QTimer timer;
        FakePlayers players;
        PlayTune(state, timer, players.factory());
        QCOMPARE(state.TunePlaying, True);
        if (byAFailedStart) {
            players.renderSucceeds = false;
            PlayTune(state, timer, players.factory());
            QCOMPARE(state.TuneFailed, True);
        } else {
            ReleaseTune(state, timer);
        }
        QCOMPARE(state.TunePlaying, False);
        QVERIFY(!timer.isActive());
        QVERIFY(!state.TunePosition);

        Playtimer_Timer(state, timer);
        QCOMPARE(state.TunePlaying, False);
        QVERIFY(!timer.isActive());
        for (const auto& player : players.made)
            QCOMPARE(player->stops, 0);
    }
};

VORLEN_WIDGET_TEST_MAIN(FinaleTest)

#include "test_finale.moc"
