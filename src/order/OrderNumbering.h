// Order numbers. With typed numbers on ("Произвольные номера") a new order
// whose number is left empty gets the next number: the largest numeric
// number stored among the orders of the year of its start (and of its own
// firm, with numbers kept per firm) plus one; a year without a numeric number
// leaves the number empty, and the order's ID serves as its number. A number
// corrected downwards therefore frees the numbers above it again.
//
// Taking a number and storing a typed one both lock the row of the year (and
// firm) in НомераЗаказов until the save's transaction ends, and the largest
// number is read after that lock, from what is committed at that moment: two
// workstations that store orders of a year at once take their numbers one
// after the other and never get the same one. (The row's Номер is no longer
// kept: earlier versions kept the largest number ever given there.)
#pragma once

#include <QString>

namespace kv {

namespace db {
class Database;
}

// The number as a whole number, -1 when the trimmed text is not all digits
// (or longer than 18 of them).
qint64 NumericOrderNumber(const QString& text);

// The largest numeric number among the orders of the year (firmId 0: of all
// firms), 0 when there is none. A stored number is numeric when it is 1 to
// 18 digits and nothing else (the save stores numbers trimmed). Read in one
// step down the index of the numbers, Заказы(ГодНомера, Фирма_ID, НомерЧисло)
// or, over every firm, (ГодНомера, НомерЧисло), however many orders the year
// holds: the year of the order's start and the value of its number (null
// when it is not numeric) are columns computed from the row whenever it is
// read, so that an order written by any means is counted.
qint64 LargestOrderNumber(db::Database& db, int year, int firmId);

// The next number of the year, the year's row locked until the caller's
// transaction ends; "" when the year has no numeric number yet, or when its
// largest is 18 nines (the next would not count as a number). On the server
// the transaction reads committed data (Isolation::ReadCommitted), so that the
// largest number is read as it is once the lock is had. Database errors reach
// the caller.
QString TakeNextOrderNumber(db::Database& db, int year, int firmId);

// Locks the year's row for a typed number an order is stored with, so that a
// number taken meanwhile elsewhere is taken after it; a number that is not
// numeric is ignored. In the caller's transaction.
void NoteOrderNumber(db::Database& db, int year, int firmId, const QString& number);

}  // namespace kv
