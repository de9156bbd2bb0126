// What the parts of the order's pricing (OrderPricing*.cpp) share: the texts
// of amounts and numbers as the calculation shows them, percents of money,
// and the order's moments.
#pragma once

#include "platform/db/Money.h"

#include <QDateTime>
#include <QString>

namespace kv::pricing {

// An amount written as the ordinary float-to-text conversion of a Russian
// locale writes it: a decimal comma, no trailing zeros ("1234,5").
QString floatText(Money m);
// A number with at most `decimals` decimals, a decimal comma, no trailing
// zeros.
QString numberText(double v, int decimals);
// The percent of an amount, rounded to the kopeck.
Money percentOf(Money m, double percent);
// A date "dd.MM.yyyy" and a time "HH:mm" (or "H:mm", "HH:mm:ss"); invalid
// when either is not one.
QDateTime parseMoment(const QString& date, const QString& time);
// Whole minutes from a to b (b not before a).
int minutesBetween(const QDateTime& a, const QDateTime& b);

}  // namespace kv::pricing
