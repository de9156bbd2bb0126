// The program's HTTP client: GET, HEAD and POST (form, JSON, multipart) over
// http or https, with basic authentication, the cookies of one client kept
// between its requests, time-outs on the connect and on the whole exchange,
// and a size limit. Certificates and host names are always verified.
// Blocking: run it on a worker (Waiting.h) where the interface must not stop.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace kv::net {

struct HttpResult {
    bool ok = false;        // a 2xx answer arrived whole
    int status = 0;         // the HTTP status, 0 when no answer came
    QByteArray body;        // the answer's body, that of an error status too
    QString error;          // why it failed, for a message; "" when ok
    QString statusLine;     // the answer's first line, "HTTP/1.1 400 Bad Request"
    bool timedOut = false;  // the server did not answer in time
    qint64 contentLength = -1;  // the size the answer announced; -1 none
    QByteArray contentType;     // as the answer gave it
};

struct HttpOptions {
    int connectTimeoutSeconds = 15;
    int timeoutSeconds = 120;            // the whole exchange
    // A transfer during which nothing arrives for this long fails (for
    // long downloads with a long whole-exchange time-out); 0 = no such limit.
    int stallTimeoutSeconds = 0;
    qint64 maxBytes = 64 * 1024 * 1024;  // a larger answer fails
    // At most five, to http or https only; from an https address to https
    // only.
    bool followRedirects = false;
    // When following: a POST moved by 301 or 302 goes on as the same POST
    // with its body, not as a GET whose answer would tell nothing of what was
    // posted; a 303 (posted, the result elsewhere) is read with a GET.
    bool keepPostOnRedirect = false;
    // The certificates to trust instead of the system's ("" = the system's).
    QString caFile;
    QByteArray userAgent = "Kalvaro";
};

struct FormField {
    QString name;
    QString value;
};

// One part of a multipart/form-data body: a field, or a file when fileName
// is set.
struct MultipartPart {
    QString name;
    QByteArray data;
    QString fileName;
    QByteArray contentType;
};

struct HttpRequest {
    QByteArray method = "GET";
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QList<MultipartPart> multipart;  // when not empty: the body, as multipart/form-data
    QString user;                    // basic authentication when not empty
    QString password;

    static HttpRequest Get(const QString& url);
    static HttpRequest Head(const QString& url);
    // application/x-www-form-urlencoded, UTF-8.
    static HttpRequest PostForm(const QString& url, const QList<FormField>& fields);
    static HttpRequest PostJson(const QString& url, const QByteArray& json);
    static HttpRequest PostMultipart(const QString& url, const QList<MultipartPart>& parts);
};

// Receives the body as it arrives (instead of HttpResult::body); false
// stops the transfer.
using BodySink = std::function<bool(const char* data, qint64 size)>;
// The bytes received so far and the bytes expected (-1 while unknown);
// false stops the transfer.
using Progress = std::function<bool(qint64 received, qint64 total)>;

class HttpClient {
public:
    explicit HttpClient(HttpOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Only http and https addresses are accepted. Redirects are followed only
    // when the options say so: otherwise any status outside 2xx is a failure.
    HttpResult get(const QString& url) const;
    HttpResult head(const QString& url) const;
    HttpResult send(const HttpRequest& request) const;
    HttpResult send(const HttpRequest& request, const BodySink& sink, const Progress& progress = {}) const;

    const HttpOptions& options() const { return m_options; }
    // Forgets the cookies the servers have set.
    void clearCookies() const;

private:
    HttpOptions m_options;
    struct Cookies;
    std::unique_ptr<Cookies> m_cookies;
};

// The address as it may be shown or logged: scheme, host, port and path,
// without user, password, query or fragment.
QString DisplayAddress(const QString& url);

}  // namespace kv::net
