#pragma once

#include <QString>
#include <stdexcept>

namespace lintora {

// A bookmark file that cannot be imported or exported at all: unreadable, no bookmark file, a
// folder that is not there. Raised before anything is created or written.
class BookmarkExchangeError : public std::runtime_error
{
public:
    explicit BookmarkExchangeError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace lintora
