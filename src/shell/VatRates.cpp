/*
 * Picks the VAT rate by a shipment's date. The other date-dependent functions take the standard
 * rate from StandardVatRate, so its thresholds stand in one place.
 */
#include "shell/VatRates.h"

#include <QStringList>

#include <algorithm>

namespace kv {

int StandardVatRate(const QDate& day)
{
    // The validity test comes first because an invalid date compares as earlier than valid ones
    // and would end at 18.
    if (!day.isValid() || day >= QDate(2026, 1, 1))
        return 22;
    return day >= QDate(2019, 1, 1) ? 20 : 18;
}

bool IsStandardVatRate(int rate)
{
    return rate == 18 || rate == 20 || rate == 22;
}

int VatRateOn(const QDate& day, int rate)
{
    return IsStandardVatRate(rate) ? StandardVatRate(day) : rate;
}

QString VatRateTextOn(const QDate& day, const QString& rate)
{
    const QString digits = rate.trimmed();
    bool ok = false;
    const int value = digits.toInt(&ok);
    // toInt also accepts a sign; the digit test returns "+20" as typed.
    if (!ok || digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return rate;
    return IsStandardVatRate(value) ? QString::number(StandardVatRate(day)) : rate;
}

QStringList VatRatesInForce(const QDate& day)
{
    QStringList rates{QString::number(StandardVatRate(day)), QStringLiteral("10")};
    if (!day.isValid() || day >= QDate(2025, 1, 1))
        rates << QStringLiteral("7") << QStringLiteral("5");
    rates << QStringLiteral("0");
    return rates;
}

}  // namespace kv
