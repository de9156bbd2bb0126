#include "reports/WorkerReports.h"

#include "platform/db/Query.h"
#include "reports/ClientReports.h"
#include "shell/AppContext.h"

namespace kv::report {

using db::Query;
using office::Sheet;
using office::Workbook;

namespace {

const office::Color kRed{0xFF, 0, 0};
const office::Color kGreen{0, 0xB3, 0};

struct WorkerNames {
    QString name, fullName;
};

WorkerNames ReadWorkerNames(AppContext& ctx, int workerId)
{
    Query q(ctx.db(), QStringLiteral("select Исполнитель, ИспПолнНаим from Исполнители where ID=:ID"));
    q.bind(QStringLiteral("ID"), workerId).open();
    if (q.eof())
        return {};
    return {q.str(QStringLiteral("Исполнитель")), q.str(QStringLiteral("ИспПолнНаим"))};
}

void Paint(Sheet& s, int row, int col, const office::Color& color)
{
    office::Font f;
    f.color = color;
    s.cell({row, col}).setFont(f);
}

// Money in red when it is not zero.
void SetDebtMoney(Sheet& s, int row, int col, const Money& m)
{
    SetMoney(s, row, col, m);
    if (m != Money())
        Paint(s, row, col, kRed);
}

// An order that took rows first..last: its number and day merged over them,
// at the top.
void MergeOrderCells(Sheet& s, int first, int last)
{
    if (last <= first)
        return;
    for (int c = 1; c <= 2; ++c) {
        s.range({{first, c}, {last, c}}).merge();
        s.cell({first, c}).setAlignment({}, office::VAlign::Top);
    }
}

// The firm and user-group conditions the performer's orders share.
void AddScope(AppContext& ctx, Query& q, int firmId)
{
    q.add(ctx.session().UserGroup);
    if (firmId != -1)
        q.add(QStringLiteral("and ФирмаИсп_ID=:Фирма")).bind(QStringLiteral("Фирма"), firmId);
}

}  // namespace

Workbook BuildWorkerCashReport(AppContext& ctx, const WorkerReportRequest& r)
{
    const WorkerNames names = ReadWorkerNames(ctx, r.workerId);
    Money paid, debt;
    Workbook wb = NewReport(ctx, QStringLiteral("Расчет по исполнителю"));
    Sheet& s = wb.sheet(1);
    ThreeLineTitle(s, names.fullName, QStringLiteral("Расчет по исполнителю"), PeriodText(r.begin, r.end), 5);
    HeaderRow(s, {QStringLiteral("№ заказа"), QStringLiteral("Дата заказа"), QStringLiteral("Сумма"), QStringLiteral("Оплачено"),
                  QStringLiteral("Дата оплаты"), QStringLiteral("Комментарий")});
    int y = 2;

    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, НачалоЗаказа, Сумма, СуммаИсполнителю, ОплатаИсполнителю, ОплИспДата, NalToWorker"));
    q.add(QStringLiteral("from Заказы, Оплата where Исполнитель_ID=:Исполнитель"));
    if (r.driverId != 0)
        q.add(QStringLiteral("and Водитель_ID=:Водитель")).bind(QStringLiteral("Водитель"), r.driverId);
    AddPeriod(q, QStringLiteral("НачалоЗаказа"), r.begin, r.end);
    q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID and Клиент_ID>0"));
    AddScope(ctx, q, r.firmId);
    q.add(QStringLiteral("order by НачалоЗаказа, Заказы.ID"));
    q.bind(QStringLiteral("Исполнитель"), r.workerId).open();
    for (; !q.eof(); q.next()) {
        ++y;
        const int row = y;
        const int id = q.integer(QStringLiteral("ID"));
        SetOrder(s, y, 1, q.str(QStringLiteral("OrderNum")), id);
        SetDay(s, y, 2, q.dateTime(QStringLiteral("НачалоЗаказа")));
        const Money due = q.money(QStringLiteral("СуммаИсполнителю"));
        // Cash the client handed the performer is already with it.
        const Money amount = q.boolean(QStringLiteral("NalToWorker")) ? due - q.money(QStringLiteral("Сумма")) : due;
        SetMoney(s, y, 3, amount, true);
        const bool done = q.boolean(QStringLiteral("ОплатаИсполнителю"));
        const QDateTime paidOn = q.dateTime(QStringLiteral("ОплИспДата"));
        Query sum(ctx.db(), QStringLiteral("select sum(ВодЧастОплСум) as ВодЧастОплСум from ВодЧастОпл where Заказ_ID=:ID"));
        sum.bind(QStringLiteral("ID"), id).open();
        const Money pieces = sum.eof() ? Money() : sum.money(QStringLiteral("ВодЧастОплСум"));

        const auto paidRow = [&](const Money& m, const QDateTime& day) {
            ++y;
            SetMoney(s, y, 4, m, true);
            SetDay(s, y, 5, day);
        };
        // The part payments, each its own row; counted when countThem.
        const auto pieceRows = [&](bool countThem) {
            Query part(ctx.db(), QStringLiteral("select ВодЧастОплСум, ВодЧастОплДата, Comment from ВодЧастОпл where Заказ_ID=:ID "
                                                "order by ВодЧастОплДата, ID"));
            part.bind(QStringLiteral("ID"), id).open();
            for (; !part.eof(); part.next()) {
                const Money piece = part.money(QStringLiteral("ВодЧастОплСум"));
                paidRow(piece, part.dateTime(QStringLiteral("ВодЧастОплДата")));
                s.set(y, 6, part.str(QStringLiteral("Comment")));
                if (countThem) {
                    paid += piece;
                    debt -= piece;
                }
            }
        };
        const bool none = pieces == Money();
        if (done && none) {
            paid += amount;
            paidRow(amount, paidOn);
        } else if (done && pieces < due) {
            paid += amount;
            pieceRows(false);
            paidRow(due - pieces, paidOn);
        } else if (!done && none) {
            // Unpaid with nothing paid in part, whatever its sum: a debt.
            debt += amount;
            Paint(s, row, 3, kRed);
        } else if (pieces >= due) {
            paid += amount;
            pieceRows(false);
        } else {
            debt += amount;
            Paint(s, row, 3, kGreen);
            pieceRows(true);
        }
        MergeOrderCells(s, row, y);
    }

    // The orders it was engaged on as an additional performer, whoever drove.
    Query e(ctx.db());
    e.add(QStringLiteral("select НачалоЗаказа, ИспСум, ИспОпл, ИспОплДата, Заказ_ID, OrderNum"));
    e.add(QStringLiteral("from Привлечены, Заказы where Привлечены.Исполнитель_ID=:Исполнитель"));
    e.add(QStringLiteral("and Заказы.ID=Заказ_ID and Заказ_ID in (select ID from Заказы where"));
    AddPeriod(e, QStringLiteral("НачалоЗаказа"), r.begin, r.end, false);
    e.add(QStringLiteral("and Клиент_ID>0"));
    AddScope(ctx, e, r.firmId);
    e.add(QStringLiteral(") order by Заказ_ID"));
    e.bind(QStringLiteral("Исполнитель"), r.workerId).open();
    for (; !e.eof(); e.next()) {
        ++y;
        const int row = y;
        const QString number = e.str(QStringLiteral("OrderNum"));
        if (number.isEmpty())
            s.set(y, 1, double(e.integer(QStringLiteral("Заказ_ID"))));
        else
            s.set(y, 1, number);
        SetDay(s, y, 2, e.dateTime(QStringLiteral("НачалоЗаказа")));
        const Money sum = e.money(QStringLiteral("ИспСум"));
        SetMoney(s, y, 3, sum, true);
        if (e.boolean(QStringLiteral("ИспОпл"))) {
            paid += sum;
            ++y;
            SetMoney(s, y, 4, sum, true);
            SetDay(s, y, 5, e.dateTime(QStringLiteral("ИспОплДата")));
        } else {
            debt += sum;
            Paint(s, row, 3, kRed);
        }
        MergeOrderCells(s, row, y);
    }

    const double widths[] = {9, 12, 14, 14, 14};
    for (int c = 1; c <= 5; ++c)
        s.setColumnWidth(c, widths[c - 1]);
    s.autoFitColumns(6, 6);
    Grid(s, y, 6);

    y += 2;
    s.set(y, 1, QStringLiteral("Итого к оплате:"));
    SetMoney(s, y, 3, paid + debt);
    BoldRow(s, y, 6);
    ++y;
    s.set(y, 1, QStringLiteral("Оплачено:"));
    SetMoney(s, y, 4, paid);
    BoldRow(s, y, 6);
    y += 2;
    s.set(y, 1, QStringLiteral("Задолженность:"));
    SetDebtMoney(s, y, 3, debt);
    BoldRow(s, y, 6);
    Query balance(ctx.db(), QStringLiteral("select ИспОстаток from Исполнители where ID=:ID"));
    balance.bind(QStringLiteral("ID"), r.workerId).open();
    const Money advance = balance.eof() ? Money() : balance.money(QStringLiteral("ИспОстаток"));
    ++y;
    s.set(y, 1, QStringLiteral("Остаток на счету:"));
    SetMoney(s, y, 4, advance);
    BoldRow(s, y, 6);
    debt -= advance;
    ++y;
    s.set(y, 1, QStringLiteral("Остаток долга:"));
    SetDebtMoney(s, y, 3, debt);
    BoldRow(s, y, 6);

    if (r.firmId != -1)
        SignatureBlock(ctx, s, y, r.firmId);
    FitTitle(s);
    SetupPage(ctx, s, false);
    s.select({2, 1});
    return wb;
}

QString WorkerCashReport(AppContext& ctx, const WorkerReportRequest& r)
{
    const Workbook wb = BuildWorkerCashReport(ctx, r);
    return OutputReport(ctx, wb, QStringLiteral("Расчет по исполнителю"), r.toPrint,
                        QStringLiteral("Формирование расчета за период по исполнителю ") + ReadWorkerNames(ctx, r.workerId).name);
}

Workbook BuildWorkerPiecePaymentReport(AppContext& ctx, const WorkerReportRequest& r)
{
    PiecePaymentLayout layout;
    layout.title = QStringLiteral("Частичная оплата исполнителю");
    layout.subject = ReadWorkerNames(ctx, r.workerId).fullName;
    layout.begin = r.begin;
    layout.end = r.end;
    layout.workerSide = true;
    layout.counterparty = [&](Query& q) {
        q.add(QStringLiteral("where Исполнитель_ID=:Исполнитель")).bind(QStringLiteral("Исполнитель"), r.workerId);
        if (r.driverId != 0)
            q.add(QStringLiteral("and Водитель_ID=:Водитель")).bind(QStringLiteral("Водитель"), r.driverId);
    };
    // The paying firm is the order's own firm here, as the report has it.
    const auto firmScope = [&](Query& q) {
        q.add(ctx.session().UserGroup);
        if (r.firmId != -1)
            q.add(QStringLiteral("and Фирма_ID=:Фирма")).bind(QStringLiteral("Фирма"), r.firmId);
    };
    layout.scope = [&](Query& q) {
        q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID and Клиент_ID>0 and (ОплатаИсполнителю=:Нет or ОплатаИсполнителю is null)"));
        q.bind(QStringLiteral("Нет"), ctx.dialect().GetBool(false));
        firmScope(q);
    };
    // Its unpaid engagements as an additional performer, whoever drove.
    layout.extraRows = [&](Sheet& s, int& y, Money& due, Money& rest) {
        Query e(ctx.db());
        e.add(QStringLiteral("select НачалоЗаказа, ИспСум, Заказ_ID, OrderNum"));
        e.add(QStringLiteral("from Привлечены, Заказы where Привлечены.Исполнитель_ID=:Исполнитель"));
        e.add(QStringLiteral("and Заказы.ID=Заказ_ID and (ИспОпл=:Нет or ИспОпл is null)"));
        e.add(QStringLiteral("and Заказ_ID in (select ID from Заказы where"));
        AddPeriod(e, QStringLiteral("НачалоЗаказа"), r.begin, r.end, false);
        firmScope(e);
        e.add(QStringLiteral(") order by Заказ_ID"));
        e.bind(QStringLiteral("Исполнитель"), r.workerId).bind(QStringLiteral("Нет"), ctx.dialect().GetBool(false)).open();
        for (; !e.eof(); e.next()) {
            ++y;
            const QString number = e.str(QStringLiteral("OrderNum"));
            if (number.isEmpty())
                s.set(y, 1, double(e.integer(QStringLiteral("Заказ_ID"))));
            else
                s.set(y, 1, number);
            SetDay(s, y, 2, e.dateTime(QStringLiteral("НачалоЗаказа")));
            const Money sum = e.money(QStringLiteral("ИспСум"));
            SetMoney(s, y, 3, sum);
            SetMoney(s, y, 4, Money());
            SetMoney(s, y, 5, sum);
            due += sum;
            rest += sum;
        }
    };
    return BuildPiecePaymentReport(ctx, layout);
}

QString WorkerPiecePaymentReport(AppContext& ctx, const WorkerReportRequest& r)
{
    const Workbook wb = BuildWorkerPiecePaymentReport(ctx, r);
    return OutputReport(ctx, wb, QStringLiteral("Частичная оплата исполнителю"), r.toPrint,
                        QStringLiteral("Отчет по частичной оплате исполнителю ") + ReadWorkerNames(ctx, r.workerId).name);
}

Workbook BuildWorkerExpencesReport(AppContext& ctx, const WorkerReportRequest& r)
{
    ExpencesLayout layout;
    layout.sheet = QStringLiteral("Расходы исполнителя");
    layout.subject = ReadWorkerNames(ctx, r.workerId).fullName;
    if (r.driverId != 0) {
        Query d(ctx.db(), QStringLiteral("select Водитель from Водители where ID=:ID"));
        d.bind(QStringLiteral("ID"), r.driverId).open();
        if (const QString driver = d.eof() ? QString() : d.str(QStringLiteral("Водитель")); !driver.isEmpty())
            layout.subject += QStringLiteral(" — водитель ") + driver;
    }
    layout.title = QStringLiteral("Отчет по расходам исполнителя");
    layout.begin = r.begin;
    layout.end = r.end;
    layout.workerSide = true;
    layout.scope = [&](Query& q) {
        q.add(QStringLiteral("and Исполнитель_ID=:Исполнитель")).bind(QStringLiteral("Исполнитель"), r.workerId);
        if (r.driverId != 0)
            q.add(QStringLiteral("and Водитель_ID=:Водитель")).bind(QStringLiteral("Водитель"), r.driverId);
        q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID and Заказы.Клиент_ID>0"));
        AddScope(ctx, q, r.firmId);
    };
    return BuildExpencesReport(ctx, layout);
}

QString WorkerExpencesReport(AppContext& ctx, const WorkerReportRequest& r)
{
    const Workbook wb = BuildWorkerExpencesReport(ctx, r);
    return OutputReport(ctx, wb, QStringLiteral("Отчет по расходам исполнителя"), r.toPrint,
                        QStringLiteral("Отчет по расходам исполнителя ") + ReadWorkerNames(ctx, r.workerId).name);
}

int WorkerOrderCount(AppContext& ctx, const WorkerReportRequest& r, bool unpaidOnly)
{
    if (r.workerId == 0 || r.firmId == 0 || !r.begin.isValid() || !r.end.isValid())
        return 0;
    Query q(ctx.db());
    q.add(QStringLiteral("select count(*) as N from Заказы, Оплата where Исполнитель_ID=:Исполнитель"));
    AddPeriod(q, QStringLiteral("НачалоЗаказа"), r.begin, r.end);
    if (r.driverId != 0)
        q.add(QStringLiteral("and Водитель_ID=:Водитель")).bind(QStringLiteral("Водитель"), r.driverId);
    if (unpaidOnly)
        q.add(QStringLiteral("and (ОплатаИсполнителю=:Нет or ОплатаИсполнителю is null)")).bind(QStringLiteral("Нет"), ctx.dialect().GetBool(false));
    q.add(QStringLiteral("and Заказ_ID=Заказы.ID and Клиент_ID>0"));
    AddScope(ctx, q, r.firmId);
    q.bind(QStringLiteral("Исполнитель"), r.workerId).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("N"));
}

}  // namespace kv::report
