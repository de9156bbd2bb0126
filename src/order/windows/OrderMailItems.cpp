/*
 * Puts an e-mail action into up to four field menus of an order window and, when one is chosen,
 * packs the names then standing in the form into one message for the mailer. The mailer is looked
 * up through the form's host both as a menu is about to show and again at the click, so it may be
 * set after the items are made. The menus and fields are read once, so they have to exist before
 * the items are added.
 */
#include "order/windows/OrderMailItems.h"

#include "order/windows/OrderMenuItems.h"
#include "order/windows/OrderUnit.h"
#include "shell/windows/CounterpartMailer.h"
#include "ui/ErrorReport.h"

#include <QComboBox>
#include <QMenu>
#include <QPointer>

namespace kv {

namespace {

// The item goes before the separator above "Отменить" (at the end without one).
QAction* beforeCancel(QMenu* menu)
{
    const QList<QAction*> items = menu->actions();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i]->text() != QStringLiteral("Отменить"))
            continue;
        // For a menu ending in a separator and "Отменить" this gives the separator, so the new
        // item lands above both. When "Отменить" comes first, i is 0 and the test keeps items[-1]
        // from being read.
        return i > 0 && items[i - 1]->isSeparator() ? items[i - 1] : items[i];
    }
    return nullptr;
}

}  // namespace

void AddOrderMailItems(TOrderForm& w)
{
    struct Item {
        QMenu* menu;
        QComboBox* field;
        bool client;
        bool contact;
        const char* name;
    };
    const Item items[] = {{w.ClientMenu, w.ClientName, true, false, "ClientSendMailBtn"},
                          {w.ClientFaceMenu, w.ClientFaceCombo, true, true, "CustomerSendMailBtn"},
                          {w.WorkerMenu, w.WorkerName, false, false, "WorkerSendMailBtn"},
                          {w.AgentMenu, w.AgentCombo, false, true, "AgentSendMailBtn"}};
    QPointer<TOrderForm> form(&w);
    for (const Item& it : items) {
        // A null menu or field skips that item, and the others are still added.
        if (!it.menu || !it.field)
            continue;
        // The handler outlives this loop and its local array, so it captures copies rather than a
        // reference to the entry.
        QComboBox* field = it.field;
        const bool client = it.client;
        const bool contact = it.contact;
        QAction* a = ordermenu::addItem(
            it.menu, QStringLiteral("Отправить E-mail"), ordermenu::Chosen, nullptr, field,
            [form, field, client, contact] {
                if (!form)
                    return;
                const CounterpartMailer mailer = FindCounterpartMailer(form->host());
                const QString source = field->currentText().trimmed();
                // The item is enabled as the menu pops up, so the field's text is tested again at
                // the click itself. The text "(нет)" counts as nobody chosen, like an empty field.
                if (!mailer || source.isEmpty() || source == QStringLiteral("(нет)"))
                    return;
                CounterpartMail m;
                m.client = client;
                m.contact = contact;
                // A preorder is no order: its number is another order's.
                m.orderId = form->Model().preorder() ? 0 : form->Order_ID().toInt();
                m.firm = form->CLT_Firm ? form->CLT_Firm->currentText() : QString();
                m.clientName = form->ClientName->currentText().trimmed();
                m.clientFace = form->ClientFaceCombo->currentText().trimmed();
                m.workerName = form->WorkerName->currentText().trimmed();
                m.agent = form->AgentCombo->currentText().trimmed();
                mailer(m);
            },
            beforeCancel(it.menu));
        a->setObjectName(QString::fromLatin1(it.name));
        // Shown only while the program offers its composer.
        QObject::connect(it.menu, &QMenu::aboutToShow, a,
                         ui::Guard([form, a] { a->setVisible(form && bool(FindCounterpartMailer(form->host()))); }));
    }
}

}  // namespace kv
