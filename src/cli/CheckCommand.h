#pragma once

#include "cli/CommandOutput.h"

#include <QStringList>

namespace lintora {

// "check [PATH...]": checks the links of the bookmarks with the window's check and stores each
// result in its shortcut file as the window does, many at once. arguments start with the
// subcommand's name. Exit codes: ExitCode.
int runCheckCommand(const QStringList& arguments, CommandOutput& io);

} // namespace lintora
