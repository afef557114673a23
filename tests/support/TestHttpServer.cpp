/*
 * Serves scripted HTTP answers on loopback. The constructor binds one listening socket per host
 * address and starts an accept thread, which hands each accepted connection to a detached thread
 * running serve. serve reads the request head, parses it, picks the script under the mutex and
 * runs it through a Connection whose callback lowers the waiting counts once. The mutex guards the
 * scripts, records and counters shared by the test thread and the connection threads. Every wait
 * polls in short slices so that m_stopping is seen.
 */
#include "TestHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace lintora::test {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Polls fd for the events in small slices, so that a stopping server is noticed. Returns the
// revents, or 0 when the time ran out or the server stops.
short pollSliced(int fd, short events, int ms, const std::atomic<bool>& stopping)
{
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (!stopping.load()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0)
            return 0;
        pollfd p{fd, events, 0};
        // Each poll waits at most 50 ms: with 120 ms left it waits 50, 50 and then 20 ms, checking
        // stopping in between.
        const int n = ::poll(&p, 1, int(std::min<long long>(left, 50)));
        // A timeout or a failed poll just loops, so the deadline or the stop flag decides the end.
        if (n > 0)
            return p.revents;
    }
    return 0;
}

} // namespace

QByteArray TestHttpServer::Request::header(const QByteArray& name) const
{
    for (const QByteArray& line : headerLines) {
        const int colon = line.indexOf(':');
        // colon > 0 skips lines with no name. Names compare case-insensitively after trimming, and
        // the first matching line wins.
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

void TestHttpServer::Connection::answering()
{
    if (!m_answering)
        return;
    // The callback is moved out and cleared before the call, so a later answering() from send or
    // serve lowers the counts only once.
    const std::function<void()> once = std::move(m_answering);
    m_answering = nullptr;
    once();
}

void TestHttpServer::Connection::send(const QByteArray& bytes)
{
    // Counted out before the answer goes, so that a client's next request never overlaps it.
    answering();
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL keeps a client that has closed from raising SIGPIPE; an error or a zero
        // return gives up and leaves the rest unsent.
        const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

bool TestHttpServer::Connection::pause(int ms)
{
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (SteadyClock::now() < deadline) {
        if (m_stopping.load())
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        pollfd p{m_fd, POLLIN, 0};
        // Slices of at most 50 ms let the stop flag be seen; the wait is clamped to 0 once the
        // deadline has just passed.
        if (::poll(&p, 1, int(std::clamp<long long>(left, 0, 50))) > 0) {
            char buffer[256];
            // Incoming bytes are read and dropped, since only the end of the stream or an error
            // matters here.
            if (::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0)
                return false; // the client has gone
        }
    }
    return true;
}

void TestHttpServer::Connection::holdOpen()
{
    while (pause(1000)) {
    }
}

void TestHttpServer::Connection::reset()
{
    // Lingering on with a zero time makes the later close() send a reset and drop any unsent data.
    linger abortive{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
}

TestHttpServer::TestHttpServer(int hosts)
    : m_waiting(std::size_t(std::max(hosts, 1)), 0), m_most(std::size_t(std::max(hosts, 1)), 0)
{
    for (std::size_t i = 0; i < m_waiting.size(); ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK + std::uint32_t(i));
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 256) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (fd >= 0)
                ::close(fd);
            // The sockets opened so far are closed here, because no destructor runs for a
            // constructor that throws.
            for (int open : m_listenFds)
                ::close(open);
            throw std::runtime_error("test server cannot listen on 127.0.0." + std::to_string(i + 1));
        }
        m_listenFds.push_back(fd);
        m_ports.push_back(ntohs(address.sin_port));
    }
    m_otherwise = status(404, QByteArray(), "<html><body>not found</body></html>");
    // Started last, once m_listenFds is complete, since the accept loop copies it.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer()
{
    // Stop comes first so that the accept loop and every sliced wait end; the listeners are closed
    // only after the join, since acceptLoop polls them.
    m_stopping.store(true);
    m_acceptThread.join();
    for (int fd : m_listenFds)
        ::close(fd);
    std::unique_lock lock(m_mutex);
    // Connection threads are detached and use this object, so the destructor blocks until each one
    // has lowered m_serving.
    m_allServed.wait(lock, [this] { return m_serving == 0; });
}

QString TestHttpServer::url(int host, const QString& path) const
{
    return QStringLiteral("http://127.0.0.%1:%2%3").arg(host + 1).arg(port(host)).arg(path);
}

void TestHttpServer::on(const QByteArray& path, Script script)
{
    std::lock_guard lock(m_mutex);
    m_scripts.insert(path, std::move(script));
}

void TestHttpServer::otherwise(Script script)
{
    std::lock_guard lock(m_mutex);
    m_otherwise = std::move(script);
}

void TestHttpServer::setRecording(bool record)
{
    std::lock_guard lock(m_mutex);
    m_recording = record;
}

TestHttpServer::Script TestHttpServer::reply(const QByteArray& bytes)
{
    // Nothing is added to the bytes, so they must form the whole response.
    return [bytes](Connection& c, const Request&) { c.send(bytes); };
}

TestHttpServer::Script TestHttpServer::afterPause(int milliseconds, Script script)
{
    return [milliseconds, script](Connection& c, const Request& r) {
        // A pause cut short by a stop or by the client leaving skips the script; serve still
        // counts the request as answered afterwards.
        if (c.pause(milliseconds))
            script(c, r);
    };
}

TestHttpServer::Script TestHttpServer::status(int code, const QByteArray& extraHeaders,
                                              const QByteArray& body)
{
    // The reason phrase is fixed, so only the code varies; status(301, "Location: /x\r\n") shows
    // that each extra header carries its own CRLF.
    QByteArray bytes = "HTTP/1.0 " + QByteArray::number(code) + " Status\r\nContent-Type: text/html\r\n";
    bytes += extraHeaders;
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return reply(bytes);
}

QList<TestHttpServer::Request> TestHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<QByteArray> TestHttpServer::requestedPaths() const
{
    QList<QByteArray> paths;
    for (const Request& r : requests())
        paths << r.path;
    return paths;
}

int TestHttpServer::mostAtOnce(int host) const
{
    std::lock_guard lock(m_mutex);
    return m_most[std::size_t(host)];
}

int TestHttpServer::mostAtOnceInAll() const
{
    std::lock_guard lock(m_mutex);
    return m_mostInAll;
}

void TestHttpServer::acceptLoop()
{
    std::vector<pollfd> fds;
    for (int fd : m_listenFds)
        fds.push_back({fd, POLLIN, 0});
    while (!m_stopping.load()) {
        // The 50 ms timeout lets the loop notice m_stopping; timeouts and errors just go round
        // again.
        if (::poll(fds.data(), fds.size(), 50) <= 0)
            continue;
        for (std::size_t host = 0; host < fds.size(); ++host) {
            if (!(fds[host].revents & POLLIN))
                continue;
            // A failed accept skips this listener until the next poll.
            const int fd = ::accept4(fds[host].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++m_connections;
            {
                std::lock_guard lock(m_mutex);
                // Counted before the thread starts, so the destructor cannot see zero while a
                // thread is about to run.
                ++m_serving;
            }
            try {
                // Detached, so that a benchmark's many connections leave no threads to join; the
                // destructor waits until every one has ended instead.
                std::thread([this, fd, host] {
                    serve(fd, int(host));
                    std::lock_guard lock(m_mutex);
                    --m_serving;
                    m_allServed.notify_all();
                }).detach();
            } catch (const std::system_error&) {
                ::close(fd);
                std::lock_guard lock(m_mutex);
                // When no thread can be made, the connection is closed unserved and the count is
                // taken back.
                --m_serving;
            }
        }
    }
}

void TestHttpServer::answered(int host)
{
    std::lock_guard lock(m_mutex);
    --m_waiting[std::size_t(host)];
    --m_waitingInAll;
}

void TestHttpServer::serve(int fd, int host)
{
    QByteArray head;
    // Only the head is read, up to the blank line, and reading stops once 64 KiB have arrived; a
    // body is never read.
    while (!head.contains("\r\n\r\n") && head.size() < 65536) {
        // POLLHUP still leads to a recv, which returns 0 for a closed client; 10 s without data
        // also ends the wait.
        if (!(pollSliced(fd, POLLIN, 10000, m_stopping) & (POLLIN | POLLHUP)))
            break;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        head.append(buffer, n);
    }
    const int end = head.indexOf("\r\n\r\n");
    // Without a full head the connection is closed unanswered, and no request is recorded or
    // counted.
    if (end < 0) {
        ::close(fd);
        return;
    }
    Request request;
    request.host = host;
    // Split on LF and trimmed, which also strips the CR of each CRLF.
    QList<QByteArray> lines = head.left(end).split('\n');
    for (QByteArray& line : lines)
        line = line.trimmed();
    request.requestLine = lines.value(0);
    request.headerLines = lines.mid(1);
    request.target = request.requestLine.split(' ').value(1);
    request.path = request.target;
    if (request.path.startsWith("http://") || request.path.startsWith("https://")) {
        const int slash = request.path.indexOf('/', request.path.indexOf("//") + 2);
        request.path = slash < 0 ? QByteArray("/") : request.path.mid(slash);
    }

    ++m_requestCount;
    Script script;
    {
        std::lock_guard lock(m_mutex);
        if (m_recording)
            m_requests.append(request);
        // The query is dropped for the lookup, so "/ok?x=1" finds the script for "/ok". The script
        // is copied out so that it runs without the lock.
        script = m_scripts.value(request.path.split('?').first(), m_otherwise);
        // The waiting count rises when a request is read and falls when it is answered; three
        // requests at host 0 waiting together make mostAtOnce(0) 3.
        m_most[std::size_t(host)] = std::max(m_most[std::size_t(host)], ++m_waiting[std::size_t(host)]);
        m_mostInAll = std::max(m_mostInAll, ++m_waitingInAll);
    }
    Connection connection(fd, m_stopping, [this, host] { answered(host); });
    script(connection, request);
    // Counts the request as answered if the script sent nothing, so no waiting count stays raised.
    connection.answering();
    ::close(fd);
}

} // namespace lintora::test
