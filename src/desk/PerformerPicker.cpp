/*
 * Reads the performers and drivers a picker offers, each query giving the same PerformerChoice
 * form, so that one search serves both; a driver's empty inn leaves his name to be searched.
 */
#include "desk/PerformerPicker.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

bool PerformerChoice::matches(const QString& text) const
{
    // An empty text is contained in every string, so an empty search box matches every choice.
    return name.contains(text, Qt::CaseInsensitive) || inn.contains(text, Qt::CaseInsensitive);
}

QList<PerformerChoice> ActivePerformers(AppContext& ctx)
{
    ctx.CheckConnection();
    db::Query q(ctx.db(), QStringLiteral("select ID, Исполнитель, ИспИННКПП from Исполнители where Активно=:Да and ID>1 order by Исполнитель"));
    q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
    QList<PerformerChoice> out;
    for (q.open(); !q.eof(); q.next())
        out.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Исполнитель")), q.str(QStringLiteral("ИспИННКПП"))});
    return out;
}

QList<PerformerChoice> PerformerDrivers(AppContext& ctx, int performerId)
{
    ctx.CheckConnection();
    db::Query q(ctx.db(), QStringLiteral("select ID, Водитель from Водители where Активно=:Да"));
    if (performerId != 0) {
        // The outer brackets hold the two ways of binding together; without them the "or" would
        // let inactive drivers through. Performer and flag are bound under separate names for each
        // subquery, and these binds run only when this text was added.
        q.add(QStringLiteral("and (Авто_ID in (select ID from Авто where Активно=:Да1 and Исполнитель_ID=:Исп1)"));
        q.add(QStringLiteral("or ID in (select Driver_ID from Привязки where Auto_ID in "
                             "(select ID from Авто where Активно=:Да2 and Исполнитель_ID=:Исп2)))"));
        q.bind(QStringLiteral("Исп1"), performerId).bind(QStringLiteral("Исп2"), performerId);
        q.bind(QStringLiteral("Да1"), ctx.dialect().GetBool(true)).bind(QStringLiteral("Да2"), ctx.dialect().GetBool(true));
    }
    q.add(QStringLiteral("order by Водитель"));
    q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
    QList<PerformerChoice> out;
    for (q.open(); !q.eof(); q.next())
        out.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Водитель")), QString()});
    return out;
}

}  // namespace kv
