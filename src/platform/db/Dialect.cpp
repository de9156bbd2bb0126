/*
 * Builds the SQL text and converts the values that differ between the file database and the
 * server; it runs nothing itself. The backend chosen at construction is the only state, and the
 * methods branch on it, so a Dialect must match the connection its statements run on. Schema
 * statements are put together from columnType and quoteName, and the name of an index comes from
 * indexName both when it is created and when a select is tied to it. Declared rows go from
 * insertRow through literalValue, which uses toDatabase and GetBool for the kinds that need
 * converting.
 */
#include "platform/db/Dialect.h"

#include "platform/db/DateText.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"

namespace kv::db {

QVariant Dialect::GetBool(bool b) const
{
    if (isServer())
        return QVariant::fromValue<int>(b ? 1 : 0);
    return QVariant(b);
}

// The two backends differ on numbers other than 0 and 1: a stored 2 or -1 is false on the server,
// where only 1 counts, and true on the file database.
bool Dialect::GetBoolValue(const QVariant& v) const
{
    if (!v.isValid() || v.isNull())
        return false;
    if (isServer()) {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        return ok && n == 1;
    }
    // The file database keeps Booleans as integers; a stored -1 (an old
    // "true") reads as true too.
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    // A value that is not a number is compared as text, so "True" reads as true and other words as
    // false.
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (ok)
        return n != 0;
    const QString s = v.toString().trimmed();
    return s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

// Nulls pass through unchanged. Money is tested before the switch, because a type of the program's
// own has no constant id to use as a case label. The server gets it as decimal text, which keeps
// it exact for a decimal column; the file database gets a double for its real column.
QVariant Dialect::toDatabase(const QVariant& v) const
{
    if (!v.isValid() || v.isNull())
        return v;
    if (v.metaType() == QMetaType::fromType<Money>()) {
        const Money m = v.value<Money>();
        return isServer() ? QVariant(m.toDecimalString()) : QVariant(m.toDouble());
    }
    switch (v.metaType().id()) {
    // Both backends get the integer here, while GetBool leaves a bool for the file database.
    case QMetaType::Bool:
        return QVariant::fromValue<int>(v.toBool() ? 1 : 0);
    case QMetaType::QDateTime:
        return isServer() ? v : QVariant(canonicalDateTime(v.toDateTime()));
    case QMetaType::QDate:
        return isServer() ? v : QVariant(canonicalDate(v.toDate()));
    default:
        return v;
    }
}

// The order and separators must stay in step with the pattern in textToDateTime, which reads this
// text back on the server.
QString Dialect::dateTimeText(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString Dialect::textToDateTime(const QString& expr) const
{
    // arg() replaces only a % followed by a number, so the server's own %d, %m and the rest stay
    // as they are.
    if (isServer())
        return QStringLiteral("STR_TO_DATE(%1, '%d.%m.%Y %H:%i:%s')").arg(expr);
    // SQLite has no CDate, nor the DateValue used by dateOf; both must be registered on the
    // connection before such a statement is prepared.
    return QStringLiteral("CDate(%1)").arg(expr);
}

QString Dialect::dateOf(const QString& expr) const
{
    return isServer() ? QStringLiteral("DATE(%1)").arg(expr) : QStringLiteral("DateValue(%1)").arg(expr);
}

QString Dialect::limit(int count, int offset)
{
    if (offset > 0)
        return QStringLiteral(" limit %1 offset %2").arg(count).arg(offset);
    return QStringLiteral(" limit %1").arg(count);
}

QString Dialect::selectInWrittenOrder() const
{
    return isServer() ? QStringLiteral("select STRAIGHT_JOIN") : QStringLiteral("select");
}

QString Dialect::tablesInWrittenOrder(const QStringList& tables) const
{
    // SQLite does not reorder the tables of a cross join. On the server the comma fixes no order
    // by itself, so this list needs the STRAIGHT_JOIN of selectInWrittenOrder in the same
    // statement.
    return tables.join(isServer() ? QStringLiteral(", ") : QStringLiteral(" cross join "));
}

QString Dialect::tableAlong(const QString& table, const QString& index) const
{
    if (isServer())
        return QStringLiteral("%1 FORCE INDEX (%2)").arg(quoteName(table), quoteName(indexName(table, index)));
    // SQLite refuses to prepare the statement when the named index does not exist or cannot be
    // used, so the index must be created before the select runs.
    return QStringLiteral("%1 INDEXED BY %2").arg(table, indexName(table, index));
}

QString Dialect::keysEstimatedByStatistics(const QString& select) const
{
    if (isServer())
        // In MariaDB's own comment: a MySQL server, which has no SET
        // STATEMENT, reads the select alone.
        return QStringLiteral("/*M! SET STATEMENT eq_range_index_dive_limit=1 FOR */ ") + select;
    return select;
}

// Rounding both sides removes amounts below a kopeck: a debt of 0.004 compared with 0 becomes 0 >
// 0, which is false.
QString Dialect::compareMoney(const QString& left, const QString& op, const QString& right)
{
    return QStringLiteral("round(%1, 2) %2 round(%3, 2)").arg(left, op, right);
}

// For table T, key K and value V the file database gets "insert into T (K, V) values (:K, :V) on
// conflict (K) do update set V=excluded.V". The server's ending is "on duplicate key update
// `V`=values(`V`)". Both excluded and values() mean the row that could not be inserted. At least
// one value column is needed, or the list after the update is empty and the statement is invalid.
QString Dialect::upsert(const QString& table, const QStringList& keys, const QStringList& values) const
{
    QStringList cols;
    QStringList marks;
    for (const QString& c : keys + values) {
        cols << quoteName(c);
        marks << u':' + c;
    }
    QStringList sets;
    for (const QString& c : values)
        sets << (isServer() ? QStringLiteral("%1=values(%1)") : QStringLiteral("%1=excluded.%1")).arg(quoteName(c));
    QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(quoteName(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (isServer())
        return sql + QStringLiteral(" on duplicate key update ") + sets.join(QStringLiteral(", "));
    QStringList keyCols;
    for (const QString& k : keys)
        keyCols << quoteName(k);
    return sql + QStringLiteral(" on conflict (%1) do update set ").arg(keyCols.join(QStringLiteral(", ")))
        + sets.join(QStringLiteral(", "));
}

QString Dialect::insertIgnore(const QString& table, const QStringList& keys) const
{
    QStringList cols;
    QStringList marks;
    for (const QString& c : keys) {
        cols << quoteName(c);
        marks << u':' + c;
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(quoteName(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // Setting a key column to itself changes nothing, yet other errors still fail the statement,
    // which INSERT IGNORE would turn into warnings. The first column is taken without a check, so
    // keys must not be empty.
    if (isServer())
        return sql + QStringLiteral(" on duplicate key update %1=%1").arg(cols.first());
    return sql + QStringLiteral(" on conflict do nothing");
}

QString Dialect::digitsOnly(const QString& expr, int maxDigits) const
{
    if (isServer())
        return QStringLiteral("%1 regexp '^[0-9]{1,%2}$'").arg(expr).arg(maxDigits);
    // The glob matches a text with at least one character that is not a digit, so "12a" is
    // refused. An empty text has no such character and would pass; the length condition refuses
    // it.
    return QStringLiteral("(%1 not glob '*[^0-9]*' and length(%1) between 1 and %2)").arg(expr).arg(maxDigits);
}

// A cast reads the leading digits and drops the rest, so "12a" would become 12. Test the text with
// digitsOnly first where that matters.
QString Dialect::textToInteger(const QString& expr) const
{
    return QStringLiteral("cast(%1 as %2)").arg(expr, isServer() ? QStringLiteral("unsigned") : QStringLiteral("integer"));
}

QString Dialect::forUpdate() const
{
    return isServer() ? QStringLiteral(" for update") : QString();
}

// Names stay bare on the file database, so they must be valid there without quotes.
QString Dialect::quoteName(const QString& name) const
{
    return isServer() ? u'`' + name + u'`' : name;
}

// Puts the clauses together in a fixed order: type, default, key, unique, computed expression. The
// result follows the column's name in createTable, addColumn, changeColumn and renameColumn.
QString Dialect::columnType(const ColumnDef& c) const
{
    QString t;
    const bool server = isServer();
    // A declared server type replaces the one derived from the kind, but not for a counter, whose
    // text must keep auto_increment.
    if (server && !c.serverType.isEmpty() && c.kind != ColumnKind::Counter) {
        t = c.serverType;
    } else switch (c.kind) {
    case ColumnKind::Counter:
        // A counter returns at once, so its default, key and unique settings are not used. On the
        // file database the text already holds the primary key; on the server createTable adds it.
        return server ? QStringLiteral("int(11) not null auto_increment")
                      : QStringLiteral("integer primary key autoincrement");
    case ColumnKind::Integer: t = QStringLiteral("integer"); break;
    case ColumnKind::Double: t = server ? QStringLiteral("double") : QStringLiteral("real"); break;
    case ColumnKind::DateTime: t = QStringLiteral("datetime"); break;
    case ColumnKind::Flag: t = server ? QStringLiteral("tinyint(1)") : QStringLiteral("integer"); break;
    case ColumnKind::Byte: t = server ? QStringLiteral("tinyint(3)") : QStringLiteral("integer"); break;
    case ColumnKind::Text:
        t = server ? QStringLiteral("varchar(%1)").arg(c.length)
                   : QStringLiteral("varchar(%1) collate CI").arg(c.length);
        break;
    case ColumnKind::Memo: t = server ? QStringLiteral("longtext") : QStringLiteral("text collate CI"); break;
    case ColumnKind::Money: t = server ? QStringLiteral("decimal(19, 2)") : QStringLiteral("real"); break;
    case ColumnKind::Blob: t = server ? QStringLiteral("longblob") : QStringLiteral("blob"); break;
    }
    // The words on, true, off and false become 1 or 0, so "on" gives " default 1". Anything else
    // is added as written, so a text default must bring its own quotes.
    if (c.defaultValue) {
        QString d = *c.defaultValue;
        if (d == u"on" || d == u"true")
            d = QStringLiteral("1");
        else if (d == u"off" || d == u"false")
            d = QStringLiteral("0");
        t += QStringLiteral(" default ") + d;
    }
    // The server gets only "not null" here because createTable names the key in a clause of its
    // own; repeating it would declare two primary keys.
    if (c.key)
        t += server ? QStringLiteral(" not null") : QStringLiteral(" not null primary key");
    if (c.unique)
        t += QStringLiteral(" unique");
    if (!c.computed.isEmpty())
        t += QStringLiteral(" as (%1) virtual").arg(c.computed);
    return t;
}

QString Dialect::createTable(const TableDef& t) const
{
    QStringList parts;
    QString key;
    for (const ColumnDef& c : t.columns) {
        parts << quoteName(c.name) + u' ' + columnType(c);
        // A single column can be the key: if several are marked, the last one wins on the server.
        // An auto_increment column must be indexed there, so a table with a counter depends on the
        // clause added below.
        if (c.kind == ColumnKind::Counter || c.key)
            key = c.name;
    }
    if (isServer()) {
        if (!key.isEmpty())
            parts << QStringLiteral("primary key (%1)").arg(quoteName(key));
        return QStringLiteral("create table %1 (%2) character set utf8mb4 collate utf8mb4_general_ci")
            .arg(quoteName(t.name), parts.join(QStringLiteral(", ")));
    }
    return QStringLiteral("create table %1 (%2)").arg(t.name, parts.join(QStringLiteral(", ")));
}

QString Dialect::createStepTable(const TableDef& t) const
{
    TableDef full{t.name, {}};
    ColumnDef id;
    id.name = QStringLiteral("ID");
    id.kind = ColumnKind::Counter;
    full.columns << id << t.columns;
    QString sql = createTable(full);
    // Finds the key clause by createTable's exact wording, with the bracket that closes the column
    // list, so the two must be changed together. The columns of t must hold no key or counter of
    // their own: that one would become the key instead of ID, and nothing would be replaced.
    if (isServer())
        sql.replace(QStringLiteral("primary key (`ID`))"),
                    QStringLiteral("primary key (`ID`), INDEX Auto_Increment_Key (`ID`))"));
    return sql;
}

QString Dialect::addColumn(const QString& table, const ColumnDef& c) const
{
    return QStringLiteral("alter table %1 add column %2 %3").arg(quoteName(table), quoteName(c.name), columnType(c));
}

QString Dialect::dropColumn(const QString& table, const QString& column) const
{
    return QStringLiteral("alter table %1 drop column %2").arg(quoteName(table), quoteName(column));
}

QString Dialect::changeColumn(const QString& table, const ColumnDef& c) const
{
    if (!isServer())
        return {};
    // The column's name stands twice because CHANGE takes the old name and the new one.
    return QStringLiteral("alter table %1 change column %2 %2 %3").arg(quoteName(table), quoteName(c.name), columnType(c));
}

QString Dialect::renameColumn(const QString& table, const QString& from, const ColumnDef& to) const
{
    if (!isServer())
        return {};
    return QStringLiteral("alter table %1 change column %2 %3 %4")
        .arg(quoteName(table), quoteName(from), quoteName(to.name), columnType(to));
}

QString Dialect::indexName(const QString& table, const QString& column) const
{
    QString name = column;
    name.replace(u'+', u'_');
    return isServer() ? name : table + u'_' + name;
}

// With unique set, createIndex("T", "A+B") gives "create unique index T_A_B on T(A, B)" on the
// file database and "create unique index `A_B` on `T`(`A`, `B`)" on the server.
QString Dialect::createIndex(const QString& table, const QString& column, bool unique) const
{
    QStringList columns;
    for (const QString& c : column.split(u'+'))
        columns << quoteName(c.trimmed());
    return QStringLiteral("create %1index %2 on %3(%4)")
        .arg(unique ? QStringLiteral("unique ") : QString(), quoteName(indexName(table, column)),
             quoteName(table), columns.join(QStringLiteral(", ")));
}

QVariant Dialect::literalValue(const ColumnDef& c, const QString& literal) const
{
    // Tested before the quotes are removed: null is the database's null, while "null" in quotes is
    // the four-letter text.
    if (literal == u"null")
        return QVariant();
    QString text = literal;
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    switch (c.kind) {
    case ColumnKind::Counter:
    case ColumnKind::Integer:
    case ColumnKind::Byte:
        // Text that is no number becomes 0, here and for Double; only a wrong amount of money
        // throws.
        return text.toLongLong();
    case ColumnKind::Double:
        return text.toDouble();
    case ColumnKind::Flag: {
        const QString l = text.toLower();
        return GetBool(l == u"true" || l == u"on" || l == u"1");
    }
    case ColumnKind::Money: {
        Money m;
        if (!Money::parse(text, &m))
            throw DbError(QStringLiteral("Неверная сумма \"%1\" в столбце %2").arg(text, c.name));
        return toDatabase(QVariant::fromValue(m));
    }
    case ColumnKind::DateTime:
        return toDatabase(parseDateTimeText(text));
    default:
        return text;
    }
}

// Markers are positional, so the values are appended in the same pass as the columns. The list is
// not cleared: pass an empty one. An unknown column throws, and the values of the columns before
// it are then already in the list. Columns the row does not name are left to their defaults.
QString Dialect::insertRow(const TableDef& t, const RowDef& r, QVariantList* values) const
{
    QStringList cols;
    QStringList marks;
    for (const auto& [name, literal] : r.values) {
        const ColumnDef* c = t.column(name);
        if (!c)
            throw DbError(QStringLiteral("В таблице %1 нет столбца %2").arg(t.name, name));
        cols << quoteName(c->name);
        marks << QStringLiteral("?");
        values->append(literalValue(*c, literal));
    }
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(quoteName(t.name), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

}  // namespace kv::db
