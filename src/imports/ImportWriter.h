// What the spreadsheet imports share to write their rows: bound look-ups,
// texts cut to their columns, the row's typed cells. Not for callers
// outside the imports.
#pragma once

#include "imports/ImportSheet.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace kv::db {
class Database;
}

namespace kv::imports::detail {

// The first ID of a bound select; 0 when none.
int FindId(db::Database& db, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> values);
// Text as stored: without control characters, at most n characters and at
// most what the column holds (n 0: the whole text); an empty text is
// empty, never none.
QString Fit(const QString& table, const QString& column, const QString& text, int n = 0, bool multiLine = false);

// The cells of one row under a layout, read and checked.
class RowReader {
public:
    RowReader(const QStringList& row, const SheetLayout& layout) : m_row(row), m_layout(layout) {}
    QString text(int code) const { return CellOf(m_row, m_layout, code); }
    bool has(int code) const { return m_layout.column(code) >= 0; }
    // Typed cells: an empty cell is nullopt; a cell that does not read is
    // nullopt and noted as the row's fault.
    std::optional<double> number(int code);
    std::optional<qint64> integer(int code);
    std::optional<QDate> date(int code);
    std::optional<QDateTime> dateTime(int code);
    // The first fault, "" when none.
    const QString& fault() const { return m_fault; }

private:
    void note(int code, const QString& what);
    const QStringList& m_row;
    const SheetLayout& m_layout;
    QString m_fault;
};

}  // namespace kv::imports::detail
