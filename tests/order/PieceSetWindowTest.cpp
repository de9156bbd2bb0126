/*
 * Runs the order module's payment, calendar and debt report windows through the real desktop,
 * against a throwaway SQLite database with one client and two unpaid orders. A test opens a window
 * with RunCommand, finds it again by its object name, drives its widgets and then checks the
 * labels, the database or the recorded side effects. Messages, opened files and errors land in
 * recorders instead of on the screen, so their counts can be compared exactly. The clock stands at
 * 20 March 2023, which fixes the dates expected of the windows. Windows that delete themselves on
 * OK do so through a posted event, so tests flush deferred deletions by hand before looking at the
 * result.
 */
#include "order/windows/DebtReportUnit.h"
#include "order/windows/DispCreditReportUnit.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderOpen.h"
#include "order/windows/PayCalendarUnit.h"
#include "order/windows/PieceSetUnit.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/Clock.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/OrderDocumentOpeners.h"
#include "support/LayoutCheck.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/SearchGrid.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

// Shared fixture: a database, an application context over it and a shown desktop, built anew for
// each test. Expected sums and dates in the tests derive from the rows SetUp inserts, so changing
// a sum or a due date there breaks several tests at once.
class PieceSetWindow : public ::testing::Test {
protected:
    // Order matters here: the context gets its rights, clock and recorders first, then the rows go
    // in, and the desktop is built last, over a context that is already complete.
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        ctx.session().UserID = 1;
        // Granted before the desktop exists, because ApplyRights further down works from the
        // rights the context holds at that moment.
        ctx.rights().ACCESS_OPERATION_CLT = true;
        ctx.rights().ACCESS_CALENDAR = true;
        ctx.rights().ACCESS_REPORT_CREDIT = true;
        ctx.setOpener(opener);
        ctx.env().WorkDir = data.path() + u'/';
        // A fixed time makes "today", "yesterday" and the year behind a month number constant;
        // with the real clock the date checks would fail on another day.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2023, 3, 20), QTime(10, 0))));
        // The last period chosen is the start-up's day until one is chosen.
        ctx.env().CurBeginDate = ctx.env().CurEndDate = ctx.clock().now();
        ctx.setMessages(messages);
        db::Database& d = m_db->db();
        // Booleans are bound in the form the dialect gives, so the statements don't spell out how
        // the backend stores true and false.
        const QVariant yes = d.dialect().GetBool(true), no = d.dialect().GetBool(false);
        // An update and not an insert: the row with ID 1 has to exist in the fresh database
        // already. The orders below refer to it as their firm.
        Query(d, QStringLiteral("update Фирмы set Firm='ООО «Вектор»', Active=:A where ID=1")).bind(QStringLiteral("A"), yes).exec();
        Query c(d, QStringLiteral("insert into Клиенты (Организация, Активно, КлтОстаток) values ('АО «Клиент»', :A, 0)"));
        c.bind(QStringLiteral("A"), yes).exec();
        client = int(c.lastInsertId());
        Query v(d, QStringLiteral("insert into Водители (Водитель) values ('Петров')"));
        v.exec();
        // Sums are in kopecks: the first order is for 1 000.00, the second for 500.00. Together
        // they make the 1 500.00 that the payment window totals.
        for (qint64 sum : {100000, 50000}) {
            Query o(d, QStringLiteral("insert into Заказы (Клиент_ID, Фирма_ID, Водитель_ID, НачалоЗаказа, Счет_ID) "
                                      "values (:C, 1, :V, :B, 0)"));
            o.bind(QStringLiteral("C"), client)
                .bind(QStringLiteral("V"), int(v.lastInsertId()))
                .bind(QStringLiteral("B"), QDateTime(QDate(2023, 3, 1), QTime(9, 0)))
                .exec();
            // Appended before the payment row is built, since the due day below is counted from
            // the size of this list.
            orders << int(o.lastInsertId());
            Query p(d, QStringLiteral("insert into Оплата (Заказ_ID, СуммаКлиенту, Нал, ОплатаКлиента, КлтСрок, КлтСрокДата) "
                                      "values (:ID, :S, 1, :N, :Y, :Due)"));
            // The size is already 1 for the first order, so it falls due on 10 + 1 = 11 March and
            // the second on 12 March. The calendar test relies on 11 March being marked and 13
            // March being empty.
            p.bind(QStringLiteral("Y"), yes).bind(QStringLiteral("Due"), QDateTime(QDate(2023, 3, 10 + int(orders.size())), QTime(0, 0)));
            p.bind(QStringLiteral("N"), no).bind(QStringLiteral("ID"), orders.last()).bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(sum))).exec();
        }
        desk = std::make_unique<TDesktopForm>(ctx);
        // Errors the program reports are collected here, and tests compare the list with an empty
        // one, so a failure inside a command shows up with its text.
        ui::SetApplicationErrorReporter([this](const QString& m) { errors << m; });
        BindOrderCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        // Handles the events that showing the desktop has queued, so a test starts with a desktop
        // that is already laid out.
        QCoreApplication::processEvents();
    }
    // Destroys the desktop while the other members still live. Left to the destructor, errors and
    // orders would go first, being declared after it.
    void TearDown() override { desk.reset(); }

    // Reads the client's paid flag straight from the database, so it tells what was stored and not
    // what a window shows. The order must have a payment row.
    bool paid(int order)
    {
        Query q(m_db->db(), QStringLiteral("select ОплатаКлиента from Оплата where Заказ_ID=:ID"));
        q.bind(QStringLiteral("ID"), order).open();
        return q.boolean(QStringLiteral("ОплатаКлиента"));
    }

    // Declared first and so destroyed last: the context that was started over this database goes
    // before it.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    test::TempDir data;
    // Held by the fixture as well as handed to the context, so a test can read what was recorded
    // after the window that caused it is gone.
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    int client = 0;
    // IDs in order of insertion: index 0 is the order for 1 000.00, index 1 the one for 500.00.
    QList<int> orders;
    QStringList errors;
};

// Follows a payment from the ribbon command to the stored flags, the result message and the mail.
// The amount is taken from the ticked orders, so only the first one may end up paid.
TEST_F(PieceSetWindow, FromTheRibbonAPaymentIsSpreadOverTheTickedOrders)
{
    ASSERT_TRUE(desk->RunCommand(cmd::CLT_SetPiecePaymentBtn));
    auto* w = qobject_cast<TPieceSetForm*>(desk->FindChildWindow(QStringLiteral("ClientPieceSetForm1")));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Проведение оплаты по клиенту"));
    ASSERT_EQ(w->Grid->rowCount(), 2);
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("2 заказа"));
    // Both rows start ticked: 100000 + 50000 kopecks.
    EXPECT_EQ(w->MustSumm->value(), Money::fromKopecks(150000));
    // Only the first order, and "Весь долг".
    w->Grid->item(1, 1)->setCheckState(Qt::Unchecked);
    // The total follows the tick at once, without a reload: 150000 less the 50000 of the second
    // row.
    EXPECT_EQ(w->MustSumm->value(), Money::fromKopecks(100000));
    Q_EMIT w->CopyMustBtn->clicked();
    EXPECT_EQ(w->NewMoney->value(), Money::fromKopecks(100000));

    // The text check is repeated with each page brought to the front, after its layout has
    // settled, as sizes taken earlier could be out of date.
    for (QWidget* page : {w->FirmSheet, w->ClientSheet, w->SummSheet, w->OrderSheet}) {
        w->Pager->setCurrentWidget(page);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(w), QStringList());
    }

    QStringList mails;
    ASSERT_TRUE(TOrderCommands::Of(*desk));
    // Replaces the mail sending with a recorder. It captures the list by reference, so the list
    // has to outlive the click on OK.
    TOrderCommands::Of(*desk)->MailNotification = [&](const QString& event, int id, const QString& by) {
        mails << event + u' ' + QString::number(id) + u' ' + by;
    };
    // A QPointer turns null when its object is destroyed, which lets the test check that the
    // window is gone without touching a dead pointer.
    QPointer<TPieceSetForm> alive(w);
    w->OKBtn->click();
    // No event loop runs inside a test, so a deletion asked for with deleteLater would stay
    // queued; this delivers it now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].title, QStringLiteral("Результаты проведения"));
    EXPECT_TRUE(paid(orders[0]));
    EXPECT_FALSE(paid(orders[1]));
    EXPECT_TRUE(alive.isNull());
    // The order paid in full is told of by mail.
    const QString first = QString::number(orders[0]);
    // The recorder joins event, id and the last argument with spaces. For an order with ID 7 the
    // line would be "CLT_PAY 7 7", as both numbers are the order's own.
    EXPECT_EQ(mails, QStringList({QStringLiteral("CLT_PAY ") + first + u' ' + first}));
}

// Over two orders with too little for both: one message about the order
// paid in full; the part payment tells nobody.
TEST_F(PieceSetWindow, APartPaymentSendsNoMail)
{
    ASSERT_TRUE(desk->RunCommand(cmd::CLT_SetPiecePaymentBtn));
    auto* w = qobject_cast<TPieceSetForm*>(desk->FindChildWindow(QStringLiteral("ClientPieceSetForm1")));
    ASSERT_TRUE(w);
    // 1 200.00 covers the first order's 1 000.00 and leaves 200.00 towards the second, which needs
    // 500.00 and so stays unpaid.
    w->NewMoney->setValue(Money::fromKopecks(120000));
    QStringList mails;
    TOrderCommands::Of(*desk)->MailNotification = [&](const QString& event, int id, const QString& by) {
        mails << event + u' ' + QString::number(id) + u' ' + by;
    };
    w->OKBtn->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(errors, QStringList());
    EXPECT_TRUE(paid(orders[0]));
    EXPECT_FALSE(paid(orders[1]));
    const QString first = QString::number(orders[0]);
    EXPECT_EQ(mails, QStringList({QStringLiteral("CLT_PAY ") + first + u' ' + first}));
}

// Checks the way from edit to save: the field opens for typing, and saving locks it again and
// writes the sum.
TEST_F(PieceSetWindow, TheBalanceIsEditedThroughItsLinks)
{
    ASSERT_TRUE(desk->RunCommand(cmd::CLT_SetPiecePaymentBtn));
    auto* w = qobject_cast<TPieceSetForm*>(desk->FindChildWindow(QStringLiteral("ClientPieceSetForm1")));
    ASSERT_TRUE(w);
    Q_EMIT w->EditBtn->clicked();
    EXPECT_FALSE(w->HasSumm->isReadOnly());
    w->HasSumm->setValue(Money::fromKopecks(5000));
    Q_EMIT w->SaveBtn->clicked();
    EXPECT_TRUE(w->HasSumm->isReadOnly());
    // Read back with a query of its own, because the field would show 5000 even if nothing had
    // been stored.
    Query q(m_db->db(), QStringLiteral("select КлтОстаток from Клиенты where ID=:ID"));
    q.bind(QStringLiteral("ID"), client).open();
    EXPECT_EQ(q.money(QStringLiteral("КлтОстаток")), Money::fromKopecks(5000));
}

// A balance typed and not saved yet is part of what "Провести оплату"
// spreads, as the window shows it: 500 typed and 1 000 paid pay the order
// of 1 500 in full.
TEST_F(PieceSetWindow, ABalanceTypedAndNotSavedIsSpreadWithThePayment)
{
    ASSERT_TRUE(desk->RunCommand(cmd::CLT_SetPiecePaymentBtn));
    auto* w = qobject_cast<TPieceSetForm*>(desk->FindChildWindow(QStringLiteral("ClientPieceSetForm1")));
    ASSERT_TRUE(w);
    // The sum is raised when the window is already open. A run that still counted with 1 000.00
    // would mark the order paid too, but leave 500.00 over, and the zero balance expected at the
    // end would fail.
    Query(m_db->db(), QStringLiteral("update Оплата set СуммаКлиенту=:S where Заказ_ID=:ID"))
        .bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(150000)))
        .bind(QStringLiteral("ID"), orders[0])
        .exec();
    // With the second order unticked, no money can go there and the expected remainder is exact.
    w->Grid->item(1, 1)->setCheckState(Qt::Unchecked);
    Q_EMIT w->EditBtn->clicked();
    // The save link is deliberately not clicked after this; the database still holds a balance of
    // 0 when OK is pressed.
    w->HasSumm->setValue(Money::fromKopecks(50000));
    w->NewMoney->setValue(Money::fromKopecks(100000));
    w->OKBtn->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(errors, QStringList());
    EXPECT_TRUE(paid(orders[0]));
    EXPECT_FALSE(paid(orders[1]));
    Query q(m_db->db(), QStringLiteral("select КлтОстаток from Клиенты where ID=:ID"));
    q.bind(QStringLiteral("ID"), client).open();
    // 500.00 + 1 000.00 - 1 500.00 leaves nothing, and that zero must be stored, not the 500.00
    // typed.
    EXPECT_EQ(q.money(QStringLiteral("КлтОстаток")), Money());
}

TEST_F(PieceSetWindow, TheCalendarMarksTheDueDaysAndHandsTheDayToTheJournal)
{
    ASSERT_TRUE(desk->RunCommand(cmd::PayCalendarBtn));
    auto* w = qobject_cast<TPayCalendarForm*>(desk->FindChildWindow(QStringLiteral("PayCalendarForm1")));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->EndDate->selectedDate(), QDate(2023, 3, 20));
    // The calendar shows six full weeks from Monday. 1 March 2023 is a Wednesday, so the first row
    // starts on 27 February, and 42 days from there end on 9 April.
    EXPECT_EQ(w->FirstShownDate(), QDate(2023, 2, 27));
    EXPECT_EQ(w->LastShownDate(), QDate(2023, 4, 9));
    // The first order's due day. The hint starts with the client's name and the sum follows the
    // equals sign.
    EXPECT_TRUE(w->DayHint(QDate(2023, 3, 11)).startsWith(QStringLiteral("АО «Клиент» = ")));
    // The hint also has to reach the calendar widget itself, as the tool tip of that day's format.
    EXPECT_EQ(w->EndDate->dateTextFormat(QDate(2023, 3, 11)).toolTip(), w->DayHint(QDate(2023, 3, 11)));
    EXPECT_TRUE(w->DayHint(QDate(2023, 3, 13)).isEmpty());
    test::SettleLayouts();
    EXPECT_EQ(test::TextFaults(w), QStringList());

    SqlCondition shown;
    // Stands in for the journal and copies the condition, since the reference is only certain to
    // be valid during the call.
    w->ShowInJournal = [&](const SqlCondition& c) { shown = c; };
    w->EndDate->setSelectedDate(QDate(2023, 3, 11));
    QPointer<TPayCalendarForm> alive(w);
    w->OKBtn->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(alive.isNull());
}

// "Открыть счета к оплате": offered on the performers page once the
// program can open the invoices, and asked for after the journal is
// filtered.
TEST_F(PieceSetWindow, TheCalendarOpensThePerformerInvoicesToPay)
{
    int asked = 0;
    // The current set is fetched, one entry is replaced and the set is put back, so the other
    // openers stay as they were.
    OrderDocumentOpeners openers = FindOrderDocumentOpeners(&desk->Host());
    openers.invoicesToPay = [&] { ++asked; };
    SetOrderDocumentOpeners(desk->Host(), openers);
    ASSERT_TRUE(desk->RunCommand(cmd::PayCalendarBtn));
    auto* w = qobject_cast<TPayCalendarForm*>(desk->FindChildWindow(QStringLiteral("PayCalendarForm1")));
    ASSERT_TRUE(w);
    // isVisibleTo asks whether the box would show if the window itself were shown, so the answer
    // depends on the page and not on the state of the desktop.
    EXPECT_FALSE(w->OpenPDLog->isVisibleTo(w));
    w->Pager->setCurrentWidget(w->WRK_Sheet);
    EXPECT_TRUE(w->OpenPDLog->isVisibleTo(w));
    EXPECT_TRUE(w->OpenPDLog->isChecked());
    test::SettleLayouts();
    EXPECT_EQ(test::TextFaults(w), QStringList());
    SqlCondition shown;
    w->ShowInJournal = [&](const SqlCondition& c) { shown = c; };
    w->OKBtn->click();
    // Besides finishing the first window, this keeps the lookup by the same name below from
    // finding it instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(asked, 1);

    // Unticked, or on the clients page, nothing is asked.
    ASSERT_TRUE(desk->RunCommand(cmd::PayCalendarBtn));
    w = qobject_cast<TPayCalendarForm*>(desk->FindChildWindow(QStringLiteral("PayCalendarForm1")));
    ASSERT_TRUE(w);
    w->Pager->setCurrentWidget(w->WRK_Sheet);
    w->OpenPDLog->setChecked(false);
    w->ShowInJournal = [](const SqlCondition&) {};
    w->OKBtn->click();
    // The count stays at 1 from the first run: the journal is still filtered, but the cleared box
    // keeps the invoices from being asked for.
    EXPECT_EQ(asked, 1);
}

TEST_F(PieceSetWindow, TheDebtorReportOfTheTickedClientsIsShown)
{
    ASSERT_TRUE(desk->RunCommand(cmd::DebitReportBtn));
    auto* w = qobject_cast<TDebtReportForm*>(desk->FindChildWindow(QStringLiteral("DebetReportForm1")));
    ASSERT_TRUE(w);
    // indexOf gives -1 for a page that is not in the tab widget. The page object itself lives on,
    // so the pointer stays usable while the tab is absent.
    EXPECT_LT(w->Pager->indexOf(w->PeriodSheet), 0);
    // Called directly for its result: false means the run was refused, here because no client is
    // ticked yet.
    EXPECT_FALSE(w->OKBtnClick(false));
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].html, QStringLiteral("<b>Не указаны клиенты</b>, по которым необходимо сформировать отчет."));
    // "За весь период" off shows the period page; a month from the menu.
    w->AllPeriod->click();
    EXPECT_GE(w->Pager->indexOf(w->PeriodSheet), 0);
    // A number from 1 to 12 picks that month in the clock's year: 3 gives 1 to 31 March 2023.
    w->SetPeriod(3);
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 3, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2023, 3, 31));
    // "Выбрать период" offers the months, the quarters and the year.
    QAction* second = nullptr;
    for (QAction* a : w->SelectPeriodMenu->actions()) {
        // Menu entries carry their period code as data. Code 32 is the second quarter, 1 April to
        // 30 June, as the checks below confirm.
        if (a->data().toInt() == 32)
            second = a;
    }
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text(), QStringLiteral("2 квартал"));
    second->trigger();
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 4, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2023, 6, 30));
    w->SetPeriod(3);
    for (QWidget* page : {w->FirmSheet, w->ClientSheet, w->PeriodSheet, w->ParamSheet}) {
        w->Pager->setCurrentWidget(page);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(w), QStringList());
    }
    ASSERT_EQ(w->ClientGrid->rowCount(), 1);
    EXPECT_EQ(w->ClientGrid->item(0, 2)->text(), QStringLiteral("АО «Клиент»"));
    // The search hides the names without its text; cleared, all are back.
    w->ClientSearch->setText(QStringLiteral("вектор"));
    // The text searched for belongs to the firm and not to the client, so the only row is hidden.
    // The next search is in capitals and still matches, so case is ignored.
    EXPECT_TRUE(w->ClientGrid->isRowHidden(0));
    w->ClientSearch->setText(QStringLiteral("КЛИЕНТ"));
    EXPECT_FALSE(w->ClientGrid->isRowHidden(0));
    w->ClientSearch->clear();
    EXPECT_FALSE(w->ClientGrid->isRowHidden(0));
    // "Вчера" and "Сегодня" under the dates.
    Q_EMIT w->FastDay[0]->clicked();
    Q_EMIT w->FastDay[3]->clicked();
    // Link 0 put yesterday into the begin date and link 3 today into the end date, both counted
    // from the fixed clock.
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 3, 19));
    EXPECT_EQ(w->EndDate->date(), QDate(2023, 3, 20));
    w->AllFirms->click();
    EXPECT_FALSE(w->Firm->isEnabled());
    w->AllFirms->click();
    EXPECT_TRUE(w->Firm->isEnabled());
    // The box toggles the ticks of the whole list, so three clicks leave the client ticked for the
    // build that follows.
    w->SelectAll->click();
    EXPECT_EQ(w->ClientGrid->item(0, 1)->checkState(), Qt::Checked);
    w->SelectAll->click();
    EXPECT_EQ(w->ClientGrid->item(0, 1)->checkState(), Qt::Unchecked);
    w->SelectAll->click();
    EXPECT_TRUE(w->OKBtnClick(false));
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened[0].endsWith(QStringLiteral(".xlsx")));
}

// The debtor window opens on the period last chosen in a period window and,
// run with a period, leaves its own for the next one; run over the whole
// period it leaves it alone. The creditor window opens on today.
TEST_F(PieceSetWindow, TheDebtorReportTakesAndKeepsTheLastPeriod)
{
    ctx.env().CurBeginDate = QDateTime(QDate(2023, 1, 1), QTime(0, 0));
    ctx.env().CurEndDate = QDateTime(QDate(2023, 1, 31), QTime(0, 0));
    ASSERT_TRUE(desk->RunCommand(cmd::DebitReportBtn));
    auto* w = qobject_cast<TDebtReportForm*>(desk->FindChildWindow(QStringLiteral("DebetReportForm1")));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 1, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2023, 1, 31));
    w->SetPeriod(2);
    w->SelectAll->click();
    // The whole-period box is still on, so February is set in the window but not used, and January
    // must remain in the environment.
    EXPECT_TRUE(w->OKBtnClick(false));
    EXPECT_EQ(ctx.env().CurBeginDate.date(), QDate(2023, 1, 1));
    EXPECT_EQ(ctx.env().CurEndDate.date(), QDate(2023, 1, 31));
    w->AllPeriod->click();
    // With the box off the same window runs again, and this time its dates are kept: 1 to 28
    // February, as 2023 is not a leap year.
    EXPECT_TRUE(w->OKBtnClick(false));
    EXPECT_EQ(ctx.env().CurBeginDate.date(), QDate(2023, 2, 1));
    EXPECT_EQ(ctx.env().CurEndDate.date(), QDate(2023, 2, 28));
    EXPECT_EQ(errors, QStringList());

    ASSERT_TRUE(desk->RunCommand(cmd::CreditReportBtn));
    // The same class serves both reports; the object name tells the windows apart. The environment
    // holds February by now, so today's date proves that the remembered period is not taken.
    auto* c = qobject_cast<TDebtReportForm*>(desk->FindChildWindow(QStringLiteral("CreditReportForm1")));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->BeginDate->date(), QDate(2023, 3, 20));
    EXPECT_EQ(c->EndDate->date(), QDate(2023, 3, 20));
}

// "По диспетчерам": the ticked dispatchers' debts of the chosen firm, built
// and shown; nothing ticked is refused; the texts fit at 9 and 12 pt.
TEST_F(PieceSetWindow, TheDispatcherCreditReportOfTheTickedDispatchersIsShown)
{
    db::Database& d = m_db->db();
    Query disp(d, QStringLiteral("insert into Диспетчеры (ФИО) values ('Сидоров С.')"));
    disp.exec();
    const int sidorov = int(disp.lastInsertId());
    Query(d, QStringLiteral("insert into Диспетчеры (ФИО) values ('Абрамов А.')")).exec();
    // Only the first order gets a dispatcher, with 300.00 owed and unpaid. The second dispatcher
    // exists to show that someone without a debt is left out of the report.
    Query(d, QStringLiteral("update Заказы set Диспетчер_ID=:D, ФирмаИсп_ID=1 where ID=:ID"))
        .bind(QStringLiteral("D"), sidorov)
        .bind(QStringLiteral("ID"), orders[0])
        .exec();
    Query(d, QStringLiteral("update Оплата set СуммаДиспетчеру=:S, ОплатаДиспетчеру=:N where Заказ_ID=:ID"))
        .bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(30000)))
        .bind(QStringLiteral("N"), d.dialect().GetBool(false))
        .bind(QStringLiteral("ID"), orders[0])
        .exec();

    ASSERT_TRUE(desk->RunCommand(cmd::DispCreditReportBtn));
    auto* w = qobject_cast<TDispCreditReportForm*>(desk->FindChildWindow(QStringLiteral("DispCreditReportForm1")));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Кредиторская задолженность"));
    EXPECT_EQ(w->Pager->currentWidget(), w->FirmSheet);
    EXPECT_LT(w->Pager->indexOf(w->PeriodSheet), 0);
    ASSERT_EQ(w->DispGrid->rowCount(), 2);
    // This dispatcher was inserted second but is listed first, so the rows are sorted by name and
    // not by ID.
    EXPECT_EQ(w->DispGrid->item(0, 2)->text(), QStringLiteral("Абрамов А."));
    EXPECT_EQ(w->DispGrid->item(0, 1)->checkState(), Qt::Unchecked);
    w->OKBtn->click();
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].html, QStringLiteral("<b>Не указаны диспетчеры</b>, по которым необходимо сформировать отчет."));
    EXPECT_TRUE(opener->opened.isEmpty());

    // The search hides the others; the period page follows "За весь период".
    w->DispSearch->setText(QStringLiteral("СИД"));
    // Row 0 doesn't contain the typed letters and row 1 does, again regardless of case.
    EXPECT_TRUE(w->DispGrid->isRowHidden(0));
    EXPECT_FALSE(w->DispGrid->isRowHidden(1));
    w->DispSearch->clear();
    w->AllPeriod->click();
    EXPECT_EQ(w->Pager->currentWidget(), w->PeriodSheet);
    w->SetPeriod(3);
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 3, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2023, 3, 31));
    // "Выбрать период": the months, the quarters and the year to date.
    QStringList sections;
    QAction* yearToDate = nullptr;
    for (QAction* a : w->SelectPeriodMenu->actions()) {
        // Section titles are separators with a text, so they are collected apart from the entries
        // that can be chosen.
        if (a->isSeparator())
            sections << a->text();
        else if (a->data().toInt() == 41)
            yearToDate = a;
    }
    EXPECT_EQ(sections, (QStringList{QStringLiteral("Месяц"), QStringLiteral("Квартал"), QStringLiteral("Год")}));
    ASSERT_TRUE(yearToDate);
    EXPECT_EQ(yearToDate->text(), QStringLiteral("С начала года"));
    yearToDate->trigger();
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 1, 1));
    Q_EMIT w->FastDay[1]->clicked();
    Q_EMIT w->FastDay[2]->clicked();
    // Links 1 and 2 set today as the begin and yesterday as the end. SetPeriod then puts March
    // back for the checks that follow.
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 3, 20));
    EXPECT_EQ(w->EndDate->date(), QDate(2023, 3, 19));
    w->SetPeriod(3);
    w->AllFirms->click();
    EXPECT_FALSE(w->Firm->isEnabled());
    w->AllFirms->click();
    for (const int points : {9, 12}) {
        // A named object, so the font size holds for the whole pass over the pages; an unnamed
        // temporary would be destroyed at the end of this statement.
        const test::AppFontSize font(points);
        for (QWidget* page : {w->FirmSheet, w->DispSheet, w->PeriodSheet, w->ParamSheet}) {
            w->Pager->setCurrentWidget(page);
            test::SettleLayouts();
            EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
        }
    }
    // Switching the whole period back on takes the period page out again, so the build below is
    // not limited to March.
    w->AllPeriod->click();
    EXPECT_LT(w->Pager->indexOf(w->PeriodSheet), 0);

    w->SelectAll->click();
    w->OKBtn->click();
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened[0].endsWith(QStringLiteral(".xlsx")));
    // The file is opened again from the recorded path, so the check covers what was written to
    // disk.
    office::Workbook book = office::Workbook::open(opener->opened[0]);
    EXPECT_EQ(book.sheet(1).text({3, 1}), QStringLiteral("Сидоров С."));  // Абрамов owes nothing
    // std::get throws if the cell holds something other than a number, so a sum written as text
    // fails as well. The cell is in roubles: 30000 kopecks give 300.0.
    EXPECT_DOUBLE_EQ(std::get<double>(book.sheet(1).value({3, 2})), 300.0);
    EXPECT_TRUE(w->isVisible());  // the window stays for another build
}
