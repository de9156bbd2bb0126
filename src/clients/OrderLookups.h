// What earlier orders offer to a new one: the rates charged and paid on a
// route (the rate look-up), and the values entered for an information
// position (the information value picker). Both read only the orders the
// signed-in user may see.
#pragma once

#include "platform/db/Money.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kv {

class AppContext;

// ---- Rates of earlier orders --------------------------------------------------

struct RouteRate {
    QString Loading;
    QString Unloading;
    Money Client;  // Сумма
    Money Worker;  // СуммаИсполнителю

    // "Загрузка—Разгрузка", or the loading address alone.
    QString Route() const;
};

// The distinct routes of orders with a loading address and their two sums,
// by loading address: of the client clientId when onlyClient is set and a
// client is given, of finished orders too when includeArchive is set; never
// of orders in the trash.
QList<RouteRate> FindRouteRates(AppContext& ctx, int clientId, bool onlyClient, bool includeArchive);

// A route as the look-up hands it over: the loading address up to the first
// dash, the unloading address at most 127 characters after it.
QPair<QString, QString> SplitRoute(const QString& route);

// ---- Values of an information position ---------------------------------------

struct InfoValueFilter {
    int positionId = 0;
    int clientId = 0;
    bool onlyClient = false;
    bool includeArchive = false;
};

class InfoValueStore {
public:
    explicit InfoValueStore(AppContext& ctx) : m_ctx(ctx) {}

    // The distinct values entered for the position in the orders the filter
    // admits, leaving out the values hidden from the picker.
    QStringList Values(const InfoValueFilter& f);
    // The latest of those orders that holds the value; 0 when none does.
    int SourceOrder(const InfoValueFilter& f, const QString& value);
    // The values of an order, by position and by code.
    QList<QPair<int, QString>> OrderValues(int orderId);
    QHash<QString, QString> OrderValuesByCode(int orderId);
    // Hides the value of the position from the picker, for every client;
    // the orders keep it.
    void Hide(int positionId, const QString& value);

private:
    AppContext& m_ctx;
};

}  // namespace kv
