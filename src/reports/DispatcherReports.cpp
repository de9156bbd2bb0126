/*
 * Makes the dispatcher's settlement and part-payment reports by filling in the layouts that the
 * client's reports also use and handing them to the shared builders. What is special to the
 * dispatcher goes along as callbacks, which add conditions and bound values to the builder's query
 * or read the balance. The output functions first build the workbook, then pass it on with an
 * audit text naming the dispatcher. The order count runs a query of its own with similar
 * conditions.
 */
#include "reports/DispatcherReports.h"

#include "platform/db/Query.h"
#include "reports/ClientReports.h"
#include "shell/AppContext.h"
#include "shell/Session.h"

namespace kv::report {

using db::Query;
using office::Workbook;

QString DispName(AppContext& ctx, int dispId)
{
    Query q(ctx.db(), QStringLiteral("select ФИО from Диспетчеры where ID=:ID"));
    q.bind(QStringLiteral("ID"), dispId).open();
    return q.eof() ? QString() : q.str(QStringLiteral("ФИО"));
}

Workbook BuildDispCashReport(AppContext& ctx, const DispReportRequest& r)
{
    CashLayout layout;
    layout.title = QStringLiteral("Расчет по диспетчеру");
    layout.subject = DispName(ctx, r.dispId);
    layout.firmId = r.firmId;
    layout.begin = r.begin;
    layout.end = r.end;
    layout.dispatcherSide = true;
    layout.invoiceColumn = false;
    // The callbacks hold the request and the context by reference, so the layout must not outlive
    // this call; it is used up by the builder below.
    layout.counterparty = [&](Query& q) { q.add(QStringLiteral("where Диспетчер_ID=:Диспетчер")).bind(QStringLiteral("Диспетчер"), r.dispId); };
    layout.balance = [&] {
        Query balance(ctx.db(), QStringLiteral("select ДспОстаток from Диспетчеры where ID=:ID"));
        balance.bind(QStringLiteral("ID"), r.dispId).open();
        // With no such dispatcher the balance is a default amount, not an error.
        return balance.eof() ? Money() : balance.money(QStringLiteral("ДспОстаток"));
    };
    return BuildCashReport(ctx, layout);
}

QString DispCashReport(AppContext& ctx, const DispReportRequest& r)
{
    const Workbook wb = BuildDispCashReport(ctx, r);
    return OutputReport(ctx, wb, QStringLiteral("Расчет по диспетчеру"), r.toPrint,
                        QStringLiteral("Формирование расчета за период по диспетчеру ") + DispName(ctx, r.dispId));
}

Workbook BuildDispPiecePaymentReport(AppContext& ctx, const DispReportRequest& r)
{
    PiecePaymentLayout layout;
    layout.title = QStringLiteral("Частичная оплата диспетчеру");
    layout.subject = DispName(ctx, r.dispId);
    layout.begin = r.begin;
    layout.end = r.end;
    layout.dispatcherSide = true;
    layout.counterparty = [&](Query& q) { q.add(QStringLiteral("where Диспетчер_ID=:Диспетчер")).bind(QStringLiteral("Диспетчер"), r.dispId); };
    // Added after the period, hence the leading "and". The null test is needed because a null flag
    // does not equal the bound "no", and such orders would otherwise be missing.
    layout.scope = [&](Query& q) {
        q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID and Клиент_ID>0 and (ОплатаДиспетчеру=:Нет or ОплатаДиспетчеру is null)"));
        q.bind(QStringLiteral("Нет"), ctx.dialect().GetBool(false));
        q.add(ctx.session().UserGroup);
        // A firm of -1 stands for all firms and leaves the condition out.
        if (r.firmId != -1)
            q.add(QStringLiteral("and Фирма_ID=:Фирма")).bind(QStringLiteral("Фирма"), r.firmId);
    };
    return BuildPiecePaymentReport(ctx, layout);
}

QString DispPiecePaymentReport(AppContext& ctx, const DispReportRequest& r)
{
    const Workbook wb = BuildDispPiecePaymentReport(ctx, r);
    return OutputReport(ctx, wb, QStringLiteral("Частичная оплата диспетчеру"), r.toPrint,
                        QStringLiteral("Отчет по частичной оплате диспетчеру ") + DispName(ctx, r.dispId));
}

int DispOrderCount(AppContext& ctx, const DispReportRequest& r, bool unpaidOnly)
{
    Query q(ctx.db());
    q.add(QStringLiteral("select count(*) as N from Заказы, Оплата where Диспетчер_ID=:Диспетчер"));
    AddPeriod(q, QStringLiteral("НачалоЗаказа"), r.begin, r.end);
    if (unpaidOnly) {
        // A flag never filled in counts as unpaid, as in the part-payment report.
        q.add(QStringLiteral("and (ОплатаДиспетчеру=:Нет or ОплатаДиспетчеру is null)"));
        q.bind(QStringLiteral("Нет"), ctx.dialect().GetBool(false));
    }
    q.add(QStringLiteral("and Заказ_ID=Заказы.ID and Клиент_ID>0"));
    q.add(ctx.session().UserGroup);
    q.add(QStringLiteral("and Фирма_ID=:Фирма"));
    // The dispatcher's parameter stands in the first piece of the text but is bound only here;
    // binding goes by name, so its order is free.
    q.bind(QStringLiteral("Диспетчер"), r.dispId).bind(QStringLiteral("Фирма"), r.firmId).open();
    // A count gives one row even when no order matches, so there is no test for an empty result.
    return q.integer(QStringLiteral("N"));
}

}  // namespace kv::report
