// The look-up lists of the order window and what their choices carry: the
// clients the user may see, the contact persons of a client, the vehicle
// types, the tariffs or fixed rates of an order, the performers with their
// contacts, vehicles and drivers, the order sources and the dispatchers or
// advertising kinds below them. Every value is bound; names are compared as
// the database compares them.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class AppContext;
namespace db {
class Database;
}

// A list and the entry marked as the default one ("" when none).
struct NamesWithDefault {
    QStringList names;
    QString defaultName;
};

// The active clients the signed-in user may see, by name.
QStringList OrderClientNames(AppContext& ctx);
// The active vehicle types by name.
QStringList OrderVehicleTypeNames(db::Database& db);
// The active performers by name, with the default performer.
NamesWithDefault OrderPerformerNames(db::Database& db);
// The active order sources by name, with the default source.
NamesWithDefault OrderSourceNames(db::Database& db);

// What the window keeps of the chosen client.
struct OrderClientInfo {
    int id = 0;
    QString hint;      // phone and contacts, joined by a line break and trimmed
    QString payCond;   // the card's payment condition
    double insure = 0; // insurance percent
    double bonus = 0;  // bonus percent
    int sourceId = 0;  // the order source its terms name (Источники.ID), 0 none
};
// The active client of that name within the user's scope.
std::optional<OrderClientInfo> OrderClientByName(AppContext& ctx, const QString& name);
// The client a stored order points at, whatever its state.
std::optional<OrderClientInfo> OrderClientById(db::Database& db, int id);
// The active contact persons of the client, by name, and the phone of one.
QStringList OrderContactNames(db::Database& db, int clientId);
QString OrderContactPhone(db::Database& db, int clientId, const QString& contact);

// The tariff list of an order: its first item ("(по умолчанию)", or
// "(не используется)" for fixed rates), then the active tariffs of the
// vehicle type (with those of every type) or the active fixed rates —
// restricted to the fixed rates of the client's intercity orders when
// onlyClientTariffs is on and there are any — and the order's own rate even
// when it is inactive.
struct TariffListRequest {
    bool fixTarif = false;
    QString autoType;         // the vehicle type's name
    QString current;          // the order's tariff or fixed rate ("" none)
    bool onlyClientTariffs = false;
    int clientId = 0;
};
QStringList OrderTariffItems(db::Database& db, const TariffListRequest& r);

// What the window keeps of the chosen performer.
struct OrderPerformerInfo {
    int id = 0;
    bool our = false;   // one of the company's own
    QString hint;       // phone and note
    QString payCond;
};
std::optional<OrderPerformerInfo> OrderPerformerByName(db::Database& db, const QString& name);
// The performer a stored order points at, whatever its state.
std::optional<OrderPerformerInfo> OrderPerformerById(db::Database& db, int id);
// "(нет)" then the performer's active contact persons; the phone of one.
QStringList OrderAgentNames(db::Database& db, int performerId);
QString OrderAgentPhone(db::Database& db, int performerId, const QString& agent);
// The performer's active vehicles as "Марка [Номер]", of the vehicle type
// when one is named.
QStringList OrderVehicleEntries(db::Database& db, int performerId, const QString& vehicleType = {});
// The active drivers of a vehicle given as "Марка [Номер]" of the performer.
QStringList OrderDriverNames(db::Database& db, int performerId, const QString& vehicle);
struct OrderDriverInfo {
    QString phone;
    int percent = 0;
};
std::optional<OrderDriverInfo> OrderDriverByName(db::Database& db, const QString& name);
// The driver a stored order points at, whatever its state.
std::optional<OrderDriverInfo> OrderDriverById(db::Database& db, int id);

// The field below the source: the dispatchers for "Диспетчер", the
// advertising kinds for "Реклама", nothing for another source.
inline const QString kDispatcherSourceName = QStringLiteral("Диспетчер");
inline const QString kAdvertSourceName = QStringLiteral("Реклама");
struct OrderSourceDetail {
    QString label;       // "ФИО диспетчера:", "Вид рекламы:", "" for none
    QStringList names;
};
OrderSourceDetail OrderSourceDetailList(db::Database& db, const QString& source);

// A dispatcher's terms (one percent text a line per payment type).
struct OrderDispatcherTerms {
    bool nal = false;
    int cashMode = 1;
    QStringList sumPercents, workerPercents, profitPercents;
    QString contacts;
};
std::optional<OrderDispatcherTerms> OrderDispatcherByName(db::Database& db, const QString& name);

// The expense kinds as pricing reads them: how each counts, and whether it
// is taxless.
struct OrderExpenseKind {
    int mode = 0;
    bool taxless = false;
};
QHash<int, OrderExpenseKind> OrderExpenseKinds(db::Database& db);
// The document kinds' action flags ("1" and four switches), by kind.
QHash<int, QString> OrderDocumentActions(db::Database& db);

}  // namespace kv
