// Cleaning up: the bookmarks that share their URL, and those whose last check found them dead,
// listed under "検索" for the user to review and delete.

#include "mainwindow/MainWindow.h"

#include "app/ErrorHandler.h"
#include "mainwindow/BookmarkListModel.h"
#include "platform/ParallelFor.h"
#include "store/BookmarkFile.h"
#include "store/DuplicateUrls.h"

#include <QMenu>
#include <QScopedValueRollback>
#include <QTreeWidget>

namespace lintora {

void TForm1::CreateCleanUpItems(QMenu* edit)
{
    Duplicates1 = edit->addAction(QStringLiteral("重複の検索(&U)"));
    Duplicates1->setObjectName(QStringLiteral("Duplicates1"));
    connect(Duplicates1, &QAction::triggered, this, &TForm1::Duplicates1Click);
    DeadLinks1 = edit->addAction(QStringLiteral("リンク切れの一覧(&L)"));
    DeadLinks1->setObjectName(QStringLiteral("DeadLinks1"));
    connect(DeadLinks1, &QAction::triggered, this, &TForm1::DeadLinks1Click);
}

void TForm1::ShowFoundRows(std::vector<BookmarkRow> rows)
{
    FoundFiles.clear();
    for (const BookmarkRow& row : rows)
        FoundFiles.append(row[ListColumn::Path]);
    {
        // The rows are read already: selecting "検索" must not read them all again.
        const QScopedValueRollback<bool> quiet(m_buildingTree, true);
        TreeView1->setCurrentItem(TopNode(FindNode));
    }
    ListModel->setRows(std::move(rows));
    m_selectedCount = 0;
    SetStatusCount();
}

namespace {

// What a link check would read of each bookmark (URL, status), one read of each file, on a few
// threads as the list's fill does; only the rows of what is found are read in full afterwards.
std::vector<BookmarkCheckState> checkStatesOf(const QStringList& paths)
{
    std::vector<BookmarkCheckState> states(static_cast<std::size_t>(paths.size()));
    constexpr std::size_t Block = 256;
    forEachIndexInBlocks(states.size(), Block, 4 * Block, [&](std::size_t i) {
        states[i] = TBMFile::ReadCheckStateOf(paths[static_cast<qsizetype>(i)]);
    });
    return states;
}

} // namespace

void TForm1::Duplicates1Click()
{
    runCommand([this] {
        // As a find: every bookmark of the tree. The old rows go first, so that two full lists are
        // never held at once.
        ClearList();
        CollectAllFolders(FolderPaths);
        QStringList paths;
        CollectShortcuts(paths);
        QStringList urls;
        urls.reserve(paths.size());
        for (BookmarkCheckState& state : checkStatesOf(paths))
            urls.append(std::move(state.url));
        QStringList found;
        for (const qsizetype i : duplicateUrlOrder(urls))
            found.append(paths[i]);
        ShowFoundRows(readBookmarkRows(found));
    });
}

void TForm1::DeadLinks1Click()
{
    runCommand([this] {
        ClearList();
        CollectAllFolders(FolderPaths);
        QStringList paths;
        CollectShortcuts(paths);
        const std::vector<BookmarkCheckState> states = checkStatesOf(paths);
        QStringList found;
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (states[i].status == CheckStatusCode::Unreadable ||
                states[i].status == CheckStatusCode::CannotConnect)
                found.append(paths[static_cast<qsizetype>(i)]);
        }
        ShowFoundRows(readBookmarkRows(found));
    });
}

} // namespace lintora
