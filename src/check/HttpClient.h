#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>

namespace lintora {

// Raised by HttpClient::Get when an exchange could not be completed: no connection, a time-out, a
// cancel, a URL that cannot be fetched, too many redirects.
class HttpError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The longest that any single wait of a link check may last (the name lookup, the connection, each
// wait for data), in milliseconds, unless the one who starts the check says otherwise.
constexpr int CheckTimeOutMs = 30000;

// Why a final answer that is not readable cannot be read by any plain request.
enum class AnswerHint
{
    None,
    Challenge,  // a JavaScript challenge stands before the page ("cf-mitigated: challenge")
    NeedsLogin, // 401 with WWW-Authenticate: the page wants a password
};

// The link checker's HTTP client on libcurl: a synchronous GET of one URL, asked with HTTP/1.0 and
// again with HTTP/1.1 (HTTP/2 offered over TLS) only when a server refuses 1.0; redirects and
// immediate meta refreshes followed by its own loop, every Location resolved as browsers do; the
// body decoded, read to its end and thrown away. It sends what a browser sends (Accept,
// Accept-Language with Japanese first), keeps cookies for one Get only, waits out a short
// Retry-After of a 429 or 503, and fetches over http an intermediate certificate that a server
// leaves out. Settings are made on the user-interface thread before Get runs on the worker's
// thread; Cancel may come from any thread. The events fire on the thread that runs Get, before it
// returns or raises.
class HttpClient
{
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Settings.
    QString Proxy;     // proxy host; empty: connect to the URL's own host, ignoring the environment
    int ProxyPort = 0; // port of Proxy
    // Proxy is a host name or an IPv4 or IPv6 address and nothing else, and ProxyPort lies in
    // 1-65535; otherwise every request fails as a failed connection, without any traffic.
    // Milliseconds any single wait (lookup, connect, each wait for data) may last.
    int TimeOut = CheckTimeOutMs;
    QString CaFile; // certificates to trust for https; empty: the system's store
    qint64 MaxBodyBytes = qint64(100) * 1024 * 1024;   // an answer still arriving after this many body
    qint64 MaxAnswerMilliseconds = qint64(10) * 60000; // bytes or this long is taken as complete there;
                                                       // the time counts from the check's start,
                                                       // redirects included
    int MaxRedirects = 20;                             // redirects and meta refreshes together
    int MaxRetryAfterWaits = 3;        // a 429 or 503 asked again at most this often in one Get
    qint64 MaxIssuerBytes = 64 * 1024; // an intermediate certificate fetched for a server that left
    int MaxIssuerMilliseconds = 10000; // it out: at most this large, this long (and TimeOut)

    // Events. OnConnect and OnDisconnect mark each connection of the exchange.
    std::function<void()> OnConnect;
    std::function<void()> OnDisconnect;
    std::function<void()> OnConnectionFailed;          // then Get raises
    std::function<void(bool& handled)> OnInvalidHost;  // handled = true asks for another lookup
    std::function<void(const QString& cmd)> OnFailure; // the final answer is not readable
    std::function<void(const QString& cmd)> OnSuccess; // the final answer is readable

    // Fetches the URL (http and https only). Returns after OnSuccess or OnFailure; raises HttpError
    // for everything else.
    void Get(const QString& url);

    // Ends the wait in progress; Get raises soon after (within about a second). A cancel that comes
    // before Get makes Get raise at once.
    void Cancel() { m_cancelRequested.store(true, std::memory_order_release); }

    // Status code of the final answer of the last Get (0 for an answer whose status line has no
    // number), or -1 when there was none or its code could not be read (a number that is not of
    // three digits); and the URLs requested, in order.
    int LastStatusCode() const { return m_lastStatusCode; }
    const QStringList& RequestedUrls() const { return m_requestedUrls; }
    // Why the final answer of the last Get cannot be read by a plain request, if it says so.
    AnswerHint LastHint() const { return m_lastHint; }

    // The headers every request carries besides Host and User-Agent.
    static const char* const AcceptHeader;
    static const char* const AcceptLanguageHeader;

    static const char* UserAgent;

private:
    struct Transfer;
    struct Answer;
    static constexpr int HostNotFound = -1;
    // One request, without following redirects, with HTTP/1.0 or (newerHttp) HTTP/1.1 and HTTP/2
    // offered over TLS. Returns the answer (statusCode HostNotFound when the name did not resolve,
    // refusedOldHttp when 1.0 got no answer); raises HttpError when there is no answer.
    // The answer-length cap runs from checkStart, the start of the whole check.
    Answer performOnce(const QByteArray& url, bool newerHttp,
                       std::chrono::steady_clock::time_point checkStart);
    // Waits ms milliseconds unless a cancel comes first; false on a cancel.
    bool waitUnlessCancelled(qint64 ms) const;

    // The certificate an https server left out, fetched from the http address its certificate
    // names (called during a handshake); empty when it cannot be had within the bounds.
    QByteArray fetchIssuer(const QByteArray& url) const;
    friend struct IssuerFetch;

    void* m_curl = nullptr; // CURL*, kept for the client's life
    std::atomic<bool> m_cancelRequested{false};
    int m_lastStatusCode = -1;
    AnswerHint m_lastHint = AnswerHint::None;
    QStringList m_requestedUrls;
};

// The URL that a redirect's Location leads to from the current URL: the Location resolved as a
// reference against the current URL, as browsers do (RFC 3986). Empty when the Location is empty.
QString redirectTarget(const QString& currentUrl, const QString& location);

// The address of an immediate meta refresh (<meta http-equiv="refresh" content="0; url=...">) in
// the first part of an HTML page, outside comments, scripts and noscript; empty when there is none.
QByteArray immediateRefreshTarget(const QByteArray& html);

// The wait that a Retry-After value asks for, in milliseconds (seconds or an HTTP date), or -1 when
// it says nothing usable.
qint64 retryAfterMilliseconds(const QByteArray& value);

// True for the status codes whose Location is followed.
bool isFollowedRedirect(int statusCode);

} // namespace lintora
