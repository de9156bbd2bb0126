// The orders import of a workbook: each row a new order and its money row,
// its client, contact, performer, performer contact, vehicle, trailer and
// driver found by name or number or made. Runs inside the run's
// transaction (SheetImport). Each reference is looked up once per run and
// remembered by the text it was asked for: what the run makes is active and
// found by the same look-up, so the remembered answer stays the answer, and
// a run of many rows naming few clients asks the database about each once.
#pragma once

#include "imports/ImportWriter.h"
#include "imports/SheetImport.h"
#include "platform/db/InsertRows.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>

#include <utility>

namespace kv {
class AppContext;
}

namespace kv::imports::detail {

class OrderImporter {
public:
    OrderImporter(AppContext& ctx, const ImportOptions& options);
    // One row; false when the row cannot be read (its fault in the reader).
    bool Import(RowReader& r, QList<int>& ids, QStringList& log);
    // Writes the orders and money rows still waiting and posts the change
    // notices of the orders written. Orders and money rows are written a
    // number of rows at a time: until Finish the last rows may wait, their
    // keys and log lines not yet in ids and log.
    void Finish(QList<int>& ids, QStringList& log);

private:
    int firm(const QString& name);
    int client(const QString& cell, int& payType);
    int contact(int client, const QString& cell);
    int performer(const QString& cell, int& payType);
    int named(const QString& table, const QString& column, const QString& value, const QString& insert,
              std::initializer_list<std::pair<const char*, QVariant>> extra = {});
    int performerContact(int performer, const QString& cell);
    int vehicleType(const QString& name);
    int source(const QString& name);
    int advert(const QString& name);
    int dispatcher(const QString& name);
    int user(const QString& name);
    void writeOrders(QList<int>& ids, QStringList& log);
    void writePayRows();

    struct Party {
        int id = 0;
        int payType = 1;
    };
    using ByName = QHash<QString, int>;
    using ByParent = QHash<std::pair<int, QString>, int>;

    AppContext& m_ctx;
    const ImportOptions& m_options;
    bool m_started = false;
    int m_firm = 0;
    int m_performerFirm = 0;
    // The answers of the run's look-ups, by what was asked.
    QHash<QString, Party> m_clients, m_performers;
    ByParent m_contacts, m_performerContacts;
    ByName m_firms, m_types, m_sources, m_adverts, m_dispatchers, m_users;
    QHash<QString, ByName> m_named;  // by table
    // The rows not yet written: one insert for this many orders (when the
    // database tells the keys of an insert's rows, else one each) and money
    // rows.
    static constexpr int kOrdersPerInsert = 50;
    static constexpr int kPayRowsPerInsert = 50;
    db::InsertKeys m_keys;
    struct Waiting {
        QVariantList order;
        QVariantList pay;  // without the order's key
    };
    QList<Waiting> m_orders;
    QStringList m_payColumns;
    QList<QVariantList> m_payRows;
};

}  // namespace kv::imports::detail
