#include "mainwindow/ControlPresentation.h"

#include "app/ReadableColours.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTreeView>
#include <QTreeWidget>

namespace lintora {

namespace {

class BranchLineStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_IndicatorBranch || !option) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // The lined style draws lines and box outlines in the palette's dark shade, which a dark
        // theme makes as dark as the background; the plus and minus take the painter's pen.
        QStyleOption readable(*option);
        const QColor background = option->palette.color(QPalette::Base);
        const QColor text = option->palette.color(QPalette::Text);
        readable.palette.setColor(QPalette::Dark, readableColour(option->palette.color(QPalette::Dark),
                                                                 background, text, LineContrast));
        painter->save();
        painter->setPen(text);
        QProxyStyle::drawPrimitive(element, &readable, painter, widget);
        painter->restore();
    }
};

class NarrowCellStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // An item's text keeps this metric plus one pixel off each side of its cell.
        if (metric == PM_FocusFrameHMargin)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// A style of its own to put under a proxy: the proxy owns its base, which must not be the
// application's style.
QStyle* ownCopy(QStyle* style)
{
    if (style && style != QApplication::style())
        return style;
    return QStyleFactory::create(QApplication::style()->name());
}

} // namespace

QStyle* branchLinesReadable(QStyle* lined)
{
    return new BranchLineStyle(ownCopy(lined));
}

QStyle* narrowCellMargins(QStyle* base)
{
    return new NarrowCellStyle(ownCopy(base));
}

void presentMainWindowControls(QTreeWidget* folderTree, QTreeView* bookmarkList, QLabel* selectionCount)
{
    folderTree->setAccessibleName(QStringLiteral("フォルダ"));
    folderTree->setAccessibleDescription(QStringLiteral(
        "全て表示、検索、お気に入りとその下のフォルダ。選んだもののブックマークを一覧に出します"));
    // Qt shows screen readers the header even while it is hidden: it names the column, not "1".
    folderTree->setHeaderLabel(folderTree->accessibleName());
    QStyle* lined = branchLinesReadable(folderTree->style());
    lined->setParent(folderTree);
    folderTree->setStyle(lined);

    bookmarkList->setAccessibleName(QStringLiteral("ブックマーク"));
    bookmarkList->setAccessibleDescription(QStringLiteral(
        "選んだフォルダのブックマーク: タイトル、ＵＲＬ、コメント、確認、レスポンス、確認日時、"
        "ショートカットファイル"));
    QStyle* cells = narrowCellMargins(bookmarkList->style());
    cells->setParent(bookmarkList);
    bookmarkList->setStyle(cells);

    selectionCount->setAccessibleDescription(QStringLiteral("選んだ行の数 / 行の数"));
}

} // namespace lintora
