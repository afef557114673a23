#include "check/HttpClient.h"

#include "app/ProgramInfo.h"

#include <QDateTime>
#include <QRegularExpression>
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
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <thread>

namespace lintora {

const char* HttpClient::UserAgent = userAgent;
const char* const HttpClient::AcceptHeader =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const char* const HttpClient::AcceptLanguageHeader = "Accept-Language: ja,en-US;q=0.7,en;q=0.3";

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

// How much of an HTML answer's body is kept to look for a meta refresh in.
constexpr qsizetype RefreshScanBytes = 32 * 1024;

bool isTooManyRequests(int statusCode)
{
    return statusCode == 429 || statusCode == 503;
}

// Sends the request through the proxy when one is given; an empty one means none, whatever the
// environment says.
void useProxy(CURL* curl, const QByteArray& proxy, int port)
{
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
    if (!proxy.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(port));
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    }
}

} // namespace

// What one answer told, as far as the check's loop needs it.
struct HttpClient::Answer
{
    int statusCode = 0;
    bool refusedOldHttp = false; // no answer to HTTP/1.0: ask again with a newer version
    QByteArray location;
    QByteArray refresh; // the address of an immediate meta refresh of an HTML page
    qint64 retryAfterMs = -1;
    AnswerHint hint = AnswerHint::None;
};

// What one request's callbacks see and decide.
struct HttpClient::Transfer
{
    HttpClient* client = nullptr;
    SteadyClock::time_point checkStart; // the start of the whole check, the first of its requests
    SteadyClock::time_point lastActivity;
    bool connected = false;
    bool anythingArrived = false; // a byte of an answer, header or body
    bool headerComplete = false;
    bool answerTakenAsComplete = false; // the body limit ended the transfer
    bool cancelled = false;
    bool timedOut = false;
    qint64 bodyBytes = 0;
    // Of the answer being read (an interim 1xx one's are dropped).
    QByteArray location;
    QByteArray contentType;
    QByteArray retryAfter;
    bool hasContentType = false;
    bool challenge = false;
    bool asksForLogin = false;
    QByteArray bodyStart; // the first part of the body, for a meta refresh

    void touch() { lastActivity = SteadyClock::now(); }

    bool answerTooLong() const { return millisecondsSince(checkStart) >= client->MaxAnswerMilliseconds; }

    static QByteArray headerValue(const char* data, size_t length, size_t nameLength)
    {
        return QByteArray(data + nameLength, qsizetype(length - nameLength)).trimmed();
    }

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
        t->anythingArrived = true;
        if (startsWithNoCase(data, length, "HTTP/")) {
            // A new answer begins (after an interim 1xx one): its own headers count.
            t->location.clear();
            t->contentType.clear();
            t->retryAfter.clear();
            t->hasContentType = false;
            t->challenge = false;
            t->asksForLogin = false;
            t->headerComplete = false;
        } else if (startsWithNoCase(data, length, "location:")) {
            t->location = headerValue(data, length, 9);
        } else if (startsWithNoCase(data, length, "content-type:")) {
            t->contentType = headerValue(data, length, 13).toLower();
            t->hasContentType = true;
        } else if (startsWithNoCase(data, length, "retry-after:")) {
            t->retryAfter = headerValue(data, length, 12);
        } else if (startsWithNoCase(data, length, "cf-mitigated:")) {
            t->challenge = headerValue(data, length, 13).toLower().contains("challenge");
        } else if (startsWithNoCase(data, length, "www-authenticate:")) {
            t->asksForLogin = true;
        } else if (QByteArray::fromRawData(data, qsizetype(length)).trimmed().isEmpty()) {
            t->headerComplete = true;
        }
        return length;
    }

    static size_t body(char* data, size_t size, size_t count, void* userdata)
    {
        auto* t = static_cast<Transfer*>(userdata);
        const size_t length = size * count;
        t->touch();
        t->anythingArrived = true;
        t->headerComplete = true; // also true for an answer without any header
        if (t->bodyStart.size() < RefreshScanBytes)
            t->bodyStart.append(
                data, qsizetype(std::min<size_t>(length, size_t(RefreshScanBytes - t->bodyStart.size()))));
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

    // An HTML page (or an answer that does not say what it is) may refresh to another address.
    bool mayRefresh() const { return !hasContentType || contentType.contains("html"); }
};

// Browsers complete a chain whose intermediate certificate the server left out from the address
// that the certificate names (its Authority Information Access). So does the check, over http only,
// bounded in size and time, at most a few certificates deep.
struct IssuerFetch
{
    static constexpr int MostFetches = 3;

    static bool missingIssuer(int error)
    {
        return error == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY ||
               error == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT;
    }

    static QByteArray caIssuersUrl(X509* certificate)
    {
        QByteArray url;
        auto* access = static_cast<AUTHORITY_INFO_ACCESS*>(
            X509_get_ext_d2i(certificate, NID_info_access, nullptr, nullptr));
        if (!access)
            return url;
        for (int i = 0; i < sk_ACCESS_DESCRIPTION_num(access) && url.isEmpty(); ++i) {
            const ACCESS_DESCRIPTION* description = sk_ACCESS_DESCRIPTION_value(access, i);
            if (OBJ_obj2nid(description->method) != NID_ad_ca_issuers ||
                description->location->type != GEN_URI)
                continue;
            const ASN1_IA5STRING* uri = description->location->d.uniformResourceIdentifier;
            const QByteArray text(reinterpret_cast<const char*>(ASN1_STRING_get0_data(uri)),
                                  ASN1_STRING_length(uri));
            if (text.toLower().startsWith("http://"))
                url = text;
        }
        AUTHORITY_INFO_ACCESS_free(access);
        return url;
    }

    // The certificates of a DER or PEM certificate or of a DER PKCS #7 bundle (".p7c").
    static std::vector<X509*> certificatesIn(const QByteArray& bytes)
    {
        std::vector<X509*> out;
        const auto* der = reinterpret_cast<const unsigned char*>(bytes.constData());
        const unsigned char* cursor = der;
        if (X509* single = d2i_X509(nullptr, &cursor, long(bytes.size()))) {
            out.push_back(single);
            return out;
        }
        cursor = der;
        if (PKCS7* bundle = d2i_PKCS7(nullptr, &cursor, long(bytes.size()))) {
            if (PKCS7_type_is_signed(bundle) && bundle->d.sign && bundle->d.sign->cert) {
                for (int i = 0; i < sk_X509_num(bundle->d.sign->cert); ++i) {
                    X509* c = sk_X509_value(bundle->d.sign->cert, i);
                    X509_up_ref(c);
                    out.push_back(c);
                }
            }
            PKCS7_free(bundle);
            return out;
        }
        if (BIO* bio = BIO_new_mem_buf(bytes.constData(), int(bytes.size()))) {
            while (X509* c = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
                out.push_back(c);
            BIO_free(bio);
        }
        ERR_clear_error();
        return out;
    }

    // The whole chain's check of a handshake: OpenSSL's own, and when it lacks an issuer, again with
    // the fetched ones among the certificates the server sent.
    static int verify(X509_STORE_CTX* context, void* arg)
    {
        const auto* client = static_cast<const HttpClient*>(arg);
        int result = X509_verify_cert(context);
        if (result > 0 || !missingIssuer(X509_STORE_CTX_get_error(context)))
            return result;
        X509* leaf = X509_STORE_CTX_get0_cert(context);
        X509* lacking = X509_STORE_CTX_get_current_cert(context);
        if (!leaf || !lacking)
            return result;
        X509_up_ref(lacking);
        STACK_OF(X509)* untrusted = sk_X509_new_null();
        if (STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(context)) {
            for (int i = 0; i < sk_X509_num(sent); ++i)
                sk_X509_push(untrusted, sk_X509_value(sent, i));
        }
        std::vector<X509*> fetched;
        for (int round = 0; round < MostFetches && lacking; ++round) {
            const QByteArray url = caIssuersUrl(lacking);
            if (url.isEmpty())
                break;
            const std::vector<X509*> issuers = certificatesIn(client->fetchIssuer(url));
            if (issuers.empty())
                break;
            for (X509* issuer : issuers) {
                fetched.push_back(issuer);
                sk_X509_push(untrusted, issuer);
            }
            X509_STORE_CTX* again = X509_STORE_CTX_new();
            if (!again || !X509_STORE_CTX_init(again, X509_STORE_CTX_get0_store(context), leaf, untrusted)) {
                X509_STORE_CTX_free(again);
                break;
            }
            X509_VERIFY_PARAM_set1(X509_STORE_CTX_get0_param(again), X509_STORE_CTX_get0_param(context));
            const int verified = X509_verify_cert(again);
            const int error = X509_STORE_CTX_get_error(again);
            X509* next = X509_STORE_CTX_get_current_cert(again);
            if (next)
                X509_up_ref(next);
            X509_STORE_CTX_free(again);
            X509_free(lacking);
            lacking = nullptr;
            X509_STORE_CTX_set_error(context, verified > 0 ? X509_V_OK : error);
            if (verified > 0) {
                result = 1;
                if (next)
                    X509_free(next);
                break;
            }
            if (!missingIssuer(error)) {
                if (next)
                    X509_free(next);
                break;
            }
            lacking = next;
        }
        if (lacking)
            X509_free(lacking);
        sk_X509_free(untrusted);
        for (X509* c : fetched)
            X509_free(c);
        ERR_clear_error();
        return result;
    }

    static CURLcode sslContext(CURL*, void* sslContext, void* client)
    {
        SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslContext), &IssuerFetch::verify, client);
        return CURLE_OK;
    }

    struct Sink
    {
        QByteArray data;
        qint64 most = 0;
        const std::atomic<bool>* cancel = nullptr;
    };

    static size_t write(char* data, size_t size, size_t count, void* userdata)
    {
        auto* sink = static_cast<Sink*>(userdata);
        const size_t length = size * count;
        if (sink->data.size() + qint64(length) > sink->most)
            return 0;
        sink->data.append(data, qsizetype(length));
        return length;
    }

    static int progress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Sink*>(userdata)->cancel->load(std::memory_order_acquire) ? 1 : 0;
    }
};

HttpClient::HttpClient()
{
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curl_easy_init();
    if (!m_curl)
        throw HttpError("libcurl could not be set up");
    // The cookie engine, for the life of the handle (a reset keeps it): started here by a cookie
    // line that holds no cookie, rather than by CURLOPT_COOKIEFILE before each request, whose list
    // entry libcurl 7.88 loses at every curl_easy_reset.
    curl_easy_setopt(static_cast<CURL*>(m_curl), CURLOPT_COOKIELIST, "Set-Cookie:");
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
    return base.resolved(QUrl(reference, QUrl::TolerantMode)).toString();
}

namespace {

QByteArray decodeHtmlEntities(QByteArray text)
{
    text.replace("&quot;", "\"").replace("&#39;", "'").replace("&apos;", "'");
    text.replace("&lt;", "<").replace("&gt;", ">").replace("&#38;", "&").replace("&amp;", "&");
    return text;
}

// The address of a refresh's content ("0; url=next.html") when it is immediate.
QByteArray immediateRefreshAddress(const QByteArray& content)
{
    const QByteArray text = content.trimmed();
    qsizetype i = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == 0 || text.left(i).toLongLong() != 0)
        return QByteArray();
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        ++i;
    while (i < text.size() &&
           (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == ';' || text[i] == ','))
        ++i;
    QByteArray rest = text.mid(i);
    if (rest.toLower().startsWith("url")) {
        qsizetype j = 3;
        while (j < rest.size() && std::isspace(static_cast<unsigned char>(rest[j])))
            ++j;
        if (j < rest.size() && rest[j] == '=') {
            ++j;
            while (j < rest.size() && std::isspace(static_cast<unsigned char>(rest[j])))
                ++j;
            rest = rest.mid(j);
        }
    }
    if (!rest.isEmpty() && (rest[0] == '"' || rest[0] == '\'')) {
        const qsizetype close = rest.indexOf(rest[0], 1);
        rest = close < 0 ? rest.mid(1) : rest.mid(1, close - 1);
    }
    return decodeHtmlEntities(rest.trimmed());
}

} // namespace

QByteArray immediateRefreshTarget(const QByteArray& html)
{
    static const QRegularExpression hidden(
        QStringLiteral("<!--.*?-->|<(script|noscript|style)\\b.*?</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression meta(QStringLiteral("<meta\\b([^>]*)>"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(
        QStringLiteral("([a-zA-Z_:][-a-zA-Z0-9_:.]*)\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s\"'>]+)"));
    // Latin-1 keeps every byte as one character, whatever the page's encoding.
    QString text = QString::fromLatin1(html);
    text.remove(hidden);
    for (auto tags = meta.globalMatch(text); tags.hasNext();) {
        const QString attributes = tags.next().captured(1);
        bool refresh = false;
        QString content;
        bool hasContent = false;
        for (auto it = attribute.globalMatch(attributes); it.hasNext();) {
            const auto match = it.next();
            QString value = match.captured(2);
            if (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
                value = value.mid(1, value.size() - 2);
            const QString name = match.captured(1).toLower();
            if (name == QLatin1String("http-equiv"))
                refresh = value.trimmed().compare(QLatin1String("refresh"), Qt::CaseInsensitive) == 0;
            else if (name == QLatin1String("content") && !hasContent) {
                content = value;
                hasContent = true;
            }
        }
        if (refresh && hasContent)
            return immediateRefreshAddress(content.toLatin1());
    }
    return QByteArray();
}

qint64 retryAfterMilliseconds(const QByteArray& value)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return -1;
    bool number = false;
    const qint64 seconds = text.toLongLong(&number);
    if (number)
        return seconds >= 0 && seconds < qint64(1) << 31 ? seconds * 1000 : -1;
    // An HTTP date ends in "GMT", which Qt reads only as an offset.
    QString date = QString::fromLatin1(text);
    if (date.endsWith(QLatin1String(" GMT")))
        date = date.chopped(4) + QLatin1String(" +0000");
    const QDateTime when = QDateTime::fromString(date, Qt::RFC2822Date);
    if (!when.isValid())
        return -1;
    return std::max<qint64>(0, QDateTime::currentDateTimeUtc().msecsTo(when));
}

bool HttpClient::waitUnlessCancelled(qint64 ms) const
{
    const auto until = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (!m_cancelRequested.load(std::memory_order_acquire)) {
        const auto now = SteadyClock::now();
        if (now >= until)
            return true;
        std::this_thread::sleep_for(
            std::min<SteadyClock::duration>(until - now, std::chrono::milliseconds(50)));
    }
    return false;
}

QByteArray HttpClient::fetchIssuer(const QByteArray& url) const
{
    if (!url.toLower().startsWith("http://"))
        return QByteArray();
    const QByteArray proxy = Proxy.trimmed().isEmpty() ? QByteArray() : proxyHostAddress(Proxy);
    if (!Proxy.trimmed().isEmpty() && (proxy.isEmpty() || !isPortNumber(ProxyPort)))
        return QByteArray();
    CURL* curl = curl_easy_init();
    if (!curl)
        return QByteArray();
    IssuerFetch::Sink sink;
    sink.most = MaxIssuerBytes;
    sink.cancel = &m_cancelRequested;
    const long limit = long(std::max(1, std::min(TimeOut, MaxIssuerMilliseconds)));
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 2L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limit);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limit);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MaxIssuerBytes));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, UserAgent);
    useProxy(curl, proxy, ProxyPort);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &IssuerFetch::write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &IssuerFetch::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    const CURLcode result = curl_easy_perform(curl);
    long statusCode = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &statusCode);
    curl_easy_cleanup(curl);
    return result == CURLE_OK && statusCode == 200 ? sink.data : QByteArray();
}

HttpClient::Answer HttpClient::performOnce(const QByteArray& url, bool newerHttp,
                                           SteadyClock::time_point checkStart)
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
    curl_slist* headers = curl_slist_append(nullptr, AcceptHeader);
    headers = curl_slist_append(headers, AcceptLanguageHeader);
    const QByteArray caFile = CaFile.toLocal8Bit();

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // HTTP/1.0 as designed; a server that refuses it is asked again with HTTP/1.1, and over TLS
    // HTTP/2 is offered then too.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION,
                     long(newerHttp ? CURL_HTTP_VERSION_2TLS : CURL_HTTP_VERSION_1_0));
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
    // Every encoding libcurl can decode; a body that does not decode fails, as in a browser.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    useProxy(curl, proxy, ProxyPort);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &IssuerFetch::sslContext);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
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

    Answer answer;
    const bool ended = !transfer.cancelled && !transfer.timedOut;
    if (!newerHttp && ended) {
        // A server that will not talk HTTP/1.0: it says so (426, 505), or closes without a word, or
        // (over TLS) breaks off the handshake that offered no newer version.
        const bool refused = (result == CURLE_OK && (statusCode == 426 || statusCode == 505)) ||
                             result == CURLE_GOT_NOTHING ||
                             ((result == CURLE_RECV_ERROR || result == CURLE_SEND_ERROR) &&
                              transfer.connected && !transfer.anythingArrived) ||
                             (result == CURLE_SSL_CONNECT_ERROR && url.startsWith("https:"));
        if (refused) {
            answer.refusedOldHttp = true;
            return answer;
        }
    }

    if (result == CURLE_OK || transfer.answerTakenAsComplete) {
        answer.statusCode = int(statusCode);
        answer.location = transfer.location;
        answer.retryAfterMs = retryAfterMilliseconds(transfer.retryAfter);
        if (statusCode < 299 && transfer.mayRefresh())
            answer.refresh = immediateRefreshTarget(transfer.bodyStart);
        if (statusCode == 401 && transfer.asksForLogin)
            answer.hint = AnswerHint::NeedsLogin;
        else if (transfer.challenge)
            answer.hint = AnswerHint::Challenge;
        return answer;
    }
    // libcurl refuses a status line whose code it cannot read. A second word that is no number
    // ("HTTP/1.0 OK") counts as status 0. A word that begins with a digit but is not a three-digit
    // code ("HTTP/1.0 2000 X") is a code no readable page has: libcurl does not hand the line over,
    // so its number is unknown, and the answer counts as not readable.
    if (result == CURLE_UNSUPPORTED_PROTOCOL && transfer.connected && !transfer.cancelled) {
        answer.statusCode = std::strstr(errorText, "response code") ? UnreadableStatusCode : 0;
        return answer;
    }
    if (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_RESOLVE_PROXY) {
        answer.statusCode = HostNotFound;
        return answer;
    }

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
    m_lastHint = AnswerHint::None;
    m_requestedUrls.clear();
    // Cookies live for one check: whatever an earlier check was given goes.
    curl_easy_setopt(static_cast<CURL*>(m_curl), CURLOPT_COOKIELIST, "ALL");

    const SteadyClock::time_point checkStart = SteadyClock::now();
    QString current = url;
    bool newerHttp = false; // once a server of this check refused HTTP/1.0
    int redirects = 0;
    int retryWaits = 0;
    for (;;) {
        const QByteArray encoded = fetchableUrl(current);
        Answer answer;
        for (;;) {
            if (m_cancelRequested.load(std::memory_order_acquire))
                throw HttpError("cancelled");
            m_requestedUrls.append(QString::fromUtf8(encoded));
            answer = performOnce(encoded, newerHttp, checkStart);
            if (answer.refusedOldHttp) {
                newerHttp = true;
                continue;
            }
            if (answer.statusCode != HostNotFound)
                break;
            bool handled = false;
            if (OnInvalidHost)
                OnInvalidHost(handled);
            if (!handled)
                throw HttpError("host not found");
        }
        const int statusCode = answer.statusCode;
        if (statusCode == UnreadableStatusCode) {
            m_lastStatusCode = -1;
            if (OnFailure)
                OnFailure(GetCommand);
            return;
        }
        m_lastStatusCode = statusCode;

        // A rate limit that names a short wait: wait as told, then ask once more (a few times at most).
        if (isTooManyRequests(statusCode) && answer.retryAfterMs >= 0 && answer.retryAfterMs <= TimeOut &&
            retryWaits < MaxRetryAfterWaits &&
            millisecondsSince(checkStart) + answer.retryAfterMs < MaxAnswerMilliseconds) {
            ++retryWaits;
            if (!waitUnlessCancelled(answer.retryAfterMs))
                throw HttpError("cancelled");
            continue;
        }

        const QString here = QString::fromUtf8(encoded);
        QString next;
        if (isFollowedRedirect(statusCode) && !answer.location.trimmed().isEmpty()) {
            next = redirectTarget(here, locationText(answer.location));
        } else if (statusCode < 299 && !answer.refresh.isEmpty()) {
            const QString target = redirectTarget(here, locationText(answer.refresh));
            // A page that refreshes itself is shown all the same.
            const auto withoutFragment = [](const QString& u) {
                return QUrl(u, QUrl::TolerantMode).adjusted(QUrl::RemoveFragment).toEncoded();
            };
            if (!target.isEmpty() && withoutFragment(target) != withoutFragment(here))
                next = target;
        }
        if (!next.isEmpty()) {
            if (redirects >= MaxRedirects)
                throw HttpError("too many redirects");
            ++redirects;
            // The cap on the answer's length is one for the whole check: a chain of slow redirects
            // that has used it up gets no further request.
            if (millisecondsSince(checkStart) >= MaxAnswerMilliseconds)
                throw HttpError("the answer took too long");
            current = next;
            continue;
        }
        if (statusCode < 299) {
            if (OnSuccess)
                OnSuccess(GetCommand);
        } else {
            m_lastHint = answer.hint;
            if (OnFailure)
                OnFailure(GetCommand);
        }
        return;
    }
}

} // namespace lintora
