// The central bank's daily rates of currencies, where they are asked, and the
// conversion of an order's currency amounts at them.
#include "order/CurrencyInsurance.h"
#include "platform/db/Query.h"
#include "platform/ini/Windows1251.h"
#include "shell/SystemOptions.h"
#include "support/ContextDbTest.h"
#include "support/FakeHttpServer.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace kv;
using kv::db::Query;

namespace {

QByteArray currencyDailyRates()
{
    return toWindows1251(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
        "<ValCurs Date=\"15.05.2024\" name=\"Foreign Currency Market\">"
        "<Valute ID=\"R01235\"><NumCode>840</NumCode><CharCode>USD</CharCode><Nominal>1</Nominal>"
        "<Name>Доллар США</Name><Value>91,2345</Value></Valute>"
        "<Valute ID=\"R01820\"><NumCode>392</NumCode><CharCode>JPY</CharCode><Nominal>100</Nominal>"
        "<Name>Японских иен</Name><Value>60,50</Value></Valute>"
        "</ValCurs>"));
}

}  // namespace

TEST(PricingCurrency, DailyRatesAreReadWithTheirNominal)
{
    const auto jpy = ParseDailyRates(currencyDailyRates(), "JPY");
    ASSERT_TRUE(jpy);
    EXPECT_EQ(jpy->nominal, 100);
    EXPECT_DOUBLE_EQ(jpy->unitRate(), 0.605);
    EXPECT_DOUBLE_EQ(ParseDailyRates(currencyDailyRates(), "USD")->unitRate(), 91.2345);
    EXPECT_FALSE(ParseDailyRates(currencyDailyRates(), "EUR"));
    EXPECT_FALSE(ParseDailyRates("<ValCurs><Valute><a>1</a>", "USD"));
    EXPECT_FALSE(ParseDailyRates("not xml", "USD"));
}

TEST(PricingCurrency, AnAnswerNestedDeepIsNoListAndNoCrash)
{
    // Nested far deeper than any list of rates, inside the field the rate
    // is read from and inside a currency: refused, the reader's stack intact.
    const int depth = 60000;
    const QByteArray open = QByteArray("<a>").repeated(depth);
    const QByteArray close = QByteArray("</a>").repeated(depth);
    const QByteArray inField = "<ValCurs><Valute><NumCode>840</NumCode><CharCode>USD</CharCode><Nominal>1</Nominal>"
                               "<Name>Доллар</Name><Value>" + open + "91,2345" + close + "</Value></Valute></ValCurs>";
    EXPECT_FALSE(ParseDailyRates(inField, "USD"));
    EXPECT_FALSE(ParseDailyRates("<ValCurs><Valute>" + open + close + "</Valute></ValCurs>", "USD"));
    EXPECT_FALSE(ParseDailyRates(open, "USD"));
    // A field with a child or two is still read as its text.
    const QByteArray shallow = "<ValCurs><Valute><NumCode>840</NumCode><CharCode>USD</CharCode><Nominal>1</Nominal>"
                               "<Name>Доллар</Name><Value><b>91,</b>2345</Value></Valute></ValCurs>";
    ASSERT_TRUE(ParseDailyRates(shallow, "USD"));
    EXPECT_DOUBLE_EQ(ParseDailyRates(shallow, "USD")->unitRate(), 91.2345);
}

TEST(PricingCurrency, TheBankIsAskedForTheDay)
{
    test::FakeHttpServer server;
    server.serve("/scripts/XML_daily.asp?date_req=15/05/2024", currencyDailyRates());
    CurrencyRateSource source;
    source.baseUrl = server.url();
    const auto quote = LoadCurrate(source, "JPY", QDate(2024, 5, 15));
    ASSERT_TRUE(quote);
    EXPECT_EQ(quote->nominal, 100);
    EXPECT_EQ(server.requests(), QStringList{"/scripts/XML_daily.asp?date_req=15/05/2024"});
    // Another day is not served: a failure, not a rate.
    EXPECT_FALSE(LoadCurrate(source, "JPY", QDate(2024, 5, 16)));
}

TEST(PricingCurrency, TheBanksAddressIsASetting)
{
    SystemOptions options;
    const QDate day(2024, 5, 15);
    EXPECT_EQ(CurrencyRateSource::FromOptions(options).url(day),
              "https://www.cbr.ru/scripts/XML_daily.asp?date_req=15/05/2024");
    options.CurrencyRateSource = " cbr.example.test/ ";
    EXPECT_EQ(CurrencyRateSource::FromOptions(options).url(day),
              "https://cbr.example.test/scripts/XML_daily.asp?date_req=15/05/2024");
    options.CurrencyRateSource.clear();
    EXPECT_EQ(CurrencyRateSource::FromOptions(options).baseUrl, "https://www.cbr.ru");

    test::FakeHttpServer server;
    server.serve("/scripts/XML_daily.asp?date_req=15/05/2024", currencyDailyRates());
    options.CurrencyRateSource = server.url();
    ASSERT_TRUE(LoadCurrate(CurrencyRateSource::FromOptions(options), "JPY", day));
    EXPECT_EQ(server.requests().size(), 1);
    // Only a web address is asked.
    options.CurrencyRateSource = "file:///etc";
    EXPECT_FALSE(LoadCurrate(CurrencyRateSource::FromOptions(options), "JPY", day));
}

class PricingCurrencyTest : public test::ContextDbTest {};
KV_INSTANTIATE_DB_TEST(PricingCurrencyTest);

TEST_P(PricingCurrencyTest, ConversionIsCachedPerDayAndAFailureChangesNothing)
{
    Query add(db(), "insert into Валюты (Валюта, Код) values ('иена', 'JPY')");
    add.exec();
    test::FakeHttpServer server;
    server.serve("/scripts/XML_daily.asp?date_req=15/05/2024", currencyDailyRates());
    CurrencyRateSource source;
    source.baseUrl = server.url();
    const RateFetcher fetch = HttpRateFetcher(source);
    test::RecordingMessages messages;
    const QDate day(2024, 5, 15);

    // 1000 units quoted for 100 at 60,50: 605,00.
    EXPECT_EQ(ConvertCurrency(db(), "иена", 1000, day, fetch, messages), Money::fromDouble(605));
    EXPECT_EQ(ConvertCurrency(db(), "иена", 10, day, fetch, messages), Money::fromDouble(6.05));
    EXPECT_EQ(server.requests().size(), 1);  // the second time from the cache
    auto cache = [&] {
        Query q(db(), "select Курс, Обновлено from Валюты where Валюта='иена'");
        q.open();
        return qMakePair(q.number("Курс"), q.dateTime("Обновлено").date());
    };
    EXPECT_DOUBLE_EQ(cache().first, 0.605);
    EXPECT_EQ(cache().second, day);

    // Another day that cannot be fetched: the message, no sum, the cache kept.
    EXPECT_FALSE(ConvertCurrency(db(), "иена", 1000, day.addDays(1), fetch, messages));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, "Ошибка связи");
    EXPECT_EQ(messages.shown[0].html, "Не удается получить курс валюты.<br>Повторите попытку позднее.");
    EXPECT_EQ(cache().second, day);

    // A currency without a code converts at 1, without asking.
    EXPECT_EQ(ConvertCurrency(db(), "р", 12.34, day, fetch, messages), Money::fromDouble(12.34));
    EXPECT_EQ(server.requests().size(), 2);
}

// A quote for ten units whose unit rate falls on a half of the fourth
// decimal: 820,8235 for 10 is 82,08235 a unit, held as 82,0824, and 1000
// units come to 82 082,40, the same on the day's second conversion.
TEST_P(PricingCurrencyTest, AUnitRateOnAHalfOfTheFourthDecimalIsRoundedUp)
{
    Query add(db(), "insert into Валюты (Валюта, Код) values ('крона', 'SEK')");
    add.exec();
    test::FakeHttpServer server;
    server.serve("/scripts/XML_daily.asp?date_req=15/05/2024",
                 toWindows1251(QStringLiteral("<ValCurs><Valute><NumCode>752</NumCode><CharCode>SEK</CharCode>"
                                              "<Nominal>10</Nominal><Name>Шведских крон</Name><Value>820,8235</Value>"
                                              "</Valute></ValCurs>")));
    CurrencyRateSource source;
    source.baseUrl = server.url();
    const RateFetcher fetch = HttpRateFetcher(source);
    test::RecordingMessages messages;
    const QDate day(2024, 5, 15);

    EXPECT_EQ(ConvertCurrency(db(), "крона", 1000, day, fetch, messages), Money::fromKopecks(8208240));
    EXPECT_EQ(ConvertCurrency(db(), "крона", 1000, day, fetch, messages), Money::fromKopecks(8208240));
    Query q(db(), "select Курс from Валюты where Валюта='крона'");
    q.open();
    EXPECT_DOUBLE_EQ(q.number("Курс"), 82.0824);
    // Other quotes on a half whose binary fraction lies a hair below it.
    for (const auto& [value, nominal, rate] : {std::tuple{"8208,235", 100, 82.0824}, {"23,4575", 10, 2.3458},
                                                {"0,0035", 1, 0.0035}, {"91,2345", 1, 91.2345}})
        EXPECT_DOUBLE_EQ((CurrencyQuote{nominal, QString::fromLatin1(value).replace(u',', u'.').toDouble()}.unitRate()),
                         rate)
            << value;
}

// A rate out of reason is refused as a failure: nothing is stored, the
// currency keeps its last good rate, no amount comes of it.
TEST_P(PricingCurrencyTest, ARateOutOfReasonIsRefusedAndTheLastGoodRateStays)
{
    const auto daily = [](const char* value, const char* nominal = "1") {
        return toWindows1251(QStringLiteral("<ValCurs><Valute><NumCode>840</NumCode><CharCode>USD</CharCode>"
                                            "<Nominal>%1</Nominal><Name>Доллар</Name><Value>%2</Value></Valute>"
                                            "</ValCurs>")
                                 .arg(QString::fromUtf8(nominal), QString::fromUtf8(value)));
    };
    for (const char* value : {"1E308", "-91,7", "0", "9e15", "0,00001", "inf", "nan", "100001"})
        EXPECT_FALSE(ParseDailyRates(daily(value), "USD")) << value;
    EXPECT_FALSE(ParseDailyRates(daily("91,7", "0"), "USD"));
    EXPECT_FALSE(ParseDailyRates(daily("91,7", "-5"), "USD"));
    EXPECT_FALSE(ParseDailyRates(daily("0,5", "10000000"), "USD"));
    // The cheapest quoted per ten thousand, a dear one: taken.
    EXPECT_DOUBLE_EQ(ParseDailyRates(daily("35,25", "10000"), "USD")->unitRate(), 0.0035);
    EXPECT_DOUBLE_EQ(ParseDailyRates(daily("250,7"), "USD")->unitRate(), 250.7);
    EXPECT_FALSE(SaneUnitRate(0));
    EXPECT_FALSE(SaneUnitRate(-1));
    EXPECT_TRUE(SaneUnitRate(91.7));

    Query(db(), "insert into Валюты (Валюта, Код) values ('доллар', 'USD')").exec();
    const QDate day(2024, 5, 15);
    StoreCurrencyRate(db(), "доллар", day.addDays(-1), 90.5);
    test::RecordingMessages messages;
    for (const double bad : {1e308, -91.7, 0.0, 9e15}) {
        const RateFetcher fetch = [bad](const QString&, const QDate&) {
            return std::optional<CurrencyQuote>(CurrencyQuote{1, bad});
        };
        EXPECT_FALSE(ConvertCurrency(db(), "доллар", 100, day, fetch, messages)) << bad;
    }
    EXPECT_EQ(messages.shown.size(), 4);
    Query q(db(), "select Курс, Обновлено from Валюты where Валюта='доллар'");
    q.open();
    EXPECT_DOUBLE_EQ(q.number("Курс"), 90.5);
    EXPECT_EQ(q.dateTime("Обновлено").date(), day.addDays(-1));
}
