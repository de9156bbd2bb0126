/*
 * Shows the additional services as a catalogue list and reports changes to the window that opened
 * it. Wnd and Prm arrive through Open and are passed on unchanged to each card, so a save in the
 * card reports to the same receiver as a deletion made here. The rows come from the store's List
 * through ReadRows and are loaded once the window exists.
 */
#include "clients/windows/ServiceManagerUnit.h"

#include "clients/windows/ServiceEditUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/WindowSize.h"

#include <QTableWidget>

namespace kv {

TServiceManagerForm::TServiceManagerForm(AppContext& ctx)
    : TCatalogueListForm(ctx, {QStringLiteral("Услуги")}), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Дополнительные услуги"));
    Body->List->setCaption(QStringLiteral("Услуги в системе"));
    // Must match the name that TServiceEditForm::Open gives its window.
    DependentWindows = {QStringLiteral("ServiceEditForm")};
    HelpPage = QStringLiteral("spetsialnye_tarify.html");
    ui::SetDesignedSize(this, {440, 400});
}

TServiceManagerForm* TServiceManagerForm::Open(TChildWindowHost& host, const QString& baseName, WindowRef wnd,
                                               int prm, QAction* command)
{
    // The base name comes from the caller and the window is not marked as single, so several lists
    // can be open, each with its own receiver.
    return OpenChildWindow<TServiceManagerForm>(host, {.name = baseName, .command = command},
                                                {.prepare =
                                                     [&](TServiceManagerForm& w) {
                                                         w.Wnd = wnd;
                                                         w.Prm = prm;
                                                     },
                                                 .load =
                                                     [](TServiceManagerForm& w) {
                                                         w.LoadData();
                                                         w.Body->List->Grid->setFocus();
                                                     }});
}

void TServiceManagerForm::NewBtnClick()
{
    TServiceEditForm::Open(*host(), 0, Wnd, Prm);
}

void TServiceManagerForm::EditBtnClick(int id)
{
    TServiceEditForm::Open(*host(), id, Wnd, Prm);
}

// The question comes first, and the store may still refuse after a yes. "_update_" is handed over
// only when the service is really gone, so a cancelled or refused deletion does not make the
// receiver reload.
void TServiceManagerForm::DeleteBtnClick(int id)
{
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить услугу?</b>")))
        return;
    if (Refused(m_store.Delete(id)))
        return;
    HandOver(Prm, QStringLiteral("_update_"));
}

}  // namespace kv
