/*
 * Keeps which message service instance() hands out: the installed one when set, else the default,
 * which falls back to a stderr service.
 */
#include "app/MessageBox.h"

#include <cstdio>

namespace lintora {

namespace {

// Used only before the application has installed its message boxes: says the text on stderr.
class StderrMessageService : public MessageService
{
public:
    void inform(const QString& text) override { say(text); }
    Answer ask(const QString& text) override
    {
        say(text);
        // With no one to ask on stderr, every question goes ahead.
        return Answer::Yes;
    }
    void showError(const QString& text) override { say(text); }

private:
    static void say(const QString& text) { std::fprintf(stderr, "LintoraDesk: %s\n", qPrintable(text)); }
};

StderrMessageService stderrService;
MessageService* defaultService = &stderrService;
MessageService* installedService = nullptr;

} // namespace

MessageService& MessageService::instance()
{
    return installedService ? *installedService : *defaultService;
}

void MessageService::setInstance(MessageService* service)
{
    installedService = service;
}

void MessageService::setDefault(MessageService* service)
{
    // Null restores the stderr service, so defaultService is never null and instance() always has
    // a service to return.
    defaultService = service ? service : &stderrService;
}

} // namespace lintora
