// "Параметры страхования грузов": per own firm, the access code to the
// cargo insurer's web service (kept in the workstation's secret store) and
// the switch for the automatic confirmation of claims; the firm's general
// contracts at the insurer and the properties of one. Opened by "Параметры"
// of the claim journal and of the claim form; storing refreshes the opener.
#pragma once

#include "shell/windows/ChildForm.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

namespace ui {
class TLinkLabel;
}

class TInsuranceSettingsForm : public TChildForm {
    Q_OBJECT

public:
    explicit TInsuranceSettingsForm(AppContext& ctx);

    // Opens a settings window for the opener; refresh runs after a store.
    static TInsuranceSettingsForm* Open(TChildWindowHost& host, QWidget* owner, std::function<void()> refresh);

    QComboBox* CLT_Firm = nullptr;
    QLineEdit* SovcombankPin = nullptr;
    QCheckBox* AutoAccept = nullptr;
    QTableWidget* Actions = nullptr;
    QPushButton* UpdateBtn = nullptr;
    QPushButton* PropertiesBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    ui::TLinkLabel* LogoBtn = nullptr;

    QPointer<QWidget> OwnerForm;
    std::function<void()> RefreshOwner;
    // 1 once the opener has set the window up: the firm choice lists the
    // contracts from then on.
    int UpdateTag = 0;

    QString Firm() const;
    // The firm's stored switch and whether a code is kept.
    void LoadData();
    void TryToShow();
    // "Обновить", "Свойства", "Сохранить"/"Записать".
    void UpdateBtnClick();
    void PropertiesBtnClick();
    void Store(bool close);

private:
    QString typedPin() const;

    QString m_storedPin;
};

}  // namespace kv
