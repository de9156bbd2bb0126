/*
 * Issues the three trip papers of an order's driver, two from Word blanks and one from a
 * spreadsheet blank. ReadTripData comes first and refuses an order without a driver or firm; its
 * TripData then goes to IssueTripPaper. That one hands the numbering code a callback which builds
 * the paper and shows it, and writes the log line only after the numbering has succeeded.
 * TripPaperOf supplies the titles, counter key and blank name to all these steps.
 */
#include "documents/TripPapers.h"

#include "documents/DocumentCounter.h"
#include "documents/PDUnit.h"
#include "documents/RequestTexts.h"
#include "documents/SheetFit.h"
#include "platform/db/DateText.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/DocumentOutput.h"

#include <cstdlib>
#include <optional>

namespace kv {

using db::Query;

namespace {

QString tripDay(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The folder is joined as plain text, so ProgramDir has to end with a separator.
QString tripBlankPath(AppContext& ctx, const QString& blank)
{
    return office::BlankLocator(ctx.env().ProgramDir + QStringLiteral("Бланки")).find(QStringList{blank});
}

// The message is shown as HTML, so the text of the office error is escaped: a "<" in it would
// otherwise be read as a tag.
DocumentError tripBlankError(const TripPaperKind& k, const office::OfficeError& e)
{
    return DocumentError(k.title, QStringLiteral("Не открылся бланк <b>%1</b>:<br>%2").arg(k.blank, e.message().toHtmlEscaped()));
}

}  // namespace

// The rows are picked by the enum's value, so they must stay in the order of TripPaper: Order,
// Certificate, ServiceJob. The table is static, which keeps the returned reference valid after the
// call.
const TripPaperKind& TripPaperOf(TripPaper paper)
{
    static const TripPaperKind kinds[] = {
        {QStringLiteral("Приказ о направлении в командировку"), QStringLiteral("ПриказКУ"), QStringLiteral("ПриказКУ.doc"),
         QStringLiteral("Приказ о направлении в командировку по заказу № ")},
        {QStringLiteral("Командировочное удостоверение"), QStringLiteral("БланкКУ"), QStringLiteral("БланкКУ.doc"),
         QStringLiteral("Командировочное удостоверение по заказу № ")},
        {QStringLiteral("Служебное задание в командировку"), QStringLiteral("СлужКУ"), QStringLiteral("СлужебноеЗаданиеКУ.xls"),
         QStringLiteral("Служебное задание в командировку по заказу № ")},
    };
    return kinds[int(paper)];
}

namespace {

// A stored time as the clock on the wall shows it (held in UTC, where no
// hour is skipped or repeated); invalid when the text holds none.
QDateTime wallClock(const QString& text)
{
    QDate date;
    QTime time;
    // The date is required but the time is not: a text with a date alone counts as midnight of
    // that day.
    if (!db::parseDateTimeFields(text, &date, &time) || !date.isValid())
        return {};
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

}  // namespace

TripData ReadTripData(AppContext& ctx, TripPaper paper, int orderId)
{
    const TripPaperKind& k = TripPaperOf(paper);
    Query q(ctx.db());
    // The times as text: read as moments of the machine's zone, a start in
    // the hour a change to summer time skips would be no time at all.
    q.add(QStringLiteral("select cast(Заказы.НачалоЗаказа as char) as НачалоЗаказа, cast(Заказы.ОкончаниеЗаказа as char) as ОкончаниеЗаказа,"));
    q.add(QStringLiteral("Заказы.Разгрузка, Водители.Водитель,"));
    q.add(QStringLiteral("Фирмы.ID as Фирма, Фирмы.FirmFullName, Фирмы.OKPO, Фирмы.DirMark from Заказы"));
    // Left joins keep the row when the driver or the firm is missing, so the checks below can name
    // what is lacking and not report the order as not found.
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID left join Фирмы on Фирмы.ID=Заказы.Фирма_ID"));
    q.add(QStringLiteral("where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        throw DocumentError(k.title, QStringLiteral("Заказ <b>%1</b> не найден: возможно, его удалили.").arg(orderId));
    TripData d;
    d.orderId = orderId;
    d.start = wallClock(q.str(QStringLiteral("НачалоЗаказа")));
    d.end = wallClock(q.str(QStringLiteral("ОкончаниеЗаказа")));
    d.unload = q.str(QStringLiteral("Разгрузка"));
    // Trimmed before the check, so a name made only of spaces counts as no driver.
    d.driver = q.str(QStringLiteral("Водитель")).trimmed();
    d.firm = q.str(QStringLiteral("FirmFullName"));
    d.okpo = q.str(QStringLiteral("OKPO"));
    d.dirMark = q.str(QStringLiteral("DirMark"));
    // A paper of nobody, or of no firm, would go out empty.
    if (d.driver.isEmpty())
        throw DocumentError(k.title, QStringLiteral("В заказе <b>%1</b> не указан <b>водитель</b>.").arg(orderId));
    // Tested by the joined firm's ID and not by its name, so a link to a firm that no longer
    // exists is refused too.
    if (q.integer(QStringLiteral("Фирма")) == 0)
        throw DocumentError(k.title, QStringLiteral("В заказе <b>%1</b> не указана <b>фирма</b>.").arg(orderId));
    return d;
}

// Counts full 24-hour periods, not calendar dates: from 1 March 09:00 to 4 March 08:00 is 71
// hours, which gives 2. A trip shorter than a day, or one with either time missing, counts as 1.
int TripDays(const QDateTime& start, const QDateTime& end)
{
    if (!start.isValid() || !end.isValid())
        return 1;
    // The order's times as the clock on the wall shows them: a change to
    // summer time or back in between neither takes an hour from the trip
    // nor adds one.
    const QDateTime from(start.date(), start.time(), Qt::UTC), to(end.date(), end.time(), Qt::UTC);
    // The absolute value gives the same count when the end is stored before the start. The
    // division drops the unfinished day.
    const qint64 days = std::llabs(from.secsTo(to)) / 86400;
    return days == 0 ? 1 : int(days);
}

office::WordDocument BuildTripDocument(AppContext& ctx, TripPaper paper, const TripData& d, int number)
{
    const TripPaperKind& k = TripPaperOf(paper);
    // Held in an optional because the document is opened inside the try block but used after it.
    std::optional<office::WordDocument> doc;
    try {
        doc.emplace(office::WordDocument::open(tripBlankPath(ctx, k.blank)));
    } catch (const office::OfficeError& e) {
        throw tripBlankError(k, e);
    }
    // The number and the date in the page headers and footers too, by the
    // setting, as in the requests.
    office::FillBlank(*doc, {{QStringLiteral("$ФИРМА$"), d.firm},
                             {QStringLiteral("$ОКПО$"), d.okpo},
                             {QStringLiteral("$ДАТА$"), tripDay(ctx.clock().now())},
                             {QStringLiteral("$НОМЕР$"), QString::number(number)},
                             {QStringLiteral("$РАБОТНИК$"), d.driver},
                             {QStringLiteral("$КУДА$"), d.unload},
                             {QStringLiteral("$ДН$"), QString::number(TripDays(d.start, d.end))},
                             {QStringLiteral("$НАЧАЛО$"), tripDay(d.start)},
                             {QStringLiteral("$ОКОНЧАНИЕ$"), tripDay(d.end)}},
                      RequestHeaderNames(ctx));
    // The document sits inside the optional, so returning it without the move would ask for a
    // copy.
    return std::move(*doc);
}

// Fills fixed cells and not placeholders, so a change in the blank's layout must be matched in the
// servicejob constants.
office::Workbook BuildServiceJob(AppContext& ctx, const TripData& d, int number)
{
    namespace c = servicejob;
    const TripPaperKind& k = TripPaperOf(TripPaper::ServiceJob);
    std::optional<office::Workbook> book;
    try {
        book.emplace(office::Workbook::open(tripBlankPath(ctx, k.blank)));
    } catch (const office::OfficeError& e) {
        throw tripBlankError(k, e);
    }
    office::Sheet& s = book->sheet(1);
    s.set(c::Firm, d.firm);
    s.set(c::Okpo, d.okpo);
    // The number and the day count go in as numeric values, while the dates are already formatted
    // text from tripDay.
    s.set(c::Number, double(number));
    s.set(c::Date, tripDay(ctx.clock().now()));
    s.set(c::Worker, d.driver);
    s.set(c::Where, d.unload);
    s.set(c::Start, tripDay(d.start));
    s.set(c::End, tripDay(d.end));
    s.set(c::Days, double(TripDays(d.start, d.end)));
    // The same director text fills all three signature cells. Every set call has to come before
    // the growing below, which works on the text already in the cells.
    for (const office::Cell cell : {c::Head, c::Signer, c::Signer2})
        s.set(cell, d.dirMark);
    // A long firm name or destination is whole on paper.
    for (const office::Cell cell : {c::Firm, c::Okpo, c::Worker, c::Where, c::Head, c::Signer, c::Signer2})
        GrowBoxToText(s, cell);
    return std::move(*book);
}

int IssueTripPaper(AppContext& ctx, TripPaper paper, const TripData& d, int typed, int offered)
{
    const TripPaperKind& k = TripPaperOf(paper);
    // The callback must use the n it is given, for the caption as well as for the paper, and not
    // typed or offered. An exception leaving it means the paper was not shown, and the number is
    // then not stored.
    const int number = IssueDocumentNumber(ctx, k.key, typed, offered, [&](int n) {
        const QString name = k.title + QStringLiteral(" № ") + QString::number(n);
        try {
            if (paper == TripPaper::ServiceJob)
                ShowDocument(ctx, BuildServiceJob(ctx, d, n), name);
            else
                ShowDocument(ctx, BuildTripDocument(ctx, paper, d, n), name);
        } catch (const office::OfficeError& e) {
            throw DocumentError(k.title, QStringLiteral("Документ <b>не выведен</b>:<br>%1").arg(e.message()));
        }
    });
    // Reached only when the paper was shown and its number stored; the line names the order's ID,
    // not the paper's number.
    ctx.SaveToLog(k.logText + QString::number(d.orderId));
    return number;
}

}  // namespace kv
