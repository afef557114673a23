// Starting and ending the program: settings read at construction and first show, written at the end.

#include "WindowFixture.h"

#include "check/CheckProgressDialog.h"
#include "dialogs/AboutBox.h"
#include "dialogs/SettingsDialog.h"
#include "mainwindow/FindDialog.h"
#include "mainwindow/WindowPlacement.h"
#include "store/IniFile.h"

#include <QSplitter>
#include <QTemporaryDir>

using namespace lintora;
using namespace lintora::test;

namespace {

using StartupTest = WindowTest;

// The exact bytes written when every key takes its designed default: CRLF line ends and the
// sections PARM, PROXY and POS in that order. The POS values match the first-start layout checked
// below.
QByteArray freshFile(const QString& favorites)
{
    return "[PARM]\r\nFAVORITES=" + favorites.toUtf8() +
           "\r\nDCACTION=1\r\nFASTCHECK=0\r\n[PROXY]\r\nUSE=0\r\nHOST=\r\nPORT=0\r\n"
           "[POS]\r\nWIDTH=600\r\nHEIGHT=440\r\nTOP=133\r\nLEFT=191\r\nTWIDTH=150\r\n"
           "COL1=91\r\nCOL2=90\r\nCOL3=90\r\nCOL4=50\r\nCOL5=50\r\nCOL6=90\r\nCOL7=90\r\n";
}

// Copies each header section width into an array, so that all of them can be compared in one
// EXPECT_EQ.
std::array<int, ListColumn::Count> columnWidths(const TForm1& w)
{
    std::array<int, ListColumn::Count> widths{};
    for (int i = 0; i < ListColumn::Count; ++i)
        widths[static_cast<std::size_t>(i)] = w.ListView1->header()->sectionSize(i);
    return widths;
}

TEST_F(StartupTest, FirstStartWithoutSettingsFileUsesTheDesignedLayoutAndWritesEveryKey)
{
    TForm1& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Lintora"));
    EXPECT_EQ(w.IniFileName, iniPath());
    EXPECT_EQ(w.Settings.FavoritesFolder, fav.root());
    EXPECT_EQ(w.geometry().size(), QSize(600, 440));
    EXPECT_EQ(w.geometry().topLeft(), QPoint(191, 133));
    EXPECT_EQ(w.TreeView1->width(), 150);
    EXPECT_EQ(columnWidths(w), (std::array<int, ListColumn::Count>{91, 90, 90, 50, 50, 90, 90}));
    EXPECT_EQ(w.StatusText(), QString());
    EXPECT_EQ(w.SortOrder, 1);
    EXPECT_TRUE(messages.entries.isEmpty());
    // The settings file is created only by close, not at open.
    EXPECT_FALSE(QFile::exists(iniPath())); // nothing is written during the run

    close();
    // Comparing as std::string makes gtest print the two texts when they differ.
    EXPECT_EQ(TempFavorites::readBytes(iniPath()).toStdString(), freshFile(fav.root()).toStdString());
}

TEST_F(StartupTest, TheSavedLayoutIsRestoredAndWhatTheUserChangedIsSaved)
{
    // PORT and HEIGHT are written in hex and expected back as 8080 and 500. USE=2 is taken as
    // true, and LEFT=2900 places the window beyond the first screen.
    writeIni("[PARM]\r\nFAVORITES=" + fav.root().toUtf8() +
             "\r\nDCACTION=2\r\n[PROXY]\r\nUSE=2\r\nHOST=proxy.local\r\nPORT=0x1F90\r\n"
             "[POS]\r\nWIDTH=700\r\nHEIGHT=0x1F4\r\nTOP=20\r\nLEFT=2900\r\nTWIDTH=210\r\n"
             "COL1=120\r\nCOL2=130\r\nCOL3=140\r\nCOL4=60\r\nCOL5=70\r\nCOL6=110\r\nCOL7=300\r\n");
    TForm1& w = open();
    EXPECT_EQ(w.Settings.DoubleClickAction, 2);
    EXPECT_TRUE(w.Settings.UseProxy);
    EXPECT_EQ(w.Settings.ProxyHost, QStringLiteral("proxy.local"));
    EXPECT_EQ(w.Settings.ProxyPort, 8080);
    EXPECT_EQ(w.geometry().size(), QSize(700, 500));
    // Off every screen: moved just far enough to lie on the screen.
    const QRect area = availableScreenAreas().first();
    // Only the left edge moves, so that the right edge meets the area's right edge; the top stays
    // 20.
    EXPECT_EQ(w.geometry().topLeft(), QPoint(area.right() + 1 - 700, 20));
    EXPECT_EQ(w.TreeView1->width(), 210);
    EXPECT_EQ(columnWidths(w), (std::array<int, ListColumn::Count>{120, 130, 140, 60, 70, 110, 300}));

    // The user widens the tree and a column.
    w.Splitter1->setSizes({180, w.Splitter1->width() - 180 - w.Splitter1->handleWidth()});
    w.ListView1->header()->resizeSection(1, 155);
    close();
    // On save, FASTCHECK=0 is added although it was absent, USE is written as 1, PORT in decimal,
    // LEFT as moved, and TWIDTH and COL2 as the user set them.
    EXPECT_EQ(TempFavorites::readBytes(iniPath()).toStdString(),
              ("[PARM]\r\nFAVORITES=" + fav.root().toUtf8() +
               "\r\nDCACTION=2\r\nFASTCHECK=0\r\n[PROXY]\r\nUSE=1\r\nHOST=proxy.local\r\nPORT=8080\r\n"
               "[POS]\r\nWIDTH=700\r\nHEIGHT=500\r\nTOP=20\r\nLEFT=" +
               QByteArray::number(area.right() + 1 - 700) +
               "\r\nTWIDTH=180\r\n"
               "COL1=120\r\nCOL2=155\r\nCOL3=140\r\nCOL4=60\r\nCOL5=70\r\nCOL6=110\r\nCOL7=300\r\n")
                  .toStdString());
}

// Hand-edited values: the window is fitted to the screen, and what was applied is what is saved, so
// that a later start does not repeat the cost or the damage.
TEST_F(StartupTest, HostileLayoutValuesAreFittedToTheScreenAndSavedAsApplied)
{
    // The expected rects assume the design size fits the first screen; a smaller screen would fit
    // those too.
    const QRect area = availableScreenAreas().first();
    ASSERT_GE(area.width(), 600);
    ASSERT_GE(area.height(), 440);
    struct Case
    {
        const char* pos;
        QRect applied;
    };
    // Covers a size larger than the screen, a far-right place, every value at the int maximum, a
    // place above and left of the screen, and int minimum values, where the size rises to
    // MinimumWindowSize.
    const Case cases[] = {
        {"WIDTH=20000\r\nHEIGHT=20000\r\nTOP=0\r\nLEFT=0", area},
        {"WIDTH=600\r\nHEIGHT=440\r\nTOP=133\r\nLEFT=2147483647",
         QRect(area.right() + 1 - 600, 133, 600, 440)},
        {"WIDTH=2147483647\r\nHEIGHT=2147483647\r\nTOP=2147483647\r\nLEFT=2147483647", area},
        {"WIDTH=300\r\nHEIGHT=200\r\nTOP=-30\r\nLEFT=-50", QRect(area.topLeft(), QSize(300, 200))},
        {"WIDTH=-2147483648\r\nHEIGHT=1\r\nTOP=-2147483648\r\nLEFT=-2147483648",
         QRect(area.topLeft(), MinimumWindowSize)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        // Every case also has a tree wider than any window, a negative first column and a second
        // column at the int maximum.
        writeIniFavorites(QByteArray("[POS]\r\n") + c.pos +
                          "\r\nTWIDTH=99999\r\nCOL1=-5\r\nCOL2=2147483647\r\n");
        TForm1& w = open();
        const QRect applied = w.geometry();
        // The size as fitted; the place as fitted, or moved by the platform just enough for the
        // frame to stay on the screen.
        EXPECT_EQ(applied.size(), c.applied.size());
        const QRect frame = w.frameGeometry();
        EXPECT_GE(applied.left(), c.applied.left());
        EXPECT_LE(applied.left(), c.applied.left() + applied.left() - frame.left());
        EXPECT_GE(applied.top(), c.applied.top());
        EXPECT_LE(applied.top(), c.applied.top() + applied.top() - frame.top());
        EXPECT_LE(w.TreeView1->width(), applied.width());
        // The negative first column is saved as zero width, and the huge second column is cut to
        // the screen width.
        EXPECT_EQ(w.ListView1->header()->sectionSize(0), 0);
        EXPECT_EQ(w.ListView1->header()->sectionSize(1), area.width());
        close();
        // A default of -1 makes a missing key fail the checks below.
        const IniFile saved(iniPath());
        const QString pos = QStringLiteral("POS");
        EXPECT_EQ(saved.readInteger(pos, QStringLiteral("LEFT"), -1), applied.left());
        EXPECT_EQ(saved.readInteger(pos, QStringLiteral("TOP"), -1), applied.top());
        EXPECT_EQ(saved.readInteger(pos, QStringLiteral("WIDTH"), -1), applied.width());
        EXPECT_EQ(saved.readInteger(pos, QStringLiteral("HEIGHT"), -1), applied.height());
        EXPECT_LE(saved.readInteger(pos, QStringLiteral("TWIDTH"), -1), applied.width());
        // The next start finds what was saved and stays there.
        EXPECT_EQ(open().geometry(), applied);
        close();
    }
}

// fitLayoutToScreens is checked without a window. The second screen starts at x 1920 and y -200,
// so it spans -200 to 823 vertically.
TEST(WindowPlacement, TheWindowGoesOnTheScreenThatShowsMostOfIt)
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1040), QRect(1920, -200, 1280, 1024)};
    struct Case
    {
        QRect saved;
        QRect fitted;
    };
    // In the third case, x 3000 to 3599 lies mostly on the second screen. It is moved to 3200 -
    // 600 = 2600, and y to 824 - 440 = 384. In the fourth case, 420 of its 600 pixels lie on the
    // first screen, so left becomes 1920 - 600 = 1320. A window on no screen goes to the first
    // listed screen's top-left.
    const Case cases[] = {
        {QRect(100, 100, 600, 440), QRect(100, 100, 600, 440)},
        {QRect(2000, -100, 600, 440), QRect(2000, -100, 600, 440)},  // wholly on the second screen
        {QRect(3000, 500, 600, 440), QRect(2600, 384, 600, 440)},    // mostly on the second screen
        {QRect(1500, 0, 600, 440), QRect(1320, 0, 600, 440)},        // mostly on the first
        {QRect(1900, 0, 3000, 3000), QRect(1920, -200, 1280, 1024)}, // larger than the screen it is on
        {QRect(-5000, -5000, 600, 440), QRect(0, 0, 600, 440)},      // on none: the primary screen
    };
    for (const Case& c : cases) {
        WindowLayout saved;
        saved.left = c.saved.left();
        saved.top = c.saved.top();
        saved.width = c.saved.width();
        saved.height = c.saved.height();
        const WindowLayout fitted = fitLayoutToScreens(saved, screens);
        EXPECT_EQ(QRect(fitted.left, fitted.top, fitted.width, fitted.height), c.fitted)
            << c.saved.x() << "," << c.saved.y();
    }
}

TEST_F(StartupTest, AFailedSearchSaysSoOnceAndTheHomeFolderIsKept)
{
    QTemporaryDir home;
    open(home.path());
    // The home folder has no favorites, so the search reports this message once. The folder is
    // still kept as FAVORITES.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("お気に入りフォルダを設定して下さい")});
    EXPECT_EQ(window->Settings.FavoritesFolder, home.path());
    // Only the three top nodes: the home folder has no folders.
    EXPECT_EQ(window->TreeView1->topLevelItemCount(), 3);
    close();
    // The failed search still saves the home folder, which is why the second start below shows no
    // message.
    EXPECT_EQ(TempFavorites::readBytes(iniPath()).toStdString(), freshFile(home.path()).toStdString());

    messages.entries.clear();
    open(home.path());
    EXPECT_EQ(window->Settings.FavoritesFolder, home.path());
    EXPECT_TRUE(messages.entries.isEmpty());
}

// A read-only settings file must survive close unchanged, with a single error message.
TEST_F(StartupTest, ASettingsFileThatCannotBeWrittenIsReportedAtTheEnd)
{
    const QByteArray before = "[PARM]\r\nFAVORITES=" + fav.root().toUtf8() + "\r\n";
    writeIni(before);
    TempFavorites::makeReadOnly(iniPath());
    open();
    close();
    // The message is the path followed by the text, with nothing else reported.
    EXPECT_EQ(messages.texts(), QStringList{iniPath() + QStringLiteral(" に書き込めません.")});
    EXPECT_EQ(messages.entries.first().kind, RecordingMessageService::Kind::Error);
    EXPECT_EQ(TempFavorites::readBytes(iniPath()), before);
}

TEST_F(StartupTest, TheWindowIconComesInEverySizeTheDesktopIconThemeGets)
{
    TForm1& w = open();
    const QList<QSize> sizes = w.windowIcon().availableSizes();
    // Checks every listed size both as declared and as actually rendered, since availableSizes
    // alone need not mean a usable pixmap.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        EXPECT_FALSE(w.windowIcon().pixmap(size).isNull()) << size;
    }
}

TEST_F(StartupTest, TheDialogsAreMadeOnceAsChildrenOfTheMainWindow)
{
    TForm1& w = open();
    // Form2 to Form6 are paired by position with the captions below; each must exist, be parented
    // to the main window and be hidden after open.
    const QList<QWidget*> dialogs{w.Form2, w.Form3, w.Form4, w.Form5, w.Form6};
    const QStringList captions{QStringLiteral("Lintora - 情報の変更"), QStringLiteral("Lintora - 設定"),
                               QStringLiteral("Lintora - バージョン情報"),
                               QStringLiteral("Lintora - 接続確認中..."), QStringLiteral("Lintora - 検索")};
    for (int i = 0; i < dialogs.size(); ++i) {
        ASSERT_NE(dialogs[i], nullptr);
        EXPECT_EQ(dialogs[i]->parentWidget(), &w);
        EXPECT_EQ(dialogs[i]->windowTitle(), captions[i]);
        EXPECT_FALSE(dialogs[i]->isVisible());
    }
}

TEST_F(StartupTest, TheMenuBarHoldsEveryCommandWithItsShortcut)
{
    TForm1& w = open();
    struct Item
    {
        QAction* action;
        const char* caption;
        QKeySequence keys;
    };
    const Item items[] = {
        {w.S1, "設定(&S)", {}},
        {w.Close1, "閉じる(&C)", {}},
        {w.N7, "情報の編集(&E)", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {w.N9, "ブラウザで開く(&O)", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {w.C1, "接続確認(&C)", {}},
        {w.N1, "削除(&D)", QKeySequence(Qt::Key_Delete)},
        {w.Find1, "検索(&F)", QKeySequence(Qt::Key_F3)},
        {w.Refresh1, "最新の情報に更新(&R)", QKeySequence(Qt::Key_F5)},
        {w.N4, "全て選択(&A)", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {w.N5, "選択の切替(&I)", QKeySequence(Qt::CTRL | Qt::Key_T)},
        {w.Contents1, "トピックの検索(&H)", QKeySequence(Qt::Key_F1)},
        {w.About1, "バージョン情報(&A)", {}},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.caption);
        EXPECT_EQ(item.action->text(), QString::fromUtf8(item.caption));
        EXPECT_EQ(item.action->shortcut(), item.keys);
        // Contents1 is the only command expected to be disabled; every other item must be enabled.
        EXPECT_EQ(item.action->isEnabled(), item.action != w.Contents1);
    }
    // The menu bar's top-level menus, in order.
    QStringList menus;
    for (QAction* menu : w.menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("編集/操作(&E)"),
                                  QStringLiteral("ヘルプ(&H)")}));
}

} // namespace
