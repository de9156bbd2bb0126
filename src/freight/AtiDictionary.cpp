/*
 * Looks up IDs and names in a read-only SQLite dictionary and finds a known city in a free text.
 * The constructor opens a connection under a name of its own and adds the collation that ValueId's
 * query relies on; the methods fetch the connection by that name, and the destructor removes it. A
 * kind without a table gives an empty result, while a failure of the database throws DbError.
 */
#include "freight/AtiDictionary.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteFunctions.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kv::freight {

namespace {

// Numbers the connections, so that two dictionaries alive at once don't share a name: Qt replaces
// an existing connection when another is added under the same name.
QAtomicInt g_serial;

[[noreturn]] void fail(const QSqlError& e, const QString& sql = {})
{
    throw db::DbError(QStringLiteral("Не удается прочитать справочник АТИ (%1).").arg(kDictionaryFile), sql,
                      db::errorText(e));
}

QString escapedLike(QString s)
{
    // The escape character is doubled first; done last, it would also double the marks just added.
    // "5%_!" becomes "5!%!_!!".
    s.replace(u'!', QStringLiteral("!!")).replace(u'%', QStringLiteral("!%")).replace(u'_', QStringLiteral("!_"));
    return s;
}

}  // namespace

// Loading and unloading share a table, for cities as for the kinds of loading. The name goes
// straight into the SQL text, since a table name can't be bound, so it should come only from here.
QString AtiDictionary::Table(int kind)
{
    switch (kind) {
    case kLoadCity:
    case kUnloadCity: return QStringLiteral("cities");
    case kCargo: return QStringLiteral("cargotypes");
    case kPacking: return QStringLiteral("packtypes");
    case kLoadKind:
    case kUnloadKind: return QStringLiteral("loading");
    case kCarType: return QStringLiteral("cartypes");
    default: return QString();
    }
}

AtiDictionary::AtiDictionary(const QString& programDir)
    : m_connection(QStringLiteral("kv-ati-dictionary-%1").arg(g_serial.fetchAndAddRelaxed(1)))
{
    // The two parts are joined with nothing between them, so the separator has to be in one of
    // them.
    const QString path = programDir + kDictionaryFile;
    // Checked before a connection is registered, so this exception leaves nothing to undo.
    if (!QFileInfo(path).isFile())
        throw db::DbError(QStringLiteral("Не найден справочник АТИ: %1.").arg(path));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        // The error is copied while the connection still exists. The destructor doesn't run after
        // a constructor has thrown, so the connection is removed by hand, and the handle is
        // cleared first because Qt warns about removing a connection still in use.
        const QSqlError e = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        fail(e);
    }
    // Names compare without regard to case, Cyrillic included, as in the
    // program's own database: "москва" finds "Москва", "Тент" is "тент".
    QString error;
    sqlite3* handle = db::SqliteHandleOf(db);
    if (!handle || !db::registerSqliteCollation(handle, &error)) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw db::DbError(QStringLiteral("Не удается прочитать справочник АТИ (%1).").arg(kDictionaryFile), {},
                          handle ? error : QStringLiteral("Нет доступа к соединению SQLite"));
    }
}

AtiDictionary::~AtiDictionary()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// For "Орёл" with the entries "Орел", "орёл" and "Орёл" in this order, the third is returned;
// without it the second, and without both the first. No match gives an empty text.
QString AtiDictionary::ValueId(int kind, const QString& name)
{
    const QString table = Table(kind);
    if (table.isEmpty())
        return QString();
    // Every entry the collation takes for the name (it also takes Ё for Е
    // and ignores blanks at the end); of them the name as typed first, then
    // one of the same letters in another case, then the first other one: an
    // entry of its own for the spelling with Ё is another place.
    const QString sql = QStringLiteral("select ID, ShortName from %1 where ShortName=:name collate CI order by rowid")
                            .arg(table);
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q.lastError(), sql);
    q.bindValue(QStringLiteral(":name"), name);
    if (!q.exec())
        fail(q.lastError(), sql);
    QString caseOnly, other;
    while (q.next()) {
        const QString id = q.value(0).toString();
        const QString shortName = q.value(1).toString();
        if (shortName == name)
            return id;
        // A second entry differing only in case may land in other, which doesn't matter: other
        // counts only while caseOnly is empty.
        if (caseOnly.isEmpty() && shortName.compare(name, Qt::CaseInsensitive) == 0)
            caseOnly = id;
        else if (other.isEmpty())
            other = id;
    }
    return caseOnly.isEmpty() ? other : caseOnly;
}

// The search narrows the cities only; the other kinds give their whole table whatever is typed. An
// empty search becomes "%%", which matches every city name, and kHiddenCity is left out in each
// case.
QStringList AtiDictionary::Names(int kind, const QString& search)
{
    const QString table = Table(kind);
    if (table.isEmpty())
        return {};
    const bool city = kind == kLoadCity || kind == kUnloadCity;
    const QString sql = QStringLiteral("select ShortName from %1").arg(table) +
                        (city ? QStringLiteral(" where ShortName like :search escape '!' and ID<>%1").arg(kHiddenCity)
                              : QString()) +
                        QStringLiteral(" order by ShortName");
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q.lastError(), sql);
    // Only the query for cities has this placeholder.
    if (city)
        q.bindValue(QStringLiteral(":search"), QString(u'%' + escapedLike(search) + u'%'));
    if (!q.exec())
        fail(q.lastError(), sql);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// The first name in table order that occurs in the text wins, with case respected: "г. Москва,
// склад 2" gives "Москва". A text without a known city comes back unchanged, so a result is no
// proof that the city is in the dictionary.
QString AtiDictionary::GetCity(const QString& text)
{
    if (text.isEmpty())
        return QString();
    const QString sql = QStringLiteral("select ShortName from cities order by rowid");
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fail(q.lastError(), sql);
    while (q.next()) {
        const QString name = q.value(0).toString();
        // An empty name is skipped because every text contains it, which would end the search at
        // that row.
        if (!name.isEmpty() && text.contains(name, Qt::CaseSensitive))
            return name;
    }
    return text;
}

}  // namespace kv::freight
