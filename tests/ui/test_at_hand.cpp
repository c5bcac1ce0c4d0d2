// SPDX-License-Identifier: GPL-3.0-or-later
// What a player has at hand while playing: the rules on F1, Ctrl+Q, and "Om Vorlen". None of
// them may change the contest; Ctrl+Q ends the game wherever the quit button would.

#include "app/command_line.h"
#include "tests/support/arena_fixture.h"
#include "tests/support/fake_player.h"
#include "tests/support/widget_test_main.h"

#include <QPushButton>
#include <QScreen>

#include <cstdlib>
#include <functional>

using namespace vorlen;
using test::ArenaFixture;
using test::FakePlayers;

namespace {

QWidget* activeWindow()
{
    return QApplication::activeWindow();
}

// A key as the player presses it, on the window that has the keyboard.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* active = activeWindow();
    QVERIFY(active);
    QTest::keyClick(active->windowHandle(), Qt::Key(key), modifiers);
}

// Starts a contest and gives the keyboard back to the game window, as a desktop does when the
// name dialog closes (with no window manager, nothing would).
void startContest(ArenaFixture& f, std::initializer_list<std::optional<QString>> names)
{
    f.startContest(names);
    f.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window()));
}

// Runs step on the event loop, however deep it is nested, once ready() holds; returns the
// timer that looks, which stops after the step. It looks on every pass of the loop: a throw's
// dice let pending events run once before each die, and scripted dice fall at once.
std::unique_ptr<QTimer> once(std::function<bool()> ready, std::function<void()> step)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(0);
    QTimer* t = timer.get();
    QObject::connect(t, &QTimer::timeout, t, [t, ready = std::move(ready), step = std::move(step)] {
        if (!ready())
            return;
        t->stop();
        step();
    });
    t->start();
    return timer;
}

} // namespace

class AtHandTest : public QObject
{
    Q_OBJECT

private slots:
    // F1 opens the rules over a running contest and brings the same window up again; Escape
    // closes it. The turn, the focus and the finale go on as they were.
    void theRulesComeAndGoWithoutTouchingTheContest()
    {
        FakePlayers players;
        players.duration = 1000; // ends when this test says so
        ArenaFixture f(players.factory());
        DiceArena& arena = f.window();
        QVERIFY(QTest::qWaitForWindowActive(&arena));
        startContest(f, {QStringLiteral("Anna"), QStringLiteral("Bo")});
        f.throwFaces({2, 3, 4, 5, 2, 3}); // nothing for Anna: Bo's turn
        QCOMPARE(f.procedures().turns().CurrentPlayer, std::int16_t(2));
        QCOMPARE(arena.focusWidget(), static_cast<QWidget*>(f.c().Player[2]));

        press(Qt::Key_F1);
        RulesWindow* rules = f.program.rulesWindow();
        QVERIFY(rules);
        QTRY_COMPARE(activeWindow(), static_cast<QWidget*>(rules));
        QCOMPARE(rules->windowTitle(), QStringLiteral("Regler – Vorlen"));
        QCOMPARE(rules->accessibleDescription(), TitleForm::pictureText());
        QVERIFY(rules->findChildren<QPushButton*>().isEmpty()); // no "Till spel"
        press(Qt::Key_F1); // in the rules window itself: it stays
        QCOMPARE(activeWindow(), static_cast<QWidget*>(rules));
        arena.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&arena));
        press(Qt::Key_F1); // the same window, back in front
        QTRY_COMPARE(activeWindow(), static_cast<QWidget*>(rules));
        QCOMPARE(f.program.rulesWindow(), rules);

        press(Qt::Key_Escape);
        QVERIFY(!rules->isVisible());
        QTRY_COMPARE(activeWindow(), static_cast<QWidget*>(&arena));
        QCOMPARE(f.procedures().turns().CurrentPlayer, std::int16_t(2));
        QCOMPARE(f.playerOnTop(), 2);
        QCOMPARE(arena.focusWidget(), static_cast<QWidget*>(f.c().Player[2]));
        QCOMPARE(f.state().Scores[1], std::int16_t(0));

        // Bo's six ones end the contest. During the finale the rules come and go, and the
        // finale ends with its tune, as it would have.
        int step = 0;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (step == 0 && f.c().Finale->isVisible() && activeWindow() == &arena) {
                step = 1;
                press(Qt::Key_F1);
            } else if (step == 1 && activeWindow() == rules) {
                step = 2;
                QVERIFY(f.c().Finale->isVisible());
                press(Qt::Key_Escape);
            } else if (step == 2 && activeWindow() == &arena) {
                step = 3;
                QVERIFY(f.c().Finale->isVisible());
                QCOMPARE(f.c().ShowResult[1]->caption(), QStringLiteral("1.  Bo   3000 poäng"));
                players.last().position = players.last().duration; // the tune ends
            }
        });
        watch.start();
        f.throwFaces({1, 1, 1, 1, 1, 1}); // returns when the finale is over
        watch.stop();
        QCOMPARE(step, 3);
        QVERIFY(!rules->isVisible());
        QVERIFY(f.c().Beginner->isVisible());
        QVERIFY(!f.c().Finale->isVisible());
        QCOMPARE(arena.focusWidget(), static_cast<QWidget*>(f.c().Beginner));
        QCOMPARE(f.ends, 0);
    }

    // Before the game the title window shows the rules itself; F1 there opens the same
    // window all the same, and Ctrl+Q closes the title window as its close box does.
    void theTitleWindowKnowsTheSameKeys()
    {
        QTemporaryDir dir;
        test::ScriptedRandom random;
        Program program(Services{random, {}, [] {}, dir.path(), 0.05});
        program.start();
        TitleForm& title = program.titleForm();
        QVERIFY(QTest::qWaitForWindowActive(&title));
        press(Qt::Key_F1);
        QVERIFY(program.rulesWindow());
        QTRY_COMPARE(activeWindow(), static_cast<QWidget*>(program.rulesWindow()));
        press(Qt::Key_Escape);
        QTRY_COMPARE(activeWindow(), static_cast<QWidget*>(&title));
        QCOMPARE(title.focusWidget(), static_cast<QWidget*>(title.NoOption()));

        press(Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!title.isVisible());
        QVERIFY(!program.diceArena());
    }

    // Ctrl+Q takes the quit button's way out in every state where that button can be
    // clicked, from whichever of the game's windows has the keyboard; in the name dialog,
    // which holds the keyboard alone, it does nothing, and neither does F1.
    void ctrlQEndsTheGameWhereTheQuitButtonWould_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("ends");
        QTest::newRow("no contest") << QStringLiteral("no contest") << 1;
        QTest::newRow("choosing the count") << QStringLiteral("count") << 1;
        QTest::newRow("a turn awaited") << QStringLiteral("turn") << 1;
        QTest::newRow("between the dice of a throw") << QStringLiteral("throw") << 1;
        QTest::newRow("the finale's wait") << QStringLiteral("finale") << 1;
        QTest::newRow("the rules in front") << QStringLiteral("rules") << 1;
        QTest::newRow("\"Om Vorlen\" in front") << QStringLiteral("about") << 1;
        QTest::newRow("the name dialog") << QStringLiteral("name dialog") << 0;
    }

    void ctrlQEndsTheGameWhereTheQuitButtonWould()
    {
        QFETCH(QString, state);
        QFETCH(int, ends);
        FakePlayers players;
        players.duration = 1000;
        ArenaFixture f(players.factory());
        DiceArena& arena = f.window();
        QVERIFY(QTest::qWaitForWindowActive(&arena));
        const auto ctrlQ = [] { press(Qt::Key_Q, Qt::ControlModifier); };
        bool pressed = false;

        if (state == QLatin1String("no contest") || state == QLatin1String("count") ||
            state == QLatin1String("turn")) {
            if (state != QLatin1String("no contest"))
                f.clickAt(f.c().Beginner);
            if (state == QLatin1String("turn"))
                startContest(f, {QStringLiteral("A")});
            ctrlQ();
            pressed = true;
        } else if (state == QLatin1String("throw")) {
            startContest(f, {QStringLiteral("A")});
            auto look = once([&] { return f.procedures().turns().ThrowRunning == True; },
                             [&] {
                                 ctrlQ();
                                 pressed = true;
                             });
            f.throwFaces({2, 3, 4, 5, 2, 3});
        } else if (state == QLatin1String("finale")) {
            startContest(f, {QStringLiteral("A")});
            auto look = once([&] { return f.c().Finale->isVisible() && !players.made.empty(); },
                             [&] {
                                 ctrlQ();
                                 pressed = true;
                                 players.last().position = 1000; // let this test's wait end
                             });
            f.throwFaces({6, 6, 6, 6, 6, 6});
            QCOMPARE(players.made.front().use_count(), 1L); // released by the way out
        } else if (state == QLatin1String("rules") || state == QLatin1String("about")) {
            QAction* entry =
                state == QLatin1String("rules") ? arena.rulesAction() : arena.aboutAction();
            entry->trigger();
            HandWindow* inFront = state == QLatin1String("rules")
                                      ? static_cast<HandWindow*>(f.program.rulesWindow())
                                      : f.program.aboutBox();
            QTRY_COMPARE(activeWindow(), static_cast<QWidget*>(inFront));
            ctrlQ();
            pressed = true;
        } else {
            QWidget* dialogSeen = nullptr;
            auto look = once(
                [] {
                    QWidget* dialog = QApplication::activeModalWidget();
                    return dialog && dialog->isVisible() && activeWindow() == dialog;
                },
                [&] {
                    dialogSeen = QApplication::activeModalWidget();
                    ctrlQ();
                    press(Qt::Key_F1);
                    pressed = QApplication::activeModalWidget() == dialogSeen;
                    f.dialogs.queue({QStringLiteral("A")});
                });
            f.clickAt(f.c().Beginner);
            f.clickAt(f.c().Counter[1]);
            QVERIFY(dialogSeen);
            QVERIFY(!f.program.rulesWindow());
            QCOMPARE(f.state().PlayerNames[1], QStringLiteral("A"));
            QVERIFY(f.c().Player[1]->isVisible()); // the contest goes on
        }
        QVERIFY(pressed);
        QCOMPARE(f.ends, ends);
        QCOMPARE(arena.isVisible(), ends == 0);
    }

    // "Om Vorlen" tells the version the build declares, the licence, what the tune is played
    // with, and whose work the pictures and letters are; Escape closes it.
    void aboutTellsWhatTheProgramIs_data()
    {
        QTest::addColumn<QString>("soundFont");
        QTest::addColumn<QString>("sound");
        QTest::newRow("a SoundFont") << QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2")
                                     << QStringLiteral("Melodin vid tävlingens slut spelas av "
                                                       "FluidSynth med SoundFont-filen "
                                                       "/usr/share/sounds/sf2/TimGM6mb.sf2.");
        QTest::newRow("none") << QString()
                              << QStringLiteral(
                                     "Melodin vid tävlingens slut: inget ljud, ingen SoundFont "
                                     "finns.");
    }

    void aboutTellsWhatTheProgramIs()
    {
        QFETCH(QString, soundFont);
        QFETCH(QString, sound);
        ArenaFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        f.window().aboutAction()->trigger();
        AboutBox* about = f.program.aboutBox();
        QVERIFY(about);
        QTRY_COMPARE(activeWindow(), static_cast<QWidget*>(about));
        QCOMPARE(about->windowTitle(), QStringLiteral("Om Vorlen"));
        about->setSoundFont(soundFont);
        const QStringList lines = about->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("Vorlen ") + programVersion());
        QVERIFY(!programVersion().isEmpty());
        QVERIFY(lines.contains(sound));
        const QString all = about->text();
        for (const char* said : {"GPL-3.0-or-later", "DejaVu", "Liberation Sans"})
            QVERIFY2(all.contains(QLatin1String(said)), said);
        QCOMPARE(about->accessibleDescription(), all);

        press(Qt::Key_Escape);
        QVERIFY(!about->isVisible());
        QTRY_COMPARE(activeWindow(), static_cast<QWidget*>(&f.window()));
    }

    // The rules open beside the window they were opened from, so that the game stays in sight,
    // level with it and on the screen (800x600 here); with no room on either side, centred.
    void theRulesOpenBesideTheGame_data()
    {
        QTest::addColumn<QPoint>("at");    // the opener's frame
        QTest::addColumn<QSize>("size");   // the opener's inside
        QTest::addColumn<QString>("side"); // where the rules go
        QTest::newRow("room on the right") << QPoint(0, 40) << QSize(200, 150) << "right";
        QTest::newRow("room on the left only") << QPoint(590, 100) << QSize(200, 150) << "left";
        QTest::newRow("low on the screen") << QPoint(0, 400) << QSize(200, 150) << "right";
        QTest::newRow("no room beside") << QPoint(190, 122) << QSize(419, 355) << "centre";
    }

    void theRulesOpenBesideTheGame()
    {
        QFETCH(QPoint, at);
        QFETCH(QSize, size);
        QFETCH(QString, side);
        QWidget game;
        game.resize(size);
        game.move(at);
        game.show();
        game.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&game));
        const QRect opener = game.frameGeometry();
        QCOMPARE(opener.topLeft(), at);

        RulesWindow window;
        window.bringUp();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect rules = window.frameGeometry();
        const QRect screen = window.screen()->availableGeometry();
        QVERIFY(screen.contains(rules));
        if (side == QLatin1String("centre")) {
            QVERIFY(std::abs(rules.center().x() - screen.center().x()) <= 1);
            QVERIFY(std::abs(rules.center().y() - screen.center().y()) <= 1);
            return;
        }
        QVERIFY(!rules.intersects(opener));
        QCOMPARE(side == QLatin1String("right") ? rules.left() : rules.right(),
                 side == QLatin1String("right") ? opener.right() + 1 : opener.left() - 1);
        // Level with the opener, unless that would put the rules below the screen's edge.
        QCOMPARE(rules.top(), std::min(opener.top(), screen.bottom() + 1 - rules.height()));
    }
};

VORLEN_WIDGET_TEST_MAIN(AtHandTest)

#include "test_at_hand.moc"
