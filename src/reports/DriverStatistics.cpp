// "Статистика по водителям": every active driver and the number of orders
// he is set on, of all time.
#include "platform/db/Query.h"
#include "reports/StatisticsReports.h"
#include "shell/AppContext.h"
#include "shell/SpreadsheetHelpers.h"

#include <QHash>

namespace kv::report {

using db::Query;
using office::Sheet;
using office::Workbook;

// Takes the counts and the drivers by two queries and joins them in memory by driver ID, so an
// active driver without orders still gets his row. Orders of a driver who is not active are
// counted by the first query but reach no row.
Workbook BuildDriverStatistics(AppContext& ctx)
{
    Workbook wb = NewReport(ctx, QStringLiteral("Статистика по водителям"));
    Sheet& s = wb.sheet(1);
    s.set(1, 1, QStringLiteral("Водитель"));
    s.set(1, 2, QStringLiteral("Всего заказов"));
    SetInteriorColor(s, 1, 2);
    office::Font bold;
    bold.bold = true;
    s.range({{1, 1}, {1, 2}}).setFont(bold).setAlignment(office::HAlign::Center, office::VAlign::Center);
    s.setRowHeight(1, 24);

    // The orders counted: not in the trash, in the user's scope.
    QHash<int, int> counts;
    {
        Query q(ctx.db());
        q.add(QStringLiteral("select Заказы.Водитель_ID as K, count(*) as CC from Заказы where Заказы.Клиент_ID>0"));
        // The scope is text that continues the where clause, so it has to be added before the
        // group by.
        if (!ctx.session().UserGroup.isEmpty())
            q.add(ctx.session().UserGroup);
        q.add(QStringLiteral("group by Заказы.Водитель_ID"));
        q.open();
        for (; !q.eof(); q.next())
            counts.insert(q.integer(QStringLiteral("K")), q.integer(QStringLiteral("CC")));
    }
    Query q(ctx.db(), QStringLiteral("select ID, Водитель from Водители where Активно=:Да order by Водитель, ID"));
    q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true)).open();
    // y is the last row written: with no drivers it stays 1 and the borders below go round the
    // headings alone.
    int y = 1;
    for (; !q.eof(); q.next()) {
        ++y;
        s.set(y, 1, q.str(QStringLiteral("Водитель")));
        // value() gives 0 for an ID the hash does not hold, which is a driver with no counted
        // order.
        s.set(y, 2, double(counts.value(q.integer(QStringLiteral("ID")))));
    }
    s.range({{1, 1}, {y, 2}}).setBorders(office::AllEdges);
    s.autoFitColumns();
    s.select({1, 1});
    SetupPage(ctx, s, false);
    return wb;
}

QString MakeDriverStatistics(AppContext& ctx)
{
    const Workbook wb = BuildDriverStatistics(ctx);
    return OutputReport(ctx, wb, QStringLiteral("Статистика по водителям"), false, QStringLiteral("Статистика по водителям"));
}

}  // namespace kv::report
