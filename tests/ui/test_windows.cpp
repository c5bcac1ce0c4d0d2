// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows as a player meets them: the title window, the hand-over to the game window,
// what the game window shows first, how its controls lie over each other, and the way out.

#include "app/program.h"
#include "app/settings.h"
#include "tests/support/scripted_random.h"
#include "tests/support/widget_test_main.h"
#include "tune/tune_file.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vorlen;

// Qt Test runs each private slot as a test, with init before it and cleanup after it, so every
// test starts from a newly built Program that shows its title window.
class WindowsTest : public QObject
{
    Q_OBJECT

private:
    // Passed to each Program as its directory; init deletes the tune file there so that no test
    // inherits one that another test made.
    QTemporaryDir m_dir;
    // Scripted source of dice faces and seeds: tests push the faces that throws will use and read
    // how often the program seeded it.
    test::ScriptedRandom m_random;
    // Counts calls to the end callback given in Services; init sets it back to 0, and the quit
    // tests expect exactly 1.
    int m_ends = 0;
    // Replaced in some tests, where a new Program is assigned over the old one; cleanup destroys
    // the one that remains.
    std::unique_ptr<Program> m_program;

    // User-scope settings named after the application, the same store whose "sound" key the
    // program reads, as the sound tests show by writing it here first.
    static QSettings settings()
    {
        return QSettings(QSettings::UserScope, QCoreApplication::applicationName());
    }

    // Clicking the title window's NoOption button is the hand-over; afterwards the program must
    // have a game window, which Q_ASSERT checks only in debug builds.
    DiceArena& openGameWindow()
    {
        m_program->titleForm().NoOption()->click();
        DiceArena* arena = m_program->diceArena();
        Q_ASSERT(arena);
        return *arena;
    }

    // Controls that a player can see: shown, and inside the window's laid-out area.
    QSet<QWidget*> seenControls(DiceArena& arena)
    {
        QSet<QWidget*> seen;
        // Walks every index of ArenaControlTable; entries whose controlAt is not a QWidget are
        // skipped by the cast.
        for (std::size_t i = 0; i < ArenaControlTable.size(); ++i) {
            auto* widget = qobject_cast<QWidget*>(arena.controlAt(int(i)));
            // isVisible alone would also count the face images; visibleRegion is empty for a
            // control that other controls cover fully or that lies outside the window.
            if (widget && widget->isVisible() && !widget->visibleRegion().isEmpty())
                seen.insert(widget);
        }
        return seen;
    }

private slots:
    // The tune file and the "sound" key are removed before the Program is constructed, so the
    // program starts as it would on a first run.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(m_dir.filePath(TuneFileName));
        m_ends = 0;
        settings().remove(QStringLiteral("sound")); // a first run
        m_program = std::make_unique<Program>(
            Services{m_random, {}, [this] { ++m_ends; }, m_dir.path(), 0.05});
        // start shows the title window; no test here reaches the game window without going through
        // it.
        m_program->start();
    }

    void cleanup() { m_program.reset(); }

    void titleWindowComesFirst()
    {
        TitleForm& title = m_program->titleForm();
        QVERIFY(title.isVisible());
        // The title window keeps its fixed size of 480 by 433 and has no title text and no
        // minimize or maximize buttons.
        QCOMPARE(title.size(), QSize(480, 433));
        QCOMPARE(title.minimumSize(), title.maximumSize()); // fixed border
        QVERIFY(title.windowTitle().isEmpty());
        QVERIFY(!(title.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(title.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(title.NoOption()->text(), QStringLiteral("Till spel"));
        QCOMPARE(title.NoOption()->geometry(), QRect(352, 112, 113, 25));
        QCOMPARE(title.focusWidget(), title.NoOption());
        // Exactly one seeding happens during start, before any game window exists.
        QCOMPARE(m_random.seeds, 1);
        QVERIFY(!m_program->diceArena());
    }

    // Closing the title window creates no game window and writes no tune file into the directory.
    void closingTheTitleWindowNeverOpensTheGame()
    {
        m_program->titleForm().close();
        QVERIFY(!m_program->diceArena());
        QVERIFY(!QFile::exists(m_dir.filePath(TuneFileName)));
    }

    // After the hand-over the title window is hidden, and the contest state holds its starting
    // values.
    void tillSpelHandsOverToTheGameWindow()
    {
        DiceArena& arena = openGameWindow();
        QVERIFY(!m_program->titleForm().isVisible());
        QVERIFY(arena.isVisible());
        QCOMPARE(arena.windowTitle(), QStringLiteral("    SPEL MED TÄRNINGAR"));
        QCOMPARE(arena.size(), QSize(419, 355));

        const ContestState& state = m_program->state();
        // AppDir is the given directory with a trailing slash added.
        QCOMPARE(state.AppDir, m_dir.path() + QLatin1Char('/'));
        QCOMPARE(state.OnesTable[3], std::int16_t(200));
        QCOMPARE(state.SixesTable[4], std::int16_t(1000));
        QCOMPARE(state.PlayerCount, std::int16_t(0));
        QCOMPARE(state.ContestOver, False);
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(state.Scores[i], std::int16_t(0));
        // The play timer exists but is not running yet; its interval is 200 milliseconds.
        QVERIFY(!arena.controls().PlayTimer->isActive());
        QCOMPARE(arena.controls().PlayTimer->interval(), 200);
    }

    // At first the seen set holds exactly these four controls; focus starts on Beginner.
    void gameWindowFirstShowsOnlyItsFourControls()
    {
        DiceArena& arena = openGameWindow();
        const ArenaControls& c = arena.controls();
        const QSet<QWidget*> expected{c.Reklam, c.Beginner, c.Exiter, c.ShowResult[0]};
        QCOMPARE(seenControls(arena), expected);
        QCOMPARE(arena.focusWidget(), static_cast<QWidget*>(c.Beginner));
        // The face images are not hidden, yet never seen.
        for (int i = 1; i <= 6; ++i) {
            QVERIFY(!c.Store[i]->isHidden());
            // An empty visibleRegion despite isHidden being false means the image is covered or
            // lies outside the laid-out area, which seenControls relies on.
            QVERIFY(c.Store[i]->visibleRegion().isEmpty());
        }
    }

    // The Player buttons lie over each other at Player[1]'s centre, and the one with the higher
    // index gets the click. For example, with 1 and 2 shown the click reports 2; with 2 hidden it
    // reports 1; with 6 shown it reports 6.
    void aHigherThrowButtonCoversALowerOne()
    {
        DiceArena& arena = openGameWindow();
        const ArenaControls& c = arena.controls();
        QSignalSpy clicks(&arena, &DiceArena::playerClicked);
        // Three clicks of six dice each need 18 faces, all queued as 2, so that no throw runs out
        // of scripted faces.
        for (int die = 0; die < 3 * 6; ++die) // each click throws
            m_random.pushFaces({2});
        const QPoint middle = c.Player[1]->geometry().center();

        c.Player[1]->show();
        c.Player[2]->show();
        // childAt reports the topmost child at the point, which is the control the mouse click
        // will reach.
        QCOMPARE(arena.childAt(middle), static_cast<QWidget*>(c.Player[2]));
        QTest::mouseClick(arena.windowHandle(), Qt::LeftButton, {}, middle);
        c.Player[2]->hide();
        QCOMPARE(arena.childAt(middle), static_cast<QWidget*>(c.Player[1]));
        QTest::mouseClick(arena.windowHandle(), Qt::LeftButton, {}, middle);
        c.Player[6]->show();
        QTest::mouseClick(arena.windowHandle(), Qt::LeftButton, {}, middle);

        // Each recorded signal carries the clicked player's index as its first argument.
        QCOMPARE(clicks.count(), 3);
        QCOMPARE(clicks[0][0].toInt(), 2);
        QCOMPARE(clicks[1][0].toInt(), 1);
        QCOMPARE(clicks[2][0].toInt(), 6);
    }

    void buttonsLieInFrontOfLabelsAndPictures()
    {
        DiceArena& arena = openGameWindow();
        const ArenaControls& c = arena.controls();
        // Every button and picture box is made to lie above every label and image.
        const QObjectList& order = c.Beginner->parentWidget()->children(); // back to front
        const auto place = [&](QWidget* w) { return order.indexOf(w); };
        int frontmostLabelOrImage = -1;
        int rearmostButtonOrBox = int(order.size());
        for (QObject* child : order) {
            const int at = order.indexOf(child);
            if (qobject_cast<Label*>(child) || qobject_cast<Image*>(child))
                frontmostLabelOrImage = std::max(frontmostLabelOrImage, at);
            else if (qobject_cast<QPushButton*>(child) || qobject_cast<PictureBox*>(child))
                rearmostButtonOrBox = std::min(rearmostButtonOrBox, at);
        }
        // The frontmost label or image comes before the rearmost button or picture box, so every
        // button and box lies above every label and image.
        QVERIFY(frontmostLabelOrImage < rearmostButtonOrBox);
        QVERIFY(place(c.Player[6]) > place(c.Counter[6]));
        QVERIFY(place(c.Exiter) > place(c.Beginner));
    }

    // All Player and Counter buttons are shown first, because the walk skips hidden widgets and
    // widgets without tab focus.
    void tabVisitsTheButtonsInTheGameOrder()
    {
        DiceArena& arena = openGameWindow();
        const ArenaControls& c = arena.controls();
        for (int i = 1; i <= 6; ++i) {
            c.Player[i]->show();
            c.Counter[i]->show();
        }
        QList<QWidget*> expected;
        for (int i = 1; i <= 5; ++i)
            expected << c.Player[i];
        expected << c.Beginner << c.Exiter;
        for (int i = 1; i <= 6; ++i)
            expected << c.Counter[i];
        // Expected order: Player 1 to 5, Beginner, Exiter, Counter 1 to 6, and Player 6 last.
        expected << c.Player[6];

        QList<QWidget*> visited;
        QWidget* w = c.Player[1];
        // Follows nextInFocusChain from Player[1] until it comes back to Player[1], which gives
        // one full tab cycle.
        do {
            visited << w;
            w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible())
                w = w->nextInFocusChain();
        } while (w != c.Player[1]);
        QCOMPARE(visited, expected);
    }

    void resizingMovesNothing()
    {
        DiceArena& arena = openGameWindow();
        QList<QRect> before;
        // Geometries are taken in table order before and after the resize, so the two lists can be
        // compared item by item.
        for (std::size_t i = 0; i < ArenaControlTable.size(); ++i)
            if (auto* w = qobject_cast<QWidget*>(arena.controlAt(int(i))))
                before << w->geometry();
        const QSet<QWidget*> seenBefore = seenControls(arena);

        arena.resize(1000, 900);
        arena.showMaximized();
        // Lets the resize and maximize events be delivered before the geometries are read again.
        QCoreApplication::processEvents();

        QList<QRect> after;
        for (std::size_t i = 0; i < ArenaControlTable.size(); ++i)
            if (auto* w = qobject_cast<QWidget*>(arena.controlAt(int(i))))
                after << w->geometry();
        QCOMPARE(after, before);
        QCOMPARE(seenControls(arena), seenBefore); // the face images stay out of sight
    }

    // The window's context menu, however a player opens it: a right click anywhere in the
    // window, Shift+F10, or the Menu key (which the platform hands over as a keyboard
    // context-menu event to the focused control). Its entries read in Swedish, each with its
    // key beside it; "Ljud" among them.
    void theContextMenuOffersTheSoundSwitch_data()
    {
        // Each row names one way of opening the menu, and the test body chooses its branch by that
        // string.
        QTest::addColumn<QString>("how");
        QTest::newRow("right click on a button") << QStringLiteral("right click button");
        QTest::newRow("right click on the background") << QStringLiteral("right click background");
        QTest::newRow("Shift+F10") << QStringLiteral("shift f10");
        QTest::newRow("Menu key") << QStringLiteral("menu key");
    }

    void theContextMenuOffersTheSoundSwitch()
    {
        QFETCH(QString, how);
        DiceArena& arena = openGameWindow();
        // The window must be exposed and active before real mouse and key input can reach it.
        QVERIFY(QTest::qWaitForWindowExposed(&arena));
        arena.activateWindow();
        // Recorded so that the test can show the menu did not move the layout.
        const QRect layoutBefore = arena.controls().Beginner->geometry();
        if (how == QLatin1String("right click button")) {
            QTest::mouseClick(arena.windowHandle(), Qt::RightButton, {},
                              arena.controls().Beginner->geometry().center());
        } else if (how == QLatin1String("right click background")) {
            QTest::mouseClick(arena.windowHandle(), Qt::RightButton, {}, QPoint(200, 20));
        } else if (how == QLatin1String("shift f10")) {
            QTest::keyClick(arena.windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
        } else {
            // This branch sends a keyboard-reason context-menu event directly to the focused
            // control, at its centre in local and in global coordinates.
            QWidget* focus = arena.focusWidget();
            QVERIFY(focus);
            QContextMenuEvent event(QContextMenuEvent::Keyboard, focus->rect().center(),
                                    focus->mapToGlobal(focus->rect().center()));
            QApplication::sendEvent(focus, &event);
        }
        QMenu* menu = arena.contextMenu();
        // Polls, because the menu may only be shown once the event loop has run.
        QTRY_VERIFY(menu->isVisible());
        QStringList entries;
        // Each entry reads "text|shortcut" and separators are skipped; an entry with no shortcut
        // ends in a bare "|", as "Ljud|" does.
        for (QAction* entry : menu->actions()) {
            if (!entry->isSeparator())
                entries << entry->text() + QLatin1Char('|') + entry->shortcut().toString();
        }
        QCOMPARE(entries, QStringList({QStringLiteral("Regler|F1"), QStringLiteral("Om Vorlen|"),
                                       QStringLiteral("Ljud|"),
                                       QStringLiteral("Avluta programmet|Ctrl+Q")}));
        QAction* sound = arena.soundSwitch();
        QVERIFY(menu->actions().contains(sound));
        QCOMPARE(sound->text(), QStringLiteral("Ljud"));
        QVERIFY(sound->isCheckable());
        QVERIFY(sound->isChecked()); // on by default
        menu->close();
        QCOMPARE(arena.controls().Beginner->geometry(), layoutBefore);
        // After the menu closes, the window keeps DiceArena::InnerSize and Beginner keeps its
        // geometry.
        QCOMPARE(arena.size(), DiceArena::InnerSize);
    }

    // The player's choice outlives the run, in a settings file of the program's own.
    void theSoundSwitchIsRemembered()
    {
        QAction* sound = openGameWindow().soundSwitch();
        QVERIFY(sound->isChecked());
        // trigger toggles the checkable action, here from on to off, and the program is expected
        // to save the choice.
        sound->trigger();
        QVERIFY(!sound->isChecked());
        const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + QLatin1Char('/') +
                             QCoreApplication::applicationName() + QStringLiteral(".conf");
        // Polls for the settings file under XDG_CONFIG_HOME, because the write may arrive after
        // trigger returns.
        QTRY_VERIFY(QFile::exists(file));

        // Two restarts: the first must find the sound off, as saved, then turns it on; the second
        // must find it on, then turns it off.
        for (const bool expected : {false, true}) {
            // The new Program is constructed before the unique_ptr destroys the old one.
            m_program = std::make_unique<Program>(
                Services{m_random, {}, [this] { ++m_ends; }, m_dir.path(), 0.05});
            m_program->start();
            sound = openGameWindow().soundSwitch();
            QCOMPARE(sound->isChecked(), expected);
            sound->trigger(); // back on for the next run
        }
    }

    // Whatever stands where the settings file belongs, the game opens and the switch works for
    // the run. Only a regular file, or a link to one, is read and written: a FIFO there would
    // block the game for good, and it is left as it is.
    void theSettingsEntryCannotStopTheGame_data()
    {
        // Rows: a FIFO at the settings path or a link to one leaves the default, on; a link to a
        // file holding sound=false starts off.
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<bool>("soundAtStart");
        QTest::newRow("FIFO") << false << true << true;
        QTest::newRow("link to a FIFO") << true << true << true;
        QTest::newRow("link to a file") << true << false << false;
    }

    void theSettingsEntryCannotStopTheGame()
    {
        QFETCH(bool, link);
        QFETCH(bool, fifo);
        QFETCH(bool, soundAtStart);
        const QString file = settingsPath();
        QTemporaryDir elsewhere;
        // With a link, the real entry sits in another temporary directory and the settings path
        // only points to it.
        const QString target = link ? elsewhere.filePath(QStringLiteral("kept.conf")) : file;
        QFile::remove(file);
        if (fifo) {
            // mkfifo returns 0 on success; 0600 gives access to the owner only.
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        } else {
            QFile kept(target);
            QVERIFY(kept.open(QIODevice::WriteOnly));
            QVERIFY(kept.write("[General]\nsound=false\n") > 0);
        }
        if (link)
            QVERIFY(QFile::link(target, file));

        m_program = std::make_unique<Program>(
            Services{m_random, {}, [this] { ++m_ends; }, m_dir.path(), 0.05});
        m_program->start();
        QAction* sound = openGameWindow().soundSwitch();
        QCOMPARE(sound->isChecked(), soundAtStart);
        sound->trigger();
        QCOMPARE(sound->isChecked(), !soundAtStart);

        // Afterwards the settings path is still a link if it was one, and the target is still a
        // FIFO if it was one: nothing was replaced.
        QCOMPARE(QFileInfo(file).isSymLink(), link);
        struct stat entry;
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &entry), 0);
        QCOMPARE(S_ISFIFO(entry.st_mode), fifo);
        // Only the file row can be read back: trigger switched off to on, and the value arrived in
        // the target through the link.
        if (!fifo) // the choice went through the link into its file
            QCOMPARE(QSettings(target, QSettings::IniFormat).value(QStringLiteral("sound")),
                     QVariant(QStringLiteral("true")));
        // Removes the path so that no FIFO or link is left for later tests; the other directory
        // goes with its QTemporaryDir.
        QFile::remove(file);
    }

    // The sound libraries are loaded for the game window, not for the title window: the game
    // window asks for the sound to be made ready, for its tune file, once it is shown with the
    // sound on, whenever the sound is switched on and when a contest starts with it on; and
    // switching it off drops what was made ready.
    void theSoundIsMadeReadyForTheGameWindow_data()
    {
        // Each row stores its sound setting before the Program is built, so the program reads it
        // at start.
        QTest::addColumn<bool>("soundOn");
        QTest::newRow("sound on") << true;
        QTest::newRow("sound off") << false;
    }

    // The two extra callbacks count the requests to make the sound ready, keeping the last path
    // asked for, and count the drops. With the sound on the counts go 1, then 1 with 1 drop, 2, 3,
    // and 3 with 2 drops; with it off they go 0, 0 with no drop, 1, 2, and 2 with 1 drop.
    void theSoundIsMadeReadyForTheGameWindow()
    {
        QFETCH(bool, soundOn);
        settings().setValue(QStringLiteral("sound"), soundOn);
        int asked = 0;
        int dropped = 0;
        QString tune;
        // The old Program is destroyed before the new one is built here, unlike where a Program is
        // assigned over another.
        m_program.reset();
        m_program = std::make_unique<Program>(Services{m_random,
                                                       {},
                                                       [this] { ++m_ends; },
                                                       m_dir.path(),
                                                       0.05,
                                                       [&](const QString& path) {
                                                           ++asked;
                                                           tune = path;
                                                       },
                                                       [&dropped] { ++dropped; }});
        m_program->start();
        // The title window alone never asks for the sound.
        QCOMPARE(asked, 0);
        DiceArena& arena = openGameWindow();
        QCOMPARE(asked, soundOn ? 1 : 0);
        // Checking the action when it is already in that state changes nothing, so with the sound
        // off this call causes no drop.
        arena.soundSwitch()->setChecked(false);
        QCOMPARE(asked, soundOn ? 1 : 0);
        QCOMPARE(dropped, soundOn ? 1 : 0);
        arena.soundSwitch()->setChecked(true);
        QCOMPARE(asked, soundOn ? 2 : 1);
        // For the very file the finale plays.
        QCOMPARE(tune, tuneFilePath(m_program->state().AppDir));
        // Each new contest makes it ready again, and none while the sound is off.
        m_program->procedures()->Beginner_Click();
        QCOMPARE(asked, soundOn ? 3 : 2);
        arena.soundSwitch()->setChecked(false);
        m_program->procedures()->Beginner_Click();
        QCOMPARE(asked, soundOn ? 3 : 2);
        QCOMPARE(dropped, soundOn ? 2 : 1);
    }

    // Clicking the quit button calls the end callback once and leaves no TuneControl in the state.
    void quitButtonEndsTheProgram()
    {
        DiceArena& arena = openGameWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&arena));
        QTest::mouseClick(arena.windowHandle(), Qt::LeftButton, {},
                          arena.controls().Exiter->geometry().center());
        QCOMPARE(m_ends, 1);
        QVERIFY(!m_program->state().TuneControl);
    }

    // Closing the game window also calls the end callback exactly once.
    void closeBoxEndsTheProgram()
    {
        DiceArena& arena = openGameWindow();
        arena.close();
        QCOMPARE(m_ends, 1);
    }

    void quitButtonIsSolidRed()
    {
        DiceArena& arena = openGameWindow();
        // grab renders the window off screen; the samples are taken 8 pixels inside Exiter's left
        // edge and 4 inside the heading's right edge, both at mid-height.
        const QImage shot = arena.grab().toImage();
        const QRect exiter = arena.controls().Exiter->geometry();
        QCOMPARE(shot.pixelColor(exiter.left() + 8, exiter.center().y()), QColor(255, 0, 0));
        const QRect heading = arena.controls().ShowResult[0]->geometry();
        QCOMPARE(shot.pixelColor(heading.right() - 4, heading.center().y()), QColor(255, 255, 0));
    }

    void windowsAreNamedFramesForScreenReaders()
    {
        QAccessibleInterface* title =
            QAccessible::queryAccessibleInterface(&m_program->titleForm());
        QVERIFY(title);
        QCOMPARE(title->role(), QAccessible::Window);
        // The title window's accessible name is "Vorlen", although its window title is empty.
        QCOMPARE(title->text(QAccessible::Name), QStringLiteral("Vorlen"));

        DiceArena& arena = openGameWindow();
        QAccessibleInterface* game = QAccessible::queryAccessibleInterface(&arena);
        QCOMPARE(game->role(), QAccessible::Window);
        // The name is the title without the four leading spaces that windowTitle has.
        QCOMPARE(game->text(QAccessible::Name), QStringLiteral("SPEL MED TÄRNINGAR"));
        const ArenaControls& c = arena.controls();
        const auto said = [](QWidget* w, QAccessible::Text what) {
            return QAccessible::queryAccessibleInterface(w)->text(what);
        };
        QCOMPARE(said(c.Reklam, QAccessible::Name), QStringLiteral("Vorlen"));
        for (int i = 1; i <= 6; ++i) {
            QCOMPARE(said(c.DicePresent[i], QAccessible::Name),
                     QStringLiteral("Tärning %1").arg(i));
            QCOMPARE(said(c.GreenLamp[i], QAccessible::Name),
                     QStringLiteral("Tärning %1 ger poäng").arg(i));
            // The name of each Counter is just its digit; the player count goes in its
            // description.
            QCOMPARE(said(c.Counter[i], QAccessible::Name), QString::number(i));
            QCOMPARE(said(c.Counter[i], QAccessible::Description),
                     QStringLiteral("Antal spelare: %1").arg(i));
        }
    }

    // The title window says in words what its picture shows; its points must be the ones the
    // game scores with.
    void titleDescriptionTellsTheRulesAndTheScoreTables()
    {
        const QStringList lines =
            m_program->titleForm().accessibleDescription().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 7 + 12);
        QCOMPARE(lines.first(), QStringLiteral("Ett tärningsspel där 6 tärningar används."));
        QCOMPARE(lines.at(6), QStringLiteral("Här är vad kasten är värda:"));
        // The state's tables are read after the game window opens, as in the hand-over test.
        openGameWindow();
        const ContestState& state = m_program->state();
        for (int k = 1; k <= 6; ++k) {
            QCOMPARE(lines.at(7 + 2 * (k - 1)),
                     QStringLiteral("%1 st 1:or = %2 poäng").arg(k).arg(state.OnesTable[k]));
            QCOMPARE(lines.at(8 + 2 * (k - 1)),
                     QStringLiteral("%1 st 6:or = %2 poäng").arg(k).arg(state.SixesTable[k]));
        }
    }

    // Qt's own texts, such as the name field's context menu, come in Swedish when Qt's
    // translation is installed; without it they stay English and the dialog works the same.
    void qtTextsInSwedish_data()
    {
        // In the missing row an empty temporary directory is given, so nothing loads; in the other
        // row Qt's own translations path is given.
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("translation missing")
            << false << QStringList{QStringLiteral("&Undo"),     QStringLiteral("&Redo"),
                                    QStringLiteral("Cu&t"),      QStringLiteral("&Copy"),
                                    QStringLiteral("&Paste"),    QStringLiteral("Delete"),
                                    QStringLiteral("Select All")};
        QTest::newRow("Qt's translation")
            << true << QStringList{QStringLiteral("&Ångra"),      QStringLiteral("&Gör om"),
                                   QStringLiteral("Klipp &ut"),   QStringLiteral("&Kopiera"),
                                   QStringLiteral("Klistra &in"), QStringLiteral("Ta bort"),
                                   QStringLiteral("Markera alla")};
    }

    void qtTextsInSwedish()
    {
        QFETCH(bool, installed);
        QFETCH(QStringList, menu);
        QTemporaryDir empty;
        QTranslator* translator = installQtTranslation(
            installed ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : empty.path());
        // installQtTranslation returns nullptr when no translation was loaded.
        QCOMPARE(translator != nullptr, installed);

        DiceArena& arena = openGameWindow();
        QStringList shown;
        // Clicking Counter[1] opens a modal name dialog and blocks until it closes, so a timer
        // that fires every 5 ms looks for the dialog from inside that blocking call.
        QTimer look;
        look.setInterval(5);
        connect(&look, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            auto* field = dialog->findChild<QLineEdit*>();
            // The line edit's standard context menu is built only to read its texts, and the
            // unique_ptr deletes it.
            std::unique_ptr<QMenu> context(field->createStandardContextMenu());
            for (QAction* action : context->actions())
                if (!action->isSeparator())
                    shown << action->text().section(QLatin1Char('\t'), 0, 0); // less the shortcut
            dialog->setTextValue(QStringLiteral("Åsa"));
            // Accepting with a name ends the dialog's own event loop; stopping the timer keeps it
            // from handling a later dialog.
            dialog->accept();
            look.stop();
        });
        look.start();
        arena.controls().Beginner->click();
        arena.controls().Counter[1]->click();
        if (translator) {
            // The translator is removed and deleted so that later tests see Qt's English texts.
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QCOMPARE(shown, menu);
        QCOMPARE(m_program->state().PlayerNames[1], QStringLiteral("Åsa"));
    }
};

// Defines main for this widget test class.
VORLEN_WIDGET_TEST_MAIN(WindowsTest)

#include "test_windows.moc"
