/*
 * Sends requests to the freight exchange and turns its answers into a token check, a posted load
 * or a firm's figures. Get and Post both build the address with ApiUrl and end in request(), which
 * adds the bearer token, waits for the answer and reports a failed connection itself, leaving code
 * 0. Card and GetCard call LoadAutorization first, so they re-read and re-check the token at each
 * lookup. NewGruz sends the Token member as it stands, so the token must have been loaded or
 * stored before it is called.
 */
#include "freight/AtiExchange.h"

#include "platform/net/Waiting.h"
#include "shell/AppContext.h"
#include "shell/ProgramSettings.h"
#include "shell/ServiceSecrets.h"
#include "shell/UserMessages.h"

#include <QUrl>

namespace kv::freight {

namespace {

const QString kRequestErrorTitle = QStringLiteral("Ошибка запроса");

// An INN or an exchange code as it may stand in an address: digits only.
bool plainCode(const QString& s)
{
    // The code is joined to a path or a query without escaping, so a character such as & or /
    // would change the address. An empty code and one of more than 20 characters are refused too.
    if (s.isEmpty() || s.size() > 20)
        return false;
    // Compared with the ASCII digits, because QChar::isDigit would also accept digits of other
    // scripts.
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

}  // namespace

QString SharedTokenKey()
{
    return QStringLiteral("KalvaroToken");
}

QString PersonalTokenKey(int userId)
{
    return QStringLiteral("KalvaroToken_%1").arg(userId);
}

AtiExchange::AtiExchange(AppContext& ctx) : m_ctx(ctx)
{
    httpOptions.connectTimeoutSeconds = 15;
    httpOptions.timeoutSeconds = 30;
    httpOptions.maxBytes = kMaxAnswerBytes;
    httpOptions.followRedirects = true;
    // An offer moved elsewhere is posted there, never told as added after a
    // GET of the new address.
    httpOptions.keepPostOnRedirect = true;
    httpOptions.userAgent.clear();
}

AtiExchange::~AtiExchange() = default;

QString AtiExchange::ApiUrl(const QString& uri) const
{
    const QString host = m_ctx.env().Settings.atiHost;
    // The empty address makes request() stop before anything is sent, so the token never leaves
    // for a plain http host.
    if (ProgramSettings::plainHttpHost(host))
        return QString();
    // The first question mark parts path from query: "v1.0/search/summary?inn=123" gives
    // "v1.0/search/summary" and "inn=123", while "account" has an empty query. The leading slash
    // is added below, so callers pass paths without one.
    const qsizetype q = uri.indexOf(u'?');
    const QString path = q < 0 ? uri : uri.left(q);
    const QString query = q < 0 ? QString() : uri.mid(q + 1);
    return ProgramSettings::outsideUrl(host, u'/' + path, query);
}

QString AtiExchange::secretFree(QString text) const
{
    // Replacing an empty string would put asterisks around every character of the text, and a very
    // short token would blot out ordinary words, hence the minimum of four.
    if (Token.size() >= 4)
        text.replace(Token, QStringLiteral("***"));
    return text;
}

QByteArray AtiExchange::request(net::HttpRequest r, const QString& token, int* code)
{
    *code = 0;
    // ApiUrl gives "" both for a plain http host and when no address is set, so the setting is
    // tested again here to choose the right message.
    if (r.url.isEmpty()) {
        m_ctx.messages().ShowInformation(
            kRequestErrorTitle,
            ProgramSettings::plainHttpHost(m_ctx.env().Settings.atiHost)
                ? QStringLiteral("Адрес сервиса АТИ задан с <b>http://</b>: токен не передается по незащищенному "
                                 "соединению.<br>Укажите адрес с https:// в config.ini.")
                : QStringLiteral("Не указан <b>адрес сервиса</b> АТИ."));
        return {};
    }
    if (r.method == "GET") {
        r.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
        r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    }
    if (!token.isEmpty())
        r.headers.append(qMakePair(QByteArray("Authorization"), QByteArray("Bearer ") + token.toUtf8()));
    // Created at the first request and not in the constructor, so that httpOptions changed on a
    // new object still take effect. Later requests reuse the same client.
    if (!m_http)
        m_http = std::make_unique<net::HttpClient>(httpOptions);
    // The request is captured by reference, which holds because Waiting hands back the result
    // before r goes out of scope.
    const net::HttpResult result = net::Waiting<net::HttpResult>([&] { return m_http->send(r); });
    // No answer, or a good one that did not arrive whole (cut short, or
    // more than an answer may hold).
    if (result.status == 0 || (!result.ok && result.status >= 200 && result.status < 300)) {
        m_ctx.messages().ShowInformation(QStringLiteral("Ошибка"),
                                         QStringLiteral("<b>Сервис АТИ</b> не ответил.<br>") +
                                             secretFree(result.error).toHtmlEscaped());
        return {};
    }
    *code = result.status;
    // An error status such as 404 is passed on with its body and without a message; what it means
    // is for the caller to decide.
    return result.body;
}

QByteArray AtiExchange::Get(const QString& uri, const QString& token, int* code)
{
    return request(net::HttpRequest::Get(ApiUrl(uri)), token, code);
}

QByteArray AtiExchange::Post(const QString& uri, const QString& token, const QByteArray& json, int* code)
{
    return request(net::HttpRequest::PostJson(ApiUrl(uri), json), token, code);
}

bool AtiExchange::CheckToken(const QString& token)
{
    // Cleared before the first return, so a refused or empty token never leaves the previous
    // account's name and state behind.
    AccountName.clear();
    Authorized = false;
    if (token.trimmed().isEmpty())
        return false;
    int code = 0;
    const QByteArray body = Get(QStringLiteral("account"), token.trimmed(), &code);
    const std::optional<QString> name =
        code >= 200 && code < 300 ? net::Waiting<std::optional<QString>>([&] { return ParseAccountName(body); })
                                  : std::nullopt;
    if (!name)
        return false;
    AccountName = *name;
    Authorized = true;
    return true;
}

bool AtiExchange::LoadAutorization()
{
    ServiceSecrets& secrets = m_ctx.secrets();
    // A stored personal token wins even when the exchange then refuses it; there is no second try
    // with the shared one.
    if (const auto own = secrets.Read(PersonalTokenKey(m_ctx.session().UserID))) {
        Token = *own;
        Personal = true;
    } else {
        // With neither token stored this is "", which CheckToken refuses without a request.
        Token = secrets.Read(SharedTokenKey()).value_or(QString());
        Personal = false;
    }
    return CheckToken(Token);
}

bool AtiExchange::StoreToken(const QString& token, bool personal)
{
    const QString key = personal ? PersonalTokenKey(m_ctx.session().UserID) : SharedTokenKey();
    const bool kept = m_ctx.secrets().Write(key, token.trimmed());
    // Set even when the store could not keep the token, so it can be used until LoadAutorization
    // reads the store again; the result only tells whether it was kept.
    Token = token.trimmed();
    Personal = personal;
    return kept;
}

bool AtiExchange::NewGruz(const LoadOffer& offer, QByteArray* clipboard)
{
    const QByteArray body = LoadOfferBody(offer);
    int code = 0;
    Post(QStringLiteral("loads"), Token, body, &code);
    if (code == 200) {
        m_ctx.messages().ShowInformation(QStringLiteral("АТИ"), QStringLiteral("<b>Груз успешно добавлен</b>."));
        return true;
    }
    // Code 0 means that request() has already shown a message, and a second one would follow
    // without this return.
    if (code == 0)
        return false;  // the failure has been told
    m_ctx.messages().ShowInformation(QStringLiteral("Ошибка размещения"),
                                     QStringLiteral("<b>Груз не был добавлен</b>.<br><br>") +
                                         PostingFailureReason(code));
    // Written only for the statuses CopyBodyOnFailure picks and otherwise left untouched, so the
    // caller should pass in an empty array.
    if (clipboard && CopyBodyOnFailure(code))
        *clipboard = body;
    return false;
}

AtiExchange::Lookup AtiExchange::Card(const QString& inn, FirmSummary* summary)
{
    const QString code = inn.trimmed();
    if (code.isEmpty()) {
        m_ctx.messages().ShowInformation(kRequestErrorTitle,
                                         QStringLiteral("<b>Отсутствует ИНН</b>, необходимый для запроса."));
        return Lookup::NoInn;
    }
    // False covers a missing token, a refused one and a check that got no answer.
    if (!LoadAutorization())
        return Lookup::NoToken;
    std::optional<FirmSummary> found;
    // An INN with anything but digits skips the request and ends in the "not found" message below.
    if (plainCode(code)) {
        int status = 0;
        const QByteArray body = Get(QStringLiteral("v1.0/search/summary?inn=") + code, Token, &status);
        if (status == 0)
            return Lookup::NotFound;  // told already
        found = net::Waiting<std::optional<FirmSummary>>([&] { return ParseSummary(body); });
    }
    if (!found) {
        m_ctx.messages().ShowInformation(kRequestErrorTitle, QStringLiteral("Данные <b>не найдены</b>."));
        return Lookup::NotFound;
    }
    *summary = *found;
    // The caller's summary is written on this path only; with the other results it keeps its old
    // contents.
    return Lookup::Found;
}

AtiExchange::Figures AtiExchange::GetCard(const QString& inn)
{
    // Returned as far as it got at each early exit. Unlike Card it shows no message of its own,
    // though request() still reports a connection failure.
    Figures f;
    const QString code = inn.trimmed();
    if (code.isEmpty())
        return f;
    if (!LoadAutorization()) {
        f.noToken = true;
        return f;
    }
    if (!plainCode(code))
        return f;
    int status = 0;
    const QByteArray body = Get(QStringLiteral("v1.0/search/summary?inn=") + code, Token, &status);
    const auto summary = net::Waiting<std::optional<FirmSummary>>([&] { return ParseSummary(body); });
    if (!summary)
        return f;
    f.summary = *summary;
    // The exchange's own code goes into the next path, so it is held to the same digits-only rule;
    // when it fails, the summary is returned without activity.
    if (!plainCode(summary->atiId))
        return f;
    const QByteArray stats =
        Get(QStringLiteral("v1.0/activities/statistics/") + summary->atiId + QStringLiteral("/year"), Token, &status);
    // A failed statistics request keeps the summary already found and leaves the activity at its
    // defaults.
    if (status >= 200 && status < 300)
        f.activity = net::Waiting<FirmActivity>([&] { return ParseStatistics(stats); });
    return f;
}

}  // namespace kv::freight
