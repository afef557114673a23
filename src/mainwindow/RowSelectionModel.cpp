/*
 * Computes Select, Deselect and Toggle of whole rows row by row instead of by comparing range
 * lists. Clear, Current, commands with no edit flag, and anything that is not whole top-level rows
 * go straight to the base class. Otherwise the named rows are marked, and the current ranges are
 * split into those the command touches and those it leaves alone. Each touched row then gets its
 * new state, and the selection is rebuilt from the untouched ranges plus fresh runs. The base
 * model is refilled with its signals blocked, and one selectionChanged reports only the rows that
 * changed.
 */
#include "mainwindow/RowSelectionModel.h"

#include <QSignalBlocker>
#include <vector>

namespace lintora {

RowSelectionModel::RowSelectionModel(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent)
{
}

void RowSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    // Clearing, replacing and the running selection of a drag (Current) are cheap in Qt's own model;
    // so is anything on a selection of a few ranges.
    const auto edit =
        QItemSelectionModel::Select | QItemSelectionModel::Deselect | QItemSelectionModel::Toggle;
    QAbstractItemModel* rowsModel = model();
    if (!(command & edit) || (command & (QItemSelectionModel::Clear | QItemSelectionModel::Current)) ||
        !rowsModel) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    const int rows = rowsModel->rowCount();
    const int lastColumn = rowsModel->columnCount() - 1;
    const QItemSelection current = this->selection();
    const auto wholeRows = [&](const QItemSelectionRange& range) {
        return !range.parent().isValid() && range.left() == 0 && range.right() == lastColumn &&
               range.top() >= 0 && range.bottom() < rows;
    };
    const bool rowsCommand = command & QItemSelectionModel::Rows;
    // With no columns, lastColumn is -1 and everything goes to the base class.
    bool plain = lastColumn >= 0;
    for (const QItemSelectionRange& range : selection)
        plain = plain && !range.parent().isValid() && (rowsCommand || wholeRows(range));
    for (const QItemSelectionRange& range : current)
        plain = plain && wholeRows(range);
    if (!plain) {
        QItemSelectionModel::select(selection, command);
        return;
    }

    // The rows the command names, and the selected ranges that hold any of them.
    std::vector<char> named(static_cast<std::size_t>(rows), 0);
    for (const QItemSelectionRange& range : selection) {
        for (int r = std::max(0, range.top()); r <= range.bottom() && r < rows; ++r)
            named[static_cast<std::size_t>(r)] = 1;
    }
    std::vector<char> before(static_cast<std::size_t>(rows), 0);
    QItemSelection kept;
    kept.reserve(current.size());
    // A current range is touched when any of its rows is named, and all its rows are then rebuilt.
    // For example, rows 2 to 6 deselected at row 4 become the runs 2 to 3 and 5 to 6.
    for (const QItemSelectionRange& range : current) {
        bool touches = false;
        for (int r = range.top(); r <= range.bottom() && !touches; ++r)
            touches = named[static_cast<std::size_t>(r)];
        if (touches) {
            for (int r = range.top(); r <= range.bottom(); ++r)
                before[static_cast<std::size_t>(r)] = 1;
        } else {
            kept.append(range);
        }
    }
    // What becomes of the touched ranges' rows and of the named rows.
    std::vector<char> after = before;
    for (int r = 0; r < rows; ++r) {
        if (!named[static_cast<std::size_t>(r)])
            continue;
        char& flag = after[static_cast<std::size_t>(r)];
        // Toggle flips each named row from its state before, so a named row outside every selected
        // range turns on.
        if (command & QItemSelectionModel::Toggle)
            flag = !before[static_cast<std::size_t>(r)];
        else
            flag = (command & QItemSelectionModel::Select) ? 1 : 0;
    }
    // Gathers the rows the predicate accepts into maximal runs spanning all columns: rows 1, 2, 3
    // and 7 give two ranges.
    const auto runsOf = [&](auto&& takes) {
        QItemSelection runs;
        for (int r = 0; r < rows;) {
            if (!takes(r)) {
                ++r;
                continue;
            }
            int end = r;
            while (end + 1 < rows && takes(end + 1))
                ++end;
            runs.append(QItemSelectionRange(rowsModel->index(r, 0), rowsModel->index(end, lastColumn)));
            r = end + 1;
        }
        return runs;
    };
    const auto at = [](const std::vector<char>& flags, int r) {
        return flags[static_cast<std::size_t>(r)] != 0;
    };
    const QItemSelection added = runsOf([&](int r) { return at(after, r) && !at(before, r); });
    const QItemSelection removed = runsOf([&](int r) { return !at(after, r) && at(before, r); });
    // Selecting rows already selected, for instance, changes nothing and returns without touching
    // the model or emitting.
    if (added.isEmpty() && removed.isEmpty())
        return;
    QItemSelection next = kept;
    // The new selection is the untouched ranges plus runs of the touched and named rows that end
    // up selected.
    next.append(runsOf([&](int r) { return at(after, r) && (at(before, r) || at(named, r)); }));
    {
        // Emptied, the model has nothing to compare: both steps are linear, and what they would
        // report is replaced by the change itself.
        const QSignalBlocker quiet(this);
        QItemSelectionModel::select(QItemSelection(), QItemSelectionModel::Clear);
        QItemSelectionModel::select(next, QItemSelectionModel::Select);
    }
    // This one signal, holding only the changed runs, replaces the two that the blocked calls
    // would have sent.
    emit selectionChanged(added, removed);
}

} // namespace lintora
