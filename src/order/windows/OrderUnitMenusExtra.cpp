// More items of the order page's field menus: "Сведения АТИ" of the client
// and the performer; the field's list held off while its menu is open; and
// the invoice links kept up with documents issued elsewhere.
#include "order/CounterpartyInn.h"
#include "order/OrderFieldLinks.h"
#include "order/OrderOpening.h"
#include "order/windows/OrderMenuItems.h"
#include "order/windows/OrderUnit.h"

#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"
#include "shell/windows/AtiCardOpener.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/LinkLabel.h"

#include "ui/MoneyEdit.h"
#include "ui/ErrorReport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>

namespace kv {

using ordermenu::addItem;
using ordermenu::Chosen;

void TOrderForm::buildExtraMenus()
{
    // "Сведения АТИ": beside "Документы" of the client, after the card of
    // the performer.
    ClientAtiInfoItem = addItem(ClientMenu, QStringLiteral("Сведения АТИ"), Chosen, nullptr, ClientName,
                                [this] { AtiInfo(false); }, ClientDocItem);
    ClientAtiInfoItem->setObjectName(QStringLiteral("ClientAtiInfoBtn"));
    QAction* workerList = MenuItem(WorkerMenu, QStringLiteral("Справочник исполнителей"));
    WorkerAtiInfoItem = addItem(WorkerMenu, QStringLiteral("Сведения АТИ"), Chosen, nullptr, WorkerName,
                                [this] { AtiInfo(true); }, workerList);
    WorkerAtiInfoItem->setObjectName(QStringLiteral("WorkerAtiInfoBtn"));
    for (QMenu* menu : {ClientMenu, WorkerMenu})
        connect(menu, &QMenu::aboutToShow, this, ui::Guard([this] {
            // Only while the program has the card and the exchange is installed.
            const bool shown = ctx().env().Ati && bool(FindAtiCardOpener(host()));
            ClientAtiInfoItem->setVisible(shown);
            WorkerAtiInfoItem->setVisible(shown);
        }));
    ClientAtiInfoItem->setVisible(false);
    WorkerAtiInfoItem->setVisible(false);

    holdFieldWhileOpen(ClientMenu, ClientName);
    holdFieldWhileOpen(ClientFaceMenu, ClientFaceCombo);
    holdFieldWhileOpen(AutoTypeMenu, AutoType);
    holdFieldWhileOpen(WorkerMenu, WorkerName);
    holdFieldWhileOpen(AgentMenu, AgentCombo);
    holdFieldWhileOpen(AutoMenu, AutoCombo);

    // A document issued for the order elsewhere (or removed) changes its links.
    connect(&ctx().notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        if (m_model && c.table == u"Заказы" && c.kind == Change::Kind::Changed && m_model->record.stored() &&
            c.id == m_model->record.ID)
            RefreshInvoice();
    });
}

void TOrderForm::holdFieldWhileOpen(QMenu* menu, QWidget* field)
{
    static const char* const kHeld = "kvHeldByMenu";
    if (!menu || !field)
        return;
    connect(menu, &QMenu::aboutToShow, this, ui::Guard([field] {
        // Its list cannot drop down over the menu; what was off stays off.
        if (field->isEnabled()) {
            field->setEnabled(false);
            field->setProperty(kHeld, true);
        }
    }));
    connect(menu, &QMenu::aboutToHide, this, [field] {
        if (field->property(kHeld).toBool()) {
            field->setProperty(kHeld, false);
            field->setEnabled(true);
        }
    });
}

void TOrderForm::AtiInfo(bool performer)
{
    if (!m_model || !ctx().env().Ati)
        return;
    const AtiCardOpener open = FindAtiCardOpener(host());
    if (!open)
        return;
    // The chosen counterparty by its key: the name is never looked up again.
    const int id = performer ? (m_model->performer ? m_model->performer->id : 0)
                             : (m_model->client ? m_model->client->id : 0);
    if (id == 0)
        return;
    open(CounterpartyInn(ctx().db(), performer, id));
}

void TOrderForm::ATIGruz()
{
    if (!m_model || !ctx().env().Ati)
        return;
    const AtiPostingOpener open = FindAtiPostingOpener(host());
    if (!open)
        return;
    CargoDraft d;
    d.start = StartDate->date();
    d.end = EndDate->date();
    d.load = Load->text();
    d.unload = Unload->text();
    d.cargo = Gruz->text();
    d.mass = GruzMass->text();
    d.volume = GruzVol->text();
    d.carType = AutoType->currentText();
    d.loadKind = GruzLoad->text();
    d.unloadKind = GruzUnload->text();
    d.sum = WorkerMoney->value();
    // The performer's payment: with VAT first, then without it.
    const int pay = WorkerPayType->currentIndex();
    d.payType = pay == 0 ? 1 : pay == 1 ? 2 : 0;
    open(d, Ref().number);
}

void TOrderForm::RefreshInvoice()
{
    if (!m_model || !m_model->record.stored() || m_model->preorder())
        return;
    const OrderHeading h = ReadOrderHeading(ctx().db(), m_model->record.ID);
    m_model->heading.clientInvoiceId = h.clientInvoiceId;
    m_model->heading.workerInvoiceId = h.workerInvoiceId;
    ShowInvoice();
}

}  // namespace kv
