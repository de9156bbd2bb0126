/*
 * Picks the edition of a way list form, draws its blank and formats the values written into it.
 * EditionFor searches the registry by form code and document date, while WayListBlankSources walks
 * the same registry to hand over each edition's drawing function with its cells. A fill function
 * then gets a Frame, which carries the list's data and the open workbook, and writes through
 * Frame::sheet. The Frame holds the context, input and workbook by reference, so they must outlive
 * it. Its trailer and dispatcher lookups query the database at each call.
 */
#include "documents/WayListFrame.h"

#include "documents/BlankDrawing.h"
#include "documents/DocRoutines.h"
#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/NamesAddresses.h"
#include "shell/Session.h"

namespace kv::waylist {

// Reads nothing itself: number, firm, driver, vehicle and orders start out empty and have to be
// assigned before a fill function runs.
Frame::Frame(AppContext& context, const Input& input, office::Workbook& workbook) : ctx(context), in(input), book(workbook) {}

office::Sheet& Frame::sheet(int index)
{
    // Sheets count from 1. The check turns a blank with too few sheets into a message that names
    // the missing one.
    if (index < 1 || index > book.sheetCount())
        throw DocumentError(QStringLiteral("Ошибка"),
                            QStringLiteral("В бланке путевого листа <b>нет листа %1</b>.").arg(index));
    return book.sheet(index);
}

std::optional<Trailer> Frame::trailer(const Order& o) const
{
    if (o.trailerId <= 1)
        return std::nullopt;
    db::Query q(ctx.db(), QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where ID=:ID"));
    q.bind(QStringLiteral("ID"), o.trailerId).open();
    if (q.eof())
        return std::nullopt;
    return Trailer{q.str(QStringLiteral("ПрицепМарка")), q.str(QStringLiteral("ПрицепНомер"))};
}

QString Frame::dispatcher(const Order& o) const
{
    // Unlike the trailer lookup, which also skips ID 1, this one treats 1 as a real dispatcher.
    if (o.dispatcherId <= 0)
        return {};
    db::Query q(ctx.db(), QStringLiteral("select ФИО from Диспетчеры where ID=:ID"));
    q.bind(QStringLiteral("ID"), o.dispatcherId).open();
    return q.eof() ? QString() : q.str(QStringLiteral("ФИО"));
}

QString Frame::issuer() const
{
    return GetShortName(ctx.session().UserFullName);
}

QString Frame::periodLine() const
{
    // These patterns go to QDate::toString, where the month is "MM"; the "mm" of FormatMoment
    // would not work here.
    return QStringLiteral("Срок действия: с ") + in.beginDate.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" по ")
           + in.endDate.toString(QStringLiteral("dd.MM.yyyy"));
}

QString Frame::licenceText() const
{
    return driver.licence + GetValidUntilText(driver.categoryInfo);
}

QString Frame::firmLine() const
{
    return firm.FirmFullName + QStringLiteral(", ") + firm.Address + QStringLiteral(", ") + firm.Phone;
}

QString MonthGenitive(int month)
{
    static const char* const kMonths[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                          "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    // Keeps the array index within 0 to 11; a null QDate reports month 0 and ends here.
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf8(kMonths[month - 1]);
}

QString FormatMoment(const QDateTime& t, const QString& pattern)
{
    if (!t.isValid())
        return {};
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        // Reads the pattern from left to right and moves on by the length of the token found. The
        // test for "yyyy" must come before "yy", or 2024 would print as "2424". For 7 March 2024,
        // 9:05, "dd.mm.yy hh:nn" gives "07.03.24 09:05".
        const QStringView rest = QStringView(pattern).mid(i);
        if (rest.startsWith(u"yyyy")) {
            out += QString::number(t.date().year());
            i += 4;
        } else if (rest.startsWith(u"yy")) {
            out += two(t.date().year() % 100);
            i += 2;
        } else if (rest.startsWith(u"dd")) {
            out += two(t.date().day());
            i += 2;
        } else if (rest.startsWith(u"mm")) {
            out += two(t.date().month());
            i += 2;
        } else if (rest.startsWith(u"hh")) {
            out += two(t.time().hour());
            i += 2;
        } else if (rest.startsWith(u"nn")) {
            out += two(t.time().minute());
            i += 2;
        } else {
            out += pattern[i];
            ++i;
        }
    }
    return out;
}

office::Font FontSize(double pt)
{
    office::Font f;
    f.size = pt;
    return f;
}

QString RouteText(const Order& o)
{
    return o.load + QChar(0x2014) + o.unload;
}

std::optional<Edition> EditionFor(int form, const QDate& docDate)
{
    for (const FormEntry& e : FormRegistry()) {
        if (e.code != form || !e.editions)
            continue;
        std::optional<Edition> best;
        for (const Edition& ed : e.editions()) {
            // An edition that starts after the document date is skipped; one without a start date
            // passes here.
            if (ed.from.isValid() && docDate < ed.from)
                continue;
            // The latest start date wins and an undated edition is only the fallback. With
            // editions undated, from 2021 and from 2023, a document of May 2022 first takes the
            // undated one, then replaces it with 2021. Of two equal dates the first listed stays.
            if (!best || (ed.from.isValid() && (!best->from.isValid() || best->from < ed.from)))
                best = ed;
        }
        return best;
    }
    return std::nullopt;
}

QList<office::BlankSource> WayListBlankSources()
{
    QList<office::BlankSource> sources;
    for (const FormEntry& e : FormRegistry()) {
        if (!e.editions)
            continue;
        for (const Edition& ed : e.editions()) {
            office::BlankSource s;
            s.path = ed.blank;
            // The drawing function is only copied here; no blank is drawn until the receiver calls
            // it.
            s.workbook = ed.draw;
            s.cells = ed.cells;
            sources << s;
        }
    }
    return sources;
}

office::Workbook DrawBlank(const BlankLayout& layout)
{
    using blank::arial;
    using blank::area;
    using blank::box;
    // Creating the workbook already makes the first sheet, so the loop below starts at index 1. A
    // layout without sheet names still gets one sheet.
    office::Workbook wb = office::Workbook::create(layout.sheets.value(0, QStringLiteral("Лист1")), arial(8));
    for (qsizetype i = 1; i < layout.sheets.size(); ++i)
        wb.addSheet(layout.sheets[i]);
    for (int n = 1; n <= wb.sheetCount(); ++n) {
        office::Sheet& s = wb.sheet(n);
        for (int c = 1; c <= layout.columns; ++c)
            s.setColumnWidth(c, layout.columnWidth);
        office::PageSetup page;
        page.landscape = layout.landscape;
        page.left = page.right = page.top = page.bottom = 28.0;
        page.fitToPages = std::pair{1, 1};
        s.setPageSetup(page);
    }
    // The default lastCol of 0 is lifted to the text's own column, which leaves a box of one cell.
    for (const BlankText& t : layout.texts) {
        office::Sheet& s = wb.sheet(t.sheet);
        box(s, area(t.at.row, t.at.col, t.at.row, std::max(t.lastCol, t.at.col)), t.text, arial(t.size, t.bold));
    }
    for (const BlankField& f : layout.fields) {
        office::Sheet& s = wb.sheet(f.sheet);
        const int last = std::max(f.lastCol, f.at.col);
        // A label needs at least one free column before the box. With a box at {6, 5} and labelCol
        // 1, the label takes columns 1 to 4; a labelCol of 0 draws none.
        if (!f.label.isEmpty() && f.labelCol > 0 && f.labelCol < f.at.col)
            box(s, area(f.at.row, f.labelCol, f.at.row, f.at.col - 1), f.label, arial(7));
        box(s, area(f.at.row, f.at.col, f.at.row, last), {}, arial(8), office::HAlign::Left, office::VAlign::Center, f.wrap);
        s.range(area(f.at.row, f.at.col, f.at.row, last)).setBorders(office::EdgeBottom);
    }
    return wb;
}

QList<office::BlankCell> FieldCells(const BlankLayout& layout)
{
    QList<office::BlankCell> cells;
    // Only the first cell of each box is listed, the one a fill function writes to.
    for (const BlankField& f : layout.fields)
        cells << office::BlankCell{f.sheet, f.at, QString()};
    return cells;
}

}  // namespace kv::waylist
