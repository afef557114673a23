/*
 * Parses the command line before any application object exists. Help and version print and end the
 * run, and Qt's own window-system options are declared hidden so that the parser accepts them.
 * Anything else fails with exit code 2, and the caller starts the program only when nothing comes
 * back.
 */
#include "app/ProgramOptions.h"

#include "app/ProgramInfo.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace lintora {

namespace {

// The options QGuiApplication and QApplication take from every program's command line.
const char* const qtOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "qmljsdebugger"};
// Qt's options that take no value; they are declared so that the parser does not reject them as
// unknown.
const char* const qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// A value name makes the option take a value, and an empty one makes it a flag; either way it
// stays out of the help text.
void addHidden(QCommandLineParser& parser, const QString& name, const QString& valueName)
{
    QCommandLineOption option(name, QString(), valueName);
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

} // namespace

std::optional<int> handleProgramOptions(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    // An empty list still gives a name for messages; otherwise "/usr/bin/lintoradesk" gives
    // "lintoradesk".
    const QString program =
        arguments.isEmpty() ? QStringLiteral("lintoradesk") : QFileInfo(arguments.first()).fileName();

    QCommandLineParser parser;
    // Qt's options are written with one dash; with this mode "-platform" is one option, not eight.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("LintoraDesk: a bookmark manager for a Favorites folder of Internet shortcut files.\n"
                       "Its settings are kept in Lintora.ini: beside the program when one is there,\n"
                       "otherwise in the user's configuration folder (~/.config/LintoraDesk)."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays the version and exits."));
    parser.addOption(help);
    parser.addOption(version);
    for (const char* name : qtOptionsWithValue)
        addHidden(parser, QLatin1String(name), QStringLiteral("value"));
    for (const char* name : qtFlags)
        addHidden(parser, QLatin1String(name), QString());

    // Names the program on err and returns 2, the code for a bad command line.
    const auto fail = [&](const QString& message) {
        err << program << ": " << message << '\n' << "Try '" << program << " --help' for more information.\n";
        err.flush();
        return 2;
    };
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // The program opens no files, so any bare argument is refused.
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    if (parser.isSet(help)) {
        // The parser's own usage line names the program only once an application object exists.
        const QString text = parser.helpText();
        // Drops the parser's own first line, its usage line, and writes one with the program name;
        // the rest is the description and the options.
        out << "Usage: " << program << " [options]\n" << text.mid(text.indexOf(QLatin1Char('\n')) + 1);
        out.flush();
        return 0;
    }
    if (parser.isSet(version)) {
        out << "LintoraDesk " << programVersion << '\n';
        out.flush();
        return 0;
    }
    // Nothing to print: the caller goes on to start the program.
    return std::nullopt;
}

} // namespace lintora
