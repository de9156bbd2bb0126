// The reports on the orders chosen in the journal, from the ribbon:
// "Наличие документов", "Прикрепленные документы" and "Реестр сдачи
// документов" are refused without a
// choice and otherwise show the workbook of the chosen orders, with the
// journal's progress bar and the audit line; without the right they do
// nothing.
#include "../journal/SampleOrders.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "reports/windows/InvoiceReportUnit.h"
#include "reports/windows/ReportsCommands.h"
#include "reports/windows/SelectDispUnit.h"
#include "shell/ReferenceCaches.h"
#include "shell/CommandIds.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

namespace {

// Lets windows finish opening and closing. Deferred deletes are sent explicitly because
// processEvents() alone leaves them waiting here, outside a running event loop. Handling one event
// may post another, so this is repeated, but a fixed three times: it does not wait for timers that
// are still to expire.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Runs the reports as a user would, through the commands of a real desktop window over a test
// database. Messages and opened files go to recorders: a finished report is recognised by its path
// in opener->opened, and the workbook is then read back from that file.
class SelectionReportsWindow : public DbTest {
protected:
    // The order matters. The base set-up comes first because tdb() is used right after it; rights,
    // recorders and sample rows are in place before the window and the journal are created; and
    // the commands are bound before the ribbon is adjusted to availability and rights.
    void SetUp() override
    {
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.env().WorkDir = tdb().dir().path();
        ctx.session().UserID = 1;
        *ctx.rights().accessFlag(QStringLiteral("ACCESS_REPORT_DOC")) = true;
        // accessFlag() gives a pointer to the stored flag, so a right is granted, and later
        // withdrawn, by writing through it.
        for (const char* right : {"ACCESS_REPORT_ATTACH", "ACCESS_REPORT_CALC", "ACCESS_REPORT_PIECE", "ACCESS_REPORT_INVOICE",
                                  "ACCESS_REPORT_TOTAL", "ACCESS_REPORT_SUBWRK", "ACCESS_REPORT_STAFF", "ACCESS_REPORT_EMPTY"})
            *ctx.rights().accessFlag(QString::fromUtf8(right)) = true;
        ctx.setMessages(messages);
        ctx.setOpener(opener);
        kv::test::addSampleOrders(ctx.db());
        // The performer, vehicle and driver the sample orders name.
        ctx.db().exec(QStringLiteral("insert into Исполнители (Исполнитель) values ('ИП Орлов')"));
        ctx.db().exec(QStringLiteral("insert into Авто (Марка, Номер) values ('ГАЗель', 'А001АА77')"));
        ctx.db().exec(QStringLiteral("insert into Водители (Водитель) values ('Сомов С.С.')"));
        ctx.db().exec(QStringLiteral("insert into Клиенты (Организация) values ('Вне выбора')"));
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        BindReportsCommands(*desk);
        desk->resize(1200, 800);
        desk->show();
        settle();
        journal = OpenOrdersJournal(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        settle();
    }
    // Undone in reverse: the windows work with ctx and its database, so they are destroyed before
    // the connection closes, and the base fixture goes last.
    void TearDown() override
    {
        desk.reset();
        ctx.db().close();
        DbTest::TearDown();
    }
    // Replaces the grid's selection and returns the IDs really selected, in the order of the rows.
    // An ID the journal does not show is passed over silently, so expected counts must be worked
    // out from the returned list and not from the argument.
    QList<int> select(const QList<int>& ids)
    {
        QList<int> shown;
        journal->Grid->ClearSelection();
        // The row number in the journal's data is used directly as the row number in the grid, so
        // the two must run in step.
        for (int r = 0; r < journal->Journal().rows.rowCount(); ++r) {
            const int id = int(journal->Journal().rows.id(r));
            if (ids.contains(id)) {
                journal->Grid->SelectRow(r, true);
                shown << id;
            }
        }
        settle();
        return shown;
    }
    // Returns false if the command is missing or hidden, so that a caller's ASSERT_TRUE stops the
    // test there. True means only that it was triggered: a refused or stopped report returns true
    // as well.
    bool run(CommandId command)
    {
        QAction* a = desk->Command(command);
        EXPECT_TRUE(a && a->isVisible());
        if (!a || !a->isVisible())
            return false;
        a->trigger();
        settle();
        return true;
    }
    // Counts the audit lines with exactly this action text; a report that was refused or stopped
    // must not add to it.
    int logged(const QString& action)
    {
        Query q(ctx.db(), QStringLiteral("select count(*) as N from Протокол where Действие=:A"));
        q.bind(QStringLiteral("A"), action).open();
        return q.integer(QStringLiteral("N"));
    }

    // Declared before desk, so it is destroyed after the window that was built on it.
    AppContext ctx;
    std::shared_ptr<kv::test::RecordingMessages> messages = std::make_shared<kv::test::RecordingMessages>();
    std::shared_ptr<kv::test::RecordingOpener> opener = std::make_shared<kv::test::RecordingOpener>();
    std::unique_ptr<TDesktopForm> desk;
    // A plain pointer set by SetUp(); the fixture does not delete it, and it must not be used once
    // desk is reset.
    TOrdersListForm* journal = nullptr;
};
KV_INSTANTIATE_DB_TEST(SelectionReportsWindow);

}  // namespace

TEST_P(SelectionReportsWindow, TheChosenOrdersMakeTheirWorkbooks)
{
    ASSERT_NE(journal, nullptr);
    // The joined field is a piece of SQL: the further tables, then "where", then any extra
    // conditions ending in "and". The query below continues it with the conditions common to all
    // cases, so a new entry has to end in "where" or "and".
    const struct {
        CommandId command;
        const char* sheet;
        const char* audit;
        int listedColumn;  // a column every listed row fills
        const char* joined;  // the tables a listed order has rows in
    } cases[] = {
        {cmd::DocumentsExistReportBtn, "Наличие документов", "Формирование отчета по наличию документов", 3,
         "Клиенты, Оплата, Водители, Исполнители, Авто where Авто.ID=Заказы.Автомобиль_ID and Исполнители.ID=Заказы.Исполнитель_ID and"},
        {cmd::DocumentsPassReportBtn, "Реестр сдачи документов", "Реестр сдачи документов", 3, "Клиенты, Оплата, Водители where"},
        {cmd::AttachmentReportBtn, "Прикрепленные документы", "Прикрепленные документы", 2,
         "Клиенты, Оплата, Водители, Исполнители, Пользователи where Пользователи.ID=Заказы.Creator_ID and Исполнители.ID=Заказы.Исполнитель_ID and"},
        {cmd::TotalSelectionReportBtn, "Общий отчет", "Формирование общего отчета с примечаниями", 2, "Клиенты, Оплата, Водители where"},
        {cmd::SubworkersReportBtn, "Субподрядчики", "Отчет по субподрядчикам", 2, "Клиенты, Оплата, Водители where"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        // No choice: refused, nothing made.
        journal->Grid->ClearSelection();
        settle();
        {
            // Must exist before the command is triggered: the refusal is a modal dialog, and
            // trigger() does not return until it has been answered. The exact list also demands
            // that only one dialog appeared.
            kv::test::ModalAnswerer answerer;
            ASSERT_TRUE(run(c.command));
            EXPECT_EQ(answerer.titles, QStringList{QStringLiteral("Ошибка")});
        }
        EXPECT_TRUE(opener->opened.isEmpty());

        const QList<int> chosen = select({1, 2, 4});
        ASSERT_FALSE(chosen.isEmpty());
        ASSERT_TRUE(run(c.command));
        ASSERT_EQ(opener->opened.size(), 1);
        // Taking the path out empties the list again, which the checks of the next case rely on.
        office::Workbook wb = office::Workbook::open(opener->opened.takeFirst());
        office::Sheet& s = wb.sheet(1);
        EXPECT_EQ(s.name(), QString::fromUtf8(c.sheet));
        // As many rows as the chosen orders with every joined row.
        QStringList ids;
        for (int id : chosen)
            ids << QString::number(id);
        // The expected number of rows comes from the data. Inner joins count only orders with a
        // row in each table of the report, so the test holds whichever of the three orders the
        // journal shows.
        Query q(ctx.db(), QStringLiteral("select count(*) as N from Заказы, %1 Клиенты.ID=Заказы.Клиент_ID "
                                         "and Оплата.Заказ_ID=Заказы.ID and Водители.ID=Заказы.Водитель_ID and Заказы.ID in (%2)")
                              .arg(QString::fromUtf8(c.joined), ids.join(u',')));
        q.open();
        const int listed = q.integer(QStringLiteral("N"));
        // With a count of 0 the loop below would check nothing and still pass.
        ASSERT_GT(listed, 0);
        for (int r = 0; r < listed; ++r)
            EXPECT_FALSE(s.text({3 + r, c.listedColumn}).isEmpty()) << r;
        // The row after the last order must be blank: with two orders listed, rows 3 and 4 are
        // filled and row 5 is empty. This catches extra rows, as the loop catches missing ones.
        EXPECT_TRUE(s.text({3 + listed, c.listedColumn}).isEmpty());
        // Exactly one line, so the refused attempt at the top of the loop was not logged either.
        EXPECT_EQ(logged(QString::fromUtf8(c.audit)), 1);
        EXPECT_FALSE(journal->ProgressBarPanel()->isVisible());
    }

    // Without the right: nothing is made.
    *ctx.rights().accessFlag(QStringLiteral("ACCESS_REPORT_DOC")) = false;
    // An order is chosen first, so that the missing choice cannot be the reason nothing is made.
    // The command is triggered directly because run() insists on a visible one.
    select({1});
    desk->Command(cmd::DocumentsPassReportBtn)->trigger();
    settle();
    EXPECT_TRUE(opener->opened.isEmpty());
}

// "Остановить" of the report's progress window stops it: nothing is shown,
// logged or told, and the journal's progress bar goes away.
TEST_P(SelectionReportsWindow, StoppedReportMakesNothing)
{
    ASSERT_NE(journal, nullptr);
    ASSERT_FALSE(select({1, 2, 4}).isEmpty());
    // The progress window shows at once.
    const int delay = SelectionProgressDelay;
    SelectionProgressDelay = 0;
    // The delay is a global that other tests share. The guard puts it back even when an ASSERT
    // leaves the test early.
    const auto restore = qScopeGuard([delay] { SelectionProgressDelay = delay; });
    bool stopped = false;
    // Queued beforehand because run() returns only when the report is over. The timer fires while
    // the report lets events through, finds the progress window by its object name and cancels it.
    QTimer::singleShot(0, desk.get(), [&] {
        if (auto* p = desk->findChild<QProgressDialog*>(QStringLiteral("ReportProgress"))) {
            p->cancel();
            stopped = true;
        }
    });
    ASSERT_TRUE(run(cmd::DocumentsExistReportBtn));
    // If the window was not there when the timer fired, nothing was cancelled, and the checks
    // below would say nothing about stopping.
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_EQ(logged(QStringLiteral("Формирование отчета по наличию документов")), 0);
    EXPECT_TRUE(messages->shown.isEmpty());
    EXPECT_FALSE(journal->ProgressBarPanel()->isVisible());

    // The next run is not stopped.
    ASSERT_TRUE(run(cmd::DocumentsExistReportBtn));
    EXPECT_EQ(opener->opened.size(), 1);
}

// "Расчет за период — По диспетчеру" and "Частичная оплата — По
// диспетчеру": the dialog lists the dispatchers, counts the orders the
// report covers and shows the report of the one chosen; its texts fit at 9
// and 12 pt.
TEST_P(SelectionReportsWindow, DispatcherReportsThroughTheirDialog)
{
    // The flag is bound through the dialect, which supplies the form of true and false that the
    // database in use expects.
    Query f(ctx.db(), QStringLiteral("update Фирмы set Firm='Первая', Active=:Y where ID=1"));
    f.bind(QStringLiteral("Y"), ctx.db().dialect().GetBool(true)).exec();
    Query g(ctx.db(), QStringLiteral("update Фирмы set Active=:Y where ID=2"));
    g.bind(QStringLiteral("Y"), ctx.db().dialect().GetBool(true)).exec();
    // Борис is stored first and gets ID 1, Анна gets ID 2. The grid sorts by name and shows them
    // the other way round, so a mix-up of row and ID cannot go unnoticed.
    ctx.db().exec(QStringLiteral("insert into Диспетчеры (ФИО) values ('Борис Б.')"));
    ctx.db().exec(QStringLiteral("insert into Диспетчеры (ФИО) values ('Анна А.')"));
    // Anna (ID 2): orders 1 and 4 of firm 1 in March 2024, order 4 paid.
    ctx.db().exec(QStringLiteral("update Заказы set Диспетчер_ID=2 where ID in (1, 2, 4)"));
    ctx.db().exec(QStringLiteral("update Оплата set СуммаДиспетчеру=150 where Заказ_ID in (1, 2, 4)"));
    Query paid(ctx.db(), QStringLiteral("update Оплата set ОплатаДиспетчеру=:Y where Заказ_ID=4"));
    paid.bind(QStringLiteral("Y"), ctx.db().dialect().GetBool(true)).exec();
    Query unpaid(ctx.db(), QStringLiteral("update Оплата set ОплатаДиспетчеру=:N where Заказ_ID<>4"));
    unpaid.bind(QStringLiteral("N"), ctx.db().dialect().GetBool(false)).exec();
    // The firms were changed by plain SQL, which leaves the cache untouched, so the list is loaded
    // after the updates.
    LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());

    // The two counts differ because the first report covers both orders of the period and the
    // second only one of them. They also check the form of the noun: "2 заказа" but "1 заказ".
    const struct {
        CommandId command;
        const char* caption;
        const char* count;
        int rows;  // order rows of the report
    } cases[] = {
        {cmd::DSP_CashReportBtn, "Расчет по диспетчеру", "2 заказа", 2},
        {cmd::DSP_PiecePaymentBtn, "Частичная оплата диспетчеру", "1 заказ", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        ASSERT_TRUE(run(c.command));
        TSelectDispForm* w = nullptr;
        // Both commands open the same form class, so the window is told apart by its title as well
        // as its type.
        for (TChildForm* child : desk->ChildWindows())
            if (auto* d = qobject_cast<TSelectDispForm*>(child); d && d->windowTitle() == QString::fromUtf8(c.caption))
                w = d;
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->DispGrid->rowCount(), 2);
        EXPECT_EQ(w->DispGrid->item(0, 0)->text(), "Анна А.");
        w->Firm->setCurrentIndex(w->Firm->findText(QStringLiteral("Первая")));
        w->BeginDate->setDate(QDate(2024, 3, 1));
        w->EndDate->setDate(QDate(2024, 3, 31));
        // Nobody has picked a dispatcher yet, so this is the count for the first row, Анна. It is
        // read without settle(): the label has to follow the date fields at once.
        EXPECT_EQ(w->OrderCountLabel->text(), QString::fromUtf8(c.count));
        // The search moves to Борис and back.
        w->DispSearch->setText(QStringLiteral("бор"));
        EXPECT_EQ(w->CurrentDisp(), 1);
        // With no orders to cover the label is empty and does not say zero.
        EXPECT_EQ(w->OrderCountLabel->text(), QString());
        // Going back matters for the rest of the case, since the report is made for the dispatcher
        // current when OK is clicked.
        w->DispSearch->setText(QStringLiteral("анна"));
        EXPECT_EQ(w->CurrentDisp(), 2);
        for (const int points : {9, 12}) {
            const kv::test::AppFontSize font(points);
            for (QWidget* page : {w->FirmSheet, w->DispSheet, w->PeriodSheet}) {
                // A tab widget shows only its current page, so each page has to be brought forward
                // before its texts can be measured.
                w->Pager->setCurrentWidget(page);
                kv::test::ShowLaidOut(w);
                EXPECT_EQ(kv::test::TextFaults(w), QStringList()) << points;
            }
        }
        w->OKBtn->click();
        settle();
        ASSERT_EQ(opener->opened.size(), 1);
        office::Workbook wb = office::Workbook::open(opener->opened.takeFirst());
        office::Sheet& s = wb.sheet(1);
        EXPECT_EQ(s.name(), QString::fromUtf8(c.caption));
        // The heading puts the dispatcher's name on a line of its own, before the rest of the
        // title.
        EXPECT_TRUE(s.text({1, 1}).startsWith("Анна А.\n"));
        for (int r = 0; r < c.rows; ++r)
            EXPECT_FALSE(s.text({3 + r, 2}).isEmpty()) << r;
        EXPECT_TRUE(s.text({3 + c.rows, 2}).isEmpty());
        // The end date picked in the dialog is kept in the shared environment after the report is
        // made.
        EXPECT_EQ(ctx.env().CurEndDate.date(), QDate(2024, 3, 31));
    }
}

// "Ведомость по счетам": the dialog with "По всем клиентам" ticked hides the
// client page; unticked, the client chosen is the statement's; its texts
// fit at 9 and 12 pt; "Сформировать" shows the statement.
TEST_P(SelectionReportsWindow, InvoiceStatementThroughItsDialog)
{
    Query f(ctx.db(), QStringLiteral("update Фирмы set Firm='Первая', Active=:Y where ID=1"));
    f.bind(QStringLiteral("Y"), ctx.db().dialect().GetBool(true)).exec();
    Query c(ctx.db(), QStringLiteral("update Клиенты set Активно=:Y"));
    c.bind(QStringLiteral("Y"), ctx.db().dialect().GetBool(true)).exec();
    // One invoice of firm 1 and client 2, dated inside the period set below, with nothing of its
    // 1500 paid. That is what makes the status "Не оплачен".
    Query i(ctx.db(), QStringLiteral("insert into Платежи (ПлатДок, НомерДок, Фир_ID, Клиент_ID, ДатаДок, СуммаДок, СуммаОплач) "
                                     "values (1, 12, 1, 2, :D, 1500, 0)"));
    i.bind(QStringLiteral("D"), QDateTime(QDate(2024, 3, 5), QTime(0, 0))).exec();
    LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());

    ASSERT_TRUE(run(cmd::InvoiceReportBtn));
    TInvoiceReportForm* w = nullptr;
    for (TChildForm* child : desk->ChildWindows())
        if (auto* d = qobject_cast<TInvoiceReportForm*>(child))
            w = d;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Ведомость по счетам");
    // The box is ticked when the dialog opens, so the client page has no tab yet.
    EXPECT_FALSE(w->Pager->isTabVisible(w->Pager->indexOf(w->ClientSheet)));
    w->AllClients->setChecked(false);
    // Clearing the box not only reveals the client page but also brings it to the front.
    EXPECT_EQ(w->Pager->currentWidget(), w->ClientSheet);
    w->ClientSearch->setText(QStringLiteral("альф"));
    EXPECT_EQ(w->CurrentClient(), 2);
    for (const int points : {9, 12}) {
        const kv::test::AppFontSize font(points);
        // The client page can be included only because the box was cleared above.
        for (QWidget* page : {w->FirmSheet, w->ClientSheet, w->PeriodSheet, w->ParamSheet}) {
            w->Pager->setCurrentWidget(page);
            kv::test::ShowLaidOut(w);
            EXPECT_EQ(kv::test::TextFaults(w), QStringList()) << points;
        }
    }
    w->Firm->setCurrentIndex(w->Firm->findText(QStringLiteral("Первая")));
    w->BeginDate->setDate(QDate(2024, 3, 1));
    w->EndDate->setDate(QDate(2024, 3, 31));
    w->OKBtn->click();
    settle();
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook wb = office::Workbook::open(opener->opened.takeFirst());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Ведомость по счетам");
    // Rows are grouped by client: the name takes row 3 and its invoice follows in row 4.
    EXPECT_EQ(s.text({3, 1}), "Альфа");
    // Only the end is compared, because a prefix of the firm may stand before the number.
    EXPECT_TRUE(s.text({4, 1}).endsWith("12 от 05.03.2024")) << s.text({4, 1}).toStdString();
    // std::get throws if the cell holds another type, so this also checks that the sum was written
    // as a number and not as text.
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({4, 2})), 1500.0);
    EXPECT_EQ(s.text({4, 3}), "Не оплачен");
    EXPECT_EQ(logged(QStringLiteral("Ведомость по счетам")), 1);
}

// Two own firms of one name: the dialogs choose the main window's firm by its
// ID, not the first firm of that name.
TEST_P(SelectionReportsWindow, DialogsChooseTheWorkingFirmByItsId)
{
    Query f(ctx.db(), QStringLiteral("update Фирмы set Firm='Первая', Active=:Y where ID in (1, 2)"));
    f.bind(QStringLiteral("Y"), ctx.db().dialect().GetBool(true)).exec();
    LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
    // The working firm is the second of the two. A lookup by name would stop at firm 1, so only a
    // choice by ID gives the expected result.
    ctx.caches().Firms.CurrentFirmID = 2;
    ctx.caches().Firms.CurrentFirm = QStringLiteral("Первая");

    ASSERT_TRUE(run(cmd::InvoiceReportBtn));
    ASSERT_TRUE(run(cmd::DSP_CashReportBtn));
    int seen = 0;
    for (TChildForm* child : desk->ChildWindows()) {
        QComboBox* firm = nullptr;
        if (auto* d = qobject_cast<TInvoiceReportForm*>(child))
            firm = d->Firm;
        else if (auto* d = qobject_cast<TSelectDispForm*>(child))
            firm = d->Firm;
        // The journal is a child window too and has no firm list to check.
        if (!firm)
            continue;
        ++seen;
        ASSERT_GE(firm->count(), 2) << child->windowTitle().toStdString();
        // The firm's ID is the item's data. The visible text is the same for both firms and could
        // not tell them apart.
        EXPECT_EQ(firm->currentData().toInt(), 2) << child->windowTitle().toStdString();
    }
    // Without this count the test would pass even if neither dialog had been found.
    EXPECT_EQ(seen, 2);
}

// The keys of the dialogs over one choice: F3 goes to the next row holding
// the search text, F1 opens the dialog's help page, Escape closes the
// dialog.
TEST_P(SelectionReportsWindow, ChoiceDialogsKeys)
{
    ctx.env().Settings.serviceHost = "https://help.kalvaro.test";
    // A second client containing "альф", so that F3 has somewhere to go. Its ID is read back
    // below, since it depends on how many clients the samples hold.
    ctx.db().exec(QStringLiteral("insert into Клиенты (Организация) values ('Альфа Плюс')"));
    Query c(ctx.db(), QStringLiteral("update Клиенты set Активно=:Y"));
    c.bind(QStringLiteral("Y"), ctx.db().dialect().GetBool(true)).exec();
    ctx.db().exec(QStringLiteral("insert into Диспетчеры (ФИО) values ('Борис Б.')"));
    ctx.db().exec(QStringLiteral("insert into Диспетчеры (ФИО) values ('Анна А.')"));
    Query plus(ctx.db(), QStringLiteral("select ID from Клиенты where Организация='Альфа Плюс'"));
    plus.open();
    const int alphaPlus = plus.integer(QStringLiteral("ID"));

    ASSERT_TRUE(run(cmd::InvoiceReportBtn));
    ASSERT_TRUE(run(cmd::DSP_CashReportBtn));
    TInvoiceReportForm* invoice = nullptr;
    TSelectDispForm* disp = nullptr;
    for (TChildForm* child : desk->ChildWindows()) {
        if (auto* d = qobject_cast<TInvoiceReportForm*>(child))
            invoice = d;
        if (auto* d = qobject_cast<TSelectDispForm*>(child))
            disp = d;
    }
    ASSERT_NE(invoice, nullptr);
    ASSERT_NE(disp, nullptr);

    invoice->AllClients->setChecked(false);
    invoice->ClientSearch->setText(QStringLiteral("альф"));
    EXPECT_EQ(invoice->CurrentClient(), 2);
    // The search text stays as it was; F3 moves on from the current match instead of starting
    // again at the first.
    QTest::keyClick(invoice, Qt::Key_F3);
    EXPECT_EQ(invoice->CurrentClient(), alphaPlus);
    // Both names contain a dot, so the search stops at the first row, Анна with ID 2, and F3 goes
    // on to Борис with ID 1.
    disp->DispSearch->setText(QStringLiteral("."));
    EXPECT_EQ(disp->CurrentDisp(), 2);
    QTest::keyClick(disp, Qt::Key_F3);
    EXPECT_EQ(disp->CurrentDisp(), 1);

    QTest::keyClick(invoice, Qt::Key_F1);
    QTest::keyClick(disp, Qt::Key_F1);
    // The addresses are the configured host followed by the page of each dialog, in the order the
    // keys were pressed. The opener only records them.
    EXPECT_EQ(opener->opened, (QStringList{"https://help.kalvaro.test/help/vedomost_po_schetam.html",
                                           "https://help.kalvaro.test/help/raschet_za_period.html"}));

    QTest::keyClick(invoice, Qt::Key_Escape);
    QTest::keyClick(disp, Qt::Key_Escape);
    // A closed window may be deleted only when control returns to the event loop, so the list of
    // child windows is read after settling.
    settle();
    for (TChildForm* child : desk->ChildWindows()) {
        EXPECT_EQ(qobject_cast<TInvoiceReportForm*>(child), nullptr);
        EXPECT_EQ(qobject_cast<TSelectDispForm*>(child), nullptr);
    }
}

// "Отчет по персоналу" with no staff in the chosen orders tells so and makes
// nothing; "Порожний пробег" lists the chosen orders with a vehicle, the
// distances marked as not had without the route helper.
TEST_P(SelectionReportsWindow, StaffAndEmptyRunFromTheRibbon)
{
    ASSERT_NE(journal, nullptr);
    const QList<int> chosen = select({1, 2, 4});
    ASSERT_FALSE(chosen.isEmpty());
    {
        kv::test::ModalAnswerer answerer;
        ASSERT_TRUE(run(cmd::StaffReportBtn));
        // The notice may arrive through the message recorder or as a modal dialog. Joining both
        // lists accepts either way but demands that it is told exactly once.
        EXPECT_EQ(messages->titles() + answerer.titles, QStringList{QStringLiteral("Нет данных")});
    }
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_EQ(logged(QStringLiteral("Отчет по персоналу")), 0);

    // Points the program directory at the test's own folder, so that a route helper installed on
    // the machine is not picked up.
    ctx.env().ProgramDir = tdb().dir().path();
    ASSERT_TRUE(run(cmd::EmptyWayBtn));
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook wb = office::Workbook::open(opener->opened.takeFirst());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Порожний пробег");
    QStringList ids;
    for (int id : chosen)
        ids << QString::number(id);
    // Only the vehicle is joined here, unlike the reports above: an order without a driver or a
    // payment row still counts for this one.
    Query q(ctx.db(), QStringLiteral("select count(*) as N from Заказы, Авто where Авто.ID=Заказы.Автомобиль_ID and Заказы.ID in (%1)").arg(ids.join(u',')));
    q.open();
    const int listed = q.integer(QStringLiteral("N"));
    ASSERT_GT(listed, 0);
    for (int r = 0; r < listed; ++r)
        EXPECT_FALSE(s.text({3 + r, 2}).isEmpty()) << r;
    // The row below the last order is blank, so no order without a vehicle has slipped in.
    EXPECT_TRUE(s.text({3 + listed, 2}).isEmpty());
    EXPECT_EQ(logged(QStringLiteral("Порожний пробег")), 1);
}
