#pragma once

#include <QIODevice>
#include <QString>
#include <QStringView>

namespace lintora {

// Where a subcommand writes: its results on out, progress and messages on err.
struct CommandOutput
{
    QIODevice& out;
    QIODevice& err;
    bool errIsTerminal = false; // progress may redraw one line in place
    // SIGINT and SIGTERM interrupt a check run (the program itself; tests interrupt otherwise).
    bool watchSignals = false;

    void print(const QString& text);
    void say(const QString& text);
};

// text safe to show on a terminal: every control character but those in kept is written out, C0
// and DEL as "\xHH" (ESC as "\x1B"), C1 as "\uHHHH" (upper-case hex), so that a title, URL, comment
// or name can neither move the cursor, set the window's title or the clipboard, nor clear the
// screen.
QString withControlsEscaped(const QString& text, QStringView kept = {});

// A message as it is printed: every file name in it in its shown form (displayFileName), never as
// "?" for bytes that are not UTF-8, and control characters escaped except line breaks and tabs.
QString shownMessage(const QString& text);

// The exit codes of every subcommand.
namespace ExitCode {
constexpr int Success = 0;       // every checked bookmark is readable (or: done)
constexpr int NotReadable = 1;   // some checked bookmark is not readable
constexpr int Failure = 2;       // a usage error, or a file that could not be read or written
constexpr int Interrupted = 130; // SIGINT or SIGTERM ended the run early
} // namespace ExitCode

} // namespace lintora
