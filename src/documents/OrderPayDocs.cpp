#include "documents/OrderPayDocs.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QSet>

namespace kv {

using db::Query;

namespace {

QString orderDocKindName(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Счет");
    case 2: return QStringLiteral("Счет-фактура");
    case 3: return QStringLiteral("Акт");
    case 4: return QStringLiteral("УПД");
    default: return QString::number(kind);
    }
}

}  // namespace

QList<OrderPayDocRow> OrderPaymentDocuments(AppContext& ctx, int orderId)
{
    db::Database& db = ctx.db();
    QList<int> linked;
    Query o(db, QStringLiteral("select Счет_ID, СФ_ID, Акт_ID, УПД_ID from Заказы where ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    if (!o.isEmpty()) {
        for (const char* column : {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"}) {
            const int id = o.integer(QString::fromUtf8(column));
            if (id != 0)
                linked << id;
        }
    }
    QList<OrderPayDocRow> rows;
    QSet<int> seen;
    auto read = [&](Query& q, bool direct) {
        for (; !q.eof(); q.next()) {
            OrderPayDocRow r;
            r.id = q.integer(QStringLiteral("ID"));
            if (seen.contains(r.id))
                continue;
            seen.insert(r.id);
            r.kind = q.integer(QStringLiteral("ПлатДок"));
            r.kindName = orderDocKindName(r.kind);
            r.number = q.integer(QStringLiteral("НомерДок"));
            r.postfix = q.str(QStringLiteral("Постфикс"));
            r.date = q.dateTime(QStringLiteral("ДатаДок")).date();
            r.sum = q.money(QStringLiteral("СуммаДок"));
            r.paid = q.money(QStringLiteral("СуммаОплач"));
            r.direct = direct;
            rows << r;
        }
    };
    const QString columns = QStringLiteral("select ID, ПлатДок, НомерДок, Постфикс, ДатаДок, СуммаДок, СуммаОплач from Платежи ");
    for (int id : linked) {
        Query q(db, columns + QStringLiteral("where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        read(q, false);
    }
    Query direct(db, columns + QStringLiteral("where ByOrderID=:ID order by ID"));
    direct.bind(QStringLiteral("ID"), orderId).open();
    read(direct, true);
    std::stable_sort(rows.begin(), rows.end(), [](const OrderPayDocRow& a, const OrderPayDocRow& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.id < b.id;
    });
    return rows;
}

QString OrderPayDocsCaption(AppContext& ctx, int orderId)
{
    QString number = QString::number(orderId);
    if (ctx.options().system.ManualOrderNumber) {
        Query q(ctx.db(), QStringLiteral("select OrderNum from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), orderId).open();
        const QString own = q.str(QStringLiteral("OrderNum")).trimmed();
        if (!own.isEmpty())
            number = own;
    }
    return QStringLiteral("Платежные документы по заказу — ") + number;
}

IssuedDocument RebuildClientDocument(AppContext& ctx, int documentId)
{
    Query q(ctx.db());
    q.add(QStringLiteral("select ПлатДок, Клиент_ID, Плательщик_ID, НомерДок, Постфикс, ДатаДок, ПдрДок, Налог, Фир_ID,"));
    q.add(QStringLiteral("TarifMode, ContractType, Bank_ID, PayerBank_ID, ByOrderID from Платежи where ID=:ID"));
    q.bind(QStringLiteral("ID"), documentId).open();
    if (q.isEmpty())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Документ <b>не найден</b>: возможно, он удален."));
    TPDForm pd(ctx);
    pd.NewDoc = false;
    pd.AddCond.DocumentID = documentId;
    pd.Firm_ID = q.integer(QStringLiteral("Фир_ID"));
    pd.Client_ID = q.integer(QStringLiteral("Клиент_ID"));
    pd.PayFace_ID = q.integer(QStringLiteral("Плательщик_ID"));
    pd.ContractType = std::max(1, q.integer(QStringLiteral("ContractType")));
    pd.Bank_ID = q.integer(QStringLiteral("Bank_ID"));
    pd.PayerBank_ID = q.integer(QStringLiteral("PayerBank_ID"));
    const int rate = q.integer(QStringLiteral("Налог"));
    pd.WithoutNDS = rate < 0;
    pd.NDS = std::max(0, rate);
    pd.NDSRule = pd.WithoutNDS ? 0 : std::clamp(ctx.settings().LoadConstantValue(QStringLiteral("НДС_Правило")).toInt(), 0, 2);
    pd.UseDetails = q.boolean(QStringLiteral("ПдрДок"));
    pd.TarifMode = q.boolean(QStringLiteral("TarifMode"));
    pd.LoadData();
    // A document of a firm for one order or expense is tied to no order:
    // it is rebuilt from its own row (amount, VAT, subject).
    if (q.integer(QStringLiteral("ByOrderID")) != 0)
        return pd.DIR_DOC(q.integer(QStringLiteral("ПлатДок")), q.integer(QStringLiteral("НомерДок")),
                          q.str(QStringLiteral("Постфикс")), q.dateTime(QStringLiteral("ДатаДок")).date());
    return pd.CLT_DOC(q.integer(QStringLiteral("ПлатДок")), q.integer(QStringLiteral("НомерДок")), q.str(QStringLiteral("Постфикс")),
                      q.dateTime(QStringLiteral("ДатаДок")).date());
}

}  // namespace kv
