#pragma once

#include "app/Settings.h"
#include "check/HttpClient.h"
#include "platform/DateTime.h"
#include "store/BookmarkFile.h"

#include <QString>
#include <chrono>

namespace lintora {

// How a check reaches the web: through the proxy when proxyHost is not empty, each single wait
// limited to timeoutMs, and with caFile's certificates trusted for https besides the system's.
struct CheckConnection
{
    QString proxyHost;
    int proxyPort = 0;
    int timeoutMs = CheckTimeOutMs;
    QString caFile;
};

// The route that the settings give: the proxy only when UseProxy is on, whatever host and port
// hold otherwise (an empty host with UseProxy on connects directly).
CheckConnection connectionFromSettings(const AppSettings& settings, int timeoutMs = CheckTimeOutMs,
                                       const QString& caFile = QString());

// Sets a client up for checks over the connection.
void configureCheckClient(HttpClient& http, const CheckConnection& connection);

// Response time in seconds from an elapsed time given as a fraction of a day: rounded to whole
// milliseconds, a whole day or more dropped, then hours, minutes, seconds and milliseconds added up.
double responseTimeSeconds(double elapsedDays);
// The same from an elapsed time of the steady clock.
double responseTimeSeconds(std::chrono::steady_clock::duration elapsed);

// What one bookmark's check found out.
struct CheckOutcome
{
    CheckStatus status = CheckStatusCode::NotChecked;
    QString url;                        // as read from the shortcut file
    bool requested = false;             // false when there was no URL to fetch
    TDateTime startTime = NullDateTime; // just before the request
    TDateTime endTime = NullDateTime;   // when a readable answer had arrived in full
    // From just before the request to the end of the readable answer, or to the end of the
    // exchange for any other outcome, as the steady clock measured it.
    std::chrono::steady_clock::duration elapsed{};
    int httpStatusCode = -1; // of the final answer; -1 when no answer came
    QString finalUrl;        // the last URL requested, after the redirects
    QString errorText;       // why the exchange could not be completed, or why a page cannot be
                             // read by a plain request ("challenge", "needs login")

    // The response time as it is stored for a readable page: seconds, whole milliseconds.
    double responseTime() const { return responseTimeSeconds(elapsed); }
};

// Checks one bookmark on the calling thread: reads its URL from the record and fetches it with the
// client, whose events decide the status. No URL gives "処理不可" without any request; an exchange
// that cannot be completed (no host, no connection, a time-out, a cancel, a URL that cannot be
// fetched) gives "接続不可"; a final answer of 400 or more "読込不可"; any other "読込可能".
CheckOutcome checkBookmark(HttpClient& http, const TBMFile& record);

// Stores a check's outcome in the shortcut file: DATE (the moment of writing), STATUS and, for a
// readable page only, RESPONS, all in one write. A file that has gone is not created again. A write
// that the file system refuses throws WriteError and leaves the file as it was.
void writeCheckResult(TBMFile& record, const CheckOutcome& outcome);

} // namespace lintora
