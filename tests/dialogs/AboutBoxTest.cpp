#include "ModalSteps.h"
#include "QtPrinters.h"

#include "RecordingMessageService.h"
#include "RecordingUrlOpener.h"
#include "app/ProgramInfo.h"
#include "dialogs/AboutBox.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace lintora::test {
namespace {

class AboutBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { UrlOpener::setInstance(&opener); }
    void TearDown() override { UrlOpener::setInstance(nullptr); }

    RecordingUrlOpener opener;
    QWidget mainWindow;
    TForm4 box{&mainWindow};
};

TEST_F(AboutBoxTest, ShowsIconNameVersionCopyrightAndTheSupportAddressAsALink)
{
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Lintora - バージョン情報"));
    ASSERT_FALSE(box.Image1->pixmap().isNull());
    EXPECT_EQ(box.Image1->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(box.StaticText1->text(), QStringLiteral("LintoraDesk ブックマーク管理ツール"));
    // The project's version, the one --version prints.
    EXPECT_EQ(box.StaticText2->text(), QStringLiteral("Version %1").arg(QLatin1String(programVersion)));
    EXPECT_EQ(box.StaticText3->text(), QStringLiteral("(C) 2026 LintoraDesk 開発者"));
    EXPECT_EQ(box.StaticText4->text(), QStringLiteral("サポート情報"));
    EXPECT_EQ(box.StaticText5->text(), QStringLiteral("https://lintora.example.org/"));
    EXPECT_TRUE(box.StaticText5->font().underline());
    EXPECT_EQ(box.StaticText5->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(box.StaticText5->font().family(), box.font().family());
    EXPECT_EQ(box.Button1->text(), QStringLiteral("OK"));
}

TEST_F(AboutBoxTest, ClickingTheAddressOpensItEachTimeAndLeavesTheBoxOpen)
{
    whileShown(box, [&] {
        QTest::mouseClick(box.StaticText5, Qt::LeftButton);
        EXPECT_TRUE(box.isVisible());
        QTest::mouseClick(box.StaticText5, Qt::LeftButton);
        EXPECT_TRUE(box.isVisible());
        QTest::mouseClick(box.StaticText4, Qt::LeftButton); // the caption beside it is no link
        box.Button1->click();
    });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    const QUrl address(QStringLiteral("https://lintora.example.org/"));
    EXPECT_EQ(opener.opened, (QList<QUrl>{address, address}));
}

TEST_F(AboutBoxTest, OkEnterAndCloseBoxCloseTheBoxAndOpenNothing)
{
    const std::pair<const char*, std::function<void(TForm4&)>> ways[] = {
        {"OK", [](TForm4& b) { QTest::mouseClick(b.Button1, Qt::LeftButton); }},
        {"Enter", [](TForm4& b) { QTest::keyClick(&b, Qt::Key_Return); }},
        {"close box", [](TForm4& b) { b.close(); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        whileShown(box, [&, close = close] { close(box); });
        box.exec();
        EXPECT_FALSE(box.isVisible());
    }
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(AboutBoxTest, AnAddressTheDesktopCannotOpenIsSaidAndTheBoxStaysOpen)
{
    RecordingMessageService messages;
    MessageService::setInstance(&messages);
    opener.succeeds = false;
    bool openAfterClick = false;
    whileShown(box, [&] {
        QTest::mouseClick(box.StaticText5, Qt::LeftButton);
        openAfterClick = box.isVisible();
        box.Button1->click();
    });
    box.exec();
    MessageService::setInstance(nullptr);
    EXPECT_TRUE(openAfterClick);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("https://lintora.example.org/ を開けません")});
}

TEST_F(AboutBoxTest, EscLeavesTheBoxOpen)
{
    bool openAfterEsc = false;
    whileShown(box, [&] {
        QTest::keyClick(&box, Qt::Key_Escape);
        QTest::keyClick(box.Button1, Qt::Key_Escape); // also with the focus on the OK button
        openAfterEsc = box.isVisible();
        box.Button1->click();
    });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_TRUE(openAfterEsc);
}

} // namespace
} // namespace lintora::test
