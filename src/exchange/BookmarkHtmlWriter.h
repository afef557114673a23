#pragma once

#include "exchange/BookmarkHtmlDocument.h"

#include <QByteArray>

namespace lintora {

// Writes a bookmark HTML file as browsers write and read it: the Netscape header, UTF-8 with its
// <META> charset, folders as <H3> followed by their <DL>, bookmarks as <A HREF>, a description as
// <DD>, dates as ADD_DATE / LAST_MODIFIED (left out when unknown), every text HTML-escaped.
class BookmarkHtmlWriter
{
public:
    static QByteArray write(const BookmarkHtmlDocument& document);
};

} // namespace lintora
