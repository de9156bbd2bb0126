/*
 * Binds the general catalogue list to the department store. The base class supplies the list and
 * its buttons, and the handlers here ask the user, call the store and pass the outcome to Refused.
 * They do not touch the rows themselves.
 */
#include "admin/windows/DepartmentManagerUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/SearchGrid.h"
#include "ui/WindowSize.h"

namespace kv {

TDepartmentManagerForm::TDepartmentManagerForm(AppContext& ctx)
    : TCatalogueListForm(ctx, {QStringLiteral("Отделы")}), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Отделы"));
    Body->List->setCaption(QStringLiteral("Отделы в системе"));
    // The right is asked once, while the window is built.
    Body->setDeleteAllowed(m_store.MayDelete());
    QFont bold = Body->NewBtn->font();
    bold.setBold(true);
    Body->NewBtn->setFont(bold);
    HelpPage = QStringLiteral("uchetnye_zapisi.html");
    ui::SetDesignedSize(this, {400, 360});
}

TDepartmentManagerForm* TDepartmentManagerForm::Open(TChildWindowHost& host)
{
    return OpenChildWindow<TDepartmentManagerForm>(
        host, {.name = QStringLiteral("DepartmentManagerForm"), .checkConnection = false},
        {.load = [](TDepartmentManagerForm& w) { w.LoadData(); }});
}

void TDepartmentManagerForm::NewBtnClick()
{
    const std::optional<QString> name = AskText({QStringLiteral("Новый отдел"), QStringLiteral("Наименование:"), {},
                                                 kDepartmentNameLength, QStringLiteral("Создать")});
    // No value means that the input box was cancelled; the store is then not called.
    if (name)
        Refused(m_store.Create(*name));
}

// The old name comes from the current row, so id must belong to that row. An unchanged name is not
// written; the comparison is exact, so a change of letter case alone counts as a rename.
void TDepartmentManagerForm::EditBtnClick(int id)
{
    const QString old = Body->currentText();
    const std::optional<QString> name = AskText({QStringLiteral("Редактирование отдела"),
                                                 QStringLiteral("Новое наименование:"), old, kDepartmentNameLength,
                                                 QStringLiteral("Сохранить")});
    if (name && *name != old)
        Refused(m_store.Rename(id, *name));
}

void TDepartmentManagerForm::DeleteBtnClick(int id)
{
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить отдел?</b>")))
        return;
    Refused(m_store.Delete(id));
}

}  // namespace kv
