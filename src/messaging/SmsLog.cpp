/*
 * Reads and updates SMS_Log, whose rows hold the send result and delivery state in the words they
 * were stored with. Load hands those words out untouched, and the two text functions turn them
 * into Russian for display. Pending gives the message IDs whose state can still change, and
 * StoreState takes a new state for one such ID and returns the one to show. Nothing is cached
 * between calls: each method runs its own query.
 */
#include "messaging/SmsLog.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"

#include <QHash>

namespace kv {

namespace {

QString L(const char* utf8) { return QString::fromUtf8(utf8); }

QString translate(const QHash<QString, QString>& words, const QString& stored)
{
    // The stored word doubles as the default, so a word missing from the table comes back
    // unchanged. The match is exact, so "Queued" would not find "queued".
    return words.value(stored, stored);
}

}  // namespace

QString SmsSendResultText(const QString& stored)
{
    static const QHash<QString, QString> words = {
        {QStringLiteral("accepted"), L("Успешно принято")},
        {QStringLiteral("invalid mobile phone"), L("Неверно задан номер телефона")},
        {QStringLiteral("text is empty"), L("Отсутствует текст")},
        {QStringLiteral("sender address invalid"), L("Неверная подпись отправителя")},
        {QStringLiteral("wapurl invalid"), L("Неправильный формат wap-push ссылки")},
        {QStringLiteral("spam detected"), L("Отклонено спам-фильтром")},
        {QStringLiteral("not enough credits"), L("Баланс пуст")},
    };
    return translate(words, stored);
}

QString SmsDeliveryStateText(const QString& stored)
{
    static const QHash<QString, QString> words = {
        {QStringLiteral("queued"), L("В очереди")},
        {QStringLiteral("delivered"), L("Доставлено")},
        {QStringLiteral("delivery error"), L("Ошибка доставки SMS")},
        {QStringLiteral("smsc submit"), L("Доставлено в SMSC")},
        {QStringLiteral("smsc reject"), L("Сообщение отвергнуто SMSC")},
        {QStringLiteral("incorrect id"), L("Неверный идентификатор")},
    };
    return translate(words, stored);
}

QList<SmsLogRow> SmsLog::Load(std::optional<std::pair<QDate, QDate>> period) const
{
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("select ID, MesID, SendDate, PhoneNum, MesText, SendRes, MesState from SMS_Log"));
    if (period) {
        q.add(QStringLiteral("where SendDate>=:DateFrom and SendDate<:DateTo"));
        q.bind(QStringLiteral("DateFrom"), QDateTime(period->first, QTime(0, 0)));
        // The upper bound is the midnight after the last day and is itself excluded. For the 1st
        // to the 3rd the query takes SendDate from the 1st 00:00 up to but not including the 4th
        // 00:00, so a message of the 3rd at 23:59:59 is still in.
        q.bind(QStringLiteral("DateTo"), QDateTime(period->second.addDays(1), QTime(0, 0)));
    }
    q.add(QStringLiteral("order by ID desc"));
    q.open();
    QList<SmsLogRow> rows;
    for (; !q.eof(); q.next()) {
        rows.append({q.value(QStringLiteral("ID")).toLongLong(), q.value(QStringLiteral("SendDate")).toDateTime(),
                     q.str(QStringLiteral("PhoneNum")), q.str(QStringLiteral("MesText")),
                     q.str(QStringLiteral("SendRes")), q.str(QStringLiteral("MesState")),
                     q.str(QStringLiteral("MesID"))});
    }
    return rows;
}

std::pair<QDate, QDate> SmsLog::Span() const
{
    // An aggregate without "group by" gives one row even for an empty table, so no eof check is
    // needed; min and max are then null, the dates invalid, and today stands in.
    db::Query q(m_ctx.db(), QStringLiteral("select min(SendDate) as DateFrom, max(SendDate) as DateTo from SMS_Log"));
    q.open();
    const QDate today = m_ctx.clock().today();
    const QDateTime from = q.value(QStringLiteral("DateFrom")).toDateTime();
    const QDateTime to = q.value(QStringLiteral("DateTo")).toDateTime();
    return {from.isValid() ? from.date() : today, to.isValid() ? to.date() : today};
}

QStringList SmsLog::Pending() const
{
    // The null test is needed because in SQL null<>'delivered' is not true, and messages with no
    // state yet would drop out.
    db::Query q(m_ctx.db(), QStringLiteral("select MesID from SMS_Log where MesID<>'' and SendRes<>'' and "
                                           "(MesState is null or MesState<>'delivered') order by SendDate desc, ID desc"));
    q.open();
    QStringList ids;
    for (; !q.eof(); q.next()) {
        const QString id = q.str(QStringLiteral("MesID"));
        // Several rows may share a MesID; the first one met, the newest, sets its place.
        if (!ids.contains(id))
            ids << id;
    }
    return ids;
}

QString SmsLog::StoreState(const QString& messageId, const QString& state) const
{
    // A real state goes to all rows with this MesID. The error text and an empty state skip the
    // update and fall through to reading what is stored.
    if (state != L("Ошибка запроса") && !state.isEmpty()) {
        db::Query q(m_ctx.db(), QStringLiteral("update SMS_Log set MesState=:MesState where MesID=:MesID"));
        q.bind(QStringLiteral("MesState"), db::LeftText(state, 255)).bind(QStringLiteral("MesID"), messageId).exec();
        return state;
    }
    db::Query q(m_ctx.db(), QStringLiteral("select MesState from SMS_Log where MesID=:MesID order by ID desc"));
    q.bind(QStringLiteral("MesID"), messageId).open();
    const QString kept = q.isEmpty() ? QString() : q.str(QStringLiteral("MesState"));
    // With no row or no stored state, the caller gets back the state it passed in.
    return kept.isEmpty() ? state : kept;
}

}  // namespace kv
