/*
 * Lists the rights profiles and sends the user's commands on them to the store. Each change asks
 * the user first, then calls the store and passes its answer to Refused. Editing the grants
 * themselves happens in a separate window, which also opens straight after a profile has been
 * created.
 */
#include "admin/windows/StatusManagerUnit.h"

#include "admin/windows/StatusEditUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/ErrorReport.h"
#include "ui/SearchGrid.h"
#include "ui/WindowSize.h"

#include <QPushButton>
#include <QTableWidget>

namespace kv {

TStatusManagerForm::TStatusManagerForm(AppContext& ctx)
    : TCatalogueListForm(ctx, {QStringLiteral("Статусы")}), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Статусы полномочий"));
    Body->List->setCaption(QStringLiteral("Статусы в системе"));
    QFont bold = Body->NewBtn->font();
    bold.setBold(true);
    Body->NewBtn->setFont(bold);
    RenameBtn = Body->addButton(QStringLiteral("Переименовать"));
    RenameBtn->setObjectName(QStringLiteral("RenameBtn"));
    connect(RenameBtn, &QPushButton::clicked, this, [this] {
        // An ID of 0 means that no row is selected, and the click then does nothing.
        if (const int id = Body->currentId())
            ui::RunGuarded([this, id] { RenameBtnClick(id); });
    });
    DependentWindows = {QStringLiteral("StatusEditForm")};
    HelpPage = QStringLiteral("statusy_polnomochiy.html");
    ui::SetDesignedSize(this, {440, 400});
}

TStatusManagerForm* TStatusManagerForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TStatusManagerForm>(
        host, {.name = QStringLiteral("StatusManagerForm"), .single = true, .command = command},
        {.load =
             [](TStatusManagerForm& w) {
                 w.LoadData();
                 w.Body->List->Grid->setFocus();
             }});
}

// Needs a window that already belongs to a host, because host() is dereferenced without a test.
// Returns null when the profile no longer exists.
TStatusEditForm* TStatusManagerForm::OpenEditor(int id)
{
    return TStatusEditForm::Open(*host(), id);
}

// The order matters after a successful Create: the list is read again first, since the new row
// must be there before selectId can find it. Cancelling the question or a refusal ends the method
// before the list or the editor is touched.
void TStatusManagerForm::NewBtnClick()
{
    const std::optional<QString> name = AskText({QStringLiteral("Новый статус"), QStringLiteral("Название:"), {},
                                                 kProfileNameLength, QStringLiteral("Создать")});
    if (!name)
        return;
    int id = 0;
    if (Refused(m_store.Create(*name, &id)))
        return;
    LoadData();
    Body->List->selectId(id);
    OpenEditor(id);
}

void TStatusManagerForm::RenameBtnClick(int id)
{
    const QString old = Body->currentText();
    const std::optional<QString> name = AskText({QStringLiteral("Переименование статуса"),
                                                 QStringLiteral("Новое название:"), old, kProfileNameLength,
                                                 QStringLiteral("Сохранить")});
    // An unchanged name is not sent to the store. The result of Refused is not needed, as nothing
    // follows the call.
    if (name && *name != old)
        Refused(m_store.Rename(id, *name));
}

void TStatusManagerForm::DeleteBtnClick(int id)
{
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить статус?</b>")))
        return;
    Refused(m_store.Delete(id));
}

}  // namespace kv
