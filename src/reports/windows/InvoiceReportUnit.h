// "Ведомость по счетам": an own firm, a client or "По всем клиентам", a
// period with its presets and the payment states to include; "Сформировать"
// shows the statement, "Сразу печатать" prints it; the dialog stays open.
#pragma once

#include "reports/windows/ReportChoiceForm.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TInvoiceReportForm : public TReportChoiceForm {
    Q_OBJECT

public:
    explicit TInvoiceReportForm(AppContext& ctx);

    static TInvoiceReportForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QWidget* ClientSheet = nullptr;  // "Клиент >", while "По всем клиентам" is clear
    QWidget* ParamSheet = nullptr;   // "Параметры >"
    QLineEdit* ClientSearch = nullptr;
    QTableWidget* ClientGrid = nullptr;
    QCheckBox* Pay1 = nullptr;  // "Оплаченные полностью"
    QCheckBox* Pay2 = nullptr;  // "Оплаченные частично"
    QCheckBox* Pay3 = nullptr;  // "Неоплаченные"
    QCheckBox* AllClients = nullptr;  // "По всем клиентам"

    // The active clients by name, the first current.
    void LoadData();
    bool OKBtnClick(bool print) override;
    // Months and quarters; any other code changes nothing.
    Q_INVOKABLE void SetPeriod(int p);
    int CurrentClient() const;

protected:
    QString HelpPage() const override;
};

}  // namespace kv
