/*
 * Maintains a list of payment wordings in which the text itself is the key. ReadRows numbers the
 * rows by their place in m_list, so an id holds only until the next LoadData. The handlers turn
 * the id back into its text, pass that to a PayCondStore of the current Kind, reload the list and
 * then tell the opener through OwnerRefresh.
 */
#include "firms/windows/PayCondManagerUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/SearchGrid.h"
#include "ui/WindowSize.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kv {

TPayCondManagerForm::TPayCondManagerForm(AppContext& ctx) : TCatalogueListForm(ctx, {QStringLiteral("SMS")})
{
    setWindowTitle(QStringLiteral("Условия оплаты"));
    Body->List->setSearchVisible(false);
    Body->List->setCaption(QStringLiteral("Варианты условий оплаты в системе"), false);
    Body->EditBtn->setText(QStringLiteral("Редактировать"));
    // The right is read once, when the window is made; DeleteBtnClick asks for the result again
    // through deleteAllowed.
    Body->setDeleteAllowed(ctx.rights().ACCESS_EDITOR_ADV_DEL);
    HelpPage = QStringLiteral("usloviya_oplaty.html");
    ui::SetDesignedSize(this, {420, 360});
    ui::KeepFrameAround(this);
}

TPayCondManagerForm* TPayCondManagerForm::Open(TChildWindowHost& host, int condType, QAction* command)
{
    // Only the parity counts: 1 and 21 give the clients' list, 2 and 22 the performers'. The
    // ribbon and the terms windows thus share one window name per list.
    const bool client = condType % 2 == 1;
    const QString name = client ? QStringLiteral("ClientPayCondForm") : QStringLiteral("WorkerPayCondForm");
    const QString caption = client ? QStringLiteral("Условия оплаты клиента") : QStringLiteral("Условия оплаты исполнителю");
    return OpenChildWindow<TPayCondManagerForm>(host, {.name = name, .single = true, .command = command},
                                                {.prepare =
                                                     [&](TPayCondManagerForm& w) {
                                                         // Has to be set before LoadData, because Kind()
                                                         // chooses the store by it.
                                                         w.CondType = condType;
                                                         w.setWindowTitle(caption);
                                                     },
                                                 .load =
                                                     [](TPayCondManagerForm& w) {
                                                         w.LoadData();
                                                         w.Body->List->Grid->setFocus();
                                                     }});
}

QList<catalogue::Row> TPayCondManagerForm::ReadRows()
{
    // Ids are positions plus one, which leaves 0 for no selection: the third wording has id 3 and
    // is m_list[2].
    m_list = PayCondStore(ctx(), Kind()).List();
    QList<catalogue::Row> rows;
    for (int i = 0; i < m_list.size(); ++i)
        rows.append({i + 1, m_list[i], false, {}, {}, {}});
    return rows;
}

QString TPayCondManagerForm::CurrentWording() const
{
    const int id = Body->currentId();
    // An id outside the list, such as 0 with no row selected, gives an empty string.
    return id >= 1 && id <= m_list.size() ? m_list[id - 1] : QString();
}

std::optional<QString> TPayCondManagerForm::ask(const QString& title, const QString& label, const QString& text,
                                                const QString& button)
{
    TInputBoxForm box(this);
    box.setWindowTitle(title);
    box.InputLabel->setText(label);
    box.SetMaxLength(kPayCondLength);
    box.InputText->setText(text);
    box.OKBtn->setText(button);
    box.exec();
    // Tag 1 marks a confirmed box. An empty text that was confirmed is still returned as a value,
    // so callers can tell it from a cancel.
    if (box.Tag != 1)
        return std::nullopt;
    return box.InputText->text();
}

void TPayCondManagerForm::changed(const QString& wording)
{
    // The list is reread first, so m_list is already current when the opener's function runs.
    LoadData();
    if (OwnerRefresh)
        OwnerRefresh(wording);
}

void TPayCondManagerForm::NewBtnClick()
{
    const std::optional<QString> text = ask(QStringLiteral("Новые условия"), QStringLiteral("Формулировка:"), {}, QStringLiteral("Создать"));
    if (!text)
        return;
    if (Refused(PayCondStore(ctx(), Kind()).Create(*text)))
        return;
    // The list is searched for the text as PayCondWording returns it, which need not equal what
    // was typed.
    const QString created = PayCondWording(*text);
    LoadData();
    // If the wording is not found, indexOf gives -1 and the id becomes 0, the value for no row.
    // The selection has to come between the reload and the opener's refresh, so changed() is not
    // used here.
    Body->List->selectId(int(m_list.indexOf(created)) + 1);
    if (OwnerRefresh)
        OwnerRefresh(created);
}

void TPayCondManagerForm::EditBtnClick(int id)
{
    if (id < 1 || id > m_list.size())
        return;
    const QString old = m_list[id - 1];
    const std::optional<QString> text = ask(QStringLiteral("Редактирование условий оплаты"), QStringLiteral("Новая формулировка:"),
                                            old, QStringLiteral("Сохранить"));
    // A cancelled or unchanged text ends here, without a store call or a refresh.
    if (!text || *text == old)
        return;
    if (Refused(PayCondStore(ctx(), Kind()).Rename(old, *text)))
        return;
    changed(PayCondWording(*text));
}

void TPayCondManagerForm::DeleteBtnClick(int id)
{
    // The permission is tested here too, not only through the state of the button.
    if (id < 1 || id > m_list.size() || !Body->deleteAllowed())
        return;
    const QString text = m_list[id - 1];
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить условия оплаты?</b>")))
        return;
    if (Refused(PayCondStore(ctx(), Kind()).Delete(text)))
        return;
    // The empty wording tells the opener that a text was deleted.
    changed({});
}

}  // namespace kv
