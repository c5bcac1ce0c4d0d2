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

// Qt's own options, which the application object takes from the arguments itself: a desktop's
// session manager restarts the game with -session, and -platform, -style or -reverse work as
// in any Qt program. They are accepted here without a word and left to Qt.
const QStringList QtOptionsWithValue = {
    QStringLiteral("platform"),      QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"), QStringLiteral("plugin"),
    QStringLiteral("qmljsdebugger"), QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowicon"),   QStringLiteral("qwindowtitle"),
    QStringLiteral("session"),       QStringLiteral("style"),
    QStringLiteral("stylesheet"),    QStringLiteral("display"),
    QStringLiteral("geometry"),      QStringLiteral("name"),
    QStringLiteral("title"),         QStringLiteral("visual"),
    QStringLiteral("ncols"),
};
const QStringList QtSwitches = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
    QStringLiteral("dograb"),  QStringLiteral("cmap"),        QStringLiteral("sync"),
};

void acceptQtOptions(QCommandLineParser& parser)
{
    for (const QString& name : QtOptionsWithValue) {
        QCommandLineOption option(name, QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QString& name : QtSwitches) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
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
    // -platform is one option, as in every Qt program, not the letters p, l, a, ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    acceptQtOptions(parser);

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
