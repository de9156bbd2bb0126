/*
 * Answers the order page's questions with free functions that read the database through the
 * context or a connection and hand back a value for the page to apply. Functions that start from a
 * client's name resolve it to the active, visible card with the lowest ID, so they agree on one
 * card when names repeat. The information rows pass through in two steps: InfoSourceOrder picks an
 * earlier order, then FillInfoFrom copies its values. The suggestion functions share the lists in
 * the context's caches: LoadOrderItemsBase fills them, OrderSuggestions reads them and
 * RememberOrderItems adds to them.
 */
#include "order/OrderMainPage.h"

#include <QHash>
#include <QSet>

#include "order/OrderValidation.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/AutoCompleteLists.h"
#include "shell/PayTypes.h"
#include "shell/ReferenceCaches.h"
#include "shell/Catalogue.h"
#include "shell/UserMessages.h"

namespace kv {

using db::Query;

namespace {

QVariant yes(db::Database& db)
{
    return db.dialect().GetBool(true);
}

int firmByName(db::Database& db, const QString& firm)
{
    // An unknown or inactive firm gives 0, and the choice checks pass that 0 on to
    // CheckContractExpiry.
    Query q(db, QStringLiteral("select ID from Фирмы where Firm=:F and Active=:Да order by ID") + db::Dialect::limit(1));
    q.bind(QStringLiteral("F"), firm).bind(QStringLiteral("Да"), yes(db)).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

QString blockedText(const QString& who, const QString& reason)
{
    // The reason is text from the card and is escaped, so a "<" in it shows as a character; who
    // goes in as markup and must be a fixed word.
    return QStringLiteral("К сожалению, данный <b>%1</b> находится <b>в черном списке</b>.<br>").arg(who) +
           QStringLiteral("Обоснование: ") + reason.toHtmlEscaped();
}

// Whether the user may see the active client.
bool clientVisible(AppContext& ctx, int id)
{
    Query q(ctx.db());
    // UserCond is SQL text appended to an open where clause, so it must be empty or go on with
    // "and". It is added only to queries that read Клиенты alone, where a bare column name such as
    // ID cannot be ambiguous.
    q.add(QStringLiteral("select ID from Клиенты where ID=:ID and Активно=:Да ") + ctx.session().UserCond);
    q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("Да"), yes(ctx.db())).open();
    return !q.eof();
}

// A tax number is looked for by its digits only: a pattern character is
// never a wildcard.
bool onlyDigits(const QString& text)
{
    // An empty text would otherwise become the pattern "%%", which matches every tax number that
    // is not Null.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

}  // namespace

// ---- Route ---------------------------------------------------------------

QStringList RouteParse(const QString& stored)
{
    // "А; ;Б;;" splits into five parts and comes back as "А", "", "Б". An empty text splits into
    // one blank part, which the loop at the end removes, so the result is an empty list.
    QStringList points;
    for (const QString& p : stored.split(u';'))
        points << p.trimmed();
    // A blank point keeps its row's place (the route's details go by row
    // number); after the last point there is no row to keep.
    while (!points.isEmpty() && points.last().isEmpty())
        points.removeLast();
    return points;
}

int RoutePointCount(const QStringList& load, const QStringList& unload)
{
    // Blank points inside a route count too, since the list sizes are compared: 3 loading and 1
    // unloading points give 3, while 1 and 1 give 0.
    const int n = std::max(load.size(), unload.size());
    return n > 1 ? n : 0;
}

bool AddressCharAllowed(QChar c)
{
    return c != u';';
}

// ---- Choices ---------------------------------------------------------------

bool CheckClientChoice(AppContext& ctx, const QString& client, const QString& firm, int contractType, UserMessages& d)
{
    if (client.isEmpty())
        return true;
    db::Database& db = ctx.db();
    Query q(db);
    q.add(QStringLiteral("select ID, Block, BlockReason from Клиенты where Организация=:Имя and Активно=:Да ") +
          ctx.session().UserCond);
    q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
    q.bind(QStringLiteral("Имя"), client).bind(QStringLiteral("Да"), yes(db)).open();
    // A name without an active card in the user's scope is accepted, because there is no block
    // mark or contract to check.
    if (q.eof())
        return true;
    // The block is tested before the contract, so a refused client never leads to the contract
    // question as well.
    if (q.boolean(QStringLiteral("Block"))) {
        d.ShowInformation(QStringLiteral("Заблокирован"),
                          blockedText(QStringLiteral("клиент"), q.str(QStringLiteral("BlockReason"))));
        return false;
    }
    // The false marks the ID as a client's; CheckPerformerChoice passes true for a performer's.
    // The answer of this check becomes the answer for the whole choice.
    return CheckContractExpiry(ctx, false, q.integer(QStringLiteral("ID")), firmByName(db, firm), contractType, d);
}

bool CheckPerformerChoice(AppContext& ctx, const QString& performer, const QString& firm, int contractType,
                          UserMessages& d)
{
    if (performer.isEmpty())
        return true;
    db::Database& db = ctx.db();
    Query q(db);
    // UserCond is left out here: the user's scope limits clients, not performers.
    q.add(QStringLiteral("select ID, Block, BlockReason from Исполнители where Исполнитель=:Имя and Активно=:Да"));
    q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
    q.bind(QStringLiteral("Имя"), performer).bind(QStringLiteral("Да"), yes(db)).open();
    if (q.eof())
        return true;
    if (q.boolean(QStringLiteral("Block"))) {
        d.ShowInformation(QStringLiteral("Заблокирован"),
                          blockedText(QStringLiteral("исполнитель"), q.str(QStringLiteral("BlockReason"))));
        return false;
    }
    const int id = q.integer(QStringLiteral("ID"));
    // IDs up to kPlaceholderID skip the contract check only; the block test above has already
    // applied to them.
    if (id <= kPlaceholderID)
        return true;
    return CheckContractExpiry(ctx, true, id, firmByName(db, firm), contractType, d);
}

bool CheckDriverChoice(AppContext& ctx, const QString& driver, UserMessages& d)
{
    if (driver.isEmpty())
        return true;
    db::Database& db = ctx.db();
    Query q(db);
    q.add(QStringLiteral("select Block, BlockReason from Водители where Водитель=:Имя and Активно=:Да"));
    q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
    q.bind(QStringLiteral("Имя"), driver).bind(QStringLiteral("Да"), yes(db)).open();
    // An unknown driver passes like one who is not blocked, and no contract check follows.
    if (q.eof() || !q.boolean(QStringLiteral("Block")))
        return true;
    d.ShowInformation(QStringLiteral("Заблокирован"),
                      blockedText(QStringLiteral("водитель"), q.str(QStringLiteral("BlockReason"))));
    return false;
}

std::optional<int> CardPayType(AppContext& ctx, bool worker, const QString& name, int lastIndex)
{
    if (name.isEmpty())
        return std::nullopt;
    db::Database& db = ctx.db();
    Query q(db);
    if (worker)
        q.add(QStringLiteral("select PayType from Исполнители where Исполнитель=:Имя and Активно=:Да"));
    else
        q.add(QStringLiteral("select PayType from Клиенты where Организация=:Имя and Активно=:Да ") +
              ctx.session().UserCond);
    q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
    q.bind(QStringLiteral("Имя"), name).bind(QStringLiteral("Да"), yes(db)).open();
    // Nothing means that no card was found, which the caller can tell from a card whose payment
    // type sits at position 0.
    if (q.eof())
        return std::nullopt;
    return GetPayTypeForField(q.integer(QStringLiteral("PayType")), lastIndex);
}

QString LastOrderFirm(AppContext& ctx, const QString& client)
{
    db::Database& db = ctx.db();
    Query c(db);
    c.add(QStringLiteral("select ID from Клиенты where Организация=:Имя and Активно=:Да ") + ctx.session().UserCond);
    c.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
    c.bind(QStringLiteral("Имя"), client).bind(QStringLiteral("Да"), yes(db)).open();
    if (c.eof())
        return {};
    Query q(db);
    // The join leaves out orders whose firm row does not exist, so the newest order with an
    // existing firm answers. The firm need not be active.
    q.add(QStringLiteral("select Firm from Заказы, Фирмы where Заказы.Клиент_ID=:К and Фирмы.ID=Заказы.Фирма_ID"));
    q.add(QStringLiteral("order by Заказы.ID desc") + db::Dialect::limit(1));
    q.bind(QStringLiteral("К"), c.integer(QStringLiteral("ID"))).open();
    return q.eof() ? QString() : q.str(QStringLiteral("Firm"));
}

QString PayTypeQuestion(bool worker, const QString& payTypeName)
{
    return (worker ? QStringLiteral("Исполнителю") : QStringLiteral("Клиенту")) +
           QStringLiteral(" соответствует расчет: <b>") + payTypeName.toHtmlEscaped() +
           QStringLiteral("</b><br><br>— <b>Изменить расчет</b> в заказе?");
}

QString VehicleTrailerLabel(db::Database& db, int performerId, const QString& vehicle)
{
    // The last " [" is taken, so a make that contains one itself stays whole. For "Марка [Номер]"
    // the size is 13 and open is 5: left(5) gives "Марка", and mid(7, 13 - 5 - 3) gives the 5
    // characters of "Номер" without the closing bracket.
    const int open = vehicle.lastIndexOf(QStringLiteral(" ["));
    if (open < 0 || !vehicle.endsWith(u']'))
        return {};
    Query a(db);
    // min() returns one row even when no vehicle matches, so eof alone cannot show a missing
    // vehicle and the ID is tested as well.
    a.add(QStringLiteral("select min(ID) as ID from Авто where Исполнитель_ID=:И and Марка=:М and Номер=:Н and Активно=:Да"));
    a.bind(QStringLiteral("И"), performerId).bind(QStringLiteral("М"), vehicle.left(open));
    a.bind(QStringLiteral("Н"), vehicle.mid(open + 2, vehicle.size() - open - 3)).bind(QStringLiteral("Да"), yes(db)).open();
    const int id = a.eof() ? 0 : a.integer(QStringLiteral("ID"));
    if (id <= 0)
        return {};
    auto label = [](const Query& t) -> QString {
        return QStringLiteral("/ ") + t.str(QStringLiteral("ПрицепМарка")) + QStringLiteral(" [") +
               t.str(QStringLiteral("ПрицепНомер")) + u']';
    };
    Query bound(db);
    // When several active trailers are bound to the vehicle, the one with the highest ID wins.
    bound.add(QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where Auto_ID=:А and Активно=:Да"));
    bound.add(QStringLiteral("order by ID desc") + db::Dialect::limit(1));
    bound.bind(QStringLiteral("А"), id).bind(QStringLiteral("Да"), yes(db)).open();
    if (!bound.eof())
        return label(bound);
    Query last(db);
    // Only the vehicle's newest order is looked at. If it holds no real trailer, the label stays
    // empty even though an older order may name one.
    last.add(QStringLiteral("select Прицеп_ID from Заказы where Автомобиль_ID=:А order by ID desc") + db::Dialect::limit(1));
    last.bind(QStringLiteral("А"), id).open();
    const int trailer = last.eof() ? 0 : last.integer(QStringLiteral("Прицеп_ID"));
    if (trailer <= kPlaceholderID)
        return {};
    // The trailer of an old order may have been made inactive since; it is then not offered.
    Query t(db, QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where ID=:ID and Активно=:Да"));
    t.bind(QStringLiteral("ID"), trailer).bind(QStringLiteral("Да"), yes(db)).open();
    return t.eof() ? QString() : label(t);
}

// ---- Searches --------------------------------------------------------------

bool IsTaxNumberSearch(const QString& text)
{
    // The length test counts characters, so a sign is included: "-123456789" has 10 and reads as a
    // number. The tax number look-ups refuse it by onlyDigits, and QuickSearch goes on to the
    // names. A value too large for 64 bits is no tax number either.
    if (text.size() < 10)
        return false;
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

QString ClientByTaxNumber(AppContext& ctx, const QString& digits)
{
    if (!onlyDigits(digits))
        return {};
    Query q(ctx.db());
    // The column is searched with "like" because the digits may stand anywhere in it. Of several
    // matches the first by name is taken, not the one with the lowest ID.
    q.add(QStringLiteral("select Организация from Клиенты where ИННКПП like :ИНН and Активно=:Да ") +
          ctx.session().UserCond);
    q.add(QStringLiteral("order by Организация") + db::Dialect::limit(1));
    q.bind(QStringLiteral("ИНН"), u'%' + digits + u'%').bind(QStringLiteral("Да"), yes(ctx.db())).open();
    return q.eof() ? QString() : q.str(QStringLiteral("Организация"));
}

QString PerformerByTaxNumber(AppContext& ctx, const QString& digits)
{
    if (!onlyDigits(digits))
        return {};
    Query q(ctx.db());
    // Works as ClientByTaxNumber does, but without UserCond, which concerns clients only.
    q.add(QStringLiteral("select Исполнитель from Исполнители where ИспИННКПП like :ИНН and Активно=:Да"));
    q.add(QStringLiteral("order by Исполнитель") + db::Dialect::limit(1));
    q.bind(QStringLiteral("ИНН"), u'%' + digits + u'%').bind(QStringLiteral("Да"), yes(ctx.db())).open();
    return q.eof() ? QString() : q.str(QStringLiteral("Исполнитель"));
}

QString QuickSearch(const QStringList& entries, const QString& text,
                    const std::function<QString(const QString&)>& byTaxNumber)
{
    if (text.isEmpty())
        return {};
    // A name found by tax number is returned without a check that entries holds it, so the caller
    // must allow for a name outside its list. When nothing is found, the same text is still tried
    // against the names.
    if (IsTaxNumberSearch(text) && byTaxNumber) {
        const QString found = byTaxNumber(text);
        if (!found.isEmpty())
            return found;
    }
    const int i = catalogue::FindRow(entries, text);
    return i < 0 ? QString() : entries[i];
}

std::optional<ClientByPhone> FindClientByPhone(AppContext& ctx, const QString& phone)
{
    const QString p = phone.trimmed();
    if (p.isEmpty())
        return std::nullopt;
    db::Database& db = ctx.db();
    Query c(db);
    // The phone is compared as written apart from outer blanks, so the same number with other
    // spacing does not match. UserCond is not put into this join, where both tables have an ID;
    // clientVisible tests each client instead.
    c.add(QStringLiteral("select Клиенты.ID as К, Организация, ФИО, Заказчики.Телефон as Т from Заказчики, Клиенты"));
    c.add(QStringLiteral("where Заказчики.Телефон=:Т and Клиенты.ID=Клиент_ID and Клиенты.Активно=:Да"));
    c.add(QStringLiteral("order by Заказчики.ID"));
    c.bind(QStringLiteral("Т"), p).bind(QStringLiteral("Да"), yes(db)).open();
    // A contact whose client is hidden from the user is passed over rather than ending the search,
    // since a later contact may share the phone.
    for (; !c.eof(); c.next())
        if (clientVisible(ctx, c.integer(QStringLiteral("К"))))
            return ClientByPhone{c.str(QStringLiteral("Организация")), c.str(QStringLiteral("ФИО")),
                                 c.str(QStringLiteral("Т"))};
    Query o(db);
    o.add(QStringLiteral("select ID, Организация from Клиенты where КлтТел=:Т and Активно=:Да ") + ctx.session().UserCond);
    o.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
    o.bind(QStringLiteral("Т"), p).bind(QStringLiteral("Да"), yes(db)).open();
    if (o.eof())
        return std::nullopt;
    // The phone belongs to the card itself, so contact and contactPhone both stay empty.
    return ClientByPhone{o.str(QStringLiteral("Организация")), {}, {}};
}

// ---- Information positions --------------------------------------------------

QStringList ContactPanelCodes(int side)
{
    // A side other than 1 counts as unloading. SwapPartyInfo pairs the two lists by index, so both
    // must keep the same length and field order.
    if (side == 1)
        return {QStringLiteral("$ГО$"), QStringLiteral("$ГО_РЕКВИЗИТЫ$"), QStringLiteral("$ПОГРУЗКА_ЛИЦО$"),
                QStringLiteral("$ПОГРУЗКА_ТЕЛ$")};
    return {QStringLiteral("$ГП$"), QStringLiteral("$ГП_РЕКВИЗИТЫ$"), QStringLiteral("$РАЗГРУЗКА_ЛИЦО$"),
            QStringLiteral("$РАЗГРУЗКА_ТЕЛ$")};
}

int SetInfoValue(QList<OrderInfoRow>& rows, const QString& code, const QString& value)
{
    int first = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].code != code)
            continue;
        // The loop runs on after the first hit so that repeated rows of a code do not end up with
        // different values.
        rows[i].value = value;
        if (first < 0)
            first = i;
    }
    return first;
}

QString InfoValue(const QList<OrderInfoRow>& rows, const QString& code)
{
    // The first row of the code answers, while SwapPartyInfo goes by the last; the two agree once
    // SetInfoValue has written every row. An empty result can mean a missing row or an empty
    // value.
    for (const OrderInfoRow& r : rows)
        if (r.code == code)
            return r.value;
    return {};
}

void SwapPartyInfo(QList<OrderInfoRow>& rows, const std::function<std::optional<OrderInfoRow>(const QString& code)>& rowFor)
{
    // All values are collected first, exchanged in a second map and only then written back;
    // exchanging them directly in the rows would overwrite a value before its pair had read it.
    const QStringList load = ContactPanelCodes(1), unload = ContactPanelCodes(2);
    QHash<QString, QString> value;
    QSet<QString> present;
    for (const OrderInfoRow& r : rows)
        if (load.contains(r.code) || unload.contains(r.code)) {
            // A repeated code overwrites its earlier entry, which is how the last row comes to
            // count.
            value[r.code] = r.value;
            present.insert(r.code);
        }
    QHash<QString, QString> swapped;
    for (int i = 0; i < load.size(); ++i) {
        // With $ГО$ = "А" and $ГП$ = "Б", swapped holds $ГО$ = "Б" and $ГП$ = "А". A code without
        // a row reads as empty, so its partner's rows are cleared.
        swapped[load[i]] = value.value(unload[i]);
        swapped[unload[i]] = value.value(load[i]);
    }
    for (OrderInfoRow& r : rows)
        if (swapped.contains(r.code))
            r.value = swapped.value(r.code);
    // If only $ГО$ = "А" has a row, that row is now empty and "А" waits under $ГП$, for which a
    // row is added here. Without a row from rowFor the value is dropped. This loop walks the code
    // lists, not rows, because appending to a list while iterating over it would invalidate the
    // iteration.
    for (const QStringList* side : {&load, &unload})
        for (const QString& code : *side)
            if (!present.contains(code) && !swapped.value(code).isEmpty())
                if (std::optional<OrderInfoRow> row = rowFor ? rowFor(code) : std::nullopt) {
                    // rowFor supplies the position; its code and value are overwritten, so a row
                    // meant for another code cannot slip in.
                    row->code = code;
                    row->value = swapped.value(code);
                    rows << *row;
                }
}

OrderInfoRow InfoPositionRow(db::Database& db, const QString& code)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("$ГО$"), QStringLiteral("Грузоотправитель")},
        {QStringLiteral("$ГП$"), QStringLiteral("Грузополучатель")},
        {QStringLiteral("$ГО_РЕКВИЗИТЫ$"), QStringLiteral("Реквизиты грузоотправителя")},
        {QStringLiteral("$ГП_РЕКВИЗИТЫ$"), QStringLiteral("Реквизиты грузополучателя")},
        {QStringLiteral("$ПОГРУЗКА_ЛИЦО$"), QStringLiteral("Контакт на погрузке")},
        {QStringLiteral("$РАЗГРУЗКА_ЛИЦО$"), QStringLiteral("Контакт на разгрузке")},
        {QStringLiteral("$ПОГРУЗКА_ТЕЛ$"), QStringLiteral("Телефон на погрузке")},
        {QStringLiteral("$РАЗГРУЗКА_ТЕЛ$"), QStringLiteral("Телефон на разгрузке")}};
    OrderInfoRow row;
    row.code = code;
    // Despite returning a row, this function may write to the database: a code without a position
    // gets one inserted. A later call with the same code then finds that position instead of
    // adding another.
    Query q(db, QStringLiteral("select ID, Наименование from ИнфоПозиции where ИнфоКод=:C order by ID"));
    q.bind(QStringLiteral("C"), code).open();
    if (!q.isEmpty()) {
        row.positionId = q.integer(QStringLiteral("ID"));
        row.positionName = q.str(QStringLiteral("Наименование"));
        return row;
    }
    // A code outside the table above serves as its own name.
    row.positionName = names.value(code, code);
    Query add(db, QStringLiteral("insert into ИнфоПозиции (Наименование, ИнфоКод) values (:N, :C)"));
    add.bind(QStringLiteral("N"), row.positionName).bind(QStringLiteral("C"), code).exec();
    // The new ID is read from the query that ran the insert, after exec, so that the row refers to
    // the position just added.
    row.positionId = int(add.lastInsertId());
    return row;
}

int InfoSourceOrder(AppContext& ctx, const QString& client, const QString& load, const QString& unload, int exceptOrder)
{
    db::Database& db = ctx.db();
    Query c(db);
    c.add(QStringLiteral("select ID from Клиенты where Организация=:Имя and Активно=:Да ") + ctx.session().UserCond);
    c.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
    c.bind(QStringLiteral("Имя"), client).bind(QStringLiteral("Да"), yes(db)).open();
    if (c.eof())
        return 0;
    const int clientId = c.integer(QStringLiteral("ID"));
    // The stored route begins with the first point of each side.
    auto last = [&](bool byLoad, bool byUnload) {
        Query q(db);
        // Leaves out the order being filled in, so that it is not its own source; the default 0
        // excludes no order with a positive ID.
        q.add(QStringLiteral("select ID, Загрузка, Разгрузка from Заказы where Клиент_ID=:К and ID<>:Кроме"));
        q.add(QStringLiteral("order by ID desc"));
        q.bind(QStringLiteral("К"), clientId).bind(QStringLiteral("Кроме"), exceptOrder).open();
        for (; !q.eof(); q.next()) {
            // Addresses are compared here and not in SQL because the column holds the whole route:
            // a stored "А; Б" matches the address "А". An empty route gives "" through value(0)
            // instead of failing.
            if (byLoad && RouteParse(q.str(QStringLiteral("Загрузка"))).value(0) != load)
                continue;
            if (byUnload && RouteParse(q.str(QStringLiteral("Разгрузка"))).value(0) != unload)
                continue;
            return q.integer(QStringLiteral("ID"));
        }
        return 0;
    };
    // A blank address never takes part in the matching. With both given, up to four searches run,
    // each only while id is still 0; with both blank, the client's newest order is taken at once.
    const bool hasLoad = !load.trimmed().isEmpty();
    const bool hasUnload = !unload.trimmed().isEmpty();
    int id = 0;
    if (hasLoad && hasUnload)
        id = last(true, true);
    if (id == 0 && hasLoad)
        id = last(true, false);
    if (id == 0 && hasUnload)
        id = last(false, true);
    if (id == 0)
        id = last(false, false);
    return id;
}

int FillInfoFrom(db::Database& db, int orderId, QList<OrderInfoRow>& rows)
{
    Query q(db, QStringLiteral("select Позиция_ID, ПозИнфо from Инфо where Заказ_ID=:ID order by ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    int n = 0;
    for (; !q.eof(); q.next()) {
        const int pos = q.integer(QStringLiteral("Позиция_ID"));
        for (OrderInfoRow& r : rows) {
            // Rows are matched by position and not by code, so positionId must be set before the
            // call. Rows whose position the source order lacks keep their value.
            if (r.positionId != pos)
                continue;
            // If the source order holds a position twice, the later row overwrites the earlier one
            // and both count: one target row then gives 2. An empty stored value overwrites too.
            r.value = q.str(QStringLiteral("ПозИнфо"));
            ++n;
        }
    }
    return n;
}

}  // namespace kv

namespace kv {

void LoadOrderItemsBase(AppContext& ctx)
{
    const int mode = ctx.options().system.SameMode;
    AutoCompleteLists& items = ctx.caches().ItemsBase;
    if (mode <= 0 || !items.item(AutoCompleteLists::LoadAddress, 1).isEmpty())
        return;
    // The test above looks only at the loading list. When that is empty but the others hold
    // entries, clearing all three keeps this pass from adding those entries again.
    items.clear(AutoCompleteLists::LoadAddress);
    items.clear(AutoCompleteLists::UnloadAddress);
    items.clear(AutoCompleteLists::Cargo);
    db::Database& db = ctx.db();
    Query q(db);
    q.add(QStringLiteral("select Загрузка, Разгрузка, Груз from Заказы where Клиент_ID>0"));
    if (mode == 2)
        q.add(QStringLiteral("and Done=:Нет")).bind(QStringLiteral("Нет"), db.dialect().GetBool(false));
    q.add(QStringLiteral("order by ID"));
    for (q.open(); !q.eof(); q.next()) {
        const QString load = q.str(QStringLiteral("Загрузка")).trimmed();
        // A text with ";" is a route of several points, not one address, and is left out of the
        // suggestions.
        if (!load.isEmpty() && !load.contains(u';'))
            items.AddItemToBase(load, AutoCompleteLists::LoadAddress);
        const QString unload = q.str(QStringLiteral("Разгрузка")).trimmed();
        if (!unload.isEmpty() && !unload.contains(u';'))
            items.AddItemToBase(unload, AutoCompleteLists::UnloadAddress);
        // A ";" has no special meaning in a cargo name, so the text is kept whole.
        const QString cargo = q.str(QStringLiteral("Груз")).trimmed();
        if (!cargo.isEmpty())
            items.AddItemToBase(cargo, AutoCompleteLists::Cargo);
    }
}

QStringList OrderSuggestions(AppContext& ctx, const QString& text, int list)
{
    if (text.size() < 3 || ctx.options().system.SameMode <= 0)
        return {};
    QStringList found;
    // The matches arrive as one text with a line for each. Repeats are dropped before the cut to
    // three, so "А", "А", "Б", "В", "Г" gives "А", "Б", "В" and not just two distinct entries.
    for (const QString& s : ctx.caches().ItemsBase.GetBaseItems(text, list).split(u'\n', Qt::SkipEmptyParts))
        if (!found.contains(s))
            found << s;
    return found.mid(0, 3);
}

void RememberOrderItems(AppContext& ctx, const QStringList& load, const QStringList& unload, const QString& cargo)
{
    if (ctx.options().system.SameMode <= 0)
        return;
    // LoadOrderItemsBase should run first: an address added to a still empty loading list can make
    // it take the lists as filled and skip the stored orders.
    AutoCompleteLists& items = ctx.caches().ItemsBase;
    // Only a route of exactly one point is added, in line with LoadOrderItemsBase, which leaves
    // out texts with several. Repeats are not checked here, as OrderSuggestions drops them when it
    // reads.
    if (load.size() == 1 && !load[0].trimmed().isEmpty())
        items.AddItemToBase(load[0].trimmed(), AutoCompleteLists::LoadAddress);
    if (unload.size() == 1 && !unload[0].trimmed().isEmpty())
        items.AddItemToBase(unload[0].trimmed(), AutoCompleteLists::UnloadAddress);
    if (!cargo.trimmed().isEmpty())
        items.AddItemToBase(cargo.trimmed(), AutoCompleteLists::Cargo);
}

}  // namespace kv
