/*
 * Lists the dispatchers and opens a card to add or edit one. Open keeps the window and slot that
 * asked for the list in Wnd and Prm; NewBtnClick passes them to the card when the slot is 28, and
 * DeleteBtnClick reports a deletion through the same slot.
 */
#include "order/windows/DispManagerUnit.h"

#include "order/windows/DispEditUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/WindowSize.h"

#include <QTableWidget>

namespace kv {

TDispManagerForm::TDispManagerForm(AppContext& ctx)
    : TCatalogueListForm(ctx, {QStringLiteral("Диспетчеры")}), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Диспетчеры"));
    Body->List->setCaption(QStringLiteral("Диспетчеры в системе"));
    Body->setDeleteAllowed(ctx.rights().ACCESS_EDITOR_DSP_DEL);
    // Must match the default baseName of TDispEditForm::Open, under which the cards are opened
    // here.
    DependentWindows = {QStringLiteral("DispEditForm")};
    HelpPage = QStringLiteral("istochniki_zakazov.html");
    ui::SetDesignedSize(this, {440, 400});
}

TDispManagerForm* TDispManagerForm::Open(TChildWindowHost& host, WindowRef wnd, int prm, QAction* command)
{
    // Runs both for a fresh window and when the open one is reactivated. A null wnd leaves the
    // earlier target in place, so reopening from the ribbon does not cut off a waiting window.
    auto report = [wnd, prm](TDispManagerForm& w) {
        if (!wnd.isNull()) {
            w.Wnd = wnd;
            w.Prm = prm;
        }
    };
    return OpenChildWindow<TDispManagerForm>(
        host, {.name = QStringLiteral("DispManagerForm"), .single = true, .command = command},
        {.prepare = report,
         .load =
             [](TDispManagerForm& w) {
                 w.LoadData();
                 w.Body->List->Grid->setFocus();
             },
         .reactivated = report});
}

void TDispManagerForm::NewBtnClick()
{
    // New dispatchers report to the window the list reports to.
    if (Prm == 28)
        TDispEditForm::Open(*host(), 0, Wnd, Prm);
    else
        TDispEditForm::Open(*host(), 0);
}

// Unlike a new card, this one gets no window and slot 0.
void TDispManagerForm::EditBtnClick(int id)
{
    TDispEditForm::Open(*host(), id);
}

// The check comes before the question, so the user is not asked to confirm a deletion that would
// be refused. Delete can still refuse afterwards, and then nothing is handed over.
void TDispManagerForm::DeleteBtnClick(int id)
{
    if (Refused(m_store.CheckDelete(id)))
        return;
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить диспетчера?</b>")))
        return;
    if (Refused(m_store.Delete(id)))
        return;
    HandOver(28, QStringLiteral("_delete_"));
}

}  // namespace kv
