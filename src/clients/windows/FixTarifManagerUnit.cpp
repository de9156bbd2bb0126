/*
 * Shows the list of fixed rates and passes its commands on: new and edit open the rate card,
 * delete asks first and then goes to the store. ReadRows takes the rows from m_store, and Open
 * starts the first reading in its load step.
 */
#include "clients/windows/FixTarifManagerUnit.h"

#include "clients/windows/FixTarifEditUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/WindowSize.h"

#include <QTableWidget>

namespace kv {

TFixTarifManagerForm::TFixTarifManagerForm(AppContext& ctx)
    : TCatalogueListForm(ctx, {QStringLiteral("ФиксТарифы")}), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Фиксированные ставки"));
    Body->List->setCaption(QStringLiteral("Фиксированные ставки в системе"));
    Body->setDeleteAllowed(ctx.rights().ACCESS_EDITOR_FIX_DEL);
    // Has to equal the default baseName of TFixTarifEditForm::Open, under which this list opens
    // its cards.
    DependentWindows = {QStringLiteral("FixTarifEditForm")};
    HelpPage = QStringLiteral("fiksirovannye_stavki.html");
    ui::SetDesignedSize(this, {520, 420});
}

TFixTarifManagerForm* TFixTarifManagerForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TFixTarifManagerForm>(
        host, {.name = QStringLiteral("FixTarifManagerForm"), .single = true, .command = command},
        {.load = [](TFixTarifManagerForm& w) {
            w.LoadData();
            w.Body->List->Grid->setFocus();
        }});
}

void TFixTarifManagerForm::NewBtnClick()
{
    // An id of 0 asks for an empty card, and no opener is passed, so Wnd and Prm keep their
    // defaults.
    TFixTarifEditForm::Open(*host(), 0);
}

void TFixTarifManagerForm::EditBtnClick(int id)
{
    TFixTarifEditForm::Open(*host(), id);
}

void TFixTarifManagerForm::DeleteBtnClick(int id)
{
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Вы действительно хотите <b>удалить фиксированную ставку?</b>")))
        return;
    // Refused receives the store's answer directly, so a refusal is not tested here.
    Refused(m_store.Delete(id));
}

}  // namespace kv
