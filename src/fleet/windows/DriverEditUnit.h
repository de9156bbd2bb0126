// The driver card: creates a driver and edits his personal data, passport,
// licence, addresses, medical book and dangerous-goods certificate; leads to
// his terms and to the files attached to him.
//
// The opener tells the card whom to tell after a save (Prm): the vehicle
// card (3: its slot 3 "update"), the order window (24: the driver's name in
// its slot 24), the driver list opened for an order window (25: the name in
// that window's slot 25). The lists follow the change notices. "Условия" and
// "Документы" store a new driver first and the card stays open as the card
// of a stored driver.
#pragma once

#include "fleet/Drivers.h"
#include "shell/windows/CatalogueForms.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace kv {

class TChildWindowHost;
class TTickedDate;

class TDriverEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TDriverEditForm(AppContext& ctx);

    struct OpenRequest {
        int id = 0;                // 0: a new driver
        QString baseName = QStringLiteral("FreeDriverEditForm");
        WindowRef wnd;
        int prm = 0;
        int autoId = -1;           // the main vehicle of a new driver
        QString buttonCaption;     // the window bar's text; "" for the caption
    };
    // nullptr when the stored driver is not there.
    static TDriverEditForm* Open(TChildWindowHost& host, const OpenRequest& request);

    // The main vehicle a new driver gets.
    int Auto_ID = -1;

    QLineEdit* DriverName = nullptr;
    QLineEdit* DriverPhone = nullptr;
    QLineEdit* AddDriverPhone = nullptr;
    QPushButton* CallBtn = nullptr;
    QPushButton* WhatsAppBtn = nullptr;
    QPushButton* AddCallBtn = nullptr;
    QPushButton* AddWhatsAppBtn = nullptr;
    QLineEdit* INN = nullptr;
    QLineEdit* SNILS = nullptr;
    QTabWidget* Pages = nullptr;
    // "Документы": the passport and the licence.
    QLineEdit* P0 = nullptr;  // series
    QLineEdit* P1 = nullptr;  // number
    QLineEdit* P2 = nullptr;  // date of issue, as typed
    QDateEdit* P2Date = nullptr;
    QLineEdit* P3 = nullptr;  // issued by
    QLineEdit* P4 = nullptr;  // department code
    TTickedDate* DR = nullptr;
    QLineEdit* DriverDoc = nullptr;
    QLineEdit* DriveCat = nullptr;
    QLineEdit* DriveCatInfo = nullptr;
    // "Адреса".
    QLineEdit* Registration = nullptr;
    QLineEdit* Residence = nullptr;
    QToolButton* CopyBtn = nullptr;
    // "Допуски".
    QLineEdit* MedDoc = nullptr;
    TTickedDate* Med = nullptr;
    QLineEdit* DOPOG = nullptr;
    TTickedDate* DOPOGCardDate = nullptr;
    QPushButton* PriceBtn = nullptr;     // "Условия"
    QPushButton* DocumentBtn = nullptr;  // "Документы"

    void LoadCard(const Driver& d);
    // A stored driver the user may not change is only shown: the save button
    // is hidden (the rights, the verification lock).
    void ApplyRules();
    // The personal data show bullets and cannot be changed, called or
    // written to (the user may not see contacts).
    void HideContacts();
    bool ReadOnly() const;

    // Stores a new driver before a command that needs his key; false while
    // the card is still new (the save was refused).
    bool StoreFirst();
    void PriceBtnClick();
    void DocumentBtnClick();
    void CopyBtnClick();
    void CallBtnClick(QLineEdit* phone);
    void WhatsAppBtnClick(QLineEdit* phone);
    // Leaving the name: a name another active driver has is told at once.
    void DriverNameExit();

protected:
    Refusal Store() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildDocuments();
    QWidget* buildAddresses();
    QWidget* buildPermits();
    Driver collect() const;

    DriverStore m_store;
    Driver m_record;
    bool m_hidden = false;
    bool m_syncingIssueDate = false;
};

}  // namespace kv
