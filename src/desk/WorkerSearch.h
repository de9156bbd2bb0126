// The search of a performer, vehicle and driver for an order: every active
// performer with an active vehicle and that vehicle's own driver whose
// chosen fields hold the keyword, narrowed by vehicle type and category.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class AppContext;

struct WorkerSearchFields {
    bool worker = false;     // "Исполнитель": short and full name
    bool transport = true;   // "Транспорт": make and number
    bool driver = true;      // "Водитель"
    bool phone = false;      // "Телефон": the performer's and the driver's
    bool inn = false;        // "ИНН"

    bool any() const { return worker || transport || driver || phone || inn; }
};

struct WorkerSearchRow {
    int workerId = 0;
    int vehicleTypeId = 0;
    QString worker;
    QString workerPhone;
    QString vehicle;   // "Марка [Номер]"
    QString driver;
    QString phone;     // the driver's
};

// The rows found; with no field ticked the performer's name is searched (and
// fields.worker set, as the window ticks it). A type or category of "(все)"
// or empty narrows nothing; an unknown one finds nothing.
QList<WorkerSearchRow> SearchWorkers(AppContext& ctx, const QString& keyword, WorkerSearchFields& fields,
                                     const QString& vehicleType, const QString& category);

// The lists of the window: the active vehicle types and the categories.
QStringList WorkerSearchVehicleTypes(AppContext& ctx);
QStringList WorkerSearchCategories(AppContext& ctx);

// The text as HTML with the first occurrence of the keyword (letter case
// aside) in red.
QString MarkSearchWord(const QString& text, const QString& keyword);

// The phones' hint: the performer's, then the driver's, each under its title.
QString PhonesHint(const QString& workerPhone, const QString& driverPhone);

}  // namespace kv
