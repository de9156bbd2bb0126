/*
 * Reads the action log for its viewer and for a spreadsheet export. One statement builder serves
 * both: its arguments decide whether the user and the search count, where a page starts, how many
 * rows come and in which order. The paged read and the export test the right first and return an
 * empty result without it, then check the connection before querying. Two small formatters turn a
 * stored description into HTML and a time into text, and the export uses the same time format.
 */
#include "admin/ActionLog.h"

#include "platform/db/DateText.h"
#include "platform/db/Query.h"
#include "platform/db/SqlCondition.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/SpreadsheetHelpers.h"

namespace kv {

namespace {

// The statement of the rows: the log and its users, the conditions of the
// filter. Newest first, or oldest first for the export.
db::Query logQuery(db::Database& db, const ActionLogFilter& f, bool withUserAndSearch, qint64 beforeId, int count,
                   bool newestFirst)
{
    QList<SqlCondition> parts;
    if (!f.allPeriod) {
        parts << SqlCondition::compare(QStringLiteral("ДатаВремя"), QStringLiteral(">="), QStringLiteral("С"),
                                       QDateTime(f.from, QTime(0, 0)));
        // The upper bound is midnight after the last day and is itself excluded, so the whole last
        // day counts. With from and to both 5 March, the rows run from 5 March 00:00 up to, but
        // not including, 6 March 00:00.
        parts << SqlCondition::compare(QStringLiteral("ДатаВремя"), QStringLiteral("<"), QStringLiteral("До"),
                                       QDateTime(f.to.addDays(1), QTime(0, 0)));
    } else {
        // Rows without a time are left out here too, as the two comparisons above would leave them
        // out. It also keeps the list of conditions from being empty, which the fixed "where "
        // below relies on.
        parts << SqlCondition::text(QStringLiteral("ДатаВремя is not null"));
    }
    if (withUserAndSearch && !f.userName.isEmpty()) {
        SqlCondition u;
        // A name may belong to several users, hence "in" and not "=": the rows of all of them are
        // found.
        u.add(QStringLiteral("User_ID in (select ID from Пользователи where ФИО="));
        u.addValue(QStringLiteral("ФИО"), f.userName);
        u.add(QStringLiteral(")"));
        parts << u;
    }
    if (withUserAndSearch && !f.search.isEmpty())
        parts << SqlCondition::containsText(QStringLiteral("Действие"), QStringLiteral("Поиск"), f.search);
    // Not tied to withUserAndSearch, so this restriction narrows the export as well as the pages.
    if (f.onlyOrderEdits)
        parts << SqlCondition::containsText(QStringLiteral("Действие"), QStringLiteral("Заказы"),
                                            QStringLiteral("Редактирование заказа"));
    // Paging goes by ID and not by a row offset, so entries added while someone reads do not shift
    // the following pages. It fits the newest-first order only.
    if (beforeId > 0)
        parts << SqlCondition::compare(QStringLiteral("Протокол.ID"), QStringLiteral("<"), QStringLiteral("До_ID"),
                                       beforeId);
    QVariantMap values;
    const QString where = SqlCondition::allOf(parts).render(values);
    db::Query q(db);
    q.add(QStringLiteral("select Протокол.ID, ДатаВремя, ФИО, Действие, Описание from Протокол"));
    // A left join keeps the log rows whose user no longer exists; their name comes back null.
    q.add(QStringLiteral("left join Пользователи on Пользователи.ID=Протокол.User_ID"));
    q.add(QStringLiteral("where ") + where);
    q.add(newestFirst ? QStringLiteral("order by Протокол.ID desc") : QStringLiteral("order by Протокол.ID"));
    // A count of 0 means no limit, which the export uses.
    if (count > 0)
        q.add(db::Dialect::limit(count));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());
    return q;
}

}  // namespace

// Each ": " opens bold and each line end closes it, the last line being closed by the return.
// "Цена: 5\nВес: 7" becomes "Цена: <b>5</b><br>Вес: <b>7</b>".
QString FormatActionDescription(const QString& stored)
{
    // Escaping has to come first: done later, it would turn the tags added below into visible
    // text.
    QString s = stored.toHtmlEscaped();
    s.remove(u'\r');
    s.replace(QStringLiteral("\n"), QStringLiteral("</b><br>"));
    s.replace(QStringLiteral(": "), QStringLiteral(": <b>"));
    for (const char* verb : {"Заполнение", "Удаление", "Изменение", "Исключение", "Добавление"}) {
        const QString w = QString::fromUtf8(verb);
        s.replace(w, QStringLiteral("<b>") + w + QStringLiteral("</b>"));
    }
    return s + QStringLiteral("</b>");
}

QString ActionTimeText(const QDateTime& at)
{
    return at.toString(QStringLiteral("dd.MM.yyyy  hh:mm:ss"));
}

// Two active users of one name appear once, which suits the filter, as it selects by name and not
// by ID.
QStringList ActionLogReader::UserNames()
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select distinct ФИО from Пользователи where Active=:Active order by ФИО"));
    q.bind(QStringLiteral("Active"), m_ctx.dialect().GetBool(true));
    QStringList names;
    for (q.open(); !q.eof(); q.next())
        names << q.str(QStringLiteral("ФИО"));
    return names;
}

// For the next page the caller passes the ID of the last row received as beforeId.
QList<ActionLogRow> ActionLogReader::Page(const ActionLogFilter& filter, qint64 beforeId, int count)
{
    QList<ActionLogRow> rows;
    // A count of 0 must stop here, because the statement builder would take it as "no limit" and
    // read the whole log.
    if (!m_ctx.rights().ACCESS_CONTROL_ACTION || count <= 0)
        return rows;
    m_ctx.CheckConnection();
    db::Query q = logQuery(m_ctx.db(), filter, true, beforeId, count, true);
    // The values are given in the order of ActionLogRow's fields; reordering either side alone
    // would mix up the texts without a compile error.
    for (q.open(); !q.eof(); q.next())
        rows.append({q.int64(QStringLiteral("ID")), q.dateTime(QStringLiteral("ДатаВремя")), q.str(QStringLiteral("ФИО")),
                     q.str(QStringLiteral("Действие")), q.str(QStringLiteral("Описание"))});
    return rows;
}

office::Workbook ActionLogReader::Export(const ActionLogFilter& filter)
{
    office::Workbook book = office::Workbook::create(QStringLiteral("Журнал действий"),
                                                     office::Font{.name = QStringLiteral("Arial"), .size = 10.0});
    // The caller still gets a valid workbook without the right, but with nothing written in it and
    // no log entry.
    if (!m_ctx.rights().ACCESS_CONTROL_ACTION)
        return book;
    m_ctx.CheckConnection();
    office::Sheet& s = book.sheet(1);
    QString period;
    if (filter.allPeriod)
        period = QStringLiteral("за весь период");
    else if (filter.from == filter.to)
        period = QStringLiteral("от ") + filter.from.toString(QStringLiteral("dd.MM.yyyy"));
    else
        period = QStringLiteral("с ") + filter.from.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" по ")
                 + filter.to.toString(QStringLiteral("dd.MM.yyyy"));
    s.set(1, 1, QStringLiteral("Журнал действий\n") + period);
    // Characters 1 to 15 are exactly "Журнал действий", so the period on the second line of the
    // cell stays out of the bold. A changed title needs a changed length.
    s.setCharactersFont({1, 1}, 1, 15, office::Font{.bold = true});
    s.setRowHeight(1, 45);
    s.range(QStringLiteral("A1:D1")).merge().setAlignment(std::nullopt, office::VAlign::Top).setWrap(true);
    const QStringList heads = {QStringLiteral("Дата/время"), QStringLiteral("Пользователь"), QStringLiteral("Действие"),
                               QStringLiteral("Детализация")};
    for (int c = 0; c < heads.size(); ++c)
        s.set(2, c + 1, heads[c]);
    SetInteriorColor(s, 2, 4);
    s.rows(2, 2).setFont(office::Font{.name = QStringLiteral("Tahoma"), .size = 8.0, .bold = true})
        .setAlignment(office::HAlign::Center, office::VAlign::Center);
    s.setRowHeight(2, 26);

    // The next free sheet row; the title and the headings take rows 1 and 2. The block below ends
    // the cursor and its query before the export is logged.
    int row = 3;
    {
        db::Query q = logQuery(m_ctx.db(), filter, false, 0, 0, false);
        db::Cursor c(q);
        const int at = c.column(QStringLiteral("ДатаВремя"));
        const int who = c.column(QStringLiteral("ФИО"));
        const int what = c.column(QStringLiteral("Действие"));
        const int notes = c.column(QStringLiteral("Описание"));
        while (c.next()) {
            s.set(row, 1, ActionTimeText(db::parseDateTime(c.value(at))));
            s.set(row, 2, c.value(who).toString());
            s.set(row, 3, c.value(what).toString());
            // Empty lines at the end of a description are dropped so that they add no blank rows;
            // those between other lines stay.
            QStringList lines = c.value(notes).toString().remove(u'\r').split(u'\n');
            while (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            // Three lines starting at row 3 fill D3 to D5 and leave row at 6, so last is 5 and
            // columns 1 to 3 are each merged over rows 3 to 5. A record without a description
            // still takes one row: row goes from 3 to 4, last equals first and nothing is merged.
            const int first = row;
            for (const QString& line : lines)
                s.set(row++, 4, line);
            if (lines.isEmpty())
                ++row;
            const int last = row - 1;
            if (last > first) {
                for (int col = 1; col <= 3; ++col)
                    s.range(office::Area{{first, col}, {last, col}}).merge();
            }
            s.range(office::Area{{first, 1}, {first, 3}}).setAlignment(std::nullopt, office::VAlign::Top);
        }
    }
    // row stands one past the last record here. With no records it is still 3, and the borders
    // enclose just the heading row.
    s.range(office::Area{{2, 1}, {row - 1, 4}}).setBorders(office::AllEdges);
    office::PageSetup page;
    page.landscape = true;
    page.left = page.right = page.top = page.bottom = 20.0;
    s.setPageSetup(page);
    s.autoFitColumns(1, 4);
    s.select({2, 1});
    // Logged after the rows were read, so the export's own entry is not in the book it returns.
    m_ctx.SaveToLog(QStringLiteral("Экспорт журнала действий в Excel"));
    return book;
}

}  // namespace kv
