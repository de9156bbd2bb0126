// Plain routines of the documents: money rounding and VAT, money and number
// texts, dates in words, taxpayer-number labels, address lists and cell
// names. They hold no state.
//
// Money is exact (kv::Money, kopecks); the VAT of an amount is worked out in
// whole kopecks, so a document's lines and totals never carry binary noise.
#pragma once

#include "platform/db/Money.h"

#include <QDate>
#include <QString>

#include <stdexcept>

namespace kv {

// x rounded to two decimals: x × 100 to the nearest whole number, halves to
// the even neighbour (0.125 gives 0.12, 0.375 gives 0.38).
double RoundMoney(double x);
// The same into exact money.
Money RoundToMoney(double x);

// part × scale / whole to the nearest whole number, halves to the even one,
// worked out exactly: a share of two amounts in percent (scale 100) or in
// hundredths of a percent (scale 10 000); 1,00 of 800,00 is 12 hundredths
// of a percent (0,125 %). 0 when whole is 0.
std::int64_t ShareHalfEven(Money part, Money whole, int scale);

// The VAT inside an amount at a rate in percent: amount × rate / (100 +
// rate), to the kopeck, halves to even (120 at 20 % holds 20).
Money VatInside(Money amount, int rate);
// The VAT added on top of an amount: amount × rate / 100, to the kopeck,
// halves to even.
Money VatOnTop(Money amount, int rate);
// The amount whose total with the VAT on top is total (the smallest of
// them when several are); total itself when none is.
Money AmountBeforeVatOnTop(Money total, int rate);

// The VAT rules of a document: the VAT inside the amounts; inside and shown
// apart (lines net of VAT); added on top.
enum NdsRule : int { NdsInside = 0, NdsApart = 1, NdsOnTop = 2 };

// Under the rule "shown apart" the amount less the VAT inside it; under the
// other rules the amount unchanged.
Money NetOfNDS(int rule, int rate, Money sum);

// The label of a taxpayer number by the country code of a firm or client:
// 0 "ИНН", 1 "УНП", 2 "БИН"; any other code "".
QString GetTaxIdLabel(int code);

// An address list without its empty items: trailing ";" and blanks go, and
// an empty item in the middle (" ; ") is cut.
QString TrimAddressList(QString s);
// Only the digits 0 to 9.
QString DigitsOnly(const QString& s);
// " до " and the ten characters after the first em dash, else the first
// hyphen, else the first blank; "" when there is none of them.
QString GetValidUntilText(const QString& s);
// A reconciliation row seen from the client's side: "Продажа" becomes
// "Покупка", then "Оплата" becomes "Приход".
QString ToBuyerWording(QString s);
// "Поступление" becomes "Оказание".
QString ToPerformerWording(QString s);

// "05 марта 2023 г.": two-digit day, the month in the genitive, the year.
QString DateInWords(const QDate& d);

// The A1 name of a cell ("AZ2"); a column outside 1..16384 or a row outside
// 1..1048576 throws std::out_of_range with the message "Column index out of
// range 1..16384" or "Row index out of range 1..1048576".
QString GetCellName(int col, int row);

// An amount as the documents write it after "на сумму": two decimals with a
// decimal comma and the unit: "1500,00 руб.", "1500,50 руб.", "-0,05 руб.".
QString MoneyToRubText(Money x);
// The same with the currency's own name: "1500,50 $".
QString MoneyToCurrencyText(const QString& currency, Money x);
// Two decimals with a decimal comma, no unit: "1500,50".
QString MoneyTwoDecimals(Money x);

// Without blanks and control characters at both ends.
QString TrimText(const QString& s);

// Russian words of one group of three digits (0..999) at its position from
// the right (0 units, 1 thousands, 2 millions ... 6 quintillions) with the
// group's name; each word with a leading blank; "" for a zero group.
QString TriadInWords(int value, int index);
// A number given as text in Russian words: "21000" gives "двадцать одна
// тысяча"; a text with a decimal point or comma is worded with two decimal
// places ("двенадцать целых пять десятых"); "" and "0" give "ноль"; more
// than 19 digits give "Value is too large"; anything that is no number comes
// back unchanged.
QString NumberInWords(const QString& s);

}  // namespace kv
