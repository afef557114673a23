// Moving bookmarks and folders by dropping them on a folder of the tree.

#include "WindowFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

using namespace lintora;
using namespace lintora::test;

namespace {

// Fixture that lays out a small favorites tree on disk before the window opens. It then drives
// drops through TreeView1DragDrop, passing the widget the drag came from and a point in the tree.
// The results are read back from the disk, the tree labels and the list.
class MoveTest : public WindowTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first; the shortcuts and folders are all made before open(), so the
        // window starts from this layout and folder("A") and the others exist as soon as a test
        // begins.
        WindowTest::SetUp();
        // On disk: A holds a1, a2, a3 and the folder Sub; B holds a namesake of a2; C is empty.
        top = fav.addShortcut({}, QStringLiteral("トップ"), QStringLiteral("http://top.example/"));
        a1 = fav.addShortcut(QStringLiteral("A"), QStringLiteral("a1"), QStringLiteral("http://a.example/1"));
        a2 = fav.addShortcut(QStringLiteral("A"), QStringLiteral("a2"), QStringLiteral("http://a.example/2"));
        a3 = fav.addShortcut(QStringLiteral("A"), QStringLiteral("a3"), QStringLiteral("http://a.example/3"));
        // sub holds the path of the shortcut s inside A/Sub, not the path of the folder Sub
        // itself.
        sub = fav.addShortcut(QStringLiteral("A/Sub"), QStringLiteral("s"),
                              QStringLiteral("http://s.example/"));
        // Same name a2 as the shortcut in A, so moving A's a2 into B finds a namesake and is
        // refused.
        b2 = fav.addShortcut(QStringLiteral("B"), QStringLiteral("a2"), QStringLiteral("http://b.example/2"));
        // C stays empty, so it is the target where no name can clash.
        fav.addFolder(QStringLiteral("C"));
        writeIniFavorites();
        open();
    }

    // Walks the '/'-separated labels down from the favorites node, e.g. "A/Sub" goes favorites → A
    // → Sub; once a step gives nullptr every later step stays nullptr, so a missing path returns
    // nullptr instead of dereferencing null.
    QTreeWidgetItem* folder(const QString& path)
    {
        QTreeWidgetItem* node = favorites();
        for (const QString& label : path.split(QLatin1Char('/')))
            node = node ? child(node, label) : nullptr;
        return node;
    }
    // Centre of the node's rectangle in viewport coordinates, the same space itemAt uses, so a
    // drop there lands on that node.
    QPoint pointOf(QTreeWidgetItem* node) { return window->TreeView1->visualItemRect(node).center(); }

    // Selects a folder node and then the list rows given, as the user does before a drag.
    void selectRowsOf(QTreeWidgetItem* node, const QList<int>& rowsToSelect)
    {
        selectNode(node);
        for (int r : rowsToSelect)
            selectRow(r);
    }
    // Passes ListView1 as the drag source, so the drop is handled as list rows rather than as a
    // tree node.
    void dropRowsOn(QTreeWidgetItem* node) { window->TreeView1DragDrop(window->ListView1, pointOf(node)); }
    // Drags a folder node (which selects it, and lists its bookmarks) and drops it on another.
    void dragFolder(QTreeWidgetItem* dragged, QTreeWidgetItem* onto)
    {
        // TreeView1 is then passed as the source, so the node just selected is what gets moved
        // onto the target.
        selectNode(dragged);
        window->TreeView1DragDrop(window->TreeView1, pointOf(onto));
    }

    // Files and folders alike, sorted with QDir::Name, which is case sensitive: "Sub" sorts before
    // "a2.URL" because 'S' comes before 'a'.
    QStringList entries(const QString& relative) const
    {
        return QDir(path(relative)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Depth-first, parents before children, each label given as a path relative to node and node's
    // own label left out; e.g. with A moved under C the result is B, C, C/A, C/A/Sub.
    QStringList treeLabels(QTreeWidgetItem* node) const
    {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i) {
            out << node->child(i)->text(0);
            for (const QString& below : treeLabels(node->child(i)))
                out << node->child(i)->text(0) + QLatin1Char('/') + below;
        }
        return out;
    }

    // The paths addShortcut returned, compared directly with path(...) results and with the list's
    // Path column.
    QString top, a1, a2, a3, sub, b2;
};

// Rows 0 to 2 of A are a1, a2 and a3; a1 and a3 go to B, and only a2 is refused because B already
// holds a2.URL.
TEST_F(MoveTest, EverySelectedRowIsTriedAndOnlyTheOneWithANamesakeStays)
{
    // File contents are saved first, to prove below that neither same-named file was overwritten.
    const QByteArray b2Bytes = TempFavorites::readBytes(b2);
    const QByteArray a2Bytes = TempFavorites::readBytes(a2);
    selectRowsOf(folder(QStringLiteral("A")), {0, 1, 2});
    // Taken before the drop: moving bookmarks must not change the folder structure.
    const QStringList treeBefore = treeLabels(favorites());

    dropRowsOn(folder(QStringLiteral("B")));

    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("a2 は 移動できません")});
    // Sub sorts before a2.URL because entries() compares case sensitively.
    EXPECT_EQ(entries(QStringLiteral("A")), (QStringList{QStringLiteral("Sub"), QStringLiteral("a2.URL")}));
    EXPECT_EQ(entries(QStringLiteral("B")),
              (QStringList{QStringLiteral("a1.URL"), QStringLiteral("a2.URL"), QStringLiteral("a3.URL")}));
    // Neither namesake was replaced.
    EXPECT_EQ(TempFavorites::readBytes(b2), b2Bytes);
    EXPECT_EQ(TempFavorites::readBytes(a2), a2Bytes);
    // The B/a1.URL file carries A's URL, so it is the moved file and not a new one.
    EXPECT_EQ(TempFavorites::readBytes(path(QStringLiteral("B/a1.URL"))).contains("http://a.example/1"),
              true);
    // The list shows A as it is now; the tree is the same.
    EXPECT_EQ(column(ListColumn::Path), QStringList{a2});
    EXPECT_EQ(window->StatusText(), QStringLiteral("0 / 1"));
    EXPECT_EQ(treeLabels(favorites()), treeBefore);
}

TEST_F(MoveTest, TheListIsRefreshedFromTheFoldersListedLastNotFromTheRowsShown)
{
    // The find results show a1 and b2 while A stays the folder listed last.
    selectNode(folder(QStringLiteral("A")));
    // Set directly instead of running a search; selecting the find node then lists these two
    // paths.
    window->FoundFiles = {a1, b2};
    selectNode(window->TopNode(TForm1::FindNode));
    ASSERT_EQ(column(ListColumn::Path), (QStringList{a1, b2}));
    // Row 0 is a1, per the assertion just above.
    selectRow(0);

    dropRowsOn(folder(QStringLiteral("C")));

    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(entries(QStringLiteral("C")), QStringList{QStringLiteral("a1.URL")});
    // After the move the list holds a2 and a3, A's contents re-read from disk; b2 drops out of
    // view even though it was never moved.
    EXPECT_EQ(column(ListColumn::Path), (QStringList{a2, a3}));
}

TEST_F(MoveTest, BookmarksDroppedOnFavoritesMoveIntoTheFavoritesFolderItself)
{
    // Row 2 is a3.
    selectRowsOf(folder(QStringLiteral("A")), {2});
    dropRowsOn(favorites());
    EXPECT_TRUE(messages.texts().isEmpty());
    // path("a3.URL") is in the favorites folder itself, not in any subfolder.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("a3.URL"))));
    EXPECT_FALSE(QFileInfo::exists(a3));
    EXPECT_EQ(column(ListColumn::Path), (QStringList{a1, a2}));
}

TEST_F(MoveTest, ABookmarkDroppedOnItsOwnFolderStaysWhereItIs)
{
    const QByteArray bytes = TempFavorites::readBytes(a1);
    selectRowsOf(folder(QStringLiteral("A")), {0});
    // Source and target are the same folder A.
    dropRowsOn(folder(QStringLiteral("A")));
    // The file is its own namesake there: the move is refused and nothing is lost.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("a1 は 移動できません")});
    EXPECT_EQ(TempFavorites::readBytes(a1), bytes);
    // All three rows stay listed, a1 included.
    EXPECT_EQ(column(ListColumn::Path), (QStringList{a1, a2, a3}));
}

TEST_F(MoveTest, ARowWhoseFileIsGoneIsNamedAndTheOthersStillMove)
{
    // Rows 0 and 2 are a1 and a3.
    selectRowsOf(folder(QStringLiteral("A")), {0, 2});
    // Removed after the rows are selected, so row 0 still stands for a1 when the drop runs.
    QFile::remove(a1);
    dropRowsOn(folder(QStringLiteral("C")));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("a1 は 移動できません")});
    // a3 moved despite a1's failure.
    EXPECT_EQ(entries(QStringLiteral("C")), QStringList{QStringLiteral("a3.URL")});
}

// Both kinds of source, list rows and a tree folder, onto each of the two top nodes that are not
// folders. Each case expects the one message that names nothing and no change on disk.
TEST_F(MoveTest, DropsOnShowAllOrFindMoveNothing)
{
    struct Case
    {
        const char* name;
        int topNode;
        bool fromTree;
    };
    const Case cases[] = {
        {"rows on show-all", TForm1::ShowAllNode, false},
        {"rows on find", TForm1::FindNode, false},
        {"folder on show-all", TForm1::ShowAllNode, true},
        {"folder on find", TForm1::FindNode, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so each case sees only its own message.
        messages.entries.clear();
        selectRowsOf(folder(QStringLiteral("A")), {0, 1});
        QObject* source = window->ListView1;
        if (c.fromTree) {
            // For the tree case the node selection replaces the rows, and TreeView1 becomes the
            // source.
            selectNode(folder(QStringLiteral("A/Sub")));
            source = window->TreeView1;
        }
        window->TreeView1DragDrop(source, pointOf(window->TopNode(c.topNode)));
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("移動できません")});
        // A and its Sub still hold everything after each case.
        EXPECT_EQ(entries(QStringLiteral("A")),
                  (QStringList{QStringLiteral("Sub"), QStringLiteral("a1.URL"), QStringLiteral("a2.URL"),
                               QStringLiteral("a3.URL")}));
        // The favorites root still holds exactly the three folders and the top shortcut from
        // SetUp.
        EXPECT_EQ(entries({}), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                            QStringLiteral("トップ.URL")}));
    }
}

TEST_F(MoveTest, ADropBelowTheLastNodeOrFromElsewhereDoesNothing)
{
    selectRowsOf(folder(QStringLiteral("A")), {0});
    QTreeWidget* tree = window->TreeView1;
    // A point near the bottom left of the viewport, below the last node; the assertion makes sure
    // no item is there, or the drop would hit a node.
    const QPoint empty(5, tree->viewport()->height() - 3);
    ASSERT_EQ(tree->itemAt(empty), nullptr);

    // List rows dropped on empty space.
    window->TreeView1DragDrop(window->ListView1, empty);
    // A drop onto C whose source is the status bar, neither the list nor the tree.
    window->TreeView1DragDrop(window->StatusBar1, pointOf(folder(QStringLiteral("C"))));

    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(entries(QStringLiteral("C")).isEmpty());
    EXPECT_EQ(column(ListColumn::Path), (QStringList{a1, a2, a3}));
    // Drags from other places are not taken at all.
    EXPECT_TRUE(window->TreeView1DragOver(window->ListView1));
    EXPECT_TRUE(window->TreeView1DragOver(window->TreeView1));
    EXPECT_FALSE(window->TreeView1DragOver(window->StatusBar1));
    EXPECT_FALSE(window->TreeView1DragOver(nullptr));
}

TEST_F(MoveTest, AFolderMovesWithEverythingInItAndTheTreeIsRebuilt)
{
    // Selecting A lists its bookmarks, then the node is dropped on C.
    dragFolder(folder(QStringLiteral("A")), folder(QStringLiteral("C")));

    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("A"))));
    EXPECT_EQ(entries(QStringLiteral("C/A")),
              (QStringList{QStringLiteral("Sub"), QStringLiteral("a1.URL"), QStringLiteral("a2.URL"),
                           QStringLiteral("a3.URL")}));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("C/A/Sub/s.URL"))));
    // The tree under favorites is rebuilt: A no longer appears at the top, and it shows up with
    // its Sub under C.
    EXPECT_EQ(treeLabels(favorites()), (QStringList{QStringLiteral("B"), QStringLiteral("C"),
                                                    QStringLiteral("C/A"), QStringLiteral("C/A/Sub")}));
    // The node holding the moved Sub, C/A, is left expanded.
    EXPECT_TRUE(folder(QStringLiteral("C/A/Sub"))->parent()->isExpanded());
    // After the move the list is empty and no tree node is selected.
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(window->TreeView1->selectedItems().isEmpty());
}

TEST_F(MoveTest, AFolderDroppedOnFavoritesGoesToTheTopLevel)
{
    // Sub moves from A to the favorites root.
    dragFolder(folder(QStringLiteral("A/Sub")), favorites());
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Sub/s.URL"))));
    // No "A/Sub" entry remains, which shows Sub left A.
    EXPECT_EQ(treeLabels(favorites()), (QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                                    QStringLiteral("C"), QStringLiteral("Sub")}));
    EXPECT_EQ(rows(), 0);
}

TEST_F(MoveTest, RefusedFolderMovesNameTheFolderAndLeaveTheTreeAsItWas)
{
    // B/Sub makes a namesake for A/Sub.
    fav.addShortcut(QStringLiteral("B/Sub"), QStringLiteral("other"), QStringLiteral("http://o.example/"));
    // Called after B/Sub is made on disk and before treeBefore is taken, so the tree the cases
    // compare against includes B/Sub.
    window->Refresh1Click();
    struct Case
    {
        const char* name;
        QString dragged; // "" for the top node お気に入り
        QString onto;
        QString message;
    };
    const Case cases[] = {
        {"onto itself", QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A は 移動できません")},
        {"into its own subfolder", QStringLiteral("A"), QStringLiteral("A/Sub"),
         QStringLiteral("A は 移動できません")},
        {"onto a folder holding its namesake", QStringLiteral("A/Sub"), QStringLiteral("B"),
         QStringLiteral("Sub は 移動できません")},
        {"the favorites node itself", QString(), QStringLiteral("C"),
         QStringLiteral("お気に入り は 移動できません")},
    };
    // Every refused case must leave exactly this tree.
    const QStringList treeBefore = treeLabels(favorites());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.entries.clear();
        // An empty dragged path stands for the favorites node itself.
        dragFolder(c.dragged.isEmpty() ? favorites() : folder(c.dragged), folder(c.onto));
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        EXPECT_EQ(treeLabels(favorites()), treeBefore);
    }
    // After all four cases the disk is as it was: A whole, B/Sub still holding only other.URL, C
    // empty.
    EXPECT_EQ(entries(QStringLiteral("A")),
              (QStringList{QStringLiteral("Sub"), QStringLiteral("a1.URL"), QStringLiteral("a2.URL"),
                           QStringLiteral("a3.URL")}));
    EXPECT_EQ(entries(QStringLiteral("B/Sub")), QStringList{QStringLiteral("other.URL")});
    EXPECT_TRUE(entries(QStringLiteral("C")).isEmpty());
}

} // namespace
