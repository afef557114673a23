// Favorites whose names are not UTF-8 (Shift-JIS bytes from a Japanese Windows, or no text at all):
// what the tree and the list show, and that every command reaches exactly the bytes on disk.

#include "ModalSteps.h"
#include "WindowFixture.h"
#include "check/CheckProgressDialog.h"
#include "check/UrlCheckWorker.h"
#include "mainwindow/FindDialog.h"
#include "mainwindow/FolderTreeWidget.h"
#include "platform/FileName.h"

#include <QLineEdit>
#include <QPushButton>

using namespace lintora;
using namespace lintora::test;

namespace {

// Runs the main window against favorites whose file and folder names are raw bytes rather than
// UTF-8. SetUp writes them with addRawFolder and addRawFile and opens the window. Each test then
// drives the window by selecting nodes, editing titles and labels, dragging, deleting or checking
// links, and compares what the tree and list show with the names read back as bytes through
// TempFavorites. Labels and titles are decoded text, while NodePath, FoundFiles and the paths from
// column(ListColumn::Path) keep the real paths, which encodeFileName turns back into the on-disk
// bytes.
const QByteArray Test932("\x83\x65\x83\x58\x83\x67"); // "テスト" in Shift-JIS
const QByteArray Bad("bad\xFF\xFE");                  // neither UTF-8 nor Shift-JIS
const QByteArray Inner = Test932 + "/inner.URL";

// The least an Internet shortcut needs, with CRLF endings; the information-dialog test expects its
// new sections appended after exactly these bytes.
QByteArray shortcut(const char* url)
{
    return QByteArray("[InternetShortcut]\r\nURL=") + url + "\r\n";
}

// Every test starts from the same layout and an open window; the fields keep the real paths
// returned by the raw helpers, so rows are found by path, not by what they show.
class RawNameTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // On disk: a Shift-JIS folder holding a valid bookmark, a folder "bad\xFF" and a folder B;
        // in the favorites folder, bookmarks named in Shift-JIS, in bytes that are no text, and in
        // UTF-8 ("ア", "ト" and the full-width "Ａ").
        sjisFolder = fav.addRawFolder(Test932);
        // Kept so the tests can find this bookmark both under the Shift-JIS node and as the last
        // row of the show-all list.
        inner = fav.addRawFile(Inner, shortcut("http://inner.example/"));
        badFolder = fav.addRawFolder("bad\xFF");
        fav.addRawFolder("B");
        sjis = fav.addRawFile(Test932 + ".URL", shortcut("http://sjis.example/"));
        bad = fav.addRawFile(Bad + ".URL", shortcut("http://bad.example/"));
        // Three valid UTF-8 names give the sorting checks something to interleave with the
        // Shift-JIS and undecodable titles.
        for (const char* utf8 : {"\xE3\x82\xA2", "\xE3\x83\x88", "\xEF\xBC\xA1"})
            fav.addRawFile(QByteArray(utf8) + ".URL", shortcut("http://utf8.example/"));
        writeIniFavorites();
        open();
    }

    // Child texts in tree order, so a comparison checks the sort order as well as the labels.
    QStringList labels(QTreeWidgetItem* node) const
    {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }
    // Gives -1 when no row has that path; callers that index with it assert first, or expect a
    // lookup to fail visibly.
    int rowOf(const QString& p) const { return column(ListColumn::Path).indexOf(p); }
    // An empty relative path means the favorites folder itself; the expected lists in the tests
    // are written in byte order.
    QList<QByteArray> namesIn(const QByteArray& relative = QByteArray()) const
    {
        return TempFavorites::rawNames(relative.isEmpty() ? fav.rootBytes() : fav.bytesOf(relative));
    }

    void editTitle(int row, const QString& text)
    {
        const QModelIndex index = window->ListModel->index(row, ListColumn::Title);
        window->ListView1->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(window->ListView1->indexWidget(index));
        ASSERT_NE(editor, nullptr);
        // Confirming without typing therefore sends back the decoded form, e.g. "bad\\xFF\\xFE",
        // which the rename must recognise as unchanged rather than write as a new name.
        EXPECT_EQ(editor->text(), cell(row, ListColumn::Title)); // the edit starts from what is shown
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Waiting for the editor to close ensures the rename has been committed before the test
        // looks at the disk.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->ListView1->indexWidget(index); }));
    }
    void editLabel(QTreeWidgetItem* node, const QString& text)
    {
        QTreeWidget* tree = window->TreeView1;
        const QModelIndex index = tree->indexFromItem(node);
        tree->editItem(node);
        auto* editor = qobject_cast<QLineEdit*>(tree->indexWidget(index));
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tree->indexWidget(index); }));
    }

    QString sjisFolder, inner, badFolder, sjis, bad;
};

TEST_F(RawNameTest, EveryFolderAndBookmarkIsShownDecodedAndListed)
{
    // Labels decoded as Shift-JIS, or with the stray bytes in hex; in the order of what they show.
    EXPECT_EQ(labels(favorites()), (QStringList{"B", "bad\\xFF", QString::fromUtf8("テスト")}));
    QTreeWidgetItem* sjisNode = child(favorites(), QString::fromUtf8("テスト"));
    ASSERT_NE(sjisNode, nullptr);
    EXPECT_EQ(window->NodePath(sjisNode), sjisFolder);
    // Round trip: the decoded node path encodes back to the folder's exact Shift-JIS bytes, so
    // commands built from it reach the real folder.
    EXPECT_EQ(encodeFileName(window->NodePath(sjisNode)), fav.bytesOf(Test932));

    // The bookmark inside the Shift-JIS folder is listed, with the folder's real path.
    selectNode(sjisNode);
    EXPECT_EQ(window->FolderPaths, QStringList{sjisFolder});
    EXPECT_EQ(column(ListColumn::Title), QStringList{"inner"});
    EXPECT_EQ(column(ListColumn::Path), QStringList{inner});
    EXPECT_EQ(cell(0, ListColumn::Url), QStringLiteral("http://inner.example/"));

    selectNode(favorites());
    EXPECT_EQ(column(ListColumn::Title),
              (QStringList{"bad\\xFF\\xFE", QString::fromUtf8("ア"), QString::fromUtf8("テスト"),
                           QString::fromUtf8("ト"), QString::fromUtf8("Ａ")}));
    // The path column shows the decoded path; the row keeps the real one for the commands.
    const int sjisRow = rowOf(sjis);
    ASSERT_GE(sjisRow, 0);
    // The display role shows the decoded path, unlike column(), which found this row by its real
    // path.
    EXPECT_EQ(window->ListModel->index(sjisRow, ListColumn::Path).data().toString(),
              fav.root() + QString::fromUtf8("/テスト.URL"));
    EXPECT_EQ(cell(sjisRow, ListColumn::Url), QStringLiteral("http://sjis.example/"));

    // Five bookmarks in the favorites folder plus the one inside the Shift-JIS folder make 6, and
    // the nested one comes last.
    selectNode(window->TopNode(TForm1::ShowAllNode));
    EXPECT_EQ(rows(), 6);
    EXPECT_EQ(column(ListColumn::Path).last(), inner);
}

TEST_F(RawNameTest, SortingByTitleAndFindTakeTheDecodedTitle)
{
    selectNode(favorites());
    // By Shift-JIS bytes: the full-width "Ａ" before the kana, "テスト" between "ア" and "ト".
    clickHeader(ListColumn::Title);
    EXPECT_EQ(column(ListColumn::Title),
              (QStringList{"bad\\xFF\\xFE", QString::fromUtf8("Ａ"), QString::fromUtf8("ア"),
                           QString::fromUtf8("テスト"), QString::fromUtf8("ト")}));

    bool done = false;
    TForm6& dialog = *window->Form6;
    // whileShown runs its steps once the modal dialog opens; done proves the dialog really came up
    // when Find1 was triggered.
    whileShown(dialog, [&] {
        dialog.setSearchText(QString::fromUtf8("テス"));
        dialog.Button1->click();
        done = true;
    });
    window->Find1->trigger();
    EXPECT_TRUE(done);
    // A decoded search text still matches, and the result is the real path, not the decoded one.
    EXPECT_EQ(window->FoundFiles, QStringList{sjis});
    EXPECT_EQ(column(ListColumn::Path), QStringList{sjis});
}

TEST_F(RawNameTest, TheInformationDialogAndTheBrowserReachTheFileOnDisk)
{
    selectNode(favorites());
    selectRow(rowOf(sjis));
    bool ran = false;
    TForm2& dialog = *window->Form2;
    whileShown(dialog, [&] {
        EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("http://sjis.example/"));
        // The trailing space is typed on purpose: the expected file holds the URL without it.
        dialog.Edit1->setText(QStringLiteral("http://new.example/ "));
        dialog.Edit2->setText(QStringLiteral("memo"));
        dialog.Button1->click();
        ran = true;
    });
    window->N7Click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }));
    // The original [InternetShortcut] section stays byte for byte; the new URL goes into BASEURL
    // and the memo into the program's own section, both appended.
    EXPECT_EQ(TempFavorites::readRawBytes(fav.bytesOf(Test932 + ".URL")),
              shortcut("http://sjis.example/") +
                  "[DEFAULT]\r\nBASEURL=http://new.example/\r\n[Lintora]\r\nCOMMENT=memo\r\n");
    EXPECT_EQ(cell(rowOf(sjis), ListColumn::Comment), QStringLiteral("memo"));

    window->N9Click();
    // The browser is given the edited URL, read from the file whose name is Shift-JIS, and no
    // error is shown.
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(QStringLiteral("http://new.example/"))});
    EXPECT_TRUE(messages.entries.isEmpty());
}

TEST_F(RawNameTest, RenamingGivesTheTypedNameInUtf8AndAnUnchangedEditKeepsTheBytes)
{
    selectNode(favorites());
    // Confirmed as shown: nothing changes on disk.
    const QList<QByteArray> before = namesIn();
    editTitle(rowOf(bad), QStringLiteral("bad\\xFF\\xFE"));
    editTitle(rowOf(sjis), QString::fromUtf8("テスト"));
    // Neither confirmation renames anything, so the directory listing is identical byte for byte.
    EXPECT_EQ(namesIn(), before);
    EXPECT_EQ(cell(rowOf(sjis), ListColumn::Title), QString::fromUtf8("テスト"));
    EXPECT_TRUE(messages.entries.isEmpty());

    editTitle(rowOf(sjis), QString::fromUtf8("新しい"));
    editTitle(rowOf(bad), QStringLiteral("good"));
    EXPECT_TRUE(messages.entries.isEmpty());
    // After the two real renames, both bookmarks have new names, while the folders "bad\xFF" and
    // the Shift-JIS one are untouched.
    EXPECT_EQ(namesIn(),
              (QList<QByteArray>{"B", "bad\xFF", "good.URL", Test932, "\xE3\x82\xA2.URL", "\xE3\x83\x88.URL",
                                 "\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84.URL", "\xEF\xBC\xA1.URL"}));
    // The renamed file keeps the contents of the one named in undecodable bytes.
    EXPECT_EQ(TempFavorites::readRawBytes(fav.bytesOf("good.URL")), shortcut("http://bad.example/"));
    EXPECT_EQ(cell(rowOf(fav.root() + QStringLiteral("/good.URL")), ListColumn::Title),
              QStringLiteral("good"));

    QTreeWidgetItem* sjisNode = child(favorites(), QString::fromUtf8("テスト"));
    editLabel(sjisNode, QString::fromUtf8("テスト")); // as shown: kept
    EXPECT_TRUE(namesIn().contains(Test932));
    editLabel(sjisNode, QString::fromUtf8("フォルダ"));
    EXPECT_TRUE(messages.entries.isEmpty());
    const QByteArray folderUtf8("\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80");
    EXPECT_FALSE(namesIn().contains(Test932));
    // The folder moved under its new name with its bookmark inside, and the node and NodePath
    // follow without a rebuild.
    EXPECT_EQ(namesIn(folderUtf8), QList<QByteArray>{"inner.URL"});
    EXPECT_EQ(sjisNode->text(0), QString::fromUtf8("フォルダ"));
    EXPECT_EQ(window->NodePath(sjisNode), fav.root() + QString::fromUtf8("/フォルダ"));
    EXPECT_EQ(column(ListColumn::Title), QStringList{"inner"});

    // A folder named in bytes that are no text takes a typed name as well.
    editLabel(child(favorites(), QStringLiteral("bad\\xFF")), QStringLiteral("fine"));
    EXPECT_EQ(namesIn(),
              (QList<QByteArray>{"B", "fine", "good.URL", "\xE3\x82\xA2.URL", "\xE3\x83\x88.URL", folderUtf8,
                                 "\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84.URL", "\xEF\xBC\xA1.URL"}));
}

TEST_F(RawNameTest, MovesTakeTheNamesAlongByteForByte)
{
    selectNode(favorites());
    selectRow(rowOf(sjis));
    selectRow(rowOf(bad));
    QTreeWidgetItem* target = child(favorites(), QStringLiteral("B"));
    // Drops the two selected list rows onto B's centre, as a drag from the list would.
    window->TreeView1DragDrop(window->ListView1, window->TreeView1->visualItemRect(target).center());
    EXPECT_TRUE(messages.entries.isEmpty());
    EXPECT_EQ(namesIn("B"), (QList<QByteArray>{Bad + ".URL", Test932 + ".URL"}));
    // The moved file keeps both its Shift-JIS name and its contents.
    EXPECT_EQ(TempFavorites::readRawBytes(fav.bytesOf("B/" + Test932 + ".URL")),
              shortcut("http://sjis.example/"));

    // The Shift-JIS folder, dragged onto B, goes there under its own bytes with its bookmark.
    selectNode(child(favorites(), QString::fromUtf8("テスト")));
    target = child(favorites(), QStringLiteral("B"));
    // This time the source is the tree, so the selected folder itself is dropped onto B.
    window->TreeView1DragDrop(window->TreeView1, window->TreeView1->visualItemRect(target).center());
    EXPECT_TRUE(messages.entries.isEmpty());
    // In byte order the folder sits between the undecodable file and the Shift-JIS file.
    EXPECT_EQ(namesIn("B"), (QList<QByteArray>{Bad + ".URL", Test932, Test932 + ".URL"}));
    EXPECT_EQ(namesIn("B/" + Test932), QList<QByteArray>{"inner.URL"});
    EXPECT_EQ(labels(child(favorites(), QStringLiteral("B"))), QStringList{QString::fromUtf8("テスト")});
}

TEST_F(RawNameTest, DeleteRemovesExactlyTheSelectedNames)
{
    selectNode(favorites());
    selectRow(rowOf(sjis));
    selectRow(rowOf(bad));
    window->ListView1->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(window->focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(namesIn(), (QList<QByteArray>{"B", "bad\xFF", Test932, "\xE3\x82\xA2.URL", "\xE3\x83\x88.URL",
                                            "\xEF\xBC\xA1.URL"}));
    // The three UTF-8 bookmarks remain.
    EXPECT_EQ(rows(), 3);

    selectNode(child(favorites(), QString::fromUtf8("テスト")));
    window->TreeView1->setFocus(Qt::OtherFocusReason);
    // Deleting the Shift-JIS folder also removes the bookmark inside it, which is why only the two
    // confirmation questions appear below.
    QTest::keyClick(window->focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(namesIn(), (QList<QByteArray>{"B", "bad\xFF", "\xE3\x82\xA2.URL", "\xE3\x83\x88.URL",
                                            "\xEF\xBC\xA1.URL"}));
    EXPECT_EQ(labels(favorites()), (QStringList{"B", "bad\\xFF"}));
    // Only the two questions: nothing was left behind to report.
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("選択されているブックマークを削除しますか？"),
                           QStringLiteral("選択されているフォルダから下を全て削除しますか？")}));
}

TEST_F(RawNameTest, ALinkCheckIsGivenTheRealPaths)
{
    QStringList checked;
    // Records each path the check is handed and returns no worker, so no network request is made.
    window->Form5->CreateWorker = [&](const QString& path) {
        checked << path;
        return std::unique_ptr<TCheckURL>();
    };
    // Short pacing keeps the check from waiting on its normal delays.
    window->Form5->setPacingForTesting({std::chrono::milliseconds(10), std::chrono::milliseconds(1)});
    selectNode(window->TopNode(TForm1::ShowAllNode));
    selectRow(rowOf(bad));
    selectRow(rowOf(inner));
    window->C1->trigger();
    // Both real paths arrive in row order: the undecodable one at the root and the one inside the
    // Shift-JIS folder.
    EXPECT_EQ(checked, (QStringList{bad, inner}));
}

} // namespace
