/*
 * Reads and writes settings in two ways: directly by query, or from two in-memory snapshots filled
 * when the bulk key is passed. Saving goes to the database alone and does not touch the snapshots,
 * so the record look-ups show a saved value only after the next bulk load. Per-user settings may
 * have several rows for one key, and every path then works with the row of the smallest ID. They
 * are therefore written under a lock, while the constants rely on their unique key.
 */
#include "shell/SettingsStore.h"

#include "platform/db/Query.h"

namespace kv {

using db::Query;

SettingsStore::SettingsStore(db::Database& db, const Session& session)
    : m_db(db), m_session(session)
{
}

int SettingsStore::LoadParamValue(const QString& key)
{
    Query q(m_db);
    q.add(QStringLiteral("select ID, Значение from Настройки where User_ID=:User_ID"));
    // The order makes the choice among several rows of one key definite: the smallest ID is read.
    q.add(QStringLiteral("and Параметр=:Параметр order by ID"));
    q.bind(QStringLiteral("User_ID"), m_session.UserID).bind(QStringLiteral("Параметр"), key);
    q.open();
    if (q.eof())
        return -1;
    // A stored -1 looks to the caller just like a missing row.
    return q.integer(QStringLiteral("Значение"));
}

int SettingsStore::LoadParamRecordValue(const QString& key)
{
    // The bulk key is a command here, so it is tested before the look-up and its own value can
    // never be read through this method.
    if (key == QStringView(kBulkLoad)) {
        // Emptied first, so that settings deleted since the last load do not linger.
        m_bulkParams.clear();
        Query q(m_db);
        q.add(QStringLiteral("select ID, Параметр, Значение from Настройки where User_ID=:User_ID"));
        q.add(QStringLiteral("order by ID"));
        q.bind(QStringLiteral("User_ID"), m_session.UserID);
        q.open();
        for (; !q.eof(); q.next()) {
            const QString k = q.str(QStringLiteral("Параметр"));
            // The rows come by ID and the first one stays: with rows 5 and 9 for one key, row 5
            // gives the value, as in LoadParamValue.
            if (!m_bulkParams.contains(k))
                m_bulkParams.insert(k, q.integer(QStringLiteral("Значение")));
        }
        return -1;
    }
    // Before the first bulk load the snapshot is empty and every key gives -1.
    return m_bulkParams.value(key, -1);
}

void SettingsStore::SaveParamValue(const QString& key, int value)
{
    storeParam(key, value, true);
}

void SettingsStore::AddParamValueIfMissing(const QString& key, int value)
{
    storeParam(key, value, false);
}

void SettingsStore::storeParam(const QString& key, int value, bool overwrite)
{
    // Настройки has no unique key: the look-up and the insert run in one
    // transaction that two workstations cannot both be in for one user (the
    // file's write lock; on the server the user's row, locked first), so a
    // setting never gets a second row. The look-up comes after the lock, so
    // it sees what the other workstation committed.
    db::Transaction tx(m_db);
    // The row's content is not used; the query is there for the lock that the dialect's
    // forUpdate() text asks for.
    Query lock(m_db, QStringLiteral("select ID from Пользователи where ID=:User_ID") + m_db.dialect().forUpdate());
    lock.bind(QStringLiteral("User_ID"), m_session.UserID).open();
    Query q(m_db);
    q.add(QStringLiteral("select ID, Значение from Настройки where User_ID=:User_ID"));
    q.add(QStringLiteral("and Параметр=:Параметр order by ID"));
    q.bind(QStringLiteral("User_ID"), m_session.UserID).bind(QStringLiteral("Параметр"), key);
    q.open();
    if (!q.eof()) {
        // A null value is written over even if it would read as the same number. Returning without
        // a commit is right here, since nothing was written.
        if (!overwrite || (!q.isNull(QStringLiteral("Значение")) && q.integer(QStringLiteral("Значение")) == value))
            return;
        // Updating by ID changes just the row that the loads read, and leaves any further rows of
        // the key alone.
        const int id = q.integer(QStringLiteral("ID"));
        Query u(m_db, QStringLiteral("update Настройки set Значение=:Значение where ID=:ID"));
        u.bind(QStringLiteral("Значение"), value).bind(QStringLiteral("ID"), id);
        u.exec();
        tx.commit();
        return;
    }
    // Reached only when the user has no row of the key, whatever the overwrite flag says.
    Query ins(m_db);
    ins.add(QStringLiteral("insert into Настройки (User_ID, Параметр, Значение)"));
    ins.add(QStringLiteral("values (:User_ID, :Параметр, :Значение)"));
    ins.bind(QStringLiteral("User_ID"), m_session.UserID)
        .bind(QStringLiteral("Параметр"), key)
        .bind(QStringLiteral("Значение"), value);
    ins.exec();
    tx.commit();
}

QString SettingsStore::LoadConstantValue(const QString& key)
{
    Query q(m_db, QStringLiteral("select Значение from Константы where Ключ=:Ключ"));
    q.bind(QStringLiteral("Ключ"), key);
    q.open();
    // A missing row and an empty value can both give an empty text; callers that must tell them
    // apart use HasConstantRecord after a bulk load.
    return q.eof() ? QString() : q.str(QStringLiteral("Значение"));
}

QString SettingsStore::LoadConstantRecordValue(const QString& key)
{
    if (key == QStringView(kBulkLoad)) {
        m_bulkConstants.clear();
        Query q(m_db, QStringLiteral("select Ключ, Значение from Константы"));
        q.open();
        for (; !q.eof(); q.next()) {
            const QString k = q.str(QStringLiteral("Ключ"));
            if (!m_bulkConstants.contains(k))
                m_bulkConstants.insert(k, q.str(QStringLiteral("Значение")));
        }
        return {};
    }
    // An unknown key gives an empty text, as does every key before the first bulk load.
    return m_bulkConstants.value(key);
}

void SettingsStore::SaveConstantValue(const QString& key, const QString& value)
{
    // Reading first spares a write when nothing changes. A null value counts as different, so
    // saving "" over it does write.
    Query q(m_db, QStringLiteral("select Ключ, Значение from Константы where Ключ=:Ключ"));
    q.bind(QStringLiteral("Ключ"), key);
    q.open();
    // Compared exactly: a change of letter case is a change.
    if (!q.eof() && !q.isNull(QStringLiteral("Значение")) && q.str(QStringLiteral("Значение")) == value)
        return;
    // One row per key (the table's key) even when another workstation
    // writes the same key at the same moment.
    Query up(m_db, m_db.dialect().upsert(QStringLiteral("Константы"), {QStringLiteral("Ключ")},
                                         {QStringLiteral("Значение")}));
    up.bind(QStringLiteral("Ключ"), key).bind(QStringLiteral("Значение"), value);
    up.exec();
}

void SettingsStore::AddConstantValueIfMissing(const QString& key, const QString& value)
{
    // The database itself skips the insert when the key exists, so no look-up is needed and no
    // other workstation can slip in between.
    Query q(m_db, m_db.dialect().insertIgnore(QStringLiteral("Константы"), {QStringLiteral("Ключ"), QStringLiteral("Значение")}));
    q.bind(QStringLiteral("Ключ"), key).bind(QStringLiteral("Значение"), value);
    q.exec();
}

}  // namespace kv
