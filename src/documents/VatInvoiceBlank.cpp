// The blanks of the VAT invoice: "Сч-ф", in the form in force since 1 July
// 2021, and "Счет-фактура", the form before it; and the universal transfer
// documents on each. Made from source with the cells the engine fills; both
// forms share the cells, the older one has no line-number column and no
// shipping document, and its contract identifier has a row of its own.
#include "documents/DocumentBlanks.h"

#include "documents/BlankDrawing.h"

namespace kv {

namespace {

using office::AllEdges;
using office::Area;
using office::Cell;
using office::EdgeBottom;
using office::Font;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

using blank::arial;
using blank::area;
using blank::box;

// The table's columns: first and last column of each box, its heading and
// its number in the form.
struct Column {
    // Both ends are inclusive, and the entries of kColumns run from column 2 to 45 with no gap or
    // overlap, so a box made wider has to take its columns from a neighbour.
    int first, last;
    const char* heading;
    // Written as the form since July 2021 has it; olderNumber turns it into the earlier one when
    // the blank is drawn.
    const char* number;
    // Applies to the template line only; the heading and the number above it are centred in every
    // box.
    HAlign align;
};
// One entry gives a heading, a number and a cell of the template line in VatInvoiceBlank. The
// first column also serves there as a key: 13, 14, 40 and 42 mark the boxes under a shared
// heading, and ColNumber the box the older form leaves out. Moving a box means changing those
// tests, the column widths, the totals' boxes and the column constants the filling code writes by.
const Column kColumns[] = {
    {2, 2, "№ п/п", "1", HAlign::Center},
    {3, 7, "Наименование товара (описание выполненных работ, оказанных услуг), имущественного права", "1а",
     HAlign::Left},
    {8, 12, "Код вида товара", "1б", HAlign::Center},
    {13, 13, "код", "2", HAlign::Center},
    {14, 16, "условное обозначение (национальное)", "2а", HAlign::Center},
    {17, 19, "Коли-\nчество (объем)", "3", HAlign::Right},
    {20, 22, "Цена (тариф) за единицу измерения", "4", HAlign::Right},
    {23, 27, "Стоимость товаров (работ, услуг), имущественных прав без налога — всего", "5", HAlign::Right},
    {28, 29, "В том числе сумма акциза", "6", HAlign::Center},
    {30, 32, "Нало-\nговая ставка", "7", HAlign::Center},
    {33, 35, "Сумма налога, предъявляемая покупателю", "8", HAlign::Right},
    {36, 39, "Стоимость товаров (работ, услуг), имущественных прав с налогом — всего", "9", HAlign::Right},
    {40, 41, "цифровой код", "10", HAlign::Center},
    {42, 42, "краткое наименование", "10а", HAlign::Center},
    {43, 45, "Регистрационный номер декларации на товары или регистрационный номер партии товара", "11",
     HAlign::Center},
};

}  // namespace

// The columns' numbers in the form before 1 July 2021: no "№ п/п".
const char* olderNumber(const Column& c)
{
    // The number is looked up once and the result is not looked up again: "1б" becomes "1а" and
    // stays so, though "1а" itself becomes "1".
    static const std::pair<const char*, const char*> renumbered[] = {{"1а", "1"}, {"1б", "1а"}};
    // The characters are compared, not the pointers, since equal literals need not share an
    // address.
    for (const auto& [now, before] : renumbered)
        if (qstrcmp(c.number, now) == 0)
            return before;
    // A number without a pair, such as "2а" or "10", reads the same in both forms.
    return c.number;
}

// Draws the sheet from the top down at fixed rows and columns: the header, the parties, the table
// with one template line, the totals and the signatures. FillVatInvoiceSheet later writes to these
// places through the vatinvoice constants, so a box moved here needs its constant moved too. Both
// forms keep the same grid; the older one skips or relabels boxes instead of shifting them.
// UpdBlank draws on top of the result and relies on the same rows.
Workbook VatInvoiceBlank(bool form2021)
{
    using namespace vatinvoice;
    Workbook wb = Workbook::create(QStringLiteral("Счет-фактура"), arial(8));
    // Sheets are counted from 1. The reference points into wb, so it is used only while wb lives
    // in this function.
    Sheet& s = wb.sheet(1);
    // The columns' widths: the wide first column of each box, the rest
    // narrow; the text column C:G holds the engine's measurer width.
    // "Без акциза" and "(национальное)" hold on one line each, and the
    // numbers of the header's boxes ("(2а)", "(6б)") in their columns.
    const std::pair<int, double> widths[] = {{1, 1.57}, {2, 4},  {3, 27}, {8, 5},  {13, 5},  {14, 8}, {17, 7}, {20, 9},
                                             {23, 10},  {27, 3}, {28, 9}, {30, 5}, {33, 9}, {36, 10}, {40, 5}, {42, 6},
                                             {43, 8},   {45, 3}};
    // Every column starts at width 1, and the list then widens the ones it names. A box is as wide
    // as its columns together: the text box C:G comes to 27 + 4 × 1 = 31.
    for (int c = 1; c <= 45; ++c)
        s.setColumnWidth(c, 1);
    for (const auto& [c, w] : widths)
        s.setColumnWidth(c, w);
    // The column is narrowed rather than dropped, so all the column numbers stay valid for both
    // forms. The labels on the left and the totals' caption still start in column 2.
    if (!form2021)
        s.setColumnWidth(ColNumber, 0.5);
    // The common height comes first; the rows that need another one are set again further down,
    // and this loop placed after them would undo that.
    for (int r = 1; r <= 23; ++r)
        s.setRowHeight(r, 11.25);
    const Font small = arial(8);
    const Font caption = arial(6);
    const Font bold = arial(9, true);

    // Takes columns 28 to 45 only. The left part of row 1 stays free, and UpdBlank puts the status
    // there.
    box(s, area(1, 28, 1, 45),
        form2021 ? QStringLiteral("Приложение № 1 к постановлению Правительства Российской Федерации от 26 декабря 2011 г. "
                                  "№ 1137 (в редакции постановления Правительства Российской Федерации от 2 апреля 2021 г. "
                                  "№ 534)")
                 : QStringLiteral("Приложение № 1 к постановлению Правительства Российской Федерации от 26 декабря 2011 г. "
                                  "№ 1137 (в редакции постановления Правительства Российской Федерации от 19 августа "
                                  "2017 г. № 981)"),
        caption, HAlign::Right, VAlign::Top, true);
    s.setRowHeight(1, 18);
    box(s, area(2, 2, 2, 4), QStringLiteral("СЧЕТ-ФАКТУРА №"), bold, HAlign::Left);
    // The boxes for the number and the date are drawn empty, with a line under them for the text
    // that FillVatInvoiceSheet writes.
    box(s, area(2, 5, 2, 16), {}, bold, HAlign::Center);
    box(s, area(2, 17, 2, 18), QStringLiteral("от"), bold, HAlign::Center);
    box(s, area(2, 19, 2, 29), {}, bold, HAlign::Center);
    box(s, area(2, 30, 2, 31), QStringLiteral("(1)"), small);
    s.range(area(2, 5, 2, 16)).setBorders(EdgeBottom);
    s.range(area(2, 19, 2, 29)).setBorders(EdgeBottom);
    s.setRowHeight(2, 14);
    box(s, area(3, 2, 3, 4), QStringLiteral("ИСПРАВЛЕНИЕ №"), bold, HAlign::Left);
    // Unlike the number and the date above, the correction's number and date are given their
    // dashes by the blank itself.
    box(s, area(3, 5, 3, 16), QStringLiteral("—"), small, HAlign::Center);
    box(s, area(3, 17, 3, 18), QStringLiteral("от"), bold, HAlign::Center);
    box(s, area(3, 19, 3, 29), QStringLiteral("—"), small, HAlign::Center);
    box(s, area(3, 30, 3, 31), QStringLiteral("(1а)"), small);
    s.range(area(3, 5, 3, 16)).setBorders(EdgeBottom);
    s.range(area(3, 19, 3, 29)).setBorders(EdgeBottom);
    s.setRowHeight(4, 4);

    // The parties: the seller's column on the left, the buyer's on the
    // right; the consignor, consignee and the documents below.
    const struct {
        int row;
        const char* label;
        const char* number;
        // The form's number goes into the next column, so a value ending at 26 has it in 27, just
        // before the right-hand block at 28. The rows with 42 have nothing on their right and run
        // almost the whole width.
        int last;  // the last column of the value
    } left[] = {{5, "Продавец:", "(2)", 26},
                {6, "Адрес:", "(2а)", 26},
                {7, "ИНН/КПП продавца:", "(2б)", 26},
                {8, "Грузоотправитель и его адрес:", "(3)", 26},
                {9, "Грузополучатель и его адрес:", "(4)", 26},
                {10, "К платежно-расчетному документу №", "(5)", 42},
                {11, "Документ об отгрузке", "(5а)", 42}};
    // Taken by value, because the array is const and the older form changes the label and the
    // number of one entry.
    for (auto l : left) {
        // The older form reuses a row of this list for the contract identifier, so the label and
        // the number change while the value box stays where it is. This is why one value column
        // serves both forms when the sheet is filled.
        if (!form2021 && l.row == ContractIdRow2017) {
            l.label = "Идентификатор государственного контракта, договора (соглашения) (при наличии):";
            l.number = "(8)";
        }
        // Of these labels only the long one of the contract identifier wraps.
        box(s, area(l.row, 2, l.row, 4), QString::fromUtf8(l.label), small, HAlign::Left, VAlign::Top,
            !form2021 && l.row == ContractIdRow2017);
        // Rows 8 and below start with a dash, rows 5 to 7 empty. The filling code skips an empty
        // text, so the dash remains as the printed value when there is nothing to name.
        box(s, area(l.row, 5, l.row, l.last), l.row >= 8 ? QStringLiteral("—") : QString(), small, HAlign::Left,
            VAlign::Top, true);
        s.range(area(l.row, 5, l.row, l.last)).setBorders(EdgeBottom);
        box(s, area(l.row, l.last + 1, l.row, l.last + 1), QString::fromUtf8(l.number), caption, HAlign::Left,
            VAlign::Top);
    }
    const struct {
        int row;
        const char* label;
        const char* value;
        const char* number;
    } right[] = {{5, "Покупатель:", "", "(6)"},
                 {6, "Адрес:", "", "(6а)"},
                 {7, "ИНН/КПП покупателя:", "", "(6б)"},
                 {8, "Валюта: наименование, код", "Российский рубль, 643", "(7)"},
                 {9, "Идентификатор государственного контракта, договора (соглашения) (при наличии):", "—", "(8)"}};
    for (const auto& r : right) {
        if (!form2021 && r.row == 9)
            continue;  // the older form has the identifier under the payment document
        box(s, area(r.row, 28, r.row, 34), QString::fromUtf8(r.label), small, HAlign::Left, VAlign::Top, true);
        // The currency is part of the blank, so an invoice in another currency would need this
        // text changed. The empty values are the buyer's data, filled later.
        box(s, area(r.row, 35, r.row, 44), QString::fromUtf8(r.value), small, HAlign::Left, VAlign::Top, true);
        s.range(area(r.row, 35, r.row, 44)).setBorders(EdgeBottom);
        box(s, area(r.row, 45, r.row, 45), QString::fromUtf8(r.number), caption, HAlign::Left, VAlign::Top);
    }
    // Twice the usual 11.25 points, rounded down: room for two lines of an address or a label.
    for (int r = 5; r <= 8; ++r)
        s.setRowHeight(r, 22);
    // The contract identifier's label takes three lines beside the
    // consignee, or two in a row of its own.
    s.setRowHeight(9, form2021 ? 34 : 22);
    // The row is raised for the long label that replaced the short one above; in the newer form it
    // keeps the common height.
    if (!form2021)
        s.setRowHeight(ContractIdRow2017, 34);
    s.setRowHeight(12, 4);

    // The table: headings (13 and 14), the columns' numbers (15), the
    // template line (16) and the totals (17).
    for (const Column& c : kColumns) {
        // The older form gets no heading, number or template cell here, which leaves the narrowed
        // column without borders.
        if (!form2021 && c.first == ColNumber)
            continue;
        // These four boxes stand under a heading shared with a neighbour, so their own heading
        // takes row 14 alone. The other headings span rows 13 and 14. The shared headings drawn
        // after the loop fill exactly the cells left open in row 13.
        const bool grouped = c.first == 13 || c.first == 14 || c.first == 40 || c.first == 42;
        const Area head = grouped ? area(14, c.first, 14, c.last) : area(13, c.first, 14, c.last);
        box(s, head, QString::fromUtf8(c.heading), caption, HAlign::Center, VAlign::Center, true);
        s.range(head).setBorders(AllEdges);
        // For the older form the text column reads "1" and the kind code "1а", where the newer one
        // has "1а" and "1б". VatInvoiceBlankSource names the text column's number again and has to
        // agree.
        box(s, area(15, c.first, 15, c.last), QString::fromUtf8(form2021 ? c.number : olderNumber(c)), caption,
            HAlign::Center);
        s.range(area(15, c.first, 15, c.last)).setBorders(AllEdges);
        // The template line: FillVatInvoiceSheet repeats this row once per document line, so the
        // alignment, wrapping and borders given here are meant for every line. In this row the
        // blank turns on wrapping for the text box alone.
        box(s, area(LineRow, c.first, LineRow, c.last), {}, small, c.align, VAlign::Top, c.first == ColText);
        s.range(area(LineRow, c.first, LineRow, c.last)).setBorders(AllEdges);
    }
    // Spans the unit's code (13) and its name (14 to 16), the two boxes whose headings start in
    // row 14.
    box(s, area(13, 13, 13, 16), QStringLiteral("Единица измерения"), caption, HAlign::Center, VAlign::Center, true);
    s.range(area(13, 13, 13, 16)).setBorders(AllEdges);
    // Spans the country's code (40 and 41) and its short name (42) in the same way.
    box(s, area(13, 40, 13, 42), QStringLiteral("Страна происхождения товара"), caption, HAlign::Center, VAlign::Center,
        true);
    s.range(area(13, 40, 13, 42)).setBorders(AllEdges);
    s.setRowHeight(13, 24);
    s.setRowHeight(14, 48);
    s.setRowHeight(15, 9);
    s.setRowHeight(LineRow, 12);
    // The filling code writes these four amounts into the lines without setting a format, so the
    // one given here decides how they print. The totals row gets its format only when it is
    // filled.
    for (const int c : {ColPrice, ColNet, ColVat, ColGross})
        s.cell({LineRow, c}).setNumberFormat(QStringLiteral("# ##0,00"));
    // The caption covers all the boxes left of the amounts, from the line number to the price, and
    // starts in column 2 in both forms.
    box(s, area(TotalRow, 2, TotalRow, 22), QStringLiteral("Всего к оплате (9)"), arial(8, true), HAlign::Left);
    // The boxes match the amounts' boxes above, except that excise (28 and 29) and the rate (30 to
    // 32) share one, 28 to 32. It holds a centred X, as neither has a total. Nothing is drawn
    // under the country and the declaration.
    for (const auto& [first, last] : {std::pair{23, 27}, std::pair{28, 32}, std::pair{33, 35}, std::pair{36, 39}}) {
        box(s, area(TotalRow, first, TotalRow, last), first == 28 ? QStringLiteral("X") : QString(), arial(8, true),
            first == 28 ? HAlign::Center : HAlign::Right);
        s.range(area(TotalRow, first, TotalRow, last)).setBorders(AllEdges);
    }
    s.range(area(TotalRow, 2, TotalRow, 22)).setBorders(AllEdges);
    s.setRowHeight(TotalRow, 12);

    // The signatures.
    box(s, area(19, 2, 19, 10), QStringLiteral("Руководитель организации или иное уполномоченное лицо"), small,
        HAlign::Left, VAlign::Bottom, true);
    // One box serves for the signature and the name. The name is set to the right, under which the
    // caption reads "(ф.и.о.)", and the left end stays free for signing.
    box(s, area(19, 11, 19, 19), {}, small, HAlign::Right, VAlign::Bottom);
    s.range(area(19, 11, 19, 19)).setBorders(EdgeBottom);
    box(s, area(19, 21, 19, 31), QStringLiteral("Главный бухгалтер или иное уполномоченное лицо"), small, HAlign::Left,
        VAlign::Bottom, true);
    box(s, area(19, 32, 19, 44), {}, small, HAlign::Right, VAlign::Bottom);
    s.range(area(19, 32, 19, 44)).setBorders(EdgeBottom);
    s.setRowHeight(19, 24);
    box(s, area(20, 11, 20, 19), QStringLiteral("(подпись)   (ф.и.о.)"), caption, HAlign::Center, VAlign::Top);
    box(s, area(20, 32, 20, 44), QStringLiteral("(подпись)   (ф.и.о.)"), caption, HAlign::Center, VAlign::Top);
    // The sole trader's own signature line. FillVatInvoiceSheet fills either this one or the
    // head's above, depending on soleTrader, so both are always drawn.
    box(s, area(22, 2, 22, 10), QStringLiteral("Индивидуальный предприниматель или иное уполномоченное лицо"), small,
        HAlign::Left, VAlign::Bottom, true);
    box(s, area(22, 11, 22, 19), {}, small, HAlign::Right, VAlign::Bottom);
    s.range(area(22, 11, 22, 19)).setBorders(EdgeBottom);
    // Holds the trader's registration. It wraps, as the text may be longer than the box, and is
    // set to the left, unlike the names.
    box(s, area(22, 21, 22, 44), {}, small, HAlign::Left, VAlign::Bottom, true);
    s.range(area(22, 21, 22, 44)).setBorders(EdgeBottom);
    s.setRowHeight(22, 24);
    box(s, area(23, 11, 23, 19), QStringLiteral("(подпись)   (ф.и.о.)"), caption, HAlign::Center, VAlign::Top);
    box(s, area(23, 21, 23, 44),
        QStringLiteral("(реквизиты свидетельства о государственной регистрации индивидуального предпринимателя)"),
        caption, HAlign::Center, VAlign::Top);

    office::PageSetup page;
    page.landscape = true;
    page.left = 20;
    page.right = 20;
    page.top = 20;
    page.bottom = 20;
    // One page wide, with no limit on the height, as 0 means in a spreadsheet's fit-to-page
    // setting: the table grows with the document's lines.
    page.fitToPages = std::pair{1, 0};
    s.setPageSetup(page);
    // The headings and the row of column numbers are repeated on each printed page, so a long
    // table stays readable. These rows have to follow the table's heading if it moves.
    s.setPrintTitleRows(13, 15);
    s.select({1, 1});
    return wb;
}

// Pairs the drawing with the cells the filling code relies on and the text each has in the
// unfilled blank. A label, a dash or an address changed in VatInvoiceBlank has to be changed in
// this list as well.
office::BlankSource VatInvoiceBlankSource(bool form2021)
{
    using namespace vatinvoice;
    office::BlankSource source;
    source.path = form2021 ? QStringLiteral("Сч-ф.xlsx") : QStringLiteral("Счет-фактура.xlsx");
    // The workbook is drawn when this is called, not here. The flag is captured by value, so the
    // call may come after this function has returned.
    source.workbook = [form2021] { return VatInvoiceBlank(form2021); };
    const auto empty = [](Cell c) { return office::BlankCell{1, c, QString()}; };
    const auto dash = [](Cell c) { return office::BlankCell{1, c, QStringLiteral("—")}; };
    // The dashes belong to the cells VatInvoiceBlank draws with one. The list is the same for both
    // forms but for the text column's number: the older form has no line-number box, yet its cell
    // is still there and empty.
    source.cells = {
        empty(Number),
        empty(Date),
        empty(Seller),
        empty(SellerAddress),
        empty(SellerInn),
        dash(Consignor),
        dash(Consignee),
        dash(PaymentDoc),
        dash(Shipping),  // the older form: the contract identifier
        empty(Buyer),
        empty(BuyerAddress),
        empty(BuyerInn),
        {1, {15, ColText}, form2021 ? QStringLiteral("1а") : QStringLiteral("1")},
        {1, {15, ColGross}, QStringLiteral("9")},
        empty({LineRow, ColNumber}),
        empty({LineRow, ColText}),
        empty({LineRow, ColUnit}),
        empty({LineRow, ColGross}),
        {1, {TotalRow, 2}, QStringLiteral("Всего к оплате (9)")},
        empty({TotalRow, ColNet}),
        empty({TotalRow, ColVat}),
        empty({TotalRow, ColGross}),
        empty(HeadName),
        empty(AccountantName),
        empty(TraderName),
        empty(TraderBasis),
    };
    return source;
}

namespace {

// The universal transfer document: the VAT invoice's blank, its status in
// the corner and the transfer of the services below the signatures.
Workbook UpdBlank(bool form2021)
{
    using namespace upd;
    // Everything the invoice has is kept at its place, so FillVatInvoiceSheet can fill this blank
    // too. What follows only adds to the free left part of row 1, the sheet count's row and the
    // rows from 24 down.
    Workbook wb = VatInvoiceBlank(form2021);
    Sheet& s = wb.sheet(1);
    s.setName(QStringLiteral("УПД"));
    const Font small = arial(8);
    const Font caption = arial(6);
    // The label and the value share one cell. UpdBlankSource repeats this text, spaces included,
    // and FillUpdSheet replaces the whole of it when the status is 2.
    box(s, area(1, 2, 1, 6), QStringLiteral("Статус:    1"), arial(9, true), HAlign::Left, VAlign::Top);
    box(s, area(1, 7, 1, 26),
        QStringLiteral("Универсальный передаточный документ. Статус: 1 — счет-фактура и передаточный документ (акт), "
                       "2 — передаточный документ (акт)"),
        caption, HAlign::Left, VAlign::Top, true);
    // Left empty for SetUpdSheetCount, which looks for this row lower down once the table has
    // grown.
    box(s, area(SheetCountRow, 2, SheetCountRow, 22), {}, small, HAlign::Left, VAlign::Center);

    // Continues the common height from row 23, where the invoice's loop ends. The rows with a
    // height of their own are set after it.
    for (int r = 24; r <= 38; ++r)
        s.setRowHeight(r, 11.25);
    // Draws a label in columns 2 to 10 and an underlined value from the cell's column to 44. The
    // value's column must lie beyond 10, or the two boxes overlap.
    const auto labelled = [&](int row, const char* label, Cell value, const QString& text) {
        box(s, area(row, 2, row, 10), QString::fromUtf8(label), small, HAlign::Left, VAlign::Top, true);
        box(s, area(row, value.col, row, 44), text, small, HAlign::Left, VAlign::Top, true);
        s.range(area(row, value.col, row, 44)).setBorders(EdgeBottom);
        s.setRowHeight(row, 22);
    };
    labelled(Basis.row, "Основание передачи (сдачи) / получения (приемки)", Basis, {});
    // The dash stays when the transfer names no transport document, as FillUpdSheet skips empty
    // texts.
    labelled(Transport.row, "Данные о транспортировке и грузе", Transport, QStringLiteral("—"));

    // Draws both sides of one signature block: a heading, a row of six underlined boxes and their
    // captions one row below. The seller's side ends at column 26 and the buyer's starts at 28.
    const auto signatures = [&](int heading, const char* left, const char* right, Cell post, Cell name, Cell receiver) {
        box(s, area(heading, 2, heading, 26), QString::fromUtf8(left), small, HAlign::Left, VAlign::Bottom, true);
        box(s, area(heading, 28, heading, 44), QString::fromUtf8(right), small, HAlign::Left, VAlign::Bottom, true);
        // The row comes from post alone; name and receiver give only their columns, so the three
        // cells have to lie in one row.
        const int row = post.row;
        // Position, signature and name of each side, captions below.
        const std::pair<int, int> boxes[] = {{post.col, 7}, {9, 15}, {name.col, 26},
                                             {28, 32},         {34, 37}, {receiver.col, 44}};
        // In the order of the boxes, since the loop pairs the two lists by index.
        const char* const captions[] = {"(должность)", "(подпись)", "(ф.и.о.)", "(должность)", "(подпись)", "(ф.и.о.)"};
        // Boxes 2 and 5 are the names of the two sides and are centred; positions and signatures
        // are set to the left.
        for (int i = 0; i < 6; ++i) {
            const auto [first, last] = boxes[i];
            box(s, area(row, first, row, last), {}, small, i == 2 || i == 5 ? HAlign::Center : HAlign::Left,
                VAlign::Bottom, true);
            s.range(area(row, first, row, last)).setBorders(EdgeBottom);
            box(s, area(row + 1, first, row + 1, last), QString::fromUtf8(captions[i]), caption, HAlign::Center,
                VAlign::Top);
        }
        s.setRowHeight(row, 22);
    };
    // The buyer's position box has no cell of its own among the arguments: the blank gives it
    // fixed columns, and only the receiver's name is passed for that side.
    signatures(28, "Товар (груз) передал / услуги, результаты работ, права сдал",
               "Товар (груз) получил / услуги, результаты работ, права принял", TransferPost, TransferName,
               ReceiverName);
    box(s, area(ShipDate.row, 2, ShipDate.row, 10), QStringLiteral("Дата отгрузки, передачи (сдачи)"), small,
        HAlign::Left, VAlign::Bottom);
    box(s, area(ShipDate.row, ShipDate.col, ShipDate.row, 26), {}, small, HAlign::Left, VAlign::Bottom);
    s.range(area(ShipDate.row, ShipDate.col, ShipDate.row, 26)).setBorders(EdgeBottom);
    box(s, area(ShipDate.row, 28, ShipDate.row, 34), QStringLiteral("Дата получения (приемки)"), small, HAlign::Left,
        VAlign::Bottom);
    // The transfer has a text for the seller's date only, so the buyer's is printed as a line to
    // complete by hand.
    box(s, area(ShipDate.row, 35, ShipDate.row, 44), QStringLiteral("«___» ____________ 20__ г."), small,
        HAlign::Left, VAlign::Bottom);
    // The same block again for the persons responsible for the record, with the same heading on
    // both sides.
    signatures(33, "Ответственный за правильность оформления факта хозяйственной жизни",
               "Ответственный за правильность оформления факта хозяйственной жизни", ResponsiblePost,
               ResponsibleName, ReceiverResponsible);
    box(s, area(upd::SellerLine.row, 2, upd::SellerLine.row, 26), {}, small, HAlign::Left, VAlign::Bottom, true);
    s.range(area(upd::SellerLine.row, 2, upd::SellerLine.row, 26)).setBorders(EdgeBottom);
    box(s, area(upd::BuyerLine.row, upd::BuyerLine.col, upd::BuyerLine.row, 44), {}, small, HAlign::Left, VAlign::Bottom, true);
    s.range(area(upd::BuyerLine.row, upd::BuyerLine.col, upd::BuyerLine.row, 44)).setBorders(EdgeBottom);
    s.setRowHeight(upd::SellerLine.row, 22);
    box(s, area(37, 2, 37, 26),
        QStringLiteral("Наименование экономического субъекта – составителя документа (в т.ч. комиссионера / агента)"),
        caption, HAlign::Center, VAlign::Top, true);
    box(s, area(37, 28, 37, 44), QStringLiteral("Наименование экономического субъекта – составителя документа"),
        caption, HAlign::Center, VAlign::Top, true);
    // The gaps and the captions as narrow as they read.
    for (const int r : {24, 27, 32})
        s.setRowHeight(r, 4);
    // Has to come after the drawing above and the common height, which would otherwise set these
    // rows taller again. Row 37 holds the captions under the two parties' names.
    for (const int r : {30, 35, 37})
        s.setRowHeight(r, 8);
    box(s, area(38, 2, 38, 6), QStringLiteral("М.П."), small, HAlign::Left, VAlign::Top);
    // A document of a few lines keeps to one sheet.
    office::PageSetup page;
    // The invoice's setup gave 20 here. Only the top and bottom margins are named this time; the
    // landscape page, the side margins and the fit to width were set by VatInvoiceBlank.
    page.top = 12;
    page.bottom = 12;
    s.setPageSetup(page);
    box(s, area(38, 28, 38, 32), QStringLiteral("М.П."), small, HAlign::Left, VAlign::Top);
    s.select({1, 1});
    return wb;
}

}  // namespace

// Starts from the invoice's source, as its cells keep their addresses and texts in this blank,
// then replaces the name and the drawing and adds the cells of the transfer part.
office::BlankSource UpdBlankSource(bool form2021)
{
    office::BlankSource source = VatInvoiceBlankSource(form2021);
    source.path = form2021 ? QStringLiteral("УПД-2021.xlsx") : QStringLiteral("УПД.xlsx");
    // Replaces the drawing copied from the invoice's source, which would give a sheet without the
    // cells added below.
    source.workbook = [form2021] { return UpdBlank(form2021); };
    const auto empty = [](Cell c) { return office::BlankCell{1, c, QString()}; };
    using namespace upd;
    // Appended to the invoice's list, so both sets of cells are named. The status and the dash
    // have to read exactly as UpdBlank draws them.
    source.cells << office::BlankCell{1, Status, QStringLiteral("Статус:    1")} << empty({SheetCountRow, 2})
                 << empty(Basis) << office::BlankCell{1, Transport, QStringLiteral("—")} << empty(TransferPost)
                 << empty(TransferName) << empty(ReceiverName) << empty(ShipDate) << empty(ResponsiblePost)
                 << empty(ResponsibleName) << empty(ReceiverResponsible) << empty(upd::SellerLine) << empty(upd::BuyerLine);
    return source;
}

}  // namespace kv
