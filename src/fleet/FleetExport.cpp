/*
 * Builds two workbooks, one of drivers and one of vehicles, by walking a sorted query and writing
 * one sheet row per record. Both exports follow the same path: check the connection, let
 * ListWorkbook set up the sheet with its headings, fill the rows from 3 down, then pass the last
 * used row and the column count to FinishListSheet. The small helpers above them decide when a
 * cell stays empty, so a null, an empty text or a zero size does not show up as a value. Column
 * numbers are written out in the code and have to match the order of the headings list.
 */
#include "fleet/FleetExport.h"

#include "fleet/Drivers.h"
#include "fleet/Vehicles.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/SpreadsheetHelpers.h"

#include <QSet>

#include <cmath>

namespace kv {

namespace {

using namespace office;

// A text, unless it is empty.
void put(Sheet& s, int row, int col, const QString& text)
{
    if (!text.isEmpty())
        s.set(row, col, text);
}

// A text that must stay text ("0012", "4510 123456").
void setText(Sheet& s, int row, int col, const QString& text)
{
    // The text format is set before the value, so digits are not turned into a number and leading
    // zeros survive. It is set on empty cells too.
    s.cell({row, col}).setNumberFormat(QStringLiteral("@"));
    if (!text.isEmpty())
        s.set(row, col, text);
}

void setDate(Sheet& s, int row, int col, const db::Query& q, const QString& column)
{
    if (q.isNull(column))
        return;
    // The time of day is dropped and midnight written, so the cell holds a plain date. A stored
    // value that gives no valid date leaves the cell empty, like null.
    const QDate d = q.dateTime(column).date();
    if (!d.isValid())
        return;
    s.set(row, col, QDateTime(d, QTime(0, 0)));
}

// A size or capacity written only when it is a number other than 0.
std::optional<double> nonZero(const db::Query& q, const QString& column)
{
    // Null and 0 both come back as nullopt, so callers test one condition for "no size given".
    if (q.isNull(column))
        return std::nullopt;
    const double v = q.number(column);
    return v != 0 ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

// Reads all active drivers in name order and picks the wanted ones while walking the rows. The
// order of ids therefore has no effect, a repeated id gives one row, and an id that is no longer
// active is left out silently.
Workbook DriverExportWorkbook(AppContext& ctx, const QList<int>& ids, const ExportProgress& progress)
{
    ctx.CheckConnection();
    const QStringList headers = {
        QStringLiteral("Водитель"),          QStringLiteral("ИНН"),        QStringLiteral("Телефон"),
        QStringLiteral("День рождения"),     QStringLiteral("Водительское удостоверение"),
        QStringLiteral("Медкнижка"),         QStringLiteral("Паспортные данные"),
        QStringLiteral("Адрес прописки"),    QStringLiteral("Адрес проживания"), QStringLiteral("Примечание"),
    };
    Workbook book = ListWorkbook(ctx, QStringLiteral("Водители"), headers);
    Sheet& s = book.sheet(1);
    const bool hidden = ctx.session().HideContacts;
    const QSet<int> wanted(ids.cbegin(), ids.cend());
    db::Query q(ctx.db(), QStringLiteral("select * from Водители where Активно=:Да and ID<>1 order by Водитель"));
    q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true)).open();
    const int total = q.recordCount();
    // Rows 1 and 2 are the title and the headings. The counter is raised before each write, so the
    // first driver lands in row 3, and with no drivers it stays at 2 for FinishListSheet.
    int row = 2;
    int done = 0;
    for (; !q.eof(); q.next()) {
        // Counted before the filter, because total covers all active drivers. Counting written
        // rows instead would leave the progress short of its end whenever some drivers are
        // skipped.
        ++done;
        if (progress)
            progress(done, total);
        if (!wanted.contains(q.integer(QStringLiteral("ID"))))
            continue;
        ++row;
        put(s, row, 1, q.str(QStringLiteral("Водитель")));
        // Columns 2, 3, 4, 7, 8 and 9 are skipped as a group when contacts are hidden. Their
        // headings stay, so the layout is the same for every user.
        if (!hidden) {
            setText(s, row, 2, q.str(QStringLiteral("ИНН")));
            // Phones are stored one per line. Carriage returns go first, then each line feed
            // becomes "; ", so a main and an additional phone read as "first; second" in one cell.
            setText(s, row, 3, QString(q.str(QStringLiteral("Телефон"))).remove(u'\r').replace(u'\n', QStringLiteral("; ")));
            setDate(s, row, 4, q, QStringLiteral("ДР"));
            setText(s, row, 7, PassportExportText(q.str(QStringLiteral("Паспорт"))));
            put(s, row, 8, q.str(QStringLiteral("Прописка")));
            put(s, row, 9, q.str(QStringLiteral("ПМЖ")));
        }
        // With all three parts empty the join is just two blanks, which trimming reduces to
        // nothing, so the cell is not written.
        const QString licence = QString(q.str(QStringLiteral("DriverDoc")) + u' ' + q.str(QStringLiteral("DriveCat")) + u' '
                                        + q.str(QStringLiteral("DriveCatInfo")))
                                    .trimmed();
        if (!licence.isEmpty())
            s.set(row, 5, licence);
        setDate(s, row, 6, q, QStringLiteral("Med"));
        if (q.boolean(QStringLiteral("Block"))) {
            s.set(row, 10, QStringLiteral("Заблокирован: ") + q.str(QStringLiteral("BlockReason")));
            Font bold;
            bold.bold = true;
            // The 13 characters from the first one are the word "Заблокирован" (12) and its colon;
            // the reason after them stays in normal type. A change of the label needs a new length
            // here.
            s.setCharactersFont({row, 10}, 1, 13, bold);
        }
    }
    FinishListSheet(s, row, int(headers.size()), true);
    return book;
}

Workbook VehicleExportWorkbook(AppContext& ctx, const ExportProgress& progress)
{
    ctx.CheckConnection();
    const QStringList headers = {
        QStringLiteral("Марка а/м"),     QStringLiteral("Номер а/м"),  QStringLiteral("Тип транспорта"),
        QStringLiteral("Длина, м"),      QStringLiteral("Ширина, м"),  QStringLiteral("Высота, м"),
        QStringLiteral("Объем, м3"),     QStringLiteral("Тоннаж"),     QStringLiteral("Кол-во паллет"),
        QStringLiteral("Сан.обработка"), QStringLiteral("Диагностическая карта"), QStringLiteral("Срок действия ДК"),
        QStringLiteral("Тахограф"),      QStringLiteral("ГЛОНАСС/GPS"), QStringLiteral("Год выпуска"), QStringLiteral("Стоянка"),
    };
    Workbook book = ListWorkbook(ctx, QStringLiteral("Транспорт"), headers);
    Sheet& s = book.sheet(1);
    // A vehicle whose type is gone is exported all the same.
    db::Query q(ctx.db());
    // Both tables have an ID, so the columns in the join and the filter carry their table name.
    // The type's name gets the alias ТипТС, which is read back below.
    q.add(QStringLiteral("select Авто.*, ТС.Наименование as ТипТС from Авто left join ТС on ТС.ID=Авто.ТипТС_ID"));
    q.add(QStringLiteral("where Авто.Активно=:Да and Авто.ID<>1 order by Марка, Номер"));
    q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true)).open();
    const int total = q.recordCount();
    int row = 2;
    for (; !q.eof(); q.next()) {
        ++row;
        put(s, row, 1, q.str(QStringLiteral("Марка")));
        put(s, row, 2, q.str(QStringLiteral("Номер")));
        put(s, row, 3, q.str(QStringLiteral("ТипТС")));
        const std::optional<double> l = nonZero(q, QStringLiteral("Длина"));
        const std::optional<double> w = nonZero(q, QStringLiteral("Ширина"));
        const std::optional<double> h = nonZero(q, QStringLiteral("Высота"));
        if (l)
            s.set(row, 4, *l);
        if (w)
            s.set(row, 5, *w);
        if (h)
            s.set(row, 6, *h);
        // The volume is computed here from the three sizes and needs all of them; one missing or
        // zero size leaves it empty. It is rounded to two decimals: 13.6 x 2.45 x 2.7 = 89.964
        // gives 89.96.
        if (l && w && h)
            s.set(row, 7, std::round(*l * *w * *h * 100.0) / 100.0);
        if (const std::optional<double> gp = nonZero(q, QStringLiteral("ГП")))
            s.set(row, 8, *gp);
        // This column goes through MeasureText and is written as text with a decimal comma, while
        // the sizes above are written as numbers.
        put(s, row, 9, MeasureText(q.value(QStringLiteral("КЕ"))));
        setDate(s, row, 10, q, QStringLiteral("San"));
        setText(s, row, 11, q.str(QStringLiteral("DiagCard")));
        setDate(s, row, 12, q, QStringLiteral("DiagDate"));
        s.set(row, 13, q.boolean(QStringLiteral("Tach")) ? QStringLiteral("установлен") : QStringLiteral("нет"));
        s.set(row, 14, q.boolean(QStringLiteral("Navi")) ? QStringLiteral("установлен") : QStringLiteral("нет"));
        put(s, row, 15, q.str(QStringLiteral("MadeYear")));
        put(s, row, 16, q.str(QStringLiteral("Стоянка")));
        // Every record gets a row here, so the count done follows from the row number: row 3 is
        // the first vehicle and reports 1.
        if (progress)
            progress(row - 2, total);
    }
    FinishListSheet(s, row, int(headers.size()), true);
    return book;
}

}  // namespace kv
