// Order numbers. With typed numbers on ("Произвольные номера") a new order
// whose number is left empty gets the next number: the largest numeric
// number of the year of its start (and of its own firm, with numbers kept
// per firm) plus one; a year without a numeric number leaves the number
// empty, and the order's ID serves as its number.
//
// The largest number of each year (and firm) is kept in НомераЗаказов, so
// that taking a number costs the same however many orders are stored; every
// numeric number an order is stored with is noted there. Both run inside the
// transaction of the save: the year's row stays locked until it ends, so two
// workstations that store orders at once never get the same number. A row
// is counted from the orders the first time its year is numbered, and again
// when the next number turns out to be taken by an order stored without
// noting it.
#pragma once

#include <QString>

namespace kv {

namespace db {
class Database;
}

// The number as a whole number, -1 when the trimmed text is not all digits
// (or longer than 18 of them).
qint64 NumericOrderNumber(const QString& text);

// The next number of the year (firmId 0 when numbers are common to all
// firms), noted as taken; "" when the year has no numeric number yet. Runs
// in the caller's transaction; database errors reach the caller.
QString TakeNextOrderNumber(db::Database& db, int year, int firmId);

// Notes a number an order is stored with; a number that is not numeric is
// ignored. In the caller's transaction.
void NoteOrderNumber(db::Database& db, int year, int firmId, const QString& number);

}  // namespace kv
