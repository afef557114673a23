#pragma once

#include "app/Settings.h"
#include "check/BookmarkCheck.h"
#include "check/HttpClient.h"
#include "platform/DateTime.h"
#include "store/BookmarkFile.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace lintora {

// The pace of the window's check run: the progress dialog ticks a second after its previous tick
// ended, and each ended worker holds the run for ten rounds of handling events and sleeping. Only
// tests that are not about the pace run it faster.
struct CheckPacing
{
    std::chrono::milliseconds tick{1000};
    std::chrono::milliseconds pauseRound{100};
};

// Checks one bookmark: fetches its URL on a thread of its own and, when the check run destroys it,
// stores the check date, the status and (for a readable page) the response time in the shortcut
// file. Created, cancelled and destroyed on the user-interface thread; the run destroys it only
// after isRunning() has turned false.
class TCheckURL
{
public:
    // Reads the proxy settings once, opens the shortcut file's record and starts the check.
    // timeoutMs limits every single wait of the request; caFile adds certificates to trust for https.
    TCheckURL(const QString& path, const AppSettings& settings, int timeoutMs = CheckTimeOutMs,
              const QString& caFile = QString());
    // Writes the results unless cancelled, holds the user-interface thread for about a second while
    // handling its events, then releases everything. A write that the file system refuses stops the
    // writes there and goes to OnWriteError; it never leaves the destructor.
    ~TCheckURL();
    TCheckURL(const TCheckURL&) = delete;
    TCheckURL& operator=(const TCheckURL&) = delete;

    // Nothing will be written for this check, whatever its outcome; a request still running ends soon.
    void Cancel();

    // The pause of the destructor: ten rounds of pacing.pauseRound.
    void setPacing(const CheckPacing& pacing) { PauseRound = pacing.pauseRound; }

    // False once the check has ended; everything below may be read from then on.
    bool isRunning() const { return Running.load(std::memory_order_acquire); }
    CheckStatus status() const { return Status; }
    TDateTime startTime() const { return StartTime; }
    TDateTime endTime() const { return EndTime; }
    // From just before the request to the end of the answer, as the steady clock measured it, and
    // as stored (seconds, whole milliseconds).
    std::chrono::steady_clock::duration elapsed() const { return Outcome.elapsed; }
    double responseTime() const { return Outcome.responseTime(); }
    // Everything the check found out, for reports.
    const CheckOutcome& outcome() const { return Outcome; }
    QString path() const { return BMFile->FilePath(); }

    // Told the message of a write that the file system refused ("<path> に書き込めません").
    std::function<void(const QString& message)> OnWriteError;

private:
    void Execute();
    void writeResults();

    std::unique_ptr<HttpClient> Http;
    std::unique_ptr<TBMFile> BMFile;
    TDateTime StartTime = NullDateTime;
    TDateTime EndTime = NullDateTime;
    CheckStatus Status = 0;
    bool Cancelled = false;
    // The hand-over: the worker's thread writes the members above before clearing it (release), the
    // user-interface thread reads them only after seeing it false (acquire).
    std::atomic<bool> Running{true};

    std::chrono::milliseconds PauseRound = CheckPacing().pauseRound;
    CheckOutcome Outcome; // written by the worker's thread before Running clears
    std::thread Thread;   // last: started when everything else is in place
};

} // namespace lintora
