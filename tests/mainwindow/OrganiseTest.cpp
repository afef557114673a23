// Making bookmarks and folders, links and files taken in from other programs, the clipboard and the
// keyboard's moves, the context menus, and the duplicate and dead-link lists.

#include "ModalSteps.h"
#include "WindowFixture.h"
#include "mainwindow/LinkTransfer.h"
#include "mainwindow/NewBookmarkDialog.h"
#include "platform/Cp932.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

using namespace lintora;
using namespace lintora::test;

namespace {

QByteArray shortcutBytes(const QByteArray& url)
{
    return "[InternetShortcut]\r\nURL=" + url + "\r\n";
}

// Raw UTF-16 code units in host byte order, two bytes per QChar (size() counts code units), with
// no byte-order mark and no terminator; the text/x-moz-url payloads below use this form.
QByteArray utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Action texts in menu order with separators skipped, so comparisons do not depend on where
// separators sit.
QStringList captionsOf(const QMenu* menu)
{
    QStringList out;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            out << action->text();
    }
    return out;
}

// Fixture with two bookmarks in A, a same-named a2 in B and an empty C. Unlike the move tests
// there is no shortcut at the top level, so the root holds folders only.
class OrganiseTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        a1 = fav.addShortcut(QStringLiteral("A"), QStringLiteral("a1"), QStringLiteral("http://a.example/1"));
        a2 = fav.addShortcut(QStringLiteral("A"), QStringLiteral("a2"), QStringLiteral("http://a.example/2"));
        b2 = fav.addShortcut(QStringLiteral("B"), QStringLiteral("a2"), QStringLiteral("http://b.example/2"));
        fav.addFolder(QStringLiteral("C"));
        writeIniFavorites();
        open();
    }

    // Looks one level below favorites only; labels are not split on '/'.
    QTreeWidgetItem* folder(const QString& label) { return child(favorites(), label); }
    QPoint pointOf(QTreeWidgetItem* node) { return window->TreeView1->visualItemRect(node).center(); }
    QStringList entries(const QString& relative) const
    {
        return QDir(path(relative)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Title of the first selected row, or an empty string when FirstSelectedRow is negative
    // because nothing is selected.
    QString currentTitle() const
    {
        const int row = window->FirstSelectedRow();
        return row < 0 ? QString() : cell(row, ListColumn::Title);
    }
    // QTest::keyClick sends a press and a release to the given widget; the int code is cast to
    // Qt::Key.
    void key(QWidget* to, int keyCode, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(to, Qt::Key(keyCode), modifiers);
    }

    QString a1, a2, b2;
};

TEST_F(OrganiseTest, NewBookmarkIsWrittenAsWindowsWritesAShortcutAndShownSelected)
{
    selectNode(folder(QStringLiteral("A")));
    // The steps are set up before the Ctrl+N below opens Form7, so they run against the shown
    // dialog.
    whileShown(*window->Form7, [&] {
        window->Form7->Edit1->setText(QStringLiteral("天気: 東京"));
        // Spaces around the URL; the file written shows them trimmed and the non-ASCII path part
        // stored as CP932 bytes.
        window->Form7->Edit2->setText(QStringLiteral("  https://tenki.example/東京  "));
        window->Form7->Edit3->setText(QStringLiteral("毎朝"));
        window->Form7->Button1->click();
    });
    key(window->ListView1, Qt::Key_N, Qt::ControlModifier);

    // The ':' typed in the title becomes a full-width '：' in the file name, so "天気: 東京" gives "天気：
    // 東京.URL".
    const QString made = path(QStringLiteral("A/天気： 東京.URL"));
    // The comment is stored in a separate [Lintora] section after the URL line, also as CP932.
    EXPECT_EQ(TempFavorites::readBytes(made),
              "[InternetShortcut]\r\nURL=https://tenki.example/" + encodeCp932(QStringLiteral("東京")) +
                  "\r\n[Lintora]\r\nCOMMENT=" + encodeCp932(QStringLiteral("毎朝")) + "\r\n");
    // The new file is listed after a1 and a2, and its row is the selected one.
    EXPECT_EQ(column(ListColumn::Path), (QStringList{a1, a2, made}));
    EXPECT_EQ(currentTitle(), QStringLiteral("天気： 東京"));
    EXPECT_TRUE(messages.entries.isEmpty());

    // Without a title the host names it; on a top node it goes into the favorites folder.
    selectNode(window->TopNode(TForm1::ShowAllNode));
    whileShown(*window->Form7, [&] {
        EXPECT_TRUE(window->Form7->Edit1->text().isEmpty()); // every opening starts empty
        window->Form7->Edit2->setText(QStringLiteral("http://www.example.org/x"));
        window->Form7->Button1->click();
    });
    window->New1Click();
    EXPECT_EQ(TempFavorites::readBytes(path(QStringLiteral("www.example.org.URL"))),
              shortcutBytes("http://www.example.org/x"));
    // The list now shows the favorites root alone.
    EXPECT_EQ(window->FolderPaths, QStringList{fav.root()});
}

TEST_F(OrganiseTest, NewBookmarkNeverReplacesAndKeepsTheDialogOpen)
{
    selectNode(folder(QStringLiteral("B")));
    const QByteArray before = TempFavorites::readBytes(b2);
    bool stillOpen = false;
    whileShown(*window->Form7, [&] {
        window->Form7->Edit1->setText(QStringLiteral("A2")); // Windows takes names letter case aside
        window->Form7->Edit2->setText(QStringLiteral("http://new.example/"));
        window->Form7->Button1->click();
        // Checked inside the steps, right after Button1, while the dialog should still be up with
        // the typed title kept; Button2 then closes it so the steps can finish.
        stillOpen = window->Form7->isVisible() && window->Form7->Edit1->text() == QStringLiteral("A2");
        window->Form7->Button2->click();
    });
    window->New1Click();
    EXPECT_TRUE(stillOpen);
    // A2.URL clashes with the existing a2.URL although the letter case differs.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("A2.URL は既にあります")});
    EXPECT_EQ(TempFavorites::readBytes(b2), before);
    // B still holds only the original file; no second file was written.
    EXPECT_EQ(entries(QStringLiteral("B")), QStringList{QStringLiteral("a2.URL")});
}

TEST_F(OrganiseTest, NewFolderIsNumberedAndItsLabelIsEditedInPlace)
{
    selectNode(folder(QStringLiteral("C")));
    // Ctrl+Shift+N in the tree makes the first folder in C.
    key(window->TreeView1, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // C is selected again, so the second folder is also made in C and not below the one just made.
    selectNode(folder(QStringLiteral("C")));
    window->NewFolder1Click();
    // The second one gets " (2)"; the plain name sorts first since it is a prefix of the other.
    EXPECT_EQ(entries(QStringLiteral("C")),
              (QStringList{QStringLiteral("新しいフォルダ"), QStringLiteral("新しいフォルダ (2)")}));

    // The second one's label is open for typing; Enter renames the folder.
    QTreeWidgetItem* made = window->TreeView1->currentItem();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->text(0), QStringLiteral("新しいフォルダ (2)"));
    // The focused widget must be a line editor inside the tree's viewport, i.e. the node's label
    // is being edited in place.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->parentWidget(), window->TreeView1->viewport());
    EXPECT_EQ(editor->text(), QStringLiteral("新しいフォルダ (2)"));
    editor->setText(QStringLiteral("リンク集"));
    key(editor, Qt::Key_Return);
    // Polls until no editor widget remains on the current index, so the rename has finished before
    // the disk is read.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !window->TreeView1->indexWidget(window->TreeView1->currentIndex()); }));
    // リンク集 sorts before 新しいフォルダ by code point; the first folder kept its name.
    EXPECT_EQ(entries(QStringLiteral("C")),
              (QStringList{QStringLiteral("リンク集"), QStringLiteral("新しいフォルダ")}));
    EXPECT_TRUE(messages.entries.isEmpty());
}

TEST_F(OrganiseTest, LinksDroppedFromABrowserBecomeBookmarksInEveryFormat)
{
    // Each case drops one MIME format on C and names the file and exact bytes it should make.
    struct Case
    {
        const char* what;
        QString format;
        QByteArray data;
        QString file;
        QByteArray bytes;
    };
    // x-moz-url is UTF-16 lines of URL then title; uri-list skips the '#' line and, with no title,
    // the host names the file; _NETSCAPE_URL is URL then title; plain text is trimmed and ftp is
    // taken.
    const Case cases[] = {
        {"text/x-moz-url, two links", QStringLiteral("text/x-moz-url"),
         utf16(QStringLiteral("https://ja.example/wiki\nウィキ: 日本\nhttps://two.example/\n")),
         QStringLiteral("ウィキ： 日本.URL"), shortcutBytes("https://ja.example/wiki")},
        {"text/uri-list", QStringLiteral("text/uri-list"), "# a comment\r\nhttp://list.example/page?q=1\r\n",
         QStringLiteral("list.example.URL"), shortcutBytes("http://list.example/page?q=1")},
        {"_NETSCAPE_URL", QStringLiteral("_NETSCAPE_URL"), "http://ns.example/\nNetscape title",
         QStringLiteral("Netscape title.URL"), shortcutBytes("http://ns.example/")},
        {"text/plain", QStringLiteral("text/plain"), "  ftp://files.example/pub  \n",
         QStringLiteral("files.example.URL"), shortcutBytes("ftp://files.example/pub")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        data.setData(c.format, c.data);
        window->TreeView1ExternalDrop(pointOf(folder(QStringLiteral("C"))), &data);
        EXPECT_EQ(TempFavorites::readBytes(path(QStringLiteral("C/") + c.file)), c.bytes);
    }
    // The second x-moz-url link has no title line, so its host names the file.
    EXPECT_EQ(TempFavorites::readBytes(path(QStringLiteral("C/two.example.URL"))),
              shortcutBytes("https://two.example/"));
    // After the drops the list shows C.
    EXPECT_EQ(window->FolderPaths, QStringList{path(QStringLiteral("C"))});

    // A text that is not only addresses makes nothing; "全て表示" takes nothing.
    const QStringList before = entries(QStringLiteral("C"));
    QMimeData prose;
    prose.setText(QStringLiteral("see http://x.example/ today"));
    window->TreeView1ExternalDrop(pointOf(folder(QStringLiteral("C"))), &prose);
    QMimeData link;
    link.setText(QStringLiteral("http://x.example/"));
    window->TreeView1ExternalDrop(pointOf(window->TopNode(TForm1::ShowAllNode)), &link);
    EXPECT_EQ(entries(QStringLiteral("C")), before);
    // This fixture has no file at the root, so any file there would come from the drop on the
    // show-all node.
    EXPECT_EQ(QDir(fav.root()).entryList(QDir::Files).size(), 0);

    // On the list while it shows one folder; a name taken gets the import's number.
    selectNode(folder(QStringLiteral("B")));
    QMimeData named;
    named.setData(QStringLiteral("text/x-moz-url"), utf16(QStringLiteral("http://c.example/\na2")));
    // This drop takes no point; it goes into B, the folder the list shows. The title a2 is taken
    // there, so the file becomes "a2 (2).URL".
    window->ListView1ExternalDrop(&named);
    EXPECT_EQ(TempFavorites::readBytes(path(QStringLiteral("B/a2 (2).URL"))),
              shortcutBytes("http://c.example/"));
    EXPECT_EQ(currentTitle(), QStringLiteral("a2 (2)"));
    EXPECT_TRUE(messages.entries.isEmpty());
}

TEST_F(OrganiseTest, FilesFromAFileManagerAreCopiedInNeverReplacing)
{
    // A folder outside the favorites tree, the source of the dropped files.
    const QString outside = fav.scratch() + QStringLiteral("/outside");
    QDir().mkpath(outside + QStringLiteral("/Links/Deeper"));
    // An extra [DEFAULT] section before the shortcut section; the copy must keep these bytes as
    // they are.
    const QByteArray oddBytes =
        "[DEFAULT]\r\nBASEURL=http://odd.example/\r\n[InternetShortcut]\r\nURL=http://odd.example/\r\n";
    // Lower-case ".url"; B already holds a2.URL, so this one is expected as "a2 (2).URL".
    QFile f1(outside + QStringLiteral("/a2.url"));
    ASSERT_TRUE(f1.open(QIODevice::WriteOnly));
    f1.write(oddBytes);
    f1.close();
    QFile f2(outside + QStringLiteral("/Links/Deeper/d.URL"));
    ASSERT_TRUE(f2.open(QIODevice::WriteOnly));
    f2.write(shortcutBytes("http://d.example/"));
    f2.close();
    // An empty non-shortcut file inside the dropped folder; it is expected not to be copied.
    QFile other(outside + QStringLiteral("/Links/notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // A bookmark HTML file holding one link titled H; dropping it imports the link instead of
    // copying the file.
    const QString html = fav.scratch() + QStringLiteral("/bookmarks.html");
    QFile h(html);
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.write(
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><A HREF=\"http://h.example/\">H</A>\n</DL><p>\n");
    h.close();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(outside + QStringLiteral("/a2.url")),
                  QUrl::fromLocalFile(outside + QStringLiteral("/Links"))});
    const QByteArray before = TempFavorites::readBytes(b2);
    // The single file and the whole Links folder are dropped on B together.
    window->TreeView1ExternalDrop(pointOf(folder(QStringLiteral("B"))), &data);
    // The existing a2.URL in B is untouched.
    EXPECT_EQ(TempFavorites::readBytes(b2), before);
    EXPECT_EQ(TempFavorites::readBytes(path(QStringLiteral("B/a2 (2).URL"))), oddBytes);
    EXPECT_EQ(TempFavorites::readBytes(path(QStringLiteral("B/Links/Deeper/d.URL"))),
              shortcutBytes("http://d.example/"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("B/Links/notes.txt"))));
    // The tree was read anew: the copied folder is there.
    EXPECT_TRUE(child(child(folder(QStringLiteral("B")), QStringLiteral("Links")), QStringLiteral("Deeper")));

    QMimeData htmlDrop;
    htmlDrop.setUrls({QUrl::fromLocalFile(html)});
    window->TreeView1ExternalDrop(pointOf(folder(QStringLiteral("C"))), &htmlDrop);
    EXPECT_EQ(TempFavorites::readBytes(path(QStringLiteral("C/H.URL"))), shortcutBytes("http://h.example/"));
    // Exactly one message, starting with the import's count of 0 folders and 1 bookmark.
    ASSERT_EQ(messages.entries.size(), 1);
    EXPECT_TRUE(messages.entries[0].text.startsWith(
        QStringLiteral("フォルダ 0 個、ブックマーク 1 個をインポートしました。")));

    // A folder dropped into itself copies nothing.
    messages.entries.clear();
    QMimeData self;
    self.setUrls({QUrl::fromLocalFile(path(QStringLiteral("C")))});
    // C's own folder path is dropped on C.
    window->TreeView1ExternalDrop(pointOf(folder(QStringLiteral("C"))), &self);
    EXPECT_EQ(entries(QStringLiteral("C")), QStringList{QStringLiteral("H.URL")});
    // C still holds only H.URL, and one message is shown.
    EXPECT_EQ(messages.entries.size(), 1);
}

TEST_F(OrganiseTest, CopyPutsTheLinksOnTheClipboardInTheFormsOtherProgramsTake)
{
    selectNode(folder(QStringLiteral("A")));
    window->N4Click();
    // Ctrl+C with the list focused.
    key(window->ListView1, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    // Plain text joins the URLs with '\n' and no trailing newline; uri-list ends each URL with
    // CRLF; x-moz-url alternates URL and title lines in UTF-16.
    EXPECT_EQ(data->text(), QStringLiteral("http://a.example/1\nhttp://a.example/2"));
    EXPECT_EQ(data->data(QStringLiteral("text/uri-list")), "http://a.example/1\r\nhttp://a.example/2\r\n");
    EXPECT_EQ(data->data(QStringLiteral("text/x-moz-url")),
              utf16(QStringLiteral("http://a.example/1\na1\nhttp://a.example/2\na2")));
    // And what was copied reads back as the same links.
    const TransferredItems back = transferredItems(data, false);
    ASSERT_EQ(back.links.size(), 2u);
    EXPECT_EQ(back.links[1].title, QStringLiteral("a2"));
}

TEST_F(OrganiseTest, CutAndPasteMoveWithTheDropsRulesAndMessages)
{
    // Both rows of A cut, pasted onto B where a2 has a namesake.
    selectNode(folder(QStringLiteral("A")));
    window->N4Click();
    key(window->ListView1, Qt::Key_X, Qt::ControlModifier);
    // The paste goes onto the show-all node, which takes nothing, and the message names nothing.
    selectNode(window->TopNode(TForm1::ShowAllNode));
    key(window->TreeView1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("移動できません")});
    selectNode(folder(QStringLiteral("B")));
    messages.entries.clear();
    window->Cut1Click(); // a cut already pasted (and failed) is gone: cut again
    selectNode(folder(QStringLiteral("A")));
    window->N4Click();
    // The list is given focus before Cut1Click, as the tree is before the folder cuts below.
    window->ListView1->setFocus();
    window->Cut1Click();
    selectNode(folder(QStringLiteral("B")));
    window->Paste1Click();
    // Only a2 is refused, because of B's namesake; a1 moves.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("a2 は 移動できません")});
    EXPECT_EQ(entries(QStringLiteral("A")), QStringList{QStringLiteral("a2.URL")});
    EXPECT_EQ(entries(QStringLiteral("B")),
              (QStringList{QStringLiteral("a1.URL"), QStringLiteral("a2.URL")}));
    // The paste used the cut: a second paste moves nothing more.
    messages.entries.clear();
    window->Paste1Click();
    EXPECT_TRUE(messages.entries.isEmpty());

    // A folder cut in the tree and pasted onto another; a top node cut says its label.
    selectNode(folder(QStringLiteral("C")));
    window->TreeView1->setFocus();
    // Ctrl+X with the tree focused cuts the selected folder C.
    key(window->TreeView1, Qt::Key_X, Qt::ControlModifier);
    selectNode(folder(QStringLiteral("A")));
    // Pasted on A, C moves in as A/C.
    key(window->TreeView1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("A/C"))).isDir());
    EXPECT_TRUE(messages.entries.isEmpty());
    selectNode(favorites());
    window->TreeView1->setFocus();
    window->Cut1Click();
    selectNode(folder(QStringLiteral("B")));
    window->Paste1Click();
    // Cutting the favorites node is allowed, but pasting it is refused with its own label.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("お気に入り は 移動できません")});
}

TEST_F(OrganiseTest, PastingAUrlMakesABookmarkAndSomethingCopiedSinceEndsTheCut)
{
    selectNode(folder(QStringLiteral("A")));
    selectRow(0);
    window->ListView1->setFocus();
    // a1 is cut from the list.
    window->Cut1Click();
    // The user copies a link in the browser: the cut is over, the paste makes a bookmark.
    auto* browser = new QMimeData;
    browser->setData(QStringLiteral("text/x-moz-url"),
                     utf16(QStringLiteral("http://pasted.example/\nPasted")));
    // The clipboard takes ownership of browser, so it is not deleted here.
    QApplication::clipboard()->setMimeData(browser);
    selectNode(folder(QStringLiteral("C")));
    // Pasted with C listed, the link becomes C/Pasted.URL and its row is selected.
    key(window->ListView1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(TempFavorites::readBytes(path(QStringLiteral("C/Pasted.URL"))),
              shortcutBytes("http://pasted.example/"));
    // The earlier cut was not carried out: a1 is still on disk.
    EXPECT_TRUE(QFile::exists(a1));
    EXPECT_EQ(currentTitle(), QStringLiteral("Pasted"));
}

TEST_F(OrganiseTest, ContextMenusOfferTheCommandsThatApplyThere)
{
    // Items for a clicked row; the lists below are for blank list space, an ordinary folder, the
    // favorites node and the find node.
    const QStringList rowItems = {QStringLiteral("情報の編集(&E)"), QStringLiteral("ブラウザで開く(&O)"),
                                  QStringLiteral("接続確認(&C)"),   QStringLiteral("削除(&D)"),
                                  QStringLiteral("名前の変更(&M)"), QStringLiteral("切り取り(&T)"),
                                  QStringLiteral("コピー(&Y)"),     QStringLiteral("貼り付け(&P)"),
                                  QStringLiteral("全て選択(&A)"),   QStringLiteral("選択の切替(&I)"),
                                  QStringLiteral("並べ替え(&S)")};
    const QStringList spaceItems = {QStringLiteral("新しいブックマーク(&N)..."),
                                    QStringLiteral("貼り付け(&P)"), QStringLiteral("全て選択(&A)"),
                                    QStringLiteral("選択の切替(&I)"), QStringLiteral("並べ替え(&S)")};
    const QStringList folderItems = {QStringLiteral("新しいブックマーク(&N)..."),
                                     QStringLiteral("新しいフォルダ(&W)"),
                                     QStringLiteral("切り取り(&T)"),
                                     QStringLiteral("貼り付け(&P)"),
                                     QStringLiteral("名前の変更(&M)"),
                                     QStringLiteral("削除(&D)"),
                                     QStringLiteral("インポート(&I)..."),
                                     QStringLiteral("エクスポート(&X)..."),
                                     QStringLiteral("最新の情報に更新(&R)")};
    const QStringList favoritesItems = {QStringLiteral("新しいブックマーク(&N)..."),
                                        QStringLiteral("新しいフォルダ(&W)"),
                                        QStringLiteral("貼り付け(&P)"),
                                        QStringLiteral("インポート(&I)..."),
                                        QStringLiteral("エクスポート(&X)..."),
                                        QStringLiteral("最新の情報に更新(&R)")};
    const QStringList findItems = {QStringLiteral("検索(&F)"), QStringLiteral("重複の検索(&U)"),
                                   QStringLiteral("リンク切れの一覧(&L)"),
                                   QStringLiteral("最新の情報に更新(&R)")};
    // The menu comes back to the caller, and unique_ptr deletes it; true asks for the row menu,
    // false for blank space.
    std::unique_ptr<QMenu> menu(window->ListContextMenu(true));
    EXPECT_EQ(captionsOf(menu.get()), rowItems);
    menu.reset(window->ListContextMenu(false));
    EXPECT_EQ(captionsOf(menu.get()), spaceItems);
    menu.reset(window->TreeContextMenu(folder(QStringLiteral("A"))));
    EXPECT_EQ(captionsOf(menu.get()), folderItems);
    menu.reset(window->TreeContextMenu(favorites()));
    EXPECT_EQ(captionsOf(menu.get()), favoritesItems);
    menu.reset(window->TreeContextMenu(window->TopNode(TForm1::FindNode)));
    EXPECT_EQ(captionsOf(menu.get()), findItems);
    menu.reset();

    // Opened by Shift+F10, by the menu key and by the right button.
    const auto openedMenu = [] {
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        const QStringList captions = popup ? captionsOf(popup) : QStringList();
        if (popup)
            popup->close();
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
        return captions;
    };
    selectNode(folder(QStringLiteral("A")));
    selectRow(1);
    // Shift+F10 on the list with row 1 selected gives the row menu.
    key(window->ListView1, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(openedMenu(), rowItems);
    // A keyboard context-menu event sent to the tree, with A current, gives the folder menu.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0),
                              window->TreeView1->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(window->TreeView1, &menuKey);
    EXPECT_EQ(openedMenu(), folderItems);
    const QPoint onShowAll = pointOf(window->TopNode(TForm1::ShowAllNode));
    // A right-button event at the show-all node, sent to the viewport, gives the same items as the
    // find node and makes that node current.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onShowAll,
                                 window->TreeView1->viewport()->mapToGlobal(onShowAll));
    QApplication::sendEvent(window->TreeView1->viewport(), &rightClick);
    EXPECT_EQ(openedMenu(), findItems);
    EXPECT_EQ(window->TreeView1->currentItem(), window->TopNode(TForm1::ShowAllNode));
}

TEST_F(OrganiseTest, EnterOnARowDoesWhatADoubleClickDoesAndTheSortIsInAMenu)
{
    // With DoubleClickAction set to 2, Enter on a row is expected to open its URL through the
    // opener.
    window->Settings.DoubleClickAction = 2;
    selectNode(folder(QStringLiteral("A")));
    // Row 1 is made current and the only selected row; it is a2.
    window->ListView1->selectionModel()->setCurrentIndex(
        window->ListModel->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    key(window->ListView1, Qt::Key_Return);
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(QStringLiteral("http://a.example/2"))});

    // 並べ替え → タイトル sorts as a click on its header does: descending after ascending.
    const QList<QAction*> sorts = window->SortMenu1->actions();
    // One sort action per list column, the first titled タイトル.
    ASSERT_EQ(sorts.size(), ListColumn::Count);
    EXPECT_EQ(sorts[0]->text(), QStringLiteral("タイトル"));
    // Triggered twice: ascending, then descending, so a2 comes before a1.
    sorts[0]->trigger();
    sorts[0]->trigger();
    EXPECT_EQ(column(ListColumn::Title), (QStringList{QStringLiteral("a2"), QStringLiteral("a1")}));
}

TEST_F(OrganiseTest, DuplicatesAndDeadLinksAreListedUnderFind)
{
    fav.addShortcut({}, QStringLiteral("top"), QStringLiteral("HTTP://A.example:80/1"));
    fav.addShortcut(QStringLiteral("C"), QStringLiteral("frag"), QStringLiteral("http://a.example/1#x"));
    // STATUS -1 and -2 are expected in the dead-link list, STATUS=1 on "fine" is not.
    fav.addShortcut(QStringLiteral("C"), QStringLiteral("dead"), QStringLiteral("http://dead.example/"), {},
                    "STATUS=-1\r\n");
    fav.addShortcut(QStringLiteral("C"), QStringLiteral("gone"), QStringLiteral("http://gone.example/"), {},
                    "STATUS=-2\r\n");
    fav.addShortcut(QStringLiteral("C"), QStringLiteral("fine"), QStringLiteral("http://b.example/2"), {},
                    "STATUS=1\r\n");
    // Read again so the shortcuts made after open() are seen.
    window->Refresh1Click();
    window->Duplicates1Click();
    // http://a.example/1 three times over (the top one first, in the scan's order), then the two
    // b.example/2; the fragment's differs.
    EXPECT_EQ(column(ListColumn::Path),
              (QStringList{path(QStringLiteral("top.URL")), a1, b2, path(QStringLiteral("C/fine.URL"))}));
    EXPECT_EQ(window->TreeView1->currentItem(), window->TopNode(TForm1::FindNode));
    EXPECT_EQ(window->FoundFiles, column(ListColumn::Path));
    // The status reads "0 / 4" for the four rows.
    EXPECT_EQ(window->StatusText(), QStringLiteral("0 / 4"));

    window->DeadLinks1Click();
    EXPECT_EQ(column(ListColumn::Title), (QStringList{QStringLiteral("dead"), QStringLiteral("gone")}));
    // Deleted from there with the designed delete.
    window->N4Click();
    window->ListView1->setFocus();
    window->N1Click();
    // After the calls above, both dead-link files are gone from disk.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("C/dead.URL"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("C/gone.URL"))));
}

} // namespace
