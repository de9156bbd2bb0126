/*
 * Answers which vehicles a driver has or could get, and stores his main and further bindings. The
 * reading queries select ID, Марка and Номер and go through readVehicles, while FurtherOffer
 * filters VehicleStore's list in memory. The writing methods keep one order: the right, the
 * connection, a transaction, a fresh look at the driver, the write, then log, notice and commit.
 * Their early returns come before any write, and an empty Refusal means no objection, also where
 * nothing had to be done.
 */
#include "fleet/Bindings.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QSet>

namespace kv {

namespace {

using db::Query;

// Opens the query itself, so a caller only sets the text and binds the values. The text must
// select ID, Марка and Номер, since the columns are fetched by name.
QList<VehicleRow> readVehicles(Query& q)
{
    QList<VehicleRow> rows;
    for (q.open(); !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Марка")), q.str(QStringLiteral("Номер"))});
    return rows;
}

// The active driver's name; "" when he is not there.
QString activeDriver(db::Database& db, int driverId)
{
    // The placeholder row 1 and a deactivated driver give the same empty name as a missing row, so
    // callers need one test for all three.
    Query q(db, QStringLiteral("select Водитель from Водители where ID=:ID and Активно=:Да and ID<>1"));
    q.bind(QStringLiteral("ID"), driverId).bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    return q.isEmpty() ? QString() : q.str(QStringLiteral("Водитель"));
}

// The driver or vehicle of a binding deleted on another workstation while
// its window was open: refused, never closed as if bound.
Refusal driverGone()
{
    return catalogue::NotStored(QStringLiteral("Водитель <b>удален</b> другим пользователем."));
}

// The right for the methods that start from the driver; BindDriver starts from the vehicle and
// asks VehicleStore instead.
bool mayChangeDrivers(const AppContext& ctx)
{
    return ctx.rights().ACCESS_EDITOR_DRV_EDIT;
}

}  // namespace

// The subquery yields the stored Авто_ID and the outer conditions filter it, so nullopt covers
// both a driver with no main vehicle and one whose main vehicle is no longer active.
std::optional<VehicleRow> BindingStore::MainVehicle(int driverId)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID, Марка, Номер from Авто where ID=(select Авто_ID from Водители where ID=:ID)"));
    q.add(QStringLiteral("and Активно=:Да and ID<>1"));
    q.bind(QStringLiteral("ID"), driverId).bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true));
    const QList<VehicleRow> rows = readVehicles(q);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<VehicleRow> BindingStore::MainOffer(int driverId, int mainId)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID, Марка, Номер from Авто where Активно=:Да and ID<>1"));
    // The null test matters: a single null in a "not in" list makes the comparison unknown for the
    // other ids, and the offer would come back empty.
    q.add(QStringLiteral("and ID not in (select Auto_ID from Привязки where Driver_ID=:Водитель and Auto_ID is not null)"));
    q.add(QStringLiteral("and ID<>:Основной"));
    q.add(QStringLiteral("order by Марка, Номер"));
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true))
        .bind(QStringLiteral("Водитель"), driverId)
        .bind(QStringLiteral("Основной"), mainId);
    return readVehicles(q);
}

// Works on the state found inside the transaction, not on what the window showed: both the driver
// and the chosen vehicle must still be active. The vehicle's text is fetched only for the log.
Refusal BindingStore::SetMainVehicle(int driverId, int vehicleId)
{
    if (!mayChangeDrivers(m_ctx))
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    const QString driver = activeDriver(db, driverId);
    if (driver.isEmpty())
        return driverGone();
    QString vehicle;
    // Ids up to 1 stand for no vehicle: 0, 1 and -1 are all stored as -1, so the placeholder row
    // is never written here as a main vehicle.
    if (vehicleId > 1) {
        Query v(db, QStringLiteral("select Марка, Номер from Авто where ID=:ID and Активно=:Да"));
        v.bind(QStringLiteral("ID"), vehicleId).bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
        if (v.isEmpty())
            return {QStringLiteral("Ошибка сохранения"), QStringLiteral("Транспорт <b>не найден</b> в системе.")};
        vehicle = VehicleText(v.str(QStringLiteral("Марка")), v.str(QStringLiteral("Номер")));
    } else {
        vehicleId = -1;
    }
    Query(db, QStringLiteral("update Водители set Авто_ID=:Авто where ID=:ID"))
        .bind(QStringLiteral("Авто"), vehicleId)
        .bind(QStringLiteral("ID"), driverId)
        .exec();
    // The explicit QString gives both branches one type, even where adding strings yields a
    // builder type.
    m_ctx.SaveToLog(vehicleId > 1 ? QString(QStringLiteral("Привязка водителя ") + driver + QStringLiteral(" к транспорту ") + vehicle)
                                  : QString(QStringLiteral("Отмена привязки водителя ") + driver + QStringLiteral(" к транспорту")));
    m_ctx.notices().post({QStringLiteral("Водители"), driverId, Change::Kind::Changed});
    tr.commit();
    return {};
}

QList<VehicleRow> BindingStore::FurtherVehicles(int driverId)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID, Марка, Номер from Авто where Активно=:Да and ID<>1"));
    q.add(QStringLiteral("and ID in (select Auto_ID from Привязки where Driver_ID=:Водитель)"));
    q.add(QStringLiteral("order by Марка, Номер"));
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).bind(QStringLiteral("Водитель"), driverId);
    return readVehicles(q);
}

// Keeps the order of VehicleStore's list. With 5 and 7 bound, 3 as the main vehicle and 3, 5, 7, 9
// listed, only 9 is offered.
QList<VehicleRow> BindingStore::FurtherOffer(int driverId, int mainId)
{
    QSet<int> bound;
    for (const VehicleRow& v : FurtherVehicles(driverId))
        bound.insert(v.ID);
    QList<VehicleRow> rows;
    for (const VehicleRow& v : VehicleStore(m_ctx).List())
        if (!bound.contains(v.ID) && v.ID != mainId)
            rows << v;
    return rows;
}

// Turns the wanted list into the fewest changes: matching rows keep their ID, the rest are deleted
// or inserted. An empty list removes all of the driver's rows in Привязки.
Refusal BindingStore::SaveFurther(int driverId, const QList<int>& vehicles, const QString& curName)
{
    if (!mayChangeDrivers(m_ctx))
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    if (activeDriver(db, driverId).isEmpty())
        return driverGone();
    Query main(db, QStringLiteral("select Авто_ID from Водители where ID=:ID"));
    main.bind(QStringLiteral("ID"), driverId).open();
    // The main vehicle is read here rather than taken from the caller, as it may have changed
    // since the list was filled.
    const int mainId = main.integer(QStringLiteral("Авто_ID"));
    // What may be bound: the active vehicles other than the main one.
    QSet<int> allowed;
    for (const VehicleRow& v : VehicleStore(m_ctx).List())
        if (v.ID != mainId)
            allowed.insert(v.ID);
    // Drops ids that may not be bound and repeated ones: from 5, 5, 3, 8 with 3 as the main
    // vehicle, 5 and 8 remain.
    QList<int> toWrite;
    for (int id : vehicles)
        if (allowed.contains(id) && !toWrite.contains(id))
            toWrite << id;
    Query stored(db, QStringLiteral("select ID, Auto_ID from Привязки where Driver_ID=:Водитель order by ID"));
    stored.bind(QStringLiteral("Водитель"), driverId).open();
    for (; !stored.eof(); stored.next()) {
        const int vehicle = stored.integer(QStringLiteral("Auto_ID"));
        // A match is taken out of toWrite, so what is left after the loop is exactly what must be
        // inserted. A second row for the same vehicle finds no match and is deleted: stored rows
        // 5, 5, 9 against 5, 8 keep the first 5, lose the other two, and 8 is added.
        if (toWrite.removeOne(vehicle))
            continue;
        Query(db, QStringLiteral("delete from Привязки where ID=:ID")).bind(QStringLiteral("ID"), stored.integer(QStringLiteral("ID"))).exec();
    }
    for (int vehicle : toWrite) {
        Query(db, QStringLiteral("insert into Привязки (Auto_ID, Driver_ID) values (:Auto_ID, :Driver_ID)"))
            .bind(QStringLiteral("Auto_ID"), vehicle)
            .bind(QStringLiteral("Driver_ID"), driverId)
            .exec();
    }
    m_ctx.SaveToLog(QStringLiteral("Редактирование привязок транспорта к водителю ") + curName);
    m_ctx.notices().post({QStringLiteral("Привязки"), driverId, Change::Kind::Changed});
    tr.commit();
    return {};
}

Refusal BindingStore::BindDriver(int vehicleId, int driverId, bool vehicleCreatedHere)
{
    if (!VehicleStore(m_ctx).MayChangeLinks(vehicleCreatedHere))
        return catalogue::AccessDenied();
    // An unsaved vehicle or the placeholder has nothing to bind to, so the call ends without a
    // change.
    if (vehicleId <= 1)
        return {};
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    const QString driver = activeDriver(db, driverId);
    if (driver.isEmpty())
        return driverGone();
    Query v(db, QStringLiteral("select Номер from Авто where ID=:ID and Активно=:Да"));
    v.bind(QStringLiteral("ID"), vehicleId).bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    if (v.isEmpty())
        return catalogue::NotStored(QStringLiteral("Транспорт <b>удален</b> другим пользователем."));
    Query bound(db);
    // Looks at both kinds of binding, so a driver whose main vehicle this is gets no further row
    // for it either.
    bound.add(QStringLiteral("select ID from Водители where ID=:Водитель and Авто_ID=:Авто"));
    bound.add(QStringLiteral("union select Driver_ID as ID from Привязки where Driver_ID=:Водитель and Auto_ID=:Авто"));
    bound.bind(QStringLiteral("Водитель"), driverId).bind(QStringLiteral("Авто"), vehicleId).open();
    if (!bound.isEmpty())
        return {};
    Query(db, QStringLiteral("insert into Привязки (Auto_ID, Driver_ID) values (:Auto_ID, :Driver_ID)"))
        .bind(QStringLiteral("Auto_ID"), vehicleId)
        .bind(QStringLiteral("Driver_ID"), driverId)
        .exec();
    m_ctx.SaveToLog(QStringLiteral("Привязка водителя ") + driver + QStringLiteral(" к транспорту ") + v.str(QStringLiteral("Номер")));
    m_ctx.notices().post({QStringLiteral("Привязки"), driverId, Change::Kind::Created});
    tr.commit();
    return {};
}

}  // namespace kv
