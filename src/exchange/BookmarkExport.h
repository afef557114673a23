#pragma once

#include "exchange/BookmarkHtmlDocument.h"

#include <QString>

namespace lintora {

struct ExportSummary
{
    int folders = 0;
    int bookmarks = 0;
};

// The folders and bookmarks below folder, in the tree's order: in each folder its subfolders first
// (each followed by its own contents), then its shortcut files, both in the listing's order. Only
// what the tree shows is taken (the folder and shortcut rules). Titles, addresses and comments are
// read as the list reads them; ADD_DATE and LAST_MODIFIED come from the files' times.
BookmarkHtmlDocument favoritesDocument(const QString& folder, ExportSummary* summary = nullptr);

// Writes everything below folder to htmlFile as a bookmark HTML file. The file is written whole or
// not at all (a temporary file renamed over it). Throws BookmarkExchangeError for a missing folder
// and WriteError when the file cannot be written.
ExportSummary exportBookmarkHtml(const QString& folder, const QString& htmlFile);

// The text that reports an export to the user.
QString exportSummaryText(const ExportSummary& summary);

} // namespace lintora
