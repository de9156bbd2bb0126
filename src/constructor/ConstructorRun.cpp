/*
 * Turns a saved report definition and a choice of orders into a spreadsheet and hands it to the
 * output step. The definition supplies the column codes and the switches for heading, titles and
 * signature; the request supplies the orders, the sort and a progress callback. Rows are written
 * top to bottom in one pass: the cursor of the orders statement is moved to a row, the run state
 * is filled from it, and WriteValue then fills one cell per code. Totals, borders, heading and
 * signature come after that pass, because they depend on the sums, the last row and the common
 * client or performer it leaves behind.
 */
#include "constructor/ConstructorRun.h"

#include "colreports/ColumnReport.h"
#include "constructor/ConstructorColumns.h"
#include "constructor/ConstructorValues.h"
#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "reports/ReportFrame.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/DesktopEnvironment.h"
#include "shell/ExtractData.h"
#include "shell/Rights.h"
#include "shell/Session.h"
#include "shell/SpreadsheetHelpers.h"

#include <QDir>

namespace kv::constructor {

using db::Query;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

namespace {

// The columns of the orders statement the rules read.
const QStringList& RowColumns()
{
    // The value rules look these columns up by name, so a rule that reads another column from the
    // orders row needs its name added here. The list is built once and shared by later runs.
    static const QStringList names{
        "ID", "OrderNum", "CltNum", "НачалоЗаказа", "ОкончаниеЗаказа", "ОбщееВремя", "Экспедирование", "ДопПодача", "Организация", "КлтТел",
        "Заказчик", "ЗаказчикТел", "Загрузка", "Разгрузка", "Груз", "Мест", "Объем", "Вес", "Комплектация", "Условия", "ТипЗагр", "ТипВыгр",
        "Исполнитель", "ИспТел", "Агент", "АгентТел", "ТипТС", "Марка", "Номер", "Прицеп_ID", "Водитель", "ВодительТел", "Пробег", "Тоннаж",
        "Кубометры", "Нал", "WrkNal", "Сумма", "СуммаКлиенту", "Валюта_ID", "ВалютаКлт", "ВалютаИсп", "КлтСрок", "КлтСрокДата",
        "ОплатаКлиента", "ОплКлтДата", "КлтДокПол", "КлтДокДата", "СуммаИсполнителю", "NalToWorker", "ИспСрок", "ИспСрокДата",
        "ОплатаИсполнителю", "ОплИспДата", "ИспДокПол", "ИспДокДата", "СуммаДиспетчеру", "ОплатаДиспетчеру", "ОплДспДата", "BonusSum",
        "BonusPayment", "BonusPayDate", "SubSum", "Insurance", "СуммаПрибыли", "Источник", "Реклама_ID", "Диспетчер_ID", "Автор", "Отдел_ID",
        "Создано", "Заметки", "Firm", "Состояние_ID", "ФирмаИсп_ID"};
    return names;
}

// The blank of a definition, when it exists: a file of the blanks folder
// named as the definition says (the .xlsx first, else the old .xls).
QString BlankPath(AppContext& ctx, const QString& name)
{
    // An empty name, or one that is not a plain file name, gives an empty path, which the caller
    // takes as "no blank" and starts a new workbook. The name is thus never joined to the folder
    // unless it passes this test.
    if (name.trimmed().isEmpty() || !colreport::ConstructorDefinitions::PlainTemplateName(name))
        return {};
    const office::BlankLocator blanks(QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки")));
    return blanks.existing(name + QStringLiteral(".xls"));
}

// A right that is not found counts as not granted.
bool Viewable(AppContext& ctx, const char* key)
{
    const FieldRight* r = ctx.rights().fieldPair(QString::fromUtf8(key));
    return r && r->View;
}

}  // namespace

// Layout downwards: the heading in row f, the titles in row h, the orders, a spacer row, the
// totals in last + 2 and the signature in last + 4 and last + 6. Parts that are switched off take
// no row above the orders.
Workbook BuildConstructorReport(AppContext& ctx, const colreport::ConstructorDefinition& d, const ConstructorRequest& r)
{
    const QList<int>& codes = d.codes;
    // Counts at least one column, so that the ranges from column 1 to c stay valid for a
    // definition without codes. Loops over the columns use codes.size() instead and then do
    // nothing.
    const int c = std::max<int>(1, int(codes.size()));
    const int f = std::max(1, d.firstRow);
    // With firstRow 5 and the heading on, the heading is row 5 and the titles row 6; with the
    // heading off, h is row 5 itself.
    const int h = d.showName ? f + 1 : f;

    // The workbook: a copy of the blank, or a new one when there is none.
    // A blank that is there but does not open stops the run with its own
    // error: a report on a plain sheet is not what the definition asks for.
    const QString blank = BlankPath(ctx, d.templateFile);
    std::optional<Workbook> book;
    if (!blank.isEmpty())
        book = Workbook::open(blank);
    const bool fromBlank = book.has_value();
    if (!fromBlank)
        book = report::NewReport(ctx, QStringLiteral("Отчет"));
    Workbook& wb = *book;
    Sheet& s = wb.sheet(1);
    // Makes room at row f so that what the blank holds from there on moves down instead of being
    // overwritten. Ten orders with titles, heading and signature insert 10 + 1 + 1 + 4 + 1 = 17
    // rows. The count comes from the chosen orders, before it is known how many the scope lets
    // through.
    if (fromBlank)
        s.insertRows(f, int(r.orders.size()) + (d.showTitle ? 1 : 0) + (d.showName ? 1 : 0) + (d.showSign ? 4 : 0) + 1);

    const TitleSettings titles = TitleSettingsOf(ctx);
    if (d.showTitle) {
        for (int k = 1; k <= int(codes.size()); ++k) {
            s.set(h, k, ColumnTitle(ctx.db(), titles, codes[k - 1], false));
            s.setColumnWidth(k, 40);
        }
        SetInteriorColor(s, h, c);
    }
    // y is the last row used so far and is raised before each order is written. Without titles it
    // starts at h - 1, so the first order lands in row h.
    int y = d.showTitle ? h : h - 1;

    // The rows: the journal's sort while the choice folds into a few runs
    // of IDs, else the order of the choice; only the orders of the user's
    // scope.
    Query q(ctx.db());
    const QList<int> rows = colreport::OpenOrderRows(ctx, q, RowColumns(), r.orders, r.sort, r.descending);

    RunData data(ctx, r.orders);
    RunState state;
    // A driver-name column in the report names the driver; the passport
    // column then shows the passport alone, on every row.
    state.driverNamed = codes.contains(228) || (codes.contains(18) && Viewable(ctx, "FIELD_WRK"));
    // Read once, so that overdue days in the whole report are counted to the same date even if the
    // run passes midnight.
    const QDate today = ctx.clock().today();

    QString firm, organisation, performer;
    QDateTime earliest, latest;
    for (int row : rows) {
        q.setRecNo(row);
        ++y;
        ++state.counter;
        const QDateTime start = q.dateTime(QStringLiteral("НачалоЗаказа"));
        // The first order sets the firm, client, performer and period; later ones can only clear a
        // differing client or performer or widen the period. A name still filled after the loop is
        // therefore common to all the rows. The firm is not compared: the signature uses the first
        // order's.
        if (state.counter == 1) {
            firm = q.str(QStringLiteral("Firm"));
            organisation = q.str(QStringLiteral("Организация"));
            performer = q.str(QStringLiteral("Исполнитель"));
            earliest = latest = start;
        } else {
            if (organisation != q.str(QStringLiteral("Организация")))
                organisation.clear();
            if (performer != q.str(QStringLiteral("Исполнитель")))
                performer.clear();
            // An order without a valid start does not touch the period, and an invalid start of
            // the first order is replaced by the first valid one.
            if (start.isValid() && (!earliest.isValid() || start < earliest))
                earliest = start;
            if (start.isValid() && (!latest.isValid() || start > latest))
                latest = start;
        }
        // WriteValue takes the ID and start from the state, so they must be set before the columns
        // are written. The tall flag is cleared per row; a multi-line text sets it, and the row is
        // then fitted once after its last cell.
        state.id = q.integer(QStringLiteral("ID"));
        state.start = start;
        state.tall = false;
        for (int k = 1; k <= int(codes.size()); ++k)
            WriteValue(ctx, data, state, q, s, y, k, codes[k - 1], today);
        if (state.tall)
            s.autoFitRow(y);
        // Reports after each 50 orders and after the last: 120 rows give calls at 50, 100 and 120.
        // A false answer leaves by exception, so no half-filled workbook is returned.
        if (r.progress && (state.counter % 50 == 0 || state.counter == int(rows.size())) && !r.progress(state.counter, int(rows.size())))
            throw ConstructorStopped{};
    }
    const int last = y;

    // Borders, totals (one per column), the heading, the signature.
    if (last >= h)
        s.range({{h, 1}, {last, c}}).setBorders(office::AllEdges);
    for (int k = 1; k <= int(codes.size()); ++k) {
        const int code = codes[k - 1];
        if (HasTotal(code)) {
            s.cell({last + 1, k}).setBorders(office::EdgeBottom);
            s.cell({last + 2, k}).setNumberFormat(QStringLiteral("0,00"));
            s.set(last + 2, k, state.totals.value(k));
        } else if (code == 234) {
            // The mean of the column over the orders written, set as text with a percent sign: 45
            // gathered over 3 orders shows 15%. The test of the counter avoids dividing by zero
            // when no order was read.
            s.set(last + 2, k, QString::number(state.counter ? state.profitability.value(k) / state.counter : 0) + u'%');
        }
    }
    report::BoldRow(s, last + 2, c);
    // Replaces the starting widths with fitted ones. It runs before the heading text is written,
    // so a long report name does not stretch the first column.
    if (d.showTitle)
        s.autoFitColumns(1, c);
    if (d.showName) {
        if (c > 1)
            s.range({{f, 1}, {f, c}}).merge();
        s.cell({f, 1}).setAlignment(HAlign::Left, VAlign::Top);
        office::Font font;
        font.name = QStringLiteral("Arial");
        font.size = 10;
        s.cell({f, 1}).setFont(font);
    }
    // The client wins over the performer. With neither in common, or with no orders, the heading
    // falls back to the report name and no signature is written.
    const QString party = !organisation.isEmpty() ? organisation : performer;
    office::Font bold;
    bold.bold = true;
    if (!party.isEmpty()) {
        const QString period = earliest != latest ? QStringLiteral("с %1 по %2").arg(earliest.toString(QStringLiteral("dd.MM.yyyy")),
                                                                                      latest.toString(QStringLiteral("dd.MM.yyyy")))
                                                  : QStringLiteral("за ") + earliest.toString(QStringLiteral("dd.MM.yyyy"));
        if (d.showName) {
            s.set(f, 1, party + u'\n' + d.name + u'\n' + period);
            s.cell({f, 1}).setWrap(true);
            // Character positions count from 1, so this makes just the first heading line, the
            // party's name, bold; the report name and the period below it stay plain.
            s.setCharactersFont({f, 1}, 1, int(party.size()), bold);
            s.setRowHeight(f, 45);
            s.rows(f, f).setAlignment({}, VAlign::Top);
        }
        if (d.showSign) {
            Query fq(ctx.db(), QStringLiteral("select ID from Фирмы where Firm=:Firm"));
            fq.bind(QStringLiteral("Firm"), firm).open();
            ExtractData requisites(ctx);
            // ID 0 is passed when no firm has the name taken from the first order.
            requisites.LoadData(fq.eof() ? 0 : fq.integer(QStringLiteral("ID")));
            s.set(last + 4, 1, requisites.FirmFullName);
            report::BoldRow(s, last + 4, 1);
            s.set(last + 6, 1, requisites.BossPost + QStringLiteral(" __________________________ (") + requisites.BossMark + u')');
        }
    } else if (d.showName) {
        s.set(f, 1, d.name);
        s.setRowHeight(f, 24);
        report::BoldRow(s, f, c);
    }
    if (d.showTitle) {
        office::Font font;
        font.name = QStringLiteral("Tahoma");
        font.size = 8;
        font.bold = true;
        s.range({{h, 1}, {h, c}}).setFont(font).setAlignment(HAlign::Center, VAlign::Center).setWrap(true);
        s.setRowHeight(h, 24);
    }
    s.select({h, 1});
    // A blank keeps its own page settings; a new sheet gets the standard ones.
    if (!fromBlank)
        report::SetupPage(ctx, s, true);
    // wb is a reference into the optional, so without the explicit move the return would ask for a
    // copy.
    return std::move(wb);
}

// The definition is loaded anew for the session's user at each run, so one deleted since the
// choice was made ends in a message, not in an empty report. ConstructorStopped passes through
// from the build, and the output step is then not reached.
QString MakeConstructorReport(AppContext& ctx, const ConstructorRequest& r)
{
    const std::optional<colreport::ConstructorDefinition> d =
        colreport::ConstructorDefinitions(ctx.db(), ctx.session().UserID).Load(r.definitionId);
    if (!d)
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Шаблон отчета <b>не найден</b>: возможно, его удалил другой пользователь."));
    Workbook wb = BuildConstructorReport(ctx, *d, r);
    return report::OutputReport(ctx, wb, d->name, false, QStringLiteral("Формирование отчета ") + d->name);
}

}  // namespace kv::constructor
