// Cleaning up: the bookmarks that share their URL, and those whose last check found them dead,
// listed under "検索" for the user to review and delete.

#include "mainwindow/MainWindow.h"

#include "app/ErrorHandler.h"
#include "mainwindow/BookmarkListModel.h"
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

void TForm1::Duplicates1Click()
{
    runCommand([this] {
        // As a find: every bookmark of the tree, each file read once. The old rows go first, so
        // that two full lists are never held at once.
        ClearList();
        CollectAllFolders(FolderPaths);
        QStringList paths;
        CollectShortcuts(paths);
        std::vector<BookmarkRow> all = readBookmarkRows(paths);
        QStringList urls;
        urls.reserve(static_cast<qsizetype>(all.size()));
        for (const BookmarkRow& row : all)
            urls.append(row[ListColumn::Url]);
        std::vector<BookmarkRow> found;
        for (const qsizetype i : duplicateUrlOrder(urls))
            found.push_back(std::move(all[static_cast<std::size_t>(i)]));
        ShowFoundRows(std::move(found));
    });
}

void TForm1::DeadLinks1Click()
{
    runCommand([this] {
        ClearList();
        CollectAllFolders(FolderPaths);
        QStringList paths;
        CollectShortcuts(paths);
        const QString unreadable = TBMFile::StatusText(CheckStatusCode::Unreadable);
        const QString cannotConnect = TBMFile::StatusText(CheckStatusCode::CannotConnect);
        std::vector<BookmarkRow> found;
        for (BookmarkRow& row : readBookmarkRows(paths)) {
            if (row[ListColumn::Status] == unreadable || row[ListColumn::Status] == cannotConnect)
                found.push_back(std::move(row));
        }
        ShowFoundRows(std::move(found));
    });
}

} // namespace lintora
