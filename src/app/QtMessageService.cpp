#include "app/QtMessageService.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

namespace lintora {

namespace {

// The window a box belongs to: the dialog open at the moment, else the main window. The active
// window is no guide: right after a dialog closes the window system may not have given the focus
// back yet, and a box without an owner opens in the middle of the screen, behind the main window.
QWidget* ownerWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window) && window->isVisible())
            return window;
    }
    return QApplication::activeWindow();
}

QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, QStringLiteral("LintoraDesk"), text, buttons, ownerWindow());
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void QtMessageService::inform(const QString& text)
{
    showBox(QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok);
}

MessageService::Answer QtMessageService::ask(const QString& text)
{
    const auto button =
        showBox(QMessageBox::NoIcon, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // Any answer but No goes ahead (closing the box with Esc counts as No here, as the user meant).
    return button == QMessageBox::No ? Answer::No : Answer::Yes;
}

void QtMessageService::showError(const QString& text)
{
    showBox(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace lintora
