#include "exchange/BookmarkExport.h"

#include "exchange/BookmarkExchangeError.h"
#include "exchange/BookmarkHtmlWriter.h"
#include "exchange/BookmarkImport.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/FolderListing.h"
#include "platform/ParallelFor.h"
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
void setTimes(BookmarkHtmlEntry& entry, const FileTimes& times)
{
    entry.lastModified = times.modified;
    entry.addDate = times.created > 0 && times.created < times.modified ? times.created : times.modified;
}

void readTimes(const QString& path, BookmarkHtmlEntry& entry)
{
    if (const std::optional<FileTimes> times = fileTimesOf(path))
        setTimes(entry, *times);
}

// The tree's structure first, folder by folder as the tree shows it; the shortcut files' contents
// are read afterwards all at once, as the list fills its rows.
struct TreeWalk
{
    BookmarkHtmlDocument& document;
    std::vector<std::size_t> bookmarkEntries; // indexes into document.entries
    QStringList bookmarkPaths;
    int folders = 0;

    void addFolderContents(const QString& folder, int parent)
    {
        QStringList names;
        listSubfolderNames(folder, names);
        for (const QString& name : std::as_const(names)) {
            const QString path = joinPath(folder, name);
            BookmarkHtmlEntry entry;
            entry.kind = BookmarkHtmlEntry::Kind::Folder;
            entry.parent = parent;
            entry.title = displayFileName(name);
            readTimes(path, entry);
            document.entries.push_back(std::move(entry));
            ++folders;
            addFolderContents(path, int(document.entries.size()) - 1);
        }
        listShortcutNames(folder, names);
        for (const QString& name : std::as_const(names)) {
            BookmarkHtmlEntry entry;
            entry.kind = BookmarkHtmlEntry::Kind::Bookmark;
            entry.parent = parent;
            bookmarkEntries.push_back(document.entries.size());
            bookmarkPaths.push_back(joinPath(folder, name));
            document.entries.push_back(std::move(entry));
        }
    }
};

struct Cancelled
{
};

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

BookmarkHtmlDocument favoritesDocument(const QString& folder, ExportSummary* summary,
                                       ExchangeControl* control)
{
    BookmarkHtmlDocument document;
    document.isBookmarkFile = true;
    ExportSummary counts;
    TreeWalk walk{document, {}, {}, 0};
    walk.addFolderContents(folder, -1);
    counts.folders = walk.folders;

    // The Links bar of the Windows favorites is a browser's toolbar.
    for (BookmarkHtmlEntry& entry : document.entries) {
        if (entry.kind == BookmarkHtmlEntry::Kind::Folder && entry.parent == -1 &&
            entry.title == linksFolderName()) {
            entry.toolbar = true;
            break;
        }
    }

    // Which bookmarks stay: removed since the folder was listed, or without an address, they go.
    std::vector<char> keep(walk.bookmarkEntries.size(), 1);
    try {
        const auto readOne = [&](std::size_t i) {
            if (control && control->cancel.load(std::memory_order_relaxed))
                throw Cancelled();
            const QString& path = walk.bookmarkPaths[qsizetype(i)];
            BookmarkHtmlEntry& entry = document.entries[walk.bookmarkEntries[i]];
            BookmarkExportTexts texts;
            if (!TBMFile::ReadExportTextsOf(path, texts)) {
                keep[i] = 0;
                return;
            }
            entry.title = std::move(texts.title);
            entry.url = std::move(texts.url);
            entry.description = std::move(texts.comment);
            setTimes(entry, texts.times);
            if (entry.url.isEmpty())
                keep[i] = 2; // there, but no bookmark a browser keeps
            if (control)
                control->done.fetch_add(1, std::memory_order_relaxed);
        };
        constexpr std::size_t Block = 256;
        forEachIndexInBlocks(walk.bookmarkEntries.size(), Block, 4 * Block, readOne);
    } catch (const Cancelled&) {
        counts.cancelled = true;
        if (summary)
            *summary = counts;
        return BookmarkHtmlDocument{true, {}};
    }

    // Leave out what does not stay, renumbering the parents of what follows.
    std::vector<char> dropped(document.entries.size(), 0);
    for (std::size_t i = 0; i < keep.size(); ++i) {
        if (keep[i] != 1)
            dropped[walk.bookmarkEntries[i]] = 1;
        if (keep[i] == 1)
            ++counts.bookmarks;
        else if (keep[i] == 2)
            ++counts.withoutUrl;
    }
    if (counts.bookmarks != int(walk.bookmarkEntries.size())) {
        std::vector<int> newIndex(document.entries.size(), -1);
        std::vector<BookmarkHtmlEntry> kept;
        kept.reserve(document.entries.size());
        for (std::size_t i = 0; i < document.entries.size(); ++i) {
            if (dropped[i])
                continue;
            BookmarkHtmlEntry& entry = document.entries[i];
            if (entry.parent >= 0)
                entry.parent = newIndex[std::size_t(entry.parent)];
            newIndex[i] = int(kept.size());
            kept.push_back(std::move(entry));
        }
        document.entries = std::move(kept);
    }
    if (summary)
        *summary = counts;
    return document;
}

ExportSummary exportBookmarkHtml(const QString& folder, const QString& htmlFile, ExchangeControl* control)
{
    if (!directoryExists(folder))
        throw BookmarkExchangeError(QStringLiteral("フォルダ %1 が見つかりません").arg(folder));
    ExportSummary summary;
    const BookmarkHtmlDocument document = favoritesDocument(folder, &summary, control);
    if (summary.cancelled)
        return summary;
    writeWholeFile(htmlFile, BookmarkHtmlWriter::write(document));
    return summary;
}

QString exportSummaryText(const ExportSummary& summary)
{
    if (summary.cancelled)
        return QStringLiteral("エクスポートを中止しました。ファイルは書き込んでいません。");
    QString text = QStringLiteral("フォルダ %1 個、ブックマーク %2 個をエクスポートしました。")
                       .arg(summary.folders)
                       .arg(summary.bookmarks);
    if (summary.withoutUrl > 0)
        text += QStringLiteral("\nURL のないブックマーク %1 個はエクスポートしていません。")
                    .arg(summary.withoutUrl);
    return text;
}

} // namespace lintora
