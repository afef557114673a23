#pragma once

#include "exchange/BookmarkHtmlDocument.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace lintora {

// Receives each folder or bookmark as soon as it is complete, in document order; the n-th call
// (from 0) is the entry of index n, which later entries name as their parent. Returns false to stop
// the reading there.
using BookmarkEntrySink = std::function<bool(const BookmarkHtmlEntry& entry)>;

// Reads bookmark HTML files as browsers write them: tag soup (unclosed <DT>, <p>, <DD>, even <A>),
// in UTF-8 or Shift-JIS, with or without a <META> charset. The parsing is libxml2's HTML parser,
// fed piece by piece; this class only turns its element events into folders and bookmarks.
class BookmarkHtmlReader
{
public:
    struct Result
    {
        // False for a file that is no bookmark file at all; then the sink got nothing.
        bool isBookmarkFile = false;
        // The sink asked to stop.
        bool stopped = false;
    };

    // The file's text: a byte-order mark decides, else the charset the <META> declares, else UTF-8
    // when the bytes are valid UTF-8, else CP932 (Shift-JIS as Windows writes it). Every Shift-JIS
    // name is read as CP932, since that is what Windows programs mean by it.
    static QString decode(const QByteArray& bytes);

    // The folders and bookmarks of the file, in document order. A folder is an <H3> with the <DL>
    // after it; a bookmark is an <A HREF>, with the text of a <DD> right after it as description.
    static BookmarkHtmlDocument read(const QByteArray& bytes);

    // The same, handing each entry to sink as soon as the file shows it to be a bookmark file. The
    // file is read in pieces (twice when only its bytes can tell UTF-8 from Shift-JIS), so memory
    // stays far below its size. Returns nothing when the file cannot be opened or read.
    static std::optional<Result> readFile(const QString& path, const BookmarkEntrySink& sink);
    static Result readBytes(const QByteArray& bytes, const BookmarkEntrySink& sink);
};

// Collapses runs of blanks, tabs and line breaks to one blank and trims both ends, as a browser
// shows text. Other white space (the ideographic space among it) is kept as written.
QString collapseHtmlWhitespace(const QString& text);

} // namespace lintora
