/*
 * Answers the questions asked before an order is opened or created, edits an order's notes
 * directly in the database, and reshapes loaded records into new ones. The checks and the notes
 * work through queries on the session's database, and StoreOrderNotes repeats the refusal check
 * inside its own transaction, because the order may have changed since the notes were read. The
 * duplicate and the two preorder conversions touch no database: they change the given OrderRecord
 * in place and zero its ID, so it must be fully loaded beforehand.
 */
#include "order/OrderOpening.h"

#include "order/OrderPricing.h"
#include "order/OrderValidation.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/CommandRights.h"
#include "shell/OrderVersions.h"

namespace kv {

using db::Query;

namespace {

// These codes are compared with the ИнфоКод of the information positions, in both directions of
// the preorder conversion. A code changed here but not in the table stops that contact from being
// carried over, without any error.
const QString kLoadFace = QStringLiteral("$ПОГРУЗКА_ЛИЦО$");
const QString kLoadPhone = QStringLiteral("$ПОГРУЗКА_ТЕЛ$");
const QString kUnloadFace = QStringLiteral("$РАЗГРУЗКА_ЛИЦО$");
const QString kUnloadPhone = QStringLiteral("$РАЗГРУЗКА_ТЕЛ$");

}  // namespace

// ---- Monthly revenue limit ----------------------------------------------------------------

QString RevenueLimitText()
{
    return QStringLiteral("В текущем месяце <b>суммарная выручка</b> по вашим заказам достигла максимально<br>"
                          "допустимого значения.<br>Согласно политике безопасности, <b>создание нового заказа "
                          "невозможно</b>.");
}

// The range is half-open: in December it runs from 1 December 00:00 up to, but not including, 1
// January 00:00, so an order starting late on the last day still counts. Orders without a row in
// Оплата add nothing, and Клиент_ID>=0 is what leaves out the trash.
Money MonthlyRevenue(AppContext& ctx)
{
    const QDate today = ctx.clock().now().date();
    const QDate first(today.year(), today.month(), 1);
    // The user's own orders, as the message says; the trash holds no revenue.
    Query q(ctx.db());
    q.add(QStringLiteral("select sum(Сумма) as Сумма from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("and Заказы.Creator_ID=:Автор and Заказы.Клиент_ID>=0"));
    q.add(QStringLiteral("and НачалоЗаказа>=:С and НачалоЗаказа<:По"));
    q.bind(QStringLiteral("Автор"), ctx.session().UserID)
        .bind(QStringLiteral("С"), QDateTime(first, QTime(0, 0)))
        .bind(QStringLiteral("По"), QDateTime(first.addMonths(1), QTime(0, 0)))
        .open();
    return q.eof() ? Money() : q.money(QStringLiteral("Сумма"));
}

// A limit of 0 or less means no limit and saves the query. Equality already counts as reached:
// with a limit of 100000, revenue of exactly 100000 gives true.
bool MonthlyRevenueReached(AppContext& ctx)
{
    const double limit = ctx.session().SumMonLimit;
    if (limit <= 0)
        return false;
    return MonthlyRevenue(ctx) >= Money::fromDouble(limit);
}

// ---- Scope ---------------------------------------------------------------------------------

bool OrderInUserScope(AppContext& ctx, int orderId)
{
    Query q(ctx.db());
    // The left join keeps an order whose client row is missing, while still letting the session's
    // condition refer to the client's columns.
    q.add(QStringLiteral("select Заказы.ID from Заказы left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    // The session's condition on orders is built of whole numbers at sign-in.
    q.add(QStringLiteral("where Заказы.ID=:ID ") + ctx.session().UserGroup);
    q.bind(QStringLiteral("ID"), orderId).open();
    return !q.eof();
}

// An order that is not found gives the default heading, with zero IDs and an empty author. The
// left join keeps the invoices readable when the creator has no user row.
OrderHeading ReadOrderHeading(db::Database& db, int orderId)
{
    OrderHeading h;
    Query q(db);
    q.add(QStringLiteral("select Счет_ID, ИспСчет_ID, Creator_ID, Пользователи.ФИО as Автор"));
    q.add(QStringLiteral("from Заказы left join Пользователи on Пользователи.ID=Заказы.Creator_ID where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (!q.eof()) {
        h.clientInvoiceId = q.integer(QStringLiteral("Счет_ID"));
        h.workerInvoiceId = q.integer(QStringLiteral("ИспСчет_ID"));
        h.creatorId = q.integer(QStringLiteral("Creator_ID"));
        h.author = q.str(QStringLiteral("Автор"));
    }
    return h;
}

// ---- Notes -----------------------------------------------------------------------------------

std::optional<OrderNotes> ReadOrderNotes(db::Database& db, int orderId)
{
    Query q(db, QStringLiteral("select OrderNum, Заметки from Заказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    // A missing order gives nullopt, which the caller can tell from an order whose notes are
    // merely empty.
    if (q.eof())
        return std::nullopt;
    const QString number = q.str(QStringLiteral("OrderNum"));
    // Without a number the ID takes its place: order 57 is captioned "Заказ № 57".
    return OrderNotes{QStringLiteral("Заказ № ") + (number.isEmpty() ? QString::number(orderId) : number),
                      q.str(QStringLiteral("Заметки"))};
}

// The checks go from cheap to costly: the rights first, without a query, then whether the order
// exists, then its locks. Both viewing and changing the field must be allowed.
QString OrderNotesRefusal(AppContext& ctx, int orderId)
{
    if (!ctx.rights().FIELD_MEMO.View || !ctx.rights().FIELD_MEMO.Change)
        return kAccessDeniedText;
    Query q(ctx.db());
    q.add(QStringLiteral("select CloseOrder, Done, ОкончаниеЗаказа, Счет_ID, ОплатаКлиента, ОплатаИсполнителю"));
    // The left join lets an order without a payment row be found, instead of being reported as
    // deleted.
    q.add(QStringLiteral("from Заказы left join Оплата on Оплата.Заказ_ID=Заказы.ID where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        return QStringLiteral("Заказ № %1 <b>не найден</b>: скорее всего, он был удален.").arg(orderId);
    OrderLockState s;
    s.closeOrder = q.boolean(QStringLiteral("CloseOrder"));
    s.goToDone = q.boolean(QStringLiteral("Done"));
    s.endDate = q.dateTime(QStringLiteral("ОкончаниеЗаказа")).date();
    s.clientInvoiceId = q.integer(QStringLiteral("Счет_ID"));
    s.clientPaid = q.boolean(QStringLiteral("ОплатаКлиента"));
    s.workerPaid = q.boolean(QStringLiteral("ОплатаИсполнителю"));
    // The notes are locked with the view-only mode only.
    if (ApplicableLocks(s, ctx.rights(), ctx.clock().now().date()).viewOnly)
        return QStringLiteral("Заказ <b>закрыт для изменений</b>: заметки по нему изменить нельзя.");
    return {};
}

// Callers must pass as `shown` the text exactly as it was read, since it serves both to detect an
// edit and to detect a foreign change. False has two meanings: with unchanged text `refused` is
// left untouched, otherwise it receives the reason if the pointer is not null.
bool StoreOrderNotes(AppContext& ctx, int orderId, const QString& shown, const QString& text, Refusal* refused)
{
    if (text == shown)
        return false;
    // Opened before the checks, so that they and the update belong to one transaction. Each
    // refusal returns before commit().
    db::Transaction tx(ctx.db());
    if (const Refusal gone = catalogue::Gone(ctx.db(), QStringLiteral("Заказы"), orderId,
                                             QStringLiteral("Заказ <b>удален</b> другим пользователем."))) {
        if (refused)
            *refused = gone;
        return false;
    }
    // The order closed (or otherwise locked) elsewhere while the dialog was
    // open takes no notes, as its window would not.
    if (const QString locked = OrderNotesRefusal(ctx, orderId); !locked.isEmpty()) {
        if (refused)
            *refused = Refusal{kAccessDeniedTitle, locked};
        return false;
    }
    // Notes stored elsewhere since the dialog read them (an order window's
    // save, another workstation's dialog) are not overwritten unseen.
    Query now(ctx.db(), QStringLiteral("select Заметки from Заказы where ID=:ID"));
    now.bind(QStringLiteral("ID"), orderId).open();
    // The stored text is compared with what the user was shown, not with the new text: if "A" was
    // shown and "B" is stored by now, the save is refused even when the user also typed "B".
    if (!now.eof() && now.str(QStringLiteral("Заметки")) != shown) {
        if (refused) {
            const OrderMessage m = ConcurrentChangeMessage();
            *refused = Refusal{m.title, m.text};
        }
        return false;
    }
    Query q(ctx.db(), QStringLiteral("update Заказы set Заметки=:Заметки where ID=:ID"));
    q.bind(QStringLiteral("Заметки"), text).bind(QStringLiteral("ID"), orderId).exec();
    ctx.SaveToLog(QStringLiteral("Редактирование заметок по заказу № %1").arg(orderId));
    OrderChanged(ctx, orderId);
    tx.commit();
    return true;
}

// ---- Duplicate -------------------------------------------------------------------------------

void PrepareDuplicate(OrderRecord& r, const OrderWindowSettings& s, const QDate& today, const DuplicateKeys& keys)
{
    // A zero ID makes the record a new order; the rest of the function strips what belongs to the
    // source alone.
    r.ID = 0;
    r.Links = {};
    r.InTrash = false;
    r.Preorder_ID = 0;
    r.OrderNumber.clear();
    r.ClientOrder.clear();
    // The number fields are the settings' again (a stored number kept them
    // shown): with typed numbers off the copy takes no number of the series.
    r.OrderNumberShown = s.ManualOrderNumber;
    r.ClientOrderShown = s.ClientOrderNumber;
    r.memory = OrderMemory{};
    // These two sums and the insurance below are dropped whatever the settings say; the order's
    // other sums go only with CopyWithoutSum.
    r.DispMoney = Money();
    r.BonusSum = Money();
    r.ClientPayment = DatedFlag{};
    r.WorkerPayment = DatedFlag{};
    r.DispPayment = DatedFlag{};
    r.BonusPayment = DatedFlag{};
    r.ClientDocsPass = DatedFlag{};
    r.DocsPass = DatedFlag{};
    r.ClientPaymentLimit = DatedFlag{};
    r.WorkerPaymentLimit = DatedFlag{};
    r.GoToDone = false;
    r.CloseOrder = false;
    r.Insurance = Money();
    // This setting empties the notes as well as the sums.
    if (s.CopyWithoutSum) {
        r.Summ = r.ClientSumm = r.WorkerMoney = r.BonusSum = r.DispMoney = r.Profit = Money();
        r.Comment.clear();
    }
    if (s.UseOrderState)
        r.OrderState.clear();
    // Only a start before today is moved, and setDate keeps the time of day. With today 10 March,
    // an order from 3 March 08:30 to 5 March 18:00 becomes 10 March 08:30 to 10 March 18:00. A
    // start today or later leaves both dates alone.
    if (!keys.ctrlHeld && r.Start.isValid() && r.Start.date() < today) {
        r.Start.setDate(today);
        if (r.End.isValid())
            r.End.setDate(today);
    }
    if (IsOrderTariffName(r.TarifName))
        r.TarifName = FirstTariffItem(r.FixTarif);
    // The inequality works as an exclusive or: Shift reverses the setting. Setting on and Shift
    // held gives no expenses; setting off and Shift held copies them.
    const bool copyExpenses = s.CopyExpenses != keys.shiftHeld;
    if (!copyExpenses)
        r.Expenses.clear();
    // The source's values without its rows.
    for (OrderInfoRow& row : r.Info)
        row.rowId = 0;
    // A zero rowId keeps the copied row from pointing at the source's stored row.
    for (OrderExpenseRow& row : r.Expenses)
        row.rowId = 0;
    for (OrderServiceRow& row : r.Services)
        row.rowId = 0;
    for (OrderStaffRow& row : r.Staff)
        row.rowId = 0;
    // The marks of the documents belong to the source order.
    for (OrderDocumentRow& row : r.Documents) {
        // Kind and name are saved first because the assignment below resets the whole row, its
        // marks included.
        const int kind = row.kindId;
        const QString name = row.kindName;
        row = OrderDocumentRow();
        row.kindId = kind;
        row.kindName = name;
    }
    for (OrderRoutePoint& row : r.Route)
        row.rowId = 0;
    r.Files.clear();
}

// ---- Preorders --------------------------------------------------------------------------------

QList<OrderInfoRow> NewOrderInfoRows(db::Database& db)
{
    QList<OrderInfoRow> rows;
    Query q(db, QStringLiteral("select ID, Наименование, ИнфоКод from ИнфоПозиции order by ID"));
    // The braces fill OrderInfoRow by position, so the order of its fields matters here. The value
    // is empty, and the code is what the preorder conversion later matches on.
    for (q.open(); !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Наименование")), {}, 0,
                     q.str(QStringLiteral("ИнфоКод"))});
    return rows;
}

// Expects a loaded preorder. With infoShown the positions must already be in r.Info, for example
// from NewOrderInfoRows: rows are filled, never added, so a contact whose code has no row is lost
// when the contact fields are cleared at the end.
void PreorderIntoOrder(OrderRecord& r, int preorderId, bool infoShown)
{
    r.DraftMode = false;
    r.ID = 0;
    r.Links = {};
    r.Preorder_ID = preorderId;
    r.GoToDone = false;
    if (infoShown) {
        for (OrderInfoRow& row : r.Info) {
            if (row.code == kLoadFace)
                row.value = r.LoadFace;
            else if (row.code == kLoadPhone)
                row.value = r.LoadFacePhone;
            else if (row.code == kUnloadFace)
                row.value = r.UnloadFace;
            else if (row.code == kUnloadPhone)
                row.value = r.UnloadFacePhone;
        }
    } else {
        // Without the positions the contacts go into the notes, after the
        // preorder's own.
        const QString contacts = QStringLiteral("Загрузка: ") + r.LoadFace + QStringLiteral(" — ") + r.LoadFacePhone +
                                 u'\n' + QStringLiteral("Разгрузка: ") + r.UnloadFace + QStringLiteral(" — ") +
                                 r.UnloadFacePhone;
        // Notes "Срочно" become three lines: "Срочно", the loading contact, the unloading contact.
        // Empty notes get no leading line break.
        r.Comment = r.Comment.isEmpty() ? contacts : r.Comment + u'\n' + contacts;
    }
    r.Summ = Money::fromDouble(r.DraftSumm);
    r.KM = r.DraftKM;
    // Cleared last, since both branches above still read these fields.
    r.LoadFace.clear();
    r.LoadFacePhone.clear();
    r.UnloadFace.clear();
    r.UnloadFacePhone.clear();
}

// The reverse conversion, but not an exact mirror: contacts that PreorderIntoOrder wrote into the
// notes are not taken back out, and the notes stay as they are.
void OrderIntoPreorder(OrderRecord& r, bool infoShown)
{
    r.DraftMode = true;
    r.ID = 0;
    r.Links = {};
    r.Preorder_ID = 0;
    r.GoToDone = false;
    r.CloseOrder = false;
    r.memory = OrderMemory{};
    // Emptied before the search, so a contact without a matching position, or with the positions
    // hidden, ends up blank rather than keeping an old value. If two rows share a code, the later
    // one wins.
    r.LoadFace.clear();
    r.LoadFacePhone.clear();
    r.UnloadFace.clear();
    r.UnloadFacePhone.clear();
    if (infoShown) {
        for (const OrderInfoRow& row : r.Info) {
            if (row.code == kLoadFace)
                r.LoadFace = row.value;
            else if (row.code == kLoadPhone)
                r.LoadFacePhone = row.value;
            else if (row.code == kUnloadFace)
                r.UnloadFace = row.value;
            else if (row.code == kUnloadPhone)
                r.UnloadFacePhone = row.value;
        }
    }
    // The draft sum is a plain double, so the Money value is converted here and back again in
    // PreorderIntoOrder.
    r.DraftSumm = r.Summ.toDouble();
    r.DraftKM = r.KM;
}

}  // namespace kv
