// SPDX-License-Identifier: GPL-3.0-or-later
// Whole contests on the real game window, offscreen, with scripted dice and names.

#include "tests/support/arena_fixture.h"
#include "tests/support/widget_test_main.h"

#include "contest/rules.h"
#include "tests/support/fake_player.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>

using namespace vorlen;
using test::ArenaFixture;
using test::FakePlayers;

#ifndef Q_MOC_RUN
// moc cannot read the label's Swedish name.
static Label* föregående(ArenaFixture& f)
{
    return f.c().Tillägg;
}
#endif

Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(std::vector<std::vector<int>>)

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

    // A shown line: `prefix` characters of fixed text, the name between first-strong isolate and
    // pop isolate (whole, or cut short with "…"), then `rest`. Laid out as Qt lays out the
    // control's text, it reads left to right in logical order, and it fits the control.
    static void checkIsolated(const QString& shown, int prefix, const QString& name,
                              const QString& rest, const QWidget& control)
    {
        QCOMPARE(shown.at(prefix), QChar(0x2068));
        QVERIFY(shown.endsWith(QChar(0x2069) + rest));
        const QString inside = shown.mid(prefix + 1, shown.size() - prefix - 2 - rest.size());
        if (inside != name) {
            QVERIFY2(inside.endsWith(QChar(0x2026)), qPrintable(inside));
            QVERIFY(name.startsWith(inside.chopped(1)));
        }
        QVERIFY(!shown.isRightToLeft()); // the paragraph runs left to right, whatever the name

        QTextLayout layout(shown, control.font());
        QTextOption option;
        option.setTextDirection(Qt::LayoutDirectionAuto);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine textLine = layout.createLine();
        layout.endLayout();
        QVERIFY(textLine.naturalTextWidth() < control.contentsRect().width());
        // Every fixed character stands left of the next, the name's run between them.
        QList<int> fixed;
        for (int i = 0; i < prefix; ++i)
            fixed << i;
        fixed << prefix; // the isolate as one piece
        for (int i = shown.size() - rest.size(); i < shown.size(); ++i)
            fixed << i;
        qreal previous = -1;
        for (int i : fixed) {
            const qreal x = textLine.cursorToX(i);
            QVERIFY2(x > previous || (x == previous && shown.at(i).isSpace()),
                     qPrintable(QStringLiteral("character %1 of %2").arg(i).arg(shown)));
            previous = x;
        }
        QVERIFY(textLine.cursorToX(shown.size() - rest.size()) >= textLine.cursorToX(prefix));
    }

    // The lowest row of ink of the last word of a control's caption, within `area`: the
    // line's baseline, or the foot of a descender, and so where the line stands and whether it
    // is cut off at the bottom.
    static int lastWordFoot(QWidget& control, const QString& word, QRect area,
                            QPalette::ColorRole face, QPalette::ColorRole text)
    {
        const QImage image = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor faceColor = control.palette().color(face);
        const QColor textColor = control.palette().color(text);
        const auto distance = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
        };
        const auto ink = [&](int x, int y) {
            const QColor pixel = image.pixelColor(x, y);
            return distance(pixel, textColor) < distance(pixel, faceColor);
        };
        area &= image.rect();
        int right = -1;
        for (int x = area.left(); x <= area.right(); ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                if (ink(x, y))
                    right = x;
        const int left = right - QFontMetrics(control.font()).horizontalAdvance(word) + 1;
        int foot = -1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = std::max(left, area.left()); x <= right; ++x)
                if (ink(x, y))
                    foot = y;
        return foot;
    }

    // A name line as drawn stands where the same line with a plain Latin name stands, drawn by
    // Qt's own label and button: whatever font a letter of the name, or the marks that isolate
    // it, come from, the line keeps its own font's height and baseline and is not cut off.
    static void checkDrawnOnItsBaseline(PushButton& button, Label& line)
    {
        PushButton plainButton(nullptr);
        plainButton.setFont(button.font());
        plainButton.setPalette(button.palette());
        plainButton.resize(button.size());
        plainButton.setCaption(QStringLiteral("Åsa kastar"));
        QStyleOptionButton option;
        option.initFrom(&button);
        const QRect contents =
            button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
        const auto buttonFoot = [&](QWidget& control) {
            return lastWordFoot(control, QStringLiteral("kastar"), contents, QPalette::Button,
                                QPalette::ButtonText);
        };
        QCOMPARE(buttonFoot(button), buttonFoot(plainButton));

        Label plainLine(nullptr, false);
        plainLine.setFont(line.font());
        plainLine.setPalette(line.palette());
        plainLine.setAutoFillBackground(true);
        plainLine.setFrameStyle(line.frameStyle());
        plainLine.setLineWidth(line.lineWidth());
        plainLine.resize(line.size());
        plainLine.setCaption(QStringLiteral("1.  Åsa   50 poäng"));
        const auto lineFoot = [&](QWidget& control) {
            return lastWordFoot(control, QStringLiteral("poäng"), line.contentsRect(),
                                QPalette::Window, QPalette::WindowText);
        };
        QCOMPARE(lineFoot(line), lineFoot(plainLine));
    }

    static QStringList standings(ArenaFixture& f)
    {
        QStringList lines;
        for (int i = 1; i <= 6; ++i)
            if (f.c().ShowResult[i]->isVisible())
                lines << f.c().ShowResult[i]->caption();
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
            QCOMPARE(f.dialogs.seen[i].prompt,
                     QStringLiteral("Vad heter spelare nr %1").arg(i + 1));
            QCOMPARE(f.dialogs.seen[i].initialText, QString());
            QCOMPARE(f.dialogs.seen[i].okText, QStringLiteral("OK"));
            QCOMPARE(f.dialogs.seen[i].cancelText, QStringLiteral("Avbryt"));
        }
        // Each player is asked in a window of their own: a screen reader tells a window and a
        // field it was not in last, and on a busy desktop said nothing of the next name when
        // one dialog was shown again for it.
        QVERIFY(f.dialogs.seen[0].dialog != f.dialogs.seen[1].dialog);
        QVERIFY(f.dialogs.seen[1].dialog != f.dialogs.seen[2].dialog);
        QVERIFY(f.dialogs.seen[0].dialog != f.dialogs.seen[2].dialog);
        QCOMPARE(f.state().PlayerCount, std::int16_t(3));
        QCOMPARE(f.c().Player[1]->caption(), QStringLiteral("Anna kastar"));
        QCOMPARE(f.c().Player[2]->caption(), QStringLiteral(" kastar")); // Cancel: empty name
        QCOMPARE(f.c().Player[3]->caption(), QStringLiteral("Cilla kastar"));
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
        f.startContest(
            {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
        f.throwFaces({1, 2, 2, 2, 2, 2});
        f.throwFaces({1, 1, 1, 1, 1, 1});

        QCOMPARE(f.state().TuneFailed, True);
        QCOMPARE(f.state().ContestOver, True);
        QCOMPARE(f.state().TunePath, f.dir.path() + QStringLiteral("/Congratulation.mid"));
        // The final standings were drawn with the winning throw before the end cleared them.
        QCOMPARE(f.c().ShowResult[1]->caption(), QStringLiteral("1.  B   3000 poäng"));
        QCOMPARE(f.c().ShowResult[2]->caption(), QStringLiteral("2.  A   10 poäng"));
        QCOMPARE(f.c().ShowResult[4]->caption(), QStringLiteral("4.  D   0 poäng"));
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

        // The winner's button is hidden but was the one on top: an assistive tool that presses
        // it now throws nothing. (Its press is animated: the click lands once it comes up.)
        f.random.pushFaces({6, 6, 6, 6, 6, 6});
        QCOMPARE(f.procedures().turns().CurrentPlayer, std::int16_t(2));
        QAccessible::queryAccessibleInterface(f.c().Player[2])
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(f.c().Player[2]->isDown());
        QTRY_VERIFY(!f.c().Player[2]->isDown());
        QCOMPARE(f.random.remaining(), std::size_t(6));
        while (f.random.remaining() > 0)
            f.random.next();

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

    void aClickDuringARunningThrowIsDropped()
    {
        ArenaFixture f;
        f.startContest({QStringLiteral("A"), QStringLiteral("B")});
        // The click arrives while the dice roll, when the throw lets window events run.
        QMetaObject::invokeMethod(
            &f.procedures(), [&] { f.clickAt(f.c().Player[1]); }, Qt::QueuedConnection);
        f.throwFaces({1, 2, 2, 2, 2, 2});
        QCOMPARE(f.state().Scores[1], std::int16_t(10));
        QCOMPARE(f.state().Scores[2], std::int16_t(0));
        QCOMPARE(f.playerOnTop(), 2);
        QCOMPARE(f.procedures().turns().CurrentPlayer, std::int16_t(2));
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

    void aButtonOutOfTurnDoesNothing_data()
    {
        QTest::addColumn<int>("player");
        QTest::addColumn<bool>("byAccessibility");
        // Player 1 has thrown: the button is covered by player 2's. Player 3's is hidden.
        QTest::newRow("covered, press action") << 1 << true;
        QTest::newRow("covered, Space sent to it") << 1 << false;
        QTest::newRow("hidden, press action") << 3 << true;
    }

    void aButtonOutOfTurnDoesNothing()
    {
        QFETCH(int, player);
        QFETCH(bool, byAccessibility);
        ArenaFixture f;
        f.startContest({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        f.throwFaces({1, 2, 2, 2, 2, 2});
        QCOMPARE(f.playerOnTop(), 2);
        QCOMPARE(f.window().focusWidget(), static_cast<QWidget*>(f.c().Player[2]));
        QCOMPARE(f.c().Player[1]->focusPolicy(), Qt::NoFocus); // out of the keyboard order
        QVERIFY(!f.c().Player[1]->isEnabled());
        QCOMPARE(f.c().Player[2]->focusPolicy(), Qt::StrongFocus);

        f.random.pushFaces({1, 1, 2, 2, 2, 2});
        PushButton* out = f.c().Player[player];
        if (byAccessibility) {
            // A covered button offers no press action; an assistive tool that presses anyway
            // must not throw either.
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(out);
            QVERIFY(button && button->actionInterface());
            QVERIFY(!button->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()));
            QVERIFY(button->state().disabled);
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            QTest::keyClick(out, Qt::Key_Space);
        }
        QCoreApplication::processEvents();

        QCOMPARE(f.random.remaining(), std::size_t(6)); // no die was thrown
        QCOMPARE(f.state().Scores[1], std::int16_t(10));
        QCOMPARE(f.state().Scores[player], std::int16_t(player == 1 ? 10 : 0));
        QCOMPARE(f.procedures().turns().CurrentPlayer, std::int16_t(2));
        QCOMPARE(f.playerOnTop(), 2);
        QCOMPARE(f.window().focusWidget(), static_cast<QWidget*>(f.c().Player[2]));

        // The player whose turn it is still throws, with the dice the press did not use.
        f.clickAt(f.c().Player[2]);
        QCOMPARE(f.state().Scores[2], std::int16_t(50));
        QCOMPARE(f.playerOnTop(), 3);
    }

    // Two players on the keyboard alone: after the count is chosen, nothing but Space. The turn
    // alternates, the finale's Spaces do nothing, and "Starta ny tävling" has the focus after it.
    void aKeyboardContestWithSpaceAlone()
    {
        FakePlayers players;
        players.duration = 1.0;
        ArenaFixture f(players.factory());
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        QWindow* keyboard = f.window().windowHandle();
        const auto focus = [] { return QApplication::focusWidget(); };

        QCOMPARE(focus(), static_cast<QWidget*>(f.c().Beginner));
        QTest::keyClick(keyboard, Qt::Key_Space);
        QCOMPARE(focus(), static_cast<QWidget*>(f.c().Counter[1]));
        QTest::keyClick(keyboard, Qt::Key_Tab);
        QCOMPARE(focus(), static_cast<QWidget*>(f.c().Counter[2]));
        f.dialogs.queue({QStringLiteral("A"), QStringLiteral("B")});
        QTest::keyClick(keyboard, Qt::Key_Space);
        QCOMPARE(f.state().PlayerCount, std::int16_t(2));
        // The window takes the keyboard back once the last name dialog has gone (offscreen there
        // is no window manager to hand it back).
        f.window().activateWindow();
        QTRY_COMPARE(focus(), static_cast<QWidget*>(f.c().Player[1]));

        // Three rounds of Space, ten points a throw: whoever's total grows is who threw.
        for (int press = 0; press < 6; ++press) {
            const int thrower = press % 2 + 1;
            QCOMPARE(focus(), static_cast<QWidget*>(f.c().Player[thrower]));
            QCOMPARE(f.playerOnTop(), thrower);
            const PerPlayer<std::int16_t> before = f.state().Scores;
            f.random.pushFaces({1, 2, 2, 2, 2, 2});
            QTest::keyClick(keyboard, Qt::Key_Space);
            for (int p = 1; p <= 2; ++p)
                QCOMPARE(f.state().Scores[p] - before[p], p == thrower ? 10 : 0);
        }
        QCOMPARE(f.state().Scores[1], std::int16_t(30));
        QCOMPARE(f.state().Scores[2], std::int16_t(30));

        // Player 1 throws, then player 2's six ones win. While the tune plays, Space is pressed
        // again and again; it must reach nothing that acts.
        f.random.pushFaces({1, 2, 2, 2, 2, 2});
        QTest::keyClick(keyboard, Qt::Key_Space);
        int finaleSpaces = 0;
        QList<QWidget*> focusDuringTune;
        QTimer presser;
        presser.setInterval(10);
        QObject::connect(&presser, &QTimer::timeout, [&] {
            // Only while the tune plays: afterwards a Space would rightly start a new contest.
            if (players.made.empty() || !f.c().Finale->isVisible())
                return;
            focusDuringTune << focus();
            QTest::keyClick(keyboard, Qt::Key_Space);
            QTest::keyClick(keyboard, Qt::Key_Return);
            ++finaleSpaces;
            players.last().position += 0.1;
        });
        presser.start();
        f.random.pushFaces({1, 1, 1, 1, 1, 1});
        QTest::keyClick(keyboard, Qt::Key_Space); // returns when the tune has ended
        presser.stop();

        QVERIFY(finaleSpaces >= 5);
        for (QWidget* during : focusDuringTune)
            QCOMPARE(during, static_cast<QWidget*>(&f.window()));
        QCOMPARE(f.ends, 0);                            // nothing quit the game
        QCOMPARE(f.random.remaining(), std::size_t(0)); // and nothing threw
        QCOMPARE(f.c().ShowResult[1]->caption(), QStringLiteral("1.  B   3030 poäng"));
        QCOMPARE(focus(), static_cast<QWidget*>(f.c().Beginner));
        QVERIFY(f.c().Beginner->isVisible());
    }

    // A name is kept as typed, on one line and at most MaxNameLength long; it is shown isolated
    // from the text around it and shortened where it would not fit, so that no name can hide,
    // reverse or reorder the rank, the total, "poäng" or "kastar".
    void namesCannotBreakALine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        const QString longName(10000, QLatin1Char('W'));
        QTest::newRow("plain") << QStringLiteral("Åsa") << QStringLiteral("Åsa");
        QTest::newRow("ampersand")
            << QStringLiteral("Bo & Åsa &x") << QStringLiteral("Bo & Åsa &x");
        QTest::newRow("markup") << QStringLiteral("<b>fet</b><img>")
                                << QStringLiteral("<b>fet</b><img>");
        QTest::newRow("blanks kept") << QStringLiteral("  Eva  ") << QStringLiteral("  Eva  ");
        QTest::newRow("right-to-left override")
            << QStringLiteral("\u202EÅsa") << QStringLiteral(" Åsa");
        // Its own end of isolate would close the name's isolate early, and the override after
        // it would then run to the end of the line.
        QTest::newRow("closing isolate and override")
            << QStringLiteral("Bo\u2069\u202Eabc") << QStringLiteral("Bo  abc");
        QTest::newRow("every direction control")
            << QStringLiteral("A\u202AB\u202BC\u202CD\u202DE\u2066F\u2067G\u2068\u061CH")
            << QStringLiteral("A B C D E F G  H");
        QTest::newRow("direction marks kept")
            << QStringLiteral("Eva\u200F\u200E") << QStringLiteral("Eva\u200F\u200E");
        QTest::newRow("Arabic") << QStringLiteral("سارة") << QStringLiteral("سارة");
        QTest::newRow("Hebrew") << QStringLiteral("שרה") << QStringLiteral("שרה");
        QTest::newRow("pasted line break")
            << QStringLiteral("Anna\nKarin\r\n") << QStringLiteral("Anna Karin  ");
        QTest::newRow("control characters")
            << QStringLiteral("Bo\tX\u0007Y\u2028Z") << QStringLiteral("Bo X Y Z");
        QTest::newRow("10 000 characters") << longName << longName.left(MaxNameLength);
        QTest::newRow("emoji not split at the cap")
            << QStringLiteral("Örjan Ärlig Ekb🎲") << QStringLiteral("Örjan Ärlig Ekb");
    }

    void namesCannotBreakALine()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        ArenaFixture f;
        f.startContest({typed});
        QCOMPARE(f.state().PlayerNames[1], kept);

        PushButton* button = f.c().Player[1];
        QCOMPARE(button->caption(), kept + QStringLiteral(" kastar"));
        QCOMPARE(button->accessibleName(), kept + QStringLiteral(" kastar"));
        QVERIFY(button->shortcut().isEmpty()); // an '&' is shown, never a shortcut
        QString shown = button->text();
        shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
        checkIsolated(shown, 0, kept, QStringLiteral(" kastar"), *button);

        f.throwFaces({6, 6, 2, 2, 2, 2});
        Label* line = f.c().ShowResult[1];
        QCOMPARE(line->textFormat(), Qt::PlainText);
        QCOMPARE(line->caption(), QStringLiteral("1.  ") + kept + QStringLiteral("   50 poäng"));
        checkIsolated(line->text(), 4, kept, QStringLiteral("   50 poäng"), *line);
        checkDrawnOnItsBaseline(*button, *line);
    }

    // Whenever a screen reader listens, Qt's bridge to it holds each key a player types until
    // the screen reader has seen it, then hands a copy to the widget it was typed into, if that
    // widget is still there (a copy for a widget that has gone is never freed). The Enter that
    // closes a name dialog comes back that way after the dialog has closed: the name field is
    // still there to take it, and what reaches it late changes neither the contest nor the next
    // name, whose field opens empty.
    void aKeyHandedBackLateFindsTheNameField()
    {
        ArenaFixture f;
        QPointer<QLineEdit> field;
        QTimer look;
        look.setInterval(1);
        connect(&look, &QTimer::timeout, this, [&] {
            if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget()))
                field = dialog->findChild<QLineEdit*>();
        });
        look.start();
        f.startContest({QStringLiteral("Åsa")});
        look.stop();
        QCOMPARE(f.state().PlayerNames[1], QStringLiteral("Åsa"));
        QVERIFY2(field, "the name field went with its dialog");

        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return,
                                                         Qt::NoModifier, QStringLiteral("\r")));
        QCoreApplication::postEvent(
            field, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        QCoreApplication::processEvents();
        QCOMPARE(f.playerOnTop(), 1);
        QCOMPARE(f.state().Scores[1], std::int16_t(0));

        f.throwFaces({6, 6, 6, 6, 6, 6});
        QTRY_VERIFY(f.c().Beginner->isVisible());
        f.startContest({QStringLiteral("Bo")});
        QCOMPARE(f.dialogs.seen.back().initialText, QString());
        QCOMPARE(f.state().PlayerNames[1], QStringLiteral("Bo"));
        QVERIFY(field);
        // The first player's dialog again: contests leave no dialogs behind.
        QCOMPARE(f.dialogs.seen.back().dialog, f.dialogs.seen.front().dialog);
    }

    // A throw button is 89 pixels wide: a name of up to ten letters shows whole with " kastar",
    // in a smaller font where it must (never below 7 points); a longer one is shortened with
    // "…" at that size. The button keeps its size and place, and a screen reader the whole name.
    void namesShowWholeOnTheirThrowButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");
        QTest::newRow("short") << QStringLiteral("Bo") << true;
        QTest::newRow("Elisabeth") << QStringLiteral("Elisabeth") << true;
        QTest::newRow("Margareta") << QStringLiteral("Margareta") << true;
        QTest::newRow("Kristoffer") << QStringLiteral("Kristoffer") << true;
        QTest::newRow("Alexander") << QStringLiteral("Alexander") << true;
        QTest::newRow("Wilhelmina") << QStringLiteral("Wilhelmina") << true;
        QTest::newRow("sixteen letters") << QStringLiteral("Maximiliana Berg") << false;
    }

    void namesShowWholeOnTheirThrowButtons()
    {
        QFETCH(QString, name);
        QFETCH(bool, whole);
        ArenaFixture f;
        f.startContest({QStringLiteral("Bo"), name});
        PushButton* button = f.c().Player[2];
        QCOMPARE(button->geometry(), f.c().Player[1]->geometry());
        QCOMPARE(button->size(), QSize(89, 25));
        QCOMPARE(button->accessibleName(), name + QStringLiteral(" kastar"));

        const qreal size = button->font().pointSizeF();
        QVERIFY2(size >= MinNamePointSize, qPrintable(QString::number(size)));
        QCOMPARE(f.c().Player[1]->font().pointSizeF(), 8.25);

        QString shown = button->text();
        shown.remove(QChar(0x2068))
            .remove(QChar(0x2069))
            .replace(QStringLiteral("&&"), QStringLiteral("&"));
        QCOMPARE(shown == name + QStringLiteral(" kastar"), whole);
        if (!whole)
            QVERIFY(shown.endsWith(QStringLiteral("… kastar")));
        // What is drawn fits the area the style draws a button's caption in.
        QStyleOptionButton option;
        option.initFrom(button);
        const int room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        QVERIFY(QFontMetrics(button->font()).horizontalAdvance(shown) <= room);

        // The next contest starts afresh: a short name is back at the window's size.
        f.throwFaces({6, 6, 6, 6, 6, 6});
        QVERIFY(f.c().Beginner->isVisible());
        f.startContest({QStringLiteral("Bo"), QStringLiteral("Eva")});
        QCOMPARE(button->font().pointSizeF(), 8.25);
    }

    // What a screen reader finds after a throw: each die by its face, and the throw buttons by
    // their captions alone; who threw what, and the new total, are announced.
    void aScreenReaderHearsWhatAThrowGave()
    {
        ArenaFixture f;
        const auto said = [](QWidget* w, QAccessible::Text what) {
            return QAccessible::queryAccessibleInterface(w)->text(what);
        };
        f.startContest({QStringLiteral("Åsa"), QStringLiteral("Bo")});
        QCOMPARE(said(f.c().DicePresent[1], QAccessible::Name), QStringLiteral("Tärning 1"));
        QCOMPARE(said(f.c().Player[1], QAccessible::Name), QStringLiteral("Åsa kastar"));

        f.throwFaces({1, 1, 6, 3, 4, 2});
        const QStringList faces{QStringLiteral("etta"), QStringLiteral("etta"),
                                QStringLiteral("sexa"), QStringLiteral("trea"),
                                QStringLiteral("fyra"), QStringLiteral("tvåa")};
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(said(f.c().DicePresent[i], QAccessible::Name),
                     QStringLiteral("Tärning %1: ").arg(i) + faces[i - 1]);
        QCOMPARE(said(f.c().Player[2], QAccessible::Name), QStringLiteral("Bo kastar"));

        f.throwFaces({5, 5, 5, 5, 5, 5}); // the round ends; player 1 is next
        QCOMPARE(said(f.c().ShowResult[1], QAccessible::Name),
                 QStringLiteral("1.  Åsa   60 poäng"));
        for (int i = 1; i <= MaxPlayers; ++i)
            QCOMPARE(said(f.c().Player[i], QAccessible::Description), QString());
    }

    // Every throw's result is announced, once the focus is on the button of whoever throws next
    // (where the player has not put it elsewhere): a screen reader cuts short what it is saying
    // when the focus moves, so the result must come after. The end is announced with the last
    // throw, the winner and, with two or more players, the final standings.
    void whatIsAnnouncedAndWhen_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("focusOnQuit");
        QTest::addColumn<std::vector<std::vector<int>>>("throws");
        QTest::addColumn<QStringList>("announced");
        QTest::addColumn<QList<int>>("focusWhenTold"); // the player's button; 0: the quit button
        const std::vector<int> nothing{2, 3, 4, 5, 2, 3};
        const std::vector<int> sixOnes{1, 1, 1, 1, 1, 1};
        QTest::newRow("one player, every throw")
            << QStringList{QStringLiteral("Åsa")} << false
            << std::vector<std::vector<int>>{{1, 1, 6, 3, 4, 2}, nothing}
            << QStringList{QStringLiteral("Åsa fick 60 poäng: 1, 1, 6, 3, 4, 2. Totalt 60."),
                           QStringLiteral("Åsa fick 0 poäng: 2, 3, 4, 5, 2, 3. Totalt 60.")}
            << QList<int>{1, 1};
        QTest::newRow("two players, a round")
            << QStringList{QStringLiteral("Åsa"), QStringLiteral("Bo")} << false
            << std::vector<std::vector<int>>{{1, 1, 6, 3, 4, 2}, nothing}
            << QStringList{QStringLiteral("Åsa fick 60 poäng: 1, 1, 6, 3, 4, 2. Totalt 60."),
                           QStringLiteral("Bo fick 0 poäng: 2, 3, 4, 5, 2, 3. Totalt 0.")}
            << QList<int>{2, 1};
        QTest::newRow("two players, the focus kept on the quit button")
            << QStringList{QStringLiteral("Åsa"), QStringLiteral("Bo")} << true
            << std::vector<std::vector<int>>{{6, 2, 3, 4, 5, 2}}
            << QStringList{QStringLiteral("Åsa fick 10 poäng: 6, 2, 3, 4, 5, 2. Totalt 10.")}
            << QList<int>{0};
        QTest::newRow("one player wins")
            << QStringList{QStringLiteral("Åsa")} << false << std::vector<std::vector<int>>{sixOnes}
            << QStringList{QStringLiteral("Åsa fick 3000 poäng: 1, 1, 1, 1, 1, 1. Totalt 3000. "
                                          "Tävlingen klar ! Åsa vann med 3000 poäng.")}
            << QList<int>{-1};
        QTest::newRow("the second of two players wins")
            << QStringList{QStringLiteral("Åsa"), QStringLiteral("Bo")} << false
            << std::vector<std::vector<int>>{{6, 2, 3, 4, 5, 2}, sixOnes}
            << QStringList{QStringLiteral("Åsa fick 10 poäng: 6, 2, 3, 4, 5, 2. Totalt 10."),
                           QStringLiteral(
                               "Bo fick 3000 poäng: 1, 1, 1, 1, 1, 1. Totalt 3000. Tävlingen klar "
                               "! Bo vann med 3000 poäng. Resultatlista: 1.  Bo   3000 poäng. 2.  "
                               "Åsa   10 poäng.")}
            << QList<int>{2, -1};
    }

    void whatIsAnnouncedAndWhen()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, focusOnQuit);
        QFETCH(std::vector<std::vector<int>>, throws);
        QFETCH(QStringList, announced);
        QFETCH(QList<int>, focusWhenTold);
        ArenaFixture f;
        QStringList heard;
        QList<int> focus; // where the focus was as each message was told
        QObject::connect(f.window().announcer(), &Announcer::announced, [&](const QString& said) {
            heard << said;
            QWidget* at = f.window().focusWidget();
            int holder = at == f.c().Exiter ? 0 : -1;
            for (int i = 1; i <= MaxPlayers; ++i) {
                if (at == f.c().Player[i])
                    holder = i;
            }
            focus << holder;
        });
        if (names.size() == 1)
            f.startContest({names[0]});
        else
            f.startContest({names[0], names[1]});
        QTRY_VERIFY(f.c().Player[1]->isVisible());
        for (const std::vector<int>& faces : throws) {
            for (int face : faces)
                f.random.pushFaces({face});
            if (focusOnQuit) {
                // The player has put the focus on the quit button, and throws by other means.
                f.c().Exiter->setFocus();
                QAccessible::queryAccessibleInterface(f.c().Player[f.playerOnTop()])
                    ->actionInterface()
                    ->doAction(QAccessibleActionInterface::pressAction());
                QTRY_COMPARE(f.random.remaining(), std::size_t(0)); // a press is a click to come
            } else {
                f.clickAt(f.c().Player[1]);
            }
        }
        QCOMPARE(heard, announced);
        QCOMPARE(focus, focusWhenTold);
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
