// "Журнал отправленных писем": the e-mails the program has sent, for a period
// or for all time, with a search. Opened from the ribbon; it only reads.
#pragma once

#include "shell/windows/ChildForm.h"

class QAction;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;
namespace ui {
class TLinkLabel;
}

class TSentLogForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSentLogForm(AppContext& ctx);

    static TSentLogForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QTableWidget* Actions = nullptr;
    QDateEdit* DateFrom = nullptr;
    QDateEdit* DateTo = nullptr;
    ui::TLinkLabel* TodayLink = nullptr;
    ui::TLinkLabel* YesterdayLink = nullptr;
    ui::TLinkLabel* AllLink = nullptr;
    QCheckBox* AllPeriod = nullptr;
    QLineEdit* Search = nullptr;
    QPushButton* FindBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    void LoadLog(bool all);
    void SetDays(const QDate& from, const QDate& to);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_setting = false;
};

}  // namespace kv
