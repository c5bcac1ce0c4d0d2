// The end of a contest with the tune: what stays on screen while it plays, how the timer
// watches it, and the states a player goes through.

#include "tests/support/arena_fixture.h"
#include "tests/support/widget_test_main.h"
#include "tests/support/fake_player.h"
#include "contest/tune_playback.h"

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

        // While the tune plays, look at the window a few times and let the tune run on.
        struct Look
        {
            bool finale, standings, beginner, föregåendeShown, resultat;
            QString first;
        };
        std::vector<Look> looks;
        QTimer clock;
        clock.setInterval(20);
        QObject::connect(&clock, &QTimer::timeout, [&] {
            if (players.made.empty())
                return;
            looks.push_back({f.c().Finale->isVisible(), f.c().ShowResult[1]->isVisible(),
                             f.c().Beginner->isVisible(), föregående(f)->isVisible(),
                             f.c().Resultat->isVisible(), f.c().ShowResult[1]->text()});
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

    void aFailedStartSkipsTheWait_data()
    {
        QTest::addColumn<bool>("canCreate");
        QTest::addColumn<bool>("renderSucceeds");
        QTest::newRow("no player") << false << true;
        QTest::newRow("unplayable file") << true << false;
    }

    void aFailedStartSkipsTheWait()
    {
        QFETCH(bool, canCreate);
        QFETCH(bool, renderSucceeds);
        FakePlayers players;
        players.canCreate = canCreate;
        players.renderSucceeds = renderSucceeds;
        ArenaFixture f(players.factory());
        f.startContest({QStringLiteral("A")});
        f.throwFaces({1, 1, 1, 1, 1, 1});
        QCOMPARE(f.state().TuneFailed, True);
        QVERIFY(!f.state().TuneControl && !f.state().TunePosition && !f.state().TuneAudio);
        QVERIFY(!f.c().PlayTimer->isActive());
        QVERIFY(f.c().Beginner->isVisible());
        QVERIFY(!f.c().ShowResult[1]->isVisible());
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

    void stopAndReleaseWithoutAPlayerDoNothing()
    {
        ContestState state;
        QTimer timer;
        timer.start(200);
        StopTune(state, timer);
        QVERIFY(timer.isActive());
        ReleaseTune(state);
        QVERIFY(!state.TuneControl && !state.TunePosition && !state.TuneAudio);
    }

    void aFailedStartLeavesTunePlayingAlone()
    {
        ContestState state;
        QTimer timer;
        FakePlayers players;
        state.TunePlaying = True; // a tune that was still being watched
        players.renderSucceeds = false;
        PlayTune(state, timer, players.factory());
        QCOMPARE(state.TuneFailed, True);
        QCOMPARE(state.TunePlaying, True);
        QVERIFY(!timer.isActive());
    }
};

VORLEN_WIDGET_TEST_MAIN(FinaleTest)

#include "test_finale.moc"
