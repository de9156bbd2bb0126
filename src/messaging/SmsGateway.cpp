/*
 * Sends texts through an HTTP gateway, reads its short text answers and keeps the account
 * settings. SmsAccountStore joins the database row with the password from the secret store into an
 * SmsAccount, which SmsGateway then holds. A send normalises the number, builds the address,
 * passes it to request and records the outcome through log and saveToLog. The state, balance and
 * sender queries take the same request path but write no log row. Network calls run on a worker,
 * while database work stays on the calling thread.
 */
#include "messaging/SmsGateway.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "platform/net/Waiting.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/ServiceSecrets.h"

#include <QRegularExpression>
#include <QUrl>

namespace kv {

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

QString firstLine(const QString& text)
{
    // Stops at whichever of the two characters comes first, so "\r\n", "\n" and a lone "\r" all
    // end the line.
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? text : text.left(end);
}

QString cutAt(const QString& text, QChar c)
{
    const qsizetype i = text.indexOf(c);
    return i < 0 ? text : text.left(i);
}

// The account's address as a host and path: a scheme typed in front is
// dropped (requests go over https only).
QString hostPath(const QString& address)
{
    QString a = address.trimmed();
    for (const QString& scheme : {QStringLiteral("https://"), QStringLiteral("http://")}) {
        if (a.startsWith(scheme, Qt::CaseInsensitive))
            return a.mid(scheme.size());
    }
    return a;
}

}  // namespace

QString NormalizeSMSPhone(const QString& s)
{
    QString t = s;
    // Each cut works on what the one before left, so the result ends at the earliest separator
    // whatever the order. "8 (900) 000-00-00, 5" loses ", 5", leaves the digits 89000000000 and
    // becomes 79000000000.
    t = cutAt(t, u'\n');
    t = cutAt(t, u'\r');
    t = cutAt(t, u',');
    t = cutAt(t, u';');
    QString digits;
    for (QChar c : t) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    // Runs before the check below, which therefore sees the completed number: 4950000000 becomes
    // 74950000000 and is refused for its second digit, 4.
    if (digits.size() == 10)
        digits.prepend(u'7');
    else if (digits.size() == 11 && digits[0] == u'8')
        digits[0] = u'7';
    // The length test must stay first: it keeps digits[1] from being read in an empty string.
    if (digits.size() != 11 || digits[1] != u'9')
        return {};
    return digits;
}

QByteArray EncodeSmsText(const QString& text)
{
    static const QByteArray kPlain = "!$'()*-.@_";
    static const char kHex[] = "0123456789abcdef";
    QByteArray out;
    for (const char ch : text.toUtf8()) {
        // char may be signed, and a byte above 0x7f would then be negative and give a wrong index
        // into kHex. "Я" is the bytes d0 af and comes out as "%d0%af".
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || kPlain.contains(ch)) {
            out += ch;
        } else if (b == ' ') {
            // A typed "+" is not in kPlain and becomes "%2b", so it stays distinct from an encoded
            // space.
            out += '+';
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0f];
        }
    }
    return out;
}

QString SmsAccount::base() const
{
    // "host/api/send/" gives "host/api". An empty result leaves the state, balance and sender
    // addresses without a host, which request refuses before any network call.
    const QString a = hostPath(address);
    const qsizetype i = a.indexOf(QStringLiteral("/send/"));
    return i < 0 ? QString() : a.left(i);
}

std::optional<SmsAccount> SmsAccountStore::Load(bool askPassword) const
{
    db::Query q(m_ctx.db(), QStringLiteral("select * from SMS where ID=1"));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    SmsAccount a;
    a.login = q.str(QStringLiteral("ServiceLogin"));
    ServiceSecrets& secrets = m_ctx.secrets();
    // The user is asked only when there is a login to name in the prompt. If no password is
    // obtained either way, the account is still returned, with an empty one.
    if (askPassword && !a.login.isEmpty())
        a.password = secrets
                         .Need(kSmsPasswordSecret, S("Пароль SMS-сервиса"),
                               S("Пароль учетной записи %1 SMS-сервиса:").arg(a.login))
                         .value_or(QString());
    else
        a.password = secrets.Read(kSmsPasswordSecret).value_or(QString());
    a.fromName = q.str(QStringLiteral("FromName"));
    a.address = q.str(QStringLiteral("ServiceAddress"));
    // The column holds one sender name per line, the form Save writes; blank lines are dropped.
    for (const QString& line : q.str(QStringLiteral("CLT_MSG")).split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (!line.trimmed().isEmpty())
            a.senderNames << line.trimmed();
    }
    return a;
}

bool SmsAccountStore::Save(const SmsAccount& account, bool* passwordKept) const
{
    // The row is looked up, not told by the update's count: the server
    // counts only the rows it changed, and settings saved as they were
    // (a new password alone) change none.
    db::Query row(m_ctx.db(), QStringLiteral("select ID from SMS where ID=1"));
    row.open();
    if (row.isEmpty())
        return false;
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("update SMS set ServiceLogin=:ServiceLogin,"));
    q.add(QStringLiteral("FromName=:FromName, ServiceAddress=:ServiceAddress, CLT_MSG=:CLT_MSG where ID=1"));
    q.bind(QStringLiteral("ServiceLogin"), account.login)
        .bind(QStringLiteral("FromName"), account.fromName)
        .bind(QStringLiteral("ServiceAddress"), account.address)
        .bind(QStringLiteral("CLT_MSG"), account.senderNames.join(QStringLiteral("\r\n")));
    q.exec();
    // An empty password skips the write and counts as kept. The row is already updated here, so a
    // refusal by the store does not undo the other settings: Save still returns true, and only
    // passwordKept tells the caller.
    const bool kept = account.password.isEmpty() || m_ctx.secrets().Write(kSmsPasswordSecret, account.password);
    if (passwordKept)
        *passwordKept = kept;
    m_ctx.SaveToLog(S("Изменение SMS-настроек"));
    return true;
}

SmsGateway::SmsGateway(AppContext& ctx, SmsAccount account, net::HttpOptions options)
    : m_ctx(ctx), m_account(std::move(account)), m_options(std::move(options))
{
}

net::HttpOptions SmsGateway::DefaultOptions()
{
    // These are the constructor's default options; a caller that passes its own replaces the whole
    // set, size limit included.
    net::HttpOptions o;
    o.connectTimeoutSeconds = 15;
    o.timeoutSeconds = 30;
    o.maxBytes = 1024 * 1024;
    return o;
}

QString SmsGateway::SendUrl(const QString& number, const QString& text) const
{
    // "%2B" is the encoded plus sign, because a bare "+" in a query stands for a space. The number
    // is inserted without encoding and so must already be plain digits, as NormalizeSMSPhone
    // returns them. The full account address is used here, not base().
    return QStringLiteral("https://") + hostPath(m_account.address) + QStringLiteral("?phone=%2B") + number
           + QStringLiteral("&sender=") + QString::fromLatin1(EncodeSmsText(m_account.fromName))
           + QStringLiteral("&text=") + QString::fromLatin1(EncodeSmsText(text));
}

QString SmsGateway::StateUrl(const QString& messageId) const
{
    return QStringLiteral("https://") + m_account.base() + QStringLiteral("/messages/v1/status/?id=")
           + QString::fromLatin1(EncodeSmsText(messageId));
}

QString SmsGateway::BalanceUrl() const
{
    return QStringLiteral("https://") + m_account.base() + QStringLiteral("/messages/v2/balance/");
}

QString SmsGateway::SendersUrl() const
{
    return QStringLiteral("https://") + m_account.base() + QStringLiteral("/senders/");
}

// An exchange that did not succeed still yields its body when a status arrived, the body is not
// empty and there was no timeout. Without successOnly a returned text is therefore no proof of
// success, and the caller has to judge its content. The error pointer is written without a null
// check, so it must be valid.
std::optional<QString> SmsGateway::request(const QString& url, QString* error, bool successOnly) const
{
    const QUrl u(url);
    if (!u.isValid() || u.host().isEmpty()) {
        *error = S("Не указан адрес SMS-шлюза.");
        return std::nullopt;
    }
    net::HttpRequest r = net::HttpRequest::Get(url);
    r.user = m_account.login;
    r.password = m_account.password;
    net::HttpClient client(m_options);
    // On a worker while the interface waits: the database stays on the
    // caller's thread.
    const net::HttpResult res = net::Waiting<net::HttpResult>([&] { return client.send(r); });
    // A refusal of the gateway comes as the body of an error status too.
    if (res.ok || (!successOnly && res.status > 0 && !res.body.isEmpty() && !res.timedOut))
        return db::WithoutControlCharacters(QString::fromUtf8(res.body), true);
    *error = res.timedOut ? S("SMS-шлюз не ответил вовремя.") : res.error;
    // Guarantees that nullopt comes with a reason, since Send shows this text to the user.
    if (error->isEmpty())
        *error = S("Нет ответа SMS-шлюза.");
    return std::nullopt;
}

void SmsGateway::log(SmsSendResult& r, const QString& phone, const QString& text, const QString& answer)
{
    // The message went (and is paid for) whatever the log says: a row the
    // database does not take is told, and the sending stays as it went.
    try {
        // Only database errors are caught; an exception of another type leaves Send.
        r.logId = saveToLog(phone, text, answer);
    } catch (const db::DbError& e) {
        r.logId = 0;
        // The note goes into the HTML message alone; accepted and result keep the outcome of the
        // send.
        r.message += S("<br><br>Сообщение <b>не записано</b> в журнал SMS: ") + e.message().toHtmlEscaped();
    }
}

qint64 SmsGateway::saveToLog(const QString& phone, const QString& text, const QString& answer)
{
    QString id, result;
    const qsizetype eq = answer.indexOf(u'=');
    // Only the first "=" divides: "123=accepted" is stored as id "123" and result "accepted". An
    // answer without one goes whole into the result, with an empty id.
    if (eq >= 0) {
        id = db::LeftText(answer.left(eq).trimmed(), 255);
        result = db::LeftText(answer.mid(eq + 1), 255).trimmed();
    } else {
        result = db::LeftText(answer.trimmed(), 255);
    }
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("insert into SMS_Log (SendDate, PhoneNum, MesText, MesID, SendRes)"));
    q.add(QStringLiteral("values (:SendDate, :PhoneNum, :MesText, :MesID, :SendRes)"));
    // The phone arrives as the caller typed it, so it is normalised again for the row, while the
    // audit entry below keeps the typed form.
    q.bind(QStringLiteral("SendDate"), m_ctx.clock().now())
        .bind(QStringLiteral("PhoneNum"), NormalizeSMSPhone(phone))
        .bind(QStringLiteral("MesText"), text)
        .bind(QStringLiteral("MesID"), id)
        .bind(QStringLiteral("SendRes"), result);
    q.exec();
    const qint64 rowId = q.lastInsertId();
    m_ctx.SaveToLog(S("Отправка SMS на номер ") + phone);
    return rowId;
}

SmsSendResult SmsGateway::Send(const QString& phone, const QString& text, SmsKind kind)
{
    SmsSendResult r;
    const QString number = NormalizeSMSPhone(phone);
    // The result as plain text (a mass run's result lines), the message as
    // the HTML the user is shown.
    const auto fail = [&r](const QString& why) {
        // The reason may hold text from the gateway or the user, so the HTML form escapes it and
        // the plain form keeps it as it is. accepted is not touched and stays false.
        r.result = S("Ошибка отправки сообщения:") + QStringLiteral("\n\n") + why;
        r.message = S("Ошибка отправки сообщения:") + QStringLiteral("<br><br>") + why.toHtmlEscaped();
    };
    if (number.isEmpty()) {
        fail(S("Неверный номер мобильного телефона: ") + phone);
        return r;
    }
    // Trimming serves this test only; the text goes out with its outer blanks.
    if (text.trimmed().isEmpty()) {
        fail(S("Пустой текст сообщения."));
        return r;
    }
    QString error;
    const std::optional<QString> answer = request(SendUrl(number, text), &error);
    if (!answer) {
        fail(error);
        // An account address refused by the check in request also ends here, and so gets a log row
        // as well.
        log(r, phone, text, S("Ошибка: ") + error);
        return r;
    }
    const QString first = firstLine(*answer);
    // The verdict rests on the first line alone and is case-sensitive, whereas the refusal text
    // below is taken from the whole answer.
    if (!first.contains(QStringLiteral("accepted"))) {
        // What the user reads of a refusal: its first thousand characters.
        fail(db::LeftText(*answer, 1000));
    } else {
        r.accepted = true;
        r.result = S("Сообщение отправлено.");
        // There is no default branch: a new SmsKind needs its own case, or its success message
        // stays empty.
        switch (kind) {
        case SmsKind::ClientNotice:
            r.message = S("<b>SMS-уведомление</b> заказчику <b>успешно</b> отправлено.");
            break;
        case SmsKind::DriverNotice:
            r.message = S("<b>SMS-уведомление</b> водителю <b>успешно</b> отправлено.");
            break;
        case SmsKind::Free:
            r.message = S("<b>Ваше сообщение</b> — <b>успешно</b> отправлено.");
            break;
        }
    }
    // Must follow the code that sets the message, because log may append to it and a later
    // assignment would wipe the note. Only the first line is recorded, for accepted and refused
    // sends alike.
    log(r, phone, text, first);
    return r;
}

QString SmsGateway::MessageState(const QString& messageId)
{
    const QString failed = S("Ошибка запроса");
    if (messageId.trimmed().isEmpty())
        return failed;
    QString error;
    const std::optional<QString> answer = request(StateUrl(messageId.trimmed()), &error);
    if (!answer)
        return failed;
    const QString first = firstLine(*answer);
    const qsizetype eq = first.indexOf(u'=');
    // request may hand over the body of an error status, so an answer without "=" is treated as a
    // failed query. From "123=delivered" the caller gets "delivered".
    if (eq < 0)
        return failed;
    return db::LeftText(first.mid(eq + 1), 255).trimmed();
}

QString SmsGateway::Balance()
{
    const QString failed = S("Ошибка запроса баланса.");
    QString error;
    const std::optional<QString> answer = request(BalanceUrl(), &error);
    if (!answer)
        return failed;
    QString value = firstLine(*answer);
    // The currency mark tells a balance from other text, such as an error body.
    if (!value.contains(QStringLiteral("RUB")))
        return failed;
    const qsizetype semi = value.indexOf(u';');
    // From "RUB;1234.56" at most ten characters after the semicolon are taken, giving "1234.56",
    // and the cut at the point leaves "1234". The fraction is dropped, not rounded: 1234.99 also
    // shows as 1234. Without a semicolon the line is used from its start.
    if (semi >= 0)
        value = value.mid(semi + 1, 10);
    value = cutAt(value, u'.');
    return S("<b>Ваш баланс:</b>   ") + value.toHtmlEscaped() + S(" руб.");
}

std::optional<QStringList> SmsGateway::SenderNames()
{
    // Without both login and password no request is made.
    if (m_account.login.isEmpty() || m_account.password.isEmpty())
        return std::nullopt;
    // The error page of a refused request (a wrong password) is no list of
    // names: only an answer the gateway gave as a success is taken.
    QString error;
    const std::optional<QString> answer = request(SendersUrl(), &error, true);
    if (!answer)
        return std::nullopt;
    QStringList names;
    for (const QString& line : answer->split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (!line.trimmed().isEmpty())
            names << line.trimmed();
    }
    // A success without a single name counts as no answer, so a returned list has at least one
    // entry.
    if (names.isEmpty())
        return std::nullopt;
    return names;
}

}  // namespace kv
