// The commands on the journal's orders, driven through the main window:
// status, marks, document marks, properties, the trash and the clipboard.
#include "../journal/SampleOrders.h"
#include "clients/windows/ManagerUnit.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/windows/BulkCommands.h"
#include "order/windows/BulkOrderForms.h"
#include "order/windows/DocApplyUnit.h"
#include "documents/windows/DocumentsCommands.h"
#include "documents/windows/DoverUnit.h"
#include "documents/windows/WayBillUnit.h"
#include "documents/GoodsWayBill.h"
#include "documents/WayBillOlderForms.h"
#include "platform/office/Converter.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/WordDocument.h"
#include "support/AllRights.h"
#include "support/TempDir.h"
#include "shell/windows/PayDocsMailer.h"
#include "support/LayoutCheck.h"
#include "support/RecordingOpener.h"
#include "order/windows/MissionPollTimer.h"
#include "order/windows/PropertiesUnit.h"
#include "platform/db/Query.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/ReferenceCaches.h"
#include "support/RecordingMessages.h"
#include "support/TestDatabase.h"
#include "ui/LinkLabel.h"

#include <QFileInfo>
#include <QAction>
#include <QTest>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QDateEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QtTest/QTest>
#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

namespace {

// Three rounds are run because handling one event can post another, such as a window that closes
// and then asks to be deleted. The explicit DeferredDelete pass carries out pending deleteLater()
// calls, which processEvents() alone may leave waiting. Timers with a zero interval fire here too,
// and the missions poll test relies on that.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Fixture that puts a real main window and an orders journal over a fresh set of sample orders.
// Tests choose rows with select(), start a command with run(), fetch the window it opened with
// window(), then compare the database through value() and the prompts through messages. ctx, desk
// and journal share one database connection, so a row a test writes is visible to the windows at
// their next read.
class BulkWindows : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.env().InternetServer = server();
        ctx.env().WorkDir = tdb().dir().path();
        ctx.session().UserID = 1;
        test::GrantAllRights(ctx.rights());
        // The clock stands still at noon on 10 March 2024. Expected values that depend on today,
        // such as the date filled in by the document window (10.03.2024), hold because of this
        // line.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 10), QTime(12, 0))));
        ctx.setMessages(messages);
        // The orders go in before the journal is opened, so its first load already lists them.
        kv::test::addSampleOrders(ctx.db());
        desk = std::make_unique<TDesktopForm>(ctx);
        // The journal and bulk commands are bound before the journal opens, while the bulk
        // commands are attached to it only afterwards, when there is a journal window to attach
        // to.
        BindJournalCommands(*desk);
        BindBulkCommands(*desk);
        desk->resize(1200, 800);
        desk->show();
        settle();
        journal = OpenOrdersJournal(*desk);
        AttachBulkCommandsToJournal(*desk);
        settle();
    }
    void TearDown() override
    {
        // The windows work through ctx and its connection, so they are destroyed before the
        // connection is closed. The journal pointer is not valid after this line.
        desk.reset();
        ctx.db().close();
        DbTest::TearDown();
    }
    // Selects the journal's rows of these orders; the first is the current one.
    void select(const QList<int>& ids)
    {
        // The old selection is dropped first, so an empty list leaves nothing selected. The outer
        // loop follows the order of ids rather than of the rows, which is what lets the caller
        // decide the current order. An id with no row in the journal is passed over without a
        // failure.
        journal->Grid->ClearSelection();
        for (const int id : ids)
            for (int r = 0; r < journal->Journal().rows.rowCount(); ++r)
                if (journal->Journal().rows.id(r) == id)
                    journal->Grid->SelectRow(r, true);
        settle();
    }
    // Starts a command through its action in the main window, as the ribbon would, and lets the
    // resulting windows appear or close. A failed ASSERT leaves just this helper: the command is
    // not triggered, but the calling test goes on. A command expected to be hidden has to be
    // triggered directly instead.
    void run(CommandId id)
    {
        QAction* a = desk->Command(id);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isVisible());
        a->trigger();
        settle();
    }
    // Finds the first open child window of type T by its run-time type. The tests read nullptr as
    // "closed", so settle() has to run before the lookup. A window opened again is a new object:
    // fetch it anew instead of keeping the earlier pointer.
    template <class T>
    T* window()
    {
        for (TChildForm* w : desk->ChildWindows())
            if (auto* t = qobject_cast<T*>(w))
                return t;
        return nullptr;
    }
    // Returns the first column of the first row. No row gives an invalid QVariant, which toInt()
    // turns into 0, so an expected 0 does not by itself tell a stored zero from a missing row.
    QVariant value(const QString& sql)
    {
        Query q(ctx.db(), sql);
        q.open();
        return q.eof() ? QVariant() : q.value(0);
    }

    AppContext ctx;
    // Stands in for the message boxes: answers holds the replies to coming questions and shown
    // records what was displayed. Answers must be set before the command runs, because the
    // question is asked while it runs.
    std::shared_ptr<kv::test::RecordingMessages> messages = std::make_shared<kv::test::RecordingMessages>();
    // Declared after ctx, so it is destroyed before ctx even when TearDown() did not reset it.
    std::unique_ptr<TDesktopForm> desk;
    TOrdersListForm* journal = nullptr;
};
KV_INSTANTIATE_DB_TEST(BulkWindows);

TEST_P(BulkWindows, StatusWindowArchivesTheSelectedOrders)
{
    // The journal of the active orders: the archived ones leave it.
    journal->SetFilterMode(1);
    // The filter mode is set first and the rows are then loaded anew, so the assertions below
    // start from a list made under the new filter.
    journal->Reload(true);
    settle();
    // Looks in the rows the journal holds, not in the database. The last two checks therefore
    // prove that applying the status also refreshed the open journal, as the test itself does not
    // reload it again.
    const auto listed = [this](int id) {
        for (int r = 0; r < journal->Journal().rows.rowCount(); ++r)
            if (journal->Journal().rows.id(r) == id)
                return true;
        return false;
    };
    // Both orders have to be listed beforehand, otherwise their absence at the end would prove
    // nothing.
    ASSERT_TRUE(listed(1));
    ASSERT_TRUE(listed(4));
    select({1, 4});
    run(cmd::SetStatusBtn);
    TSetStatusForm* w = window<TSetStatusForm>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->IDList.size(), 2);
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("Количество заказов:  2"));
    w->Pager->setCurrentWidget(w->ArchiveSheet);
    w->Status1->click();
    // Enter at "Присвоить" (where a status chosen puts the focus) applies.
    w->OKBtn->setFocus();
    QTest::keyClick(w->OKBtn, Qt::Key_Return);
    settle();
    EXPECT_EQ(window<TSetStatusForm>(), nullptr);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Заказы where Done<>0 and ID in (1, 4)")).toInt(), 2);
    EXPECT_FALSE(listed(1));
    EXPECT_FALSE(listed(4));
}

// The window applies all its ticked groups or none. A valid client payment is combined with a
// performer who is no longer active: the first try must write nothing, and the second, without the
// performer's group, must store the payment for both orders.
TEST_P(BulkWindows, MarksWindowSetsTheClientPaymentAndRefusesAVanishedPerformer)
{
    ctx.db().exec(QStringLiteral("insert into Исполнители (Исполнитель, Активно) values ('Перевозчик', 1)"));
    select({2, 5});
    run(cmd::SetPaymentBtn);
    TMultiSetForm* w = window<TMultiSetForm>();
    ASSERT_NE(w, nullptr);
    // Cond carries the chosen ids as a comma-separated list, so one comma means two orders.
    EXPECT_EQ(w->Cond.count(u','), 1);
    // Choosing a value ticks its group.
    w->Field<QComboBox>(QStringLiteral("ClientPayment"))->setCurrentIndex(1);
    w->Field<QComboBox>(QStringLiteral("ClientPayment"))->setCurrentIndex(0);
    EXPECT_TRUE(w->Field<QCheckBox>(QStringLiteral("CLT"))->isChecked());
    // The performer search picks the performer and ticks its group; then it
    // goes before the window applies.
    w->WorkerSearch->setText(QStringLiteral("перев"));
    // setText() does not emit textEdited, so the search is called directly and runs whichever of
    // the line edit's signals it is connected to.
    w->WorkerSearchChange(QStringLiteral("перев"));
    EXPECT_EQ(w->Field<QComboBox>(QStringLiteral("Worker"))->currentText(), QStringLiteral("Перевозчик"));
    // The performer is switched off behind the open window's back, as another workstation might
    // do. The window still shows the name, so the refusal has to come from a check made when the
    // marks are applied.
    ctx.db().exec(QStringLiteral("update Исполнители set Активно=0"));
    w->OKBtn->click();
    settle();
    ASSERT_EQ(messages->titles(), QStringList{QStringLiteral("Ошибка данных")});
    EXPECT_NE(window<TMultiSetForm>(), nullptr) << "the window stays";
    // The client payment was valid by itself, yet it must not be stored when the performer is
    // refused.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Оплата where ОплатаКлиента<>0")).toInt(), 0);
    // Unticking the performer's group takes it out of the command while the client payment stays
    // ticked, so the same window can now apply.
    w->Field<QCheckBox>(QStringLiteral("ChangeWorker"))->setChecked(false);
    w->OKBtn->click();
    settle();
    EXPECT_EQ(window<TMultiSetForm>(), nullptr);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Оплата where ОплатаКлиента<>0 and Заказ_ID in (2, 5)")).toInt(), 2);
}

// The firm lists offer the own firms the user may work with, as the order
// window does, and no other.
TEST_P(BulkWindows, MarksWindowOffersOnlyTheUsersFirms)
{
    // The limit is set in the user's row, in the session and in the session's limits, and then the
    // cached firm list is loaded again. The list was possibly filled under the wider rights of
    // SetUp(), so without the reload the boxes could still offer the other firms.
    ctx.db().exec(QStringLiteral("update Пользователи set UserFirmList='1' where ID=1"));
    ctx.session().UserFirmList = QStringLiteral("1");
    ctx.session().Limits.firmList = QStringLiteral("1");
    LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
    const QString own = value(QStringLiteral("select Firm from Фирмы where ID=1")).toString();
    select({1, 4});
    run(cmd::SetPaymentBtn);
    TMultiSetForm* w = window<TMultiSetForm>();
    ASSERT_NE(w, nullptr);
    for (const char* name : {"CLT_Firm", "WRK_Firm"}) {
        QComboBox* box = w->Field<QComboBox>(QString::fromLatin1(name));
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        // The whole list is compared, so an extra firm, a duplicate or an empty entry fails as
        // well as a missing one.
        EXPECT_EQ(items, QStringList{own}) << name;
    }
}

// Choosing a value moves the focus to "Установить" so that Enter applies at
// once: Enter on it sets the marks.
TEST_P(BulkWindows, MarksWindowAppliesOnEnterAtItsButton)
{
    select({2, 5});
    run(cmd::SetPaymentBtn);
    TMultiSetForm* w = window<TMultiSetForm>();
    ASSERT_NE(w, nullptr);
    w->Field<QComboBox>(QStringLiteral("ClientPayment"))->setCurrentIndex(1);
    w->Field<QComboBox>(QStringLiteral("ClientPayment"))->setCurrentIndex(0);
    ASSERT_TRUE(w->Field<QCheckBox>(QStringLiteral("CLT"))->isChecked());
    // The focus is set by hand, so the test checks what Enter does on the button and does not
    // depend on when the window moves the focus there.
    w->OKBtn->setFocus();
    QTest::keyClick(w->OKBtn, Qt::Key_Return);
    settle();
    EXPECT_EQ(window<TMultiSetForm>(), nullptr);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Оплата where ОплатаКлиента<>0 and Заказ_ID in (2, 5)")).toInt(), 2);
}

// Two marks are applied in one go. The scan mark of order 2 ends up in the invoice table, in the
// row its Акт_ID points to, and the profit is computed anew from the order's sums.
TEST_P(BulkWindows, MarksWindowSetsTheScanMarkAndRecomputesTheProfit)
{
    // The link below and the final check both count on this row having ID 1.
    ctx.db().exec(QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID) values (3, 1)"));
    ctx.db().exec(QStringLiteral("update Заказы set Акт_ID=1 where ID=2"));
    // The stored profit starts at 0, so the expected value can come only from the recalculation:
    // 900 from the client, less 500 to the performer, 0 to the dispatcher and a bonus of 0, makes
    // 400.
    ctx.db().exec(QStringLiteral("update Оплата set СуммаКлиенту=900, СуммаИсполнителю=500, СуммаДиспетчеру=0, "
                                 "BonusSum=0, СуммаПрибыли=0 where Заказ_ID=2"));
    select({2});
    run(cmd::SetPaymentBtn);
    TMultiSetForm* w = window<TMultiSetForm>();
    ASSERT_NE(w, nullptr);
    // The scan group shows with the paper-copy right.
    EXPECT_FALSE(w->Field<QCheckBox>(QStringLiteral("ScanAction"))->parentWidget()->isHidden());
    w->Field<QComboBox>(QStringLiteral("Scan"))->setCurrentIndex(1);
    w->Field<QComboBox>(QStringLiteral("Scan"))->setCurrentIndex(0);
    EXPECT_TRUE(w->Field<QCheckBox>(QStringLiteral("ScanAction"))->isChecked());
    w->Field<QComboBox>(QStringLiteral("ProfitOption"))->setCurrentIndex(1);  // "Без учета формул"
    EXPECT_TRUE(w->Field<QCheckBox>(QStringLiteral("RecalculateProfit"))->isChecked());
    w->OKBtn->click();
    settle();
    EXPECT_EQ(window<TMultiSetForm>(), nullptr) << messages->titles().join(u',').toStdString();
    EXPECT_NE(value(QStringLiteral("select Scan from Платежи where ID=1")).toInt(), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select СуммаПрибыли from Оплата where Заказ_ID=2")).toDouble(), 400);
}

// DocGrid has a row for each document kind and Grid a row for each selected order. What is entered
// for a kind is written to the orders still ticked in Grid, so with two orders selected and one
// unticked a single delivery row is expected.
TEST_P(BulkWindows, DocumentWindowCopiesTheEditedRowToTheTickedOrders)
{
    // The one active kind is what makes DocGrid exactly one row long.
    ctx.db().exec(QStringLiteral("insert into ВидыДокументов (ВидДока, Активно, DocAction) values ('ТТН', 1, 0)"));
    select({1, 2});
    run(cmd::DocumentsApplyBtn);
    TDocApplyForm* w = window<TDocApplyForm>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->DocGrid->rowCount(), 1);
    ASSERT_EQ(w->Grid->rowCount(), 2);
    w->DocGrid->item(0, 2)->setText(QStringLiteral("№ 15"));
    // Ticking column 4 fills in the date in column 5 by itself, taken from the fixture's fixed
    // clock, hence 10.03.2024.
    w->DocGrid->item(0, 4)->setCheckState(Qt::Checked);
    EXPECT_EQ(w->DocGrid->item(0, 5)->text(), QStringLiteral("10.03.2024"));
    w->Grid->item(1, 1)->setCheckState(Qt::Unchecked);
    w->OKBtn->click();
    settle();
    EXPECT_EQ(value(QStringLiteral("select count(*) from Доставлены where Доставлен<>0")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select НомерДокумента from Доставлены")).toString(), QStringLiteral("№ 15"));
}

// The creation moment is stored by its own save button, whereas a chosen manager is written at
// once. Both are checked in the database, not just in the window.
TEST_P(BulkWindows, PropertiesShowTheCurrentOrderAndStoreANewCreationMoment)
{
    select({2});
    run(cmd::OrderPropertiesBtn);
    TPropertiesForm* w = window<TPropertiesForm>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Свойства заказа — 2"));
    EXPECT_EQ(w->OrderNumber->text(), QStringLiteral("2"));
    EXPECT_EQ(w->Manager->text(), QStringLiteral("Менеджер 2"));
    ASSERT_TRUE(w->DateChangeBtn->isVisible());
    Q_EMIT w->DateChangeBtn->clicked();
    EXPECT_FALSE(w->OrderCreateDateTime->isReadOnly());
    // The text has the right shape but names a day that does not exist, so a check of the format
    // alone would let it through. The field can still be corrected after the refusal.
    w->OrderCreateDateTime->setText(QStringLiteral("31.02.2024  10:00:00"));
    Q_EMIT w->SaveDateBtn->clicked();
    EXPECT_EQ(messages->titles(), QStringList{QStringLiteral("Ошибка заполнения")});
    w->OrderCreateDateTime->setText(QStringLiteral("03.02.2024  10:20:30"));
    Q_EMIT w->SaveDateBtn->clicked();
    // The field turns read-only again once the moment is stored, so this is the sign that the save
    // went through.
    EXPECT_TRUE(w->OrderCreateDateTime->isReadOnly());
    EXPECT_EQ(value(QStringLiteral("select Создано from Заказы where ID=2")).toDateTime(),
              QDateTime(QDate(2024, 2, 3), QTime(10, 20, 30)));
    // Calls the handler directly and so skips the picker window, which has a test of its own
    // below.
    w->ManagerChosen(QStringLiteral("Менеджер 3"));
    EXPECT_EQ(value(QStringLiteral("select Creator_ID from Заказы where ID=2")).toInt(), 3);
}

// An order in the trash is marked by a negative Клиент_ID, and restoring it brings the client
// back: for order 1 the value goes from 1 to below zero and back to 1. The steps build on each
// other, so their order matters.
TEST_P(BulkWindows, TrashTakesAnOrderInShowsItRestoresItAndEmpties)
{
    select({1});
    messages->answers = {true};
    run(cmd::OrderDeleteBtn);
    // value(0) gives an empty record when nothing was shown, so a missing question fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(messages->shown.value(0).html, QStringLiteral("Вы действительно хотите <b>удалить заказ</b> в корзину?"));
    EXPECT_LT(value(QStringLiteral("select Клиент_ID from Заказы where ID=1")).toInt(), 0);
    EXPECT_EQ(journal->Journal().rows.rowCount(), 3) << "the active orders without 1";

    run(cmd::TrashFilterBtn);
    EXPECT_EQ(journal->Journal().FilterType, int(Trash));
    // Order 1 joins order 7, which the sample data already has in the trash. After order 1 is
    // restored one row is left, and that is the one the emptying removes for good.
    EXPECT_EQ(journal->Journal().rows.rowCount(), 2);
    EXPECT_TRUE(desk->Command(cmd::RestoreOrderBtn)->isEnabled());
    select({1});
    run(cmd::RestoreOrderBtn);
    EXPECT_EQ(value(QStringLiteral("select Клиент_ID from Заказы where ID=1")).toInt(), 1);
    EXPECT_EQ(journal->Journal().rows.rowCount(), 1);

    // The earlier answer belonged to the deletion, so the question asked before emptying needs a
    // new one.
    messages->answers = {true};
    run(cmd::CleanTrashBtn);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Заказы where ID=7")).toInt(), 0);
    EXPECT_NE(journal->Journal().FilterType, int(Trash)) << "an emptied trash view is left";
    EXPECT_FALSE(desk->Command(cmd::RestoreOrderBtn)->isEnabled());
}

// The manager chosen in the picker is the order's manager from then on: the
// next opening of the picker offers that user, not the one before.
TEST_P(BulkWindows, PropertiesOfferTheManagerChosenLast)
{
    select({2});
    run(cmd::OrderPropertiesBtn);
    TPropertiesForm* w = window<TPropertiesForm>();
    ASSERT_NE(w, nullptr);
    // Opens the picker anew at each call and returns the new window, or nullptr if none appeared.
    // The picker from an earlier call has been closed by then and must not be used.
    auto picker = [&] {
        Q_EMIT w->ManagerChangeBtn->clicked();
        settle();
        return window<TManagerForm>();
    };
    TManagerForm* p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Manager->currentData().toInt(), 2);
    const int third = p->Manager->findData(3);
    // findData() gives -1 for a user who is not listed. The index must also be above 0, so user 3
    // is not the first entry.
    ASSERT_GT(third, 0);
    p->Manager->setCurrentIndex(third);
    p->OKBtn->click();
    settle();
    EXPECT_EQ(value(QStringLiteral("select Creator_ID from Заказы where ID=2")).toInt(), 3);
    // The properties window stays open behind the picker and has to show the new name without
    // being opened again.
    EXPECT_EQ(w->Manager->text(), QStringLiteral("Менеджер 3"));
    p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Manager->currentData().toInt(), 3);
    // Kept as it is offered, the manager stays the one chosen.
    p->OKBtn->click();
    settle();
    EXPECT_EQ(value(QStringLiteral("select Creator_ID from Заказы where ID=2")).toInt(), 3);
}

// Esc on the journal leaves the trash view as "Отменить фильтр" does: the
// ribbon's commands come back with the orders.
TEST_P(BulkWindows, EscLeavesTheTrashViewWithTheRibbonAsItWas)
{
    // The action is held for the whole test, so the same command is compared before, inside and
    // after the trash view.
    QAction* status = desk->Command(cmd::SetStatusBtn);
    ASSERT_TRUE(status->isEnabled());
    run(cmd::TrashFilterBtn);
    ASSERT_EQ(journal->Journal().FilterType, int(Trash));
    ASSERT_FALSE(status->isEnabled());
    ASSERT_TRUE(desk->Command(cmd::RestoreOrderBtn)->isEnabled());
    // Esc is handled at the grid, so the key is sent there and not to the main window.
    journal->Grid->setFocus();
    QTest::keyClick(journal->Grid, Qt::Key_Escape);
    settle();
    EXPECT_EQ(journal->Journal().FilterType, int(NoFilter));
    // All four active orders are back. An order in the trash would make it more.
    EXPECT_EQ(journal->Journal().rows.rowCount(), 4);
    EXPECT_TRUE(status->isEnabled());
    EXPECT_FALSE(desk->Command(cmd::RestoreOrderBtn)->isEnabled());
}

TEST_P(BulkWindows, CopyPutsTheCurrentOrderOnTheClipboard)
{
    // The full name is given a known value because the copied text must begin with it rather than
    // with the short name.
    ctx.db().exec(QStringLiteral("update Клиенты set ПолноеНаим='ООО Вега' where ID=1"));
    select({1});
    QAction* copy = journal->CopyDataMenu->findChild<QAction*>(QStringLiteral("CopyDataBtn"));
    ASSERT_NE(copy, nullptr);
    // This option adds the cargo lines, and it is read when the copy runs, so it has to be ticked
    // before the trigger.
    journal->CopyDataMenu->findChild<QAction*>(QStringLiteral("CopyCargoData"))->setChecked(true);
    copy->trigger();
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("ООО Вега\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Наименование груза: Мебель")));
}

// The missions poll writes the number of waiting news on the journal's
// notice; with the notifications off it stays at its first interval and
// shows nothing.
TEST_P(BulkWindows, TheMissionsPollShowsTheNewsOnTheJournal)
{
    // The mission is for user 1, who is signed in, comes from user 2 and is unread on the
    // performer's side, so it counts as one piece of news.
    Query(ctx.db(), QStringLiteral("insert into MISSION (TITLE, WORKER_ID, CREATOR_ID, STATUS, UNREAD_W, UNREAD_C) "
                                   "values ('Поручение', 1, 2, 1, 1, 0)"))
        .exec();
    TMissionPoll* poll = TMissionPoll::Start(*desk);
    ASSERT_EQ(TMissionPoll::Start(*desk), poll) << "one poll a main window";
    EXPECT_TRUE(poll->MissionTimer->isActive());
    EXPECT_EQ(poll->MissionTimer->interval(), 5000);

    ctx.options().system.MissionNotifications = false;
    // The handler is called directly instead of waiting five seconds for the timer.
    poll->MissionTimerTimer();
    EXPECT_EQ(poll->MissionTimer->interval(), 5000);
    EXPECT_FALSE(journal->MissionAlert->isVisible());

    ctx.options().system.MissionNotifications = true;
    // With an interval of 0 the timer fires inside the next settle(), so this time the tick comes
    // from the timer itself. The handler then sets the regular interval of 60000 ms, which the
    // next check sees.
    poll->MissionTimer->setInterval(0);
    poll->MissionTimer->start();
    settle();
    EXPECT_EQ(poll->MissionTimer->interval(), 60000);
    EXPECT_TRUE(journal->MissionAlert->isVisible());
    EXPECT_EQ(journal->MissionNewAction->text(), QStringLiteral("(1)"));

    // Closed with its "x"; the next tick with news shows it again.
    auto* hide = journal->MissionAlert->findChild<QLabel*>(QStringLiteral("HideMissionAlertBtn"));
    ASSERT_NE(hide, nullptr);
    // The "x" is a label, not a button, and has no click() to call, so the mouse release it reacts
    // to is sent to it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(hide, &release);
    EXPECT_FALSE(journal->MissionAlert->isVisible());
    Query(ctx.db(), QStringLiteral("insert into MISSION (TITLE, WORKER_ID, CREATOR_ID, STATUS, UNREAD_W, UNREAD_C) "
                                   "values ('Еще одно', 1, 2, 2, 1, 0)"))
        .exec();
    poll->MissionTimerTimer();
    EXPECT_TRUE(journal->MissionAlert->isVisible());
    EXPECT_EQ(journal->MissionNewAction->text(), QStringLiteral("(2)"));
    // Stopped so that no further tick touches the database while the fixture is being taken down.
    poll->MissionTimer->stop();
}

// "Доверенность" on the journal's current order: the dialog proposes the
// next number of the firm and year, builds the sheet, keeps the number in
// the order and the options for the next time; a second opening shows the
// stored number.
TEST_P(BulkWindows, TheProxyCommandOpensThePowerOfAttorneyOfTheCurrentOrder)
{
    QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
    // The program folder is used as a prefix for file names, so it must end with a slash.
    ctx.env().ProgramDir = program.endsWith(u'/') ? program : program + u'/';
    auto opener = std::make_shared<kv::test::RecordingOpener>();
    ctx.setOpener(opener);
    // These commands are bound after SetUp() has built the window, so availability and rights are
    // worked out once more for them. run() refuses a command that is not visible.
    BindDocumentsCommands(*desk);
    desk->HideUnavailableCommands();
    desk->ApplyRights();
    // Gives the firm a highest number of 4 in that year, from which the dialog proposes 4 + 1 = 5.
    ctx.db().exec(QStringLiteral("update Заказы set Доверенность=4 where ID=4"));

    journal->Grid->ClearSelection();
    settle();
    // The journal may keep a current order even with no rows selected. The refusal can be checked
    // only when there really is none.
    if (JournalCurrentOrder(*desk) == 0) {
        run(cmd::ProxyDocumentBtn);
        EXPECT_EQ(messages->titles(), QStringList{QStringLiteral("Ошибка")});
        EXPECT_EQ(window<TDoverForm>(), nullptr);
        messages->shown.clear();
    }

    select({1});
    run(cmd::ProxyDocumentBtn);
    TDoverForm* w = window<TDoverForm>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Order_ID, 1);
    EXPECT_EQ(w->Number->text(), QStringLiteral("5")) << "after 4 of firm 1 in 2024";
    EXPECT_EQ(w->OKBtn->text(), QStringLiteral("Сформировать"));
    // Differs from the fixed clock's 10 March, which shows that the proposed date is not simply
    // today.
    EXPECT_EQ(w->DoverDate->date(), QDate(2024, 3, 5));
    // The texts must fit at a small and a larger font. The font object lives for one pass of the
    // loop, so each size is laid out and checked separately.
    for (const int points : {9, 12}) {
        const kv::test::AppFontSize font(points);
        kv::test::ShowLaidOut(w);
        EXPECT_EQ(kv::test::TextFaults(w), QStringList()) << points;
    }

    // No number: refused, the dialog stays.
    w->Number->clear();
    w->OKBtn->click();
    settle();
    EXPECT_EQ(messages->shown.value(0).html, QStringLiteral("Не указан <b>номер доверенности</b>."));
    // The same pointer is expected: the dialog was kept open, not closed and opened again.
    ASSERT_EQ(window<TDoverForm>(), w);
    messages->shown.clear();

    w->Number->setText(QStringLiteral("5"));
    w->ProxyMode2->click();
    w->ConsumerType->setCurrentIndex(1);
    w->ShowOrder->setChecked(true);
    w->OKBtn->click();
    settle();
    EXPECT_TRUE(messages->shown.isEmpty()) << messages->titles().join(u',').toStdString();
    EXPECT_EQ(value(QStringLiteral("select Доверенность from Заказы where ID=1")).toInt(), 5);
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened.first().endsWith(QStringLiteral(".xlsx")));
    EXPECT_EQ(window<TDoverForm>(), nullptr) << "closed after the build";

    // Order 1 now has a stored number, so the second opening offers to open the document instead
    // of building it and shows 5 rather than proposing 6.
    run(cmd::ProxyDocumentBtn);
    w = window<TDoverForm>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Number->text(), QStringLiteral("5"));
    EXPECT_EQ(w->OKBtn->text(), QStringLiteral("Открыть"));
    EXPECT_TRUE(w->ProxyMode2->isChecked()) << "the options are kept";
    EXPECT_EQ(w->ConsumerType->currentIndex(), 1);
    EXPECT_TRUE(w->ShowOrder->isChecked());
    w->CancelBtn->click();
    settle();
}

// "Товарно-транспортная накладная" on the journal's current order: the
// question who carries, then the note shown from the user's folder of
// consignment notes; without an order, or without the right, nothing.
TEST_P(BulkWindows, TheGoodsNoteCommandAsksTheCarrierAndShowsTheNote)
{
    QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
    ctx.env().ProgramDir = program.endsWith(u'/') ? program : program + u'/';
    kv::test::TempDir data;
    ctx.env().AppDataDir = data.path();
    auto opener = std::make_shared<kv::test::RecordingOpener>();
    ctx.setOpener(opener);
    BindDocumentsCommands(*desk);
    desk->HideUnavailableCommands();
    desk->ApplyRights();

    select({});
    if (JournalCurrentOrder(*desk) == 0) {
        run(cmd::GoodsWayDocumentlBtn);
        ASSERT_EQ(messages->shown.size(), 1);
        EXPECT_EQ(messages->shown[0].title, QStringLiteral("Ошибка"));
        EXPECT_EQ(messages->shown[0].html, QStringLiteral("Не выбран заказ."));
        EXPECT_TRUE(opener->opened.isEmpty());
    }

    messages->shown.clear();
    // One "yes" is queued for the first run, which makes the user's own firm the carrier.
    messages->answers = {true};
    select({1});
    run(cmd::GoodsWayDocumentlBtn);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].kind, QStringLiteral("question"));
    EXPECT_EQ(messages->shown[0].title, QStringLiteral("Товарно-транспортная накладная"));
    EXPECT_EQ(messages->shown[0].html, QStringLiteral("<b>Перевозчиком</b> является <b>наша организация</b>?"));
    ASSERT_EQ(opener->opened.size(), 1);
    const QString file = opener->opened.first();
    EXPECT_TRUE(file.startsWith(data.path() + QStringLiteral("Kalvaro/ТН/Товарно-транспортная накладная 1"))) << file.toStdString();
    const QString firm = value(QStringLiteral("select FirmFullName from Фирмы, Заказы where Заказы.ID=1 and Фирмы.ID=Заказы.Фирма_ID"))
                             .toString();
    // The carrier cell must begin with the full name of the order's own firm, read from the
    // database so that the test does not repeat the sample data.
    EXPECT_TRUE(office::Workbook::open(file).sheet(2).text(goodsnote::Carrier).startsWith(firm + QStringLiteral(", ")));
    EXPECT_EQ(value(QStringLiteral("select count(*) from Протокол where Действие='Формирование товарно-транспортной накладной № 1'"))
                  .toInt(),
              1);

    // "Нет": the performer carries.
    messages->shown.clear();
    // No new answer is queued, and the test expects that to count as "Нет". The second note also
    // gets a file name of its own, so the first one is not overwritten.
    run(cmd::GoodsWayDocumentlBtn);
    ASSERT_EQ(opener->opened.size(), 2);
    EXPECT_TRUE(office::Workbook::open(opener->opened.last()).sheet(2).text(goodsnote::Carrier).contains(QStringLiteral(", ИНН/КПП: ")));
    EXPECT_TRUE(QFileInfo::exists(file)) << "the note shown before stays";

    ctx.rights().ACCESS_DOC_TTN = false;
    desk->ApplyRights();
    messages->shown.clear();
    // Triggered directly because run() insists on a visible command, and one without its right may
    // be hidden. The count of opened files has to stay at 2.
    desk->Command(cmd::GoodsWayDocumentlBtn)->trigger();
    settle();
    EXPECT_TRUE(messages->shown.isEmpty());
    EXPECT_EQ(opener->opened.size(), 2);
}

// "Транспортная накладная" on the journal's current order: the dialog opens
// captioned with the order's number, its texts fit, "Сформировать" shows
// the note and keeps the choices; "Отправить @" hands the saved note to the
// mail composer; without the right the command does nothing.
TEST_P(BulkWindows, TheConsignmentNoteCommandBuildsTheNoteOfTheCurrentOrder)
{
    QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
    ctx.env().ProgramDir = program.endsWith(u'/') ? program : program + u'/';
    auto opener = std::make_shared<kv::test::RecordingOpener>();
    ctx.setOpener(opener);
    BindDocumentsCommands(*desk);
    desk->HideUnavailableCommands();
    desk->ApplyRights();

    select({1});
    run(cmd::WayDocumentBtn);
    TWayBillForm* w = window<TWayBillForm>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Order_ID, 1);
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Транспортная накладная — "))) << w->windowTitle().toStdString();
    EXPECT_EQ(w->CargoSender->currentIndex(), 0) << "nothing stored: the first items";
    EXPECT_FALSE(w->Forwarder->isChecked());
    EXPECT_FALSE(w->SendBtn->isVisible()) << "no mail composer in this program";
    for (const int points : {9, 12}) {
        const kv::test::AppFontSize font(points);
        kv::test::ShowLaidOut(w);
        EXPECT_EQ(kv::test::TextFaults(w), QStringList()) << points;
    }

    // A chosen item puts the focus on "Сформировать".
    w->activateWindow();
    w->CargoWorker->setFocus();
    w->CargoWorker->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is raised by hand.
    Q_EMIT w->CargoWorker->activated(1);
    // The focus moves with a delay through the window's timer. The wait ends when the button has
    // the focus or the timer has stopped, so it also ends on a platform that never makes the
    // window active.
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->OKBtn->hasFocus() || !w->Timer->isActive(); }));
    w->CargoSender->setCurrentIndex(2);
    w->Forwarder->setChecked(true);
    w->OKBtn->click();
    settle();
    EXPECT_TRUE(messages->shown.isEmpty()) << messages->titles().join(u',').toStdString();
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened.first().endsWith(QStringLiteral(".xlsx")));
    EXPECT_EQ(window<TWayBillForm>(), nullptr) << "closed after the build";
    EXPECT_EQ(value(QStringLiteral("select count(*) from Протокол where Действие='Формирование транспортной накладной № 1'")).toInt(), 1);

    // The choices come back; "Отмена" keeps them as they were.
    run(cmd::WayDocumentBtn);
    w = window<TWayBillForm>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CargoSender->currentIndex(), 2);
    EXPECT_EQ(w->CargoWorker->currentIndex(), 1);
    EXPECT_TRUE(w->Forwarder->isChecked());
    // This change is made just to be cancelled. The next opening must show item 2 again, not item
    // 0.
    w->CargoSender->setCurrentIndex(0);
    w->CancelBtn->click();
    settle();
    EXPECT_EQ(window<TWayBillForm>(), nullptr);

    // With the composer the note goes as a file of the order.
    QList<PayDocsMail> sent;
    // The composer is replaced by one that records the mails. It is set before the window opens,
    // since the send button shows only in a window opened once a mailer exists. The function
    // refers to the local list, so any sending has to be over before the test ends.
    SetPayDocsMailer(desk->Host(), [&sent](const PayDocsMail& m) { sent << m; });
    run(cmd::WayDocumentBtn);
    w = window<TWayBillForm>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CargoSender->currentIndex(), 2) << "the cancelled choice was not kept";
    ASSERT_TRUE(w->SendBtn->isVisible());
    w->SendBtn->click();
    settle();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_FALSE(sent.first().client);
    EXPECT_EQ(sent.first().subject, QStringLiteral("Транспортная накладная  - 1"));
    EXPECT_EQ(sent.first().text, QStringLiteral("Направляю транспортную накладную № 1."));
    ASSERT_EQ(sent.first().files.size(), 1);
    EXPECT_TRUE(QFile::exists(sent.first().files.first()));
    EXPECT_TRUE(sent.first().files.first().contains(QStringLiteral("/ТН/1 - ТН."))) << sent.first().files.first().toStdString();
    // The note was saved under the real program folder, which outlives the test. rmdir() removes
    // only an empty folder, so other files kept there stay.
    QFile::remove(sent.first().files.first());
    QDir(ctx.env().ProgramDir).rmdir(QStringLiteral("ТН"));
    EXPECT_EQ(window<TWayBillForm>(), nullptr);

    // Without the right nothing opens, even when the command is reached.
    ctx.rights().ACCESS_DOC_TN = false;
    desk->Command(cmd::WayDocumentBtn)->trigger();
    settle();
    EXPECT_EQ(window<TWayBillForm>(), nullptr);
}

// "Отправить @" of the power of attorney: offered once the program can
// mail; the signed document is saved under its number and handed to the
// composer with its subject and text. F1 opens the help page.
TEST_P(BulkWindows, TheProxyIsMailedWithItsSubjectAndText)
{
    QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
    ctx.env().ProgramDir = program.endsWith(u'/') ? program : program + u'/';
    auto opener = std::make_shared<kv::test::RecordingOpener>();
    ctx.setOpener(opener);
    BindDocumentsCommands(*desk);
    desk->HideUnavailableCommands();
    desk->ApplyRights();

    select({1});
    run(cmd::ProxyDocumentBtn);
    TDoverForm* w = window<TDoverForm>();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->SendBtn->isVisible()) << "no mail composer in this program";
    const QString help = ctx.env().Settings.serviceUrl(QStringLiteral("/help/doverennost.html"));
    QTest::keyClick(w, Qt::Key_F1);
    // Without a configured service address there is no help page to compare, and the F1 check is
    // skipped.
    if (!help.isEmpty()) {
        ASSERT_FALSE(opener->opened.isEmpty());
        EXPECT_EQ(opener->opened.last(), help);
    }
    // The dialog is closed and opened again because it was opened before the program had a mailer.
    w->CancelBtn->click();
    settle();

    QList<PayDocsMail> sent;
    SetPayDocsMailer(desk->Host(), [&sent](const PayDocsMail& m) { sent << m; });
    run(cmd::ProxyDocumentBtn);
    w = window<TDoverForm>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->SendBtn->isVisible());
    for (const int points : {9, 12}) {
        const kv::test::AppFontSize font(points);
        kv::test::ShowLaidOut(w);
        EXPECT_EQ(kv::test::TextFaults(w), QStringList()) << points;
    }
    // The proposed number is read from the dialog rather than written into the test; the subject,
    // text, file name and stored value are all compared with it. It is taken before sending,
    // because the window is gone afterwards.
    const QString number = w->Number->text();
    w->SendBtn->click();
    settle();
    EXPECT_TRUE(messages->shown.isEmpty()) << messages->titles().join(u',').toStdString();
    ASSERT_EQ(sent.size(), 1);
    const PayDocsMail& m = sent.first();
    EXPECT_FALSE(m.client);
    EXPECT_EQ(m.orderId, 1);
    // With client false the mail is for the other side of the order, so the counterparty must be
    // the performer.
    EXPECT_EQ(m.counterpartyId, value(QStringLiteral("select Исполнитель_ID from Заказы where ID=1")).toInt());
    EXPECT_EQ(m.subject, QStringLiteral("Доверенность - ") + number);
    EXPECT_EQ(m.text, QStringLiteral("Направляю доверенность № ") + number + QStringLiteral("."));
    EXPECT_EQ(m.description, QStringLiteral("Доверенность № ") + number);
    ASSERT_EQ(m.files.size(), 1);
    EXPECT_TRUE(QFile::exists(m.files.first()));
    EXPECT_TRUE(m.files.first().contains(QStringLiteral("/Доверенности/") + number + QStringLiteral(" - Доверенность.")))
        << m.files.first().toStdString();
    QFile::remove(m.files.first());
    QDir(ctx.env().ProgramDir).rmdir(QStringLiteral("Доверенности"));
    EXPECT_EQ(value(QStringLiteral("select Доверенность from Заказы where ID=1")).toString(), number);
    EXPECT_EQ(window<TDoverForm>(), nullptr) << "closed after the build";
}

// An order of 2021 gets its note on the 2021 form; "Отправить @" shows it
// and mails nothing (the older forms have no mail route).
TEST_P(BulkWindows, TheConsignmentNoteOfAnOlderOrderIsShownNotMailed)
{
    QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
    ctx.env().ProgramDir = program.endsWith(u'/') ? program : program + u'/';
    auto opener = std::make_shared<kv::test::RecordingOpener>();
    ctx.setOpener(opener);
    BindDocumentsCommands(*desk);
    desk->HideUnavailableCommands();
    desk->ApplyRights();
    // The form follows the year in which the order starts. The date is bound as a parameter, so
    // the statement does not depend on how a database writes dates.
    Query u(ctx.db(), QStringLiteral("update Заказы set НачалоЗаказа=:Start where ID=1"));
    u.bind(QStringLiteral("Start"), QDateTime(QDate(2021, 6, 1), QTime(9, 0))).exec();

    QList<PayDocsMail> sent;
    SetPayDocsMailer(desk->Host(), [&sent](const PayDocsMail& m) { sent << m; });
    select({1});
    run(cmd::WayDocumentBtn);
    TWayBillForm* w = window<TWayBillForm>();
    ASSERT_NE(w, nullptr);
    // The send button is offered for an older order too; the difference shows when it is pressed.
    ASSERT_TRUE(w->SendBtn->isVisible());
    w->SendBtn->click();
    settle();
    EXPECT_TRUE(messages->shown.isEmpty()) << messages->titles().join(u',').toStdString();
    EXPECT_TRUE(sent.isEmpty());
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened.first().endsWith(QStringLiteral(".xlsx")));
    // Reads a cell at its place on the 2021 form, so a note built on another form would not show
    // "1" there.
    EXPECT_EQ(office::Workbook::open(opener->opened.first()).sheet(1).text(waybill2021::Copy), QStringLiteral("1"))
        << "the 2021 form";
    EXPECT_EQ(window<TWayBillForm>(), nullptr);
}

// A client with a Word blank of his own: "Отправить @" fills his signed
// blank and mails it under the blank's own subject; without a converter
// the document itself goes.
TEST_P(BulkWindows, TheProxyOnTheClientsOwnBlankIsMailed)
{
    kv::test::TempDir program;
    // The program and data folders are both the temporary one, so the blank is looked up and the
    // finished document saved there, away from the installed files.
    ctx.env().ProgramDir = program.path();
    ctx.env().AppDataDir = program.path();
    // The converter is pointed at a program that does not exist, so no conversion can happen and
    // the expected attachment keeps its .docx ending.
    ctx.setConverter(std::make_shared<office::Converter>(program.file(QStringLiteral("no-converter"))));
    BindDocumentsCommands(*desk);
    desk->HideUnavailableCommands();
    desk->ApplyRights();
    // The folder with a client's own blanks is named after the client, so the name is read from
    // order 1 itself.
    const QString client =
        value(QStringLiteral("select Организация from Заказы, Клиенты where Заказы.ID=1 and Клиенты.ID=Клиент_ID")).toString();
    const QString folder = program.file(QStringLiteral("Бланки/Клиенты/") + client);
    ASSERT_TRUE(QDir().mkpath(folder));
    office::WordDocument blank = office::WordDocument::create();
    // The two marks between dollar signs are filled in when the document is built: the first with
    // the number of the power of attorney, the second with the order's number.
    blank.appendParagraph({office::Run{QStringLiteral("Доверенность $ДОК_НОМЕР$ по заказу $НОМЕР$"), {}}});
    blank.save(folder + QStringLiteral("/Доверенность_печать.docx"));

    QList<PayDocsMail> sent;
    SetPayDocsMailer(desk->Host(), [&sent](const PayDocsMail& m) { sent << m; });
    select({1});
    run(cmd::ProxyDocumentBtn);
    TDoverForm* w = window<TDoverForm>();
    ASSERT_NE(w, nullptr);
    w->Number->setText(QStringLiteral("77"));
    w->SendBtn->click();
    settle();
    EXPECT_TRUE(messages->shown.isEmpty()) << messages->titles().join(u',').toStdString();
    ASSERT_EQ(sent.size(), 1);
    // This subject has the sign № where the ordinary document has a dash, which shows that the
    // client's own blank was used.
    EXPECT_EQ(sent.first().subject, QStringLiteral("Доверенность № 77"));
    EXPECT_EQ(sent.first().text, QStringLiteral("Направляю доверенность № 77."));
    ASSERT_EQ(sent.first().files.size(), 1);
    EXPECT_EQ(sent.first().files.first(), program.file(QStringLiteral("Kalvaro/Доверенности/77 - Доверенность.docx")));
    // Opening the attachment proves that the number was really put into the blank. The text is
    // checked only up to the order's number.
    EXPECT_TRUE(office::WordDocument::open(sent.first().files.first()).text().contains(QStringLiteral("Доверенность № 77 по заказу №")));
    EXPECT_EQ(value(QStringLiteral("select Доверенность from Заказы where ID=1")).toInt(), 77);
}

}  // namespace
