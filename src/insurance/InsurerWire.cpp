/*
 * Translates between the insurer's JSON and the program's structures, without any network or
 * database access. Answers pass through parse() and then text(), which turns each value into a
 * string, so a missing or oddly typed field becomes empty text instead of an error. In the other
 * direction ClaimBody drives Writer, which emits keys in the order of the calls and relies on
 * every open() having its close(). The remaining functions convert dates, amounts, driver names
 * and passport texts between their shown and sent forms.
 */
#include "insurance/InsurerWire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

namespace kv::insurance {

namespace {

QString cut(const QString& s)
{
    return s.size() > kMaxText ? s.left(kMaxText) : s;
}

// A value by its text: a string as it is, a number as written, true/false.
QString text(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String: return cut(v.toString());
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // A whole number prints without a fraction and 12.5 stays "12.5". The size test stands
        // first because casting a double outside the range of qint64 is undefined.
        const double d = v.toDouble();
        if (qAbs(d) < 1e15 && d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    // Null, arrays, objects and keys that are absent all end here, so the parsers need no check
    // for a missing key.
    default: return {};
    }
}

// A syntax error gives a null document, for which isArray() and isObject() are both false; the
// callers' type checks therefore cover broken JSON as well.
QJsonDocument parse(const QByteArray& answer)
{
    QJsonParseError e;
    QJsonDocument d = QJsonDocument::fromJson(answer, &e);
    return e.error == QJsonParseError::NoError ? d : QJsonDocument();
}

// Reads an array of objects, turning each into an Item with read. Elements that are not objects
// are skipped and do not count towards kMaxItems; an answer that is no array gives an empty list.
template <typename Item, typename Read>
QList<Item> list(const QByteArray& answer, Read read)
{
    QList<Item> out;
    const QJsonDocument d = parse(answer);
    if (!d.isArray())
        return out;
    for (const QJsonValue& v : d.array()) {
        if (out.size() >= kMaxItems)
            break;
        if (v.isObject())
            out << read(v.toObject());
    }
    return out;
}

QJsonObject object(const QByteArray& answer)
{
    const QJsonDocument d = parse(answer);
    return d.isObject() ? d.object() : QJsonObject();
}

// ---- A compact JSON writer keeping the keys in the order written ----------------

class Writer {
public:
    // Commas depend on m_first: open() and key() set it so that the next item gets none, while
    // close() and the values clear it so that the next one does. Thus open('{'), key("id"),
    // num("7"), key("name") yields {"id":7,"name": with one comma.
    void open(char c) { comma(); m_out += c; m_first = true; }
    void close(char c) { m_out += c; m_first = false; }
    // The key is written without escaping, so it has to be a plain name free of quotes and
    // backslashes.
    void key(const char* k) { comma(); m_out += '"'; m_out += k; m_out += "\":"; m_first = true; }
    void str(const QString& s)
    {
        comma();
        m_out += '"';
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar ch = s.at(i);
            const char16_t u = ch.unicode();
            // A character outside the basic plane is two units: written whole.
            if (ch.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
                m_out += s.mid(i, 2).toUtf8();
                // Steps over the second unit, already written with the first; half of a pair has
                // no UTF-8 form of its own.
                ++i;
                continue;
            }
            switch (u) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            case '\n': m_out += "\\n"; break;
            case '\r': m_out += "\\r"; break;
            case '\t': m_out += "\\t"; break;
            default:
                if (u < 0x20)
                    m_out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0')).toLatin1();
                else
                    m_out += QString(ch).toUtf8();
            }
        }
        m_out += '"';
        m_first = false;
    }
    // A number as its text; a text that is no number goes as a string.
    void num(const QString& s)
    {
        static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,18}(\\.[0-9]{1,18})?$"));
        // Ids and sums arrive as text: "12.50" is written bare, while "1e5", "+3" or an empty text
        // is quoted. str() writes its own comma, so the hand-over has to come before comma() is
        // called here.
        if (!number.match(s).hasMatch())
            return str(s);
        comma();
        m_out += s.toLatin1();
        m_first = false;
    }
    void boolean(bool b) { comma(); m_out += b ? "true" : "false"; m_first = false; }
    QByteArray result() const { return m_out; }

private:
    void comma()
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
    }
    QByteArray m_out;
    bool m_first = true;
};

// Turns "05.03.1980" into "1980-03-05". An empty or impossible date such as "31.02.2020" is sent
// as today, so the field is filled whenever today is valid.
QString wireDay(const QString& shown, const QDate& today)
{
    const QDate d = QDate::fromString(shown.trimmed(), QStringLiteral("dd.MM.yyyy"));
    return WireDate(d.isValid() ? d : today);
}

// Writes into the object the caller has open; the mixed and the road sections share it.
void route(Writer& w, const Claim& c)
{
    w.key("route");
    w.open('{');
    w.key("cargoSender"), w.str(c.sender);
    w.key("cargoReceiver"), w.str(c.receiver);
    w.key("cargoDeparturePoint"), w.str(c.departurePoint);
    w.key("cargoArrivalPoint"), w.str(c.arrivalPoint);
    w.close('}');
}

// Adds the vehicles and drivers to the object the caller has open. Both arrays are written even
// when empty, whereas a vehicle without a trailer leaves out that key.
void autoTransport(Writer& w, const Claim& c, const QDate& today)
{
    w.key("autoTransport");
    w.open('{');
    w.key("transport");
    w.open('[');
    for (const Vehicle& v : c.vehicles) {
        w.open('{');
        w.key("gosNumber"), w.str(v.number);
        w.key("brand"), w.str(v.brand);
        if (!v.trailer.isEmpty())
            w.key("firstTrailerNum"), w.str(v.trailer);
        w.close('}');
    }
    w.close(']');
    w.key("drivers");
    w.open('[');
    for (const Driver& d : c.drivers) {
        w.open('{');
        w.key("family"), w.str(d.family);
        w.key("name"), w.str(d.name);
        w.key("surname"), w.str(d.surname);
        w.key("birthDate"), w.str(wireDay(d.birthDate, today));
        w.key("docSeria"), w.str(d.docSeria);
        w.key("docNumber"), w.str(d.docNumber);
        w.key("giveoutDate"), w.str(wireDay(d.giveoutDate, today));
        w.key("giveoutWho"), w.str(d.giveoutWho);
        w.close('}');
    }
    w.close(']');
    w.close('}');
}

}  // namespace

// An invalid date gives an empty text, so in ClaimBody the key is still written, with "" as its
// value.
QString WireDate(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Only the first ten characters are read, which drops a time part: "2024-03-05T00:00:00" is shown
// as "05.03.2024". Anything else unreadable gives an empty text.
QString ShownDate(const QString& wire)
{
    const QDate d = QDate::fromString(wire.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString Contract::Title() const
{
    return number + QStringLiteral(" от ") + ShownDate(startDate) + QStringLiteral(" — ") + typeName;
}

QList<Contract> ParseContracts(const QByteArray& answer)
{
    return list<Contract>(answer, [](const QJsonObject& o) {
        // The values fill Contract by position and are all strings, so a changed order of fields
        // would still compile and put them in the wrong places.
        return Contract{text(o.value(u"contractId")),        text(o.value(u"contractNumber")),
                        text(o.value(u"contractTypeName")),  text(o.value(u"contractStatus")),
                        text(o.value(u"contractStartDate")), text(o.value(u"contractEndDate"))};
    });
}

QList<NamedId> ParseProducts(const QByteArray& answer)
{
    return list<NamedId>(answer, [](const QJsonObject& o) {
        return NamedId{text(o.value(u"productId")), text(o.value(u"productName"))};
    });
}

QList<NamedId> ParseCurrencies(const QByteArray& answer)
{
    return list<NamedId>(answer, [](const QJsonObject& o) { return NamedId{text(o.value(u"id")), text(o.value(u"name"))}; });
}

QList<NamedId> ParseRisks(const QByteArray& answer)
{
    return list<NamedId>(answer, [](const QJsonObject& o) {
        // Going through text() accepts both the JSON value true and the string "true".
        return NamedId{text(o.value(u"id")), text(o.value(u"name")), text(o.value(u"required")) == u"true"};
    });
}

// Compares the first line alone, without surrounding blanks: "true\r\n..." passes, "True" does
// not.
bool FirstLineTrue(const QByteArray& answer)
{
    const qsizetype end = answer.indexOf('\n');
    return (end < 0 ? answer : answer.left(end)).trimmed() == "true";
}

QString ParseAcceptType(const QByteArray& answer)
{
    // One object, read as the first element of an array.
    const QJsonDocument d = parse("[" + answer + "]");
    // An empty answer becomes "[]" and an answer that is itself an array becomes a nested one;
    // neither has an object in first place, so both give an empty type.
    if (!d.isArray() || d.array().isEmpty() || !d.array().first().isObject())
        return {};
    return text(d.array().first().toObject().value(u"acceptType"));
}

// The match ignores case and accepts any text containing the word part, but counts only with the
// firm's switch on.
bool AutoConfirms(bool firmSwitch, const QString& acceptType)
{
    return firmSwitch && acceptType.toLower().contains(QStringLiteral("авто"));
}

CreateAnswer ParseCreateAnswer(const QByteArray& answer)
{
    const QJsonObject o = object(answer);
    return {text(o.value(u"claimId")), text(o.value(u"result")), text(o.value(u"claimNumber")),
            text(o.value(u"comments")), text(o.value(u"errorMessage"))};
}

InsureAnswer ParseInsureAnswer(const QByteArray& answer)
{
    const QJsonDocument d = parse(answer);
    InsureAnswer a;
    if (!d.isObject())
        return a;
    const QJsonObject o = d.object();
    // Tells an answer that was a JSON object from an unreadable one, which returns earlier with
    // the defaults.
    a.read = true;
    a.result = text(o.value(u"result")) == u"true";
    a.comments = text(o.value(u"comments"));
    a.infoMessage = text(o.value(u"infoMessage"));
    a.errorMessage = text(o.value(u"errorMessage"));
    a.claimId = text(o.value(u"claimId"));
    a.claimNumber = text(o.value(u"claimNumber"));
    return a;
}

// Words the deductible from its type t, kind k, text d, sum s and currency u. With t "0", k "%", d
// "A" and s "5" it gives "A или 5% от страховой суммы"; with t "2" the joint is a comma. Type "1"
// takes the currency form even for "%", as in "A, 5000 RUB". Any other type gives nullopt.
std::optional<QString> DeductibleText(const QString& t, const QString& k, const QString& d, const QString& s,
                                      const QString& u)
{
    const QString ofSum = QStringLiteral("% от страховой суммы");
    QString joint;
    if (t == u"0")
        joint = QStringLiteral(" или ");
    else if (t == u"1" || t == u"2")
        joint = QStringLiteral(", ");
    else
        return std::nullopt;
    if (t != u"1" && k == u"%")
        return QString(d + joint + s + ofSum);
    return QString(d + joint + s + u' ' + u);
}

StatusAnswer ParseStatusAnswer(const QByteArray& answer)
{
    StatusAnswer a;
    const QJsonDocument d = parse(answer);
    // An object without keys counts as no answer, so the empty flag stays as it was.
    if (!d.isObject() || d.object().isEmpty())
        return a;
    const QJsonObject o = d.object();
    a.empty = false;
    a.statusName = text(o.value(u"statusName"));
    a.addInfo = text(o.value(u"addInfo"));
    a.claimNumber = text(o.value(u"claimNumber"));
    const QJsonArray risks = o.value(u"riskResponseList").toArray();
    // Only the first risk supplies the sums. Without one, r has no keys and the joined texts below
    // hold just their separators, such as a single space.
    const QJsonObject r = risks.isEmpty() ? QJsonObject() : risks.first().toObject();
    const QString currency = text(r.value(u"insuranceSumCurrency"));
    // Kept without the currency as well, next to insurancePremium, which has it appended.
    a.premium = text(r.value(u"insurancePremium"));
    a.insuranceSum = text(r.value(u"insuranceSum")) + u' ' + currency;
    a.insurancePremium = a.premium + u' ' + currency;
    a.riskRate = text(r.value(u"riskRate")) + QStringLiteral("%, ") + text(r.value(u"riskCurrencyType"));
    a.franchise = DeductibleText(text(r.value(u"deductibleTypeId")), text(r.value(u"deductibleKindType")),
                                 text(r.value(u"deductibleType")), text(r.value(u"deductibleSum")),
                                 text(r.value(u"deductibleCurrency")));
    return a;
}

// Gives nullopt for an empty or unreadable text, so a missing premium is not mistaken for zero.
std::optional<Money> PremiumAmount(const QString& premium)
{
    Money m;
    if (premium.trimmed().isEmpty() || !Money::parse(premium.trimmed(), &m))
        return std::nullopt;
    return m;
}

// Strips the suffix that a stored premium may carry: "1500.5 RUB" is parsed as "1500.5". Another
// currency's suffix stays in the text.
std::optional<Money> JournalPremium(const QString& stored)
{
    QString s = stored;
    s.replace(QStringLiteral(" RUB"), QString());
    return PremiumAmount(s);
}

// Writes kopecks as roubles with no trailing zeros: 150050 gives "1500.5", 150000 gives "1500" and
// 1205 gives "12.05".
QString WireAmount(Money m)
{
    const qint64 k = m.kopecks();
    // The sign is taken off first, because -5 / 100 is 0 and would lose the minus; -5 comes out as
    // "-0.05".
    const qint64 a = k < 0 ? -k : k;
    QString s = QString::number(a / 100);
    if (a % 100) {
        s += u'.' + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
        while (s.endsWith(u'0'))
            s.chop(1);
    }
    return k < 0 ? u'-' + s : s;
}

// Builds the whole request body, with today standing in for unreadable driver dates. Optional
// parts are left out when empty, while the contract and currency ids are written regardless, an
// empty one as "".
QByteArray ClaimBody(const Claim& c, const QDate& today)
{
    Writer w;
    w.open('{');
    w.key("contractId"), w.num(c.contractId);
    if (!c.productId.isEmpty())
        w.key("productId"), w.num(c.productId);
    w.key("currencyId"), w.num(c.currencyId);
    w.key("startDate"), w.str(WireDate(c.startDate));
    w.key("endDate"), w.str(WireDate(c.endDate));
    w.key("cargoCost"), w.num(WireAmount(c.cargoCost));
    if (!c.additionalInfo.isEmpty()) {
        // A line break goes as the JSON escape of one.
        QString info = c.additionalInfo;
        info.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        w.key("additionalInfo"), w.str(info);
    }
    // A wish for a copy without any address is sent as false, and the address list appears only
    // together with true.
    const bool copy = c.sendCopy && !c.emails.isEmpty();
    w.key("sendPolicyToEmail"), w.boolean(copy);
    if (copy) {
        w.key("emailPolicyList");
        w.open('[');
        for (const QString& e : c.emails)
            w.str(e);
        w.close(']');
    }
    w.key("cargoName"), w.str(c.cargoName);
    // The choice counts only while the option is enabled, so a leftover tick is sent as false.
    w.key("oneHundredTenPercentsContract"), w.boolean(c.oneHundredTenEnabled && c.oneHundredTen);
    if (c.mixed()) {
        w.key("mixed");
        w.open('{');
        if (!c.containerNumber.isEmpty())
            w.key("containerNumber"), w.str(c.containerNumber);
        w.key("waybill");
        w.open('{');
        w.key("waybillNumber"), w.str(c.waybillNumber);
        w.key("withoutWaybillDate"), w.boolean(c.withoutWaybillDate);
        if (!c.withoutWaybillDate)
            w.key("waybillDate"), w.str(WireDate(c.waybillDate));
        w.close('}');
        route(w, c);
        if (c.byAuto)
            autoTransport(w, c, today);
        if (c.bySea) {
            w.key("ship");
            w.open('{');
            w.key("shipName"), w.str(c.shipName);
            w.key("shipYear"), w.str(c.shipYear);
            w.close('}');
        }
        if (c.byCourier) {
            w.key("courier");
            w.open('{');
            w.key("transportOperatorName"), w.str(c.operatorName);
            w.key("transportDocumentNumber"), w.str(c.transportDocNumber);
            w.key("transportDocumentDate"), w.str(WireDate(c.transportDocDate));
            w.close('}');
        }
        // All five flags are sent, false ones too. Road, sea and courier also have a section
        // above, written only when chosen; train and airplane have the flag alone.
        w.key("auto"), w.boolean(c.byAuto);
        w.key("train"), w.boolean(c.byTrain);
        w.key("airplane"), w.boolean(c.byAir);
        w.key("sea"), w.boolean(c.bySea);
        w.key("courierFlag"), w.boolean(c.byCourier);
        w.close('}');
    }
    if (c.road()) {
        w.key("autoClaim");
        w.open('{');
        if (!c.containerNumber.isEmpty())
            w.key("containerNumber"), w.str(c.containerNumber);
        route(w, c);
        w.key("cargoForwarder"), w.str(c.forwarder);
        autoTransport(w, c, today);
        w.close('}');
    }
    if (!c.riskIds.isEmpty()) {
        w.key("riskList");
        w.open('[');
        for (const QString& id : c.riskIds) {
            w.open('{');
            w.key("id"), w.num(id);
            w.close('}');
        }
        w.close(']');
    }
    w.close('}');
    return w.result();
}

// Keeps Latin letters, digits and Russian letters, so "А 123-ВС" becomes "А123ВС". Ё and ё are
// tested separately because their codes lie outside the run from А to я.
QString CleanNumber(const QString& s)
{
    QString out;
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451)
            out += ch;
    }
    return out;
}

// Always returns three parts, filling gaps with "-": "A B" gives A, B, "-", and an empty name
// gives three dashes. Words after the third are dropped.
QStringList SplitDriverName(const QString& name)
{
    QStringList words = name.simplified().split(u' ', Qt::SkipEmptyParts);
    while (words.size() < 3)
        words << QStringLiteral("-");
    return words.mid(0, 3);
}

// Always returns four texts: series, number, and the trimmed second and third lines, empty where a
// line is missing. A first line "45 01  123456" gives "4501" and "123456".
QStringList SplitPassport(const QString& passport)
{
    QString text = passport;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(u'\n');
    const QString first = lines.value(0);
    QString series, number;
    // Two spaces in a row part the series from the number, so a single space may stand inside the
    // series. Without such a gap the whole line becomes the number and the series stays empty.
    const qsizetype gap = first.indexOf(QStringLiteral("  "));
    if (gap >= 0) {
        series = CleanNumber(first.left(gap));
        number = CleanNumber(first.mid(gap + 2, 20));
    } else {
        number = CleanNumber(first);
    }
    return {series, number, lines.value(1).trimmed(), lines.value(2).trimmed()};
}

}  // namespace kv::insurance
