/*
 * Shows the information positions as a catalogue list and turns its buttons into work on single
 * positions. The rows come from the store's List through ReadRows; new and edit both open the
 * position card, with 0 or the row's id, and deletion goes straight to the store. Open loads the
 * list once the window exists and puts the focus in the grid.
 */
#include "clients/windows/InfoPositionsManagerUnit.h"

#include "clients/windows/InfoPosEditUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/WindowSize.h"

#include <QTableWidget>

namespace kv {

TInfoPositionsManagerForm::TInfoPositionsManagerForm(AppContext& ctx)
    : TCatalogueListForm(ctx, {QStringLiteral("ИнфоПозиции")}), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Информационные позиции"));
    Body->List->setCaption(QStringLiteral("Информационные позиции в системе"), false);
    Body->setDeleteAllowed(ctx.rights().ACCESS_EDITOR_INFO_DEL);
    // This has to stay equal to the name under which TInfoPosEditForm::Open opens its card.
    DependentWindows = {QStringLiteral("InfoPosEditForm")};
    HelpPage = QStringLiteral("informatsionnye_pozitsii.html");
    ui::SetDesignedSize(this, {460, 420});
}

TInfoPositionsManagerForm* TInfoPositionsManagerForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TInfoPositionsManagerForm>(
        host, {.name = QStringLiteral("InfoPositionsManagerForm"), .single = true, .command = command},
        {.load = [](TInfoPositionsManagerForm& w) {
            w.LoadData();
            w.Body->List->Grid->setFocus();
        }});
}

void TInfoPositionsManagerForm::NewBtnClick()
{
    TInfoPosEditForm::Open(*host(), 0);
}

void TInfoPositionsManagerForm::EditBtnClick(int id)
{
    TInfoPosEditForm::Open(*host(), id);
}

// The order is check, question, delete. The result of the last Refused needs no test because
// nothing follows it, but the call still has to wrap Delete, which can refuse even after the check
// has passed.
void TInfoPositionsManagerForm::DeleteBtnClick(int id)
{
    // A position that cannot go is told so before the question.
    if (Refused(m_store.CheckDelete(id)))
        return;
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Вы действительно хотите <b>удалить информационную позицию?</b>")))
        return;
    Refused(m_store.Delete(id));
}

}  // namespace kv
