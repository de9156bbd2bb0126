// The period page of the document dialogs: "Период оказания услуг:", the
// start and end dates with drop-down calendars, and "Вчера" / "Сегодня"
// under each. Row 4 of its grid is left for the dialog's own line.
#pragma once

#include <QDateEdit>
#include <QGridLayout>
#include <QWidget>

#include <array>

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

}  // namespace kv::ui
