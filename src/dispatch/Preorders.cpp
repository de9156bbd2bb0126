/*
 * Lists, archives and deletes preorders, and turns them into cell texts and a workbook. A list
 * request goes through PreorderListStatement, which gathers the SQL text and its named values, to
 * LoadPreorders, which binds them and copies the rows that PreorderListWorkbook can later lay out.
 * PreorderFilter supplies the condition that this statement embeds. The session adds its own
 * limits: an order scope reworded for preorders, a condition on clients, and the hiding of phones.
 * Archiving and deleting run their statement first, then write the log line, then post the notice.
 */
#include "dispatch/Preorders.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/Session.h"

#include <QHash>

#include <algorithm>

namespace kv {

namespace {

using db::Query;

// The keys are parameter names without the colon: the text says :Фирма, the map holds Фирма.
void bindAll(Query& q, const QVariantMap& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());
}

// The user's order scope over preorders: the preorder's manager stands
// where the order's creator does. The scope's text holds whole numbers only.
QString preorderScope(const Session& s)
{
    // An empty result means no restriction, and the caller then adds no line at all.
    if (s.UserGroup.isEmpty() || !s.PreorderLimit)
        return {};
    // UserGroup is pasted straight after a condition, so its text has to begin with its own "and"
    // or "or". The brackets keep such an "or" inside the scope.
    QString t = QStringLiteral("(Предзаказы.ID is not null ") + s.UserGroup + u')';
    // The match is case-sensitive: the capital З keeps the Предзаказы. already standing in the
    // prefix from being replaced as well.
    t.replace(QStringLiteral("Заказы."), QStringLiteral("Предзаказы."));
    t.replace(QStringLiteral("Creator_ID"), QStringLiteral("Предзаказы.Менеджер_ID"));
    // The firm of the scope is the preorder's own (Фирмы has none).
    t.replace(QStringLiteral(" Фирма_ID"), QStringLiteral(" Предзаказы.Фирма_ID"));
    // Фирма_ID is matched only after a blank or an opening bracket. One that the first replacement
    // has already turned into Предзаказы.Фирма_ID follows a dot and so doesn't get a second
    // prefix, while "(Фирма_ID=3" becomes "(Предзаказы.Фирма_ID=3".
    t.replace(QStringLiteral("(Фирма_ID"), QStringLiteral("(Предзаказы.Фирма_ID"));
    return QStringLiteral("and (") + t + u')';
}

}  // namespace

// Builds the text and the values side by side and runs nothing. A line that brings in a :name must
// also put its value into the same map, since LoadPreorders binds just what the map holds.
BoundSql PreorderListStatement(AppContext& ctx, const PreorderListRequest& request)
{
    db::Database& db = ctx.db();
    QVariantMap values;
    // Each join wraps the ones before it, so a further join needs one more opening bracket after
    // "from". The aliases Заказчик, ЗаказчикТел, ТипТС and Автор are the column names
    // LoadPreorders reads. The closing "where" condition holds for every row, which lets each
    // later line simply start with "and".
    QStringList lines = {
        QStringLiteral("select Предзаказы.ID, НачалоЗаказа, ОкончаниеЗаказа, Организация, КлтТел, Клиенты.Контакты,"),
        QStringLiteral("Заказчики.ФИО as Заказчик, Заказчики.Телефон as ЗаказчикТел, ТС.Наименование as ТипТС,"),
        QStringLiteral("Загрузка, Разгрузка, Груз, Мест, Объем, Вес, Комплектация,"),
        QStringLiteral("Заметки, Сумма, Пользователи.ФИО as Автор, Фирмы.Firm, Архив, Предзаказы.Заказ_ID"),
        QStringLiteral("from ((((Предзаказы left join Клиенты on Клиенты.ID=Предзаказы.Клиент_ID)"),
        QStringLiteral("left join Заказчики on Заказчики.ID=Предзаказы.Заказчик_ID)"),
        QStringLiteral("left join ТС on ТС.ID=Предзаказы.ТипТС_ID)"),
        QStringLiteral("left join Пользователи on Пользователи.ID=Предзаказы.Менеджер_ID)"),
        QStringLiteral("left join Фирмы on Фирмы.ID=Предзаказы.Фирма_ID"),
        QStringLiteral("where Предзаказы.ID is not null"),
    };
    // This asks whether a firm was given, not which one: a 0 would become a real comparison with
    // Фирма_ID. LoadPreorders returns before it gets here with 0.
    if (request.firmId) {
        lines << QStringLiteral("and Предзаказы.Фирма_ID=:Фирма");
        values.insert(QStringLiteral("Фирма"), *request.firmId);
    }
    if (!request.filter.isEmpty()) {
        // render is handed the same map, so the filter's values travel with the rest. The brackets
        // keep an "or" in the filter from letting rows past the firm and the scope.
        lines << QStringLiteral("and (") + request.filter.render(values) + u')';
    } else {
        // A filter replaces this default altogether, so one that sets no state lists archived
        // preorders too. A null Архив counts as not archived.
        lines << QStringLiteral("and (Архив=:НеАрхив or Архив is null)");
        values.insert(QStringLiteral("НеАрхив"), db.dialect().GetBool(false));
    }
    const QString scope = preorderScope(ctx.session());
    if (!scope.isEmpty())
        lines << scope;
    // The ID settles ties, so preorders with the same start keep one order from load to load.
    lines << QStringLiteral("order by НачалоЗаказа, Предзаказы.ID");
    return {lines.join(u'\n'), values};
}

QList<PreorderRow> LoadPreorders(AppContext& ctx, const PreorderListRequest& request)
{
    ctx.CheckConnection();
    // A firm that was not found ends here without a query; nullopt goes on and lists all firms.
    if (request.firmId && *request.firmId == 0)
        return {};
    const BoundSql b = PreorderListStatement(ctx, request);
    Query q(ctx.db());
    q.sql(b.text);
    // The values must be bound before open in the loop below runs the statement.
    bindAll(q, b.values);
    QList<PreorderRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        PreorderRow r;
        r.id = q.integer(QStringLiteral("ID"));
        r.start = q.dateTime(QStringLiteral("НачалоЗаказа"));
        r.end = q.dateTime(QStringLiteral("ОкончаниеЗаказа"));
        r.client = q.str(QStringLiteral("Организация"));
        r.clientPhone = q.str(QStringLiteral("КлтТел"));
        r.clientContacts = q.str(QStringLiteral("Контакты"));
        r.contact = q.str(QStringLiteral("Заказчик"));
        r.contactPhone = q.str(QStringLiteral("ЗаказчикТел"));
        r.vehicleType = q.str(QStringLiteral("ТипТС"));
        r.load = q.str(QStringLiteral("Загрузка"));
        r.unload = q.str(QStringLiteral("Разгрузка"));
        r.cargo = q.str(QStringLiteral("Груз"));
        r.places = q.str(QStringLiteral("Мест"));
        r.volume = q.str(QStringLiteral("Объем"));
        r.weight = q.str(QStringLiteral("Вес"));
        r.equipment = q.str(QStringLiteral("Комплектация"));
        r.notes = q.str(QStringLiteral("Заметки"));
        r.sum = q.number(QStringLiteral("Сумма"));
        r.manager = q.str(QStringLiteral("Автор"));
        r.firm = q.str(QStringLiteral("Firm"));
        r.archived = q.boolean(QStringLiteral("Архив"));
        r.orderId = q.integer(QStringLiteral("Заказ_ID"));
        rows << r;
    }
    return rows;
}

int PreorderFirmId(AppContext& ctx, const QString& firm)
{
    ctx.CheckConnection();
    Query q(ctx.db(), QStringLiteral("select ID from Фирмы where Firm=:Firm and Active=:Active"));
    q.bind(QStringLiteral("Firm"), firm).bind(QStringLiteral("Active"), ctx.db().dialect().GetBool(true)).open();
    // The ID can be read only when there is a row. The 0 returned otherwise is the value
    // LoadPreorders answers with an empty list.
    return q.isEmpty() ? 0 : q.integer(QStringLiteral("ID"));
}

// Only sets the mark: the row stays, the default list leaves it out, and a filter with
// State::Archive still finds it.
void ArchivePreorder(AppContext& ctx, int id)
{
    ctx.CheckConnection();
    // A new version: a window holding the preorder writes its archive mark
    // back with its save, which the version now refuses.
    Query q(ctx.db(), QStringLiteral("update Предзаказы set Архив=:Архив, Версия=coalesce(Версия, 0)+1 where ID=:ID"));
    // With coalesce a null Версия becomes 1; null + 1 would stay null and the version would not
    // move.
    q.bind(QStringLiteral("Архив"), ctx.db().dialect().GetBool(true)).bind(QStringLiteral("ID"), id).exec();
    ctx.SaveToLog(QStringLiteral("Скрыт в архив предзаказ № ") + QString::number(id));
    ctx.notices().post({QStringLiteral("Предзаказы"), id, Change::Kind::Changed});
}

// Removes the row itself, where ArchivePreorder only marks it. The statement names no other table,
// so an order made from the preorder is not touched by it.
void DeletePreorder(AppContext& ctx, int id)
{
    ctx.CheckConnection();
    Query q(ctx.db(), QStringLiteral("delete from Предзаказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).exec();
    ctx.SaveToLog(QStringLiteral("Удаление предзаказа № ") + QString::number(id));
    ctx.notices().post({QStringLiteral("Предзаказы"), id, Change::Kind::Deleted});
}

QString PreorderPeriodText(const QDateTime& start, const QDateTime& end, bool hideTime)
{
    const QString day = QStringLiteral("dd.MM.yyyy");
    const QString full = QStringLiteral("dd.MM.yyyy  hh:mm");
    const QString dash = QStringLiteral(" — ");
    // Without a start the end stands alone behind the dash, and with neither the text is empty.
    // Past this point start is valid.
    if (!start.isValid())
        return end.isValid() ? dash + end.toString(hideTime ? day : full) : QString();
    if (hideTime) {
        QString t = start.toString(day);
        // An end on the day of the start adds nothing once the time is hidden, so one date is
        // enough.
        if (end.isValid() && end.date() != start.date())
            t += dash + end.toString(day);
        return t;
    }
    if (!end.isValid())
        return start.toString(full);
    // On one day the date is written once: 08:00 to 17:30 gives the date, then "08:00 — 17:30".
    if (end.date() == start.date())
        return start.toString(full) + dash + end.toString(QStringLiteral("hh:mm"));
    return start.toString(full) + dash + end.toString(full);
}

// Walks back from the end, n being the length still kept: "A; B; ; " ends as "A; B". Separators
// between addresses stay. In a text of nothing but separators n reaches 0, and testing n > 0 first
// keeps at() from being asked for index -1.
QString TrimAddressList(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && (text.at(n - 1) == u';' || text.at(n - 1) == u' '))
        --n;
    return text.left(n);
}

// Trimming comes first, or a trailing "; " would end the hint with an empty line. Only a semicolon
// followed by a blank starts a new line, so "A;B" stays on one.
QString AddressListHint(const QString& text)
{
    QString t = TrimAddressList(text);
    t.replace(QStringLiteral("; "), QStringLiteral("\n"));
    return t;
}

// Makes one part for each criterion that is set and joins them with allOf. The values end up in
// one map with those of the list statement, so parameter names must not clash with Фирма there. Да
// may occur twice, for client and contact, because both carry the same value.
SqlCondition PreorderFilter::condition(db::Database& db) const
{
    const db::Dialect& d = db.dialect();
    QList<SqlCondition> parts;
    if (start) {
        parts << SqlCondition::compare(QStringLiteral("НачалоЗаказа"), QStringLiteral(">="), QStringLiteral("НачалоС"),
                                       start->first);
        parts << SqlCondition::compare(QStringLiteral("НачалоЗаказа"), QStringLiteral("<="), QStringLiteral("НачалоПо"),
                                       start->second);
    }
    if (state) {
        switch (*state) {
        // True for every row, but not empty: an empty condition would make the list fall back to
        // unarchived preorders only.
        case State::All:
            parts << SqlCondition::text(QStringLiteral("Предзаказы.ID is not null"));
            break;
        // A null mark counts as active, just as in the default line of PreorderListStatement.
        case State::Active:
            parts << SqlCondition::text(QStringLiteral("Архив=")).addValue(QStringLiteral("Архив"), d.GetBool(false))
                         .add(QStringLiteral(" or Архив is null"));
            break;
        case State::Archive:
            parts << SqlCondition::equals(QStringLiteral("Архив"), QStringLiteral("Архив"), d.GetBool(true));
            break;
        }
    }
    if (cargo)
        parts << (cargoContains ? SqlCondition::containsText(QStringLiteral("Груз"), QStringLiteral("Груз"), *cargo)
                                : SqlCondition::equals(QStringLiteral("Груз"), QStringLiteral("Груз"), *cargo));
    const QVariant yes = d.GetBool(true);
    if (client) {
        SqlCondition inner = clientContains
                                 ? SqlCondition::containsText(QStringLiteral("Организация"), QStringLiteral("Клиент"), *client)
                                 : SqlCondition::equals(QStringLiteral("Организация"), QStringLiteral("Клиент"), *client);
        // The filter knows the client by name, not by ID, so all active clients whose name matches
        // are taken together. Preorders of a client no longer active drop out.
        parts << SqlCondition::text(QStringLiteral("Предзаказы.Клиент_ID in (select ID from Клиенты where "))
                     .add(inner)
                     .add(QStringLiteral(" and Активно="))
                     .addValue(QStringLiteral("Да"), yes)
                     .add(QStringLiteral(")"));
    }
    // Contacts are matched by the exact name alone: two active contacts of the same name at
    // different clients both count.
    if (contact)
        parts << SqlCondition::text(QStringLiteral("Предзаказы.Заказчик_ID in (select ID from Заказчики where ФИО="))
                     .addValue(QStringLiteral("Контакт"), *contact)
                     .add(QStringLiteral(" and Активно="))
                     .addValue(QStringLiteral("Да"), yes)
                     .add(QStringLiteral(")"));
    return SqlCondition::allOf(parts);
}

PreorderFilterLists LoadPreorderFilterLists(AppContext& ctx)
{
    ctx.CheckConnection();
    db::Database& db = ctx.db();
    const QVariant yes = db.dialect().GetBool(true);
    PreorderFilterLists l;
    {
        // The texts come from the whole table, archived preorders included. Empty ones are skipped
        // so that the list has no blank entry.
        Query q(db, QStringLiteral("select distinct Груз from Предзаказы order by Груз"));
        for (q.open(); !q.eof(); q.next())
            if (const QString v = q.str(QStringLiteral("Груз")); !v.isEmpty())
                l.cargo << v;
    }
    {
        Query q(db);
        // UserCond is pasted after a finished condition, so it has to bring its own leading "and".
        // The blank before it keeps it apart from the parameter name.
        q.add(QStringLiteral("select distinct Организация from Клиенты where Активно=:Да ") + ctx.session().UserCond);
        q.add(QStringLiteral("order by Организация"));
        q.bind(QStringLiteral("Да"), yes);
        for (q.open(); !q.eof(); q.next())
            l.clients << q.str(QStringLiteral("Организация"));
    }
    {
        // The contacts of the clients the user may see.
        Query q(db);
        // Клиенты is joined not only for its active mark: UserCond is written for a select from
        // that table and needs its columns here too.
        q.add(QStringLiteral("select distinct ФИО from Заказчики, Клиенты where Клиенты.ID=Заказчики.Клиент_ID"));
        q.add(QStringLiteral("and Заказчики.Активно=:Да and Клиенты.Активно=:Да ") + ctx.session().UserCond);
        q.add(QStringLiteral("order by ФИО"));
        q.bind(QStringLiteral("Да"), yes);
        for (q.open(); !q.eof(); q.next())
            if (const QString v = q.str(QStringLiteral("ФИО")); !v.isEmpty())
                l.contacts << v;
    }
    return l;
}

QList<PreorderClientRow> LoadPreorderClientRows(AppContext& ctx)
{
    ctx.CheckConnection();
    Query q(ctx.db());
    q.add(QStringLiteral("select Организация, КлтТел, ИННКПП, Manager_ID from Клиенты where Активно=:Да ")
          + ctx.session().UserCond);
    q.add(QStringLiteral("order by Организация"));
    q.bind(QStringLiteral("Да"), ctx.db().dialect().GetBool(true));
    const Session& s = ctx.session();
    QList<PreorderClientRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        const int manager = q.integer(QStringLiteral("Manager_ID"));
        // With HideContacts only the client's own manager sees the phone: for UserID 7 a client
        // with Manager_ID 7 shows it, one with 4 does not. Testing manager > 0 keeps a client
        // without a manager from matching a user ID of 0.
        const bool phoneShown = !s.HideContacts || (manager > 0 && manager == s.UserID);
        // A phone that may not be shown is left out of the search text as well, so the client
        // can't be found by it. trimmed then drops the joining blank.
        const QString hidden = (phoneShown ? q.str(QStringLiteral("КлтТел")) : QString()) + u' '
                               + q.str(QStringLiteral("ИННКПП"));
        rows.append({q.str(QStringLiteral("Организация")), hidden.trimmed()});
    }
    return rows;
}

}  // namespace kv

#include "platform/office/Spreadsheet.h"
#include "shell/SpreadsheetHelpers.h"

namespace kv {

office::Workbook PreorderListWorkbook(AppContext& ctx, const QList<PreorderRow>& rows)
{
    using namespace office;
    Font standard;
    standard.name = QStringLiteral("Arial");
    // A size of zero or less in the options counts as not set and gives 10.
    standard.size = ctx.options().system.ReportFontSize > 0 ? ctx.options().system.ReportFontSize : 10;
    Workbook book = Workbook::create(QStringLiteral("Предзаказы"), standard);
    Sheet& s = book.sheet(1);
    const QStringList titles = {QStringLiteral("Период предзаказа"), QStringLiteral("Клиент"),
                                QStringLiteral("Контакт Клт"),      QStringLiteral("Телефон"),
                                QStringLiteral("Тип транспорта"),    QStringLiteral("Загрузка"),
                                QStringLiteral("Разгрузка"),         QStringLiteral("Груз"),
                                QStringLiteral("Заметки"),           QStringLiteral("Сумма"),
                                QStringLiteral("Менеджер"),          QStringLiteral("Фирма"),
                                QStringLiteral("Оформлен заказ")};
    // There are 13 titles, and the code below writes to columns 1 to 13 by number. A column added,
    // removed or moved must change in both places.
    const int last = int(titles.size());
    s.set(1, 1, QStringLiteral("Журнал предзаказов"));
    Font caption;
    caption.size = 11;
    caption.bold = true;
    s.range({{1, 1}, {1, last}}).merge().setFont(caption).setAlignment(std::nullopt, VAlign::Top);
    s.setRowHeight(1, 24);
    SetListHeaders(s, titles, 24);
    SetInteriorColor(s, 2, last);
    // The orders' own numbers where they are kept.
    QHash<int, QString> numbers;
    if (ctx.options().system.ManualOrderNumber) {
        QList<int> orders;
        for (const PreorderRow& p : rows)
            if (p.orderId > 0 && !orders.contains(p.orderId))
                orders << p.orderId;
        // With no orders the list in brackets would be empty, which is not valid SQL in general,
        // so the query is left out.
        if (!orders.isEmpty()) {
            Query q(ctx.db());
            q.sql(QStringLiteral("select ID, OrderNum from Заказы where ID in (") + q.bindList(QStringLiteral("Заказ"), orders)
                  + u')');
            for (q.open(); !q.eof(); q.next())
                numbers.insert(q.integer(QStringLiteral("ID")), q.str(QStringLiteral("OrderNum")));
        }
    }
    const bool hideTime = ctx.options().personal.HideTime;
    const bool hidden = ctx.session().HideContacts;
    // By start, whatever order the journal shows them in.
    QList<PreorderRow> sorted = rows;
    // A stable sort keeps preorders of equal start in the order they were given. It works on a
    // copy, so the caller's list stays as it is.
    std::stable_sort(sorted.begin(), sorted.end(), [](const PreorderRow& a, const PreorderRow& b) { return a.start < b.start; });
    // Row 1 holds the caption and row 2 the titles, so the first preorder lands in row 3. Without
    // preorders row stays 2, and the borders below frame the titles alone.
    int row = 2;
    for (const PreorderRow& p : sorted) {
        ++row;
        // Captures row by reference and so writes to the current line. An empty text leaves its
        // cell untouched.
        const auto put = [&](int col, const QString& text) {
            if (!text.isEmpty())
                s.set(row, col, text);
        };
        put(1, PreorderPeriodText(p.start, p.end, hideTime));
        put(2, p.client);
        put(3, p.contact);
        // The two phones stand one under the other. If one is missing, trimmed removes the line
        // break left over, and when contacts are hidden the empty text leaves the cell blank.
        put(4, hidden ? QString() : QString(p.contactPhone + u'\n' + p.clientPhone).trimmed());
        put(5, p.vehicleType);
        put(6, TrimAddressList(p.load));
        put(7, TrimAddressList(p.unload));
        put(8, p.cargo);
        put(9, p.notes.section(u'\n', 0, 0).trimmed());
        // The sum is stored as a number and goes around put, so a zero is written too.
        s.set(row, 10, p.sum);
        s.cell({row, 10}).setNumberFormat(QStringLiteral("0,00"));
        put(11, p.manager);
        put(12, p.firm);
        if (p.orderId > 0) {
            // value gives an empty string for an ID not in the hash. So the order's ID is shown as
            // a number when own numbers are off, when the order was not found and when its
            // OrderNum is empty: order 52 shows "A-7" if that is its number, otherwise 52.
            const QString own = numbers.value(p.orderId);
            if (own.isEmpty())
                s.set(row, 13, double(p.orderId));
            else
                s.set(row, 13, own);
        } else {
            s.set(row, 13, QStringLiteral("—"));
            s.cell({row, 13}).setAlignment(HAlign::Center);
        }
    }
    s.range({{2, 1}, {row, last}}).setBorders(AllEdges, LineStyle::Thin);
    PageSetup page;
    page.landscape = true;
    page.top = page.left = page.right = page.bottom = ctx.options().system.ReportMarginPoints();
    s.setPageSetup(page);
    // Widths follow the contents, so this has to come after the last cell is written.
    s.autoFitColumns(1, last);
    s.select({2, 1});
    return book;
}

}  // namespace kv
