// Notices of stored changes: the code that stores a change announces it once
// the change is committed, and every open window that shows such data
// listens and refreshes itself. Nobody has to know which windows are open.
//
//   ctx.notices().post({QStringLiteral("Заказы"), orderId, Change::Kind::Changed});
//
// A notice posted inside a transaction is held until the outermost commit
// and dropped when the transaction is rolled back (see db::Database). While
// suspended (a bulk operation), notices are gathered and delivered once, at
// resume, without repeats.
#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace kv {

namespace db {
class Database;
}

struct Change {
    enum class Kind { Created, Changed, Deleted, Reloaded };
    // The table or aggregate that changed: "Заказы", "Клиенты"...
    QString table;
    // The changed row; 0 when many rows changed (with Reloaded).
    int id = 0;
    Kind kind = Kind::Changed;

    friend bool operator==(const Change&, const Change&) = default;
};

class ChangeNotifier : public QObject {
    Q_OBJECT

public:
    // Notices posted while db has an open transaction wait for its commit.
    explicit ChangeNotifier(db::Database* db = nullptr, QObject* parent = nullptr);

    // Announces a stored change: at once, after the commit of the open
    // transaction, or at resume when suspended.
    void post(const Change& change);

    // Bulk work: gather the notices, deliver them once at the last resume.
    void suspend();
    void resume();
    bool suspended() const { return m_suspended > 0; }

Q_SIGNALS:
    void changed(const kv::Change& change);

private:
    void deliver(const Change& change);

    db::Database* m_db = nullptr;
    int m_suspended = 0;
    QList<Change> m_held;
};

}  // namespace kv

Q_DECLARE_METATYPE(kv::Change)
