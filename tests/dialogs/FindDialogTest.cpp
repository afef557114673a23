/*
 * Tests the find dialog, TForm6. Its text starts empty and keeps exactly what was typed from one
 * opening to the next, even after Cancel. The tests also check which buttons and keys accept or
 * reject it. One dialog is reused for several exec() calls in a test, which is what lets a second
 * opening see the first one's text.
 */
#include "ModalSteps.h"
#include "QtPrinters.h"

#include "mainwindow/FindDialog.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace lintora::test {
namespace {

TEST(FindDialog, TextStartsEmptyAndStaysAsTypedFromOneUseToTheNext)
{
    QWidget mainWindow;
    TForm6 dialog(&mainWindow);
    whileShown(dialog, [&] {
        EXPECT_EQ(dialog.Edit1->text(), QString());
        QTest::keyClicks(dialog.Edit1, QStringLiteral(" Lintora "));
        dialog.Button1->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.searchText(), QStringLiteral(" Lintora ")); // not trimmed

    whileShown(dialog, [&] {
        EXPECT_EQ(dialog.Edit1->text(), QStringLiteral(" Lintora "));
        QTest::keyClicks(dialog.Edit1, QStringLiteral("x"));
        dialog.Button2->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.searchText(), QStringLiteral(" Lintora x")); // kept even after Cancel
}

TEST(FindDialog, RunAndEnterAcceptCancelEscAndCloseBoxReject)
{
    QWidget mainWindow;
    TForm6 dialog(&mainWindow);
    const struct
    {
        const char* name;
        std::function<void(TForm6&)> close;
        int result;
    } ways[] = {
        {"実行", [](TForm6& d) { QTest::mouseClick(d.Button1, Qt::LeftButton); }, QDialog::Accepted},
        {"Enter", [](TForm6& d) { QTest::keyClick(d.Edit1, Qt::Key_Return); }, QDialog::Accepted},
        {"キャンセル", [](TForm6& d) { QTest::mouseClick(d.Button2, Qt::LeftButton); }, QDialog::Rejected},
        {"Esc", [](TForm6& d) { QTest::keyClick(d.Edit1, Qt::Key_Escape); }, QDialog::Rejected},
        {"close box", [](TForm6& d) { d.close(); }, QDialog::Rejected},
    };
    // The same dialog is opened once per way, so each way must close it with its own result. Enter
    // typed in the text field accepts it like 実行.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        whileShown(dialog, [&] { way.close(dialog); });
        EXPECT_EQ(dialog.exec(), way.result);
    }
}

} // namespace
} // namespace lintora::test
