// "Динамика активности клиентов / исполнителей" from the ribbon: the pages
// fit, the search hides rows without touching their ticks, "Отметить всех"
// ticks the hidden rows too, the presets fill the period they were opened
// for, and "Сформировать" reports the ticked clients.
#include "PeriodReportsFixture.h"
#include "ReportCells.h"

#include "platform/office/Spreadsheet.h"
#include "reports/windows/ClientDinamicReportUnit.h"
#include "reports/windows/ReportsCommands.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::num;

namespace {

// Drives the activity report's window as a user would, from the ribbon command to the finished
// workbook. SetUp grants the report right, loads the firm list and binds the commands before it
// hides unavailable ones; open then triggers a command and finds the window it added. The tests
// set ticks and dates in that window, press OK and read the file recorded by the opener. Reported
// errors collect in a list that must stay empty, and shownNames and ticked look at the same grid,
// one skipping hidden rows and the other counting them.
class ActivityDynamicsWindow : public test::PeriodReportsFixture {
protected:
    void SetUp() override
    {
        PeriodReportsFixture::SetUp();
        *ctx.rights().accessFlag(QStringLiteral("ACCESS_REPORT_ACTIVITY")) = true;
        ctx.setMessages(messages);
        scene();
        addClient(QStringLiteral("ООО «Альтаир»"));
        LoadFirmList(db(), ctx.session(), false, ctx.caches());
        desk = std::make_unique<TDesktopForm>(ctx);
        ui::SetApplicationErrorReporter([this](const QString& message) { errors << message; });
        BindReportsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The main window works on the fixture's context, so it goes before the base class takes
        // its part down.
        desk.reset();
        PeriodReportsFixture::TearDown();
    }
    TClientDinamicReportForm* open(CommandId command)
    {
        QAction* a = desk->Command(command);
        EXPECT_TRUE(a && a->isVisible());
        if (!a || !a->isVisible())
            return nullptr;
        // The new window is recognised by comparing the child windows before and after the
        // trigger. A command that merely brought an old window forward, or opened one of another
        // class, gives null.
        const QList<TChildForm*> before = desk->ChildWindows();
        a->trigger();
        QCoreApplication::processEvents();
        for (TChildForm* w : desk->ChildWindows())
            if (!before.contains(w))
                return qobject_cast<TClientDinamicReportForm*>(w);
        return nullptr;
    }
    // Names of the visible rows in grid order. Column 2 holds the name and column 1 the tick.
    QStringList shownNames(TClientDinamicReportForm* w)
    {
        QStringList names;
        for (int r = 0; r < w->ClientGrid->rowCount(); ++r)
            if (!w->ClientGrid->isRowHidden(r))
                names << w->ClientGrid->item(r, 2)->text();
        return names;
    }
    // Counts ticks in hidden rows as well, which is how the tests see that a search leaves them
    // alone.
    int ticked(TClientDinamicReportForm* w)
    {
        int n = 0;
        for (int r = 0; r < w->ClientGrid->rowCount(); ++r)
            n += w->ClientGrid->item(r, 1)->checkState() == Qt::Checked;
        return n;
    }
    // The menu item of a preset code.
    QAction* preset(TClientDinamicReportForm* w, int code)
    {
        // Matched by the code in the item's data, not by its caption: 2 is February, 3 March and
        // 34 the fourth quarter.
        for (QAction* a : w->SelectPeriodMenu->actions())
            if (a->data().toInt() == code)
                return a;
        return nullptr;
    }

    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    QStringList errors;
};
KV_INSTANTIATE_DB_TEST(ActivityDynamicsWindow);

TEST_P(ActivityDynamicsWindow, ClientsFromTheRibbon)
{
    TClientDinamicReportForm* w = open(cmd::ClientDinamicReportBtn);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Динамика активности клиентов");
    EXPECT_EQ(w->Mode, 1);
    for (QWidget* page : {w->FirmSheet, w->ClientSheet, w->PeriodSheet}) {
        w->Pager->setCurrentWidget(page);
        // Every page is laid out again at both font sizes, since a text that fits at 9 points may
        // be cut off at 12.
        for (const int points : {9, 12}) {
            const test::AppFontSize font(points);
            test::ShowLaidOut(w);
            EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
        }
    }
    const QDate today = ctx.clock().now().date();
    EXPECT_EQ(w->AFrom->date(), today);
    EXPECT_EQ(w->BTo->date(), today);
    EXPECT_FALSE(w->AllFirms->isChecked());
    // This order by name fixes the row numbers used below: 0 is "Бета", 1 "Альтаир", 2 "Альфа".
    EXPECT_EQ(shownNames(w), QStringList({"АО «Бета»", "ООО «Альтаир»", "ООО «Альфа»"}));

    // The search hides rows and keeps the ticks; "Отметить всех" ticks the
    // hidden rows as well.
    w->Pager->setCurrentWidget(w->ClientSheet);
    w->ClientSearch->setFocus();
    // Lower case finds "Альфа", so the search ignores case; "Альтаир" differs at the fourth letter
    // and is hidden.
    w->ClientSearch->setText("альф");
    EXPECT_EQ(shownNames(w), QStringList({"ООО «Альфа»"}));
    w->SelectAll->click();
    // Three ticks with a single row visible. The second click takes all of them off again.
    EXPECT_EQ(ticked(w), 3);
    w->SelectAll->click();
    EXPECT_EQ(ticked(w), 0);
    // Hiding a row does not renumber the grid, so index 2 is still "Альфа" while the filter is on.
    w->ClientGrid->item(2, 1)->setCheckState(Qt::Checked);  // Альфа
    // A search of blanks alone counts as empty and shows every row.
    w->ClientSearch->setText("  ");
    EXPECT_EQ(shownNames(w).size(), 3);
    w->ClientSearch->setText("бет");
    w->ClientGrid->item(0, 1)->setCheckState(Qt::Checked);  // Бета
    EXPECT_EQ(shownNames(w), QStringList({"АО «Бета»"}));
    // Leaving the box shows the whole list again, the ticks kept.
    w->OKBtn->setFocus();
    // With an interval of 0 the timer fires while events are processed, so the test need not wait
    // for the usual delay.
    w->SearchTimer->setInterval(0);
    Q_EMIT w->ClientSearch->editingFinished();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownNames(w).size(), 3);
    EXPECT_EQ(ticked(w), 2);

    // Presets: "4 квартал" for period I, "Февраль" of a leap year for
    // period II; the other period stays.
    w->Pager->setCurrentWidget(w->PeriodSheet);
    // The preset takes its year from the start date already in the period, so the fourth quarter
    // becomes 01.10.2023 to 31.12.2023.
    w->AFrom->setDate(QDate(2023, 5, 5));
    Q_EMIT w->ASelectPeriodBtn->clicked();
    // The click opens the menu and notes which period it is for. The menu is then closed and the
    // item triggered directly.
    w->SelectPeriodMenu->hide();
    ASSERT_TRUE(preset(w, 34));
    EXPECT_FALSE(preset(w, 41));
    preset(w, 34)->trigger();
    EXPECT_EQ(w->AFrom->date(), QDate(2023, 10, 1));
    EXPECT_EQ(w->ATo->date(), QDate(2023, 12, 31));
    w->BFrom->setDate(QDate(2024, 7, 1));
    Q_EMIT w->BSelectPeriodBtn->clicked();
    w->SelectPeriodMenu->hide();
    preset(w, 2)->trigger();
    EXPECT_EQ(w->BFrom->date(), QDate(2024, 2, 1));
    // The year 2024 comes from the start date set above, and being a leap year it gives 29 days.
    EXPECT_EQ(w->BTo->date(), QDate(2024, 2, 29));
    EXPECT_EQ(w->AFrom->date(), QDate(2023, 10, 1));

    // March 2023 against February 2023 for the two ticked clients.
    w->CurDateType = 1;
    // The period is chosen through CurDateType here, without the button. The day does not matter;
    // the date only supplies the year 2023 for the preset.
    w->AFrom->setDate(QDate(2023, 3, 2));
    preset(w, 3)->trigger();
    w->CurDateType = 2;
    w->BFrom->setDate(QDate(2023, 1, 1));
    preset(w, 2)->trigger();
    w->AllFirms->click();
    w->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    // Exactly one file: a single click builds the report once.
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook wb = office::Workbook::open(opener->opened.last());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({1, 1}), "По всем фирмам\nДинамика активности клиентов");
    EXPECT_EQ(s.text({2, 7}), "с 01.03.2023 по 31.03.2023");
    EXPECT_EQ(s.text({4, 1}), "АО «Бета»");
    EXPECT_EQ(s.text({5, 1}), "ООО «Альфа»");
    EXPECT_EQ(s.text({6, 1}), "");
    // Альфа in March of any firm, out of the trash: o1, o3, o4, o7, o9 —
    // the test's own count.
    db::Query q(db(), "select count(*) as N from Заказы where Клиент_ID=:C and НачалоЗаказа>=:F and НачалоЗаказа<:T");
    // No condition on the trash is needed, because a trashed order carries the negated client id
    // and cannot equal this one. The upper bound is midnight on 1 April, excluded.
    q.bind("C", alpha).bind("F", QDateTime(QDate(2023, 3, 1), QTime(0, 0))).bind("T", QDateTime(QDate(2023, 4, 1), QTime(0, 0))).open();
    EXPECT_DOUBLE_EQ(num(s, {5, 7}), double(q.int64("N")));
    EXPECT_DOUBLE_EQ(num(s, {5, 10}), 0);
    EXPECT_EQ(logActions().last(), "Отчет по динамике активности клиентов");
}

TEST_P(ActivityDynamicsWindow, PerformersAndTheRefusals)
{
    // The same window class serves both reports; the command decides the title, the page caption
    // and the rows.
    TClientDinamicReportForm* w = open(cmd::WorkerDinamicReportBtn);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Динамика активности исполнителей");
    EXPECT_EQ(w->Pager->tabText(w->Pager->indexOf(w->ClientSheet)), "Исполнители >");
    EXPECT_EQ(w->ClientLabel->text(), "Укажите исполнителей:");
    EXPECT_EQ(shownNames(w), QStringList({"ИП Петров", "ООО «Грузы»"}));

    // Without the right nothing is built.
    *ctx.rights().accessFlag(QStringLiteral("ACCESS_REPORT_ACTIVITY")) = false;
    // The right is withdrawn while the window is already open, so this shows that it is checked on
    // the click and not just when the command is offered.
    w->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(opener->opened.isEmpty());
    *ctx.rights().accessFlag(QStringLiteral("ACCESS_REPORT_ACTIVITY")) = true;

    // Nothing ticked: every active performer.
    w->AFrom->setDate(QDate(2023, 3, 1));
    w->ATo->setDate(QDate(2023, 3, 31));
    w->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    // One file in total, so the refused click left nothing behind.
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook wb = office::Workbook::open(opener->opened.last());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({4, 1}), "ИП Петров");
    EXPECT_EQ(s.text({5, 1}), "ООО «Грузы»");
    // Notes stand in column 19 here, not 20, as performers have no manager column.
    EXPECT_EQ(s.text({3, 19}), "Заметки");
    EXPECT_EQ(logActions().last(), "Отчет по динамике активности исполнителей");
}

}  // namespace
