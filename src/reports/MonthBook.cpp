/*
 * Turns the orders of the requested months into a workbook with one sheet per month.
 * BuildMonthBook puts one half-open date range per month into a single query, then walks the rows
 * newest first and opens a new sheet whenever the month of the start date changes. That walk
 * depends on the query's sort order: sheet, month and row counter are running state, valid only
 * while rows of one month stay together. A sheet gets its headings when it is opened and its
 * borders, filter and widths when its last row is known. MakeMonthBook passes the finished
 * workbook on to OutputReport.
 */
#include "reports/MonthBook.h"

#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "reports/ReportFrame.h"
#include "shell/AppContext.h"
#include "shell/SpreadsheetHelpers.h"

namespace kv::report {

using db::Query;
using office::Sheet;

namespace {

const char* const kMonthNames[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                   "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

// Must equal the number of captions in BookHeadings and the last column written by BuildMonthBook;
// the header fill, the borders and the filter all stretch to it.
constexpr int kBookCols = 13;

// Fills row 1, so the data of a sheet starts in row 2. The order of the captions fixes the column
// numbers that BuildMonthBook writes to.
void BookHeadings(Sheet& s)
{
    const QStringList captions = {QStringLiteral("Дата"),          QStringLiteral("Маршрут"),        QStringLiteral("Исполнитель"),
                                  QStringLiteral("Номер а/м"),     QStringLiteral("Водитель"),       QStringLiteral("Сумма\nИсп"),
                                  QStringLiteral("Оплата\nИсп"),   QStringLiteral("Дата Опл\nИсп"), QStringLiteral("Клиент"),
                                  QStringLiteral("Сумма\nКлт"),    QStringLiteral("Оплата\nКлт"),   QStringLiteral("Дата Опл\nКлт"),
                                  QStringLiteral("№ счета")};
    for (int c = 0; c < captions.size(); ++c)
        s.set(1, c + 1, captions[c]);
    office::Font look;
    look.name = QStringLiteral("Tahoma");
    look.size = 8;
    look.bold = true;
    s.range({{1, 1}, {1, kBookCols}}).setFont(look).setAlignment(office::HAlign::Center, office::VAlign::Center);
    s.setRowHeight(1, 24);
    SetInteriorColor(s, 1, kBookCols);
    s.freezeRows(1);
}

// Needs the final row number, so it runs after the last order of a sheet is written; widths fitted
// earlier would miss the later texts.
void FinishBookSheet(Sheet& s, int lastRow)
{
    s.range({{1, 1}, {lastRow, kBookCols}}).setBorders(office::AllEdges);
    s.setAutoFilter({{1, 1}, {lastRow, kBookCols}});
    s.autoFitColumns();
}

// Takes two columns, the state in col and the day in col + 1. The day stays blank for an unpaid
// sum even if the row holds a date.
void PaidCells(Sheet& s, int y, int col, bool paid, const QDateTime& day)
{
    s.set(y, col, paid ? QStringLiteral("Оплачено") : QStringLiteral("Не оплачено"));
    s.set(y, col + 1, paid ? DayOf(day) : QString());
    s.range({{y, col}, {y, col + 1}}).setAlignment(office::HAlign::Center);
}

}  // namespace

office::Workbook BuildMonthBook(AppContext& ctx, const MonthBookRequest& r)
{
    if (r.months.isEmpty())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Не выбран месяц."));
    // Orders without a vehicle, driver or performer row are listed with the
    // name left blank.
    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.НачалоЗаказа as НачалоЗаказа, Заказы.Загрузка as Загрузка, Заказы.Разгрузка as Разгрузка,"
                         " Авто.Номер as Номер, Водители.Водитель as Водитель, Исполнители.Исполнитель as Исполнитель,"
                         " Заказы.Счет_ID as Счет_ID, Оплата.СуммаИсполнителю as СуммаИсполнителю,"
                         " Оплата.ОплатаИсполнителю as ОплатаИсполнителю, Оплата.ОплИспДата as ОплИспДата,"
                         " Клиенты.Организация as Организация, Оплата.СуммаКлиенту as СуммаКлиенту,"
                         " Оплата.ОплатаКлиента as ОплатаКлиента, Оплата.ОплКлтДата as ОплКлтДата"));
    q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID inner join Клиенты on Клиенты.ID=Заказы.Клиент_ID"
                         " left join Авто on Авто.ID=Заказы.Автомобиль_ID left join Водители on Водители.ID=Заказы.Водитель_ID"
                         " left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
    QStringList months;
    for (int m : r.months) {
        const QDate first(r.year, m, 1);
        const QString n = QString::number(m);
        // The end is exclusive, so an order that starts late on the last day is still included.
        // For month 12 of 2023 the bounds are С12 = 01.12.2023 and По12 = 01.01.2024. The month
        // number in the parameter names keeps the bounds of several months apart.
        months << QStringLiteral("(Заказы.НачалоЗаказа>=:С%1 and Заказы.НачалоЗаказа<:По%1)").arg(n);
        // Days, not moments of the machine's zone (whose midnight may be
        // skipped by a change to summer time).
        q.bind(QStringLiteral("С") + n, first);
        q.bind(QStringLiteral("По") + n, first.addMonths(1));
    }
    // The brackets hold the "or" chain together; without them the conditions added after it would
    // bind to the last month alone. An order in the trash carries a negated client reference, and
    // the test for a positive one leaves it out.
    q.add(QStringLiteral("where (") + months.join(QStringLiteral(" or ")) + QStringLiteral(") and Заказы.Клиент_ID>0"));
    // Made at sign-in from the user's scope: whole numbers only.
    if (!ctx.session().UserGroup.isEmpty())
        q.add(ctx.session().UserGroup);
    if (!r.allFirms)
        q.add(QStringLiteral("and Заказы.Фирма_ID=:Фирма")).bind(QStringLiteral("Фирма"), r.firmId);
    // The month split below relies on this order. The ID settles the sequence of orders that start
    // at the same moment.
    q.add(QStringLiteral("order by Заказы.НачалоЗаказа desc, Заказы.ID desc"));
    q.open();
    if (q.eof())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("<b>Нет заказов</b>, согласно заданным условиям формирования отчета."));

    office::Workbook wb = NewReport(ctx, QStringLiteral("Лист1"));
    Sheet* s = nullptr;
    int month = 0, y = 0;
    for (; !q.eof(); q.next()) {
        const QDateTime start = q.dateTime(QStringLiteral("НачалоЗаказа"));
        // Month 0 matches no date, so the first row opens the first sheet. The month number is
        // enough to tell sheets apart because a request covers a single year.
        if (start.date().month() != month) {
            month = start.date().month();
            const QString name = QString::fromUtf8(kMonthNames[month - 1]);
            if (s) {
                // Here y is still the last row of the sheet being left; it is reset only after the
                // new headings are written.
                FinishBookSheet(*s, y);
                // The earlier month goes to the left.
                s = &wb.addSheet(name, 1);
            } else {
                // The latest month takes the sheet the workbook already has, and earlier months
                // are then inserted before it.
                s = &wb.sheet(1);
                s->setName(name);
            }
            BookHeadings(*s);
            y = 1;
        }
        // Moves on before writing, so after the loop y is the last filled row and not the next
        // free one.
        ++y;
        s->set(y, 1, DayText(start.date()));
        s->set(y, 2, q.str(QStringLiteral("Загрузка")) + QStringLiteral("—") + q.str(QStringLiteral("Разгрузка")));
        s->set(y, 3, q.str(QStringLiteral("Исполнитель")));
        s->set(y, 4, q.str(QStringLiteral("Номер")));
        s->set(y, 5, q.str(QStringLiteral("Водитель")));
        SetMoney(*s, y, 6, q.money(QStringLiteral("СуммаИсполнителю")));
        PaidCells(*s, y, 7, q.boolean(QStringLiteral("ОплатаИсполнителю")), q.dateTime(QStringLiteral("ОплИспДата")));
        s->set(y, 9, q.str(QStringLiteral("Организация")));
        SetMoney(*s, y, 10, q.money(QStringLiteral("СуммаКлиенту")));
        PaidCells(*s, y, 11, q.boolean(QStringLiteral("ОплатаКлиента")), q.dateTime(QStringLiteral("ОплКлтДата")));
        // A zero reference means the order has no invoice, and the number is then not looked up.
        const int invoice = q.integer(QStringLiteral("Счет_ID"));
        s->set(y, 13, invoice != 0 ? InvoiceNumber(ctx, invoice) : QString());
    }
    // No change of month follows the last sheet, so it is finished here. The check for an empty
    // result above guarantees that s is set.
    FinishBookSheet(*s, y);
    wb.setActiveSheet(1);
    return wb;
}

QString MakeMonthBook(AppContext& ctx, const MonthBookRequest& r)
{
    const office::Workbook wb = BuildMonthBook(ctx, r);
    return OutputReport(ctx, wb, QStringLiteral("Сводная книга по месяцам"), false, QStringLiteral("Формирование сводной книги по месяцам"));
}

}  // namespace kv::report
