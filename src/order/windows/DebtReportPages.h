// The pages the debt reports' windows share: the firm page, a page of names
// to tick with "Отметить всех" and a search, the period page with "Выбрать
// период", and the build buttons; each window adds what is its own.
#pragma once

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace kv {

class AppContext;
class TChildForm;

namespace ui {
class TLinkLabel;
}

// The controls the debt reports' windows have in common.
struct DebtReportControls {
    QTabWidget* Pager = nullptr;
    QWidget* FirmSheet = nullptr;
    QWidget* PeriodSheet = nullptr;
    QWidget* ParamSheet = nullptr;
    QComboBox* Firm = nullptr;
    QCheckBox* AllFirms = nullptr;
    QCheckBox* SelectAll = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    std::array<ui::TLinkLabel*, 4> FastDay{};
    // "Выбрать период": the months, the quarters and the year to date.
    ui::TLinkLabel* SelectPeriodBtn = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    QCheckBox* AllPeriod = nullptr;
    QCheckBox* FinalOrder = nullptr;
    QCheckBox* ShowZero = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* PrintOutBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

// "Фирма >": "Организация:" with its box, and "По всем фирмам", which turns
// the box off.
void AddFirmPage(DebtReportControls& c);

// The names to tick: `prompt` over a grid of a hidden ID, a tick box and the
// name; "Отметить всех" (c.SelectAll) ticks or clears them all, the search
// shows the names that hold its text. Not yet in the pager.
struct TickPage {
    QWidget* sheet = nullptr;
    QTableWidget* Grid = nullptr;
    QLineEdit* Search = nullptr;
};
TickPage MakeTickPage(DebtReportControls& c, const QString& prompt);
// One row a name, none ticked.
void FillTickGrid(QTableWidget* grid, const QList<std::pair<int, QString>>& names);
template <class Party>
void FillTickGrid(QTableWidget* grid, const QList<Party>& parties)
{
    QList<std::pair<int, QString>> names;
    names.reserve(parties.size());
    for (const Party& p : parties)
        names.append({p.id, p.name});
    FillTickGrid(grid, names);
}
// The ticked rows, top to bottom.
QList<int> TickedRows(const QTableWidget* grid);

// The period page (not yet in the pager) with "Выбрать период" under the
// dates; its items call the window's SetPeriod with their codes. "Вчера" and
// "Сегодня" set their date by the window's clock.
void MakeChoosePeriodPage(DebtReportControls& c, TChildForm& owner, const std::function<void(int)>& setPeriod);
// The dates of a period code of the main window (1..12 months, 31..34
// quarters, 41 the year to date) in the year of the start date; an unknown
// code leaves them.
void SetPeriodDates(DebtReportControls& c, int code, AppContext& ctx);
// "За весь период" off puts the period page after `before` and shows it; on
// takes it away and shows the parameters.
void FollowAllPeriod(DebtReportControls& c, QWidget* before);

// "Сформировать" (bold, the default), "Сразу печатать" and "Отмена", to the
// right under the pager.
void AddBuildButtons(DebtReportControls& c, QWidget* owner, QVBoxLayout* root);

}  // namespace kv
