#include "check/UrlCheckWorker.h"

#include "platform/FileSystem.h"

#include <QCoreApplication>

namespace lintora {

TCheckURL::TCheckURL(const QString& path, const AppSettings& settings, int timeoutMs, const QString& caFile)
{
    Http = std::make_unique<HttpClient>();
    configureCheckClient(*Http, connectionFromSettings(settings, timeoutMs, caFile));
    BMFile = std::make_unique<TBMFile>(path, settings.FavoritesFolder);
    Status = CheckStatusCode::NotChecked;
    m_thread = std::thread([this] { Execute(); });
}

void TCheckURL::Execute()
{
    // The same check as the command line's; only the pacing and the hand-over are the window's.
    m_outcome = checkBookmark(*Http, *BMFile);
    StartTime = m_outcome.startTime;
    EndTime = m_outcome.endTime;
    Status = m_outcome.status;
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
        writeCheckResult(*BMFile, m_outcome);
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
        m_thread.join();
    }
    if (!Cancelled)
        writeResults();
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(m_pauseRound);
    }
    if (m_thread.joinable())
        m_thread.join();
    BMFile.reset();
    Http.reset();
}

} // namespace lintora
