// The performer card: creates a performer and edits its requisites, shows
// one list at a time of what belongs to it (vehicles, contact persons,
// staff) and leads to its files, relation history, bank accounts and the
// address dialog.
//
// The opener sets the mode (new or stored) and tells the card whom to
// inform after a save: a window that picks a performer (an order window,
// slot 15; the performer list opened for an order, 16, or for a
// subcontractor window, 32) gets the performer's name in that slot of its
// row. Lists that show performers follow the change notices.
#pragma once

#include "performers/PerformerContacts.h"
#include "performers/Performers.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TWorkerEditForm : public TChildForm {
    Q_OBJECT

public:
    explicit TWorkerEditForm(AppContext& ctx);

    // Opens the card of a stored performer (id), or a new card (0). A new
    // card is captioned "Новый Исполнитель" with "Создать", a stored one
    // "Редактирование Исполнителя" with "Сохранить". nullptr when the
    // performer is not there.
    static TWorkerEditForm* Open(TChildWindowHost& host, int id, WindowRef wnd = {}, int prm = 0,
                                 const QString& baseName = QStringLiteral("WorkerEditForm"));

    // The windows of the performer's terms and staff, opened from the card.
    // "Условия" is shown, and the staff list offers its card, only while
    // the program has set them.
    struct Links {
        std::function<void(TWorkerEditForm&)> Terms;
        // The performer's contracts journal.
        std::function<void(TWorkerEditForm&)> Contracts;
        // A staff member's card: a new one (0) or a stored one.
        std::function<void(TWorkerEditForm&, int staffId)> Staff;
        // The vehicle card of a list row (a new vehicle of the performer
        // with 0). A row without its card can be listed and deleted only.
        std::function<void(TWorkerEditForm& card, int vehicleId)> Vehicle;
        // "Изменить" beside the category: the categories window on the
        // performers' page, which hands a category it creates back (slot 41).
        std::function<void(TWorkerEditForm&)> Categories;
        // "Сведения АТИ": the freight exchange's card of the INN typed in
        // the card (shown only where the exchange is installed).
        std::function<void(TWorkerEditForm&, const QString& inn)> AtiCard;
    };
    static Links& CardLinks();

    WindowRef Wnd;
    int Prm = 0;
    // Work the opener stores with the performer, in the transaction of the
    // card's save (the CRM window's conversion of a contact).
    std::function<void(int performerId)> StoreWith;
    // The performer; 0 until it is stored (the name field's Tag).
    int ID = 0;

    QLineEdit* WorkerName = nullptr;
    QCheckBox* OurWorker = nullptr;
    QLineEdit* FullName = nullptr;
    QComboBox* WorkerGroup = nullptr;
    ui::TLinkLabel* GroupEditBtn = nullptr;
    QLineEdit* Phone = nullptr;
    QPushButton* CallBtn = nullptr;      // "Позвонить"
    QPushButton* WhatsAppBtn = nullptr;
    QLineEdit* Fax = nullptr;
    QLineEdit* EMAIL = nullptr;
    QPushButton* SendBtn = nullptr;      // "Написать"
    QPlainTextEdit* WorkerInfo = nullptr;
    ui::TLinkLabel* INNLabel = nullptr;
    QLineEdit* INN = nullptr;
    ui::TLinkLabel* INNFillBtn = nullptr;
    QLineEdit* KPP = nullptr;
    QLineEdit* OGRN = nullptr;
    QLineEdit* OKATO = nullptr;
    QLineEdit* OKPO = nullptr;
    QLineEdit* WorkerDirector = nullptr;
    QLineEdit* WorkerBasis = nullptr;
    QLineEdit* DirMark = nullptr;
    QLineEdit* Address = nullptr;
    QLineEdit* FaktAddress = nullptr;
    QLineEdit* PostAddress = nullptr;
    ui::TLinkLabel* AddressBtn = nullptr;
    ui::TLinkLabel* FaktAddressBtn = nullptr;
    ui::TLinkLabel* PostAddressBtn = nullptr;
    QLineEdit* BankAccount = nullptr;
    QComboBox* PayType = nullptr;
    QLineEdit* CorAccount = nullptr;
    QLineEdit* BIK = nullptr;
    QLineEdit* BankName = nullptr;
    ui::TLinkLabel* BIKFillBtn = nullptr;
    ui::TLinkLabel* BanksBtn = nullptr;
    QToolButton* ClipboardBtn = nullptr;
    QToolButton* CopyPhoneBtn = nullptr;
    QToolButton* CopyFaktBtn = nullptr;
    QToolButton* CopyPostBtn = nullptr;
    QPushButton* TermsBtn = nullptr;
    QPushButton* DocumentBtn = nullptr;
    QPushButton* ContractBtn = nullptr;  // "Договор"
    QPushButton* ATIBtn = nullptr;       // "Сведения АТИ"
    QPushButton* RelationBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The list of the card: vehicles (1), contact persons (2), staff (3).
    QLabel* ListLabel = nullptr;
    ui::TLinkLabel* ChangeBtn = nullptr;
    ui::TLinkLabel* ReChangeBtn = nullptr;
    QTableWidget* Grid = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    CardListMode ListMode = CardListMode::Vehicles;

    // 0 new, 1 stored (the save button's Tag).
    int Mode() const { return m_mode; }
    void SetMode(int mode);
    void LoadCard(const Performer& p);
    // Applies the verification lock and fills the list of the current mode.
    void LoadData();
    void LoadWorkerGroupList();
    // The label of the taxpayer number (0 ИНН, 1 УНП, 2 БИН; another value
    // keeps it) and the look-up link, shown for ИНН only.
    void ActualizeView(int code);
    // Stores a new performer with its name and category, so that the windows
    // that need its key can open; false while the card is still new.
    bool QuickSaveWorker();

    // The save button: stores the card and closes it.
    void OKBtnClick();
    // asked: by "Заполнить" (a failure is told); otherwise by the typing.
    void INNFillClick(bool asked = true);
    void BIKFillClick(bool asked = true);
    void ClipboardBtnClick();
    void DocumentBtnClick();
    void RelationBtnClick();
    void TermsBtnClick();
    void ContractClick();
    void ATIBtnClick();
    void BanksBtnClick();
    // "Изменить" beside the category.
    void GroupEditBtnClick();
    // The phone and the messenger through the desktop's programs; the mail
    // in the program's composer.
    void CallBtnClick();
    void WhatsAppBtnClick();
    void SendBtnClick();
    // "Ввод" beside the legal (0), actual (1) or postal (2) address.
    void EnterAddress(int which);
    // The kind of taxpayer number chosen in the label's menu.
    void ChooseTaxNumberKind(int code);

    // The list's commands.
    void SwitchList(CardListMode mode);
    void AddBtnClick();
    void EditBtnClick();
    void DelBtnClick();
    // The key of the list's selected row; 0 when none.
    int CurrentListId() const;

protected:
    void FormActivate() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The save of the card: the save button's (byUser: the payment terms
    // checked) or the contract's, which leaves the card open. True when the
    // performer was stored.
    bool saveCard(bool byUser);
    void buildFields();
    // The panel of the card's list.
    QWidget* buildList();
    Performer collect() const;
    void handOver(const QString& name);
    void innEdited();
    void bikEdited();
    void showCopyButtons();
    void applyListRights();
    // The main bank account, and the name, phone, e-mail, address and notes
    // (which the CRM card stores as well), as stored now, into the fields
    // the user has not changed since they were filled.
    void followStored();
    void keepStored(const Performer& p);

    PerformerStore m_store;
    int m_mode = 0;
    bool m_saveAllowed = true;
    // The performer was stored by this card's quick save.
    bool m_createdHere = false;
    // The main bank account (РС, Банк, КС, БИК) as last read from the row:
    // the bank accounts window opened from the card changes it there.
    QStringList m_storedBank;
    // The name, phone, e-mail and address, and the notes, as last read or
    // stored.
    QStringList m_storedShared;
    QString m_storedNotes;
};

}  // namespace kv
