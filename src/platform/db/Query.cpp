/*
 * Runs SQL with named parameters on the server or the SQLite file database and gives the rows
 * back. Query copies a whole result into memory; Cursor reads one row at a time. Both first check
 * the bound texts, then turn names into "?" marks with values in mark order, expanding a short
 * list in place and moving a long one to a temporary table. That prepared form owns its tables and
 * empties them when it goes, so it must live until the last row is read. Filling a table runs
 * further Query objects, but those bind single values, so the nesting ends there.
 */
#include "platform/db/Query.h"

#include "platform/db/DateText.h"
#include "platform/db/SqlText.h"
#include "platform/db/TextColumns.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace kv::db {

namespace {

// Names are kept without the colon and in lower case, so ":Id", "id" and "ID" are one parameter.
// Code that looks in m_params has to lower the name too.
QString key(const QString& name)
{
    QString n = name.startsWith(u':') ? name.mid(1) : name;
    return n.toLower();
}

// A prefix test: white space before the word is skipped, and what follows the word is not looked
// at.
bool startsWithWord(const QString& text, QLatin1String word)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return QStringView(text).mid(i).startsWith(word, Qt::CaseInsensitive);
}

// The columns a change statement writes from its parameters, kept per
// statement text (the program runs the same few texts again and again).
const WrittenColumns& writtenColumnsOf(const QString& sql, bool server)
{
    static const WrittenColumns none;
    if (!startsWithWord(sql, QLatin1String("insert")) && !startsWithWord(sql, QLatin1String("update"))
        && !startsWithWord(sql, QLatin1String("replace")))
        return none;
    // One cache per dialect, as the same text is analysed with the server flag. Being per thread,
    // it needs no lock.
    thread_local QHash<QString, WrittenColumns> cache[2];
    QHash<QString, WrittenColumns>& c = cache[server ? 1 : 0];
    if (const auto it = c.constFind(sql); it != c.constEnd())
        return *it;
    // Texts with values built into them would fill the cache without end, so past 1000 it starts
    // afresh.
    if (c.size() > 1000)
        c.clear();
    // The reference points into the cache and may go stale at the next insert or clear on this
    // thread: use it at once, do not keep it.
    return *c.insert(sql, writtenColumns(sql, server));
}

// Only a QVariantList is spread over several marks; a QStringList, for one, passes as a single
// value.
bool isList(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QVariantList;
}

bool isWhole(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// The temporary tables that hold long lists, per connection: one is taken
// for a statement and given back, emptied, when the statement is done, so a
// connection makes only as many as it ever needs at once.
struct ListTables {
    QStringList free[2];  // whole numbers, texts
    // Counts tables of both kinds together, so a whole-number table and a text table of one
    // connection never get the same name.
    int made = 0;
};

// The pool belongs to the thread as well as the connection: a lease has to end on the thread that
// began it for its name to return to the same pool.
QHash<const Database*, ListTables>& listTables()
{
    thread_local QHash<const Database*, ListTables> tables;
    return tables;
}

// Values per insert into a list's table: on the server a round trip
// each; on the file fewer, as the driver hands the file's library the
// marks by name, which it looks up one by one (its time grows with the
// square of the marks of one statement).
constexpr qsizetype kListInsertRows = 500;
constexpr qsizetype kListInsertRowsFile = 50;

}  // namespace

// A long list in its temporary table, emptied and given back when it goes.
class ListLease {
public:
    ListLease(Database& db, const QVariantList& values) : m_db(db)
    {
        bool whole = true;
        for (const QVariant& v : values)
            whole = whole && isWhole(v);
        // A single value that is not a whole number, a null included, sends the entire list to a
        // text table. The result is the index into ListTables::free.
        m_kind = whole ? 0 : 1;
        ListTables& pool = listTables()[&db];
        if (!pool.free[m_kind].isEmpty()) {
            m_name = pool.free[m_kind].takeLast();
        } else {
            m_name = QStringLiteral("kv_list_%1").arg(++pool.made);
        }
        // The table goes with the connection (a reconnection loses it):
        // made whenever it is missing.
        const QString type = whole ? QStringLiteral("bigint")
                                   : db.isServer() ? QStringLiteral("varchar(255) character set utf8mb4 collate utf8mb4_general_ci")
                                                 : QStringLiteral("text");
        // Indexed: a change statement on the server reads "in (select …)"
        // row by row, each a look-up.
        if (db.isServer()) {
            Query(db, QStringLiteral("create temporary table if not exists %1 (v %2, key (v))").arg(m_name, type)).exec();
        } else {
            Query(db, QStringLiteral("create temporary table if not exists %1 (v %2)").arg(m_name, type)).exec();
            // SQLite wants the schema before the index name, not the table name; the index must
            // live in temp beside its table.
            Query(db, QStringLiteral("create index if not exists temp.%1_v on %1 (v)").arg(m_name)).exec();
        }
        // A pooled table may still hold rows if emptying it failed at the end of its last use, and
        // old rows would widen the new list.
        Query(db, QStringLiteral("delete from %1").arg(m_name)).exec();
        const qsizetype perInsert = db.isServer() ? kListInsertRows : kListInsertRowsFile;
        // On the file 120 values go in as 50, 50 and 20. The marks start at v0 again in each
        // insert, which is possible because each has its own Query.
        for (qsizetype from = 0; from < values.size(); from += perInsert) {
            const qsizetype n = std::min(perInsert, values.size() - from);
            QString text = QStringLiteral("insert into %1 (v) values ").arg(m_name);
            Query q(db);
            for (qsizetype i = 0; i < n; ++i) {
                const QString mark = QStringLiteral("v") + QString::number(i);
                text += (i > 0 ? QStringLiteral(",(:") : QStringLiteral("(:")) + mark + u')';
                q.bind(mark, values[from + i]);
            }
            q.sql(text).exec();
        }
    }
    ~ListLease()
    {
        // Emptied for the next statement; a table that cannot be emptied
        // now (the connection is gone) is made anew or emptied on its next
        // use.
        try {
            Query(m_db, QStringLiteral("delete from %1").arg(m_name)).exec();
        } catch (const DbError&) {
        }
        listTables()[&m_db].free[m_kind].append(m_name);
    }
    ListLease(const ListLease&) = delete;
    ListLease& operator=(const ListLease&) = delete;

    const QString& name() const { return m_name; }

private:
    Database& m_db;
    QString m_name;
    int m_kind = 0;
};

// A statement ready for the driver. There are as many "?" in sql as there are values, in the same
// order; a list held in a table adds no value, only its select.
struct Query::Positional {
    QString sql;
    QVariantList values;
    std::vector<std::unique_ptr<ListLease>> lists;
};

// Copies the text piece by piece, replacing the marks of lists. With ids = [4, 7], "id in (:ids)
// and k = :k" becomes "id in (?,?) and k = ?" with the values 4, 7 and k. The brackets around a
// list are the statement's own. A name with no bound value is an error, while a bound null is a
// value like others.
std::shared_ptr<Query::Positional> Query::positional() const
{
    const PositionalSql ps = toPositional(m_text, m_db.isServer());
    auto out = std::make_shared<Positional>();
    out->values.reserve(ps.names.size());
    // The end of the part of ps.sql already dealt with. A replaced mark leaves it at 1 or more, so
    // 0 after the loop means there was no list and the text is taken unchanged.
    qsizetype copied = 0;
    for (qsizetype i = 0; i < ps.names.size(); ++i) {
        const auto it = m_params.constFind(ps.names[i].toLower());
        if (it == m_params.constEnd())
            throw DbError(QStringLiteral("Не задано значение параметра :%1").arg(ps.names[i]), m_text);
        if (!isList(*it)) {
            out->values.append(*it);
            continue;
        }
        // A list: its marker becomes a marker per value, or the select of
        // its table; an empty list is a null, which nothing equals.
        out->sql += QStringView(ps.sql).mid(copied, ps.marks[i] - copied);
        copied = ps.marks[i] + 1;
        const QVariantList list = it->toList();
        // With a null in the brackets "not in" finds no rows either, so a caller excluding an
        // empty list has to leave the condition out.
        if (list.isEmpty()) {
            out->sql += QStringLiteral("null");
        } else if (list.size() <= kListInline) {
            for (qsizetype k = 0; k < list.size(); ++k)
                out->sql += k == 0 ? QStringLiteral("?") : QStringLiteral(",?");
            // This overload adds the elements one by one, matching the marks just written.
            out->values.append(list);
        } else {
            // The table is made and filled here, on the same connection, before the main statement
            // runs.
            out->lists.push_back(std::make_unique<ListLease>(m_db, list));
            out->sql += QStringLiteral("select v from ") + out->lists.back()->name();
        }
    }
    if (copied == 0)
        out->sql = ps.sql;
    else
        out->sql += QStringView(ps.sql).mid(copied);
    return out;
}

// Refuses texts before the statement reaches the driver: first strings that are not valid UTF-16,
// such as half a surrogate pair, then strings too long for the column they are written to.
void Query::checkTexts() const
{
    for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it) {
        if (it->metaType().id() == QMetaType::QString && !QStringView(it->toString()).isValidUtf16())
            throw IllFormedText(m_text);
    }
    const WrittenColumns& written = writtenColumnsOf(m_text, m_db.isServer());
    if (written.parameters.isEmpty() && written.joined.isEmpty())
        return;
    const std::shared_ptr<const TextColumns> columns = SchemaTextColumns();
    for (const auto& [parameter, column] : written.parameters) {
        const int limit = columns->length(written.table, column);
        // Zero or less means no limit to hold the text to.
        if (limit <= 0)
            continue;
        // A parameter without a value is passed over here; positional() reports it.
        const auto it = m_params.constFind(parameter.toLower());
        if (it != m_params.constEnd() && it->metaType().id() == QMetaType::QString
            && TextLength(it->toString()) > limit)
            throw TextTooLong(written.table, column, limit, m_text);
    }
    // A value joined of parameters and literals: as long as its parts (a
    // null part makes the whole null).
    for (const WrittenText& joined : written.joined) {
        const int limit = columns->length(written.table, joined.column);
        if (limit <= 0)
            continue;
        // A literal part of 2 characters with parameters of 5 and 4 makes 11, refused for a column
        // of 10. If either parameter is null the length is 0 and passes.
        qsizetype length = joined.literalChars;
        for (const QString& parameter : joined.parameters) {
            const auto it = m_params.constFind(parameter.toLower());
            if (it == m_params.constEnd() || it->isNull()) {
                length = 0;
                break;
            }
            length += TextLength(it->toString());
        }
        if (length > limit)
            throw TextTooLong(written.table, joined.column, limit, m_text);
    }
}

Query::Query(Database& db) : m_db(db) {}

Query::Query(Database& db, const QString& sql) : m_db(db), m_text(sql) {}

// Bound values stay, so they may be bound before the text is set, as ListLease does while building
// its insert.
Query& Query::sql(const QString& text)
{
    m_text = text;
    return *this;
}

// The line break keeps pieces apart: "select a" and "from t" do not run together.
Query& Query::add(const QString& line)
{
    if (!m_text.isEmpty())
        m_text += u'\n';
    m_text += line;
    return *this;
}

void Query::clear()
{
    m_text.clear();
    m_params.clear();
    closeResult();
}

Query& Query::bind(const QString& name, const QVariant& value)
{
    m_params.insert(key(name), value);
    return *this;
}

// Returns the number of rows changed. Rows a select would give are not fetched this way.
int Query::exec()
{
    run(false);
    return m_rowsAffected;
}

// The first row is current straight away, with no next() needed before reading. A statement that
// yields no rows is treated as by exec().
void Query::open()
{
    run(true);
}

// m_nameHits is switched off, not emptied: run() can use it again if the next result has the same
// columns.
void Query::closeResult()
{
    m_fields.clear();
    m_fieldIndex.clear();
    m_hitsValid = false;
    m_rows.clear();
    m_row = 0;
}

// Returns the prepared form so that the caller can hold it, and the list tables with it, while it
// reads from q.
std::shared_ptr<Query::Positional> Query::execute(QSqlQuery& q) const
{
    checkTexts();
    std::shared_ptr<Positional> ps = positional();
    m_db.noteStatement(m_text);
    // Has to be set before the statement is prepared or run; it spares the driver keeping rows
    // already passed.
    q.setForwardOnly(true);
    bool ok = false;
    if (ps->values.isEmpty()) {
        ok = q.exec(ps->sql);
    } else {
        if (!q.prepare(ps->sql))
            throw DriverError(errorText(q.lastError()), m_text);
        for (const QVariant& v : std::as_const(ps->values))
            q.addBindValue(m_db.dialect().toDatabase(v));
        ok = q.exec();
    }
    if (!ok)
        throw DriverError(errorText(q.lastError()), m_text);
    return ps;
}

// The old result goes first, so a statement that fails does not leave earlier rows to be taken for
// its own.
void Query::run(bool select)
{
    closeResult();
    QSqlQuery q(m_db.qt());
    // Not used again, but letting it go sooner would empty list tables the rows may still be read
    // from.
    const std::shared_ptr<Positional> bound = execute(q);

    if (!select || !q.isSelect()) {
        // Set only here: after a select both still tell of the last statement that changed
        // something.
        m_lastInsertId = q.lastInsertId().toLongLong();
        m_rowsAffected = q.numRowsAffected();
        return;
    }
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        m_fields << rec.fieldName(i);
        const QString k = rec.fieldName(i).toLower();
        // Of columns with the same name the first is found by name: for "a.ID, b.id" that is
        // column 0.
        if (!m_fieldIndex.contains(k))
            m_fieldIndex.insert(k, i);
    }
    // Remembered column numbers hold only for the same names in the same order.
    if (m_fields != m_hitFields) {
        m_nameHits.clear();
        m_hitFields = m_fields;
    }
    m_hitsValid = true;
    while (q.next()) {
        QList<QVariant> row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row.append(q.value(i));
        m_rows.append(std::move(row));
    }
    // q.next() is false at the end and on failure alike; without this test a broken read would
    // pass for a complete one.
    if (q.lastError().isValid())
        throw DriverError(errorText(q.lastError()), m_text);
}

// Searches from the first row, wherever the current one is, and leaves the current row alone when
// nothing matches. Equal text is enough, so 5 finds "5", and a null finds an empty text.
bool Query::locate(const QString& field, const QVariant& value)
{
    const int c = column(field);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i][c] == value || m_rows[i][c].toString() == value.toString()) {
            m_row = i;
            return true;
        }
    }
    return false;
}

bool Query::hasField(const QString& name) const
{
    return m_fieldIndex.contains(name.toLower());
}

int Query::column(const QString& field) const
{
    // A literal keeps its address from call to call, so most look-ups in a loop need no
    // lower-casing. An address can be reused for another name, hence the comparison of the name as
    // well.
    const void* at = field.constData();
    if (m_hitsValid) {
        if (const auto hit = m_nameHits.constFind(at); hit != m_nameHits.constEnd() && hit->name == field)
            return hit->column;
    }
    const auto it = m_fieldIndex.constFind(field.toLower());
    if (it == m_fieldIndex.constEnd())
        throw DbError(QStringLiteral("Поле %1 не найдено").arg(field), m_text);
    // Names built for the call come at ever new addresses: the table is
    // begun anew rather than grown past what a statement reads.
    if (m_hitsValid) {
        if (m_nameHits.size() >= 256)
            m_nameHits.clear();
        // The characters are copied: sharing the caller's buffer, a name rewritten in place would
        // compare equal to itself.
        m_nameHits.insert(at, NameHit{QString(field.constData(), field.size()), *it});
    }
    return *it;
}

// Only the row is checked here, so c has to be a number that column() gave.
QVariant Query::value(int c) const
{
    if (eof())
        throw DbError(QStringLiteral("Нет текущей строки"), m_text);
    return m_rows[m_row][c];
}

QVariant Query::value(const QString& field) const
{
    return value(column(field));
}

bool Query::isNull(const QString& field) const
{
    return value(field).isNull();
}

QString Query::str(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime && !m_db.isServer())
        return canonicalDateTime(v.toDateTime());
    return v.toString();
}

// For columns whose values fit an int; the narrowing is not checked.
int Query::integer(const QString& field) const
{
    return int(int64(field));
}

// Text such as "12.7" is no whole number, so it is read as a real and cut to 12. Null and text
// that is no number give 0.
qlonglong Query::int64(const QString& field) const
{
    const QVariant v = value(field);
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (ok)
        return n;
    const double d = v.toDouble(&ok);
    // A real beyond the 64-bit range (or not a number) converts to no value.
    if (!ok || !std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
        return 0;
    return qlonglong(d);
}

double Query::number(const QString& field) const
{
    return value(field).toDouble();
}

// A real from the file database is rounded to the nearest kopeck; null or unreadable text is zero.
Money Query::money(const QString& field) const
{
    return Money::fromVariant(value(field));
}

QDateTime Query::dateTime(const QString& field) const
{
    return parseDateTime(value(field));
}

bool Query::boolean(const QString& field) const
{
    return m_db.dialect().GetBoolValue(value(field));
}

// Uses SQLite directly when the file database has a handle, otherwise a QSqlQuery. Just one of
// m_stmt and m_q is set, and the other methods choose by it. The Query is needed only during
// construction, the connection for as long as the cursor lives.
Cursor::Cursor(Query& q) : m_text(q.text())
{
    if (!q.database().isServer() && q.database().sqliteHandle()) {
        prepareSqlite(q);
    } else {
        m_q = std::make_unique<QSqlQuery>(q.database().qt());
        m_bound = q.execute(*m_q);
        const QSqlRecord rec = m_q->record();
        for (int i = 0; i < rec.count(); ++i)
            m_fields << rec.fieldName(i);
    }
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString k = m_fields[i].toLower();
        if (!m_fieldIndex.contains(k))
            m_fieldIndex.insert(k, i);
    }
}

void Cursor::Finalize::operator()(sqlite3_stmt* s) const
{
    sqlite3_finalize(s);
}

// Only prepares and binds: the statement runs at the first next(), so errors in running it surface
// there. On the QSqlQuery way it has already run in the constructor.
void Cursor::prepareSqlite(Query& q)
{
    q.checkTexts();
    m_bound = q.positional();
    sqlite3* handle = q.database().sqliteHandle();
    const QByteArray sql = m_bound->sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int prepared = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &stmt, nullptr);
    // Owned from here on, so a throw while binding still finalizes the statement.
    m_stmt.reset(stmt);
    if (prepared != SQLITE_OK)
        throw DriverError(sqliteErrorText(prepared, QString::fromUtf8(sqlite3_errmsg(handle))), m_text);
    // SQLite numbers parameters from 1.
    int i = 1;
    for (const QVariant& value : std::as_const(m_bound->values)) {
        const QVariant v = q.database().dialect().toDatabase(value);
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_stmt.get(), i);
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(m_stmt.get(), i, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt.get(), i, v.toDouble());
                break;
            default: {
                const QString t = v.toString();
                // The length is in bytes, 10 for five characters. SQLITE_TRANSIENT makes SQLite
                // take its own copy, as t is gone before the first step.
                rc = sqlite3_bind_text16(m_stmt.get(), i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            throw DriverError(QString::fromUtf8(sqlite3_errmsg(handle)), m_text);
        ++i;
    }
    const int columns = sqlite3_column_count(m_stmt.get());
    for (int c = 0; c < columns; ++c)
        m_fields << QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(m_stmt.get(), c)));
}

// Defined here because destroying the QSqlQuery needs its full type.
Cursor::~Cursor() = default;

// Gives -1 for an unknown name where Query::column() throws. Look the number up once before the
// loop and pass it to value().
int Cursor::column(const QString& field) const
{
    return m_fieldIndex.value(field.toLower(), -1);
}

// -1 means unknown: SQLite finds its rows only by stepping through them.
int Cursor::size() const
{
    return m_q ? m_q->size() : -1;
}

// The cursor starts before the first row, so this comes before the first value(). Stop at false:
// on SQLite a further step would begin the statement again.
bool Cursor::next()
{
    if (m_stmt) {
        const int rc = sqlite3_step(m_stmt.get());
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw DriverError(sqliteErrorText(rc, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt.get())))), m_text);
    }
    if (m_q->next())
        return true;
    if (m_q->lastError().isValid())
        throw DriverError(errorText(m_q->lastError()), m_text);
    return false;
}

QVariant Cursor::value(int column) const
{
    if (!m_stmt)
        return m_q->value(column);
    // SQLite types each value, not the column, so one column can give a number in one row and text
    // in the next.
    switch (sqlite3_column_type(m_stmt.get(), column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt.get(), column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt.get(), column));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB:
        // The bytes are copied, since SQLite's pointer holds only until the next step.
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt.get(), column)),
                          sqlite3_column_bytes(m_stmt.get(), column));
    default: {
        // The text as the file keeps it (UTF-8), decoded once: asking SQLite
        // for UTF-16 has it translate the text into a buffer of its own,
        // which is then copied again (a fifth of a long read).
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), column));
        // Asked after the text, so that it counts the bytes of the UTF-8 form just fetched.
        const int bytes = sqlite3_column_bytes(m_stmt.get(), column);
        return QVariant(QString::fromUtf8(text, bytes));
    }
    }
}

}  // namespace kv::db
