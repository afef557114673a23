#pragma once

#include "exchange/BookmarkHtmlDocument.h"

#include <QByteArray>
#include <QString>

namespace lintora {

// Reads bookmark HTML files as browsers write them: tag soup (unclosed <DT>, <p>, <DD>, even <A>),
// in UTF-8 or Shift-JIS, with or without a <META> charset. The parsing is libxml2's HTML parser;
// this class only turns its element events into folders and bookmarks.
class BookmarkHtmlReader
{
public:
    // The file's text: a byte-order mark decides, else the charset the <META> declares, else UTF-8
    // when the bytes are valid UTF-8, else CP932 (Shift-JIS as Windows writes it). Every Shift-JIS
    // name is read as CP932, since that is what Windows programs mean by it.
    static QString decode(const QByteArray& bytes);

    // The folders and bookmarks of the file, in document order. A folder is an <H3> with the <DL>
    // after it; a bookmark is an <A HREF>, with the text of a <DD> right after it as description.
    static BookmarkHtmlDocument read(const QByteArray& bytes);
};

// Collapses runs of blanks, tabs and line breaks to one blank and trims both ends, as a browser
// shows text. Other white space (the ideographic space among it) is kept as written.
QString collapseHtmlWhitespace(const QString& text);

} // namespace lintora
