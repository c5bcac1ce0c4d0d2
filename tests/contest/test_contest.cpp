// Whole contests on the real game window, offscreen, with scripted dice and names.

#include "tests/support/arena_fixture.h"
#include "tests/support/widget_test_main.h"

#include <QSignalSpy>

using namespace vorlen;
using test::ArenaFixture;

#ifndef Q_MOC_RUN
// moc cannot read the label's Swedish name.
static Label* föregående(ArenaFixture& f)
{
    return f.c().Tillägg;
}
#endif

Q_DECLARE_METATYPE(std::vector<int>)

class ContestTest : public QObject
{
    Q_OBJECT

private:
    static QList<int> litLamps(ArenaFixture& f)
    {
        QList<int> lit;
        for (int i = 1; i <= 6; ++i)
            if (f.c().GreenLamp[i]->isVisible())
                lit << i;
        return lit;
    }

    static QStringList standings(ArenaFixture& f)
    {
        QStringList lines;
        for (int i = 1; i <= 6; ++i)
            if (f.c().ShowResult[i]->isVisible())
                lines << f.c().ShowResult[i]->text();
        return lines;
    }

private slots:
    void newContestOffersTheCounts()
    {
        ArenaFixture f;
        f.clickAt(f.c().Beginner);
        QVERIFY(!f.c().Beginner->isVisible());
        QVERIFY(f.c().Spelarantal->isVisible());
        for (int i = 1; i <= 6; ++i) {
            QVERIFY(f.c().Counter[i]->isVisible());
            QCOMPARE(f.c().Counter[i]->text(), QString::number(i));
        }
        QCOMPARE(f.state().ContestOver, False);
    }

    void threePlayersTakeTurnsAndSeeTheStandings()
    {
        ArenaFixture f;
        f.startContest({QStringLiteral("Anna"), std::nullopt, QStringLiteral("Cilla")});

        QCOMPARE(f.dialogs.seen.size(), std::size_t(3));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.dialogs.seen[i].title, QStringLiteral("Vorlen"));
            QCOMPARE(f.dialogs.seen[i].prompt, QStringLiteral("Vad heter spelare nr %1").arg(i + 1));
            QCOMPARE(f.dialogs.seen[i].initialText, QString());
            QCOMPARE(f.dialogs.seen[i].okText, QStringLiteral("OK"));
            QCOMPARE(f.dialogs.seen[i].cancelText, QStringLiteral("Avbryt"));
        }
        QCOMPARE(f.state().PlayerCount, std::int16_t(3));
        QCOMPARE(f.c().Player[1]->text(), QStringLiteral("Anna kastar"));
        QCOMPARE(f.c().Player[2]->text(), QStringLiteral(" kastar")); // Cancel: empty name
        QCOMPARE(f.c().Player[3]->text(), QStringLiteral("Cilla kastar"));
        QVERIFY(!f.c().Spelarantal->isVisible());
        QVERIFY(föregående(f)->isVisible());
        QVERIFY(f.c().Resultat->isVisible());
        QCOMPARE(f.c().Resultat->text(), QString());
        QCOMPARE(f.playerOnTop(), 1);

        f.throwFaces({1, 3, 1, 6, 4, 2});
        QCOMPARE(f.c().Resultat->text(), QStringLiteral("60"));
        QCOMPARE(litLamps(f), (QList<int>{1, 3, 4}));
        QVERIFY(f.c().InfoIt->isVisible());
        QCOMPARE(f.c().DicePresent[2]->picture().cacheKey(), f.c().Store[3]->picture().cacheKey());
        QCOMPARE(f.playerOnTop(), 2);
        QCOMPARE(standings(f), QStringList()); // nothing before the first complete round

        f.throwFaces({2, 3, 4, 5, 2, 3});
        QCOMPARE(f.c().Resultat->text(), QStringLiteral("0"));
        QCOMPARE(litLamps(f), QList<int>());
        QCOMPARE(f.playerOnTop(), 3);

        f.throwFaces({6, 6, 6, 1, 5, 5});
        QCOMPARE(standings(f), (QStringList{QStringLiteral("1.  Cilla   310 poäng"),
                                            QStringLiteral("2.  Anna   60 poäng"),
                                            QStringLiteral("3.     0 poäng")}));
        // The next round has begun: player 1 on top, nothing beside "Föregående".
        QCOMPARE(f.playerOnTop(), 1);
        QVERIFY(!f.c().Player[2]->isVisible());
        QCOMPARE(f.c().Resultat->text(), QString());
        QCOMPARE(f.state().Scores[3], std::int16_t(310));

        f.throwFaces({2, 2, 2, 2, 2, 6});
        QCOMPARE(f.c().Resultat->text(), QStringLiteral("70"));
        QCOMPARE(standings(f).first(), QStringLiteral("1.  Cilla   310 poäng")); // until round end
    }

    void onePlayerGetsStandingsAfterEveryThrow()
    {
        ArenaFixture f;
        f.startContest({QStringLiteral("Solo")});
        f.throwFaces({1, 2, 2, 2, 2, 2});
        QCOMPARE(standings(f), QStringList{QStringLiteral("1.  Solo   10 poäng")});
        QCOMPARE(f.playerOnTop(), 1);
        f.throwFaces({1, 1, 2, 2, 2, 2});
        QCOMPARE(standings(f), QStringList{QStringLiteral("1.  Solo   60 poäng")});
    }

    void contestEndsOnPlayerTwoOfFourWithoutTune()
    {
        ArenaFixture f; // no player can be made: the tune fails to start
        f.startContest({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                        QStringLiteral("D")});
        f.throwFaces({1, 2, 2, 2, 2, 2});
        f.throwFaces({1, 1, 1, 1, 1, 1});

        QCOMPARE(f.state().TuneFailed, True);
        QCOMPARE(f.state().ContestOver, True);
        QCOMPARE(f.state().TunePath, f.dir.path() + QStringLiteral("/Congratulation.mid"));
        // The final standings were drawn with the winning throw before the end cleared them.
        QCOMPARE(f.c().ShowResult[1]->text(), QStringLiteral("1.  B   3000 poäng"));
        QCOMPARE(f.c().ShowResult[2]->text(), QStringLiteral("2.  A   10 poäng"));
        QCOMPARE(f.c().ShowResult[4]->text(), QStringLiteral("4.  D   0 poäng"));
        for (int i = 1; i <= 6; ++i) {
            QVERIFY(!f.c().Player[i]->isVisible());
            QVERIFY(!f.c().Counter[i]->isVisible());
            QVERIFY(!f.c().ShowResult[i]->isVisible());
            QCOMPARE(f.state().Scores[i], std::int16_t(0));
            QVERIFY(f.c().DicePresent[i]->isVisible());
        }
        QCOMPARE(litLamps(f), (QList<int>{1, 2, 3, 4, 5, 6}));
        QVERIFY(f.c().InfoIt->isVisible());
        QVERIFY(!f.c().Finale->isVisible());
        QVERIFY(!föregående(f)->isVisible());
        QVERIFY(!f.c().Resultat->isVisible());
        QCOMPARE(f.c().Resultat->text(), QString());
        QVERIFY(!f.c().Spelarantal->isVisible());
        QVERIFY(f.c().Beginner->isVisible());
        QCOMPARE(f.random.remaining(), std::size_t(0)); // players 3 and 4 did not throw

        // A new, smaller contest: old names above the count stay but are not shown.
        f.startContest({QStringLiteral("E"), QStringLiteral("F")});
        QCOMPARE(f.state().ContestOver, False);
        QCOMPARE(f.state().PlayerNames[3], QStringLiteral("C"));
        QCOMPARE(f.playerOnTop(), 1);
        f.throwFaces({6, 2, 2, 2, 2, 2});
        QCOMPARE(f.state().Scores[1], std::int16_t(10));
    }

    void theEndNeedsATotalAbove2998_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<std::vector<int>>("faces");
        QTest::addColumn<bool>("ends");
        QTest::newRow("2990 + 10") << 2990 << std::vector{1, 2, 2, 2, 2, 2} << true;
        QTest::newRow("2980 + 10") << 2980 << std::vector{1, 2, 2, 2, 2, 2} << false;
        QTest::newRow("0 + six sixes") << 0 << std::vector{6, 6, 6, 6, 6, 6} << true;
        QTest::newRow("2990 + 0") << 2990 << std::vector{2, 3, 4, 5, 2, 3} << false;
    }

    void theEndNeedsATotalAbove2998()
    {
        QFETCH(int, before);
        QFETCH(std::vector<int>, faces);
        QFETCH(bool, ends);
        ArenaFixture f;
        f.startContest({QStringLiteral("A"), QStringLiteral("B")});
        f.state().Scores[1] = static_cast<std::int16_t>(before);
        for (int face : faces)
            f.random.pushFaces({face});
        f.clickAt(f.c().Player[1]);
        QCOMPARE(f.state().ContestOver, ends ? True : False);
        QCOMPARE(f.c().Beginner->isVisible(), ends);
        QCOMPARE(f.playerOnTop(), ends ? 0 : 2);
    }

    void aThrowAfterTheEndScoresNothing()
    {
        ArenaFixture f;
        f.startContest({QStringLiteral("A")});
        f.throwFaces({1, 1, 1, 1, 1, 1});
        QCOMPARE(f.state().ContestOver, True);
        f.random.pushFaces({6, 6, 6, 6, 6, 6});
        f.procedures().ThrowDice(1);
        QCOMPARE(f.state().SixesCount, std::int16_t(6));
        QCOMPARE(litLamps(f).size(), 6);
        QCOMPARE(f.state().Scores[1], std::int16_t(0));
        QCOMPARE(f.c().Resultat->text(), QString());
    }

    void aSevenIsDrawnAgain()
    {
        ArenaFixture f;
        f.startContest({QStringLiteral("A"), QStringLiteral("B")});
        f.random.pushValue(0.99); // 6.94 rounds to 7: not a face
        f.random.pushFaces({1, 2, 2, 2, 2, 2});
        f.clickAt(f.c().Player[1]);
        QCOMPARE(f.state().Scores[1], std::int16_t(10));
        QCOMPARE(f.random.remaining(), std::size_t(0));
    }

    void aClickDuringARunningThrowIsDropped()
    {
        ArenaFixture f;
        f.startContest({QStringLiteral("A"), QStringLiteral("B")});
        // The click arrives while the dice roll, when the throw lets window events run.
        QMetaObject::invokeMethod(&f.procedures(), [&] { f.clickAt(f.c().Player[1]); },
                                  Qt::QueuedConnection);
        f.throwFaces({1, 2, 2, 2, 2, 2});
        QCOMPARE(f.state().Scores[1], std::int16_t(10));
        QCOMPARE(f.state().Scores[2], std::int16_t(0));
        QCOMPARE(f.playerOnTop(), 2);
        QCOMPARE(f.procedures().CurrentPlayer, std::int16_t(2));
    }

    void twoQuickClicksThrowForTwoPlayers()
    {
        ArenaFixture f;
        f.startContest({QStringLiteral("A"), QStringLiteral("B")});
        f.random.pushFaces({1, 2, 2, 2, 2, 2, 6, 2, 2, 2, 2, 2});
        f.clickAt(f.c().Player[1]);
        f.clickAt(f.c().Player[1]);
        QCOMPARE(f.state().Scores[1], std::int16_t(10));
        QCOMPARE(f.state().Scores[2], std::int16_t(10));
        QCOMPARE(f.playerOnTop(), 1); // the round is complete, a new one has begun
    }

    void aCoveredButtonPressedFromTheKeyboardThrowsForItsPlayer()
    {
        ArenaFixture f;
        f.startContest({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        f.throwFaces({1, 2, 2, 2, 2, 2});
        QCOMPARE(f.playerOnTop(), 2);

        f.random.pushFaces({1, 1, 2, 2, 2, 2});
        f.c().Player[1]->setFocus();
        QTest::keyClick(f.c().Player[1], Qt::Key_Space);
        QCOMPARE(f.state().Scores[1], std::int16_t(60));
        QCOMPARE(f.procedures().CurrentPlayer, std::int16_t(2));
        QCOMPARE(f.playerOnTop(), 2);

        f.random.pushFaces({6, 2, 2, 2, 2, 2});
        f.c().Player[2]->setFocus();
        QTest::keyClick(f.c().Player[2], Qt::Key_Return);
        QCOMPARE(f.state().Scores[2], std::int16_t(10));
        QCOMPARE(f.playerOnTop(), 3);
    }

    void aWholeContestFromTheKeyboard()
    {
        ArenaFixture f;
        QApplication::setActiveWindow(&f.window());
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        const auto press = [&](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.c().Beginner));
        press(Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.c().Counter[1]));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.c().Counter[2]));
        f.dialogs.queue({QStringLiteral("A"), QStringLiteral("B")});
        press(Qt::Key_Return);
        QCOMPARE(f.state().PlayerCount, std::int16_t(2));

        // The window takes the keyboard back once the last name dialog has gone (offscreen there
        // is no window manager to hand it back).
        f.window().activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.c().Player[1]));
        f.random.pushFaces({1, 2, 2, 2, 2, 2});
        press(Qt::Key_Space);
        press(Qt::Key_Tab); // from the covered button to the one on top
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.c().Player[2]));
        f.random.pushFaces({1, 1, 1, 1, 1, 1});
        press(Qt::Key_Space);

        QCOMPARE(f.state().ContestOver, True);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.c().Beginner));
        QCOMPARE(f.ends, 0); // nothing landed on "Avluta programmet" on the way
    }

    void namesAreShownExactlyAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ampersand") << QStringLiteral("Bo & Åsa &x");
        QTest::newRow("markup") << QStringLiteral("<b>fet</b> <img src=\"/etc/passwd\">");
        QTest::newRow("emoji and Swedish") << QStringLiteral("Örjan 🎲 Ärlig");
        QTest::newRow("very long") << QString(300, QLatin1Char('W'));
        QTest::newRow("blanks kept") << QStringLiteral("  Eva  ");
    }

    void namesAreShownExactlyAsTyped()
    {
        QFETCH(QString, name);
        ArenaFixture f;
        f.startContest({name});
        QCOMPARE(f.state().PlayerNames[1], name);
        QCOMPARE(f.c().Player[1]->caption(), name + QStringLiteral(" kastar"));
        // '&' is doubled so that the button shows it instead of making a shortcut.
        QString shown = f.c().Player[1]->text();
        QCOMPARE(shown.replace(QStringLiteral("&&"), QStringLiteral("&")), name + QStringLiteral(" kastar"));
        QVERIFY(f.c().Player[1]->shortcut().isEmpty());
        f.throwFaces({2, 2, 2, 2, 2, 2});
        QCOMPARE(f.c().ShowResult[1]->text(), QStringLiteral("1.  ") + name + QStringLiteral("   0 poäng"));
        QCOMPARE(f.c().ShowResult[1]->textFormat(), Qt::PlainText);
    }

    void quitDuringATurnEndsAtOnce()
    {
        ArenaFixture f;
        f.startContest({QStringLiteral("A"), QStringLiteral("B")});
        f.clickAt(f.c().Exiter);
        QCOMPARE(f.ends, 1);
        QCOMPARE(f.random.remaining(), std::size_t(0));
    }
};

VORLEN_WIDGET_TEST_MAIN(ContestTest)

#include "test_contest.moc"
