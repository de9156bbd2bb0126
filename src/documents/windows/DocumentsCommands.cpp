#include "documents/windows/DocumentsCommands.h"

#include "documents/FreightReceipt.h"
#include "documents/GoodsWayBill.h"
#include "documents/InvoiceRegister.h"
#include "documents/OrderFinanceSheet.h"
#include "reports/DocumentListReport.h"
#include "documents/windows/ActForPaymentsUnit.h"
#include "documents/windows/ClientPayDocsUnit.h"
#include "documents/windows/ClientRequestUnit.h"
#include "documents/windows/DoverUnit.h"
#include "documents/windows/OrderPaperCommands.h"
#include "documents/windows/PDLogUnit.h"
#include "documents/windows/PrintConfirmUnit.h"
#include "documents/windows/ProxyListLogUnit.h"
#include "documents/windows/PDSettingsUnit.h"
#include "documents/windows/SelectClientUnit.h"
#include "documents/windows/WayBillUnit.h"
#include "documents/windows/WayListLogUnit.h"
#include "documents/windows/WayListUnit.h"
#include "documents/windows/WorkerPDLogUnit.h"
#include "documents/windows/WorkerPayDocsUnit.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "journal/windows/JournalCommands.h"
#include "shell/AppContext.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/OrderDocumentOpeners.h"
#include "ui/ErrorReport.h"

#include <QAction>

namespace kv {

namespace {

// The payment-documents dialog in its direct mode for what find returns; a
// refusal of find or a firm out of the user's reach is told, no window.
void openDirect(TDesktopForm& desk, const std::function<DirectDocuments(TPDForm&)>& find, QAction* command = nullptr)
{
    ui::RunGuarded([&] {
        AppContext& ctx = desk.ctx();
        DirectDocuments d;
        {
            TPDForm pd(ctx);
            try {
                d = find(pd);
            } catch (const DocumentError& e) {
                ctx.messages().ShowInformation(e.title(), e.html());
                return;
            }
        }
        bool reachable = false;
        for (const auto& [id, name] : ClientPayDocs(ctx).Firms())
            reachable = reachable || id == d.firmId;
        if (!reachable) {
            ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Фирма <b>%1</b> недоступна пользователю.")
                                                                        .arg(d.firm.toHtmlEscaped()));
            return;
        }
        if (!d.leftOut.isEmpty()) {
            QStringList ids;
            for (const int id : d.leftOut)
                ids << QString::number(id);
            ctx.messages().ShowInformation(
                QStringLiteral("Информация"),
                QStringLiteral("Заказы <b>%1</b> выполнены <b>другой парой фирм</b> и не включены в документы.<br><br>"
                               "Документы от фирмы формируются по заказам с теми же фирмами, что и у первого выбранного.")
                    .arg(ids.join(QStringLiteral(", "))));
        }
        TClientPayDocsForm::OpenDirect(desk.Host(), d, command);
    });
}

}  // namespace

void BindDocumentsCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    BindRequestCommands(desktop);
    BindClientRequestCommands(desktop);
    BindOrderPaperCommands(desktop);
    desktop.BindCommand(cmd::PDSettingsBtn, [d] { TPDSettingsForm::Open(d->Host(), d->Command(cmd::PDSettingsBtn)); });
    desktop.BindCommand(cmd::WRK_PDPackBtn, [d] { TWorkerPayDocsForm::Open(d->Host(), d->Command(cmd::WRK_PDPackBtn)); });
    // In the journal's context menu: the documents of the orders chosen there.
    desktop.PageCommand(cmd::WorkerPDBySelOrdersBtn, QStringLiteral("ПД от Исп по выбранным заказам"));
    desktop.BindCommand(cmd::WorkerPDBySelOrdersBtn, [d] {
        const QList<qint64> orders = JournalSelectedOrders(*d);
        if (!orders.isEmpty())
            TWorkerPayDocsForm::OpenForOrders(d->Host(), orders);
    });

    desktop.BindCommand(cmd::PDPackBtn, [d] { TClientPayDocsForm::Open(d->Host(), d->Command(cmd::PDPackBtn)); });
    // One kind each: invoice, VAT invoice, act, transfer document.
    const std::pair<CommandId, int> kinds[] = {{cmd::PD1Btn, 1}, {cmd::PD2Btn, 2}, {cmd::PD3Btn, 3}, {cmd::PD0Btn, 4}};
    for (const auto& [id, kind] : kinds) {
        desktop.BindCommand(id, [d, id = id, kind = kind] { TClientPayDocsForm::OpenKind(d->Host(), kind, d->Command(id)); });
    }
    desktop.BindCommand(cmd::PDBySelOrdersBtn, [d] {
        d->CheckConnection();
        const QList<qint64> orders = JournalSelectedOrders(*d);
        if (orders.isEmpty())
            return;
        ClientPayDocs docs(d->ctx());
        if (const std::optional<PayDocsPackage> package = docs.PackageForOrders(orders))
            TClientPayDocsForm::OpenForOrders(d->Host(), *package, d->Command(cmd::PDBySelOrdersBtn));
    });
    // Between the two own firms of the orders chosen in the journal.
    desktop.PageCommand(cmd::SubFirmPDBySelOrdersBtn, QStringLiteral("ПД от Фирмы по выбранным заказам"));
    desktop.BindCommand(cmd::SubFirmPDBySelOrdersBtn, [d] {
        d->CheckConnection();
        const QList<qint64> orders = JournalSelectedOrders(*d);
        if (orders.isEmpty())
            return;
        openDirect(*d, [&orders](TPDForm& pd) { return SubFirmDocumentsForOrders(pd, orders); },
                   d->Command(cmd::SubFirmPDBySelOrdersBtn));
    });
    // What the order window starts.
    OrderDocumentOpeners openers;
    openers.firmDocuments = [d](int order) {
        openDirect(*d, [order](TPDForm& pd) { return SubFirmDocumentsForOrder(pd, order); });
    };
    openers.expenseDocuments = [d](int order, int line) {
        openDirect(*d, [order, line](TPDForm& pd) { return ExpenseDocuments(pd, order, line); });
    };
    openers.stageDocuments = [d](int stage, QWidget* owner) { TWorkerPayDocsForm::OpenForRow(d->Host(), stage, owner); };
    openers.stageJournal = [d](int stage) { TWorkerPDLogForm::OpenForStage(d->Host(), stage); };
    // "Открыть счета к оплате" of the payment calendar: the performer
    // invoices of every order the journal lists.
    openers.invoicesToPay = [d] {
        if (JournalSelectedOrders(*d).isEmpty())
            return;
        TOrdersListForm* journal = OrdersJournalOf(*d);
        if (!journal)
            return;
        QList<int> orders;
        for (int row : journal->Grid->ShownRows())
            orders << journal->Grid->Model()->index(row, 0).data().toInt();
        TWorkerPDLogForm::OpenForPay(d->Host(), orders);
    };
    SetOrderDocumentOpeners(d->Host(), std::move(openers));

    // In the journal's context menu: the performer documents of the current order.
    desktop.PageCommand(cmd::WorkerPDLogByOrderBtn, QStringLiteral("Журнал ПД от Исп по заказу"));
    desktop.BindCommand(cmd::WorkerPDLogByOrderBtn, [d] {
        TWorkerPDLogForm::OpenForOrder(d->Host(), int(JournalCurrentOrder(*d)), false, d->Command(cmd::WorkerPDLogByOrderBtn));
    });
    // "Акт сверки взаиморасчетов" of the ribbon: with a client or a performer.
    desktop.BindCommand(cmd::PD5Btn, [d] { TActForPaymentsForm::Open(d->Host(), d->Command(cmd::PD5Btn)); });
    // "Счет-реестр" of the ribbon: a client's orders of a firm and a period.
    desktop.BindCommand(cmd::PD4Btn, [d] { TSelectClientForm::OpenRegister(d->Host(), d->Command(cmd::PD4Btn)); });
    // The client's reports of the ribbon, each through the report picker.
    for (const auto& [command, docType] : {std::pair{cmd::CLT_CashReportBtn, 3}, std::pair{cmd::CLT_DetailInfoReportBtn, 4}, std::pair{cmd::CLT_PiecePaymentBtn, 5},
                                           std::pair{cmd::CLT_ExpenceReportBtn, 6}, std::pair{cmd::CLT_EnvelopeBtn, 8}}) {
        desktop.BindCommand(command, [d, command, docType] { TSelectClientForm::Open(d->Host(), docType, d->Command(command)); });
    }
    // "Реестр документов для клиента": of the orders chosen in the journal
    // when two or more are, else through the picker.
    desktop.BindCommand(cmd::CLT_DocumentListReportBtn, [d] {
        TOrdersListForm* journal = OrdersJournalOf(*d);
        const QList<qint64> chosen = journal ? journal->Grid->SelectedIDs() : QList<qint64>();
        if (chosen.size() < 2) {
            TSelectClientForm::Open(d->Host(), 7, d->Command(cmd::CLT_DocumentListReportBtn));
            return;
        }
        d->CheckConnection();
        if (!d->ctx().rights().granted(QStringLiteral("ACCESS_REPORT_DOCLIST")))
            return;
        ui::RunGuarded([&] {
            try {
                report::DocumentListForClient(d->ctx(), report::OrderListRequest(d->ctx(), chosen));
            } catch (const DocumentError& e) {
                d->ctx().messages().ShowInformation(e.title(), e.html());
            }
        });
    });
    // In the journal's context menu: "Счет-реестр" of the chosen orders.
    desktop.PageCommand(cmd::TOrdersListForm::InvoiceRegisterBySelOrdersBtn, QStringLiteral("Счет-реестр"));
    desktop.BindCommand(cmd::TOrdersListForm::InvoiceRegisterBySelOrdersBtn, [d] {
        d->CheckConnection();
        if (!d->ctx().rights().granted(QStringLiteral("ACCESS_INVOICE_REG")))
            return;
        QList<int> orders;
        for (const qint64 id : JournalSelectedOrders(*d))
            orders << int(id);
        if (orders.isEmpty())
            return;
        ui::RunGuarded([&] {
            try {
                CreateInvoiceRegister(d->ctx(), orders, RegisterWithoutNds(d->ctx(), orders.first()), false);
            } catch (const DocumentError& e) {
                d->ctx().messages().ShowInformation(e.title(), e.html());
            }
        });
    });
    // "Журнал ПД": the client documents of a period; "Журнал ПД по заказу":
    // those of the journal's current order.
    desktop.BindCommand(cmd::PDManagerBtn, [d] { TPDLogForm::Open(d->Host(), d->Command(cmd::PDManagerBtn)); });
    // "Журнал ПД от Исп": the documents received from performers.
    desktop.BindCommand(cmd::WRK_PDManagerBtn, [d] { TWorkerPDLogForm::Open(d->Host(), d->Command(cmd::WRK_PDManagerBtn)); });
    desktop.BindCommand(cmd::PDManagerByOrderBtn, [d] {
        TPDLogForm::OpenForOrder(d->Host(), int(JournalCurrentOrder(*d)), true, d->Command(cmd::PDManagerByOrderBtn));
    });
    // The power of attorney of the journal's current order.
    desktop.BindCommand(cmd::ProxyDocumentBtn, [d] {
        if (!d->ctx().rights().ACCESS_DOC_PROXY)
            return;
        d->ctx().CheckConnection();
        const qint64 order = JournalCurrentOrder(*d);
        if (order == 0) {
            d->ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не выбран заказ."));
            return;
        }
        TDoverForm::Open(d->Host(), int(order), d->Command(cmd::ProxyDocumentBtn));
    });
    // The consignment note of the journal's current order.
    desktop.BindCommand(cmd::WayDocumentBtn, [d] {
        if (!d->ctx().rights().ACCESS_DOC_TN)
            return;
        d->ctx().CheckConnection();
        const qint64 order = JournalCurrentOrder(*d);
        if (order == 0) {
            d->ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не выбран заказ."));
            return;
        }
        TWayBillForm::Open(d->Host(), int(order), d->Command(cmd::WayDocumentBtn));
    });
    // The goods consignment note of the journal's current order: who the
    // carrier is, then the note shown.
    desktop.BindCommand(cmd::GoodsWayDocumentlBtn, [d] {
        if (!d->ctx().rights().ACCESS_DOC_TTN)
            return;
        ui::RunGuarded([d] {
            AppContext& ctx = d->ctx();
            ctx.CheckConnection();
            const qint64 order = JournalCurrentOrder(*d);
            if (order == 0) {
                ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не выбран заказ."));
                return;
            }
            const bool ourCarrier = ctx.messages().AskQuestion(
                QStringLiteral("Товарно-транспортная накладная"),
                QStringLiteral("<b>Перевозчиком</b> является <b>наша организация</b>?"));
            try {
                GoodsWayBill(ctx, int(order), ourCarrier);
            } catch (const DocumentError& e) {
                ctx.messages().ShowInformation(e.title(), e.html());
            }
        });
    });
    // The forwarding receipt of the journal's current order, shown.
    desktop.BindCommand(cmd::FreightReceiptBtn, [d] {
        if (!d->ctx().rights().ACCESS_DOC_RECEIPT)
            return;
        ui::RunGuarded([d] {
            AppContext& ctx = d->ctx();
            ctx.CheckConnection();
            const qint64 order = JournalCurrentOrder(*d);
            if (order == 0) {
                ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не выбран заказ."));
                return;
            }
            try {
                FreightReceipt(ctx, int(order));
            } catch (const DocumentError& e) {
                ctx.messages().ShowInformation(e.title(), e.html());
            }
        });
    });
    // The way list of the journal's current order, from the ribbon and from
    // the journal's menu; the journal of way lists.
    desktop.PageCommand(cmd::TOrdersListForm::WayListByOrderBtn, QStringLiteral("Путевой лист"));
    for (const CommandId id : {cmd::WayListBtn, cmd::TOrdersListForm::WayListByOrderBtn}) {
        desktop.BindCommand(id, [d, id] { TWayListForm::OpenForOrder(d->Host(), int(JournalCurrentOrder(*d)), d->Command(id)); });
    }
    desktop.BindCommand(cmd::WayListManagerBtn, [d] { TWayListLogForm::Open(d->Host(), d->Command(cmd::WayListManagerBtn)); });
    // The journal of powers of attorney.
    desktop.BindCommand(cmd::ProxyListBtn, [d] { TProxyListLogForm::Open(d->Host(), d->Command(cmd::ProxyListBtn)); });
    // "Финансы по заказу": the money of the journal's current order.
    desktop.BindCommand(cmd::FinanceOrderReportBtn, [d] {
        if (!d->ctx().rights().granted(QStringLiteral("ACCESS_REPORT_SUMM")))
            return;
        ui::RunGuarded([d] {
            AppContext& ctx = d->ctx();
            ctx.CheckConnection();
            const qint64 order = JournalCurrentOrder(*d);
            if (order == 0)
                return;
            try {
                ShowOrderFinanceSheet(ctx, int(order));
            } catch (const DocumentError& e) {
                ctx.messages().ShowInformation(e.title(), e.html());
            }
        });
    });
}

}  // namespace kv
