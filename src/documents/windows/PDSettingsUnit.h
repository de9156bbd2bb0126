// "Настройки платежных документов": for each own firm the wording of the
// document lines and payment orders, the service titles, the unit of
// measure, the number prefixes, the shared numbering and the requisites
// printed; the global VAT settings; named wording presets. A thin shell over
// PDSettingsStore. Opened from the ribbon, one at a time.
#pragma once

#include "documents/PDSettings.h"
#include "shell/windows/ChildForm.h"

#include <QHash>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace kv {

class TChildWindowHost;
class TUserFirmGroupForm;

class TPDSettingsForm : public TChildForm {
    Q_OBJECT

public:
    explicit TPDSettingsForm(AppContext& ctx);

    static TPDSettingsForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    // The firms that share the numbering with the chosen firm: "1,3".
    QString FirmList;

    QComboBox* CLT_Firm = nullptr;
    QComboBox* PresetList = nullptr;
    QMenu* PDPresetMenu = nullptr;
    QAction* NewPDPresetBtn = nullptr;
    QAction* SavePDPresetBtn = nullptr;
    QAction* RemovePDPresetBtn = nullptr;
    QTabWidget* Pages = nullptr;
    std::array<QLineEdit*, 3> CLT_PD{};
    std::array<QLineEdit*, 3> WRK_PD{};
    QLineEdit* SinglePaymentOrder = nullptr;
    QLineEdit* CommonPaymentOrder = nullptr;
    QLineEdit* ClientShortServiceTitle = nullptr;
    QLineEdit* WorkerShortServiceTitle = nullptr;
    QLineEdit* MeasureName = nullptr;
    QLineEdit* MeasureCode = nullptr;
    std::array<QLineEdit*, 4> Prefix{};
    QCheckBox* Numeration = nullptr;
    std::array<QCheckBox*, 9> R{};
    QWidget* NDSPanel = nullptr;
    QLineEdit* NDS = nullptr;
    QComboBox* NDSRule = nullptr;
    QCheckBox* RecountNDS = nullptr;
    // Per page (clients, performers, payment order): the information
    // positions and document kinds that have a code, and the code's token.
    std::array<QComboBox*, 3> InfoPositions{};
    std::array<QLabel*, 3> InfoToken{};
    std::array<QComboBox*, 3> DocumentKinds{};
    std::array<QLabel*, 3> DocumentToken{};
    QPushButton* OKBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The chosen firm's settings and the VAT settings into the fields.
    void LoadData();
    // The information positions and document kinds offered as tokens.
    void LoadInfo();
    // Stores the fields ("Сохранить" then closes, "Записать" stays); false
    // when refused.
    bool OKBtnClick(bool closeAfter);
    // Inserts a token into the field that has the focus, or says why not.
    void InsertToken(const QString& token);
    // The firm check-list of the shared numbering.
    TUserFirmGroupForm* NumerationEditBtnClick();
    void NewPDPreset();
    void SavePDPreset();
    void RemovePDPreset();
    // The chosen preset's wording into the fields (nothing is stored).
    void ApplyPreset();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build();
    QWidget* tokenRow(int page, const QStringList& tokens);
    QWidget* codeRow(int page);
    void LoadPresets();
    PDWording wording() const;
    void setWording(const PDWording& w);
    QLineEdit* focusedField(PDField* field) const;

    PDSettingsStore m_store;
    QString m_firm;         // the firm whose settings are shown
    bool m_loading = false;
};

}  // namespace kv
