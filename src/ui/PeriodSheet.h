// The period page of the document dialogs: "Период оказания услуг:", the
// start and end dates with drop-down calendars, and "Вчера" / "Сегодня"
// under each. Row 4 of its grid is left for the dialog's own line.
#pragma once

#include <QDateEdit>
#include <QGridLayout>
#include <QWidget>

#include <array>
#include <functional>

class QMenu;

namespace kv::ui {

class TLinkLabel;

struct PeriodSheet {
    QWidget* page = nullptr;
    QGridLayout* grid = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    std::array<TLinkLabel*, 4> FastDay{};  // start: "Вчера", "Сегодня"; end: the same
};

PeriodSheet MakePeriodSheet();

// The period menu of the document journals ("Еще"): "Неделя", "Месяц", the
// four quarters, "Год" and "Все", actions named PDPeriodBtn1..8 after their
// codes; a choice calls `set` with its code.
QMenu* MakePeriodPresetMenu(QWidget* owner, const std::function<void(int)>& set);

}  // namespace kv::ui
