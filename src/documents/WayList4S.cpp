// Way list form "4-С": the edition valid from 01.03.2023 and the earlier
// one. Both list the orders of the period in trip rows on their sheets.
#include "documents/WayListFrame.h"

#include "documents/SheetFit.h"
#include "shell/NamesAddresses.h"

namespace kv::waylist {

namespace {

using office::Cell;
using office::Sheet;

// ---- Edition of 2023 --------------------------------------------------------
namespace s4c2023 {
// Sheet 1.
constexpr Cell Dash{3, 29};
constexpr Cell Number{3, 34};
constexpr Cell Period{4, 2};
constexpr Cell Firm{6, 8};
constexpr Cell Make{12, 9};
constexpr Cell Plate{13, 12};
constexpr Cell Driver{14, 5};
// The out row (14) and the back row (17) use the same four columns: day 35, month 37, hour 39,
// minute 41. layout() ends each of these boxes in the column where it starts, so a box is one
// column wide.
constexpr Cell OutDay{14, 35};
constexpr Cell OutMonth{14, 37};
constexpr Cell OutHour{14, 39};
constexpr Cell OutMinute{14, 41};
constexpr Cell Licence{17, 9};
constexpr Cell Category{17, 18};
constexpr Cell BackDay{17, 35};
constexpr Cell BackMonth{17, 37};
constexpr Cell BackHour{17, 39};
constexpr Cell BackMinute{17, 41};
constexpr Cell TrailerMake{25, 5};
constexpr Cell TrailerPlate{25, 18};
constexpr Cell Client{40, 2};
constexpr Cell Time{40, 13};
constexpr Cell Load{40, 18};
constexpr Cell Unload{40, 28};
constexpr Cell Cargo{40, 38};
constexpr Cell Trips{40, 45};
constexpr Cell Weight{40, 53};
// This pair sits one row under Trips and Weight in the same columns. fill() writes the same values
// to both rows, so a change to one pair belongs in the other as well.
constexpr Cell Trips2{41, 45};
constexpr Cell Weight2{41, 53};
constexpr Cell DriverSign{45, 37};
constexpr Cell DriverSign2{49, 34};
// Sheet 2.
constexpr int FirstTripRow = 8;
// Rows 8 to 15 make eight trip rows. Both the loop in layout() and the row check in fill() use
// these bounds. TripCount lies in row 16, directly below, so a longer table must move it too.
constexpr int LastTripRow = 15;
// These are the first columns of the trip boxes. layout() ends a box one column before the next
// one starts: route 1 to 9, trip number 10 to 11, date 12 to 15, start hour 16 to 17. Moving one
// start therefore also resizes the box to its left.
constexpr int ColRoute = 1;
constexpr int ColTrip = 10;
constexpr int ColDate = 12;
constexpr int ColStartHour = 16;
constexpr int ColStartMinute = 18;
constexpr int ColEndHour = 20;
constexpr int ColEndMinute = 22;
constexpr Cell TripCount{16, 10};
constexpr Cell DriverSign3{18, 31};

// Describes the blank as data and draws nothing itself. Form4SEditions() gives the one result to
// both DrawBlank and FieldCells, so the drawn form and its list of fields cannot drift apart.
BlankLayout layout()
{
    BlankLayout l;
    l.sheets = {QStringLiteral("Лицевая"), QStringLiteral("Оборотная")};
    l.columns = 60;
    l.columnWidth = 2.2;
    // An entry gives sheet, start cell, text and the last column of its box. The headings in row
    // 39 of sheet 1 and row 6 of sheet 2 carry plain column numbers, so they must be edited by
    // hand when the column constants change: "Дата" spans 12 to 15 because ColStartHour is 16.
    l.texts = {
        {1, {1, 40}, QStringLiteral("Типовая межотраслевая форма № 4-С"), 60},
        {1, {3, 2}, QStringLiteral("ПУТЕВОЙ ЛИСТ ГРУЗОВОГО АВТОМОБИЛЯ №"), 28, 10, true},
        {1, {14, 43}, QStringLiteral("выезд: число, месяц, часы, минуты"), 60},
        {1, {17, 43}, QStringLiteral("возврат: число, месяц, часы, минуты"), 60},
        {1, {38, 2}, QStringLiteral("ЗАДАНИЕ ВОДИТЕЛЮ"), 60, 8, true},
        {1, {39, 2}, QStringLiteral("Заказчик"), 12},
        {1, {39, 13}, QStringLiteral("Время"), 17},
        {1, {39, 18}, QStringLiteral("Погрузка"), 27},
        {1, {39, 28}, QStringLiteral("Разгрузка"), 37},
        {1, {39, 38}, QStringLiteral("Груз"), 44},
        {1, {39, 45}, QStringLiteral("Ездок"), 52},
        {1, {39, 53}, QStringLiteral("Масса, т"), 60},
        {2, {6, 1}, QStringLiteral("Маршрут"), 9},
        {2, {6, 10}, QStringLiteral("№"), 11},
        {2, {6, 12}, QStringLiteral("Дата"), 15},
        {2, {6, 16}, QStringLiteral("Выезд"), 19},
        {2, {6, 20}, QStringLiteral("Возврат"), 23},
    };
    // The number after the cell is the last column of the box; a caption, where there is one, is
    // followed by its own start column. The closing true marks the boxes that wrap. Those are the
    // ones fill() passes to GrowBoxToText, so keep the two lists in step.
    l.fields = {
        {1, Dash, 33},
        {1, Number, 40},
        {1, Period, 40},
        {1, Firm, 60, QStringLiteral("Организация"), 2, true},
        {1, Make, 30, QStringLiteral("Марка автомобиля"), 2},
        {1, Plate, 30, QStringLiteral("Регистрационный знак"), 2},
        {1, Driver, 33, QStringLiteral("Водитель"), 2},
        {1, OutDay, 35}, {1, OutMonth, 37}, {1, OutHour, 39}, {1, OutMinute, 41},
        {1, Licence, 17, QStringLiteral("Удостоверение"), 2},
        {1, Category, 33, QStringLiteral("")},
        {1, BackDay, 35}, {1, BackMonth, 37}, {1, BackHour, 39}, {1, BackMinute, 41},
        {1, TrailerMake, 17, QStringLiteral("Прицеп"), 2},
        {1, TrailerPlate, 30},
        {1, Client, 12, {}, 0, true},
        {1, Time, 17}, {1, Load, 27, {}, 0, true}, {1, Unload, 37, {}, 0, true}, {1, Cargo, 44, {}, 0, true},
        {1, Trips, 52}, {1, Weight, 60}, {1, Trips2, 52}, {1, Weight2, 60},
        {1, DriverSign, 50, QStringLiteral("Водитель"), 30},
        {1, DriverSign2, 50, QStringLiteral("Водитель"), 28},
        {2, TripCount, 11, QStringLiteral("Ездок"), 1},
        {2, DriverSign3, 45, QStringLiteral("Водитель"), 25},
    };
    // Adds seven boxes for a trip row. The last one has no right neighbour to end it, so its width
    // is stated directly: columns 22 to 23, the same end as the "Возврат" heading.
    for (int r = FirstTripRow; r <= LastTripRow; ++r)
        l.fields << BlankField{2, {r, ColRoute}, ColTrip - 1, {}, 0, true} << BlankField{2, {r, ColTrip}, ColDate - 1}
                 << BlankField{2, {r, ColDate}, ColStartHour - 1} << BlankField{2, {r, ColStartHour}, ColStartMinute - 1}
                 << BlankField{2, {r, ColStartMinute}, ColEndHour - 1} << BlankField{2, {r, ColEndHour}, ColEndMinute - 1}
                 << BlankField{2, {r, ColEndMinute}, ColEndMinute + 1};
    return l;
}

// Writes the data of one list into the blank. The parts that depend on firm, driver and vehicle
// come first, then the orders, and the boxes are grown last because their height depends on the
// text already in them.
void fill(Frame& f)
{
    Sheet& s = f.sheet(1);
    Sheet& t = f.sheet(2);
    s.set(Dash, QString(QChar(0x2014)));
    s.set(Number, f.number);
    s.set(Period, f.periodLine());
    s.set(Firm, f.firmLine() + QStringLiteral(", ОГРН ") + f.firm.OGRN);
    s.set(Driver, f.driver.name + QStringLiteral(" / ") + f.driver.snils);
    s.cell(Licence).setFont(FontSize(8));
    s.set(Licence, f.licenceText());
    s.set(Category, f.driver.category);
    const QString shortDriver = GetShortName(f.driver.name);
    s.set(DriverSign, shortDriver);
    s.set(DriverSign2, shortDriver);
    t.set(DriverSign3, shortDriver);
    s.set(Make, f.vehicle.make);
    s.set(Plate, f.vehicle.number);

    // Starts one row early because the loop advances the row before using it: the first order
    // lands in row 8.
    int row = FirstTripRow - 1;
    int trips = 0;
    for (qsizetype i = 0; i < f.orders.size(); ++i) {
        const Order& o = f.orders[i];
        ++row;
        // Sheet 1 has room for a single task, so the first order alone supplies the trailer, the
        // customer, the cargo and the out and back times. Later orders add nothing but trip rows
        // on sheet 2.
        if (i == 0) {
            if (const std::optional<Trailer> tr = f.trailer(o)) {
                s.set(TrailerMake, tr->make);
                s.set(TrailerPlate, tr->number);
            }
            s.set(Client, o.clientFullName + QStringLiteral(", ") + o.clientAddress);
            s.set(Load, o.load);
            s.set(Unload, o.unload);
            s.set(Cargo, o.cargo);
            s.set(Weight, o.weight);
            // The task block describes one order, hence one trip, whatever the number of rows on
            // sheet 2. The total of the rows goes to TripCount.
            s.set(Trips, 1.0);
            s.set(Weight2, o.weight);
            s.set(Trips2, 1.0);
            s.set(Time, FormatMoment(o.begin, QStringLiteral("hh:nn")));
            s.set(OutDay, FormatMoment(o.begin, QStringLiteral("dd")));
            // The patterns for FormatMoment are not those of Qt: here "mm" is the month and "nn"
            // the minutes, as in "dd.mm" and "hh:nn" below. In QDateTime::toString "mm" would mean
            // minutes, so the two calls cannot be swapped without changing the patterns.
            s.set(OutMonth, FormatMoment(o.begin, QStringLiteral("mm")));
            s.set(OutHour, FormatMoment(o.begin, QStringLiteral("hh")));
            s.set(OutMinute, FormatMoment(o.begin, QStringLiteral("nn")));
            s.set(BackDay, FormatMoment(o.end, QStringLiteral("dd")));
            s.set(BackMonth, FormatMoment(o.end, QStringLiteral("mm")));
            s.set(BackHour, FormatMoment(o.end, QStringLiteral("hh")));
            s.set(BackMinute, FormatMoment(o.end, QStringLiteral("nn")));
        }
        // Orders that do not fit are left out. The ninth would get row 16 and overwrite the
        // TripCount row; with this check ten orders give eight rows and a count of 8.
        if (row <= LastTripRow) {
            ++trips;
            t.cell({row, ColRoute}).setFont(FontSize(7));
            t.set(row, ColRoute, RouteText(o));
            t.set(row, ColTrip, double(trips));
            // The trip's date is the day it starts.
            t.set(row, ColDate, FormatMoment(o.begin, QStringLiteral("dd.mm")));
            t.set(row, ColStartHour, FormatMoment(o.begin, QStringLiteral("hh")));
            t.set(row, ColStartMinute, FormatMoment(o.begin, QStringLiteral("nn")));
            // The end has no date column of its own. A trip from 22:30 to 02:15 reads 22, 30, 02,
            // 15 beside the date on which it started.
            t.set(row, ColEndHour, FormatMoment(o.end, QStringLiteral("hh")));
            t.set(row, ColEndMinute, FormatMoment(o.end, QStringLiteral("nn")));
        }
    }
    // A copy of the size 8 font with its colour set to 0, which is black, since all three colour
    // parts are zero.
    office::Font count = FontSize(8);
    count.color = office::Color::fromBgr(0);
    t.cell(TripCount).setFont(count);
    t.set(TripCount, double(trips));
    // The boxes that wrap grow with their text.
    for (const Cell c : {Firm, Client, Load, Unload, Cargo})
        GrowBoxToText(s, c);
    // Stops after the rows that were filled: three trips grow rows 8, 9 and 10, and a list without
    // orders grows none.
    for (int r = FirstTripRow; r < FirstTripRow + trips; ++r)
        GrowBoxToText(t, {r, ColRoute});
}
}  // namespace s4c2023

// ---- The earlier edition ----------------------------------------------------
namespace s4cOld {
// Sheet 1.
constexpr Cell Stamp{2, 3};
constexpr Cell FormNote1{1, 135};
constexpr Cell FormNote2{2, 135};
constexpr Cell FormNote3{3, 135};
constexpr Cell Number{3, 101};
constexpr Cell Period{5, 1};
constexpr int PeriodLastCol = 58;  // the period's box ends before the date
constexpr Cell Day{5, 59};
constexpr Cell Month{5, 68};
constexpr Cell Year{5, 90};
constexpr Cell Firm{6, 17};
constexpr Cell Okpo{6, 168};
constexpr Cell Make{13, 17};
constexpr Cell Plate{14, 28};
constexpr Cell Driver{15, 9};
constexpr Cell Licence{17, 16};
constexpr Cell TrailerMake{21, 9};
constexpr Cell TrailerPlate{21, 44};
constexpr Cell Issuer{45, 22};
constexpr Cell DriverSign{45, 93};
constexpr Cell DriverSign2{51, 84};
// Five orders fit, in rows 36 to 40. With TripRowShift the same orders take rows 7 to 11 of sheet
// 2, right under its headings in row 6.
constexpr int FirstTripRow = 36;
constexpr int LastTripRow = 40;
constexpr int ColClient = 1;
constexpr int ColArrival = 24;
constexpr int ColLoad = 46;
constexpr int ColUnload = 83;
constexpr int ColCargo = 120;
// Sheet 2: the trip rows lie 29 rows above those of sheet 1.
constexpr int TripRowShift = 29;
// Column starts on sheet 2. The box of ColEndMinute ends at 87 and ColClientName begins at 158;
// layout() places no trip field between them.
constexpr int ColRoute = 1;
constexpr int ColDay = 38;
constexpr int ColStartHour = 48;
constexpr int ColStartMinute = 58;
constexpr int ColEndHour = 67;
constexpr int ColEndMinute = 78;
constexpr int ColClientName = 158;
constexpr Cell DriverSign3{18, 105};

// The grid is much finer than in the 2023 edition, yet about as wide: 175 columns of 0.75 make
// 131.25, against 60 of 2.2, which make 132. Cell constants of one edition therefore mean nothing
// in the other.
BlankLayout layout()
{
    BlankLayout l;
    l.sheets = {QStringLiteral("Лицевая"), QStringLiteral("Оборотная")};
    l.columns = 175;
    l.columnWidth = 0.75;
    l.landscape = true;
    l.texts = {
        {1, Stamp, QStringLiteral("Место для штампа организации"), 40},
        {1, FormNote1, QStringLiteral("Типовая межотраслевая форма № 4-С"), 175},
        {1, FormNote2, QStringLiteral("Утверждена постановлением Госкомстата России"), 175},
        {1, FormNote3, QStringLiteral("от 28.11.97 № 78"), 175},
        {1, {3, 40}, QStringLiteral("ПУТЕВОЙ ЛИСТ ГРУЗОВОГО АВТОМОБИЛЯ №"), 100, 10, true},
        {1, {34, ColClient}, QStringLiteral("Заказчик"), ColArrival - 1},
        {1, {34, ColArrival}, QStringLiteral("Время прибытия"), ColLoad - 1},
        {1, {34, ColLoad}, QStringLiteral("Адрес пункта погрузки"), ColUnload - 1},
        {1, {34, ColUnload}, QStringLiteral("Адрес пункта разгрузки"), ColCargo - 1},
        {1, {34, ColCargo}, QStringLiteral("Наименование груза"), 160},
        {2, {6, ColRoute}, QStringLiteral("Маршрут"), ColDay - 1},
        {2, {6, ColDay}, QStringLiteral("Число"), ColStartHour - 1},
        {2, {6, ColStartHour}, QStringLiteral("Выезд, ч"), ColStartMinute - 1},
        {2, {6, ColStartMinute}, QStringLiteral("мин"), ColEndHour - 1},
        {2, {6, ColEndHour}, QStringLiteral("Возврат, ч"), ColEndMinute - 1},
        {2, {6, ColEndMinute}, QStringLiteral("мин"), 87},
        {2, {6, ColClientName}, QStringLiteral("Заказчик"), 175},
    };
    l.fields = {
        {1, Number, 120},
        {1, Period, PeriodLastCol},
        {1, Day, 66}, {1, Month, 88}, {1, Year, 97},
        {1, Firm, 160, QStringLiteral("Организация"), 1, true},
        {1, Okpo, 175, QStringLiteral("ОКПО"), 161},
        {1, Make, 60, QStringLiteral("Марка автомобиля"), 1},
        {1, Plate, 60, QStringLiteral("Государственный номерной знак"), 1},
        {1, Driver, 80, QStringLiteral("Водитель"), 1},
        {1, Licence, 60, QStringLiteral("Удостоверение №"), 1},
        {1, TrailerMake, 43, QStringLiteral("Прицеп"), 1},
        {1, TrailerPlate, 70},
        {1, Issuer, 60, QStringLiteral("Выдал"), 1},
        {1, DriverSign, 130, QStringLiteral("Принял водитель"), 70},
        {1, DriverSign2, 130, QStringLiteral("Водитель"), 60},
        {2, DriverSign3, 140, QStringLiteral("Водитель"), 90},
    };
    // One pass creates both halves of an order's row, five boxes on sheet 1 and seven on sheet 2,
    // so the two sheets keep the same number of rows.
    for (int r = FirstTripRow; r <= LastTripRow; ++r) {
        l.fields << BlankField{1, {r, ColClient}, ColArrival - 1, {}, 0, true} << BlankField{1, {r, ColArrival}, ColLoad - 1}
                 << BlankField{1, {r, ColLoad}, ColUnload - 1, {}, 0, true} << BlankField{1, {r, ColUnload}, ColCargo - 1, {}, 0, true}
                 << BlankField{1, {r, ColCargo}, 160, {}, 0, true};
        const int t = r - TripRowShift;
        l.fields << BlankField{2, {t, ColRoute}, ColDay - 1, {}, 0, true} << BlankField{2, {t, ColDay}, ColStartHour - 1}
                 << BlankField{2, {t, ColStartHour}, ColStartMinute - 1} << BlankField{2, {t, ColStartMinute}, ColEndHour - 1}
                 << BlankField{2, {t, ColEndHour}, ColEndMinute - 1} << BlankField{2, {t, ColEndMinute}, 87}
                 << BlankField{2, {t, ColClientName}, 175};
    }
    return l;
}

// A time part kept as text ("05", not 5).
void setTimeText(Sheet& t, Cell c, const QString& text)
{
    // "@" is the spreadsheet's text format. It is set before the value so that the cell is already
    // a text cell when "05" arrives.
    t.cell(c).setNumberFormat(QStringLiteral("@"));
    t.set(c, text);
}

// Fills the earlier edition. It prints the driver's full name at the signatures, and an order is
// spread over two sheets, with its rows tied together by TripRowShift.
void fill(Frame& f)
{
    Sheet& s = f.sheet(1);
    Sheet& t = f.sheet(2);
    // layout() puts captions into these four cells; they are overwritten with empty text here, so
    // the filled list does not show them.
    for (const Cell c : {Stamp, FormNote1, FormNote2, FormNote3})
        s.set(c, QString());
    // The period's box is merged up to the document date, which stays in
    // sight beside it.
    s.range({Period, {Period.row, PeriodLastCol}}).merge();
    // The text goes into the first cell of the merged range, which is the one that shows. As the
    // box is centred, the 30 leading spaces push the period to the right of the middle.
    s.set(Period, QString(30, u' ') + f.periodLine());
    office::Font big = FontSize(12);
    big.bold = true;
    s.cell(Period).setAlignment(office::HAlign::Center).setFont(big);
    s.set(Number, f.number);
    // This is a QDate, so the patterns below are Qt's own, unlike those for FormatMoment. For 5
    // March 2023 the boxes get "05", the month name for 3 and "2023".
    const QDate date = f.in.docDate.date();
    s.set(Day, date.toString(QStringLiteral("dd")));
    s.set(Month, MonthGenitive(date.month()));
    s.set(Year, date.toString(QStringLiteral("yyyy")));
    s.set(Firm, f.firmLine());
    s.set(Okpo, f.firm.OKPO);
    // A first value, which the dispatcher of the first order replaces further down if there is
    // one. With no orders, or no dispatcher, this one stays.
    s.set(Issuer, f.issuer());
    s.set(Driver, f.driver.name);
    s.set(DriverSign, f.driver.name);
    s.set(DriverSign2, f.driver.name);
    t.set(DriverSign3, f.driver.name);
    s.set(Licence, f.driver.licence);
    s.set(Make, f.vehicle.make);
    s.set(Plate, f.vehicle.number);

    int row = FirstTripRow - 1;
    for (qsizetype i = 0; i < f.orders.size(); ++i) {
        const Order& o = f.orders[i];
        ++row;
        // Comes before the row check and runs once: trailer and dispatcher are taken from the
        // first order and are not compared with those of later ones.
        if (i == 0) {
            if (const std::optional<Trailer> tr = f.trailer(o)) {
                s.set(TrailerMake, tr->make);
                s.set(TrailerPlate, tr->number);
            }
            const QString dispatcher = f.dispatcher(o);
            if (!dispatcher.isEmpty())
                s.set(Issuer, dispatcher);
        }
        // The sixth order would get row 41, below the table, and is skipped on both sheets.
        if (row > LastTripRow)
            continue;
        s.set(row, ColClient, o.clientFullName);
        s.set(row, ColArrival, FormatMoment(o.begin, QStringLiteral("dd.mm.yyyy  hh:nn")));
        s.set(row, ColLoad, o.load);
        s.set(row, ColUnload, o.unload);
        s.set(row, ColCargo, o.cargo);
        // Row 36 of sheet 1 becomes row 7 of sheet 2, the same arithmetic as in layout().
        const int r2 = row - TripRowShift;
        t.set(r2, ColRoute, RouteText(o));
        setTimeText(t, {r2, ColDay}, FormatMoment(o.begin, QStringLiteral("dd")));
        setTimeText(t, {r2, ColStartHour}, FormatMoment(o.begin, QStringLiteral("hh")));
        setTimeText(t, {r2, ColStartMinute}, FormatMoment(o.begin, QStringLiteral("nn")));
        setTimeText(t, {r2, ColEndHour}, FormatMoment(o.end, QStringLiteral("hh")));
        setTimeText(t, {r2, ColEndMinute}, FormatMoment(o.end, QStringLiteral("nn")));
        // Sheet 2 takes clientName, while the row on sheet 1 takes clientFullName.
        t.set(r2, ColClientName, o.clientName);
        // Must follow the set() calls of this row, since the boxes are sized by their text. The
        // list matches the fields marked as wrapping in layout(); the arrival time is not among
        // them.
        for (const int col : {ColClient, ColLoad, ColUnload, ColCargo})
            GrowBoxToText(s, {row, col});
        GrowBoxToText(t, {r2, ColRoute});
    }
    // Placed outside the loop, so the firm's box grows even when the list has no orders.
    GrowBoxToText(s, Firm);
}
}  // namespace s4cOld

}  // namespace

QList<Edition> Form4SEditions()
{
    // Built on the first call and kept for the life of the program. Being static, the layouts can
    // be used by the lambdas below without a capture, and they are still there when a lambda runs
    // long after this function has returned.
    static const BlankLayout l2023 = s4c2023::layout();
    static const BlankLayout lOld = s4cOld::layout();
    // The earlier edition has a null date, as it has no start of its own, and the later one starts
    // on 1 March 2023. The lambdas delay the drawing until a blank is asked for. A layout, its
    // field list and its fill() must come from the same namespace, because their cell positions
    // differ.
    return {
        {QDate(), QStringLiteral("ПутевойЛист_4С.xlsx"), [] { return DrawBlank(lOld); }, FieldCells(lOld), s4cOld::fill},
        {QDate(2023, 3, 1), QStringLiteral("ПутевойЛист_4С_2023.xlsx"), [] { return DrawBlank(l2023); }, FieldCells(l2023),
         s4c2023::fill},
    };
}

}  // namespace kv::waylist
