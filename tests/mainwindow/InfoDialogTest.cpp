// The information dialog: what OK writes into the shortcut file, what Cancel leaves, refused writes.

#include "mainwindow/InfoDialog.h"
#include "ModalSteps.h"
#include "WindowFixture.h"
#include "platform/SafeWrite.h"
#include "store/BookmarkFile.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using namespace lintora;
using namespace lintora::test;

namespace {

// Each test gets a two-row list: `path` holds only an [InternetShortcut] URL, and `other` also has
// the comment "そのまま".
class InfoDialogTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        writeIniFavorites();
        path = fav.addFile(QStringLiteral("only.URL"), onlyShortcut);
        other = fav.addShortcut({}, QStringLiteral("other"), QStringLiteral("http://other.example/"),
                                QStringLiteral("そのまま"));
        open();
        // Fills the list directly, without selecting a tree node. Row 0 is `path` and row 1 is
        // `other`.
        window->FillList({path, other});
    }

    // Runs the information command with the given steps queued for the dialog once it is up;
    // returns what the dialog showed when it opened.
    std::pair<QString, QString> editWith(const std::function<void(TForm2&)>& steps)
    {
        std::pair<QString, QString> shown;
        bool ran = false;
        TForm2& dialog = *window->Form2;
        // The steps are queued to run once the dialog is shown. The values are captured before the
        // steps change anything.
        whileShown(dialog, [&] {
            shown = {dialog.Edit1->text(), dialog.Edit2->text()};
            steps(dialog);
            ran = true;
        });
        // N7Click runs the information command on the selected row, and the dialog appears only
        // when a row is selected.
        window->N7Click();
        // Waits until the steps have run, so a dialog that never opened fails here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }));
        EXPECT_FALSE(window->Form2->isVisible());
        return shown;
    }

    // Kept as a member so expected file contents can be built as this text plus what OK appends.
    const QByteArray onlyShortcut = "[InternetShortcut]\r\nURL=http://example.com/\r\n";
    QString path;
    QString other;
};

TEST_F(InfoDialogTest, TheDialogIsLaidOutAsDesigned)
{
    TForm2& d = *window->Form2;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Lintora - 情報の変更"));
    EXPECT_EQ(d.size(), QSize(337, 133));
    // Equal minimum and maximum sizes keep the dialog from being resized.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.GroupBox2->title(), QStringLiteral("コメント"));
    EXPECT_EQ(d.GroupBox2->geometry(), QRect(8, 8, 321, 41));
    EXPECT_EQ(d.GroupBox1->title(), QStringLiteral("ＵＲＬ"));
    EXPECT_EQ(d.GroupBox1->geometry(), QRect(8, 56, 321, 41));
    // Edit1 (the URL) is in the lower box, and Edit2 (the comment) is in the upper "コメント" box.
    EXPECT_EQ(d.Edit1->parentWidget(), d.GroupBox1);
    EXPECT_EQ(d.Edit2->parentWidget(), d.GroupBox2);
    EXPECT_EQ(d.Button1->text(), QStringLiteral("設定"));
    EXPECT_TRUE(d.Button1->isDefault());
    EXPECT_EQ(d.Button2->text(), QStringLiteral("キャンセル"));
}

TEST_F(InfoDialogTest, EveryOpeningIsCentredOverTheMainWindow)
{
    window->ListView1->selectionModel()->select(window->ListModel->index(0, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QPoint first, second;
    editWith([&](TForm2& d) {
        first = d.geometry().center();
        // Moves the dialog away to show that the next opening does not reuse this position.
        d.move(d.pos() + QPoint(120, 80)); // the user drags it away
        d.reject();
    });
    editWith([&](TForm2& d) {
        second = d.geometry().center();
        d.reject();
    });
    EXPECT_EQ(second, first);
    // The centre lands within 60 px (Manhattan distance) of the main window's centre.
    EXPECT_LE((first - window->geometry().center()).manhattanLength(), 60);
}

TEST_F(InfoDialogTest, OkWritesUrlAndCommentAndRereadsTheRow)
{
    window->ListView1->selectionModel()->select(window->ListModel->index(0, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // OK with untouched fields still writes: BASEURL and an empty COMMENT are appended after the
    // original section.
    const auto shown = editWith([](TForm2& d) { d.Button1->click(); });
    EXPECT_EQ(shown, std::make_pair(QStringLiteral("http://example.com/"), QString()));
    // Unchanged values are written all the same.
    EXPECT_EQ(TempFavorites::readBytes(path),
              onlyShortcut + "[DEFAULT]\r\nBASEURL=http://example.com/\r\n[Lintora]\r\nCOMMENT=\r\n");

    // URL and comment are one change of the file: one write, never half an edit.
    int writes = 0;
    // The hook counts file exchanges during one OK. One count means the URL and comment went out
    // in a single write.
    setBeforeExchangeHookForTesting([&] { ++writes; });
    editWith([](TForm2& d) {
        d.Edit1->setText(QStringLiteral("http://new.example/"));
        d.Edit2->setText(QStringLiteral("メモ"));
        // Return in the URL edit presses the default button "設定".
        QTest::keyClick(d.Edit1, Qt::Key_Return); // Enter in an edit confirms
    });
    // The hook is removed so later writes in this test are not counted.
    setBeforeExchangeHookForTesting(nullptr);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(TempFavorites::readBytes(path),
              onlyShortcut +
                  "[DEFAULT]\r\nBASEURL=http://new.example/\r\n[Lintora]\r\nCOMMENT=\x83\x81\x83\x82\r\n");
    EXPECT_EQ(cell(0, ListColumn::Url), QStringLiteral("http://new.example/"));
    EXPECT_EQ(cell(0, ListColumn::Comment), QStringLiteral("メモ"));
    // The re-read row stays selected: one of two.
    EXPECT_EQ(window->StatusText(), QStringLiteral("1 / 2"));

    // An emptied URL shows the [InternetShortcut] one again.
    editWith([](TForm2& d) {
        // An empty URL field stores an empty BASEURL, and the row falls back to the
        // [InternetShortcut] URL.
        d.Edit1->clear();
        d.Button1->click();
    });
    EXPECT_EQ(cell(0, ListColumn::Url), QStringLiteral("http://example.com/"));
}

TEST_F(InfoDialogTest, CancelEscapeAndTheCloseBoxWriteNothing)
{
    window->ListView1->selectionModel()->select(window->ListModel->index(1, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QByteArray before = TempFavorites::readBytes(other);
    // Three ways of closing without confirming: the "キャンセル" button, Escape, and the window's
    // close.
    const std::function<void(TForm2&)> endings[] = {
        [](TForm2& d) { d.Button2->click(); },
        [](TForm2& d) { QTest::keyClick(d.Edit2, Qt::Key_Escape); },
        [](TForm2& d) { d.close(); },
    };
    for (const auto& ending : endings) {
        const auto shown = editWith([&](TForm2& d) {
            d.Edit1->setText(QStringLiteral("http://abandoned.example/"));
            d.Edit2->setText(QStringLiteral("捨てる"));
            ending(d);
        });
        // Every opening shows the file's values, not the abandoned text.
        EXPECT_EQ(shown, std::make_pair(QStringLiteral("http://other.example/"), QStringLiteral("そのまま")));
        EXPECT_EQ(TempFavorites::readBytes(other), before);
        EXPECT_EQ(cell(1, ListColumn::Comment), QStringLiteral("そのまま"));
    }
}

TEST_F(InfoDialogTest, ARefusedWriteEndsTheCommandWithTheErrorBox)
{
    window->ListView1->selectionModel()->select(window->ListModel->index(1, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Changed on disk after the listing, then made read-only: a re-read would show "後から".
    const QByteArray onDisk = "[InternetShortcut]\r\nURL=http://other.example/"
                              "\r\n[Lintora]\r\nCOMMENT=\x8c\xe3\x82\xa9\x82\xe7\r\n";
    fav.addFile(QStringLiteral("other.URL"), onDisk);
    // After this, any attempt to replace the file fails.
    TempFavorites::makeReadOnly(other);

    editWith([](TForm2& d) {
        d.Edit1->setText(QStringLiteral("http://refused.example/"));
        d.Button1->click();
    });
    // Exactly one error box, naming the file, and the dialog still closes.
    ASSERT_EQ(messages.entries.size(), 1);
    EXPECT_EQ(messages.entries.first().kind, RecordingMessageService::Kind::Error);
    EXPECT_EQ(messages.entries.first().text, other + QStringLiteral(" に書き込めません."));
    EXPECT_EQ(TempFavorites::readBytes(other), onDisk);
    // The comment still shows "そのまま", so no re-read followed the failed write.
    EXPECT_EQ(cell(1, ListColumn::Comment), QStringLiteral("そのまま")); // the row was not re-read
}

TEST_F(InfoDialogTest, AValueTooLongToReadBackIsRefusedAndTheTypedTextKept)
{
    window->ListView1->selectionModel()->select(window->ListModel->index(0, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QByteArray before = TempFavorites::readBytes(path);
    // 3,000 characters of two bytes each: saved whole, the file would give back 1,023 of them.
    const QString longComment(3000, QChar(0x3042));
    const QString fittingComment(1023, QChar(0x3042));          // 2,046 bytes
    const QString host = QStringLiteral("http://example.com/"); // 19 bytes
    // 19 + 2029 = 2048 bytes, one over the limit. The fitting URL is 19 + 2028 = 2047.
    const QString longUrl = host + QString(2048 - 19, QLatin1Char('a'));
    const QString fittingUrl = host + QString(2047 - 19, QLatin1Char('a'));
    struct Attempt
    {
        bool shown;
        QString comment;
        QString url;
        bool written;
    };
    QList<Attempt> attempts;
    editWith([&](TForm2& d) {
        // Records whether the dialog is still up, the texts in its fields, and whether the file
        // has changed.
        const auto record = [&] {
            attempts.append(
                {d.isVisible(), d.Edit2->text(), d.Edit1->text(), TempFavorites::readBytes(path) != before});
        };
        d.Edit2->setText(longComment);
        d.Button1->click();
        record();
        // Return on the same too-long comment is refused the same way, and the dialog stays up.
        QTest::keyClick(d.Edit1, Qt::Key_Return);
        record();
        d.Edit2->setText(fittingComment);
        d.Edit1->setText(longUrl);
        d.Button1->click();
        record();
        // The blanks at the URL's ends are not stored, so they do not count.
        d.Edit1->setText(QStringLiteral("  ") + fittingUrl + QStringLiteral("  "));
        d.Button1->click();
    });

    // Only the three refused attempts were recorded, since the fourth click closed the dialog.
    ASSERT_EQ(attempts.size(), 3);
    for (const Attempt& a : attempts) {
        EXPECT_TRUE(a.shown);
        EXPECT_FALSE(a.written);
    }
    EXPECT_EQ(attempts[0].comment, longComment);
    EXPECT_EQ(attempts[1].comment, longComment);
    EXPECT_EQ(attempts[2].url, longUrl);
    const QString commentTooLong =
        QStringLiteral("コメントが長すぎます。保存できるのは 2047 バイト (半角 2047 文字、"
                       "全角 1023 文字) までです (今は 6000 バイト)");
    // One message per refusal, in order: the comment twice, then the URL.
    EXPECT_EQ(messages.texts(), (QStringList{commentTooLong, commentTooLong,
                                             QStringLiteral("ＵＲＬが長すぎます。保存できるのは 2047 バイト "
                                                            "(半角 2047 文字、全角 1023 文字) までです (今は "
                                                            "2048 バイト)")}));
    // What was saved reads back whole.
    const TBMFile record(path);
    // Both values read back whole from the file, and the row was re-read with the new comment.
    EXPECT_EQ(record.GetComment(), fittingComment);
    EXPECT_EQ(record.GetURL(), fittingUrl);
    EXPECT_EQ(cell(0, ListColumn::Comment), fittingComment);
}

TEST_F(InfoDialogTest, ABookmarkGoneFromDiskWritesNothing)
{
    window->ListView1->selectionModel()->select(window->ListModel->index(0, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The file is removed after the listing, before the dialog opens.
    QFile::remove(path);
    const auto shown = editWith([](TForm2& d) {
        d.Edit2->setText(QStringLiteral("x"));
        d.Button1->click();
    });
    // The dialog opens with empty fields. OK neither re-creates the file nor shows a message, and
    // the row is reset to its path and "未調査".
    EXPECT_EQ(shown, std::make_pair(QString(), QString()));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(window->ListModel->row(0), (BookmarkRow{QString(), QString(), QString(),
                                                      QStringLiteral("未調査"), QString(), QString(), path}));
    EXPECT_TRUE(messages.entries.isEmpty());
}

TEST_F(InfoDialogTest, NothingSelectedNothingHappens)
{
    // ShownGuard counts how many times the dialog was shown.
    ShownGuard dialog(*window->Form2);
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    // Pending events are processed so that a queued opening would be counted before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.shown, 0);
}

} // namespace
