#include "mainwindow/FolderTreeWidget.h"

#include "platform/FileName.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace lintora {

FolderTreeWidget::FolderTreeWidget(QWidget* parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false); // the node under the pointer is marked instead
}

QTreeWidgetItem* FolderTreeWidget::newFolderNode(const QString& name)
{
    auto* node = new QTreeWidgetItem(QStringList(displayFileName(name)));
    if (node->text(0) != name)
        node->setData(0, FolderNameRole, name);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    return node;
}

QString FolderTreeWidget::folderName(const QTreeWidgetItem* node)
{
    const QVariant real = node->data(0, FolderNameRole);
    return real.isValid() ? real.toString() : node->text(0);
}

void FolderTreeWidget::setFolderName(QTreeWidgetItem* node, const QString& name)
{
    const QString shown = displayFileName(name);
    node->setData(0, FolderNameRole, shown != name ? QVariant(name) : QVariant());
    node->setText(0, shown);
}

void FolderTreeWidget::setDropHandlers(DragOverHandler dragOver, DropHandler drop)
{
    m_dragOver = std::move(dragOver);
    m_drop = std::move(drop);
}

QString FolderTreeWidget::folderMimeType()
{
    return QStringLiteral("application/x-lintoradesk-folder");
}

void FolderTreeWidget::startDrag(Qt::DropActions)
{
    if (selectedItems().isEmpty())
        return;
    // The drop reads the selected node, so the data only names the kind of drag. Whatever the drop
    // did, the tree is not touched here: a folder that moved is shown by the rebuild that follows.
    auto* data = new QMimeData;
    data->setData(folderMimeType(), QByteArray());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

bool FolderTreeWidget::acceptDrag(QDropEvent* event)
{
    if (!m_dragOver || !m_dragOver(event->source(), event->mimeData())) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    return true;
}

void FolderTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptDrag(event))
        return;
    // The item view scrolls by itself near the edges only while it is in this state.
    setState(DraggingState);
    markDropTarget(indexAt(event->position().toPoint()));
}

void FolderTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptDrag(event)) {
        markDropTarget(QModelIndex());
        return;
    }
    const QPoint point = event->position().toPoint();
    markDropTarget(indexAt(point));
    const QRect area = viewport()->rect();
    const int margin = autoScrollMargin();
    if (point.y() - area.top() < margin || area.bottom() - point.y() < margin ||
        point.x() - area.left() < margin || area.right() - point.x() < margin)
        startAutoScroll();
}

void FolderTreeWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    endDrag();
    event->accept();
}

void FolderTreeWidget::dropEvent(QDropEvent* event)
{
    endDrag();
    if (!acceptDrag(event))
        return;
    if (m_drop)
        m_drop(event->source(), event->position().toPoint(), event->mimeData());
}

void FolderTreeWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_contextMenu)
        return;
    event->accept();
    if (event->reason() == QContextMenuEvent::Mouse) {
        // The viewport's event, passed on with its own coordinates.
        m_contextMenu(event->pos(), true);
        return;
    }
    // The menu key opens the menu of the selected node, wherever the mouse is.
    m_contextMenu(QPoint(), false);
}

void FolderTreeWidget::keyPressEvent(QKeyEvent* event)
{
    if (m_contextMenu && event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        event->accept();
        m_contextMenu(QPoint(), false);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void FolderTreeWidget::endDrag()
{
    stopAutoScroll();
    setState(NoState);
    markDropTarget(QModelIndex());
}

void FolderTreeWidget::markDropTarget(const QModelIndex& index)
{
    if (QModelIndex(m_dropTarget) == index)
        return;
    m_dropTarget = index;
    viewport()->update();
}

void FolderTreeWidget::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    if (m_dropTarget.isValid() && index.row() == m_dropTarget.row() &&
        index.parent() == m_dropTarget.parent()) {
        // The drop target looks like a selected node, as the tree's own highlighting does.
        QStyleOptionViewItem marked = option;
        marked.state |= QStyle::State_Selected | QStyle::State_Active;
        QTreeWidget::drawRow(painter, marked, index);
        return;
    }
    QTreeWidget::drawRow(painter, option, index);
}

QItemSelectionModel::SelectionFlags FolderTreeWidget::selectionCommand(const QModelIndex& index,
                                                                       const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags command = QTreeWidget::selectionCommand(index, event);
    // Once a node is chosen, one stays chosen: Ctrl+click or Ctrl+Space on the selected node would
    // otherwise leave the commands that act on the selected node with none.
    if ((command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) && selectionModel() &&
        selectionModel()->isSelected(index))
        return QItemSelectionModel::NoUpdate;
    return command;
}

int FolderTreeWidget::sizeHintForColumn(int column) const
{
    // The labels' column fills the pane at least, so that a selected node is marked across it; it
    // grows past it, with a horizontal scroll bar, when a deep label needs more.
    return std::max(QTreeWidget::sizeHintForColumn(column), viewport()->width());
}

void FolderTreeWidget::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    resizeColumnToContents(0);
}

void FolderTreeWidget::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QScrollBar* sideways = horizontalScrollBar();
    const int before = sideways->value();
    QTreeWidget::scrollTo(index, hint);
    if (!index.isValid())
        return;
    // Sideways the item view brings the whole column into view, which on a deep tree is wider than
    // the pane; what the user looks for is the node's label, with its expand button before it.
    sideways->setValue(before);
    const int labelStart = visualRect(index).left();
    const int start = labelStart - indentation();
    const int end = labelStart + sizeHintForIndex(index).width();
    const int width = viewport()->width();
    if (start < 0 || end - start > width)
        sideways->setValue(before + start);
    else if (end > width)
        sideways->setValue(before + end - width);
}

} // namespace lintora
