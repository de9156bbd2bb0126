#include "platform/db/InsertRows.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace kv::db {

InsertKeys HowInsertKeys(bool server, const QString& version, int lockMode, int step)
{
    if (server)
        return lockMode >= 0 && lockMode <= 1 && step >= 1 ? InsertKeys{InsertKeys::InARun, step} : InsertKeys{};
    static const QRegularExpression number(QStringLiteral("^(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch m = number.match(version.trimmed());
    if (!m.hasMatch())
        return {};
    const int major = m.captured(1).toInt(), minor = m.captured(2).toInt();
    return major > 3 || (major == 3 && minor >= 35) ? InsertKeys{InsertKeys::Returning, 1} : InsertKeys{};
}

InsertKeys HowInsertKeys(Database& db)
{
    if (!db.isServer()) {
        Query q(db, QStringLiteral("select sqlite_version() as V"));
        q.open();
        return HowInsertKeys(false, q.str(QStringLiteral("V")), -1, 1);
    }
    // A server without InnoDB knows no lock mode: its keys come one each
    // (a failed statement leaves the server's transaction as it was).
    try {
        Query q(db, QStringLiteral("select @@innodb_autoinc_lock_mode as M, @@auto_increment_increment as I"));
        q.open();
        return HowInsertKeys(true, {}, q.isNull(QStringLiteral("M")) ? -1 : q.integer(QStringLiteral("M")), q.integer(QStringLiteral("I")));
    } catch (const DbError&) {
        return {};
    }
}

namespace {

// "insert into T (columns) values (…), (…)" with every value bound.
void Fill(Query& q, const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    QString text = QStringLiteral("insert into %1 (%2) values ").arg(table, columns.join(u','));
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QVariantList& values = rows.at(row);
        text += row > 0 ? QStringLiteral(",(") : QStringLiteral("(");
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QString mark = QStringLiteral("r%1v%2").arg(row).arg(i);
            text += (i > 0 ? QStringLiteral(",:") : QStringLiteral(":")) + mark;
            q.bind(mark, values.at(i));
        }
        text += u')';
    }
    q.sql(text);
}

}  // namespace

namespace {

QList<qlonglong> InsertPart(Database& db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows,
                            const InsertKeys* keys)
{
    QList<qlonglong> made;
    if (keys && (keys->way == InsertKeys::OneEach || rows.size() == 1)) {
        for (const QVariantList& row : rows) {
            Query q(db);
            Fill(q, table, columns, {row});
            q.exec();
            made << q.lastInsertId();
        }
        return made;
    }
    Query q(db);
    Fill(q, table, columns, rows);
    if (!keys) {
        q.exec();
        return made;
    }
    if (keys->way == InsertKeys::Returning) {
        // The rows come back in no set order; the database numbers the rows
        // of one insert upwards in their order.
        q.sql(q.text() + QStringLiteral(" returning ID")).open();
        for (; !q.eof(); q.next())
            made << q.int64(QStringLiteral("ID"));
        std::sort(made.begin(), made.end());
    } else {
        // The key given is the first row's.
        if (q.exec() == rows.size())
            for (qsizetype i = 0; i < rows.size(); ++i)
                made << q.lastInsertId() + i * keys->step;
    }
    if (made.size() != rows.size())
        throw DbError(QStringLiteral("Не получены ключи строк, записанных в таблицу %1.").arg(table));
    return made;
}

}  // namespace

QList<qlonglong> InsertRows(Database& db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows,
                            const InsertKeys* keys)
{
    // Values per statement: the server is spared round trips; the file
    // database's driver finds each value's place by a walk over the
    // statement's parameters, so a statement of thousands costs more than
    // several of hundreds.
    const qsizetype budget = db.isServer() ? 2000 : 250;
    const qsizetype perStatement = std::max<qsizetype>(1, budget / std::max<qsizetype>(1, columns.size()));
    QList<qlonglong> made;
    for (qsizetype from = 0; from < rows.size(); from += perStatement)
        made << InsertPart(db, table, columns, rows.mid(from, perStatement), keys);
    return made;
}

}  // namespace kv::db
