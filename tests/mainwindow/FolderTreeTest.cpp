// The folder tree, what selecting its nodes lists, the status bar and the re-reading of one row.

#include "WindowFixture.h"
#include "check/CheckProgressDialog.h"
#include "check/UrlCheckWorker.h"

#include <QLabel>
#include <QScrollBar>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

using namespace lintora;
using namespace lintora::test;

namespace {

class FolderTreeTest : public WindowTest
{
protected:
    // Every file is created before open(), so the window's first tree build already sees them.
    // Only A and B are expected under the favorites node, so the hidden folder ".hidden" and the
    // read-only folder "R" stay out of the tree along with R/Under.
    void SetUp() override
    {
        WindowTest::SetUp();
        // On disk: the favorites folder with A (holding A1) and B, a hidden and a read-only folder.
        top = fav.addShortcut({}, QStringLiteral("トップ"), QStringLiteral("http://top.example/"));
        // Mind the names: `a` is the shortcut titled "a1" in folder A, while `a1` is the one
        // titled "deep" in A/A1.
        a = fav.addShortcut(QStringLiteral("A"), QStringLiteral("a1"), QStringLiteral("http://a.example/1"));
        a2 = fav.addShortcut(QStringLiteral("A"), QStringLiteral("a2"), QStringLiteral("http://a.example/2"));
        a1 = fav.addShortcut(QStringLiteral("A/A1"), QStringLiteral("deep"),
                             QStringLiteral("http://deep.example/"));
        b = fav.addShortcut(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("http://b.example/"));
        fav.addShortcut(QStringLiteral(".hidden"), QStringLiteral("h"), QStringLiteral("http://h.example/"));
        fav.addShortcut(QStringLiteral("R"), QStringLiteral("r"), QStringLiteral("http://r.example/"));
        fav.addShortcut(QStringLiteral("R/Under"), QStringLiteral("u"), QStringLiteral("http://u.example/"));
        // R is made read-only only after its shortcut and R/Under are written, since writing into
        // it afterwards would fail.
        TempFavorites::makeReadOnly(fav.root() + QStringLiteral("/R"));
        writeIniFavorites();
        open();
    }

    // Full paths as addShortcut returned them, compared with the list's Path column and with
    // FolderPaths.
    QString top, a, a2, a1, b;
};

// Gives the column-0 labels of a node's direct children in their tree order, without recursion. A
// leaf gives an empty list.
QStringList labels(const QTreeWidgetItem* node)
{
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

TEST_F(FolderTreeTest, TheTreeHasTheThreeTopNodesAndTheFoldersTheRuleTakes)
{
    QTreeWidget* tree = window->TreeView1;
    // The three fixed top nodes, "全て表示", "検索" and "お気に入り", come before any folder nodes.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(window->TopNode(TForm1::ShowAllNode)->text(0), QStringLiteral("全て表示"));
    EXPECT_EQ(window->TopNode(TForm1::FindNode)->text(0), QStringLiteral("検索"));
    EXPECT_EQ(window->TopNode(TForm1::FavoritesNode)->text(0), QStringLiteral("お気に入り"));
    EXPECT_EQ(window->TopNode(TForm1::ShowAllNode)->childCount(), 0);
    EXPECT_EQ(window->TopNode(TForm1::FindNode)->childCount(), 0);
    EXPECT_EQ(labels(favorites()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QTreeWidgetItem* nodeA = child(favorites(), QStringLiteral("A"));
    EXPECT_EQ(labels(nodeA), QStringList{QStringLiteral("A1")});
    // Folder nodes start expanded, so A1 is visible without a click.
    EXPECT_TRUE(nodeA->isExpanded());
    EXPECT_TRUE(favorites()->isExpanded());
    // Nothing is selected after opening, so the list starts empty.
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_EQ(rows(), 0);

    // "全て表示" maps to the favorites root, just as the favorites node does.
    EXPECT_EQ(window->NodePath(window->TopNode(TForm1::ShowAllNode)), fav.root());
    EXPECT_EQ(window->NodePath(favorites()), fav.root());
    EXPECT_EQ(window->NodePath(child(nodeA, QStringLiteral("A1"))), fav.root() + QStringLiteral("/A/A1"));
}

TEST_F(FolderTreeTest, ShowAllListsEveryFolderBreadthFirst)
{
    selectNode(window->TopNode(TForm1::ShowAllNode));
    // Breadth first: the root's shortcut, then A's two in file order, then B's, and only then
    // A/A1's. A subfolder never interrupts its parent's level.
    EXPECT_EQ(column(ListColumn::Path), (QStringList{top, a, a2, b, a1}));
    EXPECT_EQ(window->FolderPaths,
              (QStringList{fav.root(), fav.root() + QStringLiteral("/A"), fav.root() + QStringLiteral("/B"),
                           fav.root() + QStringLiteral("/A/A1")}));
    EXPECT_EQ(column(ListColumn::Title),
              (QStringList{QStringLiteral("トップ"), QStringLiteral("a1"), QStringLiteral("a2"),
                           QStringLiteral("b"), QStringLiteral("deep")}));
    EXPECT_EQ(cell(0, ListColumn::Url), QStringLiteral("http://top.example/"));
    EXPECT_EQ(cell(0, ListColumn::Status), QStringLiteral("未調査"));
    // The panel reads "selected / rows". A fresh fill selects nothing, so a five-row listing gives
    // 0 / 5.
    EXPECT_EQ(window->StatusText(), QStringLiteral("0 / 5"));
}

TEST_F(FolderTreeTest, AFolderListsOnlyItsOwnShortcuts)
{
    selectNode(favorites());
    // A folder lists only the shortcuts directly inside it, never those in its subfolders.
    EXPECT_EQ(column(ListColumn::Path), QStringList{top});
    EXPECT_EQ(window->FolderPaths, QStringList{fav.root()});
    selectNode(child(favorites(), QStringLiteral("A")));
    EXPECT_EQ(column(ListColumn::Path), (QStringList{a, a2}));
    EXPECT_EQ(window->FolderPaths, QStringList{fav.root() + QStringLiteral("/A")});
    EXPECT_EQ(window->StatusText(), QStringLiteral("0 / 2"));
}

TEST_F(FolderTreeTest, FindResultsBeforeAnyFindAreEmptyAndKeepTheFolders)
{
    selectNode(child(favorites(), QStringLiteral("B")));
    // Before any find, the "検索" node lists nothing, and FolderPaths keeps the last folder chosen
    // (B) rather than being cleared.
    selectNode(window->TopNode(TForm1::FindNode));
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(window->StatusText(), QStringLiteral("0 / 0"));
    EXPECT_EQ(window->FolderPaths, QStringList{fav.root() + QStringLiteral("/B")});

    // FoundFiles is set directly. Moving away and back to "検索" makes it list them, which shows the
    // node lists FoundFiles as it stands, duplicates included.
    window->FoundFiles = QStringList{b, top, b};
    selectNode(window->TopNode(TForm1::ShowAllNode));
    selectNode(window->TopNode(TForm1::FindNode));
    EXPECT_EQ(column(ListColumn::Path), (QStringList{b, top, b})); // duplicates are not merged
}

TEST_F(FolderTreeTest, TheStatusBarIsWrittenAtItsThreeMomentsOnly)
{
    // Before any listing the panel is still blank.
    EXPECT_EQ(window->StatusText(), QString());
    for (int i = 2; i <= 12; ++i)
        fav.addShortcut(QStringLiteral("B"), QStringLiteral("more%1").arg(i),
                        QStringLiteral("http://b.example/"));
    // B now holds b and more2 .. more12: twelve in all.
    selectNode(child(favorites(), QStringLiteral("B")));
    EXPECT_EQ(window->StatusText(), QStringLiteral("0 / 12"));
    // Each selectRow adds to the selection, so three calls give 3 / 12.
    selectRow(0);
    selectRow(4);
    selectRow(11);
    EXPECT_EQ(window->StatusText(), QStringLiteral("3 / 12"));
    // A click on a row selects that one alone.
    QTreeView* list = window->ListView1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(window->ListModel->index(2, 0)).center());
    // A plain mouse click replaces the whole selection, and the count drops to 1.
    EXPECT_EQ(window->StatusText(), QStringLiteral("1 / 12"));

    // Rebuilding the tree empties the list without rewriting the panel, so the stale count stays.
    window->BuildFolderTree();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(window->StatusText(), QStringLiteral("1 / 12")); // a rebuild leaves it
}

TEST_F(FolderTreeTest, TheCountPanelKeepsItsDesignedWidthAndGrowsToFitALongCount)
{
    QLabel* panel = window->StatusPanel1;
    // Sets the text, then waits until the label's contents are wide enough for it. It returns
    // false if that never happens within qWaitFor's timeout.
    const auto settled = [&](const QString& text) {
        // The count of a full selection of a million rows, as the fill and the selection write it.
        panel->setText(text);
        const int needed = panel->fontMetrics().horizontalAdvance(text);
        return QTest::qWaitFor([&] { return panel->contentsRect().width() >= needed; });
    };
    selectNode(child(favorites(), QStringLiteral("A")));
    // Designed widths: 100 px for the count panel and 50 for the second panel.
    EXPECT_EQ(panel->width(), 100);
    EXPECT_EQ(window->StatusPanel2->width(), 50);

    EXPECT_TRUE(settled(QStringLiteral("1000000 / 1000000")));
    EXPECT_GT(panel->width(), 100);

    panel->setText(QStringLiteral("0 / 2"));
    // Once the text is short again, the panel shrinks back to exactly its designed 100 px.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->width() == 100; }));
}

TEST_F(FolderTreeTest, DeepFolderLabelsStayWholeAndTheTreeScrollsSideways)
{
    // A shallow tree: the labels' column spans the pane, so the selected node is marked across it.
    QTreeWidget* tree = window->TreeView1;
    // With a shallow tree the label column is stretched to the viewport, so no horizontal range
    // exists yet.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->columnWidth(0) == tree->viewport()->width(); }));
    EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0);

    QStringList names;
    for (int level = 1; level <= 12; ++level)
        names << QStringLiteral("第%1階層のとても長いフォルダ名").arg(level);
    // A single addFolder makes twelve nested folders under A.
    fav.addFolder(QStringLiteral("A/") + names.join(QLatin1Char('/')));
    // A refresh is needed for the new folders to appear in the tree.
    window->Refresh1Click();

    QTreeWidgetItem* deepest = child(favorites(), QStringLiteral("A"));
    for (const QString& name : names)
        deepest = deepest ? child(deepest, name) : nullptr;
    ASSERT_NE(deepest, nullptr);

    // The pane keeps its width; the deepest label is drawn whole, and the scroll bar reaches it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->horizontalScrollBar()->maximum() > 0; }));
    EXPECT_GT(tree->columnWidth(0), tree->viewport()->width());
    const int labelWidth = tree->fontMetrics().horizontalAdvance(deepest->text(0));
    // The item rect is at least as wide as the label's text, so the label is not elided.
    EXPECT_GE(tree->visualItemRect(deepest).width(), labelWidth);

    // Choosing the node brings its label into view sideways, not the far left of the column: here
    // the label is wider than the pane, so it shows from its start, after its expand button.
    ASSERT_GT(labelWidth + tree->indentation(), tree->viewport()->width());
    selectNode(deepest);
    EXPECT_GT(tree->horizontalScrollBar()->value(), 0);
    // After selection the item's left edge sits exactly one indentation in, just after the expand
    // button.
    EXPECT_EQ(tree->visualItemRect(deepest).left(), tree->indentation());
}

TEST_F(FolderTreeTest, CtrlClickOrCtrlSpaceOnTheSelectedNodeKeepsItSelected)
{
    QTreeWidget* tree = window->TreeView1;
    QTreeWidgetItem* nodeA = child(favorites(), QStringLiteral("A"));
    QTreeWidgetItem* nodeB = child(favorites(), QStringLiteral("B"));
    const auto clickOn = [&](QTreeWidgetItem* node, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, tree->visualItemRect(node).center());
    };
    clickOn(nodeA, {});
    ASSERT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{nodeA});

    // In the tree, Ctrl+click on the selected node does not toggle it off.
    clickOn(nodeA, Qt::ControlModifier);
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{nodeA});
    QTest::keyClick(tree, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{nodeA});
    // The list is not re-filled with anything else; A's two shortcuts remain.
    EXPECT_EQ(column(ListColumn::Path), (QStringList{a, a2}));

    // Another node is chosen as before, with or without Ctrl.
    clickOn(nodeB, Qt::ControlModifier);
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{nodeB});
    EXPECT_EQ(column(ListColumn::Path), QStringList{b});
}

TEST_F(FolderTreeTest, RefreshReadsTheTreeAnewAndEmptiesTheList)
{
    selectNode(child(favorites(), QStringLiteral("A")));
    fav.addShortcut(QStringLiteral("A"), QStringLiteral("a3"), QStringLiteral("http://a.example/3"));
    fav.addFolder(QStringLiteral("C"));
    // FoundFiles is set before the refresh to show that a refresh keeps it.
    window->FoundFiles = QStringList{top};

    window->Refresh1->trigger();
    // A refresh clears both the list and the tree selection, while the rebuilt tree picks up
    // folder C.
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(window->TreeView1->selectedItems().isEmpty());
    EXPECT_EQ(labels(favorites()),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(window->FoundFiles, QStringList{top});

    selectNode(child(favorites(), QStringLiteral("A")));
    // Choosing A again reads the folder anew, including the a3 added after the first listing.
    EXPECT_EQ(rows(), 3);
}

TEST_F(FolderTreeTest, RefreshItemRereadsOnlyTheRowWithExactlyThatPath)
{
    selectNode(child(favorites(), QStringLiteral("A")));
    // Overwrites a2's file with new values under mixed-case sections. RESPONS 2.345 is expected in
    // the Response column as 2.3, one decimal.
    fav.addFile(QStringLiteral("A/a2.URL"),
                "[InternetShortcut]\r\nURL=http://changed.example/\r\n"
                "[Lintora]\r\nCOMMENT=\x83\x81\x83\x82\r\nSTATUS=1\r\nRESPONS=2.345\r\n"
                "DATE=2026/12/11 9:05:03\r\n");
    // A path that differs only in letter case matches no row, so nothing is re-read and the old
    // URL stays.
    window->RefreshItem(a2.toUpper());
    EXPECT_EQ(cell(1, ListColumn::Url), QStringLiteral("http://a.example/2"));

    // Row 1 is selected first, to show that re-reading a row keeps its selection and the count.
    selectRow(1);
    window->RefreshItem(a2);
    EXPECT_EQ(cell(1, ListColumn::Url), QStringLiteral("http://changed.example/"));
    EXPECT_EQ(cell(1, ListColumn::Comment), QStringLiteral("メモ"));
    EXPECT_EQ(cell(1, ListColumn::Status), QStringLiteral("読込可能"));
    EXPECT_EQ(cell(1, ListColumn::Response), QStringLiteral("2.3"));
    EXPECT_EQ(cell(1, ListColumn::CheckDate), QStringLiteral("2026/12/11 9:05:03"));
    EXPECT_EQ(cell(0, ListColumn::Url), QStringLiteral("http://a.example/1"));
    EXPECT_EQ(selectedTitles(), QStringList{QStringLiteral("a2")});
    EXPECT_EQ(window->StatusText(), QStringLiteral("1 / 2"));

    QFile::remove(a2);
    window->RefreshItem(a2);
    // Once the file is gone, the re-read row keeps only its path. Its other fields are empty and
    // its status is "未調査".
    EXPECT_EQ(window->ListModel->row(1), (BookmarkRow{QString(), QString(), QString(),
                                                      QStringLiteral("未調査"), QString(), QString(), a2}));
}

TEST_F(FolderTreeTest, ALinkCheckRunsOnTheSelectedRowsThenListsTheFoldersAnew)
{
    // The check itself belongs to the progress dialog; here it only records what it was given.
    QStringList checked;
    // The worker factory only records each path and hands back an empty pointer, so no real check
    // runs.
    window->Form5->CreateWorker = [&](const QString& path) {
        checked << path;
        return std::unique_ptr<TCheckURL>();
    };
    // Shortened pacing, so the progress dialog's run ends within the test.
    window->Form5->setPacingForTesting({std::chrono::milliseconds(10), std::chrono::milliseconds(1)});

    selectNode(child(favorites(), QStringLiteral("A")));
    // With no row selected the command does nothing: no run and no new listing.
    window->C1->trigger(); // nothing selected: no run, no new listing
    EXPECT_TRUE(checked.isEmpty());

    window->ListView1ColumnClick(ListColumn::Title);
    // Two clicks on Title sort it the other way, so a2 ("a2") comes before a ("a1").
    window->ListView1ColumnClick(ListColumn::Title); // a2 now stands first
    selectRow(0);
    selectRow(1);
    // Changed on disk meanwhile: the new listing reads every row anew, in path order.
    fav.addShortcut(QStringLiteral("A"), QStringLiteral("a1"), QStringLiteral("http://a.example/1"),
                    QStringLiteral("後から"));
    window->C1->trigger();
    // Workers are created in the order shown: a2 then a.
    EXPECT_EQ(checked, (QStringList{a2, a}));
    // After the run the folders are listed anew in file order with no sort applied, the selection
    // is empty, and a's new comment is read from disk.
    EXPECT_EQ(column(ListColumn::Path), (QStringList{a, a2}));
    EXPECT_EQ(cell(0, ListColumn::Comment), QStringLiteral("後から"));
    EXPECT_EQ(window->StatusText(), QStringLiteral("0 / 2"));
    EXPECT_TRUE(selectedTitles().isEmpty());
}

// A shortcut file of 2 GiB (sparse) beside the ordinary ones: it lists as a row with what its first
// part holds, and every other row is there too, with no message.
TEST_F(FolderTreeTest, AHugeShortcutFileListsAsARowBesideTheOthers)
{
    const QString huge =
        fav.addFile(QStringLiteral("B/huge.URL"), "[InternetShortcut]\r\nURL=http://huge.example/\r\n");
    // Extends the file in place to off_t(2) << 30 = 2,147,483,648 bytes. The content written above
    // stays at its start.
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), off_t(2) << 30), 0);
    selectNode(window->TopNode(TForm1::ShowAllNode));
    // The huge file is in B, so it comes right after b and before A/A1's shortcut.
    EXPECT_EQ(column(ListColumn::Path), (QStringList{top, a, a2, b, huge, a1}));
    EXPECT_EQ(cell(4, ListColumn::Url), QStringLiteral("http://huge.example/"));
    EXPECT_TRUE(messages.entries.isEmpty());
}

TEST_F(FolderTreeTest, AMissingFavoritesFolderGivesTheTopNodesOnly)
{
    // Points the favorites folder at a path that does not exist, then rebuilds.
    window->Settings.FavoritesFolder = fav.scratch() + QStringLiteral("/gone");
    window->BuildFolderTree();
    EXPECT_EQ(window->TreeView1->topLevelItemCount(), 3);
    EXPECT_EQ(favorites()->childCount(), 0);
    selectNode(window->TopNode(TForm1::ShowAllNode));
    // "全て表示" still records the missing folder as its one folder, and it lists no rows.
    EXPECT_EQ(window->FolderPaths, QStringList{fav.scratch() + QStringLiteral("/gone")});
    EXPECT_EQ(rows(), 0);
}

} // namespace
