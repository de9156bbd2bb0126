/*
 * Stores vehicle types and their tariffs, which share a set of eight rates. The rates are handled
 * by position: one list of column names and one of field pointers run in parallel, and reading,
 * binding, merging and the SQL text are all built from them. The public Save and SaveTariff
 * overloads lead to one private method each, which checks that the row is still there, merges in
 * what others stored if the card's loaded state is given, checks the name and then writes.
 * Duplicate combines Load, Save and direct tariff inserts in one transaction. A tariff belonging
 * to an order is kept inactive and so stays out of the lists.
 */
#include "clients/VehicleTypes.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

using db::Query;

const QString kTypes = QStringLiteral("ТС");
const QString kTariffs = QStringLiteral("Тарифы");

const QString kTypeExists = QStringLiteral("Данный тип транспорта <b>уже существует</b> в системе.");
const QString kTariffExists = QStringLiteral("Тариф с данным наименованием <b>уже существует</b> у типа транспорта.");
const QString kTypeGone = QStringLiteral("Тип транспорта <b>удален</b> другим пользователем.");
const QString kTariffGone = QStringLiteral("Тариф <b>удален</b> другим пользователем.");

// The rate columns in the order of HourlyRates.
const QStringList& rateColumns()
{
    // Entry i here belongs to entry i of rateFields. A rate added, removed or moved must be
    // changed in both at the same place, or sums land in the wrong columns. The names serve as
    // parameter names as well.
    static const QStringList c = {
        QStringLiteral("Аренда"),           QStringLiteral("Пробег"),
        QStringLiteral("Тонна"),            QStringLiteral("Куб"),
        QStringLiteral("СтавкаИсполнителя"), QStringLiteral("ПробегИсполнителя"),
        QStringLiteral("ТоннаИсполнителя"),  QStringLiteral("КубИсполнителя"),
    };
    return c;
}

QList<Money*> rateFields(HourlyRates& r)
{
    // The pointers lead into r itself, so writing through them changes it, and they must not
    // outlive it.
    return {&r.hour, &r.km, &r.unit1, &r.unit2, &r.workerHour, &r.workerKm, &r.workerUnit1, &r.workerUnit2};
}

HourlyRates readRates(const Query& q)
{
    HourlyRates r;
    const QList<Money*> fields = rateFields(r);
    // The columns are looked up by name in the current row, so the query must have selected all
    // eight, as the "select *" callers do.
    for (int i = 0; i < fields.size(); ++i)
        *fields[i] = q.money(rateColumns()[i]);
    return r;
}

// r is taken by value because rateFields needs an object it may hand out writable pointers to.
void bindRates(Query& q, HourlyRates r)
{
    const QList<Money*> fields = rateFields(r);
    for (int i = 0; i < fields.size(); ++i)
        q.bind(rateColumns()[i], *fields[i]);
}

// ", Аренда, Пробег, ..." and ", :Аренда, :Пробег, ..." of a statement.
QString rateList(const QString& prefix)
{
    // Each name is preceded by a comma, the first one too, so the list can follow another column
    // directly but cannot open a list.
    QString s;
    for (const QString& c : rateColumns())
        s += QStringLiteral(", ") + prefix + c;
    return s;
}

QString rateAssignments()
{
    // Gives "Аренда=:Аренда, Пробег=:Пробег" and so on, without a leading comma: the statement
    // must put one before it.
    QStringList parts;
    for (const QString& c : rateColumns())
        parts << c + QStringLiteral("=:") + c;
    return parts.join(QStringLiteral(", "));
}

catalogue::UniqueName typeName()
{
    return {kTypes, QStringLiteral("Наименование"), QStringLiteral("Активно"), {}, {}};
}

catalogue::UniqueName tariffName(int typeId)
{
    // A tariff name has to be unique only within its vehicle type, so two types may each have a
    // tariff of the same name.
    return {kTariffs, QStringLiteral("Тариф"), QStringLiteral("Активно"), QStringLiteral("ТипТС_ID"), typeId};
}

// The rates of a card left as it read them (loaded) take what the row holds
// now (stored), each on its own.
void keepStoredRates(HourlyRates& r, const HourlyRates& loaded, const HourlyRates& stored)
{
    // Copies, since rateFields wants objects that can be changed. Example for one rate: read as
    // 500, stored since as 550; a card still at 500 ends with 550, a card set to 600 keeps 600.
    HourlyRates l = loaded, st = stored;
    const QList<Money*> fields = rateFields(r), was = rateFields(l), now = rateFields(st);
    for (int i = 0; i < fields.size(); ++i)
        if (*fields[i] == *was[i])
            *fields[i] = *now[i];
}

VehicleType readType(db::Database& db, int id)
{
    // Активно is not tested, so an inactive type is read too. The connection is not checked here;
    // the calling methods do that first.
    Query q(db, QStringLiteral("select * from ТС where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    VehicleType t;
    if (q.isEmpty())
        return t;
    t.ID = q.integer(QStringLiteral("ID"));
    t.Name = q.str(QStringLiteral("Наименование"));
    t.DeliveryMinutes = q.integer(QStringLiteral("ВремяПодачи"));
    t.MinimumMinutes = q.integer(QStringLiteral("Минимал"));
    t.Rates = readRates(q);
    return t;
}

Tariff readTariff(db::Database& db, int id)
{
    // Inactive tariffs are read as well, which an order's own tariff needs; ID 0 means there is no
    // such row.
    Query q(db, QStringLiteral("select * from Тарифы where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    Tariff t;
    if (q.isEmpty())
        return t;
    t.ID = q.integer(QStringLiteral("ID"));
    t.AutoType_ID = q.integer(QStringLiteral("ТипТС_ID"));
    t.Name = q.str(QStringLiteral("Тариф"));
    t.Rates = readRates(q);
    return t;
}

int insertTariff(db::Database& db, const Tariff& t, bool active)
{
    Query q(db);
    // The %1 stands right after the column name because rateList brings its own comma. Columns and
    // values come from the same list, so their order agrees.
    q.add(QStringLiteral("insert into Тарифы (ТипТС_ID, Тариф%1, Активно)").arg(rateList({})));
    q.add(QStringLiteral("values (:ТипТС_ID, :Тариф%1, :Активно)").arg(rateList(QStringLiteral(":"))));
    q.bind(QStringLiteral("ТипТС_ID"), t.AutoType_ID).bind(QStringLiteral("Тариф"), t.Name);
    bindRates(q, t.Rates);
    q.bind(QStringLiteral("Активно"), db.dialect().GetBool(active));
    q.exec();
    return int(q.lastInsertId());
}

}  // namespace

QList<catalogue::Row> VehicleTypeStore::List()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select ID, Наименование from ТС where Активно=:Активно order by Наименование"));
    q.bind(QStringLiteral("Активно"), m_ctx.dialect().GetBool(true));
    return catalogue::ReadRows(q, QStringLiteral("Наименование"));
}

VehicleType VehicleTypeStore::Load(int id)
{
    m_ctx.CheckConnection();
    return readType(m_ctx.db(), id);
}

Refusal VehicleTypeStore::Save(VehicleType& t)
{
    // Without a loaded state nothing is merged: all fields of t overwrite the row.
    return save(t, nullptr);
}

Refusal VehicleTypeStore::Save(VehicleType& t, const VehicleType& loaded)
{
    // With the state the card was opened with, fields the user left alone do not undo what others
    // stored meanwhile.
    return save(t, &loaded);
}

Refusal VehicleTypeStore::save(VehicleType& t, const VehicleType* loaded)
{
    // Trimmed before anything else, as the empty check, the merge and the name check all work on
    // this form.
    t.Name = t.Name.trimmed();
    if (t.Name.isEmpty())
        return catalogue::RequiredFields();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const bool isNew = t.ID == 0;
    db::Transaction tr(db);
    if (!isNew)
        if (const Refusal gone = catalogue::GoneOrInactive(db, kTypes, t.ID, kTypeGone))
            return gone;
    // The row is locked by now: what the card left as it read it takes what
    // another workstation stored since; the name checked is the one the row
    // will hold.
    if (!isNew && loaded && loaded->ID == t.ID) {
        // A loaded state with another ID describes a different row and is ignored by the condition
        // above.
        const VehicleType stored = readType(db, t.ID);
        // The name in t is already trimmed, so the loaded one is trimmed too; otherwise blanks
        // around a stored name would pass for an edit.
        if (t.Name == loaded->Name.trimmed())
            t.Name = stored.Name;
        // The same rule for the minutes: read as 30 and still 30 on the card, but 45 in the row
        // now, gives 45.
        if (t.DeliveryMinutes == loaded->DeliveryMinutes)
            t.DeliveryMinutes = stored.DeliveryMinutes;
        if (t.MinimumMinutes == loaded->MinimumMinutes)
            t.MinimumMinutes = stored.MinimumMinutes;
        keepStoredRates(t.Rates, loaded->Rates, stored.Rates);
    }
    if (catalogue::NameTaken(db, typeName(), t.Name, t.ID))
        return catalogue::Duplicate(isNew, kTypeExists);
    Query q(db);
    if (isNew) {
        q.add(QStringLiteral("insert into ТС (Наименование, ВремяПодачи, Минимал%1, Активно)").arg(rateList({})));
        q.add(QStringLiteral("values (:Наименование, :ВремяПодачи, :Минимал%1, :Активно)")
                  .arg(rateList(QStringLiteral(":"))));
        // Set on insert only; saving an existing type does not touch the flag.
        q.bind(QStringLiteral("Активно"), db.dialect().GetBool(true));
    } else {
        q.add(QStringLiteral("update ТС set Наименование=:Наименование, ВремяПодачи=:ВремяПодачи, Минимал=:Минимал,"));
        q.add(rateAssignments());
        q.add(QStringLiteral("where ID=:ID"));
        q.bind(QStringLiteral("ID"), t.ID);
    }
    q.bind(QStringLiteral("Наименование"), t.Name)
        .bind(QStringLiteral("ВремяПодачи"), t.DeliveryMinutes)
        .bind(QStringLiteral("Минимал"), t.MinimumMinutes);
    // Both statements name the same eight rate parameters, so one call serves the insert and the
    // update.
    bindRates(q, t.Rates);
    q.exec();
    // The caller's t gets its ID here; Duplicate depends on it to attach the copied tariffs.
    if (isNew)
        t.ID = int(q.lastInsertId());
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание типа транспорта ") : QStringLiteral("Редактирование типа транспорта ")) +
                    t.Name);
    m_ctx.notices().post({kTypes, t.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

Refusal VehicleTypeStore::Delete(int id)
{
    // The right is tested before the database is asked anything; tariffs have a right of their
    // own, see DeleteTariff.
    if (!m_ctx.rights().ACCESS_EDITOR_TYPE_DEL)
        return catalogue::AccessDenied();
    return catalogue::SoftDelete(m_ctx, kTypes, QStringLiteral("Наименование"), id, QStringLiteral("Удаление типа транспорта "));
}

Refusal VehicleTypeStore::Duplicate(int sourceId, const QString& name, int* newId)
{
    VehicleType t = Load(sourceId);
    // With no source nothing is copied and the Refusal is empty. newId stays as the caller set it,
    // so a caller should start it with a value it can recognise.
    if (t.ID == 0)
        return {};
    // ID 0 makes Save treat the copy as a new type; the rates and minutes are carried over in t.
    t.ID = 0;
    t.Name = name;
    db::Database& db = m_ctx.db();
    // Opened before Save so that the new type and its tariffs are covered together. A refused name
    // returns before this commit.
    db::Transaction tr(db);
    if (const Refusal r = Save(t))
        return r;
    Query q(db);
    // Only active tariffs are copied, which leaves out deleted ones and those belonging to orders.
    // Reading by ID gives the copies the same sequence as the originals.
    q.add(QStringLiteral("select * from Тарифы where ТипТС_ID=:ТипТС_ID and Активно=:Активно order by ID"));
    q.bind(QStringLiteral("ТипТС_ID"), sourceId).bind(QStringLiteral("Активно"), db.dialect().GetBool(true));
    for (q.open(); !q.eof(); q.next()) {
        Tariff copy;
        copy.AutoType_ID = t.ID;
        copy.Name = q.str(QStringLiteral("Тариф"));
        copy.Rates = readRates(q);
        // Inserted directly rather than through SaveTariff: the new type has no tariffs yet, and
        // one notice after the loop replaces one per tariff.
        insertTariff(db, copy, true);
    }
    m_ctx.notices().post({kTariffs, 0, Change::Kind::Reloaded});
    tr.commit();
    // Handed out only after the commit, so the caller does not receive an ID on a refusal.
    if (newId)
        *newId = t.ID;
    return {};
}

QList<catalogue::Row> VehicleTypeStore::Tariffs(int typeId)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    // The Активно condition also keeps the tariffs of orders out of this list.
    q.add(QStringLiteral("select ID, Тариф from Тарифы where ТипТС_ID=:ТипТС_ID and Активно=:Активно order by Тариф"));
    q.bind(QStringLiteral("ТипТС_ID"), typeId).bind(QStringLiteral("Активно"), m_ctx.dialect().GetBool(true));
    return catalogue::ReadRows(q, QStringLiteral("Тариф"));
}

Tariff VehicleTypeStore::LoadTariff(int id)
{
    m_ctx.CheckConnection();
    return readTariff(m_ctx.db(), id);
}

Refusal VehicleTypeStore::SaveTariff(Tariff& t, bool orderTariff)
{
    // As with Save, no loaded state means that the name and all rates in t overwrite the row.
    return saveTariff(t, orderTariff, nullptr);
}

Refusal VehicleTypeStore::SaveTariff(Tariff& t, const Tariff& loaded, bool orderTariff)
{
    return saveTariff(t, orderTariff, &loaded);
}

Refusal VehicleTypeStore::saveTariff(Tariff& t, bool orderTariff, const Tariff* loaded)
{
    t.Name = t.Name.trimmed();
    if (t.Name.isEmpty())
        return catalogue::RequiredFields();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const bool isNew = t.ID == 0;
    db::Transaction tr(db);
    // An order's own tariff is inactive from the start.
    if (!isNew && !orderTariff)
        if (const Refusal gone = catalogue::GoneOrInactive(db, kTariffs, t.ID, kTariffGone))
            return gone;
    // What the card left as it read it takes what is stored now (see save).
    if (!isNew && loaded && loaded->ID == t.ID) {
        // Name and rates are merged as for a type. AutoType_ID is not, so t must carry the type
        // the tariff belongs to.
        const Tariff stored = readTariff(db, t.ID);
        if (t.Name == loaded->Name.trimmed())
            t.Name = stored.Name;
        keepStoredRates(t.Rates, loaded->Rates, stored.Rates);
    }
    // Comes after the merge, so the name tested is the one to be written, and within the type
    // given in t.
    if (catalogue::NameTaken(db, tariffName(t.AutoType_ID), t.Name, t.ID))
        return catalogue::Duplicate(isNew, kTariffExists);
    if (isNew) {
        // The negation makes a tariff saved from the list active and one made for an order
        // inactive.
        t.ID = insertTariff(db, t, !orderTariff);
    } else {
        Query q(db);
        // The update leaves out ТипТС_ID and Активно: an existing tariff stays with its type, and
        // orderTariff does not alter its flag.
        q.add(QStringLiteral("update Тарифы set Тариф=:Тариф, %1").arg(rateAssignments()));
        q.add(QStringLiteral("where ID=:ID"));
        q.bind(QStringLiteral("Тариф"), t.Name).bind(QStringLiteral("ID"), t.ID);
        bindRates(q, t.Rates);
        q.exec();
    }
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание тарифа ") : QStringLiteral("Редактирование тарифа ")) + t.Name);
    m_ctx.notices().post({kTariffs, t.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

Refusal VehicleTypeStore::DeleteTariff(int id)
{
    if (!m_ctx.rights().ACCESS_EDITOR_TARF_DEL)
        return catalogue::AccessDenied();
    return catalogue::SoftDelete(m_ctx, kTariffs, QStringLiteral("Тариф"), id, QStringLiteral("Удаление тарифа "));
}

}  // namespace kv
