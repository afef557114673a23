/*
 * Makes one bookmark from the command line. The options are parsed first, then the single URL is
 * checked, then the target folder is resolved, and only then is a shortcut file created through
 * createBookmark. A name that is already taken gets a number rather than replacing the file. The
 * path of the file that was made is printed on standard output.
 */
#include "cli/AddCommand.h"

#include "cli/CommandLine.h"
#include "cli/TargetFolder.h"
#include "exchange/NewBookmarks.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace lintora {

namespace {

const QString Name = QStringLiteral("add");

} // namespace

int runAddCommand(const QStringList& arguments, CommandOutput& io)
{
    QCommandLineParser parser;
    const QCommandLineOption title(
        QStringLiteral("title"), QStringLiteral("The title, which names the file. Default: the URL's host."),
        QStringLiteral("T"));
    const QCommandLineOption comment(QStringLiteral("comment"), QStringLiteral("The comment."),
                                     QStringLiteral("C"));
    const QCommandLineOption into(QStringLiteral("into"),
                                  QStringLiteral("The folder to make it in. Default: the favorites folder of "
                                                 "Lintora.ini."),
                                  QStringLiteral("FOLDER"));
    parser.addOptions({title, comment, into});
    parser.addPositionalArgument(QStringLiteral("URL"), QStringLiteral("The bookmark's address."));
    // A result of zero or more means the parse has already ended the command (help shown, or a
    // usage error reported), and that code is returned as it is; only a negative result lets the
    // command go on.
    const int parsed = parseSubcommand(
        parser, arguments, QStringLiteral("add URL [--title T] [--comment C] [--into FOLDER]"),
        QStringLiteral(
            "Makes a bookmark: a shortcut file (.URL) as Windows writes it, named from its title as "
            "the import names them. An existing file is never replaced: a clash becomes "
            "\"name (2)\". Prints the path of the file made."),
        io);
    if (parsed >= 0)
        return parsed;
    if (parser.positionalArguments().size() != 1)
        return usageError(io, Name, QStringLiteral("give exactly one URL"));
    // Surrounding blanks are dropped, so an argument of only spaces becomes empty and is refused
    // on the next line.
    const QString url = parser.positionalArguments().first().trimmed();
    if (url.isEmpty())
        return usageError(io, Name, QStringLiteral("the URL is empty"));

    // Without --into, nullopt is passed and targetFolder chooses the folder. When it gives
    // nothing, the command ends with Failure and prints no message of its own here.
    const std::optional<QString> folder =
        targetFolder(parser.isSet(into) ? std::optional(parser.value(into)) : std::nullopt, Name, io);
    if (!folder)
        return ExitCode::Failure;
    // An unset --title or --comment gives an empty string here. NameClash::Number turns a taken
    // name into "name (2)" instead of overwriting the file.
    const QString made =
        createBookmark(*folder, parser.value(title), url, parser.value(comment), NameClash::Number);
    io.print(made + QLatin1Char('\n'));
    return ExitCode::Success;
}

} // namespace lintora
