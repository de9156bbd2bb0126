/*
 * Loads and stores the staff members' cards and, separately, their own rates. Both public Save
 * overloads end in save(), which checks the fields and the right, then in one transaction makes
 * sure the row is still there, merges the rates, checks the name and writes. SaveRates works by
 * staff key, so a new member has to be saved first to get one; it passes the lines on to
 * SavePriceLines.
 */
#include "firms/Staff.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

using db::Query;

const QString kStaffTaken = QStringLiteral("Персонал с данным именем <b>уже существует</b> в системе.");
const QString kStaffGone = QStringLiteral("Персонал <b>удален</b> другим пользователем.");

// A date that was not entered is stored as null, a valid one as midnight of that day; Load reads
// null back as an invalid date.
QVariant staffDate(const QDate& d)
{
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

}  // namespace

StaffStore::StaffStore(AppContext& ctx) : m_ctx(ctx) {}

bool StaffStore::MayCreate() const
{
    return m_ctx.rights().ACCESS_EDITOR_TRP;
}

bool StaffStore::MayEdit() const
{
    return m_ctx.rights().ACCESS_EDITOR_DRV_EDIT;
}

// The Активно column is not looked at, so a deactivated member is loaded as well; only a missing
// row gives nullopt.
std::optional<StaffMember> StaffStore::Load(int id)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select * from Персонал where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return std::nullopt;
    StaffMember m;
    m.ID = id;
    m.WorkerID = q.integer(QStringLiteral("Исп_ID"));
    m.ServiceID = q.integer(QStringLiteral("Услуга_ID"));
    m.Name = q.str(QStringLiteral("ФИО"));
    m.Phone = q.str(QStringLiteral("Телефон"));
    m.AddPhone = q.str(QStringLiteral("ДопТел"));
    m.INN = q.str(QStringLiteral("ИНН"));
    if (!q.isNull(QStringLiteral("ДР")))
        m.Birth = q.dateTime(QStringLiteral("ДР")).date();
    if (!q.isNull(QStringLiteral("Медкнижка")))
        m.Med = q.dateTime(QStringLiteral("Медкнижка")).date();
    m.PassportData = Passport::fromText(q.str(QStringLiteral("Паспорт")));
    m.Registration = q.str(QStringLiteral("Прописка"));
    m.Residence = q.str(QStringLiteral("ПМЖ"));
    m.HourPrice = q.money(QStringLiteral("ЦенаЧас"));
    m.FixPrice = q.money(QStringLiteral("Ставка"));
    return m;
}

// Only active services are listed, so the ServiceID of a loaded card may be absent from the
// result.
QList<QPair<int, QString>> StaffStore::Services()
{
    Query q(m_ctx.db(), QStringLiteral("select ID, Услуга from Услуги where Активно=:A order by Услуга"));
    q.bind(QStringLiteral("A"), m_ctx.dialect().GetBool(true));
    QList<QPair<int, QString>> list;
    for (q.open(); !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Услуга"))});
    return list;
}

// With no loaded card to compare with, both rates are written just as the card holds them.
Refusal StaffStore::Save(StaffMember& m)
{
    return save(m, nullptr);
}

// loaded is the card as it was read, before any editing; it serves to tell which rates the user
// changed.
Refusal StaffStore::Save(StaffMember& m, const StaffMember& loaded)
{
    return save(m, &loaded);
}

Refusal StaffStore::save(StaffMember& m, const StaffMember* loaded)
{
    // The caller's card is changed in place: " A\B " becomes "A/B". The phone is trimmed only for
    // the check and is stored as typed.
    m.Name = m.Name.trimmed().replace(u'\\', u'/');
    if (m.Name.isEmpty() || m.Phone.trimmed().isEmpty())
        return catalogue::RequiredFields();
    m_ctx.CheckConnection();
    const bool isNew = m.ID == 0;
    // Creating and editing hang on different rights, and holding one does not give the other.
    if (isNew ? !MayCreate() : !MayEdit())
        return catalogue::AccessDenied();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // A card whose staff member another workstation deleted meanwhile stays
    // open with what was typed; no list would show the row it updated.
    if (!isNew)
        if (const Refusal gone = catalogue::GoneOrInactive(db, QStringLiteral("Персонал"), m.ID, kStaffGone))
            return gone;
    // The row is locked by now: a rate the card left as it read it takes
    // what another workstation stored since.
    if (!isNew && loaded && loaded->ID == m.ID) {
        // Say the card was read with an hourly rate of 500 and another workstation has since
        // stored 600. Left at 500, the rate becomes 600 here and in the caller's card; typed as
        // 550, it stays 550. The two rates are judged apart. The card's other fields are not
        // merged and overwrite what is stored.
        Query stored(db, QStringLiteral("select ЦенаЧас, Ставка from Персонал where ID=:ID"));
        stored.bind(QStringLiteral("ID"), m.ID).open();
        if (m.HourPrice == loaded->HourPrice)
            m.HourPrice = stored.money(QStringLiteral("ЦенаЧас"));
        if (m.FixPrice == loaded->FixPrice)
            m.FixPrice = stored.money(QStringLiteral("Ставка"));
    }
    const catalogue::UniqueName rule{QStringLiteral("Персонал"), QStringLiteral("ФИО"), QStringLiteral("Активно"), {}, {}};
    if (catalogue::NameTaken(db, rule, m.Name, m.ID))
        return catalogue::Duplicate(isNew, kStaffTaken);
    // The cut is made on a copy, so the caller's card keeps the passport as typed. Each part is
    // cut by itself because they share one column: an overlong part then loses its own end, not
    // the parts after it.
    Passport p = m.PassportData;
    p.Series = db::LeftText(p.Series, staff_limits::Series);
    p.Number = db::LeftText(p.Number, staff_limits::Number);
    p.Issued = db::LeftText(p.Issued, staff_limits::Issued);
    p.Office = db::LeftText(p.Office, staff_limits::Office);
    p.Code = db::LeftText(p.Code, staff_limits::Code);
    const bool emptyPassport = p == Passport{};
    // The one list feeds the columns, the parameters and the binding of both statements, so a new
    // field is added here once. Исп_ID is left out on purpose of the update: it is set on insert
    // and an edit does not move the member to another performer.
    const QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("Услуга_ID"), m.ServiceID},
        {QStringLiteral("ФИО"), m.Name},
        {QStringLiteral("Телефон"), m.Phone},
        {QStringLiteral("ДопТел"), m.AddPhone},
        {QStringLiteral("ИНН"), m.INN},
        {QStringLiteral("ДР"), staffDate(m.Birth)},
        {QStringLiteral("Медкнижка"), staffDate(m.Med)},
        {QStringLiteral("Паспорт"), emptyPassport ? QString() : p.text()},
        {QStringLiteral("Прописка"), m.Registration},
        {QStringLiteral("ПМЖ"), m.Residence},
        {QStringLiteral("ЦенаЧас"), QVariant::fromValue(m.HourPrice)},
        {QStringLiteral("Ставка"), QVariant::fromValue(m.FixPrice)},
    };
    Query q(db);
    if (isNew) {
        QStringList columns = {QStringLiteral("Исп_ID")}, params = {QStringLiteral(":Исп_ID")};
        for (const auto& [c, v] : values) {
            columns << c;
            params << QStringLiteral(":") + c;
        }
        q.sql(QStringLiteral("insert into Персонал (%1) values (%2)").arg(columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
        q.bind(QStringLiteral("Исп_ID"), m.WorkerID);
    } else {
        QStringList sets;
        for (const auto& [c, v] : values)
            sets << c + QStringLiteral("=:") + c;
        q.sql(QStringLiteral("update Персонал set %1 where ID=:ID").arg(sets.join(QStringLiteral(", "))));
        q.bind(QStringLiteral("ID"), m.ID);
    }
    for (const auto& [c, v] : values)
        q.bind(c, v);
    q.exec();
    // Set before the notice, which carries the key; a later save of the same card is then an edit.
    if (isNew)
        m.ID = int(q.lastInsertId());
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание персонала ") : QStringLiteral("Редактирование персонала ")) + m.Name);
    m_ctx.notices().post({QStringLiteral("Персонал"), m.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

StaffRates StaffStore::LoadRates(int staffId)
{
    m_ctx.CheckConnection();
    return {LoadPriceLines(m_ctx.db(), StaffFixedRates(), staffId), LoadPriceLines(m_ctx.db(), StaffServicePrices(), staffId)};
}

// Either right is enough here, unlike in save(), so a user who may only create can also store the
// rates. name is used for the log entry alone.
Refusal StaffStore::SaveRates(int staffId, const QString& name, const QList<PriceLine>& fixed, const QList<PriceLine>& services)
{
    m_ctx.CheckConnection();
    if (!MayEdit() && !MayCreate())
        return catalogue::AccessDenied();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // Besides refusing a deleted member, this locks the owner's row, which SavePriceLines requires
    // of its caller.
    if (const Refusal gone = catalogue::GoneOrInactive(db, QStringLiteral("Персонал"), staffId, kStaffGone))
        return gone;
    // Both tables are written before the single commit, so the routes and the services are stored
    // together.
    SavePriceLines(db, StaffFixedRates(), staffId, fixed);
    SavePriceLines(db, StaffServicePrices(), staffId, services);
    m_ctx.SaveToLog(QStringLiteral("Редактирование тарифов персонала ") + name);
    m_ctx.notices().post({QStringLiteral("Персонал"), staffId, Change::Kind::Changed});
    tr.commit();
    return {};
}

}  // namespace kv
