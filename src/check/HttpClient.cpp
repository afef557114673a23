#include "check/HttpClient.h"

#include "app/ProgramInfo.h"

#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <limits>
#include <mutex>

namespace lintora {

const char* HttpClient::UserAgent = userAgent;

namespace {

using SteadyClock = std::chrono::steady_clock;

const QString GetCommand = QStringLiteral("GET");

qint64 millisecondsSince(SteadyClock::time_point then)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - then).count();
}

// The URL as it goes to libcurl, or an error for anything but an http or https URL with a host.
QByteArray fetchableUrl(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw HttpError("not an http or https URL");
    if (url.host().isEmpty())
        throw HttpError("URL without a host");
    return url.toEncoded(QUrl::RemoveFragment);
}

// The proxy host as libcurl takes it, or empty when the text is not a host: a host name (made ASCII
// when it is an international one) or an IPv4 address as it is, an IPv6 address in brackets.
// Anything that libcurl's proxy parser would read as a scheme, credentials, a port or a path is
// refused, so that only the settings choose the proxy's type, port and credentials.
QByteArray proxyHostAddress(const QString& text)
{
    QString host = text.trimmed();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host.contains(QLatin1Char(':'))) {
        in6_addr address{};
        const QByteArray bytes = host.toLatin1();
        if (bytes.contains('%') || ::inet_pton(AF_INET6, bytes.constData(), &address) != 1)
            return QByteArray();
        return '[' + bytes + ']';
    }
    const QByteArray name = QUrl::toAce(host);
    // A fully qualified name may end in a dot.
    const QByteArray labels = name.endsWith('.') ? name.chopped(1) : name;
    if (labels.isEmpty() || labels.size() > 253)
        return QByteArray();
    for (const QByteArray& label : labels.split('.')) {
        if (label.isEmpty() || label.size() > 63)
            return QByteArray();
        for (const char c : label) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
                return QByteArray();
        }
    }
    return name;
}

// performOnce's result for an answer whose status code libcurl could not read.
constexpr int UnreadableStatusCode = std::numeric_limits<int>::min();

bool isPortNumber(int port)
{
    return port >= 1 && port <= 65535;
}

// A Location as text for resolving against the current URL. Bytes that are not UTF-8 (a Shift-JIS
// path, say) are kept as they are, percent-encoded, rather than replaced by U+FFFD.
QString locationText(const QByteArray& location)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(location);
    if (!utf8.hasError())
        return text;
    QByteArray ascii;
    for (const char c : location) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || byte <= 0x20 || byte == 0x7F)
            ascii += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        else
            ascii += c;
    }
    return QString::fromLatin1(ascii);
}

bool startsWithNoCase(const char* data, size_t size, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return size >= length && qstrnicmp(data, prefix, length) == 0;
}

} // namespace

// What one request's callbacks see and decide.
struct HttpClient::Transfer
{
    HttpClient* client = nullptr;
    SteadyClock::time_point checkStart; // the start of the whole check, the first of its requests
    SteadyClock::time_point lastActivity;
    bool connected = false;
    bool headerComplete = false;
    bool answerTakenAsComplete = false; // the body limit ended the transfer
    bool cancelled = false;
    bool timedOut = false;
    qint64 bodyBytes = 0;
    QByteArray location;

    void touch() { lastActivity = SteadyClock::now(); }

    bool answerTooLong() const { return millisecondsSince(checkStart) >= client->MaxAnswerMilliseconds; }

    static int prereq(void* userdata, char*, char*, int, int)
    {
        auto* t = static_cast<Transfer*>(userdata);
        t->connected = true;
        t->touch();
        if (t->client->OnConnect)
            t->client->OnConnect();
        return CURL_PREREQFUNC_OK;
    }

    static size_t header(char* data, size_t size, size_t count, void* userdata)
    {
        auto* t = static_cast<Transfer*>(userdata);
        const size_t length = size * count;
        t->touch();
        if (startsWithNoCase(data, length, "HTTP/")) {
            // A new answer begins (after an interim 1xx one): its own headers count.
            t->location.clear();
            t->headerComplete = false;
        } else if (startsWithNoCase(data, length, "location:")) {
            t->location = QByteArray(data + 9, qsizetype(length - 9)).trimmed();
        } else if (QByteArray::fromRawData(data, qsizetype(length)).trimmed().isEmpty()) {
            t->headerComplete = true;
        }
        return length;
    }

    static size_t body(char*, size_t size, size_t count, void* userdata)
    {
        auto* t = static_cast<Transfer*>(userdata);
        const size_t length = size * count;
        t->touch();
        t->headerComplete = true; // also true for an answer without any header
        t->bodyBytes += qint64(length);
        if (t->bodyBytes > t->client->MaxBodyBytes || t->answerTooLong()) {
            // An endless stream: what has arrived is the answer.
            t->answerTakenAsComplete = true;
            return 0;
        }
        return length;
    }

    static int progress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto* t = static_cast<Transfer*>(userdata);
        if (t->client->m_cancelRequested.load(std::memory_order_acquire)) {
            t->cancelled = true;
            return 1;
        }
        if (millisecondsSince(t->lastActivity) > t->client->TimeOut) {
            t->timedOut = true;
            return 1;
        }
        if (t->answerTooLong()) {
            if (t->headerComplete)
                t->answerTakenAsComplete = true;
            else
                t->timedOut = true;
            return 1;
        }
        return 0;
    }
};

HttpClient::HttpClient()
{
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curl_easy_init();
    if (!m_curl)
        throw HttpError("libcurl could not be set up");
}

HttpClient::~HttpClient()
{
    curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

bool isFollowedRedirect(int statusCode)
{
    switch (statusCode) {
    case 300:
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        return true;
    default:
        return false;
    }
}

QString redirectTarget(const QString& currentUrl, const QString& location)
{
    const QString reference = location.trimmed();
    if (reference.isEmpty())
        return QString();
    const QUrl base(currentUrl, QUrl::TolerantMode);
    if (!reference.contains(QLatin1Char('/')))
        return base.resolved(QUrl(QLatin1Char('/') + reference, QUrl::TolerantMode)).toString();
    return base.resolved(QUrl(reference, QUrl::TolerantMode)).toString();
}

int HttpClient::performOnce(const QByteArray& url, QByteArray& location, SteadyClock::time_point checkStart)
{
    const bool throughProxy = !Proxy.trimmed().isEmpty();
    const QByteArray proxy = throughProxy ? proxyHostAddress(Proxy) : QByteArray();
    if (throughProxy && (proxy.isEmpty() || !isPortNumber(ProxyPort))) {
        // Never another proxy than the settings name: no connection is tried.
        if (OnConnectionFailed)
            OnConnectionFailed();
        throw HttpError("the proxy settings name no host and port");
    }

    CURL* curl = static_cast<CURL*>(m_curl);
    curl_easy_reset(curl);

    Transfer transfer;
    transfer.client = this;
    transfer.checkStart = checkStart;
    transfer.lastActivity = SteadyClock::now();

    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = curl_slist_append(nullptr, "Accept: */*");
    const QByteArray caFile = CaFile.toLocal8Bit();

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    // Only the web: a bookmark must never make the checker read a local file or talk another protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // An answer without a status line is an answer all the same (status 0).
    curl_easy_setopt(curl, CURLOPT_HTTP09_ALLOWED, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A cancel or a time-out during a name lookup ends the request at once, leaving the lookup to
    // finish on its own thread, instead of waiting for it.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, UserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // The settings alone decide about the proxy: an empty one means none, whatever the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
    if (!proxy.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(ProxyPort));
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    }
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(TimeOut));

    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &Transfer::prereq);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode result = curl_easy_perform(curl);
    // Nothing of this call's stack may stay known to the handle.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    long statusCode = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &statusCode);

    if (transfer.connected && OnDisconnect)
        OnDisconnect();

    if (result == CURLE_OK || transfer.answerTakenAsComplete) {
        location = transfer.location;
        return int(statusCode);
    }
    // libcurl refuses a status line whose code it cannot read. A second word that is no number
    // ("HTTP/1.0 OK") counts as status 0. A word that begins with a digit but is not a three-digit
    // code ("HTTP/1.0 2000 X") is a code no readable page has: libcurl does not hand the line over,
    // so its number is unknown, and the answer counts as not readable.
    if (result == CURLE_UNSUPPORTED_PROTOCOL && transfer.connected && !transfer.cancelled) {
        location.clear();
        return std::strstr(errorText, "response code") ? UnreadableStatusCode : 0;
    }
    if (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_RESOLVE_PROXY)
        return HostNotFound;

    const QByteArray reason = transfer.cancelled  ? QByteArray("cancelled")
                              : transfer.timedOut ? QByteArray("timed out")
                              : errorText[0]      ? QByteArray(errorText)
                                                  : QByteArray(curl_easy_strerror(result));
    if (!transfer.connected && OnConnectionFailed)
        OnConnectionFailed();
    throw HttpError(reason.toStdString());
}

void HttpClient::Get(const QString& url)
{
    m_lastStatusCode = -1;
    m_requestedUrls.clear();

    const SteadyClock::time_point checkStart = SteadyClock::now();
    QString current = url;
    for (int redirects = 0;; ++redirects) {
        const QByteArray encoded = fetchableUrl(current);
        QByteArray location;
        int statusCode = -1;
        for (;;) {
            if (m_cancelRequested.load(std::memory_order_acquire))
                throw HttpError("cancelled");
            m_requestedUrls.append(QString::fromUtf8(encoded));
            statusCode = performOnce(encoded, location, checkStart);
            if (statusCode != HostNotFound)
                break;
            bool handled = false;
            if (OnInvalidHost)
                OnInvalidHost(handled);
            if (!handled)
                throw HttpError("host not found");
        }
        if (statusCode == UnreadableStatusCode) {
            m_lastStatusCode = -1;
            if (OnFailure)
                OnFailure(GetCommand);
            return;
        }
        m_lastStatusCode = statusCode;

        if (isFollowedRedirect(statusCode) && !location.trimmed().isEmpty()) {
            if (redirects >= MaxRedirects)
                throw HttpError("too many redirects");
            // The cap on the answer's length is one for the whole check: a chain of slow redirects
            // that has used it up gets no further request.
            if (millisecondsSince(checkStart) >= MaxAnswerMilliseconds)
                throw HttpError("the answer took too long");
            current = redirectTarget(QString::fromUtf8(encoded), locationText(location));
            continue;
        }
        if (statusCode < 299) {
            if (OnSuccess)
                OnSuccess(GetCommand);
        } else {
            if (OnFailure)
                OnFailure(GetCommand);
        }
        return;
    }
}

} // namespace lintora
