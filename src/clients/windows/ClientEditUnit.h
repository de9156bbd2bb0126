// The client card: a client's names, category, contacts, requisites,
// addresses, bank details, signatory, pay type, a private person's passport
// and the list of its contact persons. It creates and edits one row of
// Клиенты; the contact persons are edited in their own card.
//
// A new card is stored as soon as something needs the client's key (its
// first contact person, its documents or terms): "create-first" stores the
// name, the category, the manager and the face type, and the card goes on
// as a stored one. OK checks and stores the whole card, hands the short
// name to the opener's slot (7 the order window, 11 the client list opened
// from one) and closes.
//
// Around the fields: filling the requisites from the clipboard or by INN
// and BIK from the look-up service, a warning for a known INN, phones in the
// stored form, copy buttons between phone and fax and between the
// addresses, the legal form switched by a double click on the full name,
// calls, WhatsApp and e-mail through the desktop's programs, the manager
// picker, and the windows of the client's other data (terms, files,
// relationship history, bank accounts, contracts, addresses, categories,
// the freight exchange), each shown only while its window is available.
#pragma once

#include "clients/Clients.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TClientEditForm : public TChildForm {
    Q_OBJECT

public:
    explicit TClientEditForm(AppContext& ctx);

    // The windows of the client's other data, opened from the card's links.
    // A link is shown only while its window is set here (the program sets
    // them as the windows exist).
    struct Links {
        std::function<void(TClientEditForm&)> Terms;         // "Условия": the client's terms
        std::function<void(TClientEditForm&)> Documents;     // "Документы": the client's files
        std::function<void(TClientEditForm&)> Relations;     // "Взаимоотношения"
        std::function<void(TClientEditForm&)> BankAccounts;  // "Доп. счета"
        std::function<void(TClientEditForm&)> Contracts;     // "Договор"
        // The address dialog for the legal (3), actual (4) or postal (5)
        // address; it writes the composed address back with SetAddress.
        std::function<void(TClientEditForm&, int kind)> Address;
        // "Изменить" beside the category: the categories window, which
        // hands a category it creates back to the card (slot 6).
        std::function<void(TClientEditForm&)> Categories;
        // "Сведения АТИ": the firm of the INN at the freight exchange.
        std::function<void(TClientEditForm&, const QString& inn)> AtiCard;
    };
    static Links& CardLinks();

    struct OpenRequest {
        int id = 0;  // 0: a new client
        QString baseName = QStringLiteral("ClientEditForm");
        // The window that receives the short name, and its slot (7 the order
        // window, 11 the client list that an order window opened).
        WindowRef wnd;
        int prm = 0;
        // The window caption ("" for "Новый Клиент" / "Редактирование Клиента").
        QString caption;
    };
    // Opens the card through the protocol; nothing for a stored client that
    // is gone or lies outside the user's scope.
    static TClientEditForm* Open(TChildWindowHost& host, const OpenRequest& request);

    WindowRef Wnd;
    int Prm = 0;
    // Work the opener stores with the client, in the transaction of OK's
    // save (the CRM window's conversion of a contact, slot 30).
    std::function<void(int clientId)> StoreWith;

    // ---- Fields ------------------------------------------------------------
    ui::TLinkLabel* OrganizationLabel = nullptr;  // "Клиент:", a click offers the face types
    QLineEdit* ClientOrganization = nullptr;
    QLabel* FullNameLabel = nullptr;
    QLineEdit* FullName = nullptr;
    QComboBox* ClientGroup = nullptr;
    QPushButton* GroupManagerBtn = nullptr;      // "Изменить": the categories
    QLabel* PhoneStar = nullptr;
    QLineEdit* Phone = nullptr;
    QToolButton* CopyPhoneBtn = nullptr;         // the phone into the fax
    QLineEdit* Fax = nullptr;
    QLabel* MailStar = nullptr;
    QLineEdit* EMAIL = nullptr;
    QPushButton* CallBtn = nullptr;
    QPushButton* WhatsAppBtn = nullptr;
    QPushButton* SendBtn = nullptr;
    QPlainTextEdit* ClientContacts = nullptr;
    ui::TLinkLabel* INNLabel = nullptr;          // "ИНН:", a click offers the kinds
    QLineEdit* INN = nullptr;
    QLabel* KPPLabel = nullptr;
    QLineEdit* KPP = nullptr;
    QPushButton* FillBtn = nullptr;              // "Заполнить" by INN
    QLineEdit* OGRN = nullptr;
    QLineEdit* OKATO = nullptr;
    QLineEdit* OKPO = nullptr;
    QWidget* CodesPanel = nullptr;               // OGRN, OKTMO, OKPO
    QWidget* PassportPanel = nullptr;
    QLineEdit* P0 = nullptr;                     // "Серия:"
    QLineEdit* P1 = nullptr;                     // "Номер паспорта:"
    QLineEdit* P2 = nullptr;                     // "Дата выдачи:"
    QDateEdit* P2Date = nullptr;
    QLineEdit* P3 = nullptr;                     // "Кем выдан:"
    QLineEdit* P4 = nullptr;                     // "Код подразделения:"
    QCheckBox* DR = nullptr;                     // "Дата рождения:"
    QDateEdit* DRDate = nullptr;
    QLabel* AddressLabel = nullptr;
    QLineEdit* Address = nullptr;
    QLabel* FaktAddressLabel = nullptr;
    QLineEdit* FaktAddress = nullptr;
    QLineEdit* PostAddress = nullptr;
    QPushButton* GetAddress = nullptr;
    QPushButton* GetFaktAddress = nullptr;
    QPushButton* GetPostAddress = nullptr;
    QToolButton* CopyAddressBtn = nullptr;       // legal into actual
    QToolButton* CopyFaktAddressBtn = nullptr;   // actual (or legal) into postal
    QLineEdit* BankAccount = nullptr;
    QLineEdit* BankName = nullptr;
    QLineEdit* CorAccount = nullptr;
    QLineEdit* BIK = nullptr;
    QPushButton* FillBankBtn = nullptr;
    QWidget* SignatoryPanel = nullptr;           // "В лице:", "на основании:"
    QLineEdit* ClientDirector = nullptr;
    QLineEdit* ClientBasis = nullptr;
    QLabel* DirMarkLabel = nullptr;
    QLineEdit* DirMark = nullptr;
    QComboBox* PayType = nullptr;
    QCheckBox* UseDetails = nullptr;             // "Подробные ПД"
    QLabel* ManagerLabel = nullptr;              // "Менеджер:" as a caption
    ui::TLinkLabel* ManagerBtn = nullptr;        // "Менеджер:" as a link to the picker
    QLabel* ManagerNameLabel = nullptr;
    QTableWidget* ContactGrid = nullptr;         // the contact persons: hidden ID, text
    QPushButton* AddBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QToolButton* FillCardBtn = nullptr;          // the requisites from the clipboard
    QPushButton* ClientPriceBtn = nullptr;       // "Условия"
    QPushButton* DocumentBtn = nullptr;          // "Документы"
    QPushButton* RelationBtn = nullptr;          // "Взаимоотношения"
    QPushButton* BankBtn = nullptr;              // "Доп. счета"
    QPushButton* Contract = nullptr;             // "Договор"
    QPushButton* ATIBtn = nullptr;               // "Сведения АТИ"
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QMenu* FaceMenu = nullptr;
    QMenu* INNMenu = nullptr;

    // The client's ID (0 while not stored).
    int ClientID() const { return m_id; }
    // 0 a new card ("Создать"), 1 a stored client ("Сохранить").
    int Mode() const { return m_id == 0 ? 0 : 1; }
    bool ReadOnly() const { return m_readOnly; }
    bool ContactsHidden() const { return m_contactsHidden; }

    // Fills the card with a stored client (its manager, masking and list too).
    void LoadClient(const ClientRecord& r);
    // A new card: the categories with the default one chosen.
    void PrepareNew();
    // The contact person list.
    void LoadData();
    void LoadClientGroupList();
    // Shows the manager's name (its ID in the label's tag).
    void GetClientManager(int managerId);
    // The taxpayer-number label for the kind 0, 1, 2 ("ИНН", "УНП", "БИН");
    // the online fill only for "ИНН" of a legal entity.
    void ActualizeView(int code);
    // Shows the fields of a legal entity (0) or of a private person (1).
    void ApplyFaceType(int faceType);
    bool PrivatePerson() const { return m_faceType == 1; }
    // Masks the phones and e-mail of another manager's client.
    void ShowContacts(int managerId);
    // What the address dialog writes back for the kind 3, 4 or 5.
    void SetAddress(int kind, const QString& address);

    // Stores the client without closing; the create-first step.
    bool CreateClient();
    // OK: byUser false is the run of the contract link (no payment-terms
    // check, no closing). True when stored.
    bool OKBtnClick(bool byUser = true);

    // Tools of the card.
    void FillCardBtnClick();
    // asked: by "Заполнить" (a failure is told); otherwise by the typing.
    void FillBtnClick(bool asked = true);
    void FillBankBtnClick(bool asked = true);
    void CallBtnClick();
    void WhatsAppBtnClick();
    void SendBtnClick();
    void ManagerBtnClick();
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    // The taxpayer-number warning of leaving the field.
    void CheckKnownInn();

protected:
    void FormActivate() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFields();
    void wireTools();
    void applyRightsAndLinks();
    void linkCategories();
    void placeStars();
    ClientRecord readCard() const;
    void showRecordFields(const ClientRecord& r);
    void setMaskedField(QLineEdit* field, const QString& value);
    void openTerms();
    bool termsShown() const;
    bool showRefusal(const Refusal& r);
    void focusOkSoon();
    void handOver();
    QString shortName() const;
    int selectedContactId() const;
    // The main bank account, and the name, phone, e-mail, address and notes
    // (which the CRM card stores as well), as stored now, into the fields
    // the user has not changed since they were filled.
    void followStored();
    void keepStored(const ClientRecord& r);

    int m_id = 0;
    int m_faceType = 0;
    bool m_readOnly = false;
    bool m_contactsHidden = false;
    // The stored phone, fax and e-mail while they are masked.
    QString m_phone, m_fax, m_mail;
    // The main bank account (РС, Банк, КС, БИК) as last read from the row:
    // the bank accounts window opened from the card changes it there.
    QStringList m_storedBank;
    // The name, phone, e-mail and address, and the notes, as last read or
    // stored.
    QStringList m_storedShared;
    QString m_storedNotes;
    bool m_filling = false;
};

}  // namespace kv
