// The ファイル menu's import and export of bookmark HTML files.

#include "ModalSteps.h"
#include "WindowFixture.h"

#include "mainwindow/ExchangeProgressDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>

using namespace lintora;
using namespace lintora::test;

namespace {

// One folder, Work, holding W1, and a1 with a description that becomes its comment. Importing into
// A, which already holds a1.URL, renames the new one to "a1 (2)", hence one renamed.
const QByteArray SmallBookmarkFile = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                                     "<DL><p>\n"
                                     "<DT><H3>Work</H3>\n"
                                     "<DL><p>\n"
                                     "<DT><A HREF=\"https://w.example/\">W1</A>\n"
                                     "</DL><p>\n"
                                     "<DT><A HREF=\"https://t.example/\">a1</A>\n"
                                     "<DD>from the browser\n"
                                     "</DL><p>\n";

// Each test runs a main window over a favorites tree holding A/a1 and B/b1, with HOME and
// XDG_CONFIG_HOME pointed into the scratch folder.
class ExchangeTest : public WindowTest
{
protected:
    void SetUp() override
    {
        // No browser profile of the machine's user: the import asks for a file straight away.
        m_home = qgetenv("HOME");
        // The old values are kept for TearDown. They are changed before WindowTest::SetUp so that
        // everything made there already sees the scratch folder.
        m_config = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(fav.scratch()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(fav.scratch() + QStringLiteral("/config")));
        WindowTest::SetUp();
        // Qt's own file dialog, which a test can fill in, on every platform.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        fav.addShortcut(QStringLiteral("A"), QStringLiteral("a1"), QStringLiteral("http://a.example/"));
        fav.addShortcut(QStringLiteral("B"), QStringLiteral("b1"), QStringLiteral("http://b.example/"));
        writeIniFavorites();
        open();
    }

    // Answers the next file dialog of the window with file, or cancels it when file is empty.
    void answerFileDialog(const QString& file)
    {
        // The callback runs once the file dialog is the modal window. It first checks that the
        // dialog is owned by the main window.
        whenModalOpens<QFileDialog>([this, file](QFileDialog& dialog) {
            EXPECT_EQ(dialog.parentWidget(), window.get());
            if (file.isEmpty()) {
                // Rejecting the dialog is how the import and export actions see a cancel.
                dialog.reject();
                return;
            }
            dialog.selectFile(file);
            static_cast<QDialog&>(dialog).accept(); // QFileDialog's own accept checks the name
        });
    }

    // Writes bytes under the scratch folder and returns the path. If opening fails, the test is
    // marked failed, but the path is still returned.
    QString writeScratch(const QString& name, const QByteArray& bytes) const
    {
        const QString file = fav.scratch() + QLatin1Char('/') + name;
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }

    // The window goes first, then the environment is restored. qgetenv gives a null array for an
    // unset variable, so a variable that was unset before is unset again, not set to empty.
    void TearDown() override
    {
        WindowTest::TearDown();
        qputenv("HOME", m_home);
        if (m_config.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_config);
    }

    QByteArray m_home;
    QByteArray m_config;

    // Gives the first selected tree item, or null when nothing is selected.
    QTreeWidgetItem* selectedNode() const
    {
        const QList<QTreeWidgetItem*> selected = window->TreeView1->selectedItems();
        return selected.isEmpty() ? nullptr : selected.first();
    }
};

TEST_F(ExchangeTest, TheFileMenuOffersImportAndExportAfterTheSettings)
{
    // The first menu of the menu bar is taken to be the ファイル menu. Separators are written as "-"
    // so that the layout can be compared as one list.
    QMenu* file = window->menuBar()->actions().first()->menu();
    ASSERT_NE(file, nullptr);
    QStringList items;
    for (QAction* action : file->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{QStringLiteral("設定(&S)"), QStringLiteral("-"),
                                  QStringLiteral("インポート(&I)..."), QStringLiteral("エクスポート(&X)..."),
                                  QStringLiteral("-"), QStringLiteral("閉じる(&C)")}));
}

TEST_F(ExchangeTest, ImportGoesIntoTheSelectedFolderWhichTheListThenShows)
{
    const QString file = writeScratch(QStringLiteral("bookmarks.html"), SmallBookmarkFile);
    selectNode(child(favorites(), QStringLiteral("A")));
    answerFileDialog(file);

    window->Import1->trigger();

    // A single Inform message gives the counts of folders, bookmarks and renamed items.
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("フォルダ 1 個、ブックマーク 2 個をインポートしました。\n"
                                         "名前を変えたもの: 1 個")});
    ASSERT_EQ(messages.entries.size(), 1);
    EXPECT_EQ(messages.entries[0].kind, RecordingMessageService::Kind::Inform);
    // The rebuilt tree has the new folder, and the list shows the folder imported into.
    QTreeWidgetItem* a = child(favorites(), QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    EXPECT_NE(child(a, QStringLiteral("Work")), nullptr);
    EXPECT_EQ(selectedNode(), a);
    // In the listing's order, " (" comes before ".URL".
    EXPECT_EQ(column(ListColumn::Title), (QStringList{QStringLiteral("a1 (2)"), QStringLiteral("a1")}));
    // The comments follow the same row order: the imported "a1 (2)" carries the description, and
    // the old a1 has none.
    EXPECT_EQ(column(ListColumn::Comment), (QStringList{QStringLiteral("from the browser"), QString()}));
    EXPECT_EQ(TempFavorites::readBytes(path(QStringLiteral("A/Work/W1.URL"))),
              "[InternetShortcut]\r\nURL=https://w.example/\r\n");
}

TEST_F(ExchangeTest, WithATopNodeSelectedImportGoesIntoTheFavoritesFolder)
{
    const QString file = writeScratch(QStringLiteral("bookmarks.html"), SmallBookmarkFile);
    // A top node is no folder on disk, so the import lands in the favorites root. There a1 had no
    // namesake and keeps its name, and the list shows only the root's own bookmark.
    selectNode(window->TopNode(TForm1::ShowAllNode));
    answerFileDialog(file);

    window->Import1->trigger();

    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Work/W1.URL"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("a1.URL"))));
    EXPECT_EQ(selectedNode(), favorites());
    EXPECT_EQ(column(ListColumn::Title), QStringList{QStringLiteral("a1")});
}

TEST_F(ExchangeTest, AFileThatIsNoBookmarkFileIsSaidInTheErrorBoxAndCreatesNothing)
{
    // The page lacks the bookmark doctype. The import must report an Error naming the file and
    // leave the root's entries as they were.
    const QString file = writeScratch(QStringLiteral("page.html"), "<html><body><p>Hello</p></body></html>");
    const QStringList before = QDir(fav.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    answerFileDialog(file);

    window->Import1->trigger();

    ASSERT_EQ(messages.entries.size(), 1);
    EXPECT_EQ(messages.entries[0].kind, RecordingMessageService::Kind::Error);
    EXPECT_EQ(messages.entries[0].text,
              file + QStringLiteral(" はブックマークの HTML ファイルではありません."));
    EXPECT_EQ(QDir(fav.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

TEST_F(ExchangeTest, AFavoritesFolderThatRefusesWritesIsSaidInTheErrorBox)
{
    const QString file = writeScratch(QStringLiteral("bookmarks.html"), SmallBookmarkFile);
    // With the root read-only, the import reports the root path and makes no Work folder.
    TempFavorites::makeReadOnly(fav.root());
    answerFileDialog(file);

    window->Import1->trigger();

    EXPECT_EQ(messages.texts(), QStringList{fav.root() + QStringLiteral(" に書き込めません.")});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Work"))));
}

TEST_F(ExchangeTest, ExportWritesTheSelectedFolderToTheChosenFile)
{
    const QString file = fav.scratch() + QStringLiteral("/a.html");
    selectNode(child(favorites(), QStringLiteral("A")));
    answerFileDialog(file);

    window->Export1->trigger();

    // Only A is exported: no folders and its one bookmark, so B's address is absent from the file.
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("フォルダ 0 個、ブックマーク 1 個をエクスポートしました。")});
    const QByteArray html = TempFavorites::readBytes(file);
    EXPECT_TRUE(html.startsWith("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"));
    EXPECT_TRUE(html.contains("<A HREF=\"http://a.example/\""));
    EXPECT_FALSE(html.contains("b.example"));
}

TEST_F(ExchangeTest, CancelledDialogsDoNothing)
{
    // Both dialogs are cancelled. There is no message, and no .html file appears in the scratch
    // folder, since this test writes none.
    answerFileDialog(QString());
    window->Import1->trigger();
    answerFileDialog(QString());
    window->Export1->trigger();

    EXPECT_TRUE(messages.entries.isEmpty());
    EXPECT_EQ(QDir(fav.scratch()).entryList(QStringList{QStringLiteral("*.html")}, QDir::Files),
              QStringList());
}

TEST_F(ExchangeTest, CancelKeepsWhatWasImportedAndSaysHowMuch)
{
    // Large enough that the import is still running when 中止 is pressed.
    constexpr int Count = 20000;
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><H3>Many</H3>\n<DL><p>\n";
    for (int i = 0; i < Count; ++i)
        html += "<DT><A HREF=\"http://m.example/" + QByteArray::number(i) + "\">m" + QByteArray::number(i) +
                "</A>\n";
    html += "</DL><p>\n</DL><p>\n";
    const QString file = writeScratch(QStringLiteral("many.html"), html);
    answerFileDialog(file);
    // Watched from the window's own loop (the dialog opens after the file dialog has closed): once
    // some bookmarks are made, 中止.
    QTimer watch;
    bool cancelled = false;
    // The timer also fires inside the nested loop of the modal progress dialog while trigger
    // blocks. It clicks 中止 once, as soon as the count no longer ends in "... 0 個", and the dialog
    // must then show 中止しています and disable the button.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<ExchangeProgressDialog*>(QApplication::activeModalWidget());
        if (cancelled || !dialog || dialog->countText().endsWith(QStringLiteral("... 0 個")))
            return;
        cancelled = true;
        dialog->cancelButton()->click();
        EXPECT_TRUE(dialog->countText().startsWith(QStringLiteral("中止しています")));
        EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    });
    watch.start(5);

    window->Import1->trigger();

    EXPECT_TRUE(cancelled);
    // Some but not all bookmarks were made, and the message reports exactly that number.
    const QStringList made = QDir(path(QStringLiteral("Many"))).entryList(QDir::Files);
    ASSERT_GT(made.size(), 0);
    ASSERT_LT(made.size(), Count);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("インポートを中止しました。フォルダ 1 個、ブックマーク %1 "
                                         "個をインポートしました。\n名前を変えたもの: 0 個")
                              .arg(made.size())});
    // Every file made is whole, and nothing else lies there.
    for (const QString& name : made) {
        // For "m123.URL", of size 8, mid(1, 3) drops the leading m and the ".URL", leaving "123",
        // the number that the file's address must end in.
        const QByteArray number = name.mid(1, name.size() - 5).toUtf8();
        ASSERT_EQ(TempFavorites::readBytes(path(QStringLiteral("Many/") + name)),
                  "[InternetShortcut]\r\nURL=http://m.example/" + number + "\r\n")
            << name.toStdString();
    }
    // Hidden entries are listed too, so that any leftover file beside the finished ones would fail
    // the test.
    EXPECT_EQ(
        QDir(path(QStringLiteral("Many"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        made);
}

TEST_F(ExchangeTest, ImportOffersTheBrowsersFound)
{
    // The Chromium profile is looked for under XDG_CONFIG_HOME, which SetUp points at
    // scratch/config.
    const QString profile = fav.scratch() + QStringLiteral("/config/chromium/Default");
    QDir().mkpath(profile);
    ASSERT_TRUE(QFile::copy(QStringLiteral(LINTORA_EXCHANGE_FIXTURES "/browsers/chromium/Bookmarks"),
                            profile + QStringLiteral("/Bookmarks")));
    QStringList offered;
    whenModalOpens<QInputDialog>([&](QInputDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("ImportSourceDialog"));
        // The choices must come as the HTML file first, then each browser found. Choosing Chromium
        // imports from the copied fixture, whose contents give the expected counts.
        offered = dialog.comboBoxItems();
        dialog.setTextValue(QStringLiteral("Chromium"));
        dialog.accept();
    });

    window->Import1->trigger();

    EXPECT_EQ(offered,
              (QStringList{QStringLiteral("ブックマーク HTML ファイル"), QStringLiteral("Chromium")}));
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("フォルダ 3 個、ブックマーク 5 個をインポートしました。\n"
                                         "名前を変えたもの: 3 個")});
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("リンク/ツールバーの項目.URL"))));
}

} // namespace
