// "Журнал доверенностей": the powers of attorney issued for the orders of an
// own firm and a period. "Открыть", "Печатать" and "Уже подписанные" build
// the chosen ones again with the options last kept by the power of attorney
// dialog; "Удалить" withdraws them.
#pragma once

#include "documents/ProxyListLog.h"
#include "documents/windows/PeriodLogForm.h"

class QAction;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TProxyListLogForm : public TPeriodLogForm {
    Q_OBJECT

public:
    explicit TProxyListLogForm(AppContext& ctx);

    static TProxyListLogForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QMenu* ProxyPopupMenu = nullptr;
    QAction* DeleteProxyBtn = nullptr;  // "Удалить"
    QPushButton* OpenBtn = nullptr;
    QPushButton* PrintBtn = nullptr;
    QPushButton* SendBtn = nullptr;  // shown while the program has a composer
    QPushButton* SignedReportBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    const QList<ProxyLogRow>& Rows() const { return m_rows; }
    QList<ProxyLogRow> SelectedRows() const;

    void LoadLog() override;
    // Withdraws the selected powers of attorney after the question.
    void ProxyDelete();
    // Builds the selected ones again as the button says; the files.
    QStringList OpenBtnClick(QPushButton* sender);

protected:
    QPair<QDate, QDate> allDates() override;
    void deleteChosen() override { ProxyDelete(); }

private:
    ProxyListLog m_log;
    QList<ProxyLogRow> m_rows;
};

}  // namespace kv
