#include "order/BulkOrders.h"

#include "journal/DataScope.h"
#include "order/OrderPayments.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"
#include "shell/DueDates.h"

namespace kv {

using db::Query;

namespace {

const QString kBulkOrdersTable = QStringLiteral("Заказы");
const QString kDataError = QStringLiteral("Ошибка данных");

OrderMessage bulkNoValue(const QString& field)
{
    return {kDataError, QStringLiteral("Не определено значение в поле <b>%1</b>.").arg(field)};
}

OrderMessage bulkNotFound(const QString& field, const QString& name)
{
    return {kDataError, QStringLiteral("Значение <b>%1</b> поля <b>%2</b> больше не найдено: список устарел. "
                                       "Откройте окно заново.")
                            .arg(name.toHtmlEscaped(), field)};
}

OrderMessage bulkNoRight()
{
    return {QStringLiteral("Доступ ограничен"), QStringLiteral("У Вас нет прав на это действие.")};
}

// The ID of an active row by its name; 0 when there is none.
int activeId(db::Database& db, const QString& table, const QString& nameColumn, const QString& activeColumn,
             const QString& name)
{
    Query q(db, QStringLiteral("select ID from %1 where %2=:N and %3=:A order by ID").arg(table, nameColumn, activeColumn));
    q.bind(QStringLiteral("N"), name).bind(QStringLiteral("A"), true).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

// Checks the selection; the refusal or nothing.
std::optional<OrderMessage> checkSelection(AppContext& ctx, const QList<int>& ids)
{
    if (ids.isEmpty())
        return NoOrdersSelectedMessage();
    const QList<int> inScope = OrdersInUserScope(ctx, ids);
    for (const int id : ids) {
        if (!inScope.contains(id))
            return OrderMessage{QStringLiteral("Ошибка"),
                                QStringLiteral("Заказ № %1 не найден или недоступен.").arg(id)};
    }
    return std::nullopt;
}

QDateTime dayOf(const QDate& d, const QDate& today)
{
    return QDateTime(d.isValid() ? d : today, QTime(0, 0));
}

void setFlag(db::Database& db, int id, const QString& flag, const QString& dateColumn, bool on, const QDateTime& day,
             const QString& extraColumn = {}, const QVariant& extra = {})
{
    Query q(db);
    QString text = QStringLiteral("update Оплата set %1=:F, %2=:D").arg(flag, dateColumn);
    if (!extraColumn.isEmpty())
        text += QStringLiteral(", %1=:X").arg(extraColumn);
    q.add(text + QStringLiteral(" where Заказ_ID=:ID"));
    q.bind(QStringLiteral("F"), on);
    if (on)
        q.bind(QStringLiteral("D"), day);
    else
        q.bindNull(QStringLiteral("D"));
    if (!extraColumn.isEmpty())
        q.bind(QStringLiteral("X"), on ? extra : QVariant());
    q.bind(QStringLiteral("ID"), id).exec();
}

void deleteParts(db::Database& db, const QString& table, int id)
{
    Query q(db, QStringLiteral("delete from %1 where Заказ_ID=:ID").arg(table));
    q.bind(QStringLiteral("ID"), id).exec();
}

void setOrderColumn(db::Database& db, int id, const QString& column, const QVariant& value)
{
    Query q(db, QStringLiteral("update Заказы set %1=:V, Версия=coalesce(Версия, 0)+1 where ID=:ID").arg(column));
    q.bind(QStringLiteral("V"), value).bind(QStringLiteral("ID"), id).exec();
}

// The paid part of the order's invoice on one side, and its payment order
// when the order is paid.
void updateInvoice(db::Database& db, int id, bool client, const PaymentMark& m, const QDate& today)
{
    StoredOrderLinks links = ReadOrderLinks(db, id, false);
    if (client)
        links.workerDocs = {};
    else
        links.clientDocs = {};
    const DatedFlag flag{m.paid, m.date.isValid() ? m.date : today};
    UpdateInvoicesPaid(db, links, client ? flag : DatedFlag{}, client ? DatedFlag{} : flag, today);
    const int invoice = client ? links.clientDocs[0] : links.workerDocs[0];
    if (invoice > 0 && m.paid && !m.paymentOrder.isEmpty()) {
        Query q(db, QStringLiteral("update %1 set PaymentOrder=:P where ID=:ID")
                        .arg(client ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи")));
        q.bind(QStringLiteral("P"), m.paymentOrder).bind(QStringLiteral("ID"), invoice).exec();
    }
}

// One paper-copy mark of the order's client payment documents.
void setDocumentFlag(db::Database& db, int id, const QString& flag, const FlagMark& m, const QDate& today)
{
    Query q(db);
    q.add(QStringLiteral("update Платежи set %1=:F, %1Date=:D where ID in").arg(flag));
    q.add(QStringLiteral("(select Счет_ID from Заказы where ID=:ID union select СФ_ID from Заказы where ID=:ID2"));
    q.add(QStringLiteral("union select Акт_ID from Заказы where ID=:ID3 union select УПД_ID from Заказы where ID=:ID4)"));
    q.bind(QStringLiteral("F"), m.on);
    if (m.on)
        q.bind(QStringLiteral("D"), dayOf(m.date, today));
    else
        q.bindNull(QStringLiteral("D"));
    q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("ID2"), id).bind(QStringLiteral("ID3"), id).bind(QStringLiteral("ID4"), id);
    q.exec();
}

// Moves the order's documents of one side to the firm.
void moveDocumentsToFirm(db::Database& db, int id, bool client, int firmId)
{
    const QString documents = client ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи");
    const StoredOrderLinks links = ReadOrderLinks(db, id, false);
    for (const int link : client ? links.clientDocs : links.workerDocs) {
        if (link <= 0)
            continue;
        Query q(db, QStringLiteral("update %1 set Фир_ID=:F where ID=:ID").arg(documents));
        q.bind(QStringLiteral("F"), firmId).bind(QStringLiteral("ID"), link).exec();
    }
}

// Whether every order has the same value of the column.
bool sameValue(db::Database& db, const QList<int>& ids, const QString& column)
{
    const BoundSql in = SqlCondition::in(QStringLiteral("ID"), QStringLiteral("O"), QList<qlonglong>(ids.begin(), ids.end())).render();
    Query q(db, QStringLiteral("select count(distinct %1) as N from Заказы where ").arg(column) + in.text);
    for (auto it = in.values.cbegin(); it != in.values.cend(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    return q.integer(QStringLiteral("N")) <= 1;
}

void appendId(QString& list, int id)
{
    if (!list.isEmpty())
        list += u',';
    list += QString::number(id);
}

}  // namespace

OrderMessage NoOrdersSelectedMessage()
{
    return {QStringLiteral("Ошибка"), QStringLiteral("Не выбраны заказы.")};
}

QList<int> OrdersInUserScope(AppContext& ctx, const QList<int>& orderIds)
{
    QList<int> result;
    if (orderIds.isEmpty())
        return result;
    const std::optional<DataScope> scope = LoadUserDataScope(ctx.db(), ctx.session().UserID);
    if (!scope)
        return result;
    const BoundSql cond = scope->ordersCondition().render();
    const BoundSql in =
        SqlCondition::in(QStringLiteral("ID"), QStringLiteral("OrderKey"), QList<qlonglong>(orderIds.begin(), orderIds.end()))
            .render();
    Query q(ctx.db());
    q.add(QStringLiteral("select ID from Заказы where Клиент_ID>=0 and ") + in.text);
    if (!cond.text.isEmpty())
        q.add(QStringLiteral("and (") + cond.text + u')');
    for (const BoundSql* b : {&cond, &in})
        for (auto it = b->values.cbegin(); it != b->values.cend(); ++it)
            q.bind(it.key(), it.value());
    for (q.open(); !q.eof(); q.next())
        result << q.integer(QStringLiteral("ID"));
    return result;
}

BulkOutcome ApplyBulkStatus(AppContext& ctx, const QList<int>& orderIds, const BulkStatus& change)
{
    BulkOutcome out;
    const Rights& r = ctx.rights();
    const bool allowed = change.page == BulkStatus::Page::Status    ? r.FIELD_STATE.Change
                         : change.page == BulkStatus::Page::Archive ? r.ACCESS_ORDER_HIDE
                                                                    : r.ACCESS_ORDER_CLOSE;
    if (!allowed) {
        out.refusal = bulkNoRight();
        return out;
    }
    db::Database& db = ctx.db();
    db::Transaction t(db);
    if (auto refusal = checkSelection(ctx, orderIds)) {
        out.refusal = refusal;
        return out;
    }
    int stateId = 0;
    if (change.page == BulkStatus::Page::Status && !change.statusName.isEmpty()) {
        stateId = activeId(db, QStringLiteral("Состояния"), QStringLiteral("Состояние"), QStringLiteral("Активно"),
                           change.statusName);
        if (stateId == 0) {
            out.refusal = bulkNotFound(QStringLiteral("Статус"), change.statusName);
            return out;
        }
    }
    for (const int id : orderIds) {
        const QString n = QString::number(id);
        switch (change.page) {
        case BulkStatus::Page::Status:
            setOrderColumn(db, id, QStringLiteral("Состояние_ID"), stateId);
            ctx.SaveToLog(QStringLiteral("Статус заказа № ") + n + QStringLiteral(" - ") + change.statusName);
            if (stateId != 0)
                out.events.append({QStringLiteral("STATUS_") + QString::number(stateId), id, n});
            break;
        case BulkStatus::Page::Archive:
            setOrderColumn(db, id, QStringLiteral("Done"), change.on);
            ctx.SaveToLog(QStringLiteral("Заказ № ") + n + QStringLiteral(" - ")
                          + (change.on ? QStringLiteral("Скрыт в архив") : QStringLiteral("Восстановлен из архива")));
            break;
        case BulkStatus::Page::Lock:
            setOrderColumn(db, id, QStringLiteral("CloseOrder"), change.on);
            ctx.SaveToLog(QStringLiteral("Заказ № ") + n + QStringLiteral(" - ")
                          + (change.on ? QStringLiteral("Запрещено редактирование")
                                       : QStringLiteral("Разрешено редактирование")));
            break;
        }
        ctx.notices().post({kBulkOrdersTable, id, Change::Kind::Changed});
    }
    t.commit();
    return out;
}

bool BulkMarks::empty() const
{
    return !clientPayment && !workerPayment && !dispPayment && !bonusPayment && !clientLimit && !workerLimit
           && !clientDocs && !workerDocs && !scan && !sent && !orig && !performer && !clientFirm && !workerFirm
           && !recalculateProfit;
}

BulkOutcome ApplyBulkMarks(AppContext& ctx, const QList<int>& orderIds, const BulkMarks& m)
{
    BulkOutcome out;
    if (m.empty())
        return out;
    const Rights& r = ctx.rights();
    const bool allowed = (!m.clientPayment || r.FIELD_CLT_PAY.Change) && (!m.workerPayment || r.FIELD_WRK_PAY.Change)
                         && (!m.dispPayment || r.FIELD_DSP_PAY.Change) && (!m.bonusPayment || r.FIELD_BNS_PAY.Change)
                         && (!m.clientLimit || r.FIELD_CLT_LIMIT.Change) && (!m.workerLimit || r.FIELD_WRK_LIMIT.Change)
                         && (!m.clientDocs || r.FIELD_CLT_DOC.Change) && (!m.workerDocs || r.FIELD_WRK_DOC.Change)
                         && (!(m.scan || m.sent || m.orig) || r.ACCESS_PD_CLT_DOC);
    if (!allowed) {
        out.refusal = bulkNoRight();
        return out;
    }
    db::Database& db = ctx.db();
    db::Transaction t(db);
    if (auto refusal = checkSelection(ctx, orderIds)) {
        out.refusal = refusal;
        return out;
    }
    // The names chosen, each as an active row now.
    int performerId = 0, clientFirmId = 0, workerFirmId = 0;
    struct Lookup {
        const std::optional<QString>& name;
        int& id;
        QString field, table, nameColumn, activeColumn;
    };
    const Lookup lookups[] = {
        {m.performer, performerId, QStringLiteral("Исполнитель"), QStringLiteral("Исполнители"),
         QStringLiteral("Исполнитель"), QStringLiteral("Активно")},
        {m.clientFirm, clientFirmId, QStringLiteral("Фирма для клиента"), QStringLiteral("Фирмы"), QStringLiteral("Firm"),
         QStringLiteral("Active")},
        {m.workerFirm, workerFirmId, QStringLiteral("Фирма для исполнителя"), QStringLiteral("Фирмы"),
         QStringLiteral("Firm"), QStringLiteral("Active")},
    };
    for (const Lookup& l : lookups) {
        if (!l.name)
            continue;
        if (l.name->trimmed().isEmpty()) {
            out.refusal = bulkNoValue(l.field);
            return out;
        }
        l.id = activeId(db, l.table, l.nameColumn, l.activeColumn, *l.name);
        if (l.id == 0) {
            out.refusal = bulkNotFound(l.field, *l.name);
            return out;
        }
    }
    const bool sameClient = sameValue(db, orderIds, QStringLiteral("Клиент_ID"));
    const bool samePerformer = sameValue(db, orderIds, QStringLiteral("Исполнитель_ID"));
    QString clientList, workerList;
    const QDate today = ctx.clock().today();
    // A client-side or performer-side event: at once for the order, or
    // gathered for one message when every order has the same counterparty.
    auto event = [&](const QString& name, int id, bool clientSide) {
        const bool same = clientSide ? sameClient : samePerformer;
        QString& list = clientSide ? clientList : workerList;
        if (!same)
            out.events.append({name, id, QString::number(id)});
        else if (!list.split(u',').contains(QString::number(id)))
            appendId(list, id);
    };
    struct Pay {
        const std::optional<PaymentMark>& mark;
        QString flag, date, parts, setText, unsetText, eventName;
        int side;  // 0 client, 1 performer, 2 dispatcher, 3 bonus
    };
    const Pay pays[] = {
        {m.clientPayment, QStringLiteral("ОплатаКлиента"), QStringLiteral("ОплКлтДата"), QStringLiteral("ЧастОпл"),
         QStringLiteral("Установка оплаты клиента по заказу № "), QStringLiteral("Отмена оплаты клиента по заказу № "),
         QStringLiteral("CLT_PAY"), 0},
        {m.workerPayment, QStringLiteral("ОплатаИсполнителю"), QStringLiteral("ОплИспДата"), QStringLiteral("ВодЧастОпл"),
         QStringLiteral("Установка оплаты исполнителю по заказу № "),
         QStringLiteral("Отмена оплаты исполнителю по заказу № "), QStringLiteral("WRK_PAY"), 1},
        {m.dispPayment, QStringLiteral("ОплатаДиспетчеру"), QStringLiteral("ОплДспДата"), QStringLiteral("ДспЧастОпл"),
         QStringLiteral("Установка оплаты диспетчеру по заказу № "),
         QStringLiteral("Отмена оплаты диспетчеру по заказу № "), QStringLiteral("DSP_PAY"), 2},
        {m.bonusPayment, QStringLiteral("BonusPayment"), QStringLiteral("BonusPayDate"), QString(),
         QStringLiteral("Установка оплаты бонуса по заказу № "), QStringLiteral("Отмена оплаты бонуса по заказу № "),
         QStringLiteral("BNS_PAY"), 3},
    };
    struct Term {
        const std::optional<FlagMark>& mark;
        QString flag, date, setText, unsetText;
    };
    const Term terms[] = {
        {m.clientLimit, QStringLiteral("КлтСрок"), QStringLiteral("КлтСрокДата"),
         QStringLiteral("Установка срока оплаты клиента по заказу № "),
         QStringLiteral("Отмена срока оплаты клиента по заказу № ")},
        {m.workerLimit, QStringLiteral("ИспСрок"), QStringLiteral("ИспСрокДата"),
         QStringLiteral("Установка срока оплаты исполнителю по заказу № "),
         QStringLiteral("Отмена срока оплаты исполнителю по заказу № ")},
    };
    struct Docs {
        const std::optional<DocsMark>& mark;
        QString prefix, setText, unsetText, eventName;
        bool client;
    };
    const Docs docs[] = {
        {m.clientDocs, QStringLiteral("Клт"), QStringLiteral("Наличие документов клиента по заказу № "),
         QStringLiteral("Отмена наличия документов клиента по заказу № "), QStringLiteral("CLT_DOC"), true},
        {m.workerDocs, QStringLiteral("Исп"), QStringLiteral("Наличие документов исполнителя по заказу № "),
         QStringLiteral("Отмена наличия документов исполнителя по заказу № "), QStringLiteral("WRK_DOC"), false},
    };
    for (const int id : orderIds) {
        const QString n = QString::number(id);
        for (const Pay& p : pays) {
            if (!p.mark)
                continue;
            const PaymentMark& pm = *p.mark;
            setFlag(db, id, p.flag, p.date, pm.paid, dayOf(pm.date, today));
            ctx.SaveToLog((pm.paid ? p.setText : p.unsetText) + n);
            if (!pm.paid && pm.clearPrepay && !p.parts.isEmpty())
                deleteParts(db, p.parts, id);
            if (p.side <= 1)
                updateInvoice(db, id, p.side == 0, pm, today);
            if (pm.paid) {
                if (p.side <= 1)
                    event(p.eventName, id, p.side == 0);
                else
                    out.events.append({p.eventName, id, n});
            }
        }
        for (const Term& tm : terms) {
            if (!tm.mark)
                continue;
            setFlag(db, id, tm.flag, tm.date, tm.mark->on, dayOf(tm.mark->date, today));
            ctx.SaveToLog((tm.mark->on ? tm.setText : tm.unsetText) + n);
        }
        for (const Docs& d : docs) {
            if (!d.mark)
                continue;
            setFlag(db, id, d.prefix + QStringLiteral("ДокПол"), d.prefix + QStringLiteral("ДокДата"), d.mark->received,
                    dayOf(d.mark->date, today), d.prefix + QStringLiteral("ДокИнфо"), d.mark->info);
            ctx.SaveToLog((d.mark->received ? d.setText : d.unsetText) + n);
            if (d.mark->received)
                event(d.eventName, id, d.client);
        }
        if (m.performer) {
            setOrderColumn(db, id, QStringLiteral("Исполнитель_ID"), performerId);
            ctx.SaveToLog(QStringLiteral("Изменение исполнителя в заказе № ") + n + QStringLiteral(": ") + *m.performer);
        }
        if (m.clientFirm) {
            setOrderColumn(db, id, QStringLiteral("Фирма_ID"), clientFirmId);
            moveDocumentsToFirm(db, id, true, clientFirmId);
            ctx.SaveToLog(QStringLiteral("Изменение фирмы в заказе № ") + n + QStringLiteral(": ") + *m.clientFirm);
        }
        if (m.workerFirm) {
            setOrderColumn(db, id, QStringLiteral("ФирмаИсп_ID"), workerFirmId);
            moveDocumentsToFirm(db, id, false, workerFirmId);
            ctx.SaveToLog(QStringLiteral("Изменение фирмы для исполнителя в заказе № ") + n + QStringLiteral(": ")
                          + *m.workerFirm);
        }
        if (m.recalculateProfit) {
            const Money profit = RecomputeOrderProfit(ctx, id, *m.recalculateProfit, &out.formulaFaults);
            Query q(db, QStringLiteral("update Оплата set СуммаПрибыли=:P where Заказ_ID=:ID"));
            q.bind(QStringLiteral("P"), profit.toDouble()).bind(QStringLiteral("ID"), id).exec();
            ctx.SaveToLog(QStringLiteral("Перерасчет прибыли по заказу № ") + n);
        }
        const std::pair<const std::optional<FlagMark>&, std::pair<const char*, const char*>> flags[] = {
            {m.scan, {"Scan", "Изменение отметок о наличии скан-копий ПД по заказу № "}},
            {m.sent, {"Sent", "Изменение отметок об отправке оригиналов ПД по заказу № "}},
            {m.orig, {"Orig", "Изменение отметок о наличии оригиналов ПД по заказу № "}},
        };
        for (const auto& [mark, names] : flags) {
            if (!mark)
                continue;
            setDocumentFlag(db, id, QString::fromUtf8(names.first), *mark, today);
            ctx.SaveToLog(QString::fromUtf8(names.second) + n);
        }
        ctx.notices().post({kBulkOrdersTable, id, Change::Kind::Changed});
    }
    // The gathered events: one message for all orders of one counterparty.
    auto gathered = [&](bool ticked, const QString& name, const QString& list) {
        if (ticked && !list.isEmpty())
            out.events.append({name, list.section(u',', 0, 0).toInt(), list});
    };
    gathered(m.clientPayment && m.clientPayment->paid && sameClient, QStringLiteral("CLT_PAY"), clientList);
    gathered(m.workerPayment && m.workerPayment->paid && samePerformer, QStringLiteral("WRK_PAY"), workerList);
    gathered(m.clientDocs && m.clientDocs->received && sameClient, QStringLiteral("CLT_DOC"), clientList);
    gathered(m.workerDocs && m.workerDocs->received && samePerformer, QStringLiteral("WRK_DOC"), workerList);
    t.commit();
    return out;
}

BulkOutcome ApplyDocumentMarks(AppContext& ctx, const QList<int>& orderIds, const QList<DocumentMark>& marks,
                               int defaultDays)
{
    BulkOutcome out;
    if (!ctx.rights().FIELD_CONTROL.Change) {
        out.refusal = bulkNoRight();
        return out;
    }
    db::Database& db = ctx.db();
    db::Transaction t(db);
    if (auto refusal = checkSelection(ctx, orderIds)) {
        out.refusal = refusal;
        return out;
    }
    for (const int id : orderIds) {
        for (const DocumentMark& mk : marks) {
            const QDateTime day(mk.date.isValid() ? mk.date : ctx.clock().today(), QTime(0, 0));
            // The kind's actions: 1 then four switches (client term, performer
            // term, client documents, performer documents).
            const QString action = QString::number(mk.action);
            if (action.size() == 5 && action.mid(1) != QStringLiteral("0000")) {
                if (action[1] == u'1')
                    setFlag(db, id, QStringLiteral("КлтСрок"), QStringLiteral("КлтСрокДата"), mk.done,
                            QDateTime(GetClientLimitDate(db, day, id, defaultDays).date(), QTime(0, 0)));
                if (action[2] == u'1')
                    setFlag(db, id, QStringLiteral("ИспСрок"), QStringLiteral("ИспСрокДата"), mk.done,
                            QDateTime(GetWorkerLimitDate(db, day, id, defaultDays).date(), QTime(0, 0)));
                if (action[3] == u'1')
                    setFlag(db, id, QStringLiteral("КлтДокПол"), QStringLiteral("КлтДокДата"), mk.done, day);
                if (action[4] == u'1')
                    setFlag(db, id, QStringLiteral("ИспДокПол"), QStringLiteral("ИспДокДата"), mk.done, day);
            }
            Query find(db, QStringLiteral("select ID from Доставлены where Заказ_ID=:Z and ВидДок_ID=:V order by ID"));
            find.bind(QStringLiteral("Z"), id).bind(QStringLiteral("V"), mk.kindId).open();
            Query w(db);
            if (!find.eof()) {
                w.add(QStringLiteral("update Доставлены set НомерДокумента=:НомерДокумента, Комментарий=:Комментарий,"));
                w.add(QStringLiteral("Доставлен=:Доставлен, ДатаДоставки=:ДатаДоставки where ID=:ID"));
                w.bind(QStringLiteral("ID"), find.integer(QStringLiteral("ID")));
            } else {
                w.add(QStringLiteral("insert into Доставлены (Заказ_ID, ВидДок_ID, НомерДокумента, Комментарий, Доставлен, ДатаДоставки)"));
                w.add(QStringLiteral("values (:Заказ_ID, :ВидДок_ID, :НомерДокумента, :Комментарий, :Доставлен, :ДатаДоставки)"));
                w.bind(QStringLiteral("Заказ_ID"), id).bind(QStringLiteral("ВидДок_ID"), mk.kindId);
            }
            w.bind(QStringLiteral("НомерДокумента"), db::LeftText(mk.number, 30))
                .bind(QStringLiteral("Комментарий"), db::LeftText(mk.note, 255))
                .bind(QStringLiteral("Доставлен"), mk.done);
            if (mk.done)
                w.bind(QStringLiteral("ДатаДоставки"), day);
            else
                w.bindNull(QStringLiteral("ДатаДоставки"));
            w.exec();
        }
        ctx.SaveToLog(QStringLiteral("Отметки о документах по заказу № ") + QString::number(id));
        ctx.notices().post({kBulkOrdersTable, id, Change::Kind::Changed});
    }
    t.commit();
    return out;
}

}  // namespace kv
