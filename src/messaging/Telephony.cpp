/*
 * Talks to a telephone exchange through an HTTPS relay and matches a calling number to a client.
 * LoadCallSettings puts the settings together from the settings store and the workstation's secret
 * store; SaveCallSettings writes back only what differs. TelephonyClient cleans the relay host
 * once, in its constructor; after that Dial, LatestIncoming, MangoBalance and
 * RequestMangoConnection all go through post, which takes its address from Url and turns a failed
 * request into kError, so each of them tests for that mark first. When both exchanges are set up,
 * Mango goes first for calls out and in.
 */
#include "messaging/Telephony.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "platform/net/Waiting.h"
#include "shell/AppContext.h"
#include "shell/ServiceSecrets.h"
#include "shell/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace kv {

namespace telephony {

// The failure mark travels in the same string as a real answer, so callers compare the whole text
// with it before parsing anything.
const QString kError = QStringLiteral("!ERROR!");

// Ties a constant's name to the member that holds it, so that loading and saving run over one
// table and cannot drift apart.
struct Key {
    const char* name;
    QString CallSettings::*field;
};
// MangoSign and MegafonKey are left out because they belong in the secret store, MegafonCode
// because it is read under a name without a user's ID. Changing a name here cuts users off from
// the values already stored under it.
const Key kKeys[] = {
    {"MangoKey", &CallSettings::MangoKey},       {"MangoPhone", &CallSettings::MangoPhone},
    {"MangoInternal", &CallSettings::MangoInternal}, {"MegafonVats", &CallSettings::MegafonVats},
    {"MegafonPhone", &CallSettings::MegafonPhone},
};

QString keyOf(const Key& k, int userId) { return QString::fromLatin1(k.name) + u'_' + QString::number(userId); }

// The value of a JSON answer's field as text; nullopt when the answer is no
// JSON object with it.
std::optional<QString> jsonField(const QString& answer, const QString& field)
{
    const QJsonDocument doc = QJsonDocument::fromJson(answer.toUtf8());
    QJsonObject o = doc.object();
    // An array stands for its first element. Text that is no JSON leaves the object empty, so the
    // check for the field below covers that case too.
    if (doc.isArray() && !doc.array().isEmpty())
        o = doc.array().first().toObject();
    if (!o.contains(field))
        return std::nullopt;
    const QJsonValue v = o.value(field);
    if (v.isString())
        return v.toString();
    // Fifteen significant digits print 1000 as "1000" and 1234.5 as "1234.5", with no binary
    // rounding tail; Dial compares the result code as text and relies on this.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return std::nullopt;
}

// The last ten digits of each number of a phone text.
QStringList tails(const QString& text)
{
    QStringList out;
    // One phone field may hold several numbers. "+7 (916) 123-45-67; 12-34" gives just
    // "9161234567": punctuation is dropped, and the second part has fewer than ten digits.
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,;\\n]")))) {
        QString digits;
        for (QChar c : part) {
            if (c.isDigit())
                digits += c;
        }
        if (digits.size() >= 10)
            out << digits.right(10);
    }
    return out;
}

}  // namespace telephony

using namespace telephony;

QString CallerNumber(const QString& phone)
{
    QString p = phone.trimmed();
    // The plus has to go first, or the 7 behind it would not be the leading character tested next.
    if (p.startsWith(u'+'))
        p.remove(0, 1);
    if (p.startsWith(u'7') || p.startsWith(u'8'))
        p.remove(0, 1);
    return p.trimmed();
}

// Searches contact persons first and the clients' own phones second, so a number found in both
// places brings the contact's name along. Within each pass the row with the lowest ID wins.
std::optional<CallerClient> FindCallerClient(AppContext& ctx, const QString& phone)
{
    const QStringList wanted = tails(phone);
    if (wanted.isEmpty())
        return std::nullopt;
    // Just the first full number of the caller's text is looked for.
    const QString tail = wanted.first();
    db::Database& db = ctx.db();
    const QVariant yes = db.dialect().GetBool(true);
    db::Query c(db);
    c.add(QStringLiteral("select Клиенты.ID as К, Организация, ФИО, Заказчики.Телефон as Т from Заказчики, Клиенты"));
    c.add(QStringLiteral("where Клиенты.ID=Клиент_ID and Заказчики.Активно=:Да and Клиенты.Активно=:Да"));
    // The user's scope condition stands in a subselect over Клиенты alone, so an unqualified
    // column in it is resolved there first and not confused with one of Заказчики.
    c.add(QStringLiteral("and Клиент_ID in (select ID from Клиенты where Активно=:Да ") + ctx.session().UserCond
          + QStringLiteral(") order by Заказчики.ID"));
    c.bind(QStringLiteral("Да"), yes);
    // The comparison is made here and not in SQL because the stored phones are free text, with
    // several numbers and any punctuation.
    for (c.open(); !c.eof(); c.next()) {
        if (tails(c.str(QStringLiteral("Т"))).contains(tail))
            return CallerClient{c.integer(QStringLiteral("К")), c.str(QStringLiteral("Организация")),
                                c.str(QStringLiteral("ФИО"))};
    }
    db::Query o(db);
    o.add(QStringLiteral("select ID, Организация, КлтТел from Клиенты where Активно=:Да ") + ctx.session().UserCond);
    o.add(QStringLiteral("order by ID"));
    o.bind(QStringLiteral("Да"), yes);
    for (o.open(); !o.eof(); o.next()) {
        if (tails(o.str(QStringLiteral("КлтТел"))).contains(tail))
            return CallerClient{o.integer(QStringLiteral("ID")), o.str(QStringLiteral("Организация")), {}};
    }
    return std::nullopt;
}

// The user's ID is part of the name, so users sharing a workstation keep separate keys.
QString MangoSignSecret(int userId)
{
    return QStringLiteral("MangoSign_%1").arg(userId);
}

QString MegafonKeySecret(int userId)
{
    return QStringLiteral("MegafonKey_%1").arg(userId);
}

CallSettings LoadCallSettings(AppContext& ctx, int userId, bool askKeys)
{
    CallSettings s;
    // These fields must be filled before the secrets below: mango() and megafon() look at MangoKey
    // and MegafonVats to decide whether a key is worth asking for.
    for (const Key& k : kKeys)
        s.*k.field = ctx.settings().LoadConstantValue(keyOf(k, userId));
    s.MegafonCode = ctx.settings().LoadConstantValue(QStringLiteral("MegafonCode"));
    ServiceSecrets& secrets = ctx.secrets();
    const QString title = QStringLiteral("Виртуальная АТС");
    if (askKeys && s.mango())
        s.MangoSign = secrets.Need(MangoSignSecret(userId), title, QStringLiteral("Ключ для создания подписи Манго Офис:"))
                          .value_or(QString());
    else
        s.MangoSign = secrets.Read(MangoSignSecret(userId)).value_or(QString());
    // With both exchanges set up the Megafon key is not asked for, since Dial would use Mango
    // anyway; a key already stored is still read.
    if (askKeys && !s.mango() && s.megafon())
        s.MegafonKey = secrets.Need(MegafonKeySecret(userId), title,
                                    QStringLiteral("Ключ для авторизации в Виртуальной АТС Мегафон:"))
                           .value_or(QString());
    else
        s.MegafonKey = secrets.Read(MegafonKeySecret(userId)).value_or(QString());
    return s;
}

bool SaveCallSettings(AppContext& ctx, int userId, const CallSettings& s)
{
    // Loaded without askKeys, so saving never opens a question about a key.
    const CallSettings old = LoadCallSettings(ctx, userId);
    for (const Key& k : kKeys) {
        if (old.*k.field != s.*k.field)
            ctx.settings().SaveConstantValue(keyOf(k, userId), s.*k.field);
    }
    bool kept = true;
    // An empty key means "unchanged", so clearing the field does not erase the stored one. Write
    // stands before "&& kept" so that the second key is still tried when the first has failed.
    if (!s.MangoSign.isEmpty() && s.MangoSign != old.MangoSign)
        kept = ctx.secrets().Write(MangoSignSecret(userId), s.MangoSign) && kept;
    if (!s.MegafonKey.isEmpty() && s.MegafonKey != old.MegafonKey)
        kept = ctx.secrets().Write(MegafonKeySecret(userId), s.MegafonKey) && kept;
    return kept;
}

TelephonyClient::TelephonyClient(QString relayHost, net::HttpOptions options)
    : m_host(relayHost.trimmed()), m_options(std::move(options))
{
    if (m_host.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        m_host = m_host.mid(8);
    else if (m_host.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
        m_host.clear();  // the keys never go over plain http
    while (m_host.endsWith(u'/'))
        m_host.chop(1);
}

// The time and size limits keep a stalled or oversized answer from holding up the user for long.
net::HttpOptions TelephonyClient::DefaultOptions()
{
    net::HttpOptions o;
    o.connectTimeoutSeconds = 10;
    o.timeoutSeconds = 20;
    o.maxBytes = 256 * 1024;
    o.followRedirects = true;  // https to https only
    return o;
}

QString TelephonyClient::Url(const QString& path) const
{
    // A slash or question mark in the host would shift the path, and "@" would turn the text
    // before it into a user name and send the request to another host.
    if (m_host.isEmpty() || m_host.contains(u'/') || m_host.contains(u'@') || m_host.contains(u'?'))
        return {};
    const QUrl u(QStringLiteral("https://") + m_host + path);
    return u.isValid() && !u.host().isEmpty() ? u.toString() : QString();
}

QString TelephonyClient::post(const QString& path, const QList<net::FormField>& fields)
{
    const QString url = Url(path);
    if (url.isEmpty())
        return kError;
    net::HttpClient client(m_options);
    const net::HttpRequest r = net::HttpRequest::PostForm(url, fields);
    // The lambda borrows client and r, which live until the result is back.
    const net::HttpResult res = net::Waiting<net::HttpResult>([&] { return client.send(r); });
    if (!res.ok)
        return kError;
    return db::WithoutControlCharacters(QString::fromUtf8(res.body), true);
}

// The three outcomes differ in which field is filled: the number in panel for a call under way,
// the failure text in panel when the relay gave no answer, and error for a refusal. With no number
// or no exchange both stay empty.
CallOutcome TelephonyClient::Dial(const CallSettings& s, const QString& number)
{
    const QString failed = QStringLiteral("Ошибка вызова");
    if (number.isEmpty())
        return {};
    if (s.mango()) {
        const QString answer = post(QStringLiteral("/mango/callback/"), {{QStringLiteral("key"), s.MangoKey},
                                                                         {QStringLiteral("salt"), s.MangoSign},
                                                                         {QStringLiteral("from"), s.MangoInternal},
                                                                         {QStringLiteral("phone"), number}});
        if (answer == kError || answer.isEmpty())
            return {failed, {}};
        QString result = jsonField(answer, QStringLiteral("result")).value_or(QString());
        // Fallback for an answer that does not parse: the text after the field name is taken and
        // its last character, normally the closing brace, dropped. From "result":1000} it leaves
        // "1000".
        if (result.isEmpty()) {
            const QString key = QStringLiteral("\"result\":");
            const qsizetype at = answer.indexOf(key);
            if (at >= 0) {
                QString tail = db::LeftText(answer.mid(at + key.size()), 255);
                tail.chop(1);
                result = tail.trimmed();
            }
        }
        if (result == u"1000")
            return {number, {}};
        // Any other code counts as a refusal; without a code the start of the raw answer is shown
        // instead.
        return {{}, result.isEmpty() ? db::LeftText(answer, 255) : result};
    }
    if (s.megafon()) {
        const QString answer = post(QStringLiteral("/megafon/makecall/"), {{QStringLiteral("key"), s.MegafonKey},
                                                                           {QStringLiteral("vats"), s.MegafonVats},
                                                                           {QStringLiteral("from"), s.MegafonPhone},
                                                                           {QStringLiteral("phone"), number}});
        if (answer == kError || answer.isEmpty())
            return {failed, {}};
        // A call accepted by Megafon is recognised by the uuid in the answer, whose value is not
        // used.
        if (!answer.contains(QStringLiteral("\"uuid\":")))
            return {{}, db::LeftText(answer, 255)};
        return {number, {}};
    }
    return {};
}

QString TelephonyClient::LatestIncoming(const CallSettings& s)
{
    QList<net::FormField> fields;
    if (s.mango()) {
        fields = {{QStringLiteral("key"), s.MangoKey}};
        if (!s.MangoPhone.isEmpty())
            fields.append({QStringLiteral("phone"), s.MangoPhone});
    } else if (s.megafon()) {
        // Incoming Megafon calls are asked for with the installation's code, not the user's key;
        // the phone, when set, is sent along with it.
        fields = {{QStringLiteral("key"), s.MegafonCode}};
        if (!s.MegafonPhone.isEmpty())
            fields.append({QStringLiteral("phone"), s.MegafonPhone});
    } else {
        return {};
    }
    const QString answer = post(s.mango() ? QStringLiteral("/mango/") : QStringLiteral("/megafon/"), fields);
    if (answer == kError)
        return {};
    // Only the text before the first "<br>" counts; without one the whole answer is taken.
    const qsizetype br = answer.indexOf(QStringLiteral("<br>"));
    return db::LeftText((br < 0 ? answer : answer.left(br)).trimmed(), 50);
}

QString TelephonyClient::MangoConnectionText(const QString& userName)
{
    return QStringLiteral(", подключиться к Манго Офис: \r\r") + userName;
}

bool TelephonyClient::RequestMangoConnection(const QString& userName)
{
    const QString answer = post(QStringLiteral("/contact/"), {{QStringLiteral("mess"), MangoConnectionText(userName)}});
    // Only a failed request counts as false; the text of the answer is not looked at.
    return answer != kError;
}

std::optional<QString> TelephonyClient::MangoBalance(const CallSettings& s)
{
    const QString answer = post(QStringLiteral("/mango/balance/"),
                                {{QStringLiteral("key"), s.MangoKey}, {QStringLiteral("salt"), s.MangoSign}});
    if (answer == kError || answer.trimmed().isEmpty())
        return std::nullopt;
    // The brackets make the answer an array, of which jsonField reads the first object:
    // {"balance":1234.5} gives "1234.5", returned as "1234,5".
    const std::optional<QString> v = jsonField(QLatin1Char('[') + answer + QLatin1Char(']'), QStringLiteral("balance"));
    if (!v || v->isEmpty())
        return std::nullopt;
    return QString(*v).replace(u'.', u',');
}

}  // namespace kv
