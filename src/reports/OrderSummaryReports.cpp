#include "reports/OrderSummaryReports.h"

#include "documents/InvoiceRegister.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/PayTypes.h"
#include "shell/ReferenceCaches.h"
#include "shell/Session.h"
#include "shell/SpreadsheetHelpers.h"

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
const office::Color kRed{0xFF, 0, 0};

QString TimeStamp(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy  hh:mm")) : QString();
}

QString PayTypeText(AppContext& ctx, int stored)
{
    return ctx.caches().PAY_TYPE.value(GetPayTypeForField(stored));
}

void Red(Sheet& s, int row, int col)
{
    office::Font f;
    f.color = kRed;
    s.cell({row, col}).setFont(f);
}

void Note(Sheet& s, int row, int col, const QString& text)
{
    if (!text.isEmpty())
        s.addComment({row, col}, text);
}

// A sum with its payment: the day paid as the note, else "Не оплачено" and
// red.
void PaidSum(Sheet& s, int row, int col, const Money& sum, bool paid, const QDateTime& day)
{
    SetMoney(s, row, col, sum, true);
    if (paid)
        Note(s, row, col, day.isValid() ? DayText(day.date()) : QString());
    else {
        Note(s, row, col, QStringLiteral("Не оплачено"));
        Red(s, row, col);
    }
}

// The day of a flag that is set, right-aligned; else a centred dash.
void FlagDay(Sheet& s, int row, int col, bool on, const QDateTime& day)
{
    if (on)
        SetDay(s, row, col, day);
    else
        SetDash(s, row, col);
}

void Header(Sheet& s, const QStringList& captions)
{
    for (int c = 1; c <= captions.size(); ++c)
        s.set(2, c, captions[c - 1]);
    SetInteriorColor(s, 2, int(captions.size()));
    HeaderLook(s, int(captions.size()));
}

}  // namespace

Workbook BuildTotalSelectionReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress)
{
    Workbook wb = NewReport(ctx, kTotalSheet);
    Sheet& s = wb.sheet(1);
    // The title's merge runs one column past the table, as it always has.
    OneLineTitle(s, kTotalTitle, 26);
    const QChar br(10);
    Header(s, {QStringLiteral("№") + br + QStringLiteral("заказа"), QStringLiteral("Начало"), QStringLiteral("Окончание"),
               QStringLiteral("Общее") + br + QStringLiteral("время"), QStringLiteral("Доп.") + br + QStringLiteral("часы"),
               QStringLiteral("Загрузка"), QStringLiteral("Разгрузка"), QStringLiteral("Груз"), QStringLiteral("Расчет Клт"),
               QStringLiteral("Клиент"), QStringLiteral("Контактное лицо"), QStringLiteral("Сумма"), QStringLiteral("Тип транспорта"),
               QStringLiteral("Расчет Исп"), QStringLiteral("Исполнитель"), QStringLiteral("Марка а/м"), QStringLiteral("Номер а/м"),
               QStringLiteral("Водитель"), QStringLiteral("Исполнителю"), QStringLiteral("Источник"), QStringLiteral("Диспетчер"),
               QStringLiteral("Диспетчеру"), QStringLiteral("Прибыль"), QStringLiteral("Путевой") + br + QStringLiteral("лист"),
               QStringLiteral("№") + br + QStringLiteral("счета ")});

    // The journal's rows with the dispatcher, the way list and the invoice
    // joined: a reference to a row that is gone leaves its cells empty.
    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, НачалоЗаказа, ОкончаниеЗаказа, ОбщееВремя, Экспедирование, ДопПодача,"));
    q.add(QStringLiteral("Загрузка, Разгрузка, Груз, Мест, Объем, Вес, Комплектация, Оплата.Нал as Нал, Организация, КлтТел,"));
    q.add(QStringLiteral("Заказчики.ФИО as Заказчик, Заказчики.Телефон as ЗаказчикТел, Сумма, ОплатаКлиента, ОплКлтДата,"));
    q.add(QStringLiteral("ТС.Наименование as ТипТС, WrkNal, Исполнитель, ИспТел, Марка, Номер, Водитель, Водители.Телефон as ВодительТел,"));
    q.add(QStringLiteral("СуммаИсполнителю, ОплатаИсполнителю, ОплИспДата, Источники.Наименование as Источник,"));
    q.add(QStringLiteral("Диспетчеры.ФИО as Диспетчер, Диспетчеры.Контакты as ДспКонтакты, СуммаДиспетчеру, ОплатаДиспетчеру, ОплДспДата,"));
    q.add(QStringLiteral("СуммаПрибыли, Путевые.НомерДок as ПутНомер, Путевые.ДатаДок as ПутДата,"));
    q.add(QStringLiteral("Платежи.НомерДок as СчетНомер, Платежи.Постфикс as СчетПостфикс, Платежи.ДатаДок as СчетДата, Платежи.Фир_ID as СчетФирма"));
    q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("left join Клиенты on Клиенты.ID=Заказы.Клиент_ID left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID left join ТС on ТС.ID=Заказы.ТипТС_ID"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID left join Водители on Водители.ID=Заказы.Водитель_ID"));
    q.add(QStringLiteral("left join Источники on Источники.ID=Заказы.Источник_ID"));
    q.add(QStringLiteral("left join Диспетчеры on Диспетчеры.ID=Заказы.Диспетчер_ID and Заказы.Диспетчер_ID<>0"));
    q.add(QStringLiteral("left join Путевые on Путевые.ID=Заказы.ПутЛист and Заказы.ПутЛист<>0"));
    q.add(QStringLiteral("left join Платежи on Платежи.ID=Заказы.Счет_ID and Заказы.Счет_ID<>0"));
    q.add(QStringLiteral("where Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("З"), orders)));
    q.add(ctx.session().UserGroup);
    q.add(OrderSequence(ctx));
    q.open();

    const std::vector<int> rows = SelectionRowOrder(q, orders);
    const int total = int(rows.size());
    Money client, worker, dispatcher, profit;
    int y = 2;
    int done = 0;
    for (const int i : rows) {
        SelectionStep(progress, done++, total);
        q.setRecNo(i);
        ++y;
        SetOrder(s, y, 1, q.str(QStringLiteral("OrderNum")), q.integer(QStringLiteral("ID")));
        s.set(y, 2, TimeStamp(q.dateTime(QStringLiteral("НачалоЗаказа"))));
        s.set(y, 3, TimeStamp(q.dateTime(QStringLiteral("ОкончаниеЗаказа"))));
        SetMinutes(s, y, 4, q.integer(QStringLiteral("ОбщееВремя")) + (q.boolean(QStringLiteral("Экспедирование")) ? 60 : 0));
        if (const int extra = q.integer(QStringLiteral("ДопПодача")); extra != 0)
            s.set(y, 5, RegisterTimeText(extra));
        s.set(y, 6, q.str(QStringLiteral("Загрузка")));
        s.set(y, 7, q.str(QStringLiteral("Разгрузка")));
        s.set(y, 8, q.str(QStringLiteral("Груз")));
        {
            const QString places = q.str(QStringLiteral("Мест")), volume = q.str(QStringLiteral("Объем"));
            const QString weight = q.str(QStringLiteral("Вес")), kit = q.str(QStringLiteral("Комплектация"));
            if (!places.isEmpty() || !volume.isEmpty() || !weight.isEmpty() || !kit.isEmpty())
                Note(s, y, 8,
                     QStringLiteral("Мест: ") + places + QChar(10) + QStringLiteral("Объем: ") + volume + QChar(10) + QStringLiteral("Вес: ") + weight +
                         QChar(10) + QStringLiteral("Комплектация: ") + kit);
        }
        s.set(y, 9, PayTypeText(ctx, q.integer(QStringLiteral("Нал"))));
        office::Font bold;
        bold.bold = true;
        s.set(y, 10, q.str(QStringLiteral("Организация")));
        s.cell({y, 10}).setFont(bold);
        Note(s, y, 10, q.str(QStringLiteral("КлтТел")));
        s.set(y, 11, q.str(QStringLiteral("Заказчик")));
        Note(s, y, 11, q.str(QStringLiteral("ЗаказчикТел")));
        const Money sum = q.money(QStringLiteral("Сумма"));
        PaidSum(s, y, 12, sum, q.boolean(QStringLiteral("ОплатаКлиента")), q.dateTime(QStringLiteral("ОплКлтДата")));
        s.set(y, 13, q.str(QStringLiteral("ТипТС")));
        s.set(y, 14, PayTypeText(ctx, q.integer(QStringLiteral("WrkNal"))));
        s.set(y, 15, q.str(QStringLiteral("Исполнитель")));
        s.cell({y, 15}).setFont(bold);
        Note(s, y, 15, q.str(QStringLiteral("ИспТел")));
        s.set(y, 16, q.str(QStringLiteral("Марка")));
        s.set(y, 17, q.str(QStringLiteral("Номер")));
        s.set(y, 18, q.str(QStringLiteral("Водитель")));
        Note(s, y, 18, q.str(QStringLiteral("ВодительТел")));
        const Money w = q.money(QStringLiteral("СуммаИсполнителю"));
        PaidSum(s, y, 19, w, q.boolean(QStringLiteral("ОплатаИсполнителю")), q.dateTime(QStringLiteral("ОплИспДата")));
        s.set(y, 20, q.str(QStringLiteral("Источник")));
        s.set(y, 21, q.str(QStringLiteral("Диспетчер")));
        s.cell({y, 21}).setFont(bold);
        Note(s, y, 21, q.str(QStringLiteral("ДспКонтакты")));
        const Money d = q.money(QStringLiteral("СуммаДиспетчеру"));
        PaidSum(s, y, 22, d, q.boolean(QStringLiteral("ОплатаДиспетчеру")), q.dateTime(QStringLiteral("ОплДспДата")));
        const Money p = q.money(QStringLiteral("СуммаПрибыли"));
        SetMoney(s, y, 23, p, true);
        s.set(y, 24, q.str(QStringLiteral("ПутНомер")));
        if (const QDateTime day = q.dateTime(QStringLiteral("ПутДата")); day.isValid() && !q.str(QStringLiteral("ПутНомер")).isEmpty())
            Note(s, y, 24, DayText(day.date()));
        if (const QDateTime day = q.dateTime(QStringLiteral("СчетДата")); day.isValid()) {
            const auto prefixes = ctx.caches().Firms.FirmPrefix.value(q.integer(QStringLiteral("СчетФирма")));
            s.set(y, 25, prefixes[1] + QString::number(q.integer(QStringLiteral("СчетНомер"))) + q.str(QStringLiteral("СчетПостфикс")));
            Note(s, y, 25, DayText(day.date()));
        }
        s.cell({y, 25}).setAlignment(HAlign::Right);
        client += sum;
        worker += w;
        dispatcher += d;
        profit += p;
    }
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

Workbook BuildSubworkersReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress)
{
    Workbook wb = NewReport(ctx, kSubSheet);
    Sheet& s = wb.sheet(1);
    s.set(1, 1, kSubTitle);
    office::Font bold;
    bold.bold = true;
    s.range({{1, 1}, {1, 13}}).setFont(bold).setAlignment({}, VAlign::Top).merge();
    s.setRowHeight(1, 24);
    Header(s, {QStringLiteral("№ заказа"), QStringLiteral("Дата заказа"), QStringLiteral("Исполнитель"), QStringLiteral("Транспорт"),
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
    e.add(QStringLiteral("where Привлечены.Заказ_ID in (%1) order by Привлечены.ID").arg(e.bindList(QStringLiteral("З"), orders)));
    e.open();
    for (int i = 0; i < e.recordCount(); ++i) {
        e.setRecNo(i);
        engagedOf[e.integer(QStringLiteral("Заказ"))].append(i);
    }

    const auto transport = [](const Query& r) { return r.str(QStringLiteral("Марка")) + u' ' + r.str(QStringLiteral("Номер")); };
    const std::vector<int> rows = SelectionRowOrder(q, orders);
    const int total = int(rows.size());
    Money client, worker, profit;
    int y = 2;
    int done = 0;
    for (const int i : rows) {
        SelectionStep(progress, done++, total);
        q.setRecNo(i);
        ++y;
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
        FlagDay(s, y, 9, q.boolean(QStringLiteral("ИспСрок")), q.dateTime(QStringLiteral("ИспСрокДата")));
        FlagDay(s, y, 10, q.boolean(QStringLiteral("ОплатаИсполнителю")), q.dateTime(QStringLiteral("ОплИспДата")));
        FlagDay(s, y, 11, q.boolean(QStringLiteral("ИспДокПол")), q.dateTime(QStringLiteral("ИспДокДата")));
        const Money c = q.money(QStringLiteral("СуммаКлиенту"));
        const Money p = q.money(QStringLiteral("СуммаПрибыли"));
        SetMoney(s, y, 12, c);
        SetMoney(s, y, 13, p);
        client += c;
        worker += w;
        profit += p;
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
            FlagDay(s, y, 9, e.boolean(QStringLiteral("ИспСрок")), e.dateTime(QStringLiteral("ИспСрокДата")));
            FlagDay(s, y, 10, e.boolean(QStringLiteral("ИспОпл")), e.dateTime(QStringLiteral("ИспОплДата")));
            FlagDay(s, y, 11, e.boolean(QStringLiteral("ИспДокПол")), e.dateTime(QStringLiteral("ИспДокДата")));
        }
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
    for (const int col : {7, 12, 13})
        s.cell({y - 1, col}).setBorders(office::EdgeBottom);
    s.autoFitColumns(1, 13);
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

}  // namespace kv::report
