// "Платежный календарь": the days on which clients must pay, or performers
// and subcontracted stages must be paid, marked in a month calendar with the
// counterparties and sums of each day as its hint; "Показать" filters the
// orders journal to the chosen day. Opened from the ribbon.
#pragma once

#include "order/PayCalendar.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QAction;
class QCalendarWidget;
class QCheckBox;
class QPushButton;
class QTabWidget;

namespace kv {

class TChildWindowHost;

class TPayCalendarForm : public TChildForm {
    Q_OBJECT

public:
    explicit TPayCalendarForm(AppContext& ctx);

    static TPayCalendarForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    // Lists the orders of the condition in the journal (set by the opener).
    std::function<void(const SqlCondition&)> ShowInJournal;

    QTabWidget* Pager = nullptr;
    QWidget* CLT_Sheet = nullptr;
    QWidget* WRK_Sheet = nullptr;
    QCalendarWidget* EndDate = nullptr;
    QCheckBox* PlusBefore = nullptr;
    // Shown on the performers page when the program can open the invoices.
    QCheckBox* OpenPDLog = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    bool Performers() const;
    // The first and the last day the calendar shows for its month.
    QDate FirstShownDate() const;
    QDate LastShownDate() const;
    // The hint of a day, as its cell shows it.
    QString DayHint(const QDate& date) const;
    void OKBtnClick();

private:
    void showOpenPDLog();

    PayCalendar m_calendar;
    QMap<QDate, PayCalendarDay> m_days;
};

}  // namespace kv
