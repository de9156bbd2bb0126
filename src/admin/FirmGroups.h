// The own firms as a check-list offers them: every active firm, by name.
#pragma once

#include <QList>
#include <QString>

namespace kv {

namespace db {
class Database;
}

struct FirmItem {
    int ID = 0;
    QString Firm;
};

// The active own firms (Фирмы with Active), ordered by name.
QList<FirmItem> ActiveFirms(db::Database& db);

}  // namespace kv
