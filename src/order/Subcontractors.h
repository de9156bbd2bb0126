// The subcontractors of an order (Привлечены): a further performer engaged
// on part of the work, with its vehicle and driver, the stretch it carries,
// what the company owes it and how, and the shipper's and consignee's
// details of its two points (Маршруты rows with its Суб_ID). A
// subcontractor and its points are written in one transaction; a performer,
// vehicle or driver named but not found is refused, never stored as "none".
#pragma once

#include "order/OrderRecord.h"
#include "order/RoutePoints.h"
#include "platform/db/Money.h"
#include "shell/Catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class AppContext;

struct Subcontractor {
    int id = 0;              // Привлечены.ID; 0 until stored
    int orderId = 0;
    QString performer;       // Исполнитель
    QString vehicle;         // "Марка [Номер]"; "" none
    QString driver;          // Водитель; "" none
    QString load;            // Маршрут
    QString unload;          // Цель
    Money amount;            // ИспСум, in the base currency
    int payTypeIndex = 0;    // position in the list of payment types
    DatedFlag due;           // ИспСрок
    DatedFlag paid;          // ИспОпл
    DatedFlag docs;          // ИспДокПол
    // The due and paid marks as read: a mark the card leaves as it was is
    // not written back, so one set meanwhile (an invoice issued with its
    // payment for this row) stays.
    DatedFlag dueRead, paidRead;
    QString notes;
    int currencyId = 1;      // 1 the base currency
    double foreignAmount = 0;
    RoutePointDetails points[2];  // load point, unload point
};

// A subcontractor as the order window lists it.
struct SubcontractorLine {
    int id = 0;
    QString performer;
    QString route;           // "Загрузка — Разгрузка"
    Money amount;
};

class SubcontractorStore {
public:
    explicit SubcontractorStore(AppContext& ctx) : m_ctx(ctx) {}

    QList<SubcontractorLine> OfOrder(int orderId);
    std::optional<Subcontractor> Load(int id);
    // Stores the subcontractor and its points in one transaction; a new one
    // takes the key of its insert. Refusals: no performer, a performer,
    // vehicle or driver that is not (or no longer) active.
    Refusal Save(Subcontractor& s);

    // The lists of the window.
    QStringList Performers();
    QStringList Vehicles(const QString& performer);
    QStringList Drivers(const QString& vehicle);
    QString PerformerNote(const QString& performer);
    QString DriverPhone(const QString& driver);

private:
    int vehicleId(const QString& entry);
    AppContext& m_ctx;
};

// "Марка [Номер]" split into make and number.
QPair<QString, QString> SplitVehicleEntry(const QString& entry);

}  // namespace kv
