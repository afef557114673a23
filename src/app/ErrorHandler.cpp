/*
 * Turns an exception that escaped a command into the error box's text: it is rethrown to read its
 * message by type, given a full stop, and shown by the message service.
 */
#include "app/ErrorHandler.h"

#include "app/MessageBox.h"
#include "platform/SafeWrite.h"

#include <stdexcept>

namespace lintora {

QString errorBoxText(const QString& message)
{
    // E.g. "abc" becomes "abc.", while a text ending in "." or "!" (which sorts before ".") stays
    // as it is; an empty message stays empty.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString messageOfCurrentException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const WriteError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("不明なエラーが発生しました");
    }
}

void reportUnhandledError(std::exception_ptr error)
{
    messages().showError(errorBoxText(messageOfCurrentException(error)));
}

} // namespace lintora
