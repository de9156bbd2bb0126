#include "journal/OrdersJournal.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

using db::Cursor;
using db::Query;
using F = OrderField;

struct OrdersJournal::Needs {
    std::array<bool, kJournalKindCount + 1> written{};
    QList<OrderField> fields;
    bool invoices = false, upds = false, marks = false, wayLists = false, files = false, stages = false,
         trailers = false, source = false, departments = false, states = false, delivered1 = false,
         delivered2 = false, firms = false, feedItems = false;
};

namespace {

constexpr int kProgressStep = 5000;

// A look-up statement: its base, then "and" the one order's key when a
// single order is refreshed, or the lowest key still referenced; its rows
// walked without being kept.
class LookupQuery {
public:
    LookupQuery(db::Database& db, const QString& base) : m_q(db), m_base(base) {}
    LookupQuery& where(const QString& condition)
    {
        m_where << condition;
        return *this;
    }
    // A condition with its values bound.
    LookupQuery& where(const SqlCondition& condition)
    {
        QVariantMap values;
        m_where << condition.render(values);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_q.bind(it.key(), it.value());
        return *this;
    }
    LookupQuery& value(const QString& name, const QVariant& v)
    {
        m_q.bind(name, v);
        return *this;
    }
    // What follows the conditions ("group by", "order by").
    LookupQuery& tail(const QString& text)
    {
        m_tail = text;
        return *this;
    }
    // f(values) for each row, the values of the fields named, in order.
    template <class F>
    void each(std::initializer_list<const char*> fields, F f)
    {
        QString text = m_base;
        for (qsizetype i = 0; i < m_where.size(); ++i)
            text += (i == 0 && !text.contains(QStringLiteral(" where ")) ? QStringLiteral(" where ")
                                                                            : QStringLiteral(" and "))
                    + m_where[i];
        if (!m_tail.isEmpty())
            text += u' ' + m_tail;
        m_q.sql(text);
        Cursor c(m_q);
        std::vector<int> columns;
        for (const char* name : fields)
            columns.push_back(c.column(QString::fromUtf8(name)));
        std::vector<QVariant> values(columns.size());
        while (c.next()) {
            for (std::size_t i = 0; i < columns.size(); ++i)
                values[i] = columns[i] >= 0 ? c.value(columns[i]) : QVariant();
            f(values);
        }
    }

private:
    Query m_q;
    QString m_base;
    QStringList m_where;
    QString m_tail;
};

qint64 idOf(const QVariant& v)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : qint64(v.toDouble());
}

// The prefixes of a firm: the lines of its Prefix text.
std::array<QString, 5> prefixesOf(const QString& name, const QString& text)
{
    std::array<QString, 5> p;
    p[0] = name;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = t.split(u'\n');
    for (int i = 0; i < 4 && i < lines.size(); ++i)
        p[std::size_t(i + 1)] = lines[i];
    return p;
}

}  // namespace

OrdersJournal::OrdersJournal(AppContext& ctx) : m_ctx(ctx) {}

void OrdersJournal::LoadSettings()
{
    const bool standard = m_columns.Load(m_ctx.settings());
    m_settings.Load(m_ctx.settings(), m_ctx.db(), standard);
    PageSize = m_settings.PageOrderCount;
    m_scope = LoadUserDataScope(m_ctx.db(), m_ctx.session().UserID);
    if (!m_scope) {
        // Limits that no longer read (changed since the sign-in): the user's
        // own orders only.
        m_scope = DataScope{};
        m_scope->userId = m_ctx.session().UserID;
        m_scope->onlyOwnOrders = true;
    }
}

bool OrdersJournal::Paged() const
{
    return m_settings.Paged(m_ctx.env().InternetServer) && FilterData.isEmpty() && PeriodFilter.isEmpty();
}

OrdersColumnGroups OrdersJournal::groups() const
{
    return m_columns.VisibleGroups(m_settings.BandsShow == RowColoring::Firm, m_settings.InsuranceService);
}

SqlCondition OrdersJournal::archiveCondition() const
{
    const SqlCondition active = SqlCondition::equals(QStringLiteral("Заказы.Done"), QStringLiteral("Done"), false);
    if (FilterData.isEmpty() && PeriodFilter.isEmpty())
        return active;
    switch (m_settings.FilterMode) {
    case 1: return active;
    case 2: return SqlCondition::equals(QStringLiteral("Заказы.Done"), QStringLiteral("Done"), true);
    default: return {};
    }
}

SqlCondition OrdersJournal::firmCondition() const
{
    if (Firms.FirmMenuTag == 0)
        return {};
    if (m_settings.MultySelection) {
        if (Firms.CurFirmsID.isEmpty())
            return {};
        return SqlCondition::in(QStringLiteral("Заказы.Фирма_ID"), QStringLiteral("Фирма"), Firms.CurFirmsID);
    }
    return SqlCondition::equals(QStringLiteral("Заказы.Фирма_ID"), QStringLiteral("Фирма"), Firms.FirmMenuTag);
}

BoundSql OrdersJournal::Statement() const
{
    const bool server = m_ctx.env().InternetServer;
    OrdersQuery q(server);
    q.columns(groups());
    q.where(FilterData);
    q.trash(FilterType == Trash);
    q.where(PeriodFilter);
    q.where(archiveCondition());
    q.where(firmCondition());
    if (m_scope)
        q.scope(*m_scope);
    static const OrdersSort sorts[] = {OrdersSort::None, OrdersSort::Number, OrdersSort::Start, OrdersSort::End,
                                       OrdersSort::Created, OrdersSort::StartDayByClient};
    q.orderBy(sorts[qBound(0, m_settings.OrderPriority, 5)], m_settings.OrderPriorityDesc);
    if (Paged() && PageSize > 0)
        q.page(PageSize, Page);
    return q.render();
}

BoundSql OrdersJournal::CountStatement() const
{
    const SqlCondition c = SqlCondition::allOf(
        {SqlCondition::equals(QStringLiteral("Заказы.Done"), QStringLiteral("Done"), false),
         SqlCondition::text(QStringLiteral("Заказы.Клиент_ID>0")), firmCondition(),
         m_scope ? m_scope->ordersCondition() : SqlCondition()});
    BoundSql b = c.render();
    b.text = QStringLiteral("select count(*) as X from Заказы where ") + b.text;
    return b;
}

std::array<bool, kJournalKindCount + 1> OrdersJournal::writtenPositions() const
{
    std::array<bool, kJournalKindCount + 1> w{};
    for (int p = 1; p <= kJournalKindCount; ++p)
        w[std::size_t(p)] = m_columns.ColShow[std::size_t(p)] || IsAlwaysFilledKind(m_columns.ColType[std::size_t(p)]);
    return w;
}

OrdersJournal::Needs OrdersJournal::needs() const
{
    Needs n;
    n.written = writtenPositions();
    auto shown = [&](int kind) { return m_columns.IsKindShown(kind); };
    n.invoices = shown(46) || shown(55) || shown(77);
    n.upds = shown(73);
    n.marks = shown(69);
    n.wayLists = shown(47);
    n.files = shown(70);
    n.stages = shown(61);
    n.trailers = shown(25) || shown(26);
    n.source = groups().testFlag(OrdersColumnGroup::Source);
    n.departments = shown(64);
    n.states = m_settings.UseOrderState;
    n.delivered1 = m_settings.ShowDoc1 != 0 && shown(74);
    n.delivered2 = m_settings.ShowDoc2 != 0 && shown(75);
    n.firms = shown(46) || shown(63) || shown(73);

    std::array<bool, kOrderFieldCount> field{};
    auto need = [&](const QList<OrderField>& fs) {
        for (OrderField f : fs)
            field[std::size_t(f)] = true;
    };
    need({F::ID});
    for (int p = 1; p <= kJournalKindCount; ++p) {
        if (n.written[std::size_t(p)])
            need(FieldsOfKind(m_columns.ColType[std::size_t(p)]));
    }
    need(FieldsOfRowColoring(m_settings.BandsShow));
    need({F::Исполнитель});
    const AutoCompleteLists& items = m_ctx.caches().ItemsBase;
    n.feedItems = m_settings.SameMode != 0 && items.count(AutoCompleteLists::LoadAddress) > 0
                  && !(m_settings.SameMode == 2 && !FilterData.isEmpty());
    if (n.feedItems)
        need({F::Загрузка, F::Разгрузка, F::Груз, F::Марка});
    for (int i = 0; i < kOrderFieldCount; ++i) {
        if (field[std::size_t(i)])
            n.fields << OrderField(i);
    }
    return n;
}

SqlCondition OrdersJournal::activeReferences(const QString& column, const QString& reference) const
{
    // Only while neither a selection nor a period applies: then only active
    // orders are listed, and a look-up reads only the rows they refer to.
    if (!FilterData.isEmpty() || !PeriodFilter.isEmpty())
        return {};
    return SqlCondition::text(column + QStringLiteral(" in (select ") + reference + QStringLiteral(" from Заказы where "))
        .add(SqlCondition::allOf({SqlCondition::equals(QStringLiteral("Done"), QStringLiteral("Done"), false),
                                  firmCondition()}))
        .add(QStringLiteral(")"));
}

JournalLookups OrdersJournal::loadLookups(const Needs& n, const JournalOrderRow* one) const
{
    db::Database& db = m_ctx.db();
    const db::Dialect& d = db.dialect();
    JournalLookups look;
    const qint64 orderId = one ? one->id(F::ID) : 0;
    using Refs = SqlCondition;

    // Restricts a look-up to one referenced row (refresh), or to the rows
    // the listed active orders refer to (a load without selection). False:
    // nothing to read.
    auto restrict = [&](LookupQuery& q, const QString& column, OrderField f, const Refs& active) {
        if (one) {
            const qint64 id = one->id(f);
            if (id == 0)
                return false;
            q.where(column + QStringLiteral("=:Ключ")).value(QStringLiteral("Ключ"), id);
        } else if (!active.isEmpty()) {
            q.where(active);
        }
        return true;
    };
    auto byOrder = [&](LookupQuery& q, const Refs& active) -> LookupQuery& {
        if (one)
            q.where(QStringLiteral("Заказ_ID=:Заказ")).value(QStringLiteral("Заказ"), orderId);
        else if (!active.isEmpty())
            q.where(active);
        return q;
    };
    auto readDocuments = [&](bool worker, int kind, OrderField ref, const Refs& from,
                             QHash<qint64, JournalLookups::PaymentDocument>& out) {
        LookupQuery q(db, worker ? QStringLiteral("select ID, НомерДок, Постфикс, ДатаДок from ИспПлатежи "
                                                  "where ПлатДок=%1").arg(kind)
                                 : QStringLiteral("select ID, НомерДок, Постфикс, ДатаДок, Фир_ID from Платежи "
                                                  "where ПлатДок=%1").arg(kind));
        if (!restrict(q, QStringLiteral("ID"), ref, from))
            return;
        q.each({"ID", "НомерДок", "Постфикс", "ДатаДок", "Фир_ID"}, [&](const std::vector<QVariant>& v) {
            out.insert(idOf(v[0]), {idOf(v[1]), v[2].toString(), ReadWallTime(v[3]).date, int(idOf(v[4]))});
        });
    };
    auto readMarks = [&](int kind, OrderField ref, QHash<qint64, quint8>& out) {
        LookupQuery q(db, QStringLiteral("select ID, Scan, Sent, Orig from Платежи where ПлатДок=%1").arg(kind));
        if (!restrict(q, QStringLiteral("ID"), ref, {}))
            return;
        q.each({"ID", "Scan", "Sent", "Orig"}, [&](const std::vector<QVariant>& v) {
            quint8 m = 0;
            if (d.GetBoolValue(v[1]))
                m |= JournalLookups::Scan;
            if (d.GetBoolValue(v[2]))
                m |= JournalLookups::Sent;
            if (d.GetBoolValue(v[3]))
                m |= JournalLookups::Orig;
            out.insert(idOf(v[0]), m);
        });
    };
    auto readNames = [&](const QString& base, const char* name, OrderField ref, QHash<qint64, QString>& out) {
        LookupQuery q(db, base);
        if (restrict(q, QStringLiteral("ID"), ref, {}))
            q.each({"ID", name}, [&](const std::vector<QVariant>& v) { out.insert(idOf(v[0]), v[1].toString()); });
    };

    if (n.invoices) {
        readDocuments(false, 1, F::Счет_ID, activeReferences(QStringLiteral("ID"), QStringLiteral("Счет_ID")),
                      look.invoices);
        readDocuments(true, 1, F::ИспСчет_ID, activeReferences(QStringLiteral("ID"), QStringLiteral("ИспСчет_ID")),
                      look.workerInvoices);
    }
    if (n.upds)
        readDocuments(false, 4, F::УПД_ID, activeReferences(QStringLiteral("ID"), QStringLiteral("УПД_ID")), look.upds);
    if (n.marks) {
        readMarks(3, F::Акт_ID, look.actMarks);
        readMarks(4, F::УПД_ID, look.updMarks);
    }
    if (n.wayLists)
        readNames(QStringLiteral("select ID, НомерДок from Путевые"), "НомерДок", F::ПутЛист, look.wayLists);
    {
        // Partial payments, for the colours of the sums.
        const struct {
            const char* table;
            QSet<qint64>* out;
        } partly[] = {{"ЧастОпл", &look.clientPartly}, {"ВодЧастОпл", &look.workerPartly},
                      {"ДспЧастОпл", &look.dispatcherPartly}};
        for (const auto& p : partly) {
            LookupQuery q(db, QStringLiteral("select distinct Заказ_ID from %1").arg(QString::fromUtf8(p.table)));
            byOrder(q, activeReferences(QStringLiteral("Заказ_ID"), QStringLiteral("ID"))).each({"Заказ_ID"}, [&](const std::vector<QVariant>& v) { p.out->insert(idOf(v[0])); });
        }
    }
    if (n.files) {
        LookupQuery q(db, QStringLiteral("select distinct Заказ_ID from Файлы"));
        byOrder(q, {}).each({"Заказ_ID"}, [&](const std::vector<QVariant>& v) { look.withFiles.insert(idOf(v[0])); });
    }
    if (n.stages) {
        LookupQuery q(db, QStringLiteral("select Заказ_ID, count(*) as N from Привлечены"));
        q.tail(QStringLiteral("group by Заказ_ID"));
        byOrder(q, {}).each({"Заказ_ID", "N"}, [&](const std::vector<QVariant>& v) {
            look.stages.insert(idOf(v[0]), int(idOf(v[1])));
        });
    }
    if (n.trailers) {
        LookupQuery q(db, QStringLiteral("select ID, ПрицепМарка, ПрицепНомер from Прицепы"));
        if (restrict(q, QStringLiteral("ID"), F::Прицеп_ID, {})) {
            q.each({"ID", "ПрицепМарка", "ПрицепНомер"}, [&](const std::vector<QVariant>& v) {
                look.trailers.insert(idOf(v[0]), {v[1].toString(), v[2].toString()});
            });
        }
    }
    if (n.source) {
        LookupQuery dsp(db, QStringLiteral("select ID, ФИО, Контакты from Диспетчеры"));
        if (restrict(dsp, QStringLiteral("ID"), F::Диспетчер_ID, {})) {
            dsp.each({"ID", "ФИО", "Контакты"}, [&](const std::vector<QVariant>& v) {
                look.dispatchers.insert(idOf(v[0]), {v[1].toString(), v[2].toString()});
            });
        }
        readNames(QStringLiteral("select ID, Наименование from Реклама"), "Наименование", F::Реклама_ID, look.adverts);
    }
    if (n.departments) {
        // Inactive departments stay empty.
        LookupQuery q(db, QStringLiteral("select ID, Отдел from Отделы where Активно=:Активно"));
        q.value(QStringLiteral("Активно"), d.GetBool(true));
        if (restrict(q, QStringLiteral("ID"), F::Отдел_ID, {}))
            q.each({"ID", "Отдел"}, [&](const std::vector<QVariant>& v) { look.departments.insert(idOf(v[0]), v[1].toString()); });
    }
    readNames(QStringLiteral("select ID, Валюта from Валюты"), "Валюта", F::Валюта_ID, look.currencies);
    if (n.states) {
        LookupQuery q(db, QStringLiteral("select ID, StateColor, Состояние from Состояния"));
        if (restrict(q, QStringLiteral("ID"), F::Состояние_ID, {})) {
            q.each({"ID", "Состояние", "StateColor"}, [&](const std::vector<QVariant>& v) {
                look.states.insert(idOf(v[0]), {v[1].toString(), ColorFromText(v[2].toString())});
            });
        }
    }
    auto delivered = [&](int kind, QHash<qint64, QDate>& out) {
        // Only documents marked delivered give a date.
        LookupQuery q(db, QStringLiteral("select Заказ_ID, Доставлен, ДатаДоставки from Доставлены "
                                         "where ВидДок_ID=:ВидДок"));
        q.value(QStringLiteral("ВидДок"), kind).tail(QStringLiteral("order by ID"));
        byOrder(q, {}).each({"Заказ_ID", "Доставлен", "ДатаДоставки"}, [&](const std::vector<QVariant>& v) {
            if (d.GetBoolValue(v[1]))
                out.insert(idOf(v[0]), ReadWallTime(v[2]).date);
        });
    };
    if (n.delivered1)
        delivered(m_settings.ShowDoc1, look.delivered1);
    if (n.delivered2)
        delivered(m_settings.ShowDoc2, look.delivered2);
    if (n.firms) {
        LookupQuery q(db, QStringLiteral("select ID, Firm, Prefix from Фирмы where Active=:Active"));
        q.value(QStringLiteral("Active"), d.GetBool(true));
        const std::optional<QList<qlonglong>> userFirms = ParseIdList(m_ctx.session().UserFirmList);
        if (userFirms && !userFirms->isEmpty()) {
            QVariantMap values;
            const QString in = SqlCondition::in(QStringLiteral("ID"), QStringLiteral("Фирма"), *userFirms).render(values);
            q.where(in);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                q.value(it.key(), it.value());
        }
        q.each({"ID", "Firm", "Prefix"}, [&](const std::vector<QVariant>& v) {
            const QString name = v[1].toString();
            look.firms.insert(idOf(v[0]), {name, prefixesOf(name, v[2].toString())});
        });
    }
    return look;
}

JournalCellContext OrdersJournal::CellContext(const JournalLookups& lookups) const
{
    JournalCellContext c;
    c.settings = &m_settings;
    c.rights = &m_ctx.rights();
    c.hideContacts = m_ctx.session().HideContacts;
    c.lookups = &lookups;
    c.payTypes = m_ctx.caches().PAY_TYPE;
    const QDateTime now = m_ctx.clock().now();
    c.now = {now.date(), now.time()};
    return c;
}

void OrdersJournal::fillRow(JournalTable::RowBuilder& b, const JournalOrderRow& r, const JournalCellRules& rules) const
{
    for (int p = 1; p <= kJournalKindCount; ++p) {
        if (!rows.isWritten(p))
            continue;
        const int kind = m_columns.ColType[std::size_t(p)];
        b.set(p, rules.Cell(kind, m_columns.ColSize[std::size_t(p)] > kWideColumn, r));
    }
    b.colors = rules.Row(r);
}

void OrdersJournal::LoadData(const std::function<void(int, int)>& progress)
{
    db::Database& db = m_ctx.db();
    const bool paged = Paged();
    int orderCount = OrderCount, pageCount = PageCount;
    if (paged) {
        Query count(db);
        CountStatement().applyTo(count);
        count.open();
        orderCount = count.eof() ? 0 : count.integer(QStringLiteral("X"));
        pageCount = JournalPageCount(orderCount, PageSize);
    }

    // The statements of a long load may take a while before the first row.
    const int listed = paged ? (PageSize > 0 ? qMin(PageSize, orderCount) : orderCount) : rows.rowCount();
    if (progress && (!m_loaded || listed >= kProgressStep))
        progress(0, paged ? listed : -1);

    const Needs n = needs();
    JournalTable table;
    table.setLayout(n.written);
    // The rules read the positions of this table.
    std::swap(rows, table);
    struct Restore {
        JournalTable& rows;
        JournalTable& old;
        bool done = false;
        ~Restore()
        {
            if (!done)
                std::swap(rows, old);
        }
    } restore{rows, table};

    const JournalLookups look = loadLookups(n, nullptr);
    const JournalCellContext cc = CellContext(look);
    const JournalCellRules rules(cc);

    Query q(db);
    Statement().applyTo(q);
    Cursor c(q);
    std::vector<std::pair<OrderField, int>> columns;
    for (OrderField f : n.fields) {
        const int i = c.column(OrderFieldName(f));
        if (i >= 0)
            columns.emplace_back(f, i);
    }
    const int expected = c.size();
    if (expected > 0)
        rows.reserve(expected);

    JournalOrderRow r(db.dialect());
    AutoCompleteLists& items = m_ctx.caches().ItemsBase;
    const bool vehicleInStatement = groups().testFlag(OrdersColumnGroup::Vehicle);
    QDate lastStart(2005, 1, 1);
    bool second = true;
    const bool dates = m_settings.BandsShow == RowColoring::Dates;
    int done = 0;
    JournalTable::RowBuilder b = rows.newRow(0);
    while (c.next()) {
        for (const auto& [f, i] : columns)
            r.set(f, c.value(i));
        if (n.feedItems) {
            const QString load = r.str(F::Загрузка), unload = r.str(F::Разгрузка), cargo = r.str(F::Груз);
            if (!load.isEmpty() && !load.contains(u';'))
                items.AddItemToBase(load, AutoCompleteLists::LoadAddress);
            if (!unload.isEmpty() && !unload.contains(u';'))
                items.AddItemToBase(unload, AutoCompleteLists::UnloadAddress);
            if (!cargo.isEmpty())
                items.AddItemToBase(cargo, AutoCompleteLists::Cargo);
            if (vehicleInStatement && !r.str(F::Марка).isEmpty())
                items.AddItemToBase(r.str(F::Марка), AutoCompleteLists::CarMake);
        }
        b.reset(r.id(F::ID));
        fillRow(b, r, rules);
        if (dates) {
            const QDate start = r.moment(F::НачалоЗаказа).date;
            if (start != lastStart) {
                second = !second;
                lastStart = start;
            }
            b.colors.background = second ? SecondColor : FirstColor;
        }
        rows.append(b);
        if (progress && ++done % kProgressStep == 0)
            progress(done, expected);
    }

    // With own numbers the order of the numbers is the grid's own sort.
    if (m_settings.OrderPriority == 1 && m_settings.ManualOrderNumber) {
        const int position = m_columns.GetColumnIndex(1);
        if (position > 0 && rows.isWritten(position))
            rows.sortBy(position, m_settings.OrderPriorityDesc);
    }
    restore.done = true;
    m_loaded = true;
    OrderCount = orderCount;
    PageCount = pageCount;
}

bool OrdersJournal::UpdateRow(int row)
{
    if (row < 0 || row >= rows.rowCount())
        return false;
    const qint64 id = rows.id(row);
    if (id == 0)
        return false;
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();

    // The order by itself, with none of the selection's lines: an order that
    // left the selection stays listed until the next load.
    Query q(db);
    OrdersQuery(m_ctx.env().InternetServer)
        .columns(groups())
        .where(SqlCondition::equals(QStringLiteral("Заказы.ID"), QStringLiteral("ID"), id))
        .render()
        .applyTo(q);
    q.open();
    if (q.eof())
        return false;
    const Needs n = needs();
    JournalOrderRow r(db.dialect());
    for (OrderField f : n.fields) {
        const QString name = OrderFieldName(f);
        if (q.hasField(name))
            r.set(f, q.value(name));
    }
    const JournalLookups look = loadLookups(n, &r);
    const JournalCellContext cc = CellContext(look);
    const JournalCellRules rules(cc);
    JournalTable::RowBuilder b = rows.newRow(id);
    fillRow(b, r, rules);
    // The date banding depends on the rows around: the row keeps its band.
    if (m_settings.BandsShow == RowColoring::Dates)
        b.colors.background = rows.colors(row).background;
    rows.replace(row, b);
    return true;
}

int OrdersJournal::UpdateOrder(qint64 id)
{
    const int row = rows.findOrder(id);
    if (row < 0)
        return -1;
    UpdateRow(row);
    return row;
}

int OrdersJournal::AddNewOrder(qint64 id, const RowsNotice& notice)
{
    if (rows.rowCount() == 0)
        return -1;
    const int row = m_settings.OrderPriorityDesc ? 0 : rows.rowCount();
    auto tell = [row](const std::function<void(int)>& f) {
        if (f)
            f(row);
    };
    tell(notice.aboutToInsert);
    rows.insert(row, rows.newRow(id));
    tell(notice.inserted);
    if (UpdateRow(row))
        return row;
    // Not found by the statement: no row without its order.
    tell(notice.aboutToRemove);
    rows.remove(row);
    tell(notice.removed);
    return -1;
}

QString OrdersJournal::FilterStatusText() const
{
    const QString count = QString::number(rows.rowCount());
    switch (FilterType) {
    case FilterWindow:
    case QuickSelection: return QStringLiteral("Отобрано заказов:  ") + count;
    case SearchResult: return QStringLiteral("Результаты поиска:  ") + count;
    case PaymentCalendar: return QStringLiteral("Заказов к оплате:  ") + count;
    case TitledSelection: return FilterHint + QStringLiteral(":  ") + count;
    case Trash: return QStringLiteral("Корзина:  ") + count;
    default: return QStringLiteral("Без фильтра");
    }
}

QString OrdersJournal::OrderCountText() const
{
    return JournalOrderCountText(rows.rowCount(), Paged(), OrderCount);
}

QString OrdersJournal::PageLinks() const
{
    return JournalPageLinks(Page, PageCount);
}

int JournalPageCount(int orderCount, int pageSize)
{
    if (orderCount <= 0)
        return 0;
    if (pageSize <= 0)
        return 1;
    return (orderCount + pageSize - 1) / pageSize;
}

QString JournalOrderCountText(int rows, bool paged, int orderCount)
{
    if (paged && rows != orderCount && rows > 0)
        return QStringLiteral("Заказов:  ") + QString::number(rows) + QStringLiteral(" из ") + QString::number(orderCount);
    return QStringLiteral("Всего заказов:  ") + QString::number(rows);
}

QString JournalSelectedText(int selected)
{
    return QStringLiteral("Выделено:  ") + QString::number(selected);
}

QString JournalPageLinks(int page, int pageCount)
{
    if (pageCount <= 0)
        return QStringLiteral("<B>1</B>");
    QString html;
    for (int i = 1; i <= pageCount; ++i) {
        const QString n = QString::number(i);
        if (i == page)
            html += QStringLiteral("<B>") + n + QStringLiteral("</B> ");
        else
            html += QStringLiteral("<A href=\"") + n + QStringLiteral("\">") + n + QStringLiteral("</A> ");
    }
    return html;
}

}  // namespace kv
