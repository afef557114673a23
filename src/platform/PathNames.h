#pragma once

#include <QByteArray>
#include <QString>

// Paths worked out by their names alone: nothing here asks whether a name exists or is a link.

namespace lintora {

// path made absolute (against the current directory) and cleaned by its names alone: no ".", no
// "..", no doubled or trailing "/". Links are not resolved.
QString absoluteCleanPath(const QString& path);

// The folder part of a path in file-system bytes: "." for a bare name, "/" for a name just below
// the root. Trailing "/" are passed over.
QByteArray parentFolderOf(const QByteArray& path);

// The folder part and the last name of a path, the name in file-system bytes; false when there is
// no usable last name (none at all, "." or "..").
bool splitLastName(const QString& path, QString& folder, QByteArray& name);

} // namespace lintora
