/*
 * Draws, opens and fills the two earlier forms of the consignment note. BuildOlderWayBill reads
 * the order into an OlderOrder, loads the firm's data, opens the blank of the given kind and lets
 * olderFill2021 or olderFillOld write both sheets, after which the boxes are grown to their texts.
 * Each form has its own namespace of cells, shared by its drawing function, its filling function
 * and its BlankSource, so a change to a box concerns all three. The party, date and
 * information-position texts come from the WayBill functions of the current form.
 */
#include "documents/WayBillOlderForms.h"

#include "documents/BlankDrawing.h"
#include "documents/PDUnit.h"
#include "documents/SheetFit.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"

#include <QDir>
#include <QRegularExpression>

#include <optional>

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

const QString kOlderError = QStringLiteral("Ошибка");
// Each name serves both the BlankSource of its form and olderOpenBlank, which looks it up in the
// Бланки folder.
const QString kBlank2021 = QStringLiteral("ТН.xlsx");
const QString kBlankOld = QStringLiteral("ТрансНакл.xlsx");
// The two forms use different grids, 112 narrow columns against 64 wider ones, so a column number
// of one means nothing on the other.
constexpr int k2021LastCol = 112;
constexpr int kOldLastCol = 64;

// A box with a caption above it (on the row before).
void olderField(Sheet& s, Cell at, int lastCol, const QString& caption = {})
{
    // Needs the row above to be free. Where one caption covers two boxes, or is wider than its
    // box, the drawing functions place it themselves and call this without a caption.
    if (!caption.isEmpty())
        box(s, area(at.row - 1, at.col, at.row - 1, lastCol), caption, arial(7), HAlign::Center);
    // Wrapped and aligned to the top because the text arrives later, from the filling functions,
    // and can run over several lines.
    box(s, area(at.row, at.col, at.row, lastCol), {}, arial(8), HAlign::Left, VAlign::Top, true);
    s.range(area(at.row, at.col, at.row, lastCol)).setBorders(office::EdgeBottom);
}

// A label in front of a box on the same row.
void olderLabelled(Sheet& s, Cell at, int firstLabelCol, int lastCol, const QString& label)
{
    // The label stops one column before the box, so the box has to start to the right of
    // firstLabelCol.
    box(s, area(at.row, firstLabelCol, at.row, at.col - 1), label, arial(8));
    olderField(s, at, lastCol);
}

// Takes its first column as well as its last, since these forms put two headings side by side,
// such as the consignor in columns 2 to 56 and the consignee from 58 on.
void olderHeading(Sheet& s, int row, int firstCol, int lastCol, const QString& text)
{
    box(s, area(row, firstCol, row, lastCol), text, arial(9, true), HAlign::Center);
    s.range(area(row, firstCol, row, lastCol)).setBorders(office::AllEdges);
}

void olderColumns(Sheet& s, int lastCol, double width)
{
    // The form is printed a page wide.
    office::PageSetup page;
    // Fits the width to one page and leaves the height open with the 0, so rows that grow can run
    // on to further pages.
    page.fitToPages = std::pair{1, 0};
    page.left = page.right = 28;
    s.setPageSetup(page);
    s.setColumnWidth(1, 1.0);
    // Both grids come out about equally wide: 111 columns of 0.9 make 99.9 units and 63 columns of
    // 1.6 make 100.8. A change of the column count therefore calls for a change of the width too.
    for (int c = 2; c <= lastCol; ++c)
        s.setColumnWidth(c, width);
}

// The 2021 form: sheet 1 from the consignor to the acceptance of the
// request, sheet 2 the carrier, the vehicle, the price and the signatures.
Workbook olderBlank2021()
{
    using namespace waybill2021;
    // Headings have fixed row numbers while boxes follow the waybill2021 cells, so a cell moved to
    // another row may run into a heading that stayed where it was.
    constexpr int L = k2021LastCol;
    Workbook wb = Workbook::create(QStringLiteral("Лист1"), arial(8));
    Sheet& s = wb.sheet(1);
    olderColumns(s, L, 0.9);
    box(s, area(2, 60, 2, L), QStringLiteral("Приложение № 4 к Правилам перевозок грузов автомобильным транспортом"), arial(7),
        HAlign::Right);
    box(s, area(5, 2, 5, L), QStringLiteral("ТРАНСПОРТНАЯ НАКЛАДНАЯ"), arial(11, true), HAlign::Center);
    olderLabelled(s, Date, 2, 20, QStringLiteral("Дата"));
    olderLabelled(s, DocNumber, 30, 49, QStringLiteral("№"));
    olderLabelled(s, OrderDate, 50, 85, QStringLiteral("Заказ (заявка) от"));
    olderLabelled(s, Number, 86, L, QStringLiteral("№"));
    olderLabelled(s, Copy, 2, 20, QStringLiteral("Экземпляр №"));
    olderHeading(s, 12, 2, 56, QStringLiteral("1. Грузоотправитель"));
    olderHeading(s, 12, 58, L, QStringLiteral("2. Грузополучатель"));
    olderField(s, Sender, 56, QStringLiteral("грузоотправитель (грузовладелец)"));
    olderField(s, Receiver, L, QStringLiteral("грузополучатель"));
    s.setRowHeight(Sender.row, 36);
    olderHeading(s, 18, 2, L, QStringLiteral("Клиент (заказчик перевозки)"));
    olderField(s, Customer, L);
    olderHeading(s, 22, 2, L, QStringLiteral("3. Груз"));
    olderField(s, Cargo, L, QStringLiteral("наименование груза"));
    olderField(s, Places, L, QStringLiteral("количество грузовых мест, упаковка, способ загрузки"));
    olderField(s, WeightVolume, L, QStringLiteral("масса брутто, объем"));
    olderHeading(s, 36, 2, L, QStringLiteral("4. Сопроводительные документы на груз"));
    olderField(s, Papers, L);
    olderHeading(s, 43, 2, L, QStringLiteral("5. Указания грузоотправителя"));
    olderField(s, VehicleKind, L, QStringLiteral("параметры транспортного средства"));
    olderHeading(s, 51, 2, 56, QStringLiteral("6. Прием груза"));
    olderHeading(s, 51, 58, L, QStringLiteral("7. Сдача груза"));
    olderField(s, TakenFrom, 56, QStringLiteral("лицо, от которого принят груз"));
    olderField(s, UnloadPlace, L, QStringLiteral("адрес места выгрузки"));
    olderField(s, LoadPlace, 56, QStringLiteral("адрес места погрузки"));
    olderField(s, LoadTime, 56, QStringLiteral("дата и время подачи транспортного средства под погрузку"));
    olderField(s, UnloadTime, L, QStringLiteral("дата и время подачи транспортного средства под выгрузку"));
    // One caption serves two boxes, arrival up to column 28 and departure up to 56, so it is drawn
    // apart and both boxes come without their own.
    box(s, area(LoadArrived.row - 1, 2, LoadArrived.row - 1, 56), QStringLiteral("фактические дата и время прибытия / убытия"),
        arial(7), HAlign::Center);
    olderField(s, LoadArrived, 28);
    olderField(s, LoadLeft, 56);
    // Shared captions again, weight on the left and places on the right of each pair, one pair for
    // the loading and one for the unloading.
    box(s, area(LoadWeight.row - 1, 2, LoadWeight.row - 1, 56), QStringLiteral("масса груза / количество грузовых мест"),
        arial(7), HAlign::Center);
    box(s, area(UnloadWeight.row - 1, 58, UnloadWeight.row - 1, L), QStringLiteral("масса груза / количество грузовых мест"),
        arial(7), HAlign::Center);
    olderField(s, LoadWeight, 28);
    olderField(s, LoadPlaces, 56);
    olderField(s, UnloadWeight, 84);
    olderField(s, UnloadPlaces, L);
    // The loading person's box is merged when it is filled.
    s.range(area(LoadPerson.row, LoadPerson.col, LoadPerson.row, LoadPersonLastCol)).setBorders(office::EdgeBottom);
    // The caption stands below this box instead of above it, hence row + 1.
    box(s, area(LoadPerson.row + 1, 2, LoadPerson.row + 1, LoadPersonLastCol),
        QStringLiteral("должность, фамилия, инициалы лица, ответственного за погрузку"), arial(7), HAlign::Center);
    olderLabelled(s, LoadDriver, 2, 56, QStringLiteral("Подпись:"));
    olderLabelled(s, UnloadDriver, 58, L, QStringLiteral("Подпись:"));
    olderHeading(s, 73, 2, L, QStringLiteral("8. Условия перевозки"));
    olderField(s, Conditions, L);
    s.setRowHeight(Conditions.row, 24);
    olderHeading(s, 84, 2, L, QStringLiteral("9. Информация о принятии заказа (заявки) к исполнению"));
    box(s, area(AcceptedOn.row - 1, 2, AcceptedOn.row - 1, 28), QStringLiteral("дата принятия заказа"), arial(7), HAlign::Center);
    box(s, area(AcceptedBy.row - 1, 30, AcceptedBy.row - 1, L), QStringLiteral("лицо, принявшее заказ (заявку) к исполнению"),
        arial(7), HAlign::Center);
    olderField(s, AcceptedOn, 28);
    olderField(s, AcceptedBy, L);
    // olderFill2021 fills in the acceptance, both the date and the name, only where it finds this
    // mark.
    s.set(AcceptedBy, kPerformerMark);

    Sheet& t = wb.addSheet(QStringLiteral("Лист2"));
    olderColumns(t, L, 0.9);
    olderHeading(t, 5, 2, L, QStringLiteral("10. Перевозчик"));
    olderField(t, Carrier, L, QStringLiteral("перевозчик"));
    t.setRowHeight(Carrier.row, 24);
    olderField(t, DriverLine, L, QStringLiteral("водитель"));
    olderHeading(t, 10, 2, L, QStringLiteral("11. Транспортное средство"));
    olderField(t, Vehicle, 56, QStringLiteral("тип, марка"));
    olderField(t, VehicleNumber, L, QStringLiteral("регистрационный номер"));
    // The label runs up to the column before the code's box and is wrapped, its five kinds being
    // too long for one line; the row is made higher for that reason.
    box(t, area(Ownership.row, 2, Ownership.row, Ownership.col - 1),
        QStringLiteral("Тип владения: 1 — собственность; 2 — совместная собственность супругов; 3 — аренда; "
                       "4 — лизинг; 5 — безвозмездное пользование"),
        arial(7), HAlign::Left, VAlign::Center, true);
    t.setRowHeight(Ownership.row, 24);
    box(t, area(Ownership.row, Ownership.col, Ownership.row, 70), {}, arial(8), HAlign::Center);
    t.range(area(Ownership.row, Ownership.col, Ownership.row, 70)).setBorders(office::AllEdges);
    olderHeading(t, 33, 2, L, QStringLiteral("15. Стоимость услуг перевозчика"));
    olderField(t, Sum, 56, QStringLiteral("стоимость услуги"));
    // The same mark as on the current form: olderFill2021 replaces it with the sum or clears it.
    t.set(Sum, waybill::kSumMark);
    olderHeading(t, 45, 2, L, QStringLiteral("Подписи сторон"));
    box(t, area(SignRow - 1, 3, SignRow - 1, 56), QStringLiteral("грузоотправитель (грузовладелец)"), arial(7), HAlign::Center);
    olderField(t, SenderSign, 56);
    box(t, area(CarrierSign.row - 1, 58, CarrierSign.row - 1, L), QStringLiteral("перевозчик"), arial(7), HAlign::Center);
    olderField(t, CarrierSign, L);
    t.setRowHeight(CarrierSign.row, 36);
    olderLabelled(t, SignDate, 2, 56, QStringLiteral("Дата"));
    return wb;
}

// The older form: sheet 1 the parties, the cargo, the loading and the
// unloading, sheet 2 the carrier, the vehicle and the signatures.
Workbook olderBlankOld()
{
    using namespace waybillOld;
    // Same method as the 2021 form on the coarser grid, where a split row breaks at column 32 and
    // its right half starts at 34.
    constexpr int L = kOldLastCol;
    Workbook wb = Workbook::create(QStringLiteral("Лист1"), arial(8));
    Sheet& s = wb.sheet(1);
    olderColumns(s, L, 1.6);
    box(s, area(2, 30, 2, L), QStringLiteral("Приложение № 4 к Правилам перевозок грузов автомобильным транспортом"), arial(7),
        HAlign::Right);
    box(s, area(5, 2, 5, L), QStringLiteral("ТРАНСПОРТНАЯ НАКЛАДНАЯ"), arial(11, true), HAlign::Center);
    olderLabelled(s, Copy, 2, 14, QStringLiteral("Экземпляр №"));
    olderLabelled(s, Date, 30, 47, QStringLiteral("Дата"));
    olderLabelled(s, Number, 48, L, QStringLiteral("№"));
    olderHeading(s, 12, 2, 32, QStringLiteral("1. Грузоотправитель"));
    olderHeading(s, 12, 34, L, QStringLiteral("2. Грузополучатель"));
    olderField(s, Sender, 32, QStringLiteral("наименование"));
    olderField(s, Receiver, L, QStringLiteral("наименование"));
    olderField(s, SenderAddress, 32);
    olderField(s, ReceiverAddress, L);
    s.setRowHeight(SenderAddress.row, 24);
    olderHeading(s, 17, 2, L, QStringLiteral("3. Наименование груза"));
    olderField(s, Cargo, L);
    olderField(s, Places, L, QStringLiteral("количество грузовых мест, упаковка, способ загрузки"));
    olderField(s, WeightVolume, L, QStringLiteral("масса брутто, объем"));
    olderHeading(s, 25, 2, L, QStringLiteral("4. Сопроводительные документы на груз"));
    olderField(s, Papers, L);
    olderHeading(s, 32, 2, L, QStringLiteral("5. Указания грузоотправителя"));
    olderField(s, VehicleKind, L, QStringLiteral("параметры транспортного средства"));
    olderHeading(s, 40, 2, 32, QStringLiteral("6. Прием груза"));
    olderHeading(s, 40, 34, L, QStringLiteral("7. Сдача груза"));
    olderField(s, LoadPlace, 32, QStringLiteral("адрес места погрузки"));
    olderField(s, UnloadPlace, L, QStringLiteral("адрес места выгрузки"));
    olderField(s, LoadTime, 32, QStringLiteral("заявленные дата и время подачи"));
    olderField(s, UnloadTime, L, QStringLiteral("заявленные дата и время подачи"));
    // A single caption over the arrival box, which ends at column 16, and the departure box, which
    // ends at 32.
    box(s, area(Arrived.row - 1, 2, Arrived.row - 1, 32), QStringLiteral("фактические дата прибытия / убытия"), arial(7),
        HAlign::Center);
    olderField(s, Arrived, 16);
    olderField(s, Left, 32);
    box(s, area(LoadWeight.row - 1, 2, LoadWeight.row - 1, 32), QStringLiteral("масса груза / количество мест"), arial(7),
        HAlign::Center);
    box(s, area(UnloadWeight.row - 1, 34, UnloadWeight.row - 1, L), QStringLiteral("масса груза / количество мест"), arial(7),
        HAlign::Center);
    olderField(s, LoadWeight, 16);
    olderField(s, LoadPlaces, 32);
    olderField(s, UnloadWeight, 48);
    olderField(s, UnloadPlaces, L);
    olderField(s, LoadDriver, 32, QStringLiteral("подпись водителя"));
    olderField(s, UnloadDriver, L, QStringLiteral("подпись водителя"));
    olderHeading(s, 56, 2, L, QStringLiteral("8. Условия перевозки"));
    olderField(s, Conditions, L);
    s.setRowHeight(Conditions.row, 24);
    olderHeading(s, 72, 2, L, QStringLiteral("9. Информация о принятии заказа (заявки) к исполнению"));
    box(s, area(AcceptedOn.row - 1, 2, AcceptedOn.row - 1, 15), QStringLiteral("дата принятия"), arial(7), HAlign::Center);
    box(s, area(AcceptedBy.row - 1, 17, AcceptedBy.row - 1, L), QStringLiteral("лицо, принявшее заказ к исполнению"), arial(7),
        HAlign::Center);
    olderField(s, AcceptedOn, 15);
    // This form carries no marks at all, so olderFillOld never has to test a box before writing to
    // it.
    olderField(s, AcceptedBy, L);

    Sheet& t = wb.addSheet(QStringLiteral("Лист2"));
    olderColumns(t, L, 1.6);
    olderHeading(t, 2, 2, L, QStringLiteral("10. Перевозчик"));
    olderField(t, Carrier, L, QStringLiteral("наименование, адрес, телефон"));
    olderField(t, DriverLine, L, QStringLiteral("водитель"));
    olderHeading(t, 7, 2, L, QStringLiteral("11. Транспортное средство"));
    olderField(t, Vehicle, 37, QStringLiteral("количество, тип, марка"));
    olderField(t, VehicleNumber, L, QStringLiteral("регистрационные номера"));
    olderHeading(t, 38, 2, L, QStringLiteral("17. Подписи сторон"));
    olderField(t, ClientLine, L, QStringLiteral("грузоотправитель (грузовладелец), реквизиты"));
    box(t, area(ClientName.row - 1, 2, ClientName.row - 1, 17), QStringLiteral("грузоотправитель"), arial(7), HAlign::Center);
    box(t, area(SignDate.row - 1, 19, SignDate.row - 1, 32), QStringLiteral("дата"), arial(7), HAlign::Center);
    box(t, area(CarrierName.row - 1, 34, CarrierName.row - 1, L), QStringLiteral("перевозчик"), arial(7), HAlign::Center);
    olderField(t, ClientName, 17);
    olderField(t, SignDate, 32);
    olderField(t, CarrierName, L);
    return wb;
}

// An invalid moment gives an empty text, so a null column of the order prints as an empty box.
// Callers can also test the result for emptiness to keep an earlier date.
QString olderDmy(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// "the whole text, or the position's when it has one".
QString olderOrInfo(const QString& computed, const QString& info)
{
    // The position replaces the computed text as a whole; the two are never joined.
    return info.isEmpty() ? computed : info;
}

// Empty boxes are skipped, so they keep the height the blank gave them. Must be called after the
// texts are written.
void olderGrow(Sheet& s, std::initializer_list<Cell> cells)
{
    for (const Cell c : cells)
        if (!s.text(c).isEmpty())
            GrowBoxToText(s, c);
}

// What the older forms read of the order; its people and vehicle by left
// joins, so that a missing one leaves only its own boxes empty.
struct OlderOrder {
    // Runs the query at once and leaves it on the order's row. The caller has to check q.eof()
    // before using str or moment, as an unknown ID leaves no row to read.
    explicit OlderOrder(db::Database& db, int orderId) : q(db)
    {
        q.add(QStringLiteral("select Заказы.Фирма_ID, НачалоЗаказа, ОкончаниеЗаказа, OrderNum, Загрузка, Разгрузка, Водитель,"));
        q.add(QStringLiteral("Водители.Телефон as ВодТел, Водители.ИНН as ВодИНН, Организация, ПолноеНаим, Клиенты.Адрес as КлтАдрес,"));
        q.add(QStringLiteral("ИННКПП, КлтТел, РС, Банк, КС, БИК, ИспПолнНаим, ИспИННКПП, ИспАдрес, ИспТел, ИспРС, ИспБанк, ИспКС,"));
        q.add(QStringLiteral("ИспБИК, Исполнители.Наш as Наш, ИспКонтакты.ФИО as Агент, Авто.Марка as АвтоМарка,"));
        q.add(QStringLiteral("Авто.Номер as АвтоНомер, Ownership, Прицеп_ID, ТС.Наименование as ТипТС, Груз, Мест, Вес, Объем,"));
        q.add(QStringLiteral("Комплектация, ТипЗагр, Условия, Оплата.Сумма as Сумма, Создано"));
        q.add(QStringLiteral("from Заказы left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
        q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID"));
        q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
        q.add(QStringLiteral("left join ИспКонтакты on ИспКонтакты.ID=Заказы.ИспКонтакт_ID"));
        q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
        q.add(QStringLiteral("left join Оплата on Оплата.Заказ_ID=Заказы.ID"));
        q.add(QStringLiteral("left join ТС on ТС.ID=Заказы.ТипТС_ID"));
        q.add(QStringLiteral("where Заказы.ID=:ID"));
        // The bound ID picks the order, and the query stays open for as long as the object lives,
        // since the filling functions read their columns directly from it.
        q.bind(QStringLiteral("ID"), orderId).open();
    }
    // Column names come in as narrow literals and are decoded as UTF-8, so the Cyrillic names
    // depend on the source being compiled with that encoding.
    QString str(const char* column) const { return q.str(QString::fromUtf8(column)); }
    QDateTime moment(const char* column) const
    {
        // The null test turns a missing value into an invalid QDateTime, which olderDmy and
        // WayBillDateTime print as an empty text.
        return q.isNull(QString::fromUtf8(column)) ? QDateTime() : q.dateTime(QString::fromUtf8(column));
    }
    // Public because numbers, booleans and money are read from it directly.
    Query q;
};

// The delivered transport document of the order: its number and, when it
// was delivered, the day.
struct OlderDelivered {
    QString number;
    // Empty until the document is marked delivered; the filling functions then leave the date box
    // as it was.
    QString date;
};
// Tells two cases apart: nullopt means there is no record and nothing should change, while a
// record with an empty date replaces the number only.
std::optional<OlderDelivered> olderDelivered(AppContext& ctx, int orderId)
{
    // Only active document kinds under the full or the short name count, and of several records
    // the one with the lowest ID is taken.
    Query d(ctx.db());
    d.add(QStringLiteral("select НомерДокумента, Доставлен, ДатаДоставки from Доставлены"));
    d.add(QStringLiteral("where Заказ_ID=:ID and ВидДок_ID in (select ID from ВидыДокументов"));
    d.add(QStringLiteral("where (ВидДока=:Вид1 or ВидДока=:Вид2) and Активно=:Да) order by ID"));
    d.bind(QStringLiteral("ID"), orderId)
        .bind(QStringLiteral("Вид1"), QStringLiteral("Транспортная накладная"))
        .bind(QStringLiteral("Вид2"), QStringLiteral("ТН"))
        .bind(QStringLiteral("Да"), ctx.dialect().GetBool(true))
        .open();
    if (d.eof())
        return std::nullopt;
    OlderDelivered out{d.str(QStringLiteral("НомерДокумента")), {}};
    if (d.boolean(QStringLiteral("Доставлен")))
        out.date = olderDmy(d.dateTime(QStringLiteral("ДатаДоставки")));
    return out;
}

// The trailer's make and number tails of the older forms.
struct OlderTrailer {
    // Both fields begin with their own comma, so they can be appended straight to the truck's make
    // and number. Without a trailer both are empty and the line ends with the truck.
    QString make;
    QString number;
};
OlderTrailer olderTrailer(db::Database& db, int trailerId)
{
    // IDs 0 and 1 stand for no trailer, the same limit as in BuildWayBill.
    if (trailerId < 2)
        return {};
    Query p(db, QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where ID=:ID"));
    p.bind(QStringLiteral("ID"), trailerId).open();
    if (p.eof())
        return {};
    // The "п/п" goes with the make on these forms: make "M" and number "N" give ", п/п M" for the
    // vehicle box and ", N" for the number box.
    return {QStringLiteral(", п/п ") + p.str(QStringLiteral("ПрицепМарка")), QStringLiteral(", ") + p.str(QStringLiteral("ПрицепНомер"))};
}

// Takes the text by value and extends that copy, so the caller's string stays as it was. An empty
// address adds no comma.
QString olderWithAddress(QString t, const QString& address)
{
    if (!address.isEmpty())
        t += QStringLiteral(", ") + address;
    return t;
}

Workbook olderOpenBlank(AppContext& ctx, const QString& name)
{
    // Only the blank's name is passed to the search: the dialog's choice of a signed blank has no
    // effect on the older forms.
    const office::BlankLocator blanks(QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки")));
    Workbook wb = [&] {
        try {
            // Searching and opening share the try block, so an office error from either one
            // becomes a DocumentError with the form's own message.
            return Workbook::open(blanks.find({.blank = name}));
        } catch (const office::OfficeError& e) {
            throw DocumentError(kOlderError,
                                QStringLiteral("Транспортная накладная <b>не сформирована</b>:<br>%1").arg(e.message()));
        }
    }();
    // Both filling functions take sheet 2 without asking, so a blank that lost it is refused here.
    if (wb.sheetCount() < 2)
        throw DocumentError(kOlderError, QStringLiteral("В бланке транспортной накладной <b>нет второго листа</b>."));
    return wb;
}

// Fills the 2021 form: s gets the parties, the cargo and the loading, t the carrier, the vehicle,
// the price and the signatures. Of the dialog's choices it uses the sender, the client, the
// receiver and the carrier; the forwarder's tick and the payer have no box here.
void olderFill2021(AppContext& ctx, const WayBillRequest& r, const OlderOrder& o, const ExtractData& firm, Workbook& wb)
{
    using namespace waybill2021;
    db::Database& db = ctx.db();
    Sheet& s = wb.sheet(1);
    Sheet& t = wb.sheet(2);
    const QString clientInn = WayBillInn(o.str("ИННКПП"));
    const QString performerInn = WayBillInn(o.str("ИспИННКПП"));
    const QString client = WayBillParty(o.str("ПолноеНаим"), clientInn, o.str("КлтАдрес"), o.str("КлтТел"));
    const QString performer = WayBillParty(o.str("ИспПолнНаим"), performerInn, o.str("ИспАдрес"), o.str("ИспТел"));
    const QString own = WayBillParty(firm.FirmFullName, firm.INN, firm.Address, firm.Phone);
    const QDateTime start = o.moment("НачалоЗаказа");
    const QString id = QString::number(r.orderId);

    s.set(Copy, 1.0);
    // Two steps only, the order's own number and then the ID; the client's number is not read for
    // the older forms.
    s.set(Number, o.str("OrderNum").isEmpty() ? id : o.str("OrderNum"));
    s.set(OrderDate, olderDmy(start));
    // The note's own number and date come solely from the delivery record. Without one both boxes
    // keep what the blank has, while the order's number and date stand in boxes of their own.
    if (const auto d = olderDelivered(ctx, r.orderId)) {
        s.set(DocNumber, d->number);
        if (!d->date.isEmpty())
            s.set(Date, d->date);
    }
    s.set(Sender, r.cargoSender == 1 ? own : r.cargoSender == 2 ? performer : client);
    // The consignee's name and requisites share one box on this form, so both positions are
    // joined; the client stands in when neither is filled.
    const QString consignee = WayBillCombined(db, r.orderId, QStringLiteral("$ГП$"), QStringLiteral("$ГП_РЕКВИЗИТЫ$"));
    s.set(Receiver, consignee.isEmpty() ? client : consignee);
    if (r.cargoClient == 1)
        s.set(Customer, client);
    const QString places = o.str("Мест");
    const QString packing = o.str("Комплектация");
    const QString weight = o.str("Вес");
    const QString volume = o.str("Объем");
    s.set(Cargo, o.str("Груз"));
    // The way of loading is added as a third part: "10", "box" and "rear" give "10 / box / rear",
    // and empty parts drop out.
    s.set(Places, WayBillJoin({places, packing, o.str("ТипЗагр")}));
    s.set(WeightVolume, WayBillJoin({weight, volume.isEmpty() ? QString() : volume + QStringLiteral(" м3")}));
    const QString papers = WayBillInfo(db, r.orderId, QStringLiteral("$ГРУЗ_ДОК$"));
    if (!papers.isEmpty())
        s.set(Papers, papers);
    s.set(VehicleKind, o.str("ТипТС"));

    const QString consignor = WayBillCombined(db, r.orderId, QStringLiteral("$ГО$"), QStringLiteral("$ГО_РЕКВИЗИТЫ$"));
    // Read before the box is written, because the blank may carry the firm's mark in it. The mark
    // or the dialog's choice puts the own firm here, ahead of the consignor's position and the
    // client.
    const bool firmTakes = r.cargoReceiver == 1 || s.text(TakenFrom) == waybill::kFirmMark;
    s.set(TakenFrom, firmTakes ? own : consignor.isEmpty() ? client : consignor);
    // The whole loading route is printed here, not just its first point as on the current form;
    // the position replaces it when filled.
    s.set(LoadPlace, olderOrInfo(o.str("Загрузка"), WayBillInfo(db, r.orderId, QStringLiteral("$ПГ$"))));
    const QString loadPerson = WayBillInfo(db, r.orderId, QStringLiteral("$ПГ_ФИО$"));
    if (!loadPerson.isEmpty()) {
        // Merged only when there is a name to hold, and before the text is set. Otherwise the
        // cells stay as the blank has them.
        s.range(area(LoadPerson.row, LoadPerson.col, LoadPerson.row, LoadPersonLastCol)).merge();
        s.set(LoadPerson, loadPerson);
    }
    s.set(LoadTime, WayBillDateTime(start));
    // Arrival and departure both get the planned start day, without a time.
    s.set(LoadArrived, olderDmy(start));
    s.set(LoadLeft, olderDmy(start));
    const QString placesPacking = places + QStringLiteral(" ") + packing;
    // Without a weight the box keeps the blank's own text; the same holds for the unloading weight
    // below.
    if (!weight.isEmpty())
        s.set(LoadWeight, weight);
    s.set(LoadPlaces, placesPacking);
    const QString driverSign = QStringLiteral("водитель ") + GetShortName(o.str("Водитель"));
    s.set(LoadDriver, driverSign);
    s.set(UnloadPlace, olderOrInfo(o.str("Разгрузка"), WayBillInfo(db, r.orderId, QStringLiteral("$СГ$"))));
    s.set(UnloadTime, WayBillDateTime(o.moment("ОкончаниеЗаказа")));
    if (!weight.isEmpty())
        s.set(UnloadWeight, weight);
    s.set(UnloadPlaces, placesPacking);
    s.set(UnloadDriver, driverSign);
    s.set(Conditions, o.str("Условия"));
    // Date and name stand or fall together: a blank without the mark keeps both of its boxes as
    // they are. The date is the day the order was created, and the name is the performer's.
    if (s.text(AcceptedBy) == kPerformerMark) {
        s.set(AcceptedOn, olderDmy(o.moment("Создано")));
        s.set(AcceptedBy, o.str("ИспПолнНаим"));
    }

    t.set(Carrier, r.cargoWorker == 1 ? performer : own);
    QString driver = o.str("Водитель");
    if (!o.str("ВодИНН").isEmpty())
        driver += QStringLiteral(", ИНН ") + o.str("ВодИНН");
    t.set(DriverLine, driver + QStringLiteral(", тел.: ") + o.str("ВодТел"));
    // Looked up once for two boxes, the make going to the vehicle and the number to the
    // registration box.
    const OlderTrailer tr = olderTrailer(db, o.q.integer(QStringLiteral("Прицеп_ID")));
    t.set(Vehicle, o.str("ТипТС") + QStringLiteral(", ") + o.str("АвтоМарка") + tr.make);
    t.set(VehicleNumber, o.str("АвтоНомер") + tr.number);
    // The vehicle card's code as it is stored (this form predates the
    // current order of the codes).
    t.set(Ownership, QString::number(o.q.integer(QStringLiteral("Ownership"))));
    // The placeholder never reaches the user: the sum, or nothing.
    if (t.text(Sum) == waybill::kSumMark) {
        const Money sum = o.q.money(QStringLiteral("Сумма"));
        // A sum of zero clears the box, so the mark is not printed. Formatting with two decimals
        // before cutting zeros protects whole numbers: 100.00 gives "100" and 1250.50 gives
        // "1250,5".
        if (sum != Money())
            t.set(Sum, QString::number(sum.toDouble(), 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))).replace(u'.', u','));
        else
            t.clear(Sum);
    }
    // The signature boxes take full requisites, and the consignor's also bank details, so the row
    // is made higher before the texts go in.
    t.setRowHeight(SignRow, 46);
    // For the client and the performer the bank's name decides whether the details are printed,
    // for the own firm the account number does.
    const QString clientBank = WayBillBankTail(o.str("РС"), o.str("Банк"), o.str("БИК"), o.str("КС"), !o.str("Банк").isEmpty());
    const QString ownBank = WayBillBankTail(firm.BankAccount, firm.BankName, firm.BIK, firm.CorAccount, !firm.BankAccount.isEmpty());
    const QString performerBank =
        WayBillBankTail(o.str("ИспРС"), o.str("ИспБанк"), o.str("ИспБИК"), o.str("ИспКС"), !o.str("ИспБанк").isEmpty());
    // The signature texts are built afresh instead of reusing client, own and performer, because
    // those end with a phone number and here the bank details follow the address.
    const QString clientSign = olderWithAddress(o.str("ПолноеНаим") + QStringLiteral(", ИНН ") + clientInn, o.str("КлтАдрес"));
    const QString ownSign = olderWithAddress(firm.FirmFullName + QStringLiteral(", ИНН ") + firm.INN, firm.Address);
    const QString performerSign = olderWithAddress(o.str("ИспПолнНаим") + QStringLiteral(", ИНН ") + performerInn, o.str("ИспАдрес"));
    // Follows the same choice as the Sender box on sheet 1, so the party that signs is the one
    // named as consignor.
    t.set(SenderSign, r.cargoSender == 1   ? ownSign + ownBank
                      : r.cargoSender == 2 ? performerSign + performerBank
                                           : clientSign + clientBank);
    // The carrier signs without bank details and follows cargoWorker, like the Carrier box above.
    t.set(CarrierSign, r.cargoWorker == 1 ? performerSign : ownSign);
    t.set(SignDate, olderDmy(start));

    // Called after the last write to either sheet. The listed boxes are those with addresses or
    // free text, which are the likeliest to outgrow their row.
    olderGrow(s, {Sender, Receiver, Customer, TakenFrom, LoadPlace, UnloadPlace, Papers, Conditions});
    olderGrow(t, {Carrier, DriverLine, CarrierSign});
}

// Fills the oldest form. From the request it uses only the order's ID: the parties come from the
// client, the information positions and the performer's own-fleet flag, so the dialog's choices
// change nothing here. Client texts are written first and positions over them, an order that has
// to be kept.
void olderFillOld(AppContext& ctx, const WayBillRequest& r, const OlderOrder& o, const ExtractData& firm, Workbook& wb)
{
    using namespace waybillOld;
    db::Database& db = ctx.db();
    Sheet& s = wb.sheet(1);
    Sheet& t = wb.sheet(2);
    const QDateTime start = o.moment("НачалоЗаказа");
    const QString id = QString::number(r.orderId);
    const QString fullName = o.str("ПолноеНаим");
    const QString shortName = o.str("Организация");

    s.set(Copy, 1.0);
    // The order's number and start date go in first as defaults, and the delivery record below
    // overwrites them, as this form has one box for each.
    s.set(Number, o.str("OrderNum").isEmpty() ? id : o.str("OrderNum"));
    s.set(Date, olderDmy(start));
    if (const auto d = olderDelivered(ctx, r.orderId)) {
        s.set(Number, d->number);
        if (!d->date.isEmpty())
            s.set(Date, d->date);
    }
    // Taken from the order's start even when a delivery record has changed the date of the note.
    s.set(Arrived, olderDmy(start));
    s.set(Left, olderDmy(start));
    // A long full name does not fit the boxes: the short one goes there.
    const QString boxName = fullName.size() >= 50 ? shortName : fullName;
    s.set(Sender, boxName);
    s.set(Receiver, boxName);
    const QString address = o.str("КлтАдрес") + QStringLiteral(", ") + o.str("КлтТел");
    s.set(SenderAddress, address);
    s.set(ReceiverAddress, address);
    // The signature box is much narrower, ending at column 17 against 32 for the sender, so the
    // limit drops to 28 characters. A name of 30 is thus full on sheet 1 and short here.
    t.set(ClientName, fullName.size() >= 28 ? shortName : fullName);
    t.setRowHeight(ClientLine.row, 50);
    t.cell(ClientLine).setWrap(true);
    const QString innKpp = o.str("ИННКПП");
    // The second half of the pair is printed only when there is a slash: "123/456" gives ", ИНН
    // 123, КПП 456", while "123" gives just ", ИНН 123".
    const qsizetype slash = innKpp.indexOf(u'/');
    QString line = fullName + QStringLiteral(", ИНН ") + WayBillInn(innKpp);
    if (slash >= 0)
        line += QStringLiteral(", КПП ") + innKpp.mid(slash + 1);
    line = olderWithAddress(line, o.str("КлтАдрес"));
    if (!o.str("КлтТел").isEmpty())
        line += QStringLiteral(", тел.: ") + o.str("КлтТел");
    // Here the account number decides whether the bank details appear, not the bank's name as for
    // the client on the 2021 form.
    t.set(ClientLine, line + WayBillBankTail(o.str("РС"), o.str("Банк"), o.str("БИК"), o.str("КС"), !o.str("РС").isEmpty()));
    // Name and requisites have separate boxes on this form, so the positions are read one by one
    // instead of through WayBillCombined, and each replaces only its own box.
    const QString consignor = WayBillInfo(db, r.orderId, QStringLiteral("$ГО$"));
    if (!consignor.isEmpty()) {
        s.set(Sender, consignor);
        // The consignor also signs, so the name on sheet 2 has to change together with the one on
        // sheet 1. The requisites line above it stays the client's.
        t.set(ClientName, consignor);
    }
    const QString consignee = WayBillInfo(db, r.orderId, QStringLiteral("$ГП$"));
    if (!consignee.isEmpty())
        s.set(Receiver, consignee);
    const QString consignorRequisites = WayBillInfo(db, r.orderId, QStringLiteral("$ГО_РЕКВИЗИТЫ$"));
    if (!consignorRequisites.isEmpty())
        s.set(SenderAddress, consignorRequisites);
    const QString consigneeRequisites = WayBillInfo(db, r.orderId, QStringLiteral("$ГП_РЕКВИЗИТЫ$"));
    if (!consigneeRequisites.isEmpty())
        s.set(ReceiverAddress, consigneeRequisites);

    const QString places = o.str("Мест");
    const QString packing = o.str("Комплектация");
    const QString weight = o.str("Вес");
    const QString volume = o.str("Объем");
    s.set(Cargo, o.str("Груз"));
    s.set(Places, WayBillJoin({places, packing, o.str("ТипЗагр")}));
    s.set(WeightVolume, WayBillJoin({weight, volume.isEmpty() ? QString() : volume + QStringLiteral(" м3")}));
    // Both weight boxes are left untouched when the order has no weight.
    if (!weight.isEmpty()) {
        s.set(LoadWeight, weight);
        s.set(UnloadWeight, weight);
    }
    const QString placesPacking = places + QStringLiteral(" ") + packing;
    s.set(LoadPlaces, placesPacking);
    s.set(UnloadPlaces, placesPacking);
    s.set(VehicleKind, o.str("ТипТС"));
    // The full route texts are used, with the position in their place when it is filled.
    s.set(LoadPlace, olderOrInfo(o.str("Загрузка"), WayBillInfo(db, r.orderId, QStringLiteral("$ПГ$"))));
    s.set(UnloadPlace, olderOrInfo(o.str("Разгрузка"), WayBillInfo(db, r.orderId, QStringLiteral("$СГ$"))));
    const QString papers = WayBillInfo(db, r.orderId, QStringLiteral("$ГРУЗ_ДОК$"));
    if (!papers.isEmpty())
        s.set(Papers, papers);
    s.set(LoadTime, WayBillDateTime(start));
    s.set(UnloadTime, WayBillDateTime(o.moment("ОкончаниеЗаказа")));
    s.set(Conditions, o.str("Условия"));
    s.set(AcceptedOn, olderDmy(o.moment("Создано")));
    // This is the performer's contact person, where the 2021 form names the performer itself.
    s.set(AcceptedBy, o.str("Агент"));
    const QString driverSign = QStringLiteral("водитель ") + GetShortName(o.str("Водитель"));
    s.set(LoadDriver, driverSign);
    s.set(UnloadDriver, driverSign);

    // The carrier: the company itself for its own fleet, else the performer.
    const bool ownFleet = o.q.boolean(QStringLiteral("Наш"));
    const QString carrier = ownFleet ? firm.FirmFullName : o.str("ИспПолнНаим");
    t.setRowHeight(Carrier.row, 24);
    // Two lines in one box, the name above and the address with the phone below, which is why the
    // row is set to 24 first.
    t.set(Carrier, ownFleet ? firm.FirmFullName + u'\n' + firm.Address + QStringLiteral(", ") + firm.Phone
                            : o.str("ИспПолнНаим") + u'\n' + o.str("ИспАдрес") + QStringLiteral(", ") + o.str("ИспТел"));
    t.set(DriverLine, o.str("Водитель") + QStringLiteral(", тел. ") + o.str("ВодТел"));
    const OlderTrailer tr = olderTrailer(db, o.q.integer(QStringLiteral("Прицеп_ID")));
    // The box asks for quantity, type and make; the quantity is always one, as an order has a
    // single vehicle.
    t.set(Vehicle, QStringLiteral("1 - ") + o.str("ТипТС") + QStringLiteral(", ") + o.str("АвтоМарка") + tr.make);
    t.set(VehicleNumber, o.str("АвтоНомер") + tr.number);
    t.set(SignDate, olderDmy(start));
    // Passed through WayBillCarrierName because the signature box is too narrow for a legal form
    // written out in full.
    t.set(CarrierName, WayBillCarrierName(carrier));

    // Runs last, since the positions may have replaced the texts written at the start.
    olderGrow(s, {Sender, Receiver, SenderAddress, ReceiverAddress, LoadPlace, UnloadPlace, Papers});
    olderGrow(t, {Carrier});
}

}  // namespace

// Lists the cells of the 2021 form for BuildOlderWayBill, which hands them to GrowFilledBoxes. A
// box missing from the list is not offered for that final growth, so the list has to follow the
// waybill2021 cells.
office::BlankSource WayBill2021BlankSource()
{
    using namespace waybill2021;
    office::BlankSource src;
    src.path = kBlank2021;
    src.workbook = olderBlank2021;
    const auto empty = [](int sheet, Cell c) { return office::BlankCell{sheet, c, QString()}; };
    for (const Cell c : {Copy, Number, OrderDate, DocNumber, Date, Sender, Receiver, Customer, Cargo, Places, WeightVolume, Papers,
                         VehicleKind, TakenFrom, LoadPlace, LoadPerson, LoadTime, LoadArrived, LoadLeft, LoadWeight, LoadPlaces,
                         LoadDriver, UnloadPlace, UnloadTime, UnloadWeight, UnloadPlaces, UnloadDriver, Conditions, AcceptedOn})
        src.cells << empty(1, c);
    for (const Cell c : {Carrier, DriverLine, Vehicle, VehicleNumber, Ownership, SenderSign, CarrierSign, SignDate})
        src.cells << empty(2, c);
    // These three are listed with their texts: the two marks olderFill2021 looks for and the title
    // drawn by olderBlank2021.
    src.cells << office::BlankCell{1, AcceptedBy, kPerformerMark} << office::BlankCell{2, Sum, waybill::kSumMark}
              << office::BlankCell{1, {5, 2}, QStringLiteral("ТРАНСПОРТНАЯ НАКЛАДНАЯ")};
    return src;
}

// The counterpart for the oldest form. Only the title has a fixed text here, as this form has no
// marks.
office::BlankSource WayBillOldBlankSource()
{
    using namespace waybillOld;
    office::BlankSource src;
    src.path = kBlankOld;
    src.workbook = olderBlankOld;
    const auto empty = [](int sheet, Cell c) { return office::BlankCell{sheet, c, QString()}; };
    for (const Cell c : {Copy, Number, Date, Arrived, Left, Sender, Receiver, SenderAddress, ReceiverAddress, Cargo, Places,
                         WeightVolume, Papers, VehicleKind, LoadPlace, UnloadPlace, LoadTime, UnloadTime, LoadWeight, LoadPlaces,
                         UnloadWeight, UnloadPlaces, LoadDriver, UnloadDriver, Conditions, AcceptedOn, AcceptedBy})
        src.cells << empty(1, c);
    for (const Cell c : {Carrier, DriverLine, Vehicle, VehicleNumber, ClientLine, ClientName, SignDate, CarrierName})
        src.cells << empty(2, c);
    src.cells << office::BlankCell{1, {5, 2}, QStringLiteral("ТРАНСПОРТНАЯ НАКЛАДНАЯ")};
    return src;
}

// The caller decides through present whether anything is printed, since the forms judge by
// different columns. Once printed, all four labels appear even if one value is empty. The text
// starts with a comma so that it can follow the requisites directly.
QString WayBillBankTail(const QString& account, const QString& bank, const QString& bik, const QString& corr, bool present)
{
    if (!present)
        return {};
    return QStringLiteral(", р/с ") + account + QStringLiteral(", в банке ") + bank + QStringLiteral(", БИК ") + bik +
           QStringLiteral(", к/с ") + corr;
}

QString WayBillCarrierName(const QString& fullName)
{
    QString name = fullName;
    // Replacing comes before the test below, so a name with the legal form written out in full
    // also ends up starting with "ИП " and is shortened. A company keeps its name after "ООО", as
    // only a sole proprietor's name is a person's.
    name.replace(QStringLiteral("Индивидуальный предприниматель"), QStringLiteral("ИП"));
    name.replace(QStringLiteral("Общество с ограниченной ответственностью"), QStringLiteral("ООО"));
    if (name.startsWith(QStringLiteral("ИП ")))
        name = GetShortName(name);
    return name;
}

// Expects Form2021 or Older; any other kind would be treated as the oldest form. BuildWayBill
// keeps to this by calling it only for orders that are not Current.
office::Workbook BuildOlderWayBill(AppContext& ctx, const WayBillRequest& r, WayBillKind kind)
{
    const OlderOrder o(ctx.db(), r.orderId);
    // Checked before the first column is read, since the firm's ID on the next lines comes from
    // the same row.
    if (o.q.eof())
        throw DocumentError(kOlderError, QStringLiteral("Заказ <b>не найден</b>."));
    ExtractData firm(ctx);
    firm.LoadData(o.q.integer(QStringLiteral("Фирма_ID")));
    Workbook wb = olderOpenBlank(ctx, kind == WayBillKind::Form2021 ? kBlank2021 : kBlankOld);
    // The blank, the filling function and the cell list are each chosen by the same test and must
    // agree, because the cells of one form point to other boxes on the other.
    if (kind == WayBillKind::Form2021)
        olderFill2021(ctx, r, o, firm, wb);
    else
        olderFillOld(ctx, r, o, firm, wb);
    // Every box holds its text on paper.
    GrowFilledBoxes(wb, (kind == WayBillKind::Form2021 ? WayBill2021BlankSource() : WayBillOldBlankSource()).cells);
    return wb;
}

}  // namespace kv
