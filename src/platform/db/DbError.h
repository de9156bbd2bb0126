#pragma once

#include <QString>

#include <stdexcept>

class QSqlError;

namespace kv::db {

// The database's own message of a Qt SQL error (its driver text when the
// database said nothing); for a database file that another connection held
// longer than the statement waits, busyFileText().
QString errorText(const QSqlError& e);
// The message of a SQLite failure of that result code: its own, or
// busyFileText() for a file held by another connection.
QString sqliteErrorText(int code, const QString& message);
// What a user is told when another workstation holds the database file
// longer than a statement waits for it (SQLite's "database is locked").
QString busyFileText();

// A statement or connection failure: what failed, in words the user can act
// on, and the database's own message.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& sql = {}, const QString& technical = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql),
          m_technical(technical.isEmpty() ? message : technical) {}

    // The message as shown to the user: for a failure the driver reported,
    // what failed and what to do, and on a line below the driver's own text.
    const QString& message() const { return m_message; }
    // The statement that failed (its text only; values are never part of it).
    const QString& sql() const { return m_sql; }
    // The driver's (or the program's) own text.
    const QString& technical() const { return m_technical; }

private:
    QString m_message;
    QString m_sql;
    QString m_technical;
};

// What a driver message (SQLite, MariaDB) means to the user, in Russian: what
// failed and what to do; empty for a message of no known kind.
QString ExplainDriverError(const QString& technical);
// The error of a failure the driver reported: its explanation (or a general
// one) and the driver's text on the line below.
DbError DriverError(const QString& technical, const QString& sql = {});

}  // namespace kv::db
