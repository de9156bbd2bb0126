// The orders import of a workbook: each row a new order and its money row,
// its client, contact, performer, performer contact, vehicle, trailer and
// driver found by name or number or made. Runs inside the run's
// transaction (SheetImport).
#pragma once

#include "imports/ImportWriter.h"
#include "imports/SheetImport.h"

namespace kv {
class AppContext;
}

namespace kv::imports::detail {

class OrderImporter {
public:
    OrderImporter(AppContext& ctx, const ImportOptions& options);
    // One row; false when the row cannot be read (its fault in the reader).
    bool Import(RowReader& r, QList<int>& ids, QStringList& log);
    // The change notices of the orders written.
    void Finish(const QList<int>& ids);

private:
    int firm(const QString& name) const;
    int client(const QString& cell, int& payType);
    int contact(int client, const QString& cell);
    int performer(const QString& cell, int& payType);
    int named(const QString& table, const QString& column, const QString& value, const QString& insert,
              std::initializer_list<std::pair<const char*, QVariant>> extra = {});

    AppContext& m_ctx;
    const ImportOptions& m_options;
    bool m_started = false;
    int m_firm = 0;
    int m_performerFirm = 0;
};

}  // namespace kv::imports::detail
