// The pages the report dialogs share: the own firm ("Фирма >") and the
// period ("Период >", with "Вчера" / "Сегодня" and "Выбрать период"), and
// the period presets menu (months, quarters and, where the dialog takes it,
// the year to date).
#pragma once

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QMenu;
class QTabWidget;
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

// "Месяц" (codes 1..12), "Квартал" (31..34) and, with year, "Год" (41);
// each item carries its code and calls set with it.
QMenu* MakeReportPeriodMenu(QWidget* owner, bool year, const std::function<void(int)>& set);

}  // namespace kv
