// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the tune file into a folder at build time, with the game's own writer:
//
//     vorlen_write_tune FOLDER/
//
// A tune file already there from an earlier build is replaced whole.

#include "contest/contest_state.h"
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
    const std::string target = (folder + vorlen::TuneFileName).toLocal8Bit().toStdString();
    const vorlen::Entry there = vorlen::lookAt(target);
    vorlen::ContestState state;
    if ((there != vorlen::Entry::Missing && there != vorlen::Entry::File) ||
        !vorlen::WriteTuneFile(state, folder, vorlen::Existing::Replace)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], target.c_str());
        return 1;
    }
    return 0;
}
