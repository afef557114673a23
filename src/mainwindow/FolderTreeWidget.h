#pragma once

#include <QPersistentModelIndex>
#include <QTreeWidget>
#include <functional>

class QMimeData;

namespace lintora {

// The folder tree: its nodes can be dragged, and it is the one drop target of the window. What a
// drag may do is the main window's decision; the tree only asks and hands the drop over.
class FolderTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    // Whether a drag coming from source (nullptr: another program) with data may be dropped here.
    using DragOverHandler = std::function<bool(QObject* source, const QMimeData* data)>;
    // A drop from source at point, in the coordinates of the tree's viewport. data lives only as
    // long as the call.
    using DropHandler = std::function<void(QObject* source, const QPoint& point, const QMimeData* data)>;
    // The context menu at point of the viewport; byMouse is false for the keyboard's (Shift+F10,
    // the menu key), which opens it at the selected node.
    using ContextMenuHandler = std::function<void(const QPoint& point, bool byMouse)>;

    // A folder node shows its name as displayFileName gives it; when that differs from the real name
    // (bytes that are not UTF-8), the real one is kept in this role of column 0.
    static constexpr int FolderNameRole = Qt::UserRole;

    explicit FolderTreeWidget(QWidget* parent = nullptr);

    // A folder node for the folder of that real name, labelled with its shown form.
    static QTreeWidgetItem* newFolderNode(const QString& name);
    // The real name of a folder node's folder, whatever its label shows.
    static QString folderName(const QTreeWidgetItem* node);
    // Gives a node the real name its folder has after a rename, labelled with its shown form.
    static void setFolderName(QTreeWidgetItem* node, const QString& name);

    void setDropHandlers(DragOverHandler dragOver, DropHandler drop);
    void setContextMenuHandler(ContextMenuHandler handler) { m_contextMenu = std::move(handler); }

    // The MIME type of a drag that carries a folder node; the node is the tree's selected one.
    static QString folderMimeType();

    // Sideways, brings the node's label into view rather than the start of the whole column.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    // Never deselects the selected node: the tree keeps one once one was chosen.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    // The labels' column is as wide as the pane, or as the widest label when that is wider.
    int sizeHintForColumn(int column) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool acceptDrag(QDropEvent* event);
    void markDropTarget(const QModelIndex& index);
    void endDrag();

    DragOverHandler m_dragOver;
    DropHandler m_drop;
    ContextMenuHandler m_contextMenu;
    QPersistentModelIndex m_dropTarget;
};

} // namespace lintora
