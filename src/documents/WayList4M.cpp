// Way list form "4-М": one sheet, the trailer of the first order and a
// trip row for each of the first five orders. Every order of the list is
// linked, also those without a row.
#include "documents/WayListFrame.h"

#include "documents/SheetFit.h"

namespace kv::waylist {

namespace {

using office::Cell;
using office::Sheet;

namespace s4m {
constexpr Cell Title{2, 2};
constexpr Cell Period{4, 2};
constexpr Cell Firm{5, 8};
constexpr Cell VehicleLine{11, 7};
constexpr Cell Driver{13, 7};
constexpr Cell TrailerLine{17, 7};
// The trip rows: the row before the first, and the last.
constexpr int RowBeforeTrips = 32;
// Rows 33 to 37 make five trips. layout() draws boxes for exactly this range, so the two limits
// also decide how many orders fill() can print.
constexpr int LastTripRow = 37;
// Each trip box ends one column before the next begins: the time takes columns 15 to 20, loading
// 21 to 30, unloading 31 to 39 and cargo 40 to 50.
constexpr int ColStart = 15;
constexpr int ColLoad = 21;
constexpr int ColUnload = 31;
constexpr int ColCargo = 40;
constexpr int Columns = 50;

BlankLayout layout()
{
    BlankLayout l;
    l.sheets = {QStringLiteral("Путевой лист")};
    l.columns = Columns;
    l.columnWidth = 2.4;
    l.texts = {
        {1, {1, 2}, QStringLiteral("ПУТЕВОЙ ЛИСТ"), 30, 10, true},
        {1, {1, 35}, QStringLiteral("Форма № 4-М"), Columns},
        {1, {31, 2}, QStringLiteral("Задание водителю"), ColStart - 1, 7, true},
        {1, {31, ColStart}, QStringLiteral("Дата, время"), ColLoad - 1},
        {1, {31, ColLoad}, QStringLiteral("Погрузка"), ColUnload - 1},
        {1, {31, ColUnload}, QStringLiteral("Разгрузка"), ColCargo - 1},
        {1, {31, ColCargo}, QStringLiteral("Груз"), Columns},
    };
    l.fields = {
        {1, Title, 40},
        {1, Period, 40},
        {1, Firm, Columns, QStringLiteral("Организация"), 2, true},
        {1, VehicleLine, 35, QStringLiteral("Автомобиль"), 2},
        {1, Driver, 40, QStringLiteral("Водитель"), 2},
        {1, TrailerLine, 35, QStringLiteral("Прицеп"), 2},
    };
    // Four boxes per row, twenty in total. The time box does not wrap; the other three hold free
    // text and do.
    for (int r = RowBeforeTrips + 1; r <= LastTripRow; ++r)
        l.fields << BlankField{1, {r, ColStart}, ColLoad - 1} << BlankField{1, {r, ColLoad}, ColUnload - 1, {}, 0, true}
                 << BlankField{1, {r, ColUnload}, ColCargo - 1, {}, 0, true} << BlankField{1, {r, ColCargo}, Columns, {}, 0, true};
    return l;
}

void fill(Frame& f)
{
    Sheet& s = f.sheet(1);
    s.set(Title, QStringLiteral("ГРУЗОВОГО АВТОМОБИЛЯ № ") + f.number);
    s.set(Period, f.periodLine());
    s.set(Firm, f.firm.FirmFullName + QStringLiteral(", ") + f.firm.Address);
    s.set(VehicleLine, f.vehicle.make + u' ' + f.vehicle.number);
    s.set(Driver, f.driver.name + QStringLiteral(" / ") + f.driver.snils);
    // The boxes that wrap grow with their text.
    GrowBoxToText(s, Firm);
    // The row is advanced before it is used, so the first order lands in row 33 and the fifth in
    // row 37.
    int row = RowBeforeTrips;
    for (qsizetype i = 0; i < f.orders.size(); ++i) {
        const Order& o = f.orders[i];
        ++row;
        // Only the first order's trailer is looked up, as the form has a single trailer line.
        if (i == 0)
            if (const std::optional<Trailer> tr = f.trailer(o))
                s.set(TrailerLine, tr->make + u' ' + tr->number);
        // The sixth order would reach row 38, below the drawn table, so it and those after it
        // print nothing.
        if (row > LastTripRow)
            continue;
        // In these patterns "mm" is the month and "nn" the minutes: 5 March 2024, half past eight,
        // gives "05.03.2024  08:30".
        s.set(row, ColStart, FormatMoment(o.begin, QStringLiteral("dd.mm.yyyy  hh:nn")));
        s.set(row, ColLoad, o.load);
        s.set(row, ColUnload, o.unload);
        s.set(row, ColCargo, o.cargo);
        for (const int col : {ColLoad, ColUnload, ColCargo})
            GrowBoxToText(s, {row, col});
    }
}
}  // namespace s4m

}  // namespace

QList<Edition> Form4MEditions()
{
    // Static, since the captureless drawing function refers to it after this call has returned.
    static const BlankLayout l = s4m::layout();
    return {{QDate(), QStringLiteral("ПутевойЛист_4М.xlsx"), [] { return DrawBlank(l); }, FieldCells(l), s4m::fill}};
}

}  // namespace kv::waylist
