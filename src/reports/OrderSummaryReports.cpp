/*
 * Builds three workbooks from a list of chosen order IDs: all orders with notes, the performers
 * with their sums, and the staff lines with prices. Each builder queries the orders within the
 * user's scope, has SelectionRowOrder give the sequence of record numbers, and jumps to each
 * record while reporting progress. The sheets share a layout: title in row 1, captions in row 2,
 * data from row 3, then an empty row and the totals. Totals are summed in the loop as the rows are
 * written. The functions that return a QString build the workbook and pass it to OutputReport.
 */
#include "reports/OrderSummaryReports.h"

#include "documents/InvoiceRegister.h"
#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "reports/PeriodReport.h"
#include "shell/AppContext.h"
#include "shell/PayTypes.h"
#include "shell/ReferenceCaches.h"
#include "shell/Session.h"
#include "shell/SpreadsheetHelpers.h"
#include "shell/ValueHelpers.h"

#include <QHash>

#include <optional>

namespace kv::report {

using db::Query;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

namespace {

const QString kTotalTitle = QStringLiteral("Общий отчет с примечаниями");
const QString kTotalSheet = QStringLiteral("Общий отчет");
const QString kSubTitle = QStringLiteral("Отчет по субподрядчикам");
const QString kSubSheet = QStringLiteral("Субподрядчики");
const QString kStaffTitle = QStringLiteral("Отчет по персоналу");
const office::Color kSummaryRed{0xFF, 0, 0};

// An invalid time gives an empty text, so a missing start or end leaves its cell blank.
QString SummaryTimeStamp(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy  hh:mm")) : QString();
}

void SummaryRed(Sheet& s, int row, int col)
{
    office::Font f;
    f.color = kSummaryRed;
    s.cell({row, col}).setFont(f);
}

// An empty text adds no comment, which lets callers pass optional phones and contacts without
// testing them first.
void SummaryNote(Sheet& s, int row, int col, const QString& text)
{
    if (!text.isEmpty())
        s.addComment({row, col}, text);
}

// A sum with its payment: the day paid as the note, else "Не оплачено" and
// red.
void SummaryPaidSum(Sheet& s, int row, int col, const Money& sum, bool paid, const QDateTime& day)
{
    SetMoney(s, row, col, sum, true);
    // The flag alone decides, not the sum or the date: a zero sum without the flag is also marked
    // as unpaid.
    if (paid)
        SummaryNote(s, row, col, DayOf(day));
    else {
        SummaryNote(s, row, col, QStringLiteral("Не оплачено"));
        SummaryRed(s, row, col);
    }
}

// The day of a flag that is set, right-aligned; else a centred dash.
void SummaryFlagDay(Sheet& s, int row, int col, bool on, const QDateTime& day)
{
    if (on)
        SetDay(s, row, col, day);
    else
        SetDash(s, row, col);
}

// Row 1 belongs to the title, so the captions go to row 2 and the builders start their row counter
// at 2. The number of captions also sets the width of the header formatting, and their order must
// match the column numbers used in the row loops.
void SummaryHeader(Sheet& s, const QStringList& captions)
{
    for (int c = 1; c <= captions.size(); ++c)
        s.set(2, c, captions[c - 1]);
    SetInteriorColor(s, 2, int(captions.size()));
    HeaderLook(s, int(captions.size()));
}

}  // namespace

// Writes one row per order with 25 columns, and puts secondary facts such as phones, payment days
// and cargo measures into cell comments. The four money totals cover exactly the rows written, so
// an order outside the user's scope counts in none of them.
Workbook BuildTotalSelectionReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress)
{
    Workbook wb = NewReport(ctx, kTotalSheet);
    Sheet& s = wb.sheet(1);
    // The title's merge runs one column past the table, as it always has.
    OneLineTitle(s, kTotalTitle, 26);
    // A line feed, which breaks a caption inside its cell.
    const QChar br(10);
    SummaryHeader(s, {QStringLiteral("№") + br + QStringLiteral("заказа"), QStringLiteral("Начало"), QStringLiteral("Окончание"),
               QStringLiteral("Общее") + br + QStringLiteral("время"), QStringLiteral("Доп.") + br + QStringLiteral("часы"),
               QStringLiteral("Загрузка"), QStringLiteral("Разгрузка"), QStringLiteral("Груз"), QStringLiteral("Расчет Клт"),
               QStringLiteral("Клиент"), QStringLiteral("Контактное лицо"), QStringLiteral("Сумма"), QStringLiteral("Тип транспорта"),
               QStringLiteral("Расчет Исп"), QStringLiteral("Исполнитель"), QStringLiteral("Марка а/м"), QStringLiteral("Номер а/м"),
               QStringLiteral("Водитель"), QStringLiteral("Исполнителю"), QStringLiteral("Источник"), QStringLiteral("Диспетчер"),
               QStringLiteral("Диспетчеру"), QStringLiteral("Прибыль"), QStringLiteral("Путевой") + br + QStringLiteral("лист"),
               QStringLiteral("№") + br + QStringLiteral("счета ")});

    // The journal's rows with the dispatcher, the way list and the invoice
    // joined: a reference to a row that is gone leaves its cells empty. An
    // order in the trash (its client reference negated) keeps its client,
    // as the journal's trash lists it.
    Query q(ctx.db());
    // The row loop reads columns by name. Names that several joined tables share, such as ID, ФИО,
    // Телефон, Наименование and НомерДок, are therefore qualified and given an alias. The
    // unqualified ones must stay unique among the joined tables, so check them before joining
    // another.
    q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, НачалоЗаказа, ОкончаниеЗаказа, ОбщееВремя, Экспедирование, ДопПодача,"));
    q.add(QStringLiteral("Загрузка, Разгрузка, Груз, Мест, Объем, Вес, Комплектация, Оплата.Нал as Нал, Организация, КлтТел,"));
    q.add(QStringLiteral("Заказчики.ФИО as Заказчик, Заказчики.Телефон as ЗаказчикТел, Сумма, ОплатаКлиента, ОплКлтДата,"));
    q.add(QStringLiteral("ТС.Наименование as ТипТС, WrkNal, Исполнитель, ИспТел, Марка, Номер, Водитель, Водители.Телефон as ВодительТел,"));
    q.add(QStringLiteral("СуммаИсполнителю, ОплатаИсполнителю, ОплИспДата, Источники.Наименование as Источник,"));
    q.add(QStringLiteral("Диспетчеры.ФИО as Диспетчер, Диспетчеры.Контакты as ДспКонтакты, СуммаДиспетчеру, ОплатаДиспетчеру, ОплДспДата,"));
    q.add(QStringLiteral("СуммаПрибыли, Путевые.НомерДок as ПутНомер, Путевые.ДатаДок as ПутДата,"));
    q.add(QStringLiteral("Платежи.НомерДок as СчетНомер, Платежи.Постфикс as СчетПостфикс, Платежи.ДатаДок as СчетДата, Платежи.Фир_ID as СчетФирма"));
    q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("left join Клиенты on Клиенты.ID=abs(Заказы.Клиент_ID) left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID left join ТС on ТС.ID=Заказы.ТипТС_ID"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID left join Водители on Водители.ID=Заказы.Водитель_ID"));
    q.add(QStringLiteral("left join Источники on Источники.ID=Заказы.Источник_ID"));
    // Zero stands for no reference. The extra condition keeps such an order from matching a row
    // with ID 0, and the left join still keeps the order itself; the way list and the invoice
    // below are joined the same way.
    q.add(QStringLiteral("left join Диспетчеры on Диспетчеры.ID=Заказы.Диспетчер_ID and Заказы.Диспетчер_ID<>0"));
    q.add(QStringLiteral("left join Путевые on Путевые.ID=Заказы.ПутЛист and Заказы.ПутЛист<>0"));
    q.add(QStringLiteral("left join Платежи on Платежи.ID=Заказы.Счет_ID and Заказы.Счет_ID<>0"));
    q.add(QStringLiteral("where Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("З"), orders)));
    // Continues the where clause with the limits of the user's scope, so it has to come after the
    // ID list and before the ordering.
    q.add(ctx.session().UserGroup);
    q.add(OrderSequence(ctx));
    q.open();

    // The result holds record numbers of q, not order IDs. Its size can be smaller than the
    // selection, since orders outside the user's scope are not in q, so progress is measured
    // against it.
    const std::vector<int> rows = SelectionRowOrder(q, orders);
    const int total = int(rows.size());
    Money client, worker, dispatcher, profit;
    int y = 2;
    int done = 0;
    for (const int i : rows) {
        // Reports the number of rows already finished: 0 before the first, total - 1 before the
        // last.
        SelectionStep(progress, done++, total);
        q.setRecNo(i);
        ++y;
        SetOrder(s, y, 1, q.str(QStringLiteral("OrderNum")), q.integer(QStringLiteral("ID")));
        s.set(y, 2, SummaryTimeStamp(q.dateTime(QStringLiteral("НачалоЗаказа"))));
        s.set(y, 3, SummaryTimeStamp(q.dateTime(QStringLiteral("ОкончаниеЗаказа"))));
        // Forwarding adds a fixed hour to the order's minutes: 480 with the flag set is shown as
        // 540 minutes.
        SetMinutes(s, y, 4, q.integer(QStringLiteral("ОбщееВремя")) + (q.boolean(QStringLiteral("Экспедирование")) ? 60 : 0));
        // Without extra time the cell stays blank instead of showing a zero.
        if (const int extra = q.integer(QStringLiteral("ДопПодача")); extra != 0)
            s.set(y, 5, RegisterTimeText(extra));
        s.set(y, 6, q.str(QStringLiteral("Загрузка")));
        s.set(y, 7, q.str(QStringLiteral("Разгрузка")));
        s.set(y, 8, q.str(QStringLiteral("Груз")));
        {
            const QString places = q.str(QStringLiteral("Мест")), volume = q.str(QStringLiteral("Объем"));
            const QString weight = q.str(QStringLiteral("Вес")), kit = q.str(QStringLiteral("Комплектация"));
            // One filled measure is enough for the comment, which then lists all four labels, with
            // nothing after those that are empty.
            if (!places.isEmpty() || !volume.isEmpty() || !weight.isEmpty() || !kit.isEmpty())
                SummaryNote(s, y, 8,
                     QStringLiteral("Мест: ") + places + QChar(10) + QStringLiteral("Объем: ") + volume + QChar(10) + QStringLiteral("Вес: ") + weight +
                         QChar(10) + QStringLiteral("Комплектация: ") + kit);
        }
        s.set(y, 9, PayTypeText(ctx, q.integer(QStringLiteral("Нал"))));
        office::Font bold;
        bold.bold = true;
        s.set(y, 10, q.str(QStringLiteral("Организация")));
        s.cell({y, 10}).setFont(bold);
        SummaryNote(s, y, 10, q.str(QStringLiteral("КлтТел")));
        s.set(y, 11, q.str(QStringLiteral("Заказчик")));
        SummaryNote(s, y, 11, q.str(QStringLiteral("ЗаказчикТел")));
        // Kept in a variable because the same value goes into the cell and, at the end of the loop
        // body, into the total; so do the performer's, the dispatcher's and the profit sums below.
        const Money sum = q.money(QStringLiteral("Сумма"));
        SummaryPaidSum(s, y, 12, sum, q.boolean(QStringLiteral("ОплатаКлиента")), q.dateTime(QStringLiteral("ОплКлтДата")));
        s.set(y, 13, q.str(QStringLiteral("ТипТС")));
        s.set(y, 14, PayTypeText(ctx, q.integer(QStringLiteral("WrkNal"))));
        s.set(y, 15, q.str(QStringLiteral("Исполнитель")));
        s.cell({y, 15}).setFont(bold);
        SummaryNote(s, y, 15, q.str(QStringLiteral("ИспТел")));
        s.set(y, 16, q.str(QStringLiteral("Марка")));
        s.set(y, 17, q.str(QStringLiteral("Номер")));
        s.set(y, 18, q.str(QStringLiteral("Водитель")));
        SummaryNote(s, y, 18, q.str(QStringLiteral("ВодительТел")));
        const Money w = q.money(QStringLiteral("СуммаИсполнителю"));
        SummaryPaidSum(s, y, 19, w, q.boolean(QStringLiteral("ОплатаИсполнителю")), q.dateTime(QStringLiteral("ОплИспДата")));
        s.set(y, 20, q.str(QStringLiteral("Источник")));
        s.set(y, 21, q.str(QStringLiteral("Диспетчер")));
        s.cell({y, 21}).setFont(bold);
        SummaryNote(s, y, 21, q.str(QStringLiteral("ДспКонтакты")));
        const Money d = q.money(QStringLiteral("СуммаДиспетчеру"));
        SummaryPaidSum(s, y, 22, d, q.boolean(QStringLiteral("ОплатаДиспетчеру")), q.dateTime(QStringLiteral("ОплДспДата")));
        const Money p = q.money(QStringLiteral("СуммаПрибыли"));
        SetMoney(s, y, 23, p, true);
        s.set(y, 24, q.str(QStringLiteral("ПутНомер")));
        // The day goes in only beside a way list number, since the comment would otherwise hang on
        // an empty cell.
        if (const QDateTime day = q.dateTime(QStringLiteral("ПутДата")); day.isValid() && !q.str(QStringLiteral("ПутНомер")).isEmpty())
            SummaryNote(s, y, 24, DayText(day.date()));
        // A valid date is the sign that the invoice row was found; without one the cell stays
        // empty. The prefix comes from the firm stored with the invoice, which is read separately
        // from the order.
        if (const QDateTime day = q.dateTime(QStringLiteral("СчетДата")); day.isValid()) {
            const auto prefixes = ctx.caches().Firms.FirmPrefix.value(q.integer(QStringLiteral("СчетФирма")));
            s.set(y, 25, prefixes[1] + DocumentNumberText(q.integer(QStringLiteral("СчетНомер")), q.str(QStringLiteral("СчетПостфикс"))));
            SummaryNote(s, y, 25, DayText(day.date()));
        }
        s.cell({y, 25}).setAlignment(HAlign::Right);
        client += sum;
        worker += w;
        dispatcher += d;
        profit += p;
    }
    // The last data row is kept for the grid before y moves on to the totals. With three orders in
    // rows 3 to 5, last is 5, row 6 stays empty and the totals stand in row 7, outside the grid.
    const int last = y;
    y += 2;
    SetMoney(s, y, 12, client);
    SetMoney(s, y, 19, worker);
    SetMoney(s, y, 22, dispatcher);
    SetMoney(s, y, 23, profit);
    office::Font bold;
    bold.bold = true;
    s.rows(y, y).setFont(bold);

    Grid(s, last, 25);
    s.autoFitColumns(1, 26);
    SetupPage(ctx, s, true);
    s.select({2, 1});
    return wb;
}

QString TotalSelectionReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress)
{
    const Workbook wb = BuildTotalSelectionReport(ctx, orders, progress);
    return OutputReport(ctx, wb, kTotalSheet, false, QStringLiteral("Формирование общего отчета с примечаниями"));
}

// Gives each order a first line with its own performer, followed by one line for each performer
// engaged on it. Columns that describe the order as a whole are then merged over these lines. Two
// queries feed the sheet: q for the orders and e for the engagements, tied together by engagedOf.
Workbook BuildSubworkersReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress)
{
    Workbook wb = NewReport(ctx, kSubSheet);
    Sheet& s = wb.sheet(1);
    s.set(1, 1, kSubTitle);
    office::Font bold;
    bold.bold = true;
    s.range({{1, 1}, {1, 13}}).setFont(bold).setAlignment({}, VAlign::Top).merge();
    s.setRowHeight(1, 24);
    SummaryHeader(s, {QStringLiteral("№ заказа"), QStringLiteral("Дата заказа"), QStringLiteral("Исполнитель"), QStringLiteral("Транспорт"),
               QStringLiteral("Водитель"), QStringLiteral("Маршрут"), QStringLiteral("Исполнителю"), QStringLiteral("Расчет"),
               QStringLiteral("Срок"), QStringLiteral("Оплачено"), QStringLiteral("Документы"), QStringLiteral("Сумма заказа"),
               QStringLiteral("Прибыль")});

    Query q(ctx.db());
    q.add(QStringLiteral("select НачалоЗаказа, Заказы.ID as ID, OrderNum, Загрузка, Разгрузка, Исполнитель, Марка, Номер,"));
    q.add(QStringLiteral("Водитель, СуммаИсполнителю, WrkNal, ИспСрок, ИспСрокДата, ОплатаИсполнителю, ОплИспДата,"));
    q.add(QStringLiteral("ИспДокПол, ИспДокДата, СуммаКлиенту, СуммаПрибыли"));
    q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID left join Водители on Водители.ID=Заказы.Водитель_ID"));
    q.add(QStringLiteral("where Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("З"), orders)));
    q.add(ctx.session().UserGroup);
    q.add(OrderSequence(ctx));
    q.open();

    // The performers engaged on the chosen orders, in one statement.
    QHash<int, QList<int>> engagedOf;
    Query e(ctx.db());
    e.add(QStringLiteral("select Привлечены.Заказ_ID as Заказ, Исполнитель, Марка, Номер, Водитель, Маршрут,"));
    e.add(QStringLiteral("ИспСум, SubPayType, ИспСрок, ИспСрокДата, ИспОпл, ИспОплДата, ИспДокПол, ИспДокДата"));
    e.add(QStringLiteral("from Привлечены left join Исполнители on Исполнители.ID=Привлечены.Исполнитель_ID"));
    e.add(QStringLiteral("left join Авто on Авто.ID=Привлечены.Авто_ID left join Водители on Водители.ID=Привлечены.Водитель_ID"));
    // The user's scope is not applied here. It need not be, because the row loop looks up
    // engagements only for orders that q returned.
    e.add(QStringLiteral("where Привлечены.Заказ_ID in (%1) order by Привлечены.ID").arg(e.bindList(QStringLiteral("З"), orders)));
    e.open();
    for (int i = 0; i < e.recordCount(); ++i) {
        e.setRecNo(i);
        engagedOf[e.integer(QStringLiteral("Заказ"))].append(i);
    }

    // Works on both queries because each selects Марка and Номер under the same names.
    const auto transport = [](const Query& r) -> QString { return r.str(QStringLiteral("Марка")) + u' ' + r.str(QStringLiteral("Номер")); };
    const std::vector<int> rows = SelectionRowOrder(q, orders);
    const int total = int(rows.size());
    Money client, worker, profit;
    int y = 2;
    int done = 0;
    for (const int i : rows) {
        SelectionStep(progress, done++, total);
        q.setRecNo(i);
        ++y;
        // Remembers where the order's block starts, as y moves down with each engaged performer.
        const int first = y;
        const int id = q.integer(QStringLiteral("ID"));
        SetOrder(s, y, 1, q.str(QStringLiteral("OrderNum")), id);
        SetDay(s, y, 2, q.dateTime(QStringLiteral("НачалоЗаказа")));
        s.set(y, 3, q.str(QStringLiteral("Исполнитель")));
        s.set(y, 4, transport(q));
        s.set(y, 5, q.str(QStringLiteral("Водитель")));
        s.set(y, 6, q.str(QStringLiteral("Загрузка")) + QStringLiteral("—") + q.str(QStringLiteral("Разгрузка")));
        const Money w = q.money(QStringLiteral("СуммаИсполнителю"));
        SetMoney(s, y, 7, w);
        s.set(y, 8, PayTypeText(ctx, q.integer(QStringLiteral("WrkNal"))));
        // The deadline, payment and documents columns follow one rule: the flag decides between
        // the day and a dash, so a date stored without its flag is not shown.
        SummaryFlagDay(s, y, 9, q.boolean(QStringLiteral("ИспСрок")), q.dateTime(QStringLiteral("ИспСрокДата")));
        SummaryFlagDay(s, y, 10, q.boolean(QStringLiteral("ОплатаИсполнителю")), q.dateTime(QStringLiteral("ОплИспДата")));
        SummaryFlagDay(s, y, 11, q.boolean(QStringLiteral("ИспДокПол")), q.dateTime(QStringLiteral("ИспДокДата")));
        const Money c = q.money(QStringLiteral("СуммаКлиенту"));
        const Money p = q.money(QStringLiteral("СуммаПрибыли"));
        SetMoney(s, y, 12, c);
        SetMoney(s, y, 13, p);
        // The client's sum and the profit belong to the order and are added once. The performers'
        // total also takes each engaged sum below: 5000 for the order's performer and 3000 for an
        // engaged one add 8000.
        client += c;
        worker += w;
        profit += p;
        // An order without engagements yields an empty list and keeps its single line. The lines
        // written here leave columns 1, 2, 12 and 13 blank, so the merge that follows has just the
        // value of the first line to keep.
        for (const int r : engagedOf.value(id)) {
            e.setRecNo(r);
            ++y;
            s.set(y, 3, e.str(QStringLiteral("Исполнитель")));
            s.set(y, 4, transport(e));
            s.set(y, 5, e.str(QStringLiteral("Водитель")));
            s.set(y, 6, e.str(QStringLiteral("Маршрут")));
            const Money sub = e.money(QStringLiteral("ИспСум"));
            SetMoney(s, y, 7, sub);
            worker += sub;
            s.set(y, 8, PayTypeText(ctx, e.integer(QStringLiteral("SubPayType"))));
            SummaryFlagDay(s, y, 9, e.boolean(QStringLiteral("ИспСрок")), e.dateTime(QStringLiteral("ИспСрокДата")));
            SummaryFlagDay(s, y, 10, e.boolean(QStringLiteral("ИспОпл")), e.dateTime(QStringLiteral("ИспОплДата")));
            SummaryFlagDay(s, y, 11, e.boolean(QStringLiteral("ИспДокПол")), e.dateTime(QStringLiteral("ИспДокДата")));
        }
        // Merges the order's number, date, client sum and profit over its block. An order in row 3
        // with two engaged performers ends in row 5, and each of these columns is merged over rows
        // 3 to 5.
        if (y > first)
            for (const int col : {1, 2, 12, 13})
                s.range({{first, col}, {y, col}}).setAlignment({}, VAlign::Top).merge();
    }
    const int last = y;
    y += 2;
    SetMoney(s, y, 7, worker);
    SetMoney(s, y, 12, client);
    SetMoney(s, y, 13, profit);
    s.rows(y, y).setFont(bold);
    Grid(s, last, 13);
    // Row y - 1 is the empty row between table and totals; its lower edge draws the line above the
    // three sums.
    for (const int col : {7, 12, 13})
        s.cell({y - 1, col}).setBorders(office::EdgeBottom);
    s.autoFitColumns(1, 13);
    // Comes after the automatic fit, which would otherwise replace these fixed widths.
    for (int col = 9; col <= 13; ++col)
        s.setColumnWidth(col, 12);
    SetupPage(ctx, s, true);
    s.select({2, 1});
    return wb;
}

QString SubworkersReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress)
{
    const Workbook wb = BuildSubworkersReport(ctx, orders, progress);
    return OutputReport(ctx, wb, kSubSheet, false, kSubTitle);
}

namespace {

// "14.03.2023  09:00 — 17:30", or both ends with their day when the order
// ends on another day.
QString StaffPeriodText(const QDateTime& begin, const QDateTime& end)
{
    // Both ends must be valid before the day is compared, since two invalid dates would also be
    // equal. In the other branch a missing end leaves its side of the dash empty.
    if (begin.isValid() && end.isValid() && begin.date() == end.date())
        return SummaryTimeStamp(begin) + QStringLiteral(" — ") + end.toString(QStringLiteral("hh:mm"));
    return SummaryTimeStamp(begin) + QStringLiteral(" — ") + SummaryTimeStamp(end);
}

// The client's price of a staff line: the client's price list (the fixed
// rate for a count, else the hourly price), else the tariff's price (of the
// order's tariff unless it has none or is intercity, else of its vehicle
// type), else nothing.
class StaffPrices {
public:
    // Keeps a reference to the context, which must outlive the object; BuildStaffReport uses it as
    // a local for a single report.
    explicit StaffPrices(AppContext& ctx) : m_ctx(ctx) {}

    // Asks the database once per distinct key and answers repeats from the two hashes, as many
    // staff lines can share a client and a service. The parameter count tells whether the line is
    // charged by number instead of by hours; it affects just the client's own price list, because
    // the tariff has one price for both cases.
    double price(int client, int service, int tariff, bool intercity, int vehicleType, bool count)
    {
        // The slash keeps the pairs apart: client 1 with service 23 gives "1/23", client 12 with
        // service 3 gives "12/3".
        const QString own = QStringLiteral("%1/%2").arg(client).arg(service);
        if (!m_own.contains(own)) {
            Query q(m_ctx.db(), QStringLiteral("select ЦенаЧас, Ставка from УслугиПрайс where Клт_ID=:Клиент and Услуга_ID=:Услуга order by ID"));
            q.bind(QStringLiteral("Клиент"), client).bind(QStringLiteral("Услуга"), service).open();
            // An empty optional is stored when the client has no entry, so the absence is
            // remembered too and not queried again. If there are several entries, the one with the
            // lowest ID counts.
            m_own.insert(own, q.eof() ? std::optional<std::pair<Money, Money>>()
                                      : std::pair{q.money(QStringLiteral("ЦенаЧас")), q.money(QStringLiteral("Ставка"))});
        }
        // An entry that exists ends the search even when its price is zero; the tariff is
        // consulted only when the client has no entry for the service.
        if (const auto& p = m_own.value(own))
            return (count ? p->second : p->first).toDouble();
        // Tariff 4 on a local order is looked up by tariff. The same tariff on an intercity order,
        // or tariff 0, goes by the vehicle type.
        const bool byTariff = tariff != 0 && !intercity;
        // The middle part separates the two kinds of ID that share this hash: for service 7,
        // tariff 5 gives "7/1/5" and vehicle type 5 gives "7/2/5".
        const QString key = QStringLiteral("%1/%2/%3").arg(service).arg(byTariff ? 1 : 2).arg(byTariff ? tariff : vehicleType);
        if (!m_tariff.contains(key)) {
            Query q(m_ctx.db());
            q.add(QStringLiteral("select ЦенаКлт from Тарификация where Услуга_ID=:Услуга")).bind(QStringLiteral("Услуга"), service);
            if (byTariff)
                q.add(QStringLiteral("and Тариф_ID=:К")).bind(QStringLiteral("К"), tariff);
            else
                q.add(QStringLiteral("and ТипТС_ID=:К")).bind(QStringLiteral("К"), vehicleType);
            q.add(QStringLiteral("order by ID"));
            q.open();
            // A missing tariff row is stored as a default Money, so the line is priced at nothing
            // and the query is not repeated.
            m_tariff.insert(key, q.eof() ? Money() : q.money(QStringLiteral("ЦенаКлт")));
        }
        return m_tariff.value(key).toDouble();
    }

private:
    AppContext& m_ctx;
    // Keyed by client and service. The pair holds the hourly price first and the fixed rate
    // second, the order that price() relies on when it picks one.
    QHash<QString, std::optional<std::pair<Money, Money>>> m_own;
    // Keyed by service, kind of lookup and the ID of the tariff or vehicle type.
    QHash<QString, Money> m_tariff;
};

}  // namespace

// Writes one row per staff line, so an order with three people fills three rows and repeats its
// number, client and period. The performer's sum is read as stored, while the client's amount is
// worked out here from StaffPrices.
Workbook BuildStaffReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress)
{
    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, Организация, Заметки, Заказы.Клиент_ID as Клиент_ID, ТипТС_ID, Межгород, Тариф_ID,"));
    q.add(QStringLiteral("НачалоЗаказа, ОкончаниеЗаказа, Грузчики.ОбщееВремя as Часы, КолВо, Услуга, Грузчики.Услуга_ID as Услуга_ID, ФИО, Стоимость"));
    // Inner joins keep just the orders that have staff. The client is joined on the plain
    // reference, so an order in the trash, whose reference is negated, finds no client and drops
    // out, unlike in the general report.
    q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID inner join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    q.add(QStringLiteral("inner join Грузчики on Грузчики.Заказ_ID=Заказы.ID inner join Персонал on Персонал.ID=Грузчики.Персонал_ID"));
    q.add(QStringLiteral("inner join Услуги on Услуги.ID=Грузчики.Услуга_ID"));
    q.add(QStringLiteral("where Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("З"), orders)));
    q.add(ctx.session().UserGroup);
    q.add(QStringLiteral("order by Заказы.ID, ФИО, Грузчики.ID"));
    q.open();
    // Checked before the workbook is made, so a selection without staff ends in a message and not
    // in an empty sheet.
    if (q.isEmpty())
        throw DocumentError(QStringLiteral("Нет данных"), QStringLiteral("В выбранных заказах <b>отсутствует персонал</b>."));

    Workbook wb = NewReport(ctx, kStaffTitle);
    Sheet& s = wb.sheet(1);
    s.set(1, 1, kStaffTitle);
    office::Font bold;
    bold.bold = true;
    s.range({{1, 1}, {1, 10}}).setFont(bold).setAlignment({}, VAlign::Top).merge();
    s.setRowHeight(1, 24);
    const QChar br(10);
    SummaryHeader(s, {QStringLiteral("№") + br + QStringLiteral("заказа"), QStringLiteral("Клиент"), QStringLiteral("Период заказа"),
               QStringLiteral("Общее") + br + QStringLiteral("время"), QStringLiteral("Услуга"), QStringLiteral("Персонал ФИО"),
               QStringLiteral("Кол-во") + br + QStringLiteral("человек"), QStringLiteral("Сумма") + br + QStringLiteral("Исполнителю"),
               QStringLiteral("Сумма") + br + QStringLiteral("Клиенту"), QStringLiteral("Заметки")});

    StaffPrices prices(ctx);
    const std::vector<int> rows = SelectionRowOrder(q, orders);
    const int total = int(rows.size());
    Money worker;
    // A double, unlike the performer's total, because the amounts are products of a possibly
    // fractional number of hours and a price.
    double client = 0;
    int y = 2;
    int done = 0;
    for (const int i : rows) {
        SelectionStep(progress, done++, total);
        q.setRecNo(i);
        ++y;
        SetOrder(s, y, 1, q.str(QStringLiteral("OrderNum")), q.integer(QStringLiteral("ID")));
        s.set(y, 2, q.str(QStringLiteral("Организация")));
        s.set(y, 3, StaffPeriodText(q.dateTime(QStringLiteral("НачалоЗаказа")), q.dateTime(QStringLiteral("ОкончаниеЗаказа"))));
        const int count = q.integer(QStringLiteral("КолВо"));
        const double hours = q.number(QStringLiteral("Часы"));
        // A nonzero count means the service is charged by number, so the hours do not matter and a
        // dash takes their place.
        if (count == 0)
            s.set(y, 4, hours);
        else
            s.set(y, 4, QStringLiteral("—"));
        s.cell({y, 4}).setAlignment(HAlign::Right);
        s.set(y, 5, q.str(QStringLiteral("Услуга")));
        s.set(y, 6, q.str(QStringLiteral("ФИО")));
        // Each row stands for one person, hence the fixed 1. КолВо is the quantity that the
        // client's price is multiplied by and is not shown in this column.
        s.set(y, 7, 1.0);
        const Money cost = q.money(QStringLiteral("Стоимость"));
        SetMoney(s, y, 8, cost);
        worker += cost;
        const double price = prices.price(q.integer(QStringLiteral("Клиент_ID")), q.integer(QStringLiteral("Услуга_ID")),
                                          q.integer(QStringLiteral("Тариф_ID")), q.boolean(QStringLiteral("Межгород")),
                                          q.integer(QStringLiteral("ТипТС_ID")), count != 0);
        // Uses the same test as the choice of price, so quantity and price match. With count 0,
        // 3.5 hours at 400 give 1400; with count 5, a rate of 50 gives 250 whatever the hours are.
        const double amount = (count != 0 ? double(count) : hours) * price;
        s.cell({y, 9}).setNumberFormat(QStringLiteral("0,00"));
        s.set(y, 9, amount);
        client += amount;
        s.set(y, 10, q.str(QStringLiteral("Заметки")));
    }
    const int last = y;
    // Draws the line above the two totals on the empty row last + 1; the totals themselves go to
    // last + 2.
    for (const int col : {8, 9})
        s.cell({last + 1, col}).setBorders(office::EdgeBottom);
    y += 2;
    SetMoney(s, y, 8, worker);
    s.cell({y, 9}).setNumberFormat(QStringLiteral("0,00"));
    s.set(y, 9, client);
    s.rows(y, y).setFont(bold);
    Grid(s, last, 10);
    SetupPage(ctx, s, true);
    s.autoFitColumns(1, 10);
    // The fixed widths of the two sum columns are set after the automatic fit so that they replace
    // its result.
    s.setColumnWidth(8, 14);
    s.setColumnWidth(9, 14);
    s.select({2, 1});
    return wb;
}

QString StaffReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress)
{
    const Workbook wb = BuildStaffReport(ctx, orders, progress);
    return OutputReport(ctx, wb, kStaffTitle, false, kStaffTitle);
}

}  // namespace kv::report
