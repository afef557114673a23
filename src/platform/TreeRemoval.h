#pragma once

#include <QStringList>

namespace lintora {

// Removes files and folders (with their whole subtrees) permanently. Symbolic links are removed as
// links, never followed. Returns the paths that could not be removed completely. Every path is a
// QString as decodeFileName gives it (platform/FileName.h).
QStringList removePermanently(const QStringList& paths);

} // namespace lintora
