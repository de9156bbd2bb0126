/*
 * Works out which firm bills which client and for how much, from orders between two own firms or
 * from one expense line, and then issues the chosen kinds of document. The preparing functions
 * return a DirectDocuments and issue nothing, so a caller can look at it or drop it.
 * IssueDirectDocuments copies its firm, client, amount and subject into the TPDForm, loads the
 * data once and calls DIR_DOC for each kind. The form is shared state: preparing also changes its
 * client, and issuing sets it again from the struct.
 */
#include "documents/FirmDocuments.h"

#include "platform/sys/Plural.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <algorithm>

namespace kv {

using db::Query;

namespace {

const QString kDirectError = QStringLiteral("Ошибка");

QString directFirmName(db::Database& db, int firm)
{
    Query q(db, QStringLiteral("select Firm from Фирмы where ID=:ID"));
    q.bind(QStringLiteral("ID"), firm).open();
    return q.eof() ? QString() : q.str(QStringLiteral("Firm"));
}

}  // namespace

QString OrderCountText(int n)
{
    return CountWithWord(n, QStringLiteral("заказ"), QStringLiteral("заказа"), QStringLiteral("заказов"));
}

// Adds up SubSum over the orders that share the first one's two firms. Orders 10 (firms 1 and 2,
// 500), 11 (1 and 2, 300) and 12 (3 and 2) give an amount of 800, orderCount 2, byOrder -1 and 12
// in leftOut.
DirectDocuments SubFirmDocumentsForOrders(TPDForm& pd, const QList<qint64>& orders)
{
    if (orders.isEmpty())
        throw DocumentError(kDirectError, QStringLiteral("Не выбраны заказы."));
    AppContext& ctx = pd.ctx();
    ctx.CheckConnection();
    db::Database& db = ctx.db();
    DirectDocuments d;
    int buyerFirm = 0;
    for (const qint64 id : orders) {
        // The left join keeps an order that has no payment row from being reported as not found.
        Query q(db, QStringLiteral("select Заказы.Фирма_ID, Заказы.ФирмаИсп_ID, Оплата.SubSum from Заказы "
                                   "left join Оплата on Оплата.Заказ_ID=Заказы.ID where Заказы.ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        if (q.eof())
            throw DocumentError(kDirectError, QStringLiteral("Заказ <b>%1</b> не найден.").arg(id));
        const int client = q.integer(QStringLiteral("Фирма_ID"));
        const int performer = q.integer(QStringLiteral("ФирмаИсп_ID"));
        // A count of 0 marks the first order: it either throws or is counted, so from the second
        // one on both firms are set. The later orders need no check of their own for equal or
        // missing firms, as they must match this pair.
        if (d.orderCount == 0) {
            if (client == performer || client == 0 || performer == 0)
                throw DocumentError(kDirectError, QStringLiteral("<b>Для клиента</b> и <b>для исполнителя</b> должны быть "
                                                           "выбраны <b>разные фирмы</b>."));
            buyerFirm = client;
            d.firmId = performer;
            d.byOrder = int(id);
        } else if (client != buyerFirm || performer != d.firmId) {
            d.leftOut << int(id);  // another pair of firms: not in this document
            continue;
        }
        d.amount += q.money(QStringLiteral("SubSum"));
        ++d.orderCount;
    }
    if (d.orderCount > 1)
        d.byOrder = -1;
    d.firm = directFirmName(db, d.firmId);
    // Must come before Client_ID is read: the buyer is an own firm, and the documents need the
    // client that stands for it, not the firm's ID.
    pd.GetFirmAsClient(buyerFirm);
    d.clientId = pd.Client_ID;
    d.countText = OrderCountText(d.orderCount);
    d.title = QStringLiteral("Пакет платежных документов от фирмы");
    return d;
}

DirectDocuments SubFirmDocumentsForOrder(TPDForm& pd, int order)
{
    return SubFirmDocumentsForOrders(pd, {order});
}

// The amount comes from the expense line, the firm and the client from the order. Asking for the
// line by both IDs refuses a line that belongs to another order.
DirectDocuments ExpenseDocuments(TPDForm& pd, int order, int expenseLine)
{
    AppContext& ctx = pd.ctx();
    ctx.CheckConnection();
    db::Database& db = ctx.db();
    Query o(db, QStringLiteral("select Заказы.Фирма_ID, Заказы.Клиент_ID, Фирмы.Firm, Фирмы.WithoutNDS from Заказы "
                               "left join Фирмы on Фирмы.ID=Заказы.Фирма_ID where Заказы.ID=:ID"));
    o.bind(QStringLiteral("ID"), order).open();
    if (o.eof())
        throw DocumentError(kDirectError, QStringLiteral("Заказ <b>%1</b> не найден.").arg(order));
    // The line of this order only.
    Query e(db, QStringLiteral("select Расходные.Расходные, Расходные.Расход_ID, Расходы.Taxless, Расходы.UseNDS "
                               "from Расходные left join Расходы on Расходы.ID=Расходные.Расход_ID "
                               "where Расходные.ID=:ID and Расходные.Заказ_ID=:Заказ"));
    e.bind(QStringLiteral("ID"), expenseLine).bind(QStringLiteral("Заказ"), order).open();
    if (e.eof())
        throw DocumentError(kDirectError, QStringLiteral("Расход заказа <b>%1</b> не найден.").arg(order));
    DirectDocuments d;
    d.firmId = o.integer(QStringLiteral("Фирма_ID"));
    d.firm = o.str(QStringLiteral("Firm"));
    d.clientId = o.integer(QStringLiteral("Клиент_ID"));
    if (d.firmId <= 0 || d.clientId <= 0)
        throw DocumentError(kDirectError, QStringLiteral("У заказа <b>%1</b> не выбраны <b>фирма</b> или <b>клиент</b>.").arg(order));
    d.amount = e.money(QStringLiteral("Расходные"));
    d.byOrder = order;
    // The kind of the expense, not the ID of the line passed in.
    d.byExpense = e.integer(QStringLiteral("Расход_ID"));
    d.orderCount = 1;
    // Taxless is asked first and wins when both flags are set; UseNDS comes next, and with neither
    // the firm's WithoutNDS decides. The optional therefore has a value here, while the documents
    // for orders leave it empty.
    d.withoutNds = e.boolean(QStringLiteral("Taxless"))  ? true
                   : e.boolean(QStringLiteral("UseNDS")) ? false
                                                          : o.boolean(QStringLiteral("WithoutNDS"));
    d.countText = OrderCountText(1);
    d.title = QStringLiteral("Пакет платежных документов на оплату расхода");
    pd.Client_ID = d.clientId;
    return d;
}

// The kinds are taken by value, so sorting them leaves the caller's list alone. For kinds 3, 1, 2
// with a failure at 2, the list returned holds the document of kind 1, and 3 is not tried.
QList<IssuedDocument> IssueDirectDocuments(TPDForm& pd, const DirectDocuments& d, QList<DirectKind> kinds,
                                           std::optional<DocumentError>* failure)
{
    std::stable_sort(kinds.begin(), kinds.end(), [](const DirectKind& a, const DirectKind& b) { return a.kind < b.kind; });
    // The form's fields are set before LoadData(), which is called once for all the kinds. It
    // stands outside the try block, so an error raised there is thrown even when failure is given.
    pd.Firm_ID = d.firmId;
    pd.Client_ID = d.clientId;
    pd.DirDocSum = d.amount;
    pd.ByOrderID = d.byOrder;
    pd.ByExpenID = d.byExpense;
    pd.NewDoc = true;
    pd.AddCond = {};
    pd.LoadData();
    QList<IssuedDocument> issued;
    for (const DirectKind& k : kinds) {
        // Without failure the exception leaves the function, and the caller does not get the list
        // of what was issued before it.
        if (!failure) {
            issued << pd.DIR_DOC(k.kind, k.number, k.postfix, k.date);
            continue;
        }
        try {
            issued << pd.DIR_DOC(k.kind, k.number, k.postfix, k.date);
        } catch (const DocumentError& e) {
            // Written only on an error: the caller passes an empty optional and tests it
            // afterwards.
            failure->emplace(e);
            break;
        }
    }
    return issued;
}

}  // namespace kv
