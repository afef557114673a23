#pragma once

#include "store/BookmarkFile.h"
#include "store/ListColumns.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace lintora {

// The seven cells of one bookmark list row: title, URL, comment, status text, response text,
// check date text and the shortcut file's full path. The path identifies the row's file; the title
// is already the shown one (shownTitleOfPath), the path is shown (displayFileName) when it is drawn.
using BookmarkRow = std::array<QString, ListColumn::Count>;

BookmarkRow makeBookmarkRow(const BookmarkRowTexts& texts, const QString& path);

// Reads one row per path, in the order of paths: each through a record of its own, opened and
// released for that row. Large lists are read on a few threads at once; the rows come out the same.
std::vector<BookmarkRow> readBookmarkRows(const QStringList& paths);

} // namespace lintora
