// "Журнал страхования грузов": the cargo insurance claims of one own firm
// created in a period, their statuses kept current with the insurer, the
// count of policies and the sum of their premiums; a new claim without an
// order, a stored claim opened, a confirmed policy saved as a PDF file, a
// claim deleted, the insurance settings. Opened by the ribbon's "Полисы";
// any number may be open.
#pragma once

#include "insurance/Policies.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

namespace kv {

namespace ui {
class TLinkLabel;
}

class TInsuranceListForm : public TChildForm {
    Q_OBJECT

public:
    explicit TInsuranceListForm(AppContext& ctx);

    static TInsuranceListForm* Open(TChildWindowHost& host, QAction* command);

    // Where a policy is saved ("" = cancelled): a file dialog unless
    // replaced (tests).
    std::function<QString(const QString& proposed)> AskPolicyFile;

    QDateEdit* DateFrom = nullptr;
    QDateEdit* DateTo = nullptr;
    ui::TLinkLabel* PeriodBtn = nullptr;
    QMenu* PeriodMenu = nullptr;
    QComboBox* CLT_Firm = nullptr;
    QTableWidget* Grid = nullptr;
    QLabel* CountLabel = nullptr;
    QLabel* SumLabel = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* RefreshBtn = nullptr;
    QPushButton* PrintBtn = nullptr;
    QPushButton* UpdateBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    ui::TLinkLabel* ManualBtn = nullptr;
    ui::TLinkLabel* SettingsBtn = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* DeleteAction = nullptr;

    // Suppresses the grid's loading (a journal made only to fetch a policy).
    int GridTag = 0;

    void LoadLog(bool ToRefresh);
    void RefreshStatuses();
    void InsuranceDelete();
    Q_INVOKABLE void SetPeriod(int p);
    void GetPrintPolicy(int ID);
    // The selected row's claim, 0 when none.
    int SelectedID() const;
    void OpenSelected();
    void OpenSettings();
    void AddClaim();
    const QList<insurance::JournalRow>& Rows() const { return m_rows; }

private:
    void reloadGrid();
    void showRow(int r);
    void refreshRow(int r);

    QList<insurance::JournalRow> m_rows;
    QString m_pin;
    bool m_loading = true;
};

}  // namespace kv
