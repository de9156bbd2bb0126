/*
 * Fills an envelope workbook with the names, postal addresses and indexes of a firm and a client,
 * then prints it or shows it. ClientEnvelope drives the run: BuildClientEnvelope opens the blank,
 * splits both addresses with SplitPostAddress and writes the cells, and FitEnvelopeTexts comes
 * last because it measures the texts already in them. The cell positions of the envelope namespace
 * tie the drawn blank to the filling code, so a box moved in one must be moved in the other. A
 * blank that does not open and an output that fails come out as DocumentError.
 */
#include "documents/Envelope.h"

#include "documents/BlankDrawing.h"
#include "documents/PDUnit.h"
#include "documents/SheetFit.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"

#include <optional>

namespace kv {

using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

namespace {

// A C5 envelope on a landscape page: the sender at the top left, the
// recipient at the bottom right, the recipient's index box at the foot.
Workbook envelopeBlank()
{
    using blank::arial;
    using blank::area;
    using blank::box;
    namespace e = envelope;
    Workbook wb = Workbook::create(QStringLiteral("Конверт"), arial(10));
    Sheet& s = wb.sheet(1);
    // Columns count from 1 and the array from 0, hence widths[c - 1]. The eighth, 40 wide, is the
    // column of the recipient's name, address and index.
    const double widths[] = {14, 8, 8, 10, 8, 8, 10, 40};
    for (int c = 1; c <= 8; ++c)
        s.setColumnWidth(c, widths[c - 1]);
    s.set(1, 1, QStringLiteral("От кого"));
    // Areas are given as first row, first column, last row, last column. This one starts at
    // SenderName (1, 2) and the address box below at SenderAddress (3, 2), the cells the filling
    // code writes to.
    box(s, area(1, 2, 2, 6), {}, arial(10, true), HAlign::Left, VAlign::Top, true);
    s.set(3, 1, QStringLiteral("Откуда"));
    box(s, area(3, 2, 5, 6), {}, arial(10), HAlign::Left, VAlign::Top, true);
    s.set(6, 1, QStringLiteral("Индекс места отправления"));
    // The caption takes columns 1 to 3 and stops there, because SenderIndex sits in column 4 of
    // the same row.
    s.range(area(6, 1, 6, 3)).merge();
    s.cell(e::SenderIndex).setFont(arial(12, true)).setBorders(office::AllEdges).setAlignment(HAlign::Center);
    s.set(15, 7, QStringLiteral("Кому"));
    s.cell(e::RecipientName).setFont(arial(11, true)).setWrap(true).setAlignment({}, VAlign::Top);
    s.set(17, 7, QStringLiteral("Куда"));
    s.cell(e::RecipientAddress).setFont(arial(11)).setWrap(true).setAlignment({}, VAlign::Top);
    s.setRowHeight(17, 45);
    s.set(20, 7, QStringLiteral("Индекс"));
    s.cell(e::RecipientIndex).setFont(arial(12, true)).setBorders(office::EdgeBottom).setAlignment(HAlign::Left);
    office::Font index = arial(28);
    index.name = QString::fromUtf8(kEnvelopeIndexFont);
    box(s, area(24, 1, 25, 3), {}, index, HAlign::Center, VAlign::Center);
    s.range(area(24, 1, 25, 3)).setBorders(office::AllEdges);
    office::PageSetup page;
    page.landscape = true;
    page.fitToPages = std::make_pair(1, 1);
    s.setPageSetup(page);
    return wb;
}

}  // namespace

// The two captions listed repeat the words and places envelopeBlank() writes, so a caption
// reworded or moved there must be changed here too. The workbook member gets the function itself,
// not its result: nothing is drawn by this call.
office::BlankSource EnvelopeBlankSource()
{
    office::BlankSource source;
    source.path = QStringLiteral("Конверт.xlsx");
    source.workbook = envelopeBlank;
    source.cells = {{1, {1, 1}, QStringLiteral("От кого")},
                    {1, {15, 7}, QStringLiteral("Кому")},
                    {1, envelope::RecipientName, QString()},
                    {1, envelope::IndexBox, QString()}};
    return source;
}

QString EnvelopeFontMissingText()
{
    return QStringLiteral("Шрифт <b>ZIPcode</b> почтового индекса <b>не установлен</b> в системе: индекс на конверте "
                          "напечатан другим шрифтом.<br>Установите шрифт вручную и повторите операцию.");
}

// Reads a number from the first six characters and takes all six as the index when it is not 0.
// "101000, Москва" gives 101000 and "Москва"; "Москва, 101000" starts with no digit, the number
// stays 0 and the whole text remains the address.
PostAddress SplitPostAddress(const QString& text)
{
    PostAddress out;
    const QString six = text.left(6);
    // The leading digits of the six characters (after blanks and a sign).
    qsizetype i = 0;
    while (i < six.size() && six[i] == u' ')
        ++i;
    if (i < six.size() && (six[i] == u'+' || six[i] == u'-'))
        ++i;
    qint64 number = 0;
    for (; i < six.size() && six[i].isDigit(); ++i)
        number = number * 10 + six[i].digitValue();
    if (number != 0)
        out.index = six;
    // The rest after the index and its separator; an address without an
    // index is kept whole.
    const QChar seventh = text.size() > 6 ? text[6] : QChar();
    // In "101000, Москва" the comma is at position 6, so the address is taken from position 7 and
    // the blank after the comma is trimmed. This branch keeps at most 255 characters; the other
    // one keeps the text as it came.
    if (!out.index.isEmpty() && (seventh == u',' || seventh == u';' || seventh == u'.' || seventh == u' '))
        out.address = text.mid(7, 255).trimmed();
    else
        out.address = text;
    return out;
}

// An unknown client is no error here: each read is guarded by eof(), and the recipient's cells are
// written with empty texts.
Workbook BuildClientEnvelope(AppContext& ctx, int firmId, int clientId)
{
    namespace e = envelope;
    ExtractData firm(ctx);
    firm.LoadData(firmId);
    const office::BlankLocator blanks(ctx.env().ProgramDir + QStringLiteral("Бланки"));
    office::BlankRequest request;
    request.blank = QStringLiteral("Конверт.xls");
    request.firmId = firm.ID;
    // Declared outside the try block because the workbook is used after it; past the catch, which
    // always throws, it is sure to hold a value.
    std::optional<Workbook> opened;
    try {
        opened.emplace(Workbook::open(blanks.find(request)));
    } catch (const office::OfficeError& err) {
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Не открылся бланк <b>Конверт</b>:<br>%1").arg(err.message()));
    }
    Sheet& s = opened->sheet(1);
    s.set(e::SenderName, firm.FirmFullName);
    const PostAddress from = SplitPostAddress(firm.PostAddress);
    s.set(e::SenderIndex, from.index);
    s.set(e::SenderAddress, from.address);

    db::Query q(ctx.db(), QStringLiteral("select Организация, ПолноеНаим, ПочтАдрес from Клиенты where ID=:ID"));
    q.bind(QStringLiteral("ID"), clientId).open();
    const QString fullName = q.eof() ? QString() : q.str(QStringLiteral("ПолноеНаим"));
    const PostAddress to = SplitPostAddress(q.eof() ? QString() : q.str(QStringLiteral("ПочтАдрес")));
    s.set(e::RecipientName, fullName);
    s.set(e::RecipientIndex, to.index);
    // The same index goes in twice: into the line under the address and into the large box at the
    // foot.
    s.set(e::IndexBox, to.index);
    s.set(e::RecipientAddress, to.address);
    FitEnvelopeTexts(s);
    return std::move(*opened);
}

// Works on the texts as they stand in the sheet, so it must run after the last of them is set; a
// later change would leave the heights of the old text.
void FitEnvelopeTexts(office::Sheet& s)
{
    namespace e = envelope;
    // The envelope prints scaled to its page, where a text may wrap into
    // a line more than at its own size: a wrapped text gets a line to spare.
    for (const office::Cell c : {e::SenderName, e::SenderAddress, e::RecipientName, e::RecipientAddress}) {
        if (s.text(c).isEmpty())
            continue;
        GrowBoxToText(s, c);
        // Counted after the box has grown. A text of 3 lines and a height of 45 adds 45 / 3 = 15
        // to the last row of its box; a text of one line gets nothing.
        const int lines = BoxTextLines(s, c);
        if (lines > 1) {
            // A cell that is not merged counts as a box of one cell, so its own row grows.
            const office::Area box = s.mergedArea(c).value_or(office::Area{c, c});
            s.setRowHeight(box.last.row, s.rowHeight(box.last.row) + BoxTextHeight(s, c) / lines);
        }
    }
}

QString ClientEnvelope(AppContext& ctx, int firmId, int clientId, bool toPrint)
{
    // Kept out of the try block: a failure to open the blank already carries its own message and
    // must not be reported as a failed output.
    const Workbook wb = BuildClientEnvelope(ctx, firmId, clientId);
    QString file;
    try {
        if (toPrint)
            PrintDocument(ctx, wb, QStringLiteral("Конверт"), 1);
        else
            file = ShowDocument(ctx, wb, QStringLiteral("Конверт"));
    } catch (const office::OfficeError& err) {
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Конверт <b>не выведен</b>:<br>%1").arg(err.message()));
    }
    // Reached only when the output succeeded, so a failed envelope leaves no audit line. The log
    // names the client by Организация, not by the full name printed on the envelope.
    db::Query q(ctx.db(), QStringLiteral("select Организация from Клиенты where ID=:ID"));
    q.bind(QStringLiteral("ID"), clientId).open();
    ctx.SaveToLog(QStringLiteral("Формирование конверта клиенту ") + (q.eof() ? QString() : q.str(QStringLiteral("Организация"))));
    return file;
}

}  // namespace kv
