/*
 * Reads trailer rows into card text, checks and stores what was typed, and moves the link between
 * a trailer and its vehicle. The link lives on the trailer row alone, so a vehicle's trailer is
 * found by searching Auto_ID, and giving a vehicle a new trailer means clearing Auto_ID on its
 * others. Save, Attach and Release do their checks of stored rows, their updates and their log
 * rows inside one transaction, and a refusal on the way returns without committing it. An empty
 * Refusal means that nothing was objected to.
 */
#include "fleet/Trailers.h"

#include "fleet/Vehicles.h"
#include "performers/Performers.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

using db::Query;

const QString kTrailers = QStringLiteral("Прицепы");

// The active vehicle's text; "" when it is not there.
QString activeVehicle(db::Database& db, int vehicleId)
{
    // Callers take the empty text as the sign that the vehicle cannot be attached to, which also
    // covers row 1 and inactive vehicles.
    Query q(db, QStringLiteral("select Марка, Номер from Авто where ID=:ID and Активно=:Да and ID<>1"));
    q.bind(QStringLiteral("ID"), vehicleId).bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    return q.isEmpty() ? QString() : VehicleText(q.str(QStringLiteral("Марка")), q.str(QStringLiteral("Номер")));
}

// Lets go of the vehicle's trailers other than keep.
void releaseOthers(db::Database& db, int vehicleId, int keep)
{
    // There is no filter on Активно, so an inactive trailer still holding the vehicle is let go
    // too. With trailers 4 and 9 on vehicle 7 and keep 9, only trailer 4 gets -1.
    Query(db, QStringLiteral("update Прицепы set Auto_ID=-1 where Auto_ID=:Авто and ID<>:ID"))
        .bind(QStringLiteral("Авто"), vehicleId)
        .bind(QStringLiteral("ID"), keep)
        .exec();
}

}  // namespace

std::optional<Trailer> TrailerStore::Load(int id)
{
    m_ctx.CheckConnection();
    // Inactive trailers load as well; just a missing id gives nullopt. Whether the trailer is
    // still active is checked in Save.
    Query q(m_ctx.db(), QStringLiteral("select * from Прицепы where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return std::nullopt;
    Trailer t;
    t.ID = id;
    t.Make = q.str(QStringLiteral("ПрицепМарка"));
    t.Number = q.str(QStringLiteral("ПрицепНомер"));
    t.District = q.str(QStringLiteral("Стоянка"));
    t.Length = MeasureText(q.value(QStringLiteral("Длина")));
    t.Width = MeasureText(q.value(QStringLiteral("Ширина")));
    t.Height = MeasureText(q.value(QStringLiteral("Высота")));
    t.Capacity = MeasureText(q.value(QStringLiteral("ГП")));
    t.Pallets = MeasureText(q.value(QStringLiteral("КЕ")));
    t.DOPOG = q.str(QStringLiteral("DOPOG"));
    t.DOPOGDate = ReadTickedDate(q, QStringLiteral("DOPOGDate"));
    t.SanInfo = q.str(QStringLiteral("SanInfo"));
    t.San = ReadTickedDate(q, QStringLiteral("San"));
    // A null column is read as -1, the value an unattached trailer stores, so users of the card
    // have one value to test.
    t.AutoID = q.isNull(QStringLiteral("Auto_ID")) ? -1 : q.integer(QStringLiteral("Auto_ID"));
    return t;
}

bool TrailerStore::Editable(int id) const
{
    const Rights& r = m_ctx.rights();
    // Id 0 is a card not stored yet and needs the right to create. A stored trailer needs the
    // right to edit, and row 1 is refused whatever the rights.
    return id == 0 ? r.ACCESS_EDITOR_TLR : id != 1 && r.ACCESS_EDITOR_TLR_EDIT;
}

Refusal TrailerStore::Save(Trailer& t, bool vehicleCreatedHere)
{
    m_ctx.CheckConnection();
    // Taken now because the insert fills in t.ID, while the log, the notice and the attachment
    // still have to know that the row was new.
    const bool isNew = t.ID == 0;
    if (!Editable(t.ID))
        return catalogue::AccessDenied();
    // For a stored trailer t.AutoID is ignored, so the right to change the vehicle is asked for
    // only when a new trailer comes with a real vehicle, id 2 or above.
    const bool attach = isNew && t.AutoID > 1;
    if (attach && !VehicleStore(m_ctx).MayChangeLinks(vehicleCreatedHere))
        return catalogue::AccessDenied();
    for (const TickedDate* d : {&t.San, &t.DOPOGDate})
        if (*d && !(*d)->isValid())
            return catalogue::RequiredFields();
    // Cleaned and cut before the tests, so that the emptiness check and the duplicate search see
    // the text that will be stored. The caller's t keeps the cleaned text even if a later check
    // refuses.
    t.Make = db::LeftText(CleanPerformerName(t.Make), trailer_limits::Make);
    t.Number = db::LeftText(CleanPerformerName(t.Number), trailer_limits::Number);
    if (t.Make.isEmpty() || t.Number.isEmpty())
        return catalogue::RequiredFields();
    QVariantMap numbers;
    // The last name in an entry is the column and becomes both the key in numbers and the
    // placeholder in the statement. The closing true makes the pallets a whole count.
    const Refusal badNumber = ReadMeasures({{QStringLiteral("Длина, м"), t.Length, QStringLiteral("Длина")},
                                            {QStringLiteral("Ширина, м"), t.Width, QStringLiteral("Ширина")},
                                            {QStringLiteral("Высота, м"), t.Height, QStringLiteral("Высота")},
                                            {QStringLiteral("Грузоподъемность, т"), t.Capacity, QStringLiteral("ГП")},
                                            {QStringLiteral("Количество палет"), t.Pallets, QStringLiteral("КЕ"), true}},
                                           &numbers);
    if (badNumber)
        return badNumber;

    db::Database& db = m_ctx.db();
    // Opened before the checks below, so that they and the write belong to the same transaction.
    db::Transaction tr(db);
    // A card whose trailer another workstation deleted meanwhile stays open
    // with what was typed.
    if (!isNew)
        if (const Refusal gone = catalogue::GoneOrInactive(db, kTrailers, t.ID, QStringLiteral("Прицеп <b>удален</b> другим пользователем.")))
            return gone;
    // The trailer's own row is excluded, or saving a card with its number unchanged would count as
    // a duplicate.
    Query same(db, QStringLiteral("select ID from Прицепы where ПрицепНомер=:Номер and Активно=:Да and ID<>:ID"));
    same.bind(QStringLiteral("Номер"), t.Number).bind(QStringLiteral("Да"), db.dialect().GetBool(true));
    same.bind(QStringLiteral("ID"), t.ID).open();
    if (!same.isEmpty())
        return catalogue::Duplicate(isNew, trailer_texts::Exists);
    QString vehicle;
    // The vehicle may have been made inactive since the card was opened. The trailer is then
    // stored unattached instead of being refused, and t.AutoID tells the caller so.
    if (attach) {
        vehicle = activeVehicle(db, t.AutoID);
        if (vehicle.isEmpty())
            t.AutoID = -1;
    }
    // One list builds both statements, with each column name doubling as its placeholder: ГП
    // becomes "ГП=:ГП" in the update. A name added here also needs a value bound below.
    static const QStringList columns = {
        QStringLiteral("ПрицепМарка"), QStringLiteral("ПрицепНомер"), QStringLiteral("Стоянка"), QStringLiteral("Длина"),
        QStringLiteral("Ширина"),      QStringLiteral("Высота"),      QStringLiteral("ГП"),      QStringLiteral("КЕ"),
        QStringLiteral("San"),         QStringLiteral("SanInfo"),     QStringLiteral("DOPOG"),   QStringLiteral("DOPOGDate"),
    };
    Query q(db);
    if (isNew) {
        q.add(QStringLiteral("insert into Прицепы (Auto_ID, %1)").arg(columns.join(QStringLiteral(", "))));
        q.add(QStringLiteral("values (:Auto_ID, :%1)").arg(columns.join(QStringLiteral(", :"))));
        // 0 and 1 name no real vehicle, so they are stored as -1 like any other trailer without
        // one.
        if (t.AutoID <= 1)
            t.AutoID = -1;
        q.bind(QStringLiteral("Auto_ID"), t.AutoID);
    } else {
        // The attachment is changed by the binding commands only.
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral("=:") + c;
        q.add(QStringLiteral("update Прицепы set %1").arg(sets.join(QStringLiteral(", "))));
        q.add(QStringLiteral("where ID=:ID"));
        q.bind(QStringLiteral("ID"), t.ID);
    }
    // Fills the five placeholders that the chain below leaves out: the three sizes, ГП and КЕ.
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
        q.bind(it.key(), it.value());
    // District, SanInfo and DOPOG are cut in the bound copy alone, so t keeps them as typed.
    q.bind(QStringLiteral("ПрицепМарка"), t.Make)
        .bind(QStringLiteral("ПрицепНомер"), t.Number)
        .bind(QStringLiteral("Стоянка"), db::LeftText(t.District, trailer_limits::District))
        .bind(QStringLiteral("San"), TickedDateValue(t.San))
        .bind(QStringLiteral("SanInfo"), db::LeftText(t.SanInfo, trailer_limits::SanInfo))
        .bind(QStringLiteral("DOPOG"), db::LeftText(t.DOPOG, trailer_limits::DOPOG))
        .bind(QStringLiteral("DOPOGDate"), TickedDateValue(t.DOPOGDate));
    q.exec();
    if (isNew)
        t.ID = int(q.lastInsertId());
    // The inserted row already carries the vehicle in Auto_ID, so its new id has to be passed as
    // keep, or the trailer would be let go together with the others.
    if (isNew && t.AutoID > 1)
        releaseOthers(db, t.AutoID, t.ID);
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание прицепа ") : QStringLiteral("Редактирование прицепа ")) + t.Make + u' '
                    + t.Number);
    // The attachment gets a log row of its own. The vehicle's text is filled here, because an
    // empty one has already turned t.AutoID into -1.
    if (isNew && t.AutoID > 1)
        m_ctx.SaveToLog(QStringLiteral("Привязка прицепа ") + t.text() + QStringLiteral(" к транспорту ") + vehicle);
    m_ctx.notices().post({kTrailers, t.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    // Reached only after the commit, so the make of a refused card does not enter the suggestions.
    VehicleStore(m_ctx).RememberMake(t.Make, true);
    return {};
}

QList<TrailerRow> TrailerStore::List()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID, ПрицепМарка, ПрицепНомер from Прицепы where Активно=:Да and ID<>1"));
    q.add(QStringLiteral("order by ПрицепМарка, ПрицепНомер"));
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).open();
    QList<TrailerRow> rows;
    for (; !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("ПрицепМарка")), q.str(QStringLiteral("ПрицепНомер"))});
    return rows;
}

Refusal TrailerStore::Delete(int id)
{
    if (!m_ctx.rights().ACCESS_EDITOR_TLR_DEL)
        return catalogue::AccessDenied();
    // The column names are passed along because trailers keep make and number under names
    // different from those of vehicles.
    DeactivateVehicleRow(m_ctx, kTrailers, QStringLiteral("ПрицепМарка"), QStringLiteral("ПрицепНомер"), id, QStringLiteral("Удаление прицепа "));
    return {};
}

std::optional<AttachedTrailer> TrailerStore::Attached(int vehicleId)
{
    // Besides saving a query this guards the meaning of -1: unattached trailers store it in
    // Auto_ID, so searching for it would return one of them as attached.
    if (vehicleId <= 1)
        return std::nullopt;
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID, ПрицепМарка, ПрицепНомер from Прицепы where Auto_ID=:Авто and Активно=:Да and ID<>1"));
    // Should several active trailers hold the vehicle, the one with the lowest id is shown.
    q.add(QStringLiteral("order by ID"));
    q.bind(QStringLiteral("Авто"), vehicleId).bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).open();
    if (q.isEmpty())
        return std::nullopt;
    return AttachedTrailer{q.integer(QStringLiteral("ID")),
                           QStringLiteral("/ ") + VehicleText(q.str(QStringLiteral("ПрицепМарка")), q.str(QStringLiteral("ПрицепНомер")))};
}

std::optional<QString> TrailerStore::CurrentVehicle(int trailerId)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    // An unattached trailer, a missing one and one whose vehicle is inactive all give nullopt, so
    // the caller cannot tell these cases apart.
    q.add(QStringLiteral("select Марка, Номер from Авто where ID=(select Auto_ID from Прицепы where ID=:ID)"));
    q.add(QStringLiteral("and Активно=:Да and ID<>1"));
    q.bind(QStringLiteral("ID"), trailerId).bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).open();
    if (q.isEmpty())
        return std::nullopt;
    return VehicleText(q.str(QStringLiteral("Марка")), q.str(QStringLiteral("Номер")));
}

Refusal TrailerStore::Attach(int trailerId, int vehicleId, bool fromVehicleCard, bool vehicleCreatedHere)
{
    const bool allowed = fromVehicleCard ? VehicleStore(m_ctx).MayChangeLinks(vehicleCreatedHere) : m_ctx.rights().ACCESS_EDITOR_TLR_EDIT;
    if (!allowed)
        return catalogue::AccessDenied();
    if (trailerId <= 1)
        return {};
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // Serves twice: it shows that the trailer is still active, and it gives the text for the log
    // from the stored row.
    Query trailer(db, QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where ID=:ID and Активно=:Да"));
    trailer.bind(QStringLiteral("ID"), trailerId).bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    if (trailer.isEmpty())
        return catalogue::NotStored(QStringLiteral("Прицеп <b>удален</b> другим пользователем."));
    const QString text = VehicleText(trailer.str(QStringLiteral("ПрицепМарка")), trailer.str(QStringLiteral("ПрицепНомер")));
    QString vehicle;
    // A vehicle that is gone is refused here, while Save stores a new trailer without it: in this
    // method the attachment is the whole request. Ids of 1 and below mean letting go.
    if (vehicleId > 1) {
        vehicle = activeVehicle(db, vehicleId);
        if (vehicle.isEmpty())
            return {QStringLiteral("Ошибка сохранения"), QStringLiteral("Транспорт <b>не найден</b> в системе.")};
        releaseOthers(db, vehicleId, trailerId);
    } else {
        vehicleId = -1;
    }
    // Auto_ID holds one vehicle, so this write also takes the trailer off its former one. Moving
    // trailer 9 from vehicle 3 to 7 first lets go of the other trailers of 7, then sets 9 to 7,
    // and 3 has lost it without an update of its own.
    Query(db, QStringLiteral("update Прицепы set Auto_ID=:Авто where ID=:ID"))
        .bind(QStringLiteral("Авто"), vehicleId)
        .bind(QStringLiteral("ID"), trailerId)
        .exec();
    m_ctx.SaveToLog(vehicleId > 1 ? QString(QStringLiteral("Привязка прицепа ") + text + QStringLiteral(" к транспорту ") + vehicle)
                                  : QString(QStringLiteral("Отмена привязки прицепа ") + text));
    m_ctx.notices().post({kTrailers, trailerId, Change::Kind::Changed});
    tr.commit();
    return {};
}

Refusal TrailerStore::Release(int vehicleId, bool vehicleCreatedHere)
{
    if (!VehicleStore(m_ctx).MayChangeLinks(vehicleCreatedHere))
        return catalogue::AccessDenied();
    // Such an id has no trailers to let go, and -1 would match the unattached ones in the update
    // below.
    if (vehicleId <= 1)
        return {};
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // Inactive vehicles are found too, so their trailers can still be let go.
    Query vehicle(db, QStringLiteral("select Марка, Номер from Авто where ID=:ID"));
    vehicle.bind(QStringLiteral("ID"), vehicleId).open();
    if (vehicle.isEmpty())
        return {};
    // The count of changed rows decides whether there is anything to log and announce.
    const int released = Query(db, QStringLiteral("update Прицепы set Auto_ID=-1 where Auto_ID=:Авто"))
                             .bind(QStringLiteral("Авто"), vehicleId)
                             .exec();
    if (released > 0) {
        m_ctx.SaveToLog(QStringLiteral("Отмена привязки прицепа к транспорту ")
                        + VehicleText(vehicle.str(QStringLiteral("Марка")), vehicle.str(QStringLiteral("Номер"))));
        // The update does not tell which trailers it changed, so the notice carries id 0 and
        // Reloaded instead of naming one trailer.
        m_ctx.notices().post({kTrailers, 0, Change::Kind::Reloaded});
    }
    tr.commit();
    return {};
}

}  // namespace kv
