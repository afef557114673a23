/*
 * Keeps the bookmark list as a vector of text rows, one QString per column, and serves them to the
 * view through data() and headerData(). Title edits go through an installed handler before the
 * cell changes. setRows replaces everything with a model reset, setCell and setRowTexts rewrite
 * cells and signal only those, and reorder permutes the rows while moving the persistent indexes
 * with them.
 */
#include "mainwindow/BookmarkListModel.h"

#include "platform/FileName.h"

#include <QStringList>

namespace lintora {

BookmarkListModel::BookmarkListModel(QObject* parent) : QAbstractTableModel(parent) {}

int BookmarkListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent has no rows or columns below it.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int BookmarkListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ListColumn::Count;
}

QVariant BookmarkListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ListColumn::Count)
        return {};
    // Only the display of the Path column is shortened through displayFileName; its EditRole still
    // gives the full stored path.
    if (role == Qt::DisplayRole && index.column() == ListColumn::Path)
        return displayFileName(path(index.row()));
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cell(index.row(), index.column());
    return {};
}

Qt::ItemFlags BookmarkListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Without a handler the title stays read-only, so setData's own check on m_titleEdited is
    // never reached through the view.
    if (index.isValid() && index.column() == ListColumn::Title && m_titleEdited)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool BookmarkListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != ListColumn::Title ||
        index.row() >= rowCount() || !m_titleEdited)
        return false;
    // The handler's message box runs an event loop: the row is followed wherever it goes, and left
    // alone if the rows were replaced meanwhile.
    const QPersistentModelIndex edited(index);
    QString text = value.toString();
    // The handler gets the text by reference and may change it, for instance back to the old
    // title, and the cell shows whatever it leaves.
    m_titleEdited(index.row(), text);
    // If setRows replaced the rows while the handler ran, the persistent index has gone invalid
    // and no cell is written.
    if (edited.isValid())
        setCell(edited.row(), ListColumn::Title, text);
    return true;
}

QString BookmarkListModel::columnCaption(int column)
{
    static const char16_t* const captions[ListColumn::Count] = {
        u"タイトル", u"ＵＲＬ", u"コメント", u"確認", u"レスポンス", u"確認日時", u"ショートカットファイル",
    };
    // headerData passes any section here, so a section outside the columns gets an empty caption.
    if (column < 0 || column >= ListColumn::Count)
        return {};
    return QString::fromUtf16(captions[column]);
}

QVariant BookmarkListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnCaption(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void BookmarkListModel::setRows(std::vector<BookmarkRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void BookmarkListModel::clear()
{
    setRows({});
}

void BookmarkListModel::setCell(int r, int column, const QString& text)
{
    // r must be a row below rowCount(); the row vector is indexed directly.
    m_rows[static_cast<std::size_t>(r)][column] = text;
    emit dataChanged(index(r, column), index(r, column));
}

void BookmarkListModel::setRowTexts(int r, const BookmarkRowTexts& t)
{
    BookmarkRow& row = m_rows[static_cast<std::size_t>(r)];
    row[ListColumn::Title] = t.title;
    row[ListColumn::Url] = t.url;
    row[ListColumn::Comment] = t.comment;
    row[ListColumn::Status] = t.statusText;
    row[ListColumn::Response] = t.responseText;
    row[ListColumn::CheckDate] = t.checkDateText;
    // The signal covers columns 0 to CheckDate, the six rewritten above; the Path cell is left
    // unchanged.
    emit dataChanged(index(r, 0), index(r, ListColumn::CheckDate));
}

void BookmarkListModel::reorder(const std::vector<int>& order)
{
    const int n = static_cast<int>(m_rows.size());
    // An order of the wrong length changes nothing and emits no layout signals.
    if (static_cast<int>(order.size()) != n)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    std::vector<int> newIndexOf(static_cast<std::size_t>(n));
    std::vector<BookmarkRow> sorted;
    sorted.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int old = order[static_cast<std::size_t>(i)];
        // Example: order {2,0,1} moves old row 2 to 0, old 0 to 1 and old 1 to 2, so newIndexOf
        // becomes {1,2,0}.
        newIndexOf[static_cast<std::size_t>(old)] = i;
        sorted.push_back(std::move(m_rows[static_cast<std::size_t>(old)]));
    }
    m_rows = std::move(sorted);

    // The selection and current index are persistent indexes; mapping each through newIndexOf
    // makes them follow their rows.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from)
        to.append(index.isValid()
                      ? createIndex(newIndexOf[static_cast<std::size_t>(index.row())], index.column())
                      : QModelIndex());
    changePersistentIndexList(from, to);

    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace lintora
