// The checks an order (or a preorder) passes before it is stored, in their
// fixed order: required fields, period and times, simultaneous editing,
// client block and debt limit, contracts, the look-ups of the names the
// window shows, the performer, document expiry of the vehicle, trailer and
// driver, debts, overlaps, the payment documents a client change would move,
// and the order number. Each check refuses (shows its message and stops) or
// asks ("Нет" stops); some refusals also clear the choice at fault in the
// record so that the user picks again. Nothing is written here.
#pragma once

#include "order/OrderRecord.h"

#include <QString>

namespace kv {

class AppContext;
namespace db {
class Database;
}

// The references the checks resolved from the names of the record.
struct OrderRefs {
    int firm = 0;          // own firm, client side
    int workerFirm = 0;    // own firm, performer side
    int client = 0;
    int contact = 0;
    int autoType = 0;
    int tariff = 0;        // Тарифы.ID, or ФиксТарифы.ID with FixTarif; 0 = none
    int source = 0;
    int advert = 0;        // Реклама.ID when the source is "Реклама"
    int dispatcher = 0;    // Диспетчеры.ID when the source is "Диспетчер"
    int state = 0;
    int worker = kPlaceholderID;
    int workerContact = kPlaceholderID;
    int vehicle = kPlaceholderID;
    int trailer = kPlaceholderID;
    int driver = kPlaceholderID;
    int currency = 1;
    QString load;          // the loading points joined by "; "
    QString unload;
};

struct OrderCheckResult {
    bool passed = false;
    // The check that stopped the save (1 to 23), 0 when all passed.
    int step = 0;
    OrderRefs refs;
    // The number is to be taken when the order is stored (a new order whose
    // number field is shown and empty).
    bool takeNumber = false;
    // The user chose to keep a number another order of the year has.
    bool numberTakenKept = false;
};

// The whole chain on the record. Messages and questions go to dialogs; a
// refusal may clear fields of the record. Database errors reach the caller.
OrderCheckResult CheckOrder(AppContext& ctx, OrderRecord& r, const OrderOptions& o, UserMessages& d);

// The checks of the parts below also run when the window picks a client, a
// performer or a vehicle.

// Documents of the vehicle (kind 1), trailer (2) or driver (3) whose date
// lies on or before the order's last day: each asks; "Нет" clears the choice
// and gives false.
bool CheckDocExpiry(AppContext& ctx, OrderRecord& r, int kind, UserMessages& d);
// The contract of a client (worker false) or a performer with the own firm,
// of the kind (1 when 0): one that ended before today asks "Истек договор";
// false on "Нет".
bool CheckContractExpiry(AppContext& ctx, bool worker, int partyId, int firmId, int kind, UserMessages& d);
// True when another order of the same year (and, with SeparateNumber, of the
// same own firm) has the record's number.
bool CheckOrderNumber(AppContext& ctx, const OrderRecord& r, int firmId, const OrderOptions& o);
// The unpaid orders of the record's client and of its group of companies
// against their debt limits: false (the client cleared) when the user
// refuses or a limit forbids the order.
bool CheckClientDebt(AppContext& ctx, OrderRecord& r, const OrderOptions& o, UserMessages& d);
// The same for the performer (no group).
bool CheckWorkerDebt(AppContext& ctx, OrderRecord& r, const OrderOptions& o, UserMessages& d);

// The message of a refusal: title and HTML text.
struct OrderMessage {
    QString title;
    QString text;
};
// The refusal of a client change that would move a payment document holding
// other orders of the old client (and the performer's twin).
OrderMessage ClientDocumentsHeldMessage();
OrderMessage WorkerDocumentsHeldMessage();
// The refusal of a save over a stored order (or preorder) that another save
// changed since it was read (its version moved on).
OrderMessage ConcurrentChangeMessage(bool preorder = false);
// The preorder an order is made from became another order meanwhile.
OrderMessage PreorderTakenMessage();
// The stored order's version as it is now; -1 when there is no such order.
int StoredOrderVersion(db::Database& db, int orderId);
// The same of a stored preorder (Предзаказы.Версия).
int StoredPreorderVersion(db::Database& db, int preorderId);

}  // namespace kv
