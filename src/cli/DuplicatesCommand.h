#pragma once

#include "cli/CommandOutput.h"

#include <QStringList>

namespace lintora {

// "duplicates [PATH...] [--format text|csv|json]": the bookmarks that share their URL with another
// one (compared as browsers compare addresses), each group standing together.
int runDuplicatesCommand(const QStringList& arguments, CommandOutput& io);

} // namespace lintora
