// "Реквизиты организации": the card of one own firm, opened from the list of
// own firms for a new firm or a stored one. It fills itself from a taxpayer
// number or a BIK through the requisites look-up, opens the address dialog
// for its three addresses and the list of the firm's further bank accounts.
#pragma once

#include "firms/Firms.h"
#include "shell/windows/ChildForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TPersonalDataForm : public TChildForm {
    Q_OBJECT

public:
    explicit TPersonalDataForm(AppContext& ctx);

    // A new firm (id 0), captioned "Новая организация" with "Создать", or a
    // stored one, "Редактирование организации — <name> — <id>" with
    // "Сохранить". nullptr when the firm is not there.
    static TPersonalDataForm* Open(TChildWindowHost& host, int id);

    // The firm; 0 for a new one.
    int ID = 0;

    QLineEdit* Firm = nullptr;
    QCheckBox* WithoutNDS = nullptr;
    QLineEdit* FirmFullName = nullptr;
    QLabel* FullNameHint = nullptr;
    ui::TLinkLabel* INNLabel = nullptr;
    QLineEdit* INN = nullptr;
    ui::TLinkLabel* FillBtn = nullptr;
    QLineEdit* KPP = nullptr;
    QLineEdit* City = nullptr;
    QLineEdit* OGRN = nullptr;
    QLineEdit* OKATO = nullptr;
    QLineEdit* OKPO = nullptr;
    QLineEdit* Address = nullptr;
    QLineEdit* FaktAddress = nullptr;
    QLineEdit* PostAddress = nullptr;
    ui::TLinkLabel* GetAddress = nullptr;
    ui::TLinkLabel* GetFaktAddress = nullptr;
    ui::TLinkLabel* GetPostAddress = nullptr;
    QLineEdit* Phone = nullptr;
    QLineEdit* Fax = nullptr;
    QLineEdit* EMAIL = nullptr;
    QLineEdit* ClientDirector = nullptr;
    QLabel* DirectorHint = nullptr;
    QLineEdit* ClientBasis = nullptr;
    QLineEdit* DirMark = nullptr;
    QLineEdit* BuhMark = nullptr;
    QLineEdit* BankAccount = nullptr;
    QLineEdit* BankName = nullptr;
    QLineEdit* CorAccount = nullptr;
    QLineEdit* BIK = nullptr;
    ui::TLinkLabel* FillBankBtn = nullptr;
    ui::TLinkLabel* BankBtn = nullptr;
    QToolButton* EqualBtn1 = nullptr;
    QToolButton* EqualBtn2 = nullptr;
    QToolButton* EqualBtn3 = nullptr;
    QPushButton* ColorBtn = nullptr;  // the swatch
    QPushButton* OpenBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // 0 creates a firm, 1 stores firm ID (the save button's Tag).
    int Mode() const { return m_mode; }
    void SetMode(int mode);
    void LoadData();
    // The label of the taxpayer number (0 ИНН, 1 УНП, 2 БИН; another value
    // keeps it); "Заполнить" is shown for ИНН only.
    void ActualizeView(int code);
    void ChooseTaxNumberKind(int code);
    TColor Color() const { return m_color; }
    void SetColor(TColor c);

    void SaveBtnClick();
    // asked: by "Заполнить" (a failure is told); otherwise by the typing.
    void FillBtnClick(bool asked = true);
    void FillBankBtnClick(bool asked = true);
    void BankBtnClick();
    void OpenBtnClick();
    void ColorClick();
    // "Ввод" beside the legal (0), actual (1) or postal (2) address.
    void EnterAddress(int which);
    void ToggleLegalForm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    kv::Firm collect() const;
    void showHints();
    // The main bank account as stored now, into the fields the user has
    // not changed since they were filled.
    void followStoredBank();

    int m_mode = 0;
    QString m_curFirmName;
    TColor m_color = clWhite;
    // The main bank account as last read from the firm's row: the bank
    // accounts window opened from the card changes it there.
    QStringList m_storedBank;
};

}  // namespace kv
