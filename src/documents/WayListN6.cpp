// Way list form "№ 6": one sheet, the first order of the list. Every order
// of the list is linked, also those the sheet does not show.
#include "documents/WayListFrame.h"

#include "documents/SheetFit.h"

#include "shell/NamesAddresses.h"

namespace kv::waylist {

namespace {

using office::Cell;
using office::Sheet;

namespace n6 {
// As {row, column} from 1, on a grid of 115 narrow columns. layout() and fill() share these
// constants, while the headings and small captions in layout() have literal positions that must
// follow by hand when a box moves.
constexpr Cell Number{4, 100};
constexpr Cell Day{5, 38};
constexpr Cell Month{5, 46};
constexpr Cell Year{5, 63};
constexpr Cell Firm{6, 15};
constexpr Cell Plate{7, 80};
constexpr Cell Okpo{8, 34};
constexpr Cell Address{9, 1};
constexpr Cell Phone{11, 1};
constexpr Cell Driver{14, 60};
constexpr Cell Licence{14, 97};
constexpr Cell DriverSign{21, 16};
constexpr Cell Client{25, 60};
constexpr Cell Load{25, 101};
constexpr Cell StartHour{26, 52};
constexpr Cell StartMinute{26, 72};
constexpr Cell EndHour{26, 91};
constexpr Cell EndMinute{26, 107};
constexpr Cell Issuer{35, 92};
constexpr Cell DriverSign2{36, 32};

BlankLayout layout()
{
    BlankLayout l;
    l.sheets = {QStringLiteral("Путевой лист")};
    l.columns = 115;
    l.columnWidth = 1.0;
    l.landscape = true;
    l.texts = {
        {1, {1, 80}, QStringLiteral("Типовая межотраслевая форма № 6"), 115},
        {1, {4, 50}, QStringLiteral("ПУТЕВОЙ ЛИСТ №"), 99, 10, true},
        {1, {5, 30}, QStringLiteral("Дата"), 37},
        {1, {10, 1}, QStringLiteral("адрес"), 40, 6},
        {1, {12, 1}, QStringLiteral("телефон"), 40, 6},
        {1, {24, 60}, QStringLiteral("Заказчик"), 100},
        {1, {24, 101}, QStringLiteral("Адрес подачи"), 115},
    };
    // A label fills the columns from its labelCol up to the box, so it must begin after the box
    // before it. In row 26 the StartHour box ends at 60, the StartMinute label takes 61 to 71 and
    // its box 72 to 80, and the EndHour label starts at 81. Address and Load have no label, as
    // printed texts name them.
    l.fields = {
        {1, Number, 115},
        {1, Day, 44}, {1, Month, 61}, {1, Year, 68},
        {1, Firm, 100, QStringLiteral("Организация"), 1, true},
        {1, Plate, 100, QStringLiteral("Гос. номерной знак"), 60},
        {1, Okpo, 50, QStringLiteral("по ОКПО"), 20},
        {1, Address, 100, {}, 0, true},
        {1, Phone, 50},
        {1, Driver, 90, QStringLiteral("Водитель"), 45},
        {1, Licence, 115, QStringLiteral("Удост. №"), 91},
        {1, DriverSign, 50, QStringLiteral("Водитель"), 1},
        {1, Client, 100, QStringLiteral("В распоряжение"), 30, true},
        {1, Load, 115, {}, 0, true},
        {1, StartHour, 60, QStringLiteral("Выезд, ч"), 40},
        {1, StartMinute, 80, QStringLiteral("мин"), 61},
        {1, EndHour, 100, QStringLiteral("Возврат, ч"), 81},
        {1, EndMinute, 115, QStringLiteral("мин"), 101},
        {1, Issuer, 115, QStringLiteral("Выдал"), 80},
        {1, DriverSign2, 60, QStringLiteral("Принял водитель"), 10},
    };
    return l;
}

void fill(Frame& f)
{
    Sheet& s = f.sheet(1);
    s.set(Number, f.number);
    const QDate date = f.in.docDate.date();
    s.set(Day, date.toString(QStringLiteral("dd")));
    s.set(Month, MonthGenitive(date.month()));
    s.set(Year, date.toString(QStringLiteral("yyyy")));
    s.set(Firm, f.firm.FirmFullName);
    s.set(Okpo, f.firm.OKPO);
    s.set(Address, f.firm.Address);
    s.set(Phone, f.firm.Phone);
    // Written before the orders are looked at, so a list without orders still names an issuer; an
    // order's dispatcher may replace it at the end.
    s.set(Issuer, f.issuer());
    // The short name goes into the Driver box as well as the two signature boxes.
    const QString shortDriver = GetShortName(f.driver.name);
    for (const Cell c : {DriverSign, DriverSign2, Driver})
        s.set(c, shortDriver);
    s.set(Licence, f.driver.licence);
    s.set(Plate, f.vehicle.number);
    // The boxes that wrap grow with their text.
    GrowBoxToText(s, Firm);
    GrowBoxToText(s, Address);
    // Without orders the firm, driver, vehicle and issuer stay on the sheet and the order's boxes
    // remain empty.
    if (f.orders.isEmpty())
        return;
    const Order& o = f.orders.first();
    s.set(Client, o.clientName);
    s.set(Load, o.load);
    // Client and Load stand side by side in row 25, so both texts are in place before either box
    // is fitted.
    GrowBoxToText(s, Client);
    GrowBoxToText(s, Load);
    // Hours and minutes have separate boxes: a start at 08:05 gives "08" and "05". An invalid
    // moment leaves its two boxes empty.
    s.set(StartHour, FormatMoment(o.begin, QStringLiteral("hh")));
    s.set(StartMinute, FormatMoment(o.begin, QStringLiteral("nn")));
    s.set(EndHour, FormatMoment(o.end, QStringLiteral("hh")));
    s.set(EndMinute, FormatMoment(o.end, QStringLiteral("nn")));
    // The order's dispatcher issues the list in place of the user.
    const QString dispatcher = f.dispatcher(o);
    // The name is empty both when the order has no dispatcher and when the dispatcher's record is
    // gone; the user's name then stays.
    if (!dispatcher.isEmpty())
        s.set(Issuer, dispatcher);
}
}  // namespace n6

}  // namespace

QList<Edition> FormN6Editions()
{
    // Built once, on the first call, and kept for the life of the program, since the lambda below
    // refers to it whenever the blank is drawn. The null date makes this edition valid for every
    // document date.
    static const BlankLayout l = n6::layout();
    return {{QDate(), QStringLiteral("ПутевойЛист_N6.xlsx"), [] { return DrawBlank(l); }, FieldCells(l), n6::fill}};
}

}  // namespace kv::waylist
