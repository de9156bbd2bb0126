// Reading a stored order (or preorder) into the record: the inverse of the
// storing in OrderStore.cpp. An order is read in about ten statements; they
// all read one state of the database (a read transaction), so that a save
// another workstation commits meanwhile is either wholly in the record or not
// at all.
#include "order/OrderChangeLog.h"
#include "order/OrderLists.h"
#include "order/OrderLookups.h"
#include "order/OrderMainPage.h"
#include "order/OrderStore.h"
#include "order/RoutePoints.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/PayTypes.h"

#include <cstdlib>

namespace kv {

using db::Query;
using orderdb::NameOf;

namespace {

// The day counts only together with its flag: a date still stored beside a cleared flag is
// dropped. A set flag with no valid date stays on and leaves the date at its default.
DatedFlag datedFlag(const Query& q, const QString& flag, const QString& day)
{
    DatedFlag f;
    f.on = q.boolean(flag);
    const QDateTime dt = q.dateTime(day);
    if (f.on && dt.isValid())
        f.date = dt.date();
    return f;
}

// Only the time of day is taken from the stored date and time. An invalid value gives a null
// QTime, which stays distinct from midnight.
QTime timeOf(const Query& q, const QString& column)
{
    const QDateTime dt = q.dateTime(column);
    return dt.isValid() ? dt.time() : QTime();
}

QStringList points(const QString& joined)
{
    return RouteParse(joined);
}

// Table and column names cannot be bound as parameters, so they are put into the SQL text and must
// be constants from the code; the ID is bound. The result has the same "Марка [Номер]" form as
// OrderVehicleEntries, so a loaded vehicle matches its entry in that list.
QString vehicleEntry(db::Database& db, const QString& table, const QString& make, const QString& plate, int id)
{
    if (id <= kPlaceholderID)
        return {};
    // The aliases M and N let one piece of code read vehicles and trailers, whose columns have
    // different names.
    Query q(db, QStringLiteral("select %1 as M, %2 as N from %3 where ID=:ID").arg(make, plate, table));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.eof())
        return {};
    return q.str(QStringLiteral("M")) + QStringLiteral(" [") + q.str(QStringLiteral("N")) + u']';
}

// The order's own condition goes before the one on the card: "" and "10 days" give "10 days",
// while "prepaid" and "10 days" give "prepaid".
QString conditionShown(const QString& stored, const QString& card)
{
    return stored.isEmpty() ? card : stored;
}

// Fills the record's row lists, clearing each one first so that a reused record keeps no rows of
// another order. Info and Documents start from their tables of kinds and so also get a row for a
// kind the order has nothing stored for; the other lists hold just the order's stored rows. It
// opens no transaction of its own and relies on the one its caller holds.
void loadRows(db::Database& db, int id, OrderRecord& r)
{
    r.Info.clear();
    Query info(db);
    info.add(QStringLiteral("select ИнфоПозиции.ID as P, Наименование, ИнфоКод, Инфо.ID as R, ПозИнфо from ИнфоПозиции"));
    // The order's ID belongs in the join condition. In a where clause it would drop the positions
    // for which this order has no entry, and the window could not offer them.
    info.add(QStringLiteral("left join Инфо on Инфо.Позиция_ID=ИнфоПозиции.ID and Инфо.Заказ_ID=:ID"));
    info.add(QStringLiteral("order by ИнфоПозиции.ID, Инфо.ID"));
    info.bind(QStringLiteral("ID"), id).open();
    for (; !info.eof(); info.next()) {
        const int position = info.integer(QStringLiteral("P"));
        // Rows arrive sorted by position and then by Инфо.ID, so comparing with the last one added
        // is enough to catch repeats, and the oldest entry is the one kept. Positions 1, 1, 2 with
        // the entries 5, 9, 7 give the entries 5 and 7.
        if (!r.Info.isEmpty() && r.Info.last().positionId == position)
            continue;
        // The values are given by place, so their order must follow the members of the row type;
        // the same holds for the expenses, services and files below.
        r.Info.append({position, info.str(QStringLiteral("Наименование")), info.str(QStringLiteral("ПозИнфо")),
                       info.integer(QStringLiteral("R")), info.str(QStringLiteral("ИнфоКод"))});
    }

    r.Expenses.clear();
    Query e(db);
    e.add(QStringLiteral("select Расходные.ID as R, Расход_ID, Расход, Расходные, Исп_Расходные, ВклСчет, Comment"));
    // The left join keeps an expense whose kind has been deleted from Расходы; it then has no kind
    // name, but its sums still load.
    e.add(QStringLiteral("from Расходные left join Расходы on Расходы.ID=Расход_ID where Заказ_ID=:ID order by Расходные.ID"));
    e.bind(QStringLiteral("ID"), id).open();
    for (; !e.eof(); e.next())
        r.Expenses.append({e.integer(QStringLiteral("Расход_ID")), e.str(QStringLiteral("Расход")), e.str(QStringLiteral("Comment")),
                           e.boolean(QStringLiteral("ВклСчет")), e.money(QStringLiteral("Расходные")),
                           e.money(QStringLiteral("Исп_Расходные")), e.integer(QStringLiteral("R"))});

    r.Services.clear();
    Query s(db);
    s.add(QStringLiteral("select УчетУслуг.ID as R, Услуга_ID, Услуга, ФиксПрайс, КолВо, СуммаКлт, СуммаИсп"));
    // Joined from the left for the same reason as the expenses: a stored service stays in the
    // order even if its entry in Услуги is gone.
    s.add(QStringLiteral("from УчетУслуг left join Услуги on Услуги.ID=Услуга_ID where Заказ_ID=:ID order by УчетУслуг.ID"));
    s.bind(QStringLiteral("ID"), id).open();
    for (; !s.eof(); s.next())
        r.Services.append({s.integer(QStringLiteral("Услуга_ID")), s.str(QStringLiteral("Услуга")), s.boolean(QStringLiteral("ФиксПрайс")),
                           s.number(QStringLiteral("КолВо")), s.money(QStringLiteral("СуммаКлт")),
                           s.money(QStringLiteral("СуммаИсп")), s.integer(QStringLiteral("R"))});

    r.Staff.clear();
    Query p(db);
    p.add(QStringLiteral("select Грузчики.ID as R, Персонал_ID, ФИО, Услуга, Начало, Окончание, ОбщееВремя, Грузчики.КолВо as K, Стоимость"));
    // Both joins are left joins, so a row loads even when its staff member or its service can no
    // longer be found.
    p.add(QStringLiteral("from (Грузчики left join Персонал on Персонал.ID=Персонал_ID)"));
    p.add(QStringLiteral("left join Услуги on Услуги.ID=Грузчики.Услуга_ID where Заказ_ID=:ID order by Грузчики.ID"));
    p.bind(QStringLiteral("ID"), id).open();
    for (; !p.eof(); p.next()) {
        OrderStaffRow row;
        row.staffName = p.str(QStringLiteral("ФИО"));
        row.staffId = p.integer(QStringLiteral("Персонал_ID"));
        row.serviceName = p.str(QStringLiteral("Услуга"));
        row.begin = p.dateTime(QStringLiteral("Начало"));
        row.end = p.dateTime(QStringLiteral("Окончание"));
        // The quantity column also carries the kind of price: exactly 1 means a fixed price, and
        // any other number does not.
        row.fixPrice = p.integer(QStringLiteral("K")) == 1;
        row.workTime = p.number(QStringLiteral("ОбщееВремя"));
        row.cost = p.money(QStringLiteral("Стоимость"));
        row.rowId = p.integer(QStringLiteral("R"));
        r.Staff.append(row);
    }

    r.Files.clear();
    Query f(db, QStringLiteral("select Описание, ИмяФайла from Файлы where Заказ_ID=:ID order by ID"));
    f.bind(QStringLiteral("ID"), id).open();
    for (; !f.eof(); f.next()) {
        const QString name = f.str(QStringLiteral("Описание"));
        const QString storedAs = f.str(QStringLiteral("ИмяФайла"));
        // The second member is left empty, since this query reads just the names. A file stored
        // without a name of its own goes by its description, so "act.pdf" with an empty ИмяФайла
        // gives "act.pdf" for both.
        r.Files.append({name, {}, storedAs.isEmpty() ? name : storedAs});
    }

    r.Documents.clear();
    Query d(db);
    d.add(QStringLiteral("select ВидыДокументов.ID as K, ВидДока, Доставлены.ID as R, НомерДокумента, Комментарий,"));
    d.add(QStringLiteral("Доставлен, ДатаДоставки from ВидыДокументов left join Доставлены"));
    // As with the info positions, the order is matched in the join so that kinds without a stored
    // document still get a row. The active flag belongs to the kind itself and can therefore stand
    // in the where clause.
    d.add(QStringLiteral("on Доставлены.ВидДок_ID=ВидыДокументов.ID and Доставлены.Заказ_ID=:ID"));
    d.add(QStringLiteral("where ВидыДокументов.Активно=:Да order by ВидыДокументов.ID, Доставлены.ID"));
    d.bind(QStringLiteral("ID"), id).bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    for (; !d.eof(); d.next()) {
        const int kind = d.integer(QStringLiteral("K"));
        // Keeps the stored document with the lowest ID for each kind; this relies on the sort
        // order of the query above.
        if (!r.Documents.isEmpty() && r.Documents.last().kindId == kind)
            continue;
        OrderDocumentRow row;
        row.kindId = kind;
        row.kindName = d.str(QStringLiteral("ВидДока"));
        row.number = d.str(QStringLiteral("НомерДокумента"));
        row.comment = d.str(QStringLiteral("Комментарий"));
        row.delivered = d.boolean(QStringLiteral("Доставлен"));
        row.deliveredAt = d.dateTime(QStringLiteral("ДатаДоставки"));
        row.rowId = d.integer(QStringLiteral("R"));
        r.Documents.append(row);
    }
}

}  // namespace

// Returns false before changing anything in the record when the order does not exist. Otherwise it
// fills the fields from the order's row, then the sums from its payment row, then the row lists
// and the route, and at the end keeps a snapshot and the IDs behind the names. The flags ending in
// Shown, and SpecOffered, are only ever switched on here, so whatever the caller has set in them
// beforehand stays.
bool LoadOrderRecord(AppContext& ctx, int orderId, OrderRecord& r, const OrderOptions& o)
{
    db::Database& db = ctx.db();
    // Has to be a named object created before the first query: it lives until the function
    // returns, and so covers the look-ups made by the helpers as well.
    const db::ReadTransaction oneState(db);
    Query q(db, QStringLiteral("select * from Заказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        return false;
    // If an order has several payment rows, the one with the lowest ID is used and the others are
    // not read.
    Query m(db, QStringLiteral("select * from Оплата where Заказ_ID=:ID order by ID"));
    m.bind(QStringLiteral("ID"), orderId).open();

    r.ID = orderId;
    r.Version = q.integer(QStringLiteral("Версия"));
    r.DraftMode = false;
    const int client = q.integer(QStringLiteral("Клиент_ID"));
    // The sign of the client's ID marks an order in the trash: -17 means client 17 with the order
    // thrown away. The look-ups below therefore use the absolute value.
    r.InTrash = client < 0;
    r.OrderNumber = q.str(QStringLiteral("OrderNum"));
    r.ClientOrder = q.str(QStringLiteral("CltNum"));
    const int state = q.integer(QStringLiteral("Состояние_ID"));
    // The record mostly carries names as the window shows them, so each ID is turned into text
    // here; the number itself is needed again for the memory further down.
    r.OrderState = NameOf(db, QStringLiteral("Состояния"), QStringLiteral("Состояние"), state);
    r.GoToDone = q.boolean(QStringLiteral("Done"));
    r.CloseOrder = q.boolean(QStringLiteral("CloseOrder"));
    r.Firm = NameOf(db, QStringLiteral("Фирмы"), QStringLiteral("Firm"), q.integer(QStringLiteral("Фирма_ID")));
    r.WRK_Firm = NameOf(db, QStringLiteral("Фирмы"), QStringLiteral("Firm"), q.integer(QStringLiteral("ФирмаИсп_ID")));
    // A performer's firm of its own is kept even where the window does not
    // show it.
    r.WRK_FirmShown = r.WRK_FirmShown || q.integer(QStringLiteral("ФирмаИсп_ID")) != q.integer(QStringLiteral("Фирма_ID"));
    r.CoManager_ID = q.integer(QStringLiteral("CoManager_ID"));
    r.CoManagerName = NameOf(db, QStringLiteral("Пользователи"), QStringLiteral("ФИО"), r.CoManager_ID);

    r.ClientName = NameOf(db, QStringLiteral("Клиенты"), QStringLiteral("Организация"), std::abs(client));
    // Must be read before the payment part, where it fills in for an order that has no condition
    // of its own.
    r.ClientCardPayCond = NameOf(db, QStringLiteral("Клиенты"), QStringLiteral("PayCond"), std::abs(client));
    r.ClientFaceCombo = NameOf(db, QStringLiteral("Заказчики"), QStringLiteral("ФИО"), q.integer(QStringLiteral("Заказчик_ID")));
    r.AutoType = NameOf(db, QStringLiteral("ТС"), QStringLiteral("Наименование"), q.integer(QStringLiteral("ТипТС_ID")));
    r.FixTarif = q.boolean(QStringLiteral("Межгород"));
    // Тариф_ID alone is ambiguous, because two tables number their rates separately. Межгород says
    // which of them is meant, so FixTarif has to be set first.
    r.TarifName = r.FixTarif
        ? NameOf(db, QStringLiteral("ФиксТарифы"), QStringLiteral("ФиксТариф"), q.integer(QStringLiteral("Тариф_ID")))
        : NameOf(db, QStringLiteral("Тарифы"), QStringLiteral("Тариф"), q.integer(QStringLiteral("Тариф_ID")));
    r.Start = q.dateTime(QStringLiteral("НачалоЗаказа"));
    r.End = q.dateTime(QStringLiteral("ОкончаниеЗаказа"));
    // One stored limit is enough to switch the time windows on; the other end then stays a null
    // time.
    r.TimeWindows = !q.isNull(QStringLiteral("StartTimeTo")) || !q.isNull(QStringLiteral("EndTimeTo"));
    r.StartTimeTo = timeOf(q, QStringLiteral("StartTimeTo"));
    r.EndTimeTo = timeOf(q, QStringLiteral("EndTimeTo"));
    r.TotalTimeValue = q.integer(QStringLiteral("ОбщееВремя"));
    r.AddTimeValue = q.integer(QStringLiteral("ДопПодача"));
    r.Load = points(q.str(QStringLiteral("Загрузка")));
    r.Unload = points(q.str(QStringLiteral("Разгрузка")));
    r.Freight = q.boolean(QStringLiteral("Экспедирование"));
    r.OrderSourceCombo = NameOf(db, QStringLiteral("Источники"), QStringLiteral("Наименование"), q.integer(QStringLiteral("Источник_ID")));
    // The source's detail, when the order has one, is asked for again.
    r.SpecOffered = r.SpecOffered || q.integer(QStringLiteral("Реклама_ID")) > 0 || q.integer(QStringLiteral("Диспетчер_ID")) > 0;
    // An order that names both a dispatcher and an advertisement kind shows
    // the one its source asks for, the dispatcher under any other source.
    const int dispatcherId = q.integer(QStringLiteral("Диспетчер_ID"));
    const int advertId = q.integer(QStringLiteral("Реклама_ID"));
    // Needs OrderSourceCombo, which is set above. With dispatcher 3 and advertisement 8, the
    // source "Реклама" shows advertisement 8 and any other source shows dispatcher 3. Spaces
    // around the source's name do not matter.
    if (dispatcherId > 0 && (advertId <= 0 || r.OrderSourceCombo.trimmed() != kAdvertSourceName))
        r.SpecCombo = NameOf(db, QStringLiteral("Диспетчеры"), QStringLiteral("ФИО"), dispatcherId);
    else if (advertId > 0)
        r.SpecCombo = NameOf(db, QStringLiteral("Реклама"), QStringLiteral("Наименование"), advertId);
    else
        r.SpecCombo.clear();

    const int worker = q.integer(QStringLiteral("Исполнитель_ID"));
    // An ID up to kPlaceholderID stands for "not chosen", and the window should show an empty
    // field and not the placeholder row's name. The contact person and the driver follow the same
    // rule.
    r.WorkerName = worker > kPlaceholderID ? NameOf(db, QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), worker) : QString();
    r.WorkerCardPayCond = worker > kPlaceholderID ? NameOf(db, QStringLiteral("Исполнители"), QStringLiteral("PayCond"), worker) : QString();
    const int agent = q.integer(QStringLiteral("ИспКонтакт_ID"));
    r.AgentCombo = agent > kPlaceholderID ? NameOf(db, QStringLiteral("ИспКонтакты"), QStringLiteral("ФИО"), agent) : QString();
    // Needs no test for the placeholder here, as vehicleEntry makes it itself.
    r.AutoCombo = vehicleEntry(db, QStringLiteral("Авто"), QStringLiteral("Марка"), QStringLiteral("Номер"),
                               q.integer(QStringLiteral("Автомобиль_ID")));
    const QString trailer = vehicleEntry(db, QStringLiteral("Прицепы"), QStringLiteral("ПрицепМарка"),
                                         QStringLiteral("ПрицепНомер"), q.integer(QStringLiteral("Прицеп_ID")));
    // The slash sets the trailer off from the vehicle in front of it, so it is added only when
    // there is a trailer.
    r.TrailerLabel = trailer.isEmpty() ? QString() : QStringLiteral("/ ") + trailer;
    const int driver = q.integer(QStringLiteral("Водитель_ID"));
    r.DriverCombo = driver > kPlaceholderID ? NameOf(db, QStringLiteral("Водители"), QStringLiteral("Водитель"), driver) : QString();

    r.Gruz = q.str(QStringLiteral("Груз"));
    r.GruzCnt = q.str(QStringLiteral("Мест"));
    r.GruzMass = q.str(QStringLiteral("Вес"));
    r.GruzVol = q.str(QStringLiteral("Объем"));
    r.GruzComplect = q.str(QStringLiteral("Комплектация"));
    r.GruzCond = q.str(QStringLiteral("Условия"));
    r.GruzLoad = q.str(QStringLiteral("ТипЗагр"));
    r.GruzUnload = q.str(QStringLiteral("ТипВыгр"));
    r.Comment = q.str(QStringLiteral("Заметки"));
    r.CltContractType = q.integer(QStringLiteral("CltContract"));
    r.WrkContractType = q.integer(QStringLiteral("WrkContract"));

    // Without a payment row this whole part is skipped, and the sums, flags and conditions keep
    // the values the record came in with.
    if (!m.eof()) {
        r.Summ = m.money(QStringLiteral("Сумма"));
        r.KM = m.number(QStringLiteral("Пробег"));
        r.TN = m.number(QStringLiteral("Тоннаж"));
        r.KB = m.number(QStringLiteral("Кубометры"));
        r.Mileage = m.money(QStringLiteral("Километраж"));
        r.WRK_Mileage = m.money(QStringLiteral("ИспКилометраж"));
        r.TonnSumm = m.money(QStringLiteral("ТоннажСумма"));
        r.WRK_TonnSumm = m.money(QStringLiteral("ИспТоннажСумма"));
        r.KubSumm = m.money(QStringLiteral("КубометрыСумма"));
        r.WRK_KubSumm = m.money(QStringLiteral("ИспКубометрыСумма"));
        r.ClientSumm = m.money(QStringLiteral("СуммаКлиенту"));
        // A separate sum to pay that differs from the order's is shown.
        r.ClientSummShown = r.ClientSummShown || r.ClientSumm != r.Summ;
        r.ClientPayment = datedFlag(m, QStringLiteral("ОплатаКлиента"), QStringLiteral("ОплКлтДата"));
        r.ClientDocsPass = datedFlag(m, QStringLiteral("КлтДокПол"), QStringLiteral("КлтДокДата"));
        r.ClientDocsPassInfo = m.str(QStringLiteral("КлтДокИнфо"));
        r.WorkerMoney = m.money(QStringLiteral("СуммаИсполнителю"));
        r.WorkerPayment = datedFlag(m, QStringLiteral("ОплатаИсполнителю"), QStringLiteral("ОплИспДата"));
        r.DocsPass = datedFlag(m, QStringLiteral("ИспДокПол"), QStringLiteral("ИспДокДата"));
        r.DocsPassInfo = m.str(QStringLiteral("ИспДокИнфо"));
        r.DispMoney = m.money(QStringLiteral("СуммаДиспетчеру"));
        r.DispPayment = datedFlag(m, QStringLiteral("ОплатаДиспетчеру"), QStringLiteral("ОплДспДата"));
        r.Profit = m.money(QStringLiteral("СуммаПрибыли"));
        // The highest valid index of a payment type: with four types in the options it is 3, and
        // without any the built-in last index is used. Both payment types below are read against
        // this limit.
        const int last = o.PayTypes.isEmpty() ? kPayTypeLastIndex : int(o.PayTypes.size()) - 1;
        r.ClientPayType = GetPayTypeForField(m.integer(QStringLiteral("Нал")), last);
        r.WorkerPayType = GetPayTypeForField(m.integer(QStringLiteral("WrkNal")), last);
        r.NalToWorker = m.boolean(QStringLiteral("NalToWorker"));
        r.FixWorkerMoney = m.boolean(QStringLiteral("FixWorkerMoney"));
        r.FixClientMoney = m.boolean(QStringLiteral("FixClientMoney"));
        r.ClientPaymentLimit = datedFlag(m, QStringLiteral("КлтСрок"), QStringLiteral("КлтСрокДата"));
        r.WorkerPaymentLimit = datedFlag(m, QStringLiteral("ИспСрок"), QStringLiteral("ИспСрокДата"));
        // Because the card's text steps in for an empty one, this field alone does not tell
        // whether the condition is stored with the order; ClientCardPayCond keeps the card's text
        // for comparison.
        r.ClientPayCond = conditionShown(m.str(QStringLiteral("КлтУсл")), r.ClientCardPayCond);
        r.WorkerPayCond = conditionShown(m.str(QStringLiteral("ИспУсл")), r.WorkerCardPayCond);
        r.BonusSum = m.money(QStringLiteral("BonusSum"));
        r.BonusPayment = datedFlag(m, QStringLiteral("BonusPayment"), QStringLiteral("BonusPayDate"));
        r.SubSum = m.money(QStringLiteral("SubSum"));
        // A missing, zero or negative currency becomes 1, so NULL and 0 both give 1 while 3 stays
        // 3. The look-up of the name below relies on this.
        r.Currency_ID = m.isNull(QStringLiteral("Валюта_ID")) ? 1 : std::max(1, m.integer(QStringLiteral("Валюта_ID")));
        r.CurrencyType = NameOf(db, QStringLiteral("Валюты"), QStringLiteral("Валюта"), r.Currency_ID);
        r.ClientCurrency = m.number(QStringLiteral("ВалютаКлт"));
        r.WorkerCurrency = m.number(QStringLiteral("ВалютаИсп"));
        r.CargoCost = m.money(QStringLiteral("CargoCost"));
        r.Insurance = m.money(QStringLiteral("Insurance"));
        // Only the stored value 2 means the other insurer; any other number, 0 included, counts as
        // the first.
        r.Insurer1 = m.integer(QStringLiteral("Insurer")) != 2;
    }
    loadRows(db, orderId, r);
    r.Route = LoadRoutePoints(db, orderId);

    // Copies of the flags as loaded. They are separate values, so they still hold the loaded state
    // after the flags in the record are changed.
    r.memory.cltPay = r.ClientPayment.on;
    r.memory.wrkPay = r.WorkerPayment.on;
    r.memory.dspPay = r.DispPayment.on;
    r.memory.bnsPay = r.BonusPayment.on;
    r.memory.cltDoc = r.ClientDocsPass.on;
    r.memory.wrkDoc = r.DocsPass.on;
    // Keeps the number of the state, whereas OrderState holds only its name.
    r.memory.status = state;
    // The snapshot is made from the record as it stands at this moment. Any loaded value it is
    // meant to cover has to be set above this line, which is why the rows and the route are read
    // first.
    r.memory.reference = MakeChangeSnapshot(r, o);

    // Pairs each ID with the very text put into the record. A name alone would not be enough to
    // get back to the row, since names can repeat and the searches by name skip inactive cards.
    // Starting from an empty OrderLinks removes the pairs of a record loaded earlier.
    r.Links = OrderLinks{};
    r.Links.recordId = orderId;
    // The ID is positive here even for an order in the trash; InTrash carries what the sign said.
    r.Links.client = {std::abs(client), r.ClientName};
    r.Links.contact = {q.integer(QStringLiteral("Заказчик_ID")), r.ClientFaceCombo};
    r.Links.worker = {worker, r.WorkerName};
    r.Links.workerContact = {agent, r.AgentCombo};
    // The ID is kept as stored, so a placeholder is paired with an empty text.
    r.Links.vehicle = {q.integer(QStringLiteral("Автомобиль_ID")), r.AutoCombo};
    // Paired with the label including its leading "/ ", so a comparison has to use the label and
    // not the bare vehicle text.
    r.Links.trailer = {q.integer(QStringLiteral("Прицеп_ID")), r.TrailerLabel};
    r.Links.driver = {driver, r.DriverCombo};
    r.Links.tariff = {q.integer(QStringLiteral("Тариф_ID")), r.TarifName};
    return true;
}

// The counterpart for preorders, which takes everything from the one row in Предзаказы and its
// look-up tables. It reads no payment, row lists or route points and makes no snapshot, so those
// parts of the record stay as the caller passed them. A missing preorder returns false with the
// record unchanged.
bool LoadPreorderRecord(AppContext& ctx, int preorderId, OrderRecord& r)
{
    db::Database& db = ctx.db();
    const db::ReadTransaction oneState(db);
    Query q(db, QStringLiteral("select * from Предзаказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), preorderId).open();
    if (q.eof())
        return false;
    r.ID = preorderId;
    r.Version = q.integer(QStringLiteral("Версия"));
    r.PreorderOrder_ID = q.integer(QStringLiteral("Заказ_ID"));
    // Tells a preorder's record from an order's. LoadOrderRecord sets it to false, so a reused
    // record always ends up in the right mode.
    r.DraftMode = true;
    r.Firm = NameOf(db, QStringLiteral("Фирмы"), QStringLiteral("Firm"), q.integer(QStringLiteral("Фирма_ID")));
    r.ClientName = NameOf(db, QStringLiteral("Клиенты"), QStringLiteral("Организация"), q.integer(QStringLiteral("Клиент_ID")));
    r.ClientFaceCombo = NameOf(db, QStringLiteral("Заказчики"), QStringLiteral("ФИО"), q.integer(QStringLiteral("Заказчик_ID")));
    r.AutoType = NameOf(db, QStringLiteral("ТС"), QStringLiteral("Наименование"), q.integer(QStringLiteral("ТипТС_ID")));
    r.FixTarif = q.boolean(QStringLiteral("Межгород"));
    // As for orders, Межгород decides which table Тариф_ID refers to.
    r.TarifName = r.FixTarif
        ? NameOf(db, QStringLiteral("ФиксТарифы"), QStringLiteral("ФиксТариф"), q.integer(QStringLiteral("Тариф_ID")))
        : NameOf(db, QStringLiteral("Тарифы"), QStringLiteral("Тариф"), q.integer(QStringLiteral("Тариф_ID")));
    r.Start = q.dateTime(QStringLiteral("НачалоЗаказа"));
    r.End = q.dateTime(QStringLiteral("ОкончаниеЗаказа"));
    r.TimeWindows = !q.isNull(QStringLiteral("StartTimeTo")) || !q.isNull(QStringLiteral("EndTimeTo"));
    r.StartTimeTo = timeOf(q, QStringLiteral("StartTimeTo"));
    r.EndTimeTo = timeOf(q, QStringLiteral("EndTimeTo"));
    r.Freight = q.boolean(QStringLiteral("Экспедирование"));
    r.Load = points(q.str(QStringLiteral("Загрузка")));
    r.Unload = points(q.str(QStringLiteral("Разгрузка")));
    r.LoadFace = q.str(QStringLiteral("ЗагрузкаКонтакт"));
    r.LoadFacePhone = q.str(QStringLiteral("ЗагрузкаТел"));
    r.UnloadFace = q.str(QStringLiteral("РазгрузкаКонтакт"));
    r.UnloadFacePhone = q.str(QStringLiteral("РазгрузкаТел"));
    // Distance and sum sit in the preorder's own row and go into separate draft fields; KM and
    // Summ, which an order fills from its payment row, are not touched.
    r.DraftKM = q.number(QStringLiteral("КМ"));
    r.DraftSumm = q.number(QStringLiteral("Сумма"));
    r.Gruz = q.str(QStringLiteral("Груз"));
    r.GruzCnt = q.str(QStringLiteral("Мест"));
    r.GruzVol = q.str(QStringLiteral("Объем"));
    r.GruzMass = q.str(QStringLiteral("Вес"));
    r.GruzComplect = q.str(QStringLiteral("Комплектация"));
    r.GruzCond = q.str(QStringLiteral("Условия"));
    r.GruzLoad = q.str(QStringLiteral("ТипЗагр"));
    r.GruzUnload = q.str(QStringLiteral("ТипВыгр"));
    r.Comment = q.str(QStringLiteral("Заметки"));
    // The same field as for an order, but stored under another column: Архив here, Done there.
    r.GoToDone = q.boolean(QStringLiteral("Архив"));
    // Only the client, the contact and the tariff get pairs, since this function reads no
    // performer, vehicle or driver. The reset keeps such links of an earlier order from staying
    // behind.
    r.Links = OrderLinks{};
    r.Links.recordId = preorderId;
    r.Links.client = {q.integer(QStringLiteral("Клиент_ID")), r.ClientName};
    r.Links.contact = {q.integer(QStringLiteral("Заказчик_ID")), r.ClientFaceCombo};
    r.Links.tariff = {q.integer(QStringLiteral("Тариф_ID")), r.TarifName};
    return true;
}

}  // namespace kv
