// The pages the report dialogs share: the own firm ("Фирма >") and the
// period ("Период >", with "Вчера" / "Сегодня" and "Выбрать период"), and
// the period presets menu (months, quarters and, where the dialog takes it,
// the year to date); the firm box's filling and the run of "Сформировать".
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace kv {

class AppContext;
class TChildForm;

namespace ui {
class TLinkLabel;
}

struct ReportFirmPage {
    QWidget* page = nullptr;
    QComboBox* Firm = nullptr;
    QCheckBox* AllFirms = nullptr;  // only when asked for
};

// "Организация:" and, with allFirms, "По всем фирмам", which disables the
// firm box while it is ticked. The page is added to the pager.
ReportFirmPage AddFirmPage(QTabWidget* pager, bool allFirms);

struct ReportPeriodPage {
    QWidget* page = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    std::array<ui::TLinkLabel*, 4> FastDay{};
    ui::TLinkLabel* SelectPeriodBtn = nullptr;
};

// The period sheet with "Выбрать период" under it, which pops the menu up
// at the mouse; "Вчера" and "Сегодня" set their date by the window's
// clock. The page is added to the pager.
ReportPeriodPage AddPeriodPage(QTabWidget* pager, TChildForm& owner, QMenu* const& menu);

// A page of one choice from a list ("Выберите диспетчера:"): a search field
// with "далее" above a one-column grid. Typing selects the first row that
// holds the text, without regard to case, and scrolls it to the middle;
// "далее" selects the next such row below. The page is added to the pager.
class ReportChoicePage : public QObject {
public:
    ReportChoicePage(QTabWidget* pager, const QString& tab, const QString& prompt, const QString& column,
                     const QString& searchName, const QString& gridName);

    QWidget* page = nullptr;
    QLineEdit* SearchField = nullptr;
    ui::TLinkLabel* NextSearch = nullptr;
    QTableWidget* Grid = nullptr;

    // The rows (ID, name); the first is selected.
    void setRows(QList<std::pair<int, QString>> rows);
    void search(bool next);
    // The selected row's ID; 0 when none.
    int currentId() const;

private:
    QList<std::pair<int, QString>> m_rows;
};


struct ReportFoot {
    QPushButton* OKBtn = nullptr;        // "Сформировать"
    QPushButton* PrintOutBtn = nullptr;  // "Сразу печатать", only where asked
    QPushButton* CancelBtn = nullptr;    // "Отмена"
    QTimer* Timer = nullptr;             // passes the focus to "Сформировать"
};

// The dialog's foot: "Сформировать" (the default button, bold where asked),
// "Сразу печатать" where asked and "Отмена", added to the row after what it
// holds, the row put under the root; and the focus timer (1 ms, once).
ReportFoot AddReportFoot(QWidget* owner, QVBoxLayout* root, QHBoxLayout* row, bool print, bool bold);

// A firm picked, or the firm page brought up, passes the focus to
// "Сформировать" by the timer; the buttons run make (print: true for
// "Сразу печатать") or close the dialog.
void WireReportFoot(TChildForm& owner, const ReportFoot& foot, QComboBox* firm, QTabWidget* pager, QWidget* firmSheet,
                    const std::function<void(bool print)>& make);

// What "Сформировать" of a report dialog runs: the right it needs; check
// reads the dialog into the request and, where something is missing, shows
// its page, tells the user and returns false; make makes the report, under
// the busy cursor where busy is set.
struct ReportRun {
    QString right;
    std::function<bool()> check;
    std::function<void()> make;
    bool busy = true;
    // After the report was made (the dialog's choices kept for next time).
    std::function<void()> done;
};

// Shows the firm page and tells the user no firm is chosen.
void TellNoFirm(AppContext& ctx, QTabWidget* pager, QWidget* firmSheet);

// Checks the connection and the right (the access message where it is not
// granted), then check, make and done, all under the general error guard; a
// document error is shown as it says. True when the report was made.
bool RunReport(AppContext& ctx, const ReportRun& run);

}  // namespace kv
