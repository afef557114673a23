// How the windows look to everyone: every text and line readable on its background in a light and
// a dark palette, and the status column showing its texts whole at the designed width and font.

#include "WindowFixture.h"

#include "app/ReadableColours.h"
#include "dialogs/AboutBox.h"
#include "mainwindow/FolderTreeWidget.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QStyle>

namespace lintora::test {
namespace {

QPalette lightPalette()
{
    return QApplication::style()->standardPalette();
}

// A dark theme as GTK's Adwaita-dark comes through Qt: dark greys, and the link colour left at Qt's
// standard blue.
QPalette darkPalette()
{
    QPalette dark(QColor(0xee, 0xee, 0xec), QColor(0x35, 0x35, 0x35), QColor(0x50, 0x50, 0x50),
                  QColor(0x28, 0x28, 0x28), QColor(0x30, 0x30, 0x30), QColor(0xee, 0xee, 0xec), Qt::white,
                  QColor(0x2d, 0x2d, 0x2d), QColor(0x32, 0x32, 0x32));
    dark.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, Qt::blue);
    return dark;
}

// A dark theme that brings its own light link colour.
QPalette darkPaletteWithLink()
{
    QPalette dark = darkPalette();
    dark.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    return dark;
}

const std::pair<const char*, QPalette (*)()> palettes[] = {
    {"light", &lightPalette}, {"dark", &darkPalette}, {"dark with its link colour", &darkPaletteWithLink}};

// The strongest contrast of any pixel in the area against the background: the colour the text or
// line is drawn in, whatever the anti-aliasing around it.
double strongestContrast(const QImage& image, const QRect& area, const QColor& background)
{
    double best = 1.0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = std::max(best, contrastRatio(image.pixelColor(x, y), background));
    }
    return best;
}

class PresentationTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_palette = QApplication::palette();
        fav.addFolder(QStringLiteral("A/A1/A11"));
        fav.addFolder(QStringLiteral("B"));
        writeIniFavorites();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        QApplication::setPalette(m_palette);
    }

private:
    QPalette m_palette;
};

TEST_F(PresentationTest, TheFolderTreesLinesAndLabelsStandOutFromItsBackground)
{
    open();
    QTreeWidget* tree = window->TreeView1;
    QTreeWidgetItem* a = child(favorites(), QStringLiteral("A"));
    QTreeWidgetItem* deepest = child(child(a, QStringLiteral("A1")), QStringLiteral("A11"));
    ASSERT_TRUE(a && deepest);
    tree->clearSelection();
    tree->setCurrentItem(nullptr);
    for (const auto& [name, palette] : palettes) {
        SCOPED_TRACE(name);
        // A theme changes the whole application's palette.
        QApplication::setPalette(palette());
        QApplication::processEvents();
        const QImage image = tree->viewport()->grab().toImage();
        const QColor base = tree->palette().color(QPalette::Base);
        // The lines fill the indentation before a label: on the deepest folder's row, only lines.
        const QRect row = tree->visualItemRect(deepest);
        EXPECT_GE(strongestContrast(image, QRect(0, row.top(), row.left(), row.height()), base),
                  LineContrast);
        EXPECT_GE(strongestContrast(image, row, base), TextContrast);
        // A folder with subfolders has an expand box before its label, one indentation wide.
        const QRect withBox = tree->visualItemRect(a);
        const QRect box(withBox.left() - tree->indentation(), withBox.top(), tree->indentation(),
                        withBox.height());
        EXPECT_GE(strongestContrast(image, box, base), LineContrast);
    }
}

TEST_F(PresentationTest, EveryTextOfTheAboutBoxAndItsLinkAreReadableAndTheLinkTakesThePalettesColour)
{
    open();
    TForm4* about = window->Form4;
    for (const auto& [name, palette] : palettes) {
        SCOPED_TRACE(name);
        const QPalette colours = palette();
        QApplication::setPalette(colours);
        QApplication::processEvents();
        const QImage image = about->grab().toImage();
        const QColor background = about->palette().color(QPalette::Window);
        for (QLabel* text : {about->StaticText1, about->StaticText2, about->StaticText3, about->StaticText4,
                             about->StaticText5}) {
            SCOPED_TRACE(text->objectName().toStdString());
            EXPECT_GE(strongestContrast(image, text->geometry(), background), TextContrast);
        }
        const QColor link = about->StaticText5->palette().color(QPalette::WindowText);
        // The palette's own link colour wherever it reads; otherwise one moved towards the text.
        if (contrastRatio(colours.color(QPalette::Link), colours.color(QPalette::Window)) >= TextContrast)
            EXPECT_EQ(link, colours.color(QPalette::Link));
        else
            EXPECT_NE(link, colours.color(QPalette::Link));
    }
}

// The status column at its designed 50 pixels, in the designed font, shows 読込可能 and 読込不可
// whole: drawn there, each looks exactly as in a column wide enough for anything.
TEST_F(PresentationTest, TheStatusColumnShowsItsTextsWholeAtTheDesignedWidthAndFont)
{
    fav.addShortcut(QString(), QStringLiteral("a"), QStringLiteral("http://a.example/"), QString(),
                    "STATUS=1\r\n");
    fav.addShortcut(QString(), QStringLiteral("b"), QStringLiteral("http://b.example/"), QString(),
                    "STATUS=-1\r\n");
    open();
    QTreeView* list = window->ListView1;
    // "ＭＳ Ｐゴシック" 9 points, as the program sets it for every window.
    list->setFont(QFont(QStringLiteral("IPAPGothic"), 9));
    ASSERT_EQ(QFontInfo(list->font()).pixelSize(), 12);
    selectNode(favorites());
    ASSERT_EQ(column(ListColumn::Status),
              (QStringList{QStringLiteral("読込可能"), QStringLiteral("読込不可")}));
    ASSERT_EQ(list->header()->sectionSize(ListColumn::Status), 50); // the designed default
    list->clearSelection();
    list->setCurrentIndex(QModelIndex());
    QApplication::processEvents();

    const auto cells = [&] {
        QList<QImage> images;
        const QImage view = list->viewport()->grab().toImage();
        for (int row = 0; row < 2; ++row) {
            const QRect cell = list->visualRect(window->ListModel->index(row, ListColumn::Status));
            images << view.copy(QRect(cell.topLeft(), QSize(50, cell.height())));
        }
        return images;
    };
    const QList<QImage> designed = cells();
    EXPECT_NE(designed[0], designed[1]) << "both show the same cut-off text";
    list->header()->resizeSection(ListColumn::Status, 200);
    QApplication::processEvents();
    const QList<QImage> wide = cells();
    EXPECT_EQ(designed[0], wide[0]) << "読込可能 is cut off";
    EXPECT_EQ(designed[1], wide[1]) << "読込不可 is cut off";
}

} // namespace
} // namespace lintora::test
