/*
 * Compares two periods of orders per client or performer and lays the result out as a workbook.
 * MakeDynamics settles the firm line, BuildDynamics draws the sheet and calls ReadDynamics for the
 * rows, and OutputReport gets the finished workbook. ReadDynamics lets one statement compute the
 * figures in subqueries per counterparty, so those without orders still get a row. Mode 2 means
 * performers and any other value clients, a test that must agree in reading and layout because it
 * picks the tables and the last columns. The differences and percentages are worked out while
 * writing, not in the database.
 */
#include "reports/ActivityDynamics.h"

#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "reports/ReportFrame.h"
#include "shell/AppContext.h"
#include "shell/SpreadsheetHelpers.h"

#include <QHash>

#include <algorithm>

namespace kv::report {

using db::Query;
using office::Sheet;

namespace {

// ID → name of a table of names, every row whether active or not.
QHash<int, QString> Names(AppContext& ctx, const QString& table, const QString& column)
{
    // Loaded whole so that a row's ID is looked up in memory; an ID that is missing gives an empty
    // name instead of dropping the row.
    QHash<int, QString> names;
    Query q(ctx.db(), QStringLiteral("select ID, %1 as Имя from %2").arg(column, table));
    for (q.open(); !q.eof(); q.next())
        names.insert(q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Имя")));
    return names;
}

// The notes cell: the first line shown, the whole text as the cell's comment
// when it has more lines.
void SetNotes(Sheet& s, int row, int col, const QString& notes)
{
    if (notes.isEmpty())
        return;
    QString text = notes;
    // The pair goes first: replacing single returns before it would turn one Windows line end into
    // two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    s.set(row, col, lines.first());
    if (lines.size() > 1)
        s.addComment({row, col}, text);
}

}  // namespace

QString DynamicsTitle(int mode)
{
    return mode == 2 ? QStringLiteral("Динамика активности исполнителей") : QStringLiteral("Динамика активности клиентов");
}

double DynamicsPercent(double a, double b)
{
    // Without a base there is no ratio, so growth from 0 to 5 orders also shows 0. Otherwise 150
    // against 120 gives 25, and 0 against 4 gives -100.
    if (b == 0)
        return 0;
    return a * 100.0 / b - 100.0;
}

QList<DynamicsRow> ReadDynamics(AppContext& ctx, const DynamicsRequest& r)
{
    const bool clients = r.mode != 2;
    const QString table = clients ? QStringLiteral("Клиенты") : QStringLiteral("Исполнители");
    const QString ref = clients ? QStringLiteral("Заказы.Клиент_ID") : QStringLiteral("Заказы.Исполнитель_ID");
    // The counterparty's orders; those in the trash (a negated client) never.
    const QString own = QStringLiteral("Заказы.Клиент_ID>0 and %1=%2.ID").arg(ref, table);
    // Builds the conditions of one period with parameter names made from its letter, so A and B
    // can stand in the same statement. The firm condition is shared, and its parameter exists only
    // when one firm was chosen.
    const auto period = [&](const QString& p) {
        QString c = QStringLiteral(" and Заказы.НачалоЗаказа>=:%1С and Заказы.НачалоЗаказа<:%1По").arg(p);
        if (!r.allFirms)
            c += QStringLiteral(" and Заказы.Фирма_ID=:Фирма");
        return c;
    };
    Query q(ctx.db());
    // Both branches give their columns the same aliases, so the reading loop below serves either
    // table. Performers have no manager, hence the constant 0.
    if (clients)
        q.add(QStringLiteral("select Клиенты.ID as ID, Организация as Имя, Группа_ID as Группа, КлтТел as Тел, EMAIL as Почта,"
                             " Контакты as Заметки, Manager_ID as Менеджер,"));
    else
        q.add(QStringLiteral("select Исполнители.ID as ID, Исполнитель as Имя, Категория_ID as Группа, ИспТел as Тел,"
                             " ИспEMAIL as Почта, Примечание as Заметки, 0 as Менеджер,"));
    q.add(QStringLiteral("(select max(Заказы.НачалоЗаказа) from Заказы where %1) as DD,").arg(own));
    // Six subqueries, numbered 1 for period A and 2 for B. The count reads only orders, so an
    // order without a payment row is counted but adds nothing to the sums. Only the last column,
    // PFT2, goes without a comma before from.
    for (const auto& [p, n] : {std::pair{QStringLiteral("A"), 1}, std::pair{QStringLiteral("B"), 2}}) {
        const QString c = period(p);
        q.add(QStringLiteral("(select count(*) from Заказы where %1%2) as CNT%3,").arg(own, c).arg(n));
        q.add(QStringLiteral("(select sum(Оплата.СуммаКлиенту) from Заказы, Оплата where %1 and Оплата.Заказ_ID=Заказы.ID%2) as SUM%3,")
                  .arg(own, c)
                  .arg(n));
        q.add(QStringLiteral("(select sum(Оплата.СуммаПрибыли) from Заказы, Оплата where %1 and Оплата.Заказ_ID=Заказы.ID%2) as PFT%3%4")
                  .arg(own, c)
                  .arg(n)
                  .arg(n == 1 ? QStringLiteral(",") : QString()));
    }
    q.add(QStringLiteral("from %1 where %1.Активно=:Да").arg(table));
    q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
    // Days, not moments of the machine's zone (whose midnight a change to
    // summer time may skip).
    q.bind(QStringLiteral("AС"), r.aFrom);
    // The end is exclusive, so the day after is bound: for a period to 31 March the bound is 1
    // April, and an order late on 31 March still counts.
    q.bind(QStringLiteral("AПо"), r.aTo.addDays(1));
    q.bind(QStringLiteral("BС"), r.bFrom);
    q.bind(QStringLiteral("BПо"), r.bTo.addDays(1));
    if (!r.allFirms)
        q.bind(QStringLiteral("Фирма"), r.firmId);
    // An empty list must leave the condition out, as in () is not valid SQL.
    if (!r.ids.isEmpty())
        q.add(QStringLiteral("and %1.ID in (%2)").arg(table, q.bindList(QStringLiteral("Отмечены"), r.ids)));
    // The clients the user may see, ticked or not (made at sign-in: whole
    // numbers only).
    if (clients && !ctx.session().UserCond.isEmpty())
        q.add(ctx.session().UserCond);
    // Must follow the conditions, which are added to the where clause. The ID settles the order of
    // equal names.
    q.add(QStringLiteral("order by Имя, ID"));
    q.open();

    const QHash<int, QString> groups = clients ? Names(ctx, QStringLiteral("Группы"), QStringLiteral("Наименование"))
                                               : Names(ctx, QStringLiteral("Категории"), QStringLiteral("Наименование"));
    const QHash<int, QString> users = clients ? Names(ctx, QStringLiteral("Пользователи"), QStringLiteral("ФИО")) : QHash<int, QString>();
    QList<DynamicsRow> rows;
    for (; !q.eof(); q.next()) {
        DynamicsRow row;
        row.id = q.integer(QStringLiteral("ID"));
        row.name = q.str(QStringLiteral("Имя"));
        row.category = groups.value(q.integer(QStringLiteral("Группа")));
        row.phone = q.str(QStringLiteral("Тел"));
        row.email = q.str(QStringLiteral("Почта"));
        row.notes = q.str(QStringLiteral("Заметки"));
        const int manager = q.integer(QStringLiteral("Менеджер"));
        if (manager > 0)
            row.manager = users.value(manager);
        row.last = q.dateTime(QStringLiteral("DD"));
        row.a = {q.int64(QStringLiteral("CNT1")), q.money(QStringLiteral("SUM1")), q.money(QStringLiteral("PFT1"))};
        row.b = {q.int64(QStringLiteral("CNT2")), q.money(QStringLiteral("SUM2")), q.money(QStringLiteral("PFT2"))};
        rows << row;
    }
    return rows;
}

office::Workbook BuildDynamics(AppContext& ctx, const DynamicsRequest& r, const QString& firmLine)
{
    const bool clients = r.mode != 2;
    // Six contact columns and four groups of three make 18; then come manager and notes for
    // clients, notes alone for performers.
    const int lastCol = clients ? 20 : 19;
    office::Workbook wb = NewReport(ctx, QStringLiteral("Динамика активности"));
    Sheet& s = wb.sheet(1);

    s.set(1, 1, firmLine + QChar(10) + DynamicsTitle(r.mode));
    // Bold covers only the firm's line in the shared cell, counted from character 1; an empty line
    // has nothing to mark.
    if (!firmLine.isEmpty()) {
        office::Font bold;
        bold.bold = true;
        s.setCharactersFont({1, 1}, 1, int(firmLine.size()), bold);
    }
    s.setRowHeight(1, 45);
    s.range({{1, 1}, {1, lastCol}}).setWrap(true).setAlignment({}, office::VAlign::Top).merge();

    QStringList headings{clients ? QStringLiteral("Клиент") : QStringLiteral("Исполнитель"),
                         QStringLiteral("Категория"),
                         QStringLiteral("Телефон"),
                         QStringLiteral("E-mail"),
                         QStringLiteral("Последний\nзаказ"),
                         QStringLiteral("Срок\nдавности,\nдн.")};
    for (int group = 0; group < 4; ++group)
        headings << QStringLiteral("Всего\nзаказов") << QStringLiteral("Итоговая\nсумма") << QStringLiteral("Итоговая\nприбыль");
    headings << (clients ? QStringLiteral("Менеджер") : QStringLiteral("Заметки"));
    if (clients)
        headings << QStringLiteral("Заметки");
    for (int c = 0; c < headings.size(); ++c)
        s.set(3, c + 1, headings[c]);
    SetInteriorColor(s, 3, lastCol);

    const auto periodText = [](const QDate& from, const QDate& to) -> QString {
        return QStringLiteral("с ") + DayText(from) + QStringLiteral(" по ") + DayText(to);
    };
    // The number is the first of the three columns merged under the group's caption: 7 to 9, 10 to
    // 12, 13 to 15 and 16 to 18.
    const std::pair<int, QString> groups[] = {{7, periodText(r.aFrom, r.aTo)},
                                              {10, periodText(r.bFrom, r.bTo)},
                                              {13, QStringLiteral("Динамика")},
                                              {16, QStringLiteral("Динамика, %")}};
    for (const auto& [col, text] : groups) {
        SetInteriorColorToCell(s, 2, col);
        s.range({{2, col}, {2, col + 2}}).merge();
        s.set(2, col, text);
    }
    office::Font rowTwo;
    rowTwo.name = QStringLiteral("Arial");
    rowTwo.size = 10;
    rowTwo.bold = true;
    s.range({{2, 1}, {2, lastCol}}).setFont(rowTwo).setAlignment(office::HAlign::Center, office::VAlign::Center);
    s.setRowHeight(2, 24);
    office::Font rowThree;
    rowThree.name = QStringLiteral("Tahoma");
    rowThree.size = 8;
    rowThree.bold = true;
    s.range({{3, 1}, {3, lastCol}}).setFont(rowThree).setWrap(true).setAlignment(office::HAlign::Center, office::VAlign::Center);
    s.setRowHeight(3, 44);

    // Read once, so the days are counted from the same date in each row.
    const QDate today = ctx.clock().now().date();
    // The last row written; raised before each record, so data starts in row 4, and with no
    // records it stays on the headings.
    int y = 3;
    for (const DynamicsRow& row : ReadDynamics(ctx, r)) {
        ++y;
        s.set(y, 1, row.name);
        s.set(y, 2, row.category);
        s.cell({y, 3}).setNumberFormat(QStringLiteral("@"));
        s.set(y, 3, row.phone);
        s.set(y, 4, row.email);
        s.cell({y, 5}).setAlignment(office::HAlign::Right);
        // A missing date, or one up to 1 January 1900, counts as no order: a dash is shown and the
        // days stay blank.
        if (row.last.isValid() && row.last.date() > QDate(1900, 1, 1)) {
            s.set(y, 5, DayText(row.last.date()));
            // An order that starts in the future gives a negative distance, shown as 0; one from
            // 10 March seen on 15 March gives 5.
            s.set(y, 6, double(std::max<qint64>(0, row.last.date().daysTo(today))));
        } else {
            s.set(y, 5, QStringLiteral("—"));
        }
        const auto figures = [&](int col, const DynamicsFigures& f) {
            s.set(y, col, double(f.count));
            SetMoney(s, y, col + 1, f.sum);
            SetMoney(s, y, col + 2, f.profit);
        };
        figures(7, row.a);
        figures(10, row.b);
        figures(13, {row.a.count - row.b.count, row.a.sum - row.b.sum, row.a.profit - row.b.profit});
        s.set(y, 16, DynamicsPercent(double(row.a.count), double(row.b.count)));
        s.set(y, 17, DynamicsPercent(row.a.sum.toDouble(), row.b.sum.toDouble()));
        s.set(y, 18, DynamicsPercent(row.a.profit.toDouble(), row.b.profit.toDouble()));
        if (clients) {
            s.set(y, 19, row.manager);
            SetNotes(s, y, 20, row.notes);
        } else {
            SetNotes(s, y, 19, row.notes);
        }
    }

    s.autoFitColumns(1, lastCol);
    s.select({2, 1});
    s.range({{3, 1}, {y, lastCol}}).setBorders(office::AllEdges);
    // G to R are columns 7 to 18, the group captions, which sit at the same place in both modes.
    s.range(QStringLiteral("G2:R2")).setBorders(office::AllEdges);
    SetupPage(ctx, s, false);
    return wb;
}

QString MakeDynamics(AppContext& ctx, const DynamicsRequest& r)
{
    QString firmLine = QStringLiteral("По всем фирмам");
    // The firm is looked up before building, so a missing or inactive one ends the call with no
    // report made.
    if (!r.allFirms) {
        Query q(ctx.db(), QStringLiteral("select FirmFullName from Фирмы where ID=:ID and Active=:Да"));
        q.bind(QStringLiteral("ID"), r.firmId).bind(QStringLiteral("Да"), ctx.dialect().GetBool(true)).open();
        if (q.eof())
            throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Выбранная <b>организация</b> не найдена или не активна."));
        firmLine = q.str(QStringLiteral("FirmFullName"));
    }
    const office::Workbook wb = BuildDynamics(ctx, r, firmLine);
    return OutputReport(ctx, wb, DynamicsTitle(r.mode), false,
                        r.mode == 2 ? QStringLiteral("Отчет по динамике активности исполнителей")
                                    : QStringLiteral("Отчет по динамике активности клиентов"));
}

}  // namespace kv::report
