// "Суммарный трудовой отчет по водителям" and "Сводная книга по месяцам"
// from the ribbon. The working time: the drivers
// ticked, the day list with the weekends ticked and rebuilt by a preset
// month, the working-time window kept, the refusal without a driver.
#include "PeriodReportsFixture.h"
#include "ReportCells.h"

#include "platform/office/Spreadsheet.h"
#include "reports/windows/BookReportUnit.h"
#include "reports/windows/DayNightWorkUnit.h"
#include "reports/windows/ReportsCommands.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "support/RecordingMessages.h"
#include "ui/ErrorReport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::num;

// Runs the two reports the way a user does: a ribbon command opens a window, its controls are set,
// OK is clicked, and the file handed to the opener is read back. SetUp() builds the desktop over
// the filled database, and the tests then watch three records: the messages shown, the errors
// reported and the files opened.
class DriverWorkWindow : public test::PeriodReportsFixture {
protected:
    void SetUp() override
    {
        // The base goes first, since the lines below already use its context and database. The
        // rights have to be granted before ApplyRights() is called, and the rows written before
        // the firm list is loaded from them.
        PeriodReportsFixture::SetUp();
        *ctx.rights().accessFlag(QStringLiteral("ACCESS_REPORT_WORK")) = true;
        *ctx.rights().accessFlag(QStringLiteral("ACCESS_REPORT_MONTH")) = true;
        ctx.env().WorkDir = data.path() + u'/';
        ctx.setMessages(messages);
        scene();
        update(QStringLiteral("Водители"), driver, {{QStringLiteral("Активно"), yes()}});
        update(QStringLiteral("Водители"), driver2, {{QStringLiteral("Активно"), yes()}});
        // This order, 09:00 to 10:00 with 100 km, supplies the hours and the mileage that the
        // working-time test expects.
        update(QStringLiteral("Заказы"), o1, {{QStringLiteral("ОкончаниеЗаказа"), at(2023, 3, 14, 10)}});
        pay(o1, {{QStringLiteral("Пробег"), 100}});
        LoadFirmList(db(), ctx.session(), false, ctx.caches());
        desk = std::make_unique<TDesktopForm>(ctx);
        ui::SetApplicationErrorReporter([this](const QString& message) { errors << message; });
        // Commands are bound before the unavailable ones are hidden; both tests need their button
        // to be visible.
        BindReportsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The desktop was built on the context, so it is destroyed before the base takes its own
        // set-up down.
        desk.reset();
        PeriodReportsFixture::TearDown();
    }
    // Finds the new window by comparing the child windows before and after the command. The result
    // is null when the command is hidden, no window appears or it is of another type, so the
    // caller has to check it.
    TDayNightWorkForm* open()
    {
        QAction* a = desk->Command(cmd::DriverWorkSummReportBtn);
        EXPECT_TRUE(a && a->isVisible());
        // The check is repeated because EXPECT does not leave the function, and ASSERT cannot be
        // used in one that returns a value.
        if (!a || !a->isVisible())
            return nullptr;
        const QList<TChildForm*> before = desk->ChildWindows();
        a->trigger();
        QCoreApplication::processEvents();
        for (TChildForm* w : desk->ChildWindows())
            if (!before.contains(w))
                return qobject_cast<TDayNightWorkForm*>(w);
        return nullptr;
    }

    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    QStringList errors;
};
KV_INSTANTIATE_DB_TEST(DriverWorkWindow);

TEST_P(DriverWorkWindow, BuildsForTheTickedDrivers)
{
    TDayNightWorkForm* w = open();
    ASSERT_TRUE(w);
    for (QWidget* page : {w->FirmSheet, w->WorkerSheet, w->PeriodSheet, w->ParamSheet}) {
        w->Pager->setCurrentWidget(page);
        for (const int points : {9, 12}) {
            const test::AppFontSize font(points);
            test::ShowLaidOut(w);
            EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
        }
    }
    EXPECT_EQ(w->WT_From->time(), QTime(8, 0));
    EXPECT_EQ(w->WT_To->time(), QTime(20, 0));

    // March 2023 from the menu: 31 days, Saturdays and Sundays ticked.
    w->SetPeriod(3);
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 3, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2023, 3, 31));
    // The loop below reads the items by row, and item() gives null for a row that is not there, so
    // a wrong count has to stop the test.
    ASSERT_EQ(w->Grid->rowCount(), 31);
    int ticked = 0;
    for (int r = 0; r < 31; ++r)
        ticked += w->Grid->item(r, 1)->checkState() == Qt::Checked;
    // The Saturdays are 4, 11, 18 and 25 March and the Sundays 5, 12, 19 and 26: eight days.
    EXPECT_EQ(ticked, 8);
    // Rows count from 0, so row 3 is the fourth of the month.
    EXPECT_EQ(w->Grid->item(3, 2)->text(), "04.03.2023  Сб");
    // The year to date is no preset here.
    w->SetPeriod(41);
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 3, 1));

    // No driver ticked: refused, nothing shown.
    w->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_TRUE(messages->last().contains("Не указаны водители"));

    // A single day leaves the driver's later orders out, so the figures below come from 14.03
    // alone.
    w->BeginDate->setDate(QDate(2023, 3, 14));
    w->EndDate->setDate(QDate(2023, 3, 14));
    w->SelectAll->click();
    w->WT_From->setTime(QTime(9, 30));
    w->UseNight->click();
    w->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook wb = office::Workbook::open(opener->opened.last());
    office::Sheet& s = wb.sheet(1);
    int y = 4;
    // The driver's row is searched for from row 4, below the two caption rows; the limit of 10
    // ends the search if the name is missing.
    while (y < 10 && s.text({y, 1}) != "Кузнецов К.К.")
        ++y;
    ASSERT_LT(y, 10);
    // 09:00 to 10:00 in 09:30..20:00: 31 marks working, 30 at night.
    EXPECT_DOUBLE_EQ(num(s, {y, 2}), 0.5);
    EXPECT_DOUBLE_EQ(num(s, {y, 4}), 0.5);
    // 31 of 61 marks is 0.508, cut to 0.50, which makes 50 of the 100 km. Because shares are cut,
    // the two parts may add up to less than the total in column 7.
    EXPECT_DOUBLE_EQ(num(s, {y, 3}), 50);
    EXPECT_DOUBLE_EQ(num(s, {y, 7}), 100);
    EXPECT_EQ(logActions().last(), "Трудовой отчет по водителям");
    // The start typed in the window is stored as text with seconds, in exactly one row.
    EXPECT_EQ(count("select count(*) from Константы where Ключ='WT_from' and Значение='09:30:00'"), 1);
}

// "Сводная книга по месяцам": a quarter's caption chooses its months, no
// month is refused, the book is shown.
TEST_P(DriverWorkWindow, MonthBookFromTheRibbon)
{
    QAction* a = desk->Command(cmd::TotalMonthBookReportBtn);
    ASSERT_TRUE(a && a->isVisible());
    const QList<TChildForm*> before = desk->ChildWindows();
    a->trigger();
    QCoreApplication::processEvents();
    TBookReportForm* w = nullptr;
    for (TChildForm* c : desk->ChildWindows())
        if (!before.contains(c))
            w = qobject_cast<TBookReportForm*>(c);
    ASSERT_TRUE(w);
    for (QWidget* page : {w->FirmSheet, w->ClientSheet}) {
        w->Pager->setCurrentWidget(page);
        for (const int points : {9, 12}) {
            const test::AppFontSize font(points);
            test::ShowLaidOut(w);
            EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
        }
    }
    EXPECT_EQ(w->Year->text(), "2023");
    w->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages->last().contains("Не выбран месяц"));
    // The signal is raised directly, without a mouse. Column 1 holds the quarter captions, each at
    // the first row of its three months: rows 0, 3, 6 and 9.
    w->Grid->cellClicked(0, 1);
    EXPECT_EQ(w->Months(), QList<int>({1, 2, 3}));
    // The quarter caption under the mouse is underlined, the others not;
    // leaving the list clears them.
    Q_EMIT w->Grid->cellEntered(4, 1);
    // Row 4 lies within the second quarter, whose caption item is in row 3.
    EXPECT_TRUE(w->Grid->item(3, 1)->font().underline());
    EXPECT_FALSE(w->Grid->item(0, 1)->font().underline());
    Q_EMIT w->Grid->cellEntered(4, 2);
    EXPECT_FALSE(w->Grid->item(3, 1)->font().underline());
    Q_EMIT w->Grid->cellEntered(10, 1);
    EXPECT_TRUE(w->Grid->item(9, 1)->font().underline());
    {
        // The event goes to the viewport, the widget inside the table that receives its mouse
        // events.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w->Grid->viewport(), &leave);
    }
    EXPECT_FALSE(w->Grid->item(9, 1)->font().underline());
    w->SelectAll->click();
    EXPECT_EQ(w->Months().size(), 12);
    w->Grid->cellClicked(3, 1);
    // A caption replaces the choice instead of adding to it: all twelve months were ticked before
    // the click.
    EXPECT_EQ(w->Months(), QList<int>({4, 5, 6}));
    w->Grid->cellClicked(0, 1);
    w->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    // One file in all: the refused click earlier opened nothing.
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook wb = office::Workbook::open(opener->opened.last());
    // January and February are chosen too but have no orders here, and a month without orders gets
    // no sheet, so March comes first.
    EXPECT_EQ(wb.sheet(1).name(), "Март");
    EXPECT_EQ(logActions().last(), "Формирование сводной книги по месяцам");
}
