/*
 * Writes and deletes the rows of UseNow, which record that a user has an order open. The key
 * UseNow returns is what NoUseNowMark later needs to delete that one row, while NoUseNow deletes
 * by order or clears the user's whole set. The deletes filter on the session's user, so a wrong
 * key or order number cannot remove another user's marks.
 */
#include "order/OpenOrderMarks.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

int UseNow(AppContext& ctx, int Order_ID)
{
    db::Query q(ctx.db(), QStringLiteral("insert into UseNow (Order_ID, User_ID, Opened) values (:Order_ID, :User_ID, Now())"));
    q.bind(QStringLiteral("Order_ID"), Order_ID).bind(QStringLiteral("User_ID"), ctx.session().UserID);
    q.exec();
    return int(q.lastInsertId());
}

void NoUseNowMark(AppContext& ctx, int markId)
{
    if (markId <= 0)
        return;
    db::Query q(ctx.db(), QStringLiteral("delete from UseNow where ID=:ID and User_ID=:User_ID"));
    q.bind(QStringLiteral("ID"), markId).bind(QStringLiteral("User_ID"), ctx.session().UserID);
    q.exec();
}

void NoUseNow(AppContext& ctx, int Order_ID)
{
    // Only the clearing of the whole set checks who holds the session. The delete is skipped when
    // the user's row names another PC; a missing row lets it go on.
    if (Order_ID == -1) {
        // A session another workstation took over (the sign-in frees one
        // idle for two hours): the user's marks are the new holder's.
        db::Query held(ctx.db(), QStringLiteral("select PC from Пользователи where ID=:ID"));
        held.bind(QStringLiteral("ID"), ctx.session().UserID).open();
        if (!held.eof() && held.str(QStringLiteral("PC")) != ctx.session().WorkstationID)
            return;
    }
    db::Query q(ctx.db());
    if (Order_ID == -1) {
        q.sql(QStringLiteral("delete from UseNow where User_ID=:User_ID"));
    } else {
        q.sql(QStringLiteral("delete from UseNow where Order_ID=:Order_ID and User_ID=:User_ID"));
        q.bind(QStringLiteral("Order_ID"), Order_ID);
    }
    q.bind(QStringLiteral("User_ID"), ctx.session().UserID);
    q.exec();
}

}  // namespace kv
