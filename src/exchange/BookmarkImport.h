#pragma once

#include "exchange/BookmarkHtmlDocument.h"

#include <QString>

namespace lintora {

struct ImportSummary
{
    int folders = 0;
    int bookmarks = 0;
    // Names that differ from their titles: altered for Windows, taken from the address, or numbered
    // because of a clash.
    int renamedNames = 0;
    // Comments that held characters without a Shift-JIS form ("?" now stands for them).
    int changedComments = 0;
};

// Imports a bookmark HTML file into intoFolder: its folders become folders, its bookmarks shortcut
// files as Windows writes them ([InternetShortcut] URL=, CP932, CR LF), a description the comment.
// Nothing existing is ever replaced: a clash gets "name (2)", "name (3)"...
// Throws BookmarkExchangeError, before creating anything, for a file that cannot be read or is no
// bookmark file and for a missing intoFolder; throws WriteError when a folder or file cannot be
// created (what was created before stays).
ImportSummary importBookmarkHtml(const QString& htmlFile, const QString& intoFolder);

// The same for a document already read.
ImportSummary importBookmarkDocument(const BookmarkHtmlDocument& document, const QString& intoFolder);

// The text that reports an import to the user.
QString importSummaryText(const ImportSummary& summary);

// The shortcut file's bytes for a bookmark: [InternetShortcut] URL= and, when there is one, the
// comment in [Lintora]. changedComment tells whether the comment lost characters to CP932.
QByteArray shortcutFileBytes(const QString& url, const QString& comment, bool* changedComment = nullptr);

// The address as stored: tabs and line breaks dropped (browsers ignore them), a host without a
// CP932 form in its ASCII (punycode) form, and every other character without a CP932 form
// percent-encoded as UTF-8, so that the stored value is pure CP932 and means the same address.
QString cp932SafeUrl(const QString& url);

} // namespace lintora
