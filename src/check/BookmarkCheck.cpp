/*
 * Checks one bookmark's address with an HttpClient, turns the client's events into a status, a
 * timing and an error text, and stores that result in the shortcut file. connectionFromSettings
 * and configureCheckClient prepare the client first. checkBookmark sets the client's event
 * handlers, makes the request on the calling thread and clears the handlers before it returns.
 * writeCheckResult then writes what the check found.
 */
#include "check/BookmarkCheck.h"

#include <cmath>
#include <exception>

namespace lintora {

namespace {

constexpr long long MillisecondsPerDay = 86400000;

} // namespace

double responseTimeSeconds(double elapsedDays)
{
    // The time is rounded to whole milliseconds and wraps at a day: 1.5 days gives 129600000 %
    // 86400000 = 43200000 ms, which is 12 hours or 43200 seconds.
    long long ms = std::llround(elapsedDays * double(MillisecondsPerDay)) % MillisecondsPerDay;
    // A negative elapsed time leaves a negative remainder in C++, and adding one day brings it
    // into 0..86399999.
    if (ms < 0)
        ms += MillisecondsPerDay;
    const long long hours = ms / 3600000;
    const long long minutes = ms / 60000 % 60;
    const long long seconds = ms / 1000 % 60;
    const long long milliseconds = ms % 1000;
    return double(hours * 3600 + minutes * 60 + seconds) + double(milliseconds) / 1000.0;
}

double responseTimeSeconds(std::chrono::steady_clock::duration elapsed)
{
    using Days = std::chrono::duration<double, std::ratio<86400>>;
    // Converting to fractional days lets both overloads share the same rounding and wrap.
    return responseTimeSeconds(std::chrono::duration_cast<Days>(elapsed).count());
}

CheckConnection connectionFromSettings(const AppSettings& settings, int timeoutMs, const QString& caFile)
{
    CheckConnection connection;
    if (settings.UseProxy) {
        connection.proxyHost = settings.ProxyHost;
        connection.proxyPort = settings.ProxyPort;
    }
    connection.timeoutMs = timeoutMs;
    connection.caFile = caFile;
    return connection;
}

void configureCheckClient(HttpClient& http, const CheckConnection& connection)
{
    http.Proxy = connection.proxyHost;
    // Without a proxy host the port is set to 0, so a port alone has no effect.
    http.ProxyPort = connection.proxyHost.isEmpty() ? 0 : connection.proxyPort;
    http.TimeOut = connection.timeoutMs;
    http.CaFile = connection.caFile;
}

CheckOutcome checkBookmark(HttpClient& http, const TBMFile& record)
{
    using SteadyClock = std::chrono::steady_clock;
    CheckOutcome outcome;
    SteadyClock::time_point startTick;
    SteadyClock::time_point endTick;
    // This is set only by OnSuccess; without it, elapsed runs until the exchange has returned.
    bool answered = false;

    http.OnConnect = [] {};
    http.OnDisconnect = [] {};
    http.OnConnectionFailed = [&] { outcome.status = CheckStatusCode::CannotConnect; };
    http.OnFailure = [&](const QString&) { outcome.status = CheckStatusCode::Unreadable; };
    http.OnInvalidHost = [&](bool&) { outcome.status = CheckStatusCode::CannotConnect; };
    http.OnSuccess = [&](const QString&) {
        endTick = SteadyClock::now();
        answered = true;
        outcome.endTime = Clock::now();
        outcome.status = CheckStatusCode::Readable;
    };

    try {
        outcome.url = record.GetURL();
        if (outcome.url.isEmpty()) {
            outcome.status = CheckStatusCode::Unprocessable;
        } else {
            outcome.requested = true;
            startTick = SteadyClock::now();
            outcome.startTime = Clock::now();
            // Get blocks while the handlers above run and write into outcome through their
            // captured references.
            http.Get(outcome.url);
        }
    } catch (const std::exception& e) {
        outcome.status = CheckStatusCode::CannotConnect;
        outcome.errorText = QString::fromLocal8Bit(e.what());
    } catch (...) {
        outcome.status = CheckStatusCode::CannotConnect;
        outcome.errorText = QStringLiteral("unknown error");
    }
    // The events refer to this call's outcome: none of them may outlive it.
    http.OnConnect = nullptr;
    http.OnDisconnect = nullptr;
    http.OnConnectionFailed = nullptr;
    http.OnFailure = nullptr;
    http.OnInvalidHost = nullptr;
    http.OnSuccess = nullptr;

    // Without a request, elapsed, httpStatusCode and finalUrl keep their defaults.
    if (outcome.requested) {
        outcome.elapsed = (answered ? endTick : SteadyClock::now()) - startTick;
        outcome.httpStatusCode = http.LastStatusCode();
        // A page that no plain request can see says why, for the command line's report.
        if (outcome.status == CheckStatusCode::Unreadable && outcome.errorText.isEmpty()) {
            // A hint is taken only when no exception text was set already.
            if (http.LastHint() == AnswerHint::Challenge)
                outcome.errorText = QStringLiteral("challenge");
            else if (http.LastHint() == AnswerHint::NeedsLogin)
                outcome.errorText = QStringLiteral("needs login");
        }
        // The last requested URL is the one reached after any redirects.
        if (!http.RequestedUrls().isEmpty())
            outcome.finalUrl = http.RequestedUrls().last();
    }
    return outcome;
}

void writeCheckResult(TBMFile& record, const CheckOutcome& outcome)
{
    std::optional<double> response;
    if (outcome.status == CheckStatusCode::Readable)
        response = outcome.responseTime();
    // The stored date is the moment of writing, not the start or end of the check.
    record.SetCheckResult(Clock::now(), outcome.status, response);
}

} // namespace lintora
