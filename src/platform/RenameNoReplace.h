#pragma once

#include <QString>

// Every path here is a QString as decodeFileName gives it (platform/FileName.h): each call reaches
// the file system with the path's exact bytes, whatever they are.

namespace lintora {

// Renames or moves a file or folder, never replacing an existing target. False when the target
// exists, the source is missing, a folder would move into its own subtree, or the file system
// refuses. With root given, false too when the folder part of either path below root passes
// through a symbolic link (see openFolderBelow).
bool renameNoReplace(const QString& from, const QString& to, const QString& root = QString());

// A name that a rename may give: not empty of meaning for a path ("." or ".."), and without "/".
bool isPlainName(const QString& name);

} // namespace lintora
