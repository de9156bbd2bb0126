#include "platform/net/HttpClient.h"

#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace kv::net {

namespace {

void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    QByteArray* body;
    qint64 max;
    bool tooLarge = false;
};

size_t write(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->body->size() + qint64(n) > sink->max) {
        sink->tooLarge = true;
        return 0;  // aborts the transfer
    }
    sink->body->append(data, qsizetype(n));
    return n;
}

}  // namespace

HttpClient::HttpClient(HttpOptions options) : m_options(options) {}

HttpResult HttpClient::get(const QString& url) const
{
    HttpResult r;
    const QUrl u(url);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || u.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        r.error = QStringLiteral("Неверный адрес: %1").arg(url);
        return r;
    }
    initCurl();
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = QStringLiteral("Не удалось создать HTTP-соединение");
        return r;
    }
    const QByteArray address = u.toEncoded();
    Sink sink{&r.body, m_options.maxBytes};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_options.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(m_options.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Kalvaro");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    r.status = int(status);
    if (code != CURLE_OK) {
        r.body.clear();
        if (sink.tooLarge)
            r.error = QStringLiteral("Ответ сервера слишком велик");
        else
            r.error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        return r;
    }
    if (status < 200 || status > 299) {
        r.body.clear();
        r.error = QStringLiteral("Сервер ответил кодом %1").arg(status);
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace kv::net
