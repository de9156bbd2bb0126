/*
 * Writes a load offer as JSON text and turns the exchange's JSON answers into plain structures.
 * LoadOfferBody builds each nested object with a Writer of its own and inserts the finished text
 * into the outer one. The parsers all start with readJson, then pass single values through text or
 * wholeNumber. Nothing here throws on bad input: a parser gives nothing, or zeros in the case of
 * the statistics. The functions share no changing state and can be called in any order.
 */
#include "freight/AtiAnswers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <limits>

namespace kv::freight {

namespace {

// The size is checked before parsing, so an oversized answer costs no parsing; one of exactly
// kMaxAnswerBytes is still read. An empty answer counts as unreadable.
std::optional<QJsonDocument> readJson(const QByteArray& json)
{
    if (json.isEmpty() || json.size() > kMaxAnswerBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc;
}

// A JSON string literal of the text.
QByteArray quoted(const QString& s)
{
    // Qt does the escaping: the text goes into an array of one element and the brackets are cut
    // off again. A text of a"b gives ["a\"b"] and then "a\"b".
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

bool isNumber(const QString& s)
{
    // The number form of JSON without an exponent, limited to 18 digits before the point and 9
    // after it. "12.5" and "-3" pass; "007", "+5" and "12,5" do not and are written as strings.
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,17})(\\.[0-9]{1,9})?$"));
    return number.match(s).hasMatch();
}

// A number as it came, or the text as a string when it is none.
QByteArray numeric(const QString& s)
{
    return isNumber(s) ? s.toLatin1() : quoted(s);
}

// A JSON object written member by member, in the order given.
class Writer {
public:
    // The indent is that of the closing brace; members stand two spaces deeper. An object nested
    // in Writer(0) is therefore a Writer(2): its members start at column 4 and its brace closes at
    // column 2, in line with the outer members.
    explicit Writer(int indent) : m_indent(indent) {}
    // The value must be finished JSON and the name must need no escaping, because both are written
    // as they are.
    void raw(const char* name, const QByteArray& value)
    {
        m_members.append(QByteArray(m_indent + 2, ' ') + '"' + name + "\": " + value);
    }
    void number(const char* name, const QString& v) { raw(name, numeric(v)); }
    void string(const char* name, const QString& v) { raw(name, quoted(v)); }
    QByteArray text() const
    {
        return "{\n" + m_members.join(",\n") + '\n' + QByteArray(m_indent, ' ') + '}';
    }

private:
    int m_indent;
    QList<QByteArray> m_members;
};

// Fifteen significant digits keep 4.7 as "4.7" and whole numbers of up to 15 digits free of an
// exponent. A null, an array, an object or a missing member gives an empty text.
QString text(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: return QString::number(v.toDouble(), 'g', 15);
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return QString();
    }
}

// Accepts 3.0 as 3 and the string " 12 " as 12, but neither 2.5 nor "12.0". The limit of 9e15 lies
// below 2^53, so each whole double within it is exact and fits qint64; NaN fails the range check
// as well.
std::optional<qint64> wholeNumber(const QJsonValue& v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The range first: a double out of it has no whole number to compare.
        if (!(d > -9e15 && d < 9e15) || d != double(qint64(d)))
            return std::nullopt;
        return qint64(d);
    }
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    return std::nullopt;
}

// A sum can overflow only when both numbers have the same sign, so the sign of b alone tells which
// end was passed.
qint64 saturatedAdd(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

}  // namespace

QByteArray LoadOfferBody(const LoadOffer& o)
{
    Writer body(0);
    body.raw("ContactId1", "0");
    body.string("FirstDate", o.dateFrom);
    body.string("LastDate", o.dateTo);
    body.raw("DateType", "1");

    // The street placeholder is added for the cities "1" and "3611", and for both places when they
    // are the same city. Loading "1" and unloading "77" gives it to the loading place only; "50"
    // and "50" gives it to both.
    auto place = [](const QString& city, const QString& other) {
        Writer w(2);
        w.number("CityId", city);
        if (city == u"1" || city == u"3611" || city == other)
            w.string("Street", QStringLiteral("Уточняется"));
        return w.text();
    };
    body.raw("Loading", place(o.load, o.unload));
    body.raw("Unloading", place(o.unload, o.load));

    Writer cargo(2);
    // Optional members are left out when empty; numeric would otherwise write them as an empty
    // string.
    if (!o.mass.isEmpty())
        cargo.number("Weight", o.mass);
    if (!o.volume.isEmpty())
        cargo.number("Volume", o.volume);
    cargo.number("CargoTypeId", o.cargo);
    // The name goes along only with the free cargo type; for another type cargoText is ignored.
    if (o.cargo == kFreeCargo)
        cargo.string("CargoType", o.cargoText);
    if (!o.pack.isEmpty())
        cargo.number("PackType", o.pack);
    cargo.raw("DogruzType", "1");
    body.raw("Cargo", cargo.text());

    Writer transport(2);
    transport.number("CarType", o.carType);
    if (!o.loadKind.isEmpty())
        transport.number("LoadingType", o.loadKind);
    if (!o.unloadKind.isEmpty())
        transport.number("UnloadingType", o.unloadKind);
    body.raw("Transport", transport.text());

    Writer payment(2);
    // The sum is written once, under a name chosen by payType: 50000 with payType 2 becomes
    // "SumWithoutNDS": 50000. A value other than 1 and 2 counts as cash.
    payment.number(o.payType == 1 ? "SumWithNDS" : o.payType == 2 ? "SumWithoutNDS" : "RateSum", o.sum);
    payment.raw("CurrencyId", "1");
    payment.raw("MoneyType", "22");
    body.raw("Payment", payment.text());
    return body.text();
}

// 202 is listed although HTTP counts it as a success: the offer was merged into another one.
// Statuses such as 200 or 500 give an empty text.
QString PostingFailureReason(int status)
{
    switch (status) {
    case 202: return QStringLiteral("Груз был объединен с другим грузом.");
    case 400: return QStringLiteral("Ошибка валидации груза или десериализации тела запроса.");
    case 401: return QStringLiteral("Требуется авторизация.");
    case 403: return QStringLiteral("Ошибка доступа.");
    case 409: return QStringLiteral("Имеется груз со схожими параметрами, добавление не происходит.");
    default: return QString();
    }
}

bool CopyBodyOnFailure(int status)
{
    return status == 400 || status == 403;
}

std::optional<QString> ParseAccountName(const QByteArray& json)
{
    const auto doc = readJson(json);
    if (!doc || !doc->isObject())
        return std::nullopt;
    const QJsonObject o = doc->object();
    const auto it = o.constFind(QStringLiteral("FullFirmName"));
    // A missing member gives nothing, while one that is present but null gives an empty name.
    if (it == o.constEnd())
        return std::nullopt;
    return text(*it);
}

// Elements after the first are ignored. A member that is missing leaves its field empty and does
// not make the whole answer unreadable.
std::optional<FirmSummary> ParseSummary(const QByteArray& json)
{
    const auto doc = readJson(json);
    if (!doc || !doc->isArray() || doc->array().isEmpty() || !doc->array().first().isObject())
        return std::nullopt;
    const QJsonObject o = doc->array().first().toObject();
    auto v = [&](const char* name) { return text(o.value(QLatin1String(name))); };
    FirmSummary s;
    s.atiId = v("ati_id");
    s.fullName = v("full_name");
    s.firmType = v("firm_type");
    s.city = v("city");
    s.score = v("score");
    s.claims = v("claims_count");
    s.recommendations = v("recommendations_count");
    s.bad = v("bad_partner_mentions_count");
    s.ogrn = v("ogrn");
    s.infoReference = v("info_reference");
    s.passportReference = v("passport_reference");
    return s;
}

// The position of a name here is the index of its sum in FirmActivity, so a reordering has to be
// made in both. The array is static, so the reference stays valid.
const std::array<const char*, kActivityCount>& ActivityCategories()
{
    static const std::array<const char*, kActivityCount> names = {
        "other",         "add_truck",      "add_load", "add_forum_msg", "own_deals_finished", "deals_finished",
        "own_deals_declined_by_me", "own_deals_declined", "deals_declined_by_me", "deals_declined"};
    return names;
}

// An unreadable answer gives the same zeros as a firm without activity. A level missing on the way
// to "stats" reads as an empty object and leaves that category at 0. With "add_load" having the
// stats {"a": 4, "b": "6", "c": 2.5}, sums[2] becomes 10.
FirmActivity ParseStatistics(const QByteArray& json)
{
    FirmActivity a;
    const auto doc = readJson(json);
    if (!doc || !doc->isObject())
        return a;
    const QJsonObject items = doc->object().value(QStringLiteral("statisticItems")).toObject();
    const auto& names = ActivityCategories();
    for (int i = 0; i < kActivityCount; ++i) {
        const QJsonObject stats =
            items.value(QLatin1String(names[std::size_t(i)])).toObject().value(QStringLiteral("stats")).toObject();
        for (auto it = stats.constBegin(); it != stats.constEnd(); ++it)
            if (const auto n = wholeNumber(*it))
                a.sums[std::size_t(i)] = saturatedAdd(a.sums[std::size_t(i)], *n);
    }
    return a;
}

}  // namespace kv::freight
