/*
 * Stores fixed rates, each with a price for the client, a price for the performer and a norm time
 * in minutes. A rate is usually named by its route, two places joined by kRouteDash, and the free
 * functions build, split and display such names. Both public forms of Save end in the private
 * save, which can merge the card with changes stored meanwhile. An order's own rate goes the same
 * way but is stored inactive, which keeps it out of List.
 */
#include "clients/FixedRates.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

const QString kFixedRates = QStringLiteral("ФиксТарифы");
const QString kFixedRateExists =
    QStringLiteral("Фиксированная ставка с данным наименованием <b>уже существует</b> в системе.");
const QString kFixedRateGone = QStringLiteral("Фиксированная ставка <b>удалена</b> другим пользователем.");

// Kept apart from Load so that save can read the row again inside its transaction without another
// connection check. A missing row gives a rate with its ID unset.
FixedRate readRate(db::Database& db, int id)
{
    db::Query q(db, QStringLiteral("select * from ФиксТарифы where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    FixedRate r;
    if (q.isEmpty())
        return r;
    r.ID = q.integer(QStringLiteral("ID"));
    r.Name = q.str(QStringLiteral("ФиксТариф"));
    r.ClientPrice = q.money(QStringLiteral("КлнФиксЦена"));
    r.WorkerPrice = q.money(QStringLiteral("ИспФиксЦена"));
    r.NormMinutes = q.integer(QStringLiteral("НормВремя"));
    return r;
}

}  // namespace

QString FixedRateName(const QString& departure, const QString& destination)
{
    return departure.trimmed() + kRouteDash + destination.trimmed();
}

QPair<QString, QString> SplitFixedRateName(const QString& name)
{
    // The first dash divides, so a further dash stays in the destination. A name without a dash
    // comes back whole as the second part, with an empty departure.
    const qsizetype dash = name.indexOf(kRouteDash);
    if (dash < 0)
        return {QString(), name};
    return {name.left(dash), name.mid(dash + 1, kRoutePlaceLength)};
}

QString FixedRateListText(const QString& name)
{
    // Without this test a plain name would be split into an empty departure and itself, and would
    // be shown with a dash in front.
    if (!name.contains(kRouteDash))
        return name;
    const auto [from, to] = SplitFixedRateName(name);
    return from + u' ' + kRouteDash + u' ' + to;
}

DaysAndMinutes SplitNormTime(int minutes)
{
    if (minutes < 0)
        minutes = 0;
    // A day has 1440 minutes: 3000 gives 2 days and 120 minutes. Negative input was raised to 0
    // above, as division would otherwise give negative parts.
    return {minutes / 1440, minutes % 1440};
}

QList<catalogue::Row> FixedRateStore::List()
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select ID, ФиксТариф from ФиксТарифы where Активно=:Активно order by ФиксТариф"));
    q.bind(QStringLiteral("Активно"), m_ctx.dialect().GetBool(true));
    QList<catalogue::Row> rows = catalogue::ReadRows(q, QStringLiteral("ФиксТариф"));
    // The spaces around the dash are for display only; the stored name has none added, and the
    // order of the rows comes from the stored text.
    for (catalogue::Row& r : rows)
        r.text = FixedRateListText(r.text);
    return rows;
}

FixedRate FixedRateStore::Load(int id)
{
    m_ctx.CheckConnection();
    return readRate(m_ctx.db(), id);
}

Refusal FixedRateStore::Save(FixedRate& r, bool orderRate)
{
    // With no loaded copy there is nothing to compare with, so the values of r are written as they
    // are.
    return save(r, orderRate, nullptr);
}

Refusal FixedRateStore::Save(FixedRate& r, const FixedRate& loaded, bool orderRate)
{
    // The loaded copy is the rate as the card first read it, and lets save tell which fields the
    // user changed.
    return save(r, orderRate, &loaded);
}

// The order of steps matters: the row is checked, then merged with the stored values, and only
// then is the name tested for duplicates, because the merge can change the name.
Refusal FixedRateStore::save(FixedRate& r, bool orderRate, const FixedRate* loaded)
{
    r.Name = r.Name.trimmed();
    // A route name needs both places.
    if (r.Name.isEmpty() || (!orderRate && (r.Name.startsWith(kRouteDash) || r.Name.endsWith(kRouteDash))))
        return catalogue::RequiredFields();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const bool isNew = r.ID == 0;
    db::Transaction tr(db);
    // An order's own rate is inactive from the start.
    if (!isNew && !orderRate)
        if (const Refusal gone = catalogue::GoneOrInactive(db, kFixedRates, r.ID, kFixedRateGone))
            return gone;
    // The row is locked by now: what the card left as it read it takes what
    // another workstation stored since; the name checked is the one the row
    // will hold.
    if (!isNew && loaded && loaded->ID == r.ID) {
        // Each field is decided alone. If the card read a client price of 100, another workstation
        // stored 120 and the user left 100, then 120 is kept; had the user typed 110, 110 would be
        // written. The merged values also go back to the caller in r.
        const FixedRate stored = readRate(db, r.ID);
        // The loaded name is trimmed for the comparison because r.Name already was; otherwise
        // stray blanks would pass for an edit.
        if (r.Name == loaded->Name.trimmed())
            r.Name = stored.Name;
        if (r.ClientPrice == loaded->ClientPrice)
            r.ClientPrice = stored.ClientPrice;
        if (r.WorkerPrice == loaded->WorkerPrice)
            r.WorkerPrice = stored.WorkerPrice;
        if (r.NormMinutes == loaded->NormMinutes)
            r.NormMinutes = stored.NormMinutes;
    }
    // Inactive rates, orders' own ones among them, do not hold a name. An order's own rate is
    // still checked against the active ones.
    if (catalogue::NameTaken(db, {kFixedRates, QStringLiteral("ФиксТариф"), QStringLiteral("Активно"), {}, {}}, r.Name,
                             r.ID))
        return catalogue::Duplicate(isNew, kFixedRateExists);
    db::Query q(db);
    if (isNew) {
        q.add(QStringLiteral("insert into ФиксТарифы (ФиксТариф, КлнФиксЦена, ИспФиксЦена, НормВремя, Активно)"));
        q.add(QStringLiteral("values (:ФиксТариф, :КлнФиксЦена, :ИспФиксЦена, :НормВремя, :Активно)"));
        // The flag is set only here, at the insert; a later update does not touch it, so an
        // order's own rate stays inactive.
        q.bind(QStringLiteral("Активно"), db.dialect().GetBool(!orderRate));
    } else {
        q.add(QStringLiteral("update ФиксТарифы set ФиксТариф=:ФиксТариф, КлнФиксЦена=:КлнФиксЦена, "
                             "ИспФиксЦена=:ИспФиксЦена,"));
        q.add(QStringLiteral("НормВремя=:НормВремя where ID=:ID"));
        q.bind(QStringLiteral("ID"), r.ID);
    }
    q.bind(QStringLiteral("ФиксТариф"), r.Name)
        .bind(QStringLiteral("КлнФиксЦена"), r.ClientPrice)
        .bind(QStringLiteral("ИспФиксЦена"), r.WorkerPrice)
        .bind(QStringLiteral("НормВремя"), r.NormMinutes);
    q.exec();
    // Filled in for the notice and for the caller, whose next Save then updates this row and does
    // not insert a second one.
    if (isNew)
        r.ID = int(q.lastInsertId());
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание фиксированной ставки ")
                           : QStringLiteral("Редактирование фиксированной ставки ")) +
                    r.Name);
    m_ctx.notices().post({kFixedRates, r.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

Refusal FixedRateStore::Delete(int id)
{
    // Refused before the shared deletion starts, so a user without the right changes nothing.
    if (!m_ctx.rights().ACCESS_EDITOR_FIX_DEL)
        return catalogue::AccessDenied();
    return catalogue::SoftDelete(m_ctx, kFixedRates, QStringLiteral("ФиксТариф"), id, QStringLiteral("Удаление фиксированной ставки "));
}

}  // namespace kv
