// The list's selection model gives the same selection as Qt's own for every change of whole rows,
// and its signal names exactly the rows that changed.

#include "mainwindow/RowSelectionModel.h"

#include <QRandomGenerator>
#include <QStandardItemModel>
#include <gtest/gtest.h>
#include <set>

using namespace lintora;

namespace {

// Scans rows 0 to rows-1 under the root index and keeps those the model reports as wholly
// selected. The set makes the comparison ignore how each model splits its selection into ranges.
std::set<int> selectedRowsOf(const QItemSelectionModel& model, int rows)
{
    std::set<int> out;
    for (int r = 0; r < rows; ++r) {
        if (model.isRowSelected(r, QModelIndex()))
            out.insert(r);
    }
    return out;
}

} // namespace

TEST(RowSelectionModel, EveryChangeOfRowsEndsAsQtsOwnAndSignalsOnlyWhatChanged)
{
    // Three columns let a partly selected row differ from a wholly selected one.
    constexpr int Rows = 60;
    QStandardItemModel items(Rows, 3);
    QItemSelectionModel plain(&items);
    RowSelectionModel rows(&items);
    // Adds the height of each selected range and subtracts each deselected one, counting only
    // ranges that start at column 0. It matches the true count only if each signal names every
    // changed row exactly once.
    int counted = 0; // rows selected, as the status bar counts them from the signal
    QObject::connect(&rows, &QItemSelectionModel::selectionChanged,
                     [&](const QItemSelection& selected, const QItemSelection& deselected) {
                         for (const QItemSelectionRange& range : selected)
                             counted += range.left() == 0 ? range.height() : 0;
                         for (const QItemSelectionRange& range : deselected)
                             counted -= range.left() == 0 ? range.height() : 0;
                     });

    // Toggle, Select and Deselect appear two or three times each, while ClearAndSelect appears
    // once in eight. Most steps therefore build on the earlier selection instead of replacing it.
    const QItemSelectionModel::SelectionFlags commands[] = {
        QItemSelectionModel::Toggle,         QItemSelectionModel::Select, QItemSelectionModel::Deselect,
        QItemSelectionModel::ClearAndSelect, QItemSelectionModel::Toggle, QItemSelectionModel::Deselect,
        QItemSelectionModel::Select,         QItemSelectionModel::Toggle,
    };
    // The fixed seed repeats the same 400 steps on every run, so a step number reported by
    // SCOPED_TRACE can be reproduced.
    QRandomGenerator random(20);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const QItemSelectionModel::SelectionFlags command =
            commands[random.bounded(int(std::size(commands)))] | QItemSelectionModel::Rows;
        QItemSelection change;
        // Each change has one to three column-0 ranges of one to five rows, and they may overlap.
        // For example, top 58 plus 4 is clipped to bottom 59. The Rows flag widens each range to
        // whole rows.
        for (int part = random.bounded(1, 4); part > 0; --part) {
            const int top = random.bounded(Rows);
            const int bottom = std::min(Rows - 1, top + random.bounded(5));
            change.append(QItemSelectionRange(items.index(top, 0), items.index(bottom, 0)));
        }
        plain.select(change, command);
        rows.select(change, command);
        const std::set<int> expected = selectedRowsOf(plain, Rows);
        ASSERT_EQ(selectedRowsOf(rows, Rows), expected);
        ASSERT_EQ(counted, int(expected.size()));
    }
}
