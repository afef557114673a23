#include "check/UrlCheckWorker.h"

#include "platform/SafeWrite.h"

#include <QCoreApplication>

namespace lintora {

TCheckURL::TCheckURL(const QString& path, const AppSettings& settings, int timeoutMs, const QString& caFile)
{
    Http = std::make_unique<HttpClient>();
    configureCheckClient(*Http, connectionFromSettings(settings, timeoutMs, caFile));
    BMFile = std::make_unique<TBMFile>(path, settings.FavoritesFolder);
    Status = CheckStatusCode::NotChecked;
    Thread = std::thread([this] { Execute(); });
}

void TCheckURL::Execute()
{
    // The same check as the command line's; only the pacing and the hand-over are the window's.
    Outcome = checkBookmark(*Http, *BMFile);
    StartTime = Outcome.startTime;
    EndTime = Outcome.endTime;
    Status = Outcome.status;
    Running.store(false, std::memory_order_release);
}

void TCheckURL::Cancel()
{
    Cancelled = true;
    Http->Cancel();
}

void TCheckURL::writeResults()
{
    QString failure;
    try {
        writeCheckResult(*BMFile, Outcome);
        return;
    } catch (const WriteError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = writeErrorText(BMFile->FilePath());
    }
    if (OnWriteError) {
        try {
            OnWriteError(failure);
        } catch (...) {
        }
    }
}

TCheckURL::~TCheckURL()
{
    // Only a check run that is itself going away destroys a worker that has not ended: such a check
    // has no result worth keeping.
    if (isRunning()) {
        Cancel();
        Thread.join();
    }
    if (!Cancelled)
        writeResults();
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(PauseRound);
    }
    if (Thread.joinable())
        Thread.join();
    BMFile.reset();
    Http.reset();
}

} // namespace lintora
