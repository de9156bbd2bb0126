// "Журнал доверенностей": the powers of attorney issued for the orders of an
// own firm and a period. "Открыть", "Печатать" and "Уже подписанные" build
// the chosen ones again with the options last kept by the power of attorney
// dialog; "Удалить" withdraws them.
#pragma once

#include "documents/ProxyListLog.h"
#include "shell/windows/ChildForm.h"

class QAction;
class QComboBox;
class QDateEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TProxyListLogForm : public TChildForm {
    Q_OBJECT

public:
    explicit TProxyListLogForm(AppContext& ctx);

    static TProxyListLogForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QComboBox* Firm = nullptr;
    QDateEdit* DateFrom = nullptr;
    QDateEdit* DateTo = nullptr;
    ui::TLinkLabel* TodayBtn = nullptr;
    ui::TLinkLabel* YesterdayBtn = nullptr;
    ui::TLinkLabel* PeriodBtn = nullptr;  // "Еще"
    QMenu* PDPeriodMenu = nullptr;
    QMenu* ProxyPopupMenu = nullptr;
    QAction* DeleteProxyBtn = nullptr;  // "Удалить"
    QTableWidget* Actions = nullptr;
    QPushButton* OpenBtn = nullptr;
    QPushButton* PrintBtn = nullptr;
    QPushButton* SendBtn = nullptr;  // shown while the program has a composer
    QPushButton* SignedReportBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    const QList<ProxyLogRow>& Rows() const { return m_rows; }
    QList<ProxyLogRow> SelectedRows() const;

    void LoadLog();
    // The period presets of its "Еще" menu: 1 week, 2 month, 3..6 quarters,
    // 7 year, 8 all. (Not the main window's month items: their codes differ.)
    void SetPeriod(int p);
    // Withdraws the selected powers of attorney after the question.
    void ProxyDelete();
    // Builds the selected ones again as the button says; the files.
    QStringList OpenBtnClick(QPushButton* sender);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ProxyListLog m_log;
    QList<ProxyLogRow> m_rows;
    bool m_filling = false;
};

}  // namespace kv
