// The freight exchange's texts: the body of a load offer and what the
// answers say.
#include "freight/AtiAnswers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace kv::freight;

namespace {

// The cases start from this offer: it loads in city 1 and unloads in city 500, so just one end is
// Moscow. Numbers are held as text, volume and free cargo text stay unset, and the default pay
// type is the one that writes RateSum.
LoadOffer offer()
{
    LoadOffer o;
    o.dateFrom = "2026-12-20T00:00:00";
    o.dateTo = "2026-12-22T00:00:00";
    o.load = "1";
    o.unload = "500";
    o.cargo = "12";
    o.mass = "1.5";
    o.carType = "200";
    o.sum = "15000";
    return o;
}

// The parse check is not fatal: on broken text the failure prints the body, and the empty object
// returned then makes the caller's own look-ups fail as well.
QJsonObject parsed(const LoadOffer& o)
{
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(LoadOfferBody(o), &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << LoadOfferBody(o).toStdString();
    return d.object();
}

}  // namespace

TEST(LoadOfferBody, HoldsTheMembersInTheExchangesOrder)
{
    const QByteArray body = LoadOfferBody(offer());
    // The order is checked on the raw text, because a parsed QJsonObject sorts its keys and would
    // lose it.
    const QList<QByteArray> order = {"\"ContactId1\": 0", "\"FirstDate\"", "\"LastDate\"", "\"DateType\": 1",
                                     "\"Loading\"",       "\"Unloading\"", "\"Cargo\"",    "\"Transport\"",
                                     "\"Payment\""};
    qsizetype at = 0;
    for (const QByteArray& m : order) {
        // Each search starts where the previous member was found. A member missing or out of place
        // gives -1, which is below at and stops the case.
        const qsizetype next = body.indexOf(m, at);
        ASSERT_GE(next, at) << m.toStdString() << "\n" << body.toStdString();
        at = next;
    }
    const QJsonObject o = parsed(offer());
    EXPECT_EQ(o["FirstDate"].toString(), "2026-12-20T00:00:00");
    EXPECT_EQ(o["Loading"].toObject()["CityId"].toInt(), 1);
    // Moscow always carries the street to be given later.
    EXPECT_EQ(o["Loading"].toObject()["Street"].toString(), QStringLiteral("Уточняется"));
    EXPECT_FALSE(o["Unloading"].toObject().contains("Street"));
    EXPECT_EQ(o["Cargo"].toObject()["Weight"].toDouble(), 1.5);
    EXPECT_FALSE(o["Cargo"].toObject().contains("Volume"));
    EXPECT_FALSE(o["Cargo"].toObject().contains("CargoType"));
    EXPECT_EQ(o["Cargo"].toObject()["DogruzType"].toInt(), 1);
    EXPECT_EQ(o["Payment"].toObject()["RateSum"].toInt(), 15000);
    EXPECT_EQ(o["Payment"].toObject()["CurrencyId"].toInt(), 1);
    EXPECT_EQ(o["Payment"].toObject()["MoneyType"].toInt(), 22);
}

TEST(LoadOfferBody, CasesOfTheFields)
{
    LoadOffer same = offer();
    // Neither end is Moscow here. It is the equal cities that bring the street to both, while city
    // 500 had none above when the load was in city 1.
    same.load = same.unload = "500";
    EXPECT_EQ(parsed(same)["Loading"].toObject()["Street"].toString(), QStringLiteral("Уточняется"));
    EXPECT_EQ(parsed(same)["Unloading"].toObject()["Street"].toString(), QStringLiteral("Уточняется"));

    LoadOffer free = offer();
    // Free cargo goes as type 59 with its own words beside it. The quotes and the line break must
    // be escaped, or the text would not parse and come back unchanged.
    free.cargo = kFreeCargo;
    free.cargoText = QStringLiteral("Пианино \"Красный Октябрь\"\n");
    EXPECT_EQ(parsed(free)["Cargo"].toObject()["CargoTypeId"].toInt(), 59);
    EXPECT_EQ(parsed(free)["Cargo"].toObject()["CargoType"].toString(), free.cargoText);

    LoadOffer unloadOnly = offer();
    unloadOnly.unloadKind = "3";
    const QJsonObject t = parsed(unloadOnly)["Transport"].toObject();
    // Only the unloading kind was set, so the empty loading kind must leave no member at all.
    // keys() is sorted, which lets the whole list be compared.
    EXPECT_EQ(t.keys(), QStringList({"CarType", "UnloadingType"}));

    for (int pay : {0, 1, 2}) {
        LoadOffer o = offer();
        o.payType = pay;
        // The pay type picks the member that carries the sum: 0, 1 and 2 give the three names in
        // this order. A sum under a wrong name would read as 0.
        const char* key = pay == 0 ? "RateSum" : pay == 1 ? "SumWithNDS" : "SumWithoutNDS";
        EXPECT_EQ(parsed(o)["Payment"].toObject()[key].toInt(), 15000) << pay;
    }

    // A value that is no number never breaks the text.
    LoadOffer odd = offer();
    // Pasted in as it stands, the quote and brace would end the string and the object early. The
    // value goes as an escaped JSON string instead of a number.
    odd.mass = "1,5\"}";
    EXPECT_EQ(parsed(odd)["Cargo"].toObject()["Weight"].toString(), "1,5\"}");
}

TEST(ExchangeAnswers, RefusalReasonsByStatus)
{
    EXPECT_EQ(PostingFailureReason(409), QStringLiteral("Имеется груз со схожими параметрами, добавление не происходит."));
    EXPECT_EQ(PostingFailureReason(202), QStringLiteral("Груз был объединен с другим грузом."));
    // A status with no text of its own gives an empty reason, not a general one.
    EXPECT_EQ(PostingFailureReason(500), QString());
    EXPECT_TRUE(CopyBodyOnFailure(400));
    EXPECT_TRUE(CopyBodyOnFailure(403));
    EXPECT_FALSE(CopyBodyOnFailure(409));
    EXPECT_FALSE(CopyBodyOnFailure(401));
}

TEST(ExchangeAnswers, TheAccountOfAToken)
{
    EXPECT_EQ(ParseAccountName(R"({"FullFirmName":"ООО Ромашка"})"), QStringLiteral("ООО Ромашка"));
    EXPECT_FALSE(ParseAccountName(R"({"error":"unauthorized"})"));
    EXPECT_FALSE(ParseAccountName("<html>502</html>"));
    EXPECT_FALSE(ParseAccountName(R"(["FullFirmName"])"));
    EXPECT_FALSE(ParseAccountName(""));
    // More than an answer may hold is not read at all.
    const QByteArray huge = R"({"FullFirmName":")" + QByteArray(kMaxAnswerBytes, 'a') + "\"}";
    // The text is well-formed JSON, but the name alone has kMaxAnswerBytes letters, so size is the
    // only ground for refusing it.
    EXPECT_FALSE(ParseAccountName(huge));
}

TEST(ExchangeAnswers, TheFirstFirmOfASummary)
{
    const auto s = ParseSummary(R"([{"ati_id":4242,"full_name":"Ромашка","score":4.5,"claims_count":"0",)"
                                R"("info_reference":"https://x.test/1"},{"ati_id":1}])");
    ASSERT_TRUE(s);
    // Values come out as text whether the answer holds them as numbers (4242, 4.5) or in quotes
    // ("0"). The city is absent and gives an empty text, and the second firm is ignored.
    EXPECT_EQ(s->atiId, "4242");
    EXPECT_EQ(s->fullName, QStringLiteral("Ромашка"));
    EXPECT_EQ(s->score, "4.5");
    EXPECT_EQ(s->claims, "0");
    EXPECT_EQ(s->city, "");
    EXPECT_EQ(s->infoReference, "https://x.test/1");
    for (const char* bad : {"[]", "{}", "[1]", "null", "[{", ""})
        EXPECT_FALSE(ParseSummary(bad)) << bad;
}

TEST(ExchangeAnswers, ActivityCountsThatAreNoWholeNumberAreSkipped)
{
    // In "other", 10 and the quoted "5" add up to 15, while "x", the fraction 1.5 and the two huge
    // values are passed over one by one without spoiling the rest. Stats given as an array add
    // nothing.
    const FirmActivity a = ParseStatistics(
        R"({"statisticItems":{"other":{"stats":{"a":10,"b":"5","c":"x","d":1.5,"e":6.7e19,"f":-1e300}},"add_truck":{"stats":[1,2]},)"
        R"("deals_declined":{"stats":{"a":9007199254740000,"b":9007199254740000}},"unknown":{"stats":{"a":1}}}})");
    EXPECT_EQ(a.sums[0], 15);  // site visits
    EXPECT_EQ(a.sums[1], 0);
    EXPECT_EQ(a.sums[9], 0);   // beyond what a count can be
    // Without statisticItems the sums are still there, all zero, so a caller can read them
    // unchecked.
    const FirmActivity none = ParseStatistics(R"({"items":{}})");
    for (qint64 s : none.sums)
        EXPECT_EQ(s, 0);
}
