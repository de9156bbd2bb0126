/*
 * Lays out the orders of one client on a sheet, a row per order, with totals and signatures below.
 * The client's names are read first, then one main query picks the orders by period or by payment
 * documents, and its loop runs small queries for prices and expenses while adding up the totals.
 * The headings, the rows and the totals share fixed column numbers, so moving a column means
 * changing all three. The function that returns a string builds the same workbook and passes it on
 * for output.
 */
#include "reports/ClientDetailReport.h"

#include "documents/InvoiceRegister.h"
#include "platform/db/Query.h"
#include "reports/ClientReports.h"
#include "shell/AppContext.h"

namespace kv::report {

using db::Query;
using office::HAlign;
using office::Sheet;
using office::Workbook;

namespace {

// Has to equal both the number of headings and the highest column written, since the grid, the
// bold totals row and the automatic widths stop here.
constexpr int kColumns = 19;

}  // namespace

Workbook BuildClientDetailReport(AppContext& ctx, const DetailRequest& r)
{
    db::Database& db = ctx.db();
    Query head(db, QStringLiteral("select Организация, ПолноеНаим, Подпись, ВЛице from Клиенты where ID=:ID"));
    head.bind(QStringLiteral("ID"), r.base.clientId).open();
    // A client that is not found leaves the three texts empty, and the report is still built.
    const QString fullName = head.eof() ? QString() : head.str(QStringLiteral("ПолноеНаим"));
    const QString inPerson = head.eof() ? QString() : head.str(QStringLiteral("ВЛице"));
    const QString signer = head.eof() ? QString() : head.str(QStringLiteral("Подпись"));

    Workbook wb = NewReport(ctx, QStringLiteral("Детализация оказания услуг"));
    Sheet& s = wb.sheet(1);
    ThreeLineTitle(s, fullName, QStringLiteral("Детализация оказания услуг по клиенту"), PeriodText(r.base.begin, r.base.end), 18);
    HeaderRow(s, {QStringLiteral("№ заказа"), QStringLiteral("Дата"), QStringLiteral("Маршрут"), QStringLiteral("Тип"), QStringLiteral("Марка"),
                  QStringLiteral("Номер"), QStringLiteral("Водитель"), QStringLiteral("Цена 1 ч."), QStringLiteral("Цена 1 км"),
                  QStringLiteral("км"), QStringLiteral("Мин."), QStringLiteral("Под."), QStringLiteral("Эксп."), QStringLiteral("Доп."),
                  QStringLiteral("Расходы"), QStringLiteral("Приб."), QStringLiteral("Убыт."), QStringLiteral("Кол.час"), QStringLiteral("Итого")});

    // The orders with their vehicle, driver and type where they have them:
    // a client's order is billed whether or not these are filled in.
    Query q(db);
    // Оплата is an inner join, so an order without a payment row is left out, while a missing
    // vehicle, driver or type merely leaves empty fields.
    q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, Заказы.ТипТС_ID as ТипТС_ID, Загрузка, Разгрузка, НачалоЗаказа, ОкончаниеЗаказа,"));
    q.add(QStringLiteral("Тариф_ID, Межгород, ОбщееВремя, Марка, Номер, Водитель, Экспедирование, ТС.ВремяПодачи as ВремяПодачи, ДопПодача,"));
    // Both ТС and Оплата have a column Пробег: the first is used as the price of a kilometre, the
    // second as the kilometres of the order. The two aliases keep them apart.
    q.add(QStringLiteral("ТС.Аренда as Аренда, ТС.Наименование as ТипТС, ТС.Минимал as Минимал, ТС.Пробег as ЦенаКМ, СуммаКлиенту, Оплата.Пробег as КМ"));
    q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID left join Водители on Водители.ID=Заказы.Водитель_ID"));
    q.add(QStringLiteral("left join ТС on ТС.ID=Заказы.ТипТС_ID"));
    q.add(QStringLiteral("where Заказы.Клиент_ID=:Клиент"));
    // Chosen documents replace the period as the filter. The dates then appear in the title but do
    // not limit the orders.
    if (r.documents.isEmpty()) {
        AddPeriod(q, QStringLiteral("Заказы.НачалоЗаказа"), r.base.begin, r.base.end);
    } else {
        // Indexed by the document kind less one: kind 1 gives Счет_ID and kind 4 gives УПД_ID.
        // Kinds outside 1 to 4 are skipped before the lookup.
        static const char* const links[] = {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"};
        QStringList any;
        for (int i = 0; i < r.documents.size(); ++i) {
            const int kind = r.documents[i].first;
            if (kind < 1 || kind > 4)
                continue;
            // The position in the list makes the parameter names unique: the documents (1, 15) and
            // (3, 7) give Счет_ID=:Док0 or Акт_ID=:Док1, bound to 15 and 7. A skipped entry leaves
            // a gap in the numbers, which does no harm, as the text and the binding use the same
            // i.
            any << QStringLiteral("Заказы.%1=:Док%2").arg(QString::fromUtf8(links[kind - 1])).arg(i);
            q.bind(QStringLiteral("Док%1").arg(i), r.documents[i].second);
        }
        // The brackets keep the or terms from escaping the client and firm conditions. If no
        // document had a usable kind, 1=0 yields an empty list instead of all the client's orders.
        q.add(QStringLiteral("and (%1)").arg(any.isEmpty() ? QStringLiteral("1=0") : any.join(QStringLiteral(" or "))));
    }
    q.add(ctx.session().UserGroup);
    q.add(QStringLiteral("and Заказы.Фирма_ID=:Фирма"));
    q.add(OrderSequence(ctx));
    q.bind(QStringLiteral("Клиент"), r.base.clientId).bind(QStringLiteral("Фирма"), r.base.firmId).open();

    // supply, forwarding, extra and also hours are sums in minutes, turned into times when
    // written. y starts at the heading row and is raised before each order.
    int y = 2, orders = 0, supply = 0, forwarding = 0, extra = 0, hours = 0;
    double km = 0;
    Money expenses, total;
    for (; !q.eof(); q.next()) {
        ++y;
        ++orders;
        const int id = q.integer(QStringLiteral("ID"));
        const bool intercity = q.boolean(QStringLiteral("Межгород"));
        const bool forwarded = q.boolean(QStringLiteral("Экспедирование"));
        SetOrder(s, y, 1, q.str(QStringLiteral("OrderNum")), id);
        SetDay(s, y, 2, q.dateTime(QStringLiteral("НачалоЗаказа")));
        s.set(y, 3, q.str(QStringLiteral("Загрузка")) + QStringLiteral("—") + q.str(QStringLiteral("Разгрузка")));
        s.set(y, 4, q.str(QStringLiteral("ТипТС")));
        s.set(y, 5, q.str(QStringLiteral("Марка")));
        s.set(y, 6, q.str(QStringLiteral("Номер")));
        s.set(y, 7, q.str(QStringLiteral("Водитель")));
        // An intercity order shows no hourly price, kilometre price or supply time, and its supply
        // time stays out of the total as well.
        if (intercity) {
            SetDash(s, y, 8);
            SetDash(s, y, 9);
            SetDash(s, y, 12);
        } else {
            // The tariff's prices, else the type's; the client's own price
            // of the type before both.
            Money hour = q.money(QStringLiteral("Аренда")), perKm = q.money(QStringLiteral("ЦенаКМ"));
            // A tariff replaces both prices of the type together. If its row no longer exists the
            // prices become zero and do not fall back to the type.
            if (const int tariff = q.integer(QStringLiteral("Тариф_ID")); tariff >= 1) {
                Query t(db, QStringLiteral("select Аренда, Пробег from Тарифы where ID=:ID"));
                t.bind(QStringLiteral("ID"), tariff).open();
                hour = t.eof() ? Money() : t.money(QStringLiteral("Аренда"));
                perKm = t.eof() ? Money() : t.money(QStringLiteral("Пробег"));
            }
            Query p(db, QStringLiteral("select Аренда, Пробег from Прайс where Клиент_ID=:C and ТипТС_ID=:T order by ID"));
            p.bind(QStringLiteral("C"), r.base.clientId).bind(QStringLiteral("T"), q.integer(QStringLiteral("ТипТС_ID"))).open();
            // The existence of a row decides, not its amounts, and the lowest ID wins if there are
            // several. With 500 and 20 from the type, 600 and 25 from the tariff and 550 and 22
            // here, the sheet shows 550 and 22.
            if (!p.eof()) {
                hour = p.money(QStringLiteral("Аренда"));
                perKm = p.money(QStringLiteral("Пробег"));
            }
            SetMoney(s, y, 8, hour);
            SetMoney(s, y, 9, perKm);
            const int supplyMinutes = q.integer(QStringLiteral("ВремяПодачи"));
            SetMinutes(s, y, 12, supplyMinutes);
            supply += supplyMinutes;
        }
        const double orderKm = q.value(QStringLiteral("КМ")).toDouble();
        s.set(y, 10, orderKm);
        km += orderKm;
        SetMinutes(s, y, 11, q.integer(QStringLiteral("Минимал")));
        s.set(y, 13, forwarded ? QStringLiteral("1:00") : QStringLiteral("0:00"));
        // Forwarding counts as a flat hour per order, so three such orders add 180 minutes. The
        // text in the cell and the minutes here have to agree.
        forwarding += forwarded ? 60 : 0;
        const int extraMinutes = q.integer(QStringLiteral("ДопПодача"));
        // Zero is written as a number with its own format, other values as a time text, which
        // needs centring.
        if (extraMinutes == 0) {
            s.cell({y, 14}).setNumberFormat(QStringLiteral("0,00"));
            s.set(y, 14, 0.0);
        } else {
            s.set(y, 14, RegisterTimeText(extraMinutes));
            s.cell({y, 14}).setAlignment(HAlign::Center);
        }
        extra += extraMinutes;
        // Summed in a query of its own, because joining the expenses to the main query would
        // repeat the order for each expense and inflate the totals.
        Query e(db, QStringLiteral("select sum(Расходные) as Расходные from Расходные where Заказ_ID=:ID"));
        e.bind(QStringLiteral("ID"), id).open();
        const Money orderExpenses = e.eof() ? Money() : e.money(QStringLiteral("Расходные"));
        SetMoney(s, y, 15, orderExpenses);
        expenses += orderExpenses;
        s.set(y, 16, ClockText(q.dateTime(QStringLiteral("НачалоЗаказа"))));
        s.set(y, 17, ClockText(q.dateTime(QStringLiteral("ОкончаниеЗаказа"))));
        // The forwarding hour is included here too: 150 minutes of a forwarded order become 210,
        // or 3:30. Column 13 shows that same hour, so the two columns must not be added together.
        const int orderHours = q.integer(QStringLiteral("ОбщееВремя")) + (forwarded ? 60 : 0);
        SetMinutes(s, y, 18, orderHours);
        hours += orderHours;
        const Money sum = q.money(QStringLiteral("СуммаКлиенту"));
        SetMoney(s, y, 19, sum);
        total += sum;
    }
    // Kept before y moves on, so that the grid ends at the last order. Three orders fill rows 3 to
    // 5, row 6 carries the rule and row 7 the totals.
    const int lastRow = y;
    ++y;
    // These are the columns that get a total below, so a newly totalled column belongs in this
    // list too.
    for (int col : {10, 12, 13, 14, 15, 18, 19})
        s.cell({y, col}).setBorders(office::EdgeBottom);
    ++y;
    s.set(y, 1, QStringLiteral("Всего заказов:  ") + QString::number(orders));
    s.set(y, 10, km);
    SetMinutes(s, y, 12, supply);
    SetMinutes(s, y, 13, forwarding);
    SetMinutes(s, y, 14, extra);
    SetMoney(s, y, 15, expenses);
    SetMinutes(s, y, 18, hours);
    SetMoney(s, y, 19, total);
    BoldRow(s, y, kColumns);

    Grid(s, lastRow, kColumns);
    // The automatic fit runs first, as it would undo the three fixed widths that follow.
    s.autoFitColumns(1, kColumns);
    s.setColumnWidth(1, 10);
    s.setColumnWidth(2, 10);
    s.setColumnWidth(19, 14);

    SignatureBlocks(ctx, s, y, r.base.firmId, 10, fullName, inPerson, signer);

    s.select({2, 1});
    FitTitle(s);
    SetupPage(ctx, s, true);
    return wb;
}

QString ClientDetailReport(AppContext& ctx, const DetailRequest& r)
{
    const Workbook wb = BuildClientDetailReport(ctx, r);
    return OutputReport(ctx, wb, QStringLiteral("Детализация оказания услуг"), r.base.toPrint,
                        QStringLiteral("Детализация оказания услуг по клиенту ") + ReadClientNames(ctx, r.base.clientId).name);
}

}  // namespace kv::report
