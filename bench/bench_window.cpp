// Drives the real main window (run it offscreen: QT_QPA_PLATFORM=offscreen) over a large favorites
// tree and prints what the user waits for: listing "全て表示", sorting by each column, select all,
// invert, the status bar after a change of selection, and the peak memory.
// Usage: bench_window [bookmarks] [folders] [rounds]
// Defaults: 100000 bookmarks in 5000 folders, best of 3 rounds after one warm-up pass.

#include "WindowBench.h"

#include "app/SettingsFile.h"
#include "mainwindow/BookmarkListModel.h"
#include "mainwindow/MainWindow.h"
#include "store/BookmarkFile.h"
#include "store/FolderScan.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdio>

using namespace lintora;
using bench::bestOf;
using bench::timeOf;

int main(int argc, char** argv)
{
    bench::WindowBenchStart start(argc, argv);
    const int rounds = start.args.rounds;
    const bench::GeneratedFavorites& tree = start.favorites.tree();

    // The window on a settings file of its own naming the generated tree.

    long beforeWindowKb = bench::peakMemoryKb();
    const auto shown = bench::openWindow(start.favorites);
    if (!shown)
        return 1;
    TForm1& window = *shown;
    bench::FloorPass floorPass(tree.root);
    QTreeWidgetItem* showAll = window.TopNode(TForm1::ShowAllNode);
    const auto fill = [&] { window.TreeView1Change(showAll); };

    // Warm-up: page cache and dentry cache hot, code paths touched once.
    floorPass();
    fill();
    QCoreApplication::processEvents();
    if (window.RowCount() != tree.shortcuts.size() || floorPass.files != std::size_t(window.RowCount())) {
        std::fprintf(stderr, "mismatch: %d rows, floor %zu files, %lld generated\n", window.RowCount(),
                     floorPass.files, qlonglong(tree.shortcuts.size()));
        return 1;
    }

    // The floor and the fill alternate, so that both see the same state of the machine.
    double floorMs = 1e300, fillMs = 1e300;
    for (int i = 0; i < rounds; ++i) {
        floorMs = std::min(floorMs, timeOf(std::ref(floorPass)));
        fillMs = std::min(fillMs, timeOf(fill));
    }

    std::printf("best of %d rounds, %d rows, %.1f MB read per pass\n", rounds, window.RowCount(),
                floorPass.megabytes());
    std::printf("%-52s %9s %9s %9s\n", "step", "ms", "x floor", "x fill");
    const auto line = [&](const char* what, double ms) {
        std::printf("%-52s %9.1f %9.2f %9.3f\n", what, ms, ms / floorMs, ms / fillMs);
    };
    line("floor (readdir walk + open/read/close)", floorMs);
    line("select 全て表示 (scan + FillList)", fillMs);
    {
        QStringList folders, paths;
        const double scanMs = bestOf(rounds, [&] {
            CollectAllFolders(tree.root, folders);
            paths.clear();
            CollectShortcuts(folders, paths);
        });
        std::size_t sink = 0;
        const double readMs = bestOf(rounds, [&] {
            for (const QString& path : paths)
                sink += TBMFile(path).ReadRow().url.size();
        });
        line("  of which: CollectAllFolders + CollectShortcuts", scanMs);
        line("  for comparison: TBMFile(path).ReadRow(), one thread", readMs);
        line("  of which: FillList of those paths", bestOf(rounds, [&] { window.FillList(paths); }));
        if (sink == 0)
            std::printf("(no URLs read)\n");
    }

    QItemSelectionModel* selection = window.ListView1->selectionModel();
    const auto clickRow = [&](int row, QItemSelectionModel::SelectionFlags how) {
        selection->setCurrentIndex(window.ListModel->index(row, 0), how | QItemSelectionModel::Rows);
    };

    static const char* const columnNames[7] = {"title",    "URL",        "comment",      "status",
                                               "response", "check date", "shortcut file"};
    for (int column = 0; column < 7; ++column) {
        // Two clicks: one ascending, one descending (the direction alternates).
        double best = 1e300;
        for (int i = 0; i < std::max(2, rounds); ++i)
            best = std::min(best, timeOf([&] { window.ListView1ColumnClick(column); }));
        const QByteArray what = "sort by " + QByteArray(columnNames[column]);
        line(what.constData(), best);
    }

    line("select all (Ctrl+A)", bestOf(rounds, [&] {
             clickRow(0, QItemSelectionModel::ClearAndSelect);
             window.N4Click();
         }));
    line("invert, all selected (Ctrl+T)", bestOf(rounds, [&] {
             window.N4Click();
             window.N5Click();
         }));
    line("invert, none selected (Ctrl+T)", bestOf(rounds, [&] {
             selection->clearSelection();
             window.N5Click();
         }));
    window.N4Click();
    line("status after a click on one row (all selected before)", bestOf(rounds, [&] {
             window.N4Click();
             clickRow(window.RowCount() / 2, QItemSelectionModel::ClearAndSelect);
         }));
    window.N4Click();
    line("status after Ctrl+click on one row (all selected)",
         bestOf(rounds, [&] { clickRow(window.RowCount() / 3, QItemSelectionModel::Toggle); }));
    std::printf("status bar: %s\n", qPrintable(window.StatusText()));

    // A scattered selection: every other row, then a sort scatters it further.
    const auto selectEveryOther = [&] {
        QItemSelection every;
        for (int r = 0; r < window.RowCount(); r += 2)
            every.append(QItemSelectionRange(window.ListModel->index(r, 0), window.ListModel->index(r, 6)));
        selection->clearSelection();
        selection->select(every, QItemSelectionModel::Select);
    };
    line("select every other row (setup of the next lines)", timeOf(selectEveryOther));
    line("  sort by title, half of the rows selected", timeOf([&] { window.ListView1ColumnClick(0); }));
    // A user clicks a row that is on the screen: the row is brought into view first, untimed, so
    // that the figure is the click's and not a scroll's.
    const auto ctrlClickShownRow = [&](int row) {
        window.ListView1->scrollTo(window.ListModel->index(row, 0));
        QCoreApplication::processEvents();
        return timeOf([&] { clickRow(row, QItemSelectionModel::Toggle); });
    };
    line("  status after Ctrl+click on one row", ctrlClickShownRow(1));
    {
        // The clicks that follow, each on another row (the selection keeps its fragments).
        double best = 1e300;
        for (int i = 1; i <= 5; ++i)
            best = std::min(best, ctrlClickShownRow(i * window.RowCount() / 7));
        line("  status after a further Ctrl+click (best of 5 rows)", best);
        // The same click on a row off the screen, which the view scrolls to and draws whole.
        line("  ... on a row off the screen (scrolled to and drawn)",
             timeOf([&] { clickRow(window.RowCount() - 2, QItemSelectionModel::Toggle); }));
    }
    line("  invert", timeOf([&] { window.N5Click(); }));
    std::printf("status bar: %s\n", qPrintable(window.StatusText()));

    // The folder tree: read anew, laid out (its column sized to the widest label) and drawn; then
    // scrolled from top to bottom a page at a time.
    QTreeWidget* folderTree = window.TreeView1;
    line("rebuild the folder tree (F5), laid out and drawn", bestOf(rounds, [&] {
             window.Refresh1Click();
             folderTree->viewport()->repaint();
         }));
    line("scroll the folder tree through, a page at a time", bestOf(rounds, [&] {
             QScrollBar* bar = folderTree->verticalScrollBar();
             for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
                 bar->setValue(value);
                 folderTree->viewport()->repaint();
             }
             bar->setValue(0);
         }));
    std::printf("folder tree: %d pixels wide, its column %d pixels\n", folderTree->viewport()->width(),
                folderTree->columnWidth(0));

    std::printf("peak memory (VmHWM): %.1f MB, %.1f MB before the window was made\n",
                bench::peakMemoryKb() / 1024.0, beforeWindowKb / 1024.0);

    // The same shape with one bookmark in ten named in CP932 bytes, as favorites copied from a
    // Japanese Windows keep them: every row is listed and its title decoded. Measured in the same
    // rounds as the all-UTF-8 tree, so that both see the same state of the machine.
    {
        bench::FavoritesShape mixedShape = start.args.shape;
        mixedShape.cp932NameShare = 0.1;
        const bench::BenchTree mixed(mixedShape);
        const QString mixedIni = mixed.isValid() ? mixed.writeSettings() : QString();
        if (mixedIni.isEmpty())
            return 1;
        const auto mixedShown = bench::openWindow(mixedIni, mixed.tempPath());
        if (!mixedShown)
            return 1;
        TForm1& mixedWindow = *mixedShown;
        bench::FloorPass mixedFloorPass(mixed.tree().root);
        QTreeWidgetItem* mixedShowAll = mixedWindow.TopNode(TForm1::ShowAllNode);
        const auto mixedFill = [&] { mixedWindow.TreeView1Change(mixedShowAll); };
        mixedFloorPass();
        mixedFill();
        QCoreApplication::processEvents();
        if (mixedWindow.RowCount() != mixed.tree().shortcuts.size() ||
            mixedFloorPass.files != std::size_t(mixedWindow.RowCount())) {
            std::fprintf(stderr, "mismatch with CP932 names: %d rows, floor %zu files, %lld generated\n",
                         mixedWindow.RowCount(), mixedFloorPass.files,
                         qlonglong(mixed.tree().shortcuts.size()));
            return 1;
        }
        // The first window's tree has been rebuilt since: its top node is taken anew.
        const auto utf8FillNow = [&] { window.TreeView1Change(window.TopNode(TForm1::ShowAllNode)); };
        double utf8Floor = 1e300, utf8Fill = 1e300, mixedFloor = 1e300, mixedFillMs = 1e300;
        for (int i = 0; i < rounds; ++i) {
            utf8Floor = std::min(utf8Floor, timeOf(std::ref(floorPass)));
            utf8Fill = std::min(utf8Fill, timeOf(utf8FillNow));
            mixedFloor = std::min(mixedFloor, timeOf(std::ref(mixedFloorPass)));
            mixedFillMs = std::min(mixedFillMs, timeOf(mixedFill));
        }
        double mixedSort = 1e300;
        for (int i = 0; i < std::max(2, rounds); ++i)
            mixedSort = std::min(mixedSort, timeOf([&] { mixedWindow.ListView1ColumnClick(0); }));
        std::printf("\nselect 全て表示 by names, the two trees taken in turns (%d rounds)\n", rounds);
        std::printf("%-52s %9s %9s %9s\n", "names", "floor ms", "fill ms", "x floor");
        std::printf("%-52s %9.1f %9.1f %9.2f\n", "all UTF-8", utf8Floor, utf8Fill, utf8Fill / utf8Floor);
        std::printf("%-52s %9.1f %9.1f %9.2f\n", "10% in CP932 bytes", mixedFloor, mixedFillMs,
                    mixedFillMs / mixedFloor);
        std::printf("%-52s %9s %9.1f\n", "  sort by title, 10% in CP932 bytes", "", mixedSort);
    }
    return 0;
}
