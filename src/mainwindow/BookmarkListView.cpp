#include "mainwindow/BookmarkListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace lintora {

BookmarkListView::BookmarkListView(QWidget* parent) : QTreeView(parent)
{
    // Only links and files from other programs are dropped here; the list's own rows never are.
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::NoDragDrop);
}

void BookmarkListView::setExternalDropHandlers(ExternalDragHandler dragOver, ExternalDropHandler drop)
{
    m_externalDragOver = std::move(dragOver);
    m_externalDrop = std::move(drop);
}

void BookmarkListView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void BookmarkListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() == nullptr && m_externalDragOver && m_externalDragOver(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void BookmarkListView::dropEvent(QDropEvent* event)
{
    if (event->source() != nullptr || !m_externalDragOver || !m_externalDragOver(event->mimeData()) ||
        !m_externalDrop) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_externalDrop(event->mimeData());
}

void BookmarkListView::keyPressEvent(QKeyEvent* event)
{
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (m_activate && plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        state() != EditingState) {
        event->accept();
        m_activate();
        return;
    }
    if (m_contextMenu && event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        event->accept();
        m_contextMenu(QPoint(), false);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void BookmarkListView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_contextMenu)
        return;
    event->accept();
    // A click's event comes from the viewport, in its coordinates; the menu key's opens the menu at
    // the current row, wherever the mouse is.
    if (event->reason() == QContextMenuEvent::Mouse)
        m_contextMenu(event->pos(), true);
    else
        m_contextMenu(QPoint(), false);
}

QString BookmarkListView::bookmarksMimeType()
{
    return QStringLiteral("application/x-lintoradesk-bookmarks");
}

void BookmarkListView::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    // A press on an unselected row has just selected it; with Ctrl it may have deselected it.
    const QModelIndex index = indexAt(event->position().toPoint());
    m_dragPending = event->button() == Qt::LeftButton && index.isValid() && selectionModel() &&
                    selectionModel()->isRowSelected(index.row(), index.parent());
    m_pressPoint = event->position().toPoint();
}

void BookmarkListView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragPending && (event->buttons() & Qt::LeftButton)) {
        // Until the drag starts, the move must not select: the rows selected are the ones dragged.
        if ((event->position().toPoint() - m_pressPoint).manhattanLength() >=
            QApplication::startDragDistance()) {
            m_dragPending = false;
            startBookmarkDrag();
            setState(NoState);
        }
        return;
    }
    m_dragPending = false;
    QTreeView::mouseMoveEvent(event);
}

void BookmarkListView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool clickOnSelection =
        m_dragPending && event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
    m_dragPending = false;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (clickOnSelection && index.isValid() && selectionModel()->selectedRows().size() > 1) {
        // As in a file list: a click that did not become a drag, on one of several selected rows,
        // leaves that row alone selected and starts no rename of it.
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        setState(NoState);
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void BookmarkListView::startBookmarkDrag()
{
    // The drop reads the list's selection, so the data only names the kind of drag.
    auto* data = new QMimeData;
    data->setData(bookmarksMimeType(), QByteArray());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

} // namespace lintora
