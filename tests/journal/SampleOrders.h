// A few orders to run the orders statement against, in either database:
//
//   order  creator  client      firm  start              end                archive  cargo
//   1      2        1 Вега      1     05.03.2024 09:00   05.03.2024 18:00   no       Мебель
//   2      2        2 Альфа     2     28.02.2024 10:00   02.03.2024 12:00   no       Пианино O'Neil
//   3      3        3 Бета      1     01.04.2024 08:00   01.04.2024 17:00   yes      Коробки
//   4      3        1 Вега      1     31.03.2024 23:30   01.04.2024 01:00   no       Мебель
//   5      4        3 Бета      2     15.01.2024 10:00   15.01.2024 12:00   no       Кирпич
//   6      4        2 Альфа     1     05.03.2024 19:00   05.03.2024 21:00   yes      Мебель
//   7      2        -1 (trash)  1     10.03.2024 10:00   10.03.2024 12:00   no       Мебель
//
// Clients are managed by user 3 (Вега), by nobody (Альфа, Manager_ID -1) and
// by user 4 (Бета); order 7 is in the trash (its client reference negated).
// Created: 1 10.02, 2 01.02, 3 20.03, 4 25.03, 5 05.01, 6 01.03, 7 11.03.
#pragma once

#include "platform/db/Database.h"

namespace kv::test {

void addSampleOrders(db::Database& db);

}  // namespace kv::test
