/*
 * Checks bookmarks on several threads and hands each result back to the thread that called run.
 * Jobs wait in a HostLimitedQueue that caps the checks per host, and each worker thread has its
 * own HttpClient. Results are handed over through Shared under its mutex, and an eventfd wakes the
 * caller, which also watches an optional signalfd. The caller passes each result to onFinished and
 * calls onTick on every pass. interrupt closes the queue and cancels the clients, and the results
 * of checks it reached are dropped.
 */
#include "cli/ParallelCheckRun.h"

#include "check/HttpClient.h"
#include "cli/HostLimitedQueue.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

namespace lintora {

// threadsLeft counts the worker loops still running; the run ends once it is zero and finished has
// been drained.
struct ParallelCheckRun::Shared
{
    std::unique_ptr<HostLimitedQueue> queue;
    std::mutex mutex;
    std::vector<Finished> finished; // handed from the check threads to the run's thread
    int threadsLeft = 0;
};

ParallelCheckRun::ParallelCheckRun(Options options) : m_options(std::move(options)), m_shared(std::make_unique<Shared>())
{
    // Non-blocking, so the read in run never waits; several wakes add up in the counter and one
    // read clears them all.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

ParallelCheckRun::~ParallelCheckRun()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void ParallelCheckRun::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void ParallelCheckRun::interrupt()
{
    // The flag first: a check that ends because of the cancel below must find it set.
    m_interrupted.store(true);
    {
        // Under the mutex, since run builds the queue and m_clients under it.
        const std::lock_guard lock(m_shared->mutex);
        if (m_shared->queue)
            m_shared->queue->close();
        for (const auto& client : m_clients)
            client->Cancel();
    }
    wake();
}

void ParallelCheckRun::run(const QStringList& paths, const std::vector<Job>& jobs, int hostCount,
                           const std::function<void(Finished&)>& onFinished, const std::function<void()>& onTick,
                           int tickMs, int signalFd)
{
    Shared& shared = *m_shared;
    // At least one thread and at most one per job: jobs 8 with 3 jobs gives 3 threads, and no jobs
    // gives none, so the first pass of the loop below ends the run.
    const int threadCount = int(std::min<std::size_t>(std::size_t(std::max(1, m_options.jobs)), jobs.size()));
    {
        const std::lock_guard lock(shared.mutex);
        shared.queue = std::make_unique<HostLimitedQueue>(hostCount, std::max(1, m_options.perHost));
        for (const Job& job : jobs)
            shared.queue->add(job.path, job.host);
        for (int i = 0; i < threadCount; ++i) {
            m_clients.push_back(std::make_unique<HttpClient>());
            configureCheckClient(*m_clients.back(), m_options.connection);
        }
        shared.threadsLeft = threadCount;
    }
    // An interrupt that came before the queue existed had nothing to close; the queue is closed
    // here instead.
    if (m_interrupted.load())
        shared.queue->close();

    const auto checkLoop = [this, &paths, &shared](HttpClient& http) {
        while (const std::optional<HostLimitedQueue::Job> job = shared.queue->take()) {
            TBMFile record(paths[job->item]);
            Finished result{job->item, checkBookmark(http, record), QString()};
            // A check that the interrupt reached, cancelled or not, writes nothing and is not reported.
            bool keep = !m_interrupted.load();
            if (keep && m_options.writeResults) {
                try {
                    writeCheckResult(record, result.outcome);
                } catch (const WriteError& e) {
                    result.writeFailure = e.message();
                } catch (const std::exception& e) {
                    result.writeFailure = record.FilePath() + QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
                }
            }
            // The host's slot is given back only after the result is written, so the per-host
            // limit also covers writing.
            shared.queue->finished(job->host);
            if (keep) {
                const std::lock_guard lock(shared.mutex);
                shared.finished.push_back(std::move(result));
            }
            wake();
        }
        {
            const std::lock_guard lock(shared.mutex);
            // Decremented after the thread's last push, so a zero seen under the mutex means every
            // result is already in finished.
            --shared.threadsLeft;
        }
        wake();
    };

    std::vector<std::thread> threads;
    threads.reserve(std::size_t(threadCount));
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back(checkLoop, std::ref(*m_clients[std::size_t(i)]));

    std::vector<Finished> batch;
    for (;;) {
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {signalFd, POLLIN, 0}};
        const int ready = ::poll(fds, signalFd >= 0 ? 2 : 1, tickMs);
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
        }
        // Reading the signal takes it off the descriptor, so poll does not report it again on the
        // next pass.
        if (ready > 0 && signalFd >= 0 && (fds[1].revents & POLLIN)) {
            signalfd_siginfo info{};
            [[maybe_unused]] const ssize_t n = ::read(signalFd, &info, sizeof info);
            interrupt();
        }
        bool ended = false;
        {
            const std::lock_guard lock(shared.mutex);
            // Swapped out under the lock and handed on after it is released, so onFinished and
            // onTick never hold up the workers.
            batch.swap(shared.finished);
            ended = shared.threadsLeft == 0;
        }
        for (Finished& f : batch)
            onFinished(f);
        batch.clear();
        if (onTick)
            onTick();
        if (ended)
            break;
    }
    for (std::thread& t : threads)
        t.join();
}

} // namespace lintora
