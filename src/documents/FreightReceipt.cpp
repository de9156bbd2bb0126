/*
 * Draws, describes and fills the one-sheet receipt a forwarder gives a client for an order.
 * receiptBlank lays out the empty form, FreightReceiptBlankSource pairs that drawing with the list
 * of cells to fill, and BuildFreightReceipt opens the blank from disk and writes the order into
 * those cells. FreightReceipt runs the build, shows the workbook and then writes the log line. The
 * cell constants of the freightreceipt namespace tie these steps together, so a cell that moves
 * there must move in the drawing as well. Office errors on opening or showing the workbook reach
 * the caller as DocumentError.
 */
#include "documents/FreightReceipt.h"

#include "documents/BlankDrawing.h"
#include "documents/DocRoutines.h"
#include "documents/PDUnit.h"
#include "documents/SheetFit.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"
#include "shell/PayTypes.h"
#include "shell/ReferenceCaches.h"
#include "shell/SettingsStore.h"
#include "shell/VatRates.h"

#include <optional>
#include <tuple>

namespace kv {

using db::Query;
using office::Cell;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

namespace {

const QString kError = QStringLiteral("Ошибка");

// The receipt as the company prints it: the firm on top, the title, the
// route table (rows 8 to 10), the cargo, the price and the pay type, the
// vehicle and the driver, the service line with the VAT (rows 22 to 24),
// the signatures and the return address of the copy.
Workbook receiptBlank()
{
    using blank::arial;
    using blank::area;
    using blank::box;
    namespace r = freightreceipt;
    Workbook wb = Workbook::create(QStringLiteral("Расписка"), arial(8));
    Sheet& s = wb.sheet(1);
    // Widths of columns 1 to 8 in order; the array counts from 0 and the sheet from 1, hence the c
    // - 1 below.
    const double widths[8] = {24, 30, 12, 11, 9, 20, 4, 14};
    for (int c = 1; c <= 8; ++c)
        s.setColumnWidth(c, widths[c - 1]);
    box(s, area(1, 1, 3, 8), {}, arial(8), HAlign::Left, VAlign::Top, true);
    box(s, area(5, 1, 5, 8), {}, arial(12, true), HAlign::Center);
    s.set(7, 1, QStringLiteral("Клиент:"));
    box(s, area(7, 2, 7, 8), {}, arial(9, true), HAlign::Left, VAlign::Top, true);
    // One entry per column. An empty entry is skipped by the loop, so columns 1, 3 and 7 of the
    // heading row get no text.
    const char* const heads[] = {"", "Адрес", "", "Дата", "Время", "Контактное лицо", "", "Телефон"};
    for (int c = 1; c <= 8; ++c)
        if (*heads[c - 1])
            s.set(8, c, QString::fromUtf8(heads[c - 1]));
    s.set(9, 1, QStringLiteral("Погрузка"));
    s.set(10, 1, QStringLiteral("Разгрузка"));
    s.range(area(8, 1, 10, 8)).setBorders(office::AllEdges).setAlignment({}, VAlign::Top);
    s.range(area(8, 1, 8, 8)).setFont(arial(8, true));
    // The contact's box takes columns 6 and 7 of each route row, which leaves column 8 for the
    // phone, as LoadFace, LoadPhone and their unloading pair expect.
    for (int row : {9, 10}) {
        s.cell({row, 2}).setWrap(true);
        box(s, area(row, 6, row, 7), {}, arial(8), HAlign::Left, VAlign::Top, true);
    }
    s.set(12, 1, QStringLiteral("Груз:"));
    box(s, area(12, 2, 12, 8), {}, arial(8), HAlign::Left, VAlign::Top, true);
    s.set(15, 1, QStringLiteral("Стоимость услуг, руб.:"));
    s.cell(r::Sum).setNumberFormat(QStringLiteral("# ##0,00")).setAlignment(HAlign::Left);
    s.set(16, 1, QStringLiteral("Форма оплаты:"));
    s.set(17, 1, QStringLiteral("Автомобиль"));
    s.set(17, 4, QStringLiteral("Прицеп"));
    s.set(19, 1, QStringLiteral("Водитель"));
    s.set(19, 2, QStringLiteral("Паспорт"));
    box(s, area(20, 2, 20, 8), {}, arial(8), HAlign::Left, VAlign::Top, true);
    // The headings must stay over the cells filled later: Net is column 5, Vat column 6 and Gross
    // column 8. Row 24 repeats columns 5 and 6 for NetTotal and VatTotal.
    const char* const service[] = {"Наименование услуги", "", "", "", "Сумма без НДС", "НДС", "", "Всего"};
    for (int c = 1; c <= 8; ++c)
        if (*service[c - 1])
            s.set(22, c, QString::fromUtf8(service[c - 1]));
    box(s, area(23, 1, 23, 4), {}, arial(8), HAlign::Left, VAlign::Top, true);
    s.set(24, 4, QStringLiteral("Итого:"));
    s.range(area(22, 1, 24, 8)).setBorders(office::AllEdges);
    s.range(area(22, 1, 22, 8)).setFont(arial(8, true));
    s.range(area(23, 5, 24, 8)).setNumberFormat(QStringLiteral("# ##0,00"));
    s.set(26, 1, QStringLiteral("Экспедитор ______________"));
    s.set(26, 4, QStringLiteral("Клиент ______________"));
    box(s, area(28, 4, 30, 8), {}, arial(8), HAlign::Left, VAlign::Top, true);
    office::PageSetup page;
    page.fitToPages = std::make_pair(1, 0);
    s.setPageSetup(page);
    return wb;
}

// An invalid date gives empty text, so an order without a start or end day still prints, with that
// cell left empty.
QString dd(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString hm(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("hh:mm")) : QString();
}

// Reads the order's own text for one position code. With several rows of the same code the lowest
// Инфо.ID wins. A missing position and a blank one both come back as empty text, which the caller
// takes as the sign to use its fallback.
QString infoPosition(db::Database& db, int orderId, const QString& code)
{
    Query q(db);
    q.add(QStringLiteral("select Инфо.ПозИнфо from Инфо inner join ИнфоПозиции on ИнфоПозиции.ID=Инфо.Позиция_ID"));
    q.add(QStringLiteral("where Инфо.Заказ_ID=:ID and ИнфоПозиции.ИнфоКод=:Код order by Инфо.ID"));
    q.bind(QStringLiteral("ID"), orderId).bind(QStringLiteral("Код"), code).open();
    return q.eof() ? QString() : q.str(QStringLiteral("ПозИнфо")).trimmed();
}

}  // namespace

office::BlankSource FreightReceiptBlankSource()
{
    namespace r = freightreceipt;
    office::BlankSource source;
    source.path = QStringLiteral("Расписка.xlsx");
    source.workbook = receiptBlank;
    // Lists every cell constant of the freightreceipt namespace, all on sheet 1. A new constant
    // that BuildFreightReceipt fills belongs here too.
    for (const Cell c : {r::Firm, r::Title, r::Client, r::Load, r::Unload, r::StartDay, r::EndDay, r::StartTime, r::EndTime,
                         r::LoadFace, r::LoadPhone, r::UnloadFace, r::UnloadPhone, r::Cargo, r::Sum, r::PayType, r::Vehicle,
                         r::Trailer, r::Driver, r::Passport, r::Service, r::Net, r::Vat, r::Gross, r::NetTotal, r::VatTotal, r::Copy})
        source.cells << office::BlankCell{1, c, QString()};
    // The one entry with a text of its own: it repeats the label that receiptBlank writes into row
    // 9, column 1, so the two must be changed together.
    source.cells << office::BlankCell{1, {9, 1}, QStringLiteral("Погрузка")};
    return source;
}

QString ReceiptPassportText(const QString& passport)
{
    // The lines are reordered for print: "1234 567890", "01.02.2010" and "ОВД" on three lines
    // become "1234 567890, выдан ОВД, 01.02.2010". A line that is not there counts as empty text,
    // so a short passport entry never reads past the end of the list.
    const QStringList lines = passport.split(u'\n');
    const auto line = [&](int i) { return i < lines.size() ? lines[i].trimmed() : QString(); };
    return line(0) + QStringLiteral(", выдан ") + line(2) + QStringLiteral(", ") + line(1);
}

Workbook BuildFreightReceipt(AppContext& ctx, int orderId, QString* numberOut)
{
    namespace r = freightreceipt;
    db::Database& db = ctx.db();
    // The order with whatever of its client, customer, vehicle and driver
    // it has.
    Query q(db);
    // The joins to the payment, client, customer, vehicle and driver are left joins. An inner join
    // would lose the whole order as soon as one of them is not set, and the check below would then
    // report it as not chosen.
    q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, Фирма_ID, НачалоЗаказа, ОкончаниеЗаказа, Загрузка, Разгрузка, Груз, Прицеп_ID,"));
    q.add(QStringLiteral("Клиенты.ПолноеНаим as Клиент, Заказчики.ФИО as Заказчик, Заказчики.Телефон as ЗаказчикТел,"));
    q.add(QStringLiteral("Оплата.СуммаКлиенту as Сумма, Оплата.Нал as Нал, Авто.Марка as Марка, Авто.Номер as Номер,"));
    q.add(QStringLiteral("Водители.Водитель as Водитель, Водители.Паспорт as Паспорт from Заказы"));
    q.add(QStringLiteral("left join Оплата on Оплата.Заказ_ID=Заказы.ID left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    q.add(QStringLiteral("left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        throw DocumentError(kError, QStringLiteral("Не выбран заказ."));
    // The order's own number is preferred; an order without one prints its ID. The caller gets the
    // same text, so the title, the shown document and the log line agree.
    const QString number = q.str(QStringLiteral("OrderNum")).isEmpty() ? QString::number(orderId) : q.str(QStringLiteral("OrderNum"));
    if (numberOut)
        *numberOut = number;

    ExtractData f(ctx);
    f.LoadData(q.integer(QStringLiteral("Фирма_ID")));
    QString firm = f.FirmFullName + u'\n';
    if (!f.INN.isEmpty())
        firm += QStringLiteral("ИНН ") + f.INN;
    if (!f.KPP.isEmpty())
        firm += QStringLiteral(" КПП ") + f.KPP + u'\n';
    if (!f.Address.isEmpty())
        firm += f.Address;
    if (!f.Phone.isEmpty())
        firm += QStringLiteral(", тел.: ") + f.Phone;
    // The bank details stand on a line of their own and hang on the account: without it the bank
    // name, БИК and correspondent account are left out too.
    if (!f.BankAccount.isEmpty())
        firm += QStringLiteral("\nр/с ") + f.BankAccount + QStringLiteral(", в банке ") + f.BankName + QStringLiteral(", БИК ") + f.BIK
                + QStringLiteral(", к/с ") + f.CorAccount;

    const office::BlankLocator blanks(ctx.env().ProgramDir + QStringLiteral("Бланки"));
    // The optional lets the workbook be opened inside the try block and used after it. Only the
    // opening is guarded here, and its error is rethrown as DocumentError with the blank's name.
    std::optional<Workbook> opened;
    try {
        opened.emplace(Workbook::open(blanks.find(QStringList{QStringLiteral("Расписка.xls")})));
    } catch (const office::OfficeError& e) {
        throw DocumentError(kError, QStringLiteral("Не открылся бланк <b>Расписка</b>:<br>%1").arg(e.message()));
    }
    Sheet& s = opened->sheet(1);
    s.set(r::Firm, firm);
    s.set(r::Copy, QStringLiteral("Экземпляр ") + f.FirmFullName + QStringLiteral("\nПросьба подписать и вернуть по адресу:\n") + f.PostAddress);

    const QDateTime start = q.dateTime(QStringLiteral("НачалоЗаказа"));
    const QDateTime end = q.dateTime(QStringLiteral("ОкончаниеЗаказа"));
    s.set(r::Title, QStringLiteral("Экспедиторская расписка № ") + number + QStringLiteral(" от ") + dd(start));
    s.set(r::Client, q.str(QStringLiteral("Клиент")));
    s.set(r::Load, q.str(QStringLiteral("Загрузка")));
    s.set(r::Unload, q.str(QStringLiteral("Разгрузка")));
    s.set(r::StartDay, dd(start));
    s.set(r::EndDay, dd(end));
    s.set(r::StartTime, hm(start));
    s.set(r::EndTime, hm(end));
    const QString face = q.str(QStringLiteral("Заказчик"));
    const QString phone = q.str(QStringLiteral("ЗаказчикТел"));
    // Each contact cell takes the order's own position first and the customer's name or phone
    // otherwise. If only the loading contact is given, LoadFace shows it while UnloadFace still
    // shows the customer.
    for (const auto& [cell, code, fallback] : {std::tuple{r::LoadFace, "$ПОГРУЗКА_ЛИЦО$", face}, std::tuple{r::LoadPhone, "$ПОГРУЗКА_ТЕЛ$", phone},
                                               std::tuple{r::UnloadFace, "$РАЗГРУЗКА_ЛИЦО$", face},
                                               std::tuple{r::UnloadPhone, "$РАЗГРУЗКА_ТЕЛ$", phone}}) {
        const QString text = infoPosition(db, orderId, QString::fromUtf8(code));
        s.set(cell, text.isEmpty() ? fallback : text);
    }
    s.set(r::Cargo, q.str(QStringLiteral("Груз")));

    const Money sum = q.money(QStringLiteral("Сумма"));
    const int cash = q.integer(QStringLiteral("Нал"));
    // Sum and Gross both hold the full price whatever the pay type; only the net and VAT cells
    // depend on it.
    s.set(r::Sum, sum.toDouble());
    s.set(r::Gross, sum.toDouble());
    // Code 1 is the pay type with VAT, "Безнал с НДС" in the list below. The tax is taken out of
    // the price, not added to it: if VatInside gives 200 for a price of 1200, Net shows 1000 and
    // Gross stays 1200. Subtracting keeps net plus VAT equal to the gross to the kopeck.
    if (cash == 1) {
        // The rate of the order's own day.
        const int rate = VatRateOn(start.date(), ctx.settings().LoadConstantValue(QStringLiteral("НДС")).toInt());
        const Money vat = VatInside(sum, rate);
        for (const Cell c : {r::Net, r::NetTotal})
            s.set(c, (sum - vat).toDouble());
        for (const Cell c : {r::Vat, r::VatTotal})
            s.set(c, vat.toDouble());
    } else {
        // For the other pay types the net equals the full price and the VAT cells hold words
        // instead of a number.
        for (const Cell c : {r::Net, r::NetTotal})
            s.set(c, sum.toDouble());
        for (const Cell c : {r::Vat, r::VatTotal})
            s.set(c, QStringLiteral("Без НДС"));
    }
    // The position in this list is the code stored in Нал, so the order of the names must not
    // change. Codes outside 0 to 3 are looked up in the PAY_TYPE cache instead.
    const QStringList payTypes = {QStringLiteral("Наличный"), QStringLiteral("Безнал с НДС"), QStringLiteral("Безнал без НДС"),
                                  QStringLiteral("Карта")};
    s.set(r::PayType, cash >= 0 && cash < payTypes.size() ? payTypes[cash] : ctx.caches().PAY_TYPE.value(cash));
    s.set(r::Vehicle, q.str(QStringLiteral("Марка")) + u' ' + q.str(QStringLiteral("Номер")));
    const int trailer = q.integer(QStringLiteral("Прицеп_ID"));
    // IDs of 1 and below are not looked up, and a trailer that is not found is passed over; in
    // both cases the cell keeps what the blank has there.
    if (trailer > 1) {
        Query t(db, QStringLiteral("select ПрицепНомер from Прицепы where ID=:ID"));
        t.bind(QStringLiteral("ID"), trailer).open();
        if (!t.eof())
            s.set(r::Trailer, t.str(QStringLiteral("ПрицепНомер")));
    }
    s.set(r::Driver, q.str(QStringLiteral("Водитель")));
    s.set(r::Passport, ReceiptPassportText(q.str(QStringLiteral("Паспорт"))));
    s.set(r::Service, QStringLiteral("Транспортно-экспедиционные услуги по заявке № ") + QString::number(orderId));
    // Every text whole on paper.
    for (const Cell c : {r::Firm, r::Title, r::Client, r::Cargo, r::Passport, r::Service, r::Copy})
        GrowBoxToText(s, c);
    // The rows of the route, the vehicle and the driver are fitted across all eight columns. This
    // has to follow the last set call, because the fitting works from the texts already in the
    // cells.
    for (int row : {9, 10, 18, 20})
        FitRowToTexts(s, row, 1, 8);
    // The workbook is moved out of the optional; returning the dereferenced value alone would ask
    // for a copy.
    return std::move(*opened);
}

QString FreightReceipt(AppContext& ctx, int orderId)
{
    QString number;
    // The build stands outside the try block, so its own DocumentError, for a missing order or
    // blank, passes on with its message unchanged.
    const Workbook wb = BuildFreightReceipt(ctx, orderId, &number);
    QString file;
    try {
        file = ShowDocument(ctx, wb, QStringLiteral("Экспедиторская расписка № ") + number);
    } catch (const office::OfficeError& e) {
        throw DocumentError(kError, QStringLiteral("Расписка <b>не выведена</b>:<br>%1").arg(e.message()));
    }
    // The log line is written only after the document was shown; a failed output leaves by the
    // exception above and is not logged.
    ctx.SaveToLog(QStringLiteral("Экспедиторская расписка № ") + number);
    return file;
}

}  // namespace kv
