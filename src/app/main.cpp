// LintoraDesk: the program entry.
#include "app/ErrorHandler.h"
#include "app/LintoraApplication.h"
#include "app/ProgramInfo.h"
#include "app/ProgramOptions.h"
#include "app/QtMessageService.h"
#include "app/TerminationSignals.h"
#include "app/UrlOpener.h"
#include "mainwindow/MainWindow.h"
#include "platform/AddressOpener.h"

#include <QFont>
#include <QTextStream>
#include <memory>

int main(int argc, char** argv)
{
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        QTextStream out(stdout);
        QTextStream err(stderr);
        if (const auto exitCode = lintora::handleProgramOptions(arguments, out, err))
            return *exitCode;
    }

    lintora::LintoraApplication app(argc, argv);
    // The name also names the settings folder (~/.config/LintoraDesk); the desktop file name lets a
    // Wayland compositor match the window to its menu entry.
    QApplication::setApplicationName(QStringLiteral("LintoraDesk"));
    QApplication::setApplicationVersion(QLatin1String(lintora::programVersion));
    QGuiApplication::setDesktopFileName(QLatin1String(lintora::applicationId));
    lintora::closeWindowsOnTerminationSignals();
    // IPA P Gothic stands in for "ＭＳ Ｐゴシック" 9pt, the font every window was laid out for.
    QApplication::setFont(QFont(QStringLiteral("IPAPGothic"), 9));

    lintora::QtMessageService messageBoxes;
    lintora::MessageService::setDefault(&messageBoxes);
    // A bookmark opened from the window goes to the desktop's browser.
    lintora::installAddressOpener(&lintora::openInBrowser);

    int result = 0;
    try {
        auto form1 = std::make_unique<lintora::TForm1>();
        QApplication::setWindowIcon(form1->windowIcon());
        form1->CreateDialogs();
        form1->show();
        if (!lintora::terminationRequested())
            result = QApplication::exec();
        // Destroying the main window writes the settings file; a refused write is shown before the
        // program ends.
        form1.reset();
    } catch (...) {
        lintora::reportUnhandledError(std::current_exception());
        result = 1;
    }
    lintora::installAddressOpener({});
    lintora::MessageService::setDefault(nullptr);
    return result;
}
