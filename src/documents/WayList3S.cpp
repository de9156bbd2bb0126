// Way list form "3-С": one sheet with the customer's coupon on its right,
// the first order of the list.
#include "documents/WayListFrame.h"

#include "documents/SheetFit.h"

#include "shell/NamesAddresses.h"

#include <tuple>

namespace kv::waylist {

namespace {

using office::Cell;
using office::Sheet;

namespace s3c {
// Each position is a row and a column. Both layout() and fill() use these names, so changing one
// moves the drawn box and the text written into it together. The coupon repeats values of the main
// sheet in its own cells, hence the pairs.
constexpr Cell Number{6, 27};
constexpr Cell CouponNumber{3, 70};
constexpr Cell CouponNumber2{30, 71};
constexpr Cell Day{7, 5};
constexpr Cell Month{7, 9};
constexpr Cell Year{7, 17};
constexpr Cell CouponDay{6, 64};
constexpr Cell CouponMonth{6, 67};
constexpr Cell CouponYear{6, 78};
constexpr Cell Firm{9, 5};
constexpr Cell CouponFirm{7, 69};
constexpr Cell Address{12, 1};
constexpr Cell Driver{16, 4};
constexpr Cell DriverSign{43, 44};
constexpr Cell DriverSign2{48, 44};
constexpr Cell Licence{18, 7};
constexpr Cell Issuer{43, 12};
constexpr Cell Make{14, 7};
constexpr Cell CouponMake{9, 72};
constexpr Cell Plate{15, 11};
constexpr Cell CouponPlate{10, 78};
constexpr Cell CouponClient{13, 61};
constexpr Cell Client{36, 1};
constexpr Cell Route{36, 41};
constexpr Cell TrailerMake{22, 4};
constexpr Cell TrailerPlate{22, 25};

// The texts are fixed captions, the fields are the boxes fill() writes to. A field gives its
// sheet, first cell and last column, then its caption with the caption's column, and whether it
// wraps. Firm, for example, runs from column 5 to 55 with its caption at column 1.
BlankLayout layout()
{
    BlankLayout l;
    l.sheets = {QStringLiteral("Путевой лист")};
    l.columns = 85;
    l.columnWidth = 1.6;
    l.landscape = true;
    l.texts = {
        {1, {1, 30}, QStringLiteral("Типовая межотраслевая форма № 3-С"), 58},
        {1, {6, 1}, QStringLiteral("ПУТЕВОЙ ЛИСТ №"), 26, 10, true},
        {1, {6, 60}, QStringLiteral("Дата"), 63},
        {1, {11, 1}, QStringLiteral("адрес, телефон"), 30, 6},
        {1, {35, 1}, QStringLiteral("Заказчик"), 40},
        {1, {35, 41}, QStringLiteral("Маршрут"), 58},
    };
    l.fields = {
        {1, CouponNumber, 85, QStringLiteral("Талон заказчика №"), 60},
        {1, Number, 40},
        {1, CouponDay, 65}, {1, CouponMonth, 76}, {1, CouponYear, 80},
        {1, Day, 7, QStringLiteral("Дата"), 1}, {1, Month, 15}, {1, Year, 18},
        {1, CouponFirm, 85, QStringLiteral("Организация"), 60, true},
        {1, Firm, 55, QStringLiteral("Организация"), 1, true},
        {1, CouponMake, 85, QStringLiteral("Марка"), 60},
        {1, CouponPlate, 85, QStringLiteral("Гос. номер"), 65},
        {1, Address, 55, {}, 0, true},
        {1, CouponClient, 85, QStringLiteral("Заказчик"), 56, true},
        {1, Make, 40, QStringLiteral("Марка"), 1},
        {1, Plate, 40, QStringLiteral("Гос. номерной знак"), 1},
        {1, Driver, 55, QStringLiteral("Водитель"), 1},
        {1, Licence, 40, QStringLiteral("Удост. №"), 1},
        {1, TrailerMake, 24, QStringLiteral("Прицеп"), 1},
        {1, TrailerPlate, 40},
        {1, CouponNumber2, 85, QStringLiteral("Путевой лист №"), 60},
        {1, Client, 40, {}, 0, true},
        {1, Route, 58, {}, 0, true},
        {1, Issuer, 35, QStringLiteral("Выдал"), 1},
        {1, DriverSign, 58, QStringLiteral("Принял"), 36},
        {1, DriverSign2, 58, QStringLiteral("Водитель"), 36},
    };
    return l;
}

void fill(Frame& f)
{
    Sheet& s = f.sheet(1);
    // The coupon carries the list's number twice, so three cells must agree.
    for (const Cell c : {Number, CouponNumber, CouponNumber2})
        s.set(c, f.number);
    const QDate date = f.in.docDate.date();
    // The main sheet and the coupon share the same split date. For 5 March 2024 the day is "05"
    // and the year "24", since this form has two-digit years.
    for (const auto& [day, month, year] : {std::tuple{Day, Month, Year}, std::tuple{CouponDay, CouponMonth, CouponYear}}) {
        s.set(day, date.toString(QStringLiteral("dd")));
        s.set(month, MonthGenitive(date.month()));
        s.set(year, date.toString(QStringLiteral("yy")));
    }
    s.set(Firm, f.firm.FirmFullName);
    s.set(CouponFirm, f.firm.FirmFullName);
    s.set(Address, f.firm.Address + QStringLiteral(", тел. ") + f.firm.Phone);
    s.set(Driver, f.driver.name + QStringLiteral(" / ") + f.driver.snils);
    const QString shortDriver = GetShortName(f.driver.name);
    s.set(DriverSign, shortDriver);
    s.set(DriverSign2, shortDriver);
    s.set(Licence, f.licenceText());
    // This is the default issuer; the first order's dispatcher may replace it at the end.
    s.set(Issuer, f.issuer());
    s.set(Make, f.vehicle.make);
    s.set(CouponMake, f.vehicle.make);
    s.set(Plate, f.vehicle.number);
    s.set(CouponPlate, f.vehicle.number);
    // The boxes that wrap grow with their text.
    for (const Cell c : {Firm, CouponFirm, Address})
        GrowBoxToText(s, c);
    // Without orders the sheet is still issued with its number, date, firm, driver and vehicle;
    // the customer, route and trailer cells are not written.
    if (f.orders.isEmpty())
        return;
    // Orders arrive sorted by start, so this is the earliest. The others are not printed here,
    // though Build links them as well.
    const Order& o = f.orders.first();
    s.set(CouponClient, o.clientFullName);
    s.set(Client, o.clientFullName);
    s.set(Route, RouteText(o));
    for (const Cell c : {CouponClient, Client, Route})
        GrowBoxToText(s, c);
    // An order without a trailer leaves both trailer cells as they are on the blank.
    if (const std::optional<Trailer> tr = f.trailer(o)) {
        s.set(TrailerMake, tr->make);
        s.set(TrailerPlate, tr->number);
    }
    // The order's dispatcher issues the list in place of the user.
    const QString dispatcher = f.dispatcher(o);
    if (!dispatcher.isEmpty())
        s.set(Issuer, dispatcher);
}
}  // namespace s3c

}  // namespace

// The layout is static because the drawing function captures nothing and may run long after this
// call has returned. It is built once, on first use.
QList<Edition> Form3SEditions()
{
    static const BlankLayout l = s3c::layout();
    // The null date marks an edition with no starting day, the only one of this form. No order
    // filter is given, so Build keeps the whole selection.
    return {{QDate(), QStringLiteral("ПутевойЛист_3С.xlsx"), [] { return DrawBlank(l); }, FieldCells(l), s3c::fill}};
}

}  // namespace kv::waylist
