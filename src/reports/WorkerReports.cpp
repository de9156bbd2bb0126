/*
 * Builds four reports on one performer for a period: the settlement, the detailed list of
 * services, the part payments and the expenses; it also counts the performer's orders. Each Build
 * function returns a workbook, and its partner passes that workbook to OutputReport with a line
 * naming the performer. The first two write their sheets row by row, with y as the last row used,
 * while the other two fill a layout with callbacks and leave the writing to a shared builder.
 * Except for the expenses and the count, the figures join two sources: orders the performer
 * carries out itself and engagements on orders from Привлечены.
 */
#include "reports/WorkerReports.h"

#include "documents/InvoiceRegister.h"
#include "platform/db/Query.h"
#include "reports/ClientReports.h"
#include "shell/AppContext.h"

#include <map>
#include <optional>
#include <utility>

namespace kv::report {

using db::Query;
using office::Sheet;
using office::Workbook;

namespace {

// In the settlement, red marks an unpaid sum with no part payments and a closing debt that is not
// zero; green marks an order that is paid in part.
const office::Color kRed{0xFF, 0, 0};
const office::Color kGreen{0, 0xB3, 0};

// The short name goes into the line passed to OutputReport and the full name into the report's
// title; the last two are used by the signature blocks of the detailed report.
struct WorkerNames {
    QString name, fullName, inPerson, signer;
};

// An unknown performer gives four empty strings and no error, so a report is still built, with an
// empty name in its title.
WorkerNames ReadWorkerNames(AppContext& ctx, int workerId)
{
    Query q(ctx.db(), QStringLiteral("select Исполнитель, ИспПолнНаим, ИспВЛице, ИспПодпись from Исполнители where ID=:ID"));
    q.bind(QStringLiteral("ID"), workerId).open();
    if (q.eof())
        return {};
    return {q.str(QStringLiteral("Исполнитель")), q.str(QStringLiteral("ИспПолнНаим")), q.str(QStringLiteral("ИспВЛице")),
            q.str(QStringLiteral("ИспПодпись"))};
}

// What an order earns the performer: its sum, less the cash the client
// handed it when the order says so ("Показать сумму разницы"), as the
// order window shows the difference.
Money WorkerDue(const Query& q)
{
    const Money due = q.money(QStringLiteral("СуммаИсполнителю"));
    // The result can be negative: with 5000 due and 6000 taken in cash it is -1000, which lowers
    // the totals it is added to. The query passed in has to select СуммаИсполнителю, Сумма and
    // NalToWorker.
    return q.boolean(QStringLiteral("NalToWorker")) ? due - q.money(QStringLiteral("Сумма")) : due;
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
    // A negative amount is painted too, not just a positive debt.
    if (m != Money())
        Paint(s, row, col, kRed);
}

// An order that took rows first..last: its number and day merged over them,
// at the top.
void MergeOrderCells(Sheet& s, int first, int last)
{
    // An order with no payment rows occupies a single row and needs no merging.
    if (last <= first)
        return;
    for (int c = 1; c <= 2; ++c) {
        s.range({{first, c}, {last, c}}).merge();
        s.cell({first, c}).setAlignment({}, office::VAlign::Top);
    }
}

// The firm and user-group conditions the performer's orders share.
// The user's scope and the firm (-1 all): by default the firm that pays
// the performer, or the one that bills the order.
void AddScope(AppContext& ctx, Query& q, int firmId, bool billingFirm = false)
{
    // The added texts continue an existing condition, so the caller must already have written
    // "where" with at least one condition. The firm's column is unqualified and has to be
    // unambiguous among the tables of that query.
    q.add(ctx.session().UserGroup);
    if (firmId != -1)
        q.add(billingFirm ? QStringLiteral("and Фирма_ID=:Фирма") : QStringLiteral("and ФирмаИсп_ID=:Фирма"))
            .bind(QStringLiteral("Фирма"), firmId);
}

}  // namespace

// Lists each order with its payments in rows beneath it, then the engagements, and keeps two
// running totals, paid and debt, from which the closing lines are made.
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
    // The join with Оплата is an inner one, so an order without a payment row is not listed.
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
        // due is the full sum, against which the part payments are measured; amount is what the
        // row shows and what enters the totals. They differ only when the order's cash went to the
        // performer.
        const Money due = q.money(QStringLiteral("СуммаИсполнителю"));
        const Money amount = WorkerDue(q);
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
            // Paid at once: a single payment row with the whole amount on the order's payment day.
            paid += amount;
            paidRow(amount, paidOn);
        } else if (done && pieces < due) {
            // Marked as paid, but the pieces do not reach the sum: the remainder is shown as a
            // last payment on the order's payment day. With 1000 due and 600 in pieces, that row
            // shows 400.
            paid += amount;
            pieceRows(false);
            paidRow(due - pieces, paidOn);
        } else if (!done && none) {
            // Unpaid with nothing paid in part, whatever its sum: a debt.
            debt += amount;
            Paint(s, row, 3, kRed);
        } else if (pieces >= due) {
            // The pieces cover the sum, so the order counts as paid even if it is not marked so.
            paid += amount;
            pieceRows(false);
        } else {
            // What is left is an order not marked as paid, with pieces that fall short of the sum.
            debt += amount;
            Paint(s, row, 3, kGreen);
            pieceRows(true);
        }
        // y has moved past row only if payment rows were written, so it marks the end of this
        // order's rows.
        MergeOrderCells(s, row, y);
    }

    // The orders it was engaged on as an additional performer, whoever drove.
    Query e(ctx.db());
    e.add(QStringLiteral("select НачалоЗаказа, ИспСум, ИспОпл, ИспОплДата, Заказ_ID, OrderNum"));
    e.add(QStringLiteral("from Привлечены, Заказы where Привлечены.Исполнитель_ID=:Исполнитель"));
    // The period, the user's scope and the firm are tested in a sub-select that reads Заказы
    // alone, so their unqualified columns refer to that table and not to Привлечены.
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
        // An order without a number of its own is shown by its key, written as a number.
        if (number.isEmpty())
            s.set(y, 1, double(e.integer(QStringLiteral("Заказ_ID"))));
        else
            s.set(y, 1, number);
        SetDay(s, y, 2, e.dateTime(QStringLiteral("НачалоЗаказа")));
        const Money sum = e.money(QStringLiteral("ИспСум"));
        SetMoney(s, y, 3, sum, true);
        // An engagement has no part payments here: its sum goes wholly to paid or wholly to debt.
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
    // Drawn while y is still the last listed row, so the closing lines stay outside the grid.
    Grid(s, y, 6);

    y += 2;
    s.set(y, 1, QStringLiteral("Итого к оплате:"));
    // Each amount listed above went into paid, into debt, or was split between them, so their sum
    // is the total for the period. It has to be written before the advance is taken off debt
    // below.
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
    // The balance is read from the performer's own row, so it does not depend on the period, the
    // driver or the firm chosen for the report.
    Query balance(ctx.db(), QStringLiteral("select ИспОстаток from Исполнители where ID=:ID"));
    balance.bind(QStringLiteral("ID"), r.workerId).open();
    const Money advance = balance.eof() ? Money() : balance.money(QStringLiteral("ИспОстаток"));
    ++y;
    s.set(y, 1, QStringLiteral("Остаток на счету:"));
    SetMoney(s, y, 4, advance);
    BoldRow(s, y, 6);
    // Taken off only after the debt line is written, so that both figures appear: a debt of 500
    // with 200 on the account leaves 300. A larger balance makes the remainder negative.
    debt -= advance;
    ++y;
    s.set(y, 1, QStringLiteral("Остаток долга:"));
    SetDebtMoney(s, y, 3, debt);
    BoldRow(s, y, 6);

    // With -1, all firms, there is no single firm to sign for.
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

namespace {

// Matches the number of captions given to HeaderRow in the detailed report; the performer's sum is
// in the last column.
constexpr int kDetailColumns = 14;

// The performer's hour and kilometre rates of an order: the tariff's, else
// the vehicle type's; its own price of the type before both; the driver's
// own rates before all when either is set. Price rows and drivers are read
// once per report.
class WorkerRates {
public:
    WorkerRates(AppContext& ctx, int workerId) : m_ctx(ctx), m_workerId(workerId) {}

    // Each later source replaces both rates together, never just one. With 500 and 10 from the
    // type, 600 and 12 from the tariff and a driver's own 0 and 15, the result is 0 and 15. The
    // order's query must select the type's two rates and the keys of the tariff, the vehicle type
    // and the driver.
    std::pair<Money, Money> of(const Query& order)
    {
        Money hour = order.money(QStringLiteral("СтавкаИсполнителя")), perKm = order.money(QStringLiteral("ПробегИсполнителя"));
        if (const int tariff = order.integer(QStringLiteral("Тариф_ID")); tariff >= 1) {
            const std::pair<Money, Money>& t = cached(m_tariffs, tariff, [&] {
                Query q(m_ctx.db(), QStringLiteral("select СтавкаИсполнителя, ПробегИсполнителя from Тарифы where ID=:ID"));
                q.bind(QStringLiteral("ID"), tariff).open();
                // A tariff key without a row gives zero rates; it does not fall back to those of
                // the vehicle type.
                return q.eof() ? std::pair<Money, Money>{} : std::pair{q.money(QStringLiteral("СтавкаИсполнителя")), q.money(QStringLiteral("ПробегИсполнителя"))};
            });
            hour = t.first;
            perKm = t.second;
        }
        const int type = order.integer(QStringLiteral("ТипТС_ID"));
        const auto& price = cached(m_prices, type, [&]() -> std::optional<std::pair<Money, Money>> {
            // If the performer has several prices for one type, the row with the lowest ID is
            // taken.
            Query q(m_ctx.db(), QStringLiteral("select Аренда, Пробег from ИспПрайс where Исполнитель_ID=:W and ТипТС_ID=:T order by ID"));
            q.bind(QStringLiteral("W"), m_workerId).bind(QStringLiteral("T"), type).open();
            if (q.eof())
                return std::nullopt;
            return std::pair{q.money(QStringLiteral("Аренда")), q.money(QStringLiteral("Пробег"))};
        });
        if (price) {
            hour = price->first;
            perKm = price->second;
        }
        // The order's own driver, by its key (names repeat).
        const int driver = order.integer(QStringLiteral("Водитель_ID"));
        const auto& own = cached(m_drivers, driver, [&]() -> std::optional<std::pair<Money, Money>> {
            Query q(m_ctx.db(), QStringLiteral("select ЧасТариф, КмТариф from Водители where ID=:ID"));
            q.bind(QStringLiteral("ID"), driver).open();
            if (q.eof())
                return std::nullopt;
            const Money h = q.money(QStringLiteral("ЧасТариф")), k = q.money(QStringLiteral("КмТариф"));
            // Two zero rates mean the driver has none of his own, so the rates found so far stand.
            if (h == Money() && k == Money())
                return std::nullopt;
            return std::pair{h, k};
        });
        if (own) {
            hour = own->first;
            perKm = own->second;
        }
        return {hour, perKm};
    }

private:
    // load runs only when the key is not in the map yet. The returned reference stays valid while
    // more keys are added, because std::map does not move its elements.
    template <class Map, class Load>
    static const typename Map::mapped_type& cached(Map& map, int key, Load load)
    {
        auto it = map.find(key);
        if (it == map.end())
            it = map.emplace(key, load()).first;
        return it->second;
    }

    // Held by reference, so the context must outlive this object; the report keeps it as a local
    // for one run.
    AppContext& m_ctx;
    int m_workerId;
    std::map<int, std::pair<Money, Money>> m_tariffs;
    // An empty optional records that a lookup found nothing, so the same key is not queried again
    // for the next order.
    std::map<int, std::optional<std::pair<Money, Money>>> m_prices, m_drivers;
};

}  // namespace

// Both forms of the report are written with the same 14 column numbers. Without useDetails,
// columns 5 to 13 get no order data and are removed at the end, which keeps a single layout to
// maintain.
Workbook BuildWorkerDetailReport(AppContext& ctx, const WorkerReportRequest& r)
{
    db::Database& db = ctx.db();
    const WorkerNames names = ReadWorkerNames(ctx, r.workerId);
    Workbook wb = NewReport(ctx, QStringLiteral("Детализация оказания услуг"));
    Sheet& s = wb.sheet(1);
    ThreeLineTitle(s, names.fullName, QStringLiteral("Детализация оказания услуг по исполнителю"), PeriodText(r.begin, r.end), kDetailColumns);
    HeaderRow(s, {QStringLiteral("Дата"), QStringLiteral("Марка"), QStringLiteral("Номер"), QStringLiteral("Водитель"), QStringLiteral("Цена 1 ч."),
                  QStringLiteral("Цена 1 км"), QStringLiteral("км"), QStringLiteral("Под."), QStringLiteral("Эксп."), QStringLiteral("Расходы"),
                  QStringLiteral("Приб."), QStringLiteral("Убыт."), QStringLiteral("Кол.час"), QStringLiteral("Итого")});

    // The performer's orders with their vehicle, driver and type where
    // they have them: what it earned is listed whether or not these are
    // filled in (the settlement lists them too).
    Query q(db);
    q.add(QStringLiteral("select Заказы.ID as ID, Заказы.Тариф_ID as Тариф_ID, Заказы.ОбщееВремя as ОбщееВремя, Водители.Водитель as Водитель,"));
    q.add(QStringLiteral("Заказы.Водитель_ID as Водитель_ID, Заказы.НачалоЗаказа as НачалоЗаказа, Заказы.ОкончаниеЗаказа as ОкончаниеЗаказа,"));
    q.add(QStringLiteral("Авто.Марка as Марка, Авто.Номер as Номер, Заказы.Межгород as Межгород, Заказы.Экспедирование as Экспедирование,"));
    q.add(QStringLiteral("ТС.ВремяПодачи as ВремяПодачи, ТС.СтавкаИсполнителя as СтавкаИсполнителя, ТС.ПробегИсполнителя as ПробегИсполнителя,"));
    q.add(QStringLiteral("Оплата.Сумма as Сумма, Оплата.СуммаИсполнителю as СуммаИсполнителю, Оплата.Пробег as КМ, Оплата.NalToWorker as NalToWorker,"));
    q.add(QStringLiteral("Заказы.ТипТС_ID as ТипТС_ID"));
    // Only the payment row is required; the vehicle, the driver and the type are joined so that a
    // missing one leaves empty cells instead of dropping the order.
    q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID left join Водители on Водители.ID=Заказы.Водитель_ID"));
    q.add(QStringLiteral("left join ТС on ТС.ID=Заказы.ТипТС_ID"));
    q.add(QStringLiteral("where Заказы.Исполнитель_ID=:Исполнитель"));
    if (r.driverId != 0)
        q.add(QStringLiteral("and Заказы.Водитель_ID=:Водитель")).bind(QStringLiteral("Водитель"), r.driverId);
    AddPeriod(q, QStringLiteral("Заказы.НачалоЗаказа"), r.begin, r.end);
    q.add(QStringLiteral("and Заказы.Клиент_ID>0"));
    q.add(ctx.session().UserGroup);
    if (r.firmId != -1)
        q.add(QStringLiteral("and Заказы.ФирмаИсп_ID=:Фирма")).bind(QStringLiteral("Фирма"), r.firmId);
    q.add(OrderSequence(ctx));
    q.bind(QStringLiteral("Исполнитель"), r.workerId).open();

    WorkerRates rates(ctx, r.workerId);
    // hours is kept in minutes, as are the order's times added to it.
    int y = 2, orders = 0, hours = 0;
    Money expenses, total;
    for (; !q.eof(); q.next()) {
        ++y;
        ++orders;
        s.set(y, 1, DayOf(q.dateTime(QStringLiteral("НачалоЗаказа"))));
        s.set(y, 2, q.str(QStringLiteral("Марка")));
        s.set(y, 3, q.str(QStringLiteral("Номер")));
        s.set(y, 4, q.str(QStringLiteral("Водитель")));
        const Money sum = WorkerDue(q);
        SetMoney(s, y, 14, sum);
        // Added before the short form skips the rest of the row, so both forms give the same
        // total.
        total += sum;
        if (!r.useDetails)
            continue;
        const bool forwarded = q.boolean(QStringLiteral("Экспедирование"));
        // Intercity orders show dashes for the two rates and the lead time, and no rates are
        // looked up for them.
        if (q.boolean(QStringLiteral("Межгород"))) {
            for (int col : {5, 6, 8})
                SetDash(s, y, col);
        } else {
            const auto [hour, perKm] = rates.of(q);
            SetMoney(s, y, 5, hour);
            SetMoney(s, y, 6, perKm);
            s.set(y, 8, RegisterTimeText(q.integer(QStringLiteral("ВремяПодачи"))));
        }
        s.set(y, 7, q.value(QStringLiteral("КМ")).toDouble());
        s.set(y, 9, forwarded ? QStringLiteral("1:00") : QStringLiteral("0:00"));
        Query e(db, QStringLiteral("select sum(Исп_Расходные) as Исп_Расходные from Расходные where Заказ_ID=:ID"));
        e.bind(QStringLiteral("ID"), q.integer(QStringLiteral("ID"))).open();
        const Money orderExpenses = e.eof() ? Money() : e.money(QStringLiteral("Исп_Расходные"));
        SetMoney(s, y, 10, orderExpenses);
        expenses += orderExpenses;
        s.set(y, 11, ClockText(q.dateTime(QStringLiteral("НачалоЗаказа"))));
        s.set(y, 12, ClockText(q.dateTime(QStringLiteral("ОкончаниеЗаказа"))));
        // Forwarding adds a flat hour, the same one shown as 1:00 in column 9. An order of 450
        // minutes with forwarding counts as 510, that is 8 hours 30 minutes.
        const int orderHours = q.integer(QStringLiteral("ОбщееВремя")) + (forwarded ? 60 : 0);
        SetMinutes(s, y, 13, orderHours);
        hours += orderHours;
    }

    // Its engagements as an additional performer on orders of the period,
    // with the engaged vehicle and driver where they are given.
    Query e(db);
    e.add(QStringLiteral("select Заказы.НачалоЗаказа as НачалоЗаказа, Авто.Марка as Марка, Авто.Номер as Номер, Водители.Водитель as Водитель,"));
    e.add(QStringLiteral("Привлечены.ИспСум as ИспСум"));
    e.add(QStringLiteral("from Привлечены inner join Заказы on Заказы.ID=Привлечены.Заказ_ID"));
    e.add(QStringLiteral("left join Авто on Авто.ID=Привлечены.Авто_ID left join Водители on Водители.ID=Привлечены.Водитель_ID"));
    e.add(QStringLiteral("where Привлечены.Исполнитель_ID=:Исполнитель"));
    // The chosen driver is compared with the one on the engagement, not with the order's own
    // driver; the settlement does not narrow its engagements by driver.
    if (r.driverId != 0)
        e.add(QStringLiteral("and Привлечены.Водитель_ID=:Водитель")).bind(QStringLiteral("Водитель"), r.driverId);
    e.add(QStringLiteral("and Привлечены.Заказ_ID in (select ID from Заказы where"));
    AddPeriod(e, QStringLiteral("НачалоЗаказа"), r.begin, r.end, false);
    e.add(QStringLiteral("and Клиент_ID>0"));
    AddScope(ctx, e, r.firmId);
    e.add(QStringLiteral(") order by Привлечены.Заказ_ID, Привлечены.ID"));
    e.bind(QStringLiteral("Исполнитель"), r.workerId).open();
    for (; !e.eof(); e.next()) {
        ++y;
        // orders counts rows, so two engagements on one order add two.
        ++orders;
        s.set(y, 1, DayOf(e.dateTime(QStringLiteral("НачалоЗаказа"))));
        s.set(y, 2, e.str(QStringLiteral("Марка")));
        s.set(y, 3, e.str(QStringLiteral("Номер")));
        s.set(y, 4, e.str(QStringLiteral("Водитель")));
        if (r.useDetails) {
            // The engagement carries none of the detail figures, so one dash stands across columns
            // 5 to 13.
            s.range({{y, 5}, {y, 13}}).merge();
            SetDash(s, y, 5);
        }
        const Money sum = e.money(QStringLiteral("ИспСум"));
        SetMoney(s, y, 14, sum);
        total += sum;
    }

    // Remembers where the list ends, since the grid is drawn only after the totals. With the last
    // row at 10, row 11 carries just the lines above the totals and row 12 the totals themselves.
    const int lastRow = y;
    ++y;
    for (int col : {10, 13, 14})
        s.cell({y, col}).setBorders(office::EdgeBottom);
    ++y;
    s.set(y, 1, QStringLiteral("Всего заказов:  ") + QString::number(orders));
    SetMoney(s, y, 10, expenses);
    SetMinutes(s, y, 13, hours);
    SetMoney(s, y, 14, total);
    BoldRow(s, y, kDetailColumns);

    Grid(s, lastRow, kDetailColumns);
    // Fitting sets all the columns first; the day and the sum then get fixed widths.
    s.autoFitColumns(1, kDetailColumns);
    s.setColumnWidth(1, 14);
    s.setColumnWidth(14, 14);
    if (r.firmId != -1 && r.useDetails)
        SignatureBlocks(ctx, s, y, r.firmId, 10, names.fullName, names.inPerson, names.signer);
    // Without the breakdown its columns go: the day, the vehicle, the
    // driver and the sum are left.
    if (!r.useDetails)
        s.deleteColumns(5, 9);

    s.select({2, 1});
    FitTitle(s);
    SetupPage(ctx, s, r.useDetails);
    return wb;
}

QString WorkerDetailReport(AppContext& ctx, const WorkerReportRequest& r)
{
    const Workbook wb = BuildWorkerDetailReport(ctx, r);
    return OutputReport(ctx, wb, QStringLiteral("Детализация оказания услуг"), r.toPrint,
                        QStringLiteral("Детализация оказания услуг по исполнителю ") + ReadWorkerNames(ctx, r.workerId).name);
}

// Supplies the conditions and the additional rows; the shared builder runs the query and writes
// the sheet. The callbacks capture local variables by reference, so the layout must not be kept
// after this function returns.
Workbook BuildWorkerPiecePaymentReport(AppContext& ctx, const WorkerReportRequest& r)
{
    PiecePaymentLayout layout;
    layout.title = QStringLiteral("Частичная оплата исполнителю");
    layout.subject = ReadWorkerNames(ctx, r.workerId).fullName;
    layout.begin = r.begin;
    layout.end = r.end;
    layout.workerSide = true;
    layout.counterparty = [&](Query& q) {
        // This callback opens the condition with "where", so it has to be applied before the
        // scope, whose text starts with "and".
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
        // A payment flag that was never filled in counts as unpaid, the same as an explicit no.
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
            // An engagement has no part payments, so nothing is shown as paid and the whole sum
            // remains.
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

// Only orders the performer carries out itself are covered; engagements are not added here, unlike
// in the other three reports.
Workbook BuildWorkerExpencesReport(AppContext& ctx, const WorkerReportRequest& r)
{
    ExpencesLayout layout;
    layout.sheet = QStringLiteral("Расходы исполнителя");
    layout.subject = ReadWorkerNames(ctx, r.workerId).fullName;
    if (r.driverId != 0) {
        Query d(ctx.db(), QStringLiteral("select Водитель from Водители where ID=:ID"));
        d.bind(QStringLiteral("ID"), r.driverId).open();
        // If the driver is not found or has no name, the subject remains the performer alone.
        if (const QString driver = d.eof() ? QString() : d.str(QStringLiteral("Водитель")); !driver.isEmpty())
            layout.subject += QStringLiteral(" — водитель ") + driver;
    }
    layout.title = QStringLiteral("Отчет по расходам исполнителя");
    layout.begin = r.begin;
    layout.end = r.end;
    layout.workerSide = true;
    layout.scope = [&](Query& q) {
        // Unlike the part payments' callback, this one begins with "and": it continues a condition
        // already started by the builder.
        q.add(QStringLiteral("and Исполнитель_ID=:Исполнитель")).bind(QStringLiteral("Исполнитель"), r.workerId);
        if (r.driverId != 0)
            q.add(QStringLiteral("and Водитель_ID=:Водитель")).bind(QStringLiteral("Водитель"), r.driverId);
        q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID and Заказы.Клиент_ID>0"));
        AddScope(ctx, q, r.firmId, true);  // the firm that bills the order, as the part payments
    };
    return BuildExpencesReport(ctx, layout);
}

QString WorkerExpencesReport(AppContext& ctx, const WorkerReportRequest& r)
{
    const Workbook wb = BuildWorkerExpencesReport(ctx, r);
    return OutputReport(ctx, wb, QStringLiteral("Отчет по расходам исполнителя"), r.toPrint,
                        QStringLiteral("Отчет по расходам исполнителя ") + ReadWorkerNames(ctx, r.workerId).name);
}

// Counts the performer's own orders and not its engagements, so 0 does not mean that a report with
// engagements would be empty. billingFirm should follow the report in question: the settlement and
// the detailed list go by ФирмаИсп_ID, the part payments and expenses by Фирма_ID.
int WorkerOrderCount(AppContext& ctx, const WorkerReportRequest& r, bool unpaidOnly, bool billingFirm)
{
    // An incomplete request gives 0 without a query. A firm of 0 means none is chosen, while -1
    // stands for all firms and passes.
    if (r.workerId == 0 || r.firmId == 0 || !r.begin.isValid() || !r.end.isValid())
        return 0;
    Query q(ctx.db());
    q.add(QStringLiteral("select count(*) as N from Заказы, Оплата where Исполнитель_ID=:Исполнитель"));
    AddPeriod(q, QStringLiteral("НачалоЗаказа"), r.begin, r.end);
    if (r.driverId != 0)
        q.add(QStringLiteral("and Водитель_ID=:Водитель")).bind(QStringLiteral("Водитель"), r.driverId);
    // The same test of the payment flag as in the part payments report, so that both select the
    // same orders.
    if (unpaidOnly)
        q.add(QStringLiteral("and (ОплатаИсполнителю=:Нет or ОплатаИсполнителю is null)")).bind(QStringLiteral("Нет"), ctx.dialect().GetBool(false));
    q.add(QStringLiteral("and Заказ_ID=Заказы.ID and Клиент_ID>0"));
    AddScope(ctx, q, r.firmId, billingFirm);
    q.bind(QStringLiteral("Исполнитель"), r.workerId).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("N"));
}

}  // namespace kv::report
