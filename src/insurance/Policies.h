// The stored cargo insurance claims (table Полисы): one row a claim, written
// by the claim form, read by the journal and the order window. A claim is
// stored before it is sent; what the insurer answers (acceptance, status,
// confirmation) is written only after the insurer answered it. Texts are
// cut to their columns on both databases.
#pragma once

#include "insurance/InsurerWire.h"
#include "platform/db/Money.h"
#include "shell/Catalogue.h"

#include <array>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {
class AppContext;
}

namespace kv::insurance {

struct Policy {
    int ID = 0;
    QString ClaimID, ClaimNumber, StatusName = kDrafting;
    QDateTime CreationDate;
    QString AddInfo;
    QStringList RiskNames;
    QString InsuranceSum, InsurancePremium, RiskRate, Franchise, ClaimAddInfo;
    int Firm_ID = 0, Client_ID = 0, Order_ID = 0;
    QString Contract, Product;
    bool OneHundredTen = false;
    QString CargoName;
    Money CargoCost;
    QString CargoCurrency;
    QDate StartDate, EndDate;
    QString CargoSender, CargoDeparturePoint, CargoReceiver, CargoArrivalPoint;
    QList<Vehicle> Transport;
    QList<Driver> Drivers;
    QString WaybillNumber;
    QDate WaybillDate;  // invalid: "Без даты"
    QString CargoForwarder;
    QString Mixed_Auto;  // "10010" for a mixed carriage, else ""
    QString ContainerNumber, ShipName, ShipYear, TransOperName, TransDocNumber;
    QDate TransDoctDate;
    QStringList EmailPolicyList;
};

// What a claim form writes back into its order on storing (the fields the
// order left empty, or every one for a stored claim).
struct OrderWriteBack {
    bool loading = false, unloading = false, sender = false, receiver = false;
};

// Whether a claim in the status may be changed and sent.
bool Editable(const QString& status);
// Whether an order may get a new claim after its latest one.
bool NewClaimAllowed(const QString& status);
// Whether the journal may delete a claim of the status.
bool DeleteAllowed(const QString& status);
// Whether the journal's refresh asks the insurer for the status.
bool Refreshed(const QString& status);
// The colour of the status marker (red, green, blue).
std::array<int, 3> StatusColor(const QString& status);

// The active own firm of the name; 0 when none.
int FirmIdByName(AppContext& ctx, const QString& firm);

// Stores the claim: a new one is inserted first (its creation day and its
// author), then every column is written; the order's points and parties
// named in back are written into the order. The claim's ID is set. A stored
// claim deleted on another workstation meanwhile is refused, nothing written.
Refusal StorePolicy(AppContext& ctx, Policy& p, const OrderWriteBack& back);
// The claim of the ID; none when it or its firm is not there.
std::optional<Policy> LoadPolicy(AppContext& ctx, int id, QString* firmName = nullptr);
// The insurer accepted the claim.
void MarkAccepted(AppContext& ctx, int id, const QString& claimId, const QString& claimNumber);
// A status answer: the journal's refresh stores the insurer's status and
// number into the claim that still bears the claim id asked (false, nothing
// stored, for an answer that names no status or a claim sent again); a
// confirmation stores "Подтверждена" and keeps the number, and sets the
// order's insurance cost to the premium when it reads as a number.
bool ApplyStatus(AppContext& ctx, int id, const QString& claimId, const StatusAnswer& a);
void ApplyConfirmation(AppContext& ctx, int id, const StatusAnswer& a);
// Deletes the claim with its log line; false (nothing done) for a claim the
// insurer has under review or confirmed.
bool DeletePolicy(AppContext& ctx, int id);

// The latest claim of an order.
struct OrderClaim {
    int ID = 0;
    QString StatusName;
};
std::optional<OrderClaim> LatestClaimOfOrder(AppContext& ctx, int orderId);
// The order's number as claims show it: OrderNum, else its ID.
QString OrderNumberText(AppContext& ctx, int orderId);

// ---- The journal ---------------------------------------------------------------------

struct JournalRow {
    int ID = 0;
    QString StatusName, Client, CargoName;
    Money CargoCost;
    QString ClaimNumber, InsurancePremium;
    QDate CreationDate;
    QString OrderNumber, ClaimID;
};
struct JournalTotals {
    int count = 0;
    Money sum;
};
// The claims of the firm created from..to (both days included), by day and ID.
QList<JournalRow> LoadJournal(AppContext& ctx, int firmId, const QDate& from, const QDate& to);
// The claims with a number counted; their premiums in roubles added up.
JournalTotals Totals(const QList<JournalRow>& rows);

// The order's data a new claim starts from.
struct OrderPrefill {
    bool found = false;
    int Client_ID = 0;
    QString OrderNumber, CargoName, Loading, Unloading, Forwarder, Sender, Receiver;
    Money CargoCost;
    QDate Start, End;
    QString WaybillNumber;
    QDate WaybillDate;  // invalid: "Без даты"
    QList<Vehicle> Vehicles;
    QList<Driver> Drivers;
};
OrderPrefill LoadOrderPrefill(AppContext& ctx, int orderId);
// A vehicle (and trailer) of the fleet as a claim's row; none for the
// vehicle that stands for none.
std::optional<Vehicle> VehicleRow(AppContext& ctx, int autoId, int trailerId);
std::optional<Driver> DriverRow(AppContext& ctx, int driverId);
// The client's address and its contacts' addresses.
QStringList ClientEmails(AppContext& ctx, int clientId);

}  // namespace kv::insurance
