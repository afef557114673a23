#include "check/ParallelCheckRun.h"

#include "check/HostLimitedQueue.h"
#include "check/HttpClient.h"
#include "platform/SafeWrite.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

namespace lintora {

namespace {

// Writing a result costs a rewrite of the file; done on the check's own thread it would keep a
// check slot from the network that long. Results therefore go to a few writer threads through a
// short queue, which holds the checks back only when the writers fall behind.
constexpr int MostWriters = 4;
constexpr std::size_t WritesWaitingPerJob = 4;

struct PendingWrite
{
    ParallelCheckRun::Finished result;
    std::unique_ptr<TBMFile> record; // opened for the check, so the write follows the same record
};

} // namespace

struct ParallelCheckRun::Shared
{
    std::unique_ptr<HostLimitedQueue> queue;
    std::mutex mutex;
    std::vector<Finished> finished; // handed from the check and writer threads to the run's thread
    int threadsLeft = 0;

    std::mutex writeMutex;
    std::condition_variable writeReady;
    std::condition_variable writeSpace;
    std::deque<PendingWrite> writes;
    std::size_t mostWrites = 0;
    int checkersLeft = 0; // the writers end once no checker is left and the queue is empty
};

ParallelCheckRun::ParallelCheckRun(Options options)
    : m_options(std::move(options)), m_shared(std::make_unique<Shared>())
{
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
        const std::lock_guard lock(m_shared->mutex);
        if (m_shared->queue)
            m_shared->queue->close();
        for (const auto& client : m_clients)
            client->Cancel();
    }
    wake();
}

void ParallelCheckRun::run(const QStringList& paths, const std::vector<Job>& jobs, int hostCount,
                           const std::function<void(Finished&)>& onFinished,
                           const std::function<void()>& onTick, int tickMs, int signalFd)
{
    Shared& shared = *m_shared;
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
    }
    if (m_interrupted.load())
        shared.queue->close();

    // Results wait for the run's next tick: waking its thread for each of hundreds of checks a
    // second would only take turns from the checks.
    const auto deliver = [&shared](Finished&& result) {
        const std::lock_guard lock(shared.mutex);
        shared.finished.push_back(std::move(result));
    };
    const auto leave = [this, &shared] {
        {
            const std::lock_guard lock(shared.mutex);
            --shared.threadsLeft;
        }
        wake();
    };

    const auto checkLoop = [this, &paths, &shared, &deliver, &leave](HttpClient& http) {
        while (const std::optional<HostLimitedQueue::Job> job = shared.queue->take()) {
            auto record = std::make_unique<TBMFile>(paths[job->item], m_options.favoritesFolder);
            Finished result{job->item, checkBookmark(http, *record), QString()};
            // The host is free again once its answer is in; the write is no traffic.
            shared.queue->finished(job->host);
            // A check that the interrupt reached, cancelled or not, writes nothing and is not reported.
            if (m_interrupted.load())
                continue;
            if (!m_options.writeResults) {
                deliver(std::move(result));
                continue;
            }
            std::unique_lock lock(shared.writeMutex);
            shared.writeSpace.wait(lock, [&] { return shared.writes.size() < shared.mostWrites; });
            shared.writes.push_back({std::move(result), std::move(record)});
            shared.writeReady.notify_one();
        }
        {
            const std::lock_guard lock(shared.writeMutex);
            if (--shared.checkersLeft == 0)
                shared.writeReady.notify_all();
        }
        leave();
    };

    // A result that has reached the writers is written and reported, interrupt or not: its check
    // had ended before.
    const auto writeLoop = [&shared, &deliver, &leave] {
        for (;;) {
            PendingWrite write;
            {
                std::unique_lock lock(shared.writeMutex);
                shared.writeReady.wait(lock,
                                       [&] { return !shared.writes.empty() || shared.checkersLeft == 0; });
                if (shared.writes.empty())
                    break;
                write = std::move(shared.writes.front());
                shared.writes.pop_front();
                shared.writeSpace.notify_one();
            }
            try {
                writeCheckResult(*write.record, write.result.outcome);
            } catch (const WriteError& e) {
                write.result.writeFailure = e.message();
            } catch (const std::exception& e) {
                write.result.writeFailure =
                    write.record->FilePath() + QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
            }
            write.record.reset();
            deliver(std::move(write.result));
        }
        leave();
    };

    const int writerCount = m_options.writeResults ? std::min(threadCount, MostWriters) : 0;
    {
        const std::lock_guard lock(shared.mutex);
        shared.threadsLeft = threadCount + writerCount;
    }
    shared.checkersLeft = threadCount;
    shared.mostWrites = WritesWaitingPerJob * std::size_t(std::max(1, threadCount));
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(threadCount + writerCount));
    for (int i = 0; i < writerCount; ++i)
        threads.emplace_back(writeLoop);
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
        if (ready > 0 && signalFd >= 0 && (fds[1].revents & POLLIN)) {
            signalfd_siginfo info{};
            [[maybe_unused]] const ssize_t n = ::read(signalFd, &info, sizeof info);
            interrupt();
        }
        bool ended = false;
        {
            const std::lock_guard lock(shared.mutex);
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
