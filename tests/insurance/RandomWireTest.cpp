// Random checks of what goes to the insurer and the freight exchange and of
// the sums worked out around them, against arithmetic of their own in whole
// kopecks. KV_RANDOM_SEED / KV_RANDOM_STEPS override the seed and the steps.
#include "desk/RouteExport.h"
#include "freight/AtiAnswers.h"
#include "insurance/InsurerWire.h"
#include "order/CurrencyInsurance.h"
#include "platform/ini/Windows1251.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::insurance;

namespace {

// An unset or unreadable variable gives the fixed seed, so plain runs repeat exactly. The tests
// add 0 to 4 to it, which gives each its own sequence from one seed.
quint32 seed()
{
    bool ok = false;
    const quint32 s = qEnvironmentVariable("KV_RANDOM_SEED").toUInt(&ok);
    return ok ? s : 20251218u;
}

// Zero, negative and unreadable values fall back to the caller's default. A valid value replaces
// the default of all the tests here, however much these differ.
int steps(int def)
{
    bool ok = false;
    const int n = qEnvironmentVariable("KV_RANDOM_STEPS").toInt(&ok);
    return ok && n > 0 ? n : def;
}

// One generator behind all the draws of a test. Each draw moves it on, so adding, removing or
// reordering draws changes the data of the steps after it for the same seed.
struct Rnd {
    QRandomGenerator g;
    explicit Rnd(quint32 s) : g(s) {}
    // Both ends are included; bounded() leaves out its upper end, hence the + 1.
    int in(int lo, int hi) { return int(g.bounded(lo, hi + 1)); }
    // Draws an offset from lo, so a negative lo works: in64(-5, 99999999) draws 0 to 100000004 and
    // takes 5 off. hi must not be below lo.
    qint64 in64(qint64 lo, qint64 hi) { return lo + qint64(g.bounded(quint64(hi - lo + 1))); }
    bool coin() { return g.bounded(2) == 1; }
    // Joins up to six fragments, and about once in 21 calls appends a run of 200 to 5000 letters.
    // The result may be empty, and maxLen is not a firm limit: about one call in eleven skips the
    // cut.
    QString text(int maxLen = 40)
    {
        // The fragments include characters with a meaning in JSON or CSV (quote, backslash,
        // semicolon, line breaks), control characters and one character that takes a surrogate
        // pair.
        static const QStringList fragments = {
            QStringLiteral("ООО"), QStringLiteral("\"Ромашка\""), QStringLiteral("&"), QStringLiteral("«Вега»"),
            QStringLiteral(";"), QStringLiteral("\\"), QStringLiteral("\r\n"), QStringLiteral("\n"),
            QStringLiteral("Ёлка"), QStringLiteral("ул. Ленина, д. 1"), QStringLiteral("'"), QStringLiteral("<b>"),
            QStringLiteral("\t"), QStringLiteral("😀"), QStringLiteral(" "), QStringLiteral("№5"),
            QStringLiteral("abc"), QStringLiteral("123"), QString(QChar(0x01)), QString(QChar(0x0B))};
        QString s;
        const int n = in(0, 6);
        for (int i = 0; i < n; ++i)
            s += fragments[in(0, int(fragments.size()) - 1)];
        if (in(0, 20) == 0)
            s += QString(in(200, 5000), QChar(u'я'));
        // 100000 is longer than anything built above, so it means no cut. A maxLen of zero or less
        // ends up there too.
        qsizetype cut = std::max(maxLen, 0) > 0 && in(0, 10) > 0 ? maxLen : 100000;
        // A cut between the halves of a surrogate pair would leave a lone one, which does not
        // survive the way through UTF-8, so the cut moves back by one.
        if (cut < s.size() && cut > 0 && s.at(cut - 1).isHighSurrogate())
            --cut;
        return s.left(cut);
    }
    QDate date()
    {
        // Starts from 1 January of 1999 to 2029 and moves by -3 to 368 days, so the dates cross
        // the turn of the year on both sides and can hit a leap day.
        const QDate base(1999 + in(0, 30), 1, 1);
        return base.addDays(in(-3, 368));
    }
};

// My own text of an amount in kopecks: "1500.5", "1500", "0.05", "-3.1".
QString ownAmount(qint64 k)
{
    // The sign is set aside first, because / and % on a negative number give negative parts. -310
    // becomes 310, then "3" and ".1", and the minus is put back in front.
    const qint64 a = k < 0 ? -k : k;
    QString s = QString::number(a / 100);
    const qint64 f = a % 100;
    if (f != 0) {
        s += u'.';
        // The tens digit is written even when zero: 5 kopecks give "0.0" and then "5". A zero in
        // the last place is left out, so 50 gives "0.5".
        s += QString::number(f / 10);
        if (f % 10)
            s += QString::number(f % 10);
    }
    return k < 0 ? u'-' + s : s;
}

// The raw text of a top-level member's value in a compact body.
QByteArray rawMember(const QByteArray& body, const QByteArray& key)
{
    // The raw text is compared because parsing would hide the spelling: 1500.5 and 1500.50 are the
    // same double. The first match in the body counts, at whatever depth it stands.
    const QByteArray k = "\"" + key + "\":";
    const qsizetype at = body.indexOf(k);
    if (at < 0)
        return {};
    qsizetype i = at + k.size();
    qsizetype e = i;
    // Ends at the first comma or closing brace, so it suits numbers and not strings or nested
    // values. From "cargoCost":1500.5,"sendPolicyToEmail" it returns 1500.5.
    while (e < body.size() && body[e] != ',' && body[e] != '}')
        ++e;
    return body.mid(i, e - i);
}

// Round half away from zero of num/den (den > 0).
qint64 roundDiv(__int128 num, __int128 den)
{
    // Rounds the absolute value and restores the sign, so halves move away from zero on both
    // sides: -5/10 has quotient 0 and remainder 5, doubled 10, which reaches den and gives -1.
    const bool neg = num < 0;
    __int128 a = neg ? -num : num;
    __int128 q = a / den;
    if ((a % den) * 2 >= den)
        ++q;
    return qint64(neg ? -q : q);
}

}  // namespace

// Draws a claim, has the body built, parses it and compares field by field. Ids and the cost are
// compared as raw text, since their spelling matters and not just their value.
TEST(RandomWire, ClaimBodyMatchesTheClaim)
{
    Rnd r(seed());
    const int n = steps(3000);
    for (int step = 0; step < n; ++step) {
        // Adds the step to each failure message, also to those raised inside the lambdas below.
        SCOPED_TRACE(step);
        Claim c;
        c.contractId = QString::number(r.in(1, 999999));
        // Picks a contract text that names road, mixed, both or neither. The checks further down
        // ask c.mixed() and c.road() which block to expect and do not use kind again.
        const int kind = r.in(0, 3);
        c.contractText = QStringLiteral("Д-%1 от 01.01.2024 — %2")
                             .arg(step)
                             .arg(kind == 0 ? QStringLiteral("Автомобильный")
                                  : kind == 1 ? QStringLiteral("Смешанный")
                                  : kind == 2 ? QStringLiteral("Смешанный Автомобильный")
                                              : QStringLiteral("Прочий"));
        c.productId = r.coin() ? QString::number(r.in(1, 99)) : QString();
        c.currencyId = QString::number(r.in(1, 999));
        c.startDate = r.date();
        c.endDate = c.startDate.addDays(r.in(0, 40));
        // Half the costs lie below one rouble, where zeros are easily lost (5 kopecks must read
        // 0.05). The others run from minus 1000 roubles to just under ten billion.
        const qint64 k = r.coin() ? r.in64(1, 99) : r.in64(-100000, 999999999999LL);
        c.cargoCost = Money::fromKopecks(k);
        c.additionalInfo = r.text();
        c.sendCopy = r.coin();
        // The count is drawn once, in the initialiser, and then counted down; drawn in the
        // condition it would change on each pass.
        for (int i = r.in(0, 3); i > 0; --i)
            c.emails << r.text(20) + QStringLiteral("@x.ru");
        c.cargoName = r.text();
        c.oneHundredTenEnabled = r.coin();
        c.oneHundredTen = r.coin();
        c.containerNumber = r.coin() ? r.text() : QString();
        c.waybillNumber = r.text(20);
        c.withoutWaybillDate = r.coin();
        c.waybillDate = r.date();
        c.sender = r.text();
        c.receiver = r.text();
        c.departurePoint = r.text(300);
        c.arrivalPoint = r.text(300);
        c.forwarder = r.text();
        c.byAuto = r.coin(), c.byTrain = r.coin(), c.byAir = r.coin(), c.bySea = r.coin(), c.byCourier = r.coin();
        c.shipName = r.text(), c.shipYear = QString::number(r.in(1950, 2030));
        c.operatorName = r.text(), c.transportDocNumber = r.text(20);
        c.transportDocDate = r.date();
        for (int i = r.in(0, 3); i > 0; --i)
            c.vehicles << Vehicle{r.text(), CleanNumber(r.text()), r.coin() ? CleanNumber(r.text()) : QString()};
        for (int i = r.in(0, 3); i > 0; --i) {
            const QDate b = r.date();
            // Each date is a real day about half the time. Otherwise the birth date is arbitrary
            // text and the date of issue is the impossible 31.02.2001, so both take the path to
            // the replacement date.
            c.drivers << Driver{r.text(), r.text(), r.text(), r.coin() ? b.toString("dd.MM.yyyy") : r.text(10),
                                r.text(4), r.text(20), r.coin() ? b.toString("dd.MM.yyyy") : QStringLiteral("31.02.2001"),
                                r.text()};
        }
        for (int i = r.in(0, 4); i > 0; --i)
            c.riskIds << QString::number(r.in(1, 500));
        // A fixed day, so that the body depends on the seed alone.
        const QDate today(2025, 12, 31);
        const QByteArray body = ClaimBody(c, today);
        QJsonParseError e;
        const QJsonDocument d = QJsonDocument::fromJson(body, &e);
        ASSERT_EQ(e.error, QJsonParseError::NoError) << body.constData();
        const QJsonObject o = d.object();
        EXPECT_EQ(rawMember(body, "contractId"), c.contractId.toLatin1());
        EXPECT_EQ(o.contains("productId"), !c.productId.isEmpty());
        if (!c.productId.isEmpty()) {
            EXPECT_EQ(rawMember(body, "productId"), c.productId.toLatin1());
        }
        EXPECT_EQ(rawMember(body, "currencyId"), c.currencyId.toLatin1());
        EXPECT_EQ(o["startDate"].toString(), c.startDate.toString("yyyy-MM-dd"));
        EXPECT_EQ(o["endDate"].toString(), c.endDate.toString("yyyy-MM-dd"));
        EXPECT_EQ(rawMember(body, "cargoCost"), ownAmount(k).toLatin1()) << k;
        // An empty text leaves the key out altogether; otherwise CR LF travels as a single LF. The
        // expectation works on a copy because replace() changes the string in place.
        if (c.additionalInfo.isEmpty())
            EXPECT_FALSE(o.contains("additionalInfo"));
        else
            EXPECT_EQ(o["additionalInfo"].toString(), QString(c.additionalInfo).replace("\r\n", "\n"));
        // A copy is announced when it is asked for and there is at least one address. In the other
        // cases the flag is false and the list key is missing, not empty.
        const bool copy = c.sendCopy && !c.emails.isEmpty();
        EXPECT_EQ(o["sendPolicyToEmail"].toBool(), copy);
        EXPECT_EQ(o.contains("emailPolicyList"), copy);
        if (copy) {
            QStringList got;
            for (const auto& v : o["emailPolicyList"].toArray())
                got << v.toString();
            EXPECT_EQ(got, c.emails);
        }
        EXPECT_EQ(o["cargoName"].toString(), c.cargoName);
        EXPECT_EQ(o["oneHundredTenPercentsContract"].toBool(), c.oneHundredTenEnabled && c.oneHundredTen);
        EXPECT_EQ(o.contains("mixed"), c.mixed());
        EXPECT_EQ(o.contains("autoClaim"), c.road());
        // Shared by both kinds of claim, whose route objects have the same shape.
        const auto checkRoute = [&](const QJsonObject& route) {
            EXPECT_EQ(route["cargoSender"].toString(), c.sender);
            EXPECT_EQ(route["cargoReceiver"].toString(), c.receiver);
            EXPECT_EQ(route["cargoDeparturePoint"].toString(), c.departurePoint);
            EXPECT_EQ(route["cargoArrivalPoint"].toString(), c.arrivalPoint);
        };
        // A failed ASSERT leaves just this lambda, not the test. It still guards the indexing
        // below, and the HasFailure() check ends the loop afterwards.
        const auto checkTransport = [&](const QJsonObject& t) {
            const QJsonArray vs = t["transport"].toArray();
            ASSERT_EQ(vs.size(), c.vehicles.size());
            for (int i = 0; i < vs.size(); ++i) {
                const QJsonObject v = vs[i].toObject();
                EXPECT_EQ(v["gosNumber"].toString(), c.vehicles[i].number);
                EXPECT_EQ(v["brand"].toString(), c.vehicles[i].brand);
                EXPECT_EQ(v.contains("firstTrailerNum"), !c.vehicles[i].trailer.isEmpty());
            }
            const QJsonArray ds = t["drivers"].toArray();
            ASSERT_EQ(ds.size(), c.drivers.size());
            for (int i = 0; i < ds.size(); ++i) {
                const QJsonObject v = ds[i].toObject();
                const Driver& dr = c.drivers[i];
                EXPECT_EQ(v["family"].toString(), dr.family);
                EXPECT_EQ(v["name"].toString(), dr.name);
                EXPECT_EQ(v["surname"].toString(), dr.surname);
                // The rule for driver dates, worked out separately: text that reads as dd.MM.yyyy
                // keeps its day, anything else becomes today, so 31.02.2001 gives 2025-12-31.
                const auto wd = [&](const QString& s) {
                    const QDate x = QDate::fromString(s, "dd.MM.yyyy");
                    return (x.isValid() ? x : today).toString("yyyy-MM-dd");
                };
                EXPECT_EQ(v["birthDate"].toString(), wd(dr.birthDate));
                EXPECT_EQ(v["giveoutDate"].toString(), wd(dr.giveoutDate));
                EXPECT_EQ(v["docSeria"].toString(), dr.docSeria);
                EXPECT_EQ(v["docNumber"].toString(), dr.docNumber);
                EXPECT_EQ(v["giveoutWho"].toString(), dr.giveoutWho);
            }
        };
        if (c.mixed()) {
            const QJsonObject m = o["mixed"].toObject();
            EXPECT_EQ(m.contains("containerNumber"), !c.containerNumber.isEmpty());
            const QJsonObject w = m["waybill"].toObject();
            EXPECT_EQ(w["waybillNumber"].toString(), c.waybillNumber);
            EXPECT_EQ(w["withoutWaybillDate"].toBool(), c.withoutWaybillDate);
            // The date and the flag exclude each other: the key is present exactly when the flag
            // is false.
            EXPECT_EQ(w.contains("waybillDate"), !c.withoutWaybillDate);
            checkRoute(m["route"].toObject());
            EXPECT_EQ(m.contains("autoTransport"), c.byAuto);
            if (c.byAuto)
                checkTransport(m["autoTransport"].toObject());
            EXPECT_EQ(m.contains("ship"), c.bySea);
            EXPECT_EQ(m.contains("courier"), c.byCourier);
            EXPECT_EQ(m["auto"].toBool(), c.byAuto);
            EXPECT_EQ(m["train"].toBool(), c.byTrain);
            EXPECT_EQ(m["airplane"].toBool(), c.byAir);
            EXPECT_EQ(m["sea"].toBool(), c.bySea);
            EXPECT_EQ(m["courierFlag"].toBool(), c.byCourier);
        }
        if (c.road()) {
            const QJsonObject a = o["autoClaim"].toObject();
            checkRoute(a["route"].toObject());
            EXPECT_EQ(a["cargoForwarder"].toString(), c.forwarder);
            checkTransport(a["autoTransport"].toObject());
        }
        EXPECT_EQ(o.contains("riskList"), !c.riskIds.isEmpty());
        // A missing riskList reads as an empty array, so the size check also holds for a claim
        // without risks.
        const QJsonArray risks = o["riskList"].toArray();
        ASSERT_EQ(risks.size(), c.riskIds.size());
        for (int i = 0; i < risks.size(); ++i)
            EXPECT_EQ(QString::number(risks[i].toObject()["id"].toInteger()), c.riskIds[i]);
        // EXPECT failures do not stop a test; without this check one fault could be reported again
        // for thousands of steps.
        if (HasFailure())
            return;
    }
}

TEST(RandomWire, LoadOfferBodyMatchesTheOffer)
{
    Rnd r(seed() + 1);
    const int n = steps(3000);
    // An empty measure leaves its key out, while "0" must still be sent as a number. The empty
    // text stands twice, so it comes up in a quarter of the draws.
    const QStringList measures = {"1.5", "20", "0.5", "1", "12.3", "", "", "0"};
    for (int step = 0; step < n; ++step) {
        SCOPED_TRACE(step);
        freight::LoadOffer o;
        const QDate f = r.date();
        o.dateFrom = f.toString("yyyy-MM-dd") + "T00:00:00";
        o.dateTo = f.addDays(r.in(0, 9)).toString("yyyy-MM-dd") + "T00:00:00";
        // Five cities are few enough for loading and unloading to coincide often, and "1" and
        // "3611" are the two that need a street wherever they appear.
        const QStringList cities = {"1", "3611", "500", "77", "2"};
        o.load = cities[r.in(0, 4)];
        o.unload = cities[r.in(0, 4)];
        // The text belongs to the free cargo type; a numbered type goes without it.
        o.cargo = r.coin() ? freight::kFreeCargo : QString::number(r.in(1, 80));
        o.cargoText = o.cargo == freight::kFreeCargo ? r.text(50) : QString();
        o.mass = measures[r.in(0, int(measures.size()) - 1)];
        o.volume = measures[r.in(0, int(measures.size()) - 1)];
        o.pack = r.coin() ? QString::number(r.in(1, 9)) : QString();
        o.loadKind = r.coin() ? QString::number(r.in(1, 9)) : QString();
        o.unloadKind = r.coin() ? QString::number(r.in(1, 9)) : QString();
        o.carType = QString::number(r.in(100, 400));
        o.sum = QString::number(r.in64(-5, 99999999));
        o.payType = r.in(0, 2);
        const QByteArray body = freight::LoadOfferBody(o);
        QJsonParseError e;
        const QJsonObject j = QJsonDocument::fromJson(body, &e).object();
        ASSERT_EQ(e.error, QJsonParseError::NoError) << body.constData();
        // The default of -1 tells a missing key from a real 0.
        EXPECT_EQ(j["ContactId1"].toInt(-1), 0);
        EXPECT_EQ(j["FirstDate"].toString(), o.dateFrom);
        EXPECT_EQ(j["LastDate"].toString(), o.dateTo);
        EXPECT_EQ(j["DateType"].toInt(), 1);
        // A street is expected for cities 1 and 3611, and for both ends when they are the same
        // city. From 1 to 77 loading alone has one; from 500 to 500 both have it.
        const auto street = [](const QString& c, const QString& other) {
            return c == "1" || c == "3611" || c == other;
        };
        const QJsonObject L = j["Loading"].toObject(), U = j["Unloading"].toObject();
        EXPECT_EQ(QString::number(L["CityId"].toInteger()), o.load);
        EXPECT_EQ(QString::number(U["CityId"].toInteger()), o.unload);
        EXPECT_EQ(L.contains("Street"), street(o.load, o.unload));
        EXPECT_EQ(U.contains("Street"), street(o.unload, o.load));
        if (L.contains("Street")) {
            EXPECT_EQ(L["Street"].toString(), QStringLiteral("Уточняется"));
        }
        const QJsonObject C = j["Cargo"].toObject();
        EXPECT_EQ(C.contains("Weight"), !o.mass.isEmpty());
        if (!o.mass.isEmpty()) {
            // With -1 as the default, a Weight of another JSON type cannot pass for the measure
            // "0".
            EXPECT_DOUBLE_EQ(C["Weight"].toDouble(-1), o.mass.toDouble());
        }
        EXPECT_EQ(C.contains("Volume"), !o.volume.isEmpty());
        EXPECT_EQ(QString::number(C["CargoTypeId"].toInteger()), o.cargo);
        EXPECT_EQ(C.contains("CargoType"), o.cargo == freight::kFreeCargo);
        if (o.cargo == freight::kFreeCargo) {
            EXPECT_EQ(C["CargoType"].toString(), o.cargoText);
        }
        EXPECT_EQ(C.contains("PackType"), !o.pack.isEmpty());
        EXPECT_EQ(C["DogruzType"].toInt(), 1);
        const QJsonObject T = j["Transport"].toObject();
        EXPECT_EQ(QString::number(T["CarType"].toInteger()), o.carType);
        EXPECT_EQ(T.contains("LoadingType"), !o.loadKind.isEmpty());
        EXPECT_EQ(T.contains("UnloadingType"), !o.unloadKind.isEmpty());
        const QJsonObject P = j["Payment"].toObject();
        const char* key = o.payType == 0 ? "RateSum" : o.payType == 1 ? "SumWithNDS" : "SumWithoutNDS";
        // The sum, the currency and the money type make three, so the sum keys of the other two
        // payment types must be absent.
        EXPECT_EQ(P.size(), 3);
        EXPECT_EQ(QString::number(P[QLatin1String(key)].toInteger()), o.sum);
        EXPECT_EQ(P["CurrencyId"].toInt(), 1);
        EXPECT_EQ(P["MoneyType"].toInt(), 22);
        if (HasFailure())
            return;
    }
}

// Two loops compare floating-point results with whole-number arithmetic: first conversion at a
// bank rate, then insurance as a percentage. Both must agree to the kopeck, with halves rounded
// away from zero.
TEST(RandomWire, ConversionAndInsuranceToTheKopeck)
{
    Rnd r(seed() + 2);
    const int n = steps(200000);
    for (int step = 0; step < n; ++step) {
        // A quote as the bank gives it: value with four decimals for a nominal.
        const int nominals[] = {1, 10, 100, 1000, 10000};
        const int nominal = nominals[r.in(0, 4)];
        const qint64 value4 = r.in64(1, 20000000);  // up to 2000,0000
        CurrencyQuote q{nominal, double(value4) / 10000.0};
        // A value4 of 123456 for a nominal of 100 is 12.3456 per hundred units; 1234.56 rounds to
        // 1235, a unit rate of 0.1235.
        const qint64 ownRate4 = roundDiv(value4, nominal);  // the unit rate in 1/10000
        const double rate0 = q.unitRate();
        const double rate = double(ownRate4) / 10000.0;
        // Scaled and rounded before comparing, because a rate with four decimals has mostly no
        // exact double and the product may fall just short of the whole number.
        ASSERT_EQ(qint64(std::llround(rate0 * 10000.0)), ownRate4) << value4 << "/" << nominal;
        // The amount in the currency, to the kopeck, times the rate.
        // Up to about a hundred million roubles converted.
        const qint64 amount = r.coin() ? r.in64(1, 100000) : r.in64(1, 10000000000LL / std::max<qint64>(1, ownRate4 / 10000 + 1));
        // A small quote can round to nothing: 4 for a nominal of 10 is 0.4 and gives rate 0, which
        // leaves no conversion to compare.
        if (ownRate4 == 0)
            continue;
        const Money got = ConvertedAmount(double(amount) / 100.0, rate);
        // Kopecks times ten-thousandths, divided by 10000, are kopecks again: 12345 at 1235 gives
        // 1524.6075, so 1525.
        const qint64 own = roundDiv(__int128(amount) * ownRate4, 10000);
        ASSERT_EQ(got.kopecks(), own) << amount << " x " << ownRate4;
    }
    for (int step = 0; step < n; ++step) {
        const qint64 cost = r.coin() ? r.in64(1, 100000) : r.in64(1, 10000000000LL);
        // Counted in thousandths of a percent, so the top value 10000 stands for ten percent.
        const int percent1000 = r.in(0, 10000);  // up to 10,000 %
        // Built the way a user types it, with a decimal comma. The fraction is padded to three
        // digits: 1050 gives "1,050", where an unpadded "1,50" would be a different percentage.
        const QString typed = QString::number(percent1000 / 1000) + u',' +
                              QStringLiteral("%1").arg(percent1000 % 1000, 3, 10, QLatin1Char('0'));
        const Money got = InsuranceSum(Money::fromKopecks(cost), 0, typed);
        // The divisor joins 100 for the percent and 1000 for its thousandths: 12345 kopecks at
        // 1050 give 129.6225, so 130.
        const qint64 own = roundDiv(__int128(cost) * percent1000, 100000);
        ASSERT_EQ(got.kopecks(), own) << cost << " at " << typed.toStdString();
    }

}

TEST(RandomWire, PremiumsAndJournalTotals)
{
    Rnd r(seed() + 3);
    const int n = steps(20000);
    for (int step = 0; step < n; ++step) {
        // Up to 999,999,999.99 roubles. These eleven digits fit a double's precision, so a premium
        // sent as a JSON number can still come back exact.
        const qint64 k = r.in64(0, 99999999999LL);
        const QString cur = r.in(0, 3) == 0 ? QStringLiteral("USD") : QStringLiteral("RUB");
        // A status answer with the premium as a JSON number and as a string.
        const bool asNumber = r.coin();
        const QString premium = ownAmount(k);
        // Put together by hand, so that the premium's spelling comes from ownAmount() and can be
        // sent bare or in quotes.
        const QByteArray answer = "{\"statusName\":\"Подтверждена\",\"riskResponseList\":[{\"insuranceSum\":1000,"
                                  "\"insuranceSumCurrency\":\"" + cur.toLatin1() + "\",\"insurancePremium\":" +
                                  (asNumber ? premium.toLatin1() : "\"" + premium.toLatin1() + "\"") + "}]}";
        const StatusAnswer a = ParseStatusAnswer(answer);
        ASSERT_FALSE(a.empty);
        // Reads the premium by itself, so a value is expected in both currencies. JournalPremium
        // below gets the text with the currency attached and must refuse it for USD.
        const std::optional<Money> m = PremiumAmount(a.premium);
        ASSERT_TRUE(m.has_value()) << answer.constData();
        ASSERT_EQ(m->kopecks(), k) << answer.constData();
        const std::optional<Money> j = JournalPremium(a.insurancePremium);
        if (cur == u"RUB") {
            ASSERT_TRUE(j.has_value());
            ASSERT_EQ(j->kopecks(), k);
        } else {
            ASSERT_FALSE(j.has_value()) << a.insurancePremium.toStdString();
        }
    }
}

// Writes random rows as CSV, decodes the file and reads it with a small parser of its own, then
// compares the cells. With no rows drawn, the file still holds its first line.
TEST(RandomWire, RouteCsvReadsBackCellByCell)
{
    Rnd r(seed() + 4);
    const int n = steps(2000);
    for (int step = 0; step < n; ++step) {
        QList<QStringList> rows;
        for (int i = r.in(0, 5); i > 0; --i) {
            QStringList cells;
            // About a quarter of the cells are forced empty. From the others U+0001 and the emoji
            // are taken out, while quotes, semicolons and line breaks stay in to test the quoting.
            for (int c = 0; c < RouteExportColumns; ++c)
                cells << (r.in(0, 3) == 0 ? QString() : r.text(60).remove(QChar(0x01)).remove(QString::fromUtf8("😀")));
            rows << cells;
        }
        const QByteArray file = RouteExportCsv(rows);
        const QString text = fromWindows1251(file);
        // The last line needs its CR LF too: the reader below stores a row when it meets that pair
        // and has no step for a remainder.
        ASSERT_TRUE(text.endsWith("\r\n"));
        // My own reading: lines end in CR LF; fields split at ';' outside quotes.
        QList<QStringList> read;
        QStringList fields;
        QString cur;
        bool quoted = false, wasQuoted = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text[i];
            if (quoted) {
                if (ch == u'"') {
                    // Inside quotes a doubled quote stands for one character, so "a""b" reads as
                    // a"b and the second quote is skipped. A single one closes the quoted part.
                    if (i + 1 < text.size() && text[i + 1] == u'"') {
                        cur += u'"';
                        ++i;
                    } else {
                        quoted = false;
                    }
                } else {
                    cur += ch;
                }
            } else if (ch == u'"') {
                quoted = true;
                wasQuoted = true;
            } else if (ch == u';') {
                fields << cur;
                cur.clear();
                wasQuoted = false;
            } else if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                fields << cur;
                cur.clear();
                read << fields;
                fields.clear();
                ++i;
            } else {
                // Outside quotes a CR must be followed by LF, and an LF may not stand alone;
                // either would break the file into wrong lines.
                ASSERT_NE(ch, u'\r');
                ASSERT_NE(ch, u'\n');
                cur += ch;
            }
        }
        Q_UNUSED(wasQuoted);
        // One line more than the rows, because a line precedes them; hence rows[i] is compared
        // with read[i + 1].
        ASSERT_EQ(read.size(), rows.size() + 1);
        for (int i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(read[i + 1].size(), 30);
            // Starts at 1 because cell 0 of a row is not compared: cell c is found in field c - 1
            // of the line.
            for (int c = 1; c < RouteExportColumns; ++c) {
                QString want = rows[i][c];
                // A line break within a cell is stored as 0x0B. CR LF has to be replaced first, or
                // the pair would turn into two of them.
                want.replace("\r\n", "\n").replace(u'\r', u'\n').replace(u'\n', QChar(0x0B));
                // What windows-1251 lacks becomes "?".
                want = fromWindows1251(toWindows1251(want));
                ASSERT_EQ(read[i + 1][c - 1], want) << step << " " << i << " " << c << "\n" << text.toStdString();
            }
        }
    }
}
