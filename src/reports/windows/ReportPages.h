// The pages the report dialogs share: the own firm ("Фирма >") and the
// period ("Период >", with "Вчера" / "Сегодня" and "Выбрать период"), and
// the period presets menu (months, quarters and, where the dialog takes it,
// the year to date).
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
class QMenu;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace kv {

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

// "Месяц" (codes 1..12), "Квартал" (31..34) and, with year, "Год" (41);
// each item carries its code and calls set with it.
QMenu* MakeReportPeriodMenu(QWidget* owner, bool year, const std::function<void(int)>& set);

}  // namespace kv
