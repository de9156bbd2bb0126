/*
 * Looks up rates by route and hands the chosen one to the opener. Open sets the client and
 * callback and runs the first search; each change of a check box runs it again. LoadData keeps the
 * found rates in m_rates and shows them in the grid under row ids that are positions in that list.
 * SelectBtnClick uses the id to get back to the rate, calls OnPick and closes the window.
 */
#include "clients/windows/TarifBaseUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/MoneyEdit.h"
#include "ui/SearchGrid.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TTarifBaseForm::TTarifBaseForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Поиск ставки"));
    auto* col = new QVBoxLayout(this);
    Grid = new ui::TSearchGrid(this);
    Grid->setExtraColumns({QStringLiteral("Сумма Клт"), QStringLiteral("Сумма Исп")});
    Grid->Grid->setHorizontalHeaderItem(1, new QTableWidgetItem(QStringLiteral("Маршрут")));
    col->addWidget(Grid, 1);
    auto* boxes = new QHBoxLayout;
    OnlyClient = new QCheckBox(QStringLiteral("только по клиенту"), this);
    UseArchive = new QCheckBox(QStringLiteral("включая архивные"), this);
    boxes->addWidget(OnlyClient);
    boxes->addWidget(UseArchive);
    boxes->addStretch(1);
    SelectBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    boxes->addWidget(SelectBtn);
    boxes->addWidget(CancelBtn);
    col->addLayout(boxes);
    // The box being disabled serves as a signal that Open is setting it up, so the change of its
    // mark does not start a search then.
    connect(OnlyClient, &QCheckBox::toggled, this, [this] {
        if (OnlyClient->isEnabled())
            ui::RunGuarded([this] { LoadData(); });
    });
    connect(UseArchive, &QCheckBox::toggled, this, ui::Guard([this] { LoadData(); }));
    connect(SelectBtn, &QPushButton::clicked, this, ui::Guard([this] { SelectBtnClick(); }));
    connect(Grid, &ui::TSearchGrid::rowActivated, this, ui::Guard([this] { SelectBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &TTarifBaseForm::CloseWindow));
    ui::SetDesignedSize(this, {560, 420});
}

TTarifBaseForm* TTarifBaseForm::Open(TChildWindowHost& host, const QString& baseName, int clientId, Pick onPick)
{
    return OpenChildWindow<TTarifBaseForm>(host, {.name = baseName},
                                           {.prepare =
                                                [&](TTarifBaseForm& w) {
                                                    w.C_ID = clientId;
                                                    w.OnPick = onPick;
                                                    // Disabling the box keeps setChecked from starting a
                                                    // search of its own, so the one LoadData below does
                                                    // the work. With client 0 the box is left unchecked
                                                    // and hidden, and the search is not limited to a
                                                    // client. It must be enabled again, or later clicks
                                                    // would have no effect.
                                                    w.OnlyClient->setEnabled(false);
                                                    w.OnlyClient->setChecked(clientId != 0);
                                                    w.OnlyClient->setVisible(clientId != 0);
                                                    w.OnlyClient->setEnabled(true);
                                                    w.LoadData();
                                                },
                                            .load = [](TTarifBaseForm& w) { w.Grid->Grid->setFocus(); }});
}

// Reads C_ID and both boxes, so these must be set first. m_rates and the grid rows are replaced
// together because the row ids are valid only for the list they were made from.
void TTarifBaseForm::LoadData()
{
    m_rates = FindRouteRates(ctx(), C_ID, OnlyClient->isChecked(), UseArchive->isChecked());
    QList<catalogue::Row> rows;
    // Ids start at 1, so the first rate, at index 0, gets id 1 and an id below 1 can mean that no
    // row is chosen.
    for (int i = 0; i < m_rates.size(); ++i)
        rows.append({i + 1, m_rates[i].Route(), false, {},
                     {MoneyToStr(m_rates[i].Client), MoneyToStr(m_rates[i].Worker)}});
    Grid->setRows(rows);
}

void TTarifBaseForm::SelectBtnClick()
{
    const int id = Grid->currentId();
    // Without a valid row nothing happens and the window stays open. With three rates, ids 1 to 3
    // pass and lead to indexes 0 to 2.
    if (id < 1 || id > m_rates.size())
        return;
    const RouteRate& r = m_rates[id - 1];
    // The route is one text in the grid, but the opener needs the loading and unloading places
    // apart. The sums come from the stored rate and not from the formatted cells.
    const auto [loading, unloading] = SplitRoute(r.Route());
    if (OnPick)
        OnPick(loading, unloading, r.Client, r.Worker);
    CloseWindow();
}

void TTarifBaseForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("sozdanie_zakaza.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
