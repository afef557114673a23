// Exchanging bookmarks with the browsers: the import and export of bookmark HTML files, and the
// import straight from a browser found on this machine.

#include "app/ErrorHandler.h"
#include "app/MessageBox.h"
#include "exchange/BookmarkExport.h"
#include "exchange/BookmarkImport.h"
#include "exchange/BrowserBookmarks.h"
#include "mainwindow/ExchangeProgressDialog.h"
#include "mainwindow/MainWindow.h"
#include "platform/SafeWrite.h"
#include "platform/UserFolders.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace lintora {

namespace {

const char16_t* const HtmlFilter = u"ブックマーク HTML ファイル (*.html *.htm);;すべてのファイル (*)";

enum class HtmlFileUse
{
    Import,
    Export
};

// Asks for the bookmark HTML file to import or to export to, starting in the folder where the last
// one was chosen (the home folder at first), and remembers the folder of the one chosen. Empty when
// the user cancels.
QString chooseHtmlFile(QWidget* parent, QString& lastDirectory, HtmlFileUse use)
{
    const bool import = use == HtmlFileUse::Import;
    QFileDialog dialog(
        parent,
        import ? QStringLiteral("ブックマークのインポート") : QStringLiteral("ブックマークのエクスポート"),
        lastDirectory.isEmpty() ? homeDirectory() : lastDirectory, QString::fromUtf16(HtmlFilter));
    if (import) {
        dialog.setObjectName(QStringLiteral("ImportFileDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setObjectName(QStringLiteral("ExportFileDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("html"));
        dialog.selectFile(QStringLiteral("bookmarks.html"));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString file = dialog.selectedFiles().first();
    lastDirectory = QFileInfo(file).path();
    return file;
}

const QString HtmlFileSource = QStringLiteral("ブックマーク HTML ファイル");

// Where to import from: a bookmark HTML file, or one of the browsers found on this machine. Without
// any browser there is nothing to ask. Empty profile and false when the user cancels.
bool chooseImportSource(QWidget* parent, std::optional<BrowserProfile>& profile)
{
    profile.reset();
    const std::vector<BrowserProfile> found = foundBrowserProfiles();
    if (found.empty())
        return true;
    QStringList items{HtmlFileSource};
    for (const BrowserProfile& p : found)
        items << browserTitle(p.browser);
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ImportSourceDialog"));
    dialog.setWindowTitle(QStringLiteral("ブックマークのインポート"));
    dialog.setLabelText(QStringLiteral("インポート元:"));
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const qsizetype chosen = items.indexOf(dialog.textValue());
    if (chosen > 0)
        profile = found[std::size_t(chosen - 1)];
    return true;
}

} // namespace

void TForm1::CreateExchangeItems(QMenu* file)
{
    file->addSeparator();
    Import1 = file->addAction(QStringLiteral("インポート(&I)..."));
    Import1->setObjectName(QStringLiteral("Import1"));
    connect(Import1, &QAction::triggered, this, &TForm1::Import1Click);
    Export1 = file->addAction(QStringLiteral("エクスポート(&X)..."));
    Export1->setObjectName(QStringLiteral("Export1"));
    connect(Export1, &QAction::triggered, this, &TForm1::Export1Click);
}

QString TForm1::ExchangeFolder() const
{
    // A folder node stands for its folder; a top node, or none, for the whole favorites folder.
    const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
    return NodePath(selected.isEmpty() ? TopNode(FavoritesNode) : selected.first());
}

void TForm1::ShowFolder(const QString& path)
{
    // "お気に入り" and the folders below it, in the tree's order.
    QTreeWidgetItem* node = TopNode(FavoritesNode);
    for (QTreeWidgetItemIterator it(TopNode(FavoritesNode)); *it; ++it) {
        if (NodePath(*it) == path) {
            node = *it;
            break;
        }
    }
    TreeView1->setCurrentItem(node);
}

void TForm1::Import1Click()
{
    runCommand([this] {
        const QString folder = ExchangeFolder();
        std::optional<BrowserProfile> profile;
        if (!chooseImportSource(this, profile))
            return;
        QString file;
        if (!profile) {
            file = chooseHtmlFile(this, m_exchangeDirectory, HtmlFileUse::Import);
            if (file.isEmpty())
                return;
        }

        ExchangeControl control;
        ImportSummary summary;
        try {
            ExchangeProgressDialog::run(this, QStringLiteral("ブックマークのインポート"),
                                        QStringLiteral("インポートしています"), control, [&] {
                                            summary = profile
                                                          ? importBrowserBookmarks(*profile, folder, &control)
                                                          : importBookmarkHtml(file, folder, &control);
                                        });
        } catch (const WriteError&) {
            // Stopped half-way: show what did get created before the error box.
            BuildFolderTree();
            ShowFolder(folder);
            throw;
        }
        BuildFolderTree();
        ShowFolder(folder);
        messages().inform(importSummaryText(summary));
    });
}

void TForm1::Export1Click()
{
    runCommand([this] {
        const QString folder = ExchangeFolder();
        const QString file = chooseHtmlFile(this, m_exchangeDirectory, HtmlFileUse::Export);
        if (file.isEmpty())
            return;

        ExchangeControl control;
        ExportSummary summary;
        ExchangeProgressDialog::run(this, QStringLiteral("ブックマークのエクスポート"),
                                    QStringLiteral("エクスポートしています"), control,
                                    [&] { summary = exportBookmarkHtml(folder, file, &control); });
        messages().inform(exportSummaryText(summary));
    });
}

} // namespace lintora
