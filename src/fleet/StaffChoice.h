// The staff members (Персонал) that can be booked on an order: the active
// ones, by name, without those the order already lists.
#pragma once

#include <QList>
#include <QString>

namespace kv {

namespace db {
class Database;
}

struct StaffChoice {
    int id = 0;
    QString name;     // ФИО
    QString inn;      // ИНН
    QString service;  // the service he performs, "" when none
};

QList<StaffChoice> PickableStaff(db::Database& db, const QList<int>& leaveOut);

}  // namespace kv
