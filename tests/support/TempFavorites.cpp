/*
 * Builds favorites trees on disk for tests, below a QTemporaryDir. The QString helpers write
 * through QFile and mkpath. The raw helpers hand byte names straight to mkdir, open, opendir and
 * read, so names that no encoding decodes stay as they are. The destructor walks the tree twice by
 * bytes, first giving back write permission and then removing entries deepest first, before the
 * temporary directory's own removal runs. Shortcuts are written as CRLF text with CP932 values.
 */
#include "TempFavorites.h"

#include "platform/Cp932.h"
#include "platform/FileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lintora::test {

TempFavorites::TempFavorites()
{
    // The favorites sit one level below the temporary directory, which leaves scratch() room for
    // files outside them.
    m_root = m_dir.path() + QStringLiteral("/Favorites");
    QDir().mkpath(m_root);
}

namespace {

// Gives back write permission: a folder before its content is read (nftw visits it first).
int allowWrites(const char* path, const struct stat* st, int type, FTW*)
{
    // A folder that could not be read (FTW_DNR) gets its permissions back as well, so the removal
    // pass can enter it.
    if (type == FTW_D || type == FTW_DNR)
        ::chmod(path, 0755);
    else if (S_ISREG(st->st_mode))
        ::chmod(path, 0644);
    // Returning 0 keeps the walk going past any chmod that fails.
    return 0;
}

// With FTW_DEPTH this runs after a folder's content, so remove() finds each folder already empty.
int removeEntry(const char* path, const struct stat*, int, FTW*)
{
    ::remove(path);
    return 0;
}

} // namespace

TempFavorites::~TempFavorites()
{
    // By the bytes of every name: names that are not UTF-8 would defeat the temporary directory's
    // own clean-up, which goes by decoded names.
    const QByteArray top = QFile::encodeName(m_dir.path());
    ::nftw(top.constData(), allowWrites, 16, FTW_PHYS);
    ::nftw(top.constData(), removeEntry, 16, FTW_PHYS | FTW_DEPTH);
}

QByteArray TempFavorites::rootBytes() const
{
    // The temporary directory's own path is plain ASCII.
    return m_root.toLatin1();
}

QString TempFavorites::addRawFolder(const QByteArray& relative)
{
    const QByteArray path = bytesOf(relative);
    if (::mkdir(path.constData(), 0755) != 0)
        ADD_FAILURE() << "cannot make the folder " << path.toHex().constData();
    // The path is decoded as the program decodes it, so a test can compare it with what the code
    // under test reports.
    return decodeFileName(path);
}

QString TempFavorites::addRawFile(const QByteArray& relative, const QByteArray& content)
{
    const QByteArray path = bytesOf(relative);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A short write counts as a failure, just like a file that did not open.
    if (fd < 0 || ::write(fd, content.constData(), std::size_t(content.size())) != content.size())
        ADD_FAILURE() << "cannot write the file " << path.toHex().constData();
    if (fd >= 0)
        ::close(fd);
    return decodeFileName(path);
}

QList<QByteArray> TempFavorites::rawNames(const QByteArray& folder)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    // readdir gives no particular order, and the bytewise sort makes the list comparable between
    // runs.
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray TempFavorites::readRawBytes(const QByteArray& path)
{
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // A missing or unreadable file gives an empty array, the same result as an empty file.
    if (fd < 0)
        return content;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, n);
    ::close(fd);
    return content;
}

QString TempFavorites::addFolder(const QString& relative)
{
    const QString path = m_root + QLatin1Char('/') + relative;
    QDir().mkpath(path);
    return path;
}

QString TempFavorites::addFile(const QString& relative, const QByteArray& bytes)
{
    const QString path = m_root + QLatin1Char('/') + relative;
    // The parents are made from the file's own folder, so relative may name a file in folders not
    // yet added.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(bytes);
    return path;
}

QString TempFavorites::addShortcut(const QString& relativeFolder, const QString& title, const QString& url,
                                   const QString& comment, const QByteArray& extraLintoraLines)
{
    QByteArray bytes = "[InternetShortcut]\r\nURL=" + encodeCp932(url) + "\r\n";
    // The [Lintora] section is left out entirely when there is neither a comment nor extra lines.
    if (!comment.isEmpty() || !extraLintoraLines.isEmpty()) {
        bytes += "[Lintora]\r\n";
        if (!comment.isEmpty())
            bytes += "COMMENT=" + encodeCp932(comment) + "\r\n";
        // Appended as given, so the caller supplies each line's own CRLF.
        bytes += extraLintoraLines;
    }
    // An empty folder puts the shortcut straight in root(); folder "News" with title "Daily" gives
    // News/Daily.URL.
    const QString folder = relativeFolder.isEmpty() ? QString() : relativeFolder + QLatin1Char('/');
    return addFile(folder + title + QStringLiteral(".URL"), bytes);
}

QByteArray TempFavorites::readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void TempFavorites::makeReadOnly(const QString& path)
{
    struct stat st = {};
    const QByteArray p = QFile::encodeName(path);
    // Only the write bits are cleared, so read and execute stay: 0755 becomes 0555.
    if (::stat(p.constData(), &st) == 0)
        ::chmod(p.constData(), st.st_mode & ~0222);
}

} // namespace lintora::test
