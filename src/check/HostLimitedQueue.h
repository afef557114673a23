#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace lintora {

// The checks waiting to run, handed to the check threads in their order, except that no host ever
// has more than perHost checks running at once: a check whose host is busy waits and later ones
// for other hosts go ahead. Host 0 stands for "no host" (nothing to fetch) and has no limit.
class HostLimitedQueue
{
public:
    HostLimitedQueue(int hostCount, int perHost);

    // Before the run: appends a check (its index in the run) for a host below hostCount.
    void add(qsizetype item, int host);

    struct Job
    {
        qsizetype item;
        int host;
    };
    // Waits until a check may start and takes it; nothing when none is left or the queue is closed.
    std::optional<Job> take();
    // A check taken from the queue has ended: its host may take another.
    void finished(int host);
    // Drops every check not yet taken; take() gives nothing from now on.
    void close();

    qsizetype pending() const;

private:
    bool hostReady(int host) const;
    void markReady(int host);

    const int m_perHost;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::deque<qsizetype>> m_waiting; // per host, in order
    std::vector<int> m_running;                   // per host
    std::set<std::pair<qsizetype, int>> m_ready;  // (first waiting item, host) of hosts that may start one
    qsizetype m_pending = 0;
    bool m_closed = false;
};

} // namespace lintora
