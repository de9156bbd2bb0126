// Two additions to the order's money. Currency: an order agreed in a foreign
// currency has the client's and the performer's amounts typed in it; when
// the payment is marked as made they are converted into the base currency
// at the central bank of Russia's rate of the payment day, fetched from the
// bank's daily rates and kept per currency in Валюты (one rate, for the last
// day it was fetched for). Cargo insurance: the insurance sum is a percent
// of the cargo's value; an earlier order's insurance may be offered for
// reuse, and the state of an insurance application is shown.
#pragma once

#include "platform/db/Money.h"
#include "platform/net/HttpClient.h"
#include "shell/SystemOptions.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace kv {

class AppContext;
class UserMessages;
namespace db {
class Database;
}

// ---- Central bank rates ---------------------------------------------------------

// A rate as the bank quotes it: the price of `nominal` units in roubles.
struct CurrencyQuote {
    int nominal = 1;
    double value = 0;  // roubles for `nominal` units

    // The rate of one unit, held to four decimal places.
    double unitRate() const;
};

// The sane rates of one unit of any currency the bank quotes, in roubles:
// from the cheapest (quoted per 10 000 units) to the dearest with room for
// a hundredfold fall of the rouble. A rate outside them (zero, negative,
// "1E308", "9e15") is an answer to refuse, never an amount to write.
inline constexpr double kLeastUnitRate = 0.0001;
inline constexpr double kGreatestUnitRate = 100000.0;
// Whether a rate of one unit is within them; whether the quote gives such a
// rate (and a sane nominal).
bool SaneUnitRate(double rate);
bool SaneQuote(const CurrencyQuote& quote);

// The bank's daily list read for one currency (by its letter code): the
// answer is windows-1251 XML, one child of the root per currency whose
// children are, in order, the numeric code, the letter code, the nominal, the
// name and the value with a decimal comma. Nothing when the text is not
// readable XML, the currency is not in it or its rate is not sane
// (SaneQuote).
std::optional<CurrencyQuote> ParseDailyRates(const QByteArray& xml, const QString& code);

// Where the daily rates are asked for: base + "/scripts/XML_daily.asp" with
// date_req=dd/mm/yyyy. The base is the setting CurrencyRateSource of the
// system options (the bank's own site by default); one written without
// "http://" or "https://" is reached over https.
struct CurrencyRateSource {
    QString baseUrl = kDefaultCurrencyRateSource;
    net::HttpOptions options = [] {
        net::HttpOptions o;
        o.connectTimeoutSeconds = 10;
        o.timeoutSeconds = 30;
        o.maxBytes = 1024 * 1024;
        return o;
    }();

    QString url(const QDate& date) const;
    // The source the settings name.
    static CurrencyRateSource FromOptions(const SystemOptions& options);
};

// The rate of the currency with the letter code on the day; nothing when the
// request or the reading fails or the currency is absent (LoadCurrate).
std::optional<CurrencyQuote> LoadCurrate(const CurrencyRateSource& source, const QString& code, const QDate& date);

// Asks for a rate; replaced by tests.
using RateFetcher = std::function<std::optional<CurrencyQuote>(const QString& code, const QDate& date)>;
RateFetcher HttpRateFetcher(CurrencyRateSource source);

// The base-currency amount of `amount` units of the currency named `currency`
// (as listed in Валюты) paid on payDay: at 1 for a currency without a code,
// at the cached rate when it was fetched for that day, else at the rate
// fetched now, which then becomes the cached one. When the rate cannot be
// fetched the message "Ошибка связи" is shown, nothing is written and
// nothing is returned.
std::optional<Money> ConvertCurrency(db::Database& db, const QString& currency, double amount, const QDate& payDay,
                                     const RateFetcher& fetch, UserMessages& messages);

// The same in steps, for a window that fetches without waiting: the rate of
// one unit when it needs no fetch (1 for a currency without a code, the
// cached rate of that day), else nothing and the code to fetch.
std::optional<double> KnownCurrencyRate(db::Database& db, const QString& currency, const QDate& payDay, QString* code);
// A fetched rate of one unit becomes the currency's cached one.
void StoreCurrencyRate(db::Database& db, const QString& currency, const QDate& payDay, double rate);
// amount × rate, to the kopeck.
Money ConvertedAmount(double amount, double rate);
// What a failed fetch tells the user.
inline const QString kRateFailedTitle = QStringLiteral("Ошибка связи");
inline const QString kRateFailedText = QStringLiteral("Не удается получить курс валюты.<br>Повторите попытку позднее.");

// ---- Cargo insurance --------------------------------------------------------------

// The insurance sum of a cargo value: the client's own percent, else the
// default percent as typed in the settings (0 when it is not a number).
Money InsuranceSum(Money cargoCost, double clientPercent, const QString& defaultPercent);

// An earlier order's insurance.
struct PreviousInsurance {
    Money CargoCost;
    Money Insurance;
    bool Insurer1 = true;  // the company pays; false: the client (Insurer 2)
};

// The insurance of the latest order of the client and vehicle type (active
// rows, by name) with the same cargo name that has a cargo value or an
// insurance sum.
std::optional<PreviousInsurance> FindPreviousInsurance(db::Database& db, const QString& clientName,
                                                       const QString& autoType, const QString& cargo);

// The question asked before an earlier order's insurance is filled in.
inline const QString kPrevInsuranceTitle = QStringLiteral("Страхование груза");
QString PrevInsuranceQuestion();

// The state of the order's insurance application as the insurance page shows
// it.
struct InsuranceInfo {
    QString ClaimInfo;               // "" without an application
    bool CargoInsuranceBtnShown = true;
    std::optional<Money> ClaimCargoCost;  // the application's cargo value
    // From the order's row of Оплата.
    Money CargoCost;
    Money Insurance;
    bool Insurer1 = true;
};
// duplicate: the window is a duplicate being prepared (no application, no
// insurance sum taken over).
InsuranceInfo LoadInsuranceInfo(db::Database& db, int orderId, bool duplicate);

}  // namespace kv
