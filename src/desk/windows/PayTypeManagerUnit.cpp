/*
 * Lists the payment methods and creates, renames or deletes them through PayTypeStore. Rows are
 * addressed by position, while the store works by name, so each action first turns the row's id
 * into a name from m_list. A change that goes through is followed by LoadData, which renews the
 * rows and m_list together; a cancelled or refused one leaves the list as it is.
 */
#include "desk/windows/PayTypeManagerUnit.h"

#include "desk/PayTypeList.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/SearchGrid.h"
#include "ui/WindowSize.h"

#include <QLineEdit>
#include <QPushButton>

namespace kv {

// The delete right is read once, here; DeleteBtnClick asks Body for it again before acting.
TPayTypeManagerForm::TPayTypeManagerForm(AppContext& ctx) : TCatalogueListForm(ctx, {QStringLiteral("SMS")})
{
    setWindowTitle(QStringLiteral("Способы расчета"));
    Body->List->setSearchVisible(false);
    Body->List->setCaption(QStringLiteral("Способы расчета в системе:"), false);
    Body->EditBtn->setText(QStringLiteral("Переименовать"));
    Body->setDeleteAllowed(ctx.rights().ACCESS_EDITOR_ADV_DEL);
    HelpPage = QStringLiteral("parametry_sistemy.html");
    ui::SetDesignedSize(this, {420, 360});
    ui::KeepFrameAround(this);
}

// Using the command while the window is open brings up the same window and reads the list again.
TPayTypeManagerForm* TPayTypeManagerForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TPayTypeManagerForm>(
        host, {.name = QStringLiteral("PayTypeManagerForm"), .single = true, .command = command},
        {.load =
             [](TPayTypeManagerForm& w) {
                 w.LoadData();
                 w.Body->CloseBtn->setFocus();
             },
         .reactivated = [](TPayTypeManagerForm& w) { w.LoadData(); }});
}

// The id is the position plus one, so id 3 means m_list[2]. Ids hold only until the next read. The
// first kStandardPayTypes rows are flagged as standard.
QList<catalogue::Row> TPayTypeManagerForm::ReadRows()
{
    // Fresh from the database: another workstation may have changed it.
    m_list = PayTypeStore(ctx()).List();
    QList<catalogue::Row> rows;
    for (int i = 0; i < m_list.size(); ++i)
        rows.append({i + 1, m_list[i], i < kStandardPayTypes, {}, {}, {}});
    return rows;
}

// Returns nullopt unless the box was closed with Tag 1. An accepted empty text is returned as such
// and goes on to the caller.
std::optional<QString> TPayTypeManagerForm::ask(const QString& title, const QString& label, const QString& text,
                                                const QString& button)
{
    TInputBoxForm box(this);
    box.setWindowTitle(title);
    box.InputLabel->setText(label);
    box.SetMaxLength(kPayTypeNameLength);
    box.InputText->setText(text);
    box.OKBtn->setText(button);
    box.exec();
    if (box.Tag != 1)
        return std::nullopt;
    return box.InputText->text();
}

void TPayTypeManagerForm::NewBtnClick()
{
    ctx().CheckConnection();
    const std::optional<QString> name =
        ask(QStringLiteral("Новый способ расчета"), QStringLiteral("Наименование:"), {}, QStringLiteral("Создать"));
    if (!name || Refused(PayTypeStore(ctx()).Create(*name)))
        return;
    LoadData();
    // Selects the last row, where the new name is expected: when the list grows from 6 to 7 names,
    // id 7.
    Body->List->selectId(int(m_list.size()));
}

void TPayTypeManagerForm::EditBtnClick(int id)
{
    if (id < 1 || id > m_list.size())
        return;
    ctx().CheckConnection();
    // The name is copied before the box opens, because m_list may be read again meanwhile and the
    // position could then mean another method.
    const QString old = m_list[id - 1];
    const std::optional<QString> name = ask(QStringLiteral("Переименование способа расчета"),
                                            QStringLiteral("Новое наименование:"), old, QStringLiteral("Сохранить"));
    // An unchanged name ends here, without a call to the store.
    if (!name || *name == old)
        return;
    if (Refused(PayTypeStore(ctx()).Rename(old, *name)))
        return;
    LoadData();
}

// An id outside the list or a missing right ends it silently; a standard method is refused with a
// message before the question is asked.
void TPayTypeManagerForm::DeleteBtnClick(int id)
{
    if (id < 1 || id > m_list.size() || !Body->deleteAllowed())
        return;
    ctx().CheckConnection();
    // The name now: the list may be read again while the question is open.
    const QString chosen = m_list[id - 1];
    // The same limit as in ReadRows, on the zero-based position: if it were 3, ids 1 to 3 would be
    // refused and id 4 could be deleted.
    if (id - 1 < kStandardPayTypes) {
        Refused(catalogue::DeleteRefused(QStringLiteral("<b>Невозможно удалить</b> стандартный способ расчета.")));
        return;
    }
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("<b>Удаление</b> данного способа расчета <b>отразится на всех заказах</b>!<br>"
                                    "Вы действительно хотите <b>удалить способ расчета?</b>")))
        return;
    if (Refused(PayTypeStore(ctx()).Delete(chosen)))
        return;
    LoadData();
}

}  // namespace kv
