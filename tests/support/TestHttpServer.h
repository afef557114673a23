#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lintora::test {

// A scripted HTTP server on the loopback interface, for the tests and the benchmarks. It listens on
// one or more loopback addresses (127.0.0.1, 127.0.0.2, ...), each on a free port of its own, so that
// a client sees as many hosts. Every connection gets a thread of its own; the script for a request's
// path decides what goes back. Requests are recorded, also when the server is used as a proxy (then
// the request line holds the full URL, and the script is found by the URL's path), and so is how
// many requests were waiting for their answer at once, per host and in all.
class TestHttpServer
{
public:
    struct Request
    {
        int host = 0;           // which address took it: 0 for 127.0.0.1
        QByteArray requestLine; // e.g. "GET /ok HTTP/1.0"
        QByteArray target;      // the second word: a path, or a full URL when asked as a proxy
        QByteArray path;        // the path of the target
        QList<QByteArray> headerLines;
        QByteArray header(const QByteArray& name) const; // value of a header, "" when absent
    };

    // Talks to one client; the connection is closed when the script returns.
    class Connection
    {
    public:
        Connection(int fd, const std::atomic<bool>& stopping, std::function<void()> answering)
            : m_fd(fd), m_stopping(stopping), m_answering(std::move(answering))
        {
        }
        // The first bytes sent end the wait for the answer (as the concurrency counts see it).
        void send(const QByteArray& bytes);
        // Waits up to ms milliseconds; false when the server stops or the client goes away first.
        bool pause(int ms);
        // Waits until the server stops or the client goes away.
        void holdOpen();
        // Ends the connection with a reset instead of an orderly close.
        void reset();
        // Counts the request as answered now, before anything is sent.
        void answering();

    private:
        int m_fd;
        const std::atomic<bool>& m_stopping;
        std::function<void()> m_answering; // called once, by answering()
    };

    using Script = std::function<void(Connection&, const Request&)>;

    // Listens on 127.0.0.1 to 127.0.0.<hosts>; throws when it cannot.
    explicit TestHttpServer(int hosts = 1);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port(int host = 0) const { return m_ports[std::size_t(host)]; }
    QString url(const QString& path) const { return url(0, path); } // http://127.0.0.1:<port><path>
    QString url(int host, const QString& path) const;               // http://127.0.0.<host+1>:<port><path>

    // Scripts by exact path (the query left aside).
    void on(const QByteArray& path, Script script);
    // The script of every path without one of its own; by default a 404.
    void otherwise(Script script);
    // Whether requests are kept for requests() (a benchmark's hundred thousand need not be).
    void setRecording(bool record);

    // A script that sends these bytes and closes.
    static Script reply(const QByteArray& bytes);
    // A script that waits before running another: a readable page that answers at once on loopback
    // would store a response time rounded down to 0 ms; a late answer holds the client's check.
    static Script afterPause(int milliseconds, Script script);
    // "HTTP/1.0 <status>" with the given extra header lines and a small body.
    static Script status(int code, const QByteArray& extraHeaders = QByteArray(),
                         const QByteArray& body = QByteArray("<html><body>page</body></html>"));

    int connectionCount() const { return m_connections.load(); }
    int requestCount() const { return m_requestCount.load(); }
    QList<Request> requests() const;
    QList<QByteArray> requestedPaths() const;
    // The most requests waiting for their answer at the same time, at one host and in all.
    int mostAtOnce(int host) const;
    int mostAtOnceInAll() const;

private:
    void acceptLoop();
    void serve(int fd, int host);
    void answered(int host);

    std::vector<int> m_listenFds;
    std::vector<int> m_ports;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_requestCount{0};
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    std::condition_variable m_allServed;
    int m_serving = 0; // connection threads still running
    QMap<QByteArray, Script> m_scripts;
    Script m_otherwise;
    bool m_recording = true;
    QList<Request> m_requests;
    std::vector<int> m_waiting; // per host: requests read and not yet answered
    std::vector<int> m_most;
    int m_waitingInAll = 0;
    int m_mostInAll = 0;
};

} // namespace lintora::test
