#include "performers/TagChoice.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

QList<TagItem> LoadTagItems(AppContext& ctx, int type)
{
    ctx.CheckConnection();
    db::Query q(ctx.db(), QStringLiteral("select ID, Метка from Метки where Тип=:Тип order by Метка"));
    q.bind(QStringLiteral("Тип"), type).open();
    QList<TagItem> out;
    for (; !q.eof(); q.next())
        out << TagItem{q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Метка"))};
    return out;
}

}  // namespace kv
