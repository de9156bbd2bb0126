#include "journal/OrdersQuery.h"

#include "platform/db/Dialect.h"

#include <QStringList>

#include <cstring>

namespace kv {

namespace {

using G = OrdersColumnGroup;

// A select item, table or join, and the group it belongs to (none: always
// there). The order is the order of the journal's base text.
struct Fragment {
    const char* text;
    std::optional<G> group = std::nullopt;
    bool date = false;  // the file database returns it as text "dd.mm.yyyy  hh:nn"
};

const Fragment kItems[] = {
    {"Заказы.ID"}, {"OrderNum"}, {"CltNum"}, {"НачалоЗаказа", {}, true}, {"ОкончаниеЗаказа", {}, true},
    {"ОбщееВремя"}, {"Экспедирование"}, {"ДопПодача"}, {"Организация"}, {"КлтТел"}, {"Контакты"},
    {"CltDayForDoc", G::DocumentDeadlines},
    {"Заказчики.ФИО as Заказчик", G::Contact}, {"Заказчики.Телефон as ЗаказчикТел", G::Contact},
    {"Загрузка"}, {"Разгрузка"}, {"Груз"},
    {"Мест", G::Cargo}, {"Объем", G::Cargo}, {"Вес", G::Cargo}, {"Комплектация", G::Cargo},
    {"Условия", G::Cargo}, {"ТипЗагр", G::Cargo}, {"ТипВыгр", G::Cargo},
    {"Исполнитель"}, {"ИспТел"}, {"Примечание"},
    {"WrkDayForDoc", G::DocumentDeadlines},
    {"ИспКонтакты.ФИО as Агент", G::PerformerContact}, {"ИспКонтакты.Телефон as АгентТел", G::PerformerContact},
    {"ТС.Наименование as ТипТС", G::Vehicle},
    {"Номер", G::Vehicle}, {"Марка", G::Vehicle}, {"Длина", G::Vehicle}, {"Ширина", G::Vehicle},
    {"Высота", G::Vehicle}, {"ГП", G::Vehicle},
    {"Прицеп_ID"},
    {"Водитель", G::Driver}, {"Водители.Телефон as ВодительТел", G::Driver}, {"Паспорт", G::Driver},
    {"Оплата.Пробег"},
    {"Тоннаж", G::Rates}, {"Кубометры", G::Rates}, {"Километраж", G::Rates}, {"ТоннажСумма", G::Rates},
    {"КубометрыСумма", G::Rates},
    {"Оплата.Нал"}, {"WrkNal"}, {"Сумма"}, {"СуммаКлиенту"}, {"Валюта_ID"}, {"ВалютаКлт"}, {"ВалютаИсп"},
    {"КлтСрок"}, {"КлтСрокДата"}, {"ОплатаКлиента"}, {"ОплКлтДата"}, {"КлтДокПол"}, {"КлтДокДата"},
    {"КлтДокИнфо"}, {"СуммаИсполнителю"}, {"NalToWorker"}, {"ИспСрок"}, {"ИспСрокДата"},
    {"ОплатаИсполнителю"}, {"ОплИспДата"}, {"ИспДокПол"}, {"ИспДокДата"}, {"ИспДокИнфо"},
    {"СуммаДиспетчеру"}, {"ОплатаДиспетчеру"}, {"ОплДспДата"}, {"BonusSum"}, {"BonusPayment"},
    {"BonusPayDate"}, {"SubSum"},
    {"Insurance", G::Insurance},
    {"СуммаПрибыли"},
    {"Источники.Наименование as Источник", G::Source}, {"Реклама_ID", G::Source}, {"Диспетчер_ID", G::Source},
    {"Счет_ID"},
    {"Акт_ID", G::ActAndUpd}, {"УПД_ID", G::ActAndUpd},
    {"ИспСчет_ID"}, {"ПутЛист"},
    {"Пользователи.ФИО as Автор"}, {"Отдел_ID"}, {"Цвет"}, {"Создано", {}, true},
    {"Заметки"},
    {"Firm", G::Firm}, {"ЦветФирмы", G::Firm},
    {"SentState"}, {"Состояние_ID"}, {"CloseOrder"}, {"ФирмаИсп_ID"},
};

const Fragment kTables[] = {
    {"Заказы"}, {"Клиенты"}, {"Заказчики", G::Contact}, {"Исполнители"},
    {"ИспКонтакты", G::PerformerContact}, {"ТС", G::Vehicle}, {"Авто", G::Vehicle}, {"Водители", G::Driver},
    {"Оплата"}, {"Источники", G::Source}, {"Пользователи"}, {"Фирмы", G::Firm},
};

const char* const kClientJoin = "Клиенты.ID=Заказы.Клиент_ID";

const Fragment kJoins[] = {
    {kClientJoin},
    {"Заказчики.ID=Заказы.Заказчик_ID", G::Contact},
    {"Исполнители.ID=Заказы.Исполнитель_ID"},
    {"ТС.ID=Заказы.ТипТС_ID", G::Vehicle},
    {"Авто.ID=Заказы.Автомобиль_ID", G::Vehicle},
    {"Водители.ID=Заказы.Водитель_ID", G::Driver},
    {"Оплата.Заказ_ID=Заказы.ID"},
    {"Источники.ID=Заказы.Источник_ID", G::Source},
    {"Пользователи.ID=Заказы.Creator_ID"},
    {"Фирмы.ID=Заказы.Фирма_ID", G::Firm},
    {"ИспКонтакты.ID=ИспКонтакт_ID", G::PerformerContact},
};

db::Dialect dialectOf(bool internetServer)
{
    return db::Dialect(internetServer ? db::Backend::MariaDB : db::Backend::SQLite);
}

}  // namespace

const QList<OrdersColumnGroup>& AllOrdersColumnGroups()
{
    static const QList<OrdersColumnGroup> all = {
        G::Source, G::Vehicle, G::Driver, G::Cargo, G::Rates, G::Firm,
        G::Contact, G::DocumentDeadlines, G::ActAndUpd, G::PerformerContact, G::Insurance,
    };
    return all;
}

OrdersColumnGroups EveryOrdersColumnGroup()
{
    OrdersColumnGroups all;
    for (OrdersColumnGroup g : AllOrdersColumnGroups())
        all |= g;
    return all;
}

OrdersPeriod OrdersPeriod::startsWithin(const QDate& first, const QDate& last)
{
    return {Kind::StartsWithin, first, last};
}

OrdersPeriod OrdersPeriod::runningOn(const QDate& day)
{
    return {Kind::RunningOn, day, day};
}

SqlCondition OrdersPeriod::condition(bool internetServer) const
{
    const db::Dialect dialect = dialectOf(internetServer);
    const QString start = QStringLiteral("Заказы.НачалоЗаказа");
    // A day compared with the day of an order's date; the file database
    // reads the bound day through DateValue as well.
    auto dayValue = [&](const QString& name, const QDate& d) {
        SqlCondition c;
        if (internetServer)
            c.addValue(name, d);
        else
            c.add(QStringLiteral("DateValue(")).addValue(name, d).add(QStringLiteral(")"));
        return c;
    };
    if (kind == Kind::RunningOn) {
        const QString day = QStringLiteral("День");
        const QString end = QStringLiteral("Заказы.ОкончаниеЗаказа");
        return SqlCondition::text(dialect.dateOf(start) + QStringLiteral("<="))
            .add(dayValue(day, first))
            .add(QStringLiteral(" and ") + dialect.dateOf(end) + QStringLiteral(">="))
            .add(dayValue(day, first));
    }
    if (internetServer) {
        // From the first moment of the first day to the last second of the last.
        return SqlCondition::text(start + QStringLiteral(" BETWEEN "))
            .addValue(QStringLiteral("ПериодС"), QDateTime(first, QTime(0, 0)))
            .add(QStringLiteral(" and "))
            .addValue(QStringLiteral("ПериодПо"), QDateTime(last, QTime(23, 59, 59)));
    }
    return SqlCondition::text(dialect.dateOf(start) + QStringLiteral(">="))
        .add(dayValue(QStringLiteral("ПериодС"), first))
        .add(QStringLiteral(" and ") + dialect.dateOf(start) + QStringLiteral("<="))
        .add(dayValue(QStringLiteral("ПериодПо"), last));
}

OrdersQuery::OrdersQuery(bool internetServer) : m_server(internetServer), m_groups(EveryOrdersColumnGroup()) {}

OrdersQuery& OrdersQuery::columns(OrdersColumnGroups groups)
{
    m_groups = groups;
    return *this;
}

OrdersQuery& OrdersQuery::trash(bool on)
{
    m_trash = on;
    return *this;
}

OrdersQuery& OrdersQuery::period(const OrdersPeriod& p)
{
    m_period = p;
    return *this;
}

OrdersQuery& OrdersQuery::scope(const DataScope& s)
{
    m_scope = s;
    return *this;
}

OrdersQuery& OrdersQuery::where(const SqlCondition& c)
{
    if (!c.isEmpty())
        m_filters << c;
    return *this;
}

OrdersQuery& OrdersQuery::orderBy(OrdersSort sort, bool descending)
{
    m_sort = sort;
    m_descending = descending;
    return *this;
}

OrdersQuery& OrdersQuery::page(int size, int number)
{
    m_pageSize = qMax(0, size);
    m_page = qMax(1, number);
    return *this;
}

QString OrdersQuery::base() const
{
    auto carried = [&](const Fragment& p) { return !p.group || m_groups.testFlag(*p.group); };
    QStringList items, tables, joins;
    for (const Fragment& p : kItems) {
        if (!carried(p))
            continue;
        const QString item = QString::fromUtf8(p.text);
        // The file database returns the dates as text, day first, two blanks
        // before the time; the server returns date-and-time values.
        if (p.date && !m_server)
            items << QStringLiteral("Format(%1, \"dd.mm.yyyy  hh:nn\") as %1").arg(item);
        else
            items << item;
    }
    for (const Fragment& p : kTables) {
        if (carried(p))
            tables << QString::fromUtf8(p.text);
    }
    for (const Fragment& p : kJoins) {
        if (!carried(p))
            continue;
        if (m_trash && std::strcmp(p.text, kClientJoin) == 0)
            joins << QStringLiteral("Клиенты.ID=abs(Заказы.Клиент_ID)");
        else
            joins << QString::fromUtf8(p.text);
    }
    return QStringLiteral("select ") + items.join(QStringLiteral(", ")) + QStringLiteral(" from ")
        + tables.join(QStringLiteral(", ")) + QStringLiteral(" where ") + joins.join(QStringLiteral(" and "));
}

QString OrdersQuery::orderLine() const
{
    // Columns are named with their table: in the file database the dates of
    // the select list are text under the same names, which would sort by
    // the day of the month.
    const QString desc = m_descending ? QStringLiteral(" desc") : QString();
    switch (m_sort) {
    case OrdersSort::None:
        return {};
    case OrdersSort::Number:
        return QStringLiteral("order by Заказы.ID") + desc;
    case OrdersSort::Start:
        return m_descending ? QStringLiteral("order by Заказы.НачалоЗаказа desc")
                            : QStringLiteral("order by Заказы.НачалоЗаказа, Заказы.ID");
    case OrdersSort::End:
        return m_descending ? QStringLiteral("order by Заказы.ОкончаниеЗаказа desc")
                            : QStringLiteral("order by Заказы.ОкончаниеЗаказа, Заказы.ID");
    case OrdersSort::Created:
        return QStringLiteral("order by Заказы.Создано") + desc;
    case OrdersSort::StartDayByClient:
        return QStringLiteral("order by ") + dialectOf(m_server).dateOf(QStringLiteral("Заказы.НачалоЗаказа")) + desc
            + QStringLiteral(", Организация, Заказы.ID");
    }
    return {};
}

BoundSql OrdersQuery::render() const
{
    BoundSql b;
    QStringList lines{base()};
    auto condition = [&](const SqlCondition& c) {
        if (!c.isEmpty())
            lines << QStringLiteral("and (") + c.render(b.values) + u')';
    };
    for (const SqlCondition& c : m_filters)
        condition(c);
    if (m_period)
        condition(m_period->condition(m_server));
    if (m_scope)
        condition(m_scope->ordersCondition());
    if (const QString order = orderLine(); !order.isEmpty())
        lines << order;
    if (m_pageSize > 0)
        lines << db::Dialect::limit(m_pageSize, m_pageSize * (m_page - 1)).trimmed();
    b.text = lines.join(u'\n');
    return b;
}

}  // namespace kv
