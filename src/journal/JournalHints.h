// The hints of the journal's cells that look further into the database: the
// paid and owed part of a partly paid sum, the sending marks, the
// information positions, the stages, the act and the invoices, the files.
// Read each time the grid asks for a hint; nothing is kept.
#pragma once

#include "journal/JournalCells.h"

namespace kv {

namespace db {
class Database;
}

class JournalHints {
public:
    JournalHints(db::Database& db, const JournalSettings& settings) : m_db(db), m_settings(settings) {}

    // The hint of the cell of a kind for an order, in the program's small
    // HTML wrapped in the hint's font; "" for none. The sending marks name
    // the journal's pictures as src="idx:1" .. "idx:4". Database errors reach
    // the caller.
    QString Hint(int kind, qint64 orderId, const JournalCell& cell) const;

private:
    QString raw(int kind, qint64 orderId, const JournalCell& cell) const;
    QString currency() const;
    QString paymentDocument(bool worker, qint64 orderId) const;

    db::Database& m_db;
    const JournalSettings& m_settings;
};

}  // namespace kv
