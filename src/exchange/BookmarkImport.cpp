#include "exchange/BookmarkImport.h"

#include "exchange/BookmarkExchangeError.h"
#include "exchange/BookmarkHtmlReader.h"
#include "exchange/BookmarkNames.h"
#include "platform/BoundedRead.h"
#include "platform/Cp932.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/FolderListing.h"
#include "platform/SafeWrite.h"
#include "store/BookmarkFile.h"
#include "store/FolderScan.h"
#include "store/IniFile.h"

#include <QSet>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lintora {

namespace {

// A folder being filled, with the names already taken in it (by clashKey).
struct TargetFolder
{
    QString path;
    QSet<QString> taken;
};

// Enough to get past any number of equal titles in one folder; a folder that still clashes after
// this many is not a place to import into.
constexpr int MaxAttempts = 100000;

[[noreturn]] void throwWriteError(const QString& path)
{
    throw WriteError(path, writeErrorText(path));
}

qint64 fileTimeOf(const BookmarkHtmlEntry& entry)
{
    return entry.lastModified > 0 ? entry.lastModified : entry.addDate;
}

timespec asTimespec(qint64 seconds)
{
    timespec t{};
    t.tv_sec = time_t(seconds);
    return t;
}

// Creates the folder under the first free name; returns that name.
QString createFolder(TargetFolder& parent, const QString& name, QString& path)
{
    for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
        const QString candidate = BookmarkNames::numbered(name, attempt);
        const QString key = BookmarkNames::clashKey(candidate);
        if (parent.taken.contains(key))
            continue;
        path = joinPath(parent.path, candidate);
        parent.taken.insert(key);
        if (::mkdir(encodeFileName(path).constData(), 0777) == 0)
            return candidate;
        if (errno != EEXIST) // something made since the folder was listed is skipped like the rest
            throwWriteError(path);
    }
    throwWriteError(joinPath(parent.path, name));
}

// Creates the shortcut file under the first free name (an existing file is never touched), complete
// the moment it appears, so that no other writer ever reads it half written; returns that name
// without ".URL".
QString createShortcut(TargetFolder& parent, const QString& name, const QByteArray& bytes, qint64 time)
{
    static const QString Extension = QStringLiteral(".URL");
    for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
        const QString candidate = BookmarkNames::numbered(name, attempt, Extension);
        const QString key = BookmarkNames::clashKey(candidate);
        if (parent.taken.contains(key))
            continue;
        parent.taken.insert(key);
        const QString path = joinPath(parent.path, candidate);
        const bool created = createFileSafely(path, bytes, [time](int fd) {
            if (time > 0) {
                const timespec times[2] = {asTimespec(time), asTimespec(time)};
                ::futimens(fd, times); // the date is a courtesy: a refusal is no failure of the import
            }
        });
        if (created)
            return candidate.chopped(Extension.size());
    }
    throwWriteError(joinPath(parent.path, name));
}

QString percentEncoded(QStringView character)
{
    QString out;
    for (const char byte : character.toUtf8())
        out += QLatin1Char('%') +
               QString::number(quint8(byte), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    return out;
}

// Where the host of an address with "//" stands: [start, end), or start < 0 when there is none.
void hostRange(const QString& url, qsizetype& start, qsizetype& end)
{
    start = -1;
    const qsizetype slashes = url.indexOf(QLatin1String("://"));
    if (slashes <= 0)
        return;
    const qsizetype authority = slashes + 3;
    qsizetype authorityEnd = url.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = url.indexOf(stop, authority);
        if (at >= 0 && at < authorityEnd)
            authorityEnd = at;
    }
    const qsizetype user = url.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
    start = user >= authority ? user + 1 : authority;
    end = authorityEnd;
    if (start < end && url[start] != QLatin1Char('[')) {
        const qsizetype port = url.indexOf(QLatin1Char(':'), start);
        if (port >= 0 && port < end)
            end = port;
    }
}

} // namespace

QString cp932SafeUrl(const QString& url)
{
    QString u;
    u.reserve(url.size());
    for (const QChar c : url) {
        if (c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            u += c;
    }
    while (!u.isEmpty() && u.front().unicode() <= 0x20)
        u.remove(0, 1);
    while (!u.isEmpty() && u.back().unicode() <= 0x20)
        u.chop(1);
    if (canEncodeCp932(u))
        return u;

    qsizetype hostStart = -1;
    qsizetype hostEnd = -1;
    hostRange(u, hostStart, hostEnd);
    if (hostStart >= 0) {
        const QString host = u.mid(hostStart, hostEnd - hostStart);
        if (!canEncodeCp932(host)) {
            const QByteArray ace = QUrl::toAce(host);
            if (!ace.isEmpty())
                u.replace(hostStart, hostEnd - hostStart, QString::fromLatin1(ace));
        }
    }
    QString out;
    out.reserve(u.size() * 3);
    for (qsizetype i = 0; i < u.size();) {
        const qsizetype units =
            u[i].isHighSurrogate() && i + 1 < u.size() && u[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView character = QStringView(u).mid(i, units);
        if (units == 1 && canEncodeCp932(character.toString()))
            out += character;
        else
            out += percentEncoded(character);
        i += units;
    }
    return out;
}

QByteArray shortcutFileBytes(const QString& url, const QString& comment, bool* changedComment)
{
    // The INI layer's own write rules, on an empty file: "[InternetShortcut]" CR LF "URL=..." CR LF.
    QByteArray bytes =
        ini::withValue(QByteArray(), "InternetShortcut", "URL", encodeCp932(cp932SafeUrl(url)));
    const bool lossy = !comment.isEmpty() && !canEncodeCp932(comment);
    if (!comment.isEmpty())
        bytes = ini::withValue(bytes, TBMFile::PrivateSection, "COMMENT", encodeCp932(comment));
    if (changedComment)
        *changedComment = lossy;
    return bytes;
}

ImportSummary importBookmarkHtml(const QString& htmlFile, const QString& intoFolder)
{
    // A browser's bookmark file with icons runs to megabytes, far beyond a shortcut's read bound; one
    // larger than this bound is refused rather than imported in part.
    constexpr qsizetype MaxBookmarkHtmlBytes = qsizetype(256) << 20;
    QByteArray bytes;
    bool truncated = false;
    if (!readWholeFile(htmlFile, bytes, &truncated, MaxBookmarkHtmlBytes) || truncated)
        throw BookmarkExchangeError(QStringLiteral("%1 を読み込めません").arg(htmlFile));
    const BookmarkHtmlDocument document = BookmarkHtmlReader::read(bytes);
    if (!document.isBookmarkFile)
        throw BookmarkExchangeError(
            QStringLiteral("%1 はブックマークの HTML ファイルではありません").arg(htmlFile));
    return importBookmarkDocument(document, intoFolder);
}

ImportSummary importBookmarkDocument(const BookmarkHtmlDocument& document, const QString& intoFolder)
{
    if (!directoryExists(intoFolder))
        throw BookmarkExchangeError(QStringLiteral("フォルダ %1 が見つかりません").arg(intoFolder));
    // A folder that nobody may write to is read-only, for root as for anyone.
    struct stat st
    {
    };
    const QByteArray nativeInto = encodeFileName(intoFolder);
    if (::stat(nativeInto.constData(), &st) != 0 || (st.st_mode & 0222) == 0 ||
        ::faccessat(AT_FDCWD, nativeInto.constData(), W_OK, AT_EACCESS) != 0)
        throwWriteError(intoFolder);

    ImportSummary summary;
    // targets[0] is intoFolder; a folder entry's own target is targets[targetOf[index]].
    std::vector<TargetFolder> targets(1);
    targets[0].path = intoFolder;
    std::vector<DirEntry> existing;
    enumerateFolder(intoFolder, EnumerateMode::Folders, existing);
    for (const DirEntry& e : existing)
        targets[0].taken.insert(BookmarkNames::clashKey(e.name));
    std::vector<int> targetOf(document.entries.size(), 0);
    // Folder dates are set at the end: every file made inside a folder changes its date again.
    std::vector<std::pair<QString, qint64>> folderTimes;

    for (std::size_t i = 0; i < document.entries.size(); ++i) {
        const BookmarkHtmlEntry& entry = document.entries[i];
        const int parentTarget = entry.parent >= 0 ? targetOf[std::size_t(entry.parent)] : 0;
        if (entry.kind == BookmarkHtmlEntry::Kind::Folder) {
            QString path;
            const QString name = createFolder(targets[std::size_t(parentTarget)],
                                              BookmarkNames::folderName(entry.title), path);
            targets.push_back(TargetFolder{path, {}});
            targetOf[i] = int(targets.size()) - 1;
            if (fileTimeOf(entry) > 0)
                folderTimes.emplace_back(path, fileTimeOf(entry));
            ++summary.folders;
            if (name != entry.title)
                ++summary.renamedNames;
        } else {
            bool changedComment = false;
            const QByteArray bytes = shortcutFileBytes(entry.url, entry.description, &changedComment);
            const QString name =
                createShortcut(targets[std::size_t(parentTarget)],
                               BookmarkNames::bookmarkName(entry.title, entry.url), bytes, fileTimeOf(entry));
            ++summary.bookmarks;
            if (name != entry.title)
                ++summary.renamedNames;
            if (changedComment)
                ++summary.changedComments;
        }
    }
    for (const auto& [path, time] : folderTimes) {
        const timespec times[2] = {asTimespec(time), asTimespec(time)};
        ::utimensat(AT_FDCWD, encodeFileName(path).constData(), times, 0);
    }
    return summary;
}

QString importSummaryText(const ImportSummary& summary)
{
    QString text = QStringLiteral("フォルダ %1 個、ブックマーク %2 個をインポートしました。")
                       .arg(summary.folders)
                       .arg(summary.bookmarks);
    text += QStringLiteral("\n名前を変えたもの: %1 個").arg(summary.renamedNames);
    if (summary.changedComments > 0)
        text +=
            QStringLiteral("\nShift-JIS にない文字を「?」にしたコメント: %1 個").arg(summary.changedComments);
    return text;
}

} // namespace lintora
