// The profit of a stored order recomputed from what is stored: its sums, its
// expenses, its subcontractors, its payment types and firm, through the
// pricing model the order window computes the profit with.
#include "order/BulkOrders.h"
#include "order/OrderLists.h"
#include "order/OrderPricing.h"
#include "order/OrderStore.h"
#include "order/OrderWindowModel.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/UserMessages.h"

namespace kv {

namespace {

// Keeps what the pricing model would have shown, for the caller to show
// once the work is done.
class KeptMessages : public UserMessages {
public:
    // The list belongs to the caller and may be null; it has to outlive this object.
    explicit KeptMessages(QStringList* kept) : m_kept(kept) {}
    void ShowInformation(const QString&, const QString& html) override
    {
        if (m_kept)
            m_kept->append(html);
    }
    // The texts are shown only after the work is done, too late for an answer, so every question
    // is answered with no at once.
    bool AskQuestion(const QString&, const QString&) override { return false; }
    void ShowLongInformation(const QString& title, const QString& html) override { ShowInformation(title, html); }

private:
    QStringList* m_kept;
};

}  // namespace

// Loads the order, reads its firm, performer and subcontracted total, then either subtracts the
// stored sums or passes them through OrderPricing. An order that cannot be loaded gives zero.
Money RecomputeOrderProfit(AppContext& ctx, int orderId, bool withFormulas, QStringList* faults)
{
    db::Database& db = ctx.db();
    OrderRecord r;
    if (!LoadOrderRecord(ctx, orderId, r, LoadOrderOptions(ctx)))
        return Money();
    db::Query q(db);
    q.add(QStringLiteral("select Заказы.Фирма_ID as F, Исполнители.Наш as Own from Заказы"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    const int firm = q.eof() ? 0 : q.integer(QStringLiteral("F"));
    // The left join still gives a row for an order without a performer; Own is then null and
    // counts as not ours.
    const bool own = !q.eof() && !q.isNull(QStringLiteral("Own")) && q.boolean(QStringLiteral("Own"));
    db::Query s(db, QStringLiteral("select sum(ИспСум) as S from Привлечены where Заказ_ID=:ID"));
    s.bind(QStringLiteral("ID"), orderId).open();
    // sum() over no rows gives one row holding null, so it is the null test that turns "no
    // subcontractors" into zero.
    const Money sub = s.eof() || s.isNull(QStringLiteral("S")) ? Money() : s.money(QStringLiteral("S"));

    // Plain subtraction: 1000 from the client less 700, 50, 0 and 100 subcontracted gives 150. The
    // pricing model is not built, so faults stays as it was.
    if (!withFormulas)
        return r.clientSum() - r.WorkerMoney - r.DispMoney - r.BonusSum - sub;

    KeptMessages kept(faults);
    const QString label = r.numberText();
    // The list may already hold texts of other orders. With 3 entries before and 2 added here,
    // only entries 3 and 4 get this order's number in front.
    const qsizetype before = faults ? faults->size() : 0;
    OrderPricing p(db, LoadPricingSettings(ctx), CalcFormulaTable::Read(db), kept);
    // Stays on while the fields are filled one by one and goes off just before ProfitCalc, which
    // needs the whole order in place.
    p.StopCalc = true;
    p.in.ClientPayType = r.ClientPayType;
    p.in.WorkerPayType = r.WorkerPayType;
    p.in.FirmID = firm;
    p.in.ServicesShown = p.in.StaffShown = p.settings.TarificationService;
    p.OurWorker = own;
    p.CurSubWorkerSumm = sub;
    p.ClientSumm = r.ClientSumm;
    p.ClientSummShown = r.ClientSummShown;
    p.Insurance = r.Insurance;
    p.Insurer1 = r.Insurer1;
    const QHash<int, OrderExpenseKind> kinds = OrderExpenseKinds(db);
    for (const OrderExpenseRow& e : r.Expenses) {
        const OrderExpenseKind k = kinds.value(e.kindId);
        p.expenses.append({e.kindName, e.client, e.worker, k.mode, k.taxless});
    }
    for (const OrderStaffRow& row : r.Staff) {
        StaffLine l;
        l.cost = row.cost;
        p.staff.append(l);
    }
    p.RestoreSums(r.Summ, r.WorkerMoney, r.DispMoney, r.BonusSum, r.Profit);
    p.StopCalc = false;
    p.ProfitCalc();
    if (faults)
        for (qsizetype i = before; i < faults->size(); ++i)
            (*faults)[i] = QStringLiteral("Заказ № ") + label + QStringLiteral(": ") + (*faults)[i];
    return p.Profit();
}

}  // namespace kv
