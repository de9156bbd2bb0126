// A statement on the program's connection, in the style the windows use:
// the text (line by line or whole), named parameters, then exec() for a
// change or open() for a result that is read row by row with fields by name.
//
//   Query q(db);
//   q.add("select ID, Значение from Настройки where User_ID=:User_ID");
//   q.add("and Параметр=:Параметр");
//   q.bind("User_ID", userId).bind("Параметр", key);
//   q.open();
//   for (; !q.eof(); q.next()) ... q.integer("Значение") ...
//
// Parameter names may be Cyrillic; values are always bound, never pasted into
// the text. The result is read whole when opened, so the connection is free
// for other statements while it is walked.
#pragma once

#include "platform/db/Database.h"
#include "platform/db/Money.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <type_traits>

class QSqlQuery;
struct sqlite3_stmt;

namespace kv::db {

class Query {
public:
    explicit Query(Database& db);
    Query(Database& db, const QString& sql);

    // The statement text.
    Query& sql(const QString& text);
    Query& add(const QString& line);  // appends a line, as SQL.Add does
    const QString& text() const { return m_text; }
    void clear();

    // Named parameters, with or without the leading colon.
    Query& bind(const QString& name, const QVariant& value);
    Query& bind(const QString& name, const QString& text) { return bind(name, QVariant(text)); }
    Query& bind(const QString& name, const char* utf8) { return bind(name, QVariant(QString::fromUtf8(utf8))); }
    // Anything else QVariant holds (numbers, dates, Money); text goes above.
    template <typename T>
        requires(!std::is_convertible_v<const T&, QString> && !std::is_same_v<T, QVariant>)
    Query& bind(const QString& name, const T& value) { return bind(name, QVariant::fromValue(value)); }
    Query& bindNull(const QString& name) { return bind(name, QVariant()); }
    // The one way a list of values (the IDs of a selection) reaches a
    // statement, for "in (…)": binds the values as one list named prefix and
    // gives its mark (":prefix") to write between the parentheses. A list of
    // any size works on both databases: a short one is bound value by value,
    // a long one is put into a temporary table of the connection (in parts
    // the database takes) that the statement reads; an empty one matches
    // nothing. A QVariantList bound by bind() is such a list too.
    template <typename T>
    QString bindList(const QString& prefix, const QList<T>& values)
    {
        QVariantList list;
        list.reserve(values.size());
        for (const T& v : values)
            list.append(QVariant::fromValue(v));
        bind(prefix, QVariant(list));
        return u':' + prefix;
    }
    // Lists up to this size are bound value by value.
    static constexpr qsizetype kListInline = 500;

    // Runs a change; returns the rows affected. Throws DbError; a text
    // parameter the database would not keep as it is (see TextColumns.h)
    // throws TextTooLong or IllFormedText before anything runs.
    int exec();
    // Runs a select and reads its rows; the cursor is on the first row.
    void open();
    void closeResult();

    // The key of the row just inserted.
    qlonglong lastInsertId() const { return m_lastInsertId; }

    // Result walking.
    bool eof() const { return m_row >= m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void next() { if (m_row < m_rows.size()) ++m_row; }
    void first() { m_row = 0; }
    int recordCount() const { return int(m_rows.size()); }
    int recNo() const { return int(m_row); }
    void setRecNo(int row) { m_row = row; }
    // Moves to the first row whose field equals value exactly; false if none.
    bool locate(const QString& field, const QVariant& value);

    const QStringList& fieldNames() const { return m_fields; }
    bool hasField(const QString& name) const;

    // Values of the current row. A missing field raises DbError.
    QVariant value(const QString& field) const;
    QVariant value(int column) const;
    bool isNull(const QString& field) const;
    QString str(const QString& field) const;       // null is ""
    int integer(const QString& field) const;       // null or not a number is 0
    qlonglong int64(const QString& field) const;
    double number(const QString& field) const;     // null is 0
    Money money(const QString& field) const;       // null is 0
    QDateTime dateTime(const QString& field) const; // invalid when null
    bool boolean(const QString& field) const;      // GetBoolValue of the dialect

    Database& database() { return m_db; }

    // The statement as the database takes it: "?" markers, the values in
    // their order, and the temporary tables of its long lists, given back
    // when it goes.
    struct Positional;

private:
    friend class Cursor;
    int column(const QString& field) const;
    void run(bool select);
    // Refuses the text parameters the database would not keep as they are.
    void checkTexts() const;
    // The text with its lists spread; throws DbError for a value not bound.
    std::shared_ptr<Positional> positional() const;
    // Runs the statement on q with the parameters bound; throws DbError.
    std::shared_ptr<Positional> execute(QSqlQuery& q) const;

    Database& m_db;
    QString m_text;
    QHash<QString, QVariant> m_params;  // keyed by the lower-case name
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex;   // lower-case name -> column
    // The names asked for, by the address of their characters: the program
    // reads fields by the same literal names row after row, so a name is
    // lower-cased and looked up once per result. A copy of the name is kept
    // and compared on a hit, so an address reused by another name never
    // gives that name's column.
    struct NameHit {
        QString name;
        int column;
    };
    mutable QHash<const void*, NameHit> m_nameHits;
    // The fields the names were found in: a statement run again (a look-up
    // per row) gives the same fields and keeps what was found.
    QStringList m_hitFields;
    bool m_hitsValid = false;
    QList<QList<QVariant>> m_rows;
    qsizetype m_row = 0;
    qlonglong m_lastInsertId = 0;
    int m_rowsAffected = 0;
};

// A select walked one row at a time without keeping its rows: for results
// too large to hold whole (the orders of the journal). The statement and its
// parameters are those of a Query; the connection serves no other statement
// until the cursor is gone. On the file database the rows are read straight
// from SQLite, each value only when asked for (as Qt's driver gives it:
// whole numbers as qlonglong, reals as double, texts, null).
//
//   Query q(db, "select ID, Груз from Заказы where Done=:Done");
//   q.bind("Done", false);
//   Cursor c(q);
//   const int cargo = c.column("Груз");
//   while (c.next()) ... c.value(cargo) ...
class Cursor {
public:
    // Runs the query's statement; throws DbError.
    explicit Cursor(Query& q);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const QStringList& fieldNames() const { return m_fields; }
    // The column of a field of the result, by name as Query finds it; -1 when
    // the result has none.
    int column(const QString& field) const;
    // The number of rows when the database tells it before the walk (the
    // server), else -1.
    int size() const;
    // Moves to the next row; false after the last. Throws DbError when the
    // walk fails.
    bool next();
    QVariant value(int column) const;

private:
    void prepareSqlite(Query& q);

    // Finalizes the statement, also when the constructor throws.
    struct Finalize {
        void operator()(sqlite3_stmt* s) const;
    };

    QString m_text;
    std::shared_ptr<Query::Positional> m_bound;        // kept while the rows are read
    std::unique_ptr<QSqlQuery> m_q;                    // the server
    std::unique_ptr<sqlite3_stmt, Finalize> m_stmt;    // the file database
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex;
};

}  // namespace kv::db
