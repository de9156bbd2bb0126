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

// A statement or connection failure, carrying the database's own message.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& sql = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql) {}

    // The database's message, as shown to the user.
    const QString& message() const { return m_message; }
    // The statement that failed (its text only; values are never part of it).
    const QString& sql() const { return m_sql; }

private:
    QString m_message;
    QString m_sql;
};

}  // namespace kv::db
