#include "desk/PerformerPicker.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

bool PerformerChoice::matches(const QString& text) const
{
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

}  // namespace kv
