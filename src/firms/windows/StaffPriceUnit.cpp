/*
 * Shows one staff member's own rates in two grids, services with an hourly and a fixed price and
 * routes with a fixed price, and stores them together. Open sets the staff id and name, then has
 * LoadData fill both grids. Edits live only in the grids until OKBtnClick passes both line lists
 * to StaffStore; a refusal leaves the window open, success closes it. Cancel and Escape close it
 * without storing.
 */
#include "firms/windows/StaffPriceUnit.h"

#include "firms/Staff.h"
#include "firms/windows/PriceGrid.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

TStaffPriceForm::TStaffPriceForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Тарифы персонала"));
    const QString cur = ctx.caches().Currency;
    ServiceGrid = new TPriceGrid(QStringLiteral("Услуга"), {QStringLiteral("1 час, ") + cur, QStringLiteral("Ставка, ") + cur},
                                 {PriceKind::Money, PriceKind::Money}, this);
    ServiceGrid->setObjectName(QStringLiteral("ServiceGrid"));
    FixGrid = new TPriceGrid(QStringLiteral("Маршрут"), {QStringLiteral("Ставка, ") + cur}, {PriceKind::Money}, this);
    FixGrid->setObjectName(QStringLiteral("FixGrid"));
    Pages = new QTabWidget(this);
    Pages->addTab(ServiceGrid, QStringLiteral("Услуги"));
    Pages->addTab(FixGrid, QStringLiteral("Ставки"));
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // With auto-default off, Cancel does not take the default role from OK when it gets the focus.
    CancelBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* col = new QVBoxLayout(this);
    col->addWidget(Pages, 1);
    col->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // After an edit the focus goes to OK. The one-millisecond timer lets the grid finish the
    // current event first, and OKBtn as the timer's context drops the call if the button is gone
    // by then.
    for (TPriceGrid* g : {FixGrid, ServiceGrid})
        connect(g, &TPriceGrid::valueEdited, this, ui::Guard([this] { QTimer::singleShot(1, OKBtn, ui::Guard([this] { OKBtn->setFocus(); })); }));
    ui::SetDesignedSize(this, {520, 360});
    ui::KeepFrameAround(this);
}

TStaffPriceForm* TStaffPriceForm::Open(TChildWindowHost& host, int staffId, const QString& name)
{
    return OpenChildWindow<TStaffPriceForm>(host, {.name = QStringLiteral("StaffPriceForm"),
                                                   .buttonCaption = QStringLiteral("Тарифы персонала: ") + name},
                                            {.prepare =
                                                 [&](TStaffPriceForm& w) {
                                                     // The id must be set before LoadData, which uses it
                                                     // as the key of the rates.
                                                     w.Staff_ID = staffId;
                                                     w.CurName = name;
                                                     w.LoadData();
                                                 },
                                             .load = [](TStaffPriceForm& w) { w.OKBtn->setFocus(); }});
}

void TStaffPriceForm::LoadData()
{
    const StaffRates r = StaffStore(ctx()).LoadRates(Staff_ID);
    FixGrid->setLines(r.Fixed);
    ServiceGrid->setLines(r.Services);
}

void TStaffPriceForm::OKBtnClick()
{
    // Both grids go in one call, including the tab that was not touched, so the store gets the
    // full set of lines.
    const Refusal r = StaffStore(ctx()).SaveRates(Staff_ID, CurName, FixGrid->lines(), ServiceGrid->lines());
    // A refusal tests true and carries its own message; returning here keeps the user's edits on
    // screen.
    if (r) {
        ShowInformation(r.title, r.html);
        return;
    }
    CloseWindow();
}

void TStaffPriceForm::showEvent(QShowEvent* e)
{
    // Each showing starts on the services tab, whichever tab was open before.
    Pages->setCurrentIndex(0);
    TChildForm::showEvent(e);
}

void TStaffPriceForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
