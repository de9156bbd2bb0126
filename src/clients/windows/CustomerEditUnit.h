// The contact person card: a client's contact person with a phone, an
// additional phone, an e-mail, Skype and ICQ. Opened from the client card
// (slot 1 of the card receives "update") and from the order window (slot 10
// receives the person's name).
#pragma once

#include "clients/Customers.h"
#include "shell/windows/CatalogueForms.h"

class QLineEdit;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TCustomerEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TCustomerEditForm(AppContext& ctx);

    struct OpenRequest {
        int clientId = 0;
        QString clientName;
        int contactId = 0;      // 0: a new contact person
        QString shownText;      // the row of the client card's list, for the window bar
        WindowRef wnd;
        int prm = 0;            // 1 the client card, 10 the order window
        bool masked = false;    // the client's contacts are hidden from the user
        QString baseName = QStringLiteral("CustomerEditForm");
    };
    // Nothing for a stored contact person that is gone or out of the user's scope.
    static TCustomerEditForm* Open(TChildWindowHost& host, const OpenRequest& request);

    int CLT_ID = 0;
    QString CLT_Name;

    QLineEdit* CustomerName = nullptr;
    QLineEdit* CustomerPhone = nullptr;
    QLineEdit* AddCustomerPhone = nullptr;
    QLineEdit* ContactMail = nullptr;
    QLineEdit* Skype = nullptr;
    QLineEdit* ICQ = nullptr;
    QPushButton* CallBtn = nullptr;
    QPushButton* AddCallBtn = nullptr;
    QPushButton* WhatsAppBtn = nullptr;
    QPushButton* AddWhatsAppBtn = nullptr;
    QPushButton* GoSkypeBtn = nullptr;
    QPushButton* SendBtn = nullptr;

    void LoadCard(const CustomerRecord& r);
    // The contacts show bullets and cannot be changed, called or written to.
    void HideContacts();
    // "Написать": the program's e-mail composer.
    void SendBtnClick();
    bool ReadOnly() const { return m_readOnly; }

protected:
    Refusal Store() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(const QString& url);

    CustomerRecord m_record;
    bool m_hidden = false;
    bool m_readOnly = false;
};

}  // namespace kv
