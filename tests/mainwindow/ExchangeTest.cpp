// The ファイル menu's import and export of bookmark HTML files.

#include "ModalSteps.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>

using namespace lintora;
using namespace lintora::test;

namespace {

const QByteArray SmallBookmarkFile = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                                     "<DL><p>\n"
                                     "<DT><H3>Work</H3>\n"
                                     "<DL><p>\n"
                                     "<DT><A HREF=\"https://w.example/\">W1</A>\n"
                                     "</DL><p>\n"
                                     "<DT><A HREF=\"https://t.example/\">a1</A>\n"
                                     "<DD>from the browser\n"
                                     "</DL><p>\n";

class ExchangeTest : public WindowTest
{
protected:
    void SetUp() override
    {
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
        whenModalOpens<QFileDialog>([this, file](QFileDialog& dialog) {
            EXPECT_EQ(dialog.parentWidget(), window.get());
            if (file.isEmpty()) {
                dialog.reject();
                return;
            }
            dialog.selectFile(file);
            static_cast<QDialog&>(dialog).accept(); // QFileDialog's own accept checks the name
        });
    }

    QString writeScratch(const QString& name, const QByteArray& bytes) const
    {
        const QString file = fav.scratch() + QLatin1Char('/') + name;
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }

    QTreeWidgetItem* selectedNode() const
    {
        const QList<QTreeWidgetItem*> selected = window->TreeView1->selectedItems();
        return selected.isEmpty() ? nullptr : selected.first();
    }
};

TEST_F(ExchangeTest, TheFileMenuOffersImportAndExportAfterTheSettings)
{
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
    EXPECT_EQ(column(ListColumn::Comment), (QStringList{QStringLiteral("from the browser"), QString()}));
    EXPECT_EQ(TempFavorites::readBytes(path(QStringLiteral("A/Work/W1.URL"))),
              "[InternetShortcut]\r\nURL=https://w.example/\r\n");
}

TEST_F(ExchangeTest, WithATopNodeSelectedImportGoesIntoTheFavoritesFolder)
{
    const QString file = writeScratch(QStringLiteral("bookmarks.html"), SmallBookmarkFile);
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

    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("フォルダ 0 個、ブックマーク 1 個をエクスポートしました。")});
    const QByteArray html = TempFavorites::readBytes(file);
    EXPECT_TRUE(html.startsWith("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"));
    EXPECT_TRUE(html.contains("<A HREF=\"http://a.example/\""));
    EXPECT_FALSE(html.contains("b.example"));
}

TEST_F(ExchangeTest, CancelledDialogsDoNothing)
{
    answerFileDialog(QString());
    window->Import1->trigger();
    answerFileDialog(QString());
    window->Export1->trigger();

    EXPECT_TRUE(messages.entries.isEmpty());
    EXPECT_EQ(QDir(fav.scratch()).entryList(QStringList{QStringLiteral("*.html")}, QDir::Files),
              QStringList());
}

} // namespace
