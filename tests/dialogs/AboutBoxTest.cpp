/*
 * Tests the about box, TForm4: its texts, its icon at the screen's scale, the support address
 * drawn and acting as a link, and the ways it closes. Each test installs a RecordingUrlOpener in
 * SetUp and removes it in TearDown, so a click on the address records the URL instead of opening
 * it. The box is built as a child of a plain main window. The interactive tests hand steps to
 * whileShown and then call exec(); those steps end with OK or another way of closing, so that
 * exec() returns.
 */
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
    // Declared after mainWindow, so it is destroyed first and leaves its parent. In the other
    // order the parent would delete it, and then its own destructor would run again.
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
    // Drawn as a link by underline and colour, but in the box's own font family.
    EXPECT_TRUE(box.StaticText5->font().underline());
    // The palette's link colour, which the light palette has blue.
    EXPECT_EQ(box.StaticText5->palette().color(QPalette::WindowText), box.palette().color(QPalette::Link));
    EXPECT_EQ(box.StaticText5->font().family(), box.font().family());
    EXPECT_EQ(box.Button1->text(), QStringLiteral("OK"));
}

// Run at scale 1 and, as its own CTest entry, at scale 2: the picture is the icon's own drawing for
// the scale (the 64-pixel one at 2), never a smaller one stretched.
TEST_F(AboutBoxTest, ThePictureIsTheIconsDrawingForTheScreensScale)
{
    box.show();
    // The ratio is read while the box is shown, so it is the ratio of the screen the box is on.
    const qreal scale = box.devicePixelRatio();
    const QPixmap shown = box.Image1->pixmap();
    box.hide();
    EXPECT_EQ(shown.deviceIndependentSize(), QSizeF(32, 32));
    // At scale 2 this is 64, so the 64-pixel resource must exist and match pixel for pixel. Both
    // images are converted to one format first, so a different storage format alone cannot fail
    // the comparison.
    const int pixels = qRound(32 * scale);
    ASSERT_EQ(shown.size(), QSize(pixels, pixels));
    const QImage drawing(QStringLiteral(":/icons/lintora-%1.png").arg(pixels));
    ASSERT_FALSE(drawing.isNull()) << "no drawing of " << pixels << " pixels ships";
    EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              drawing.convertToFormat(QImage::Format_ARGB32_Premultiplied));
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
    // Two clicks on the address give two openings; the click on the caption gives none.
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
        // The init capture copies close because a C++17 lambda cannot capture a structured
        // binding.
        whileShown(box, [&, close = close] { close(box); });
        box.exec();
        EXPECT_FALSE(box.isVisible());
    }
    // No way of closing opens the address.
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(AboutBoxTest, AnAddressTheDesktopCannotOpenIsSaidAndTheBoxStaysOpen)
{
    RecordingMessageService messages;
    MessageService::setInstance(&messages);
    // The recording opener now reports failure, so the box must say so through the message
    // service.
    opener.succeeds = false;
    bool openAfterClick = false;
    whileShown(box, [&] {
        QTest::mouseClick(box.StaticText5, Qt::LeftButton);
        openAfterClick = box.isVisible();
        box.Button1->click();
    });
    box.exec();
    // Removed right after exec() and before the checks, so the global service keeps no pointer to
    // this local.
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
    // Accepted shows that Esc did not reject the box; only the OK click closed it.
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_TRUE(openAfterEsc);
}

} // namespace
} // namespace lintora::test
