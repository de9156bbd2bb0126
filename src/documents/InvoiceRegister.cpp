/*
 * Builds an invoice register: a sheet with one row for each order of a client, its times,
 * distance, expenses, VAT and sum, and a totals row. RegisterOrders, RegisterWithoutNds and
 * DocumentVatRule read from the database values of the kinds the builder takes as arguments.
 * CreateInvoiceRegister calls the builder, then prints or shows the workbook and writes the log
 * line. The builder opens a blank, fills the letterhead, repeats the order row to the number of
 * orders and only then writes the rows, since everything below them moves down. Client, firm and
 * letterhead come from the first order of the list.
 */
#include "documents/InvoiceRegister.h"

#include "documents/SheetFit.h"

#include "documents/BlankDrawing.h"
#include "documents/DocRoutines.h"
#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"
#include "shell/VatRates.h"
#include "shell/NamesAddresses.h"
#include "shell/ReferenceCaches.h"
#include "shell/ValueHelpers.h"

#include <QDateTime>

namespace kv {

using db::Query;
using office::Cell;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

namespace {

const QString kRegisterError = QStringLiteral("Ошибка");

// The register as the company prints it: the letterhead in rows 1 to 7,
// the column heads in row 9, the order row 10, the totals row 11, the
// signatures in rows 14 and 16.
Workbook registerBlank()
{
    using blank::arial;
    using blank::area;
    using blank::box;
    namespace r = invoiceregister;
    Workbook wb = Workbook::create(QStringLiteral("Счет-реестр"), arial(8));
    Sheet& s = wb.sheet(1);
    // The widths and the headings below are listed from column 1 on, while the arrays count from
    // 0; both must keep the same column order as the cells BuildInvoiceRegister writes by number.
    const double widths[r::Columns] = {16, 12, 14, 10, 7, 7, 7, 3, 8, 7, 7, 7, 7, 7, 7, 9, 2, 9, 11};
    for (int c = 1; c <= r::Columns; ++c)
        s.setColumnWidth(c, widths[c - 1]);
    s.set(r::Title, QStringLiteral("Счет-реестр"));
    s.cell(r::Title).setFont(arial(12, true));
    s.cell(r::Date).setFont(arial(10, true));
    box(s, area(1, 6, 2, 19), {}, arial(10, true), HAlign::Left, VAlign::Top, true);
    for (int row = 3; row <= 6; ++row)
        box(s, area(row, 6, row, 19), {}, arial(8));
    s.cell(r::PeriodFrom).setFont(arial(9));
    s.cell(r::PeriodTo).setFont(arial(9));
    box(s, area(7, 1, 7, 19), {}, arial(9, true));
    const char* const heads[r::Columns] = {"Заказ", "Тип ТС", "Водитель", "Гос. номер", "Мин. время", "Подача", "Экспед.",
                                           "Доп.", "Цена часа", "Начало", "Окончание", "Время", "Оплач. время", "Цена км",
                                           "Пробег", "Расходы", "", "НДС", "Сумма"};
    for (int c = 1; c <= r::Columns; ++c)
        s.set(r::HeadRow, c, QString::fromUtf8(heads[c - 1]));
    s.range(area(r::HeadRow, 1, r::HeadRow, r::Columns))
        .setFont(arial(8, true))
        .setAlignment(HAlign::Center, VAlign::Center)
        .setWrap(true)
        .setBorders(office::AllEdges);
    s.setRowHeight(r::HeadRow, 24);
    // This one row is the pattern that BuildInvoiceRegister repeats for the orders, so borders,
    // font and alignment common to all orders belong here.
    s.range(area(r::OrderRow, 1, r::OrderRow, r::Columns)).setFont(arial(8)).setBorders(office::AllEdges).setAlignment({}, VAlign::Center);
    s.range(area(r::OrderRow, 18, r::OrderRow, 19)).setNumberFormat(QStringLiteral("0,00"));
    s.range(area(r::TotalRow, 1, r::TotalRow, r::Columns)).setFont(arial(8, true)).setBorders(office::AllEdges);
    s.set(14, 1, QStringLiteral("Руководитель"));
    s.range(area(14, 2, 14, 4)).setBorders(office::EdgeBottom);
    s.set(16, 1, QStringLiteral("Бухгалтер"));
    s.range(area(16, 2, 16, 4)).setBorders(office::EdgeBottom);
    office::PageSetup page;
    page.landscape = true;
    page.fitToPages = std::make_pair(1, 0);
    s.setPageSetup(page);
    return wb;
}

QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// The hour has no leading zero and the minutes have two digits, as in 9:05.
QString hm(const QDateTime& t)
{
    return QStringLiteral("%1:%2").arg(t.time().hour()).arg(t.time().minute(), 2, 10, QLatin1Char('0'));
}

void setMark(Sheet& s, int row, int col)
{
    s.set(row, col, QStringLiteral("x"));
    s.cell({row, col}).setAlignment(HAlign::Center);
}

// A zero is shown as the centred "x" rather than as a figure, so that an absent value differs from
// a short one: 5 minutes still write the figure 0.0.
void setHours(Sheet& s, int row, int col, int minutes)
{
    if (minutes == 0)
        setMark(s, row, col);
    else {
        s.set(row, col, RegisterHourFigure(minutes));
        s.cell({row, col}).setAlignment(HAlign::Center);
    }
}

}  // namespace

office::BlankSource InvoiceRegisterBlankSource()
{
    namespace r = invoiceregister;
    office::BlankSource source;
    source.path = QStringLiteral("Счет-реестр.xlsx");
    source.workbook = registerBlank;
    // Each entry repeats a text that registerBlank writes in that cell of sheet 1, so a heading
    // changed there has to be changed here too.
    source.cells = {{1, r::Title, QStringLiteral("Счет-реестр")},
                    {1, {r::HeadRow, 1}, QStringLiteral("Заказ")},
                    {1, {r::HeadRow, 19}, QStringLiteral("Сумма")},
                    {1, {14, 1}, QStringLiteral("Руководитель")},
                    {1, {16, 1}, QStringLiteral("Бухгалтер")}};
    return source;
}

// Hours are not wrapped at a day, since totals pass 24 hours: 125 minutes give "2:05" and 1500
// give "25:00".
QString RegisterTimeText(int minutes)
{
    const int h = minutes / 60;
    const int rest = minutes - 60 * h;
    return QString::number(h) + (rest >= 10 ? QStringLiteral(":") : QStringLiteral(":0")) + QString::number(rest);
}

// Hours with one decimal, cut and not rounded: 100 minutes are 1.666 hours, which becomes 16
// tenths and then 1.6; 45 minutes give 0.7.
double RegisterHourFigure(int minutes)
{
    return double(static_cast<long long>(double(minutes) / 60.0 * 10.0)) / 10.0;
}

// The orders whose start lies in the period, by rising ID. A missing client, firm or date gives an
// empty list without a query. The join with Оплата leaves out orders that have no payment row.
QList<int> RegisterOrders(AppContext& ctx, int clientId, int firmId, const QDate& begin, const QDate& end)
{
    QList<int> out;
    if (clientId == 0 || firmId == 0 || !begin.isValid() || !end.isValid())
        return out;
    Query q(ctx.db(), QStringLiteral("select Заказы.ID as ID from Заказы, Оплата where Клиент_ID=:C and Заказ_ID=Заказы.ID "
                                     "and НачалоЗаказа>=:B and НачалоЗаказа<:E and Фирма_ID=:F order by Заказы.ID"));
    // The upper bound is midnight after the last day and is itself excluded, so an order starting
    // at 23:59 on the end date is included and one at 0:00 the next day is not.
    q.bind(QStringLiteral("C"), clientId)
        .bind(QStringLiteral("F"), firmId)
        .bind(QStringLiteral("B"), QDateTime(begin, QTime(0, 0)))
        .bind(QStringLiteral("E"), QDateTime(end.addDays(1), QTime(0, 0)))
        .open();
    for (; !q.eof(); q.next())
        out << q.integer(QStringLiteral("ID"));
    return out;
}

// VAT is shown only when the payment row of the order has 1 in Нал; another value, or no payment
// row, means a register without VAT.
bool RegisterWithoutNds(AppContext& ctx, int firstOrder)
{
    Query q(ctx.db(), QStringLiteral("select Нал from Оплата where Заказ_ID=:ID"));
    q.bind(QStringLiteral("ID"), firstOrder).open();
    return q.eof() || q.integer(QStringLiteral("Нал")) != 1;
}

// A given documentRate or documentRule takes the place of the stored setting, and a given rate
// also switches off the choice of rate by each order's day. The payer's name is handed out only
// when payerName is not null. Throws DocumentError for an empty list or a blank that does not
// open.
Workbook BuildInvoiceRegister(AppContext& ctx, const QList<int>& orders, bool withoutNds, QString* payerName,
                              std::optional<int> documentRate, std::optional<int> documentRule)
{
    namespace r = invoiceregister;
    // The code below relies on at least one order: it takes the first one and shifts rows by the
    // count less one.
    if (orders.isEmpty())
        throw DocumentError(kRegisterError, QStringLiteral("<b>Нет заказов</b> для формирования счета-реестра."));
    db::Database& db = ctx.db();
    const int n = int(orders.size());
    const int first = orders.first();

    // The payer: the client of the first order.
    Query payer(db, QStringLiteral("select Клиенты.ID as ID, ПолноеНаим from Клиенты, Заказы where Заказы.ID=:ID and Клиенты.ID=Заказы.Клиент_ID"));
    payer.bind(QStringLiteral("ID"), first).open();
    const int payerId = payer.eof() ? 0 : payer.integer(QStringLiteral("ID"));
    const QString payerFull = payer.eof() ? QString() : payer.str(QStringLiteral("ПолноеНаим"));
    if (payerName)
        *payerName = payerFull;

    // The period: the first and the last start of the orders.
    Query period(db);
    // The dates come from the orders themselves and not from the period they were searched by. An
    // aggregate without grouping returns one row in any case, so there is no test for an empty
    // result.
    period.add(QStringLiteral("select min(НачалоЗаказа) as Первый, max(НачалоЗаказа) as Последний from Заказы where ID in (%1)")
                   .arg(period.bindList(QStringLiteral("O"), orders)));
    period.open();
    const QDate begin = period.dateTime(QStringLiteral("Первый")).date();
    const QDate end = period.dateTime(QStringLiteral("Последний")).date();

    // The firm of the first order.
    Query firm(db, QStringLiteral("select Фирма_ID from Заказы where ID=:ID"));
    firm.bind(QStringLiteral("ID"), first).open();
    const int firmId = firm.eof() ? 0 : firm.integer(QStringLiteral("Фирма_ID"));
    ExtractData requisites(ctx);
    requisites.LoadData(firmId);

    // The rule is held within 0 to 2, whether it came from the caller or from the settings. Only
    // NdsOnTop is treated apart further down; under the other rules the VAT counts as contained in
    // the sum.
    const int rule = std::clamp(documentRule ? *documentRule : ctx.settings().LoadConstantValue(QStringLiteral("НДС_Правило")).toInt(), 0, 2);
    const int rate = documentRate ? *documentRate : ctx.settings().LoadConstantValue(QStringLiteral("НДС")).toInt();

    // The folder name is joined without a separator, so ProgramDir has to end with one.
    const office::BlankLocator blanks(ctx.env().ProgramDir + QStringLiteral("Бланки"));
    office::BlankRequest request;
    request.blank = QStringLiteral("Счет-реестр.xls");
    request.firmId = firmId;
    // The optional lets the workbook be opened inside the try block and used after it, so that
    // only a failure to open is reported as a blank that did not open.
    std::optional<Workbook> opened;
    try {
        opened.emplace(Workbook::open(blanks.find(request)));
    } catch (const office::OfficeError& e) {
        throw DocumentError(kRegisterError, QStringLiteral("Не открылся бланк <b>Счет-реестр</b>:<br>%1").arg(e.message()));
    }
    Sheet& s = opened->sheet(1);

    // The letterhead.
    s.set(r::HeadRow, 1, QStringLiteral("Заказ"));
    s.setColumnWidth(8, 3);
    s.set(r::FirmName, requisites.FirmFullName);
    QString phone = QStringLiteral("тел.: ") + requisites.Phone;
    if (!requisites.Fax.isEmpty())
        phone += QStringLiteral("   факс: ") + requisites.Fax;
    s.set(r::Phone, phone);
    s.set(r::Address, requisites.Address);
    s.set(r::Account, QStringLiteral("р/с ") + requisites.BankAccount);
    s.set(r::Bank, requisites.BankName);
    s.set(r::Date, QStringLiteral("от ") + dayText(ctx.clock().now().date()));
    s.set(r::Payer, QStringLiteral("Плательщик:  ") + payerFull);
    // When all orders start on one day, a single date with "за" replaces the pair, and the second
    // cell is cleared of what the blank may hold there.
    if (begin != end) {
        s.set(r::PeriodFrom, QStringLiteral("c ") + dayText(begin));
        s.set(r::PeriodTo, QStringLiteral("по ") + dayText(end));
    } else {
        s.set(r::PeriodFrom, QStringLiteral("за ") + dayText(begin));
        s.clear(r::PeriodTo);
    }

    // One row per order.
    s.repeatRow(r::OrderRow, n);
    const int shift = n - 1;
    s.set(r::BossMark.row + shift, r::BossMark.col, QStringLiteral("(") + requisites.BossMark + QStringLiteral(")"));
    if (!requisites.BuhMark.isEmpty())
        s.set(r::BuhMark.row + shift, r::BuhMark.col, QStringLiteral("(") + requisites.BuhMark + QStringLiteral(")"));

    int totalTime = 0;
    double totalKm = 0;
    Money totalExpenses, totalVat, totalSum;
    // The invoice of each order, 0 when the order was not read; they decide on the title at the
    // end.
    QList<int> invoices;
    for (int i = 0; i < n; ++i) {
        const int id = orders[i];
        const int row = r::OrderRow + i;
        Query q(db);
        q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, Заказы.ТипТС_ID as ТипТС_ID, ТС.Наименование as ТипТС, ТС.Минимал as Минимал,"));
        q.add(QStringLiteral("ТС.ВремяПодачи as ВремяПодачи, НачалоЗаказа, ОкончаниеЗаказа, Тариф_ID, Межгород, ОбщееВремя, Номер,"));
        q.add(QStringLiteral("Водитель, Экспедирование, ДопПодача, ТС.Аренда as Аренда, ТС.Пробег as ЦенаКМ, СуммаКлиенту,"));
        // Also an order not yet given its performer, driver, vehicle or
        // vehicle type: its row keeps its number, times and sum.
        q.add(QStringLiteral("Оплата.Пробег as КМ, Счет_ID from Заказы left join Оплата on Оплата.Заказ_ID=Заказы.ID"));
        q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID left join ТС on ТС.ID=Заказы.ТипТС_ID"));
        q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID where Заказы.ID=:ID"));
        // Appended behind the where condition, so this text must be empty or continue the
        // statement. An order the query does not return still gets its row, with its ID as the
        // number and a zero sum, which keeps the rows in step with the list.
        q.add(ctx.session().UserGroup);
        q.bind(QStringLiteral("ID"), id).open();
        const bool found = !q.eof();
        const QDateTime start = found ? q.dateTime(QStringLiteral("НачалоЗаказа")) : QDateTime();
        const QDateTime finish = found ? q.dateTime(QStringLiteral("ОкончаниеЗаказа")) : QDateTime();
        const QString number = found && !q.str(QStringLiteral("OrderNum")).isEmpty() ? q.str(QStringLiteral("OrderNum")) : QString::number(id);
        s.cell({row, 1}).setWrap(true);
        s.set(row, 1, QStringLiteral("№ ") + number + QStringLiteral(" от ") + (start.isValid() ? dayText(start.date()) : QString()));
        s.set(row, 2, found ? q.str(QStringLiteral("ТипТС")) : QString());
        s.set(row, 3, found ? GetShortName(q.str(QStringLiteral("Водитель"))) : QString());
        s.set(row, 4, found ? q.str(QStringLiteral("Номер")) : QString());
        const bool forwarding = found && q.boolean(QStringLiteral("Экспедирование"));
        const int extra = found ? q.integer(QStringLiteral("ДопПодача")) : 0;
        setHours(s, row, 5, found ? q.integer(QStringLiteral("Минимал")) : 0);
        setHours(s, row, 6, found ? q.integer(QStringLiteral("ВремяПодачи")) : 0);
        if (forwarding) {
            s.set(row, 7, 1.0);
            s.cell({row, 7}).setAlignment(HAlign::Center);
        } else {
            setMark(s, row, 7);
        }
        setHours(s, row, 8, extra);

        // The prices: the tariff's or the vehicle type's, the client's own
        // price of the type before both.
        if (found && q.boolean(QStringLiteral("Межгород"))) {
            setMark(s, row, 9);
            setMark(s, row, 14);
        } else if (found) {
            // Later sources overwrite earlier ones, and both prices change together. With 500 and
            // 20 from the vehicle type, 600 and 25 from the tariff and 550 and 22 from the
            // client's price list, the row shows 550 and 22. Of several price list rows the one
            // with the lowest ID is used.
            Money hour = q.money(QStringLiteral("Аренда")), km = q.money(QStringLiteral("ЦенаКМ"));
            if (const int tariff = q.integer(QStringLiteral("Тариф_ID")); tariff >= 1) {
                Query t(db, QStringLiteral("select Аренда, Пробег from Тарифы where ID=:ID"));
                t.bind(QStringLiteral("ID"), tariff).open();
                if (!t.eof()) {
                    hour = t.money(QStringLiteral("Аренда"));
                    km = t.money(QStringLiteral("Пробег"));
                }
            }
            Query p(db, QStringLiteral("select Аренда, Пробег from Прайс where Клиент_ID=:C and ТипТС_ID=:T order by ID"));
            p.bind(QStringLiteral("C"), payerId).bind(QStringLiteral("T"), q.integer(QStringLiteral("ТипТС_ID"))).open();
            if (!p.eof()) {
                hour = p.money(QStringLiteral("Аренда"));
                km = p.money(QStringLiteral("Пробег"));
            }
            for (const auto& [col, price] : {std::pair{9, hour}, std::pair{14, km}}) {
                s.cell({row, col}).setNumberFormat(QStringLiteral("0,00"));
                s.set(row, col, price.toDouble());
            }
        }
        s.set(row, 10, start.isValid() ? hm(start) : QString());
        s.set(row, 11, finish.isValid() ? hm(finish) : QString());
        // The text format keeps a value such as "25:00" from being read as a time of day by the
        // spreadsheet.
        s.cell({row, 12}).setNumberFormat(QStringLiteral("@")).setAlignment(HAlign::Right);
        // Column 12 is the time from start to finish in whole minutes plus the extra minutes: 9:00
        // to 11:30 with 30 extra gives "3:00". If either time is missing only the extra part
        // counts.
        const int spent = start.isValid() && finish.isValid() ? int(start.secsTo(finish) / 60) : 0;
        s.set(row, 12, RegisterTimeText(spent + extra));
        // Paid time is the stored ОбщееВремя, independent of the start and finish, with one hour
        // added for forwarding. This is the time the totals row adds up.
        const int paidTime = (found ? q.integer(QStringLiteral("ОбщееВремя")) : 0) + (forwarding ? 60 : 0);
        s.set(row, 13, RegisterTimeText(paidTime));
        totalTime += paidTime;
        const double km = found ? q.value(QStringLiteral("КМ")).toDouble() : 0;
        if (km != 0) {
            s.set(row, 15, double(static_cast<long long>(km)));
        } else {
            // Without a distance the kilometre price means nothing, so the mark replaces the price
            // that may have been written above.
            setMark(s, row, 14);
            setMark(s, row, 15);
        }
        // The total adds the full distances, while the rows show them cut to whole kilometres: two
        // orders of 10.6 print 10 each and 21 in the totals.
        totalKm += km;
        Query e(db, QStringLiteral("select sum(Расходные) as Расходные from Расходные where Заказ_ID=:ID"));
        e.bind(QStringLiteral("ID"), id).open();
        const Money expenses = e.eof() ? Money() : e.money(QStringLiteral("Расходные"));
        if (expenses != Money()) {
            s.cell({row, 16}).setNumberFormat(QStringLiteral("0,00")).setAlignment(HAlign::Right);
            s.set(row, 16, expenses.toDouble());
            totalExpenses += expenses;
        } else {
            setMark(s, row, 16);
        }
        Money sum = found ? q.money(QStringLiteral("СуммаКлиенту")) : Money();
        if (withoutNds) {
            setMark(s, row, 18);
        } else {
            // The rate of the document the orders were issued in, as the
            // document carries it; otherwise the rate of the order's own day
            // (a standard rate changes with the law).
            const int orderRate = documentRate ? rate : VatRateOn(start.date(), rate);
            Money vat = VatInside(sum, orderRate);
            // If VatOnTop gives 200 for a sum of 1000, the row shows 200 and 1200, and the raised
            // sum goes into the total. Under the other rules the sum stays 1000 and the VAT is
            // only shown as its part.
            if (rule == NdsOnTop) {
                vat = VatOnTop(sum, orderRate);
                sum += vat;
            }
            s.set(row, 18, vat.toDouble());
            totalVat += vat;
        }
        s.set(row, 19, sum.toDouble());
        totalSum += sum;
        invoices << (found ? q.integer(QStringLiteral("Счет_ID")) : 0);
    }

    // The totals.
    const int t = r::OrderRow + n;
    s.set(t, 1, QStringLiteral("Всего заказов:  ") + QString::number(n));
    s.set(t, 13, RegisterTimeText(totalTime));
    s.cell({t, 13}).setAlignment(HAlign::Right);
    if (totalKm != 0) {
        s.set(t, 15, double(static_cast<long long>(totalKm)));
        s.cell({t, 15}).setAlignment(HAlign::Right);
    }
    if (totalExpenses != Money()) {
        s.cell({t, 16}).setNumberFormat(QStringLiteral("0,00")).setAlignment(HAlign::Right);
        s.set(t, 16, totalExpenses.toDouble());
    }
    // Without VAT the heading of column 18 changes along with its mark, so the column does not
    // promise a figure.
    if (withoutNds) {
        setMark(s, t, 18);
        s.set(r::HeadRow, 18, QStringLiteral("Без НДС"));
        s.set(r::HeadRow, 19, QStringLiteral("Сумма"));
    } else {
        s.cell({t, 18}).setNumberFormat(QStringLiteral("0,00"));
        s.set(t, 18, totalVat.toDouble());
    }
    s.cell({t, 19}).setNumberFormat(QStringLiteral("0,00"));
    s.set(t, 19, totalSum.toDouble());
    s.range({{t, 1}, {t, r::Columns}}).setFont(blank::arial(8, true));
    s.select({3, 5});
    // Every text and number whole on paper: the letterhead, the payer, the
    // orders' rows and the totals.
    for (const office::Cell c : {r::FirmName, r::Phone, r::Address, r::Account, r::Bank, r::Payer})
        if (!s.text(c).isEmpty())
            GrowBoxToText(s, c);
    for (int row = r::HeadRow; row <= t; ++row)
        FitRowToTexts(s, row, 1, r::Columns);

    // One invoice for every order: its number in the title.
    if (invoices.first() >= 1 && invoices.count(invoices.first()) == n) {
        Query inv(db, QStringLiteral("select НомерДок, Постфикс, Фир_ID from Платежи where ID=:ID"));
        inv.bind(QStringLiteral("ID"), invoices.first()).open();
        if (!inv.eof()) {
            // The prefix belongs to the firm named in the invoice record, which is read separately
            // from the firm of the first order used for the letterhead.
            const QString prefix = ctx.caches().Firms.FirmPrefix.value(inv.integer(QStringLiteral("Фир_ID")))[1];
            // An invoice without a number of its own bears its postfix alone.
            const int number = inv.integer(QStringLiteral("НомерДок"));
            s.range({{1, 1}, {1, 3}}).merge();
            s.set(r::Title, QStringLiteral("Счет-реестр по счету № ") + prefix + DocumentNumberText(number, inv.str(QStringLiteral("Постфикс"))));
        }
    }
    // A dereferenced optional is not moved on return by itself, so the move is spelled out to
    // avoid a copy of the workbook.
    return std::move(*opened);
}

// Gives no value both for an unknown document and for one without a stored rule; passed on as
// documentRule, that makes the builder use the setting. The -1 is a default outside the valid
// rules, which tells "none stored" apart from rule 0.
std::optional<int> DocumentVatRule(AppContext& ctx, int documentId)
{
    Query q(ctx.db(), QStringLiteral("select NDSRule from Платежи where ID=:ID"));
    q.bind(QStringLiteral("ID"), documentId).open();
    if (q.eof())
        return std::nullopt;
    const int rule = StoredNDSRule(q, -1);
    return rule < 0 ? std::nullopt : std::optional<int>(rule);
}

// An empty list returns an empty result here, while the builder would throw. When printing, only
// the payer is filled in and the file stays empty. The log line is written after the output, so a
// failed print or display leaves no entry.
InvoiceRegisterResult CreateInvoiceRegister(AppContext& ctx, const QList<int>& orders, bool withoutNds, bool toPrint,
                                            std::optional<int> rate, std::optional<int> rule)
{
    InvoiceRegisterResult result;
    if (orders.isEmpty())
        return result;
    const Workbook wb = BuildInvoiceRegister(ctx, orders, withoutNds, &result.payer, rate, rule);
    // Only output errors are translated here; the builder runs before this block, and its
    // DocumentError reaches the caller with its own message.
    try {
        if (toPrint)
            PrintDocument(ctx, wb, QStringLiteral("Счет-реестр"), 1);
        else
            result.file = ShowDocument(ctx, wb, QStringLiteral("Счет-реестр"));
    } catch (const office::OfficeError& e) {
        throw DocumentError(kRegisterError, QStringLiteral("Счет-реестр <b>не выведен</b>:<br>%1").arg(e.message()));
    }
    ctx.SaveToLog(QStringLiteral("Формирование счета-реестра для клиента ") + result.payer);
    return result;
}

}  // namespace kv
