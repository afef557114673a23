#pragma once

#include <QItemSelectionModel>

namespace lintora {

// The bookmark list's selection: whole rows of a flat list. Qt's own model works out what a change
// selected and deselected by comparing the old and the new list of ranges, which costs the square of
// the number of ranges when the change is not at the end of that list. After a sort of a list with
// half of its rows selected there are tens of thousands of ranges, and a Ctrl+click took most of a
// second. Here a change of some rows is worked out row by row: the ranges it does not touch stay as
// they are, and the signal carries only the rows that changed.
class RowSelectionModel : public QItemSelectionModel
{
    Q_OBJECT
public:
    explicit RowSelectionModel(QAbstractItemModel* model, QObject* parent = nullptr);

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
};

} // namespace lintora
