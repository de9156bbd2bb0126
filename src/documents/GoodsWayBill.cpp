/*
 * Draws, describes and fills the two-sheet goods and transport waybill of an order. goodsBlank
 * draws the empty form from the cell constants of the goodsnote namespace, and
 * GoodsWayBillBlankSource couples that drawing with the list of cells to fill. BuildGoodsWayBill
 * checks the order and its sum, opens the blank from disk, writes both sheets and finally enlarges
 * the boxes by that same cell list. GoodsWayBill shows the result and then logs it. Problems with
 * the order, the sum, the blank or the output are raised as DocumentError.
 */
#include "documents/GoodsWayBill.h"

#include "documents/BlankDrawing.h"
#include "documents/PDUnit.h"
#include "documents/SheetFit.h"
#include "documents/SubWorkerRequest.h"
#include "documents/WayBillDocument.h"
#include "documents/InWord.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"

#include <QDir>

namespace kv {

namespace {

using db::Query;
using office::Area;
using office::Cell;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

using blank::arial;
using blank::area;
using blank::box;

const QString kGoodsError = QStringLiteral("Ошибка");
// Used both as the path of the blank source and as the name looked up when the blank is opened, so
// the two cannot drift apart.
const QString kGoodsBlank = QStringLiteral("ТТН.xlsx");
constexpr int kGoodsLast = goodsnote::LastCol;

// The narrow columns of the form: a landscape page wide.
void goodsColumns(Sheet& s)
{
    // Called once for each sheet, before anything is drawn on it. The many narrow columns act as a
    // grid: a field is a span of them, so its place and width are set by column numbers and not by
    // column widths.
    office::PageSetup page;
    page.landscape = true;
    page.left = page.right = 20;
    page.top = page.bottom = 24;
    page.fitToPages = std::pair{1, 0};
    s.setPageSetup(page);
    s.setColumnWidth(1, 0.5);
    for (int c = 2; c <= kGoodsLast; ++c)
        s.setColumnWidth(c, 0.25);
}

// A box for the program's text from its cell to lastCol, ruled under it,
// growing with its text.
void goodsField(Sheet& s, Cell at, int lastCol, HAlign h = HAlign::Left)
{
    // The box takes a single row; the rule under it runs over the whole span up to lastCol, not
    // just under the first cell.
    box(s, area(at.row, at.col, at.row, lastCol), {}, arial(8), h, VAlign::Top, true);
    s.range(area(at.row, at.col, at.row, lastCol)).setBorders(office::EdgeBottom);
}

// A label from firstCol up to the box's cell, then the box.
void goodsLabelled(Sheet& s, Cell at, int firstCol, int lastCol, const QString& label, HAlign h = HAlign::Left)
{
    // A label of one word in a narrow box is set small enough to stand
    // whole on its line.
    const bool narrow = at.col - firstCol < 15 && !label.contains(u' ');
    // With a box at column 12 and a label from column 2 there are 10 columns, fewer than 15, so a
    // label of one word gets size 7. A label with a space in it, such as "Заказчик (плательщик)",
    // keeps size 8 however narrow its span, since it can break between words.
    box(s, area(at.row, firstCol, at.row, at.col - 1), label, arial(narrow ? 7 : 8), HAlign::Left, VAlign::Top, !narrow);
    goodsField(s, at, lastCol, h);
}

// A caption under a box (what the box holds), small.
void goodsCaption(Sheet& s, int row, int firstCol, int lastCol, const QString& text)
{
    box(s, area(row, firstCol, row, lastCol), text, arial(6), HAlign::Center, VAlign::Top, true);
}

void goodsHeading(Sheet& s, int row, const QString& text)
{
    box(s, area(row, 2, row, kGoodsLast), text, arial(9, true), HAlign::Center);
    s.setRowHeight(row, 14);
}

// The goods section on sheet 1, the transport section on sheet 2.
Workbook goodsBlank()
{
    using namespace goodsnote;
    Workbook wb = Workbook::create(QStringLiteral("Товарный раздел"), arial(8));
    Sheet& s = wb.sheet(1);
    goodsColumns(s);
    // Gives the rows one common height first. The heights set further down override it for single
    // rows, so this loop has to stay ahead of them.
    for (int r = 1; r <= 38; ++r)
        s.setRowHeight(r, 11.25);
    box(s, area(2, 120, 2, kGoodsLast),
        QStringLiteral("Типовая межотраслевая форма № 1-Т. Утверждена постановлением Госкомстата России от 28.11.97 № 78"),
        arial(6), HAlign::Right, VAlign::Top, true);
    s.setRowHeight(2, 16);
    box(s, area(4, 2, 4, 150), QStringLiteral("ТОВАРНО-ТРАНСПОРТНАЯ НАКЛАДНАЯ"), arial(12, true), HAlign::Center);
    s.setRowHeight(4, 18);
    goodsLabelled(s, Number, 150, kGoodsLast, QStringLiteral("№"), HAlign::Center);
    box(s, area(Day.row, 130, Day.row, Day.col - 1), QStringLiteral("Дата составления"), arial(8), HAlign::Right);
    // The three parts of the date stand in one line of boxes: the day takes five columns, the
    // month six and the year the rest of the row. The start columns in goodsnote must leave that
    // much room.
    goodsField(s, Day, Day.col + 4, HAlign::Center);
    goodsField(s, Month, Month.col + 5, HAlign::Center);
    goodsField(s, Year, kGoodsLast, HAlign::Center);
    goodsLabelled(s, Consignor, 2, kGoodsLast, QStringLiteral("Грузоотправитель"));
    goodsCaption(s, Consignor.row + 1, Consignor.col, kGoodsLast, QStringLiteral("полное наименование организации, адрес, номер телефона"));
    goodsLabelled(s, Consignee, 2, kGoodsLast, QStringLiteral("Грузополучатель"));
    goodsCaption(s, Consignee.row + 1, Consignee.col, kGoodsLast, QStringLiteral("полное наименование организации, адрес, номер телефона"));
    goodsLabelled(s, Payer, 2, kGoodsLast, QStringLiteral("Плательщик"));
    goodsCaption(s, Payer.row + 1, Payer.col, kGoodsLast, QStringLiteral("полное наименование организации, адрес, банковские реквизиты"));
    for (const int r : {9, 11, 13})
        s.setRowHeight(r, 22);

    goodsHeading(s, 16, QStringLiteral("ТОВАРНЫЙ РАЗДЕЛ"));
    // The table: headings (17) and the one line of the order's cargo (18).
    const struct {
        // Column numbers, both inclusive. Each column ends just before the cell where the next one
        // starts, so moving one start cell resizes its left neighbour as well and leaves no gap.
        int first, last;
        const char* title;
        HAlign align;
    } table[] = {{CargoCode.col, CargoName.col - 1, "Груз", HAlign::Left},
                 {CargoName.col, Places.col - 1, "Наименование продукции, товара (груза)", HAlign::Left},
                 {Places.col, Weight.col - 1, "Количество мест", HAlign::Center},
                 {Weight.col, kGoodsLast, "Масса брутто", HAlign::Center}};
    // The heading and the cargo line are drawn in one pass so that their edges match. Rows 17 and
    // 18 are written out here while the columns come from goodsnote, so the cargo cells there have
    // to lie in row 18 to fall inside the ruled line.
    for (const auto& c : table) {
        box(s, area(17, c.first, 17, c.last), QString::fromUtf8(c.title), arial(7, true), HAlign::Center, VAlign::Center, true);
        s.range(area(17, c.first, 17, c.last)).setBorders(office::AllEdges);
        box(s, area(18, c.first, 18, c.last), {}, arial(8), c.align, VAlign::Top, true);
        s.range(area(18, c.first, 18, c.last)).setBorders(office::AllEdges);
    }
    s.setRowHeight(17, 22);
    s.setRowHeight(18, 24);

    box(s, area(WeightTotal.row, 60, WeightTotal.row, WeightTotal.col - 1), QStringLiteral("Масса груза (брутто)"), arial(8),
        HAlign::Right);
    goodsField(s, WeightTotal, kGoodsLast, HAlign::Center);
    goodsLabelled(s, PlacesTotal, 2, 90, QStringLiteral("Всего мест"));
    goodsCaption(s, PlacesTotal.row + 1, PlacesTotal.col, 90, QStringLiteral("прописью"));
    goodsLabelled(s, Papers, 2, kGoodsLast, QStringLiteral("Приложение"));
    goodsCaption(s, Papers.row + 1, Papers.col, kGoodsLast, QStringLiteral("паспорта, сертификаты и т.п."));
    s.setRowHeight(Papers.row, 22);
    box(s, area(34, 2, 34, 60), QStringLiteral("Отпуск груза разрешил"), arial(8), HAlign::Left, VAlign::Bottom);
    // A bare rule for a signature: it is drawn directly and not through goodsField, as no text is
    // prepared for it. The caption in the next row says what is to be written there.
    s.range(area(34, 62, 34, 110)).setBorders(office::EdgeBottom);
    goodsCaption(s, 35, 62, 110, QStringLiteral("должность, подпись, расшифровка подписи"));
    box(s, area(DriverTook.row, 112, DriverTook.row, DriverTook.col - 1), QStringLiteral("Груз к перевозке принял водитель"),
        arial(8), HAlign::Left, VAlign::Bottom, true);
    goodsField(s, DriverTook, kGoodsLast, HAlign::Center);
    goodsCaption(s, DriverTook.row + 1, DriverTook.col, kGoodsLast, QStringLiteral("расшифровка подписи"));
    s.setRowHeight(DriverTook.row, 22);
    s.select({1, 1});

    // From here on only the second sheet is drawn. The reference to the first one is not used
    // again, so nothing depends on it staying valid after a sheet is added.
    Sheet& t = wb.addSheet(QStringLiteral("Транспортный раздел"));
    goodsColumns(t);
    // As on the first sheet, the common height comes first and single rows are changed afterwards.
    for (int r = 1; r <= 50; ++r)
        t.setRowHeight(r, 11.25);
    box(t, area(2, 2, 2, 150), QStringLiteral("ТРАНСПОРТНЫЙ РАЗДЕЛ"), arial(10, true), HAlign::Center);
    goodsLabelled(t, Number2, 160, kGoodsLast, QStringLiteral("№"), HAlign::Center);
    t.setRowHeight(2, 14);
    // The carrier, the make and the plate each end two columns before the next one starts. If Make
    // were in column 100, the carrier's box would end at 98 and column 99 would stay free, which
    // keeps the rules under the boxes from running into one line.
    goodsLabelled(t, Carrier, 2, Make.col - 2, QStringLiteral("Перевозчик"));
    goodsField(t, Make, Plate.col - 2);
    goodsField(t, Plate, kGoodsLast, HAlign::Center);
    goodsCaption(t, Carrier.row + 1, Carrier.col, Make.col - 2, QStringLiteral("организация-перевозчик, адрес, номер телефона"));
    goodsCaption(t, Make.row + 1, Make.col, Plate.col - 2, QStringLiteral("марка автомобиля"));
    goodsCaption(t, Plate.row + 1, Plate.col, kGoodsLast, QStringLiteral("государственный номерной знак"));
    t.setRowHeight(Carrier.row, 22);
    goodsLabelled(t, Customer, 2, kGoodsLast, QStringLiteral("Заказчик (плательщик)"));
    t.setRowHeight(Customer.row, 22);
    goodsLabelled(t, Driver, 2, DriverDoc.col - 14, QStringLiteral("Водитель"));
    // The licence label takes the 13 columns just before DriverDoc, which is why the driver's own
    // box ends 14 columns before it. The two offsets must be changed together or the label and the
    // box overlap.
    box(t, area(Driver.row, DriverDoc.col - 13, Driver.row, DriverDoc.col - 1), QStringLiteral("Удостоверение"), arial(8),
        HAlign::Left, VAlign::Top);
    goodsField(t, DriverDoc, kGoodsLast);
    goodsCaption(t, Driver.row + 1, Driver.col, DriverDoc.col - 14, QStringLiteral("фамилия, имя, отчество"));
    box(t, area(12, 2, 12, kGoodsLast), QStringLiteral("Маршрут"), arial(8, true), HAlign::Left, VAlign::Bottom);
    // The captions of the route use the same column limits as the Load and Unload boxes below in
    // the code, so a change to one pair needs the same change to the other.
    goodsCaption(t, 13, Load.col, Unload.col - 2, QStringLiteral("пункт погрузки"));
    goodsCaption(t, 13, Unload.col, kGoodsLast, QStringLiteral("пункт разгрузки"));
    box(t, area(Load.row, 2, Load.row, Load.col - 1), QStringLiteral("Адреса"), arial(8), HAlign::Left, VAlign::Top);
    goodsField(t, Load, Unload.col - 2);
    goodsField(t, Unload, kGoodsLast);
    t.setRowHeight(Load.row, 24);

    goodsHeading(t, 21, QStringLiteral("СВЕДЕНИЯ О ГРУЗЕ"));
    box(t, area(22, Cargo2.col, 22, Papers2.col - 1), QStringLiteral("Краткое наименование груза"), arial(7, true),
        HAlign::Center, VAlign::Center, true);
    box(t, area(22, Papers2.col, 22, kGoodsLast), QStringLiteral("С грузом следуют документы"), arial(7, true), HAlign::Center,
        VAlign::Center, true);
    // The borders are set on rows 22 and 23 by number, while the text boxes that follow take their
    // rows from Cargo2 and Papers2. Both constants must stay at row 23 for the texts to stand
    // inside the frame.
    for (const Area& a : {area(22, Cargo2.col, 22, Papers2.col - 1), area(22, Papers2.col, 22, kGoodsLast),
                          area(23, Cargo2.col, 23, Papers2.col - 1), area(23, Papers2.col, 23, kGoodsLast)})
        t.range(a).setBorders(office::AllEdges);
    box(t, area(Cargo2.row, Cargo2.col, Cargo2.row, Papers2.col - 1), {}, arial(8), HAlign::Left, VAlign::Top, true);
    box(t, area(Papers2.row, Papers2.col, Papers2.row, kGoodsLast), {}, arial(8), HAlign::Left, VAlign::Top, true);
    t.setRowHeight(22, 14);
    t.setRowHeight(23, 24);
    box(t, area(Weight2.row, 40, Weight2.row, Weight2.col - 1), QStringLiteral("Масса груза"), arial(8), HAlign::Right);
    goodsField(t, Weight2, 130, HAlign::Center);
    box(t, area(DriverGave.row, 40, DriverGave.row, DriverGave.col - 1), QStringLiteral("Груз принял водитель-экспедитор"),
        arial(8), HAlign::Right, VAlign::Bottom);
    goodsField(t, DriverGave, kGoodsLast, HAlign::Center);
    t.setRowHeight(DriverGave.row, 18);
    box(t, area(DriverSign.row, 2, DriverSign.row, DriverSign.col - 1), QStringLiteral("Сдал водитель-экспедитор"), arial(8),
        HAlign::Left, VAlign::Bottom, true);
    goodsField(t, DriverSign, 90, HAlign::Center);
    t.setRowHeight(DriverSign.row, 22);
    goodsHeading(t, 46, QStringLiteral("РАСЧЕТ СТОИМОСТИ"));
    // Label and amount are both set to the right: the label ends next to its box, and the amount
    // ends at the edge of the form.
    box(t, area(Sum.row, 90, Sum.row, Sum.col - 1), QStringLiteral("К оплате"), arial(8, true), HAlign::Right);
    goodsField(t, Sum, kGoodsLast, HAlign::Right);
    box(t, area(Words.row, 90, Words.row, Words.col - 1), QStringLiteral("Сумма прописью"), arial(8), HAlign::Right,
        VAlign::Top);
    goodsField(t, Words, kGoodsLast);
    t.setRowHeight(Words.row, 22);
    t.select({1, 1});
    // The second sheet was the last one worked on; this makes the goods section the active sheet
    // again.
    wb.setActiveSheet(1);
    return wb;
}

// The order's information position of the code: whether the order has it,
// and its text.
std::pair<bool, QString> goodsPosition(db::Database& db, int orderId, const QString& code)
{
    // Returns the presence of the position apart from its text, because GoodsNoteParty treats a
    // missing position and a blank one differently. Where a code occurs more than once, the row
    // with the lowest Инфо.ID is taken.
    Query q(db);
    q.add(QStringLiteral("select Инфо.ПозИнфо from Инфо inner join ИнфоПозиции on ИнфоПозиции.ID=Инфо.Позиция_ID"));
    q.add(QStringLiteral("where Инфо.Заказ_ID=:ID and ИнфоПозиции.ИнфоКод=:Код order by Инфо.ID"));
    q.bind(QStringLiteral("ID"), orderId).bind(QStringLiteral("Код"), code).open();
    // The end of the result is tested before the text is read, so a missing position gives false
    // with an empty text and no read from a row that is not there.
    return {!q.eof(), q.eof() ? QString() : q.str(QStringLiteral("ПозИнфо")).trimmed()};
}

}  // namespace

office::BlankSource GoodsWayBillBlankSource()
{
    using namespace goodsnote;
    office::BlankSource src;
    src.path = kGoodsBlank;
    src.workbook = goodsBlank;
    const auto empty = [](int sheet, Cell c) { return office::BlankCell{sheet, c, QString()}; };
    // The cells of sheet 1, then those of sheet 2. BuildGoodsWayBill passes this same list to
    // GrowFilledBoxes, so a cell that is filled but not listed here would not be handed over for
    // enlarging.
    for (const Cell c : {Number, Day, Month, Year, Consignor, Consignee, Payer, CargoCode, CargoName, Places, Weight,
                         WeightTotal, PlacesTotal, Papers, DriverTook})
        src.cells << empty(1, c);
    for (const Cell c : {Number2, Carrier, Make, Plate, Customer, Driver, DriverDoc, Load, Unload, Cargo2, Papers2, Weight2,
                         DriverGave, DriverSign, Sum, Words})
        src.cells << empty(2, c);
    // The form's title is the one entry with a text of its own. It has to repeat the words and the
    // place, row 4 and column 2, that goodsBlank gives it.
    src.cells << office::BlankCell{1, {4, 2}, QStringLiteral("ТОВАРНО-ТРАНСПОРТНАЯ НАКЛАДНАЯ")};
    return src;
}

// Puts together the text of a consignor or consignee. With name "А", requisites "Б", client "В"
// and client address "Г": both positions give "А, Б", a name alone gives "А, Г", and neither gives
// "В, Г". A name position that exists but is blank counts as no name.
QString GoodsNoteParty(const QString& namePosition, bool hasName, const QString& requisitesPosition, bool hasRequisites,
                       const QString& clientName, const QString& clientAddress)
{
    QString t = hasName && !namePosition.isEmpty() ? namePosition : clientName;
    // A requisites position that exists but is blank adds nothing, not even the client's address,
    // so the name stands alone. Testing only for empty text would bring the address back in that
    // case.
    if (hasRequisites) {
        if (!requisitesPosition.isEmpty())
            t += QStringLiteral(", ") + requisitesPosition;
    } else {
        t += QStringLiteral(", ") + clientAddress;
    }
    return t;
}

Workbook BuildGoodsWayBill(AppContext& ctx, int orderId, bool ourCarrier)
{
    using namespace goodsnote;
    // Done before the first query, ahead of any work with the database.
    ctx.CheckConnection();
    db::Database& db = ctx.db();
    const QString id = QString::number(orderId);

    // The order with its client, driver, performer, vehicle and money; an
    // order without one of them keeps the rest of its note.
    Query q(db);
    q.add(QStringLiteral("select Заказы.Фирма_ID, OrderNum, Загрузка, Разгрузка, Груз, Мест, Вес, Комплектация, ПолноеНаим,"));
    q.add(QStringLiteral("Клиенты.Адрес as КлтАдрес, ИННКПП, Водитель, Исполнитель, ИспИННКПП, Марка, Номер, DriverDoc,"));
    q.add(QStringLiteral("Оплата.СуммаКлиенту"));
    q.add(QStringLiteral("from Заказы left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        throw DocumentError(kGoodsError, QStringLiteral("Заказ <b>не найден</b>: возможно, он удален."));
    // Reads a column of the order's current row. The query is captured by reference and has to
    // stay on that row to the end; the position lookups run on Query objects of their own and do
    // not move it.
    const auto col = [&q](const char* name) { return q.str(QString::fromUtf8(name)); };

    // The sum in words, refused rather than worded as nothing.
    const Money sum = q.money(QStringLiteral("СуммаКлиенту"));
    // The limit is counted in kopecks, so 1500.25 is compared as 150025. A negative sum or one
    // above the limit stops the build before the blank is opened; zero is let through.
    if (sum < Money() || sum.kopecks() > TInWord::kMaxKopecks)
        throw DocumentError(kGoodsError, QStringLiteral("Сумму заказа <b>%1</b> нельзя написать прописью.").arg(MoneyTwoDecimals(sum)));

    // The firm's details are used only for the carrier line, and only when the own firm carries
    // the cargo, but they are loaded in either case.
    ExtractData firm(ctx);
    firm.LoadData(q.integer(QStringLiteral("Фирма_ID")));

    const office::BlankLocator blanks(QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки")));
    // The lambda, called on the spot, lets the workbook be initialised directly from a try block.
    // It either returns an opened workbook or throws, so the code below never meets an empty one.
    Workbook wb = [&] {
        try {
            return Workbook::open(blanks.find({.blank = kGoodsBlank}));
        } catch (const office::OfficeError& e) {
            throw DocumentError(kGoodsError, QStringLiteral("Не открылся бланк <b>ТТН</b>:<br>%1").arg(e.message()));
        }
    }();
    // The blank comes from disk and need not be the drawn form. The count is checked before the
    // second sheet is asked for, so a blank with one sheet ends in a clear message.
    if (wb.sheetCount() < 2)
        throw DocumentError(kGoodsError, QStringLiteral("В бланке ТТН <b>нет второго листа</b>."));
    Sheet& s = wb.sheet(1);
    Sheet& t = wb.sheet(2);

    // The order's own number, or its ID where there is none. Both sheets get the same text, so
    // they can be matched once they are apart.
    const QString number = col("OrderNum").isEmpty() ? id : col("OrderNum");
    s.set(Number, number);
    t.set(Number2, number);
    // The date is the day of printing, taken from the application's clock and not from the order.
    // It is read once, so day, month and year belong together even around midnight; the 5th of
    // March gives "05" and "03".
    const QDate today = ctx.clock().now().date();
    s.set(Day, today.toString(QStringLiteral("dd")));
    s.set(Month, today.toString(QStringLiteral("MM")));
    s.set(Year, today.toString(QStringLiteral("yy")));
    s.set(CargoName, col("Груз"));
    s.set(Places, col("Мест"));
    s.set(Weight, col("Вес"));
    // The form has a single cargo line, so the total weight is the order's weight again, not a
    // calculation. The transport section shows the same value.
    s.set(WeightTotal, col("Вес"));
    s.set(PlacesTotal, QStringLiteral("один"));
    s.set(Papers, col("Комплектация"));

    const QString clientName = col("ПолноеНаим");
    const QString clientAddress = col("КлтАдрес");
    const auto party = [&](const char* nameCode, const char* requisitesCode) {
        const auto [hasName, name] = goodsPosition(db, orderId, QString::fromUtf8(nameCode));
        const auto [hasRequisites, requisites] = goodsPosition(db, orderId, QString::fromUtf8(requisitesCode));
        return GoodsNoteParty(name, hasName, requisites, hasRequisites, clientName, clientAddress);
    };
    s.set(Consignor, party("$ГО$", "$ГО_РЕКВИЗИТЫ$"));
    s.set(Consignee, party("$ГП$", "$ГП_РЕКВИЗИТЫ$"));
    s.set(CargoCode, col("Груз"));
    // Composed once for two places: the payer on the first sheet and the customer on the second,
    // which therefore read the same.
    const QString customer = clientName + QStringLiteral(", ИНН/КПП: ") + col("ИННКПП") + QStringLiteral(", ") + clientAddress;
    s.set(Payer, customer);
    // The short name goes into the three places where the driver signs for the cargo; the Driver
    // box of the transport section keeps the name as it is stored.
    const QString driverShort = GetShortName(col("Водитель"));
    s.set(DriverTook, driverShort);

    t.set(Cargo2, col("Груз"));
    t.set(Papers2, col("Комплектация"));
    t.set(Weight2, col("Вес"));
    // Our own firm is described by name, address and phone, a performer by name and ИНН/КПП. The
    // QString around each branch gives both the same type, which the conditional operator needs if
    // Qt's string builder makes concatenations types of their own.
    t.set(Carrier, ourCarrier ? QString(firm.FirmFullName + QStringLiteral(", ") + firm.Address + QStringLiteral(", ") + firm.Phone)
                              : QString(col("Исполнитель") + QStringLiteral(", ИНН/КПП: ") + col("ИспИННКПП")));
    t.set(Make, col("Марка"));
    t.set(Plate, col("Номер"));
    t.set(Customer, customer);
    t.set(Driver, col("Водитель"));
    t.set(DriverDoc, col("DriverDoc"));
    t.set(Load, col("Загрузка"));
    t.set(Unload, col("Разгрузка"));
    t.set(DriverGave, driverShort);
    t.set(DriverSign, driverShort);
    // Figures and words are made from the same Money value, so they cannot disagree. The range
    // check above has already refused sums that cannot be worded.
    t.set(Sum, MoneyTwoDecimals(sum) + QStringLiteral(" руб."));
    t.set(Words, AmountInWords(ctx, sum));

    // Every box holds its text on paper.
    GrowFilledBoxes(wb, GoodsWayBillBlankSource().cells);
    // The boxes are enlarged just before this, after the last text is in place; a cell set later
    // would not be taken into account.
    return wb;
}

QString GoodsWayBill(AppContext& ctx, int orderId, bool ourCarrier)
{
    // Kept out of the try block: the errors of the build are DocumentError already and keep their
    // own wording, while the handler below rewords only office errors from the output.
    const Workbook wb = BuildGoodsWayBill(ctx, orderId, ourCarrier);
    QString file;
    try {
        file = ShowDocument(ctx, wb, QStringLiteral("Товарно-транспортная накладная ") + QString::number(orderId),
                            waybill::kWayBillFolder);
    } catch (const office::OfficeError& e) {
        throw DocumentError(kGoodsError, QStringLiteral("Товарно-транспортная накладная <b>не выведена</b>:<br>%1")
                                        .arg(e.message()));
    }
    // Reached only when the waybill was shown, so an attempt that failed leaves no log line.
    ctx.SaveToLog(QStringLiteral("Формирование товарно-транспортной накладной № ") + QString::number(orderId));
    return file;
}

}  // namespace kv
