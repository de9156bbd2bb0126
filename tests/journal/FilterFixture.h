// The sample orders (SampleOrders.h) with what the filters and searches
// read, in either database:
//
//   order  OrderNum  CltNum  Загрузка        Сумма    driver (attracted)   paid by client  status
//   1      ""        К-1     скидка 1000     1500.50  2 Иванов Пётр        05.03.2024 15:00  Новый
//   2      "5"       ""      Тверь O'Neil    1500.49  0                    no                -
//   3      "5a"      ""      скидка 100%     100      1 (3 Петров)         06.03.2024 00:00  Новый
//   4      "А-6"     ""      a_b             2000     3 Петров             no                Старый
//   5      "7"       ""      C:\путь\x       0        2 Иванов Пётр        no                0
//   6      "12"      ""      axb             -5       3 Петров             no                -
//
// Payment documents: client invoice 15 "" (ID 1) of orders 1 and 3, client
// invoice 16 "/М" (ID 2) of order 4, client act 15 (ID 3, original 20.03.2024)
// of order 1; performer invoice 15 "" of order 2; delivered document
// "ТТН-77/1" of order 6; info position "Пропуск" (ID 1) "есть" on order 5;
// client payment order "п/п 9" on invoice 1. Orders 1, 4 are of our own
// performer (Исполнители 2 "Наш"), the rest of performer 1.
#pragma once

#include "platform/db/Database.h"

#include <QList>

namespace kv {
class SqlCondition;
}

namespace kv::test {

void addFilterSampleOrders(db::Database& db);

// The orders the journal's statement (no optional column group) lists with
// the condition, by number.
QList<qint64> ordersWhere(db::Database& db, const SqlCondition& c);

}  // namespace kv::test
