// What the order page does as the user fills it in, apart from the money:
// the route texts, the checks run when a client, a performer or a driver is
// chosen (blacklist, expired contract), the quick searches of the client and
// performer boxes (by name, by tax number), the client found by a phone, and
// the information positions (their contact codes, the values of an earlier
// order of the client). Every value is bound; the client look-ups keep to
// the clients the signed-in user may see.
#pragma once

#include "order/OrderRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv {

class AppContext;
class UserMessages;
namespace db {
class Database;
}

// ---- Route ---------------------------------------------------------------

// The points of a stored route: split at every ";" (with or without a blank
// after it), each point trimmed. An empty point between two others stays, as
// "" (a route row without a point of this side); empty ones at the end go.
QStringList RouteParse(const QString& stored);
// The route indicator: the larger count of loading and unloading points when
// above 1, else 0 (one point per side shows no count).
int RoutePointCount(const QStringList& load, const QStringList& unload);
// Whether a character may be typed into an address or contact field (";"
// separates the points of a stored route).
bool AddressCharAllowed(QChar c);

// ---- Choices ---------------------------------------------------------------

// The checks of a client chosen in the order window: a blacklisted client
// is refused ("Заблокирован", with the reason); an expired contract with the
// order's firm asks "Истек договор". False when the choice is to be undone.
bool CheckClientChoice(AppContext& ctx, const QString& client, const QString& firm, int contractType,
                       UserMessages& d);
// The same for a performer (the placeholder performers have no contract).
bool CheckPerformerChoice(AppContext& ctx, const QString& performer, const QString& firm, int contractType,
                          UserMessages& d);
// A blacklisted driver is refused.
bool CheckDriverChoice(AppContext& ctx, const QString& driver, UserMessages& d);

// The payment type of the client's (worker false) or the performer's card as
// a position of the list whose last position is lastIndex; nothing when
// there is no such active client (within the user's scope) or performer.
std::optional<int> CardPayType(AppContext& ctx, bool worker, const QString& name, int lastIndex);
// The own firm of the client's last order; "" when it has none.
QString LastOrderFirm(AppContext& ctx, const QString& client);
// The question of a payment type that differs from the order's.
QString PayTypeQuestion(bool worker, const QString& payTypeName);

// The trailer a chosen vehicle ("Марка [Номер]" of the performer) brings:
// the one bound to it, else the one of its last order; "/ Марка [Номер]", or
// "" for none.
QString VehicleTrailerLabel(db::Database& db, int performerId, const QString& vehicle);

// ---- Searches --------------------------------------------------------------

// A search text of 10 or more characters that reads as a whole number is a
// tax number.
bool IsTaxNumberSearch(const QString& text);
// The first active client (within the user's scope) whose tax number
// contains the digits; "" for none.
QString ClientByTaxNumber(AppContext& ctx, const QString& digits);
QString PerformerByTaxNumber(AppContext& ctx, const QString& digits);
// What the quick search box selects: the tax number's client, or the first
// entry of the list that contains the text without regard to case; "".
QString QuickSearch(const QStringList& entries, const QString& text,
                    const std::function<QString(const QString&)>& byTaxNumber);

// The client, and the contact person, that own a phone (a contact's phone
// first, then the client's own); within the user's scope.
struct ClientByPhone {
    QString client;
    QString contact;       // "" when the phone is the client's own
    QString contactPhone;
};
std::optional<ClientByPhone> FindClientByPhone(AppContext& ctx, const QString& phone);

// ---- Information positions --------------------------------------------------

// The codes of the contact panel, loading side then unloading side, in the
// order of its fields: name, requisites, contact person, phone.
QStringList ContactPanelCodes(int side);  // 1 loading, 2 unloading
// Writes the value into every row of the code; the index of the first, -1.
int SetInfoValue(QList<OrderInfoRow>& rows, const QString& code, const QString& value);
QString InfoValue(const QList<OrderInfoRow>& rows, const QString& code);
// "Поменять": the parties of the loading and the unloading end exchanged
// (shipper and consignee, their requisites, contact persons and phones).
// A code's value is that of its last row; every row of a code gets its
// pair's value. A code with a value to take but no row of its own gets a
// row from rowFor (none when it gives none), so nothing is lost.
void SwapPartyInfo(QList<OrderInfoRow>& rows, const std::function<std::optional<OrderInfoRow>(const QString& code)>& rowFor);
// The information position of a code as a new row of an order: the first
// position with the code, else one added under its usual name.
OrderInfoRow InfoPositionRow(db::Database& db, const QString& code);

// "Заполнить все": the client's order whose values are copied: the last one
// with the same loading and unloading addresses, else with the same loading
// address, else the same unloading one, else the client's last order. 0 when
// the client has none.
int InfoSourceOrder(AppContext& ctx, const QString& client, const QString& load, const QString& unload,
                    int exceptOrder = 0);
// Copies the values of that order into the rows of the same positions; the
// rows keep their stored IDs. The number of values copied.
int FillInfoFrom(db::Database& db, int orderId, QList<OrderInfoRow>& rows);

}  // namespace kv

namespace kv {

// ---- Suggestions -----------------------------------------------------------

// Fills the lists of loading and unloading addresses and cargo names from
// the orders (outside the trash; with SameMode 2 only from orders not done),
// once: nothing when the list of loading addresses holds entries already or
// the suggestions are off (SameMode 0).
void LoadOrderItemsBase(AppContext& ctx);
// The suggestions for a text typed into a field of the list (1 loading, 2
// unloading, 3 cargo): none below 3 characters, else up to three distinct
// entries that contain it without regard to case.
QStringList OrderSuggestions(AppContext& ctx, const QString& text, int list);
// A stored order's single-point addresses and its cargo join the lists.
void RememberOrderItems(AppContext& ctx, const QStringList& load, const QStringList& unload, const QString& cargo);

}  // namespace kv
