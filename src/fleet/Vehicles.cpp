/*
 * Turns vehicle rows into card text and back, lists and deactivates vehicles, changes their
 * performer and supplies make suggestions. A save first checks what needs no transaction (rights,
 * dates, required texts, numbers, the type), then opens one for the checks against rows that other
 * users may have changed, the write and the log row. Save sets the performer when it inserts a
 * vehicle; after that LinkPerformer changes it. Makes take a separate path: a list in the
 * context's caches is filled from the stored rows on first need, and a successful save adds its
 * own make.
 */
#include "fleet/Vehicles.h"

#include "performers/Performers.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

using db::Query;

const QString kVehicles = QStringLiteral("Авто");

}  // namespace

// ---- Reading -------------------------------------------------------------------------

QStringList VehicleStore::Types()
{
    m_ctx.CheckConnection();
    // Save looks a type up by the same name and the same activity test, so a name offered here is
    // accepted unless the type is made inactive in between.
    Query q(m_ctx.db(), QStringLiteral("select Наименование from ТС where Активно=:Да order by Наименование"));
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).open();
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.str(QStringLiteral("Наименование"));
    return names;
}

std::optional<Vehicle> VehicleStore::Load(int id)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    // With an inner join a vehicle whose type row is missing would be reported as not found. The
    // type is loaded by name because the card works with names; Save turns the name back into an
    // id.
    q.add(QStringLiteral("select Авто.*, ТС.Наименование as ТипТС from Авто left join ТС on ТС.ID=Авто.ТипТС_ID"));
    q.add(QStringLiteral("where Авто.ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return std::nullopt;
    Vehicle v;
    v.ID = id;
    // A null link is read as -1, the value Save and LinkPerformer store for no performer.
    v.WorkerID = q.isNull(QStringLiteral("Исполнитель_ID")) ? -1 : q.integer(QStringLiteral("Исполнитель_ID"));
    v.Make = q.str(QStringLiteral("Марка"));
    v.Number = q.str(QStringLiteral("Номер"));
    v.Type = q.str(QStringLiteral("ТипТС"));
    v.Ownership = q.integer(QStringLiteral("Ownership"));
    v.STS = q.str(QStringLiteral("STS"));
    v.MadeYear = q.str(QStringLiteral("MadeYear"));
    v.District = q.str(QStringLiteral("Стоянка"));
    v.Length = MeasureText(q.value(QStringLiteral("Длина")));
    v.Width = MeasureText(q.value(QStringLiteral("Ширина")));
    v.Height = MeasureText(q.value(QStringLiteral("Высота")));
    v.Capacity = MeasureText(q.value(QStringLiteral("ГП")));
    v.Pallets = MeasureText(q.value(QStringLiteral("КЕ")));
    v.DiagCard = q.str(QStringLiteral("DiagCard"));
    v.DiagDate = ReadTickedDate(q, QStringLiteral("DiagDate"));
    v.DOPOG = q.str(QStringLiteral("DOPOG"));
    v.DOPOGDate = ReadTickedDate(q, QStringLiteral("DOPOGDate"));
    v.Description = q.str(QStringLiteral("Описание"));
    v.San = ReadTickedDate(q, QStringLiteral("San"));
    v.Tach = q.boolean(QStringLiteral("Tach"));
    v.Navi = q.boolean(QStringLiteral("Navi"));
    return v;
}

bool VehicleStore::Editable(int id, bool createdHere) const
{
    const Rights& r = m_ctx.rights();
    // With createdHere the right to create is the one asked for even though the vehicle already
    // has an id, so a user who may create but not edit can save the same card again.
    if (id == 0 || createdHere)
        return r.ACCESS_EDITOR_TRP;
    return id != 1 && r.ACCESS_EDITOR_TRP_EDIT;
}

bool VehicleStore::MayChangeLinks(bool createdHere) const
{
    const Rights& r = m_ctx.rights();
    // The right to edit is enough by itself; the right to create counts just for a vehicle created
    // by the asking card. TrailerStore asks this too before it changes which trailer a vehicle
    // pulls.
    return r.ACCESS_EDITOR_TRP_EDIT || (createdHere && r.ACCESS_EDITOR_TRP);
}

// ---- Saving ----------------------------------------------------------------------------

Refusal VehicleStore::Save(Vehicle& v, bool createdHere)
{
    m_ctx.CheckConnection();
    // Kept in a variable because the insert fills in v.ID, and the log and the notice come after
    // it.
    const bool isNew = v.ID == 0;
    if (!Editable(v.ID, createdHere))
        return catalogue::AccessDenied();
    // A validity box ticked without its date.
    for (const TickedDate* d : {&v.San, &v.DiagDate, &v.DOPOGDate})
        if (*d && !(*d)->isValid())
            return catalogue::RequiredFields();
    // Written back to v before the tests, so a name that cleaning leaves empty counts as missing,
    // and the duplicate search compares the number in the form it is stored in.
    v.Make = db::LeftText(CleanPerformerName(v.Make), vehicle_limits::Make);
    v.Number = db::LeftText(CleanPerformerName(v.Number), vehicle_limits::Number);
    if (v.Make.isEmpty() || v.Number.isEmpty() || v.Type.trimmed().isEmpty())
        return catalogue::RequiredFields();
    QVariantMap numbers;
    // A refusal names the first field that holds no number. The true marks КЕ as a count: "2,5"
    // passes as a length but is refused as a number of pallets.
    const Refusal badNumber = ReadMeasures({{QStringLiteral("Длина, м"), v.Length, QStringLiteral("Длина")},
                                            {QStringLiteral("Ширина, м"), v.Width, QStringLiteral("Ширина")},
                                            {QStringLiteral("Высота, м"), v.Height, QStringLiteral("Высота")},
                                            {QStringLiteral("Грузоподъемность, т"), v.Capacity, QStringLiteral("ГП")},
                                            {QStringLiteral("Количество палет"), v.Pallets, QStringLiteral("КЕ"), true}},
                                           &numbers);
    if (badNumber)
        return badNumber;
    db::Database& db = m_ctx.db();
    const db::Dialect& d = db.dialect();
    // The table stores the type's id while the card gives its name. If two active types share the
    // name, the lower id is taken; a name that matches none is refused like an empty field.
    Query type(db, QStringLiteral("select ID from ТС where Наименование=:Н and Активно=:Да order by ID"));
    type.bind(QStringLiteral("Н"), v.Type.trimmed()).bind(QStringLiteral("Да"), d.GetBool(true)).open();
    if (type.isEmpty())
        return catalogue::RequiredFields();
    const int typeId = type.integer(QStringLiteral("ID"));
    // 0 and other negative values are brought to -1, so that having no performer is stored in one
    // way.
    if (v.WorkerID <= 0)
        v.WorkerID = -1;
    // The upper bound is the size of the list and not size - 1, because kinds are stored as
    // position + 1 and 0 means none. If the list held three kinds, 5 would become 3 and -2 would
    // become 0.
    v.Ownership = qBound(0, v.Ownership, int(OwnershipNames().size()));

    // The checks that follow read rows another workstation can change, so they share the
    // transaction with the write. Returning from one of them leaves it uncommitted.
    db::Transaction tr(db);
    // A card whose vehicle another workstation deleted meanwhile stays open
    // with what was typed.
    if (!isNew)
        if (const Refusal gone = catalogue::GoneOrInactive(db, kVehicles, v.ID, vehicle_texts::Gone))
            return gone;
    // Nor is a vehicle added for a performer deleted meanwhile: its vehicles
    // went with it, and this one would stay active for nobody.
    if (isNew && v.WorkerID > 1)
        if (const Refusal gone = catalogue::GoneOrInactive(db, QStringLiteral("Исполнители"), v.WorkerID, performer_texts::Gone))
            return gone;
    // Inactive vehicles do not hold their number, and the vehicle's own row is excluded so that an
    // unchanged number passes. A new card searches with ID 0.
    Query same(db, QStringLiteral("select ID from Авто where Номер=:Номер and Активно=:Да and ID<>:ID"));
    same.bind(QStringLiteral("Номер"), v.Number).bind(QStringLiteral("Да"), d.GetBool(true)).bind(QStringLiteral("ID"), v.ID);
    same.open();
    if (!same.isEmpty())
        return catalogue::Duplicate(isNew, vehicle_texts::Exists);
    // Both statements are built from this list, and the names serve as placeholders as well: Tach
    // gives "Tach=:Tach" in the update and ":Tach" in the insert. Every name needs its value bound
    // below, through numbers or in the chain.
    static const QStringList columns = {
        QStringLiteral("Марка"),  QStringLiteral("Номер"),   QStringLiteral("ТипТС_ID"), QStringLiteral("Описание"),
        QStringLiteral("Стоянка"), QStringLiteral("Длина"),  QStringLiteral("Ширина"),   QStringLiteral("Высота"),
        QStringLiteral("ГП"),     QStringLiteral("КЕ"),      QStringLiteral("San"),      QStringLiteral("MadeYear"),
        QStringLiteral("DiagCard"), QStringLiteral("DiagDate"), QStringLiteral("Tach"),  QStringLiteral("Navi"),
        QStringLiteral("Ownership"), QStringLiteral("STS"),  QStringLiteral("DOPOG"),    QStringLiteral("DOPOGDate"),
    };
    Query q(db);
    if (isNew) {
        q.add(QStringLiteral("insert into Авто (Исполнитель_ID, %1)").arg(columns.join(QStringLiteral(", "))));
        q.add(QStringLiteral("values (:Исполнитель_ID, :%1)").arg(columns.join(QStringLiteral(", :"))));
        q.bind(QStringLiteral("Исполнитель_ID"), v.WorkerID);
    } else {
        // The performer is changed by the link of the vehicle list only.
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral("=:") + c;
        q.add(QStringLiteral("update Авто set %1").arg(sets.join(QStringLiteral(", "))));
        q.add(QStringLiteral("where ID=:ID"));
        q.bind(QStringLiteral("ID"), v.ID);
    }
    // Binds the sizes, ГП and КЕ under their column names. A field left empty arrives as null, so
    // clearing it on the card clears the stored value.
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
        q.bind(it.key(), it.value());
    // Long texts are cut in the bound copies, and v keeps them as typed. Tach and Navi go through
    // GetBool like the activity filters, since the dialect decides how a truth value is bound.
    q.bind(QStringLiteral("Марка"), v.Make)
        .bind(QStringLiteral("Номер"), v.Number)
        .bind(QStringLiteral("ТипТС_ID"), typeId)
        .bind(QStringLiteral("Описание"), db::LeftText(v.Description, vehicle_limits::Description))
        .bind(QStringLiteral("Стоянка"), db::LeftText(v.District, vehicle_limits::District))
        .bind(QStringLiteral("San"), TickedDateValue(v.San))
        .bind(QStringLiteral("MadeYear"), db::LeftText(v.MadeYear.trimmed(), vehicle_limits::MadeYear))
        .bind(QStringLiteral("DiagCard"), db::LeftText(v.DiagCard, vehicle_limits::DiagCard))
        .bind(QStringLiteral("DiagDate"), TickedDateValue(v.DiagDate))
        .bind(QStringLiteral("Tach"), d.GetBool(v.Tach))
        .bind(QStringLiteral("Navi"), d.GetBool(v.Navi))
        .bind(QStringLiteral("Ownership"), v.Ownership)
        .bind(QStringLiteral("STS"), db::LeftText(v.STS, vehicle_limits::STS))
        .bind(QStringLiteral("DOPOG"), db::LeftText(v.DOPOG, vehicle_limits::DOPOG))
        .bind(QStringLiteral("DOPOGDate"), TickedDateValue(v.DOPOGDate));
    q.exec();
    // From here on v names a stored row, so the next save of the same object becomes an update.
    if (isNew)
        v.ID = int(q.lastInsertId());
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание транспорта ") : QStringLiteral("Редактирование транспорта ")) + v.Make
                    + u' ' + v.Number);
    m_ctx.notices().post({kVehicles, v.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    // Comes after the commit, so a make is remembered once its vehicle is stored.
    RememberMake(v.Make, false);
    return {};
}

// ---- The list -----------------------------------------------------------------------------

QList<VehicleRow> VehicleStore::List()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select ID, Марка, Номер from Авто where Активно=:Да and ID<>1 order by Марка, Номер"));
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).open();
    QList<VehicleRow> rows;
    for (; !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Марка")), q.str(QStringLiteral("Номер"))});
    return rows;
}

Refusal VehicleStore::Delete(int id)
{
    if (!m_ctx.rights().ACCESS_EDITOR_TRP_DEL)
        return catalogue::AccessDenied();
    // DeactivateVehicleRow runs its own transaction and returns nothing, so the answer is the same
    // whether or not there was a row to mark.
    DeactivateVehicleRow(m_ctx, kVehicles, QStringLiteral("Марка"), QStringLiteral("Номер"), id, QStringLiteral("Удаление транспорта "));
    return {};
}

// ---- The performer link ---------------------------------------------------------------------

std::optional<PerformerItem> VehicleStore::CurrentPerformer(int vehicleId)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    // A vehicle without a performer, one whose performer is inactive and one linked to row 1 all
    // give nullopt.
    q.add(QStringLiteral("select ID, Исполнитель from Исполнители where ID=(select Исполнитель_ID from Авто where ID=:ID)"));
    q.add(QStringLiteral("and Активно=:Да and ID<>1"));
    q.bind(QStringLiteral("ID"), vehicleId).bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).open();
    if (q.isEmpty())
        return std::nullopt;
    return PerformerItem{q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Исполнитель"))};
}

QList<PerformerItem> VehicleStore::Performers(int exceptId)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    // One performer can be left out by id; a value that matches no row, such as -1, leaves the
    // list whole.
    q.add(QStringLiteral("select ID, Исполнитель from Исполнители where Активно=:Да and ID<>1 and ID<>:Кроме"));
    q.add(QStringLiteral("order by Исполнитель"));
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).bind(QStringLiteral("Кроме"), exceptId).open();
    QList<PerformerItem> rows;
    for (; !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Исполнитель"))});
    return rows;
}

Refusal VehicleStore::LinkPerformer(int vehicleId, int performerId)
{
    // The right to create is not enough here, even for a vehicle created a moment ago, in contrast
    // to MayChangeLinks.
    if (!m_ctx.rights().ACCESS_EDITOR_TRP_EDIT)
        return catalogue::AccessDenied();
    if (vehicleId <= 1)
        return {};
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const QVariant yes = db.dialect().GetBool(true);
    db::Transaction tr(db);
    // Read inside the transaction to make sure that the vehicle is still active and to take the
    // log text from the stored row.
    Query vehicle(db, QStringLiteral("select Марка, Номер from Авто where ID=:ID and Активно=:Да"));
    vehicle.bind(QStringLiteral("ID"), vehicleId).bind(QStringLiteral("Да"), yes).open();
    if (vehicle.isEmpty())
        return catalogue::NotStored(QStringLiteral("Транспорт <b>удален</b> другим пользователем."));
    const QString text = VehicleText(vehicle.str(QStringLiteral("Марка")), vehicle.str(QStringLiteral("Номер")));
    QString performer;
    // 0 and below ask for the link to be removed. Id 1 goes into the branch but is excluded by its
    // query, so it is refused as not found and does not unlink.
    if (performerId > 0) {
        Query p(db, QStringLiteral("select Исполнитель from Исполнители where ID=:ID and Активно=:Да and ID<>1"));
        p.bind(QStringLiteral("ID"), performerId).bind(QStringLiteral("Да"), yes).open();
        if (p.isEmpty())
            return {QStringLiteral("Ошибка сохранения"), QStringLiteral("Исполнитель <b>не найден</b> в системе.")};
        performer = p.str(QStringLiteral("Исполнитель"));
    } else {
        performerId = -1;
    }
    // The column holds a single performer, so linking to a new one replaces the former link
    // without a separate step.
    Query(db, QStringLiteral("update Авто set Исполнитель_ID=:И where ID=:ID"))
        .bind(QStringLiteral("И"), performerId)
        .bind(QStringLiteral("ID"), vehicleId)
        .exec();
    m_ctx.SaveToLog(performerId > 0
                        ? QString(QStringLiteral("Привязка транспорта ") + text + QStringLiteral(" к исполнителю ") + performer)
                        : QString(QStringLiteral("Отмена привязки транспорта ") + text + QStringLiteral(" к исполнителю")));
    m_ctx.notices().post({kVehicles, vehicleId, Change::Kind::Changed});
    tr.commit();
    return {};
}

// ---- Makes ----------------------------------------------------------------------------------

AutoCompleteLists::List VehicleStore::makesList(bool trailers)
{
    // The makes of the stored vehicles or trailers join the list the first
    // time this store needs it (the orders journal fills it with the makes
    // of the orders it shows, and stored makes may be missing there).
    const auto list = trailers ? AutoCompleteLists::TrailerMake : AutoCompleteLists::CarMake;
    // A reference, so that setting it marks the list as loaded in the store itself. Vehicles use
    // slot 0 and trailers slot 1, and each is filled when it is first needed.
    bool& loaded = m_makesLoaded[trailers ? 1 : 0];
    if (!loaded) {
        loaded = true;
        m_ctx.CheckConnection();
        // The alias gives both queries a column named Марка, so one loop can read either. Neither
        // filters by Активно, so makes of inactive rows are suggested as well.
        Query q(m_ctx.db(), trailers ? QStringLiteral("select distinct ПрицепМарка as Марка from Прицепы")
                                     : QStringLiteral("select distinct Марка from Авто"));
        AutoCompleteLists& items = m_ctx.caches().ItemsBase;
        for (q.open(); !q.eof(); q.next()) {
            const QString make = q.str(QStringLiteral("Марка")).trimmed();
            if (!make.isEmpty())
                items.AddItemToBase(make, list);
        }
    }
    return list;
}

QStringList VehicleStore::MakeSuggestions(const QString& text, bool trailers)
{
    // Returning before makesList means that short text, or SameMode 0, does not cause the makes to
    // be loaded.
    if (text.size() < 2 || m_ctx.options().system.SameMode == 0)
        return {};
    // Has to come before GetBaseItems: on first need it fills the list that the lookup then
    // searches.
    const auto list = makesList(trailers);
    QStringList found;
    // The items come back as one text separated by line breaks. They are filtered again with
    // regard to case, and repeats are dropped in order of appearance: for "Ma" an item "Mazda" is
    // kept and "MAN" is not.
    const QStringList items = m_ctx.caches().ItemsBase.GetBaseItems(text, list).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& item : items)
        if (item.contains(text, Qt::CaseSensitive) && !found.contains(item))
            found << item;
    return found;
}

void VehicleStore::RememberMake(const QString& make, bool trailers)
{
    if (m_ctx.options().system.SameMode == 0 || make.trimmed().isEmpty())
        return;
    // The stored makes are loaded first if they were not yet, then this one is added, trimmed in
    // the same way as they are.
    const auto list = makesList(trailers);
    m_ctx.caches().ItemsBase.AddItemToBase(make.trimmed(), list);
}

}  // namespace kv
