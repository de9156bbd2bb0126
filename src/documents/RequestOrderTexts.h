// The placeholders the client's and the performer's order requests fill
// alike: the number and the contract, the own firm, the route, the
// co-manager, the sum and its payment, the cargo, the driver and the
// vehicle, the engaged vehicles' slots, the own firm's requisites and the
// information codes. Each request reads its own row of the order (its own
// columns for what differs) and puts what is its own around these.
//
//   RequestValues v;
//   PutRequestRoute(v, row);
//   PutRequestCargo(v, row);
#pragma once

#include "platform/db/Money.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace kv {

class AppContext;
class ExtractData;
struct PartyRequisites;

namespace db {
class Database;
class Query;
}  // namespace db

// The placeholders of a request, in the order put: the first value of a
// name holds.
using RequestValues = QList<QPair<QString, QString>>;

// "$НОМЕР$", "$СЕГОДНЯ$" and "$СЕЙЧАС$": under number control "№ " and the
// number (nothing without one), else "№ " and the shown number, the order's
// ID when there is none.
void PutRequestNumber(AppContext& ctx, RequestValues& v, int number, bool numberControl, const QString& shown, int orderId);

// "$ДОГОВОР$", "$ДАТА$" and "$ЗАГОЛОВОК$" by the party's contract, the
// first row of the open query (Договор, Literal, ДатаДоговора) when found.
void PutRequestContract(RequestValues& v, const QDateTime& created, db::Query& contract, bool found);

// The payment condition of the order ("-" none), else the party's.
QString RequestPayCondition(const QString& ofOrder, const QString& ofParty);

// The own firm as a party: name, addresses, phone, director, basis, sign.
void PutRequestFirm(RequestValues& v, const ExtractData& firm);
// The own firm's requisites block and its numbers and bank.
void PutRequestFirmRequisites(AppContext& ctx, RequestValues& v, const ExtractData& firm);

// The order row's date or an invalid one when empty.
QDateTime RequestMoment(db::Query& row, const char* column);

// The route's address texts, their settlements, the dates and time spans
// of loading and unloading (Загрузка, Разгрузка, НачалоЗаказа, StartTimeTo,
// ОкончаниеЗаказа, EndTimeTo of the row).
void PutRequestRoute(RequestValues& v, db::Query& row);

// The co-manager's name, mail and contacts; a dash each without one.
void PutRequestCoManager(db::Database& db, RequestValues& v, int coManagerId);

// The sum as the request names it and how it is paid.
struct RequestSum {
    Money sum;
    bool foreign = false;  // in the order's currency (Валюта_ID of the row)
    int payKind = 0;  // as stored: 0 cash, 1 with VAT, 2 without, 3 card, then the further kinds
    QString vatNote;
    QString payName;
    QString condition;  // the payment condition, "" none
    // The row's columns of the party's payment: paid, the limit's box and
    // its date.
    const char* paidColumn = "";
    const char* limitColumn = "";
    const char* limitDateColumn = "";
};
// "$СУММА$" with its words, "$ИТОГО$", "$ПРОПИСЬЮ$", "$РАСЧЕТ$" with the
// condition and the payment limit, "$СРОК_ДН$", "$ДИСПЕТЧЕРУ$", "$БОНУС$",
// and with the insurance service the insured sums with their words (in the
// currency's language); without it those two are put empty with
// clearInsurance, else not put at all.
void PutRequestSum(AppContext& ctx, RequestValues& v, db::Query& row, const RequestSum& s, bool clearInsurance);

// The cargo's texts (a dash for an empty one), the vehicle type and the
// vehicle's and driver's papers.
void PutRequestCargo(RequestValues& v, db::Query& row);

// The driver, the trailer and the vehicle: names, phones, papers, plates,
// tonnage, ownership on the order's start and dimensions.
void PutRequestDriverAndVehicle(db::Database& db, RequestValues& v, db::Query& row, const QDateTime& start);

// The drivers' slots of an order with engaged vehicles: the order's own
// first, then the engaged ones in the order they were added; every slot up
// to the fifth that has none emptied.
void PutRequestSlots(db::Database& db, RequestValues& v, db::Query& row, int orderId);

// The information codes of the order, the newest value first; the
// contact for the codes of the points; every other code emptied.
void PutRequestInfoCodes(db::Database& db, RequestValues& v, db::Query& row, int orderId);

// The party's main active bank in place of the bank of its card, when it
// has one (a client's or a performer's).
enum class BankOwner { Client, Performer };
void UseMainBank(db::Database& db, PartyRequisites& p, BankOwner owner, int ownerId);

}  // namespace kv
