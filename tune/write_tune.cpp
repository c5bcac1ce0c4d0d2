// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the tune file into a folder at build time: the bytes the program carries, through the
// very writer the game's tune-file step hands its decoded buffer to.
//
//     vorlen_write_tune FOLDER/
//
// A tune file already there from an earlier build is replaced whole.

#include "tune/carried_tune.h"
#include "tune/tune_file.h"

#include <QString>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER/\n", argv[0]);
        return 2;
    }
    QString folder = QString::fromLocal8Bit(argv[1]);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString target = folder + vorlen::TuneFileName;
    const vorlen::Entry there = vorlen::lookAtTune(target);
    if ((there != vorlen::Entry::Missing && there != vorlen::Entry::File) ||
        !vorlen::writeTuneBytes(folder, vorlen::carriedTuneBytes(), vorlen::Existing::Replace)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], target.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
