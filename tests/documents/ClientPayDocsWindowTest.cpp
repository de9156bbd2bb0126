/*
 * Drives the payment document windows as a user would, against a temporary SQLite database with
 * one client and its three unissued orders. A test opens a window through a ribbon command or a
 * static opener, changes its widgets, and then reads the result in the labels, the link columns of
 * Заказы, the rows of Платежи and the recorded messages, files or print jobs. The context, the
 * recorders and the desktop are shared by the fixture, so the context has to be complete before
 * the desktop is built. A window that closes itself is deleted later through the event queue,
 * which is why tests that open a second one flush that queue first.
 */
#include "documents/windows/ClientPayDocsUnit.h"
#include "documents/windows/DocumentsCommands.h"
#include "documents/windows/PDLogUnit.h"
#include "shell/windows/PayDocsMailer.h"
#include "documents/windows/SelectClientUnit.h"
#include "clients/windows/ClientEditUnit.h"
#include "firms/windows/DogovorUnit.h"
#include "firms/windows/PersonalDataUnit.h"
#include "platform/db/Query.h"
#include "platform/office/Converter.h"
#include "shell/Clock.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/SearchGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

namespace {

// The printer of the test: what it was given.
class PayDocsPrintJobs : public office::Printer {
public:
    // Keeps the file suffix instead of the path, which differs from run to run, so a job reads
    // like "pdf|1|Счет № 1 ...". The title is substituted last, so a percent mark in it can't be
    // taken for a placeholder.
    void print(const QString& pdf, int copies, const QString& title) override
    {
        jobs << QStringLiteral("%1|%2|%3").arg(QFileInfo(pdf).suffix()).arg(copies).arg(title);
    }
    QStringList jobs;
};

}  // namespace

// Gives each test its own database, context, recorders and desktop. The client has orders on 14,
// 16 and 18 March 2023 for 5000, 2500 and 1000, and the expected counts and totals are worked out
// from these.
class ClientPayDocsWindow : public ::testing::Test {
protected:
    // The order matters: rights, folders, clock and recorders go into the context first, then the
    // data, and the desktop comes last because it is built on that context. ACCESS_PD_CLT_EDIT is
    // not set here; tests that need it set it before they open a window.
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        ctx.session().UserID = 1;
        ctx.rights().ACCESS_PD_CLT = true;
        ctx.rights().ACCESS_PD_CLT_LOG = true;
        ctx.rights().ACCESS_PD_SETTINGS = true;
        ctx.rights().ACCESS_INVOICE_REG = true;
        // The folder is used as a prefix, so it must end with a slash. If the variable is unset
        // the string is empty and the result is "/".
        QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
        if (!program.endsWith(u'/'))
            program += u'/';
        ctx.env().ProgramDir = program;
        ctx.env().WorkDir = data.path() + u'/';
        ctx.env().AppDataDir = data.path();
        // The day is fixed because expected values hang on it: "yesterday" is 19 March, and the
        // journal's first day is 13 March, seven days back.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2023, 3, 20), QTime(10, 30))));
        ctx.setOpener(opener);
        ctx.setMessages(messages);
        db::Database& d = m_db->db();
        // Firm 1 is already in the test database, hence an update. Its requisites are filled in
        // because an issue is refused without them, as MissingRequisitesRefuseAndOpenTheCard
        // checks.
        Query(d, QStringLiteral("update Фирмы set Firm='ООО «Вектор»', BankName='ПАО «Банк»', INNKPP='7701234567/770101001', "
                                "BIK='044525000', BankAccount='40702810900000001234', CorAccount='30101810400000000225', "
                                "Address='г. Москва' where ID=1"))
            .exec();
        // The member must be set before insertOrder runs, since that method takes the client from
        // it. The second client gets no orders; it is there to be filtered by and to make the
        // choice of a client a real one.
        client = insertClient(QStringLiteral("АО «Клиент»"));
        insertClient(QStringLiteral("ООО «Другой»"));
        first = insertOrder(QDate(2023, 3, 14), 500000);
        secondOrder = insertOrder(QDate(2023, 3, 16), 250000);
        third = insertOrder(QDate(2023, 3, 18), 100000);
        desk = std::make_unique<TDesktopForm>(ctx);
        // Errors are gathered in a list, so a test can drive a window to the end and then check
        // that nothing was reported on the way.
        ui::SetApplicationErrorReporter([this](const QString& message) { errors << message; });
        BindDocumentsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        // Qt ties keyboard focus to the active window, and some tests depend on focus and key
        // presses.
        QApplication::setActiveWindow(desk.get());
        QCoreApplication::processEvents();
    }
    // Closes the windows while the whole fixture is still alive. Left to the destructor, errors
    // would go before desk, because it is declared after it, and the reporter writes into errors.
    void TearDown() override { desk.reset(); }

    // Makes an active client with "Детально" on, and returns its id. Both flags go through the
    // dialect, so the stored value is the one the backend uses for true. A test that needs an
    // inactive or undetailed client updates the row afterwards.
    int insertClient(const QString& name)
    {
        Query q(m_db->db(), QStringLiteral("insert into Клиенты (Организация, ИННКПП, Активно, Детально) values (:N, '7701', :A, :D)"));
        q.bind(QStringLiteral("N"), name)
            .bind(QStringLiteral("A"), m_db->db().dialect().GetBool(true))
            .bind(QStringLiteral("D"), m_db->db().dialect().GetBool(true))
            .exec();
        return int(q.lastInsertId());
    }
    // Makes an unissued, unpaid order that begins and ends on the given day, and returns its id.
    // It takes two rows: the order with its document links at 0, and the Оплата row that carries
    // the sum and points back to the order.
    int insertOrder(const QDate& day, qint64 kopecks)
    {
        db::Database& d = m_db->db();
        Query q(d, QStringLiteral("insert into Заказы (Клиент_ID, Фирма_ID, НачалоЗаказа, ОкончаниеЗаказа, Загрузка, Разгрузка, "
                                  "Водитель_ID, Автомобиль_ID, ТипТС_ID, Счет_ID, СФ_ID, Акт_ID, УПД_ID) "
                                  "values (:C, 1, :B, :B, 'Москва', 'Химки', 0, 0, 0, 0, 0, 0, 0)"));
        // One value serves both dates, as :B stands twice in the statement; the order therefore
        // falls into a period by a single day.
        q.bind(QStringLiteral("C"), client).bind(QStringLiteral("B"), QDateTime(day, QTime(9, 0))).exec();
        const int id = int(q.lastInsertId());
        // The sum is in kopecks at the call and becomes Money here: 500000 is 5000.00.
        // ОплатаКлиента starts as false, so a test can see a payment switch it on.
        Query p(d, QStringLiteral("insert into Оплата (Заказ_ID, СуммаКлиенту, ВалютаКлт, Валюта_ID, Нал, ОплатаКлиента) "
                                  "values (:ID, :S, 0, 1, 1, :N)"));
        p.bind(QStringLiteral("ID"), id)
            .bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(kopecks)))
            .bind(QStringLiteral("N"), d.dialect().GetBool(false))
            .exec();
        return id;
    }
    // Reads one document link of an order; 0 means that no such document has been issued for it.
    // The column is put into the text of the query because a bound parameter can't stand for a
    // column name.
    int link(int order, const QString& column)
    {
        Query q(m_db->db(), QStringLiteral("select %1 from Заказы where ID=:ID").arg(column));
        q.bind(QStringLiteral("ID"), order).open();
        return q.integer(column);
    }
    // Returns null both when no window has that name and when the window found is of another
    // class, so callers assert the result before using it. After a window has been deleted, the
    // next one opened is found under the same name.
    TClientPayDocsForm* window(const QString& name = QStringLiteral("ClientPayDocsForm1"))
    {
        return qobject_cast<TClientPayDocsForm*>(desk->FindChildWindow(name));
    }

    // Declared before ctx, so it is destroyed after it; the context is started on this database.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    test::TempDir data;
    // The recorders are shared with the context: the windows write to them, and the test reads the
    // same objects here.
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    int client = 0, first = 0, secondOrder = 0, third = 0;
    QStringList errors;
};

TEST_F(ClientPayDocsWindow, FromTheRibbonAClientsOrdersAreCountedAndIssued)
{
    // The window is reached by the same command as the ribbon button, so the binding made by
    // BindDocumentsCommands is tested as well.
    ASSERT_TRUE(desk->RunCommand(cmd::PDPackBtn));
    TClientPayDocsForm* w = window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Firm->currentText(), QStringLiteral("ООО «Вектор»"));
    EXPECT_EQ(w->Bank->itemText(0), QStringLiteral("ПАО «Банк»"));
    EXPECT_EQ(w->Number[0]->text(), QStringLiteral("1"));

    // The user picks the client: the period follows its orders, the count
    // and the total follow the period.
    w->Pager->setCurrentWidget(w->ClientSheet);
    w->ClientGrid->selectRow(1);
    w->ClientGrid->selectId(client);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 3, 14));
    EXPECT_EQ(w->EndDate->date(), QDate(2023, 3, 18));
    // The period runs from the first order to the last, 14 to 18 March, so all three are in it:
    // 5000 + 2500 + 1000 = 8500.
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("3 заказа"));
    EXPECT_TRUE(w->TotalLabel->text().startsWith(MoneyToStr(Money::fromKopecks(850000))));
    EXPECT_TRUE(w->DetailDoc[0]->isChecked());  // the client's "Детально"

    // A shorter period counts fewer orders.
    w->EndDate->setDate(QDate(2023, 3, 16));
    // The end day itself belongs to the period: the order of the 16th stays and the order of the
    // 18th drops out.
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("2 заказа"));

    // Only invoice and act, without showing them.
    w->KindDoc[1]->click();
    // The kinds start out ticked, so a click on indexes 1 and 3 takes them out and leaves 0 (the
    // invoice) and 2 (the act).
    w->KindDoc[3]->click();
    w->Invisible->setChecked(true);
    QPointer<TClientPayDocsForm> alive(w);
    w->ReportBtn->click();
    QCoreApplication::processEvents();
    // The text of the first message is added to the failure output, since it usually says why an
    // issue was refused. The condition is repeated because shown[0] must not be read on an empty
    // list.
    EXPECT_TRUE(messages->shown.isEmpty()) << (messages->shown.isEmpty() ? "" : messages->shown[0].html.toStdString());
    EXPECT_EQ(errors, QStringList());
    // Both orders of the shortened period must carry the invoice and the act, and no link to a VAT
    // invoice, whose kind was taken out.
    for (int order : {first, secondOrder}) {
        EXPECT_NE(link(order, QStringLiteral("Счет_ID")), 0);
        EXPECT_NE(link(order, QStringLiteral("Акт_ID")), 0);
        EXPECT_EQ(link(order, QStringLiteral("СФ_ID")), 0);
    }
    // The order of 18 March lies after the period's end, so the issue must not touch it.
    EXPECT_EQ(link(third, QStringLiteral("Счет_ID")), 0);
    // A plain processEvents does not deliver deferred deletions when no event loop is running, so
    // they are sent explicitly; without this the pointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());  // closed after the issue

    // The next package numbers on, and remembers the kinds.
    ASSERT_TRUE(desk->RunCommand(cmd::PDPackBtn));
    w = window();
    ASSERT_TRUE(w);
    // The first package took number 1, so the next one is offered 2.
    EXPECT_EQ(w->Number[0]->text(), QStringLiteral("2"));
    EXPECT_TRUE(w->KindDoc[0]->isChecked());
    EXPECT_FALSE(w->KindDoc[1]->isChecked());
}

// "Без НДС" takes the VAT invoice out of the package: the count then takes
// in the orders that only a VAT invoice of their own held back, as the
// issue does.
TEST_F(ClientPayDocsWindow, WithoutVatTheCountTakesInTheOrdersOfAVatInvoice)
{
    // Any link other than 0 marks the order as already having a VAT invoice. No document 999 is
    // inserted, because the count goes by the link.
    Query(m_db->db(), QStringLiteral("update Заказы set СФ_ID=999 where ID=%1").arg(first)).exec();
    ASSERT_TRUE(desk->RunCommand(cmd::PDPackBtn));
    TClientPayDocsForm* w = window();
    ASSERT_TRUE(w);
    w->Pager->setCurrentWidget(w->ClientSheet);
    w->ClientGrid->selectRow(1);
    w->ClientGrid->selectId(client);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->KindDoc[1]->isChecked());
    // The package still holds the VAT invoice, so the first order is left out: the orders of the
    // 16th and the 18th make 2.
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("2 заказа"));

    w->WithoutNDS->click();
    // With kind 1 gone from the package, the link to 999 no longer holds the first order back, and
    // the total is the full 8500 again.
    EXPECT_FALSE(w->KindDoc[1]->isChecked());
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("3 заказа"));
    EXPECT_TRUE(w->TotalLabel->text().startsWith(MoneyToStr(Money::fromKopecks(850000))));

    // Back with the VAT: the VAT invoice again, and its orders only.
    w->WithoutNDS->click();
    EXPECT_TRUE(w->KindDoc[1]->isChecked());
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("2 заказа"));

    // The count asks to put the VAT back, the user agrees: the VAT invoice
    // is in again and the count says so.
    messages->answers = {true};
    w->WithoutNDS->click();
    // The question is asked while the click is being handled, so the answer had to be queued
    // beforehand. Agreeing unticks the box again, which brings kind 1 back and lowers the count
    // from 3 to 2.
    EXPECT_EQ(messages->titles().last(), QStringLiteral("Наличие НДС"));
    EXPECT_FALSE(w->WithoutNDS->isChecked());
    EXPECT_TRUE(w->KindDoc[1]->isChecked());
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("2 заказа"));
    EXPECT_EQ(errors, QStringList());
}

// "Провести оплату по счету" holds whichever page is showing when the
// invoice is made.
TEST_F(ClientPayDocsWindow, TheInvoiceIsPaidFromAnyPage)
{
    // The right is given before the window opens, so the window is set up with it.
    ctx.rights().ACCESS_PD_CLT_EDIT = true;
    ASSERT_TRUE(desk->RunCommand(cmd::PDPackBtn));
    TClientPayDocsForm* w = window();
    ASSERT_TRUE(w);
    // Leaves just the invoice, index 0, so that one document carries the whole payment.
    for (int k = 1; k < 4; ++k)
        w->KindDoc[std::size_t(k)]->setChecked(false);
    w->Invisible->setChecked(true);
    w->Pager->setCurrentWidget(w->ParamsSheet);
    // A widget on a page that is not showing still keeps its tick but counts as not visible. An
    // issue that looked at visibility would leave the invoice unpaid, and that is what this test
    // guards against.
    w->SetClientPayment->setChecked(true);
    // Back to the client: the parameters page is hidden behind it.
    w->Pager->setCurrentWidget(w->ClientSheet);
    w->ClientGrid->selectRow(1);
    w->ClientGrid->selectId(client);
    QCoreApplication::processEvents();
    ASSERT_EQ(w->OrderCountLabel->text(), QStringLiteral("3 заказа"));
    w->ReportBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    // One invoice covers the three orders, so its id can be taken from any of them.
    const int invoice = link(first, QStringLiteral("Счет_ID"));
    ASSERT_NE(invoice, 0);
    Query p(m_db->db(), QStringLiteral("select СуммаОплач from Платежи where ID=:ID"));
    p.bind(QStringLiteral("ID"), invoice).open();
    // The paid sum must equal the invoice's total, 5000 + 2500 + 1000, and not the sum of a single
    // order.
    EXPECT_EQ(p.money(QStringLiteral("СуммаОплач")), Money::fromKopecks(850000));
    // The payment must reach the orders too: the flag in Оплата was false for each of them when
    // insertOrder made it.
    for (int order : {first, secondOrder, third}) {
        Query o(m_db->db(), QStringLiteral("select ОплатаКлиента from Оплата where Заказ_ID=:ID"));
        o.bind(QStringLiteral("ID"), order).open();
        EXPECT_TRUE(o.boolean(QStringLiteral("ОплатаКлиента"))) << order;
    }
}

// The same window serves the single-kind commands. PD3Btn must come out as index 2 alone, whatever
// a full package would have ticked.
TEST_F(ClientPayDocsWindow, OneKindFromTheRibbonTicksOnlyThatKind)
{
    ASSERT_TRUE(desk->RunCommand(cmd::PD3Btn));
    TClientPayDocsForm* w = window();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->KindDoc[0]->isChecked());
    EXPECT_FALSE(w->KindDoc[1]->isChecked());
    EXPECT_TRUE(w->KindDoc[2]->isChecked());
    EXPECT_FALSE(w->KindDoc[3]->isChecked());
    EXPECT_FALSE(w->CommonNumber->isChecked());
    EXPECT_FALSE(w->NeedSaveLastSelection);
}

TEST_F(ClientPayDocsWindow, APackageOfChosenOrdersTicksThemAndRecountsOnEveryTick)
{
    ClientPayDocs docs(ctx);
    // The result is optional and must be checked before it is dereferenced below. The middle order
    // is left out on purpose, so that the period contains an order that was not chosen.
    const std::optional<PayDocsPackage> package = docs.PackageForOrders({first, third});
    ASSERT_TRUE(package);
    // Opens the window from a ready package instead of the ribbon; the client, the period and the
    // ticks come from the package.
    TClientPayDocsForm* w = TClientPayDocsForm::OpenForOrders(desk->Host(), *package);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ClientID(), client);
    EXPECT_TRUE(w->NeedOrderCheck->isChecked());
    EXPECT_GE(w->Pager->indexOf(w->OrderSheet), 0);
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 3, 14));
    EXPECT_EQ(w->EndDate->date(), QDate(2023, 3, 18));
    // Every order of the period is listed, the chosen ones ticked.
    ASSERT_EQ(w->Grid->rowCount(), 3);
    // Row 1 is the order of the 16th, which lies inside the period 14 to 18 March without having
    // been chosen.
    EXPECT_EQ(w->Grid->item(1, 1)->checkState(), Qt::Unchecked);
    // Here the ticks decide, not the period: 5000 + 1000 = 6000 for two orders, although three are
    // listed.
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("2 заказа"));
    EXPECT_TRUE(w->TotalLabel->text().startsWith(MoneyToStr(Money::fromKopecks(600000))));

    // "Вчера" under the end: the period ends on the 19th, the ticks stay.
    w->FastDay[2]->clicked();
    // The clock stands at 20 March, which makes yesterday the 19th. Moving the end must not lose
    // the ticks, or the count would jump to 3 or fall to 0.
    EXPECT_EQ(w->EndDate->date(), QDate(2023, 3, 19));
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("2 заказа"));
    // Ticking the middle one counts it.
    w->Grid->item(1, 1)->setCheckState(Qt::Checked);
    // Setting the check state from code makes the table report a changed item, just as a click on
    // the box would, and the recount hangs on that.
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("3 заказа"));
    EXPECT_TRUE(w->OrderList.contains(secondOrder));

    // The texts fit on every page (12 pt: the table of every window).
    for (QWidget* page : {w->FirmSheet, w->ClientSheet, w->ContractSheet, w->PeriodSheet, w->OrderSheet, w->ParamsSheet}) {
        // The page has to be the current one before it is measured, because a hidden page has not
        // been given its final layout.
        w->Pager->setCurrentWidget(page);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(w), QStringList()) << w->Pager->tabText(w->Pager->currentIndex()).toStdString();
    }
}

TEST_F(ClientPayDocsWindow, TheChecksStopTheIssueWithTheirMessage)
{
    ASSERT_TRUE(desk->RunCommand(cmd::PDPackBtn));
    TClientPayDocsForm* w = window();
    ASSERT_TRUE(w);
    w->ClientGrid->selectId(client);
    QCoreApplication::processEvents();
    // No kind: nothing at all.
    for (QCheckBox* k : w->KindDoc)
        k->setChecked(false);
    // The handler is called directly for its result: false means that nothing was issued. Show is
    // the output that would otherwise open the files.
    EXPECT_FALSE(w->ReportBtnClick(PayDocsIssue::Output::Show));
    // With no kind ticked the handler gives up silently, unlike the refusal below, which explains
    // itself.
    EXPECT_TRUE(messages->shown.isEmpty());
    // A period without orders.
    w->KindDoc[0]->setChecked(true);
    w->BeginDate->setDate(QDate(2023, 1, 1));
    w->EndDate->setDate(QDate(2023, 1, 2));
    // The client has no orders on 1 and 2 January, so the refusal is due to the period alone: a
    // kind is ticked again.
    EXPECT_FALSE(w->ReportBtnClick(PayDocsIssue::Output::Show));
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_TRUE(messages->shown[0].html.startsWith(QStringLiteral("<b>Нет заказов</b>")));
    EXPECT_TRUE(window());  // the dialog stays open
}

TEST_F(ClientPayDocsWindow, AnOrdersDocumentsAreListedAndOpenAgain)
{
    // Without documents: the notice and no window.
    EXPECT_FALSE(TPDLogForm::OpenForOrder(desk->Host(), first, false));
    // With nothing to list, the opener returns null and leaves its notice here.
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].html, QStringLiteral("<b>Нет платежных документов</b> у выбранного заказа."));
    // Emptied so that the check after the reopening sees new messages only.
    messages->shown.clear();

    // An invoice and an act of the first order, shown: two files.
    ClientPayDocs docs(ctx);
    // The issue is put together by hand, without the dialog, so this test depends on the journal
    // window and not on the dialog's widgets.
    PayDocsIssue issue;
    issue.selection.firmId = 1;
    issue.selection.clientId = client;
    // Beginning and end are the same day, which selects exactly one order, the one of 14 March.
    issue.selection.begin = issue.selection.end = QDate(2023, 3, 14);
    issue.kinds[0] = {true, QStringLiteral("7"), QString(), QDate(2023, 3, 20), false, 1};
    // The invoice and the act may share the number 7, since they are documents of different kinds.
    issue.kinds[2] = {true, QStringLiteral("7"), QString(), QDate(2023, 3, 20), false, 1};
    issue.nds = 20;
    issue.output = PayDocsIssue::Output::Show;
    ASSERT_TRUE(docs.Issue(issue).issued);
    // Output::Show hands each document to the opener, one file apiece. The journal's own opening
    // later raises this to 3.
    EXPECT_EQ(opener->opened.size(), 2);
    for (const QString& file : opener->opened)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();

    TPDLogForm* w = TPDLogForm::OpenForOrder(desk->Host(), first, false);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Платежные документы по заказу — %1").arg(first));
    EXPECT_TRUE(w->OrderMode());
    ASSERT_EQ(w->Actions->rowCount(), 2);
    // The order of the rows is fixed, the invoice before the act. Column 3 holds the kind and
    // column 2 the number.
    EXPECT_EQ(w->Actions->item(0, 3)->text(), QStringLiteral("Счет"));
    EXPECT_EQ(w->Actions->item(1, 3)->text(), QStringLiteral("Акт"));
    EXPECT_EQ(w->Actions->item(0, 2)->text(), QStringLiteral("7"));
    // The button acts on the selected row, so a row is selected first; this one is the act.
    w->Actions->selectRow(1);
    w->OpenBtn->click();
    EXPECT_EQ(errors, QStringList());
    EXPECT_TRUE(messages->shown.isEmpty()) << (messages->shown.isEmpty() ? "" : messages->shown[0].html.toStdString());
    EXPECT_EQ(opener->opened.size(), 3);
}

TEST_F(ClientPayDocsWindow, TheContractLinkOpensTheClientsContracts)
{
    ASSERT_TRUE(desk->RunCommand(cmd::PDPackBtn));
    TClientPayDocsForm* w = window();
    ASSERT_TRUE(w);
    w->ClientGrid->selectId(client);
    // The signal is emitted by hand, so the link works here whichever page is showing.
    Q_EMIT w->ContractBtn->clicked();
    EXPECT_EQ(errors, QStringList());
    // The journal is looked for by its type among the subwindows, so the test does not depend on
    // the name it is opened under.
    bool found = false;
    for (QMdiSubWindow* sub : desk->findChildren<QMdiSubWindow*>())
        found = found || qobject_cast<TDogovorForm*>(sub->widget());
    EXPECT_TRUE(found);
}

// The journal opens on the contract type chosen here and lists the
// contracts of that type.
TEST_F(ClientPayDocsWindow, TheContractLinkListsTheContractsOfTheChosenType)
{
    db::Database& d = m_db->db();
    // Existing rows of this kind are removed first, so that the list of types has a known length
    // below.
    Query(d, QStringLiteral("delete from SMS where ServiceAddress='CONTR_BLANK'")).exec();
    Query(d, QStringLiteral("insert into SMS (ServiceAddress, ServiceLogin, CLT_MSG) values ('CONTR_BLANK', 'Разовый', 'Разовый_Клт')")).exec();
    // One contract of each type, with different numbers: type 1 has number 4 and type 2 has number
    // 9. The number in the journal therefore tells which type was listed.
    for (const auto& [type, number] : {std::pair{1, 4}, std::pair{2, 9}}) {
        Query q(d, QStringLiteral("insert into Договоры (Клиент_ID, Фирма_ID, Тип, Договор, ДатаДоговора) values (:C, 1, :T, :N, :D)"));
        q.bind(QStringLiteral("C"), client).bind(QStringLiteral("T"), type).bind(QStringLiteral("N"), number);
        q.bind(QStringLiteral("D"), QDateTime(QDate(2023, 1, 10), QTime(0, 0))).exec();
    }
    ASSERT_TRUE(desk->RunCommand(cmd::PDPackBtn));
    TClientPayDocsForm* w = window();
    ASSERT_TRUE(w);
    w->ClientGrid->selectId(client);
    // The inserted row makes the second entry of the list, so index 1 stands for "Разовый", and
    // this is type 2 in Договоры.
    ASSERT_EQ(w->ContractType->count(), 2);
    w->ContractType->setCurrentIndex(1);
    Q_EMIT w->ContractBtn->clicked();
    EXPECT_EQ(errors, QStringList());
    TDogovorForm* journal = nullptr;
    for (QMdiSubWindow* sub : desk->findChildren<QMdiSubWindow*>())
        if (auto* j = qobject_cast<TDogovorForm*>(sub->widget()))
            journal = j;
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->FirmID(), 1);
    EXPECT_EQ(journal->ContractType->currentText(), "Разовый");
    // If the type were ignored there would be two rows, and with the wrong type the row would show
    // 4.
    ASSERT_EQ(journal->Grid->rowCount(), 1);
    EXPECT_EQ(journal->Grid->item(0, 2)->text(), "9");
}

// "Отправить @" is offered once the program can mail; it issues the signed
// documents, saves them and hands them to the mailer. F1 opens the help
// page; a choice in the firm list moves the focus to "Сформировать".
TEST_F(ClientPayDocsWindow, SendHandsTheSavedDocumentsToTheMailer)
{
    ASSERT_TRUE(desk->RunCommand(cmd::PDPackBtn));
    TClientPayDocsForm* w = window();
    ASSERT_TRUE(w);
    // isVisibleTo asks whether the button would show along with the window, so a page or window
    // that is not on screen does not affect the answer.
    EXPECT_FALSE(w->SendBtn->isVisibleTo(w));
    w->CancelBtn->click();
    // The closed window is really deleted here, before another one is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QList<PayDocsMail> sent;
    // The mailer is attached to the host after the first window was closed; the window opened next
    // finds it and shows the button.
    SetPayDocsMailer(desk->Host(), [&](const PayDocsMail& m) { sent << m; });
    ClientPayDocs docs(ctx);
    const std::optional<PayDocsPackage> package = docs.PackageForOrders({first, secondOrder});
    ASSERT_TRUE(package);
    w = TClientPayDocsForm::OpenForOrders(desk->Host(), *package);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->SendBtn->isVisibleTo(w));

    // The address may be empty when the settings have no service for it. F1 is pressed in either
    // case, but the opened page is compared only when there is an address.
    const QString help = ctx.env().Settings.serviceUrl(QStringLiteral("/help/platezhnye_dokumenty.html"));
    QTest::keyClick(w, Qt::Key_F1);
    if (!help.isEmpty()) {
        ASSERT_FALSE(opener->opened.isEmpty());
        EXPECT_EQ(opener->opened.last(), help);
    }

    w->Pager->setCurrentWidget(w->FirmSheet);
    w->Firm->setFocus();
    // activated reports a choice made by the user; setting the index from code does not send it,
    // so it is emitted here.
    Q_EMIT w->Firm->activated(w->Firm->currentIndex());
    EXPECT_TRUE(w->Timer->isActive());
    // The focus moves when the timer fires. Waiting in steps of 5 ms, at most 100 times, ends as
    // soon as it has fired and does not hang if it never does.
    for (int i = 0; i < 100 && w->Timer->isActive(); ++i)
        QTest::qWait(5);
    EXPECT_FALSE(w->Timer->isActive());
    EXPECT_EQ(w->focusWidget(), w->ReportBtn);

    // Takes out kinds 1 and 3, which leaves the invoice and the act, the two documents expected in
    // the mail.
    w->KindDoc[1]->click();
    w->KindDoc[3]->click();
    w->SendBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(sent.size(), 1);
    const PayDocsMail& m = sent[0];
    EXPECT_TRUE(m.client);
    EXPECT_EQ(m.counterpartyId, client);
    EXPECT_EQ(m.firmId, 1);
    // orderId carries the first order of the package, while byOrders lists them all, parted by a
    // comma without a space.
    EXPECT_EQ(m.orderId, first);
    EXPECT_EQ(m.byOrders, QString::number(first) + u',' + QString::number(secondOrder));
    EXPECT_EQ(m.description, QStringLiteral("Счет № 1; Акт № 1"));
    ASSERT_EQ(m.files.size(), 2);
    // The mailer gets paths, not contents, so the files have to be on disk by the time it is
    // called.
    for (const QString& f : m.files)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    // Sending is an issue as well: the orders must be linked to the new documents just as after
    // "Сформировать".
    for (int order : {first, secondOrder}) {
        EXPECT_NE(link(order, QStringLiteral("Счет_ID")), 0);
        EXPECT_NE(link(order, QStringLiteral("Акт_ID")), 0);
    }
}

// "Счет-реестр" of the ribbon: the picker counts the client's orders of the
// firm in the period, takes a period from its menu, and shows the register;
// a period without orders is told.
TEST_F(ClientPayDocsWindow, TheRegisterPickerCountsAndShowsTheRegister)
{
    ASSERT_TRUE(desk->RunCommand(cmd::PD4Btn));
    auto* w = qobject_cast<TSelectClientForm*>(desk->FindChildWindow(QStringLiteral("SelectClientForm1")));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Счет-реестр для клиента"));
    EXPECT_EQ(w->Firm->currentText(), QStringLiteral("ООО «Вектор»"));
    // selectId tells whether the client is in the list; without it the counts below would belong
    // to somebody else.
    ASSERT_TRUE(w->ClientGrid->selectId(client));
    QCoreApplication::processEvents();
    w->BeginDate->setDate(QDate(2023, 3, 14));
    w->EndDate->setDate(QDate(2023, 3, 16));
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("2 заказа"));
    // "Выбрать период" → "Март".
    QAction* march = nullptr;
    // The entry is found by the month number in its data, not by its text. An action without data
    // converts to 0 and can't match 3.
    for (QAction* a : w->SelectPeriodMenu->actions()) {
        if (a->data().toInt() == 3)
            march = a;
    }
    ASSERT_TRUE(march);
    march->trigger();
    // A month from the menu sets both ends, 1 to 31 March, so the order of the 18th, cut off by
    // the earlier period, is counted again.
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 3, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2023, 3, 31));
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("3 заказа"));
    for (QWidget* page : {w->FirmSheet, w->ClientSheet, w->PeriodSheet}) {
        w->Pager->setCurrentWidget(page);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(w), QStringList());
    }

    // Taken before the click, so the check below is about this one file and not about what was
    // opened earlier.
    const int before = int(opener->opened.size());
    w->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    EXPECT_TRUE(messages->shown.isEmpty()) << (messages->shown.isEmpty() ? "" : messages->shown[0].html.toStdString());
    ASSERT_EQ(int(opener->opened.size()), before + 1);
    EXPECT_TRUE(opener->opened.last().endsWith(QStringLiteral(".xlsx")));
    // The period chosen here is kept in the environment, from where it outlives the window.
    EXPECT_EQ(ctx.env().CurBeginDate.date(), QDate(2023, 3, 1));

    // April has no order.
    w->SetPeriod(4);
    // No orders gives an empty label, not a zero.
    EXPECT_EQ(w->OrderCountLabel->text(), QString());
    EXPECT_FALSE(w->OKBtnClick(false));
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_TRUE(messages->shown[0].html.startsWith(QStringLiteral("<b>Нет заказов</b> для формирования счета-реестра")));
    EXPECT_NE(desk->FindChildWindow(QStringLiteral("SelectClientForm1")), nullptr);  // stays open
}

// "Журнал ПД" of the ribbon: the documents of the last week, narrowed by
// kind, payment, client and period through the filters, found by number and
// opened again; the text fits at 9 and 12 pt.
TEST_F(ClientPayDocsWindow, TheJournalListsFiltersFindsAndOpensTheDocuments)
{
    // Granted before the journal opens. The documents are issued before that too, so that its
    // first load already finds them.
    ctx.rights().ACCESS_PD_CLT_EDIT = true;
    ClientPayDocs docs(ctx);
    PayDocsIssue issue;
    issue.selection.firmId = 1;
    issue.selection.clientId = client;
    issue.selection.begin = issue.selection.end = QDate(2023, 3, 14);
    issue.kinds[0] = {true, QStringLiteral("7"), QString(), QDate(2023, 3, 20), false, 1};
    issue.kinds[2] = {true, QStringLiteral("7"), QString(), QDate(2023, 3, 20), false, 1};
    issue.nds = 20;
    issue.output = PayDocsIssue::Output::Show;
    ASSERT_TRUE(docs.Issue(issue).issued);

    ASSERT_TRUE(desk->RunCommand(cmd::PDManagerBtn));
    auto* j = qobject_cast<TPDLogForm*>(desk->FindChildWindow(QStringLiteral("PDLogForm1")));
    ASSERT_TRUE(j);
    EXPECT_FALSE(j->OrderMode());
    // A week back from the fixed 20 March.
    EXPECT_EQ(j->DateFrom->date(), QDate(2023, 3, 13));
    ASSERT_EQ(j->Actions->rowCount(), 2);
    EXPECT_EQ(j->Actions->item(0, 3)->text(), QStringLiteral("Счет"));
    EXPECT_EQ(j->Actions->item(0, 4)->text(), QStringLiteral("АО «Клиент»"));
    // Column 6 is the sum paid. The invoice has one, 0.00 so far; for the act the column shows a
    // dash.
    EXPECT_EQ(j->Actions->item(0, 6)->text(), QStringLiteral("0.00"));
    EXPECT_EQ(j->Actions->item(1, 6)->text(), QStringLiteral("—"));

    j->DocType->setCurrentIndex(3);  // "Акт"
    // The list of kinds has an entry for everything at index 0, so the act, kind 2 of the issue,
    // stands at index 3 here.
    ASSERT_EQ(j->Actions->rowCount(), 1);
    EXPECT_EQ(j->Actions->item(0, 3)->text(), QStringLiteral("Акт"));
    j->PaymentFilter->setCurrentIndex(1);  // "Неоплаченные" takes the invoices
    // The payment filter overrides the kind chosen a moment ago: the list moves from "Акт" to
    // "Счет" by itself.
    EXPECT_EQ(j->DocType->currentText(), QStringLiteral("Счет"));
    ASSERT_EQ(j->Actions->rowCount(), 1);
    EXPECT_EQ(j->Actions->item(0, 3)->text(), QStringLiteral("Счет"));
    j->PaymentFilter->setCurrentIndex(3);  // "Оплаченные"
    // The invoice has 0.00 paid, so it doesn't count as paid.
    EXPECT_EQ(j->Actions->rowCount(), 0);
    // Both filters have to be reset: the payment filter has changed the kind, and the reset of the
    // one is followed by a reset of the other.
    j->PaymentFilter->setCurrentIndex(0);
    j->DocType->setCurrentIndex(0);

    j->ClientName->setCurrentIndex(j->ClientName->findText(QStringLiteral("ООО «Другой»")));
    EXPECT_EQ(j->Actions->rowCount(), 0);
    j->ClientSearch->setFocus();
    j->ClientSearch->setText(QStringLiteral("клиент"));
    // setText does not send textEdited, which stands for typing, so it is emitted by hand. The
    // lower-case "клиент" must find "АО «Клиент»", so case and the words before the match don't
    // matter.
    Q_EMIT j->ClientSearch->textEdited(j->ClientSearch->text());
    EXPECT_EQ(j->ClientName->currentText(), QStringLiteral("АО «Клиент»"));
    j->PDLogRefreshBtn->trigger();
    EXPECT_EQ(j->Actions->rowCount(), 2);

    j->DateFrom->setDate(QDate(2023, 3, 1));
    j->DateTo->setDate(QDate(2023, 3, 2));
    // The documents are dated 20 March, the day given at the issue, and not 14 March, the day of
    // the order.
    EXPECT_EQ(j->Actions->rowCount(), 0);
    QAction* all = j->PeriodMenu->findChild<QAction*>(QStringLiteral("PDPeriodBtn8"));
    ASSERT_TRUE(all);
    all->trigger();
    // The first day becomes 20 March, the date that both documents carry.
    EXPECT_EQ(j->DateFrom->date(), QDate(2023, 3, 20));
    EXPECT_EQ(j->Actions->rowCount(), 2);

    j->DateTo->setDate(QDate(2023, 3, 19));
    // The end is now a day before the documents' date, so nothing is listed; this prepares the
    // search by number, which has to ignore the period.
    EXPECT_EQ(j->Actions->rowCount(), 0);
    j->FindNumber(QStringLiteral("7"));  // any date
    EXPECT_EQ(j->Actions->rowCount(), 2);
    j->PDLogRefreshBtn->trigger();  // the search held for one load
    EXPECT_EQ(j->Actions->rowCount(), 0);
    j->FindNumber(QStringLiteral("7"));

    // A payment of the invoice elsewhere: its row follows in place.
    const int invoice = j->Rows().first().id;
    // The row is changed behind the window's back. It can learn of it just through the notice
    // posted next, which names the table and the row.
    Query(m_db->db(), QStringLiteral("update Платежи set СуммаОплач=100 where ID=:ID")).bind(QStringLiteral("ID"), invoice).exec();
    ctx.notices().post({QStringLiteral("Платежи"), invoice, Change::Kind::Changed});
    QCoreApplication::processEvents();
    // The two rows are also the proof that nothing was reloaded: a full load would drop the search
    // and leave the list empty, as the refresh above did.
    EXPECT_EQ(j->Actions->item(0, 6)->text(), QStringLiteral("100.00"));
    EXPECT_EQ(j->Actions->rowCount(), 2);

    const int opened = int(opener->opened.size());
    // Row 1 is the act, so an opening that ignored the selection would not be noticed by the count
    // alone, but one without any selection would.
    j->Actions->selectRow(1);
    j->OpenBtn->click();
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(int(opener->opened.size()), opened + 1);

    // The font is set before the window is built, and the data is loaded before the layout is
    // measured, so the check sees real texts in the size under test.
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        TPDLogForm w(ctx);
        w.LoadData();
        w.LoadLog();
        test::ShowLaidOut(&w);
        EXPECT_EQ(test::TextFaults(&w), QStringList()) << points;
    }
}

// The order window's "Журнал ПД": only the documents issued for the order
// alone (those between the own firms); none gives the notice.
TEST_F(ClientPayDocsWindow, TheFirmDocumentsOfAnOrderOpenInOrderMode)
{
    // Null is the answer when there is nothing to list; the notice differs from the one
    // OpenForOrder gives.
    EXPECT_FALSE(TPDLogForm::OpenFirmDocsForOrder(desk->Host(), first));
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].html, QStringLiteral("<b>Нет платежных документов от фирмы</b> по данному заказу."));
    // The document is tied to the order through ByOrderID, while the order's own link columns stay
    // at 0. Its date, January 2022, lies far outside the journal's usual week, so finding it shows
    // that order mode does not apply the period.
    Query(m_db->db(), QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, НомерДок, Постфикс, ДатаДок, Фир_ID, СуммаДок, "
                                     "СуммаОплач, Налог, ByOrderID) values (1, %1, 12, '', :D, 1, 1000, 0, -1, %2)")
                                      .arg(client)
                                      .arg(first))
        .bind(QStringLiteral("D"), QDateTime(QDate(2022, 1, 5), QTime(0, 0)))
        .exec();
    TPDLogForm* j = TPDLogForm::OpenFirmDocsForOrder(desk->Host(), first);
    ASSERT_TRUE(j);
    EXPECT_TRUE(j->OrderMode());
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Платежные документы по заказу — %1").arg(first));
    // The filters are hidden because the order already decides what is listed.
    EXPECT_FALSE(j->ClientName->isVisible());
    EXPECT_FALSE(j->DateFrom->isVisible());
    ASSERT_EQ(j->Actions->rowCount(), 1);
    EXPECT_EQ(j->Actions->item(0, 2)->text(), QStringLiteral("12"));
    EXPECT_EQ(j->Actions->item(0, 11)->text(), QStringLiteral("—"));
}

// A firm without what the invoice must show (a new database's own firm)
// issues nothing: the message names what is missing and the firm's card
// opens; a VAT invoice to a client without an address opens the client's.
TEST_F(ClientPayDocsWindow, MissingRequisitesRefuseAndOpenTheCard)
{
    // Two fields are emptied at once, to check that one message names both and does not stop at
    // the first.
    Query(m_db->db(), QStringLiteral("update Фирмы set INNKPP='', BankAccount='' where ID=1")).exec();
    ASSERT_TRUE(desk->RunCommand(cmd::PDPackBtn));
    TClientPayDocsForm* w = window();
    ASSERT_TRUE(w);
    w->Pager->setCurrentWidget(w->ClientSheet);
    w->ClientGrid->selectRow(1);
    w->ClientGrid->selectId(client);
    QCoreApplication::processEvents();
    // Clicks only the kinds that are ticked, so the package ends as the invoice alone whatever the
    // window started with. A click, unlike setChecked, also runs what is attached to the button
    // press.
    for (int k : {1, 2, 3})
        if (w->KindDoc[std::size_t(k)]->isChecked())
            w->KindDoc[std::size_t(k)]->click();
    w->Invisible->setChecked(true);
    w->ReportBtn->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].title, QStringLiteral("Ошибка заполнения"));
    EXPECT_TRUE(messages->shown[0].html.contains(QStringLiteral("<b>ИНН, расчетный счет</b>"))) << messages->shown[0].html.toStdString();
    EXPECT_EQ(link(first, QStringLiteral("Счет_ID")), 0);
    // Exactly one card: the refusal must not open it once for each missing field.
    EXPECT_EQ(desk->findChildren<TPersonalDataForm*>().size(), 1) << "the firm's card";

    // Filled: the VAT invoice asks the buyer's address.
    Query(m_db->db(), QStringLiteral("update Фирмы set INNKPP='7701234567/770101001', BankAccount='40702810900000001234' "
                                     "where ID=1"))
        .exec();
    // The full name is filled in and the address left empty, so the address is the one thing the
    // message can complain about.
    Query(m_db->db(), QStringLiteral("update Клиенты set ПолноеНаим='АО «Клиент»', Адрес='' where ID=%1").arg(client)).exec();
    messages->shown.clear();
    // The invoice goes out and the VAT invoice comes in, in the same window, which stayed open
    // after the first refusal.
    w->KindDoc[0]->click();
    w->KindDoc[1]->click();
    w->ReportBtn->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_TRUE(messages->shown[0].html.contains(QStringLiteral("клиента <b>АО «Клиент»</b> — покупатель")))
        << messages->shown[0].html.toStdString();
    EXPECT_TRUE(messages->shown[0].html.contains(QStringLiteral("<b>адрес</b>")));
    EXPECT_EQ(link(first, QStringLiteral("СФ_ID")), 0);
    EXPECT_EQ(desk->findChildren<TClientEditForm*>().size(), 1) << "the client's card";
}

// The VAT rate follows the law of the documents' day: 20 % for 2025, 22 %
// from 2026; a reduced rate stays; the rates in force are offered.
TEST_F(ClientPayDocsWindow, TheRateFollowsTheDayOfTheDocuments)
{
    ASSERT_TRUE(desk->RunCommand(cmd::PDPackBtn));
    TClientPayDocsForm* w = window();
    ASSERT_TRUE(w);
    // Starts from a general rate, because only such a rate is moved by the date.
    w->NDS->setText(QStringLiteral("20"));
    // These are days next to a change of the law: 1 January 2026 is the first day of 22 %, 31
    // December 2025 the last of 20 %, and 31 December 2018 the last of 18 %.
    w->Date[0]->setDate(QDate(2026, 1, 1));
    EXPECT_EQ(w->NDS->text(), "22");
    w->Date[0]->setDate(QDate(2025, 12, 31));
    EXPECT_EQ(w->NDS->text(), "20");
    w->Date[0]->setDate(QDate(2018, 12, 31));
    EXPECT_EQ(w->NDS->text(), "18");
    // 7 is a reduced rate, so the new date must leave it as typed.
    w->NDS->setText(QStringLiteral("7"));
    w->Date[0]->setDate(QDate(2026, 3, 1));
    EXPECT_EQ(w->NDS->text(), "7");
    ASSERT_NE(w->NDS->completer(), nullptr);
    QStringList offered;
    // The rates offered are read after the date was set to March 2026, so the list begins with 22
    // and has no 20.
    for (int i = 0; i < w->NDS->completer()->model()->rowCount(); ++i)
        offered << w->NDS->completer()->model()->index(i, 0).data().toString();
    EXPECT_EQ(offered, QStringList({"22", "10", "7", "5", "0"}));
}

// The documents for one amount go to the buyer they were opened for: a
// buyer the dialog does not list (no longer active) leaves no other client
// chosen in its place, and nothing is issued to anybody else.
TEST_F(ClientPayDocsWindow, DirectDocumentsGoToNoClientButTheirBuyer)
{
    // Done before the window opens, so that the buyer is missing from its list of clients.
    Query(m_db->db(), QStringLiteral("update Клиенты set Активно=:N where ID=%1").arg(client))
        .bind(QStringLiteral("N"), m_db->db().dialect().GetBool(false))
        .exec();
    // The amount, the count and its wording are handed over ready made; the dialog doesn't select
    // orders for them. 100000 kopecks are 1000.00.
    DirectDocuments d;
    d.firmId = 1;
    d.firm = QStringLiteral("ООО «Вектор»");
    d.clientId = client;
    d.amount = Money::fromKopecks(100000);
    d.byOrder = first;
    d.orderCount = 1;
    d.countText = QStringLiteral("1 заказ");
    d.title = QStringLiteral("Пакет платежных документов от фирмы");
    TClientPayDocsForm* w = TClientPayDocsForm::OpenDirect(desk->Host(), d, nullptr);
    ASSERT_TRUE(w);
    QCoreApplication::processEvents();
    // 0 means that no client is chosen. Falling back to the first row of the list would bill a
    // stranger.
    EXPECT_EQ(w->ClientID(), 0);
    for (int k : {1, 2, 3})
        if (w->KindDoc[std::size_t(k)]->isChecked())
            w->KindDoc[std::size_t(k)]->click();
    // Whatever was ticked at the start, the invoice alone is left, so the missing client is the
    // reason for the refusal.
    if (!w->KindDoc[0]->isChecked())
        w->KindDoc[0]->click();
    w->Invisible->setChecked(true);
    w->ReportBtn->click();
    QCoreApplication::processEvents();
    Query n(m_db->db(), QStringLiteral("select count(*) as N from Платежи"));
    n.open();
    // Counts the whole table, so a document issued to some other client would be caught too.
    EXPECT_EQ(n.integer(QStringLiteral("N")), 0);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].html, QStringLiteral("Не указан <b>клиент</b>."));
}

// The payer chosen on its page brings its own "Детально": every kind's
// "Подробно" follows it, and the documents are made so (one line an order).
TEST_F(ClientPayDocsWindow, ThePayersDetailDecidesTheDocumentsLines)
{
    // The client's own "Детально" is turned off while the payer keeps the true that insertClient
    // gives. A ticked box later can therefore come from the payer alone.
    Query(m_db->db(), QStringLiteral("update Клиенты set Детально=:N where ID=%1").arg(client))
        .bind(QStringLiteral("N"), m_db->db().dialect().GetBool(false))
        .exec();
    // Inserted before the window opens, so that the list of payers contains it.
    const int payer = insertClient(QStringLiteral("ООО «Плательщик»"));
    ASSERT_TRUE(desk->RunCommand(cmd::PDPackBtn));
    TClientPayDocsForm* w = window();
    ASSERT_TRUE(w);
    w->Pager->setCurrentWidget(w->ClientSheet);
    w->ClientGrid->selectRow(1);
    w->ClientGrid->selectId(client);
    QCoreApplication::processEvents();
    ASSERT_FALSE(w->DetailDoc[0]->isChecked());
    // Choosing a separate payer is switched on first; then its page is shown and the payer is
    // selected there.
    w->PayFaceOption->click();
    w->Pager->setCurrentWidget(w->PayFaceSheet);
    w->PayFaceGrid->selectId(payer);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->UseDetails->isChecked());
    for (QCheckBox* d : w->DetailDoc)
        EXPECT_TRUE(d->isChecked());
    for (int k : {1, 2, 3})
        if (w->KindDoc[std::size_t(k)]->isChecked())
            w->KindDoc[std::size_t(k)]->click();
    w->Invisible->setChecked(true);
    w->ReportBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    const int invoice = link(first, QStringLiteral("Счет_ID"));
    ASSERT_NE(invoice, 0);
    Query p(m_db->db(), QStringLiteral("select ПдрДок, Плательщик_ID from Платежи where ID=:ID"));
    p.bind(QStringLiteral("ID"), invoice).open();
    // The detail flag is stored with the document, next to the payer. The order remains the
    // client's, and its link leads to this invoice.
    EXPECT_TRUE(p.boolean(QStringLiteral("ПдрДок")));
    EXPECT_EQ(p.integer(QStringLiteral("Плательщик_ID")), payer);
}

// One click on a client is one choice: its count asks the VAT question
// once.
TEST_F(ClientPayDocsWindow, OneClickOnAClientAsksTheVatQuestionOnce)
{
    // A firm that works without VAT starts the window with the box ticked, and then the count asks
    // whether to put the VAT back.
    Query(m_db->db(), QStringLiteral("update Фирмы set WithoutNDS=:Y where ID=1"))
        .bind(QStringLiteral("Y"), m_db->db().dialect().GetBool(true))
        .exec();
    ASSERT_TRUE(desk->RunCommand(cmd::PDPackBtn));
    TClientPayDocsForm* w = window();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->WithoutNDS->isChecked());
    w->Pager->setCurrentWidget(w->ClientSheet);
    QCoreApplication::processEvents();
    messages->shown.clear();
    QTableWidget* grid = w->ClientGrid->Grid;
    // The row is found by the id in column 0, so the order in which the clients are sorted doesn't
    // matter.
    int row = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text().toInt() == client)
            row = r;
    ASSERT_GE(row, 0);
    // If the client's row is already current, the selection is moved away, so that the click
    // changes it. Both paths, the changed selection and the click, are then in play and could each
    // ask.
    if (grid->currentRow() == row)
        grid->setCurrentCell(row == 0 ? 1 : 0, 1);
    // Cleared a second time because moving the selection may have asked the question too.
    messages->shown.clear();
    // The cell's rectangle is in the coordinates of the viewport, and so the click is sent there
    // and not to the table itself.
    const QRect cell = grid->visualItemRect(grid->item(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(w->ClientID(), client);
    int questions = 0;
    // Only the VAT question is counted; a comparison that holds adds 1.
    for (const auto& m : messages->shown)
        questions += m.title == QStringLiteral("Наличие НДС");
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(w->WithoutNDS->isChecked());  // Нет: the box stays

    // A click on the client already chosen presets the period again.
    w->BeginDate->setDate(QDate(2023, 3, 1));
    messages->shown.clear();
    // The row is current already, so no selection changes and the click alone must do the work.
    // The messages were cleared after the date was set, because that recount could ask as well.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
    // The typed 1 March gives way to the day of the first order.
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 3, 14));
    EXPECT_EQ(messages->shown.size(), 1);
}

// "Сразу печатать" prints each kind in the number of copies typed for it: a
// kind set to 0 copies is issued and not printed; an empty field prints one.
TEST_F(ClientPayDocsWindow, DirectPrintTakesEachKindsCopiesNoughtIncluded)
{
    auto printer = std::make_shared<PayDocsPrintJobs>();
    // Set before the window prints anything, so no job can reach a real printer.
    ctx.setPrinter(printer);
    ASSERT_TRUE(desk->RunCommand(cmd::PDPackBtn));
    TClientPayDocsForm* w = window();
    ASSERT_TRUE(w);
    w->Pager->setCurrentWidget(w->ClientSheet);
    w->ClientGrid->selectRow(1);
    w->ClientGrid->selectId(client);
    QCoreApplication::processEvents();
    // Kinds 1 and 3 go out; the invoice and the act stay, one with an empty number of copies and
    // the other with 0.
    w->KindDoc[1]->click();
    w->KindDoc[3]->click();
    ASSERT_TRUE(w->KindDoc[0]->isChecked());
    ASSERT_TRUE(w->KindDoc[2]->isChecked());
    w->PDCopy[0]->setText(QString());
    w->PDCopy[2]->setText(QStringLiteral("0"));
    w->PrintOutBtn->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages->shown.isEmpty()) << (messages->shown.isEmpty() ? "" : messages->shown[0].html.toStdString());
    EXPECT_EQ(errors, QStringList());
    // The act must exist although it isn't printed: 0 copies holds back the printer, not the
    // issue.
    for (int order : {first, secondOrder, third}) {
        EXPECT_NE(link(order, QStringLiteral("Счет_ID")), 0);
        EXPECT_NE(link(order, QStringLiteral("Акт_ID")), 0);
    }
    // One job for two documents: the invoice with the empty field is printed once, the act with 0
    // not at all.
    ASSERT_EQ(printer->jobs.size(), 1) << printer->jobs.join(u'\n').toStdString();
    // The space after the number matters: without it, "Счет № 10" would match too.
    EXPECT_TRUE(printer->jobs[0].startsWith(QStringLiteral("pdf|1|Счет № 1 "))) << printer->jobs[0].toStdString();

    // The counts typed are kept as typed, the empty one as 1.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(desk->RunCommand(cmd::PDPackBtn));
    w = window();
    ASSERT_TRUE(w);
    // The window is a new one, so these values come from what the last issue stored: the empty
    // field returns as 1, while 0 is kept and not taken for empty.
    EXPECT_EQ(w->PDCopy[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(w->PDCopy[2]->text(), QStringLiteral("0"));
}
