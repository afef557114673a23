/*
 * Shows a folder as a flat list. The rows run from the root down to the folder, each indented by
 * its depth and with an open-folder icon, followed by the folder's subfolders one level deeper
 * with a closed icon. Each row keeps its full path and depth in item roles, and a double click or
 * Enter on a row emits folderOpened with that path.
 */
#include "dialogs/DirectoryListBox.h"

#include "platform/FileName.h"
#include "platform/FolderListing.h"

#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

namespace lintora {

namespace {

// Every row is this tall, which is what lets uniform item sizes hold; each level moves a row 8
// pixels to the right.
constexpr int RowHeight = 16;
constexpr int IndentPerLevel = 8;

// Indents each row by its depth, as a folder list shows the way down from the root.
class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted(option);
        shifted.rect.setLeft(option.rect.left() + indent(index));
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The indent is added to the width so a deep row's text is not cut off; a row at level 2
        // is 16 pixels wider.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width() + indent(index), RowHeight);
    }

private:
    static int indent(const QModelIndex& index)
    {
        return index.data(DirectoryListBox::LevelRole).toInt() * IndentPerLevel;
    }
};

QString childPath(const QString& folder, const QString& name)
{
    // Keeps a root of "/" from giving "//": "/" and "home" give "/home", and "/home" and "user"
    // give "/home/user".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new IndentDelegate(this));
    setIconSize(QSize(14, 14));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryListBox::openRow);
}

void DirectoryListBox::showFolder(const QString& folder, const QString& root)
{
    clear();
    addRow(displayFileName(root), root, 0, true);
    QString path = root;
    int level = 0;
    // The folder must start with root, since root's length is cut off. With root "/" and folder
    // "/home/user" the rows are / (0), home (1) and user (2), and the subfolders go at level 3.
    const QString below = folder.mid(root.size());
    const QStringList names = below.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        path = childPath(path, name);
        addRow(displayFileName(name), path, ++level, true);
    }
    // The folder itself is made current before its subfolders are added below it.
    setCurrentRow(count() - 1);

    QStringList subfolders;
    listBrowsableFolderNames(folder, subfolders);
    for (const QString& name : subfolders)
        addRow(displayFileName(name), childPath(folder, name), level + 1, false);
}

QString DirectoryListBox::pathOf(int row) const
{
    const QListWidgetItem* entry = item(row);
    // An empty string for a row that does not exist.
    return entry ? entry->data(PathRole).toString() : QString();
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    // Enter opens the current row here instead of pressing the dialog's default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        openRow(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirectoryListBox::openRow(QListWidgetItem* item)
{
    if (item)
        emit folderOpened(item->data(PathRole).toString());
}

void DirectoryListBox::addRow(const QString& text, const QString& path, int level, bool open)
{
    auto* row = new QListWidgetItem(
        style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon), text, this);
    row->setData(PathRole, path);
    row->setData(LevelRole, level);
}

} // namespace lintora
