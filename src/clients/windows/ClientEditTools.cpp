// The tools around the client card's fields: filling the requisites, the
// taxpayer warning, phones, copies between fields, typing aids, calls,
// e-mail, the manager and the windows of the client's other data.
#include "clients/ContactLinks.h"
#include "clients/windows/ClientEditUnit.h"

#include "shell/windows/RequisitesLookup.h"
#include "clients/windows/ManagerUnit.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/CounterpartMailer.h"
#include "shell/windows/ExtractDataUnit.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace kv {

namespace {


}  // namespace

// Connects the controls to their actions. It must run once, after all of them are created: the
// pointers are used as they are, and a second call would make the slots run twice.
void TClientEditForm::wireTools()
{
    connect(OrganizationLabel, &ui::TLinkLabel::clicked, this, ui::Guard([this] { FaceMenu->popup(QCursor::pos()); }));
    connect(FaceMenu, &QMenu::triggered, this, ui::Guard([this](QAction* a) { ApplyFaceType(a->data().toInt()); }));
    connect(INNLabel, &ui::TLinkLabel::clicked, this, ui::Guard([this] { INNMenu->popup(QCursor::pos()); }));
    // The chosen entry becomes the caption of the number field, with a colon added, and the view
    // is then brought into line with it.
    connect(INNMenu, &QMenu::triggered, this, ui::Guard([this](QAction* a) {
        INNLabel->setText(a->text() + u':');
        ActualizeView(-1);
    }));

    connect(FillCardBtn, &QToolButton::clicked, this, ui::Guard(this, &TClientEditForm::FillCardBtnClick));
    connect(FillBtn, &QPushButton::clicked, this, ui::Guard([this] { FillBtnClick(); }));
    connect(FillBankBtn, &QPushButton::clicked, this, ui::Guard([this] { FillBankBtnClick(); }));
    // The online fills start by themselves while the number is typed (with
    // a look-up service only).
    connect(INN, &QLineEdit::textEdited, this, [this](const QString& t) {
        // The visible button stands for an available look-up, and the empty name keeps a filled
        // card from being overwritten. A company's INN has 10 digits and a person's 12, so the
        // look-up starts at the tenth and is tried again on further typing while the name is still
        // empty.
        if (FillBtn->isVisible() && INN->hasFocus() && t.size() >= 10 && ClientOrganization->text().isEmpty())
            ui::RunGuarded([this] { FillBtnClick(false); });
    });
    connect(BIK, &QLineEdit::textEdited, this, [this](const QString& t) {
        // A BIK has exactly 9 digits, so here only the full length starts the look-up.
        if (FillBankBtn->isVisible() && BIK->hasFocus() && t.size() == 9 && BankName->text().isEmpty())
            ui::RunGuarded([this] { FillBankBtnClick(false); });
    });

    connect(CopyPhoneBtn, &QToolButton::clicked, this, ui::Guard([this] { Fax->setText(Phone->text()); }));
    connect(CopyAddressBtn, &QToolButton::clicked, this, ui::Guard([this] { FaktAddress->setText(Address->text()); }));
    // The postal address takes the actual address, or the main one when the actual address is
    // empty.
    connect(CopyFaktAddressBtn, &QToolButton::clicked, this, ui::Guard([this] {
        PostAddress->setText(FaktAddress->text().isEmpty() ? Address->text() : FaktAddress->text());
    }));
    // The branches of eventFilter work only for widgets that have the filter installed, so a field
    // added there must be added here too.
    for (QWidget* w : {static_cast<QWidget*>(INN), static_cast<QWidget*>(Phone), static_cast<QWidget*>(Fax),
                       static_cast<QWidget*>(Address), static_cast<QWidget*>(FaktAddress),
                       static_cast<QWidget*>(PostAddress), static_cast<QWidget*>(ClientDirector),
                       static_cast<QWidget*>(FullName), static_cast<QWidget*>(P2)})
        w->installEventFilter(this);

    connect(P2, &QLineEdit::textEdited, this, ui::Guard([this](const QString& t) {
        // The dots of a date appear after the day and the month.
        if ((t.size() == 2 || t.size() == 5) && !t.endsWith(u'.')) {
            // Typing "01" gives "01." and going on to "01.02" gives "01.02.". setText does not
            // emit textEdited, so this slot does not call itself.
            P2->setText(t + u'.');
            P2->end(false);
        }
    }));
    connect(P2Date, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // While the card is being filled, a date set by code must not replace the loaded text;
        // afterwards a date picked by the user is written into it.
        if (!m_filling && P2Date->isEnabled())
            P2->setText(d.toString(QStringLiteral("dd.MM.yyyy")));
    });
    connect(DR, &QCheckBox::toggled, this, [this](bool on) {
        DRDate->setEnabled(on);
        // Ticking the box puts in today's date by the program's clock, and clearing it goes back
        // to the minimum date. During filling only the enabled state follows, so that the loaded
        // date stays.
        if (!m_filling)
            DRDate->setDate(on ? ctx().clock().now().date() : DRDate->minimumDate());
    });
    connect(ClientGroup, &QComboBox::activated, this, ui::Guard([this] { focusOkSoon(); }));
    connect(PayType, &QComboBox::activated, this, ui::Guard([this] { focusOkSoon(); }));

    connect(CallBtn, &QPushButton::clicked, this, ui::Guard(this, &TClientEditForm::CallBtnClick));
    connect(WhatsAppBtn, &QPushButton::clicked, this, ui::Guard(this, &TClientEditForm::WhatsAppBtnClick));
    connect(SendBtn, &QPushButton::clicked, this, ui::Guard(this, &TClientEditForm::SendBtnClick));
    connect(ManagerBtn, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TClientEditForm::ManagerBtnClick));

    // Makes the slot for one kind of address. The link is looked up at the click and not now, so
    // it may be set after the card is wired, and the kind is copied because the slot outlives this
    // call.
    const auto address = [this](int kind) {
        return [this, kind] {
            if (CardLinks().Address)
                ui::RunGuarded([this, kind] { CardLinks().Address(*this, kind); });
        };
    };
    connect(GetAddress, &QPushButton::clicked, this, address(3));
    connect(GetFaktAddress, &QPushButton::clicked, this, address(4));
    connect(GetPostAddress, &QPushButton::clicked, this, address(5));
    connect(ClientPriceBtn, &QPushButton::clicked, this, [this] {
        // The button is off while the action runs, so a second click cannot start it again. It is
        // enabled outside the guarded body, so leaving that body early does not skip it.
        ClientPriceBtn->setEnabled(false);
        ui::RunGuarded([this] {
            ctx().CheckConnection();
            openTerms();
        });
        ClientPriceBtn->setEnabled(true);
    });
    connect(DocumentBtn, &QPushButton::clicked, this, [this] {
        DocumentBtn->setEnabled(false);
        ui::RunGuarded([this] {
            ctx().CheckConnection();
            // The order matters: CreateClient comes second, so no client is created when there is
            // no documents window to open.
            if (CardLinks().Documents && CreateClient())
                CardLinks().Documents(*this);
        });
        DocumentBtn->setEnabled(true);
    });
    connect(RelationBtn, &QPushButton::clicked, this, [this] {
        // Relations need a stored client. Unlike the documents button, this one does not create it
        // but tells the user.
        if (m_id == 0) {
            ShowInformation(QStringLiteral("Информация"), QStringLiteral("<b>Клиент</b> еще не создан."));
            return;
        }
        if (CardLinks().Relations)
            ui::RunGuarded([this] { CardLinks().Relations(*this); });
    });
    connect(BankBtn, &QPushButton::clicked, this, [this] {
        if (m_id != 0 && CardLinks().BankAccounts)
            ui::RunGuarded([this] { CardLinks().BankAccounts(*this); });
    });
    connect(Contract, &QPushButton::clicked, this, [this] {
        // Saves the card without closing it; the contracts open in any case.
        ui::RunGuarded([this] {
            ctx().CheckConnection();
            // The outcome is judged by m_id below: a new client that was not stored still has 0
            // and opens nothing, while a stored client has its key whether or not this save
            // succeeded.
            OKBtnClick(false);
            if (CardLinks().Contracts && m_id != 0)
                CardLinks().Contracts(*this);
        });
    });
    connect(ATIBtn, &QPushButton::clicked, this, [this] {
        if (CardLinks().AtiCard)
            ui::RunGuarded([this] { CardLinks().AtiCard(*this, INN->text()); });
    });

    connect(AddBtn, &QPushButton::clicked, this, ui::Guard(this, &TClientEditForm::AddBtnClick));
    connect(EditBtn, &QPushButton::clicked, this, ui::Guard(this, &TClientEditForm::EditBtnClick));
    connect(DeleteBtn, &QPushButton::clicked, this, ui::Guard(this, &TClientEditForm::DeleteBtnClick));
    connect(ContactGrid, &QTableWidget::cellDoubleClicked, this, ui::Guard(this, &TClientEditForm::EditBtnClick));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(true); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

// Returning true stops the event here. The focus branches do their work and still pass the event
// on at the end, because the field itself must also see that it gains or loses the focus.
bool TClientEditForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == ContactGrid && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F2) {
            ui::RunGuarded([this] { EditBtnClick(); });
            return true;
        }
        if (key == Qt::Key_Delete) {
            ui::RunGuarded([this] { DeleteBtnClick(); });
            return true;
        }
        // Other keys go on to the grid, so moving about in it works as usual.
        return false;
    }
    const bool in = type == QEvent::FocusIn;
    const bool out = type == QEvent::FocusOut;
    // The check waits until the user leaves the field, so a half-typed number is not looked up,
    // and an empty one is skipped.
    if (watched == INN && out && !INN->text().trimmed().isEmpty()) {
        ui::RunGuarded([this] { CheckKnownInn(); });
    } else if ((watched == Phone || watched == Fax) && (in || out)) {
        // The copy button shows only while a phone field has the focus, and not at all when the
        // contacts are hidden.
        CopyPhoneBtn->setVisible(in && !m_contactsHidden);
        auto* field = static_cast<QLineEdit*>(watched);
        if (in)
            GetFullStr();
        else if (!field->isReadOnly() && !m_filling)
            ui::RunGuarded([this, field] { field->setText(ctx().extractData().GetPhoneNumber(field->text())); });
    } else if ((watched == Address || watched == FaktAddress || watched == PostAddress) && (in || out)) {
        CopyAddressBtn->setVisible(in);
        CopyFaktAddressBtn->setVisible(in);
        GetFullStr();
    } else if (watched == ClientDirector && in) {
        GetFullStr();
    } else if (watched == FullName && type == QEvent::MouseButtonDblClick) {
        // The event ends here, so the field does not also select the word under the mouse.
        FullName->setText(GetCutBack(FullName->text()));
        return true;
    } else if (type == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((watched == Address || watched == FaktAddress || watched == PostAddress) && k->matches(QKeySequence::Paste))
            GetFullStr();
        // A key that yields one character must yield a digit: "7" passes and a typed "." is
        // swallowed, since the textEdited slot adds the dots. Keys without text count as allowed.
        if (watched == P2) {
            // The issue date takes digits, Backspace and a paste.
            const bool allowed = k->text().size() == 1 ? k->text()[0].isDigit() : true;
            // These must be let through before the test below. Backspace and Tab carry a control
            // character as their text, which is not a digit, and a paste is a Ctrl combination;
            // each would be swallowed there.
            if (k->matches(QKeySequence::Paste) || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab
                || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Left || k->key() == Qt::Key_Right)
                return false;
            // A Ctrl combination other than a paste is swallowed as well, even when its text would
            // pass the digit test.
            if (!allowed || k->modifiers() & Qt::ControlModifier)
                return true;
        }
    }
    return TChildForm::eventFilter(watched, event);
}

// This only informs: the number stays in the field. m_id goes along to tell the store which client
// is asking, 0 for a new one.
void TClientEditForm::CheckKnownInn()
{
    if (ClientStore(ctx()).InnKnown(INN->text(), m_id))
        ShowInformation(QStringLiteral("Ошибка создания"), client_texts::InnExists);
}

void TClientEditForm::FillCardBtnClick()
{
    ExtractData& x = ctx().extractData();
    ExtractClipboard(x);
    // With any tag but 1 the card stays untouched. The object belongs to the context and not to
    // this card, so the tag and the values are read only after ExtractClipboard has run.
    if (x.ExtractBtnTag != 1)
        return;
    // From here on the fields are overwritten even where the extracted value is empty. The firm's
    // name goes into both the short and the full name.
    ClientOrganization->setText(x.Firm);
    FullName->setText(x.Firm);
    // Hidden contacts are not written either, so phone, fax and e-mail keep what they hold.
    if (!m_contactsHidden) {
        Phone->setText(x.Phone);
        Fax->setText(x.Fax);
        EMAIL->setText(x.EMail);
    }
    // setText does not emit textEdited, so neither this number nor the BIK below starts an online
    // fill over the extracted values.
    INN->setText(x.INN);
    KPP->setText(x.KPP);
    OGRN->setText(x.OGRN);
    OKATO->setText(x.OKATO);
    OKPO->setText(x.OKPO);
    DirMark->setText(x.Boss);
    Address->setText(x.Address);
    FaktAddress->setText(x.FaktAddress);
    PostAddress->setText(x.PostAddress);
    BankAccount->setText(x.BankAccount);
    BankName->setText(x.Bank);
    CorAccount->setText(x.CorAccount);
    BIK->setText(x.BIK);
}

// The flag tells a press of the button from a start by typing, which passes false. The fields in
// the braces are matched by position, so their order must not change.
void TClientEditForm::FillBtnClick(bool asked)
{
    FillCompany(ctx(), {ClientOrganization, FullName, INN, KPP, OGRN, OKATO, OKPO, ClientDirector, ClientBasis, DirMark, Address},
                asked);
}

// Works like FillBtnClick, with the BIK as the number typed and the bank's name and correspondent
// account beside it.
void TClientEditForm::FillBankBtnClick(bool asked)
{
    FillBank(ctx(), BIK, BankName, CorAccount, asked);
}

void TClientEditForm::CallBtnClick()
{
    // The number must not be used while contacts are hidden, so the click does nothing. The same
    // holds for WhatsApp and e-mail below.
    if (m_contactsHidden)
        return;
    const QString url = PhoneCallUrl(Phone->text());
    // An empty link means that there is nothing to call, and nothing is opened.
    if (!url.isEmpty())
        ctx().opener().open(url);
}

void TClientEditForm::WhatsAppBtnClick()
{
    if (m_contactsHidden)
        return;
    const QString url = WhatsAppUrl(Phone->text());
    if (!url.isEmpty())
        ctx().opener().open(url);
}

void TClientEditForm::SendBtnClick()
{
    const CardMailer mail = FindCardMailer(host());
    // Without a composer reachable from this host the click ends quietly, before any contact is
    // read.
    if (m_contactsHidden || !mail)
        return;
    // The program's composer: the client's address first, then those of its
    // contact persons.
    CardMail m;
    m.sendMode = 1;
    m.clientId = m_id;
    m.label = FullName->text();
    // The address is tested and sent without surrounding spaces, so a field of blanks adds no
    // recipient.
    if (!EMAIL->text().trimmed().isEmpty())
        m.recipients.append({FullName->text(), EMAIL->text().trimmed()});
    // A new client has no stored contact persons to read. The composer opens below even when the
    // list of recipients is empty.
    if (m_id != 0)
        m.recipients += ClientStore(ctx()).ContactMails(m_id);
    mail(m);
}

void TClientEditForm::ManagerBtnClick()
{
    // The manager is changed for a stored client, so a new card has nothing to open.
    if (m_id == 0)
        return;
    ctx().CheckConnection();
    // The manager window may answer after this card is gone. QPointer turns null when the card is
    // destroyed, and the callback then does nothing; a captured this would dangle.
    QPointer<TClientEditForm> self = this;
    // The current manager's key is read from the label's Tag property; where that was never set,
    // toInt gives 0.
    TManagerForm::OpenClientManager(*host(), QStringLiteral("ChangeManagerForm"), m_id,
                                    ManagerNameLabel->property("Tag").toInt(),
                                    QStringLiteral(": ") + shortName(), [self](int managerId) {
                                        if (self)
                                            self->GetClientManager(managerId);
                                    });
}

}  // namespace kv
