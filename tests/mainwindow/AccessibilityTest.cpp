// What a screen reader and a keyboard user meet: the accessible names of the controls, through Qt's
// accessibility interface (what the AT-SPI bridge hands to Orca), and the way Tab goes through every
// dialog. The windows are the program's own: a main window made as at start, with its dialogs.

#include "ModalSteps.h"
#include "WindowFixture.h"

#include "check/CheckProgressDialog.h"
#include "dialogs/AboutBox.h"
#include "dialogs/DirectoryListBox.h"
#include "dialogs/DriveComboBox.h"
#include "dialogs/SettingsDialog.h"
#include "mainwindow/FindDialog.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>

namespace lintora::test {
namespace {

QAccessibleInterface* accessible(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(face, nullptr) << widget->objectName().toStdString();
    return face;
}

// The name a screen reader says. On Linux Qt names a drop-down list by its current item and leaves
// its purpose to the label tied to it; every other control is named by its own name.
QString spokenName(QWidget* widget)
{
    QAccessibleInterface* face = accessible(widget);
    if (!face)
        return {};
    if (face->role() == QAccessible::ComboBox) {
        for (const auto& [label, relation] : face->relations(QAccessible::Label))
            return label->text(QAccessible::Name);
        return {};
    }
    return face->text(QAccessible::Name);
}

QWidget* control(QWidget* window, const char* name)
{
    auto* found = window->findChild<QWidget*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Whether Tab can stop at a widget as Qt decides it (QWidget::focusNextPrevChild).
bool tabStop(const QWidget* widget, const QWidget* window)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(window) && widget->isEnabled() &&
           !widget->focusProxy();
}

QString nameOf(const QWidget* widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// The controls Tab goes through, from the first one after the window itself round to it again.
QStringList tabWay(QWidget* window)
{
    QStringList way;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (window->isAncestorOf(w) && tabStop(w, window))
            way << nameOf(w);
    }
    return way;
}

class AccessibilityTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        writeIniFavorites();
        open();
        // The proxy fields take part, as they do once "ProxyServerを使う" is checked.
        window->Form3->CheckBox1->setChecked(true);
    }

    struct Dialog
    {
        const char* name;
        QDialog* dialog;
    };
    std::vector<Dialog> dialogs() const
    {
        return {{"information", window->Form2},
                {"settings", window->Form3},
                {"about", window->Form4},
                {"check", window->Form5},
                {"find", window->Form6}};
    }
};

TEST_F(AccessibilityTest, EveryControlThatMattersHasTheNameThatSaysWhatItIs)
{
    TForm3* settings = window->Form3;
    TForm4* about = window->Form4;
    struct Case
    {
        const char* where;
        QWidget* control;
        QString name;
        bool described; // a description says what the control does beyond its name
    };
    const Case cases[] = {
        {"main window", window->TreeView1, QStringLiteral("フォルダ"), true},
        {"main window", window->ListView1, QStringLiteral("ブックマーク"), true},
        {"information", control(window->Form2, "Edit2"), QStringLiteral("コメント"), false},
        {"information", control(window->Form2, "Edit1"), QStringLiteral("ＵＲＬ"), false},
        // The page tabs are named by the page in front.
        {"settings", settings->PageControl1->tabBar(), QStringLiteral("ProxyServer"), false},
        {"settings", settings->DriveComboBox1, QStringLiteral("ドライブ"), true},
        {"settings", settings->DirectoryListBox1, QStringLiteral("お気に入りフォルダ"), true},
        {"settings", settings->CheckBox1, QStringLiteral("ProxyServerを使う"), false},
        {"settings", settings->Edit1, QStringLiteral("ホスト名"), false},
        {"settings", settings->Edit2, QStringLiteral("ポート番号"), true},
        {"settings", settings->RadioButton1, QStringLiteral("情報の編集"), false},
        {"settings", settings->RadioButton2, QStringLiteral("ブラウザで開く"), false},
        {"settings", settings->CheckBox2, QStringLiteral("接続確認を速く行う"), true},
        {"settings", settings->Button1, QStringLiteral("設定"), false},
        {"settings", settings->Button2, QStringLiteral("キャンセル"), false},
        {"about", about->Image1, QStringLiteral("LintoraDesk のアイコン"), false},
        {"about", about->StaticText5, TForm4::supportAddress(), true},
        {"about", about->Button1, QStringLiteral("OK"), false},
        {"check", control(window->Form5, "ProgressBar1"), QStringLiteral("接続確認の進み具合"), false},
        {"check", control(window->Form5, "Button1"), QStringLiteral("中止"), false},
        {"find", control(window->Form6, "Edit1"), QStringLiteral("検索する文字列"), false},
        {"find", control(window->Form6, "Button1"), QStringLiteral("実行"), false},
    };
    for (const Case& c : cases) {
        if (!c.control)
            continue;
        SCOPED_TRACE(std::string(c.where) + " " + nameOf(c.control).toStdString());
        EXPECT_EQ(spokenName(c.control), c.name);
        if (c.described) {
            EXPECT_FALSE(accessible(c.control)->text(QAccessible::Description).isEmpty());
        }
    }
}

TEST_F(AccessibilityTest, EveryTabStopOfEveryWindowHasAName)
{
    std::vector<std::pair<const char*, QWidget*>> windows{{"main window", window.get()}};
    for (const Dialog& d : dialogs())
        windows.emplace_back(d.name, d.dialog);
    for (const auto& [where, top] : windows) {
        for (QWidget* w : top->findChildren<QWidget*>()) {
            if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || w->isWindow() || w->window() != top)
                continue;
            SCOPED_TRACE(std::string(where) + " " + nameOf(w).toStdString());
            EXPECT_FALSE(spokenName(w).trimmed().isEmpty());
        }
    }
}

TEST_F(AccessibilityTest, TheTreeAndTheListAreToldApartAndTheTreeHasNoColumnNamedOne)
{
    QAccessibleInterface* tree = accessible(window->TreeView1);
    QAccessibleInterface* list = accessible(window->ListView1);
    ASSERT_TRUE(tree && list);
    EXPECT_NE(tree->text(QAccessible::Name), list->text(QAccessible::Name));
    // Qt shows the tree's hidden header to screen readers; it must not read out as "1".
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface* cell = tree->child(i);
        if (cell && cell->role() == QAccessible::ColumnHeader) {
            EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("フォルダ"));
        }
    }
}

TEST_F(AccessibilityTest, TabGoesThroughEachDialogInReadingOrder)
{
    struct Case
    {
        QDialog* dialog;
        int page; // the settings dialog's page in front, -1 for the others
        QStringList way;
    };
    const QString tabs = QStringLiteral("qt_tabwidget_tabbar");
    const Case cases[] = {
        {window->Form2, -1, {"Edit2", "Edit1", "Button1", "Button2"}},
        {window->Form3, 0, {tabs, "DriveComboBox1", "DirectoryListBox1", "Button1", "Button2"}},
        {window->Form3, 1, {tabs, "CheckBox1", "Edit1", "Edit2", "Button1", "Button2"}},
        // Of two radio buttons Tab stops at the checked one; the arrow keys go between them.
        {window->Form3, 2, {tabs, "RadioButton1", "RadioButton2", "CheckBox2", "Button1", "Button2"}},
        {window->Form4, -1, {"StaticText5", "Button1"}},
        {window->Form5, -1, {"Button1"}},
        {window->Form6, -1, {"Edit1", "Button1", "Button2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog->windowTitle().toStdString() + " page " + std::to_string(c.page));
        if (c.page >= 0)
            window->Form3->PageControl1->setCurrentIndex(c.page);
        c.dialog->show();
        QStringList way = tabWay(c.dialog);
        c.dialog->hide();
        // The way is a ring: start it where the expected one starts.
        const qsizetype start = way.indexOf(c.way.first());
        ASSERT_GE(start, 0) << way.join(QLatin1Char(' ')).toStdString();
        way = way.mid(start) + way.mid(0, start);
        EXPECT_EQ(way, c.way);
    }
}

TEST_F(AccessibilityTest, TheAboutBoxLinkOpensByKeyboardAndByAScreenReaderAndEnterOnOkStillCloses)
{
    TForm4* about = window->Form4;
    bool focusOnOkAtOpening = false;
    whileShown(*about, [&] {
        focusOnOkAtOpening = about->focusWidget() == about->Button1;
        QTest::keyClick(about->StaticText5, Qt::Key_Return);
        QTest::keyClick(about->StaticText5, Qt::Key_Space);
        QAccessibleActionInterface* actions = accessible(about->StaticText5)->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(accessible(about->StaticText5)->role(), QAccessible::Link);
        actions->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(about->isVisible());
        QTest::keyClick(about->Button1, Qt::Key_Return);
    });
    EXPECT_EQ(about->exec(), QDialog::Accepted);
    EXPECT_TRUE(focusOnOkAtOpening);
    const QUrl address(TForm4::supportAddress());
    EXPECT_EQ(opener.opened, (QList<QUrl>{address, address, address}));
}

TEST_F(AccessibilityTest, EveryDialogIsHeldOverTheMainWindowAsItsTransientChild)
{
    for (const Dialog& d : dialogs()) {
        SCOPED_TRACE(d.name);
        d.dialog->show();
        ASSERT_NE(d.dialog->windowHandle(), nullptr);
        EXPECT_EQ(d.dialog->windowHandle()->transientParent(), window->windowHandle());
        EXPECT_EQ(d.dialog->windowHandle()->type(), Qt::Dialog);
        const Qt::WindowFlags flags = d.dialog->windowHandle()->flags();
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        d.dialog->hide();
    }
}

} // namespace
} // namespace lintora::test
