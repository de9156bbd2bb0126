/*
 * Lists the user accounts and leads from a row to the windows that work on that user. ReadRows
 * takes the accounts from the store, keeps them in m_rows and hands the list an ID with ready HTML
 * for each. The salary and action log buttons look the ID up in m_rows again, because their
 * windows need the user's text or name, while the card gets by with the ID alone.
 */
#include "admin/windows/UserManagerUnit.h"

#include "admin/windows/ActionsKeeperUnit.h"
#include "admin/windows/SalaryUnit.h"
#include "admin/windows/UserEditUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/ErrorReport.h"
#include "ui/SearchGrid.h"
#include "ui/WindowSize.h"

#include <QPushButton>
#include <QTableWidget>

namespace kv {

TUserManagerForm::TUserManagerForm(AppContext& ctx)
    : TCatalogueListForm(ctx, {QStringLiteral("Пользователи"), QStringLiteral("Статусы")}), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Управление пользователями"));
    Body->List->setCaption(QStringLiteral("Пользователи в системе"));
    Body->List->setHtmlText(true);
    SalaryBtn = Body->addButton(QStringLiteral("Зарплата"));
    SalaryBtn->setObjectName(QStringLiteral("SalaryBtn"));
    ActionsBtn = Body->addButton(QStringLiteral("Журнал действий"));
    ActionsBtn->setObjectName(QStringLiteral("ActionsBtn"));
    // The action log is read only with its own right.
    ActionsBtn->setVisible(ctx.rights().ACCESS_CONTROL_ACTION);
    connect(SalaryBtn, &QPushButton::clicked, this, [this] {
        // An ID of 0 means no current row, and the click then does nothing.
        if (const int id = Body->currentId())
            ui::RunGuarded([this, id] { SalaryBtnClick(id); });
    });
    connect(ActionsBtn, &QPushButton::clicked, this, [this] {
        if (const int id = Body->currentId())
            ui::RunGuarded([this, id] { ActionsBtnClick(id); });
    });
    DependentWindows = {QStringLiteral("UserEditForm"), QStringLiteral("SalaryForm")};
    HelpPage = QStringLiteral("uchetnye_zapisi.html");
    ui::SetDesignedSize(this, {520, 440});
}

TUserManagerForm* TUserManagerForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TUserManagerForm>(
        host, {.name = QStringLiteral("UserManagerForm"), .single = true, .command = command},
        {.load =
             [](TUserManagerForm& w) {
                 w.LoadData();
                 w.Body->List->Grid->setFocus();
             }});
}

QString TUserManagerForm::RowHtml(const UserRow& row)
{
    const QString dot = row.SignedIn ? QStringLiteral("#ABDC18") : QStringLiteral("#DBDBDB");
    // Names are escaped because the list shows HTML: a name such as "A<b" would otherwise be read
    // as markup. The three values go into one arg call, which substitutes them in a single pass,
    // so a "%1" inside a name stays as typed.
    return QStringLiteral("<font color=\"%1\">●</font> <b>%2</b> — %3")
        .arg(dot, row.FullName.toHtmlEscaped(), row.StatusName.toHtmlEscaped());
}

QList<catalogue::Row> TUserManagerForm::ReadRows()
{
    // The copy is replaced on each read, so the button handlers see the same accounts as the rows
    // built here.
    m_rows = m_store.List();
    QList<catalogue::Row> rows;
    for (const UserRow& r : m_rows)
        rows.append({r.ID, RowHtml(r)});
    return rows;
}

void TUserManagerForm::NewBtnClick()
{
    TUserEditForm::Open(*host(), 0);
}

void TUserManagerForm::EditBtnClick(int id)
{
    TUserEditForm::Open(*host(), id);
}

void TUserManagerForm::DeleteBtnClick(int id)
{
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Вы действительно хотите <b>удалить пользователя?</b>")))
        return;
    Refused(m_store.Deactivate(id));
}

QWidget* TUserManagerForm::SalaryBtnClick(int id)
{
    // An ID that is absent from the last read opens nothing and gives nullptr.
    for (const UserRow& r : m_rows)
        if (r.ID == id)
            return TSalaryForm::Open(*host(), id, UserStore::RowText(r));
    return nullptr;
}

// The log window is given the full name from the kept row, not the ID, and nullptr comes back when
// the row isn't found.
QWidget* TUserManagerForm::ActionsBtnClick(int id)
{
    for (const UserRow& r : m_rows)
        if (r.ID == id)
            return TActionsKeeperForm::Open(*host(), r.FullName);
    return nullptr;
}

}  // namespace kv
