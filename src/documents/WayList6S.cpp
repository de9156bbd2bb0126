// Way list form "6-С": two sheets and the customer's coupon, the first
// order of the list. The form needs the order's contact person: orders
// without one are no orders of this list (neither shown nor linked).
#include "documents/WayListFrame.h"

#include "documents/SheetFit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/NamesAddresses.h"

#include <tuple>

namespace kv::waylist {

namespace {

using office::Cell;
using office::Sheet;

namespace s6c {
// Sheet 1.
constexpr Cell Number{4, 78};
// The coupon takes the right part of sheet 1. Its captions and boxes lie in columns 141 to 190,
// while the boxes of the list itself end at column 140 or before.
constexpr Cell CouponNumber{4, 177};
constexpr Cell Day{6, 15};
constexpr Cell Month{6, 24};
constexpr Cell Year{6, 44};
constexpr Cell CouponDay{6, 153};
constexpr Cell CouponMonth{6, 159};
constexpr Cell CouponYear{6, 174};
constexpr Cell FirmLine{9, 15};
constexpr Cell Okpo{9, 124};
constexpr Cell CouponFirm{9, 160};
constexpr Cell CouponAddress{11, 147};
constexpr Cell DriverLine{18, 12};
constexpr Cell DriverSign{50, 118};
constexpr Cell DriverSign2{55, 118};
constexpr Cell Licence{21, 20};
constexpr Cell Make{15, 18};
constexpr Cell CouponMake{14, 155};
constexpr Cell Plate{17, 34};
constexpr Cell CouponPlate{17, 176};
constexpr Cell Start{31, 15};
constexpr Cell Start2{31, 102};
constexpr Cell CouponStart{31, 160};
constexpr Cell End{32, 15};
constexpr Cell End2{31, 111};
constexpr Cell CouponClient{20, 156};
constexpr Cell Client{31, 71};
constexpr Cell CouponClientAddress{23, 147};
constexpr Cell ClientAddress{32, 71};
constexpr Cell CouponContact{25, 147};
constexpr Cell CouponContactSign{35, 173};
constexpr Cell Dispatcher{53, 28};
// Sheet 2.
constexpr Cell BackNumber{4, 32};
constexpr Cell BackDay{6, 9};
constexpr Cell BackMonth{6, 16};
constexpr Cell BackYear{6, 30};
constexpr Cell BackFirm{7, 16};
constexpr Cell BackAddress{10, 3};
constexpr Cell BackMake{12, 12};
constexpr Cell BackPlate{15, 32};
constexpr Cell BackClient{17, 13};
constexpr Cell BackClientAddress{20, 3};
constexpr Cell BackContact{22, 3};
constexpr Cell BackContactSign{35, 28};
constexpr Cell BackContactSign2{15, 135};
// One row for the single order of this form, with boxes in columns 48 to 62, 64 to 97 and 99 to
// 130. There is no trip table, so nothing here is computed from a row number.
constexpr Cell Trips{8, 48};
constexpr Cell Load{8, 64};
constexpr Cell Unload{8, 99};

// The grid has 190 columns to hold the list and the coupon side by side. Both sheets share it,
// although the boxes of sheet 2 end at column 170.
BlankLayout layout()
{
    BlankLayout l;
    l.sheets = {QStringLiteral("Лицевая"), QStringLiteral("Оборотная")};
    l.columns = 190;
    l.columnWidth = 0.8;
    l.landscape = true;
    l.texts = {
        {1, {1, 100}, QStringLiteral("Типовая межотраслевая форма № 6-С"), 140},
        {1, {4, 20}, QStringLiteral("ПУТЕВОЙ ЛИСТ №"), 77, 10, true},
        {1, {30, 102}, QStringLiteral("Подача"), 110},
        {1, {30, 111}, QStringLiteral("Окончание"), 120},
        {2, {4, 1}, QStringLiteral("Оборотная сторона путевого листа №"), 31, 8, true},
    };
    // The number after the cell is the box's last column, and the one after a caption is where the
    // caption starts. On sheet 1 the date caption begins at 1, the day takes 15 to 22 and the
    // month 24 to 42. Fields ending in true wrap, and fill() grows exactly those.
    l.fields = {
        // Sheet 1.
        {1, Number, 100},
        {1, CouponNumber, 190, QStringLiteral("Талон заказчика №"), 150},
        {1, Day, 22, QStringLiteral("Дата"), 1}, {1, Month, 42}, {1, Year, 55},
        {1, CouponDay, 157, QStringLiteral("Дата"), 145}, {1, CouponMonth, 172}, {1, CouponYear, 190},
        {1, FirmLine, 112, QStringLiteral("Организация"), 1, true},
        {1, Okpo, 140, QStringLiteral("по ОКПО"), 113},
        {1, CouponFirm, 190, QStringLiteral("Организация"), 145, true},
        {1, CouponAddress, 190, QStringLiteral("Адрес"), 141, true},
        {1, CouponMake, 190, QStringLiteral("Марка"), 145},
        {1, Make, 80, QStringLiteral("Марка"), 1},
        {1, Plate, 80, QStringLiteral("Гос. номерной знак"), 1},
        {1, CouponPlate, 190, QStringLiteral("Гос. номер"), 160},
        {1, DriverLine, 120, QStringLiteral("Водитель"), 1},
        {1, CouponClient, 190, QStringLiteral("Заказчик"), 145, true},
        {1, Licence, 120, QStringLiteral("Удостоверение №"), 1},
        {1, CouponClientAddress, 190, QStringLiteral("Адрес"), 141, true},
        {1, CouponContact, 190, QStringLiteral("Лицо"), 141},
        {1, Start, 40, QStringLiteral("Выезд"), 1},
        {1, Client, 100, QStringLiteral("Заказчик"), 50, true},
        {1, Start2, 110}, {1, End2, 120},
        {1, CouponStart, 190, QStringLiteral("Подача"), 145},
        {1, End, 40, QStringLiteral("Возврат"), 1},
        {1, ClientAddress, 120, QStringLiteral("Адрес"), 50, true},
        {1, CouponContactSign, 190, QStringLiteral("Заказчик"), 160},
        {1, DriverSign, 140, QStringLiteral("Водитель"), 100},
        {1, Dispatcher, 80, QStringLiteral("Диспетчер"), 1},
        {1, DriverSign2, 140, QStringLiteral("Водитель"), 100},
        // Sheet 2.
        {2, BackNumber, 60},
        {2, BackDay, 14, QStringLiteral("Дата"), 1}, {2, BackMonth, 28}, {2, BackYear, 40},
        {2, BackFirm, 120, QStringLiteral("Организация"), 1, true},
        {2, Trips, 62, QStringLiteral("Ездок"), 40}, {2, Load, 97, {}, 0, true}, {2, Unload, 130, {}, 0, true},
        {2, BackAddress, 120, {}, 0, true},
        {2, BackMake, 80, QStringLiteral("Марка"), 1},
        {2, BackPlate, 80, QStringLiteral("Гос. номер"), 1},
        {2, BackContactSign2, 170, QStringLiteral("Заказчик"), 110},
        {2, BackClient, 120, QStringLiteral("Заказчик"), 1, true},
        {2, BackClientAddress, 120, {}, 0, true},
        {2, BackContact, 120},
        {2, BackContactSign, 80, QStringLiteral("Заказчик"), 1},
    };
    return l;
}

// The orders of this form: those whose contact person is on record.
bool hasContact(AppContext& ctx, const Order& o)
{
    // Zero and negative ids mean that no contact was chosen, so they are turned down without a
    // query.
    if (o.contactId <= 0)
        return false;
    // Contacts are looked up in the same table as customers. The id alone is not enough: if its
    // row is gone, the result is empty, eof() is true at once and the order is refused. An
    // accepted order costs one query per call, as nothing is cached.
    db::Query q(ctx.db(), QStringLiteral("select ID from Заказчики where ID=:ID"));
    q.bind(QStringLiteral("ID"), o.contactId).open();
    return !q.eof();
}

// Repeats the same data in up to three places: the list, the coupon and the back sheet. A new
// value usually needs a cell in each of them.
void fill(Frame& f)
{
    Sheet& s = f.sheet(1);
    Sheet& t = f.sheet(2);
    s.set(Number, f.number);
    s.set(CouponNumber, f.number);
    t.set(BackNumber, f.number);
    const QDate date = f.in.docDate.date();
    // The date goes to three places on two sheets. The tuples hold pointers to the sheets, and all
    // have the same type, which the braced list needs in order to be looped over.
    for (const auto& [sheet, day, month, year] : {std::tuple{&s, Day, Month, Year}, std::tuple{&s, CouponDay, CouponMonth, CouponYear},
                                                  std::tuple{&t, BackDay, BackMonth, BackYear}}) {
        sheet->set(day, date.toString(QStringLiteral("dd")));
        sheet->set(month, MonthGenitive(date.month()));
        sheet->set(year, date.toString(QStringLiteral("yyyy")));
    }
    s.cell(FirmLine).setFont(FontSize(6));
    s.set(FirmLine, f.firmLine());
    s.set(Okpo, f.firm.OKPO);
    s.set(CouponFirm, f.firm.FirmFullName);
    s.set(CouponAddress, f.firm.Address);
    t.set(BackFirm, f.firm.FirmFullName);
    t.set(BackAddress, f.firm.Address);
    s.set(DriverLine, f.driver.name + QStringLiteral(" / ") + f.driver.snils);
    const QString shortDriver = GetShortName(f.driver.name);
    s.set(DriverSign, shortDriver);
    s.set(DriverSign2, shortDriver);
    s.cell(Licence).setFont(FontSize(6));
    s.set(Licence, f.licenceText());
    s.set(Make, f.vehicle.make);
    s.set(CouponMake, f.vehicle.make);
    t.set(BackMake, f.vehicle.make);
    s.set(Plate, f.vehicle.number);
    s.set(CouponPlate, f.vehicle.number);
    t.set(BackPlate, f.vehicle.number);
    // The boxes that wrap grow with their text.
    for (const Cell c : {FirmLine, CouponFirm, CouponAddress})
        GrowBoxToText(s, c);
    // The firm's boxes are grown before the check for orders, so they fit their text in an empty
    // list too.
    for (const Cell c : {BackFirm, BackAddress})
        GrowBoxToText(t, c);
    // Without orders the list still carries its number, date, firm, driver and vehicle; the cells
    // that depend on an order are left as the blank has them. The check also guards first(), which
    // must not be called on an empty list.
    if (f.orders.isEmpty())
        return;
    // Any further orders in the list leave no trace on this form.
    const Order& o = f.orders.first();
    const QString start = FormatMoment(o.begin, QStringLiteral("hh:nn"));
    const QString end = FormatMoment(o.end, QStringLiteral("hh:nn"));
    // The start time serves as departure, as arrival at the customer and as the coupon's time; the
    // end time is likewise written twice on sheet 1.
    for (const Cell c : {Start, Start2, CouponStart})
        s.set(c, start);
    s.set(End, end);
    s.set(End2, end);
    s.set(CouponClient, o.clientName);
    s.set(Client, o.clientName);
    t.set(BackClient, o.clientName);
    s.set(CouponClientAddress, o.clientAddress);
    s.set(ClientAddress, o.clientAddress);
    t.set(BackClientAddress, o.clientAddress);
    s.set(CouponContact, o.contactName);
    t.set(BackContact, o.contactName);
    // The full name is printed in the contact boxes and the short one at the three signatures.
    const QString shortContact = GetShortName(o.contactName);
    s.set(CouponContactSign, shortContact);
    t.set(BackContactSign, shortContact);
    t.set(BackContactSign2, shortContact);
    // Always one, matching the single order shown.
    t.set(Trips, 1.0);
    t.set(Load, o.load);
    t.set(Unload, o.unload);
    // These boxes get their text from the order, so they can be grown only now, after the set()
    // calls above.
    for (const Cell c : {CouponClient, Client, CouponClientAddress, ClientAddress})
        GrowBoxToText(s, c);
    for (const Cell c : {BackClient, BackClientAddress, Load, Unload})
        GrowBoxToText(t, c);
    // An empty name is not written, so the box keeps what the blank holds.
    const QString dispatcher = f.dispatcher(o);
    if (!dispatcher.isEmpty())
        s.set(Dispatcher, dispatcher);
}
}  // namespace s6c

}  // namespace

QList<Edition> Form6SEditions()
{
    // Static, so that the lambda can use it without a capture and after this function has
    // returned.
    static const BlankLayout l = s6c::layout();
    Edition e{QDate(), QStringLiteral("ПутевойЛист_6С.xlsx"), [] { return DrawBlank(l); }, FieldCells(l), s6c::fill};
    // The filter is set on the edition and not applied in fill(), which relies on f.orders having
    // been chosen already and does not check the contact again.
    e.takes = s6c::hasContact;
    return {e};
}

}  // namespace kv::waylist
