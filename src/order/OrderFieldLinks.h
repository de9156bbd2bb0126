// What the menus of the order page's fields need from the database: the
// rows behind the shown names (a contact person, a performer's contact, a
// vehicle "Марка [Номер]", a driver, a trailer "/ Марка [Номер]", a vehicle
// type), and the payment-document links shown at the top of the pages.
// Every name is bound; a name no active row has gives 0.
#pragma once

#include <array>

#include <QString>
#include <QStringList>

namespace kv {

class AppContext;

namespace db {
class Database;
}

// A vehicle entry "Марка [Номер]" or a trailer label "/ Марка [Номер]"
// split at the first "[": the make less the blank before it, the number
// less the closing "]". An entry without "[" is all make.
struct VehicleEntry {
    QString make;
    QString number;
};
VehicleEntry SplitOrderVehicle(const QString& entry);
VehicleEntry SplitOrderTrailer(const QString& label);

int OrderContactId(db::Database& db, int clientId, const QString& name);
int OrderAgentId(db::Database& db, int performerId, const QString& name);
// The performer's active vehicle of the entry; with performerId 0 any
// active vehicle of that make and number.
int OrderVehicleId(db::Database& db, int performerId, const QString& entry);
int OrderDriverId(db::Database& db, const QString& name);
int OrderTrailerId(db::Database& db, const QString& label);
int OrderVehicleTypeId(db::Database& db, const QString& name);

// The links to the order's payment documents: anchor "1" the client
// invoice ("Счет № … от …", with the journal right), "2" the performer's
// invoice (with its journal right, and only where that journal can be
// opened: performerJournal), "0" the adding of a performer's document when
// the order has none (with the right to add one).
QString InvoiceLinksHtml(AppContext& ctx, int clientDocId, int performerDocId, bool performerJournal);


// The contacts of a preorder's panel from an earlier order: the values of
// "$ПОГРУЗКА_ЛИЦО$", "$ПОГРУЗКА_ТЕЛ$", "$РАЗГРУЗКА_ЛИЦО$" and
// "$РАЗГРУЗКА_ТЕЛ$", in this order ("" where the order has none).
QStringList DraftContactsFrom(db::Database& db, int orderId);
// The information position of a code; 0 when there is none.
int InfoPositionByCode(db::Database& db, const QString& code);

}  // namespace kv
