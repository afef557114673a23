/*
 * The application object: Qt's Japanese texts are installed once the QApplication exists, and
 * every event is delivered through notify.
 */
#include "app/LintoraApplication.h"

#include "app/ErrorHandler.h"
#include "app/QtTranslation.h"

namespace lintora {

LintoraApplication::LintoraApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    installQtJapaneseTexts();
}

bool LintoraApplication::notify(QObject* receiver, QEvent* event)
{
    // An exception out of any event handler is shown in the error box and the program goes on.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportUnhandledError(std::current_exception());
        return false;
    }
}

} // namespace lintora
