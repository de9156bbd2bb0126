// The managers' pay from the ribbon: "Зарплата менеджеров" through the
// period dialog, the pay slip dialog (manager search, options kept, a
// document event) and "Моя статистика" (month, year, firm and options
// recalculate at once; "только оплаченные" kept per user).
#include "PeriodReportsFixture.h"
#include "ReportCells.h"

#include "platform/ini/IniFile.h"
#include "platform/office/Spreadsheet.h"
#include "reports/ManagerSalary.h"
#include "reports/windows/ReportsCommands.h"
#include "reports/windows/SelectManagerUnit.h"
#include "reports/windows/SelectPeriodUnit.h"
#include "reports/windows/UserStatisticUnit.h"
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
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::num;

// Drives the real desktop window with the commands of the pay reports, on the scene and the
// workbook catcher of the base fixture. The tests compare what the windows show with marchPay,
// which works the pay out from the database by a separate query.
class ManagerSalaryWindow : public test::PeriodReportsFixture {
protected:
    void SetUp() override
    {
        PeriodReportsFixture::SetUp();
        // The rights must stand before ApplyRights and HideUnavailableCommands run further down,
        // as open() refuses a command whose action is not visible.
        for (const char* right : {"ACCESS_REPORT_SALARY", "ACCESS_REPORT_MYSTAT"})
            *ctx.rights().accessFlag(QString::fromUtf8(right)) = true;
        // The windows keep their options in properties.ini under WorkDir. The pay slip test reads
        // that file back from the same folder.
        ctx.env().WorkDir = data.path() + u'/';
        ctx.setMessages(messages);
        scene();
        // With no co-manager an order belongs to its creator alone, so the sole rates of 1 % and
        // 10 % apply to all his orders. The M1_Percentage of 0.5 set next must then add nothing,
        // and marchPay leaves it out.
        db::Query(db(), QStringLiteral("update Заказы set CoManager_ID=0")).exec();
        update(QStringLiteral("Пользователи"), manager,
               {{QStringLiteral("SalarySum"), 30000}, {QStringLiteral("Percentage"), 1}, {QStringLiteral("ProfitPercent"), 10},
                {QStringLiteral("M1_Percentage"), 0.5}});
        LoadFirmList(db(), ctx.session(), false, ctx.caches());
        desk = std::make_unique<TDesktopForm>(ctx);
        // Errors reported by the application end up in this list instead of stopping a test, so a
        // test has to compare it with an empty list itself.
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
        // The desktop was built on ctx, so it is destroyed before the base fixture takes its own
        // state down.
        desk.reset();
        PeriodReportsFixture::TearDown();
    }
    // Triggers the command as a click on the ribbon would and returns the window it added. Null
    // comes back when the action is missing or hidden, when no new window appeared, or when the
    // new one is not a T, so callers assert the result before using it. The checks inside are
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    template <class T>
    T* open(CommandId command)
    {
        QAction* a = desk->Command(command);
        EXPECT_TRUE(a && a->isVisible());
        if (!a || !a->isVisible())
            return nullptr;
        // The new window is recognised by its absence from this list. A window left open and
        // merely raised again would not be found, which is why the tests close one before opening
        // the same command again.
        const QList<TChildForm*> before = desk->ChildWindows();
        a->trigger();
        QCoreApplication::processEvents();
        for (TChildForm* w : desk->ChildWindows())
            if (!before.contains(w))
                return qobject_cast<T*>(w);
        return nullptr;
    }
    // Lays the window out at two font sizes and expects no text faults at either. On a window with
    // pages the caller makes a page current first, so that this page is the one laid out.
    void fits(QWidget* w)
    {
        for (const int points : {9, 12}) {
            const test::AppFontSize font(points);
            test::ShowLaidOut(w);
            EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
        }
    }
    // The pay of the manager for March 2023 as the test works it out: his
    // sole orders of firm 1 (or all firms), 1 % of the sums and 10 % of the
    // profit, and the salary.
    double marchPay(bool allFirms, bool onlyPaid)
    {
        // DATE() drops the time of day, so an order starting late on 31 March still counts. The
        // firm and payment conditions are appended only when asked for, and :Y is bound only if
        // its condition is there.
        db::Query q(db(), QStringLiteral("select sum(o.Сумма) as S, sum(o.СуммаПрибыли) as P from Заказы z, Оплата o where o.Заказ_ID=z.ID "
                                         "and z.Клиент_ID>0 and z.Creator_ID=:M and DATE(z.НачалоЗаказа) between '2023-03-01' and '2023-03-31'") +
                               (allFirms ? QString() : QStringLiteral(" and z.Фирма_ID=1")) +
                               (onlyPaid ? QStringLiteral(" and o.ОплатаКлиента=:Y") : QString()));
        q.bind(QStringLiteral("M"), manager);
        if (onlyPaid)
            q.bind(QStringLiteral("Y"), yes());
        q.open();
        // Dividing by 100 takes 1 % and by 10 takes 10 %: sums of 100 000 with a profit of 20 000
        // give 30 000 + 1 000 + 2 000 = 33 000. There is no branch for a missed plan, a bonus
        // above the plan or a loss, so the scene must not bring one in.
        return 30000 + q.money(QStringLiteral("S")).toDouble() / 100 + q.money(QStringLiteral("P")).toDouble() / 10;
    }
    // Turns a label such as "1250,5 руб." into 1250.5. Text that is still no number after the two
    // replacements comes out as 0.
    static double moneyOf(const QString& text)
    {
        QString t = text;
        t.remove(QStringLiteral(" руб.")).replace(u',', u'.');
        return t.toDouble();
    }

    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    QStringList errors;
};
KV_INSTANTIATE_DB_TEST(ManagerSalaryWindow);

TEST_P(ManagerSalaryWindow, SalaryReportFromThePeriodDialog)
{
    TSelectPeriodForm* w = open<TSelectPeriodForm>(cmd::ManagerSalaryReportBtn);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Зарплата менеджеров");
    EXPECT_TRUE(w->Pager->isTabVisible(w->Pager->indexOf(w->ParamSheet)));
    w->Pager->setCurrentWidget(w->ParamSheet);
    fits(w);
    w->BeginDate->setDate(QDate(2023, 3, 1));
    w->EndDate->setDate(QDate(2023, 3, 31));
    w->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook wb = office::Workbook::open(opener->opened.last());
    office::Sheet& s = wb.sheet(1);
    int y = 3;
    // The manager's row depends on who else is listed, so it is searched for by name. The limit of
    // 20 ends the search, and the assertion after it keeps a miss from being read as a figure.
    while (y < 20 && s.text({y, 1}) != "Сидоров С.С.")
        ++y;
    ASSERT_LT(y, 20);
    // The tolerance is half a kopeck, and the expected pay takes the orders of firm 1 only.
    EXPECT_NEAR(num(s, {y, 12}), marchPay(false, false), 0.005);
    EXPECT_EQ(logActions().last(), "Зарплата менеджеров");
}

TEST_P(ManagerSalaryWindow, PaySlipDialog)
{
    // Another active user without "сид" in the name, so that the search has a row to hide.
    const int other = insert(QStringLiteral("Пользователи"), {{QStringLiteral("ФИО"), QStringLiteral("Абрамов А.А.")}, {QStringLiteral("Active"), yes()}});
    (void)other;
    TSelectManagerForm* w = open<TSelectManagerForm>(cmd::SalaryDetailReportBtn);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Расчетный лист по менеджеру");
    for (QWidget* page : {w->FirmSheet, w->ManagerSheet, w->PeriodSheet, w->ParamSheet}) {
        w->Pager->setCurrentWidget(page);
        fits(w);
    }
    // The search keeps the matching names and selects the first.
    w->Pager->setCurrentWidget(w->ManagerSheet);
    w->SearchField->setFocus();
    // Typed in capitals while the name is "Сидоров", so the match has to ignore case.
    w->SearchField->setText(QStringLiteral("СИД"));
    int shown = 0, sid = -1;
    for (int r = 0; r < w->ManagerGrid->rowCount(); ++r) {
        if (!w->ManagerGrid->isRowHidden(r)) {
            ++shown;
            sid = r;
        }
    }
    EXPECT_EQ(shown, 1);
    ASSERT_GE(sid, 0);
    EXPECT_EQ(w->ManagerGrid->item(sid, 1)->text(), "Сидоров С.С.");
    EXPECT_EQ(w->ManagerGrid->currentRow(), sid);
    // Ctrl+Backspace empties the box; Home, away from the list, goes back
    // to the first manager.
    {
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::ControlModifier);
        QCoreApplication::sendEvent(w->SearchField, &erase);
    }
    EXPECT_EQ(w->SearchField->text(), "");
    w->ManagerGrid->selectRow(sid);
    {
        // Sent to the dialog itself, since in the search box Home would only move the cursor.
        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &home);
    }
    EXPECT_EQ(w->ManagerGrid->currentRow(), 0);
    // Makes Сидоров the current row again, so that the next search hides a manager who had just
    // been selected.
    w->SearchField->setText(QStringLiteral("СИД"));

    // No manager matches: nothing is built from a hidden row.
    w->SearchField->setText(QStringLiteral("нет такого"));
    w->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_TRUE(messages->last().contains("менеджер")) << messages->last().toStdString();

    w->SearchField->setText(QStringLiteral("Сидоров"));
    w->BeginDate->setDate(QDate(2023, 3, 14));
    w->EndDate->setDate(QDate(2023, 3, 17));
    w->UserRole->click();
    // The document event shows its range, filled from the period.
    EXPECT_TRUE(w->DocActionPanel->isHidden());
    w->DocActionDone->click();
    EXPECT_FALSE(w->DocActionPanel->isHidden());
    EXPECT_EQ(w->DocActionDateFrom->date(), QDate(2023, 3, 14));
    w->DocActionDone->click();
    EXPECT_TRUE(w->DocActionPanel->isHidden());
    // The two payment options exclude each other.
    w->OnlyPaid->click();
    w->OnlyPeriodPaid->click();
    EXPECT_FALSE(w->OnlyPaid->isChecked());
    // Switched off again, so the slip is built with neither payment option.
    w->OnlyPeriodPaid->click();
    w->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    // One workbook in all: the OK pressed while no manager matched must not have added any.
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook wb = office::Workbook::open(opener->opened.last());
    office::Sheet& s = wb.sheet(1);
    EXPECT_TRUE(s.text({1, 1}).contains("Расчетный лист по менеджеру — Сидоров С.С."));
    EXPECT_EQ(s.text({2, 3}), "Роль");
    EXPECT_EQ(logActions().last(), "Расчетный лист по менеджеру");
    EXPECT_TRUE(IniFile(QDir(data.path()).filePath("properties.ini")).readBool("SelectManagerForm", "UserRole", false));
    // The dialog is still open after OK. It is closed here so that the next open() gets a new one,
    // which can know about UserRole only from what was stored.
    w->CancelBtn->click();
    QCoreApplication::processEvents();
    TSelectManagerForm* again = open<TSelectManagerForm>(cmd::SalaryDetailReportBtn);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->UserRole->isChecked());
}

TEST_P(ManagerSalaryWindow, OwnStatistics)
{
    // The statistics are those of the session's user, not of someone picked in the window, so the
    // test changes users through this field.
    ctx.session().UserID = manager;
    // No firm chosen in the main window: all firms.
    ctx.caches().Firms.CurrentFirmID = 0;
    TUserStatisticForm* w = open<TUserStatisticForm>(cmd::MyStatisticBtn);
    ASSERT_TRUE(w);
    fits(w);
    // Opened on the month of today (March 2023) for all firms.
    EXPECT_EQ(w->Year->text(), "2023");
    EXPECT_EQ(w->Month->currentIndex(), 2);
    EXPECT_EQ(w->CLT_Firm->currentText(), "(Все)");
    EXPECT_NEAR(moneyOf(w->FullSalarySum->text()), marchPay(true, false), 0.005);
    const int orders = count(QStringLiteral("select count(*) from Заказы z, Оплата o where o.Заказ_ID=z.ID and z.Клиент_ID>0 and z.Creator_ID=%1 "
                                            "and DATE(z.НачалоЗаказа) between '2023-03-01' and '2023-03-31'")
                                 .arg(manager));
    EXPECT_EQ(w->TotalOrderCount->text(), QString::number(orders));
    EXPECT_EQ(moneyOf(w->SalarySum->text()), 30000);
    // The sum bonus is one part: no breakdown.
    EXPECT_EQ(w->OrderSumBonus->toolTip(), QString());
    // A month chosen: the focus goes to "Закрыть".
    w->OnlyPaid->setFocus();
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the signal is
    // raised by hand. The focus may move a little later, hence the wait. focusWidget() is asked
    // because it answers even when the window is not the active one.
    Q_EMIT w->Month->activated(2);
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->focusWidget() == w->CancelBtn; }, 2000));

    w->CLT_Firm->setCurrentIndex(w->CLT_Firm->findText("ООО «Вектор»"));
    EXPECT_NEAR(moneyOf(w->FullSalarySum->text()), marchPay(false, false), 0.005);
    w->OnlyPaid->click();
    EXPECT_NEAR(moneyOf(w->FullSalarySum->text()), marchPay(false, true), 0.005);

    // The year before has no orders: the pay is the salary.
    w->PrevYearBtn->click();
    EXPECT_EQ(w->Year->text(), "2022");
    EXPECT_EQ(w->TotalOrderCount->text(), "0");
    EXPECT_EQ(moneyOf(w->FullSalarySum->text()), 30000);
    // A year being typed keeps the figures.
    w->Year->setText(QStringLiteral("20"));
    EXPECT_EQ(moneyOf(w->FullSalarySum->text()), 30000);
    EXPECT_EQ(errors, QStringList());

    // "Только оплаченные заказы" comes back for this user only.
    w->CancelBtn->click();
    QCoreApplication::processEvents();
    TUserStatisticForm* again = open<TUserStatisticForm>(cmd::MyStatisticBtn);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->OnlyPaid->isChecked());
    again->CancelBtn->click();
    QCoreApplication::processEvents();
    // An ID that owns no orders and has never stored the option, so the count is 0 and the box
    // starts cleared.
    ctx.session().UserID = manager + 100;
    TUserStatisticForm* other = open<TUserStatisticForm>(cmd::MyStatisticBtn);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->OnlyPaid->isChecked());
    EXPECT_EQ(other->TotalOrderCount->text(), "0");
}
