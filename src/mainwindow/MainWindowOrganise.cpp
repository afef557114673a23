// Making bookmarks and folders, taking links and files in from other programs, the clipboard, the
// context menus and the keyboard's way to every command.

#include "mainwindow/MainWindow.h"

#include "app/ErrorHandler.h"
#include "app/MessageBox.h"
#include "exchange/BookmarkImport.h"
#include "exchange/NewBookmarks.h"
#include "mainwindow/BookmarkListModel.h"
#include "mainwindow/BookmarkListView.h"
#include "mainwindow/FolderTreeWidget.h"
#include "mainwindow/LinkTransfer.h"
#include "mainwindow/NewBookmarkDialog.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "store/FolderScan.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSet>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <memory>

namespace lintora {

namespace {

// Marks the clipboard's content as this window's cut, so that a paste after anything else was
// copied is no move.
const QString CutMimeType = QStringLiteral("application/x-lintoradesk-cut");

// The default name handed to createNumberedFolder when a folder is made; the function-local static
// builds the string once, on first use.
const QString& newFolderName()
{
    static const QString name = QStringLiteral("新しいフォルダ");
    return name;
}

// Matches .html or .htm in any letter case. TakeIn imports such a dropped or pasted file as a
// bookmark HTML file instead of making a link to it.
bool isBookmarkHtmlFile(const QString& path)
{
    return path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
}

// Only the .URL ending counts, in any letter case, so "a.url" matches too. TakeIn copies such a
// file as it is instead of making a new bookmark from it.
bool isShortcutFile(const QString& path)
{
    return path.endsWith(QLatin1String(".URL"), Qt::CaseInsensitive);
}

// Walks the tree in its own order, starting at favorites, and returns the first node whose path,
// as nodePath computes it, equals path. Returns null when no node matches.
QTreeWidgetItem* nodeOfFolder(const QTreeWidgetItem* favorites, const QString& path,
                              const std::function<QString(const QTreeWidgetItem*)>& nodePath)
{
    // The iterator takes a non-const item; the loop only reads the nodes.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidgetItem*>(favorites)); *it; ++it) {
        if (nodePath(*it) == path)
            return *it;
    }
    return nullptr;
}

} // namespace

// Builds the organising items of the Edit menu and the sort submenu. It also sets the list's and
// the tree's context-menu, activation and drop handlers, and starts watching the clipboard so that
// a cut ends when other content arrives.
void TForm1::CreateOrganiseItems(QMenu* edit)
{
    // Each item gets an object name, a shortcut unless keys is empty, and a connection to its
    // handler. The action is returned so the caller can keep it in the matching member.
    const auto addItem = [this, edit](const char* name, const QString& caption, const QKeySequence& keys,
                                      void (TForm1::*handler)()) {
        QAction* action = edit->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty())
            action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    edit->addSeparator();
    New1 = addItem("New1", QStringLiteral("新しいブックマーク(&N)..."), QKeySequence(Qt::CTRL | Qt::Key_N),
                   &TForm1::New1Click);
    NewFolder1 = addItem("NewFolder1", QStringLiteral("新しいフォルダ(&W)"),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), &TForm1::NewFolder1Click);
    edit->addSeparator();
    Cut1 = addItem("Cut1", QStringLiteral("切り取り(&T)"), QKeySequence(Qt::CTRL | Qt::Key_X),
                   &TForm1::Cut1Click);
    Copy1 = addItem("Copy1", QStringLiteral("コピー(&Y)"), QKeySequence(Qt::CTRL | Qt::Key_C),
                    &TForm1::Copy1Click);
    Paste1 = addItem("Paste1", QStringLiteral("貼り付け(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V),
                     &TForm1::Paste1Click);
    // F2 starts the controls' own in-place edit; the item shows the key and serves the menus.
    Rename1 = edit->addAction(QStringLiteral("名前の変更(&M)"));
    Rename1->setObjectName(QStringLiteral("Rename1"));
    Rename1->setShortcut(QKeySequence(Qt::Key_F2));
    Rename1->setShortcutContext(Qt::WidgetShortcut); // the key itself stays the controls'
    connect(Rename1, &QAction::triggered, this, &TForm1::Rename1Click);
    edit->addSeparator();
    SortMenu1 = edit->addMenu(QStringLiteral("並べ替え(&S)"));
    SortMenu1->setObjectName(QStringLiteral("SortMenu1"));
    // One sort action per list column, named from 1 upward. Each calls the same handler a column
    // click uses: column 0 gives "Sort1" and ListView1ColumnClick(0).
    for (int column = 0; column < ListColumn::Count; ++column) {
        QAction* sort = SortMenu1->addAction(BookmarkListModel::columnCaption(column));
        sort->setObjectName(QStringLiteral("Sort%1").arg(column + 1));
        connect(sort, &QAction::triggered, this, [this, column] { ListView1ColumnClick(column); });
    }

    // Context menus, Enter on a row, and drops from other programs on the list.
    auto* list = static_cast<BookmarkListView*>(ListView1);
    list->setContextMenuHandler([this](const QPoint& point, bool byMouse) {
        bool onRow = false;
        QPoint at = point;
        if (byMouse) {
            const QModelIndex index = ListView1->indexAt(point);
            onRow = index.isValid();
            // A right click on a row that is not selected selects it alone, as in a file list.
            if (onRow && !ListView1->selectionModel()->isRowSelected(index.row(), QModelIndex()))
                ListView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                        QItemSelectionModel::Rows);
        } else {
            // Opened from the keyboard, the menu counts as on a row when anything is selected. It
            // opens under the left corner of the current row, or at the viewport's top-left when
            // there is no current row.
            onRow = SelectedCount() > 0;
            const QModelIndex current = ListView1->currentIndex();
            at = current.isValid() ? ListView1->visualRect(current).bottomLeft() : QPoint(0, 0);
        }
        ShowContextMenu(ListContextMenu(onRow), ListView1->viewport(), at);
    });
    list->setActivateHandler([this] { ListView1DblClick(); });
    // The list accepts another program's drop only while it shows one folder, and only when the
    // data may carry links. ListedFolder is empty for "全て表示", "検索" or no selection.
    list->setExternalDropHandlers(
        [this](const QMimeData* data) { return !ListedFolder().isEmpty() && mayCarryLinks(data); },
        [this](const QMimeData* data) {
            // The data is copied and handled later through a queued call. The original belongs to
            // the drag, and the messages TakeIn may show are modal. The shared_ptr keeps the copy
            // alive until the queued call has run.
            auto copy = std::make_shared<QMimeData>();
            for (const QString& format : data->formats())
                copy->setData(format, data->data(format));
            QMetaObject::invokeMethod(
                this, [this, copy] { ListView1ExternalDrop(copy.get()); }, Qt::QueuedConnection);
        });
    auto* tree = static_cast<FolderTreeWidget*>(TreeView1);
    tree->setContextMenuHandler([this](const QPoint& point, bool byMouse) {
        QTreeWidgetItem* node = nullptr;
        QPoint at = point;
        if (byMouse) {
            // A right click away from every node shows no menu.
            node = TreeView1->itemAt(point);
            if (!node)
                return;
            // The menu acts on the node it was opened on, so that node becomes the selected one.
            TreeView1->setCurrentItem(node);
        } else {
            const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
            if (selected.isEmpty())
                return;
            node = selected.first();
            // From the keyboard, the menu opens under the first selected node.
            at = TreeView1->visualItemRect(node).bottomLeft();
        }
        ShowContextMenu(TreeContextMenu(node), TreeView1->viewport(), at);
    });

    // A cut lasts until something else is put on the clipboard.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        // m_settingClipboard is raised while this window sets the clipboard itself, so only a
        // change from elsewhere drops the remembered cut.
        if (!m_settingClipboard)
            m_cut = CutItems();
    });
}

void TForm1::ShowContextMenu(QMenu* menu, QWidget* over, const QPoint& point)
{
    menu->setObjectName(QStringLiteral("ContextMenu"));
    // A new menu is built for each opening, and this frees it once it closes. The shared actions
    // on it are not owned by it, so they are kept.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(over->mapToGlobal(point));
}

// On a row, the menu offers the commands for the selected bookmarks plus cut, copy and paste. Off
// the rows, it offers only New1 and Paste1. Both end with N4, N5 and the sort submenu.
QMenu* TForm1::ListContextMenu(bool onRow)
{
    auto* menu = new QMenu(this);
    if (onRow) {
        menu->addActions({N7, N9, C1, N1, Rename1});
        menu->addSeparator();
        menu->addActions({Cut1, Copy1, Paste1});
    } else {
        menu->addActions({New1, Paste1});
    }
    menu->addSeparator();
    menu->addActions({N4, N5});
    menu->addMenu(SortMenu1);
    return menu;
}

QMenu* TForm1::TreeContextMenu(QTreeWidgetItem* node)
{
    auto* menu = new QMenu(this);
    // "全て表示" and "検索" get only the find commands and refresh. The favorites top node gets neither
    // Cut1 nor Rename1 and N1.
    if (node == TopNode(ShowAllNode) || node == TopNode(FindNode)) {
        menu->addActions({Find1, Duplicates1, DeadLinks1});
        menu->addSeparator();
        menu->addAction(Refresh1);
        return menu;
    }
    menu->addActions({New1, NewFolder1});
    menu->addSeparator();
    if (node != TopNode(FavoritesNode))
        menu->addAction(Cut1);
    menu->addAction(Paste1);
    if (node != TopNode(FavoritesNode)) {
        menu->addSeparator();
        menu->addActions({Rename1, N1});
    }
    menu->addSeparator();
    menu->addActions({Import1, Export1});
    menu->addSeparator();
    menu->addAction(Refresh1);
    return menu;
}

// Empty when no node is selected, or when "全て表示" or "検索" is, that is, whenever the list does not
// show one folder. Callers take an empty result as having nowhere to put things.
QString TForm1::ListedFolder() const
{
    const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
    if (selected.isEmpty())
        return QString();
    const QTreeWidgetItem* node = selected.first();
    if (node == TopNode(ShowAllNode) || node == TopNode(FindNode))
        return QString();
    return NodePath(node);
}

// ---- Making ---------------------------------------------------------------------------------------

void TForm1::ShowNewRow(const QString& folder, const QString& path)
{
    // Selecting a different node lists its folder through the selection. When the node is already
    // current, or is not found, the list is refilled here from that folder alone.
    QTreeWidgetItem* node = nodeOfFolder(TopNode(FavoritesNode), folder,
                                         [this](const QTreeWidgetItem* n) { return NodePath(n); });
    if (node && node != TreeView1->currentItem()) {
        TreeView1->setCurrentItem(node);
    } else {
        // The node was selected already: its list is read anew.
        FolderPaths.clear();
        FolderPaths.append(folder);
        QStringList L;
        CollectShortcuts(L);
        FillList(L);
    }
    // Selects and scrolls to the row of path. An empty path, or one not listed, leaves the
    // selection as the listing left it.
    for (int r = 0; r < RowCount(); ++r) {
        if (ListModel->path(r) == path) {
            const QModelIndex index = ListModel->index(r, 0);
            ListView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                    QItemSelectionModel::Rows);
            ListView1->scrollTo(index);
            break;
        }
    }
}

void TForm1::New1Click()
{
    runCommand([this] {
        const QString folder = ExchangeFolder();
        QString made;
        Form7->Clear();
        // Form7 calls this handler to make the bookmark. With NameClash::Refuse an existing file
        // of that name leaves made empty, shows a message and returns false to the dialog.
        Form7->setCreateHandler([&] {
            bool done = false;
            runCommand([&] {
                made = createBookmark(folder, Form7->Edit1->text(), Form7->Edit2->text(),
                                      Form7->Edit3->text(), NameClash::Refuse);
                if (made.isEmpty())
                    messages().inform(
                        displayFileName(newBookmarkFileName(Form7->Edit1->text(), Form7->Edit2->text())) +
                        QStringLiteral(" は既にあります"));
                done = !made.isEmpty();
            });
            return done;
        });
        const int result = Form7->exec();
        // The handler captures locals by reference, so it is cleared before they go out of scope.
        Form7->setCreateHandler({});
        if (result == QDialog::Accepted && !made.isEmpty())
            ShowNewRow(folder, made);
    });
}

void TForm1::NewFolder1Click()
{
    runCommand([this] {
        const QString folder = ExchangeFolder();
        const QString made = createNumberedFolder(folder, newFolderName());
        // The tree is rebuilt before the new folder's node is looked up. If that node is not
        // found, nothing is selected or edited.
        BuildFolderTree();
        QTreeWidgetItem* node = nodeOfFolder(TopNode(FavoritesNode), made,
                                             [this](const QTreeWidgetItem* n) { return NodePath(n); });
        if (!node)
            return;
        TreeView1->setCurrentItem(node);
        TreeView1->setFocus(Qt::OtherFocusReason);
        // As a file manager does: the new folder's name is ready to be typed over.
        TreeView1->editItem(node, 0);
    });
}

void TForm1::Rename1Click()
{
    runCommand([this] {
        // With the tree focused, the current node's label is edited in place. Otherwise the title
        // cell of the first selected row is edited; nothing happens when FirstSelectedRow is
        // negative, meaning no row is selected.
        if (ActiveControl() == TreeView1) {
            if (QTreeWidgetItem* node = TreeView1->currentItem())
                TreeView1->editItem(node, 0);
            return;
        }
        const int row = FirstSelectedRow();
        if (row >= 0) {
            ListView1->setCurrentIndex(ListModel->index(row, ListColumn::Title));
            ListView1->edit(ListModel->index(row, ListColumn::Title));
        }
    });
}

// ---- Taking in from other programs ---------------------------------------------------------------

void TForm1::TakeIn(const QMimeData* data, const QString& folder)
{
    // Links become bookmarks first, with NameClash::Number. Each local path is then handled by
    // kind: a real folder is copied, a .URL file is copied, an HTML file is imported, and any
    // other file is linked. lastMade keeps only the last bookmark, which ShowNewRow selects.
    const TransferredItems items = transferredItems(data, true);
    QString lastMade;
    for (const TransferredLink& link : items.links)
        lastMade = createBookmark(folder, link.title, link.url, QString(), NameClash::Number);
    bool treeChanged = false;
    for (const QString& path : items.localPaths) {
        if (isRealDirectory(path)) {
            FolderCopySummary summary;
            if (copyFolderInto(path, folder, summary).isEmpty())
                messages().inform(displayFileName(path) + QStringLiteral(" はその中にはコピーできません"));
            treeChanged = true;
        } else if (fileExists(path) && isShortcutFile(path)) {
            lastMade = copyShortcutInto(path, folder);
        } else if (fileExists(path) && isBookmarkHtmlFile(path)) {
            // An import rebuilds and shows the folder at once, then clears treeChanged and
            // lastMade so the end does not do it again. For example, when a folder then an HTML
            // file are dropped, the folder copy's flag is reset, but the import's rebuild already
            // shows the copied folder.
            const ImportSummary summary = importBookmarkHtml(path, folder);
            BuildFolderTree();
            ShowNewRow(folder, QString());
            messages().inform(importSummaryText(summary));
            treeChanged = false;
            lastMade.clear();
        } else {
            // Any other file is a link to it, as a browser would keep it.
            lastMade = createBookmark(folder, QString(), QUrl::fromLocalFile(path).toString(), QString(),
                                      NameClash::Number);
        }
    }
    if (treeChanged)
        BuildFolderTree();
    // A drop of links alone does not rebuild the tree. It only relists the folder with the last
    // new bookmark selected.
    if (treeChanged || !lastMade.isEmpty())
        ShowNewRow(folder, lastMade);
}

void TForm1::TreeView1ExternalDrop(const QPoint& point, const QMimeData* data)
{
    runCommand([&] {
        QTreeWidgetItem* node = TreeView1->itemAt(point);
        // Drops on "全て表示", "検索" or empty space are ignored; any other node's folder receives them.
        if (!node || node == TopNode(ShowAllNode) || node == TopNode(FindNode))
            return;
        TakeIn(data, NodePath(node));
    });
}

void TForm1::ListView1ExternalDrop(const QMimeData* data)
{
    runCommand([&] {
        const QString folder = ListedFolder();
        if (!folder.isEmpty())
            TakeIn(data, folder);
    });
}

// ---- The clipboard --------------------------------------------------------------------------------

namespace {

// Returns the links in the model's row order, not in the order of paths. Rows with an empty URL
// are skipped, so a selection made only of such rows leaves Copy1Click nothing to put on the
// clipboard.
std::vector<TransferredLink> linksOfRows(const BookmarkListModel& model, const QStringList& paths)
{
    std::vector<TransferredLink> links;
    QSet<QString> wanted(paths.begin(), paths.end());
    for (int r = 0; r < model.rowCount(); ++r) {
        if (wanted.contains(model.path(r)) && !model.cell(r, ListColumn::Url).isEmpty())
            links.push_back({model.cell(r, ListColumn::Url), model.cell(r, ListColumn::Title)});
    }
    return links;
}

} // namespace

void TForm1::Copy1Click()
{
    runCommand([this] {
        const QStringList paths = SelectedPaths();
        const std::vector<TransferredLink> links = linksOfRows(*ListModel, paths);
        if (links.empty())
            return;
        const QScopedValueRollback<bool> setting(m_settingClipboard, true);
        // A copy forgets any remembered cut, so pasting this content takes the links in as new
        // bookmarks instead of moving anything.
        m_cut = CutItems();
        QApplication::clipboard()->setMimeData(linksMimeData(links));
    });
}

void TForm1::Cut1Click()
{
    runCommand([this] {
        CutItems cut;
        QMimeData* data = nullptr;
        if (ActiveControl() == TreeView1) {
            QTreeWidgetItem* node = TreeView1->currentItem();
            if (!node)
                return;
            // A cut folder goes on the clipboard as its path in plain text; cut bookmarks go on as
            // links.
            cut.folderPath = NodePath(node);
            cut.folderLabel = node->text(0);
            cut.folderIsTopNode = !node->parent();
            data = new QMimeData;
            data->setText(cut.folderPath);
        } else {
            cut.bookmarks = SelectedPaths();
            if (cut.bookmarks.isEmpty())
                return;
            // What was cut can still be pasted into a browser or a mail as links.
            data = linksMimeData(linksOfRows(*ListModel, cut.bookmarks));
        }
        cut.active = true;
        // The marker holds this process's id. Paste1Click moves only while the marker is present
        // and a cut is remembered.
        data->setData(CutMimeType, QByteArray::number(QCoreApplication::applicationPid()));
        const QScopedValueRollback<bool> setting(m_settingClipboard, true);
        QApplication::clipboard()->setMimeData(data);
        // m_cut is assigned after setMimeData, and while the flag is still raised, so a
        // dataChanged caused by that call cannot wipe it.
        m_cut = cut;
    });
}

void TForm1::Paste1Click()
{
    runCommand([this] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QTreeWidgetItem* node = TreeView1->currentItem();
        if (m_cut.active && data && data->hasFormat(CutMimeType)) {
            // The keyboard's drop: onto the selected folder node, with the drop's rules and messages.
            if (!node)
                return;
            // The cut is used up before the move, so a second paste of the same clipboard no
            // longer moves anything and goes through TakeIn instead.
            const CutItems cut = m_cut;
            m_cut = CutItems();
            if (!cut.bookmarks.isEmpty()) {
                QString target;
                // MoveTarget refuses "全て表示" and "検索" with its own message. The favorites top node
                // stands for the favorites folder.
                if (MoveTarget(node, target))
                    MoveBookmarksInto(target, cut.bookmarks);
            } else {
                MoveFolderOnto(node, cut.folderPath, cut.folderLabel, cut.folderIsTopNode);
            }
            return;
        }
        // Any other clipboard content is taken into the selected node's folder, or into the
        // favorites folder when nothing is selected.
        if (data)
            TakeIn(data, ExchangeFolder());
    });
}

} // namespace lintora
