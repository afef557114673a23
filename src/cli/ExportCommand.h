#pragma once

#include "cli/CommandOutput.h"

#include <QStringList>

namespace lintora {

// "export [FOLDER] -o FILE": a folder (the favorites folder of Lintora.ini by default) with
// everything below it to a bookmark HTML file, as the window's エクスポート does it; "-o -" writes
// to standard output. arguments start with the subcommand's name.
int runExportCommand(const QStringList& arguments, CommandOutput& io);

} // namespace lintora
