/*
 * Runs a test HTTP server with one listening socket per consecutive loopback address, each on a
 * port the kernel picks. A single accept thread polls every listener and starts one thread per
 * connection. Each connection is counted as active under the mutex while it sleeps holdMs, and
 * peak counts are kept per address and in total. The destructor stops the accept thread before
 * joining the connection threads, because only the accept thread adds to m_threads.
 */
#include "ConcurrencyProbe.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lintora::test {

ConcurrencyProbe::ConcurrencyProbe(int addresses, int holdMs)
    : m_holdMs(holdMs), m_active(std::size_t(addresses), 0), m_most(std::size_t(addresses), 0)
{
    m_started = true;
    for (int i = 0; i < addresses; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Address i binds 127.0.0.(i+1) with port 0, so the kernel picks a free port. getsockname
        // then reads that port back.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK + std::uint32_t(i));
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 64) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            m_started = false;
            if (fd >= 0)
                ::close(fd);
            // After a failure, the sockets already open stay in m_listenFds for the destructor to
            // close, and no accept thread starts.
            break;
        }
        m_listenFds.push_back(fd);
        m_ports.push_back(ntohs(address.sin_port));
    }
    if (m_started)
        m_acceptThread = std::thread([this] { acceptLoop(); });
}

ConcurrencyProbe::~ConcurrencyProbe()
{
    // acceptLoop sees the flag within one 20 ms poll. Connection threads still asleep finish their
    // answers before they are joined.
    m_stopping = true;
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    for (std::thread& t : m_threads)
        t.join();
    for (int fd : m_listenFds)
        ::close(fd);
}

QString ConcurrencyProbe::url(int address, const QString& name) const
{
    // address + 1 mirrors the bind to INADDR_LOOPBACK + address, e.g. address 1 gives 127.0.0.2.
    return QStringLiteral("http://127.0.0.%1:%2/%3")
        .arg(address + 1)
        .arg(m_ports[std::size_t(address)])
        .arg(name);
}

int ConcurrencyProbe::mostAtOnce(int address) const
{
    const std::lock_guard lock(m_mutex);
    return m_most[std::size_t(address)];
}

int ConcurrencyProbe::mostAtOnceInAll() const
{
    const std::lock_guard lock(m_mutex);
    return m_mostInAll;
}

void ConcurrencyProbe::acceptLoop()
{
    std::vector<pollfd> fds;
    for (int fd : m_listenFds)
        fds.push_back({fd, POLLIN, 0});
    while (!m_stopping) {
        // The 20 ms timeout lets the loop check m_stopping again. Timeouts and poll errors are
        // both simply retried.
        if (::poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            const int client = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                m_threads.emplace_back([this, client, i] { serve(client, int(i)); });
        }
    }
}

void ConcurrencyProbe::serve(int fd, int address)
{
    QByteArray head;
    char buffer[4096];
    // Reads only until the blank line that ends the headers, or until the peer closes or fails. A
    // request is counted either way.
    while (!head.contains("\r\n\r\n")) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        head.append(buffer, n);
    }
    ++m_requests;
    {
        const std::lock_guard lock(m_mutex);
        // The increment comes before max, e.g. a second request held at address 0 raises m_most[0]
        // to 2.
        m_most[std::size_t(address)] =
            std::max(m_most[std::size_t(address)], ++m_active[std::size_t(address)]);
        m_mostInAll = std::max(m_mostInAll, ++m_activeInAll);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(m_holdMs));
    {
        // Counted out before the answer goes, so that a client's next request never overlaps it.
        const std::lock_guard lock(m_mutex);
        --m_active[std::size_t(address)];
        --m_activeInAll;
    }
    static const QByteArray answer =
        "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 4\r\n\r\npage";
    ::send(fd, answer.constData(), std::size_t(answer.size()), MSG_NOSIGNAL);
    ::close(fd);
}

} // namespace lintora::test
