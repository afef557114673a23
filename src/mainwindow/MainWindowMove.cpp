// Moving bookmarks and folders by dragging them onto a folder of the tree.

#include "app/ErrorHandler.h"
#include "app/MessageBox.h"
#include "mainwindow/BookmarkListView.h"
#include "mainwindow/FolderTreeWidget.h"
#include "mainwindow/LinkTransfer.h"
#include "mainwindow/MainWindow.h"
#include "platform/FileName.h"
#include "platform/RenameNoReplace.h"
#include "store/FolderScan.h"

#include <QMimeData>
#include <QPointer>
#include <QTreeView>
#include <QTreeWidget>
#include <memory>

namespace lintora {

namespace {

const QString CannotMoveTail = QStringLiteral(" は 移動できません");

QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Another program's data, kept for a drop handled after the drag has ended.
std::shared_ptr<QMimeData> copyOfMimeData(const QMimeData* data)
{
    auto copy = std::make_shared<QMimeData>();
    if (data) {
        for (const QString& format : data->formats())
            copy->setData(format, data->data(format));
    }
    return copy;
}

QString withoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

} // namespace

void TForm1::CreateDragAndDrop()
{
    auto* tree = static_cast<FolderTreeWidget*>(TreeView1);
    tree->setDropHandlers(
        [this](QObject* source, const QMimeData* data) {
            return TreeView1DragOver(source) || (source == nullptr && mayCarryLinks(data));
        },
        [this](QObject* source, const QPoint& point, const QMimeData* data) {
            // The drop is handled once the drag has ended: its messages are modal, and a modal box
            // inside the drag would find the mouse still held by it. Another program's data goes
            // with the drag, so a copy of it is kept.
            if (source == nullptr) {
                std::shared_ptr<QMimeData> copy = copyOfMimeData(data);
                QMetaObject::invokeMethod(
                    this, [this, copy, point] { TreeView1ExternalDrop(point, copy.get()); },
                    Qt::QueuedConnection);
                return;
            }
            QPointer<QObject> from(source);
            QMetaObject::invokeMethod(
                this,
                [this, from, point] {
                    if (from)
                        TreeView1DragDrop(from, point);
                },
                Qt::QueuedConnection);
        });
}

bool TForm1::TreeView1DragOver(QObject* source) const
{
    return source != nullptr && (source == ListView1 || source == TreeView1);
}

bool TForm1::MoveTarget(QTreeWidgetItem* node, QString& target)
{
    if (node == TopNode(ShowAllNode) || node == TopNode(FindNode)) {
        messages().inform(QStringLiteral("移動できません"));
        return false;
    }
    target = node == TopNode(FavoritesNode) ? Settings.FavoritesFolder : NodePath(node);
    return true;
}

void TForm1::MoveBookmarksInto(const QString& target, const QStringList& paths)
{
    // Every bookmark is tried, one failure does not stop the others.
    for (const QString& from : paths) {
        const QString name = fileNameOf(from);
        if (!renameNoReplace(from, joinPath(target, name), Settings.FavoritesFolder))
            messages().inform(withoutExtension(displayFileName(name)) + CannotMoveTail);
    }
    QStringList L;
    CollectShortcuts(L);
    FillList(L);
}

void TForm1::MoveFolderOnto(QTreeWidgetItem* node, const QString& path, const QString& label, bool isTopNode)
{
    QString target;
    if (!MoveTarget(node, target))
        return;
    if (isTopNode || NodePath(node) == path) {
        messages().inform(label + CannotMoveTail);
        return;
    }
    if (renameNoReplace(path, joinPath(target, fileNameOf(path)), Settings.FavoritesFolder))
        BuildFolderTree();
    else
        messages().inform(label + CannotMoveTail);
}

void TForm1::TreeView1DragDrop(QObject* source, const QPoint& point)
{
    runCommand([&] {
        QTreeWidgetItem* node = TreeView1->itemAt(point);
        if (!node)
            return;
        // "全て表示" and "検索" refuse whatever comes, before the source is looked at.
        QString target;
        if (!MoveTarget(node, target))
            return;
        if (source == ListView1) {
            MoveBookmarksInto(target, SelectedPaths());
        } else if (source == TreeView1) {
            const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
            if (selected.isEmpty())
                return;
            QTreeWidgetItem* dragged = selected.first();
            MoveFolderOnto(node, NodePath(dragged), dragged->text(0), !dragged->parent() || dragged == node);
        }
    });
}

} // namespace lintora
