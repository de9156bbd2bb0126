// The way list dialog and the journal of way lists, driven through the main
// window: the ribbon's and the journal menu's "Путевой лист", "Журнал
// путевых листов", the lists' menus, the period menu, deletion and the
// register.
#include "WayListFixture.h"

#include "documents/windows/DocumentsCommands.h"
#include "documents/windows/DoverUnit.h"
#include "documents/windows/ProxyListLogUnit.h"
#include "documents/windows/WayListLogUnit.h"
#include "documents/windows/WayListUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/office/Converter.h"
#include "platform/office/Spreadsheet.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/PayDocsMailer.h"
#include "support/AllRights.h"
#include "support/LayoutCheck.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"
#include "ui/LinkLabel.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace kv;

namespace {

void settleWayLists()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace

class WayListWindows : public test::WayListDataTest {
protected:
    void SetUp() override
    {
        WayListDataTest::SetUp();
        test::GrantAllRights(ctx.rights());
        ctx.setMessages(messages);
        // What the journal joins the orders with.
        const int contact = insert(QStringLiteral("Заказчики"), {{QStringLiteral("Клиент_ID"), client}, {QStringLiteral("ФИО"), QStringLiteral("Контакт")}});
        for (const int o : {o1, o2, o3, o4})
            update(QStringLiteral("Заказы"), o, {{QStringLiteral("Заказчик_ID"), contact},
                                                 {QStringLiteral("ТипТС_ID"), 1},
                                                 {QStringLiteral("Источник_ID"), 1},
                                                 {QStringLiteral("ИспКонтакт_ID"), 1},
                                                 {QStringLiteral("Creator_ID"), 1},
                                                 {QStringLiteral("Done"), no()}});
        LoadFirmList(db(), ctx.session(), false, ctx.caches());
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        BindDocumentsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        settleWayLists();
        journal = OpenOrdersJournal(*desk);
        settleWayLists();
    }
    void TearDown() override
    {
        desk.reset();
        WayListDataTest::TearDown();
    }
    template <class T>
    T* window()
    {
        for (TChildForm* w : desk->ChildWindows())
            if (auto* t = qobject_cast<T*>(w))
                return t;
        return nullptr;
    }
    void run(CommandId id)
    {
        QAction* a = desk->Command(id);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isVisible());
        a->trigger();
        settleWayLists();
    }
    // Makes the order the journal's current row.
    bool selectOrder(int id)
    {
        journal->Grid->ClearSelection();
        for (int r = 0; r < journal->Journal().rows.rowCount(); ++r)
            if (journal->Journal().rows.id(r) == id)
                journal->Grid->SelectRow(r, true);
        settleWayLists();
        EXPECT_EQ(JournalCurrentOrder(*desk), id) << journal->Journal().rows.rowCount() << " rows";
        return JournalCurrentOrder(*desk) == id;
    }
    void textsFit(QWidget* w)
    {
        for (const int points : {9, 12}) {
            const test::AppFontSize font(points);
            test::ShowLaidOut(w);
            EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
        }
    }

    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    TOrdersListForm* journal = nullptr;
};
KV_INSTANTIATE_DB_TEST(WayListWindows);

// "Путевой лист" of the ribbon on the journal's current order: the dialog
// opens prefilled from the order with the order's page showing it marked;
// the count follows the marks and the period; the lists' menus clear and
// pick.
TEST_P(WayListWindows, TheDialogOpensForTheCurrentOrder)
{
    journal->Grid->ClearSelection();
    settleWayLists();
    if (JournalCurrentOrder(*desk) == 0) {
        run(cmd::WayListBtn);
        EXPECT_EQ(messages->last(), QStringLiteral("Не выбран заказ."));
        EXPECT_EQ(window<TWayListForm>(), nullptr);
        messages->shown.clear();
    }
    ASSERT_TRUE(selectOrder(o2));
    run(cmd::WayListBtn);
    TWayListForm* w = window<TWayListForm>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Firm->currentData().toInt(), 1);
    EXPECT_EQ(w->WorkerName->currentText(), QStringLiteral("ИП O'Neil 100%_"));
    EXPECT_EQ(w->WorkerName->toolTip(), QStringLiteral("Работает по вторникам"));
    EXPECT_EQ(w->AutoCombo->currentText(), QStringLiteral("ГАЗель [А123ВС77]"));
    EXPECT_EQ(w->DriverCombo->currentText(), QStringLiteral("Петров П.П."));
    EXPECT_EQ(w->DriverCombo->toolTip(), QStringLiteral("+7 900 000-00-01"));
    EXPECT_EQ(w->BeginDate->selectedDate(), QDate(2023, 3, 15));
    EXPECT_EQ(w->EndDate->selectedDate(), QDate(2023, 3, 15));
    EXPECT_TRUE(w->NeedOrderCheck->isChecked());
    EXPECT_EQ(w->Pager->currentWidget(), w->OrderSheet);
    EXPECT_TRUE(w->Pager->isTabVisible(w->Pager->indexOf(w->OrderSheet)));
    EXPECT_EQ(w->MarkedOrders(), QList<int>{o2});
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("1 заказ"));
    EXPECT_EQ(w->FormCode(), 1) << "the firm's last way list of 2023 (w5) is a 4-С";
    textsFit(w);
    // Another firm proposes its own last form.
    w->Firm->setCurrentIndex(w->Firm->findData(firm2));
    settleWayLists();
    EXPECT_EQ(w->FormCode(), 2);
    ASSERT_EQ(w->Grid->rowCount(), 1) << "that firm's order of the driver on the 15th";
    EXPECT_EQ(w->MarkedOrders(), QList<int>{});
    EXPECT_EQ(w->OrderCountLabel->text(), QString());
    w->Firm->setCurrentIndex(w->Firm->findData(1));
    settleWayLists();
    EXPECT_EQ(w->FormCode(), 1);
    EXPECT_EQ(w->MarkedOrders(), QList<int>{o2});

    // The start a day earlier takes in the 14th: two rows, one marked.
    w->BeginDate->setSelectedDate(QDate(2023, 3, 14));
    Q_EMIT w->BeginDate->clicked(QDate(2023, 3, 14));
    settleWayLists();
    ASSERT_EQ(w->Grid->rowCount(), 2);
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("1 заказ"));
    EXPECT_TRUE(w->Grid->item(0, 2)->text().startsWith(QStringLiteral("<b>№ A-1</b> — 14.03.2023")));
    w->SelectAll->click();
    settleWayLists();
    EXPECT_EQ(w->MarkedOrders(), (QList<int>{o1, o2}));
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("2 заказа"));
    w->SelectAll->click();
    settleWayLists();
    EXPECT_EQ(w->OrderCountLabel->text(), QString()) << "none marked: no order";
    // A day clicked in the end calendar reloads the grid as well.
    w->EndDate->setSelectedDate(QDate(2023, 3, 14));
    Q_EMIT w->EndDate->clicked(QDate(2023, 3, 14));
    settleWayLists();
    EXPECT_EQ(w->Grid->rowCount(), 1);
    w->EndDate->setSelectedDate(QDate(2023, 3, 15));
    Q_EMIT w->EndDate->clicked(QDate(2023, 3, 15));
    settleWayLists();
    EXPECT_EQ(w->Grid->rowCount(), 2);
    // Without hand-picking: every order of the driver in the period.
    w->NeedOrderCheck->click();
    settleWayLists();
    EXPECT_FALSE(w->Pager->isTabVisible(w->Pager->indexOf(w->OrderSheet)));
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("2 заказа"));
    Q_EMIT w->FastDay4->clicked();
    EXPECT_EQ(w->EndDate->selectedDate(), QDate(2023, 3, 20));
    Q_EMIT w->FastDay1->clicked();
    settleWayLists();
    EXPECT_EQ(w->BeginDate->selectedDate(), QDate(2023, 3, 19));
    EXPECT_EQ(w->OrderCountLabel->text(), QString());

    // The performer's menu: "Отменить выбор" empties all three lists.
    w->WayListWorkerClearBtn->trigger();
    settleWayLists();
    EXPECT_EQ(w->WorkerName->currentIndex(), -1);
    EXPECT_EQ(w->AutoCombo->count(), 0);
    EXPECT_EQ(w->DriverCombo->count(), 0);
    // A performer with one vehicle of one driver: all chosen at once.
    w->WorkerName->setCurrentIndex(w->WorkerName->findText(QStringLiteral("ИП O'Neil 100%_")));
    settleWayLists();
    EXPECT_EQ(w->AutoCombo->currentText(), QStringLiteral("ГАЗель [А123ВС77]"));
    EXPECT_EQ(w->DriverCombo->currentText(), QStringLiteral("Петров П.П."));
    // Two vehicles: none chosen until the user does.
    w->WorkerName->setCurrentIndex(w->WorkerName->findText(QStringLiteral("Перевозчик' or '1'='1")));
    settleWayLists();
    EXPECT_EQ(w->AutoCombo->count(), 2);
    EXPECT_EQ(w->AutoCombo->currentIndex(), -1);
    w->AutoCombo->setCurrentIndex(w->AutoCombo->findText(QStringLiteral("Volvo [В001ОР]")));
    settleWayLists();
    EXPECT_EQ(w->DriverCombo->count(), 2);
    EXPECT_EQ(w->DriverCombo->currentIndex(), -1);
    w->DriverCombo->setCurrentIndex(0);
    settleWayLists();
    EXPECT_EQ(w->DriverCombo->currentText(), QStringLiteral("O'Hara; drop table Заказы"));
    w->WayListDriverClearBtn->trigger();
    settleWayLists();
    EXPECT_EQ(w->DriverCombo->currentIndex(), -1);
    EXPECT_EQ(w->DriverCombo->count(), 2);
    w->WayListTransportClearBtn->trigger();
    settleWayLists();
    EXPECT_EQ(w->AutoCombo->currentIndex(), -1);
    EXPECT_EQ(w->AutoCombo->count(), 2);
    EXPECT_EQ(w->DriverCombo->count(), 0);

    // The vehicle picker opens for this dialog; what it hands back in the
    // exchange slot is taken on activation, added when it is not listed.
    w->WayListSelectTransportBtn->trigger();
    settleWayLists();
    ASSERT_NE(window<TSelectTransportForm>(), nullptr);
    EXPECT_EQ(window<TSelectTransportForm>()->Prm, 38);
    ctx.exchange().Put(w->Ref(), 38, QStringLiteral("MAN [Е777КХ]"));
    ctx.exchange().Put(w->Ref(), 39, QStringLiteral("Петров П.П."));
    desk->ActivateWindowButton(w->Tag);
    settleWayLists();
    EXPECT_EQ(w->AutoCombo->currentText(), QStringLiteral("MAN [Е777КХ]"));
    EXPECT_EQ(w->DriverCombo->currentText(), QStringLiteral("Петров П.П.")) << "a driver of another vehicle is added";
    EXPECT_EQ(ctx.exchange().Get(w->Ref(), 38), QString());

    // The missing choices are told in order.
    w->WayListWorkerClearBtn->trigger();
    settleWayLists();
    messages->shown.clear();
    w->OKBtn->click();
    settleWayLists();
    EXPECT_EQ(messages->last(), QStringLiteral("Не указан <b>исполнитель</b>."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Путевые")), 5);
    w->CancelBtn->click();
    settleWayLists();
    EXPECT_EQ(window<TWayListForm>(), nullptr);
    EXPECT_EQ(window<TSelectTransportForm>(), nullptr) << "closed with the dialog";
}

// "Путевой лист" of the journal's menu builds one end to end: the dialog
// proposes the firm's last form, "Сформировать" records the way list with
// the marked orders and shows the sheet; the journal lists it and opens it
// again without writing.
TEST_P(WayListWindows, BuildFromTheJournalMenuAndReopenFromTheJournal)
{
    db().exec(QStringLiteral("delete from Путевые where ID=%1").arg(w5));
    db().exec(QStringLiteral("update Путевые set ФормаДок=1 where ID=%1").arg(w2));
    ASSERT_TRUE(selectOrder(o1));
    QAction* byOrder = desk->Command(cmd::TOrdersListForm::WayListByOrderBtn);
    ASSERT_NE(byOrder, nullptr);
    journal->Grid->RightClickCell(0, 1, QPoint(10, 10));
    EXPECT_TRUE(journal->OrderPopupMenu->actions().contains(byOrder));
    journal->OrderPopupMenu->hide();
    byOrder->trigger();
    settleWayLists();
    TWayListForm* w = window<TWayListForm>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->FormCode(), 1);
    w->EndDate->setSelectedDate(QDate(2023, 3, 20));
    Q_EMIT w->BeginDate->clicked(w->BeginDate->selectedDate());
    settleWayLists();
    EXPECT_EQ(w->Grid->rowCount(), 2);
    EXPECT_EQ(w->MarkedOrders(), QList<int>{o1});
    w->Number->setText(QStringLiteral("77"));
    w->WayListDate->setDate(QDate(2023, 3, 20));
    const int before = int(opener->opened.size());
    w->OKBtn->click();
    settleWayLists();
    EXPECT_TRUE(messages->shown.isEmpty()) << messages->last().toStdString();
    ASSERT_EQ(opener->opened.size(), before + 1);
    EXPECT_EQ(window<TWayListForm>(), w) << "the dialog stays open";
    db::Query q(db(), QStringLiteral("select ID, ФормаДок, НомерДок, Исп_ID, Авто_ID, Водитель_ID, ДопУсл from Путевые where НомерДок='77'"));
    q.open();
    ASSERT_FALSE(q.eof());
    const int made = q.integer(QStringLiteral("ID"));
    EXPECT_EQ(q.integer(QStringLiteral("ФормаДок")), 1);
    EXPECT_EQ(q.integer(QStringLiteral("Исп_ID")), p1);
    EXPECT_EQ(q.integer(QStringLiteral("Авто_ID")), v1);
    EXPECT_EQ(q.integer(QStringLiteral("Водитель_ID")), d1);
    EXPECT_EQ(q.str(QStringLiteral("ДопУсл")), QStringLiteral("Заказы.ID=%1").arg(o1));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where ПутЛист=%1").arg(made)), 1);
    EXPECT_EQ(count(QStringLiteral("select ПутЛист from Заказы where ID=%1").arg(o1)), made);
    w->CancelBtn->click();
    settleWayLists();

    run(cmd::WayListManagerBtn);
    TWayListLogForm* log = window<TWayListLogForm>();
    ASSERT_NE(log, nullptr);
    QList<int> listed;
    for (const WayListLogRow& r : log->Rows())
        listed << r.id;
    EXPECT_TRUE(listed.contains(made));
    const int rows = count(QStringLiteral("select count(*) from Путевые"));
    log->Actions->clearSelection();
    log->Actions->selectRow(int(listed.indexOf(made)));
    const int shown = int(opener->opened.size());
    log->OpenBtn->click();
    settleWayLists();
    EXPECT_EQ(opener->opened.size(), shown + 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Путевые")), rows) << "a rebuild records nothing";
}

// A namesake of another performer's vehicle: the dialog opened on his
// order offers and marks it, and the way list records him, not the driver
// of that name recorded first.
TEST_P(WayListWindows, TheDriverOfTheChosenVehicleAmongNamesakes)
{
    const int namesake = driver(v3, QStringLiteral("Петров П.П."), QStringLiteral("+7 900 000-00-09"));
    const int his = wayOrder(1, at(2023, 3, 16, 9, 0));
    update(QStringLiteral("Заказы"), his, {{QStringLiteral("Исполнитель_ID"), p2},
                                           {QStringLiteral("Автомобиль_ID"), v3},
                                           {QStringLiteral("Водитель_ID"), namesake}});
    TWayListForm* w = TWayListForm::OpenForOrder(desk->Host(), his, nullptr);
    settleWayLists();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->AutoCombo->currentText(), QStringLiteral("MAN [Е777КХ]"));
    EXPECT_EQ(w->DriverCombo->currentText(), QStringLiteral("Петров П.П."));
    EXPECT_EQ(w->DriverCombo->toolTip(), QStringLiteral("+7 900 000-00-09")) << "his telephone";
    EXPECT_EQ(w->MarkedOrders(), QList<int>{his});
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("1 заказ"));
    w->Number->setText(QStringLiteral("88"));
    w->OKBtn->click();
    settleWayLists();
    EXPECT_TRUE(messages->shown.isEmpty()) << messages->last().toStdString();
    db::Query q(db(), QStringLiteral("select ID, Водитель_ID from Путевые where НомерДок='88'"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.integer(QStringLiteral("Водитель_ID")), namesake);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ПутЛист"), his).toInt(), q.integer(QStringLiteral("ID")));
}

// "Журнал путевых листов": the filters reload the list, the period menu's
// presets and the day links set the dates, "Удалить" asks and frees the
// orders, "Экспорт журнал в Excel" shows the register.
TEST_P(WayListWindows, TheJournalFiltersDeletesAndExports)
{
    run(cmd::WayListManagerBtn);
    TWayListLogForm* w = window<TWayListLogForm>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DateFrom->date(), QDate(2023, 3, 13));
    EXPECT_EQ(w->DateTo->date(), QDate(2023, 3, 20));
    auto ids = [w] {
        QList<int> out;
        for (const WayListLogRow& r : w->Rows())
            out << r.id;
        return out;
    };
    EXPECT_EQ(ids(), QList<int>{w2});
    ASSERT_EQ(w->Actions->rowCount(), 1);
    EXPECT_EQ(w->Actions->item(0, 3)->text(), QStringLiteral("ЭСМ-2"));
    EXPECT_EQ(w->Actions->item(0, 5)->text(), QStringLiteral("Volvo [В001ОР]"));
    // The date and the number in bold, the number to the right; the row's
    // ID and the spare column hidden; the date, number and form columns at
    // least 100 wide.
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(w->Actions->item(0, c)->font().bold(), c <= 2) << c;
        EXPECT_EQ(w->Actions->item(0, c)->textAlignment() == int(Qt::AlignRight | Qt::AlignVCenter), c == 2) << c;
        EXPECT_GE(w->Actions->columnWidth(c), 100) << c;
    }
    EXPECT_TRUE(w->Actions->isColumnHidden(0));
    EXPECT_TRUE(w->Actions->isColumnHidden(6));
    EXPECT_TRUE(w->DocMenuBtn->isVisible());
    textsFit(w);

    w->PDPeriodMenu->findChild<QAction*>(QStringLiteral("PDPeriodBtn8"))->trigger();
    settleWayLists();
    EXPECT_EQ(w->DateFrom->date(), QDate(2022, 12, 30));
    EXPECT_EQ(w->DateTo->date(), QDate(2023, 3, 15));
    EXPECT_EQ(ids(), (QList<int>{w1, w2, w4, w5}));
    EXPECT_EQ(w->Actions->item(3, 4)->text(), QString()) << "its driver is gone";
    w->DocType->setCurrentIndex(1);
    settleWayLists();
    EXPECT_EQ(ids(), (QList<int>{w1, w5}));
    w->DocType->setCurrentIndex(0);
    w->WorkerName->setCurrentIndex(w->WorkerName->findText(QStringLiteral("Перевозчик' or '1'='1")));
    settleWayLists();
    EXPECT_EQ(ids(), QList<int>{w2});
    // The search picks the performer by a piece of the name.
    w->WorkerSearch->setFocus();
    QTest::keyClicks(w->WorkerSearch, QStringLiteral("o'neil 100%"));
    EXPECT_EQ(w->WorkerName->currentText(), QStringLiteral("ИП O'Neil 100%_"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ids() == QList<int>{w1, w4, w5}; }, 3000));
    w->WorkerName->setCurrentIndex(0);
    w->Firm->setCurrentIndex(w->Firm->findData(firm2));
    settleWayLists();
    EXPECT_EQ(ids(), QList<int>{}) << "the other firm's way list is of 16.03";
    w->PDPeriodMenu->findChild<QAction*>(QStringLiteral("PDPeriodBtn3"))->trigger();
    settleWayLists();
    EXPECT_EQ(w->DateFrom->date(), QDate(2023, 1, 1));
    EXPECT_EQ(w->DateTo->date(), QDate(2023, 3, 31));
    EXPECT_EQ(ids(), QList<int>{w3});
    Q_EMIT w->TodayBtn->clicked();
    settleWayLists();
    EXPECT_EQ(w->DateFrom->date(), QDate(2023, 3, 20));
    EXPECT_EQ(ids(), QList<int>{});

    // "Удалить": "Нет" keeps it, "Да" deletes and frees its order.
    w->PDPeriodMenu->findChild<QAction*>(QStringLiteral("PDPeriodBtn7"))->trigger();
    settleWayLists();
    ASSERT_EQ(ids(), QList<int>{w3});
    w->Actions->selectRow(0);
    messages->answers = {false};
    w->WayListDeleteBtn->trigger();
    settleWayLists();
    EXPECT_EQ(messages->shown.last().title, QStringLiteral("Подтверждение удаления"));
    EXPECT_EQ(messages->last(), QStringLiteral("Вы действительно хотите <b>удалить путевой лист?</b>"));
    EXPECT_EQ(ids(), QList<int>{w3});
    messages->answers = {true};
    w->Actions->selectRow(0);
    w->WayListDeleteBtn->trigger();
    settleWayLists();
    EXPECT_EQ(ids(), QList<int>{});
    EXPECT_EQ(count(QStringLiteral("select ПутЛист from Заказы where ID=%1").arg(o3)), 0);

    // The register of what is listed.
    w->Firm->setCurrentIndex(w->Firm->findData(1));
    settleWayLists();
    ASSERT_EQ(ids(), (QList<int>{w1, w2, w5}));
    const int before = int(opener->opened.size());
    w->WayListExportReportBtn->trigger();
    settleWayLists();
    ASSERT_EQ(opener->opened.size(), before + 1);
    EXPECT_TRUE(opener->opened.last().endsWith(QStringLiteral(".xlsx")));
    EXPECT_EQ(logActions().last(), QStringLiteral("Экспорт журнала учета путевых листов"));

    // Several rows: the plural question.
    w->Actions->selectAll();
    messages->answers = {false};
    w->WayListDeleteBtn->trigger();
    EXPECT_EQ(messages->last(), QStringLiteral("Вы действительно хотите <b>удалить выделенные путевые листы?</b>"));
    EXPECT_EQ(ids(), (QList<int>{w1, w2, w5}));

    // The Delete key asks the same.
    messages->shown.clear();
    messages->answers = {false};
    QTest::keyClick(w->Actions, Qt::Key_Delete);
    settleWayLists();
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->last(), QStringLiteral("Вы действительно хотите <b>удалить выделенные путевые листы?</b>"));

    // Without the right to delete: no "Документ" and nothing deleted.
    ctx.rights().ACCESS_DOC_WAYLIST_DEL = false;
    messages->answers = {true};
    w->WayListDeleteBtn->trigger();
    settleWayLists();
    EXPECT_EQ(ids(), (QList<int>{w1, w2, w5}));
    // Nor with the Delete key: not even the question.
    const qsizetype asked = messages->shown.size();
    w->Actions->selectAll();
    QTest::keyClick(w->Actions, Qt::Key_Delete);
    settleWayLists();
    EXPECT_EQ(messages->shown.size(), asked);
    EXPECT_EQ(ids(), (QList<int>{w1, w2, w5}));
    w->CloseBtn->click();
    settleWayLists();
    EXPECT_EQ(window<TWayListLogForm>(), nullptr);
    run(cmd::WayListManagerBtn);
    ASSERT_NE(window<TWayListLogForm>(), nullptr);
    EXPECT_TRUE(window<TWayListLogForm>()->DocMenuBtn->isHidden()) << "no \"Документ\" without the right";
}

// "Доверенность" of an order without one proposes the next number of the
// firm and year; given meanwhile on another workstation to another order of
// the firm, the document goes out under the next free one.
TEST_P(WayListWindows, APowerOfAttorneysProposedNumberGivenElsewhereGoesToTheNextFree)
{
    update(QStringLiteral("Заказы"), o1, {{QStringLiteral("Доверенность"), 4}});
    TDoverForm* w = TDoverForm::Open(desk->Host(), o2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Number->text(), QStringLiteral("5"));
    EXPECT_EQ(w->OKBtn->text(), QStringLiteral("Сформировать"));
    {
        auto second = tdb().openSecond();
        db::Query(*second, QStringLiteral("update Заказы set Доверенность=5 where ID=%1").arg(o4)).exec();
    }
    EXPECT_TRUE(w->OKBtnClick(w->OKBtn)) << (messages->shown.isEmpty() ? std::string() : messages->shown.last().html.toStdString());
    settleWayLists();
    EXPECT_EQ(count(QStringLiteral("select Доверенность from Заказы where ID=%1").arg(o2)), 6);
    EXPECT_EQ(count(QStringLiteral("select Доверенность from Заказы where ID=%1").arg(o4)), 5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие='Формирование доверенности № 6'")), 1);
}

// "Журнал" of the power of attorney group: the numbered orders of the firm
// and period; "Открыть" builds the chosen one again, "Удалить" withdraws it
// after the question.
TEST_P(WayListWindows, TheJournalOfPowersOfAttorney)
{
    update(QStringLiteral("Заказы"), o1, {{QStringLiteral("Доверенность"), 7}});
    update(QStringLiteral("Заказы"), o2, {{QStringLiteral("Доверенность"), 3}});
    update(QStringLiteral("Заказы"), o4, {{QStringLiteral("Доверенность"), 9}});
    run(cmd::ProxyListBtn);
    TProxyListLogForm* w = window<TProxyListLogForm>();
    ASSERT_NE(w, nullptr);
    auto ids = [&w] {
        QList<int> out;
        for (const ProxyLogRow& r : w->Rows())
            out << r.orderId;
        return out;
    };
    EXPECT_EQ(ids(), (QList<int>{o2, o1}));
    ASSERT_EQ(w->Actions->rowCount(), 2);
    EXPECT_EQ(w->Actions->item(1, 2)->text(), QStringLiteral("7"));
    EXPECT_EQ(w->Actions->item(1, 5)->text(), QStringLiteral("ГАЗель [А123ВС77]"));
    EXPECT_EQ(w->Actions->item(1, 6)->text(), QStringLiteral("A-1"));
    // The date and the number in bold, the number and the order's number to
    // the right; the row's ID hidden; the date and number columns at least
    // 100 wide.
    for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(w->Actions->item(1, c)->font().bold(), c <= 2) << c;
        EXPECT_EQ(w->Actions->item(1, c)->textAlignment() == int(Qt::AlignRight | Qt::AlignVCenter), c == 2 || c == 6) << c;
    }
    EXPECT_GE(w->Actions->columnWidth(1), 100);
    EXPECT_GE(w->Actions->columnWidth(2), 100);
    EXPECT_TRUE(w->Actions->isColumnHidden(0));
    EXPECT_EQ(w->Actions->selectionModel()->selectedRows().size(), 1) << "the first row chosen";
    EXPECT_EQ(w->SelectedRows().size(), 1);
    EXPECT_EQ(w->SelectedRows()[0].orderId, o2);
    textsFit(w);
    // "Вчера" and "Сегодня": that day alone, the list of it.
    Q_EMIT w->YesterdayBtn->clicked();
    settleWayLists();
    EXPECT_EQ(w->DateFrom->date(), QDate(2023, 3, 19));
    EXPECT_EQ(w->DateTo->date(), QDate(2023, 3, 19));
    EXPECT_EQ(w->Actions->rowCount(), w->Rows().size());
    Q_EMIT w->TodayBtn->clicked();
    settleWayLists();
    EXPECT_EQ(w->DateFrom->date(), QDate(2023, 3, 20));
    EXPECT_EQ(w->DateTo->date(), QDate(2023, 3, 20));
    EXPECT_EQ(w->Actions->rowCount(), w->Rows().size());
    w->PDPeriodMenu->findChild<QAction*>(QStringLiteral("PDPeriodBtn8"))->trigger();
    settleWayLists();
    EXPECT_EQ(w->DateTo->date(), QDate(2023, 3, 25));
    EXPECT_EQ(ids(), (QList<int>{o2, o1, o4}));

    // "Открыть" on the chosen row: the sheet again, the number kept.
    w->Actions->clearSelection();
    w->Actions->selectRow(1);
    const int shown = int(opener->opened.size());
    w->OpenBtn->click();
    settleWayLists();
    EXPECT_TRUE(messages->shown.isEmpty()) << messages->last().toStdString();
    EXPECT_EQ(opener->opened.size(), shown + 1);
    EXPECT_EQ(count(QStringLiteral("select Доверенность from Заказы where ID=%1").arg(o1)), 7);

    // "Отправить @" only while the program has a composer: the signed
    // document saved (here, without a converter, as a workbook) and handed
    // to the composer for the performer.
    EXPECT_TRUE(w->SendBtn->isHidden());
    QList<PayDocsMail> sent;
    SetPayDocsMailer(desk->Host(), [&sent](const PayDocsMail& m) { sent << m; });
    w->CloseBtn->click();
    settleWayLists();
    run(cmd::ProxyListBtn);
    w = window<TProxyListLogForm>();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->SendBtn->isHidden());
    textsFit(w);
    w->PDPeriodMenu->findChild<QAction*>(QStringLiteral("PDPeriodBtn8"))->trigger();
    settleWayLists();
    const test::TempDir noConverter;
    ctx.setConverter(std::make_shared<office::Converter>(noConverter.file(QStringLiteral("no-converter"))));
    w->Actions->clearSelection();
    w->Actions->selectRow(1);
    w->SendBtn->click();
    settleWayLists();
    EXPECT_TRUE(messages->shown.isEmpty()) << messages->last().toStdString();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_FALSE(sent[0].client);
    EXPECT_EQ(sent[0].orderId, o1);
    EXPECT_EQ(sent[0].subject, QStringLiteral("Доверенность - 7"));
    EXPECT_EQ(sent[0].text, QStringLiteral("Направляю доверенность № 7."));
    ASSERT_EQ(sent[0].files.size(), 1);
    EXPECT_TRUE(sent[0].files[0].endsWith(QStringLiteral("Доверенности/7 - Доверенность.xlsx")));
    EXPECT_TRUE(QFile::exists(sent[0].files[0]));
    QFile::remove(sent[0].files[0]);

    // "Удалить": "Нет" keeps it, "Да" withdraws both chosen.
    w->Actions->clearSelection();
    w->Actions->selectRow(0);
    w->Actions->selectRow(1);
    w->Actions->setSelectionMode(QAbstractItemView::MultiSelection);
    w->Actions->selectRow(0);
    w->Actions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ASSERT_EQ(w->SelectedRows().size(), 2);
    messages->answers = {false};
    w->DeleteProxyBtn->trigger();
    settleWayLists();
    EXPECT_EQ(messages->last(), QStringLiteral("Вы действительно хотите <b>удалить выделенные доверенности?</b>"));
    EXPECT_EQ(ids().size(), 3);
    messages->answers = {true};
    w->DeleteProxyBtn->trigger();
    settleWayLists();
    EXPECT_EQ(ids(), QList<int>{o4});
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where Доверенность is null")), 3);
    // The Delete key asks the same.
    messages->shown.clear();
    messages->answers = {false};
    w->Actions->selectRow(0);
    QTest::keyClick(w->Actions, Qt::Key_Delete);
    settleWayLists();
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->last(), QStringLiteral("Вы действительно хотите <b>удалить доверенность?</b>"));
    EXPECT_EQ(ids(), QList<int>{o4});
    w->CloseBtn->click();
    settleWayLists();
    EXPECT_EQ(window<TProxyListLogForm>(), nullptr);
}

// "Экспедиторская расписка" of the ribbon on the journal's current order:
// the receipt shown, with its audit line; no order chosen, told.
TEST_P(WayListWindows, TheForwardingReceiptOfTheCurrentOrder)
{
    journal->Grid->ClearSelection();
    settleWayLists();
    if (JournalCurrentOrder(*desk) == 0) {
        run(cmd::FreightReceiptBtn);
        EXPECT_EQ(messages->last(), QStringLiteral("Не выбран заказ."));
    }
    ASSERT_TRUE(selectOrder(o2));
    const qsizetype before = opener->opened.size();
    run(cmd::FreightReceiptBtn);
    ASSERT_EQ(opener->opened.size(), before + 1);
    office::Workbook wb = office::Workbook::open(opener->opened.last());
    EXPECT_TRUE(wb.sheet(1).text({5, 1}).startsWith(QStringLiteral("Экспедиторская расписка № "))) << wb.sheet(1).text({5, 1}).toStdString();
    EXPECT_TRUE(logActions().last().startsWith(QStringLiteral("Экспедиторская расписка № ")));
}
