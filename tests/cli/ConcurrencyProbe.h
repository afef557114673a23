#pragma once

#include <QString>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace lintora::test {

// An HTTP server on several loopback addresses (127.0.0.1, 127.0.0.2, ...), each with a free port
// of its own, that holds every request for a while before it answers 200, and records how many
// requests it held at once: per address and in all.
class ConcurrencyProbe
{
public:
    ConcurrencyProbe(int addresses, int holdMs);
    ~ConcurrencyProbe();
    ConcurrencyProbe(const ConcurrencyProbe&) = delete;
    ConcurrencyProbe& operator=(const ConcurrencyProbe&) = delete;

    bool started() const { return m_started; }
    // http://127.0.0.<address + 1>:<port>/<name>
    QString url(int address, const QString& name) const;

    int mostAtOnce(int address) const;
    int mostAtOnceInAll() const;
    int requests() const { return m_requests.load(); }

private:
    void acceptLoop();
    void serve(int fd, int address);

    int m_holdMs;
    bool m_started = false;
    std::vector<int> m_listenFds;
    std::vector<int> m_ports;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_requests{0};
    mutable std::mutex m_mutex;
    std::vector<int> m_active;
    std::vector<int> m_most;
    int m_activeInAll = 0;
    int m_mostInAll = 0;
    std::vector<std::thread> m_threads;
    std::thread m_acceptThread;
};

} // namespace lintora::test
