/*
 * Runs each HTTP exchange as one blocking libcurl call and turns its outcome into an HttpResult.
 * The request builders fill an HttpRequest; send() refuses a bad address, sets up the handle and
 * performs the transfer, while libcurl calls back with header lines, body blocks and progress. The
 * callbacks share a Transfer on send()'s stack, whose flags later tell why a transfer was broken
 * off. The cookie store outlasts a request and is shared under locks, so a client must outlive the
 * requests still running on it.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/CurlSupport.h"

#include <QUrl>
#include <QUrlQuery>

#include <mutex>

namespace kv::net {

using detail::EasyHandle;
using detail::StringList;

// The cookies of one client: a libcurl share of the cookie store, locked
// for the requests of several threads.
struct HttpClient::Cookies {
    CURLSH* share = curl_share_init();
    // One mutex for each kind of shared data, indexed by the number libcurl passes to the
    // callbacks.
    std::mutex locks[CURL_LOCK_DATA_LAST];

    Cookies()
    {
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &lock);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &unlock);
        // The callbacks reach the mutexes through this pointer, so the object must keep its
        // address; the client holds it by unique_ptr.
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    // libcurl may take the locks during the cleanup. The mutexes still exist then, because members
    // are destroyed after the destructor's body.
    ~Cookies() { curl_share_cleanup(share); }

    // The access kind is ignored: two readers exclude each other as well.
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<Cookies*>(user)->locks[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) { static_cast<Cookies*>(user)->locks[data].unlock(); }
};

namespace {

// The state of one send(), given to the callbacks as their user pointer; it must stay in place
// until curl_easy_perform returns.
struct Transfer {
    HttpResult* result;
    const BodySink* sink;
    const Progress* progress;
    qint64 max;
    qint64 received = 0;
    // libcurl itself reports just a failed callback; this flag and the next keep the reason for
    // send()'s message.
    bool tooLarge = false;
    bool stopped = false;
};

// Takes one block of the body. Any return value other than the block's size makes libcurl fail the
// transfer.
size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const qint64 n = qint64(size * count);
    // Counted here as well as by CURLOPT_MAXFILESIZE_LARGE, since a server need not announce a
    // length. The limit itself is allowed: with max 10 and 8 received, a block of 2 passes and one
    // of 3 is refused whole.
    if (t->received + n > t->max) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->received += n;
    if (t->sink && *t->sink) {
        if (!(*t->sink)(data, n)) {
            t->stopped = true;
            return 0;
        }
        // The sink has the bytes, so result->body stays empty.
        return size_t(n);
    }
    t->result->body.append(data, qsizetype(n));
    return size_t(n);
}

// libcurl passes one whole header line a call, for every answer of the exchange, so what remains
// at the end describes the last answer.
size_t readHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new answer (after a redirect or a 100 Continue): start afresh.
        t->result->statusLine = QString::fromLatin1(line);
        // Without this reset, the length of a redirect's page would pass for that of a final
        // answer that announces none.
        t->result->contentLength = -1;
        t->result->contentType.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qint64 v = value.toLongLong(&ok);
            // A length that is no number, or a negative one, counts as not announced.
            t->result->contentLength = ok && v >= 0 ? v : -1;
        } else if (name == "content-type") {
            t->result->contentType = value;
        }
    }
    return n;
}

// libcurl calls this also while no data flows, so the caller can stop a silent transfer too.
int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    if (!t->progress || !*t->progress)
        return 0;
    // libcurl gives a total of 0 while the size is unknown; the caller gets -1 for it.
    if (!(*t->progress)(qint64(now), total > 0 ? qint64(total) : -1)) {
        t->stopped = true;
        return 1;  // aborts the transfer
    }
    return 0;
}

bool acceptedAddress(const QUrl& u)
{
    const QString scheme = u.scheme().toLower();
    return u.isValid() && !u.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

}  // namespace

HttpRequest HttpRequest::Get(const QString& url)
{
    HttpRequest r;
    r.url = url;
    return r;
}

HttpRequest HttpRequest::Head(const QString& url)
{
    HttpRequest r;
    r.method = "HEAD";
    r.url = url;
    return r;
}

HttpRequest HttpRequest::PostForm(const QString& url, const QList<FormField>& fields)
{
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    QByteArray body;
    for (const FormField& f : fields) {
        // Works as the test for the first field because each field adds at least its "=", even
        // with an empty name and value.
        if (!body.isEmpty())
            body += '&';
        // Encoding both sides keeps "&" and "=" inside a value from splitting it: the value "a
        // b&c" goes as "a%20b%26c".
        body += QUrl::toPercentEncoding(f.name) + '=' + QUrl::toPercentEncoding(f.value);
    }
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded; charset=utf-8")));
    return r;
}

HttpRequest HttpRequest::PostJson(const QString& url, const QByteArray& json)
{
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.body = json;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    r.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    return r;
}

HttpRequest HttpRequest::PostMultipart(const QString& url, const QList<MultipartPart>& parts)
{
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    // No Content-Type is set here: libcurl writes it, with the boundary it has chosen.
    r.multipart = parts;
    return r;
}

HttpClient::HttpClient(HttpOptions options) : m_options(std::move(options))
{
    // Must come before the Cookies are made, as their curl_share_init needs an initialised
    // library.
    detail::InitCurl();
    m_cookies = std::make_unique<Cookies>();
}

HttpClient::~HttpClient() = default;

void HttpClient::clearCookies() const
{
    EasyHandle h;
    if (!h.curl)
        return;
    // The share has to be attached first, so that "ALL" empties the common store and not one of
    // this handle's own.
    curl_easy_setopt(h.curl, CURLOPT_SHARE, m_cookies->share);
    curl_easy_setopt(h.curl, CURLOPT_COOKIELIST, "ALL");
}

HttpResult HttpClient::get(const QString& url) const
{
    return send(HttpRequest::Get(url));
}

HttpResult HttpClient::head(const QString& url) const
{
    return send(HttpRequest::Head(url));
}

HttpResult HttpClient::send(const HttpRequest& request) const
{
    return send(request, {}, {});
}

HttpResult HttpClient::send(const HttpRequest& request, const BodySink& sink, const Progress& progress) const
{
    HttpResult r;
    const QUrl u(request.url);
    if (!acceptedAddress(u)) {
        r.error = QStringLiteral("Неверный адрес: %1").arg(DisplayAddress(request.url));
        return r;
    }
    EasyHandle h;
    CURL* curl = h.curl;
    if (!curl) {
        r.error = QStringLiteral("Не удалось создать HTTP-соединение");
        return r;
    }
    const QByteArray address = u.toEncoded();
    Transfer t{&r, &sink, &progress, m_options.maxBytes};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    if (m_options.followRedirects) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        // A request that began over https never goes on in clear: its
        // cookies, its authentication and the answer would travel unprotected.
        const bool secure = u.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
        // A redirect to a scheme not listed here ends the transfer with
        // CURLE_UNSUPPORTED_PROTOCOL, which gets its own message below.
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
        if (m_options.keepPostOnRedirect)
            curl_easy_setopt(curl, CURLOPT_POSTREDIR, long(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
    } else {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    }
    detail::SetTlsRules(curl, m_options.caFile);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_options.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(m_options.timeoutSeconds));
    if (m_options.stallTimeoutSeconds > 0) {
        // Fewer than 1 byte a second for the whole stall time ends the transfer, with the same
        // code as a time-out.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(m_options.stallTimeoutSeconds));
    }
    // Keeps libcurl from using signals for its time-outs, which would be unsound with requests on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, m_options.userAgent.constData());
    // Refuses an answer whose announced length is over the limit before its body is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_options.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_SHARE, m_cookies->share);
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // the cookie engine, in memory
    if (progress) {
        // libcurl leaves the progress callback uncalled unless this is switched off.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    }

    // The method and the body.
    const QByteArray method = request.method.toUpper();
    curl_mime* mime = nullptr;
    // HEAD comes first, so a body or parts in such a request are ignored. NOBODY also tells
    // libcurl not to wait for the body whose length the answer may announce.
    if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (!request.multipart.isEmpty()) {
        mime = curl_mime_init(curl);
        for (const MultipartPart& p : request.multipart) {
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, p.name.toUtf8().constData());
            // The size is given, so zero bytes in the data survive; libcurl copies the data.
            curl_mime_data(part, p.data.constData(), size_t(p.data.size()));
            if (!p.fileName.isEmpty())
                curl_mime_filename(part, p.fileName.toUtf8().constData());
            if (!p.contentType.isEmpty())
                curl_mime_type(part, p.contentType.constData());
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
        if (method != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    } else if (method == "POST" || method == "PUT" || method == "PATCH" || !request.body.isEmpty()) {
        // A body, or a method that expects one: its length is sent, 0 too.
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The size must be set before the body is copied: without it libcurl would measure the
        // body as a C string and cut it at the first zero byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, request.body.constData());
        if (method != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    } else if (method != "GET") {
        // A method without a body, such as DELETE; a plain GET is libcurl's default and needs
        // nothing.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    }
    StringList headers;
    for (const auto& [name, value] : request.headers)
        headers.append(name + ": " + value);
    headers.append("Expect:");  // no 100-continue round trip
    // libcurl keeps the pointer and does not copy the list, so the list has to live until the
    // transfer is over.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    QByteArray user, password;
    if (!request.user.isEmpty()) {
        user = request.user.toUtf8();
        password = request.password.toUtf8();
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }

    // Blocks until the exchange ends; the callbacks run on this thread during the call.
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Not earlier: the handle reads the parts from this structure while it sends.
    if (mime)
        curl_mime_free(mime);
    r.status = int(status);
    if (code != CURLE_OK) {
        // A partial body is dropped so that it cannot pass for an answer; a sink has already
        // received its share. The status may still be 200 here, so callers must go by ok.
        r.body.clear();
        r.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            r.error = QStringLiteral("Ответ сервера слишком велик");
        else if (t.stopped)
            r.error = QStringLiteral("Загрузка прервана");
        else if (code == CURLE_UNSUPPORTED_PROTOCOL && m_options.followRedirects)
            r.error = QStringLiteral("Сервер перенаправил запрос на незащищённый или неверный адрес");
        else
            r.error = detail::FailureText(code, errorBuffer);
        return r;
    }
    // A redirect that was not followed ends here too. The body is kept, since servers often
    // explain an error in it.
    if (status < 200 || status > 299) {
        r.error = QStringLiteral("Сервер ответил кодом %1").arg(status);
        return r;
    }
    r.ok = true;
    return r;
}

// Also used in send()'s own message for a refused address. Text that does not parse, or has no
// scheme, is replaced by a fixed phrase, since its secret parts could not be told apart.
QString DisplayAddress(const QString& url)
{
    QUrl u(url);
    if (!u.isValid() || u.scheme().isEmpty())
        return QStringLiteral("(неверный адрес)");
    return u.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toDisplayString();
}

}  // namespace kv::net
