// "Ведомость по счетам": an own firm, a client or "По всем клиентам", a
// period with its presets and the payment states to include; "Сформировать"
// shows the statement, "Сразу печатать" prints it; the dialog stays open.
#pragma once

#include "shell/windows/ChildForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kv {

class ReportChoicePage;

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TInvoiceReportForm : public TChildForm {
    Q_OBJECT

public:
    explicit TInvoiceReportForm(AppContext& ctx);

    static TInvoiceReportForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QTabWidget* Pager = nullptr;
    QWidget* FirmSheet = nullptr;    // "Фирма >"
    QWidget* ClientSheet = nullptr;  // "Клиент >", while "По всем клиентам" is clear
    QWidget* PeriodSheet = nullptr;  // "Период >"
    QWidget* ParamSheet = nullptr;   // "Параметры >"
    QComboBox* Firm = nullptr;
    QLineEdit* ClientSearch = nullptr;
    ui::TLinkLabel* NextSearch = nullptr;
    QTableWidget* ClientGrid = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    ui::TLinkLabel* SelectPeriodBtn = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    QCheckBox* Pay1 = nullptr;  // "Оплаченные полностью"
    QCheckBox* Pay2 = nullptr;  // "Оплаченные частично"
    QCheckBox* Pay3 = nullptr;  // "Неоплаченные"
    QCheckBox* AllClients = nullptr;  // "По всем клиентам"
    QPushButton* OKBtn = nullptr;
    QPushButton* PrintOutBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The active clients by name, the first current.
    void LoadData();
    void Search(bool next);
    bool OKBtnClick(bool print);
    // Months and quarters; any other code changes nothing.
    Q_INVOKABLE void SetPeriod(int p);
    int CurrentClient() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ReportChoicePage* m_choice = nullptr;
};

}  // namespace kv
