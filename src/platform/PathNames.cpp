/*
 * Builds and cuts paths by their names alone. absoluteCleanPath puts the current directory in
 * front of a relative path, then folds away "." and "..". parentFolderOf and splitLastName cut a
 * path at its last slash.
 */
#include "platform/PathNames.h"

#include "platform/FileName.h"

#include <QStringList>
#include <cerrno>
#include <climits>
#include <unistd.h>
#include <vector>

namespace lintora {

QString absoluteCleanPath(const QString& path)
{
    QString absolute = path;
    if (!path.startsWith(QLatin1Char('/'))) {
        QString current = QStringLiteral("/");
        std::vector<char> buffer(PATH_MAX);
        for (;;) {
            if (::getcwd(buffer.data(), buffer.size())) {
                current = decodeFileName(QByteArray(buffer.data()));
                break;
            }
            if (errno != ERANGE)
                break;
            // getcwd fails with ERANGE when the buffer is too short, so the buffer doubles and the
            // call is tried again, e.g. 4096 then 8192; any other failure keeps "/" as the base.
            buffer.resize(buffer.size() * 2);
        }
        absolute = current + QLatin1Char('/') + path;
    }
    // By the names alone, as a path is read: "." stays, ".." goes one folder up, never above "/".
    QStringList kept;
    for (const QString& part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    // With nothing kept the result is still "/": "/a/.." gives "/".
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

QByteArray parentFolderOf(const QByteArray& path)
{
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    // "a/b//" is trimmed to "a/b" and gives "a"; "/a" gives "/"; "a" gives ".".
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return trimmed.left(slash);
}

bool splitLastName(const QString& path, QString& folder, QByteArray& name)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
    // With no slash, slash is -1, so mid(0) is the whole path; a trailing slash leaves an empty
    // name, so "a/" returns false.
    name = encodeFileName(path.mid(slash + 1));
    return !name.isEmpty() && name != "." && name != "..";
}

} // namespace lintora
