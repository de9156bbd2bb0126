// The orders statement of the journal and of the reports over chosen orders,
// built from objects: the column groups to carry, the period, the user's
// data scope, filter conditions, the order and a page, in the dialect of the
// file database or of the server. Values are bound, never written into the
// text.
//
//   OrdersQuery q(env.InternetServer);
//   q.columns(visibleGroups)
//       .period(OrdersPeriod::startsWithin(first, last))
//       .scope(scope)
//       .where(SqlCondition::equals("Done", "Done", false))
//       .orderBy(OrdersSort::Start, descending)
//       .page(500, 2);
//   q.render().applyTo(query);
//
// With every group and nothing else the text is the journal's base text
// (BuildOrdersListQuery).
#pragma once

#include "journal/DataScope.h"
#include "platform/db/SqlCondition.h"

#include <QDate>
#include <QFlags>
#include <QList>

#include <optional>

namespace kv {

// Columns that come and go together, with their tables and joins; the rest
// of the statement (the order's own fields, client, performer, money, author)
// is always there.
enum class OrdersColumnGroup : unsigned {
    Source = 0x1,               // Источник (Источники), Реклама_ID, Диспетчер_ID
    Vehicle = 0x2,              // ТипТС (ТС); Номер, Марка, Длина, Ширина, Высота, ГП (Авто)
    Driver = 0x4,               // Водитель, ВодительТел, Паспорт (Водители)
    Cargo = 0x8,                // Мест, Объем, Вес, Комплектация, Условия, ТипЗагр, ТипВыгр
    Rates = 0x10,               // Тоннаж, Кубометры, Километраж, ТоннажСумма, КубометрыСумма
    Firm = 0x20,                // Firm, ЦветФирмы (Фирмы)
    Contact = 0x40,             // Заказчик, ЗаказчикТел (Заказчики)
    DocumentDeadlines = 0x80,   // CltDayForDoc, WrkDayForDoc
    ActAndUpd = 0x100,          // Акт_ID, УПД_ID
    PerformerContact = 0x200,   // Агент, АгентТел (ИспКонтакты)
    Insurance = 0x400,          // Insurance
};
Q_DECLARE_FLAGS(OrdersColumnGroups, OrdersColumnGroup)
Q_DECLARE_OPERATORS_FOR_FLAGS(OrdersColumnGroups)

// Every group, in the order the journal cuts them.
const QList<OrdersColumnGroup>& AllOrdersColumnGroups();
OrdersColumnGroups EveryOrdersColumnGroup();

// A period of the journal, by the days of the orders' start and end.
struct OrdersPeriod {
    enum class Kind {
        StartsWithin,  // the orders that start on one of the days first..last (a month, a quarter)
        RunningOn,     // the orders that start on or before the day and end on or after it
    };
    Kind kind = Kind::StartsWithin;
    QDate first, last;

    static OrdersPeriod startsWithin(const QDate& first, const QDate& last);
    static OrdersPeriod runningOn(const QDate& day);

    SqlCondition condition(bool internetServer) const;
};

// The order of the rows, as the journal's sort settings give it.
enum class OrdersSort {
    None,
    Number,            // Заказы.ID
    Start,             // НачалоЗаказа, then Заказы.ID
    End,               // ОкончаниеЗаказа, then Заказы.ID
    Created,           // Создано
    StartDayByClient,  // the day of НачалоЗаказа, Организация, Заказы.ID
};

class OrdersQuery {
public:
    explicit OrdersQuery(bool internetServer);

    // The column groups the statement carries; every group unless told.
    OrdersQuery& columns(OrdersColumnGroups groups);
    // Only the result columns named (the names of the base text's result,
    // "Организация", "Заказчик"), as far as their groups are carried: each
    // read from its table as it is stored (the dates too), the tables
    // joined in a fixed order that starts from the orders (Заказы, then the
    // client, performer and money rows the base text always joins, the
    // tables of the carried groups, the author's row only when one of its
    // columns is taken). The journal's own statement.
    OrdersQuery& only(const QStringList& names);
    // The select list replaced by other items over the same tables and
    // conditions ("Заказы.ID", "count(*) as X"); the tables as with only().
    OrdersQuery& selectItems(const QString& items);
    // The trash: the client is joined by the absolute value of the order's
    // client reference, which the trash negates.
    OrdersQuery& trash(bool on);
    OrdersQuery& period(const OrdersPeriod& p);
    // The user's data scope (the orders condition).
    OrdersQuery& scope(const DataScope& s);
    // A filter condition; all of them hold.
    OrdersQuery& where(const SqlCondition& c);
    // The order of the rows; every order but the trivial one ends with the
    // order's ID, so that equal keys keep one order from one statement to
    // the next (a page never repeats an order that another page shows).
    OrdersQuery& orderBy(OrdersSort sort, bool descending = false);
    // The same order read from its other end: every key the other way.
    OrdersQuery& reversed(bool on);
    // A list of the active orders (Заказы.Done false among the conditions):
    // the orders read along the index of the list's order among them (Done,
    // the order's key, the ID), so that the rows come in the list's order
    // from the first one read, whatever else only thins them out (the firm,
    // the user's scope) — the planner neither merges other indexes nor sorts.
    // Nothing for an order no index keeps (the start day and the client).
    OrdersQuery& alongActiveOrder(bool on);
    // Page `number` (from 1) of `size` orders; size 0: every order.
    OrdersQuery& page(int size, int number);
    // Rows `offset`.. of at most `count` orders (count 0: to the end).
    OrdersQuery& rows(int offset, int count);

    BoundSql render() const;
    // The order line alone ("order by ..."; empty without an order).
    QString orderLine() const;

    // The result names only() knows, and the table each is read from.
    static QStringList knownColumns();
    static QString tableOfColumn(const QString& name);

private:
    QString base() const;
    QString journalBase() const;

    bool m_server;
    OrdersColumnGroups m_groups;
    std::optional<QStringList> m_only;
    QString m_items;
    bool m_reversed = false;
    bool m_alongActive = false;
    bool m_trash = false;
    std::optional<OrdersPeriod> m_period;
    std::optional<DataScope> m_scope;
    QList<SqlCondition> m_filters;
    OrdersSort m_sort = OrdersSort::None;
    bool m_descending = false;
    int m_limit = 0;
    int m_offset = 0;
};

}  // namespace kv
