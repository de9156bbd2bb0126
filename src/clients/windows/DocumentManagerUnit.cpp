/*
 * Shows the list of document kinds and passes its commands on: new and edit open the document kind
 * card, delete asks first and then goes to the store. The rows come from m_store through ReadRows,
 * and Open starts the first reading in its load step.
 */
#include "clients/windows/DocumentManagerUnit.h"

#include "clients/windows/DocumentEditUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/WindowSize.h"

#include <QTableWidget>

namespace kv {

TDocumentManagerForm::TDocumentManagerForm(AppContext& ctx)
    : TCatalogueListForm(ctx, {QStringLiteral("ВидыДокументов")}), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Виды документов"));
    Body->List->setCaption(QStringLiteral("Виды документов в системе"), false);
    Body->setDeleteAllowed(ctx.rights().ACCESS_EDITOR_DOC_DEL);
    // This must be the same name that TDocumentEditForm::Open gives its window, or the list and
    // its cards no longer match.
    DependentWindows = {QStringLiteral("DocumentEditForm")};
    HelpPage = QStringLiteral("vidy_dokumentov.html");
    ui::SetDesignedSize(this, {460, 420});
}

TDocumentManagerForm* TDocumentManagerForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TDocumentManagerForm>(
        host, {.name = QStringLiteral("DocumentManagerForm"), .single = true, .command = command},
        {.load = [](TDocumentManagerForm& w) {
            w.LoadData();
            w.Body->List->Grid->setFocus();
        }});
}

void TDocumentManagerForm::NewBtnClick()
{
    TDocumentEditForm::Open(*host(), 0);
}

void TDocumentManagerForm::EditBtnClick(int id)
{
    TDocumentEditForm::Open(*host(), id);
}

void TDocumentManagerForm::DeleteBtnClick(int id)
{
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Вы действительно хотите <b>удалить вид документа?</b>")))
        return;
    // The store's answer goes straight to Refused, so this method does not test for a refusal
    // itself.
    Refused(m_store.Delete(id));
}

}  // namespace kv
