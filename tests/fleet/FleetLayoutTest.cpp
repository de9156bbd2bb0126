/*
 * Shows the fleet's windows at 9 and at 12 points and expects TextFaults to report nothing.
 * Windows with a single face go through the check lambda, while tabbed ones are shown first and
 * then walked page by page in checkPages. The forms are built straight from the fixture's context,
 * without a record to show.
 */
#include "FleetWindowsFixture.h"

#include "fleet/windows/AdditionalUnit.h"
#include "fleet/windows/AutoEditUnit.h"
#include "fleet/windows/BusyStatusUnits.h"
#include "fleet/windows/DriverEditUnit.h"
#include "fleet/windows/DriverManagerUnit.h"
#include "fleet/windows/DriverTarifUnit.h"
#include "fleet/windows/JoinTransportUnit.h"
#include "fleet/windows/JoinWorkerUnit.h"
#include "fleet/windows/SelectDriverUnit.h"
#include "fleet/windows/SelectTrailerUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "fleet/windows/TrailerEditUnit.h"
#include "fleet/windows/TrailerManagerUnit.h"
#include "fleet/windows/TransportManagerUnit.h"
#include "support/LayoutCheck.h"

#include <QTabWidget>

using namespace kv;
using namespace kv::test;

namespace {

// Every page of a window's tabs.
void checkPages(QWidget* w, QTabWidget* pages, int points)
{
    // A tab widget shows just its current page, so a page is made current and its layout settled
    // before the texts are measured.
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        SettleLayouts();
        EXPECT_EQ(TextFaults(w), QStringList()) << points << " " << w->windowTitle().toStdString() << " page " << i;
    }
}

}  // namespace

TEST_F(FleetWindows, TextsFit)
{
    // Set before the forms are built, so that their constructors already find it switched on.
    ctx.options().system.EnableCheckWorkers = true;
    for (const int points : {9, 12}) {
        // A named object declared ahead of the forms: it lasts for the whole pass and is destroyed
        // after them.
        const AppFontSize font(points);
        auto check = [points](QWidget* w) {
            ShowLaidOut(w);
            EXPECT_EQ(TextFaults(w), QStringList()) << points << " " << w->windowTitle().toStdString();
        };
        TDriverManagerForm drivers(ctx);
        check(&drivers);
        TDriverEditForm driver(ctx);
        ShowLaidOut(&driver);
        checkPages(&driver, driver.Pages, points);
        TDriverTarifForm terms(ctx);
        // Both boxes are ticked before the form is shown, so its pages are measured in that state.
        terms.Block->setChecked(true);
        terms.Verified->setChecked(true);
        ShowLaidOut(&terms);
        checkPages(&terms, terms.Pages, points);
        TJoinTransportForm join(ctx);
        check(&join);
        TAdditionalForm further(ctx);
        check(&further);
        TWorkerBusyInfoForm day(ctx);
        check(&day);
        TSetLongStatusForm period(ctx);
        check(&period);
        TSelectTransportForm vehiclePicker(ctx);
        check(&vehiclePicker);
        TSelectTrailerForm trailerPicker(ctx);
        check(&trailerPicker);
        TSelectDriverForm driverPicker(ctx);
        check(&driverPicker);
        TTransportManagerForm vehicles(ctx);
        check(&vehicles);
        TAutoEditForm vehicle(ctx);
        // No vehicle is loaded, so a long trailer text is put in by hand to have the label
        // measured filled.
        vehicle.TrailerLabel->setText(QStringLiteral("/ Шмитц SKO 24 [АА 1234 77]"));
        ShowLaidOut(&vehicle);
        checkPages(&vehicle, vehicle.Pages, points);
        TJoinWorkerForm link(ctx);
        check(&link);
        TTrailerManagerForm trailers(ctx);
        check(&trailers);
        TTrailerEditForm trailer(ctx);
        check(&trailer);
    }
}
