// Way list form "4-П": the edition valid from 01.03.2023 and the earlier
// one. No trip rows: the order cells describe the first order, and the
// edition of 2023 adds its working time.
#include "documents/WayListFrame.h"

#include "documents/SheetFit.h"
#include "shell/NamesAddresses.h"

namespace kv::waylist {

// Forwarding adds one hour. 485 minutes with forwarding make 545, which is 9 hours and 5 minutes,
// written "9:05"; the zero is added for minutes below ten. Hours do not roll over into days, so
// 1500 minutes give "25:00". The minutes are expected to be zero or more.
QString WorkingTimeText(int minutes, bool forwarding)
{
    const int t = minutes + (forwarding ? 60 : 0);
    const int h = t / 60;
    const int m = t - 60 * h;
    return QString::number(h) + (m >= 10 ? QStringLiteral(":") : QStringLiteral(":0")) + QString::number(m);
}

namespace {

using office::Cell;
using office::Sheet;

// Bold is switched off explicitly, so the cell's text is plain whatever weight FontSize() returns.
office::Font plain8()
{
    office::Font f = FontSize(8);
    f.bold = false;
    return f;
}

// ---- Edition of 2023 --------------------------------------------------------
namespace s4p2023 {
// Sheet 1.
constexpr Cell Dash{3, 29};
// The title ends at column 28, the dash has columns 29 to 33 and the number starts at 34, so the
// three read as one line across separate boxes.
constexpr Cell Number{3, 34};
constexpr Cell Period{4, 2};
constexpr Cell Firm{5, 8};
constexpr Cell Make{11, 9};
constexpr Cell Plate{12, 12};
constexpr Cell Driver{13, 5};
// Departure and return are split into day, month, hour and minute, each in a box one column wide.
// The two groups use the same columns, 35 to 41, in rows 13 and 16.
constexpr Cell OutDay{13, 35};
constexpr Cell OutMonth{13, 37};
constexpr Cell OutHour{13, 39};
constexpr Cell OutMinute{13, 41};
constexpr Cell Licence{16, 9};
constexpr Cell Category{16, 18};
constexpr Cell BackDay{16, 35};
constexpr Cell BackMonth{16, 37};
constexpr Cell BackHour{16, 39};
constexpr Cell BackMinute{16, 41};
constexpr Cell TrailerMake{24, 5};
constexpr Cell TrailerPlate{24, 18};
constexpr Cell Client{36, 2};
constexpr Cell Start{36, 18};
constexpr Cell End{36, 21};
constexpr Cell WorkTime{36, 24};
constexpr Cell Trips{36, 27};
constexpr Cell DriverSign{37, 43};
constexpr Cell Issuer{40, 12};
constexpr Cell DriverSign2{41, 38};
// Sheet 2.
constexpr Cell ClientName{3, 9};
constexpr Cell StartTime{5, 24};
constexpr Cell EndTime{7, 24};
constexpr Cell Route{10, 10};
constexpr Cell FirmName{42, 7};
constexpr Cell FirmName2{42, 36};
// The carrier's coupon shows the vehicle and the trailer twice side by side. Names ending in 2 are
// the left copy and those ending in 3 the right one, and fill() has to write both.
constexpr Cell Make2{44, 9};
constexpr Cell Plate2{44, 25};
constexpr Cell Make3{44, 36};
constexpr Cell Plate3{44, 56};
constexpr Cell TrailerMake2{45, 5};
constexpr Cell TrailerPlate2{45, 25};
constexpr Cell TrailerMake3{45, 34};
constexpr Cell TrailerPlate3{45, 56};

// Sheet 1 is the face and sheet 2 the back; the first number of each entry says which one it
// belongs to. Cells on different sheets may share a row and column without clashing.
BlankLayout layout()
{
    BlankLayout l;
    l.sheets = {QStringLiteral("Лицевая"), QStringLiteral("Оборотная")};
    l.columns = 65;
    l.columnWidth = 2.2;
    l.texts = {
        {1, {1, 40}, QStringLiteral("Типовая межотраслевая форма № 4-П"), 65},
        {1, {3, 2}, QStringLiteral("ПУТЕВОЙ ЛИСТ ГРУЗОВОГО АВТОМОБИЛЯ №"), 28, 10, true},
        {1, {13, 43}, QStringLiteral("выезд: число, месяц, часы, минуты"), 65},
        {1, {16, 43}, QStringLiteral("возврат: число, месяц, часы, минуты"), 65},
        {1, {35, 2}, QStringLiteral("Заказчик"), 17},
        {1, {35, 18}, QStringLiteral("Прибытие"), 20},
        {1, {35, 21}, QStringLiteral("Убытие"), 23},
        {1, {35, 24}, QStringLiteral("Время"), 26},
        {1, {35, 27}, QStringLiteral("Ездок"), 30},
        {2, {1, 2}, QStringLiteral("ТАЛОН ЗАКАЗЧИКА"), 40, 8, true},
        {2, {40, 2}, QStringLiteral("ТАЛОН ПЕРЕВОЗЧИКА"), 40, 8, true},
    };
    // Neighbouring boxes in a row must not overlap. Row 36, for example, runs from the customer in
    // columns 2 to 17 through arrival, departure and time to the trips in 27 to 30. The wrapping
    // fields here are the ones fill() later grows.
    l.fields = {
        {1, Dash, 33},
        {1, Number, 40},
        {1, Period, 40},
        {1, Firm, 65, QStringLiteral("Организация"), 2, true},
        {1, Make, 30, QStringLiteral("Марка автомобиля"), 2},
        {1, Plate, 30, QStringLiteral("Регистрационный знак"), 2},
        {1, Driver, 33, QStringLiteral("Водитель"), 2},
        {1, OutDay, 35}, {1, OutMonth, 37}, {1, OutHour, 39}, {1, OutMinute, 41},
        {1, Licence, 17, QStringLiteral("Удостоверение"), 2},
        {1, Category, 33},
        {1, BackDay, 35}, {1, BackMonth, 37}, {1, BackHour, 39}, {1, BackMinute, 41},
        {1, TrailerMake, 17, QStringLiteral("Прицеп"), 2},
        {1, TrailerPlate, 30},
        {1, Client, 17, {}, 0, true},
        {1, Start, 20}, {1, End, 23}, {1, WorkTime, 26}, {1, Trips, 30},
        {1, DriverSign, 60, QStringLiteral("Водитель"), 32},
        {1, Issuer, 35, QStringLiteral("Выдал"), 2},
        {1, DriverSign2, 60, QStringLiteral("Водитель"), 30},
        {2, ClientName, 60, QStringLiteral("Заказчик"), 2, true},
        {2, StartTime, 40, QStringLiteral("Время прибытия"), 2},
        {2, EndTime, 40, QStringLiteral("Время убытия"), 2},
        {2, Route, 60, QStringLiteral("Маршрут"), 2, true},
        {2, FirmName, 35, QStringLiteral("Перевозчик"), 2},
        {2, FirmName2, 65},
        {2, Make2, 24, QStringLiteral("Автомобиль"), 2},
        {2, Plate2, 35},
        {2, Make3, 55},
        {2, Plate3, 65},
        {2, TrailerMake2, 24, QStringLiteral("Прицеп"), 2},
        {2, TrailerPlate2, 33},
        {2, TrailerMake3, 55},
        {2, TrailerPlate3, 65},
    };
    return l;
}

// Firm, driver and vehicle are written first, then the cells that need an order, and last the
// issuer, the carrier names and the fonts. Both sheets are filled in one pass because the coupons
// on the back repeat values from the face.
void fill(Frame& f)
{
    Sheet& s = f.sheet(1);
    Sheet& t = f.sheet(2);
    s.set(Dash, QString(QChar(0x2014)));
    s.set(Number, f.number);
    s.set(Period, f.periodLine());
    s.set(Firm, f.firmLine() + QStringLiteral(", ОГРН ") + f.firm.OGRN);
    s.set(Driver, f.driver.name + QStringLiteral(" / ") + f.driver.snils);
    // The licence box stops at column 17, right before the category, so its text gets a smaller
    // font.
    s.cell(Licence).setFont(FontSize(7));
    s.set(Licence, f.licenceText());
    s.set(Category, f.driver.category);
    const QString shortDriver = GetShortName(f.driver.name);
    s.set(DriverSign, shortDriver);
    s.set(DriverSign2, shortDriver);
    s.set(Make, f.vehicle.make);
    s.set(Plate, f.vehicle.number);
    t.set(Make2, f.vehicle.make);
    t.set(Make3, f.vehicle.make);
    t.set(Plate2, f.vehicle.number);
    t.set(Plate3, f.vehicle.number);

    // This is a block and not an early return, because the issuer, carrier names, fonts and box
    // growth below are also needed for a list without orders.
    if (!f.orders.isEmpty()) {
        const Order& o = f.orders.first();
        // One trailer goes to three places: the face and both copies on the carrier's coupon.
        // Without one, those cells are left alone.
        if (const std::optional<Trailer> tr = f.trailer(o)) {
            s.set(TrailerMake, tr->make);
            s.set(TrailerPlate, tr->number);
            t.set(TrailerMake2, tr->make);
            t.set(TrailerMake3, tr->make);
            t.set(TrailerPlate2, tr->number);
            t.set(TrailerPlate3, tr->number);
        }
        s.set(Client, o.clientFullName + QStringLiteral(", ") + o.clientAddress);
        t.set(ClientName, o.clientFullName);
        t.set(Route, RouteText(o));
        s.set(Start, FormatMoment(o.begin, QStringLiteral("hh:nn")));
        s.set(End, FormatMoment(o.end, QStringLiteral("hh:nn")));
        // The time comes from the order's stored minutes, not from the difference between the
        // start and end shown beside it, so the two may differ.
        s.set(WorkTime, WorkingTimeText(o.totalMinutes, o.forwarding));
        // The row describes a single order, so the trip count is fixed at one.
        s.set(Trips, QStringLiteral("1"));
        // Departure is the start of the order and return is its end. "mm" gives the month and "nn"
        // the minutes; swapping them would put the month into the minute box without any error.
        s.set(OutDay, FormatMoment(o.begin, QStringLiteral("dd")));
        s.set(OutMonth, FormatMoment(o.begin, QStringLiteral("mm")));
        s.set(OutHour, FormatMoment(o.begin, QStringLiteral("hh")));
        s.set(OutMinute, FormatMoment(o.begin, QStringLiteral("nn")));
        s.set(BackDay, FormatMoment(o.end, QStringLiteral("dd")));
        s.set(BackMonth, FormatMoment(o.end, QStringLiteral("mm")));
        s.set(BackHour, FormatMoment(o.end, QStringLiteral("hh")));
        s.set(BackMinute, FormatMoment(o.end, QStringLiteral("nn")));
        t.set(StartTime, FormatMoment(o.begin, QStringLiteral("hh:nn")));
        // The end also carries its date, since an order may finish on a later day than it began: 6
        // March at 17:45 gives "06.03, 17:45".
        t.set(EndTime, FormatMoment(o.end, QStringLiteral("dd.mm, hh:nn")));
    }
    // This edition reads no dispatcher: the issuer is the user.
    s.set(Issuer, f.issuer());
    t.set(FirmName, f.firm.FirmFullName);
    t.set(FirmName2, f.firm.FirmFullName);
    // The fonts are set inside fill, before Build grows the filled boxes, so the growth works with
    // the final text size.
    for (const Cell c : {FirmName, FirmName2, Make2, Make3, Plate2, Plate3, TrailerMake2, TrailerMake3, TrailerPlate2, TrailerPlate3})
        t.cell(c).setFont(plain8());
    for (const Cell c : {TrailerMake, TrailerPlate})
        s.cell(c).setFont(plain8());
    // The boxes that wrap grow with their text.
    for (const Cell c : {Firm, Client})
        GrowBoxToText(s, c);
    for (const Cell c : {ClientName, Route})
        GrowBoxToText(t, c);
}
}  // namespace s4p2023

// ---- The earlier edition ----------------------------------------------------
namespace s4pOld {
// Sheet 1.
constexpr Cell FormNote1{1, 139};
constexpr Cell FormNote2{2, 139};
constexpr Cell FormNote3{3, 139};
constexpr Cell Number{3, 105};
constexpr Cell Period{5, 1};
constexpr int PeriodLastCol = 65;  // the period's box ends before the date
// The date boxes start right after the period's last column. Widening the period would run its
// merged box into the day.
constexpr Cell Day{5, 66};
constexpr Cell Month{5, 75};
constexpr Cell Year{5, 97};
constexpr Cell Firm{6, 17};
constexpr Cell Okpo{6, 171};
constexpr Cell Make{12, 16};
constexpr Cell Plate{13, 26};
constexpr Cell Driver{14, 9};
constexpr Cell Licence{16, 15};
constexpr Cell TrailerMake{21, 9};
constexpr Cell TrailerPlate{21, 44};
constexpr Cell Client{32, 1};
constexpr Cell DriverSign{34, 131};
constexpr Cell Issuer{36, 22};
constexpr Cell DriverSign2{39, 120};
// Row 46 repeats the number and date for the two coupons at the foot of the face: names ending in
// 2 belong to the left coupon and those ending in 3 to the right.
constexpr Cell Number2{46, 24};
constexpr Cell Day2{46, 42};
constexpr Cell Month2{46, 47};
constexpr Cell Year2{46, 69};
constexpr Cell Number3{46, 120};
constexpr Cell Day3{46, 138};
constexpr Cell Month3{46, 143};
constexpr Cell Year3{46, 165};
// Sheet 2.
constexpr Cell ClientName{4, 19};
constexpr Cell Route{11, 28};
constexpr Cell FirmName{36, 16};
constexpr Cell FirmName2{36, 112};
constexpr Cell Make2{38, 22};
constexpr Cell Plate2{38, 67};
constexpr Cell Make3{38, 118};
constexpr Cell Plate3{38, 163};
constexpr Cell TrailerMake2{39, 22};
constexpr Cell TrailerPlate2{39, 67};
constexpr Cell TrailerMake3{39, 118};
constexpr Cell TrailerPlate3{39, 163};
// The customer appears twice on the back: the wrapping box at the top, and this single-line one
// below the carrier's trailer.
constexpr Cell ClientName2{40, 22};

// This edition uses a much finer grid than the 2023 one, 175 narrow columns on a landscape page,
// so column numbers cannot be carried over between the two layouts.
BlankLayout layout()
{
    BlankLayout l;
    l.sheets = {QStringLiteral("Лицевая"), QStringLiteral("Оборотная")};
    l.columns = 175;
    l.columnWidth = 0.75;
    l.landscape = true;
    l.texts = {
        {1, FormNote1, QStringLiteral("Типовая межотраслевая форма № 4-П"), 175},
        {1, FormNote2, QStringLiteral("Утверждена постановлением Госкомстата России"), 175},
        {1, FormNote3, QStringLiteral("от 28.11.97 № 78"), 175},
        {1, {3, 40}, QStringLiteral("ПУТЕВОЙ ЛИСТ ГРУЗОВОГО АВТОМОБИЛЯ №"), 104, 10, true},
        {1, {45, 1}, QStringLiteral("ТАЛОН ЗАКАЗЧИКА"), 80, 8, true},
        {1, {45, 97}, QStringLiteral("ТАЛОН ПЕРЕВОЗЧИКА"), 175, 8, true},
        {2, {2, 1}, QStringLiteral("ТАЛОН ЗАКАЗЧИКА"), 80, 8, true},
    };
    // The boxes of row 46 follow one another closely: on the left the number ends at column 40,
    // the day takes 42 to 46, the month 47 to 68 and the year 69 to 76. The right coupon repeats
    // the pattern from column 120.
    l.fields = {
        {1, Number, 125},
        {1, Period, PeriodLastCol},
        {1, Day, 74}, {1, Month, 96}, {1, Year, 104},
        {1, Firm, 160, QStringLiteral("Организация"), 1, true},
        {1, Okpo, 175, QStringLiteral("ОКПО"), 161},
        {1, Make, 60, QStringLiteral("Марка автомобиля"), 1},
        {1, Plate, 60, QStringLiteral("Государственный номерной знак"), 1},
        {1, Driver, 80, QStringLiteral("Водитель"), 1},
        {1, Licence, 60, QStringLiteral("Удостоверение №"), 1},
        {1, TrailerMake, 43, QStringLiteral("Прицеп"), 1},
        {1, TrailerPlate, 70},
        {1, Client, 120, {}, 0, true},
        {1, DriverSign, 160, QStringLiteral("Водитель"), 110},
        {1, Issuer, 80, QStringLiteral("Выдал"), 1},
        {1, DriverSign2, 160, QStringLiteral("Водитель"), 100},
        {1, Number2, 40, QStringLiteral("№"), 1}, {1, Day2, 46}, {1, Month2, 68}, {1, Year2, 76},
        {1, Number3, 136, QStringLiteral("№"), 97}, {1, Day3, 142}, {1, Month3, 164}, {1, Year3, 175},
        {2, ClientName, 120, QStringLiteral("Заказчик"), 1, true},
        {2, Route, 160, QStringLiteral("Маршрут"), 1, true},
        {2, FirmName, 100, QStringLiteral("Перевозчик"), 1},
        {2, FirmName2, 175, QStringLiteral("Перевозчик"), 101},
        {2, Make2, 66, QStringLiteral("Автомобиль"), 1}, {2, Plate2, 100},
        {2, Make3, 162, QStringLiteral("Автомобиль"), 101}, {2, Plate3, 175},
        {2, TrailerMake2, 66, QStringLiteral("Прицеп"), 1}, {2, TrailerPlate2, 100},
        {2, TrailerMake3, 162, QStringLiteral("Прицеп"), 101}, {2, TrailerPlate3, 175},
        {2, ClientName2, 100, QStringLiteral("Заказчик"), 1},
    };
    return l;
}

// The cells that need no order come first, so the return for an empty list further down still
// leaves a sheet with its number, dates, firm, driver and vehicle on it.
void fill(Frame& f)
{
    Sheet& s = f.sheet(1);
    Sheet& t = f.sheet(2);
    for (const Cell c : {FormNote1, FormNote2, FormNote3})
        s.set(c, QString());
    // The period's box is merged up to the document date, which stays in
    // sight beside it.
    s.range({Period, {Period.row, PeriodLastCol}}).merge();
    // The text is centred in the merged box, so the thirty leading spaces shift the visible period
    // to the right of the middle.
    s.set(Period, QString(30, u' ') + f.periodLine());
    office::Font big = FontSize(12);
    big.bold = true;
    s.cell(Period).setAlignment(office::HAlign::Center).setFont(big);
    // The number, like the day, month and year below, goes to the heading and to both coupons; the
    // three copies must match.
    for (const Cell c : {Number, Number2, Number3})
        s.set(c, f.number);
    const QDate date = f.in.docDate.date();
    for (const Cell c : {Day, Day2, Day3})
        s.set(c, date.toString(QStringLiteral("dd")));
    for (const Cell c : {Month, Month2, Month3})
        s.set(c, MonthGenitive(date.month()));
    // Four digits here, such as "2024", where form 3-С writes two.
    for (const Cell c : {Year, Year2, Year3})
        s.set(c, date.toString(QStringLiteral("yyyy")));
    s.set(Firm, f.firmLine());
    s.set(Okpo, f.firm.OKPO);
    // The firm's box is grown here and not with the others at the end, because an empty list
    // returns before reaching them.
    GrowBoxToText(s, Firm);
    t.set(FirmName, f.firm.FirmFullName);
    t.set(FirmName2, f.firm.FirmFullName);
    // The user is the default issuer; the dispatcher of the first order takes over at the end when
    // there is one.
    s.set(Issuer, f.issuer());
    s.set(Driver, f.driver.name);
    const QString shortDriver = GetShortName(f.driver.name);
    s.set(DriverSign, shortDriver);
    s.set(DriverSign2, shortDriver);
    s.set(Licence, f.driver.licence);
    s.set(Make, f.vehicle.make);
    s.set(Plate, f.vehicle.number);
    t.set(Make2, f.vehicle.make);
    t.set(Make3, f.vehicle.make);
    t.set(Plate2, f.vehicle.number);
    t.set(Plate3, f.vehicle.number);

    if (f.orders.isEmpty())
        return;
    // The earliest order of the list supplies the customer, route and trailer. Later ones are not
    // printed but are still linked by Build.
    const Order& o = f.orders.first();
    if (const std::optional<Trailer> tr = f.trailer(o)) {
        s.set(TrailerMake, tr->make);
        s.set(TrailerPlate, tr->number);
        t.set(TrailerMake2, tr->make);
        t.set(TrailerMake3, tr->make);
        t.set(TrailerPlate2, tr->number);
        t.set(TrailerPlate3, tr->number);
    }
    s.set(Client, o.clientFullName + QStringLiteral(", ") + o.clientAddress);
    t.set(ClientName, o.clientFullName);
    t.set(ClientName2, o.clientFullName);
    t.set(Route, RouteText(o));
    // These three are the order's wrapping boxes. They grow only once their text is in place,
    // since the needed height depends on it.
    GrowBoxToText(s, Client);
    GrowBoxToText(t, ClientName);
    GrowBoxToText(t, Route);
    // Unlike the 2023 edition, this one looks up the dispatcher. An empty name keeps the issuer
    // written above.
    const QString dispatcher = f.dispatcher(o);
    if (!dispatcher.isEmpty())
        s.set(Issuer, dispatcher);
}
}  // namespace s4pOld

}  // namespace

// The document date decides between the two: a list dated 28 February 2023 is drawn on the earlier
// blank and one dated 1 March 2023 on the new one, whatever period it covers. Both entries pair a
// blank with its own layout and fill; mixing them would write text into cells of the other grid.
QList<Edition> Form4PEditions()
{
    // Both layouts are static because the drawing functions capture nothing and refer to them
    // after this call has returned.
    static const BlankLayout l2023 = s4p2023::layout();
    static const BlankLayout lOld = s4pOld::layout();
    return {
        {QDate(), QStringLiteral("ПутевойЛист_4П.xlsx"), [] { return DrawBlank(lOld); }, FieldCells(lOld), s4pOld::fill},
        {QDate(2023, 3, 1), QStringLiteral("ПутевойЛист_4П_2023.xlsx"), [] { return DrawBlank(l2023); }, FieldCells(l2023),
         s4p2023::fill},
    };
}

}  // namespace kv::waylist
