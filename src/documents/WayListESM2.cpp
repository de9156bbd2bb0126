// Way list form "ЭСМ-2" (a construction machine): one sheet, the first
// order of the list.
#include "documents/WayListFrame.h"

#include "documents/SheetFit.h"
#include "shell/NamesAddresses.h"

namespace kv::waylist {

namespace {

using office::Cell;
using office::Sheet;

namespace esm2 {
// The cells are {row, column} counted from 1, so Period{5, 19} is S5. Both layout() and fill()
// read these constants, so moving one moves the drawn box and the value together. The printed
// texts in layout() carry their own literal positions and have to be moved by hand.
constexpr Cell Number{2, 20};
constexpr Cell Period{5, 19};
constexpr int PeriodLastCol = 30;  // S5:AD5
constexpr Cell Day{5, 9};
constexpr Cell Month{5, 12};
constexpr Cell Year{5, 17};
constexpr Cell Firm{6, 5};
constexpr Cell Okpo{7, 35};
constexpr Cell Client{9, 5};
constexpr Cell Machine{11, 5};
constexpr Cell Plate{11, 24};
constexpr Cell Driver{15, 5};
constexpr Cell Start{19, 3};
constexpr Cell End{19, 7};
constexpr Cell Make{19, 11};
constexpr Cell DriverSign{87, 11};
constexpr Cell Day2{93, 4};
constexpr Cell Month2{93, 7};
constexpr Cell Year2{93, 14};

BlankLayout layout()
{
    BlankLayout l;
    l.sheets = {QStringLiteral("Путевой лист")};
    l.columns = 40;
    l.columnWidth = 2.6;
    l.texts = {
        {1, {1, 28}, QStringLiteral("Унифицированная форма № ЭСМ-2"), 40},
        {1, {2, 2}, QStringLiteral("ПУТЕВОЙ ЛИСТ СТРОИТЕЛЬНОЙ МАШИНЫ №"), 19, 10, true},
        {1, {5, 2}, QStringLiteral("Дата"), 8},
        {1, {18, 3}, QStringLiteral("Начало"), 6},
        {1, {18, 7}, QStringLiteral("Окончание"), 10},
        {1, {18, 11}, QStringLiteral("Марка машины"), 25},
        {1, {93, 1}, QStringLiteral("Дата"), 3},
    };
    // Boxes that share a row must not overlap: in row 5 Day takes columns 9 to 10, Month 12 to 16,
    // Year 17 to 18 and Period 19 to 30. Plate has no label because the Machine box ends at column
    // 23, right before it.
    l.fields = {
        {1, Number, 30},
        {1, Day, 10}, {1, Month, 16}, {1, Year, 18},
        {1, Period, PeriodLastCol},
        {1, Firm, 40, QStringLiteral("Организация"), 1, true},
        {1, Okpo, 40, QStringLiteral("по ОКПО"), 30},
        {1, Client, 40, QStringLiteral("Заказчик"), 1, true},
        {1, Machine, 23, QStringLiteral("Машина"), 1},
        {1, Plate, 32},
        {1, Driver, 40, QStringLiteral("Машинист"), 1},
        {1, Start, 6}, {1, End, 10}, {1, Make, 25},
        {1, DriverSign, 25, QStringLiteral("Машинист"), 1},
        {1, Day2, 6}, {1, Month2, 13}, {1, Year2, 16},
    };
    return l;
}

void fill(Frame& f)
{
    Sheet& s = f.sheet(1);
    s.set(Number, f.number);
    s.range({Period, {Period.row, PeriodLastCol}}).merge();
    s.cell(Period).setAlignment(std::nullopt, office::VAlign::Center);
    s.set(Period, f.periodLine());
    const QDate date = f.in.docDate.date();
    for (const Cell c : {Day, Day2})
        s.set(c, date.toString(QStringLiteral("dd")));
    // An invalid document date has month 0, for which MonthGenitive gives an empty text, so the
    // month boxes stay blank.
    for (const Cell c : {Month, Month2})
        s.set(c, MonthGenitive(date.month()));
    for (const Cell c : {Year, Year2})
        s.set(c, date.toString(QStringLiteral("yyyy")));
    s.set(Firm, f.firmLine());
    s.set(Okpo, f.firm.OKPO);
    s.set(Machine, f.vehicle.typeName + QStringLiteral(", ") + f.vehicle.make);
    s.set(Plate, f.vehicle.number);
    s.set(Make, f.vehicle.make);
    s.set(Driver, f.driver.name + QStringLiteral(" / ") + f.driver.snils);
    s.set(DriverSign, GetShortName(f.driver.name));
    // Measured after the text is set, and before the return below, so that a list without orders
    // gets a fitted firm box too.
    GrowBoxToText(s, Firm);
    if (f.orders.isEmpty())
        return;
    const Order& o = f.orders.first();
    s.set(Client, o.clientFullName + QStringLiteral(", ") + o.clientAddress + QStringLiteral(", ") + o.clientPhone);
    // In FormatMoment "mm" is the month, while Qt's own toString would read it as minutes. 5 March
    // 2024 gives "05.03.2024".
    s.set(Start, FormatMoment(o.begin, QStringLiteral("dd.mm.yyyy")));
    s.set(End, FormatMoment(o.end, QStringLiteral("dd.mm.yyyy")));
    GrowBoxToText(s, Client);
}
}  // namespace esm2

}  // namespace

QList<Edition> FormESM2Editions()
{
    // Static, because the drawing lambda uses the layout without capturing it and is called after
    // this function has returned.
    static const BlankLayout l = esm2::layout();
    return {{QDate(), QStringLiteral("ПутевойЛист_ЭСМ-2.xlsx"), [] { return DrawBlank(l); }, FieldCells(l), esm2::fill}};
}

}  // namespace kv::waylist
