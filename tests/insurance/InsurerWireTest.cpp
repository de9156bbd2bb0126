// What goes to the cargo insurer and what is read from its answers: the
// claim's body in the service's key order, the lists, the answers to a
// claim, a confirmation and a status, the texts stored, the premiums read.
#include "insurance/InsurerWire.h"

#include <QJsonDocument>
#include <functional>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::insurance;

namespace {

// The baseline road claim that the body tests copy and alter. Its contract text names the road
// kind and not the mixed one, so the body gets an autoClaim block. The trailer is empty and the
// birth date is no calendar date, so the plain claim already exercises a left-out key and a
// replaced date.
Claim roadClaim()
{
    Claim c;
    c.contractId = "101";
    c.contractText = "Г-7 от 01.01.2024 — Генеральный, Автомобильный";
    c.productId = "5";
    c.currencyId = "643";
    c.startDate = QDate(2024, 3, 5);
    c.endDate = QDate(2024, 3, 7);
    // 150050 kopecks are 1500 roubles and 50 kopecks, which the body writes as 1500.5 without a
    // trailing zero.
    c.cargoCost = Money::fromKopecks(150050);
    c.cargoName = "Станки";
    c.sender = "ООО \"Отправитель\"";
    c.receiver = "АО Получатель";
    c.departurePoint = "Москва";
    c.arrivalPoint = "Тверь";
    c.forwarder = "ИП Перевозчиков";
    // Filled by position: brand, number, trailer. The body writes the number before the brand, so
    // the two orders must not be mixed up.
    c.vehicles = {{"ГАЗель", "А123АА77", ""}};
    // By position: family, name, surname, birth date, document series and number, date of issue,
    // issuer. 31.02.1980 does not exist and cannot be read as a date.
    c.drivers = {{"Иванов", "Иван", "-", "31.02.1980", "4500", "123456", "01.02.2010", "ОВД"}};
    c.riskIds = {"1", "3"};
    return c;
}

}  // namespace

TEST(InsurerWire, RoadClaimBodyKeepsTheServiceKeyOrder)
{
    // The second argument is the day put in place of a driver's date that cannot be read: the
    // birth date goes out as 2024-03-01, while 01.02.2010 is read and goes out as 2010-02-01.
    // Passing it in keeps the result free of the clock.
    const QByteArray body = ClaimBody(roadClaim(), QDate(2024, 3, 1));
    // Compared byte for byte, because a parsed QJsonObject sorts its keys and would hide a change
    // of order.
    EXPECT_EQ(body,
              QByteArray("{\"contractId\":101,\"productId\":5,\"currencyId\":643,\"startDate\":\"2024-03-05\","
                         "\"endDate\":\"2024-03-07\",\"cargoCost\":1500.5,\"sendPolicyToEmail\":false,"
                         "\"cargoName\":\"Станки\",\"oneHundredTenPercentsContract\":false,\"autoClaim\":{\"route\":"
                         "{\"cargoSender\":\"ООО \\\"Отправитель\\\"\",\"cargoReceiver\":\"АО Получатель\","
                         "\"cargoDeparturePoint\":\"Москва\",\"cargoArrivalPoint\":\"Тверь\"},\"cargoForwarder\":"
                         "\"ИП Перевозчиков\",\"autoTransport\":{\"transport\":[{\"gosNumber\":\"А123АА77\","
                         "\"brand\":\"ГАЗель\"}],\"drivers\":[{\"family\":\"Иванов\",\"name\":\"Иван\",\"surname\":\"-\","
                         "\"birthDate\":\"2024-03-01\",\"docSeria\":\"4500\",\"docNumber\":\"123456\","
                         "\"giveoutDate\":\"2010-02-01\",\"giveoutWho\":\"ОВД\"}]}},\"riskList\":[{\"id\":1},{\"id\":3}]}"));
    // It is JSON a parser reads.
    EXPECT_TRUE(QJsonDocument::fromJson(body).isObject());
}

TEST(InsurerWire, BodyCases)
{
    // One change to the baseline claim and the text it must bring about. Several expected texts
    // span two neighbouring keys, so they also pin the order and the absence of a key between
    // them.
    struct Case {
        const char* name;
        std::function<void(Claim&)> change;
        const char* contains;
        // May be null, when the case has no text to rule out.
        const char* lacks;
    };
    const QList<Case> cases = {
        {"two lines of information travel as the JSON escape",
         [](Claim& c) { c.additionalInfo = "a\r\nb"; }, "\"additionalInfo\":\"a\\nb\"", nullptr},
        {"no recipients, no copy", [](Claim& c) { c.sendCopy = true; }, "\"sendPolicyToEmail\":false", "emailPolicyList"},
        {"recipients in order, repeats kept",
         [](Claim& c) { c.sendCopy = true; c.emails = {"a@b.ru", "a@b.ru"}; },
         "\"sendPolicyToEmail\":true,\"emailPolicyList\":[\"a@b.ru\",\"a@b.ru\"]", nullptr},
        {"110 % ticked but not allowed", [](Claim& c) { c.oneHundredTen = true; },
         "\"oneHundredTenPercentsContract\":false", nullptr},
        {"110 % allowed and ticked", [](Claim& c) { c.oneHundredTen = c.oneHundredTenEnabled = true; },
         "\"oneHundredTenPercentsContract\":true", nullptr},
        {"no product", [](Claim& c) { c.productId.clear(); }, "{\"contractId\":101,\"currencyId\"", "productId"},
        {"an id that is no number goes as a string", [](Claim& c) { c.contractId = "1,\"x\":2"; },
         "{\"contractId\":\"1,\\\"x\\\":2\"", nullptr},
        {"mixed by sea only",
         [](Claim& c) {
             // The contract text picks the mixed block, while byAuto decides about autoTransport
             // inside it. With withoutWaybillDate set no waybillDate is written, so the expected
             // text runs from that flag straight to the route.
             c.contractText = "Смешанный";
             c.byAuto = false;
             c.bySea = true;
             c.shipName = "Нева";
             c.shipYear = "1999";
             c.waybillNumber = "ТН-1";
             c.withoutWaybillDate = true;
         },
         "\"mixed\":{\"waybill\":{\"waybillNumber\":\"ТН-1\",\"withoutWaybillDate\":true},\"route\":",
         "autoTransport"},
        {"a cost in whole roubles", [](Claim& c) { c.cargoCost = Money::fromKopecks(100000); }, "\"cargoCost\":1000,", nullptr},
    };
    for (const Case& k : cases) {
        // A fresh claim for each case, so that one change cannot leak into the next.
        Claim c = roadClaim();
        k.change(c);
        const QByteArray body = ClaimBody(c, QDate(2024, 3, 1));
        EXPECT_TRUE(body.contains(k.contains)) << k.name << "\n" << body.constData();
        if (k.lacks) {
            EXPECT_FALSE(body.contains(k.lacks)) << k.name;
        }
        // A substring can also match in broken JSON, so the whole body is parsed as well.
        EXPECT_TRUE(QJsonDocument::fromJson(body).isObject()) << k.name;
    }
}

TEST(InsurerWire, MixedSeaOnlyEndsWithTheFiveKinds)
{
    Claim c = roadClaim();
    c.contractText = "Смешанный";
    c.byAuto = false;
    c.bySea = true;
    const QByteArray body = ClaimBody(c, QDate(2024, 3, 1));
    // An unset ship name and year still go out as empty strings, and the transport flags are
    // written when false too. The closing brace in the expected text pins courierFlag as the last
    // key of its object.
    EXPECT_TRUE(body.contains("\"ship\":{\"shipName\":\"\",\"shipYear\":\"\"},\"auto\":false,\"train\":false,"
                              "\"airplane\":false,\"sea\":true,\"courierFlag\":false}"));
    EXPECT_FALSE(body.contains("autoClaim"));
}

// Texts typed or pasted by users travel whole, also characters outside
// the basic plane (written as two UTF-16 units).
TEST(InsurerWire, TextsOutsideTheBasicPlaneTravelWhole)
{
    Claim c = roadClaim();
    // U+1F4E6 takes two UTF-16 units in the QString but four bytes in UTF-8; encoding each unit by
    // itself would spoil it.
    c.cargoName = QStringLiteral("Коробки \U0001F4E6 хрупкие");
    c.additionalInfo = QStringLiteral("\U0001D11E нота");
    const QByteArray body = ClaimBody(c, QDate(2024, 3, 1));
    EXPECT_TRUE(body.contains(QByteArray("\"cargoName\":\"" + c.cargoName.toUtf8() + '"'))) << body.constData();
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    EXPECT_EQ(o.value(u"cargoName").toString(), c.cargoName);
    EXPECT_EQ(o.value(u"additionalInfo").toString(), c.additionalInfo);
}

TEST(InsurerWire, ListsAndAnswers)
{
    // The stray "x" is skipped without losing its neighbours, and an id is taken both as a number
    // and as a string.
    const QList<Contract> contracts = ParseContracts(
        R"([{"contractId":101,"contractNumber":"Г-7","contractTypeName":"Генеральный, Автомобильный",
            "contractStatus":"Действует","contractStartDate":"2024-01-01T00:00:00","contractEndDate":null},"x",
            {"contractId":"102"}])");
    // Fatal on purpose of the indexing below, which needs both entries to exist.
    ASSERT_EQ(contracts.size(), 2);
    EXPECT_EQ(contracts[0].id, "101");
    EXPECT_EQ(contracts[0].Title(), "Г-7 от 01.01.2024 — Генеральный, Автомобильный");
    EXPECT_EQ(ShownDate(contracts[0].endDate), "");
    EXPECT_EQ(contracts[1].id, "102");

    const QList<NamedId> risks = ParseRisks(R"([{"id":1,"name":"Кража","required":true},{"id":2,"name":"Пожар","required":false}])");
    ASSERT_EQ(risks.size(), 2);
    EXPECT_TRUE(risks[0].required);
    EXPECT_FALSE(risks[1].required);
    // value(0) yields a default item for an empty list, so a failed parse shows up as a failed
    // comparison and not as an index out of range.
    EXPECT_EQ(ParseProducts(R"([{"productId":5,"productName":"Грузы"}])").value(0).name, "Грузы");
    EXPECT_EQ(ParseCurrencies(R"([{"id":643,"name":"RUB"}])").value(0).id, "643");
    // A number no whole type holds is kept as written.
    EXPECT_EQ(ParseCurrencies(R"([{"id":5.5e84,"name":"X"},{"id":-7e19,"name":"Y"}])").value(1).id, "-7e+19");

    // Not what is expected: empty.
    for (const char* bad : {"", "{", "{\"a\":1}", "null", "[1,2", "<html>"}) {
        EXPECT_TRUE(ParseContracts(bad).isEmpty()) << bad;
        EXPECT_FALSE(ParseCreateAnswer(bad).accepted()) << bad;
        // {"a":1} is exempt because it is a well-formed object; the test leaves open whether it
        // counts as empty.
        EXPECT_TRUE(ParseStatusAnswer(bad).empty || QByteArray(bad) == "{\"a\":1}") << bad;
        EXPECT_FALSE(ParseInsureAnswer(bad).result) << bad;
    }
    // The first line alone decides, whatever follows it, and an empty answer counts as false.
    EXPECT_TRUE(FirstLineTrue("true\nfalse"));
    EXPECT_FALSE(FirstLineTrue("false\ntrue"));
    EXPECT_FALSE(FirstLineTrue(""));
    EXPECT_EQ(ParseAcceptType(R"({"acceptType":"Автоматический"})"), "Автоматический");
    EXPECT_EQ(ParseAcceptType("]"), "");
    EXPECT_TRUE(AutoConfirms(true, "Автоматический"));
    // Part of a word is enough and case does not matter, but the first argument must be true as
    // well.
    EXPECT_TRUE(AutoConfirms(true, "полуАВТОмат"));
    EXPECT_FALSE(AutoConfirms(true, "Ручной"));
    EXPECT_FALSE(AutoConfirms(false, "Автоматический"));

    const CreateAnswer a = ParseCreateAnswer(R"({"claimId":777,"claimNumber":"CL-1/24","result":true})");
    EXPECT_TRUE(a.accepted());
    EXPECT_EQ(a.claimId, "777");
    EXPECT_EQ(a.claimNumber, "CL-1/24");
    const CreateAnswer refused = ParseCreateAnswer(R"({"claimId":"","comments":"Нет","errorMessage":"Плохо"})");
    EXPECT_FALSE(refused.accepted());
    EXPECT_EQ(refused.errorMessage, "Плохо");
    // A list that never ends stops at its limit.
    QByteArray many = "[";
    for (int i = 0; i < kMaxItems + 10; ++i)
        many += (i ? "," : "") + QByteArray("{\"id\":1,\"name\":\"r\"}");
    many += "]";
    // The ten entries over the limit are dropped; the list is cut, not rejected.
    EXPECT_EQ(ParseRisks(many).size(), kMaxItems);
}

TEST(InsurerWire, StatusAnswerTexts)
{
    // The texts come from the first entry of riskResponseList; the second, with its sum of 1,
    // leaves no trace in them. Amounts arrive as numbers or as strings.
    const StatusAnswer s = ParseStatusAnswer(
        R"({"statusName":"Подтверждена","addInfo":"Без оговорок","claimNumber":"П-1","riskResponseList":[
            {"insuranceSum":1500.5,"insuranceSumCurrency":"RUB","insurancePremium":"15.01","riskRate":0.1,
             "riskCurrencyType":"RUB","deductibleTypeId":"0","deductibleKindType":"%","deductibleType":"Безусловная",
             "deductibleSum":"0,5","deductibleCurrency":"RUB"},{"insuranceSum":1}]})");
    ASSERT_FALSE(s.empty);
    EXPECT_EQ(s.insuranceSum, "1500.5 RUB");
    EXPECT_EQ(s.insurancePremium, "15.01 RUB");
    EXPECT_EQ(s.riskRate, "0.1%, RUB");
    EXPECT_EQ(s.franchise, QString("Безусловная или 0,5% от страховой суммы"));
    EXPECT_EQ(PremiumAmount(s.premium), Money::fromKopecks(1501));

    struct Case { const char* t; const char* k; std::optional<QString> text; };
    // Type 0 joins with "или" and lets the kind choose between percent and currency. Type 1 gives
    // the currency even for "%". Type 2 gives percent for "%" and currency otherwise. Type 3 and
    // an empty type give no text.
    const QList<Case> cases = {
        {"0", "%", QString("Д или 5% от страховой суммы")},
        {"0", "руб", QString("Д или 5 RUB")},
        {"1", "%", QString("Д, 5 RUB")},
        {"2", "%", QString("Д, 5% от страховой суммы")},
        {"2", "x", QString("Д, 5 RUB")},
        {"3", "%", std::nullopt},
        {"", "%", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeductibleText(c.t, c.k, "Д", "5", "RUB"), c.text) << c.t << c.k;
}

TEST(InsurerWire, PremiumsAndNumbers)
{
    EXPECT_EQ(JournalPremium("1500.5 RUB"), Money::fromKopecks(150050));
    EXPECT_EQ(JournalPremium("1000 RUB"), Money::fromKopecks(100000));
    // An amount in another currency gives no value instead of being taken for roubles.
    EXPECT_EQ(JournalPremium("20 USD"), std::nullopt);
    EXPECT_EQ(JournalPremium(""), std::nullopt);
    EXPECT_EQ(PremiumAmount("abc"), std::nullopt);
    EXPECT_EQ(WireAmount(Money::fromKopecks(150050)), "1500.5");
    EXPECT_EQ(WireAmount(Money::fromKopecks(5)), "0.05");
    EXPECT_EQ(WireAmount(Money::fromKopecks(-100)), "-1");
    // Letters and digits stay in their case; spaces, the hyphen and the exclamation mark go.
    EXPECT_EQ(CleanNumber("а 123-вс 77 rus!"), "а123вс77rus");
    // The double space makes no empty part, and the missing third part is filled with "-".
    EXPECT_EQ(SplitDriverName("Петров  Пётр"), (QStringList{"Петров", "Пётр", "-"}));
    EXPECT_EQ(SplitPassport("45 00  123456\r\n01.02.2010\r\nОВД Тверской"),
              (QStringList{"4500", "123456", "01.02.2010", "ОВД Тверской"}));
    // With a single space and no further lines the series cannot be told from the number, so all
    // digits land in the number. Above, the double space marks the split.
    EXPECT_EQ(SplitPassport("4500 123456"), (QStringList{"", "4500123456", "", ""}));
    EXPECT_EQ(WireDate(QDate(987, 1, 2)), "0987-01-02");
    // What follows the ten characters of the date is ignored, but the day must exist: 2023 has no
    // 29 February.
    EXPECT_EQ(ShownDate("2024-02-29xyz"), "29.02.2024");
    EXPECT_EQ(ShownDate("2023-02-29"), "");
}
