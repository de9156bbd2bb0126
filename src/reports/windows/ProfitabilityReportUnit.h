// "Расходы и рентабельность": an own firm, a performer or "По всем
// исполнителям", a period with its presets and whether the route columns
// are shown; "Сформировать" shows the report, "Сразу печатать" prints it;
// the dialog stays open.
#pragma once

#include "reports/windows/ReportChoiceForm.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TProfitabilityReportForm : public TReportChoiceForm {
    Q_OBJECT

public:
    explicit TProfitabilityReportForm(AppContext& ctx);

    static TProfitabilityReportForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QWidget* WorkerSheet = nullptr;  // "Исполнитель >", while "По всем исполнителям" is clear
    QWidget* ParamSheet = nullptr;   // "Параметры >"
    QLineEdit* WorkerSearch = nullptr;
    QTableWidget* WorkerGrid = nullptr;
    QCheckBox* AllWorkers = nullptr;  // "По всем исполнителям"
    QCheckBox* ShowRoute = nullptr;   // "Маршрут (загрузка, разгрузка)"

    // The active performers by name, the first current.
    void LoadData();
    bool OKBtnClick(bool print) override;
    // Months and quarters; any other code changes nothing.
    Q_INVOKABLE void SetPeriod(int p);
    int CurrentWorker() const;

protected:
    QString HelpPage() const override;
};

}  // namespace kv
