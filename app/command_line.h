// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line: the game takes none but --help and --version. It is read before the
// application object exists, so that those two answer without a display.

#include <QString>
#include <QStringList>

namespace vorlen {

struct CommandLineAnswer
{
    bool startGame = true;
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
};

// What the program does with its arguments (the program's own name first).
CommandLineAnswer readCommandLine(const QStringList& arguments);

// The version the build declares.
QString programVersion();

} // namespace vorlen
