// How many characters each text column of the program's schema holds, and
// the rules for text that goes into the database, the same on both kinds of
// database: the server refuses a text longer than its column (and stores "?"
// for a character that is no character), the file database would keep
// either. So every statement refuses, before it runs,
//  - a text parameter that is not well-formed UTF-16 (a lone surrogate,
//    which the file database would read back as another character and the
//    server as "?"): IllFormedText;
//  - a text parameter written straight into a text column (see
//    writtenColumns) that is longer than the column: TextTooLong.
// Nothing is written then. The editors limit their text to the same lengths
// (TextColumnLength), so that a user meets the limit while typing.
//
// The lengths come from the schema the program creates (the base schema and
// its upgrade steps); the start-up code names their source once.
#pragma once

#include "platform/db/DbError.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace kv::db {

struct TableDef;

class TextColumns {
public:
    // Sets the length of a text column (names compare without regard to
    // case); 0 removes it.
    void set(const QString& table, const QString& column, int length);
    // The characters the column holds; 0 when it is no text column with a
    // length (a memo, a number, an unknown name).
    int length(const QString& table, const QString& column) const;
    bool isEmpty() const { return m_lengths.isEmpty(); }
    // The columns of kind text(n) of the tables.
    static TextColumns FromTables(const QList<TableDef>& tables);

private:
    QHash<QString, QHash<QString, int>> m_lengths;  // lower-case table, column
};

// Where the lengths come from: a function asked once, when they are first
// needed (the start does not wait for it). Until it is named, no length is
// known and only ill-formed text is refused.
void SetTextColumnsSource(std::function<TextColumns()> source);
// Never null; empty until the source is named.
std::shared_ptr<const TextColumns> SchemaTextColumns();
// The characters the column of the program's schema holds; 0 when unknown.
int TextColumnLength(const QString& table, const QString& column);

// The length of a text as both databases count it: characters, a pair of
// surrogates counting one.
qsizetype TextLength(const QString& text);
// The one cut of a text to a column's size: its first n characters as both
// databases count them (TextLength), never a pair of surrogates cut in two
// (which no database would keep). Every text cut for storing goes through
// it.
QString LeftText(const QString& text, qsizetype n);

// Text as it may enter the program from a user, a file or a peer: without
// the characters XML 1.0 forbids (control characters, U+FFFE, U+FFFF),
// which blank the documents the text goes into, nor the C1 controls and
// U+007F. A tab and line breaks stay where the field allows them
// (multiLine: a vertical tab or a form feed becomes a line feed there);
// in a field of one line each becomes a blank.
QString WithoutControlCharacters(const QString& text, bool multiLine);
// Whether the text holds a character WithoutControlCharacters takes out or
// changes.
bool HasControlCharacters(QStringView text, bool multiLine);

// A text parameter longer than its column.
class TextTooLong : public DbError {
public:
    TextTooLong(const QString& table, const QString& column, int limit, const QString& sql);
    const QString& table() const { return m_table; }
    const QString& column() const { return m_column; }
    int limit() const { return m_limit; }
    // The message as the windows show it (HTML).
    QString html() const;

private:
    QString m_table;
    QString m_column;
    int m_limit;
};

// A text parameter that is not well-formed UTF-16.
class IllFormedText : public DbError {
public:
    explicit IllFormedText(const QString& sql);
    QString html() const;
};

}  // namespace kv::db
