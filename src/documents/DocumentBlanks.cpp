/*
 * Draws the blanks of the invoice and the act cell by cell and gathers them with the blanks built
 * elsewhere into one list of sources. Each source pairs a file name and a function that builds the
 * workbook with the list of cells to be filled. The drawing functions place boxes by literal rows
 * and columns, while the cell lists use the constants of the invoice and act namespaces, so a
 * change of layout has to be made in both. The last step wraps each building function so that its
 * workbook also passes through the text fitting before it is handed out.
 */
#include "documents/DocumentBlanks.h"

#include "documents/BlankDrawing.h"
#include "documents/SheetFit.h"
#include "documents/Envelope.h"
#include "documents/GoodsWayBill.h"
#include "documents/InvoiceRegister.h"
#include "documents/ProxyDocument.h"
#include "documents/ReconciliationAct.h"
#include "documents/FreightReceipt.h"
#include "documents/ActRegister.h"
#include "documents/WayBillOlderForms.h"
#include "documents/WayBillDocument.h"
#include "documents/WayListFrame.h"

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

// "Счет на оплату" as the company prints it: the bank box of the recipient
// on top, the title, the parties, the table of lines (row 19 is the template
// line), the totals and the signatures. Columns B to AK are narrow; the text
// column D:U is as wide as the engine's line measurer (320 pixels of Arial
// 8 pt and the cell's margins).
Workbook invoiceBlank()
{
    // Sheets, rows and columns count from 1 here. The sheet is held by reference inside wb, so wb
    // has to outlive every use of s.
    Workbook wb = Workbook::create(QStringLiteral("Счет"), arial(8));
    Sheet& s = wb.sheet(1);
    s.setColumnWidth(1, 1.57);
    // 36 equal columns, B to AK, form a grid, and a field gets its width from the number of
    // columns it spans: the text column D:U takes 18 of them. Changing 2.71 therefore resizes
    // every field, the text column that must suit the line measurer included.
    for (int c = 2; c <= 37; ++c)
        s.setColumnWidth(c, 2.71);
    // The common height goes first because the rows that need another one, such as 10, 14 or 25,
    // override it further down. Moved to the end, this loop would flatten them.
    for (int r = 1; r <= 32; ++r)
        s.setRowHeight(r, 11.25);

    const Font small = arial(8);
    const Font caption = arial(7);
    const Font bold9 = arial(9, true);

    // The recipient's bank box: rows 2 to 8, columns B to AK.
    box(s, area(2, 2, 3, 23), {}, small, HAlign::Left, VAlign::Top, true);                    // bank name
    // The small caption sits in row 4 under the two rows of the bank name, with no line between
    // them, since the frames are drawn separately below.
    box(s, area(4, 2, 4, 23), QStringLiteral("Банк получателя"), caption, HAlign::Left, VAlign::Bottom);
    box(s, area(2, 24, 2, 25), QStringLiteral("БИК"), small);
    box(s, area(2, 26, 2, 37), {}, small);                                                      // BIC
    box(s, area(3, 24, 4, 25), QStringLiteral("Сч. №"), small, HAlign::Left, VAlign::Top);
    box(s, area(3, 26, 4, 37), {}, small, HAlign::Left, VAlign::Top);                           // corr. account
    // Row 5 holds two label and value pairs side by side. The values start at columns 5 and 14,
    // which are invoice::INN and invoice::KPP, so moving a box means moving its constant.
    box(s, area(5, 2, 5, 4), QStringLiteral("ИНН"), small);
    box(s, area(5, 5, 5, 12), {}, small);                                                       // INN
    box(s, area(5, 13, 5, 13), QStringLiteral("КПП"), small);
    box(s, area(5, 14, 5, 23), {}, small);                                                      // KPP
    // The account label and its value run over rows 5 to 8, beside both the tax numbers and the
    // recipient on the left.
    box(s, area(5, 24, 8, 25), QStringLiteral("Сч. №"), small, HAlign::Left, VAlign::Top);
    box(s, area(5, 26, 8, 37), {}, small, HAlign::Left, VAlign::Top);                           // account
    box(s, area(6, 2, 7, 23), {}, small, HAlign::Left, VAlign::Top, true);                      // recipient
    box(s, area(8, 2, 8, 23), QStringLiteral("Получатель"), caption, HAlign::Left, VAlign::Bottom);
    // These frames are not the boxes above: one frame can enclose several of them. For example
    // rows 2 to 4, columns 2 to 23, hold the bank name and its caption, and columns 2 to 12 of row
    // 5 hold a label with its number.
    for (const Area& a : {area(2, 2, 4, 23), area(2, 24, 2, 25), area(2, 26, 2, 37), area(3, 24, 4, 25),
                          area(3, 26, 4, 37), area(5, 2, 5, 12), area(5, 13, 5, 23), area(6, 2, 8, 23),
                          area(5, 24, 8, 25), area(5, 26, 8, 37)}) {
        // Each frame is drawn as four strips, the first row, last row, first column and last
        // column, with one edge apiece. Setting edges on the whole area instead could draw lines
        // through the inside, between a value and its caption.
        s.range({a.first, {a.first.row, a.last.col}}).setBorders(office::EdgeTop);
        s.range({{a.last.row, a.first.col}, a.last}).setBorders(EdgeBottom);
        s.range({a.first, {a.last.row, a.first.col}}).setBorders(office::EdgeLeft);
        s.range({{a.first.row, a.last.col}, a.last}).setBorders(office::EdgeRight);
    }
    s.setRowHeight(2, 12);
    s.setRowHeight(3, 12);

    // Title and rule.
    box(s, area(10, 2, 10, 37), {}, arial(14, true), HAlign::Left, VAlign::Center);
    s.setRowHeight(10, 24);
    s.range(area(11, 2, 11, 37)).setBorders(EdgeBottom, office::LineStyle::Medium);
    s.setRowHeight(11, 6);

    // The parties and the basis.
    box(s, area(14, 2, 14, 6), QStringLiteral("Поставщик\n(Исполнитель):"), small, HAlign::Left, VAlign::Top, true);
    box(s, area(14, 7, 14, 37), {}, arial(8, true), HAlign::Left, VAlign::Top, true);
    s.setRowHeight(14, 24);
    box(s, area(16, 2, 16, 6), QStringLiteral("Покупатель\n(Заказчик):"), small, HAlign::Left, VAlign::Top, true);
    box(s, area(16, 7, 16, 37), {}, arial(8, true), HAlign::Left, VAlign::Top, true);
    s.setRowHeight(16, 24);
    box(s, area(17, 2, 17, 6), QStringLiteral("Основание:"), small, HAlign::Left, VAlign::Top);
    box(s, area(17, 7, 17, 37), {}, small, HAlign::Left, VAlign::Top, true);
    s.setRowHeight(17, 24);  // above 20 points: the basis is printed

    // The table: headings and the template line.
    const Area headings[] = {area(18, 2, 18, 3),   area(18, 4, 18, 21),  area(18, 22, 18, 24),
                             area(18, 25, 18, 27), area(18, 28, 18, 32), area(18, 33, 18, 37)};
    const char* const titles[] = {"№", "Товары (работы, услуги)", "Кол-во", "Ед.", "Цена", "Сумма"};
    for (int i = 0; i < 6; ++i) {
        box(s, headings[i], QString::fromUtf8(titles[i]), arial(8, true), HAlign::Center, VAlign::Center, true);
        s.range(headings[i]).setBorders(AllEdges);
    }
    // The heavier lines come after the loop so that they replace the ordinary top and bottom edges
    // it has just set across the row.
    s.range(area(18, 2, 18, 37)).setBorders(office::EdgeTop | EdgeBottom, office::LineStyle::Medium);
    s.setRowHeight(18, 12);
    const Area line[] = {area(19, 2, 19, 3),   area(19, 4, 19, 21),  area(19, 22, 19, 24),
                         area(19, 25, 19, 27), area(19, 28, 19, 32), area(19, 33, 19, 37)};
    const HAlign align[] = {HAlign::Center, HAlign::Left, HAlign::Right, HAlign::Left, HAlign::Right, HAlign::Right};
    for (int i = 0; i < 6; ++i) {
        // Only index 1, the text of the goods, wraps; numbers, units and amounts stay on one line.
        box(s, line[i], {}, small, align[i], VAlign::Top, i == 1);
        s.range(line[i]).setBorders(AllEdges);
    }
    s.range(line[4]).setNumberFormat(QStringLiteral("# ##0,00"));
    s.range(line[5]).setNumberFormat(QStringLiteral("# ##0,00"));
    // The outer left and right edges are set on the single end cells, columns 2 and 37, so the
    // inner column lines of the row keep their ordinary weight.
    s.range(area(19, 2, 19, 2)).setBorders(office::EdgeLeft, office::LineStyle::Medium);
    s.range(area(19, 37, 19, 37)).setBorders(office::EdgeRight, office::LineStyle::Medium);
    s.range(area(19, 2, 19, 37)).setBorders(EdgeBottom, office::LineStyle::Medium);
    s.setRowHeight(19, 12);
    s.setRowHeight(20, 6);

    // Totals: labels in AF (written right to left into the empty cells
    // before them), amounts in AG:AK.
    const char* const totals[] = {"Итого:", "", "Всего к оплате:"};
    // Rows 21, 22 and 23 are TotalRow and the two after it. The middle label stays empty because
    // the VAT label depends on the document, yet its row gets the same font and number format as
    // the others.
    for (int i = 0; i < 3; ++i) {
        const int r = 21 + i;
        box(s, area(r, 32, r, 32), QString::fromUtf8(totals[i]), arial(8, true), HAlign::Right);
        box(s, area(r, 33, r, 37), {}, arial(8, true), HAlign::Right);
        s.range(area(r, 33, r, 37)).setNumberFormat(QStringLiteral("# ##0,00"));
    }
    // Rows 24 and 25 take the count of lines and the amount in words. The count stands right under
    // the last total, row 23, which matches countGap 1 in invoice::Lines: 23 + 1 = 24.
    box(s, area(24, 2, 24, 37), {}, small);
    box(s, area(25, 2, 25, 37), {}, arial(9, true), HAlign::Left, VAlign::Top, true);
    s.setRowHeight(25, 24);
    s.range(area(26, 2, 26, 37)).setBorders(EdgeBottom, office::LineStyle::Medium);
    s.setRowHeight(26, 6);

    // Signatures: the head (row 28) and the accountant (rows 29 and 30).
    box(s, area(28, 2, 28, 6), QStringLiteral("Руководитель"), bold9, HAlign::Left, VAlign::Bottom);
    // Columns 7 to 19 are a bare underlined strip for the signature; column 20 is left without a
    // line so that it stays apart from the name starting at column 21.
    s.range(area(28, 7, 28, 19)).setBorders(EdgeBottom);
    box(s, area(28, 21, 28, 37), {}, small, HAlign::Left, VAlign::Bottom);
    s.range(area(28, 21, 28, 37)).setBorders(EdgeBottom);
    s.setRowHeight(28, 18);
    s.setRowHeight(29, 8);
    box(s, area(30, 2, 30, 6), QStringLiteral("Бухгалтер"), bold9, HAlign::Left, VAlign::Bottom);
    s.range(area(30, 7, 30, 19)).setBorders(EdgeBottom);
    box(s, area(30, 21, 30, 37), {}, small, HAlign::Left, VAlign::Bottom);
    s.range(area(30, 21, 30, 37)).setBorders(EdgeBottom);
    s.setRowHeight(30, 18);

    office::PageSetup page;
    page.landscape = false;
    page.left = 28;
    page.right = 20;
    page.top = 28;
    page.bottom = 28;
    // One page across, with the number of pages down left open, because the table grows when line
    // rows are inserted.
    page.fitToPages = std::pair{1, 0};
    s.setPageSetup(page);
    s.select({1, 1});
    return wb;
}

// "Акт" of services rendered: the title, the executor, the customer and the
// basis, the table of lines (row 11 is the template line), the totals, the
// summary and the words, the statement of acceptance and the signatures of
// both sides. Columns B to AH; the text column D:T is at least as wide as
// the engine's line measurer (360 pixels).
Workbook actBlank()
{
    Workbook wb = Workbook::create(QStringLiteral("Акт"), arial(8));
    Sheet& s = wb.sheet(1);
    s.setColumnWidth(1, 1.57);
    // The grid ends at column 34 here, three columns short of the invoice, so the two blanks share
    // no column numbers beyond the first two fields of the table.
    for (int c = 2; c <= 34; ++c)
        s.setColumnWidth(c, 2.71);
    for (int r = 1; r <= 30; ++r)
        s.setRowHeight(r, 11.25);
    const Font small = arial(8);
    const Font bold8 = arial(8, true);

    box(s, area(3, 2, 3, 34), {}, arial(14, true), HAlign::Left, VAlign::Center, true);
    s.setRowHeight(3, 24);
    s.range(area(4, 2, 4, 34)).setBorders(EdgeBottom, office::LineStyle::Medium);
    s.setRowHeight(4, 6);
    box(s, area(5, 2, 5, 5), QStringLiteral("Исполнитель:"), small, HAlign::Left, VAlign::Top);
    box(s, area(5, 6, 5, 34), {}, bold8, HAlign::Left, VAlign::Top, true);
    s.setRowHeight(5, 24);
    box(s, area(7, 2, 7, 5), QStringLiteral("Заказчик:"), small, HAlign::Left, VAlign::Top);
    box(s, area(7, 6, 7, 34), {}, bold8, HAlign::Left, VAlign::Top, true);
    s.setRowHeight(7, 24);
    box(s, area(8, 2, 8, 5), QStringLiteral("Основание:"), small, HAlign::Left, VAlign::Top);
    box(s, area(8, 6, 8, 34), {}, small, HAlign::Left, VAlign::Top, true);
    s.setRowHeight(8, 24);  // above 20 points: the basis is printed

    const Area headings[] = {area(10, 2, 10, 3),   area(10, 4, 10, 20),  area(10, 21, 10, 23),
                             area(10, 24, 10, 25), area(10, 26, 10, 29), area(10, 30, 10, 34)};
    const char* const titles[] = {"№", "Наименование работ, услуг", "Кол-во", "Ед.", "Цена", "Сумма"};
    for (int i = 0; i < 6; ++i) {
        box(s, headings[i], QString::fromUtf8(titles[i]), bold8, HAlign::Center, VAlign::Center, true);
        s.range(headings[i]).setBorders(AllEdges);
    }
    s.range(area(10, 2, 10, 34)).setBorders(office::EdgeTop | EdgeBottom, office::LineStyle::Medium);
    s.setRowHeight(10, 12);
    // As in the invoice, index i ties the four arrays together. The first columns 2, 4, 21, 24, 26
    // and 30 have to stay equal to ColNumber to ColSum of the act namespace.
    const Area line[] = {area(11, 2, 11, 3),   area(11, 4, 11, 20),  area(11, 21, 11, 23),
                         area(11, 24, 11, 25), area(11, 26, 11, 29), area(11, 30, 11, 34)};
    const HAlign align[] = {HAlign::Center, HAlign::Left, HAlign::Right, HAlign::Left, HAlign::Right, HAlign::Right};
    for (int i = 0; i < 6; ++i) {
        box(s, line[i], {}, small, align[i], VAlign::Top, i == 1);
        s.range(line[i]).setBorders(AllEdges);
    }
    s.range(line[4]).setNumberFormat(QStringLiteral("# ##0,00"));
    s.range(line[5]).setNumberFormat(QStringLiteral("# ##0,00"));
    s.range(area(11, 2, 11, 34)).setBorders(EdgeBottom, office::LineStyle::Medium);
    s.setRowHeight(11, 12);
    s.setRowHeight(12, 6);

    const char* const totals[] = {"Итого:", "", "Всего:"};
    // The totals take rows 13 to 15, with labels in column 29 and amounts from column 30. The
    // right-aligned labels are wider than their single column and need the cells to their left
    // empty.
    for (int i = 0; i < 3; ++i) {
        const int r = 13 + i;
        box(s, area(r, 29, r, 29), QString::fromUtf8(totals[i]), bold8, HAlign::Right);
        box(s, area(r, 30, r, 34), {}, bold8, HAlign::Right);
        s.range(area(r, 30, r, 34)).setNumberFormat(QStringLiteral("# ##0,00"));
    }
    // Row 16 is left blank, so the summary is in row 17 and the words in row 18: the last total 15
    // plus countGap 2 gives 17. The cell list reaches them as TotalRow + 4 and TotalRow + 5.
    box(s, area(17, 2, 17, 34), {}, small);
    box(s, area(18, 2, 18, 34), {}, arial(9, true), HAlign::Left, VAlign::Top, true);
    s.setRowHeight(18, 24);
    box(s, area(19, 2, 19, 34),
        QStringLiteral("Вышеперечисленные услуги выполнены полностью и в срок. Заказчик претензий по объему, "
                       "качеству и срокам оказания услуг не имеет."),
        small, HAlign::Left, VAlign::Top, true);
    s.setRowHeight(19, 24);
    s.range(area(20, 2, 20, 34)).setBorders(EdgeBottom, office::LineStyle::Medium);
    s.setRowHeight(20, 6);

    box(s, area(22, 2, 22, 19), QStringLiteral("ИСПОЛНИТЕЛЬ"), bold8, HAlign::Left, VAlign::Bottom);
    box(s, area(22, 21, 22, 34), QStringLiteral("ЗАКАЗЧИК"), bold8, HAlign::Left, VAlign::Bottom);
    s.setRowHeight(22, 14);
    box(s, area(25, 2, 25, 19), {}, small, HAlign::Left, VAlign::Top, true);
    box(s, area(25, 21, 25, 34), {}, small, HAlign::Left, VAlign::Top, true);
    s.setRowHeight(25, 24);
    // Right alignment puts the filled text at the far end of the underlined strip and leaves its
    // left part free for a signature by hand.
    box(s, area(27, 2, 27, 19), {}, small, HAlign::Right, VAlign::Bottom);
    box(s, area(27, 21, 27, 34), {}, small, HAlign::Right, VAlign::Bottom);
    s.range(area(27, 2, 27, 19)).setBorders(EdgeBottom);
    s.range(area(27, 21, 27, 34)).setBorders(EdgeBottom);
    s.setRowHeight(27, 18);
    box(s, area(28, 2, 28, 19), QStringLiteral("М.П."), arial(7));
    box(s, area(28, 21, 28, 34), QStringLiteral("М.П."), arial(7));

    office::PageSetup page;
    page.landscape = false;
    page.left = 28;
    page.right = 20;
    page.top = 28;
    page.bottom = 28;
    page.fitToPages = std::pair{1, 0};
    s.setPageSetup(page);
    s.select({1, 1});
    return wb;
}

}  // namespace

QList<office::BlankSource> DocumentBlanks()
{
    office::BlankSource invoiceSource;
    invoiceSource.path = QStringLiteral("Счет.xlsx");
    // The function itself is stored, not its result, so the workbook is drawn only when the source
    // is asked for it.
    invoiceSource.workbook = invoiceBlank;
    // Makes an entry on sheet 1 for a cell the blank leaves without text. Cells that do carry text
    // are listed in full, and that text repeats what the drawing function writes there, so the two
    // must be changed together.
    const auto empty = [](Cell c) { return office::BlankCell{1, c, QString()}; };
    {
        using namespace invoice;
        // The using directive is confined to this block because the invoice and act namespaces
        // share names such as Title, Basis and LineRow, which would be ambiguous if both were open
        // at once.
        invoiceSource.cells = {
        empty(BankName),   empty(BIK),   empty(CorAccount), empty(BankAccount), empty(INN),   empty(KPP),
        empty(Recipient),  empty(Title), empty(Seller),     empty(Buyer),       empty(Basis),
        empty({LineRow, ColNumber}), empty({LineRow, ColText}), empty({LineRow, ColQuantity}),
        empty({LineRow, ColUnit}),   empty({LineRow, ColPrice}), empty({LineRow, ColSum}),
        {1, {TotalRow, ColVatLabel}, QStringLiteral("Итого:")}, empty({TotalRow, ColSum}),
        empty({TotalRow + 1, ColVatLabel}), empty({TotalRow + 1, ColSum}),
        {1, {TotalRow + 2, ColVatLabel}, QStringLiteral("Всего к оплате:")}, empty({TotalRow + 2, ColSum}),
        empty({TotalRow + 3, 2}), empty({TotalRow + 4, 2}),
        {1, HeadTitle, QStringLiteral("Руководитель")}, empty(HeadName),
        {1, {AccountantRow2, 2}, QStringLiteral("Бухгалтер")}, empty(AccountantName),
    };
    }
    office::BlankSource actSource;
    actSource.path = QStringLiteral("Акт.xlsx");
    actSource.workbook = actBlank;
    {
        using namespace act;
        actSource.cells = {
            empty(Title), empty(Executor), empty(Customer), empty(Basis),
            empty({LineRow, ColNumber}), empty({LineRow, ColText}), empty({LineRow, ColQuantity}),
            empty({LineRow, ColUnit}),   empty({LineRow, ColPrice}), empty({LineRow, ColSum}),
            {1, {TotalRow, ColVatLabel}, QStringLiteral("Итого:")}, empty({TotalRow, ColSum}),
            empty({TotalRow + 1, ColVatLabel}), empty({TotalRow + 1, ColSum}),
            {1, {TotalRow + 2, ColVatLabel}, QStringLiteral("Всего:")}, empty({TotalRow + 2, ColSum}),
            empty({TotalRow + 4, 2}), empty({TotalRow + 5, 2}),
            {1, {22, 2}, QStringLiteral("ИСПОЛНИТЕЛЬ")}, {1, {22, 21}, QStringLiteral("ЗАКАЗЧИК")},
            empty(ExecutorName), empty(CustomerName), empty(ExecutorSign), empty(CustomerSign),
        };
    }
    QList<office::BlankSource> sources = {invoiceSource,          actSource, VatInvoiceBlankSource(true), VatInvoiceBlankSource(false),
            UpdBlankSource(true), UpdBlankSource(false), InvoiceRegisterBlankSource(),
            ProxyBlankSource(),     EnvelopeBlankSource(), WayBillBlankSource(), WayBill2021BlankSource(),
            WayBillOldBlankSource(), GoodsWayBillBlankSource(), ReconciliationActBlankSource(),
            FreightReceiptBlankSource(), ActRegisterBlankSource()};
    // The way list blanks come as a list of their own and have to be added before the loop below,
    // or they would miss the fitting.
    sources << waylist::WayListBlankSources();
    // Every blank's own texts hold in their boxes on paper.
    for (office::BlankSource& source : sources) {
        // A source without a building function is left as it is, so the wrapper never holds an
        // empty one to call.
        if (!source.workbook)
            continue;
        // The capture copies the old function into make before the assignment replaces it; reading
        // source.workbook inside the body instead would make the wrapper call itself. The cells
        // are copied too, so the wrapper does not depend on the list staying alive, but changes
        // made to source.cells afterwards do not reach it.
        source.workbook = [make = source.workbook, cells = source.cells] {
            Workbook wb = make();
            FitBlankTexts(wb, cells);
            return wb;
        };
    }
    return sources;
}

}  // namespace kv
