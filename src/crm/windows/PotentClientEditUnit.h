// The CRM contact card: the few fields the CRM works with (name, phone,
// e-mail, address, notes, a planned call with its reminder, the personal
// mark of a new contact) of one row of any tab of the CRM window, and the
// conversions between the kinds: a potential client or another contact
// becomes a client or a performer, another contact a potential client, a
// client a potential client. Nothing is lost by a conversion: the target is
// stored first and the source goes (when the user says so) only with it.
#pragma once

#include "crm/Crm.h"
#include "shell/windows/CatalogueForms.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TPotentClientEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TPotentClientEditForm(AppContext& ctx);

    // Opens the card of a row of a kind (0: a new row); nothing when the row
    // is gone or the user may not see it.
    static TPotentClientEditForm* Open(TChildWindowHost& host, int type, int id);

    int ContactType = crm::Potential;
    // The client whose notes move to the new contact (the client-to-potential
    // conversion); 0 otherwise.
    int CLT_CRM_ID = 0;

    QLineEdit* ClientOrganization = nullptr;  // "Контакт:"
    QLineEdit* Phone = nullptr;
    QLineEdit* EMAIL = nullptr;
    QLineEdit* Address = nullptr;
    QPlainTextEdit* ContactMemo = nullptr;     // "Заметки:"
    QCheckBox* NeedRing = nullptr;             // "Позвонить"
    QDateEdit* RingDate = nullptr;
    QTimeEdit* RingTime = nullptr;
    QCheckBox* NeedRemember = nullptr;         // "Напоминание"
    QCheckBox* MyContact = nullptr;            // "Личный контакт"
    QPushButton* SendBtn = nullptr;            // "Сообщение"
    ui::TLinkLabel* OpenClientCardBtn = nullptr;  // "Карточка клиента"
    ui::TLinkLabel* ChangeBtn = nullptr;          // "> Наш клиент"
    ui::TLinkLabel* PerformerBtn = nullptr;       // "> Исполнитель"
    ui::TLinkLabel* PotentBtn = nullptr;          // "> Потенциальный клиент" (another contact)
    ui::TLinkLabel* ClientToPotentBtn = nullptr;  // "> Потенциальный клиент" (a client)

    // Shows a row of the kind (new when card.ID is 0).
    void LoadCard(const CrmCard& card);
    CrmCard Card() const;
    bool ContactsHidden() const { return m_card.ContactsHidden; }

    void NeedRingClick(bool on);
    void SendBtnClick();
    void ChangeBtnClick();
    void PerformerBtnClick();
    void PotentBtnClick();
    void ClientToPotentBtnClick();
    void OpenClientCardBtnClick();

protected:
    Refusal Store() override;

private:
    // The editors' limits: the columns of the card's kind.
    void limitFields();
    void showLinks();
    QString captionOf() const;

    CrmCard m_card;
};

}  // namespace kv
