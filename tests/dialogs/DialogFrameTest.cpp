/*
 * Checks what the settings, about and find dialogs share: the caption, a fixed client size, a
 * close box as the only title-bar button, the main window's icon, a 12-pixel dialog font, opening
 * centred over the main window, and no control reaching outside its parent. Every test walks the
 * dialogKinds table. Each dialog is built through its factory as a child of a local main window
 * and owned by a unique_ptr.
 */
#include "QtPrinters.h"

#include "dialogs/AboutBox.h"
#include "dialogs/SettingsDialog.h"
#include "mainwindow/FindDialog.h"

#include <QApplication>
#include <QFontInfo>
#include <QIcon>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace lintora::test {
namespace {

// One row of the table: a name for SCOPED_TRACE, a factory taking the parent, the expected caption
// and the expected fixed size.
struct DialogKind
{
    const char* name;
    std::function<QDialog*(QWidget*)> create;
    QString caption;
    QSize client;
};

const DialogKind dialogKinds[] = {
    {"settings",
     [](QWidget* w) -> QDialog* { return new TForm3(w); },
     QStringLiteral("Lintora - 設定"),
     {337, 309}},
    {"about",
     [](QWidget* w) -> QDialog* { return new TForm4(w); },
     QStringLiteral("Lintora - バージョン情報"),
     {288, 132}},
    {"find",
     [](QWidget* w) -> QDialog* { return new TForm6(w); },
     QStringLiteral("Lintora - 検索"),
     {337, 102}},
};

QIcon programIcon()
{
    // Each call paints the same solid 16-pixel square. One call sets the main window's icon and
    // another gives the image to compare with.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    return QIcon(pixmap);
}

TEST(DialogFrame, FixedSizeCloseBoxOnlyMainWindowIconAndDialogFont)
{
    QWidget mainWindow;
    mainWindow.setWindowIcon(programIcon());
    for (const DialogKind& kind : dialogKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<QDialog> dialog(kind.create(&mainWindow));
        EXPECT_EQ(dialog->windowTitle(), kind.caption);
        EXPECT_EQ(dialog->size(), kind.client);
        // With minimum and maximum equal to the size, the user cannot resize the dialog.
        EXPECT_EQ(dialog->minimumSize(), kind.client);
        EXPECT_EQ(dialog->maximumSize(), kind.client);
        const Qt::WindowFlags flags = dialog->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
        // The icons are compared by their drawing at 16 pixels.
        EXPECT_EQ(dialog->windowIcon().pixmap(16).toImage(), programIcon().pixmap(16).toImage());
        const QFontInfo font(dialog->font());
        EXPECT_EQ(font.family(), QStringLiteral("IPAPGothic"));
        EXPECT_EQ(font.pixelSize(), 12);
    }
}

TEST(DialogFrame, OpensCentredOverTheMainWindowEveryTime)
{
    QWidget mainWindow;
    mainWindow.setGeometry(150, 120, 600, 440);
    mainWindow.show();
    for (const DialogKind& kind : dialogKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<QDialog> dialog(kind.create(&mainWindow));
        // Shown twice: after being dragged to 0,0 and hidden, the dialog must centre again on the
        // second opening instead of keeping the dragged place.
        for (int opening = 0; opening < 2; ++opening) {
            dialog->show();
            // Within a pixel: an odd difference of sizes cannot be halved exactly.
            const QPoint offset = dialog->frameGeometry().center() - mainWindow.frameGeometry().center();
            EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
            dialog->move(0, 0); // dragged away by the user
            dialog->hide();
        }
    }
}

// Every named control lies wholly inside the widget that holds it: nothing is cut off by a page or
// a group frame.
void expectControlsInside(const QWidget& dialog)
{
    for (const QWidget* control : dialog.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        // Unnamed widgets, Qt's internal qt_ ones, and controls not visible in the dialog, such as
        // those on another page, are skipped.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !control->isVisibleTo(&dialog))
            continue;
        // geometry() is in the parent's coordinates, the same space as the parent's rect(), so the
        // containment test compares like with like.
        EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()))
            << name.toStdString() << " outside " << control->parentWidget()->objectName().toStdString();
    }
}

TEST(DialogFrame, NoControlIsCutOffByWhatHoldsIt)
{
    QWidget mainWindow;
    for (const DialogKind& kind : dialogKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<QDialog> dialog(kind.create(&mainWindow));
        dialog->show();
        if (auto* pages = dialog->findChild<QTabWidget*>()) {
            for (int page = 0; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                // Events are processed so the newly shown page is laid out before its controls are
                // measured.
                QApplication::processEvents();
                SCOPED_TRACE(pages->tabText(page).toStdString());
                expectControlsInside(*dialog);
            }
        } else {
            expectControlsInside(*dialog);
        }
        dialog->hide();
    }
}

} // namespace
} // namespace lintora::test
