/*
 * Builds the consignment note of one order as a two-sheet workbook, then shows it or saves it for
 * e-mail. CreateWayBill and SaveWayBillForMail both go through BuildWayBill, which reads the order
 * in one joined query, hands orders of earlier periods to BuildOlderWayBill, opens the blank from
 * disk and writes into the cells named in the waybill namespace. The same cells place the boxes in
 * noteBlank and make up the list in WayBillBlankSource, so drawing, list and filling must stay in
 * step. Two boxes can hold marks that steer the filling, and these are read before the cell is
 * overwritten.
 */
#include "documents/WayBillDocument.h"

#include "documents/WayBillOlderForms.h"

#include "documents/BlankDrawing.h"
#include "documents/PDUnit.h"
#include "documents/SheetFit.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace kv {

namespace {

using db::Query;
using office::Cell;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

using blank::arial;
using blank::area;
using blank::box;

const QString kNoteError = QStringLiteral("Ошибка");
// Used twice: WayBillBlankSource pairs the name with noteBlank, and BuildWayBill looks it up in
// the Бланки folder.
const QString kNoteBlank = QStringLiteral("ТН-2022.xlsx");
// The last column of the fine grid both sheets are laid out on. Headings run from column 2 to
// here, and split rows such as the one of Sender and Customer break at column 56.
constexpr int kNoteLastCol = 112;

// A caption over a box that takes the rest of its half (or the whole width).
void noteField(Sheet& s, Cell at, int lastCol, const QString& caption = {})
{
    const office::Font small = arial(8);
    // The caption takes the row above the box, so that row has to be free: Cargo in row 25 is
    // captioned in row 24, right under the heading of row 23.
    if (!caption.isEmpty())
        box(s, area(at.row - 1, at.col, at.row - 1, lastCol), caption, arial(7), HAlign::Center);
    // Drawn empty and wrapped from the top, because BuildWayBill supplies the text later and it
    // may need several lines.
    box(s, area(at.row, at.col, at.row, lastCol), {}, small, HAlign::Left, VAlign::Top, true);
    s.range(area(at.row, at.col, at.row, lastCol)).setBorders(office::EdgeBottom);
}

// A label in front of a box on the same row.
void noteLabelled(Sheet& s, Cell at, int firstLabelCol, int lastCol, const QString& label)
{
    // The label ends one column before the box: Date at column 7 with a label from column 2 gets
    // columns 2 to 6. The box must therefore start to the right of firstLabelCol.
    box(s, area(at.row, firstLabelCol, at.row, at.col - 1), label, arial(8));
    noteField(s, at, lastCol);
}

void noteHeading(Sheet& s, int row, const QString& text)
{
    box(s, area(row, 2, row, kNoteLastCol), text, arial(9, true), HAlign::Center);
    s.range(area(row, 2, row, kNoteLastCol)).setBorders(office::AllEdges);
}

void noteColumns(Sheet& s)
{
    // The form is printed a page wide.
    office::PageSetup page;
    // One page across; the 0 leaves the number of pages down open, so a sheet that grows with its
    // texts is not squeezed into a single page.
    page.fitToPages = std::pair{1, 0};
    page.left = page.right = 28;
    s.setPageSetup(page);
    s.setColumnWidth(1, 1.0);
    // Columns 2 to 112 are 111 equal steps of 0.9, about 100 units in all, fine enough for rows
    // with quite different boxes to share one grid.
    for (int c = 2; c <= kNoteLastCol; ++c)
        s.setColumnWidth(c, 0.9);
}

// The current form: sheet 1 from the consignor to the loading, sheet 2
// from the unloading to the settlements.
Workbook noteBlank()
{
    using namespace waybill;
    // Boxes and their captions follow the Cell constants, while headings and some spans are plain
    // numbers. Moving a constant to another row therefore also means checking the heading above it
    // and the neighbouring boxes.
    Workbook wb = Workbook::create(QStringLiteral("Лист1"), arial(8));
    Sheet& s = wb.sheet(1);
    noteColumns(s);
    box(s, area(2, 60, 2, kNoteLastCol), QStringLiteral("Приложение № 4 к Правилам перевозок грузов автомобильным транспортом"),
        arial(7), HAlign::Right);
    box(s, area(5, 2, 5, kNoteLastCol), QStringLiteral("ТРАНСПОРТНАЯ НАКЛАДНАЯ"), arial(11, true), HAlign::Center);
    noteLabelled(s, Date, 2, 20, QStringLiteral("Дата"));
    noteLabelled(s, DocNumber, 22, 50, QStringLiteral("№"));
    noteLabelled(s, Created, 56, 88, QStringLiteral("Заказ (заявка) от"));
    noteLabelled(s, Number, 90, kNoteLastCol, QStringLiteral("№"));
    noteLabelled(s, Copy, 2, 26, QStringLiteral("Экземпляр №"));
    noteHeading(s, 12, QStringLiteral("1. Грузоотправитель"));
    noteLabelled(s, ForwarderMark, 2, 26, QStringLiteral("Экспедитор"));
    // noteLabelled gives the box a bottom edge only; the full frame makes it the place for the
    // tick that BuildWayBill puts there.
    s.range(area(ForwarderMark.row, ForwarderMark.col, ForwarderMark.row, 26)).setBorders(office::AllEdges);
    noteField(s, Sender, 56, QStringLiteral("грузоотправитель (грузовладелец)"));
    noteField(s, Customer, kNoteLastCol);
    // The caption starts at column 58 but the box at 68, so it is drawn apart: noteField would
    // start the caption at the box itself.
    box(s, area(Customer.row - 1, 58, Customer.row - 1, kNoteLastCol), QStringLiteral("Клиент (заказчик перевозки)"), arial(7),
        HAlign::Center);
    s.setRowHeight(Sender.row, 36);
    noteHeading(s, 18, QStringLiteral("2. Грузополучатель"));
    noteField(s, Receiver, kNoteLastCol, QStringLiteral("грузополучатель"));
    s.setRowHeight(Receiver.row, 24);
    noteField(s, DeliveryAddress, kNoteLastCol, QStringLiteral("адрес места доставки груза"));
    noteHeading(s, 23, QStringLiteral("3. Груз"));
    noteField(s, Cargo, 56, QStringLiteral("наименование груза"));
    noteField(s, Places, kNoteLastCol, QStringLiteral("количество грузовых мест, упаковка"));
    noteField(s, WeightVolume, 56, QStringLiteral("масса брутто, объем"));
    // The label stops at column 56, leaving 57 free before the box at 58. noteLabelled would run
    // it right up to the box.
    box(s, area(CargoCost.row, 2, CargoCost.row, 56), QStringLiteral("Объявленная стоимость (ценность) груза"), arial(8));
    noteField(s, CargoCost, kNoteLastCol);
    noteHeading(s, 30, QStringLiteral("4. Сопроводительные документы на груз"));
    noteField(s, Papers, kNoteLastCol);
    noteHeading(s, 39, QStringLiteral("5. Указания грузоотправителя"));
    box(s, area(Conditions.row, 2, Conditions.row, 56), QStringLiteral("Условия перевозки"), arial(8));
    noteField(s, Conditions, kNoteLastCol);
    noteHeading(s, 42, QStringLiteral("6. Перевозчик"));
    noteField(s, Carrier, 56);
    noteField(s, DriverLine, kNoteLastCol);
    s.setRowHeight(Carrier.row, 36);
    noteHeading(s, 45, QStringLiteral("7. Транспортное средство"));
    noteField(s, Vehicle, 56, QStringLiteral("тип, марка, грузоподъемность"));
    noteField(s, VehicleNumber, kNoteLastCol, QStringLiteral("регистрационный номер"));
    box(s, area(Ownership.row, 2, Ownership.row, 66),
        QStringLiteral("Тип владения: 1 — собственность; 2 — совместная собственность супругов; 3 — аренда; "
                       "4 — лизинг; 5 — безвозмездное пользование"),
        arial(7), HAlign::Left, VAlign::Center, true);
    s.setRowHeight(Ownership.row, 24);
    box(s, area(Ownership.row, Ownership.col, Ownership.row, 70), {}, arial(8), HAlign::Center);
    s.range(area(Ownership.row, Ownership.col, Ownership.row, 70)).setBorders(office::AllEdges);
    noteHeading(s, 54, QStringLiteral("8. Прием груза"));
    noteField(s, TakenFrom, kNoteLastCol, QStringLiteral("лицо, от которого принят груз"));
    s.setRowHeight(TakenFrom.row, 24);
    noteField(s, LoadPlace, 56, QStringLiteral("адрес места погрузки"));
    noteField(s, LoadTime, kNoteLastCol, QStringLiteral("дата и время подачи транспортного средства под погрузку"));
    noteField(s, LoadWeight, 56, QStringLiteral("масса груза"));
    noteField(s, LoadPlaces, 56, QStringLiteral("количество грузовых мест"));
    noteField(s, LoadPacking, kNoteLastCol, QStringLiteral("упаковка"));
    noteLabelled(s, LoadPerson, 2, 56, QStringLiteral("Погрузил:"));
    noteLabelled(s, LoadDriver, 58, kNoteLastCol, QStringLiteral("Водитель:"));

    Sheet& t = wb.addSheet(QStringLiteral("Лист2"));
    noteColumns(t);
    noteHeading(t, 1, QStringLiteral("9. Сдача груза"));
    noteField(t, UnloadPlace, 56, QStringLiteral("адрес места выгрузки"));
    noteField(t, UnloadTime, kNoteLastCol, QStringLiteral("дата и время прибытия"));
    noteField(t, UnloadPlaces, kNoteLastCol, QStringLiteral("количество грузовых мест"));
    noteField(t, UnloadWeight, 56, QStringLiteral("масса груза"));
    noteLabelled(t, UnloadDriver, 58, kNoteLastCol, QStringLiteral("Водитель:"));
    noteHeading(t, 15, QStringLiteral("10. Стоимость услуг перевозчика"));
    noteField(t, Sum, 56);
    // BuildWayBill writes the price only where it finds this mark, so a drawn blank without it
    // would never show a sum.
    t.set(Sum, kSumMark);
    noteHeading(t, 19, QStringLiteral("12. Расчеты за перевозку"));
    noteField(t, Payer, 56, QStringLiteral("плательщик"));
    noteField(t, PayerClient, kNoteLastCol, QStringLiteral("грузоотправитель (грузовладелец)"));
    noteField(t, ClientLine, kNoteLastCol, QStringLiteral("клиент"));
    noteLabelled(t, PayerSign, 2, 56, QStringLiteral("Подпись:"));
    noteLabelled(t, PayerSign2, 2, 56, QStringLiteral("Расшифровка:"));
    return wb;
}

// A number as the sheet's text: no trailing zeros, a decimal comma.
QString noteNumber(double v)
{
    // Two decimals are always produced first, so the point shields the zeros of the whole part:
    // 100.00 loses ".00" and gives "100", 12.50 gives "12,5", and 0.00 gives "0". Without the
    // fixed decimals, 100 would be cut to "1".
    return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))).replace(u'.', u',');
}

// An empty text leaves the cell alone, so whatever the blank already has there stays, where a
// plain set would overwrite it.
void noteSetIf(Sheet& s, Cell c, const QString& text)
{
    if (!text.isEmpty())
        s.set(c, text);
}

}  // namespace

// Dropping the empty parts before the join avoids stray separators: "10", "" and "box" give "10 /
// box", and a list of empty parts gives an empty text.
QString WayBillJoin(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(QStringLiteral(" / "));
}

// Cuts at the first slash: "123/456" gives "123". A text without a slash is returned whole, so a
// number stored without its second half also works.
QString WayBillInn(const QString& innKpp)
{
    const qsizetype slash = innKpp.indexOf(QLatin1Char('/'));
    return slash < 0 ? innKpp : innKpp.left(slash);
}

// The name and the ИНН label are written unconditionally; only the address and the phone are left
// out, with their separators, when empty. The result is thus never empty and cannot be tested to
// see whether the party exists.
QString WayBillParty(const QString& name, const QString& inn, const QString& address, const QString& phone)
{
    QString t = name + QStringLiteral(", ИНН ") + inn;
    if (!address.isEmpty())
        t += QStringLiteral(", ") + address;
    if (!phone.isEmpty())
        t += QStringLiteral(", тел.: ") + phone;
    return t;
}

// Callers take an empty result as "no such position" and fall back to a computed text or leave the
// box as it is.
QString WayBillInfo(db::Database& db, int orderId, const QString& code)
{
    return OrderInfoPosition(db, orderId, code);
}

// The separator is added only between two texts that are both there: "A" and "B" give "A, B", a
// missing name gives "B", and two missing positions give an empty text, which the callers use to
// fall back to the client.
QString WayBillCombined(db::Database& db, int orderId, const QString& name, const QString& requisites)
{
    QString t = WayBillInfo(db, orderId, name);
    const QString r = WayBillInfo(db, orderId, requisites);
    if (!r.isEmpty()) {
        if (!t.isEmpty())
            t += QStringLiteral(", ");
        t += r;
    }
    return t;
}

// Describes the blank as a file name, the function that draws it and the cells the code relies on.
// BuildWayBill passes the same cell list to GrowFilledBoxes, so a box added to the form has to be
// added here as well.
office::BlankSource WayBillBlankSource()
{
    using namespace waybill;
    office::BlankSource src;
    src.path = kNoteBlank;
    src.workbook = noteBlank;
    // A cell paired with an empty text is one the blank leaves open for filling, as opposed to the
    // title and the sum mark added with their texts below.
    const auto empty = [](int sheet, Cell c) { return office::BlankCell{sheet, c, QString()}; };
    for (const Cell c : {Copy, Number, DocNumber, Date, Created, Sender, ForwarderMark, Receiver, DeliveryAddress, Customer,
                         Cargo, Places, WeightVolume, CargoCost, Papers, Conditions, Carrier, DriverLine, Vehicle, VehicleNumber,
                         Ownership, TakenFrom, LoadPlace, LoadPerson, LoadTime, LoadWeight, LoadPlaces, LoadPacking, LoadDriver})
        src.cells << empty(1, c);
    for (const Cell c : {UnloadPlace, UnloadTime, UnloadPlaces, UnloadWeight, UnloadDriver, Payer, PayerClient, ClientLine,
                         PayerSign, PayerSign2})
        src.cells << empty(2, c);
    // The title sits in row 5, column 2, where noteBlank draws it, and the mark is the one
    // BuildWayBill compares with before it writes the sum.
    src.cells << office::BlankCell{1, {5, 2}, QStringLiteral("ТРАНСПОРТНАЯ НАКЛАДНАЯ")}
              << office::BlankCell{2, Sum, kSumMark};
    return src;
}

// The limits are tested from the newest down and belong to the newer form: 01.03.2022 00:00 is
// Current, 28.02.2022 23:59 is Form2021, 31.12.2020 is Older. A start that is not valid counts as
// current, so an order without a date gets today's form.
WayBillKind WayBillKindOf(const QDateTime& start)
{
    if (!start.isValid() || start >= QDateTime(QDate(2022, 3, 1), QTime(0, 0)))
        return WayBillKind::Current;
    if (start >= QDateTime(QDate(2021, 1, 1), QTime(0, 0)))
        return WayBillKind::Form2021;
    return WayBillKind::Older;
}

WayBillKind WayBillKindOfOrder(db::Database& db, int orderId)
{
    Query q(db, QStringLiteral("select НачалоЗаказа from Заказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    // The null test comes before the column is read, so a missing start ends in the same result as
    // an invalid moment in WayBillKindOf.
    return q.eof() || q.isNull(QStringLiteral("НачалоЗаказа")) ? WayBillKind::Current
                                                               : WayBillKindOf(q.dateTime(QStringLiteral("НачалоЗаказа")));
}

QString WayBillDateTime(const QDateTime& t)
{
    if (!t.isValid())
        return {};
    // Midnight stands for a day without a stated time and is printed as the date alone. Seconds
    // are not looked at, so 00:00:30 also gives only the date, while 00:01 is printed with its
    // time.
    if (t.time().hour() == 0 && t.time().minute() == 0)
        return t.toString(QStringLiteral("dd.MM.yyyy"));
    return t.toString(QStringLiteral("dd.MM.yyyy  hh:mm"));
}

QString WayBillPoint(const QString& route, bool last)
{
    // Points are parted by "; " or by line breaks: "A; B" on one line and "C" on the next give A,
    // B and C, so the first is A and the last is C. Trimming comes first, or a trailing line break
    // would make the last point empty. An empty route still splits into one empty item, which
    // first and last can return.
    const QStringList points =
        route.trimmed().replace(QStringLiteral("; "), QStringLiteral("\n")).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    return last ? points.last() : points.first();
}

// Works in a fixed order: read the order, choose the form, open the blank, fill both sheets, and
// only then let GrowFilledBoxes fit the boxes, since that step needs the final texts. Sheet s is
// the first page and t the second.
office::Workbook BuildWayBill(AppContext& ctx, const WayBillRequest& r)
{
    using namespace waybill;
    db::Database& db = ctx.db();
    const QString id = QString::number(r.orderId);

    // The order with its client, driver, performer, vehicle and money; an
    // order without one of them keeps the rest of its note.
    Query q(db);
    q.add(QStringLiteral("select Заказы.Фирма_ID, НачалоЗаказа, ОкончаниеЗаказа, OrderNum, CltNum, Загрузка, Разгрузка, Водитель,"));
    q.add(QStringLiteral("Водители.Телефон as ВодТел, Водители.ИНН as ВодИНН, Паспорт, ПолноеНаим, Клиенты.Адрес as КлтАдрес,"));
    q.add(QStringLiteral("ИННКПП, КлтТел, ИспПолнНаим, ИспИННКПП, ИспАдрес, ИспТел, ИспПодпись, Авто.Марка as АвтоМарка,"));
    q.add(QStringLiteral("Авто.Номер as АвтоНомер, Авто.ГП as АвтоГП, Ownership, Прицеп_ID, ТС.Наименование as ТипТС, Груз,"));
    q.add(QStringLiteral("Мест, Вес, Объем, Комплектация, ТипЗагр, Условия, CargoCost, Оплата.Сумма as Сумма, Создано"));
    q.add(QStringLiteral("from Заказы left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("left join ТС on ТС.ID=Заказы.ТипТС_ID"));
    q.add(QStringLiteral("where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), r.orderId).open();
    // The joins are left joins, so an empty result can only mean that the order itself does not
    // exist.
    if (q.eof())
        throw DocumentError(kNoteError, QStringLiteral("Заказ <b>не найден</b>."));
    // Orders started before the current form was introduced get the form of
    // their time.
    const WayBillKind kind = WayBillKindOf(q.dateTime(QStringLiteral("НачалоЗаказа")));
    // Decided before the blank is opened, because the older forms have their own blanks and run
    // their own query.
    if (kind != WayBillKind::Current)
        return BuildOlderWayBill(ctx, r, kind);

    ExtractData firm(ctx);
    firm.LoadData(q.integer(QStringLiteral("Фирма_ID")));

    const office::BlankLocator blanks(QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки")));
    const QString file = blanks.find({.blank = kNoteBlank, .signedFirst = r.signedBlank});
    // The lambda lets the workbook be initialised from inside a try block, so wb stays in scope
    // afterwards and a failed opening reaches the caller as a DocumentError with the office
    // message.
    Workbook wb = [&] {
        try {
            return Workbook::open(file);
        } catch (const office::OfficeError& e) {
            throw DocumentError(kNoteError,
                                QStringLiteral("Транспортная накладная <b>не сформирована</b>:<br>%1").arg(e.message()));
        }
    }();
    // Checked before the second sheet is taken: the blank is a file on disk and may have been
    // saved with one sheet.
    if (wb.sheetCount() < 2)
        throw DocumentError(kNoteError, QStringLiteral("В бланке транспортной накладной <b>нет второго листа</b>."));
    Sheet& s = wb.sheet(1);
    Sheet& t = wb.sheet(2);

    const QString client = WayBillParty(q.str(QStringLiteral("ПолноеНаим")), WayBillInn(q.str(QStringLiteral("ИННКПП"))),
                                     q.str(QStringLiteral("КлтАдрес")), q.str(QStringLiteral("КлтТел")));
    const QString performer = WayBillParty(q.str(QStringLiteral("ИспПолнНаим")), WayBillInn(q.str(QStringLiteral("ИспИННКПП"))),
                                        q.str(QStringLiteral("ИспАдрес")), q.str(QStringLiteral("ИспТел")));
    const QString own = WayBillParty(firm.FirmFullName, firm.INN, firm.Address, firm.Phone);

    s.set(Copy, 1.0);
    // The client's number goes first, unless it is empty or the option silences it; then the
    // order's own number, then the ID. With CltNum "A-7" and OrderNum "15" the note shows "A-7",
    // or "15" under the option. With both empty, order 301 shows "301".
    QString number = q.str(QStringLiteral("CltNum"));
    if (number.isEmpty() || ctx.options().system.SilentClientOrderNumber)
        number = q.str(QStringLiteral("OrderNum"));
    if (number.isEmpty())
        number = id;
    s.set(Number, number);
    // A default only, like the date below: a delivery record found by the next query replaces it.
    s.set(DocNumber, number);
    const QDateTime start = q.dateTime(QStringLiteral("НачалоЗаказа"));
    s.set(Date, start.toString(QStringLiteral("dd.MM.yyyy")));
    {
        // Looks for a delivered-documents record whose kind is active and bears either the full or
        // the short name of the note. With several records the lowest ID wins, as only the first
        // row is read. The true value comes from the dialect because databases write booleans
        // differently.
        Query d(db);
        d.add(QStringLiteral("select НомерДокумента, Доставлен, ДатаДоставки from Доставлены"));
        d.add(QStringLiteral("where Заказ_ID=:ID and ВидДок_ID in (select ID from ВидыДокументов"));
        d.add(QStringLiteral("where (ВидДока=:Вид1 or ВидДока=:Вид2) and Активно=:Да) order by ID"));
        d.bind(QStringLiteral("ID"), r.orderId)
            .bind(QStringLiteral("Вид1"), QStringLiteral("Транспортная накладная"))
            .bind(QStringLiteral("Вид2"), QStringLiteral("ТН"))
            .bind(QStringLiteral("Да"), ctx.dialect().GetBool(true))
            .open();
        if (!d.eof()) {
            s.set(DocNumber, d.str(QStringLiteral("НомерДокумента")));
            // The record's number is taken in either case, but its date only once it is marked
            // delivered; until then the order's start date stays.
            if (d.boolean(QStringLiteral("Доставлен")))
                s.set(Date, d.dateTime(QStringLiteral("ДатаДоставки")).toString(QStringLiteral("dd.MM.yyyy")));
        }
    }
    s.set(Created, q.dateTime(QStringLiteral("Создано")).toString(QStringLiteral("dd.MM.yyyy")));
    // Value 1 is the own firm, 2 the performer, and anything else falls through to the client.
    s.set(Sender, r.cargoSender == 1 ? own : r.cargoSender == 2 ? performer : client);
    if (r.forwarder)
        s.set(ForwarderMark, QStringLiteral("√"));
    const QString consignee = WayBillCombined(db, r.orderId, QStringLiteral("$ГП$"), QStringLiteral("$ГП_РЕКВИЗИТЫ$"));
    s.set(Receiver, consignee.isEmpty() ? client : consignee);
    // With 0 nothing is written, so the text the blank itself has in this box remains.
    if (r.cargoClient == 1)
        s.set(Customer, client);
    const QString places = q.str(QStringLiteral("Мест"));
    const QString packing = q.str(QStringLiteral("Комплектация"));
    const QString weight = q.str(QStringLiteral("Вес"));
    const QString volume = q.str(QStringLiteral("Объем"));
    s.set(Cargo, q.str(QStringLiteral("Груз")));
    s.set(Places, WayBillJoin({places, packing}));
    // The apostrophe of the form keeps "12" a text; ours are texts already.
    s.set(WeightVolume, WayBillJoin({weight, volume.isEmpty() ? QString() : volume + QStringLiteral(" м3")}));
    const Money cost = q.money(QStringLiteral("CargoCost"));
    // Only a positive value is printed, so an undeclared cost of zero leaves the box open for
    // writing by hand. 1500.50 becomes "1500,5" followed directly by the currency text.
    if (cost > Money()) {
        s.set(CargoCost, noteNumber(cost.toDouble()) + ctx.caches().Currency);
        s.cell(CargoCost).setAlignment(std::nullopt, VAlign::Center);
    }
    noteSetIf(s, Papers, WayBillInfo(db, r.orderId, QStringLiteral("$ГРУЗ_ДОК$")));
    s.set(Conditions, q.str(QStringLiteral("Условия")));
    s.set(Carrier, r.cargoWorker == 1 ? performer : own);

    QString driver = q.str(QStringLiteral("Водитель"));
    if (!q.str(QStringLiteral("ВодИНН")).isEmpty())
        driver += QStringLiteral(", ИНН ") + q.str(QStringLiteral("ВодИНН"));
    driver += QStringLiteral(", тел.: ") + q.str(QStringLiteral("ВодТел"));
    // The passport is free text read by lines: the first is printed after "паспорт", the third
    // after "выдан", and the second is not used. value() returns an empty text for a line that is
    // not there, so short entries need no length check.
    const QStringList passport = q.str(QStringLiteral("Паспорт")).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    QString first = passport.value(0);
    // One pass only halves a run of spaces, four becoming two, hence the loop until no pair is
    // left.
    while (first.contains(QStringLiteral("  ")))
        first.replace(QStringLiteral("  "), QStringLiteral(" "));
    if (!first.isEmpty()) {
        driver += QStringLiteral(", \nпаспорт ") + first;
        if (!passport.value(2).isEmpty())
            driver += QStringLiteral(", выдан ") + passport.value(2);
    }
    s.set(DriverLine, driver);

    QString vehicle = q.str(QStringLiteral("ТипТС")) + QStringLiteral(", ") + q.str(QStringLiteral("АвтоМарка"));
    // Capacity is added only when known: 20 gives ", 20 т" and 1.5 gives ", 1,5 т".
    if (q.number(QStringLiteral("АвтоГП")) > 0)
        vehicle += QStringLiteral(", ") + noteNumber(q.number(QStringLiteral("АвтоГП"))) + QStringLiteral(" т");
    s.set(Vehicle, vehicle);
    QString trailer;
    // IDs below 2 mean "no trailer" here, so the table is queried only from 2 upwards.
    if (q.integer(QStringLiteral("Прицеп_ID")) >= 2) {
        Query p(db, QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where ID=:ID"));
        p.bind(QStringLiteral("ID"), q.integer(QStringLiteral("Прицеп_ID"))).open();
        if (!p.eof())
            trailer = QStringLiteral(", п/п ") + p.str(QStringLiteral("ПрицепНомер"));
    }
    s.set(VehicleNumber, QStringLiteral("а/м ") + q.str(QStringLiteral("АвтоНомер")) + trailer);
    // The vehicle card's kinds of ownership in the order of the form's codes.
    static const int kOwnershipCode[] = {0, 1, 3, 4, 2, 5};
    // The stored kind is an index into the table: 2 prints as 3, 3 as 4 and 4 as 2, while 1 and 5
    // keep their number. The range test keeps the index within the six entries and leaves the box
    // empty for 0, whose entry is only padding.
    const int ownership = q.integer(QStringLiteral("Ownership"));
    if (ownership >= 1 && ownership <= 5)
        s.set(Ownership, double(kOwnershipCode[ownership]));

    const QString consignor = WayBillCombined(db, r.orderId, QStringLiteral("$ГО$"), QStringLiteral("$ГО_РЕКВИЗИТЫ$"));
    // The blank can ask for the own firm with its mark in this very box, so the text has to be
    // read before the next line replaces it. The mark wins even when the dialog chose 0.
    const bool firmTakes = r.cargoReceiver == 1 || s.text(TakenFrom) == kFirmMark;
    s.set(TakenFrom, firmTakes ? own : consignor.isEmpty() ? client : consignor);
    // Loading uses the first point of its route and unloading, further down, the last. The order's
    // information position, if filled, replaces either of them on the form.
    const QString loadPoint = WayBillPoint(q.str(QStringLiteral("Загрузка")), false);
    const QString loadInfo = WayBillInfo(db, r.orderId, QStringLiteral("$ПГ$"));
    s.set(LoadPlace, loadInfo.isEmpty() ? loadPoint : loadInfo);
    noteSetIf(s, LoadPerson, WayBillInfo(db, r.orderId, QStringLiteral("$ПГ_ФИО$")));
    s.set(LoadTime, WayBillDateTime(start));
    if (!weight.isEmpty())
        s.set(LoadWeight, weight);
    s.set(LoadPlaces, places);
    s.set(LoadPacking, packing);
    const QString shortDriver = GetShortName(q.str(QStringLiteral("Водитель")));
    s.set(LoadDriver, shortDriver);

    const QString unloadPoint = WayBillPoint(q.str(QStringLiteral("Разгрузка")), true);
    const QString unloadInfo = WayBillInfo(db, r.orderId, QStringLiteral("$СГ$"));
    t.set(UnloadPlace, unloadInfo.isEmpty() ? unloadPoint : unloadInfo);
    // The delivery address of the consignee's box is the route's point
    // whatever the position says.
    s.set(DeliveryAddress, unloadPoint);
    s.cell(DeliveryAddress).setAlignment(std::nullopt, VAlign::Top);
    t.set(UnloadTime, WayBillDateTime(q.dateTime(QStringLiteral("ОкончаниеЗаказа"))));
    t.set(UnloadPlaces, places);
    if (!weight.isEmpty())
        t.set(UnloadWeight, weight);
    t.set(UnloadDriver, shortDriver);
    // The placeholder never reaches the user: the sum, or nothing.
    if (t.text(Sum) == kSumMark) {
        const Money sum = q.money(QStringLiteral("Сумма"));
        // Unlike the declared cost, any sum other than zero is printed, negative ones included.
        if (sum != Money())
            t.set(Sum, noteNumber(sum.toDouble()));
        else
            t.clear(Sum);
    }
    // Row 21 holds both Payer and PayerClient, so the two rows cover three boxes. These carry full
    // requisites in half the width, hence the smaller font and the taller rows.
    for (const int row : {Payer.row, ClientLine.row}) {
        t.setRowHeight(row, 32);
        t.rows(row, row).setWrap(true).setFont(arial(7));
    }
    t.set(Payer, r.payCargo == 1 ? performer : own);
    // The signature follows the payer chosen for the box above: the performer's signatory, or the
    // firm's own. The same text goes into both signature lines.
    const QString signer = r.payCargo == 1 ? q.str(QStringLiteral("ИспПодпись")) : firm.DirMark;
    t.set(PayerSign, signer);
    t.set(PayerSign2, signer);
    t.set(PayerClient, consignor.isEmpty() ? client : consignor);
    t.set(ClientLine, client);

    // Every box holds its text on paper.
    GrowFilledBoxes(wb, WayBillBlankSource().cells);
    return wb;
}

// The note is built outside the try block, so a DocumentError from BuildWayBill passes through
// with its own text and only errors of the output are reworded here.
QString CreateWayBill(AppContext& ctx, const WayBillRequest& r)
{
    ctx.CheckConnection();
    const Workbook wb = BuildWayBill(ctx, r);
    QString file;
    try {
        file = ShowDocument(ctx, wb, QStringLiteral("Транспортная накладная ") + QString::number(r.orderId), waybill::kWayBillFolder);
    } catch (const office::OfficeError& e) {
        throw DocumentError(kNoteError, QStringLiteral("Транспортная накладная <b>не выведена</b>:<br>%1").arg(e.message()));
    }
    // Reached only after the document was shown, so a failed attempt leaves no entry in the log.
    ctx.SaveToLog(QStringLiteral("Формирование транспортной накладной № ") + QString::number(r.orderId));
    return file;
}

WayBillMail SaveWayBillForMail(AppContext& ctx, const WayBillRequest& r)
{
    ctx.CheckConnection();
    const Workbook wb = BuildWayBill(ctx, r);
    WayBillMail m;
    {
        // BuildWayBill returns only the workbook, so the addressees are read here. The inner block
        // ends the query before the file is written, and the IDs stay 0 if the order has gone in
        // the meantime.
        Query q(ctx.db(), QStringLiteral("select Исполнитель_ID, Клиент_ID, Фирма_ID from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), r.orderId).open();
        if (!q.eof()) {
            m.performerId = q.integer(QStringLiteral("Исполнитель_ID"));
            m.clientId = q.integer(QStringLiteral("Клиент_ID"));
            m.firmId = q.integer(QStringLiteral("Фирма_ID"));
        }
    }
    // Kept in the user's folder of consignment notes: as PDF, or the
    // workbook itself without a converter.
    try {
        // The order number leads the file name: order 301 is saved as "301 - ТН".
        m.file = SaveIssuedDocument(ctx, wb, QString::number(r.orderId) + QStringLiteral(" - ТН"), waybill::kWayBillFolder);
    } catch (const office::OfficeError& e) {
        throw DocumentError(kNoteError,
                            QStringLiteral("Транспортная накладная <b>не сохранена</b>:<br>%1").arg(e.message()));
    }
    ctx.SaveToLog(QStringLiteral("Формирование транспортной накладной № ") + QString::number(r.orderId));
    return m;
}

}  // namespace kv
