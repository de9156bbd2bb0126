// "Расходы и рентабельность" from the ribbon: the dialog with "По всем
// исполнителям" ticked hides the performer page; unticked, the performer
// chosen is the report's; the route columns follow "Маршрут"; its texts fit
// at 9 and 12 pt; "Сформировать" shows the workbook, "Сразу печатать" prints
// it; no active performer: nothing is built.
#include "platform/db/Query.h"
#include "platform/office/Converter.h"
#include "platform/office/Spreadsheet.h"
#include "reports/windows/ProfitabilityReportUnit.h"
#include "reports/windows/ReportsCommands.h"
#include "shell/CommandIds.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "support/OfficeTools.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

namespace {

// Deferred deletes are sent explicitly because processEvents() alone does not deliver them outside
// a running event loop. Several rounds are made since handling one event may post further ones,
// for example when a window closes or a report starts another step.
void settleDialog()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Stands in for the printer and keeps each job as "copies|title", so a test can compare whole jobs
// as strings. The file path is ignored.
class ProfitabilityPrintJobs : public office::Printer {
public:
    void print(const QString&, int copies, const QString& title) override { jobs << QStringLiteral("%1|%2").arg(copies).arg(title); }
    QStringList jobs;
};

class ProfitabilityWindow : public DbTest {
protected:
    // The database, the access right, the messages and the opener are all in place before the
    // desktop is created on the context. Commands are bound before the two passes that decide
    // their visibility, which open() later checks.
    void SetUp() override
    {
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.env().WorkDir = tdb().dir().path();
        ctx.session().UserID = 1;
        *ctx.rights().accessFlag(QStringLiteral("ACCESS_REPORT_EXPEN")) = true;
        ctx.setMessages(messages);
        ctx.setOpener(opener);
        desk = std::make_unique<TDesktopForm>(ctx);
        BindReportsCommands(*desk);
        desk->resize(1200, 800);
        desk->show();
        settleDialog();
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        settleDialog();
    }
    // The desktop works on the context, so it goes first, while the connection is still open; the
    // base class cleans up last.
    void TearDown() override
    {
        desk.reset();
        ctx.db().close();
        DbTest::TearDown();
    }
    // Runs one statement with named values. The keys are written without the colon that the
    // placeholder has in the SQL.
    void exec(const QString& sql, const QVariantMap& values = {})
    {
        Query q(ctx.db(), sql);
        for (auto it = values.begin(); it != values.end(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
    }
    // The databases under test may store booleans differently, so the value comes from the dialect
    // and is bound rather than written into the SQL.
    QVariant yes() { return ctx.db().dialect().GetBool(true); }
    // Firm 1 "Первая"; performers "Бета" and "Альфа" with an order each on
    // the 5th of March 2024.
    void scene()
    {
        // An update, so the row with ID 1 must already be in the test database; the orders below
        // refer to this firm by that ID.
        exec(QStringLiteral("update Фирмы set Firm='Первая', Active=:Y where ID=1"), {{"Y", yes()}});
        exec(QStringLiteral("insert into Клиенты (Организация, Активно) values ('Клиент', :Y)"), {{"Y", yes()}});
        exec(QStringLiteral("insert into Исполнители (Исполнитель, Активно) values ('Бета', :Y)"), {{"Y", yes()}});
        exec(QStringLiteral("insert into Исполнители (Исполнитель, Активно) values ('Альфа', :Y)"), {{"Y", yes()}});
        exec(QStringLiteral("insert into Авто (Марка, Номер) values ('ГАЗель', 'А001АА77')"));
        // The order number is the performer's name, so the first column of the sheet tells whose
        // order a row is. The performer is looked up by name, while client and vehicle are taken
        // as the highest IDs, which are the rows just added. Both orders therefore share one
        // vehicle and one subtotal.
        for (const char* worker : {"Бета", "Альфа"}) {
            exec(QStringLiteral("insert into Заказы (OrderNum, Клиент_ID, Фирма_ID, Исполнитель_ID, Автомобиль_ID, Водитель_ID, НачалоЗаказа, "
                                "Загрузка, Разгрузка) select :N, (select max(ID) from Клиенты), 1, ID, (select max(ID) from Авто), 1, :D, "
                                "'Откуда', 'Куда' from Исполнители where Исполнитель=:W"),
                 {{"N", QString::fromUtf8(worker)}, {"D", QDateTime(QDate(2024, 3, 5), QTime(9, 0))}, {"W", QString::fromUtf8(worker)}});
            // max(ID) is the order inserted just before, so this must stay inside the loop, right
            // after that insert. Each order gets 1500 from the client and 300 profit.
            exec(QStringLiteral("insert into Оплата (Заказ_ID, СуммаКлиенту, СуммаПрибыли) select max(ID), 1500, 300 from Заказы"));
        }
        // The firm list is cached, so it is loaded only after the firm was renamed and activated.
        LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
    }
    // Triggers the ribbon command and returns the dialog found among the desktop's child windows.
    // ASSERT macros need a void function, so a missing or hidden command is recorded as a failure
    // and returned as null, which callers check before going on.
    TProfitabilityReportForm* open()
    {
        QAction* a = desk->Command(cmd::ExpenceProfitabilityReportBtn);
        EXPECT_TRUE(a && a->isVisible());
        if (!a || !a->isVisible())
            return nullptr;
        a->trigger();
        settleDialog();
        for (TChildForm* child : desk->ChildWindows())
            if (auto* d = qobject_cast<TProfitabilityReportForm*>(child))
                return d;
        return nullptr;
    }
    // Number of audit rows with exactly this action text.
    int logged(const QString& action)
    {
        Query q(ctx.db(), QStringLiteral("select count(*) as N from Протокол where Действие=:A"));
        q.bind(QStringLiteral("A"), action).open();
        return q.integer(QStringLiteral("N"));
    }

    // Declared before the desktop, so it outlives it even without the explicit reset in
    // TearDown().
    AppContext ctx;
    std::shared_ptr<kv::test::RecordingMessages> messages = std::make_shared<kv::test::RecordingMessages>();
    std::shared_ptr<kv::test::RecordingOpener> opener = std::make_shared<kv::test::RecordingOpener>();
    std::unique_ptr<TDesktopForm> desk;
};
KV_INSTANTIATE_DB_TEST(ProfitabilityWindow);

}  // namespace

TEST_P(ProfitabilityWindow, BuildsForAPerformerOrAll)
{
    scene();
    TProfitabilityReportForm* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Расходы и рентабельность");
    EXPECT_EQ(w->Pager->currentWidget(), w->FirmSheet);
    EXPECT_EQ(w->Firm->currentText(), "Первая");
    // The performer page is pointless while all performers are ticked, so it starts hidden and is
    // laid out further down, once the tick is removed.
    EXPECT_FALSE(w->Pager->isTabVisible(w->Pager->indexOf(w->WorkerSheet)));
    EXPECT_TRUE(w->AllWorkers->isChecked());
    EXPECT_FALSE(w->ShowRoute->isChecked());
    // The font object lives for one pass of this loop, so all three pages are measured at the same
    // size. Each page is made current first, because a tab widget shows only that one.
    for (const int points : {9, 12}) {
        const kv::test::AppFontSize font(points);
        for (QWidget* page : {w->FirmSheet, w->PeriodSheet, w->ParamSheet}) {
            w->Pager->setCurrentWidget(page);
            kv::test::ShowLaidOut(w);
            EXPECT_EQ(kv::test::TextFaults(w), QStringList()) << points;
        }
    }
    w->BeginDate->setDate(QDate(2024, 3, 1));
    w->EndDate->setDate(QDate(2024, 3, 31));

    // Every performer, no route.
    w->OKBtn->click();
    settleDialog();
    // Has to stop the test here: takeFirst() below must not be called on an empty list. Taking the
    // entry out also empties the list, so the same check after the second report counts that
    // report alone.
    ASSERT_EQ(opener->opened.size(), 1);
    {
        office::Workbook wb = office::Workbook::open(opener->opened.takeFirst());
        office::Sheet& s = wb.sheet(1);
        EXPECT_EQ(s.name(), "Расходы и рентабельность");
        EXPECT_EQ(s.text({2, 4}), "Сумма");
        EXPECT_EQ(s.text({3, 1}), "Бета");
        EXPECT_EQ(s.text({4, 1}), "Альфа");
        // Orders in rows 3 and 4, their common subtotal in row 5: 1500 + 1500 = 3000. Without the
        // route the sum is in column 4.
        EXPECT_DOUBLE_EQ(std::get<double>(s.value({5, 4})), 3000.0);
    }

    // One performer found by the search, with the route.
    w->AllWorkers->setChecked(false);
    EXPECT_EQ(w->Pager->currentWidget(), w->WorkerSheet);
    // A lower-case fragment is enough to find "Бета". The report that follows lists that performer
    // alone, so the search must also have moved the selection and not just narrowed the list.
    w->WorkerSearch->setText(QStringLiteral("бет"));
    for (const int points : {9, 12}) {
        const kv::test::AppFontSize font(points);
        kv::test::ShowLaidOut(w);
        EXPECT_EQ(kv::test::TextFaults(w), QStringList()) << points;
    }
    w->ShowRoute->setChecked(true);
    w->OKBtn->click();
    settleDialog();
    ASSERT_EQ(opener->opened.size(), 1);
    {
        office::Workbook wb = office::Workbook::open(opener->opened.takeFirst());
        office::Sheet& s = wb.sheet(1);
        EXPECT_EQ(s.text({2, 4}), "Загрузка");
        EXPECT_EQ(s.text({3, 1}), "Бета");
        EXPECT_EQ(s.text({3, 4}), "Откуда");
        // Row 4 is already the subtotal, with an empty first cell, where the other performer's
        // order stood before. With the route shown its sum has moved to column 6.
        EXPECT_EQ(s.text({4, 1}), "");
        EXPECT_DOUBLE_EQ(std::get<double>(s.value({4, 6})), 1500.0);
    }
    EXPECT_EQ(logged(QStringLiteral("Отчет по расходам и рентабельности")), 2);
}

// "Сразу печатать" goes to the printer queue, nothing is shown.
TEST_P(ProfitabilityWindow, PrintOutGoesToThePrinter)
{
    // Printing goes through a conversion by external programs, so the test is skipped where they
    // are not installed, and on a database server, where it would only repeat the same conversion.
    if (!test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    if (server())
        GTEST_SKIP() << "converted on the file database";
    scene();
    auto printer = std::make_shared<ProfitabilityPrintJobs>();
    ctx.setPrinter(printer);
    TProfitabilityReportForm* w = open();
    ASSERT_NE(w, nullptr);
    w->BeginDate->setDate(QDate(2024, 3, 1));
    w->EndDate->setDate(QDate(2024, 3, 31));
    w->PrintOutBtn->click();
    settleDialog();
    // Checked first so that a failed conversion shows up as the message it raised rather than as a
    // missing job.
    EXPECT_EQ(messages->titles(), QStringList());
    EXPECT_EQ(printer->jobs, QStringList{"1|Расходы и рентабельность"});
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_EQ(logged(QStringLiteral("Отчет по расходам и рентабельности")), 1);
}

// scene() is left out on purpose, as it would add performers; only the firm is prepared, so the
// missing performer is what stops the report.
TEST_P(ProfitabilityWindow, NoActivePerformerBuildsNothing)
{
    exec(QStringLiteral("update Фирмы set Firm='Первая', Active=:Y where ID=1"), {{"Y", yes()}});
    LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
    TProfitabilityReportForm* w = open();
    ASSERT_NE(w, nullptr);
    // The handler is called directly for its result and then once more through the button; after
    // both, nothing may be opened or logged.
    EXPECT_FALSE(w->OKBtnClick(false));
    w->OKBtn->click();
    settleDialog();
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_EQ(logged(QStringLiteral("Отчет по расходам и рентабельности")), 0);
}

TEST_P(ProfitabilityWindow, PeriodPresetsAndNoRightNoCommand)
{
    scene();
    TProfitabilityReportForm* w = open();
    ASSERT_NE(w, nullptr);
    w->BeginDate->setDate(QDate(2024, 5, 10));
    w->EndDate->setDate(QDate(2024, 5, 12));
    // Code 41 leaves the start date alone in this dialog, whereas the general period dialog takes
    // the same code as the beginning of the year up to today.
    w->SetPeriod(41);
    EXPECT_EQ(w->BeginDate->date(), QDate(2024, 5, 10));
    w->SetPeriod(3);
    EXPECT_EQ(w->BeginDate->date().day(), 1);
    // Going one month on and one day back gives the last day for a month of any length: 1 March
    // becomes 1 April, then 31 March.
    EXPECT_EQ(w->EndDate->date(), w->BeginDate->date().addMonths(1).addDays(-1));

    *ctx.rights().accessFlag(QStringLiteral("ACCESS_REPORT_EXPEN")) = false;
    // The right is withdrawn while the dialog is already open. The command disappears, and the
    // open dialog must refuse as well, although the scene has orders and performers to report on.
    desk->ApplyRights();
    EXPECT_FALSE(desk->Command(cmd::ExpenceProfitabilityReportBtn)->isVisible());
    EXPECT_FALSE(w->OKBtnClick(false));
    EXPECT_TRUE(opener->opened.isEmpty());
}
