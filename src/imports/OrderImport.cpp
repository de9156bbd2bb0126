/*
 * Turns the rows of a table into stored orders. For each row, Import resolves the names in the
 * cells to row IDs, adding some of the missing ones on the way, and builds an order row and a
 * money row that wait together in m_orders. writeOrders stores the waiting orders and puts each
 * new key in front of its money row, which then waits in m_payRows for writePayRows. Finish writes
 * what is left of both queues, so it must follow the last Import. The memos and the current firms
 * live in the importer and carry over from row to row.
 */
#include "imports/OrderImport.h"

#include "imports/ImportColumns.h"
#include "order/OrderNumbering.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/InsertRows.h"
#include "platform/db/Money.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/OrderVersions.h"
#include "shell/PayTypes.h"


namespace kv::imports::detail {

using db::Query;

OrderImporter::OrderImporter(AppContext& ctx, const ImportOptions& options) : m_ctx(ctx), m_options(options) {}

namespace {

// The remembered answer for the key, else find()'s, remembered.
template <typename Key, typename Value, typename Find>
Value Remembered(QHash<Key, Value>& memo, const Key& key, Find find)
{
    // A failed search is remembered like any other answer: a 0 from find() is returned for the
    // same key from then on, without another query.
    if (const auto it = memo.constFind(key); it != memo.constEnd())
        return *it;
    // The entry is made only after find() returns, so a find() that throws leaves nothing in the
    // memo.
    const Value v = find();
    memo.insert(key, v);
    return v;
}

// The columns of an imported order, as Import gives their values.
const QStringList& OrderColumns()
{
    // A value is matched to its column by position alone, so a column added or moved here needs
    // the same change in the order list of Import. The split is on a comma and a space, so each
    // piece of the literal but the last must end with both, or two names would run into one.
    static const QStringList columns = QStringLiteral(
        "Клиент_ID, Заказчик_ID, ТипТС_ID, НачалоЗаказа, ОкончаниеЗаказа, ОбщееВремя, ДопПодача, Тариф_ID, Загрузка, Разгрузка, Межгород, "
        "Экспедирование, Исполнитель_ID, ИспКонтакт_ID, Автомобиль_ID, Прицеп_ID, Водитель_ID, Источник_ID, Реклама_ID, Диспетчер_ID, Груз, "
        "Мест, Вес, Объем, Комплектация, Условия, ТипЗагр, ТипВыгр, Заметки, Создано, Creator_ID, Фирма_ID, ФирмаИсп_ID, CltNum, OrderNum")
                                          .split(QStringLiteral(", "));
    return columns;
}

}  // namespace

int OrderImporter::firm(const QString& name)
{
    // Firms are only looked up, never added: an unknown name gives 0, and Import stores that 0 as
    // the firm of the order.
    return Remembered(m_firms, name, [&] {
        return FindId(m_ctx.db(), QStringLiteral("select ID from Фирмы where Firm=:Firm and Active=:Yes order by ID"),
                      {{"Firm", name}, {"Yes", m_ctx.dialect().GetBool(true)}});
    });
}

// A row found by one column among the active rows, else made by the insert
// (whose own parameters are Value and those given) and read back by its ID.
int OrderImporter::named(const QString& table, const QString& column, const QString& value, const QString& insert,
                         std::initializer_list<std::pair<const char*, QVariant>> extra)
{
    // The memo is chosen by table and not by column, so a table must be searched by the same
    // column in every call.
    return Remembered(m_named[table], value, [&] {
        db::Database& db = m_ctx.db();
        // Table and column become part of the SQL text and must therefore be names fixed in the
        // code; only the value is bound. Where several active rows match, the lowest ID is taken.
        const int found = FindId(db, QStringLiteral("select ID from %1 where %2=:Value and Активно=:Yes order by ID").arg(table, column),
                                 {{"Value", value}, {"Yes", m_ctx.dialect().GetBool(true)}});
        if (found != 0)
            return found;
        // The insert text must hold :Value and each name in extra, and its table must be the one
        // searched above, as the key it returns is remembered for that table.
        Query q(db, insert);
        q.bind(QStringLiteral("Value"), value);
        for (const auto& [name, v] : extra)
            q.bind(QString::fromUtf8(name), v);
        q.exec();
        return int(q.lastInsertId());
    });
}

int OrderImporter::client(const QString& cell, int& payType)
{
    // The name is fitted to its column before the search, so the memo, the query and the insert
    // all work with the same text. Searching by the raw cell could miss a row stored under the
    // fitted name and add it again.
    const QString name = Fit(QStringLiteral("Клиенты"), QStringLiteral("Организация"), cell.trimmed(), 200);
    // The pay type is remembered together with the ID, so payType is set on every call, also when
    // the memo answers. A new client starts with pay type 1.
    const Party p = Remembered(m_clients, name, [&] {
        db::Database& db = m_ctx.db();
        Query q(db, QStringLiteral("select ID, PayType from Клиенты where Организация=:Name and Активно=:Yes order by ID"));
        q.bind(QStringLiteral("Name"), name).bind(QStringLiteral("Yes"), m_ctx.dialect().GetBool(true)).open();
        if (!q.eof())
            return Party{q.integer(QStringLiteral("ID")), q.integer(QStringLiteral("PayType"))};
        Query i(db, QStringLiteral("insert into Клиенты (Организация, ПолноеНаим, PayType) values (:Name, :Full, 1)"));
        i.bind(QStringLiteral("Name"), name).bind(QStringLiteral("Full"), Fit(QStringLiteral("Клиенты"), QStringLiteral("ПолноеНаим"), cell, 255)).exec();
        return Party{int(i.lastInsertId()), 1};
    });
    payType = p.payType;
    return p.id;
}

// The named contact of the client, else its first active contact, else a
// new one of the name.
int OrderImporter::contact(int client, const QString& cell)
{
    const QString name = Fit(QStringLiteral("Заказчики"), QStringLiteral("ФИО"), cell.trimmed(), 60);
    // The key holds the client as well as the name, because the same name under two clients means
    // two different contacts.
    return Remembered(m_contacts, std::pair(client, name), [&] {
        db::Database& db = m_ctx.db();
        const QVariant yes = m_ctx.dialect().GetBool(true);
        int id = FindId(db, QStringLiteral("select ID from Заказчики where ФИО=:Name and Клиент_ID=:Client and Активно=:Yes order by ID"),
                        {{"Name", name}, {"Client", client}, {"Yes", yes}});
        // A name unknown to a client that already has contacts adds nothing: if the client has
        // only contact 12 and the cell names somebody else, the answer is 12, remembered under the
        // cell's name. A new contact arises only for a client with no active one.
        if (id == 0)
            id = FindId(db, QStringLiteral("select ID from Заказчики where Клиент_ID=:Client and Активно=:Yes order by ID"), {{"Client", client}, {"Yes", yes}});
        if (id != 0)
            return id;
        Query i(db, QStringLiteral("insert into Заказчики (Клиент_ID, ФИО) values (:Client, :Name)"));
        i.bind(QStringLiteral("Client"), client).bind(QStringLiteral("Name"), name).exec();
        return int(i.lastInsertId());
    });
}

int OrderImporter::performer(const QString& cell, int& payType)
{
    const QString name = Fit(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), cell.trimmed(), 200);
    // Works as client() does, on the performers' table and with a memo of its own; a new performer
    // also gets pay type 1.
    const Party p = Remembered(m_performers, name, [&] {
        db::Database& db = m_ctx.db();
        Query q(db, QStringLiteral("select ID, PayType from Исполнители where Исполнитель=:Name and Активно=:Yes order by ID"));
        q.bind(QStringLiteral("Name"), name).bind(QStringLiteral("Yes"), m_ctx.dialect().GetBool(true)).open();
        if (!q.eof())
            return Party{q.integer(QStringLiteral("ID")), q.integer(QStringLiteral("PayType"))};
        Query i(db, QStringLiteral("insert into Исполнители (Исполнитель, ИспПолнНаим, PayType) values (:Name, :Full, 1)"));
        i.bind(QStringLiteral("Name"), name).bind(QStringLiteral("Full"), Fit(QStringLiteral("Исполнители"), QStringLiteral("ИспПолнНаим"), cell, 255)).exec();
        return Party{int(i.lastInsertId()), 1};
    });
    payType = p.payType;
    return p.id;
}

// The performer's contact of the name, else a new one.
int OrderImporter::performerContact(int performer, const QString& cell)
{
    const QString name = Fit(QStringLiteral("ИспКонтакты"), QStringLiteral("ФИО"), cell.trimmed(), 60);
    // Unlike contact(), this does not fall back to another contact of the performer: an unknown
    // name adds a row. Import calls it only for a cell that is not blank.
    return Remembered(m_performerContacts, std::pair(performer, name), [&] {
        db::Database& db = m_ctx.db();
        const int id = FindId(db, QStringLiteral("select ID from ИспКонтакты where Исп_ID=:P and ФИО=:Name and Активно=:Yes order by ID"),
                              {{"P", performer}, {"Name", name}, {"Yes", m_ctx.dialect().GetBool(true)}});
        if (id != 0)
            return id;
        Query i(db, QStringLiteral("insert into ИспКонтакты (Исп_ID, ФИО) values (:P, :Name)"));
        i.bind(QStringLiteral("P"), performer).bind(QStringLiteral("Name"), name).exec();
        return int(i.lastInsertId());
    });
}

// The vehicle type of the name, else the first active one.
int OrderImporter::vehicleType(const QString& name)
{
    return Remembered(m_types, name, [&] {
        db::Database& db = m_ctx.db();
        const QVariant yes = m_ctx.dialect().GetBool(true);
        const int type = FindId(db, QStringLiteral("select ID from ТС where Наименование=:Name and Активно=:Yes order by ID"), {{"Name", name}, {"Yes", yes}});
        // No type is ever added here; with no active type at all the result is 0.
        return type != 0 ? type : FindId(db, QStringLiteral("select ID from ТС where Активно=:Yes order by ID"), {{"Yes", yes}});
    });
}

// The source of the name, else the default one, else the first active one.
int OrderImporter::source(const QString& name)
{
    // An empty name is searched like any other, so a row that names no source normally ends with
    // the default one. The result is 0 only when there is no active source.
    return Remembered(m_sources, name, [&] {
        db::Database& db = m_ctx.db();
        const QVariant active = m_ctx.dialect().GetBool(true);
        int id = FindId(db, QStringLiteral("select ID from Источники where Наименование=:Name and Active=:Yes order by ID"), {{"Name", name}, {"Yes", active}});
        if (id == 0)
            id = FindId(db, QStringLiteral("select ID from Источники where Умолчание=:Yes and Active=:Yes order by ID"), {{"Yes", active}});
        if (id == 0)
            id = FindId(db, QStringLiteral("select ID from Источники where Active=:Yes order by ID"), {{"Yes", active}});
        return id;
    });
}

int OrderImporter::advert(const QString& name)
{
    // An empty cell is answered without a query. The search below sets no condition on an active
    // flag, unlike most lookups here, and an unknown name gives 0 instead of a new row.
    if (name.isEmpty())
        return 0;
    return Remembered(m_adverts, name, [&] {
        return FindId(m_ctx.db(), QStringLiteral("select ID from Реклама where Наименование=:Name order by ID"), {{"Name", name}});
    });
}

int OrderImporter::dispatcher(const QString& name)
{
    // Same rules as advert(): empty or unknown gives 0, and nothing is added.
    if (name.isEmpty())
        return 0;
    return Remembered(m_dispatchers, name, [&] {
        return FindId(m_ctx.db(), QStringLiteral("select ID from Диспетчеры where ФИО=:Name order by ID"), {{"Name", name}});
    });
}

// The active user of the name; 0 when none.
int OrderImporter::user(const QString& name)
{
    if (name.isEmpty())
        return 0;
    return Remembered(m_users, name, [&] {
        return FindId(m_ctx.db(), QStringLiteral("select ID from Пользователи where ФИО=:Name and Active=:Yes order by ID"),
                      {{"Name", name}, {"Yes", m_ctx.dialect().GetBool(true)}});
    });
}

namespace {

// A pay type named as in the lists ("с НДС", "наличными"...), compared
// without regard to case; nullopt for any other text.
std::optional<int> NamedPayType(const QString& text)
{
    // The position in the list is not the stored value; GetPayTypeForBase turns the one into the
    // other.
    const QStringList& names = PayTypeNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return GetPayTypeForBase(i);
    return std::nullopt;
}

}  // namespace

// False means a typed cell could not be read: r.fault() then holds the reason and nothing was
// queued. True means the order is queued, not necessarily stored; ids and log receive it only when
// its batch is written.
bool OrderImporter::Import(RowReader& r, QList<int>& ids, QStringList& log)
{
    db::Database& db = m_ctx.db();
    const db::Dialect& dialect = m_ctx.dialect();
    // Done once, at the first row: the firm from the options becomes the starting firm of both
    // sides, or 0 when none is named.
    if (!m_started) {
        m_started = true;
        m_firm = m_performerFirm = m_options.firmName.isEmpty() ? 0 : firm(m_options.firmName);
        // A number taken for an order counts the orders stored before it:
        // with taken numbers each order is written at once.
        if (!m_options.manualNumbers)
            m_keys = db::HowInsertKeys(db);
    }
    // Every typed cell read first: a row that does not read writes nothing.
    const QDate today = m_ctx.clock().today();
    const std::optional<QDateTime> start = r.dateTime(4), end = r.dateTime(5);
    const std::optional<double> sum = r.number(25), performerSum = r.number(30), dispatcherSum = r.number(35), bonus = r.number(37),
                                distance = r.number(43);
    // One payment mark: the code of the cell it is read from, and the flag and date columns it
    // fills in the money row. The cell holds only a date; the flag is set when there is one.
    struct Mark {
        int code;
        const char* flag;
        const char* date;
        std::optional<QDate> value;
    };
    // The order of these entries fixes the order of both the column names and the values in the
    // money row, as the two loops below run over the same array.
    Mark marks[] = {{27, "КлтСрок", "КлтСрокДата", {}},     {28, "ОплатаКлиента", "ОплКлтДата", {}},
                    {29, "КлтДокПол", "КлтДокДата", {}},    {32, "ИспСрок", "ИспСрокДата", {}},
                    {33, "ОплатаИсполнителю", "ОплИспДата", {}}, {34, "ИспДокПол", "ИспДокДата", {}},
                    {36, "ОплатаДиспетчеру", "ОплДспДата", {}}, {38, "BonusPayment", "BonusPayDate", {}}};
    for (Mark& m : marks)
        m.value = r.date(m.code);
    // This check must stay above the lookups, since client(), contact(), performer() and named()
    // may insert rows. Past it, an empty optional simply means no value, and defaults apply.
    if (!r.fault().isEmpty())
        return false;

    // The firms are members, so a row that gives neither keeps those of the row before. Code 41
    // sets both sides and must come first, as 42 then replaces the performer's side: 41 naming
    // firm 3 and 42 naming firm 5 give 3 and 5, and a later row with only 41 naming firm 4 gives 4
    // and 4.
    if (r.has(41))
        m_firm = m_performerFirm = firm(r.text(41));
    if (r.has(42))
        m_performerFirm = firm(r.text(42));
    int clientPay = 1;
    const int clientId = client(r.text(1), clientPay);
    const int contactId = contact(clientId, r.text(2));
    const int type = vehicleType(r.text(3));
    // A missing start or end becomes midnight of today, so with both missing the duration is 0.
    // The duration is stored in whole minutes regardless of direction: 10:00 to 12:30 is 9000
    // seconds, thus 150, and the two swapped also give 150.
    const QDateTime startAt = start.value_or(QDateTime(today, QTime(0, 0)));
    const QDateTime endAt = end.value_or(QDateTime(today, QTime(0, 0)));

    // A row without a performer pays its performer nothing by a kind of
    // its own: the stored "с НДС", as a new performer.
    int performerPay = 1;
    // 1 is the ID stored when the row names no performer, contact, vehicle, trailer or driver. A
    // performer's contact is looked at only if the performer's cell is filled.
    int performerId = 1, performerContactId = 1, vehicle = 1, trailer = 1, driver = 1;
    if (!r.text(8).trimmed().isEmpty()) {
        performerId = performer(r.text(8), performerPay);
        if (!r.text(9).trimmed().isEmpty())
            performerContactId = performerContact(performerId, r.text(9));
    }
    // The one text fills both text columns of a new vehicle: named() binds it as Value, and it is
    // passed again as Value2. Trailers below do the same.
    if (const QString n = Fit(QStringLiteral("Авто"), QStringLiteral("Номер"), r.text(10).trimmed(), 30); !n.isEmpty())
        vehicle = named(QStringLiteral("Авто"), QStringLiteral("Номер"), n, QStringLiteral("insert into Авто (Марка, Номер, ТипТС_ID) values (:Value, :Value2, 1)"),
                        {{"Value2", n}});
    if (const QString n = Fit(QStringLiteral("Прицепы"), QStringLiteral("ПрицепНомер"), r.text(11).trimmed(), 30); !n.isEmpty())
        trailer = named(QStringLiteral("Прицепы"), QStringLiteral("ПрицепНомер"), n,
                        QStringLiteral("insert into Прицепы (ПрицепМарка, ПрицепНомер) values (:Value, :Value2)"), {{"Value2", n}});
    if (const QString n = Fit(QStringLiteral("Водители"), QStringLiteral("Водитель"), r.text(12).trimmed(), 60); !n.isEmpty())
        driver = named(QStringLiteral("Водители"), QStringLiteral("Водитель"), n, QStringLiteral("insert into Водители (Водитель) values (:Value)"));

    const int sourceId = source(r.text(22));
    const int advertId = advert(r.text(23));
    const int dispatcherId = dispatcher(r.text(24));
    // A recognised pay type in the row wins over the one kept with the client; blank or unknown
    // text leaves the client's own. The performer's is settled the same way.
    if (const std::optional<int> p = NamedPayType(r.text(26)))
        clientPay = *p;
    if (const std::optional<int> p = NamedPayType(r.text(31)))
        performerPay = *p;
    // The order belongs to the user running the import unless the row names an active user.
    int creator = m_ctx.session().UserID;
    if (const int u = user(r.text(40).trimmed()))
        creator = u;

    // The number of the year the order starts in, by the one numbering.
    QString number;
    // Taken only after the firm and the start are settled, because both choose the number: the
    // year is that of the start, or the current one if the cell is empty, and 0 replaces the firm
    // when firms do not number separately. Without this option the order number stays empty.
    if (m_options.manualNumbers)
        number = TakeNextOrderNumber(db, startAt.date().year(), m_options.separateNumbers ? m_firm : 0);

    const QString t = QStringLiteral("Заказы");
    const QVariant no = dialect.GetBool(false);
    // In the order of OrderColumns().
    QVariantList order{clientId, contactId, type, startAt, endAt, int(std::llabs(startAt.secsTo(endAt)) / 60), 0, 0,
                       Fit(t, QStringLiteral("Загрузка"), r.text(6), 0, true), Fit(t, QStringLiteral("Разгрузка"), r.text(7), 0, true), no, no,
                       performerId, performerContactId, vehicle, trailer, driver, sourceId, advertId, dispatcherId,
                       Fit(t, QStringLiteral("Груз"), r.text(13), 255), Fit(t, QStringLiteral("Мест"), r.text(14), 10),
                       Fit(t, QStringLiteral("Вес"), r.text(15), 10), Fit(t, QStringLiteral("Объем"), r.text(16), 10),
                       Fit(t, QStringLiteral("Комплектация"), r.text(17), 100), Fit(t, QStringLiteral("Условия"), r.text(18), 255),
                       Fit(t, QStringLiteral("ТипЗагр"), r.text(19), 60), Fit(t, QStringLiteral("ТипВыгр"), r.text(20), 60),
                       Fit(t, QStringLiteral("Заметки"), r.text(21), 0, true), m_ctx.clock().now(), creator, m_firm, m_performerFirm,
                       Fit(t, QStringLiteral("CltNum"), r.text(39)), Fit(t, QStringLiteral("OrderNum"), number)};

    // The money row, its order's key put in front when the order is written.
    const Money orderSum = Money::fromDouble(sum.value_or(0)), toPerformer = Money::fromDouble(performerSum.value_or(0)),
                toDispatcher = Money::fromDouble(dispatcherSum.value_or(0)), bonusSum = Money::fromDouble(bonus.value_or(0));
    // The names are built once and serve all rows. The order's key comes first here but is absent
    // from the values below, because it is not known until writeOrders has stored the order.
    if (m_payColumns.isEmpty()) {
        m_payColumns = QStringList{QStringLiteral("Заказ_ID"), QStringLiteral("Пробег"), QStringLiteral("Нал"), QStringLiteral("WrkNal"), QStringLiteral("Сумма"),
                                   QStringLiteral("СуммаКлиенту"), QStringLiteral("СуммаИсполнителю"), QStringLiteral("СуммаДиспетчеру"),
                                   QStringLiteral("BonusSum"), QStringLiteral("СуммаПрибыли")};
        for (const Mark& m : marks)
            m_payColumns << QString::fromUtf8(m.flag) << QString::fromUtf8(m.date);
    }
    // The order sum fills two columns, the total and the client's. The last value is the profit,
    // what remains after performer, dispatcher and bonus: 10000 - 7000 - 500 - 300 = 2200. It is
    // not held at zero, so it may be negative.
    QVariantList pay{distance.value_or(0), clientPay, performerPay, QVariant::fromValue(orderSum), QVariant::fromValue(orderSum),
                     QVariant::fromValue(toPerformer), QVariant::fromValue(toDispatcher), QVariant::fromValue(bonusSum),
                     QVariant::fromValue(orderSum - toPerformer - toDispatcher - bonusSum)};
    for (const Mark& m : marks)
        pay << dialect.GetBool(m.value.has_value()) << (m.value ? QVariant(QDateTime(*m.value, QTime(0, 0))) : QVariant());
    m_orders << Waiting{std::move(order), std::move(pay)};
    // With OneEach the queue never grows beyond this order, so the next number taken already
    // counts it. Otherwise orders gather up to kOrdersPerInsert.
    if (m_keys.way == db::InsertKeys::OneEach || m_orders.size() >= kOrdersPerInsert)
        writeOrders(ids, log);
    return true;
}

// The orders waiting, in one statement when the database tells the keys of
// an insert's rows; their money rows join those waiting.
void OrderImporter::writeOrders(QList<int>& ids, QStringList& log)
{
    if (m_orders.isEmpty())
        return;
    QList<QVariantList> rows;
    rows.reserve(m_orders.size());
    // The order values are copied out and m_orders is left whole, as the loop after the insert
    // still needs the money rows in it.
    for (const Waiting& w : std::as_const(m_orders))
        rows << w.order;
    // The keys are read by position: key i must belong to row i, or a money row would be tied to
    // another order.
    const QList<qlonglong> keys = db::InsertRows(m_ctx.db(), QStringLiteral("Заказы"), OrderColumns(), rows, &m_keys);
    for (qsizetype i = 0; i < m_orders.size(); ++i) {
        const int orderId = int(keys.at(i));
        QVariantList pay = std::move(m_orders[i].pay);
        pay.prepend(orderId);
        m_payRows << std::move(pay);
        ids << orderId;
        log << QStringLiteral("Импорт заказа № %1").arg(orderId);
    }
    m_orders.clear();
    // Checked once per batch of orders, so the waiting money rows may exceed kPayRowsPerInsert by
    // part of a batch.
    if (m_payRows.size() >= kPayRowsPerInsert)
        writePayRows();
}

void OrderImporter::writePayRows()
{
    if (m_payRows.isEmpty())
        return;
    // Nothing refers to the keys of the money rows, so none are asked for.
    db::InsertRows(m_ctx.db(), QStringLiteral("Оплата"), m_payColumns, m_payRows);
    m_payRows.clear();
}

void OrderImporter::Finish(QList<int>& ids, QStringList& log)
{
    // The orders go first, because writing them is what adds the last money rows to the queue that
    // the next call empties.
    writeOrders(ids, log);
    writePayRows();
    // The change is announced once for all the IDs in the caller's list, after the orders and
    // their money rows are written; with no orders nothing is announced.
    if (!ids.isEmpty())
        OrdersChanged(m_ctx, ids);
}

}  // namespace kv::imports::detail
