/*
 * Turns one joined query over performers, vehicles, vehicle types and drivers into a formatted
 * sheet. The query is sorted by performer name, and a single pass over it writes a sheet row per
 * record, filling the performer's own columns only where the name changes. That change also closes
 * the previous block by merging its cells, so the grouping depends on the sorting. Category names
 * are read beforehand into a hash and looked up by key during the pass.
 */
#include "performers/PerformerExport.h"

#include "clients/Clients.h"
#include "performers/Performers.h"
#include "platform/db/Query.h"
#include "platform/db/SqlCondition.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/SpreadsheetHelpers.h"

#include <QHash>

namespace kv {

namespace {

// The carriage return and line feed pair goes first: replacing the lone line feed before it would
// leave a stray carriage return in the cell. Two lines "a" and "b" become "a, b".
QString joinedLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
    text.replace(u'\n', QStringLiteral(", "));
    return text;
}

// A group of rows of one performer: columns A to F merged over them, at the
// top.
void mergePerformerGroup(office::Sheet& s, int first, int last)
{
    // A performer with a single row has nothing to merge.
    if (last <= first)
        return;
    for (int c = 1; c <= 6; ++c)
        s.range({{first, c}, {last, c}}).merge().setAlignment(std::nullopt, office::VAlign::Top);
}

}  // namespace

std::optional<office::Workbook> PerformerExportWorkbook(AppContext& ctx, const QList<int>& ids,
                                                        const std::function<void(int, int)>& progress)
{
    using namespace office;
    if (ids.isEmpty())
        return std::nullopt;
    ctx.CheckConnection();
    db::Database& db = ctx.db();

    QHash<int, QString> categories;
    db::Query cat(db, QStringLiteral("select ID, Наименование from Категории"));
    for (cat.open(); !cat.eof(); cat.next())
        categories.insert(cat.integer(QStringLiteral("ID")), cat.str(QStringLiteral("Наименование")));

    QList<qlonglong> keys;
    for (int id : ids)
        keys << id;
    QVariantMap values;
    // Rendering also puts the values of the key placeholders into the map; they are bound below,
    // once the whole text is assembled.
    const QString inList = SqlCondition::in(QStringLiteral("Исполнители.ID"), QStringLiteral("Исп"), keys).render(values);
    db::Query q(db);
    q.add(QStringLiteral("select Исполнитель, Категория_ID, ИспИННКПП, ИспТел, ТС.Наименование as ТипТС, Марка, Номер, Водитель,"));
    q.add(QStringLiteral("Водители.Телефон as ВодТел, Водители.Паспорт as Паспорт, ИспEMAIL"));
    q.add(QStringLiteral("from Исполнители, Авто, ТС, Водители"));
    q.add(QStringLiteral("where ") + inList);
    // These are inner joins: a performer without a vehicle, or a vehicle without a driver, yields
    // no row at all.
    q.add(QStringLiteral("and Авто.Исполнитель_ID=Исполнители.ID and ТС.ID=Авто.ТипТС_ID and Водители.Авто_ID=Авто.ID"));
    q.add(QStringLiteral("and Исполнители.Активно=:Да and Водители.Активно=:Да and Авто.Активно=:Да"));
    q.add(QStringLiteral("and ТС.Активно=:Да"));
    q.add(QStringLiteral("order by Исполнитель, Марка, Водитель"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());
    q.bind(QStringLiteral("Да"), db.dialect().GetBool(true));
    q.open();
    if (q.isEmpty())
        return std::nullopt;

    const QStringList headers = {
        QStringLiteral("Исполнитель"), QStringLiteral("Категория"), QStringLiteral("ИНН"),       QStringLiteral("КПП"),
        QStringLiteral("Телефон"),     QStringLiteral("E-mail"),    QStringLiteral("Тип транспорта"), QStringLiteral("Транспорт"),
        QStringLiteral("Водитель"),    QStringLiteral("Телефон"),   QStringLiteral("Паспорт"),
    };
    Workbook book = ListWorkbook(ctx, QStringLiteral("Исполнители"), headers);
    Sheet& s = book.sheet(1);
    s.setColumnWidth(11, 60);

    const int total = q.recordCount();
    int row = 3;
    int groupStart = 3;
    QString previous;
    bool first = true;
    for (; !q.eof(); q.next(), ++row) {
        const QString name = q.str(QStringLiteral("Исполнитель"));
        // The flag opens the first group even when its name is empty and so equals the still empty
        // previous.
        if (first || name != previous) {
            if (!first)
                mergePerformerGroup(s, groupStart, row - 1);
            first = false;
            previous = name;
            groupStart = row;
            s.set(row, 1, name);
            const int category = q.integer(QStringLiteral("Категория_ID"));
            if (category > 0)
                s.set(row, 2, categories.value(category));
            const auto [inn, kpp] = SplitInnKpp(q.str(QStringLiteral("ИспИННКПП")));
            // The text format keeps leading zeros and long runs of digits as they were typed.
            for (int c = 3; c <= 5; ++c)
                s.cell({row, c}).setNumberFormat(QStringLiteral("@"));
            s.set(row, 3, inn);
            s.set(row, 4, kpp);
            s.set(row, 5, q.str(QStringLiteral("ИспТел")));
            s.set(row, 6, q.str(QStringLiteral("ИспEMAIL")));
        }
        s.set(row, 7, q.str(QStringLiteral("ТипТС")));
        s.set(row, 8, q.str(QStringLiteral("Марка")) + QStringLiteral(" [") + q.str(QStringLiteral("Номер")) + u']');
        s.set(row, 9, q.str(QStringLiteral("Водитель")));
        s.cell({row, 10}).setNumberFormat(QStringLiteral("@"));
        s.set(row, 10, joinedLines(q.str(QStringLiteral("ВодТел"))));
        // A passport of its series only ("4510") stays the text it is.
        const QString passport = q.str(QStringLiteral("Паспорт"));
        if (!passport.trimmed().isEmpty()) {
            s.cell({row, 11}).setNumberFormat(QStringLiteral("@"));
            s.set(row, 11, joinedLines(passport));
        }
        // Data begins at row 3, so the first record reports 1 and the last one reports the total.
        if (progress)
            progress(row - 2, total);
    }
    // The loop merges a group only when the next one begins, so the last group is closed here.
    // After three records row is 6 and the last written row is 5.
    mergePerformerGroup(s, groupStart, row - 1);

    FinishListSheet(s, row - 1, 11, true);
    return book;
}

}  // namespace kv
