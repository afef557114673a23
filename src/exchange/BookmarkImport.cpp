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

// Enough to get past any number of equal titles in one folder; a folder that still clashes after
// this many is not a place to import into.
constexpr int MaxAttempts = 10'000'000;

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

QString cutToCp932Bytes(const QString& text, qsizetype maxBytes, bool isUrl, bool* cut)
{
    if (cut)
        *cut = false;
    // Every character takes at least one byte, so only the first maxBytes characters can matter.
    if (text.size() <= maxBytes / 2 || encodeCp932(text).size() <= maxBytes)
        return text;
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype units =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const qsizetype size = encodeCp932(text.mid(i, units)).size();
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += units;
    }
    if (isUrl) {
        // "%4" or "%" at the end would be a broken escape: the whole escape goes.
        for (qsizetype back = 1; back <= 2 && back <= i; ++back) {
            if (text[i - back] == QLatin1Char('%')) {
                i -= back;
                break;
            }
        }
    }
    if (cut)
        *cut = true;
    return text.left(i);
}

QString linksFolderName()
{
    return QStringLiteral("リンク");
}

QByteArray shortcutFileBytes(const QString& url, const QString& comment, bool* changedComment, bool* cut)
{
    const QString safeUrl = cp932SafeUrl(url);
    const bool lossy = !comment.isEmpty() && !canEncodeCp932(comment);
    // A value is read back up to the INI bound: anything longer is cut here, at a character, so that
    // the file holds what it gives back and stays far below the read bound of a whole file. A value
    // written inside quotes needs two bytes more, hence the second try.
    bool cutUrl = false;
    bool cutComment = false;
    QByteArray bytes;
    for (qsizetype bound = ini::MaxValueBytes; bound > 0; bound -= 2) {
        const QByteArray storedUrl = encodeCp932(cutToCp932Bytes(safeUrl, bound, true, &cutUrl));
        const QByteArray storedComment = encodeCp932(cutToCp932Bytes(comment, bound, false, &cutComment));
        // The INI layer's own write rules, on an empty file: "[InternetShortcut]" CR LF "URL=..." CR LF.
        bytes = ini::withValue(QByteArray(), "InternetShortcut", "URL", storedUrl);
        if (!comment.isEmpty())
            bytes = ini::withValue(bytes, TBMFile::PrivateSection, "COMMENT", storedComment);
        if (ini::lookup(bytes, "InternetShortcut", "URL").value_or(QByteArray()) == storedUrl.trimmed() &&
            (comment.isEmpty() || ini::lookup(bytes, TBMFile::PrivateSection, "COMMENT") == storedComment))
            break;
    }
    if (changedComment)
        *changedComment = lossy;
    if (cut)
        *cut = cutUrl || cutComment;
    return bytes;
}

// ---- BookmarkImporter ------------------------------------------------------------------------------

BookmarkImporter::BookmarkImporter(const QString& intoFolder, ExchangeControl* control) : m_control(control)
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
    addTarget(intoFolder, true);
}

int BookmarkImporter::addTarget(const QString& path, bool existing)
{
    Target target;
    target.path = path;
    if (existing) {
        std::vector<DirEntry> entries;
        enumerateFolder(path, EnumerateMode::Folders, entries);
        for (const DirEntry& e : entries) {
            // A name in Shift-JIS bytes is taken by its shown form: an imported name equal to it
            // would show the same.
            target.taken.insert(BookmarkNames::clashKey(displayFileName(e.name)));
            // Links copied from a Japanese Windows may still be named in Shift-JIS bytes.
            if (target.links.isEmpty() && (e.attributes & FileAttribute::Directory) &&
                !(e.attributes & FileAttribute::ReparsePoint) && displayFileName(e.name) == linksFolderName())
                target.links = e.name;
        }
    }
    m_targets.push_back(std::move(target));
    return int(m_targets.size()) - 1;
}

int BookmarkImporter::targetFor(const BookmarkHtmlEntry& entry) const
{
    return entry.parent >= 0 ? m_targetOfFolder.value(entry.parent, 0) : 0;
}

QString BookmarkImporter::createFolder(Target& parent, const QString& name, QString& path)
{
    const QString base = BookmarkNames::clashKey(name);
    for (int attempt = parent.nextAttempt.value(base, 1); attempt <= MaxAttempts; ++attempt) {
        const QString candidate = BookmarkNames::numbered(name, attempt);
        const QString key = BookmarkNames::clashKey(candidate);
        if (parent.taken.contains(key))
            continue;
        path = joinPath(parent.path, candidate);
        parent.taken.insert(key);
        if (::mkdir(encodeFileName(path).constData(), 0777) == 0) {
            parent.nextAttempt.insert(base, attempt + 1);
            return candidate;
        }
        if (errno != EEXIST) // something made since the folder was listed is skipped like the rest
            throwWriteError(path);
    }
    throwWriteError(joinPath(parent.path, name));
}

QString BookmarkImporter::createShortcut(Target& parent, const QString& name, const QByteArray& bytes,
                                         qint64 time)
{
    static const QString Extension = QStringLiteral(".URL");
    // Folders and files share the folder's names; the extension keeps their counters apart.
    const QString base = BookmarkNames::clashKey(name) + QChar(0) + Extension;
    for (int attempt = parent.nextAttempt.value(base, 1); attempt <= MaxAttempts; ++attempt) {
        const QString candidate = BookmarkNames::numbered(name, attempt, Extension);
        const QString key = BookmarkNames::clashKey(candidate);
        if (parent.taken.contains(key))
            continue;
        parent.taken.insert(key);
        const QString path = joinPath(parent.path, candidate);
        // Complete the moment it has its name, so that no other writer ever reads it half written.
        const bool created = createFileSafely(
            path, bytes,
            [time](int fd) {
                if (time > 0) {
                    const timespec times[2] = {asTimespec(time), asTimespec(time)};
                    ::futimens(fd, times); // the date is a courtesy: a refusal is no failure of the import
                }
            },
            CreateSync::Later);
        if (!created)
            continue;
        parent.nextAttempt.insert(base, attempt + 1);
        return candidate.chopped(Extension.size());
    }
    throwWriteError(joinPath(parent.path, name));
}

bool BookmarkImporter::add(const BookmarkHtmlEntry& entry)
{
    if (m_control && m_control->cancel.load(std::memory_order_relaxed)) {
        m_summary.cancelled = true;
        return false;
    }
    const int index = m_index++;
    const int parentTarget = targetFor(entry);
    if (entry.kind == BookmarkHtmlEntry::Kind::Folder) {
        Target& parent = m_targets[std::size_t(parentTarget)];
        if (entry.toolbar && !parent.links.isEmpty() &&
            isRealDirectory(joinPath(parent.path, parent.links))) {
            // The toolbar is the Links bar by meaning: its bookmarks join the ones already there.
            const QString path = joinPath(parent.path, parent.links);
            m_targetOfFolder.insert(index, addTarget(path, true));
        } else {
            QString path;
            const QString wanted = entry.toolbar ? linksFolderName() : BookmarkNames::folderName(entry.title);
            const QString name = createFolder(parent, wanted, path);
            if (name == linksFolderName())
                m_targets[std::size_t(parentTarget)].links = name;
            m_targetOfFolder.insert(index, addTarget(path, false));
            const qint64 time = fileTimeOf(entry);
            if (time > 0)
                m_folderTimes.emplace_back(path, time);
            ++m_summary.folders;
            if (name != (entry.toolbar ? linksFolderName() : entry.title) || entry.titleAltered)
                ++m_summary.renamedNames;
        }
    } else {
        bool changedComment = false;
        bool cut = false;
        const QByteArray bytes = shortcutFileBytes(entry.url, entry.description, &changedComment, &cut);
        const QString name =
            createShortcut(m_targets[std::size_t(parentTarget)],
                           BookmarkNames::bookmarkName(entry.title, entry.url), bytes, fileTimeOf(entry));
        ++m_summary.bookmarks;
        if (name != entry.title || entry.titleAltered)
            ++m_summary.renamedNames;
        if (changedComment)
            ++m_summary.changedComments;
        if (cut)
            ++m_summary.cutValues;
    }
    if (m_control)
        m_control->done.fetch_add(1, std::memory_order_relaxed);
    return true;
}

ImportSummary BookmarkImporter::finish()
{
    for (const auto& [path, time] : m_folderTimes) {
        const timespec times[2] = {asTimespec(time), asTimespec(time)};
        ::utimensat(AT_FDCWD, encodeFileName(path).constData(), times, 0);
    }
    m_folderTimes.clear();
    // The new files were not synced one by one (CreateSync::Later): once for all of them.
    if (!m_targets.empty()) {
        const int fd =
            ::open(encodeFileName(m_targets.front().path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::syncfs(fd);
            ::close(fd);
        }
    }
    return m_summary;
}

// ---- Files and documents ---------------------------------------------------------------------------

ImportSummary importBookmarkHtml(const QString& htmlFile, const QString& intoFolder, ExchangeControl* control)
{
    // The folder first: nothing of a file is worth reading when it has nowhere to go.
    BookmarkImporter importer(intoFolder, control);
    const std::optional<BookmarkHtmlReader::Result> result = BookmarkHtmlReader::readFile(
        htmlFile, [&](const BookmarkHtmlEntry& entry) { return importer.add(entry); });
    if (!result) {
        importer.finish();
        throw BookmarkExchangeError(QStringLiteral("%1 を読み込めません").arg(htmlFile));
    }
    if (!result->isBookmarkFile)
        throw BookmarkExchangeError(
            QStringLiteral("%1 はブックマークの HTML ファイルではありません").arg(htmlFile));
    return importer.finish();
}

ImportSummary importBookmarkDocument(const BookmarkHtmlDocument& document, const QString& intoFolder,
                                     ExchangeControl* control)
{
    BookmarkImporter importer(intoFolder, control);
    for (const BookmarkHtmlEntry& entry : document.entries) {
        if (!importer.add(entry))
            break;
    }
    return importer.finish();
}

QString importSummaryText(const ImportSummary& summary)
{
    QString text;
    if (summary.cancelled)
        text = QStringLiteral("インポートを中止しました。");
    text += QStringLiteral("フォルダ %1 個、ブックマーク %2 個をインポートしました。")
                .arg(summary.folders)
                .arg(summary.bookmarks);
    text += QStringLiteral("\n名前を変えたもの: %1 個").arg(summary.renamedNames);
    if (summary.changedComments > 0)
        text +=
            QStringLiteral("\nShift-JIS にない文字を「?」にしたコメント: %1 個").arg(summary.changedComments);
    if (summary.cutValues > 0)
        text += QStringLiteral("\n長すぎて切り詰めた URL またはコメント: %1 個").arg(summary.cutValues);
    return text;
}

} // namespace lintora
