#include "app/FixedDialog.h"

#include <QGroupBox>
#include <QWindow>

namespace lintora {

QFont dialogFont()
{
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(12);
    return font;
}

void useCaptionOnFrameLine(QGroupBox* group)
{
    group->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px;"
                                        " margin-top: 6px; }"
                                        "QGroupBox::title { subcontrol-origin: margin; left: 7px;"
                                        " padding: 0px 2px; }"));
}

Qt::WindowFlags fixedDialogFlags()
{
    // Every hint spelt out: with the customize hint, a window manager or a compositor's decorations
    // offer exactly the title, the system menu and the close box, never minimise or maximise.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

void keepOverMainWindow(QWidget* dialog)
{
    QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!owner || !owner->windowHandle())
        return;
    // Qt passes the parent on by itself only when it makes the native window; said here, it holds
    // for every showing, and a Wayland compositor places the dialog over the main window and keeps
    // it above it.
    if (!dialog->windowHandle())
        dialog->winId();
    if (QWindow* window = dialog->windowHandle())
        window->setTransientParent(owner->windowHandle());
}

FixedDialog::FixedDialog(QWidget* mainWindow, const QString& caption, QSize clientSize)
    : QDialog(mainWindow, fixedDialogFlags())
{
    setWindowTitle(caption);
    setFont(dialogFont());
    setFixedSize(clientSize);
    if (mainWindow)
        setWindowIcon(mainWindow->windowIcon());
}

void FixedDialog::setVisible(bool visible)
{
    // QDialog centres itself over its parent only while it has never been moved; forget earlier
    // moves so that every showing opens over the main window.
    if (visible && !isVisible())
        setAttribute(Qt::WA_Moved, false);
    if (visible)
        keepOverMainWindow(this);
    QDialog::setVisible(visible);
}

} // namespace lintora
