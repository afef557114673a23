/*
 * Runs the check subcommand. The options are validated into ParallelCheckRun::Options and a
 * CheckSelection, and the report file is opened. Then every bookmark's stored check state is read
 * to choose the jobs and to number their hosts, and ParallelCheckRun is run. Its finish callback
 * collects progress, write failures and report records on the calling thread. Afterwards the write
 * failures are reported, the report is committed and a summary is printed. An interrupt's exit
 * code overrides Failure, which overrides NotReadable, which overrides Success.
 */
#include "cli/CheckCommand.h"

#include "check/ParallelCheckRun.h"
#include "cli/BookmarkPaths.h"
#include "cli/CheckProgress.h"
#include "cli/CommandLine.h"
#include "cli/RecordWriter.h"
#include "cli/TargetFolder.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/ParallelFor.h"
#include "platform/PathNames.h"
#include "store/BookmarkFile.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <csignal>
#include <optional>
#include <sys/signalfd.h>
#include <unistd.h>

namespace lintora {

namespace {

const QString Name = QStringLiteral("check");

// Which bookmarks a run checks. The conditions on the last result add up: a bookmark is checked
// when it meets any of them (all are checked when none is given); an ignored URL is never checked.
struct CheckSelection
{
    bool unchecked = false;
    std::optional<double> olderThanDays;
    bool failed = false;
    QList<QRegularExpression> ignore;

    bool selects(const BookmarkCheckState& state, TDateTime now) const
    {
        // A file that could not be read is never selected. An ignore pattern then beats every
        // other condition, and with no condition given, every remaining bookmark is selected.
        if (!state.present)
            return false;
        for (const QRegularExpression& pattern : ignore) {
            if (pattern.match(state.url).hasMatch())
                return false;
        }
        // The age is the difference of the two dates, compared with the days as they are. With
        // --older-than 30, a bookmark checked 31.5 days before now is selected and one checked 10
        // days before is not. With 0, any date before now is selected.
        if (!unchecked && !olderThanDays && !failed)
            return true;
        if (unchecked && state.status == CheckStatusCode::NotChecked)
            return true;
        // Never checked counts as older than any age.
        if (olderThanDays && (state.checkDate == NullDateTime || now - state.checkDate > *olderThanDays))
            return true;
        // --failed selects exactly these three stored statuses, and nothing else.
        return failed && (state.status == CheckStatusCode::Unreadable ||
                          state.status == CheckStatusCode::CannotConnect ||
                          state.status == CheckStatusCode::Unprocessable);
    }
};

// The host that the per-host limit counts a URL against; empty when there is nothing to fetch.
QString hostOf(const QString& url)
{
    // The host is lowercased, so "Example.COM" and "example.com" count against the same per-host
    // limit. A URL that has no host gives an empty string, which the job loop maps to host index
    // 0.
    return QUrl(url.trimmed(), QUrl::TolerantMode).host().toLower();
}

// "HOST:PORT", the host in brackets when it is an IPv6 address.
bool parseProxy(const QString& text, QString& host, int& port)
{
    // Splitting at the last colon keeps an IPv6 address whole. For example, "[::1]:8080" gives
    // host "[::1]", which becomes "::1" once the brackets are removed, and port 8080. A colon at
    // position 0 (":8080") or no colon at all is refused.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    port = text.mid(colon + 1).toInt(&ok);
    return ok && port > 0 && port <= 65535 && !host.isEmpty() && !host.contains(QLatin1Char('/'));
}

bool positiveInteger(const QString& text, int& value)
{
    bool ok = false;
    // toInt fails on "", "8.5" or "eight", and zero or a negative number is refused too.
    value = text.toInt(&ok);
    return ok && value > 0;
}

// SIGINT and SIGTERM, blocked in every thread of the run, come through a descriptor that the run
// watches, so that an interrupt is handled like any other event and never inside a signal handler.
int watchInterruptSignals()
{
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    // Before any thread is started, so that all of them inherit the mask. The program ends after
    // the command, so the mask stays.
    pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
    // The descriptor is non-blocking, so reading it never stalls the run, and close-on-exec, so no
    // child process keeps it. A failure returns -1, which the run takes as having no signal
    // descriptor.
    return ::signalfd(-1, &interrupts, SFD_CLOEXEC | SFD_NONBLOCK);
}

QJsonValue numberOrNull(bool present, double value)
{
    // Gives JSON null when no request was made, so the report can tell "no time" apart from a time
    // of 0.
    return present ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

} // namespace

int runCheckCommand(const QStringList& arguments, CommandOutput& io)
{
    // This is done first, so the signal mask is in place before any thread starts. CloseOnExit
    // closes the descriptor on every return path, usage errors included.
    const int signalFd = io.watchSignals ? watchInterruptSignals() : -1;
    struct CloseOnExit
    {
        int fd;
        ~CloseOnExit()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } const signalFdCloser{signalFd};

    QCommandLineParser parser;
    // The default strings "8" and "2" are what parser.value returns when the option is not given,
    // so the same validation covers both cases.
    const QCommandLineOption jobs(QStringLiteral("jobs"),
                                  QStringLiteral("Checks N bookmarks at once (default 8)."),
                                  QStringLiteral("N"), QStringLiteral("8"));
    const QCommandLineOption perHost(QStringLiteral("per-host"),
                                     QStringLiteral("At most N checks at once to one host (default 2)."),
                                     QStringLiteral("N"), QStringLiteral("2"));
    // The help text and the default are in whole seconds, derived from CheckTimeOutMs.
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("The longest any single wait of a check may last: the name "
                       "lookup, the connection, each wait for data (default %1).")
            .arg(CheckTimeOutMs / 1000),
        QStringLiteral("SECONDS"), QString::number(CheckTimeOutMs / 1000));
    const QCommandLineOption unchecked(
        QStringLiteral("unchecked"),
        QStringLiteral("Checks the bookmarks that have no result yet (未調査)."));
    const QCommandLineOption olderThan(
        QStringLiteral("older-than"),
        QStringLiteral(
            "Checks the bookmarks whose last check is older than DAYS days, or that were never checked."),
        QStringLiteral("DAYS"));
    const QCommandLineOption failed(
        QStringLiteral("failed"),
        QStringLiteral("Checks the bookmarks whose last result is 読込不可, 接続不可 "
                       "or 処理不可. With --unchecked and --older-than: any of them."));
    const QCommandLineOption ignore(
        QStringLiteral("ignore"),
        QStringLiteral("Skips the bookmarks whose URL matches the regular expression "
                       "REGEX (anywhere in the URL). May be repeated."),
        QStringLiteral("REGEX"));
    const QCommandLineOption dryRun(
        QStringLiteral("dry-run"),
        QStringLiteral("Checks and reports, but writes nothing into the shortcut files."));
    const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")},
                                   QStringLiteral("Shows neither progress nor summary."));
    const QCommandLineOption report(
        QStringLiteral("report"),
        QStringLiteral("Writes one record per checked bookmark to FILE: path, title, "
                       "URL, status, status text, HTTP status, final URL, response "
                       "time, error."),
        QStringLiteral("FILE"));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("The report's format: csv or json (default: json for a FILE "
                       "ending in .json, else csv). In csv, a text that begins with = + - @ tab or CR "
                       "is quoted after a ', so that no spreadsheet runs it."),
        QStringLiteral("FORMAT"));
    const QCommandLineOption proxy(
        QStringLiteral("proxy"),
        QStringLiteral("Checks through the HTTP proxy HOST:PORT instead of the one of "
                       "the settings file."),
        QStringLiteral("HOST:PORT"));
    const QCommandLineOption noProxy(QStringLiteral("no-proxy"),
                                     QStringLiteral("Connects directly, whatever the settings file says."));
    parser.addOptions({jobs, perHost, timeout, unchecked, olderThan, failed, ignore, dryRun, quiet, report,
                       format, proxy, noProxy});
    addPathArguments(parser);
    const int parsed = parseSubcommand(
        parser, arguments, QStringLiteral("check [options] [PATH...]"),
        QStringLiteral("Checks the links of bookmarks as the window's 接続確認 does and stores each result "
                       "(DATE, STATUS, RESPONS) in its shortcut file, many at once.\nExit code: 0 when every "
                       "checked bookmark is readable, 1 when any is not, 2 on a usage error or a file that "
                       "could not be written, 130 when interrupted (Ctrl+C)."),
        io);
    if (parsed >= 0)
        return parsed;

    ParallelCheckRun::Options options;
    // Every check at once has a thread of its own.
    constexpr int MostJobs = 512;
    // Both bounds are checked: "0", "-3" and "600" are refused, while "1" and "512" are accepted.
    if (!positiveInteger(parser.value(jobs), options.jobs) || options.jobs > MostJobs)
        return usageError(io, Name, QStringLiteral("--jobs needs a whole number from 1 to %1").arg(MostJobs));
    if (!positiveInteger(parser.value(perHost), options.perHost))
        return usageError(io, Name, QStringLiteral("--per-host needs a whole number above 0"));
    bool ok = false;
    const double timeoutSeconds = parser.value(timeout).toDouble(&ok);
    // The negated test also refuses NaN, and the upper bound is one day (86400 s).
    if (!ok || !(timeoutSeconds > 0) || timeoutSeconds > 86400)
        return usageError(io, Name, QStringLiteral("--timeout needs a number of seconds above 0"));
    // Rounds to the nearest millisecond: 2.5 s gives 2500 ms, and 0.0004 s rounds to 0 and is
    // raised to 1 ms.
    const int timeoutMs = std::max(1, int(timeoutSeconds * 1000 + 0.5));

    CheckSelection selection;
    selection.unchecked = parser.isSet(unchecked);
    selection.failed = parser.isSet(failed);
    if (parser.isSet(olderThan)) {
        const double days = parser.value(olderThan).toDouble(&ok);
        // Zero days is allowed; a negative number or one that cannot be read is a usage error.
        if (!ok || days < 0)
            return usageError(io, Name, QStringLiteral("--older-than needs a number of days"));
        selection.olderThanDays = days;
    }
    for (const QString& pattern : parser.values(ignore)) {
        // An invalid pattern is refused before any file is read, with the pattern and Qt's error
        // text in the message. A valid one matches anywhere in the URL because it is not anchored.
        QRegularExpression expression(pattern);
        if (!expression.isValid())
            return usageError(io, Name,
                              QStringLiteral("--ignore '%1': %2").arg(pattern, expression.errorString()));
        selection.ignore.append(expression);
    }

    std::optional<RecordFormat> reportFormat;
    if (parser.isSet(format)) {
        reportFormat = recordFormatNamed(parser.value(format));
        // RecordFormat::Text is refused, because a report is CSV or JSON only. --format without
        // --report is also a usage error.
        if (!reportFormat || *reportFormat == RecordFormat::Text)
            return usageError(
                io, Name,
                QStringLiteral("unknown report format '%1' (csv or json)").arg(parser.value(format)));
        if (!parser.isSet(report))
            return usageError(io, Name, QStringLiteral("--format needs --report FILE"));
    } else if (parser.isSet(report)) {
        // Without --format, the extension decides, ignoring case: "out.JSON" gives JSON, and
        // "out.txt" gives CSV.
        reportFormat = parser.value(report).endsWith(QLatin1String(".json"), Qt::CaseInsensitive)
                           ? RecordFormat::Json
                           : RecordFormat::Csv;
    }
    if (parser.isSet(proxy) && parser.isSet(noProxy))
        return usageError(io, Name, QStringLiteral("--proxy and --no-proxy exclude each other"));

    const QStringList pathArguments = parser.positionalArguments();
    // The settings are read when there is no PATH (the favorites folder is needed) or when neither
    // proxy option overrides the settings' proxy. With PATH arguments and --proxy or --no-proxy,
    // the settings file is not read at all.
    const bool settingsNeeded = pathArguments.isEmpty() || (!parser.isSet(proxy) && !parser.isSet(noProxy));
    const LoadedSettings settings = settingsNeeded ? readCliSettings() : LoadedSettings();
    if (parser.isSet(proxy)) {
        if (!parseProxy(parser.value(proxy), options.connection.proxyHost, options.connection.proxyPort))
            return usageError(io, Name, QStringLiteral("--proxy needs HOST:PORT"));
        // Besides the proxy, only the timeout is set on the connection; the settings file's
        // connection is not used.
        options.connection.timeoutMs = timeoutMs;
    } else if (parser.isSet(noProxy)) {
        options.connection.timeoutMs = timeoutMs;
    } else {
        options.connection = connectionFromSettings(settings.settings, timeoutMs);
    }
    options.writeResults = !parser.isSet(dryRun);

    // The report is opened before any check, so that a report that cannot be written costs none.
    std::unique_ptr<QSaveFile> reportFile;
    std::unique_ptr<RecordWriter> reportWriter;
    if (reportFormat) {
        // QSaveFile replaces the file at that path only on commit. An early return, such as a
        // failed path collection, therefore leaves any existing file there untouched.
        reportFile = std::make_unique<QSaveFile>(parser.value(report));
        if (!reportFile->open(QIODevice::WriteOnly)) {
            sayError(io, Name,
                     QStringLiteral("cannot write the report %1: %2")
                         .arg(displayFileName(parser.value(report)), reportFile->errorString()));
            return ExitCode::Failure;
        }
        reportWriter = std::make_unique<RecordWriter>(
            *reportFile, *reportFormat,
            QStringList{QStringLiteral("path"), QStringLiteral("title"), QStringLiteral("url"),
                        QStringLiteral("status"), QStringLiteral("status_text"),
                        QStringLiteral("http_status"), QStringLiteral("final_url"),
                        QStringLiteral("response_time"), QStringLiteral("error")});
    }

    const std::optional<QStringList> paths = collectBookmarkPaths(pathArguments, settings, Name, io);
    if (!paths)
        return ExitCode::Failure;
    // The folder the files were found below: the settings' favorites folder, or the one folder given
    // (the paths were found, so there is one to name without a message).
    if (pathArguments.size() <= 1) {
        const std::optional<QString> folder =
            targetFolder(pathArguments.isEmpty() ? std::nullopt : std::optional(pathArguments.first()), Name,
                         io, &settings);
        // options.favoritesFolder is set only for a folder that exists. A single .URL argument
        // therefore leaves it unset, unless targetFolder names a folder for it.
        if (folder && directoryExists(*folder))
            options.favoritesFolder = *folder;
    }

    // Which bookmarks to check, and the host of each: one read of every file, a block of files at a
    // time on a few threads, so that only a block's host names are ever held besides the paths.
    const TDateTime now = Clock::now();
    std::vector<ParallelCheckRun::Job> runJobs;
    QHash<QString, int> hostIndex;
    // Index 0 is reserved for the empty host, the "none" of Job. The other hosts get 1, 2, … in
    // the order they first appear, and the size of the map becomes the run's hostCount.
    hostIndex.insert(QString(), 0);
    constexpr qsizetype SelectionBlock = 4096;
    std::vector<std::optional<QString>> blockHosts;
    for (qsizetype first = 0; first < paths->size(); first += SelectionBlock) {
        // For example, 10000 paths are read in blocks of 4096, 4096 and 1808.
        const qsizetype count = std::min(SelectionBlock, paths->size() - first);
        blockHosts.assign(std::size_t(count), std::nullopt);
        // Each index writes only its own slot of blockHosts, so the threads share no other state.
        // An unselected bookmark keeps nullopt, while a selected one without a host gets an empty
        // string.
        forEachIndexInBlocks(std::size_t(count), 256, 1024, [&](std::size_t i) {
            const BookmarkCheckState state = TBMFile::ReadCheckStateOf((*paths)[first + qsizetype(i)]);
            if (selection.selects(state, now))
                blockHosts[i] = hostOf(state.url);
        });
        // This pass runs on one thread in path order, so the jobs keep the order of the paths and
        // the host numbering is the same from run to run.
        for (qsizetype i = 0; i < count; ++i) {
            const std::optional<QString>& host = blockHosts[std::size_t(i)];
            if (!host)
                continue;
            auto it = hostIndex.find(*host);
            if (it == hostIndex.end())
                it = hostIndex.insert(*host, int(hostIndex.size()));
            runJobs.push_back({first + i, it.value()});
        }
    }
    // Assigning an empty vector frees the last block's host names before the run starts.
    blockHosts = {};

    const bool isQuiet = parser.isSet(quiet);
    CheckProgress progress(io.err,
                           isQuiet            ? CheckProgress::Style::Quiet
                           : io.errIsTerminal ? CheckProgress::Style::Terminal
                                              : CheckProgress::Style::Lines,
                           qsizetype(runJobs.size()));
    QStringList writeFailures;
    bool allReadable = true;
    ParallelCheckRun run(options);
    run.run(
        *paths, runJobs, int(hostIndex.size()),
        [&](ParallelCheckRun::Finished& f) {
            const CheckOutcome& o = f.outcome;
            progress.finished(o.status);
            allReadable = allReadable && o.status == CheckStatusCode::Readable;
            if (!f.writeFailure.isEmpty())
                writeFailures.append(f.writeFailure);
            if (reportWriter) {
                const QString& path = (*paths)[f.path];
                // A negative httpStatusCode becomes an empty JSON value in the http_status column.
                reportWriter->write({path, shownTitleOfPath(path), o.url, o.status,
                                     TBMFile::StatusText(o.status),
                                     o.httpStatusCode >= 0 ? QJsonValue(o.httpStatusCode) : QJsonValue(),
                                     o.finalUrl, numberOrNull(o.requested, o.responseTime()), o.errorText});
            }
        },
        [&] { progress.tick(); }, 100, signalFd);
    progress.end();

    int exitCode = allReadable ? ExitCode::Success : ExitCode::NotReadable;
    for (const QString& failure : writeFailures)
        sayError(io, Name, failure);
    // Any write failure turns the exit code into Failure, even when every checked bookmark was
    // readable.
    if (!writeFailures.isEmpty())
        exitCode = ExitCode::Failure;
    if (reportWriter) {
        // The report is committed even when the run was interrupted, so it holds the records of
        // the checks that finished.
        reportWriter->finish();
        if (!reportFile->commit()) {
            sayError(io, Name,
                     QStringLiteral("cannot write the report %1: %2")
                         .arg(displayFileName(parser.value(report)), reportFile->errorString()));
            exitCode = ExitCode::Failure;
        }
    }
    // This is decided last, so an interrupt overrides every other exit code.
    if (run.interrupted())
        exitCode = ExitCode::Interrupted;

    if (!isQuiet) {
        QString summary = QStringLiteral("Checked %1 of %2 bookmarks in %3 s (%4/s): %5\n")
                              .arg(progress.done())
                              .arg(runJobs.size())
                              .arg(progress.seconds(), 0, 'f', 1)
                              .arg(progress.checksPerSecond(), 0, 'f', 1)
                              .arg(progress.countsText());
        // Counts the bookmarks that were found but not selected. For example, 1000 files with 300
        // jobs gives "700 of 1000".
        if (qsizetype(runJobs.size()) < paths->size())
            summary += QStringLiteral("%1 of %2 bookmarks were not selected.\n")
                           .arg(paths->size() - qsizetype(runJobs.size()))
                           .arg(paths->size());
        if (run.interrupted())
            summary += QStringLiteral("Interrupted: %1 not checked.\n")
                           .arg(qsizetype(runJobs.size()) - progress.done());
        if (!options.writeResults)
            summary += QStringLiteral("Dry run: no shortcut file was written.\n");
        if (!writeFailures.isEmpty())
            summary += QStringLiteral("%1 results could not be written.\n").arg(writeFailures.size());
        io.print(summary);
    }
    return exitCode;
}

} // namespace lintora
