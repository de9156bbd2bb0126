/*
 * Lets the user pick which active user answers for a CRM contact and stores the choice through
 * CrmStore. Open() hands over the contact and its present manager before LoadData() fills the
 * list, because the preselection reads Manager_ID. OK sends the data of the chosen entry to the
 * store, and the window closes only when the store accepts it.
 */
#include "crm/windows/PerformerUnit.h"

#include "clients/Clients.h"
#include "crm/Crm.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"

#include <QComboBox>

namespace kv {

TPerformerForm::TPerformerForm(AppContext& ctx)
    : TManagerPicker(ctx, QStringLiteral("Менеджер"), QStringLiteral("Ответственный менеджер:"),
                     QStringLiteral("crm___upravlenie_vzaimootnosheniyami_s_klientami.html"))
{
}

TPerformerForm* TPerformerForm::Open(TChildWindowHost& host, int contactId, int managerId, const QString& name)
{
    return OpenChildWindow<TPerformerForm>(
        host, {.name = QStringLiteral("PerformerForm"), .buttonCaption = QStringLiteral("Менеджер: ") + name},
        {.prepare =
             [&](TPerformerForm& w) {
                 w.ID = contactId;
                 w.Manager_ID = managerId;
                 w.LoadData();
             },
         .load = [](TPerformerForm& w) { w.CancelBtn->setFocus(); }});
}

void TPerformerForm::LoadData()
{
    Manager->clear();
    // The data 0 is what OK passes to SetContactManager() when this entry is chosen.
    Manager->addItem(QStringLiteral("(не задан)"), 0);
    for (const UserItem& u : ClientStore(ctx()).ActiveUsers())
        Manager->addItem(u.Name, u.ID);
    // A manager who is no longer active selects nothing.
    Manager->setCurrentIndex(Manager_ID > 0 ? Manager->findData(Manager_ID) : 0);
}

void TPerformerForm::OKBtnClick()
{
    // Nothing is selected when the present manager is not among the active users; OK then stores
    // nothing and stays open.
    if (Manager->currentIndex() < 0)
        return;
    const int chosen = Manager->currentData().toInt();
    if (const Refusal refused = CrmStore(ctx()).SetContactManager(ID, chosen)) {
        ShowInformation(refused.title, refused.html);
        return;
    }
    CloseWindow();
}

}  // namespace kv
