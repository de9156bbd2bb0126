/*
 * Turns a list of orders into a filled register workbook, shows it and logs it. The blank is
 * either opened from the blanks folder or drawn by code, and both must keep the cell positions of
 * the actregister namespace, because the filling writes by those positions and looks nothing up.
 * The filling goes from top to bottom: parties, title and signatures first, then one row per
 * order, then the totals. Repeating the order row pushes everything under it down, so the texts
 * below are either written before that step or addressed from the last order row. Money is summed
 * while the rows are written, and the VAT is worked out once from that sum.
 */
#include "documents/ActRegister.h"

#include "documents/BlankDrawing.h"
#include "documents/DocRoutines.h"
#include "documents/InvoiceRegister.h"
#include "documents/PDUnit.h"
#include "documents/SheetFit.h"
#include "documents/SubWorkerRequest.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"

#include <optional>

namespace kv {

using db::Query;
using office::Cell;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

namespace {

const QString kError = QStringLiteral("Ошибка");
// Stands in for the signatory of either side when none is stored, so the brackets of the signature
// line still leave room for a handwritten name.
const QString kNoSigner = QStringLiteral("______________");

// The register as the company prints it: the title, the city and date,
// the preamble, the column heads in row 11, the order row 12, the three
// total rows, the words and the signatures.
Workbook registerBlank()
{
    using blank::arial;
    using blank::area;
    using blank::box;
    namespace r = actregister;
    Workbook wb = Workbook::create(QStringLiteral("Акт-реестр"), arial(8));
    Sheet& s = wb.sheet(1);
    // Widths and heads are both indexed by column number minus one and sized by Columns, so a new
    // column needs an entry in each array and a matching write in the order loop.
    const double widths[r::Columns] = {4, 10, 15, 15, 10, 12, 7, 8, 7, 8, 11, 9, 11};
    for (int c = 1; c <= r::Columns; ++c)
        s.setColumnWidth(c, widths[c - 1]);
    box(s, area(1, 1, 1, 13), {}, arial(12, true), HAlign::Left);
    s.cell(r::City).setFont(arial(9));
    s.cell(r::Date).setFont(arial(9)).setAlignment(HAlign::Right);
    box(s, area(5, 1, 9, 13), {}, arial(9), HAlign::Left, VAlign::Top, true);
    const char* const heads[r::Columns] = {"№", "Дата", "Погрузка", "Разгрузка", "Гос. номер", "Водитель", "Часы", "Цена часа",
                                           "Пробег", "Цена км", "Сумма без расходов", "Расходы", "Сумма"};
    for (int c = 1; c <= r::Columns; ++c)
        s.set(11, c, QString::fromUtf8(heads[c - 1]));
    s.range(area(11, 1, 11, 13)).setFont(arial(8, true)).setAlignment(HAlign::Center, VAlign::Center).setWrap(true).setBorders(office::AllEdges);
    s.setRowHeight(11, 24);
    s.range(area(r::OrderRow, 1, r::OrderRow, 13)).setBorders(office::AllEdges).setAlignment({}, VAlign::Top);
    // Only the loading, unloading and driver cells wrap. The wrap is set on the template row,
    // before it is repeated for the orders.
    for (int c : {3, 4, 6})
        s.cell({r::OrderRow, c}).setWrap(true);
    // Row 14 gets no label here: its text carries the VAT rate, which is known only when the
    // register is filled.
    s.set(13, 11, QStringLiteral("Итого:"));
    s.set(15, 11, QStringLiteral("Всего:"));
    s.range(area(13, 11, 15, 13)).setFont(arial(8, true));
    box(s, area(17, 1, 17, 13), {}, arial(9), HAlign::Left, VAlign::Top, true);
    // The two halves of row 19 start at columns 1 and 7, the cells of ExecutorSign and
    // CustomerSign; a merged box takes its text in its first cell.
    box(s, area(19, 1, 19, 6), {}, arial(9));
    box(s, area(19, 7, 19, 13), {}, arial(9));
    office::PageSetup page;
    page.landscape = true;
    page.fitToPages = std::make_pair(1, 0);
    s.setPageSetup(page);
    return wb;
}

// Decides the wording of both parties: a sole trader acts on his own basis, while a company is
// represented by somebody. The match is case-sensitive, and the short form counts only at the
// start and with its space, so a name beginning with "ИПС" is not taken for one.
bool soleTrader(const QString& name)
{
    return name.startsWith(QStringLiteral("ИП ")) || name.contains(QStringLiteral("Индивидуальный"));
}

}  // namespace

// Describes the blank for the blank set: its file name, the function that draws it, and the cells
// on sheet 1 that matter to the filling. The positions are those before the order row is repeated,
// which is why the label "Итого:" is given at row 13, directly under the template row.
office::BlankSource ActRegisterBlankSource()
{
    namespace r = actregister;
    office::BlankSource source;
    source.path = QStringLiteral("АктРеестр.xlsx");
    source.workbook = registerBlank;
    for (const Cell c : {r::Title, r::City, r::Date, r::Preamble, Cell{r::WordsRow, 1}, r::ExecutorSign, r::CustomerSign})
        source.cells << office::BlankCell{1, c, QString()};
    source.cells << office::BlankCell{1, {13, 11}, QStringLiteral("Итого:")};
    return source;
}

// Fills the blank and hands the workbook over without showing it, so a caller can check or output
// it by itself. Sums go to totals only when the caller passes a pointer. An empty order list is
// refused before the blank is looked for.
Workbook BuildActRegister(AppContext& ctx, const ActRegisterRequest& req, ActRegisterTotals* totals)
{
    namespace r = actregister;
    db::Database& db = ctx.db();
    if (req.orders.isEmpty())
        throw DocumentError(kError, QStringLiteral("<b>Не найдены заказы</b> для формирования подробного акта."));
    ExtractData firm(ctx);
    firm.LoadData(req.firmId);

    const office::BlankLocator blanks(ctx.env().ProgramDir + QStringLiteral("Бланки"));
    office::BlankRequest request;
    request.blank = QStringLiteral("АктРеестр.xls");
    request.firmId = req.firmId;
    // Held in an optional because the workbook has to outlive the try block that opens it.
    std::optional<Workbook> opened;
    try {
        // Finding and opening share one try, so an OfficeError from either step reaches the caller
        // as a DocumentError.
        opened.emplace(Workbook::open(blanks.find(request)));
    } catch (const office::OfficeError& e) {
        throw DocumentError(kError, QStringLiteral("Не открылся бланк <b>АктРеестр</b>:<br>%1").arg(e.message()));
    }
    Sheet& s = opened->sheet(1);

    Query c(db, QStringLiteral("select Организация, ПолноеНаим, ВЛице, НаОсновании, Подпись from Клиенты where ID=:ID"));
    c.bind(QStringLiteral("ID"), req.clientId).open();
    const QString clientName = c.str(QStringLiteral("ПолноеНаим")).trimmed();
    const QString inPerson = c.str(QStringLiteral("ВЛице"));
    const QString basis = c.str(QStringLiteral("НаОсновании"));
    // A sole trader needs only the basis, a company both the representative and the basis. If one
    // of them is empty the clause stays empty as a whole, and the preamble goes from the client's
    // name straight to "с другой стороны".
    QString clause;
    if (soleTrader(clientName) && !basis.isEmpty())
        clause = QStringLiteral(", действующий на основании ") + basis + QStringLiteral(", в дальнейшем именуемый «Заказчик»");
    else if (!soleTrader(clientName) && !inPerson.isEmpty() && !basis.isEmpty())
        clause = QStringLiteral(", в лице ") + inPerson + QStringLiteral(", действующего на основании ") + basis
                 + QStringLiteral(", в дальнейшем именуемое «Заказчик»");
    const QString clientSigner = c.str(QStringLiteral("Подпись")).isEmpty() ? kNoSigner : c.str(QStringLiteral("Подпись"));
    const QString firmSigner = firm.DirMark.isEmpty() ? kNoSigner : firm.DirMark;

    const QString day = QStringLiteral("dd.MM.yyyy");
    // A document title wins over the period: "12 от 05.03.2023" gives "Акт-реестр № 12 от
    // 05.03.2023". Without one, differing ends print as a range and equal ends as a single day.
    if (!req.docTitle.isEmpty())
        s.set(r::Title, QStringLiteral("Акт-реестр № ") + req.docTitle);
    else if (req.begin != req.end)
        s.set(r::Title, QStringLiteral("Акт-реестр с ") + req.begin.toString(day) + QStringLiteral(" по ") + req.end.toString(day));
    else
        s.set(r::Title, QStringLiteral("Акт-реестр за ") + req.begin.toString(day));
    s.set(r::City, firm.City);
    s.set(r::Date, req.end.toString(day));
    QString preamble = firm.FirmFullName;
    if (soleTrader(firm.FirmFullName))
        preamble += QStringLiteral(", действующий на основании ") + firm.ClientBasis + QStringLiteral(", в дальнейшем именуемый «Исполнитель», ");
    else
        preamble += QStringLiteral(", в лице ") + firm.ClientDirector + QStringLiteral(", действующего на основании ") + firm.ClientBasis
                    + QStringLiteral(", в дальнейшем именуемое «Исполнитель», ");
    preamble += QStringLiteral("с одной стороны, и ") + clientName + clause
                + QStringLiteral(", с другой стороны, заключили настоящий Акт о нижеследующем:");
    s.set(r::Preamble, preamble);
    // The signatures go in now, while they are still in row 19; once the order row is repeated for
    // n orders that row lies n - 1 rows lower.
    s.set(r::ExecutorSign, QStringLiteral("Исполнитель __________________ (") + GetShortName(firmSigner) + u')');
    s.set(r::CustomerSign, QStringLiteral("Заказчик __________________ (") + GetShortName(clientSigner) + u')');

    // Every order, also one without its vehicle or driver.
    TPDForm pd(ctx);
    // No document is issued through pd here. It supplies the ending of the order query and the
    // prices of each order, and its options are loaded before either is asked for.
    pd.Options = DocumentOptions::Load(ctx);
    Query q(db);
    q.add(QStringLiteral("select Заказы.ID as ID, НачалоЗаказа, ОкончаниеЗаказа, Загрузка, Разгрузка, Авто.Номер as Номер,"));
    q.add(QStringLiteral("Водители.Водитель as Водитель, ОбщееВремя, Экспедирование, Межгород, Тариф_ID, Заказы.ТипТС_ID as ТипТС_ID,"));
    q.add(QStringLiteral("Оплата.СуммаКлиенту as СуммаКлиенту, Оплата.Пробег as КМ from Заказы"));
    // The left join on the payment keeps an order that has no payment row as well, so a chosen
    // order is not lost from the register for want of a joined record.
    q.add(QStringLiteral("left join Оплата on Оплата.Заказ_ID=Заказы.ID left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID"));
    q.add(QStringLiteral("where Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("Заказы"), req.orders)));
    q.add(pd.CurPriority());
    q.open();
    // One order uses the template row itself and none leaves it empty, so rows are repeated only
    // from two orders on. The repeat must precede the loop, or the second order would overwrite
    // the total row.
    const int n = q.recordCount();
    if (n >= 2)
        s.repeatRow(r::OrderRow, n);
    Money total;
    int row = r::OrderRow;
    for (int i = 1; !q.eof(); q.next(), ++i, ++row) {
        const int id = q.integer(QStringLiteral("ID"));
        const Money sum = q.money(QStringLiteral("СуммаКлиенту"));
        s.set(row, 1, double(i));
        s.set(row, 2, q.dateTime(QStringLiteral("ОкончаниеЗаказа")).toString(day));
        s.set(row, 3, q.str(QStringLiteral("Загрузка")));
        s.set(row, 4, q.str(QStringLiteral("Разгрузка")));
        s.set(row, 5, q.str(QStringLiteral("Номер")));
        s.set(row, 6, GetShortName(q.str(QStringLiteral("Водитель"))));
        // An intercity order is shown as one unit at the fixed price of its tariff, or at zero
        // when the tariff is not found. Its kilometre price cell is left alone, as no such price
        // applies.
        if (q.boolean(QStringLiteral("Межгород"))) {
            s.cell({row, 7}).setNumberFormat(QStringLiteral("0"));
            s.set(row, 7, 1.0);
            Query t(db, QStringLiteral("select КлнФиксЦена from ФиксТарифы where ID=:ID"));
            t.bind(QStringLiteral("ID"), q.integer(QStringLiteral("Тариф_ID"))).open();
            s.set(row, 8, t.eof() ? 0.0 : t.money(QStringLiteral("КлнФиксЦена")).toDouble());
        } else {
            // Forwarding adds an hour to the stored minutes: 150 minutes with it are shown as 210.
            // The time is written as text, hence the text format and the explicit right alignment.
            const int minutes = q.integer(QStringLiteral("ОбщееВремя")) + (q.boolean(QStringLiteral("Экспедирование")) ? 60 : 0);
            s.cell({row, 7}).setNumberFormat(QStringLiteral("@")).setAlignment(HAlign::Right);
            s.set(row, 7, RegisterTimeText(minutes));
            // Loads the prices of this order into pd, so HRPrice and KMPrice may be read only
            // after the call; before it they would belong to the previous order.
            pd.GetTarifs(id);
            s.set(row, 8, pd.HRPrice.toDouble());
            s.set(row, 10, pd.KMPrice.toDouble());
        }
        s.set(row, 9, q.number(QStringLiteral("КМ")));
        Query e(db, QStringLiteral("select sum(Расходные) as Расходные from Расходные where Заказ_ID=:ID"));
        e.bind(QStringLiteral("ID"), id).open();
        const Money expenses = e.eof() ? Money() : e.money(QStringLiteral("Расходные"));
        // The three columns add up across the row: a sum of 10 000 with expenses of 1 500 is shown
        // as 8 500, 1 500 and 10 000.
        for (const auto& [col, m] : {std::pair{11, sum - expenses}, std::pair{12, expenses}, std::pair{13, sum}}) {
            s.cell({row, col}).setNumberFormat(QStringLiteral("0,00")).setAlignment(HAlign::General);
            s.set(row, col, m.toDouble());
        }
        total += sum;
        // Comes after the last text of the row, since the height is fitted to what the cells hold.
        FitRowToTexts(s, row, 1, r::Columns);
    }

    // Three orders fill rows 12 to 14, so the totals land in 15 to 17 and the words in 19. With no
    // rows the maximum keeps last at 12, the empty template row.
    const int last = r::OrderRow + std::max(n, 1) - 1;
    // VAT counts as contained in the sum unless the rule puts it on top; only then does the total
    // grow. If VatOnTop gives 240 for orders of 1 200, the total becomes 1 440. This precedes all
    // the total cells and the words, which must show the final figure.
    Money vat = VatInside(total, req.rate);
    if (req.rule == NdsOnTop) {
        vat = VatOnTop(total, req.rate);
        total += vat;
    }
    s.cell({last + 1, 13}).setNumberFormat(QStringLiteral("# ##0,00")).setFont(blank::arial(8, true));
    s.set(last + 1, 13, total.toDouble());
    s.set(last + 2, 11, QStringLiteral("НДС (%1%):").arg(req.rate));
    // Without VAT the row says so in words and a dash takes the place of the amount.
    if (req.withoutNds) {
        s.set(last + 2, 12, QStringLiteral("Без налога (НДС)"));
        s.set(last + 2, 13, QStringLiteral("—"));
    } else {
        s.cell({last + 2, 13}).setNumberFormat(QStringLiteral("0,00")).setFont(blank::arial(8, true));
        s.set(last + 2, 13, vat.toDouble());
    }
    s.cell({last + 3, 13}).setNumberFormat(QStringLiteral("# ##0,00"));
    s.set(last + 3, 13, total.toDouble());
    QString words = QStringLiteral("Всего оказано услуг на сумму: ") + AmountInWords(ctx, total);
    if (!req.withoutNds)
        words += QStringLiteral(", в т.ч. НДС: ") + AmountInWords(ctx, vat);
    s.set(last + 5, 1, words);
    // Heights are fitted last, when the texts are final; the words box is addressed from last
    // because it has moved down with the rows.
    for (const Cell cell : {r::Title, r::Preamble})
        GrowBoxToText(s, cell);
    GrowBoxToText(s, {last + 5, 1});
    FitRowToTexts(s, last + 2, 11, 13);
    // The caller gets a zero VAT for a register without VAT, whatever was computed above.
    if (totals)
        *totals = {total, req.withoutNds ? Money() : vat};
    // The explicit move is needed: the workbook sits inside the optional, so the return would
    // otherwise copy it.
    return std::move(*opened);
}

// Errors of the building pass through unchanged and only output errors are translated here. Either
// way the exception leaves before the log line, so the log records only registers that were really
// shown.
QString ActRegister(AppContext& ctx, const ActRegisterRequest& req)
{
    const Workbook wb = BuildActRegister(ctx, req);
    QString file;
    try {
        file = ShowDocument(ctx, wb, QStringLiteral("Акт-реестр"));
    } catch (const office::OfficeError& e) {
        throw DocumentError(kError, QStringLiteral("Акт-реестр <b>не выведен</b>:<br>%1").arg(e.message()));
    }
    Query c(ctx.db(), QStringLiteral("select Организация from Клиенты where ID=:ID"));
    c.bind(QStringLiteral("ID"), req.clientId).open();
    ctx.SaveToLog(QStringLiteral("Формирование подробного акта для клиента ") + c.str(QStringLiteral("Организация")));
    return file;
}

}  // namespace kv
