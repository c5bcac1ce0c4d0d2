#include "app/program.h"
#include "tune/carried_tune.h"
#include "tune/media_player.h"
#include "tune/tune_file.h"
#include "ui/app_icon.h"
#include "ui/controls.h"

#include <QApplication>
#include <QLibraryInfo>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vorlen"));
    QApplication::setWindowIcon(vorlen::applicationIcon());
    vorlen::installFontSubstitutes();
    vorlen::installQtTranslation(QLibraryInfo::path(QLibraryInfo::TranslationsPath));

    vorlen::SeededRandom random;
    vorlen::Program program({
        random,
        &vorlen::createFluidPlayer,
        // Ending the game ends everything at once: the player has been released by then, and
        // no suspended handler (a throw between its dice, the finale's wait) may run on.
        [] {
            std::fflush(nullptr);
            std::_Exit(EXIT_SUCCESS);
        },
        vorlen::programFolder(QCoreApplication::applicationDirPath()),
        vorlen::carriedTuneSeconds(),
    });
    program.start();
    return QApplication::exec();
}
