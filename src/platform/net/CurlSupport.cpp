/*
 * Holds the libcurl settings and messages that the clients share. A client initialises the
 * library, applies the TLS rules to its easy handle before the transfer, and turns a failed
 * transfer's code and error buffer into text for the user. Only the one-time flag is kept between
 * calls.
 */
#include "platform/net/CurlSupport.h"

#include <QFile>

#include <mutex>

namespace kv::net::detail {

// Threads that arrive together wait here until the first one has finished the initialisation.
void InitCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void SetTlsRules(CURL* curl, const QString& caFile)
{
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // This value sets the lowest version accepted; TLS 1.3 can still be negotiated.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!caFile.isEmpty()) {
        const QByteArray path = QFile::encodeName(caFile);
        curl_easy_setopt(curl, CURLOPT_CAINFO, path.constData());  // copied by libcurl
        // Without this, a certificate directory built into libcurl would still count beside
        // caFile.
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
}

QString FailureText(CURLcode code, const char* errorBuffer)
{
    QString what;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        what = QStringLiteral("Сервер не найден");
        break;
    case CURLE_COULDNT_CONNECT:
        what = QStringLiteral("Не удалось подключиться к серверу");
        break;
    case CURLE_OPERATION_TIMEDOUT:
        what = QStringLiteral("Сервер не ответил вовремя");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        what = QStringLiteral("Сертификат сервера не прошёл проверку");
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
        what = QStringLiteral("Не удалось установить защищённое соединение");
        break;
    case CURLE_PARTIAL_FILE:
        what = QStringLiteral("Ответ сервера получен не полностью");
        break;
    case CURLE_LOGIN_DENIED:
        what = QStringLiteral("Сервер отклонил имя пользователя или пароль");
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        what = QStringLiteral("Соединение с сервером прервано");
        break;
    default:
        what = QStringLiteral("Ошибка связи с сервером");
        break;
    }
    // The buffer holds the details of this particular transfer, so it goes first; a null or empty
    // one falls back to the general text for the code.
    const QString detail = QString::fromUtf8(errorBuffer && errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    return detail.isEmpty() ? what : what + QStringLiteral(" (") + detail.trimmed() + u')';
}

}  // namespace kv::net::detail
