// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <QCommandLineParser>

namespace vorlen {

namespace {

// The name the program is started by, whatever path it was started through.
const QString CommandName = QStringLiteral("vorlen");

// Written out rather than generated: the parser's own help needs the application object for
// the program's name, and the text stays the same as the manual page's.
QString helpText()
{
    return QStringLiteral("Usage: %1 [-h | --help] [-v | --version]\n"
                          "Vorlen, a Swedish dice contest for one to six players who share one "
                          "computer.\n"
                          "Without an option the game starts.\n"
                          "\n"
                          "  -h, --help     print this help and exit\n"
                          "  -v, --version  print the version and exit\n")
        .arg(CommandName);
}

CommandLineAnswer refuse(const QString& reason)
{
    return {
        false, 2, QString(),
        QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(CommandName, reason)};
}

} // namespace

QString programVersion()
{
    return QStringLiteral(VORLEN_VERSION);
}

CommandLineAnswer readCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);

    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return refuse(
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    if (parser.isSet(help))
        return {false, 0, helpText(), QString()};
    if (parser.isSet(version))
        return {false, 0, QStringLiteral("%1 %2\n").arg(CommandName, programVersion()), QString()};
    return {};
}

} // namespace vorlen
