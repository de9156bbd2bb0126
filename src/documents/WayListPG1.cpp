// Way list form "ПГ-1": one sheet, the first order of the list; for a
// firm that is a sole trader (its OGRNIP under the name).
#include "documents/WayListFrame.h"

#include "documents/DocRoutines.h"
#include "documents/SheetFit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv::waylist {

namespace {

using office::Cell;
using office::Sheet;

namespace pg1 {
// Cells are given as row, then column. The four order cells share row 29, so moving one also means
// moving its heading in row 28 and the right edges in layout().
constexpr Cell Title{4, 2};
constexpr Cell Days{6, 2};
constexpr Cell Firm{10, 4};
constexpr Cell Address{12, 4};
constexpr Cell Phone{13, 4};
constexpr Cell Head{19, 21};
constexpr Cell Driver{8, 17};
constexpr Cell Snils{9, 17};
constexpr Cell Licence{10, 17};
constexpr Cell ValidUntil{11, 17};
constexpr Cell Make{15, 4};
constexpr Cell Plate{15, 12};
constexpr Cell TrailerMake{16, 4};
constexpr Cell TrailerPlate{16, 12};
constexpr Cell Start{24, 4};
constexpr Cell End{25, 4};
constexpr Cell Client{29, 2};
constexpr Cell Load{29, 10};
constexpr Cell Unload{29, 13};
constexpr Cell Cargo{29, 19};

BlankLayout layout()
{
    BlankLayout l;
    l.sheets = {QStringLiteral("Путевой лист")};
    l.columns = 30;
    l.columnWidth = 3.2;
    // Each text gives its sheet, cell, words and the last column of its box. The headings of row
    // 28 meet without gaps: columns 2 to 9, 10 to 12, 13 to 18 and 19 to 26.
    l.texts = {
        {1, {1, 18}, QStringLiteral("Форма № ПГ-1"), 30},
        {1, {23, 2}, QStringLiteral("Дата и время"), 10, 7, true},
        {1, {28, 2}, QStringLiteral("Заказчик"), 9},
        {1, {28, 10}, QStringLiteral("Погрузка"), 12},
        {1, {28, 13}, QStringLiteral("Разгрузка"), 18},
        {1, {28, 19}, QStringLiteral("Груз"), 26},
    };
    // The closing true stands on the cells that fill() later grows: Firm, Address and the four of
    // row 29. A cell that starts or stops growing there needs its flag changed here too.
    l.fields = {
        {1, Title, 20},
        {1, Days, 20},
        {1, Driver, 30, QStringLiteral("Водитель"), 14},
        {1, Snils, 30},
        {1, Firm, 12, QStringLiteral("Организация"), 1, true},
        {1, Licence, 30, QStringLiteral("Удостоверение"), 14},
        {1, ValidUntil, 30, QStringLiteral("Действительно"), 14},
        {1, Address, 12, QStringLiteral("Адрес"), 1, true},
        {1, Phone, 12, QStringLiteral("Телефон"), 1},
        {1, Make, 11, QStringLiteral("Автомобиль"), 1},
        {1, Plate, 20},
        {1, TrailerMake, 11, QStringLiteral("Прицеп"), 1},
        {1, TrailerPlate, 20},
        {1, Head, 30, QStringLiteral("Руководитель"), 15},
        {1, Start, 10, QStringLiteral("Выезд"), 2},
        {1, End, 10, QStringLiteral("Возврат"), 2},
        {1, Client, 9, {}, 0, true},
        {1, Load, 12, {}, 0, true},
        {1, Unload, 18, {}, 0, true},
        {1, Cargo, 26, {}, 0, true},
    };
    return l;
}

// с "01" по "05" марта 2025 г — the month and year are the end's.
QString daysText(const QDate& begin, const QDate& end)
{
    // Only the day of the start is printed: 28 February to 5 March 2025 gives "28" and "05" before
    // the March of the end date.
    return QStringLiteral("с \"") + begin.toString(QStringLiteral("dd")) + QStringLiteral("\" по \"") + end.toString(QStringLiteral("dd"))
           + QStringLiteral("\" ") + MonthGenitive(end.month()) + u' ' + end.toString(QStringLiteral("yyyy")) + QStringLiteral(" г");
}

// The make with the vehicle type's name in brackets; the make and a blank
// when the vehicle has no type row.
QString makeText(const Frame& f)
{
    // The inner select turns the vehicle into its type's ID. An unknown vehicle makes it empty,
    // the outer comparison then matches nothing, and the make is used alone.
    db::Query q(f.ctx.db());
    q.add(QStringLiteral("select Наименование from ТС where ID="));
    q.add(QStringLiteral("(select ТипТС_ID from Авто where ID=:ID)"));
    q.bind(QStringLiteral("ID"), f.in.autoId).open();
    if (q.eof())
        return f.vehicle.make + u' ';
    return f.vehicle.make + QStringLiteral(" (") + q.str(QStringLiteral("Наименование")) + u')';
}

// Fills what needs no order first, then the cells of the first order, so a list without orders
// still gets its number, firm, driver and vehicle.
void fill(Frame& f)
{
    Sheet& s = f.sheet(1);
    s.set(Title, QStringLiteral("ПУТЕВОЙ ЛИСТ № ") + f.number);
    s.set(Days, daysText(f.in.beginDate, f.in.endDate));
    // The line break keeps the name and the OGRNIP in one cell, which is why Firm is among the
    // boxes grown below.
    s.set(Firm, f.firm.FirmFullName + u'\n' + QStringLiteral("ОГРНИП ") + f.firm.OGRN);
    s.set(Address, f.firm.Address);
    s.set(Phone, f.firm.Phone);
    s.set(Head, f.firm.DirMark);
    s.set(Driver, f.driver.name);
    s.set(Snils, QStringLiteral("СНИЛС ") + f.driver.snils);
    s.set(Licence, f.driver.licence);
    s.set(ValidUntil, GetValidUntilText(f.driver.categoryInfo).trimmed());
    s.set(Make, makeText(f));
    s.set(Plate, f.vehicle.number);
    // The boxes that wrap grow with their text.
    GrowBoxToText(s, Firm);
    GrowBoxToText(s, Address);
    if (f.orders.isEmpty())
        return;
    const Order& o = f.orders.first();
    // An order without a trailer leaves both trailer cells as the blank has them.
    if (const std::optional<Trailer> tr = f.trailer(o)) {
        s.set(TrailerMake, tr->make);
        s.set(TrailerPlate, tr->number);
    }
    s.set(Start, FormatMoment(o.begin, QStringLiteral("dd.mm.yyyy")));
    s.set(End, FormatMoment(o.end, QStringLiteral("dd.mm.yyyy")));
    // Name and address share this cell on two lines, so it alone gets the smaller font, set before
    // the box is fitted.
    s.cell(Client).setFont(FontSize(7));
    s.set(Client, o.clientName + u'\n' + o.clientAddress);
    s.set(Load, o.load);
    s.set(Unload, o.unload);
    s.set(Cargo, o.cargo);
    for (const Cell c : {Client, Load, Unload, Cargo})
        GrowBoxToText(s, c);
}
}  // namespace pg1

}  // namespace

QList<Edition> FormPG1Editions()
{
    // Static, because the lambda names the layout without capturing it and may run after this
    // function has returned. FieldCells reads the same object, so the drawn blank and its field
    // list agree.
    static const BlankLayout l = pg1::layout();
    return {{QDate(), QStringLiteral("ПутевойЛист_ПГ.xlsx"), [] { return DrawBlank(l); }, FieldCells(l), pg1::fill}};
}

}  // namespace kv::waylist
