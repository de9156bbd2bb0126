/*
 * Lists the bank accounts of one owner and passes each command to BankAccountStore or to the
 * account's card. SetOwner records whose accounts are shown and fits the buttons to what the store
 * allows; ReadRows and the commands all rely on that owner. The window keeps no accounts itself:
 * after a change made here it calls LoadData to read the list again.
 */
#include "performers/windows/BankManagerUnit.h"

#include "performers/windows/BankEditUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QPushButton>
#include <QTableWidget>

namespace kv {

TBankManagerForm::TBankManagerForm(AppContext& ctx)
    : TCatalogueListForm(ctx, {QStringLiteral("Банки"), QStringLiteral("Фирмы"), QStringLiteral("Клиенты"),
                               QStringLiteral("Исполнители")})
{
    setWindowTitle(QStringLiteral("Банковские счета"));
    Body->List->setSearchVisible(false);
    DefaultBtn = Body->addButton(QStringLiteral("По умолчанию"));
    DefaultBtn->setObjectName(QStringLiteral("DefaultBtn"));
    connect(DefaultBtn, &QPushButton::clicked, this, ui::Guard([this] { DefaultBtnClick(); }));
    // The same string is the default base name in TBankEditForm::Open; the two must be changed
    // together.
    DependentWindows = {QStringLiteral("BankEditForm")};
    HelpPage = QStringLiteral("bankovskie_scheta.html");
    ui::SetDesignedSize(this, {420, 300});
    ui::KeepFrameAround(this);
}

TBankManagerForm* TBankManagerForm::Open(TChildWindowHost& host, BankOwner owner, int ownerId, const QString& ownerName,
                                         const QString& baseName)
{
    const QString caption = QStringLiteral("Банковские счета — ") + ownerName;
    return OpenChildWindow<TBankManagerForm>(host, {.name = baseName},
                                             {.prepare =
                                                  [&](TBankManagerForm& w) {
                                                      w.setWindowTitle(caption);
                                                      // The owner is set in the prepare step because
                                                      // LoadData runs in the load step, and with owner id
                                                      // 0 ReadRows would give an empty list.
                                                      w.SetOwner(owner, ownerId);
                                                  },
                                              .load =
                                                  [](TBankManagerForm& w) {
                                                      w.LoadData();
                                                      w.Body->List->Grid->setFocus();
                                                  }});
}

void TBankManagerForm::SetOwner(BankOwner owner, int ownerId)
{
    m_owner = owner;
    m_ownerId = ownerId;
    BankAccountStore store(ctx(), owner, ownerId);
    QString label = store.ListLabel();
    // The store's label loses its last character before it becomes the caption; chop leaves an
    // empty label empty.
    label.chop(1);
    Body->List->setCaption(label, false);
    const bool editable = store.Editable();
    Body->NewBtn->setVisible(editable);
    DefaultBtn->setVisible(editable);
    Body->setDeleteAllowed(editable);
}

QList<catalogue::Row> TBankManagerForm::ReadRows()
{
    QList<catalogue::Row> rows;
    // Until an owner is set there is nothing to read, and the store is not asked.
    if (m_ownerId == 0)
        return rows;
    for (const BankListRow& r : BankAccountStore(ctx(), m_owner, m_ownerId).List())
        rows.append({r.id, r.name, r.isDefault, {}, {}, {}});
    return rows;
}

void TBankManagerForm::NewBtnClick()
{
    // Id 0 asks the card for a new account.
    TBankEditForm::Open(*host(), m_owner, m_ownerId, 0);
}

void TBankManagerForm::EditBtnClick(int id)
{
    TBankEditForm::Open(*host(), m_owner, m_ownerId, id);
}

void TBankManagerForm::DefaultBtnClick()
{
    const int id = Body->currentId();
    if (id == 0)
        return;
    // Refused is true when the store declined, so the list is read again only after the default
    // has really changed.
    if (!Refused(BankAccountStore(ctx(), m_owner, m_ownerId).SetDefault(id)))
        LoadData();
}

void TBankManagerForm::DeleteBtnClick(int id)
{
    BankAccountStore store(ctx(), m_owner, m_ownerId);
    // For the main account the user is not asked to confirm: the store's answer goes straight to
    // Refused and the list is left as it is.
    if (id == kMainBankAccount) {
        Refused(store.Delete(id));
        return;
    }
    // The connection is checked before the question is put, not after the user has already agreed.
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Вы действительно хотите <b>удалить банковский счет?</b>")))
        return;
    if (!Refused(store.Delete(id)))
        LoadData();
}

}  // namespace kv
