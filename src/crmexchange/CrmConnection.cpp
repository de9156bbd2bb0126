/*
 * Moves the account and options of the exchange between storage and CrmSettings, and posts XML
 * requests to the service. The settings live in three places: address and login in the constants,
 * the password in the secret store, the switches in an ini section. Nothing here copies loaded
 * settings into a connection, so Url and the login and password of Authorization must be set
 * before Authorize is called. Authorize sends its request through Post like any other and turns a
 * thrown CrmError into a Refusal, while direct callers of Post have to catch it themselves.
 */
#include "crmexchange/CrmConnection.h"

#include "crmexchange/CrmProtocol.h"
#include "platform/ini/IniFile.h"
#include "platform/net/Waiting.h"
#include "shell/AppContext.h"
#include "shell/ServiceSecrets.h"
#include "shell/WindowProtocol.h"

#include <QUrl>

namespace kv::crmexchange {

namespace {

const QString kSection = QStringLiteral("RBS");

// The two parts are joined with no separator added, so the path is right only if one of them
// brings it.
IniFile propertiesOf(AppContext& ctx)
{
    return IniFile(ctx.env().WorkDir + kPropertiesFile);
}

}  // namespace

// A password absent from the store becomes an empty string, which Authorize refuses before any
// request is sent. The ini defaults repeat the initial values of CrmSettings, so an absent key and
// a fresh struct agree.
CrmSettings LoadCrmSettings(AppContext& ctx)
{
    CrmSettings s;
    SettingsStore& st = ctx.settings();
    s.url = st.LoadConstantValue(QStringLiteral("RBS_URL"));
    s.login = st.LoadConstantValue(QStringLiteral("RBS_Login"));
    s.password = ctx.secrets().Read(kCrmPasswordSecret).value_or(QString());
    const IniFile ini = propertiesOf(ctx);
    s.updateData = ini.readBool(kSection, QStringLiteral("UpdateData"), false);
    // Kept as read: a stored 2 stays 2 here, counts as not 1 in crmPriority, and is written back
    // as 0 by the next save.
    s.mode = ini.readInteger(kSection, QStringLiteral("Mode"), 0);
    s.serviceId = ini.readString(kSection, QStringLiteral("ServiceID"), QStringLiteral("3"));
    s.clt = ini.readBool(kSection, QStringLiteral("CLT"), true);
    s.wrk = ini.readBool(kSection, QStringLiteral("WRK"), true);
    s.frm = ini.readBool(kSection, QStringLiteral("FRM"), true);
    s.ord = ini.readBool(kSection, QStringLiteral("ORD"), true);
    s.doc = ini.readBool(kSection, QStringLiteral("DOC"), true);
    return s;
}

// A password that could not be kept does not stop the save: the options are still written, and the
// result speaks for the password alone.
bool SaveCrmSettings(AppContext& ctx, const CrmSettings& s)
{
    SettingsStore& st = ctx.settings();
    st.SaveConstantValue(QStringLiteral("RBS_Login"), s.login);
    st.SaveConstantValue(QStringLiteral("RBS_URL"), s.url);
    const bool kept = ctx.secrets().Write(kCrmPasswordSecret, s.password);
    const auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    propertiesOf(ctx).writeStrings(kSection, {{QStringLiteral("UpdateData"), b(s.updateData)},
                                              {QStringLiteral("Mode"), s.mode == 1 ? QStringLiteral("1") : QStringLiteral("0")},
                                              {QStringLiteral("ServiceID"), s.serviceId},
                                              {QStringLiteral("CLT"), b(s.clt)},
                                              {QStringLiteral("WRK"), b(s.wrk)},
                                              {QStringLiteral("FRM"), b(s.frm)},
                                              {QStringLiteral("ORD"), b(s.ord)},
                                              {QStringLiteral("DOC"), b(s.doc)}});
    return kept;
}

QString CrmConnection::TrustedCertificates;
int CrmConnection::TimeoutSeconds = 100;

// Both statics are read at each call, so a change to them reaches connections made afterwards, not
// a client already built.
net::HttpOptions CrmConnection::DefaultOptions()
{
    net::HttpOptions o;
    o.connectTimeoutSeconds = TimeoutSeconds;
    o.timeoutSeconds = TimeoutSeconds;
    o.stallTimeoutSeconds = TimeoutSeconds;
    o.caFile = TrustedCertificates;
    // Post checks the scheme of Url alone; a followed redirect would carry the request to an
    // address that check has not seen.
    o.followRedirects = false;
    o.maxBytes = ReplyLimits{}.maxBytes;
    o.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    return o;
}

CrmConnection::CrmConnection(net::HttpOptions options) : m_http(std::make_unique<net::HttpClient>(std::move(options))) {}

CrmConnection::~CrmConnection() = default;

// The utf8 flag only labels the part and converts nothing, so xml must already be in the encoding
// the flag announces.
QByteArray CrmConnection::Post(const QByteArray& xml, bool utf8) const
{
    const QUrl url(Url.trimmed());
    // The password travels in the requests: never over plain http.
    if (!url.isValid() || url.scheme().compare(u"https", Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        throw CrmError(QStringLiteral("Ошибка подключения"),
                       QStringLiteral("Адрес системы <b>РосБизнесСофт</b> должен начинаться с <b>https://</b>."), false);
    net::MultipartPart part;
    part.name = QStringLiteral("xml");
    part.data = xml;
    part.contentType = utf8 ? QByteArray("text/plain; charset=utf-8") : QByteArray("text/plain");
    net::HttpRequest request = net::HttpRequest::PostMultipart(Url.trimmed(), {part});
    request.headers.append({QByteArray("Accept"),
                            QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")});
    const net::HttpResult r = net::Waiting<net::HttpResult>([&] { return m_http->send(request); });
    // Stored before the result is judged, so lastAnswer also holds the body of a failed call. A
    // refused address throws earlier and leaves the previous answer in place.
    m_lastAnswer = r.body;
    if (!r.ok) {
        // Status 0 means no status arrived. A 503 throws here with its status line, or the
        // client's error text if that line is empty; a 200 that broke off goes to the next branch.
        if (r.status != 0 && (r.status < 200 || r.status > 299))
            throw CrmError(QStringLiteral("Ошибка"), (r.statusLine.isEmpty() ? r.error : r.statusLine).toHtmlEscaped(), true);
        // A success status whose answer broke off (cut short, dropped, too
        // slow) is an answer not read, not a refusal of the service.
        if (r.status != 0)
            throw CrmError(QStringLiteral("Ошибка"),
                           QStringLiteral("Ответ системы <b>РосБизнесСофт</b> не прочитан:<br>") + r.error.toHtmlEscaped(),
                           false);
        throw CrmError(QStringLiteral("Ошибка подключения"),
                       QStringLiteral("Нет связи с системой <b>РосБизнесСофт</b>:<br>") + r.error.toHtmlEscaped(), false);
    }
    return r.body;
}

std::optional<CrmConnection::Refusal> CrmConnection::Authorize()
{
    if (Authorization.Login.isEmpty() || Authorization.Password.isEmpty() || Url.trimmed().isEmpty())
        return Refusal{QStringLiteral("Ошибка подключения"),
                       QStringLiteral("<b>Не указаны настройки</b> подключения к системе <b>РосБизнесСофт</b>.")};
    QByteArray answer;
    try {
        answer = Post(AuthRequest(Authorization.Login, Authorization.Password), false);
    } catch (const CrmError& e) {
        // Sess_id is left as it was: a call that failed says nothing about a session obtained
        // earlier, so a later "already known" answer can still succeed.
        return Refusal{e.title(), e.html()};
    }
    const std::optional<AuthAnswer> a = ReadAuthAnswer(answer);
    if (!a) {
        Authorization.Sess_id.clear();
        return Refusal{QStringLiteral("Ошибка"),
                       QStringLiteral("Ответ системы <b>РосБизнесСофт</b> не прочитан.")};
    }
    switch (a->kind) {
    case AuthAnswer::Session:
        Authorization.Sess_id = a->text;
        return std::nullopt;
    case AuthAnswer::AlreadyKnown:
        // "Already signed in" holds only for a session this window holds.
        if (!Authorization.Sess_id.isEmpty())
            return std::nullopt;
        // Sess_id is already empty here, so there is nothing to clear.
        return Refusal{};
    case AuthAnswer::Refused:
    case AuthAnswer::Nothing:
        break;
    }
    // A refusal or an answer without a result drops the old mark; otherwise a later "already
    // known" answer would pass as success on a session that no longer holds.
    Authorization.Sess_id.clear();
    return Refusal{};
}

}  // namespace kv::crmexchange
