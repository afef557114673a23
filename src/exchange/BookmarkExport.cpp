#include "exchange/BookmarkExport.h"

#include "exchange/BookmarkExchangeError.h"
#include "exchange/BookmarkHtmlWriter.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/FolderListing.h"
#include "platform/SafeWrite.h"
#include "store/BookmarkFile.h"
#include "store/FolderScan.h"

#include <QSaveFile>
#include <fcntl.h>
#include <sys/stat.h>

namespace lintora {

namespace {

// The dates of a folder or shortcut file. The file system knows when it was last modified and, on
// most file systems, when it was made. A file imported with its browser dates was modified before
// it was made here, so the earlier of the two is when the bookmark was added.
void readTimes(const QString& path, BookmarkHtmlEntry& entry)
{
    struct statx st
    {
    };
    if (::statx(AT_FDCWD, encodeFileName(path).constData(), AT_STATX_SYNC_AS_STAT, STATX_MTIME | STATX_BTIME,
                &st) != 0)
        return;
    entry.lastModified = st.stx_mtime.tv_sec;
    entry.addDate = (st.stx_mask & STATX_BTIME) && st.stx_btime.tv_sec < st.stx_mtime.tv_sec
                        ? st.stx_btime.tv_sec
                        : st.stx_mtime.tv_sec;
}

void addFolderContents(BookmarkHtmlDocument& document, const QString& folder, int parent,
                       ExportSummary& summary)
{
    QStringList names;
    listSubfolderNames(folder, names);
    for (const QString& name : std::as_const(names)) {
        const QString path = joinPath(folder, name);
        BookmarkHtmlEntry entry;
        entry.kind = BookmarkHtmlEntry::Kind::Folder;
        entry.parent = parent;
        entry.title = name;
        readTimes(path, entry);
        document.entries.push_back(std::move(entry));
        ++summary.folders;
        addFolderContents(document, path, int(document.entries.size()) - 1, summary);
    }
    listShortcutNames(folder, names);
    for (const QString& name : std::as_const(names)) {
        const QString path = joinPath(folder, name);
        BookmarkRowTexts row = TBMFile::ReadRowOf(path);
        if (row.title.isEmpty() && row.url.isEmpty() && !fileExists(path))
            continue; // removed since the folder was listed
        BookmarkHtmlEntry entry;
        entry.kind = BookmarkHtmlEntry::Kind::Bookmark;
        entry.parent = parent;
        entry.title = std::move(row.title);
        entry.url = std::move(row.url);
        entry.description = std::move(row.comment);
        readTimes(path, entry);
        document.entries.push_back(std::move(entry));
        ++summary.bookmarks;
    }
}

[[noreturn]] void throwWriteError(const QString& path)
{
    throw WriteError(path, writeErrorText(path));
}

// Writes the whole file or nothing. An existing file is replaced through the program's own safe
// write (its permission bits kept, a read-only file refused); a new one is written beside its
// name and renamed into place only when complete.
void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    struct stat st
    {
    };
    if (::lstat(encodeFileName(path).constData(), &st) == 0) {
        writeFileSafely(path, bytes, WriteMode::CreateOrReplace);
        return;
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throwWriteError(path);
}

} // namespace

BookmarkHtmlDocument favoritesDocument(const QString& folder, ExportSummary* summary)
{
    BookmarkHtmlDocument document;
    document.isBookmarkFile = true;
    ExportSummary counts;
    addFolderContents(document, folder, -1, counts);
    if (summary)
        *summary = counts;
    return document;
}

ExportSummary exportBookmarkHtml(const QString& folder, const QString& htmlFile)
{
    if (!directoryExists(folder))
        throw BookmarkExchangeError(QStringLiteral("フォルダ %1 が見つかりません").arg(folder));
    ExportSummary summary;
    const BookmarkHtmlDocument document = favoritesDocument(folder, &summary);
    writeWholeFile(htmlFile, BookmarkHtmlWriter::write(document));
    return summary;
}

QString exportSummaryText(const ExportSummary& summary)
{
    return QStringLiteral("フォルダ %1 個、ブックマーク %2 個をエクスポートしました。")
        .arg(summary.folders)
        .arg(summary.bookmarks);
}

} // namespace lintora
