/*
 * Leads the user from the main window or an order window to the claim form of one order. Binding
 * is done against the desktop; afterwards the menu command and the order windows' insurance hook
 * both end in SovComInsurance. That function reads the order and its latest claim from the
 * database, then opens either that stored claim or a new one filled from the order.
 */
#include "insurance/windows/InsuranceCommands.h"

#include "insurance/Policies.h"
#include "insurance/windows/InsuranceEditUnit.h"
#include "insurance/windows/InsuranceListUnit.h"
#include "journal/windows/JournalCommands.h"
#include "order/windows/OrderOpen.h"
#include "order/windows/OrderUnit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/UserMessages.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

using namespace insurance;

// The handlers keep a bare pointer to the desktop, so it must outlive the bindings and hooks set
// here.
void BindInsuranceCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::InsuranceListBtn, [d] {
        d->CheckConnection();
        TInsuranceListForm::Open(d->Host(), d->Command(cmd::InsuranceListBtn));
    });
    desktop.BindCommand(cmd::SovcombankBtn, [d] { SovcombankBtnClick(*d); });
    if (TOrderCommands* orders = TOrderCommands::Of(desktop))
        orders->OpenInsurance = [d](int orderId, bool checkExists) { SovComInsurance(*d, orderId, checkExists); };
}

void SovcombankBtnClick(TDesktopForm& desktop)
{
    if (auto* order = qobject_cast<TOrderForm*>(desktop.ActiveChild())) {
        // A hook the window already has is kept; otherwise one is set before InsureCargo is
        // called.
        if (!order->OpenInsurance)
            order->OpenInsurance = [d = &desktop](int orderId, bool checkExists) { SovComInsurance(*d, orderId, checkExists); };
        order->InsureCargo();
        return;
    }
    const qint64 id = JournalCurrentOrder(desktop);
    if (id == 0) {
        desktop.ctx().messages().ShowInformation(QStringLiteral("Страхование груза по заказу"),
                                                 QStringLiteral("Не выбран заказ."));
        return;
    }
    SovComInsurance(desktop, int(id), true);
}

TInsuranceEditForm* SovComInsurance(TDesktopForm& desktop, int orderId, bool checkExists)
{
    AppContext& ctx = desktop.ctx();
    ctx.CheckConnection();
    db::Query o(ctx.db(), QStringLiteral("select OrderNum, Фирма_ID from Заказы where ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    if (o.eof())
        return nullptr;
    const QString number = o.str(QStringLiteral("OrderNum")).isEmpty() ? QString::number(orderId)
                                                                       : o.str(QStringLiteral("OrderNum"));
    db::Query f(ctx.db(), QStringLiteral("select Firm from Фирмы where ID=:ID"));
    f.bind(QStringLiteral("ID"), o.integer(QStringLiteral("Фирма_ID"))).open();
    // A firm that is not found gives an empty name, with which OpenForOrder leaves the form's firm
    // selection alone.
    const QString firm = f.eof() ? QString() : f.str(QStringLiteral("Firm"));
    const std::optional<OrderClaim> last = LatestClaimOfOrder(ctx, orderId);
    // With checkExists false a stored claim is opened whatever its status, and without the
    // message. With true, a status that allows a new claim falls through to the new form, as does
    // an order with no claim.
    if (last && !(checkExists && NewClaimAllowed(last->StatusName))) {
        if (checkExists)
            ctx.messages().ShowInformation(
                QStringLiteral("Страхование груза по заказу — ") + number,
                QStringLiteral("По данному заказу <b>уже существует</b> анкета на страхование груза.<br>"
                               "Текущий статус анкеты — <b>") +
                    last->StatusName.toHtmlEscaped() +
                    QStringLiteral("</b>.<br>Для оформления нового полиса необходимо <b>аннулировать</b> существующую анкету."));
        return TInsuranceEditForm::OpenStored(desktop.Host(), last->ID, number, &desktop,
                                              QStringLiteral("SovComInsuranceForm"));
    }
    return TInsuranceEditForm::OpenForOrder(desktop.Host(), orderId, firm, number);
}

}  // namespace kv
