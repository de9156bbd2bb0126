// Settings kept in the shared database: per-user integers in Настройки and
// global texts in Константы.
//
// A save compares with what is stored now and writes only a change, so a
// value changed or deleted meanwhile by another workstation is never skipped.
// The bulk mode ("$LOAD$") reads all of the user's settings, or all global
// ones, with one query; the look-ups that follow are answered from it.
#pragma once

#include "platform/db/Database.h"
#include "shell/Session.h"

#include <QHash>
#include <QString>

namespace kv {

class SettingsStore {
public:
    static constexpr const char16_t* kBulkLoad = u"$LOAD$";

    SettingsStore(db::Database& db, const Session& session);

    // The user's value of the key; -1 when the user has no row for it.
    int LoadParamValue(const QString& key);
    // From the bulk result; "$LOAD$" performs the bulk load and gives -1.
    int LoadParamRecordValue(const QString& key);
    void SaveParamValue(const QString& key, int value);
    // Stores the value only while the user has no row of the key.
    void AddParamValueIfMissing(const QString& key, int value);

    // The key's value; "" when there is no row.
    QString LoadConstantValue(const QString& key);
    // From the bulk result; "$LOAD$" performs the bulk load and gives "".
    QString LoadConstantRecordValue(const QString& key);
    // Whether the bulk result holds a row of the key (also an empty one).
    bool HasConstantRecord(const QString& key) const { return m_bulkConstants.contains(key); }
    void SaveConstantValue(const QString& key, const QString& value);
    // Stores the value only while no row of the key exists.
    void AddConstantValueIfMissing(const QString& key, const QString& value);

private:
    // The user's row of the key written (overwrite) or added only when
    // missing, under the user's lock.
    void storeParam(const QString& key, int value, bool overwrite);

    db::Database& m_db;
    const Session& m_session;
    QHash<QString, int> m_bulkParams;         // first row per key, by ID
    QHash<QString, QString> m_bulkConstants;
};

}  // namespace kv
