/*
 * Turns the sent-mail table and its users into display rows. The load collects its filters as
 * conditions, renders them once into SQL text with matching values, and fills one SentLogRow per
 * record; the row's two text helpers then shape the topic and the file list. A separate query
 * gives the first and last day of the journal.
 */
#include "messaging/SentLog.h"

#include "platform/db/Query.h"
#include "platform/db/SqlCondition.h"
#include "shell/AppContext.h"

namespace kv {

using db::Query;

QString SentLogRow::Topic() const
{
    if (!Subject.isEmpty())
        return Subject;
    // Line ends are unified on a copy, so a body "Привет\r\nтекст" gives "Привет" without a
    // trailing carriage return.
    QString text = MesText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.section(u'\n', 0, 0);
}

QString SentLogRow::Files() const
{
    return QString(AttachedFiles).replace(QStringLiteral("; "), QStringLiteral("\n"));
}

QList<SentLogRow> LoadSentLog(AppContext& ctx, const QDate& from, const QDate& to, bool all, const QString& search)
{
    ctx.CheckConnection();
    SqlCondition where = SqlCondition::allOf({SqlCondition::text(QStringLiteral("SendDate is not null")),
                                              SqlCondition::text(QStringLiteral("Пользователи.ID=User_ID"))});
    // The upper bound is midnight after the last day and is exclusive: with to = 5 March, a mail
    // sent at 23:59:59 on the 5th is still listed. With all set, from and to are not looked at.
    if (!all) {
        where = SqlCondition::allOf(
            {where, SqlCondition::compare(QStringLiteral("SendDate"), QStringLiteral(">="), QStringLiteral("D0"),
                                          QDateTime(from, QTime(0, 0))),
             SqlCondition::compare(QStringLiteral("SendDate"), QStringLiteral("<"), QStringLiteral("D1"),
                                   QDateTime(to.addDays(1), QTime(0, 0)))});
    }
    // A match in one of the four columns is enough, while the period and the user join still have
    // to hold.
    if (!search.isEmpty()) {
        QList<SqlCondition> any;
        for (const char* column : {"EMail", "ФИО", "MesText", "AttachedFiles"})
            any << SqlCondition::containsText(QString::fromUtf8(column), QStringLiteral("S"), search);
        where = SqlCondition::allOf({where, SqlCondition::anyOf(any)});
    }
    const BoundSql bound = where.render();
    Query q(ctx.db());
    q.add(QStringLiteral("select Отправленные.ID as ID, SendDate, EMail, Subject, MesText, AttachedFiles, ФИО"));
    q.add(QStringLiteral("from Отправленные, Пользователи where ") + bound.text);
    q.add(QStringLiteral("order by Отправленные.ID desc"));
    for (auto it = bound.values.begin(); it != bound.values.end(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    QList<SentLogRow> rows;
    for (; !q.eof(); q.next()) {
        SentLogRow r;
        r.ID = q.integer(QStringLiteral("ID"));
        r.SendDate = q.dateTime(QStringLiteral("SendDate"));
        r.EMail = q.str(QStringLiteral("EMail"));
        r.Subject = q.str(QStringLiteral("Subject"));
        r.MesText = q.str(QStringLiteral("MesText"));
        r.AttachedFiles = q.str(QStringLiteral("AttachedFiles"));
        r.Sender = q.str(QStringLiteral("ФИО"));
        rows << r;
    }
    return rows;
}

std::pair<QDate, QDate> SentLogPeriod(AppContext& ctx)
{
    ctx.CheckConnection();
    Query q(ctx.db(), QStringLiteral("select min(SendDate) as D0, max(SendDate) as D1 from Отправленные"));
    q.open();
    const QDate today = ctx.clock().today();
    // An aggregate query gives one row even over an empty table, with nulls in it, so the end
    // check alone does not catch an empty journal; the validity test below does.
    const QDateTime first = q.eof() ? QDateTime() : q.dateTime(QStringLiteral("D0"));
    const QDateTime last = q.eof() ? QDateTime() : q.dateTime(QStringLiteral("D1"));
    return {first.isValid() ? first.date() : today, last.isValid() ? last.date() : today};
}

}  // namespace kv
