#include "platform/RenameNoReplace.h"

#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/LinkSafeWalk.h"
#include "platform/PathNames.h"

#include <QByteArray>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace lintora {

namespace {

QByteArray canonical(const QByteArray& path)
{
    char buffer[PATH_MAX];
    if (!::realpath(path.constData(), buffer))
        return QByteArray();
    return QByteArray(buffer);
}

// Moving a folder into itself or below itself.
bool movesIntoOwnSubtree(const QByteArray& from, const QByteArray& to)
{
    const QByteArray source = canonical(from);
    const QByteArray targetParent = canonical(parentFolderOf(to));
    if (source.isEmpty() || targetParent.isEmpty())
        return false; // the rename itself will fail
    return targetParent == source || targetParent.startsWith(source + '/') || source == "/";
}

} // namespace

bool renameNoReplace(const QString& from, const QString& to, const QString& root)
{
    QString fromFolder;
    QString toFolder;
    QByteArray f;
    QByteArray t;
    if (from.isEmpty() || to.isEmpty() || !splitLastName(from, fromFolder, f) ||
        !splitLastName(to, toFolder, t))
        return false;
    // Both folders are held open from here on: a link put in place of one of them later changes
    // nothing about where the entry goes.
    FdCloser fromDir{openFolderBelow(root, fromFolder)};
    if (fromDir.fd < 0)
        return false;
    FdCloser toDir{openFolderBelow(root, toFolder)};
    if (toDir.fd < 0)
        return false;
    const auto source = statAt(fromDir.fd, f.constData(), FollowLinks::No);
    if (!source)
        return false;
    const bool isFolder = S_ISDIR(source->st_mode);
    if (isFolder && movesIntoOwnSubtree(encodeFileName(from), encodeFileName(to)))
        return false;
    if (::renameat2(fromDir.fd, f.constData(), toDir.fd, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // The file system cannot rename without replacing.
    if (!isFolder) {
        if (::linkat(fromDir.fd, f.constData(), toDir.fd, t.constData(), 0) == 0) {
            if (::unlinkat(fromDir.fd, f.constData(), 0) == 0)
                return true;
            ::unlinkat(toDir.fd, t.constData(), 0);
            return false;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            return false; // EEXIST among them
    }
    // No hard links either: check, then rename (the only way left on such a file system).
    if (statAt(toDir.fd, t.constData(), FollowLinks::No))
        return false;
    return ::renameat(fromDir.fd, f.constData(), toDir.fd, t.constData()) == 0;
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace lintora
