// The real message boxes: Japanese standard buttons, and the window each box is centred over.

#include "ModalSteps.h"
#include "app/QtMessageService.h"
#include "app/QtTranslation.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace lintora;
using namespace lintora::test;

namespace {

// A button's caption as the user reads it, without its keyboard mnemonic ("はい(&Y)" reads "はい").
QString readCaption(const QAbstractButton* button)
{
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)|&"));
    return button ? button->text().remove(mnemonic) : QStringLiteral("<no button>");
}

// What a box showed when it opened; the box is then closed with its button `answer`.
struct SeenBox
{
    bool shown = false;
    QWidget* owner = nullptr;
    QPoint centre;
    QMap<QMessageBox::StandardButton, QString> captions;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Queues a look at the next message box (call before the code that shows it).
void whenTheBoxOpens(SeenBox& seen, QMessageBox::StandardButton answer)
{
    whenModalOpens<QMessageBox>([&seen, answer](QMessageBox& box) {
        seen.shown = true;
        seen.owner = box.parentWidget();
        seen.centre = box.frameGeometry().center();
        for (QAbstractButton* button : box.buttons())
            seen.captions.insert(box.standardButton(button), readCaption(button));
        if (box.defaultButton())
            seen.defaultButton = box.standardButton(box.defaultButton());
        box.button(answer)->click();
    });
}

class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainWindow.setGeometry(20, 30, 560, 420);
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    }

    QtMessageService boxes;
    QMainWindow mainWindow;
};

TEST_F(MessageBoxTest, StandardButtonsAreJapaneseAndYesIsTheDefault)
{
    const std::unique_ptr<QTranslator> japanese(installQtJapaneseTexts());
    ASSERT_NE(japanese, nullptr) << "qtbase_ja.qm not found (Debian package qt6-translations-l10n)";

    SeenBox question;
    whenTheBoxOpens(question, QMessageBox::No);
    EXPECT_EQ(boxes.ask(QStringLiteral("削除しますか？")), MessageService::Answer::No);
    ASSERT_TRUE(question.shown);
    EXPECT_EQ(question.captions,
              (QMap<QMessageBox::StandardButton, QString>{{QMessageBox::Yes, QStringLiteral("はい")},
                                                          {QMessageBox::No, QStringLiteral("いいえ")}}));
    EXPECT_EQ(question.defaultButton, QMessageBox::Yes);

    SeenBox answeredYes;
    whenTheBoxOpens(answeredYes, QMessageBox::Yes);
    EXPECT_EQ(boxes.ask(QStringLiteral("削除しますか？")), MessageService::Answer::Yes);

    SeenBox information;
    whenTheBoxOpens(information, QMessageBox::Ok);
    boxes.inform(QStringLiteral("この名前には変更できません"));
    EXPECT_EQ(information.captions,
              (QMap<QMessageBox::StandardButton, QString>{{QMessageBox::Ok, QStringLiteral("OK")}}));
}

TEST_F(MessageBoxTest, ABoxFromADialogIsCentredOverTheDialog)
{
    QDialog dialog(&mainWindow);
    dialog.setFixedSize(300, 160);
    SeenBox seen;
    whileShown(dialog, [&] {
        dialog.move(380, 330); // far from the main window's centre
        whenTheBoxOpens(seen, QMessageBox::Ok);
        boxes.showError(QStringLiteral("/tmp/a.URL に書き込めません."));
        dialog.accept();
    });
    dialog.exec();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.owner, &dialog);
    EXPECT_LE((seen.centre - dialog.frameGeometry().center()).manhattanLength(), 2);
}

TEST_F(MessageBoxTest, WithNoDialogOpenABoxIsCentredOverTheMainWindowWhicheverWindowIsActive)
{
    // A write refused right after a dialog closed: the window system has not yet given the focus
    // back to the main window, and another window may be the active one.
    QWidget other;
    other.setGeometry(600, 500, 100, 60);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    SeenBox seen;
    whenTheBoxOpens(seen, QMessageBox::Ok);
    boxes.inform(QStringLiteral("この名前には変更できません"));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.owner, &mainWindow);
    EXPECT_LE((seen.centre - mainWindow.frameGeometry().center()).manhattanLength(), 2);
}

} // namespace
