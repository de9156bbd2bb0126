// "Обмен с РосБизнесСофт": the exchange with the outside CRM. Twelve pages
// show, kind by kind, the program's records beside the CRM's; "Обновить
// данные" loads both sides, "Получить" writes the CRM's records into the
// program, "Отправить" sends the program's records to the CRM; the link
// "Настройки" opens the account and the options. Opened by the ribbon's
// "Обмен с РосБизнесСофт", which loads the lists at once; any number may be
// open, each with its own session. While a run goes the commands are
// disabled and the window stays open; every run, however it ends, brings
// the window back to idle.
#pragma once

#include "crmexchange/CrmConnection.h"
#include "crmexchange/CrmLists.h"
#include "shell/windows/ChildForm.h"

#include <array>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kv {

class TChildWindowHost;
namespace ui {
class TLinkLabel;
}

class TRBSForm : public TChildForm {
    Q_OBJECT

public:
    explicit TRBSForm(AppContext& ctx);
    ~TRBSForm() override;

    // Opens a window and runs "Обновить данные".
    static TRBSForm* Open(TChildWindowHost& host, QAction* command);

    QTabWidget* Pager = nullptr;
    std::array<QTableWidget*, crmexchange::kListCount> Grids{};
    QWidget* SettingsPage = nullptr;
    ui::TLinkLabel* SettingsBtn = nullptr;
    QPushButton* UpdateBtn = nullptr;
    QProgressBar* PB = nullptr;
    QPushButton* GetBtn = nullptr;
    QPushButton* SendBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // The settings page.
    QLineEdit* Login = nullptr;
    QLineEdit* Parole = nullptr;
    QLineEdit* URL = nullptr;
    QCheckBox* UpdateData = nullptr;
    QCheckBox* KVMode = nullptr;
    QCheckBox* RBSMode = nullptr;
    QCheckBox* CLT = nullptr;
    QCheckBox* WRK = nullptr;
    QCheckBox* FRM = nullptr;
    QCheckBox* ORD = nullptr;
    QCheckBox* DOC = nullptr;
    QLineEdit* ServiceID = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CloselBtn = nullptr;

    QTableWidget* Grid(crmexchange::ListId id) const { return Grids[size_t(id)]; }

    void UpdateBtnClick();
    void GetBtnClick();
    void SendBtnClick();
    void SettingsBtnClick();
    // "Сохранить" (save) and "Отмена".
    void SaveBtnClick(bool save);
    void EnableCommands(bool enabled);
    void StepProgress();

    bool Busy() const { return m_busy; }
    crmexchange::CrmConnection& Connection() { return m_connection; }
    const crmexchange::CrmLists& Lists() const { return m_lists; }
    // The options as the settings page shows them.
    crmexchange::CrmSettings Settings() const;

protected:
    bool FormCloseQuery() override { return !m_busy; }
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Run;
    void buildSettingsPage();
    void showSettings(bool shown);
    void fillGrid(crmexchange::ListId id);
    void fillGrids();
    void loadSettings();
    void takeAccount();
    void tell(const QString& title, const QString& html);

    crmexchange::CrmConnection m_connection;
    crmexchange::CrmLists m_lists;
    crmexchange::CrmSettings m_stored;
    bool m_busy = false;
};

}  // namespace kv
