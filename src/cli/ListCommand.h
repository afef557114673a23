#pragma once

#include "cli/CommandOutput.h"

#include <QStringList>

namespace lintora {

// "list [PATH...] [--status TEXT] [--format text|csv|json]": the rows of the bookmark list (title,
// URL, comment, status text, response, check date, path) in the list's order, each read as the
// window reads it. arguments start with the subcommand's name.
int runListCommand(const QStringList& arguments, CommandOutput& io);

} // namespace lintora
