// The tracker view: opened from the vehicle card's tracker menu, its period
// set by a month or a quarter, the time zone's shift, and the zone kept for
// the next view.
#include "FleetWindowsFixture.h"
#include "fleet/windows/AutoEditUnit.h"
#include "fleet/windows/WialonDataUnit.h"
#include "platform/ini/IniFile.h"
#include "support/LayoutCheck.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QMenu>
#include <QSpinBox>

using namespace kv;
using namespace kv::test;

TEST(TrackerView, TheZoneIsShiftedAgainstTheServicesOwn)
{
    // The shift is the zone minus 3: "-12" gives -15, "14" gives 11 and "+5" gives 2. An empty
    // text or one that is no whole number gives 0, the same as "3".
    const struct {
        const char* zone;
        int shift;
    } cases[] = {{"3", 0}, {"-12", -15}, {"14", 11}, {"", 0}, {"+5", 2}, {"x", 0}, {"2,5", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TrackerShift(QString::fromUtf8(c.zone)), c.shift) << c.zone;
}

TEST(TrackerView, PeriodsAreWholeMonthsAndQuarters)
{
    const struct {
        int code;
        int year;
        // Both ends belong to the period. Codes 1 to 12 are months and 31 to 34 quarters, so 34
        // runs from 1 October to 31 December; February follows the leap year.
        QDate first, last;
    } cases[] = {
        {2, 2024, QDate(2024, 2, 1), QDate(2024, 2, 29)},  {2, 2023, QDate(2023, 2, 1), QDate(2023, 2, 28)},
        {4, 2024, QDate(2024, 4, 1), QDate(2024, 4, 30)},  {12, 2024, QDate(2024, 12, 1), QDate(2024, 12, 31)},
        {31, 2024, QDate(2024, 1, 1), QDate(2024, 3, 31)}, {34, 2024, QDate(2024, 10, 1), QDate(2024, 12, 31)},
    };
    for (const auto& c : cases) {
        const auto p = TrackerPeriod(c.code, c.year);
        ASSERT_TRUE(p) << c.code;
        EXPECT_EQ(p->first, c.first);
        EXPECT_EQ(p->second, c.last);
    }
    // The values next to the two ranges, and one further off, give no period.
    for (int code : {0, 13, 30, 35, 41})
        EXPECT_FALSE(TrackerPeriod(code, 2024)) << code;
}

TEST_F(FleetWindows, TheVehicleCardOpensTheTrackerView)
{
    // Set before the view is opened, so that the zone it keeps lands in the test's temporary
    // directory.
    ctx.env().WorkDir = files.path();
    const int vehicle = addVehicle(QStringLiteral("ГАЗель"), QStringLiteral("А123АА"));
    TAutoEditForm* card = TAutoEditForm::Open(desk->Host(), {.id = vehicle});
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->TrackerBtn->isVisible());
    card->ShowTrackerRouteAction->trigger();
    flushEvents();
    auto* view = window<TWialonDataForm>(QStringLiteral("AutoWialonDataForm1"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Трекер — ГАЗель [А123АА]"));
    EXPECT_EQ(view->Auto_ID, vehicle);
    // With no zone kept yet the view starts at 3, where the shift is 0.
    EXPECT_EQ(view->GMT->value(), 3);

    // A month from the menu carries no year; it is taken from the date already in the view. 2024
    // makes February end on the 29th.
    view->BeginDate->setDate(QDate(2024, 7, 15));
    QMenu* months = view->PeriodMenu->actions().value(0)->menu();
    ASSERT_NE(months, nullptr);
    months->actions().value(1)->trigger();  // "Февраль"
    EXPECT_EQ(view->BeginDate->date(), QDate(2024, 2, 1));
    EXPECT_EQ(view->EndDate->date(), QDate(2024, 2, 29));
    // The main window's period items reach the view as they reach every
    // window with a period: through its invokable SetPeriod(int).
    ASSERT_TRUE(QMetaObject::invokeMethod(view, "SetPeriod", Q_ARG(int, 34)));
    EXPECT_EQ(view->BeginDate->date(), QDate(2024, 10, 1));
    EXPECT_EQ(view->EndDate->date(), QDate(2024, 12, 31));

    view->GMT->setValue(7);
    closeWindow(view);
    // The zone is written by the time the view has closed. The default of 0 differs from 7, so a
    // missing entry would fail the check.
    EXPECT_EQ(IniFile(QDir(files.path()).filePath(QStringLiteral("properties.ini"))).readInteger("Wialon", "GMT", 0), 7);
    card->ShowTrackerMileageAction->trigger();
    flushEvents();
    // The old view is gone after closing, so the pointer is fetched anew. The mileage action opens
    // a window of the same name as the route action.
    view = window<TWialonDataForm>(QStringLiteral("AutoWialonDataForm1"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GMT->value(), 7);
    // The card has stayed open behind the view, so both are measured at each size.
    for (int points : {9, 12}) {
        const AppFontSize size(points);
        SettleLayouts();
        EXPECT_EQ(TextFaults(view), QStringList()) << points << " pt";
        EXPECT_EQ(TextFaults(card), QStringList()) << points << " pt";
    }
}
