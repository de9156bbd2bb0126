// A small HTTP client for the product's web service: GET into memory over
// http or https (certificates and host names verified), with time-outs and a
// size limit. Blocking: call it where the caller may wait.
#pragma once

#include <QByteArray>
#include <QString>

namespace kv::net {

struct HttpResult {
    bool ok = false;      // a 2xx answer arrived whole
    int status = 0;       // the HTTP status, 0 when no answer came
    QByteArray body;
    QString error;        // why it failed, for a message
};

struct HttpOptions {
    int connectTimeoutSeconds = 15;
    int timeoutSeconds = 120;           // the whole exchange
    qint64 maxBytes = 64 * 1024 * 1024; // a larger answer fails
};

class HttpClient {
public:
    explicit HttpClient(HttpOptions options = {});

    // GET; only http and https addresses are accepted. Redirects are not
    // followed: any status outside 2xx is a failure.
    HttpResult get(const QString& url) const;

private:
    HttpOptions m_options;
};

}  // namespace kv::net
