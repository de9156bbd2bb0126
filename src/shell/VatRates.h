// The VAT rates in force by the date of a shipment: the standard rate
// (18 % before 2019, 20 % from 1 January 2019, 22 % from 1 January 2026),
// the reduced 10 %, and from 2025 the 5 % and 7 % that payers of the
// simplified tax may charge. A document, a request text or a report line
// takes the rate of its own date: the program's rate when it is a
// standard one is that date's standard rate, any other rate stays.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace kv {

// The standard rate of a shipment on that day (an invalid date counts as
// today's law: the latest rate).
int StandardVatRate(const QDate& day);
// Whether the rate was the standard rate at some time (18, 20, 22).
bool IsStandardVatRate(int rate);
// The rate a shipment of that day takes when the program's rate is rate:
// a standard rate becomes the day's standard rate; 10, 7, 5, 0 stay.
int VatRateOn(const QDate& day, int rate);
// The same for a rate typed as digits; anything else comes back as it is.
QString VatRateTextOn(const QDate& day, const QString& rate);
// The rates offered for a document of that day, the standard one first:
// "20", "10", "0" before 2025; "20", "10", "7", "5", "0" in 2025; "22",
// "10", "7", "5", "0" from 2026 (and 18 before 2019).
QStringList VatRatesInForce(const QDate& day);

}  // namespace kv
