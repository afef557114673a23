#include "store/BookmarkRows.h"

#include "platform/ParallelFor.h"

namespace lintora {

BookmarkRow makeBookmarkRow(const BookmarkRowTexts& t, const QString& path)
{
    return {t.title, t.url, t.comment, t.statusText, t.responseText, t.checkDateText, path};
}

std::vector<BookmarkRow> readBookmarkRows(const QStringList& paths)
{
    const std::size_t count = static_cast<std::size_t>(paths.size());
    std::vector<BookmarkRow> rows(count);
    const auto readOne = [&](std::size_t i) {
        const QString& path = paths[static_cast<qsizetype>(i)];
        // A record's row in one open and one read of the file, its existence test included.
        rows[i] = makeBookmarkRow(TBMFile::ReadRowOf(path), path);
    };

    // Small lists are not worth a thread.
    constexpr std::size_t Block = 256;
    forEachIndexInBlocks(count, Block, 4 * Block, readOne);
    return rows;
}

} // namespace lintora
