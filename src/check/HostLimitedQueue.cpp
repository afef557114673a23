/*
 * Hands out check indices in index order while capping the running checks of each host. Each host
 * keeps its own queue, and an ordered set holds only the front item of every host under its limit,
 * so take() picks the smallest index among them. add() fills the queues before the run; threads
 * then call take() and, after each check, finished() with the job's host; close() empties
 * everything and wakes all waiters.
 */
#include "check/HostLimitedQueue.h"

#include <climits>

namespace lintora {

HostLimitedQueue::HostLimitedQueue(int hostCount, int perHost)
    : m_perHost(perHost), m_waiting(std::size_t(std::max(1, hostCount))), m_running(m_waiting.size(), 0)
{
}

void HostLimitedQueue::add(qsizetype item, int host)
{
    const std::lock_guard lock(m_mutex);
    auto& waiting = m_waiting[std::size_t(host)];
    const bool wasEmpty = waiting.empty();
    waiting.push_back(item);
    ++m_pending;
    // Only a new front item can enter m_ready; a later one waits behind its host's front.
    if (wasEmpty && hostReady(host))
        m_ready.insert({item, host});
}

bool HostLimitedQueue::hostReady(int host) const
{
    return !m_waiting[std::size_t(host)].empty() && (host == 0 || m_running[std::size_t(host)] < m_perHost);
}

void HostLimitedQueue::markReady(int host)
{
    if (hostReady(host))
        m_ready.insert({m_waiting[std::size_t(host)].front(), host});
}

std::optional<HostLimitedQueue::Job> HostLimitedQueue::take()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_closed || m_pending == 0 || !m_ready.empty(); });
    if (m_closed || m_ready.empty())
        return std::nullopt;
    // The earliest check among the hosts that may start one.
    const auto [item, host] = *m_ready.begin();
    m_ready.erase(m_ready.begin());
    m_waiting[std::size_t(host)].pop_front();
    ++m_running[std::size_t(host)];
    --m_pending;
    // With perHost 2, taking items 0 and 1 of one host keeps item 2 out of m_ready until
    // finished() is called for that host.
    markReady(host);
    if (m_pending == 0)
        m_changed.notify_all(); // the others waiting may end
    return Job{item, host};
}

void HostLimitedQueue::finished(int host)
{
    {
        const std::lock_guard lock(m_mutex);
        const bool wasReady = hostReady(host);
        --m_running[std::size_t(host)];
        // A host that was already ready still has its front in m_ready.
        if (!wasReady)
            markReady(host);
    }
    m_changed.notify_all();
}

void HostLimitedQueue::close()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        for (auto& waiting : m_waiting)
            waiting.clear();
        m_ready.clear();
        m_pending = 0;
    }
    m_changed.notify_all();
}

qsizetype HostLimitedQueue::pending() const
{
    const std::lock_guard lock(m_mutex);
    return m_pending;
}

} // namespace lintora
