// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"
#include "app/leak_check.h"
#include "app/program.h"
#include "tune/carried_tune.h"
#include "tune/media_player.h"
#include "tune/player_module.h"
#include "tune/tune_file.h"
#include "ui/app_icon.h"
#include "ui/controls.h"
#include "ui/focus_teller.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>

#include <cstdio>
#include <cstdlib>

namespace {

// Ending the game ends everything at once: the player has been released by then, and no
// suspended handler (a throw between its dice, the finale's wait) may run on.
[[noreturn]] void endAtOnce()
{
    std::fflush(nullptr);
    vorlen::lookForLeaks();
    std::_Exit(EXIT_SUCCESS);
}

} // namespace

int main(int argc, char* argv[])
{
    vorlen::keepOneHeap();

    // --help and --version answer before anything needs a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const vorlen::CommandLineAnswer answer = vorlen::readCommandLine(arguments);
    if (!answer.startGame) {
        std::fputs(answer.standardOutput.toLocal8Bit().constData(), stdout);
        std::fputs(answer.standardError.toLocal8Bit().constData(), stderr);
        return answer.exitCode;
    }

    vorlen::FontsReadAhead fonts;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vorlen"));
    QApplication::setApplicationVersion(vorlen::programVersion());
    // Desktops match the windows to the menu entry by this name, and find the icon through it.
    QGuiApplication::setDesktopFileName(QStringLiteral(VORLEN_APP_ID));
    vorlen::installFontSubstitutes();
    fonts.applicationMade(vorlen::TitleForm::wordsFont(), vorlen::TitleForm::firstWords());
    vorlen::installQtTranslation(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // A screen reader linked late is told where the focus is.
    new vorlen::FocusTeller(&app);

    // The sound libraries stay out of the title window: the player module is opened once the
    // game window is shown.
    const QString programDirectory = QCoreApplication::applicationDirPath();
    vorlen::PlayerModule sound(
        vorlen::playerModulePath(QFile::encodeName(programDirectory).toStdString()));
    vorlen::SeededRandom random;
    vorlen::Program program({
        random,
        [&sound] { return sound.createPlayer(); },
        &endAtOnce,
        vorlen::programFolder(programDirectory),
        vorlen::carriedTuneSeconds(),
        [&sound](const QString& tunePath) {
            sound.prepareSound(QFile::encodeName(tunePath).toStdString());
        },
        [&sound] { sound.releaseSound(); },
    });
    program.start();
    // Only now: a window made while the application has an icon is first given that icon, all
    // eight sizes of it read and sent to the display, before its own replaces it. The title
    // window has its own, and the game window is made when it is first needed.
    QApplication::setWindowIcon(vorlen::applicationIcon());
    const int status = QApplication::exec(); // the title window closed before the game began
    fonts.finish();
    vorlen::lookForLeaks();
    return status;
}
