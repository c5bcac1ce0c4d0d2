// SPDX-License-Identifier: GPL-3.0-or-later
// Plays one scripted game in the real windows and saves what the screen shows at seven moments:
// the title window, the game window at start, the rules and "Om Vorlen" opened from it, the
// name dialog with a name typed in, a three-player contest in its second round, and the finale. The
// program's own wiring runs, with fixed dice, fixed names and a silent tune player, so every run on
// the same display at the same scale gives the same pixels.
//
//     reference_shots OUTDIR
//
// It needs a real X display (the runner starts a private Xvfb) and takes the display scale
// from Qt's usual environment (QT_SCALE_FACTOR).

#include "app/leak_check.h"
#include "app/program.h"
#include "tests/support/arena_fixture.h"
#include "tests/support/fake_player.h"
#include "tests/support/scripted_random.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QInputDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace vorlen;

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "reference_shots: %s\n", what);
    std::exit(EXIT_FAILURE);
}

// The window as the X server shows it, in screen pixels, once it is on screen, active and
// fully painted.
void shoot(QWidget* window, const QDir& out, const QString& name)
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, 20000))
        fail("a window did not become active");
    window->repaint();
    QCoreApplication::processEvents();
    const QImage shot = window->screen()
                            ->grabWindow(window->winId())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    if (shot.isNull() || !shot.save(out.filePath(name + QStringLiteral(".png")), "PNG"))
        fail("a screenshot could not be saved");
}

void throwFaces(test::ScriptedRandom& random, ArenaProcedures& procedures, ArenaControls& c,
                std::initializer_list<int> faces)
{
    random.pushFaces(faces);
    QTest::mouseClick(c.Player[procedures.turns().CurrentPlayer], Qt::LeftButton);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // A text cursor that never blinks: the name dialog's shot shows it, always alike.
    QApplication::setCursorFlashTime(0);
    installFontSubstitutes();
    if (argc != 2)
        fail("usage: reference_shots OUTDIR");
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path()))
        fail("the output folder cannot be made");
    // Keep the pointer off the windows: a button under it would be drawn lit.
    QCursor::setPos(QGuiApplication::primaryScreen(), 0, 0);

    QTemporaryDir programDirectory;
    test::ScriptedRandom random;
    test::FakePlayers players;
    players.duration = 27.0;
    Program program(Services{random, players.factory(), [] {}, programDirectory.path()});
    program.start();

    TitleForm& title = program.titleForm();
    if (!QTest::qWaitForWindowExposed(&title, 20000))
        fail("the title window did not appear");
    shoot(&title, out, QStringLiteral("title"));

    QTest::mouseClick(title.NoOption(), Qt::LeftButton);
    DiceArena* arena = program.diceArena();
    if (!arena || !QTest::qWaitForWindowExposed(arena, 20000))
        fail("the game window did not appear");
    shoot(arena, out, QStringLiteral("start"));

    // The windows at hand, opened as the context menu opens them. "Om Vorlen" names a fixed
    // SoundFont: the one this machine has would change the picture from one machine to another.
    arena->rulesAction()->trigger();
    shoot(program.rulesWindow(), out, QStringLiteral("rules"));
    program.rulesWindow()->close();
    arena->aboutAction()->trigger();
    program.aboutBox()->setSoundFont(QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"));
    shoot(program.aboutBox(), out, QStringLiteral("about"));
    program.aboutBox()->close();

    ArenaControls& c = arena->controls();
    ArenaProcedures& procedures = *program.procedures();
    QTest::mouseClick(c.Beginner, Qt::LeftButton);
    // The name dialog is shot as it asks for the second name, with that name typed in.
    const QStringList typed{QStringLiteral("Åsa"), QStringLiteral("Björn"),
                            QStringLiteral("Cecilia")};
    qsizetype asked = 0;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || asked == typed.size())
            return;
        answer.stop();
        dialog->setTextValue(typed[asked]);
        if (asked == 1)
            shoot(dialog, out, QStringLiteral("name"));
        ++asked;
        dialog->accept();
        if (asked < typed.size())
            answer.start();
    });
    answer.start();
    QTest::mouseClick(c.Counter[3], Qt::LeftButton); // returns when all three names are in
    if (asked != typed.size())
        fail("the names were not asked as scripted");

    // Round 1: 20, 300 and 500 points; round 2 opens with 60 for Åsa.
    throwFaces(random, procedures, c, {1, 6, 3, 4, 2, 5});
    throwFaces(random, procedures, c, {6, 6, 6, 2, 3, 4});
    throwFaces(random, procedures, c, {1, 1, 1, 1, 5, 2});
    throwFaces(random, procedures, c, {1, 1, 6, 3, 4, 2});
    shoot(arena, out, QStringLiteral("round"));

    // Six ones lift Björn to 3300: the finale is shot while its tune "plays", then the tune
    // is run to its end so the contest closes as usual.
    bool shotFinale = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (shotFinale || program.state().ContestOver != True || players.made.empty())
            return;
        shotFinale = true;
        shoot(arena, out, QStringLiteral("finale"));
        players.last().position = players.last().duration;
    });
    watch.start();
    throwFaces(random, procedures, c, {1, 1, 1, 1, 1, 1});
    watch.stop();
    if (!shotFinale || !c.Beginner->isVisible())
        fail("the contest did not end as scripted");
    lookForLeaks();
    return EXIT_SUCCESS;
}
