// Additional services sold with an order (Услуги) and their prices per
// vehicle type or per tariff (Тарификация). A deleted service is made
// inactive and keeps its prices; a price row is never removed, a price set
// back to 0 stays a row with 0.
#pragma once

#include "platform/db/Money.h"
#include "shell/Catalogue.h"

#include <QList>
#include <QString>

namespace kv {

class AppContext;

struct Service {
    int ID = 0;
    QString Name;      // Услуга, 60 characters
    QString FullName;  // ПолнНаимУсл, for documents; the name when left empty
    QString Unit;      // ЕдИзмУсл, 10 characters
    QString UnitCode;  // КодУсл, 10 characters
};

// The price of one active service for a vehicle type or a tariff.
struct ServicePrice {
    int ServiceID = 0;
    QString ServiceName;
    Money Client;
    Money Worker;
    int PriceRowID = 0;  // the row of Тарификация; 0 while none is stored
    // The prices as read: a save writes only a price changed since, so that
    // what another window stored meanwhile in the others stays.
    Money LoadedClient;
    Money LoadedWorker;
};

class ServiceStore {
public:
    explicit ServiceStore(AppContext& ctx) : m_ctx(ctx) {}

    QList<catalogue::Row> List();
    Service Load(int id);
    // Stores the service unless its name is empty or another active service
    // has it; an empty full name takes the name.
    Refusal Save(Service& s);
    // Makes the service inactive.
    Refusal Delete(int id);

    // Every active service with its prices for the vehicle type typeId or
    // the tariff tariffId (the other 0); 0 where no price is stored. Of
    // several price rows of a service the last stored counts.
    QList<ServicePrice> Prices(int typeId, int tariffId);
    // Stores the prices changed since they were read (LoadedClient,
    // LoadedWorker) into the service's price row, the last stored one when
    // there are several; a service without one gets a row when a price is
    // not 0. title names the type or tariff in the log. Exactly one of
    // typeId and tariffId is given.
    Refusal SavePrices(int typeId, int tariffId, const QString& title, const QList<ServicePrice>& prices);

private:
    AppContext& m_ctx;
};

}  // namespace kv
