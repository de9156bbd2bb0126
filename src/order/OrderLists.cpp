/*
 * Queries behind the order window's look-ups: name lists for its fields, and the details that
 * belong to one chosen client, performer, driver, source or dispatcher. The functions build SQL
 * and bind its values, and several hand the bound query to a small helper that opens it and turns
 * its rows into a list or a struct. Client, performer and driver searches by name accept active
 * rows, while those by ID ignore the active flag, so that a stored order still finds its card.
 * When a search finds no row, the caller gets an empty optional or an empty string. Nothing is
 * kept between calls, so each call asks the database again.
 */
#include "order/OrderLists.h"

#include "order/Dispatchers.h"
#include "order/OrderPricing.h"
#include "order/OrderRecord.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

using db::Query;

namespace {

// True in the form the connected database's dialect uses, passed as a bound value so that the SQL
// text itself holds no boolean literal.
QVariant yes(db::Database& db)
{
    return db.dialect().GetBool(true);
}

// Opens the query itself, so it has to arrive with all its parameters bound. Rows keep the query's
// order and repeated names are kept; a caller that wants each name once asks for distinct in its
// SQL.
QStringList column(Query& q, const QString& name)
{
    QStringList l;
    for (q.open(); !q.eof(); q.next())
        l << q.str(name);
    return l;
}

// Trimming takes away the line break that is left over when one part is empty: "" and "a" give
// "a", and two empty parts give "".
QString joinedHint(const QString& a, const QString& b)
{
    return QString(a + u'\n' + b).trimmed();
}

// Collects the names in query order and notes the default on the way, in one pass. With no flagged
// row defaultName stays empty.
NamesWithDefault withDefault(Query& q, const QString& name, const QString& flag)
{
    NamesWithDefault r;
    for (q.open(); !q.eof(); q.next()) {
        r.names << q.str(name);
        // The first flagged row wins: for A, B (flagged), C (flagged) the default is B, and C is
        // only listed.
        if (r.defaultName.isEmpty() && q.boolean(flag))
            r.defaultName = q.str(name);
    }
    return r;
}

}  // namespace

QStringList OrderClientNames(AppContext& ctx)
{
    Query q(ctx.db());
    // The session's condition on clients is built of whole numbers at sign-in.
    q.add(QStringLiteral("select Организация from Клиенты where Активно=:Да ") + ctx.session().UserCond);
    // The session's condition is joined straight onto the where clause above, so it has to be
    // empty or begin with its own connective such as "and".
    q.add(QStringLiteral("order by Организация"));
    q.bind(QStringLiteral("Да"), yes(ctx.db()));
    return column(q, QStringLiteral("Организация"));
}

QStringList OrderVehicleTypeNames(db::Database& db)
{
    Query q(db, QStringLiteral("select Наименование from ТС where Активно=:Да order by Наименование"));
    q.bind(QStringLiteral("Да"), yes(db));
    return column(q, QStringLiteral("Наименование"));
}

// The bound on ID keeps rows up to kPlaceholderID out of the list, since they stand for "no
// performer" and are not a choice.
NamesWithDefault OrderPerformerNames(db::Database& db)
{
    Query q(db, QStringLiteral("select Исполнитель, Умолчание from Исполнители where Активно=:Да and ID>:Нет order by Исполнитель"));
    q.bind(QStringLiteral("Да"), yes(db)).bind(QStringLiteral("Нет"), kPlaceholderID);
    return withDefault(q, QStringLiteral("Исполнитель"), QStringLiteral("Умолчание"));
}

NamesWithDefault OrderSourceNames(db::Database& db)
{
    // The flag column of this table is called Active, not Активно as in the other lists.
    Query q(db, QStringLiteral("select Наименование, Умолчание from Источники where Active=:Да order by Наименование"));
    q.bind(QStringLiteral("Да"), yes(db));
    return withDefault(q, QStringLiteral("Наименование"), QStringLiteral("Умолчание"));
}

namespace {

// Reads the first row and ignores the others, so the order and limit in the caller's SQL decide
// which client is meant. The query must select the columns of kClientInfo and be bound but not
// opened.
std::optional<OrderClientInfo> clientInfo(Query& q)
{
    q.open();
    if (q.eof())
        return std::nullopt;
    OrderClientInfo c;
    c.id = q.integer(QStringLiteral("ID"));
    c.hint = joinedHint(q.str(QStringLiteral("КлтТел")), q.str(QStringLiteral("Контакты")));
    c.payCond = q.str(QStringLiteral("PayCond"));
    c.insure = q.number(QStringLiteral("Insure"));
    c.bonus = q.number(QStringLiteral("Bonus"));
    c.sourceId = q.integer(QStringLiteral("Source_ID"));
    return c;
}

// Has no where clause: each caller adds its own. A field added to clientInfo() needs its column
// here, which then serves both look-ups.
const QString kClientInfo = QStringLiteral("select ID, КлтТел, Контакты, PayCond, Insure, Bonus, Source_ID from Клиенты");

}  // namespace

// Applies the same session condition as OrderClientNames, so a name that the user's list leaves
// out is not found here either.
std::optional<OrderClientInfo> OrderClientByName(AppContext& ctx, const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    Query q(ctx.db());
    q.add(kClientInfo);
    q.add(QStringLiteral("where Организация=:Имя and Активно=:Да ") + ctx.session().UserCond);
    // Several active clients may share a name. Ordering by ID before the limit makes the pick
    // stable: of the IDs 12 and 40 it is always 12.
    q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
    q.bind(QStringLiteral("Имя"), name).bind(QStringLiteral("Да"), yes(ctx.db()));
    return clientInfo(q);
}

// Asks neither for the active flag nor for the user's scope. An order in the trash holds its
// client as a negative number, so a caller with such a value must pass the absolute one; -17 gives
// no client.
std::optional<OrderClientInfo> OrderClientById(db::Database& db, int id)
{
    if (id <= 0)
        return std::nullopt;
    Query q(db, kClientInfo + QStringLiteral(" where ID=:ID"));
    q.bind(QStringLiteral("ID"), id);
    return clientInfo(q);
}

QStringList OrderContactNames(db::Database& db, int clientId)
{
    Query q(db, QStringLiteral("select ФИО from Заказчики where Клиент_ID=:К and Активно=:Да order by ФИО"));
    q.bind(QStringLiteral("К"), clientId).bind(QStringLiteral("Да"), yes(db));
    return column(q, QStringLiteral("ФИО"));
}

// Unlike the list above, this does not ask for the active flag, so an inactive contact's phone is
// found as well. An empty result can mean an unknown contact or one without a phone.
QString OrderContactPhone(db::Database& db, int clientId, const QString& contact)
{
    Query q(db);
    q.add(QStringLiteral("select Телефон from Заказчики where Клиент_ID=:К and ФИО=:Имя order by ID") + db::Dialect::limit(1));
    q.bind(QStringLiteral("К"), clientId).bind(QStringLiteral("Имя"), contact).open();
    return q.eof() ? QString() : q.str(QStringLiteral("Телефон"));
}

// Both branches prepare the same query object with the columns Тариф and Активно, and one loop
// then filters the rows. Every name is added only if it is not in the list yet.
QStringList OrderTariffItems(db::Database& db, const TariffListRequest& r)
{
    QStringList items{FirstTariffItem(r.fixTarif)};
    Query q(db);
    if (r.fixTarif) {
        // The alias lets the loop below read fixed rates and tariffs through one column name.
        q.add(QStringLiteral("select ID, ФиксТариф as Тариф, Активно from ФиксТарифы"));
        if (r.onlyClientTariffs && r.clientId != 0) {
            // Тариф_ID points into ФиксТарифы only where Межгород is set. Without that condition,
            // IDs of ordinary tariffs would be taken for fixed rates with the same number.
            Query used(db, QStringLiteral("select distinct Тариф_ID from Заказы where Межгород=:Да and Клиент_ID=:К"));
            used.bind(QStringLiteral("Да"), yes(db)).bind(QStringLiteral("К"), r.clientId).open();
            QList<int> tariffs;
            for (; !used.eof(); used.next())
                tariffs << used.integer(QStringLiteral("Тариф_ID"));
            // A client without such orders gets the full list; an empty "in ()" would also be
            // invalid SQL for many databases.
            if (!tariffs.isEmpty())
                q.add(QStringLiteral("where ID in (") + q.bindList(QStringLiteral("Т"), tariffs) + u')');
        }
        q.add(QStringLiteral("order by ФиксТариф"));
    } else {
        Query type(db, QStringLiteral("select ID from ТС where Наименование=:Имя and Активно=:Да order by ID") + db::Dialect::limit(1));
        type.bind(QStringLiteral("Имя"), r.autoType).bind(QStringLiteral("Да"), yes(db)).open();
        // An unknown or empty type name gives 0, and the query below still brings the tariffs
        // stored with -1.
        const int typeId = type.eof() ? 0 : type.integer(QStringLiteral("ID"));
        q.add(QStringLiteral("select ID, Тариф, Активно from Тарифы where ТипТС_ID=:Тип or ТипТС_ID=-1 order by Тариф"));
        q.bind(QStringLiteral("Тип"), typeId);
    }
    for (q.open(); !q.eof(); q.next()) {
        const QString name = q.str(QStringLiteral("Тариф"));
        // Activity is tested here and not in the SQL, because an inactive row must still come
        // through when it is the order's current one. With A active and B inactive, current B
        // lists A and B, while current A lists only A.
        if ((q.boolean(QStringLiteral("Активно")) || name == r.current) && !items.contains(name))
            items << name;
    }
    // The order's own rate (inactive, and of no vehicle type) is listed
    // while the order uses it.
    if (!r.current.isEmpty() && !items.contains(r.current) && IsOrderTariffName(r.current))
        items << r.current;
    return items;
}

namespace {

// Shared by both performer look-ups so that they fill the same fields; takes the first row of a
// bound, unopened query.
std::optional<OrderPerformerInfo> performerInfo(Query& q)
{
    q.open();
    if (q.eof())
        return std::nullopt;
    OrderPerformerInfo p;
    p.id = q.integer(QStringLiteral("ID"));
    p.our = q.boolean(QStringLiteral("Наш"));
    p.hint = joinedHint(q.str(QStringLiteral("ИспТел")), q.str(QStringLiteral("Примечание")));
    p.payCond = q.str(QStringLiteral("PayCond"));
    return p;
}

const QString kPerformerInfo = QStringLiteral("select ID, Наш, ИспТел, Примечание, PayCond from Исполнители");

}  // namespace

std::optional<OrderPerformerInfo> OrderPerformerByName(db::Database& db, const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    Query q(db);
    q.add(kPerformerInfo);
    q.add(QStringLiteral("where Исполнитель=:Имя and Активно=:Да and ID>:Нет order by ID") + db::Dialect::limit(1));
    q.bind(QStringLiteral("Имя"), name).bind(QStringLiteral("Да"), yes(db)).bind(QStringLiteral("Нет"), kPlaceholderID);
    return performerInfo(q);
}

// An ID up to kPlaceholderID means that no performer is set, so it ends here without a query.
std::optional<OrderPerformerInfo> OrderPerformerById(db::Database& db, int id)
{
    if (id <= kPlaceholderID)
        return std::nullopt;
    Query q(db, kPerformerInfo + QStringLiteral(" where ID=:ID"));
    q.bind(QStringLiteral("ID"), id);
    return performerInfo(q);
}

// The list is never empty: "(нет)" stands first even when no performer is chosen.
QStringList OrderAgentNames(db::Database& db, int performerId)
{
    QStringList l{QStringLiteral("(нет)")};
    if (performerId <= kPlaceholderID)
        return l;
    Query q(db, QStringLiteral("select ФИО from ИспКонтакты where Исп_ID=:И and Активно=:Да order by ФИО"));
    q.bind(QStringLiteral("И"), performerId).bind(QStringLiteral("Да"), yes(db));
    return l + column(q, QStringLiteral("ФИО"));
}

// "(нет)" gets no special treatment: it is searched for like a name and gives "" when no contact
// is called that.
QString OrderAgentPhone(db::Database& db, int performerId, const QString& agent)
{
    Query q(db);
    q.add(QStringLiteral("select Телефон from ИспКонтакты where Исп_ID=:И and ФИО=:Имя order by ID") + db::Dialect::limit(1));
    q.bind(QStringLiteral("И"), performerId).bind(QStringLiteral("Имя"), agent).open();
    return q.eof() ? QString() : q.str(QStringLiteral("Телефон"));
}

QStringList OrderVehicleEntries(db::Database& db, int performerId, const QString& vehicleType)
{
    QStringList l;
    if (performerId <= kPlaceholderID)
        return l;
    Query q(db);
    q.add(QStringLiteral("select Марка, Номер from Авто where Исполнитель_ID=:И and Активно=:Да"));
    // min(ID) settles on the same type as the look-up in OrderTariffItems when names repeat. For
    // an unknown type it is NULL, the comparison matches nothing and the list comes back empty.
    if (!vehicleType.isEmpty())
        q.add(QStringLiteral("and ТипТС_ID=(select min(ID) from ТС where Наименование=:Т and Активно=:Да)"))
            .bind(QStringLiteral("Т"), vehicleType);
    q.add(QStringLiteral("order by Марка, Номер"));
    q.bind(QStringLiteral("И"), performerId).bind(QStringLiteral("Да"), yes(db));
    for (q.open(); !q.eof(); q.next())
        l << q.str(QStringLiteral("Марка")) + QStringLiteral(" [") + q.str(QStringLiteral("Номер")) + u']';
    return l;
}

QStringList OrderDriverNames(db::Database& db, int performerId, const QString& vehicle)
{
    // "Марка [Номер]": the number is what stands in the last brackets.
    const int open = vehicle.lastIndexOf(QStringLiteral(" ["));
    // Text without " [" or the closing bracket, such as "(нет)", is no vehicle entry and has no
    // drivers.
    if (open < 0 || !vehicle.endsWith(u']'))
        return {};
    const QString make = vehicle.left(open);
    // Leaves out the make, the two characters " [" and the final "]". For "ГАЗ [А1]" the size is 8
    // and open is 3, so it takes 8 - 3 - 3 = 2 characters from position 5: "А1".
    const QString plate = vehicle.mid(open + 2, vehicle.size() - open - 3);
    Query a(db);
    // An aggregate without grouping returns a row holding NULL even when nothing matches, which is
    // why the ID is tested below and not eof() alone.
    a.add(QStringLiteral("select min(ID) as ID from Авто where Исполнитель_ID=:И and Марка=:М and Номер=:Н and Активно=:Да"));
    a.bind(QStringLiteral("Да"), yes(db)).bind(QStringLiteral("И"), performerId);
    a.bind(QStringLiteral("М"), make).bind(QStringLiteral("Н"), plate).open();
    const int vehicleId = a.eof() ? 0 : a.integer(QStringLiteral("ID"));
    if (vehicleId <= 0)
        return {};
    // The drivers whose own vehicle it is and those bound to it, each once.
    Query q(db);
    q.add(QStringLiteral("select distinct Водитель from Водители where Активно=:Да"));
    // The parentheses keep the active condition on both halves. AND binds tighter than OR, so
    // without them inactive drivers bound through Привязки would be listed too.
    q.add(QStringLiteral("and (Авто_ID=:А or ID in (select Driver_ID from Привязки where Auto_ID=:А))"));
    q.add(QStringLiteral("order by Водитель"));
    q.bind(QStringLiteral("Да"), yes(db)).bind(QStringLiteral("А"), vehicleId);
    return column(q, QStringLiteral("Водитель"));
}

// Searches all active drivers above the placeholder, whichever vehicle they belong to; among equal
// names the lowest ID is taken.
std::optional<OrderDriverInfo> OrderDriverByName(db::Database& db, const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    Query q(db);
    q.add(QStringLiteral("select Телефон, Процент from Водители where Водитель=:Имя and Активно=:Да and ID>:Нет order by ID")
          + db::Dialect::limit(1));
    q.bind(QStringLiteral("Имя"), name).bind(QStringLiteral("Да"), yes(db)).bind(QStringLiteral("Нет"), kPlaceholderID);
    q.open();
    if (q.eof())
        return std::nullopt;
    return OrderDriverInfo{q.str(QStringLiteral("Телефон")), q.integer(QStringLiteral("Процент"))};
}

std::optional<OrderDriverInfo> OrderDriverById(db::Database& db, int id)
{
    if (id <= kPlaceholderID)
        return std::nullopt;
    Query q(db, QStringLiteral("select Телефон, Процент from Водители where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.eof())
        return std::nullopt;
    return OrderDriverInfo{q.str(QStringLiteral("Телефон")), q.integer(QStringLiteral("Процент"))};
}

// The source name must match exactly. Any other source returns the default struct, whose empty
// label tells the caller that there is no detail.
OrderSourceDetail OrderSourceDetailList(db::Database& db, const QString& source)
{
    OrderSourceDetail d;
    if (source == kDispatcherSourceName) {
        d.label = QStringLiteral("ФИО диспетчера:");
        Query q(db, QStringLiteral("select ФИО from Диспетчеры order by ФИО"));
        d.names = column(q, QStringLiteral("ФИО"));
    } else if (source == kAdvertSourceName) {
        d.label = QStringLiteral("Вид рекламы:");
        Query q(db, QStringLiteral("select Наименование from Реклама order by Наименование"));
        d.names = column(q, QStringLiteral("Наименование"));
    }
    return d;
}

std::optional<OrderDispatcherTerms> OrderDispatcherByName(db::Database& db, const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    Query q(db);
    // Selects all columns because some of those read below may be absent from the table; naming an
    // absent one would make the whole statement fail.
    q.add(QStringLiteral("select * from Диспетчеры where ФИО=:Имя order by ID") + db::Dialect::limit(1));
    q.bind(QStringLiteral("Имя"), name).open();
    if (q.eof())
        return std::nullopt;
    OrderDispatcherTerms t;
    t.nal = q.boolean(QStringLiteral("Нал"));
    // Without the column the mode is 1, the same as the struct's own default.
    t.cashMode = q.hasField(QStringLiteral("CashMode")) ? q.integer(QStringLiteral("CashMode")) : 1;
    // Reads from the row q stands on, so it can be used only after the eof() test above. An absent
    // column gives an empty list.
    auto lines = [&](const char* column) {
        const QString c = QString::fromUtf8(column);
        if (!q.hasField(c))
            return QStringList();
        return PercentLines(q.str(c));
    };
    t.sumPercents = lines("SumPercent");
    t.workerPercents = lines("WorkerPercent");
    t.profitPercents = lines("ProfitPercent");
    t.contacts = q.str(QStringLiteral("Контакты"));
    return t;
}

QHash<int, OrderExpenseKind> OrderExpenseKinds(db::Database& db)
{
    QHash<int, OrderExpenseKind> kinds;
    Query q(db, QStringLiteral("select * from Расходы"));
    for (q.open(); !q.eof(); q.next()) {
        OrderExpenseKind k;
        k.mode = q.hasField(QStringLiteral("ExpenseMode")) ? q.integer(QStringLiteral("ExpenseMode")) : 0;
        // The presence test comes first, so an absent column is never read and counts as not
        // taxless.
        k.taxless = q.hasField(QStringLiteral("Taxless")) && q.boolean(QStringLiteral("Taxless"));
        kinds.insert(q.integer(QStringLiteral("ID")), k);
    }
    return kinds;
}

QHash<int, QString> OrderDocumentActions(db::Database& db)
{
    QHash<int, QString> actions;
    Query q(db, QStringLiteral("select * from ВидыДокументов"));
    // Where the table has no DocAction column the map stays empty, so callers have to cope with a
    // kind that has no entry.
    for (q.open(); !q.eof(); q.next())
        if (q.hasField(QStringLiteral("DocAction")))
            actions.insert(q.integer(QStringLiteral("ID")), q.str(QStringLiteral("DocAction")));
    return actions;
}

}  // namespace kv
