// The card of a performer's contact person: name, two phones, e-mail,
// Skype and ICQ. Opened from the performer card's list (slot 2: the card
// reloads its list) and by the windows that pick a contact for an order
// (slot 42: the contact's name).
#pragma once

#include "performers/PerformerContacts.h"
#include "shell/windows/CatalogueForms.h"

class QLineEdit;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TAgentEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TAgentEditForm(AppContext& ctx);

    // A new contact person of the performer (id 0) or a stored one; nullptr
    // when the stored one is not there.
    static TAgentEditForm* Open(TChildWindowHost& host, int id, int workerId, const QString& workerName, WindowRef wnd,
                                int prm, const QString& baseName = QStringLiteral("AgentEditForm"));

    int WRK_ID = 0;
    QString WRK_Name;

    QLineEdit* AgentName = nullptr;
    QLineEdit* AgentPhone = nullptr;
    QLineEdit* AddAgentPhone = nullptr;
    QLineEdit* ContactMail = nullptr;
    QLineEdit* Skype = nullptr;
    QLineEdit* ICQ = nullptr;
    QPushButton* CallBtn = nullptr;      // "Позвонить" beside each phone
    QPushButton* AddCallBtn = nullptr;
    QPushButton* WhatsAppBtn = nullptr;
    QPushButton* SendBtn = nullptr;      // "Написать"
    QPushButton* ChatBtn = nullptr;      // "Начать чат"

    // The phones, the messenger and the mail through the desktop's
    // programs.
    void CallBtnClick(QLineEdit* phone);
    void WhatsAppBtnClick();
    void SendBtnClick();
    void ChatBtnClick();

    void LoadCard(const ContactPerson& c);
    // A stored contact of a verified performer, or without the right to
    // edit performers, is for reading: its save button is hidden.
    void ApplyRules();

protected:
    Refusal Store() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ContactPersonStore m_store;
};

}  // namespace kv
