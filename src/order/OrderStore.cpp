/*
 * Writes orders and preorders to the database from the order window's record. SaveOrder checks the
 * record, asks its questions, then stores the order, its money row, child rows, files, number,
 * busy days, documents and audit lines in one transaction; a draft goes to storePreorder instead.
 * Row versions catch a save made elsewhere since the record was read. The caller's record is
 * updated only after the commit, so a failed or refused save leaves its ID, version and number as
 * they were. QuickSaveOrder stores a minimal new order with placeholders for the performer side.
 */
#include "order/OrderStore.h"
#include "finance/PaymentBooking.h"

#include "order/OrderPages.h"

#include "order/OpenOrderMarks.h"
#include "order/OrderChangeLog.h"
#include "order/OrderChildRows.h"
#include "order/RoutePoints.h"
#include "order/OrderFiles.h"
#include "order/OrderLookups.h"
#include "order/OrderNumbering.h"
#include "order/OrderPayments.h"
#include "order/OrderValidation.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/AuditLog.h"
#include "shell/PayTypes.h"

namespace kv {

using db::Query;
using orderdb::Cut;

namespace {

// Used both as table names in the SQL and as the subject of the change notices, so the two stay
// the same.
const QString kOrders = QStringLiteral("Заказы");
const QString kPreorders = QStringLiteral("Предзаказы");

// Columns and values of one row, bound under the columns' names.
class RowValues {
public:
    // Appends without looking for an earlier value of the column: setting a column twice would
    // name it twice in the statement. Column names become part of the SQL text and must be fixed
    // names, not user input.
    RowValues& set(const QString& column, const QVariant& value)
    {
        m_values.append({column, value});
        return *this;
    }
    template <typename T>
    RowValues& set(const QString& column, const T& value)
    {
        return set(column, QVariant::fromValue(value));
    }
    // As a non-template overload this one wins for a plain QString, so such texts pass through
    // orderdb::Text. A text already wrapped in a QVariant takes the first overload and skips that
    // step.
    RowValues& set(const QString& column, const QString& value) { return set(column, QVariant(orderdb::Text(value))); }

    // Each literal has the form "column=expression" and is split at the first "=": "Создано=Now()"
    // gives the column Создано and the expression Now(), which the server evaluates instead of
    // receiving a bound value. Returns the new row's ID.
    int insert(db::Database& db, const QString& table, const QStringList& literal = {}) const
    {
        QStringList cols;
        QStringList marks;
        for (const auto& [c, v] : m_values) {
            cols << c;
            marks << u':' + c;
        }
        for (const QString& l : literal) {
            cols << l.section(u'=', 0, 0);
            marks << l.section(u'=', 1);
        }
        Query q(db, QStringLiteral("insert into %1 (%2) values (%3)")
                        .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        bindAll(q);
        q.exec();
        return int(q.lastInsertId());
    }
    // The rows changed: on the server a row written with the values it had
    // does not count.
    int update(db::Database& db, const QString& table, const QString& keyColumn, int id) const
    {
        // The key is bound under its own name, Ключ_, so it cannot clash with a value column. For
        // one value the text reads "update T set A=:A where ID=:Ключ_".
        QStringList sets;
        for (const auto& [c, v] : m_values)
            sets << c + QStringLiteral("=:") + c;
        Query q(db, QStringLiteral("update %1 set %2 where %3=:Ключ_").arg(table, sets.join(QStringLiteral(", ")), keyColumn));
        bindAll(q);
        q.bind(QStringLiteral("Ключ_"), id);
        return q.exec();
    }

private:
    void bindAll(Query& q) const
    {
        for (const auto& [c, v] : m_values)
            q.bind(c, v);
    }
    // A list rather than a map keeps the order of the calls, so column names and their marks line
    // up in insert.
    QList<QPair<QString, QVariant>> m_values;
};


// The day of a ticked flag (today when none was given); Null while clear.
QVariant flagDay(const DatedFlag& f, const QDate& today)
{
    // Clearing the box also clears its stored day. A box ticked on 5 March without a date gives 5
    // March 00:00; one with a valid date keeps that date.
    if (!f.on)
        return {};
    return QDateTime(f.date.isValid() ? f.date : today, QTime(0, 0));
}

// The payment condition as stored: "-" when none was chosen, "" when it is
// the one on the counterparty's card, else the wording.
QString conditionText(const QString& chosen, const QString& card)
{
    const QString c = chosen.trimmed();
    // Tested before the card, so that an empty choice with an empty card gives "-" and not "".
    // With "10 days" on the card, the choice " 10 days " gives "" and "5 days" is stored as
    // worded.
    if (c.isEmpty() || c == u"-")
        return QStringLiteral("-");
    if (c == card.trimmed())
        return {};
    return Cut(c, 255);
}

QString failureText(const QString& what, const QString& message)
{
    // The message is shown as markup, so the database's text is escaped; the heading is inserted
    // as it stands, and callers pass fixed texts for it.
    return QStringLiteral("<b>%1</b>: ошибка базы данных.<br>").arg(what) + message.toHtmlEscaped();
}

QDateTime busyEnd(const OrderRecord& r)
{
    // The driver is busy until the end of the time window: an order ending at 12:00 with a window
    // to 18:00 is busy until 18:00 of the same day.
    if (r.TimeWindows && r.EndTimeTo.isValid())
        return QDateTime(r.End.date(), r.EndTimeTo);
    return r.End;
}

RowValues orderValues(const OrderRecord& r, const OrderRefs& refs, const OrderOptions& o, db::Database& db,
                      bool update)
{
    const db::Dialect& d = db.dialect();
    QString number = r.OrderNumberShown ? Cut(r.OrderNumber.trimmed(), 20) : QString();
    // A number equal to the order's own ID is stored as empty: order 512 numbered "512" gets no
    // number of its own. A new order has no ID to compare with yet.
    if (update && number == QString::number(r.ID))
        number.clear();
    // Both tests read the same source name, so at most one of them holds and the other link is
    // stored as 0. A source changed from one to the other thus drops its old link.
    const bool advert = r.SpecOffered && r.OrderSourceCombo.trimmed() == u"Реклама";
    const bool dispatcher = r.SpecOffered && r.OrderSourceCombo.trimmed() == u"Диспетчер";
    // The client's ID is negated for an order in the trash: client 42 is stored as -42, and saving
    // such an order leaves it there. The version goes one up on an update, from 4 to 5, and starts
    // at 0 on an insert; SaveOrder sets the same value on the record after the commit.
    RowValues v;
    v.set(QStringLiteral("Клиент_ID"), r.InTrash ? -refs.client : refs.client)
        .set(QStringLiteral("Заказчик_ID"), refs.contact)
        .set(QStringLiteral("ТипТС_ID"), refs.autoType)
        .set(QStringLiteral("НачалоЗаказа"), r.Start)
        .set(QStringLiteral("ОкончаниеЗаказа"), r.End)
        .set(QStringLiteral("ОбщееВремя"), r.TotalTimeValue)
        .set(QStringLiteral("ДопПодача"), r.AddTimeValue)
        .set(QStringLiteral("Загрузка"), refs.load)
        .set(QStringLiteral("Разгрузка"), refs.unload)
        .set(QStringLiteral("Межгород"), d.GetBool(r.FixTarif))
        .set(QStringLiteral("Тариф_ID"), refs.tariff)
        .set(QStringLiteral("Экспедирование"), d.GetBool(r.Freight))
        .set(QStringLiteral("Исполнитель_ID"), refs.worker)
        .set(QStringLiteral("ИспКонтакт_ID"), refs.workerContact)
        .set(QStringLiteral("Автомобиль_ID"), refs.vehicle)
        .set(QStringLiteral("Прицеп_ID"), refs.trailer)
        .set(QStringLiteral("Водитель_ID"), refs.driver)
        .set(QStringLiteral("Источник_ID"), refs.source)
        .set(QStringLiteral("Реклама_ID"), advert ? refs.advert : 0)
        .set(QStringLiteral("Диспетчер_ID"), dispatcher ? refs.dispatcher : 0)
        .set(QStringLiteral("Груз"), Cut(r.Gruz, 255))
        .set(QStringLiteral("Мест"), Cut(r.GruzCnt, 10))
        .set(QStringLiteral("Вес"), Cut(r.GruzMass, 10))
        .set(QStringLiteral("Объем"), Cut(r.GruzVol, 60))
        .set(QStringLiteral("Комплектация"), Cut(r.GruzComplect, 100))
        .set(QStringLiteral("Условия"), Cut(r.GruzCond, 255))
        .set(QStringLiteral("ТипЗагр"), Cut(r.GruzLoad, 60))
        .set(QStringLiteral("ТипВыгр"), Cut(r.GruzUnload, 60))
        .set(QStringLiteral("Заметки"), r.Comment)
        .set(QStringLiteral("Фирма_ID"), refs.firm)
        .set(QStringLiteral("ФирмаИсп_ID"), refs.workerFirm)
        .set(QStringLiteral("OrderNum"), number)
        .set(QStringLiteral("CltNum"), r.ClientOrderShown ? Cut(r.ClientOrder, 100) : QString())
        .set(QStringLiteral("StartTimeTo"), r.TimeWindows ? QVariant(QDateTime(r.Start.date(), r.StartTimeTo)) : QVariant())
        .set(QStringLiteral("EndTimeTo"), r.TimeWindows ? QVariant(QDateTime(r.End.date(), r.EndTimeTo)) : QVariant())
        .set(QStringLiteral("Done"), d.GetBool(r.GoToDone))
        .set(QStringLiteral("Версия"), update ? r.Version + 1 : 0);
    // The columns from here on are added only when their fields are offered. Left out, an update
    // keeps the stored value. The order number and the client's number above work the other way:
    // hidden, they are written empty.
    if (r.CloseOrderShown)
        v.set(QStringLiteral("CloseOrder"), d.GetBool(r.CloseOrder));
    if (o.ContractType.size() > 1) {
        v.set(QStringLiteral("CltContract"), r.CltContractType);
        v.set(QStringLiteral("WrkContract"), r.WrkContractType);
    }
    if (r.CoManagerShown)
        v.set(QStringLiteral("CoManager_ID"), r.CoManager_ID);
    if (r.OrderStateShown)
        v.set(QStringLiteral("Состояние_ID"), refs.state);
    return v;
}

RowValues moneyValues(const OrderRecord& r, const OrderRefs& refs, db::Database& db, const QDate& today)
{
    const db::Dialect& d = db.dialect();
    // Currency ID 1 counts as not foreign; both currency amounts are then stored as 0, whatever
    // the record still holds.
    const bool foreign = refs.currency != 1;
    RowValues v;
    // Each tick is written together with its day, so that the two cannot disagree. The bonus
    // payment's day is the exception to flagDay: ticked without a valid date it stays Null instead
    // of becoming today. A hidden sub-firm sum is written as zero, not left alone.
    v.set(QStringLiteral("Сумма"), r.Summ)
        .set(QStringLiteral("Пробег"), r.KM)
        .set(QStringLiteral("Километраж"), r.Mileage)
        .set(QStringLiteral("ИспКилометраж"), r.WRK_Mileage)
        .set(QStringLiteral("Тоннаж"), r.TN)
        .set(QStringLiteral("ТоннажСумма"), r.TonnSumm)
        .set(QStringLiteral("ИспТоннажСумма"), r.WRK_TonnSumm)
        .set(QStringLiteral("Кубометры"), r.KB)
        .set(QStringLiteral("КубометрыСумма"), r.KubSumm)
        .set(QStringLiteral("ИспКубометрыСумма"), r.WRK_KubSumm)
        .set(QStringLiteral("СуммаКлиенту"), r.clientSum())
        .set(QStringLiteral("ОплатаКлиента"), d.GetBool(r.ClientPayment.on))
        .set(QStringLiteral("ОплКлтДата"), flagDay(r.ClientPayment, today))
        .set(QStringLiteral("КлтДокПол"), d.GetBool(r.ClientDocsPass.on))
        .set(QStringLiteral("КлтДокДата"), flagDay(r.ClientDocsPass, today))
        .set(QStringLiteral("КлтДокИнфо"), r.ClientDocsPass.on ? QVariant(Cut(r.ClientDocsPassInfo, 255)) : QVariant())
        .set(QStringLiteral("СуммаИсполнителю"), r.WorkerMoney)
        .set(QStringLiteral("ОплатаИсполнителю"), d.GetBool(r.WorkerPayment.on))
        .set(QStringLiteral("ОплИспДата"), flagDay(r.WorkerPayment, today))
        .set(QStringLiteral("ИспДокПол"), d.GetBool(r.DocsPass.on))
        .set(QStringLiteral("ИспДокДата"), flagDay(r.DocsPass, today))
        .set(QStringLiteral("ИспДокИнфо"), r.DocsPass.on ? QVariant(Cut(r.DocsPassInfo, 255)) : QVariant())
        .set(QStringLiteral("СуммаДиспетчеру"), r.DispMoney)
        .set(QStringLiteral("ОплатаДиспетчеру"), d.GetBool(r.DispPayment.on))
        .set(QStringLiteral("ОплДспДата"), flagDay(r.DispPayment, today))
        .set(QStringLiteral("СуммаПрибыли"), r.Profit)
        .set(QStringLiteral("Нал"), GetPayTypeForBase(r.ClientPayType))
        .set(QStringLiteral("NalToWorker"), d.GetBool(r.NalToWorker))
        .set(QStringLiteral("FixWorkerMoney"), d.GetBool(r.FixWorkerMoney))
        .set(QStringLiteral("FixClientMoney"), d.GetBool(r.FixClientMoney))
        .set(QStringLiteral("КлтСрок"), d.GetBool(r.ClientPaymentLimit.on))
        .set(QStringLiteral("КлтСрокДата"), flagDay(r.ClientPaymentLimit, today))
        .set(QStringLiteral("ИспСрок"), d.GetBool(r.WorkerPaymentLimit.on))
        .set(QStringLiteral("ИспСрокДата"), flagDay(r.WorkerPaymentLimit, today))
        .set(QStringLiteral("WrkNal"), GetPayTypeForBase(r.WorkerPayType))
        .set(QStringLiteral("КлтУсл"), conditionText(r.ClientPayCond, r.ClientCardPayCond))
        .set(QStringLiteral("ИспУсл"), conditionText(r.WorkerPayCond, r.WorkerCardPayCond))
        .set(QStringLiteral("BonusSum"), r.BonusSum)
        .set(QStringLiteral("BonusPayment"), d.GetBool(r.BonusPayment.on))
        .set(QStringLiteral("BonusPayDate"),
             r.BonusPayment.on && r.BonusPayment.date.isValid() ? QVariant(QDateTime(r.BonusPayment.date, QTime(0, 0)))
                                                                : QVariant())
        .set(QStringLiteral("SubSum"), r.SubFirmShown ? r.SubSum : Money())
        .set(QStringLiteral("Валюта_ID"), refs.currency)
        .set(QStringLiteral("ВалютаКлт"), foreign ? r.ClientCurrency : 0.0)
        .set(QStringLiteral("ВалютаИсп"), foreign ? r.WorkerCurrency : 0.0);
    // Hidden insurance fields are left out, so the stored values survive an update. The insurer is
    // kept as 1 or 2.
    if (r.InsuranceShown) {
        v.set(QStringLiteral("CargoCost"), r.CargoCost);
        v.set(QStringLiteral("Insurance"), r.Insurance);
        v.set(QStringLiteral("Insurer"), r.Insurer1 ? 1 : 2);
    }
    return v;
}

// The events the notifications send after a save: each box ticked now that
// was not at the last save, then a changed status.
QStringList mailEvents(const OrderRecord& r, int state)
{
    // Compares with r.memory, so it has to run before remember() overwrites that. A client payment
    // ticked now and not before gives "CLT_PAY"; a box that stayed ticked, or was unticked, gives
    // nothing.
    QStringList events;
    const struct {
        bool now, before;
        const char* event;
    } boxes[] = {
        {r.ClientPayment.on, r.memory.cltPay, "CLT_PAY"},   {r.WorkerPayment.on, r.memory.wrkPay, "WRK_PAY"},
        {r.DispPayment.on, r.memory.dspPay, "DSP_PAY"},     {r.BonusPayment.on, r.memory.bnsPay, "BNS_PAY"},
        {r.ClientDocsPass.on, r.memory.cltDoc, "CLT_DOC"},  {r.DocsPass.on, r.memory.wrkDoc, "WRK_DOC"},
    };
    for (const auto& b : boxes) {
        if (b.now && !b.before)
            events << QString::fromLatin1(b.event);
    }
    // A status that goes from 2 to 3 adds "STATUS_3". While the status is not offered, no event is
    // made of it.
    if (r.OrderStateShown && state != r.memory.status)
        events << QStringLiteral("STATUS_%1").arg(state);
    return events;
}

void remember(OrderRecord& r, int state, const OrderOptions& o)
{
    // Makes the current state the base of the next save: mailEvents compares with these ticks and
    // BuildChangeText with the snapshot. Run before the commit, it would hide changes that were
    // never stored.
    r.memory.cltPay = r.ClientPayment.on;
    r.memory.wrkPay = r.WorkerPayment.on;
    r.memory.dspPay = r.DispPayment.on;
    r.memory.bnsPay = r.BonusPayment.on;
    r.memory.cltDoc = r.ClientDocsPass.on;
    r.memory.wrkDoc = r.DocsPass.on;
    // A status that is not offered was not written, so the remembered one stays.
    if (r.OrderStateShown)
        r.memory.status = state;
    r.memory.reference = MakeChangeSnapshot(r, o);
}

// What the stored record points at now: the next save keeps it.
OrderLinks linksOf(const OrderRecord& r, const OrderRefs& refs)
{
    // Pairs each ID with the name it was found under. The record must already carry its final ID,
    // because recordId is copied from it.
    OrderLinks l;
    l.recordId = r.ID;
    l.client = {refs.client, r.ClientName};
    l.contact = {refs.contact, r.ClientFaceCombo};
    l.tariff = {refs.tariff, r.TarifName};
    // A preorder stores no performer, vehicle, trailer or driver, so these links stay at their
    // defaults for a draft.
    if (!r.DraftMode) {
        l.worker = {refs.worker, r.WorkerName};
        l.workerContact = {refs.workerContact, r.AgentCombo};
        l.vehicle = {refs.vehicle, r.AutoCombo};
        l.trailer = {refs.trailer, r.TrailerLabel};
        l.driver = {refs.driver, r.DriverCombo};
    }
    return l;
}

OrderSaveResult failed(UserMessages& d, const QString& what, const db::DbError& e)
{
    // Shows the error and also returns its text. Callers use it in their catch blocks, when the
    // transaction object has already gone out of scope, so nothing of theirs is held while the
    // message is open.
    OrderSaveResult res;
    res.outcome = OrderSaveResult::Outcome::Failed;
    res.error = e.message();
    d.ShowInformation(QStringLiteral("Ошибка сохранения"), failureText(what, e.message()));
    return res;
}

OrderSaveResult refused(int step)
{
    // Shows nothing itself; the reason has to reach the user before or on the way here. The step
    // number goes back to the caller.
    OrderSaveResult res;
    res.outcome = OrderSaveResult::Outcome::Refused;
    res.step = step;
    return res;
}

OrderSaveResult storePreorder(AppContext& ctx, OrderRecord& r, const OrderRefs& refs, UserMessages& d)
{
    db::Database& db = ctx.db();
    const db::Dialect& dl = db.dialect();
    // Holds the columns common to both branches below; the version differs between them and is
    // added to a copy. The archive flag needs a preorder that is already stored, so a new one
    // starts outside the archive even when marked done.
    RowValues v;
    v.set(QStringLiteral("Фирма_ID"), refs.firm)
        .set(QStringLiteral("Клиент_ID"), refs.client)
        .set(QStringLiteral("Заказчик_ID"), refs.contact)
        .set(QStringLiteral("ТипТС_ID"), refs.autoType)
        .set(QStringLiteral("Межгород"), dl.GetBool(r.FixTarif))
        .set(QStringLiteral("Тариф_ID"), refs.tariff)
        .set(QStringLiteral("НачалоЗаказа"), r.Start)
        .set(QStringLiteral("ОкончаниеЗаказа"), r.End)
        .set(QStringLiteral("StartTimeTo"), r.TimeWindows ? QVariant(QDateTime(r.Start.date(), r.StartTimeTo)) : QVariant())
        .set(QStringLiteral("EndTimeTo"), r.TimeWindows ? QVariant(QDateTime(r.End.date(), r.EndTimeTo)) : QVariant())
        .set(QStringLiteral("Экспедирование"), dl.GetBool(r.Freight))
        .set(QStringLiteral("Загрузка"), refs.load)
        .set(QStringLiteral("Разгрузка"), refs.unload)
        .set(QStringLiteral("ЗагрузкаКонтакт"), Cut(r.LoadFace, 255))
        .set(QStringLiteral("ЗагрузкаТел"), Cut(r.LoadFacePhone, 255))
        .set(QStringLiteral("РазгрузкаКонтакт"), Cut(r.UnloadFace, 255))
        .set(QStringLiteral("РазгрузкаТел"), Cut(r.UnloadFacePhone, 255))
        .set(QStringLiteral("КМ"), r.DraftKM)
        .set(QStringLiteral("Сумма"), r.DraftSumm)
        .set(QStringLiteral("Груз"), Cut(r.Gruz, 255))
        .set(QStringLiteral("Мест"), Cut(r.GruzCnt, 10))
        .set(QStringLiteral("Объем"), Cut(r.GruzVol, 10))
        .set(QStringLiteral("Вес"), Cut(r.GruzMass, 10))
        .set(QStringLiteral("Комплектация"), Cut(r.GruzComplect, 100))
        .set(QStringLiteral("Условия"), Cut(r.GruzCond, 255))
        .set(QStringLiteral("ТипЗагр"), Cut(r.GruzLoad, 60))
        .set(QStringLiteral("ТипВыгр"), Cut(r.GruzUnload, 60))
        .set(QStringLiteral("Заметки"), r.Comment)
        .set(QStringLiteral("Менеджер_ID"), ctx.session().UserID)
        .set(QStringLiteral("Архив"), dl.GetBool(r.stored() && r.GoToDone));
    OrderSaveResult res;
    int id = r.ID;
    try {
        db::Transaction tx(db);
        if (r.stored()) {
            // The row is locked as it is read, so the version compared below cannot change before
            // the commit. Read here as version 3 and stored as 4 in the meantime, the preorder is
            // refused.
            Query have(db, QStringLiteral("select ID, Версия from Предзаказы where ID=:ID") + dl.forUpdate());
            have.bind(QStringLiteral("ID"), r.ID).open();
            // A missing row is reported as a failed save, not as a refusal.
            if (have.eof())
                throw db::DbError(QStringLiteral("Предзаказ № %1 не найден").arg(r.ID));
            // Saved elsewhere since it was read here: storing this record
            // would undo that save.
            if (have.integer(QStringLiteral("Версия")) != r.Version)
                throw OrderRefusal{7, ConcurrentChangeMessage(true)};
            RowValues(v).set(QStringLiteral("Версия"), r.Version + 1).update(db, kPreorders, QStringLiteral("ID"), r.ID);
            ctx.SaveToLog(QStringLiteral("Редактирование предзаказа № %1").arg(r.ID));
            ctx.notices().post({kPreorders, r.ID, Change::Kind::Changed});
        } else {
            id = RowValues(v).set(QStringLiteral("Версия"), 0).insert(db, kPreorders);
            ctx.SaveToLog(QStringLiteral("Создание предзаказа"));
            ctx.notices().post({kPreorders, id, Change::Kind::Created});
            res.created = true;
        }
        tx.commit();
    } catch (const OrderRefusal& e) {
        d.ShowInformation(e.message.title, e.message.text);
        return refused(e.step);
    } catch (const db::DbError& e) {
        return failed(d, QStringLiteral("Предзаказ не сохранен"), e);
    }
    // stored() is asked before the new ID goes into the record, so that a preorder just created
    // gets version 0, the same as its row. All three assignments wait for the commit.
    r.Version = r.stored() ? r.Version + 1 : 0;
    r.ID = id;
    r.Links = linksOf(r, refs);
    res.outcome = OrderSaveResult::Outcome::Saved;
    return res;
}

}  // namespace

OrderSaveResult SaveOrder(AppContext& ctx, OrderRecord& r, const OrderOptions& o, const OrderSaveRequest& how)
{
    UserMessages& d = how.messages;
    // A read-only record yields a default result: nothing is checked, shown or stored.
    if (r.ReadOnly)
        return {};
    // The callback may be empty, hence the test. An order stored in full reports seven steps, a
    // preorder one, which matters to a caller that sizes a progress bar.
    auto step = [&how] {
        if (how.progress)
            how.progress();
    };
    db::Database& db = ctx.db();
    const QString what = QStringLiteral("Заказ не сохранен");
    OrderCheckResult check;
    bool clientOverpay = false;
    bool workerOverpay = false;
    try {
        ctx.CheckConnection();
        // Besides passing or refusing, the check gives the IDs behind the record's names, which
        // are used for all the rows below, and says whether a number has to be taken.
        check = CheckOrder(ctx, r, o, d);
        if (!check.passed)
            return refused(check.step);
        step();
        if (r.DraftMode)
            return storePreorder(ctx, r, check.refs, d);
        // The questions come before the transaction: nothing is held while
        // the user thinks.
        if (r.stored()) {
            // With partial payments of 12,000 against a client sum of 10,000 the user is asked
            // about the 2,000 over; equal sums raise no question. Answering no leaves the payments
            // as they are and the save goes on. A new order is not asked about, as it has no
            // stored payments yet.
            if (PartialPaymentsOf(db, r.ID, true) > r.clientSum())
                clientOverpay = d.AskQuestion(QStringLiteral("Переплата клиента"),
                                              QStringLiteral("Сумма частичных платежей от клиента превышает сумму к оплате. <br>"
                                                             "<b>Перевести разницу на авансовый остаток клиента?</b>"));
            // The placeholder performer has no balance that a difference could be moved to, so a
            // real one is required.
            if (check.refs.worker > kPlaceholderID && PartialPaymentsOf(db, r.ID, false) > r.WorkerMoney)
                workerOverpay = d.AskQuestion(QStringLiteral("Переплата исполнителю"),
                                              QStringLiteral("Сумма частичных выплат исполнителю превышает сумму к оплате. <br>"
                                                             "<b>Перевести разницу на авансовый остаток исполнителя?</b>"));
        }
    } catch (const db::DbError& e) {
        return failed(d, what, e);
    }

    const OrderRefs& refs = check.refs;
    const bool wasStored = r.stored();
    const QDateTime now = ctx.clock().now();
    const QDate today = now.date();
    // The save works on a copy. The new ID, the number taken and the cleared preorder link reach
    // the caller's record only with the assignment after the commit.
    OrderRecord w = r;
    // Declared outside the try block because both outcomes need it: UndoFiles after a failure,
    // FinishFiles after the commit.
    OrderFileWork fileWork;
    DocumentChanges documents;
    try {
        // Each statement reads what is committed when it runs: what was read
        // under a lock is current.
        db::Transaction tx(db, db::Isolation::ReadCommitted);
        // What other saves could change is locked first: the stored order
        // and the documents it belongs to (the year's number comes later).
        StoredOrderLinks stored;
        if (wasStored) {
            // Also brings the document links and whether a money row exists. The steps below rely
            // on these stored facts, not on what the window remembers.
            stored = ReadOrderLinks(db, w.ID, true);
            if (!stored.found)
                throw OrderRefusal{0, {QStringLiteral("Ошибка сохранения"),
                                       QStringLiteral("Заказ № %1 <b>не найден</b>: скорее всего, он был удален.").arg(w.ID)}};
            // Saved elsewhere since it was read here: storing this record
            // would undo that save.
            if (stored.version != w.Version)
                throw OrderRefusal{7, ConcurrentChangeMessage()};
            LockOrderDocuments(db, stored);
        }
        // The preorder it is made from, locked: made into another order
        // since it was read here, a second order of it is refused.
        if (w.Preorder_ID != 0) {
            Query p(db, QStringLiteral("select Заказ_ID from Предзаказы where ID=:ID") + db.dialect().forUpdate());
            p.bind(QStringLiteral("ID"), w.Preorder_ID).open();
            if (!p.eof()) {
                // If the preorder had no order when it was read and now names order 77, the save
                // is refused. If 77 was already known then, the two match and it goes on. A
                // preorder that no longer exists does not stop the save.
                const int made = p.integer(QStringLiteral("Заказ_ID"));
                if (made > 0 && made != w.PreorderOrder_ID)
                    throw OrderRefusal{7, PreorderTakenMessage()};
            }
        }
        // Trimmed before use, so that the row, the numbering, the duplicate check and the log all
        // see the same text.
        w.OrderNumber = w.OrderNumber.trimmed();

        // Compared here, while memory still holds the snapshot of the last save and before a new
        // number is put into the record.
        ChangeText changes;
        if (wasStored)
            changes = BuildChangeText(w.memory.reference, MakeChangeSnapshot(w, o), w.ID);

        // The order's own rows.
        const RowValues order = orderValues(w, refs, o, db, wasStored);
        const RowValues money = moneyValues(w, refs, db, today);
        if (wasStored) {
            order.update(db, kOrders, QStringLiteral("ID"), w.ID);
            // A stored order may lack its money row. An update would then change no rows and lose
            // the sums without an error, so the row is inserted.
            if (stored.hasMoneyRow)
                money.update(db, QStringLiteral("Оплата"), QStringLiteral("Заказ_ID"), w.ID);
            else
                RowValues(money).set(QStringLiteral("Заказ_ID"), w.ID).insert(db, QStringLiteral("Оплата"));
        } else {
            // The creator is added to a copy for the insert alone; a later save by another user
            // does not touch that column.
            RowValues created = order;
            created.set(QStringLiteral("Creator_ID"), ctx.session().UserID);
            // The УПД link has no default in the table: 0, as the other links.
            created.set(QStringLiteral("УПД_ID"), 0);
            // The child rows, the busy days and the log need this ID, so the insert comes before
            // them all.
            w.ID = created.insert(db, kOrders, {QStringLiteral("Создано=Now()")});
            RowValues(money).set(QStringLiteral("Заказ_ID"), w.ID).insert(db, QStringLiteral("Оплата"));
        }
        step();

        // The rows that hang on it.
        if (!w.Info.isEmpty())
            StoreInfoRows(db, w.ID, w.Info);
        StoreExpenses(db, w.ID, w.Expenses);
        // Rows the user removed are deleted apart from the storing of the remaining ones, and
        // before it.
        DeleteOrderStaff(db, w.ID, w.RemovedStaff);
        // While the services are not offered, the record's lists say nothing about them, so the
        // stored services and staff are left alone.
        if (w.ServicesShown) {
            StoreServices(db, w.ID, w.Services);
            StoreStaff(db, w.ID, w.Staff, w.Start, w.End);
        }
        step();
        // Files lie outside the transaction's reach. What is done with them is noted in fileWork,
        // so that it can be taken back if a later step fails.
        StoreFiles(db, how.files, w.ID, w.Files, fileWork);
        if (!w.Documents.isEmpty())
            StoreDocuments(db, w.ID, w.Documents);
        // The removed stages go before the route is written, so that they are no longer in its
        // way.
        DeleteOrderStages(db, w.ID, w.RemovedStages);
        StoreRoutePoints(db, w.ID, w.Route);
        step();

        // The number once the files are sent: the year's row of the numbers
        // stays locked from here to the commit, and other workstations'
        // saves wait for it only that short while.
        const int year = w.Start.date().year();
        // Firm 0 stands for the numbering common to all firms; with separate numbering each firm
        // counts for itself.
        const int numberFirm = o.SeparateNumber ? refs.firm : 0;
        if (check.takeNumber) {
            w.OrderNumber = TakeNextOrderNumber(db, year, numberFirm);
            if (!w.OrderNumber.isEmpty()) {
                // The row was written before the number was known, so the number is added by a
                // second update. If none is given out, the row keeps what orderValues wrote.
                Query n(db, QStringLiteral("update Заказы set OrderNum=:OrderNum where ID=:ID"));
                n.bind(QStringLiteral("OrderNum"), Cut(w.OrderNumber, 20)).bind(QStringLiteral("ID"), w.ID).exec();
            }
        } else if (w.OrderNumberShown) {
            // Comes before the check below so that the numbering is already held when the number
            // is looked up again. A user who agreed to a duplicate earlier (numberTakenKept) is
            // not refused for it.
            NoteOrderNumber(db, year, numberFirm, w.OrderNumber);
            // Given to another order since the checks found it free (its
            // save took it as its next number meanwhile): not stored unasked.
            if (!check.numberTakenKept && CheckOrderNumber(ctx, w, refs.firm, o))
                throw OrderRefusal{23, {QStringLiteral("Неверный номер заказа"),
                                        QStringLiteral("Данный <b>номер заказа уже существует</b> в системе.")}};
        }
        // An order in the trash keeps its driver free (the trash took its
        // days; restoring it books them again).
        const QDateTime end = busyEnd(w);
        // Has to follow the numbering, because the hint carries the order's final number. For an
        // order in the trash the placeholder is passed instead of the driver.
        StoreBusyDays(db, w.ID, w.InTrash ? kPlaceholderID : refs.driver, w.Start, end,
                      BusyHint(w.Start, end, w.numberText()));
        step();

        // Money that hangs on it.
        if (clientOverpay)
            MoveOverpayment(db, w.ID, true, refs.client, w.clientSum(), now);
        // Either flag can be set only for a stored order, where the user agreed before the
        // transaction. Both moves carry the same moment.
        if (workerOverpay)
            MoveOverpayment(db, w.ID, false, refs.worker, w.WorkerMoney, now);
        if (wasStored) {
            // Takes the links read under the lock, not the record's. The result tells which totals
            // changed and is shown to the user after the commit.
            documents = UpdateOrderDocuments(db, w.ID, stored, refs.client, w.clientSum(), refs.worker, w.WorkerMoney);
            // The paid part of its invoices, counted as every booking counts it.
            const auto recount = [&](BookSide side, int invoice, const DatedFlag& payment) {
                // An invoice ID of 0 or less means that there is none to recount. A ticked payment
                // passes its date, or today when it has none, as flagDay does for the stored day;
                // an unticked one passes no date.
                if (invoice > 0)
                    PaymentBooking(ctx, side).RecountInvoices(
                        {invoice}, payment.on ? std::optional<QDate>(payment.date.isValid() ? payment.date : today) : std::nullopt,
                        std::nullopt);
            };
            recount(BookSide::Client, stored.clientDocs[0], w.ClientPayment);
            recount(BookSide::Worker, stored.workerDocs[0], w.WorkerPayment);
        }
        step();

        // The preorder it was made from.
        if (w.Preorder_ID != 0) {
            // The version goes up so that a window still showing this preorder is refused by
            // storePreorder when it saves: one read at version 2 meets 3. A Null version counts as
            // 0 and becomes 1.
            Query p(db, QStringLiteral("update Предзаказы set Архив=:Архив, Заказ_ID=:Заказ_ID, Версия=coalesce(Версия, 0)+1 "
                                       "where ID=:ID"));
            p.bind(QStringLiteral("Архив"), db.dialect().GetBool(true))
                .bind(QStringLiteral("Заказ_ID"), w.ID)
                .bind(QStringLiteral("ID"), w.Preorder_ID)
                .exec();
            SaveToLog(db, ctx.session(), QStringLiteral("Автоматически скрыт в архив предзаказ № %1").arg(w.Preorder_ID));
            ctx.notices().post({kPreorders, w.Preorder_ID, Change::Kind::Changed});
            // The next save of the same window must not archive the preorder again or log it
            // twice.
            w.Preorder_ID = 0;
        }

        // The audit line, written with the rest.
        if (wasStored) {
            // Each status action gets a log line of its own, ahead of the line that carries the
            // full change text.
            for (const QString& action : changes.statusActions)
                SaveToLog(db, ctx.session(), action);
            SaveToLog(db, ctx.session(), QStringLiteral("Редактирование заказа № ") + w.numberText(), changes.text);
        } else {
            SaveToLog(db, ctx.session(), QStringLiteral("Создание заказа № ") + w.numberText());
        }
        ctx.notices().post({kOrders, w.ID, wasStored ? Change::Kind::Changed : Change::Kind::Created});
        tx.commit();
    } catch (const OrderRefusal& e) {
        // The files are taken back before the message opens, as it may wait long for the user. The
        // transaction object is already gone by then.
        UndoFiles(how.files, fileWork);
        d.ShowInformation(e.message.title, e.message.text);
        return refused(e.step);
    } catch (const db::DbError& e) {
        UndoFiles(how.files, fileWork);
        return failed(d, what, e);
    }

    // Stored: the record is what the database holds now.
    w.Version = wasStored ? w.Version + 1 : 0;
    OrderSaveResult res;
    res.outcome = OrderSaveResult::Outcome::Saved;
    res.created = !wasStored;
    // The order of these lines matters: the events compare with the old memory, remember() then
    // replaces it, and the links need the final ID. The caller's record is assigned last.
    res.mailEvents = mailEvents(w, refs.state);
    remember(w, refs.state, o);
    w.Links = linksOf(w, refs);
    r = w;
    step();

    // The order is committed by now, so a file problem no longer changes the outcome: it stays
    // Saved and the user is told.
    QStringList fileProblems = FinishFiles(how.files, fileWork);
    for (const auto& [name, reason] : fileWork.failed)
        res.filesNotStored << name + QStringLiteral(": ") + reason;
    // The result lists just the files that were not stored, as "name: reason". What FinishFiles
    // reports is added for the message alone.
    fileProblems = res.filesNotStored + fileProblems;
    if (!fileProblems.isEmpty()) {
        // File names and reasons may hold characters such as "<" or "&" and would break the
        // marked-up message unescaped.
        QStringList lines;
        for (const QString& p : fileProblems)
            lines << p.toHtmlEscaped();
        d.ShowInformation(QStringLiteral("Ошибка"),
                          QStringLiteral("<b>Не удалось сохранить файлы</b> заказа:<br>") + lines.join(QStringLiteral("<br>")));
    }
    // Told only now, since a failure before the commit would have left the documents' sums
    // unchanged.
    if (documents.clientTotals)
        d.ShowInformation(QStringLiteral("Изменение суммы"),
                          QStringLiteral("<b>Изменена сумма</b> в сформированных платежных документах по заказу."));
    if (documents.workerTotals)
        d.ShowInformation(QStringLiteral("Изменение суммы"),
                          QStringLiteral("<b>Изменена сумма</b> в сформированных платежных документах от исполнителя."));
    // A new order that stays open in its window is marked as open there
    // (a stored one is marked since it was opened).
    if (how.keepOpen && res.created) {
        try {
            res.openMark = UseNow(ctx, r.ID);
        } catch (const db::DbError&) {
            // The mark only warns others; the order itself is stored.
        }
    }
    return res;
}

OrderSaveResult QuickSaveOrder(AppContext& ctx, OrderRecord& r, const OrderOptions& o, UserMessages& d)
{
    // Meant for an editable new order. Anything else gets a default result without a message, and
    // nothing is stored.
    if (r.stored() || r.ReadOnly || r.DraftMode)
        return {};
    db::Database& db = ctx.db();
    const db::Dialect& dl = db.dialect();
    const QString what = QStringLiteral("Заказ не сохранен");
    OrderRefs refs;
    try {
        ctx.CheckConnection();
        refs.firm = orderdb::FindByName(db, QStringLiteral("Фирмы"), QStringLiteral("Firm"), r.Firm, QStringLiteral("Active"), false);
        // Without a firm named for the performer's side, the order's own firm serves for both.
        refs.workerFirm = r.WRK_FirmShown && !r.WRK_Firm.trimmed().isEmpty()
            ? orderdb::FindByName(db, QStringLiteral("Фирмы"), QStringLiteral("Firm"), r.WRK_Firm, QStringLiteral("Active"), false)
            : refs.firm;
        if (!r.ClientName.trimmed().isEmpty()) {
            refs.client = orderdb::FindByName(db, QStringLiteral("Клиенты"), QStringLiteral("Организация"), r.ClientName,
                                              QStringLiteral("Активно"), false);
            // The contact person is looked up among this client's own, so the same name under
            // another client does not match.
            if (refs.client != 0)
                refs.contact = orderdb::FindID(db, QStringLiteral("Заказчики"), QStringLiteral("Клиент_ID=:К and ФИО=:Имя"),
                                               {{QStringLiteral("К"), refs.client}, {QStringLiteral("Имя"), r.ClientFaceCombo}},
                                               QStringLiteral("Активно"), false);
        } else {
            // The first client of the list the user sees.
            Query c(db, QStringLiteral("select ID from Клиенты where Активно=:Да ") + ctx.session().UserCond
                            + QStringLiteral(" order by Организация, ID") + db::Dialect::limit(1));
            // The session's condition is inserted as SQL between the where clause and the sorting,
            // so it has to be empty or continue that clause. Sorting by ID after the name makes
            // the pick the same each time when names are equal.
            c.bind(QStringLiteral("Да"), dl.GetBool(true)).open();
            refs.client = c.eof() ? 0 : c.integer(QStringLiteral("ID"));
            if (refs.client != 0)
                refs.contact = orderdb::FindID(db, QStringLiteral("Заказчики"), QStringLiteral("Клиент_ID=:К"),
                                               {{QStringLiteral("К"), refs.client}}, QStringLiteral("Активно"), false);
        }
        // Both links are required. If either was not found, the method returns a default result
        // without a message, before any number is taken.
        if (refs.client == 0 || refs.contact == 0)
            return {};
        // An empty vehicle type or, below, an empty source falls back to ID 1; a name that is
        // given is looked up instead.
        refs.autoType = r.AutoType.trimmed().isEmpty()
            ? 1
            : orderdb::FindByName(db, QStringLiteral("ТС"), QStringLiteral("Наименование"), r.AutoType, QStringLiteral("Активно"), false);
        refs.source = r.OrderSourceCombo.trimmed().isEmpty()
            ? 1
            : orderdb::FindByName(db, QStringLiteral("Источники"), QStringLiteral("Наименование"), r.OrderSourceCombo,
                                  QStringLiteral("Active"), false);
        if (r.OrderNumberShown && !r.OrderNumber.trimmed().isEmpty() && CheckOrderNumber(ctx, r, refs.firm, o)
            && !d.AskQuestion(QStringLiteral("Неверный номер заказа"),
                              QStringLiteral("Данный <b>номер заказа уже существует</b> в системе.<br><br>")
                                  + QStringLiteral("— Продолжить сохранение заказа?"))) {
            // Cleared so that the next attempt, unless the user types another number, takes a new
            // one from the numbering.
            r.OrderNumber.clear();
            return refused(23);
        }
    } catch (const db::DbError& e) {
        return failed(d, what, e);
    }
    const QDate today = ctx.clock().today();
    // Missing days are filled in turn: without a start the order begins today, and without an end
    // it ends on its start day. With neither, both are today.
    const QDate startDay = r.Start.isValid() ? r.Start.date() : today;
    const QDate endDay = r.End.isValid() ? r.End.date() : startDay;
    // Kept apart from the record until the commit, so a failed save does not leave a number there
    // that was never stored.
    QString number = r.OrderNumber.trimmed();
    int id = 0;
    try {
        db::Transaction tx(db, db::Isolation::ReadCommitted);
        const int numberFirm = o.SeparateNumber ? refs.firm : 0;
        // An empty number is replaced by the next one and a typed one is noted. With numbers not
        // shown neither happens and the row gets an empty text. No files are sent here, so the
        // number can be taken before the insert.
        if (r.OrderNumberShown && number.isEmpty())
            number = TakeNextOrderNumber(db, startDay.year(), numberFirm);
        else if (r.OrderNumberShown)
            NoteOrderNumber(db, startDay.year(), numberFirm, number);
        RowValues v;
        // Only the days are kept: the times of day are dropped to midnight. The performer,
        // contact, vehicle, trailer and driver all point to the placeholder, and columns not
        // listed get the table's defaults.
        v.set(QStringLiteral("Клиент_ID"), refs.client)
            .set(QStringLiteral("Заказчик_ID"), refs.contact)
            .set(QStringLiteral("ТипТС_ID"), refs.autoType)
            .set(QStringLiteral("НачалоЗаказа"), QDateTime(startDay, QTime(0, 0)))
            .set(QStringLiteral("ОкончаниеЗаказа"), QDateTime(endDay, QTime(0, 0)))
            .set(QStringLiteral("Исполнитель_ID"), kPlaceholderID)
            .set(QStringLiteral("ИспКонтакт_ID"), kPlaceholderID)
            .set(QStringLiteral("Автомобиль_ID"), kPlaceholderID)
            .set(QStringLiteral("Прицеп_ID"), kPlaceholderID)
            .set(QStringLiteral("Водитель_ID"), kPlaceholderID)
            .set(QStringLiteral("Источник_ID"), refs.source)
            .set(QStringLiteral("Creator_ID"), ctx.session().UserID)
            .set(QStringLiteral("Фирма_ID"), refs.firm)
            .set(QStringLiteral("ФирмаИсп_ID"), refs.workerFirm)
            .set(QStringLiteral("OrderNum"), r.OrderNumberShown ? Cut(number, 20) : QString())
            .set(QStringLiteral("Done"), dl.GetBool(false))
            .set(QStringLiteral("УПД_ID"), 0)
            .set(QStringLiteral("Версия"), 0);
        id = v.insert(db, kOrders, {QStringLiteral("Создано=Now()")});
        RowValues m;
        // The money row is created with the order, so a later SaveOrder finds it and updates it.
        // All three payments start unticked.
        m.set(QStringLiteral("Заказ_ID"), id)
            .set(QStringLiteral("Сумма"), r.Summ)
            .set(QStringLiteral("СуммаКлиенту"), r.clientSum())
            .set(QStringLiteral("СуммаИсполнителю"), r.WorkerMoney)
            .set(QStringLiteral("СуммаДиспетчеру"), r.DispMoney)
            .set(QStringLiteral("СуммаПрибыли"), r.Profit)
            .set(QStringLiteral("ОплатаКлиента"), dl.GetBool(false))
            .set(QStringLiteral("ОплатаИсполнителю"), dl.GetBool(false))
            .set(QStringLiteral("ОплатаДиспетчеру"), dl.GetBool(false));
        m.insert(db, QStringLiteral("Оплата"));
        // The log names an order without a number by its ID: a new row 512 is logged as "512".
        const QString shown = r.OrderNumberShown && !number.isEmpty() ? number : QString::number(id);
        SaveToLog(db, ctx.session(), QStringLiteral("Создание заказа № ") + shown);
        ctx.notices().post({kOrders, id, Change::Kind::Created});
        tx.commit();
    } catch (const db::DbError& e) {
        return failed(d, what, e);
    }
    // Version 0 matches the stored row, so a following SaveOrder of this record passes its version
    // check.
    r.ID = id;
    r.Version = 0;
    r.OrderNumber = number;
    OrderSaveResult res;
    res.outcome = OrderSaveResult::Outcome::Saved;
    res.created = true;
    return res;
}

}  // namespace kv
