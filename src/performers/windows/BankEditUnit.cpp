/*
 * Shows one bank account in a form and saves it back. Open reads the record before any window
 * exists, so an account that cannot be found opens nothing; LoadCard then fills the boxes and
 * keeps the owner, the id and, for the main account, the record as read. Store gathers the boxes
 * into a new record and passes it to BankAccountStore with that kept copy. A store is made afresh
 * from owner and id for each use, so LoadCard must run before Store.
 */
#include "performers/windows/BankEditUnit.h"

#include "shell/windows/RequisitesLookup.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/BoxRules.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TBankEditForm::TBankEditForm(AppContext& ctx) : TCatalogueCardForm(ctx)
{
    setWindowTitle(QStringLiteral("Новый банковский счет"));
    auto* col = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // A field of a column of Банки (named as the field), as long as the column.
    auto field = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        // The limit is looked up by the object name, so the name given here must stay the same as
        // the column's.
        ui::LimitToColumn(e, QStringLiteral("Банки"), e->objectName());
        return e;
    };
    Title = field("Title");
    BankAccount = field("BankAccount");
    BankName = field("BankName");
    CorAccount = field("CorAccount");
    BIK = field("BIK");
    // The codes show all of their digits, whatever their columns allow.
    for (const auto& [box, digits] : {std::pair<QLineEdit*, int>{BankAccount, 20}, {CorAccount, 20}, {BIK, 9}})
        ui::ShowDigitsWhole(box, digits);
    form->addRow(new QLabel(QStringLiteral("<font color=\"#FF0000\">*</font> Название:"), this), Title);
    form->addRow(QStringLiteral("Номер счета:"), BankAccount);
    form->addRow(QStringLiteral("Банк:"), BankName);
    form->addRow(QStringLiteral("Корр. счет:"), CorAccount);
    BIKFillBtn = new ui::TLinkLabel(QStringLiteral("Заполнить"), this);
    // Hiding the link without a lookup service also stops the lookup on typing, since the handler
    // below tests its visibility.
    BIKFillBtn->setVisible(LookupServiceSet(ctx));
    BIKFillBtn->setObjectName(QStringLiteral("BIKFillBtn"));
    BIKFillBtn->setToolTip(QStringLiteral("Автоматическое заполнение реквизитов банка по БИК"));
    auto* bikRow = new QHBoxLayout;
    bikRow->addWidget(BIK, 1);
    bikRow->addWidget(BIKFillBtn);
    form->addRow(QStringLiteral("БИК:"), bikRow);
    col->addLayout(form);
    col->addStretch(1);
    col->addLayout(ButtonRow());
    OKBtn->setDefault(true);
    connect(BIKFillBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { BIKFillClick(); }));
    connect(BIK, &QLineEdit::textEdited, this, [this] {
        // textEdited comes from the user's typing and not from setText, so loading a card starts
        // no lookup. The ninth character starts one, and only while the bank's name is empty, so a
        // name already entered is not replaced by mere typing.
        if (BIKFillBtn->isVisible() && BIK->hasFocus() && BIK->text().size() == 9 && BankName->text().isEmpty())
            ui::RunGuarded([this] { BIKFillClick(false); });
    });
    HelpPage = QStringLiteral("bankovskie_scheta.html");
    ui::SetDesignedSize(this, {420, 220});
    ui::KeepFrameAround(this);
}

TBankEditForm* TBankEditForm::Open(TChildWindowHost& host, BankOwner owner, int ownerId, int id, const QString& baseName)
{
    kv::BankAccount a;
    if (id != 0) {
        std::optional<kv::BankAccount> stored = BankAccountStore(host.app(), owner, ownerId).Load(id);
        if (!stored)
            return nullptr;
        a = *stored;
    }
    const QString caption = id != 0 ? QStringLiteral("Редактирование банковского счета") : QStringLiteral("Новый банковский счет");
    return OpenChildWindow<TBankEditForm>(host, {.name = baseName},
                                          {.prepare =
                                               [&](TBankEditForm& w) {
                                                   w.setWindowTitle(caption);
                                                   w.LoadCard(owner, ownerId, a, id != 0);
                                               },
                                           .load =
                                               [id](TBankEditForm& w) {
                                                   // A new account, or a stored one whose save button
                                                   // is hidden, starts in the name box instead of on
                                                   // the button.
                                                   if (id != 0 && w.OKBtn->isVisible())
                                                       w.OKBtn->setFocus();
                                                   else
                                                       w.Title->setFocus();
                                               }});
}

void TBankEditForm::LoadCard(BankOwner owner, int ownerId, const kv::BankAccount& a, bool stored)
{
    m_owner = owner;
    m_ownerId = ownerId;
    ID = a.ID;
    // Only the main account is compared with its earlier state on saving; for the others m_read is
    // empty and Save gets no earlier record.
    m_read = a.ID == kMainBankAccount ? std::optional<kv::BankAccount>(a) : std::nullopt;
    SetMode(stored ? 1 : 0);
    Title->setText(a.Title);
    Title->setEnabled(a.ID != kMainBankAccount);
    BankAccount->setText(a.Account);
    BankName->setText(a.BankName);
    CorAccount->setText(a.CorAccount);
    BIK->setText(a.BIK);
    // Whether the card can be saved depends on the owner as the store judges it, not on the
    // account.
    OKBtn->setVisible(BankAccountStore(ctx(), owner, ownerId).Editable());
}

void TBankEditForm::BIKFillClick(bool asked)
{
    FillBank(ctx(), BIK, BankName, CorAccount, asked);
}

Refusal TBankEditForm::Store()
{
    kv::BankAccount a;
    a.ID = ID;
    a.Title = Title->text();
    a.Account = BankAccount->text();
    a.BankName = BankName->text();
    a.CorAccount = CorAccount->text();
    a.BIK = BIK->text();
    const Refusal r = BankAccountStore(ctx(), m_owner, m_ownerId).Save(a, m_read);
    // An empty refusal means success. Only then is the id taken back from the record; after a
    // refusal the card keeps its old id, and the caller gets the reason.
    if (!r)
        ID = a.ID;
    return r;
}

}  // namespace kv
