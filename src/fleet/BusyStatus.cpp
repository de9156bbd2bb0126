/*
 * Keeps a driver's hand-set status in BusyInfo and turns its percent into times and labels. SetDay
 * and SetPeriod check the right and the dates, then open a transaction and lock the driver's row
 * through driverExists before setDay writes a day. That order is what keeps one hand-set row per
 * day, so setDay must run inside such a transaction. Status reads with the same filter and order
 * as setDay, so both pick the same row.
 */
#include "fleet/BusyStatus.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

using db::Query;

const QString kBusy = QStringLiteral("BusyInfo");

// The driver's row is held to the end of the transaction: a status set for
// him on another workstation meanwhile waits, then finds the day's row this
// one wrote instead of adding a second.
bool driverExists(db::Database& db, int driverId)
{
    // The dialect supplies the locking clause, which has an effect only inside a transaction; the
    // callers open one first.
    Query q(db, QStringLiteral("select ID from Водители where ID=:ID and ID<>1") + db.dialect().forUpdate());
    q.bind(QStringLiteral("ID"), driverId).open();
    return !q.isEmpty();
}

}  // namespace

// Each step of 5 adds half an hour to 07:00: 50 is ten steps, so 12:00, and 95 is nineteen, so
// 16:30. The ends are set apart because the formula would give 07:00 for 0 and 17:00 for 100.
QTime BusyEndTime(int percent)
{
    const int p = BusyPercentOnScale(percent);
    if (p == 0)
        return QTime(0, 0, 0);
    if (p == 100)
        return QTime(23, 59, 59);
    return QTime(7, 0).addSecs(p / 5 * 30 * 60);
}

// Rounds first, so the label agrees with the stored end time: 52 becomes 50 and reads "до 12:00".
QString BusyTimeText(int percent)
{
    const int p = BusyPercentOnScale(percent);
    if (p == 0)
        return QStringLiteral("Нет данных");
    if (p == 100)
        return QStringLiteral("Весь день");
    return QStringLiteral("до ") + BusyEndTime(p).toString(QStringLiteral("HH:mm"));
}

// Adding 2 before the whole-number division rounds to the nearest step: 12 gives 14 / 5 * 5 = 10,
// and 13 gives 15. The bounds come first, so -4 ends as 0 and 130 as 100.
int BusyPercentOnScale(int percent)
{
    const int p = qBound(0, percent, 100);
    return (p + 2) / 5 * 5;
}

BusyCalendar::Day BusyCalendar::Status(int driverId, const QDate& day)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select BusyMark, BusyPers, BusyHint from BusyInfo where Водитель_ID=:Водитель"));
    // The range runs from midnight up to but not including the next midnight, so a row with a time
    // of day in BusyDate is found too. Orders' rows are skipped.
    q.add(QStringLiteral("and BusyDate>=:С and BusyDate<:По and (Order_ID is null or Order_ID=0) order by ID"));
    q.bind(QStringLiteral("Водитель"), driverId)
        .bind(QStringLiteral("С"), QDateTime(day, QTime(0, 0)))
        .bind(QStringLiteral("По"), QDateTime(day.addDays(1), QTime(0, 0)))
        .open();
    Day d;
    // Without a row the defaults stay, and found tells this from a day explicitly set free with 0
    // percent.
    if (q.isEmpty())
        return d;
    d.found = true;
    d.busy = q.boolean(QStringLiteral("BusyMark"));
    d.percent = q.integer(QStringLiteral("BusyPers"));
    d.hint = q.str(QStringLiteral("BusyHint"));
    return d;
}

void BusyCalendar::setDay(int driverId, const QDate& day, bool busy, int percent, const QString& hint)
{
    db::Database& db = m_ctx.db();
    const int p = BusyPercentOnScale(percent);
    Query find(db);
    find.add(QStringLiteral("select ID from BusyInfo where Водитель_ID=:Водитель"));
    find.add(QStringLiteral("and BusyDate>=:С and BusyDate<:По and (Order_ID is null or Order_ID=0) order by ID"));
    find.bind(QStringLiteral("Водитель"), driverId)
        .bind(QStringLiteral("С"), QDateTime(day, QTime(0, 0)))
        .bind(QStringLiteral("По"), QDateTime(day.addDays(1), QTime(0, 0)))
        .open();
    Query q(db);
    // Only an insert sets BusyDate; an update leaves the stored moment alone. If several hand-set
    // rows exist for the day, the one with the lowest ID is updated.
    if (find.isEmpty()) {
        q.add(QStringLiteral("insert into BusyInfo (Водитель_ID, BusyDate, BusyEndDate, BusyPers, BusyMark, BusyHint)"));
        q.add(QStringLiteral("values (:Водитель_ID, :BusyDate, :BusyEndDate, :BusyPers, :BusyMark, :BusyHint)"));
        q.bind(QStringLiteral("Водитель_ID"), driverId).bind(QStringLiteral("BusyDate"), QDateTime(day, QTime(0, 0)));
    } else {
        q.add(QStringLiteral("update BusyInfo set BusyEndDate=:BusyEndDate, BusyPers=:BusyPers, BusyMark=:BusyMark,"));
        q.add(QStringLiteral("BusyHint=:BusyHint where ID=:ID"));
        q.bind(QStringLiteral("ID"), find.integer(QStringLiteral("ID")));
    }
    // These values are common to both statements, so their placeholders must keep the same names
    // in each.
    q.bind(QStringLiteral("BusyEndDate"), QDateTime(day, BusyEndTime(p)))
        .bind(QStringLiteral("BusyPers"), p)
        .bind(QStringLiteral("BusyMark"), db.dialect().GetBool(busy))
        .bind(QStringLiteral("BusyHint"), db::LeftText(hint, 255))
        .exec();
}

Refusal BusyCalendar::SetDay(int driverId, const QDate& day, bool busy, int percent, const QString& hint)
{
    if (!m_ctx.rights().ACCESS_BUSY)
        return catalogue::AccessDenied();
    if (!day.isValid())
        return catalogue::RequiredFields();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // A driver who is gone ends the call quietly, with nothing written or logged.
    if (!driverExists(db, driverId))
        return {};
    setDay(driverId, day, busy, percent, hint);
    m_ctx.SaveToLog(QStringLiteral("Установка занятости на дату ") + day.toString(QStringLiteral("dd.MM.yyyy")));
    m_ctx.notices().post({kBusy, driverId, Change::Kind::Changed});
    tr.commit();
    return {};
}

// Both ends count, so 30.01 to 02.02 writes four days, and equal dates write one. The days share
// one transaction, so a failure midway leaves none of them changed.
Refusal BusyCalendar::SetPeriod(int driverId, const QDate& first, const QDate& last, bool busy, const QString& hint)
{
    if (!m_ctx.rights().ACCESS_BUSY)
        return catalogue::AccessDenied();
    if (!first.isValid() || !last.isValid())
        return catalogue::RequiredFields();
    if (last < first)
        return {QStringLiteral("Ошибка заполнения"), busy_texts::PeriodReversed};
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    if (!driverExists(db, driverId))
        return {};
    // The percent is 100 for a free period as well; only the busy mark tells the two apart.
    for (QDate d = first; d <= last; d = d.addDays(1))
        setDay(driverId, d, busy, 100, hint);
    m_ctx.SaveToLog(QStringLiteral("Установка занятости на период с ") + first.toString(QStringLiteral("dd.MM.yyyy"))
                    + QStringLiteral(" по ") + last.toString(QStringLiteral("dd.MM.yyyy")));
    m_ctx.notices().post({kBusy, driverId, Change::Kind::Changed});
    tr.commit();
    return {};
}

}  // namespace kv
