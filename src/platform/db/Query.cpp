#include "platform/db/Query.h"

#include "platform/db/DateText.h"
#include "platform/db/SqlText.h"
#include "platform/db/TextColumns.h"

#include <cmath>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace kv::db {

namespace {

QString key(const QString& name)
{
    QString n = name.startsWith(u':') ? name.mid(1) : name;
    return n.toLower();
}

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
    thread_local QHash<QString, WrittenColumns> cache[2];
    QHash<QString, WrittenColumns>& c = cache[server ? 1 : 0];
    if (const auto it = c.constFind(sql); it != c.constEnd())
        return *it;
    if (c.size() > 1000)
        c.clear();
    return *c.insert(sql, writtenColumns(sql, server));
}

}  // namespace

void Query::checkTexts() const
{
    for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it) {
        if (it->metaType().id() == QMetaType::QString && !QStringView(it->toString()).isValidUtf16())
            throw IllFormedText(m_text);
    }
    const WrittenColumns& written = writtenColumnsOf(m_text, m_db.isServer());
    if (written.parameters.isEmpty())
        return;
    const std::shared_ptr<const TextColumns> columns = SchemaTextColumns();
    for (const auto& [parameter, column] : written.parameters) {
        const int limit = columns->length(written.table, column);
        if (limit <= 0)
            continue;
        const auto it = m_params.constFind(parameter.toLower());
        if (it != m_params.constEnd() && it->metaType().id() == QMetaType::QString
            && TextLength(it->toString()) > limit)
            throw TextTooLong(written.table, column, limit, m_text);
    }
}

Query::Query(Database& db) : m_db(db) {}

Query::Query(Database& db, const QString& sql) : m_db(db), m_text(sql) {}

Query& Query::sql(const QString& text)
{
    m_text = text;
    return *this;
}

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

int Query::exec()
{
    run(false);
    return m_rowsAffected;
}

void Query::open()
{
    run(true);
}

void Query::closeResult()
{
    m_fields.clear();
    m_fieldIndex.clear();
    m_rows.clear();
    m_row = 0;
}

void Query::execute(QSqlQuery& q) const
{
    checkTexts();
    m_db.noteStatement(m_text);
    const PositionalSql ps = toPositional(m_text, m_db.isServer());
    q.setForwardOnly(true);
    bool ok = false;
    if (ps.names.isEmpty()) {
        ok = q.exec(ps.sql);
    } else {
        if (!q.prepare(ps.sql))
            throw DriverError(errorText(q.lastError()), m_text);
        for (const QString& n : ps.names) {
            const auto it = m_params.constFind(n.toLower());
            if (it == m_params.constEnd())
                throw DbError(QStringLiteral("Не задано значение параметра :%1").arg(n), m_text);
            q.addBindValue(m_db.dialect().toDatabase(*it));
        }
        ok = q.exec();
    }
    if (!ok)
        throw DriverError(errorText(q.lastError()), m_text);
}

void Query::run(bool select)
{
    closeResult();
    QSqlQuery q(m_db.qt());
    execute(q);

    if (!select || !q.isSelect()) {
        m_lastInsertId = q.lastInsertId().toLongLong();
        m_rowsAffected = q.numRowsAffected();
        return;
    }
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        m_fields << rec.fieldName(i);
        const QString k = rec.fieldName(i).toLower();
        if (!m_fieldIndex.contains(k))
            m_fieldIndex.insert(k, i);
    }
    while (q.next()) {
        QList<QVariant> row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row.append(q.value(i));
        m_rows.append(std::move(row));
    }
    if (q.lastError().isValid())
        throw DriverError(errorText(q.lastError()), m_text);
}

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
    const auto it = m_fieldIndex.constFind(field.toLower());
    if (it == m_fieldIndex.constEnd())
        throw DbError(QStringLiteral("Поле %1 не найдено").arg(field), m_text);
    return *it;
}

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

int Query::integer(const QString& field) const
{
    return int(int64(field));
}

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

Cursor::Cursor(Query& q) : m_text(q.text())
{
    if (!q.database().isServer() && q.database().sqliteHandle()) {
        prepareSqlite(q);
    } else {
        m_q = std::make_unique<QSqlQuery>(q.database().qt());
        q.execute(*m_q);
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

void Cursor::prepareSqlite(Query& q)
{
    q.checkTexts();
    sqlite3* handle = q.database().sqliteHandle();
    const PositionalSql ps = toPositional(m_text, false);
    const QByteArray sql = ps.sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int prepared = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &stmt, nullptr);
    m_stmt.reset(stmt);
    if (prepared != SQLITE_OK)
        throw DriverError(QString::fromUtf8(sqlite3_errmsg(handle)), m_text);
    int i = 1;
    for (const QString& n : ps.names) {
        const auto it = q.m_params.constFind(n.toLower());
        if (it == q.m_params.constEnd())
            throw DbError(QStringLiteral("Не задано значение параметра :%1").arg(n), m_text);
        const QVariant v = q.database().dialect().toDatabase(*it);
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

Cursor::~Cursor() = default;

int Cursor::column(const QString& field) const
{
    return m_fieldIndex.value(field.toLower(), -1);
}

int Cursor::size() const
{
    return m_q ? m_q->size() : -1;
}

bool Cursor::next()
{
    if (m_stmt) {
        const int rc = sqlite3_step(m_stmt.get());
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw DriverError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt.get()))), m_text);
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
    switch (sqlite3_column_type(m_stmt.get(), column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt.get(), column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt.get(), column));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt.get(), column)),
                          sqlite3_column_bytes(m_stmt.get(), column));
    default: {
        // The text as the file keeps it (UTF-8), decoded once: asking SQLite
        // for UTF-16 has it translate the text into a buffer of its own,
        // which is then copied again (a fifth of a long read).
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), column));
        const int bytes = sqlite3_column_bytes(m_stmt.get(), column);
        return QVariant(QString::fromUtf8(text, bytes));
    }
    }
}

}  // namespace kv::db
