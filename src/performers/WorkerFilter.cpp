#include "performers/WorkerFilter.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/PayTypes.h"

namespace kv {

namespace {

// The performers that carry a tag: those of the keys (any of them), as one
// term of the condition.
SqlCondition taggedWith(const QList<qlonglong>& ids)
{
    SqlCondition c = SqlCondition::text(QStringLiteral("Исполнители.ID in (select Контр_ID from Отметки where Контр=1 and "));
    if (ids.size() == 1)
        c.add(SqlCondition::equals(QStringLiteral("Метка_ID"), QStringLiteral("Метка"), ids.first()));
    else
        c.add(SqlCondition::in(QStringLiteral("Метка_ID"), QStringLiteral("Метка"), ids));
    c.add(QStringLiteral(")"));
    return c;
}

}  // namespace

WorkerFilterSettings BuildWorkerFilter(AppContext& ctx, const WorkerFilterChoice& choice)
{
    WorkerFilterSettings s;
    QList<SqlCondition> parts;
    const db::Dialect& d = ctx.dialect();

    if (choice.groupOn && !choice.group.isEmpty()) {
        ctx.CheckConnection();
        db::Query q(ctx.db(), QStringLiteral("select ID from Категории where Наименование=:Наименование"));
        q.bind(QStringLiteral("Наименование"), choice.group).open();
        // A category that is gone selects nobody rather than everybody.
        parts << (q.isEmpty() ? SqlCondition::text(QStringLiteral("1=0"))
                              : SqlCondition::equals(QStringLiteral("Категория_ID"), QStringLiteral("Категория"),
                                                     q.integer(QStringLiteral("ID"))));
        s.WorkerGroupName = choice.group;
    }
    if (choice.listOn) {
        if (choice.listItem == 0) {
            // Never blocked, or never put on the list at all.
            parts << SqlCondition::text(QStringLiteral("("))
                         .add(SqlCondition::equals(QStringLiteral("Block"), QStringLiteral("Block"), d.GetBool(false)))
                         .add(QStringLiteral(" or Block is null)"));
            s.WorkerListName = kWhiteList;
        } else if (choice.listItem == 1) {
            parts << SqlCondition::equals(QStringLiteral("Block"), QStringLiteral("Block"), d.GetBool(true));
            s.WorkerListName = kBlackList;
        }
    }
    if (choice.payOn && choice.payIndex >= 0) {
        parts << SqlCondition::equals(QStringLiteral("PayType"), QStringLiteral("PayType"), GetPayTypeForBase(choice.payIndex));
        s.WorkerPayTypeItem = ctx.caches().PAY_TYPE.value(choice.payIndex);
    }
    if (choice.tagOn) {
        QList<qlonglong> ids;
        for (const QString& part : choice.tagIds.split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const qlonglong id = part.trimmed().toLongLong(&ok);
            if (ok)
                ids << id;
        }
        if (!ids.isEmpty()) {
            if (choice.everyTag) {
                QList<SqlCondition> each;
                for (qlonglong id : ids)
                    each << taggedWith({id});
                parts << SqlCondition::allOf(each);
            } else {
                parts << taggedWith(ids);
            }
        }
        s.WorkerTag = choice.tagNames;
        s.WorkerTagID = choice.tagIds;
    }
    // Unticked tags are forgotten; the tick "Все метки" is kept either way.
    s.EveryWorkerTag = choice.everyTag;
    s.WorkerFilter = SqlCondition::allOf(parts);
    return s;
}

}  // namespace kv
