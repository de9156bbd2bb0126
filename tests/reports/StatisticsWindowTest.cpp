// The statistics and planned-payment reports from the ribbon: each kind's
// command opens the period dialog with its pages, "Сформировать" shows the
// workbook; the invoices' register shows its orders in the journal; the
// drivers' statistics opens at once.
#include "StatisticsFixture.h"
#include "ReportCells.h"

#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/office/Spreadsheet.h"
#include "reports/PeriodReport.h"
#include "reports/windows/ReportsCommands.h"
#include "reports/windows/SelectPeriodUnit.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "support/RecordingMessages.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::num;

// Runs the ribbon's report commands on a real desktop window and reads the results from three
// places: workbooks collect in opener, messages in messages, reported errors in errors. A test
// usually goes open(), period(), a click on OKBtn, then shown(). Each click or trigger is followed
// by processEvents(), so that queued work is done before anything is checked.
class StatisticsWindow : public test::StatisticsFixture {
protected:
    void SetUp() override
    {
        StatisticsFixture::SetUp();
        // The flags are raised before ApplyRights() runs below, as open() accepts only commands
        // that are visible.
        for (const char* right : {"ACCESS_REPORT_INVOICE", "ACCESS_REPORT_ACTIVITY", "ACCESS_REPORT_DAILY", "ACCESS_REPORT_STATISTIC"})
            *ctx.rights().accessFlag(QString::fromUtf8(right)) = true;
        ctx.env().WorkDir = data.path() + u'/';
        ctx.setMessages(messages);
        statistics();
        LoadFirmList(db(), ctx.session(), false, ctx.caches());
        desk = std::make_unique<TDesktopForm>(ctx);
        // Errors go into a list, so a test can require that none was reported by comparing it with
        // an empty one.
        ui::SetApplicationErrorReporter([this](const QString& message) { errors << message; });
        BindJournalCommands(*desk);
        BindReportsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The desktop was built on ctx, which the base fixture provides, so it goes before the
        // base is torn down. Left to the member's destructor, it would outlive that step.
        desk.reset();
        StatisticsFixture::TearDown();
    }
    // Finds the dialog by comparing the desktop's child windows before and after the command.
    // Returns null when the command is hidden, when no new window appears (an already open one
    // doesn't count), or when the new window is of another type, so callers assert the result
    // before using it.
    TSelectPeriodForm* open(CommandId command)
    {
        QAction* a = desk->Command(command);
        EXPECT_TRUE(a && a->isVisible());
        if (!a || !a->isVisible())
            return nullptr;
        const QList<TChildForm*> before = desk->ChildWindows();
        a->trigger();
        QCoreApplication::processEvents();
        for (TChildForm* w : desk->ChildWindows())
            if (!before.contains(w))
                return qobject_cast<TSelectPeriodForm*>(w);
        return nullptr;
    }
    // The dialog may change the dates it is given: the client statistics moves them to the edges
    // of their months.
    void period(TSelectPeriodForm* w, const QDate& b, const QDate& e)
    {
        w->BeginDate->setDate(b);
        w->EndDate->setDate(e);
    }
    // The workbook last shown.
    office::Workbook shown()
    {
        // This check doesn't stop the function. With an empty list the index is -1, for which
        // value() gives an empty path where last() would be out of range.
        EXPECT_FALSE(opener->opened.isEmpty());
        return office::Workbook::open(opener->opened.value(opener->opened.size() - 1));
    }

    // Shared with ctx, while the test keeps its own pointer to read what was shown.
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    QStringList errors;
};
KV_INSTANTIATE_DB_TEST(StatisticsWindow);

// Each kind's command opens its dialog, captioned for it, with its pages;
// its text fits at 9 and 12 pt; "Сформировать" shows its workbook.
TEST_P(StatisticsWindow, EachKindOpensItsDialogAndShowsItsReport)
{
    // Kinds 9 and 16 name their sheet alike, so the sheet can't tell them apart; DocType and the
    // caption do.
    const struct {
        CommandId command;
        int kind;
        const char* sheet;
    } kinds[] = {{cmd::PlanPaymentReportBtn, 9, "Реестр плановых оплат"},
                 {cmd::ClientActivityReportBtn, 11, "Активность клиентов"},
                 {cmd::DailyProfitReportBtn, 12, "Обороты по дням"},
                 {cmd::PeriodPaymentsReportBtn, 14, "Платежи за период"},
                 {cmd::ClientActivityStatReportBtn, 15, "Статистика активности клиентов"},
                 {cmd::UserPlanPaymentReportBtn, 16, "Реестр плановых оплат"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        TSelectPeriodForm* w = open(k.command);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->DocType, k.kind);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(report::FindPeriodKind(k.kind)->caption));
        // Comparing with a condition checks both ways: the page must show for its own kind and
        // stay hidden for the other five.
        EXPECT_EQ(w->Pager->isTabVisible(w->Pager->indexOf(w->ParamPage)), k.kind == 11);
        EXPECT_EQ(w->Pager->isTabVisible(w->Pager->indexOf(w->OptionPage)), k.kind == 16);
        QList<QWidget*> pages{w->FirmSheet, w->PeriodSheet};
        if (k.kind == 11)
            pages << w->ParamPage;
        if (k.kind == 16)
            pages << w->OptionPage;
        for (QWidget* page : pages) {
            // Each page is brought to the front before it is measured, at both font sizes. The
            // font object lives for one pass, covering the layout and the check.
            w->Pager->setCurrentWidget(page);
            for (const int points : {9, 12}) {
                const test::AppFontSize font(points);
                test::ShowLaidOut(w);
                EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
            }
        }
        period(w, QDate(2023, 3, 14), QDate(2023, 3, 17));
        // The opener's list grows over the whole loop, so the count is compared with its value
        // before the click: the third kind takes it from 2 to 3.
        const qsizetype before = opener->opened.size();
        w->OKBtn->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(errors, QStringList());
        EXPECT_EQ(messages->shown.size(), 0);
        ASSERT_EQ(opener->opened.size(), before + 1);
        office::Workbook wb = shown();
        EXPECT_EQ(wb.sheet(1).name(), QString::fromUtf8(k.sheet));
        // "Сформировать" leaves the dialog open, so it is closed here before the next kind.
        w->CancelBtn->click();
        QCoreApplication::processEvents();
    }
}

// "Активность клиентов": the check boxes reach the report; "За весь период"
// hides the period's page.
TEST_P(StatisticsWindow, ClientActivityTakesItsOptions)
{
    TSelectPeriodForm* w = open(cmd::ClientActivityReportBtn);
    ASSERT_TRUE(w);
    period(w, QDate(2023, 3, 14), QDate(2023, 3, 17));
    w->ShowZero->setChecked(true);
    w->ShowCount->setChecked(true);
    w->ShowSum->setChecked(false);
    w->ShowProfit->setChecked(false);
    // The dates set above stay in the dialog, yet the report's title must say the whole period.
    w->AllPeriod->click();
    EXPECT_FALSE(w->Pager->isTabVisible(w->Pager->indexOf(w->PeriodSheet)));
    w->OKBtn->click();
    QCoreApplication::processEvents();
    office::Workbook wb = shown();
    office::Sheet& s = wb.sheet(1);
    EXPECT_TRUE(s.text({1, 1}).endsWith("\nза весь период"));
    // A column switched off keeps its place with zero width, so the numbers of the others don't
    // shift.
    EXPECT_EQ(s.columnWidth(8), 0);
    EXPECT_NE(s.columnWidth(7), 0);
    // Every active client, Гамма without orders among them.
    const int clients = count("select count(*) from Клиенты where Активно=" + QString::number(yes().toInt()));
    // Clients start at row 3, one to a row: with 5 of them the last is in row 7 and row 8 is
    // empty.
    EXPECT_EQ(s.text({3 + clients, 1}), "");
    EXPECT_NE(s.text({2 + clients, 1}), "");
    // Rows are found by the client's name, so the test doesn't depend on their order.
    for (int y = 3; y < 3 + clients; ++y) {
        if (s.text({y, 1}) == "ЗАО «Гамма»") {
            EXPECT_EQ(s.text({y, 5}), "—");
            EXPECT_EQ(num(s, {y, 7}), 0);
        }
        if (s.text({y, 1}) == "ООО «Альфа»") {
            // The expected count has no date condition, as the report covers the whole period.
            EXPECT_EQ(num(s, {y, 7}), count("select count(*) from Заказы where Фирма_ID=1 and Клиент_ID=" + QString::number(alpha)));
        }
    }
    EXPECT_EQ(logActions().last(), "Отчет по активности клиентов");
}

// "Статистика активности клиентов": whole months, no day shortcuts.
TEST_P(StatisticsWindow, ClientStatisticsTakesWholeMonths)
{
    TSelectPeriodForm* w = open(cmd::ClientActivityStatReportBtn);
    ASSERT_TRUE(w);
    // Dates inside a month are given on purpose: the start must move back to the 1st and the end
    // forward to the 31st.
    period(w, QDate(2023, 1, 15), QDate(2023, 3, 10));
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 1, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2023, 3, 31));
    for (ui::TLinkLabel* link : w->FastDay)
        EXPECT_FALSE(link->isVisible());
    w->OKBtn->click();
    QCoreApplication::processEvents();
    office::Workbook wb = shown();
    EXPECT_EQ(wb.sheet(1).text({2, 11}), "Март 2023");
    EXPECT_EQ(wb.sheet(1).text({3, 14}), "Менеджер");
}

// "Реестр плановых оплат по счетам": the department chosen narrows it to
// its users' orders, and the orders it lists are shown in the journal;
// unticking "Показать заказы в журнале" leaves the journal as it was.
TEST_P(StatisticsWindow, InvoicesRegisterShowsItsOrdersInTheJournal)
{
    // The journal lists orders with a vehicle type and a vehicle.
    const int type = insert("ТС", {{"Наименование", "Газель"}});
    const int car = insert("Авто", {{"Марка", "ГАЗ"}, {"Номер", "А001АА77"}});
    // There is no where clause, so every order gets a vehicle. When the journal later lists o8
    // alone, the filter is the reason, not missing data.
    db::Query all(db(), "update Заказы set ТипТС_ID=:T, Автомобиль_ID=:A, Водитель_ID=:D");
    all.bind("T", type).bind("A", car).bind("D", driver).exec();
    // Opened before the dialog, so open() counts it among the old windows and returns the dialog.
    TOrdersListForm* journal = OpenOrdersJournal(*desk);
    QCoreApplication::processEvents();
    ASSERT_TRUE(journal);
    TSelectPeriodForm* w = open(cmd::UserPlanPaymentReportBtn);
    ASSERT_TRUE(w);
    period(w, QDate(2023, 3, 14), QDate(2023, 3, 17));
    // The defaults the first run relies on: no manager chosen, and the journal to be shown.
    EXPECT_EQ(w->Manager->currentText(), "(любой)");
    EXPECT_TRUE(w->ShowOrders->isChecked());
    w->Department->setCurrentIndex(w->Department->findText("Логистика"));
    w->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    office::Workbook wb = shown();
    // Orders start at row 3, so an empty row 4 means that the department left just one.
    EXPECT_EQ(wb.sheet(1).text({3, 1}), "15.03.2023");
    EXPECT_EQ(wb.sheet(1).text({4, 1}), "");
    EXPECT_EQ(journal->Journal().FilterType, PaymentCalendar);
    // Selecting everything makes SelectedIDs() give the grid's whole contents, so the comparison
    // also proves that no other order is listed.
    journal->Grid->selectAll();
    EXPECT_EQ(journal->Grid->SelectedIDs(), QList<qint64>{o8});

    // All users, not shown in the journal: the journal keeps o8.
    w->Department->setCurrentIndex(0);
    w->ShowOrders->setChecked(false);
    w->OKBtn->click();
    QCoreApplication::processEvents();
    // The register now reaches row 5, at least three orders against one before. A journal that
    // followed it would no longer hold o8 alone.
    EXPECT_EQ(shown().sheet(1).text({5, 1}), "17.03.2023");
    journal->Grid->selectAll();
    EXPECT_EQ(journal->Grid->SelectedIDs(), QList<qint64>{o8});
    EXPECT_EQ(logActions().last(), "Реестр плановых оплат по счетам");
}

// "Статистика по водителям" opens its workbook at once.
TEST_P(StatisticsWindow, DriverStatisticsFromTheRibbon)
{
    // open() doesn't suit here: it waits for a period dialog, and this command shows none.
    QAction* a = desk->Command(cmd::DriverStatisticReport);
    ASSERT_TRUE(a && a->isVisible());
    a->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook wb = shown();
    EXPECT_EQ(wb.sheet(1).name(), "Статистика по водителям");
    EXPECT_EQ(logActions().last(), "Статистика по водителям");
}
