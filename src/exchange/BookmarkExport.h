#pragma once

#include "exchange/BookmarkHtmlDocument.h"
#include "exchange/ExchangeControl.h"

#include <QString>

namespace lintora {

struct ExportSummary
{
    int folders = 0;
    int bookmarks = 0;
    // Shortcut files without an address: a browser drops such a bookmark, so none is written.
    int withoutUrl = 0;
    // Stopped on request before anything was written.
    bool cancelled = false;
};

// The folders and bookmarks below folder, in the tree's order: in each folder its subfolders first
// (each followed by its own contents), then its shortcut files, both in the listing's order. Only
// what the tree shows is taken (the folder and shortcut rules), and no shortcut without an address.
// Folder names and titles are the shown ones (a name in Shift-JIS bytes decoded); addresses and
// comments are read as the list reads them, the files on a few threads at once; ADD_DATE and
// LAST_MODIFIED come from the files' times. The リンク folder directly in folder (the Links bar) is
// the browser's toolbar folder. With control, counts the files read there and, at a cancel, stops
// with summary->cancelled set and an empty document.
BookmarkHtmlDocument favoritesDocument(const QString& folder, ExportSummary* summary = nullptr,
                                       ExchangeControl* control = nullptr);

// Writes everything below folder to htmlFile as a bookmark HTML file. The file is written whole or
// not at all (a temporary file renamed over it). Throws BookmarkExchangeError for a missing folder
// and WriteError when the file cannot be written.
// With control as for favoritesDocument; a cancelled export writes nothing.
ExportSummary exportBookmarkHtml(const QString& folder, const QString& htmlFile,
                                 ExchangeControl* control = nullptr);

// The text that reports an export to the user.
QString exportSummaryText(const ExportSummary& summary);

} // namespace lintora
