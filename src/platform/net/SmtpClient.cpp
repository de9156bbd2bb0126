/*
 * Sends mail through libcurl's SMTP support and keeps the curl handle between messages, so that a
 * later message can use the same connection. send() checks the host and the envelope before any
 * network work, then lets perform() set up the handle and run the transfer, during which curl
 * pulls the message bytes through readMessage(). perform() only reports what happened; send()
 * decides from that and from m_carried whether to try again. m_handle and m_carried change
 * together: where the handle is dropped, the count goes back to zero.
 */
#include "platform/net/SmtpClient.h"

#include "platform/net/CurlSupport.h"

#include <QUrl>

#include <cstring>

namespace kv::net {

using detail::EasyHandle;
using detail::StringList;

namespace {

// Borrows the message, so the bytes must stay in place until the transfer has ended.
struct Reader {
    const QByteArray* data;
    qsizetype pos = 0;
};

size_t readMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* r = static_cast<Reader*>(user);
    // Limited both by curl's buffer and by what is left. A message of 100000 bytes read through a
    // 65536-byte buffer gives 65536, then 34464, then 0, and 0 tells curl that the data has ended.
    const qsizetype n = qMin(qsizetype(size * count), r->data->size() - r->pos);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, r->data->constData() + r->pos, size_t(n));
    r->pos += n;
    return size_t(n);
}

}  // namespace

bool IsMailAddress(const QString& address)
{
    // Exactly one "@" that is neither first nor last leaves text on both sides of it.
    if (address.count(u'@') != 1 || address.startsWith(u'@') || address.endsWith(u'@') || address.size() > 254)
        return false;
    for (const QChar c : address) {
        // perform() puts the address between "<" and ">", so a bracket, blank or line break inside
        // it would spoil the envelope line. Letters outside ASCII pass.
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == u'<' || c == u'>' || c == u',' || c == u';'
            || c == u'"' || c == u'(' || c == u')' || c == u'\\')
            return false;
    }
    return true;
}

SmtpResult SendMail(const SmtpOptions& o, const QString& from, const QStringList& to, const QByteArray& message)
{
    // The session lives for this one call, so m_carried is 0 and the second attempt in send() does
    // not take place.
    return SmtpSession(o).send(from, to, message);
}

SmtpSession::SmtpSession(const SmtpOptions& options) : m_options(options) {}

// Defined here because the header only declares EasyHandle, and unique_ptr needs the complete type
// to delete it.
SmtpSession::~SmtpSession() = default;

SmtpResult SmtpSession::send(const QString& from, const QStringList& to, const QByteArray& message)
{
    const SmtpOptions& o = m_options;
    SmtpResult r;
    if (o.host.isEmpty()) {
        r.error = QStringLiteral("Не указан SMTP-сервер");
        return r;
    }
    if (!IsMailAddress(from)) {
        r.error = QStringLiteral("Неверный адрес отправителя: %1").arg(from);
        return r;
    }
    if (to.isEmpty()) {
        r.error = QStringLiteral("Не указан адрес получателя");
        return r;
    }
    for (const QString& a : to) {
        if (!IsMailAddress(a)) {
            r.error = QStringLiteral("Неверный адрес получателя: %1").arg(a);
            return r;
        }
    }
    detail::InitCurl();
    r = perform(from, to, message);
    // A connection that carried a message before and is dropped now (the
    // server closed it between two messages or went away mid-run) is made
    // anew once; a new connection that fails is the server's answer.
    if (!r.ok && r.dropped && m_carried > 0) {
        m_handle.reset();
        m_carried = 0;
        r = perform(from, to, message);
    }
    // After a failure the next message starts on a new handle, and with the count at 0 it gets no
    // second attempt of its own.
    if (!r.ok) {
        m_handle.reset();
        m_carried = 0;
        return r;
    }
    ++m_carried;
    return r;
}

SmtpResult SmtpSession::perform(const QString& from, const QStringList& to, const QByteArray& message)
{
    const SmtpOptions& o = m_options;
    SmtpResult r;
    if (!m_handle)
        m_handle = std::make_unique<EasyHandle>();
    CURL* c = m_handle->curl;
    if (!c) {
        r.error = QStringLiteral("Не удалось создать SMTP-соединение");
        return r;
    }
    // Colons and square brackets stay unescaped so that an IPv6 literal remains readable as a
    // host.
    const QByteArray url = (o.security == SmtpSecurity::Ssl ? QByteArray("smtps://") : QByteArray("smtp://"))
                           + QUrl::toPercentEncoding(o.host, ":[]") + ':' + QByteArray::number(o.port);
    const QByteArray sender = '<' + from.toUtf8() + '>';
    // curl keeps just the pointer to this list, so it has to live until the transfer is over.
    StringList recipients;
    for (const QString& a : to)
        recipients.append('<' + a.toUtf8() + '>');
    const QByteArray user = o.user.toUtf8(), password = o.password.toUtf8();
    char error[CURL_ERROR_SIZE] = {};
    Reader reader{&message};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, sender.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.list);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &reader);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(o.connectTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(o.timeoutSeconds));
    // Keeps curl from using signals for its time-outs, which matters when the transfer runs on a
    // worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    // CURLUSESSL_ALL makes the transfer fail when TLS cannot be started, instead of going on in
    // plain text. The options are fixed for the life of the session, so what is set conditionally
    // here need not be cleared on a reused handle.
    if (o.security == SmtpSecurity::StartTls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    detail::SetTlsRules(c, o.caFile);
    if (!o.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    const CURLcode code = curl_easy_perform(c);
    // The handle outlives this call (the connection stays for the next
    // message): it keeps nothing that points into this frame.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
    if (code != CURLE_OK) {
        r.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        // Only errors in the middle of an exchange count as dropped; a failed connect or a refused
        // login does not, and so is not repeated by send().
        r.dropped = code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING;
        r.error = detail::FailureText(code, error);
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace kv::net
