// The dialog of the dispatcher's reports: an own firm, a dispatcher (found
// by part of the name: "далее", F3, Down and Page Down go to the next
// match), a period with its presets and the count of the orders the report
// covers. "Сформировать" (or a double click) shows the settlement or the
// part payments still owed, "Сразу печатать" prints it; the dialog stays
// open.
#pragma once

#include "reports/windows/ReportChoiceForm.h"

class QAction;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TSelectDispForm : public TReportChoiceForm {
    Q_OBJECT

public:
    explicit TSelectDispForm(AppContext& ctx);

    // docType 1: "Расчет по диспетчеру", 2: "Частичная оплата диспетчеру".
    static TSelectDispForm* Open(TChildWindowHost& host, int docType, QAction* command = nullptr);
    static QString Caption(int docType);

    int DocType = 1;
    QWidget* DispSheet = nullptr;  // "Диспетчер >"
    QLineEdit* DispSearch = nullptr;
    QTableWidget* DispGrid = nullptr;
    QLabel* OrderCountLabel = nullptr;

    // Every dispatcher by name, the first current.
    void LoadData();
    // The report of the current dispatcher, shown or printed; false when
    // nothing was made.
    bool OKBtnClick(bool print) override;
    void ShowOrderCount();
    Q_INVOKABLE void SetPeriod(int p);
    int CurrentDisp() const;

protected:
    QString HelpPage() const override;

private:
    bool m_loading = false;
};

}  // namespace kv
