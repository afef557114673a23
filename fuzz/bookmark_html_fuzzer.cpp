// Feeds arbitrary bytes to the bookmark HTML reader, as an import of a file from anywhere would:
// it must never crash or hang, its folders must form a tree in document order, and what the writer
// makes of the result must read back as the same folders and bookmarks.

#include "exchange/BookmarkHtmlReader.h"
#include "exchange/BookmarkHtmlWriter.h"

#include <cstdint>
#include <cstdlib>

using namespace lintora;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The reader scales dates that would lie thousands of years ahead; a date read back from such a
// value may be scaled once more, which no real file comes near.
bool sameDate(qint64 written, qint64 read)
{
    return written > 100'000'000'000LL || written == read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const BookmarkHtmlDocument document = BookmarkHtmlReader::read(bytes);

    // Every entry stands in a folder written before it, or at the top level.
    for (std::size_t i = 0; i < document.entries.size(); ++i) {
        const int parent = document.entries[i].parent;
        check(parent >= -1 && parent < int(i));
        if (parent >= 0)
            check(document.entries[std::size_t(parent)].kind == BookmarkHtmlEntry::Kind::Folder);
    }

    // An export of what was read imports as the same entries.
    const BookmarkHtmlDocument again = BookmarkHtmlReader::read(BookmarkHtmlWriter::write(document));
    check(again.isBookmarkFile);
    check(again.entries.size() == document.entries.size());
    for (std::size_t i = 0; i < document.entries.size(); ++i) {
        const BookmarkHtmlEntry& a = document.entries[i];
        const BookmarkHtmlEntry& b = again.entries[i];
        check(a.kind == b.kind);
        check(a.parent == b.parent);
        check(a.title == b.title);
        check(a.url == b.url);
        check(a.description == b.description);
        check(sameDate(a.addDate, b.addDate));
        check(sameDate(a.lastModified, b.lastModified));
    }
    return 0;
}
