// The dispatcher's desk through the main window and the controls: the
// preorder journal (a preorder turned into an order and archived by the
// order's save, one left as it was when the order window closes unstored,
// archive, delete, the filter), the order statuses and their card, the
// counterparty search (the card, the journal narrowed, a new order) and the
// incoming call opening it, the quick counterparty filter; each window's
// texts at 9 and 12 pt.
#include "../order/OrderTestSupport.h"
#include "dispatch/windows/DispatchCommands.h"
#include "dispatch/windows/FastFilterUnit.h"
#include "dispatch/windows/GlobalSearchUnit.h"
#include "dispatch/windows/OrdersHistoryUnit.h"
#include "messaging/windows/NotificationManagerUnit.h"
#include "messaging/windows/SenderUnit.h"
#include "platform/office/Spreadsheet.h"
#include "dispatch/windows/PreorderFilterUnit.h"
#include "dispatch/windows/PreorderUnit.h"
#include "dispatch/windows/StateManagerUnit.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/OrdersListUnit.h"
#include "messaging/windows/TelephonyCommands.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderOpen.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"
#include "support/LayoutCheck.h"
#include "support/RecordingOpener.h"
#include "ui/LinkLabel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace kv;
using kv::test::OrderDbTest;

namespace {

// Runs what a click has posted before the test looks at the result. Deferred deletes are sent
// explicitly, because processEvents() called outside an event loop does not carry them out, and a
// closed window could otherwise linger. One round may post further events or deletes, hence three
// rounds.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Builds a complete main window for each test, with the journal, order and dispatch commands bound
// to it and the messages answered by the fixture's dialogs object. A test triggers a command or
// clicks a button, calls settle(), picks the resulting window with windows() and compares its
// widgets, the recorded messages and the database rows.
class DispatchWindows : public OrderDbTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        ctx.env().InternetServer = server();
        ctx.env().WorkDir = tdb().dir().path();
        test::GrantAllRights(ctx.rights());
        // The deleter does nothing: dialogs belongs to the fixture, and the context must not
        // delete it.
        ctx.setMessages(std::shared_ptr<UserMessages>(&dialogs, [](UserMessages*) {}));
        // The caches are filled before the desk is created, so the windows opened from it find the
        // firms and finances already loaded.
        LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
        LoadFinances(ctx.db(), QStringLiteral("руб."), ctx.caches());
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        BindOrderCommands(*desk);
        BindDispatchCommands(*desk);
        // Fetched after the binding above. The file store is then pointed at fileRoot and the key
        // state at a constant, so the outcome depends on neither the real order folder nor the
        // keyboard.
        commands = TOrderCommands::Of(*desk);
        commands->Files = std::make_shared<DiskOrderFileStore>(fileRoot);
        commands->Keys = [] { return DuplicateKeys{}; };
        desk->resize(1400, 900);
        desk->show();
        settle();
        // Comes after the binding and the granting of rights, since the tests check with
        // isVisible() that a command is offered before they trigger it.
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        settle();
    }
    void TearDown() override
    {
        // The desk holds a reference to ctx, so it goes first, and settle() carries out its
        // pending deletes while the context and the database still exist.
        desk.reset();
        settle();
        OrderDbTest::TearDown();
    }
    template <class T>
    QList<T*> windows()
    {
        // Lists the open windows of one type. A closed window may remain among the desk's children
        // with a hidden or missing subwindow, and it is left out; the tests rely on this when they
        // expect an empty list after a close.
        QList<T*> l;
        for (TChildForm* c : desk->ChildWindows())
            if (auto* w = qobject_cast<T*>(c); w && w->SubWindow() && !w->SubWindow()->isHidden())
                l << w;
        return l;
    }
    // A stored preorder made from a stored order through its window.
    int makePreorder(int n)
    {
        OrderRecord r = samples->order(n, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
        r.OrderNumberShown = false;
        stored(r);
        // The order is opened in the mode that stores a preorder on OK; the 0 returned when no
        // window opens makes the caller's check for a positive ID fail.
        TOrderForm* w = commands->LoadOrder(r.ID, 5);
        EXPECT_NE(w, nullptr);
        if (!w)
            return 0;
        settle();
        w->OKBtn->click();
        settle();
        // Takes the newest row for the one just written. If nothing had been written, this would
        // name an earlier preorder, which is why a test making two also checks that their IDs
        // differ.
        return int(scalar(QStringLiteral("select max(ID) from Предзаказы")));
    }
    TPreorderForm* openJournal()
    {
        // Goes through the command and not the window's constructor, so a journal that is not
        // offered to the user counts as a failure. The null result is for the caller to assert on.
        QAction* a = desk->Command(cmd::PreorderBtn);
        EXPECT_TRUE(a && a->isVisible());
        if (!a)
            return nullptr;
        a->trigger();
        settle();
        const QList<TPreorderForm*> l = windows<TPreorderForm>();
        return l.isEmpty() ? nullptr : l.last();
    }
    void selectPreorder(TPreorderForm* j, int id)
    {
        // Finds the row by the ID shown in column 0, as sorting and reloading move rows. Both the
        // current cell and the selection are set. An ID that is not listed leaves the previous
        // selection in place, so check listed() first where that matters.
        for (int r = 0; r < j->Actions->rowCount(); ++r)
            if (j->Actions->item(r, 0) && j->Actions->item(r, 0)->text() == QString::number(id)) {
                j->Actions->setCurrentCell(r, 1);
                j->Actions->selectRow(r);
            }
    }
    QList<int> listed(TPreorderForm* j)
    {
        // Reads the loaded rows and not the grid, so the result does not depend on how the table
        // is sorted on screen.
        QList<int> ids;
        for (const PreorderRow& r : j->Rows)
            ids << r.id;
        return ids;
    }
    void checkFit(QWidget* w)
    {
        for (const int points : {9, 12}) {
            // The font object lives for one pass of the loop, so the window is laid out and
            // measured while that size applies.
            const kv::test::AppFontSize font(points);
            kv::test::ShowLaidOut(w);
            EXPECT_EQ(kv::test::TextFaults(w), QStringList()) << points << " pt " << w->objectName().toStdString();
        }
    }

    std::unique_ptr<TDesktopForm> desk;
    // Not owned here; set anew for each desk and not to be used after the desk is gone.
    TOrderCommands* commands = nullptr;
};
KV_INSTANTIATE_DB_TEST(DispatchWindows);

}  // namespace

TEST_P(DispatchWindows, TheOfferOfAPreorderToPerformersIsSigned)
{
    const int id = makePreorder(1);
    ASSERT_GT(id, 0);
    // The signature is kept per user and firm, so the firm must be the preorder's own. For user 3
    // and firm 5 the constant would be SIGNATURE_3_5. It is saved before the offer is made,
    // because the letter's text is composed when its window opens.
    const int firm = int(scalar(QStringLiteral("select Фирма_ID from Предзаказы where ID=%1").arg(id)));
    ASSERT_GT(firm, 0);
    ctx.settings().SaveConstantValue(QStringLiteral("SIGNATURE_%1_%2").arg(ctx.session().UserID).arg(firm),
                                     QStringLiteral("С уважением,\nПётр Диспетчеров\nтел. 123-45-67"));
    TPreorderForm* j = openJournal();
    ASSERT_NE(j, nullptr);
    selectPreorder(j, id);
    ASSERT_TRUE(j->OfferWorkerBtn->isVisible());
    j->OfferWorkerBtn->trigger();
    settle();
    ASSERT_EQ(windows<TSenderForm>().size(), 1);
    const QString text = windows<TSenderForm>()[0]->CurMessage->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Здравствуйте.\n\nЗагрузка:  "))) << text.toStdString();
    // The user's signature of the preorder's firm closes the letter.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nС уважением,\nПётр Диспетчеров\nтел. 123-45-67"))) << text.toStdString();
}

TEST_P(DispatchWindows, APreorderBecomesAnOrderAndLeavesTheJournal)
{
    // Two preorders go through one journal window and the steps build on each other: the first is
    // archived by saving its order, the second by hand, and the filter step later needs both
    // archived.
    const int first = makePreorder(1);
    const int second = makePreorder(2);
    ASSERT_GT(first, 0);
    ASSERT_NE(first, second);
    dialogs.clear();
    TPreorderForm* j = openJournal();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Журнал предзаказов"));
    EXPECT_TRUE(listed(j).contains(first));
    EXPECT_TRUE(listed(j).contains(second));
    checkFit(j);

    // "Оформить", then the order window closed unstored: the preorder stays.
    selectPreorder(j, first);
    j->CreateBtn->click();
    settle();
    QList<TOrderForm*> orders = windows<TOrderForm>();
    ASSERT_EQ(orders.size(), 1) << dialogs.lastText().toStdString();
    // The ID has moved into the order's record and the commands' own field is back to 0, so the
    // next new order cannot pick up this preorder by accident.
    EXPECT_EQ(orders[0]->Model().record.Preorder_ID, first);
    EXPECT_EQ(commands->Preorder_ID, 0);
    dialogs.defaultAnswer = true;  // "закрыть окно заказа без сохранения изменений?" — yes
    orders[0]->CloseWindow();
    settle();
    dialogs.clear();
    EXPECT_TRUE(listed(j).contains(first));

    // Again, stored: archived, linked to the order, gone from the journal.
    selectPreorder(j, first);
    j->CreateBtn->click();
    settle();
    orders = windows<TOrderForm>();
    ASSERT_EQ(orders.size(), 1);
    // Only storing the order archives the preorder; the unstored close above left it listed.
    orders[0]->OKBtn->click();
    settle();
    ASSERT_TRUE(windows<TOrderForm>().isEmpty()) << dialogs.titles().join(u',').toStdString() << " "
                                                 << dialogs.lastText().toStdString();
    EXPECT_FALSE(listed(j).contains(first)) << "the journal reloaded";
    // The row is kept and carries the order's ID: archiving is not deletion.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Предзаказы where ID=%1 and Заказ_ID>0").arg(first)), 1);

    // A refused order window leaves no preorder for the next new order.
    ctx.rights().ACCESS_ORDER_NEW = false;
    selectPreorder(j, second);
    // The handler is called directly, so it runs whatever state the button is in. The order window
    // is refused, and the ID must not remain for a later order.
    j->CreateBtnClick();
    EXPECT_EQ(commands->Preorder_ID, 0);
    ctx.rights().ACCESS_ORDER_NEW = true;

    // Archive and delete ask first; "Нет" writes nothing.
    selectPreorder(j, second);
    // One scripted answer for the one question asked. After the refusal the preorder is still
    // listed, and the same click answered with yes removes it.
    dialogs.answers = {false};
    j->HideBtn->click();
    EXPECT_TRUE(listed(j).contains(second));
    dialogs.answers = {true};
    j->HideBtn->click();
    settle();
    EXPECT_FALSE(listed(j).contains(second));

    // The filter: "Актуальность: Все" lists the archived ones; "Отменить фильтр" hides them again.
    j->FilterPreorderBtn->trigger();
    settle();
    const QList<TPreorderFilterForm*> filters = windows<TPreorderFilterForm>();
    ASSERT_EQ(filters.size(), 1);
    TPreorderFilterForm* f = filters[0];
    EXPECT_EQ(f->Criteria().empty(), true) << "nothing ticked at first";
    checkFit(f);
    // click() does not move the focus as a mouse click would, so the focus is put on the button
    // first.
    f->OKBtn->setFocus();
    f->OKBtn->click();
    settle();
    EXPECT_EQ(windows<TPreorderFilterForm>().size(), 1) << "nothing ticked: stays open";
    // Choosing a value ticks the criterion's box by itself, which turns the refused empty filter
    // into a valid one.
    f->OrderState->setCurrentIndex(0);
    EXPECT_TRUE(f->OrderStateFilter->isChecked());
    f->OKBtn->setFocus();
    f->OKBtn->click();
    settle();
    EXPECT_TRUE(windows<TPreorderFilterForm>().isEmpty());
    // Both are archived by now, one through its order and one by hand, so they appear only because
    // the filter asks for all.
    EXPECT_TRUE(listed(j).contains(first));
    EXPECT_TRUE(listed(j).contains(second));
    j->DeleteFilterPreorderBtn->trigger();
    EXPECT_FALSE(listed(j).contains(second));

    // Delete.
    j->FilterData = {};
    const int third = makePreorder(3);
    j->LoadData();
    // "Экспорт в Excel": the listed preorders as a sheet, shown.
    auto opener = std::make_shared<kv::test::RecordingOpener>();
    // The recorder takes the place of the real opener: the test sees which file would be shown
    // without starting a program.
    ctx.setOpener(opener);
    ASSERT_TRUE(j->PreorderListReportBtn->isVisible());
    j->PreorderListReportBtn->trigger();
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened[0].endsWith(QStringLiteral(".xlsx"))) << opener->opened[0].toStdString();
    // The export leaves exactly one entry in the action log.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Протокол where Действие=:A"), {{QStringLiteral("A"), QStringLiteral("Выгрузка предзаказов")}}), 1);

    selectPreorder(j, third);
    dialogs.answers = {true};
    j->DeletePreorderBtn->trigger();
    // Unlike archiving, deletion removes the row itself.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Предзаказы where ID=%1").arg(third)), 0);

    // Without the right the menu item and the button are hidden.
    ctx.rights().ACCESS_ORDER_PREORDER_DEL = false;
    ctx.rights().ACCESS_ORDER_NEW = false;
    TPreorderForm* limited = openJournal();
    ASSERT_NE(limited, nullptr);
    EXPECT_FALSE(limited->DeletePreorderBtn->isVisible());
    EXPECT_TRUE(limited->CreateBtn->isHidden());
}

// A title click sorts numbers and moments by value, not by their text.
TEST_P(DispatchWindows, TheJournalSortsSumsAndPeriodsByValue)
{
    const int a = makePreorder(1), b = makePreorder(2), c = makePreorder(3);
    ASSERT_TRUE(a > 0 && b > 0 && c > 0);
    // The values are chosen so that text order differs from value order. As text, 1000 comes
    // before 200 and 200 before 30, giving b, a, c; by value it is c, a, b. Dates written day
    // first behave the same way: 01.02.2025 would precede 15.01.2025 and 20.12.2024.
    const struct {
        int id;
        double sum;
        QDateTime start;
    } rows[] = {{a, 200, QDateTime(QDate(2025, 1, 15), QTime(9, 0))},
                {b, 1000, QDateTime(QDate(2025, 2, 1), QTime(9, 0))},
                {c, 30, QDateTime(QDate(2024, 12, 20), QTime(9, 0))}};
    // Written straight to the table before the journal opens, so its first load already has these
    // values. The one parameter :N fills both the start and the end.
    for (const auto& r : rows)
        db::Query(ctx.db(), QStringLiteral("update Предзаказы set Сумма=:S, НачалоЗаказа=:N, ОкончаниеЗаказа=:N where ID=:ID"))
            .bind(QStringLiteral("S"), r.sum)
            .bind(QStringLiteral("N"), r.start)
            .bind(QStringLiteral("ID"), r.id)
            .exec();
    TPreorderForm* j = openJournal();
    ASSERT_NE(j, nullptr);
    // Reads the grid from top to bottom, unlike listed(), because here the displayed order is what
    // is tested.
    const auto shown = [j] {
        QList<int> ids;
        for (int r = 0; r < j->Actions->rowCount(); ++r)
            ids << j->Actions->item(r, 0)->data(Qt::UserRole).toInt();
        return ids;
    };
    QHeaderView* header = j->Actions->horizontalHeader();
    const QList<int> loaded = shown();
    EXPECT_EQ(loaded, (QList<int>{c, a, b})) << "in order of start";

    // The first click on a column sorts ascending, the second descending, the third returns to the
    // loaded order. Column 9 is the sum: 30, 200, 1000 gives c, a, b, then b, a, c. Column 1 is
    // the period and starts again ascending, as does column 0 with the IDs a, b, c.
    const struct {
        int column;
        QList<int> ids;
    } clicks[] = {{9, {c, a, b}}, {9, {b, a, c}}, {9, loaded}, {1, {c, a, b}}, {1, {b, a, c}}, {0, {a, b, c}}};
    for (const auto& k : clicks) {
        Q_EMIT header->sectionClicked(k.column);
        EXPECT_EQ(shown(), k.ids) << "column " << k.column;
    }
    // The selection still names the preorder of its row.
    selectPreorder(j, b);
    // After the last click b stands in another row than the one it was loaded in, so the ID must
    // have travelled with its row.
    EXPECT_EQ(j->Actions->item(j->Actions->currentRow(), 0)->data(Qt::UserRole).toInt(), b);
}

TEST_P(DispatchWindows, TheStatusesAreKeptInTheirList)
{
    QAction* a = desk->Command(cmd::StateManagerBtn);
    ASSERT_TRUE(a && a->isVisible());
    a->trigger();
    settle();
    ASSERT_EQ(windows<TStateManagerForm>().size(), 1);
    TStateManagerForm* list = windows<TStateManagerForm>()[0];
    checkFit(list);
    const int before = list->Grid->rowCount();
    list->NewBtn->click();
    settle();
    ASSERT_EQ(windows<TStateEditForm>().size(), 1);
    TStateEditForm* card = windows<TStateEditForm>()[0];
    checkFit(card);
    EXPECT_EQ(card->windowTitle(), QStringLiteral("Новый статус"));
    // The name is still empty: the card reports it and stays open, and the same card is filled in
    // below.
    card->OKBtn->click();
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка заполнения"));
    card->StateName->setText(QStringLiteral("В пути"));
    // Replaces the colour dialog with a fixed answer and has to be set before the link is clicked.
    // Pure red (255, 0, 0) is stored under its name, clRed.
    card->AskColor = [](TColor) { return std::optional<TColor>(RgbToTColor(255, 0, 0)); };
    card->SampleLink->clicked();
    card->OKBtn->click();
    settle();
    EXPECT_TRUE(windows<TStateEditForm>().isEmpty());
    EXPECT_EQ(list->Grid->rowCount(), before + 1);
    // Either outcome will do: the cached list already has the new status, or it is marked as not
    // loaded.
    EXPECT_TRUE(ctx.caches().OrderStateList.contains(QStringLiteral("В пути")) || !ctx.caches().statesLoaded);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Состояния where StateColor='clRed'")), 1);
    // The default moves with "Вкл." and goes with "Откл.".
    for (int r = 0; r < list->Grid->rowCount(); ++r)
        if (list->Grid->item(r, 1)->text() == u"В пути") {
            // The row is looked up by name, so the test does not depend on where the list places
            // the new status.
            list->Grid->setCurrentCell(r, 1);
            list->Grid->selectRow(r);
        }
    list->OnBtn->click();
    const QList<QPair<QString, QVariant>> yes = {{QStringLiteral("Да"), ctx.db().dialect().GetBool(true)}};
    // Exactly one default: switching it on for this status takes it from any other. Switching it
    // off leaves no default at all, and no other status steps in.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Состояния where Умолчание=:Да"), yes), 1);
    list->OffBtn->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Состояния where Умолчание=:Да"), yes), 0);
}

TEST_P(DispatchWindows, TheSearchFindsACounterpartyAndActsOnIt)
{
    db::Query(ctx.db(), QStringLiteral("update Клиенты set КлтТел='+7 (916) 123-45-67' where Организация='Клиент 3'")).exec();
    QAction* a = desk->Command(cmd::GlobalSearchBtn);
    ASSERT_TRUE(a && a->isVisible());
    a->trigger();
    settle();
    ASSERT_EQ(windows<TGlobalSearchForm>().size(), 1);
    TGlobalSearchForm* w = windows<TGlobalSearchForm>()[0];
    checkFit(w);
    w->KeyWord->setText(QStringLiteral("Клиент 3"));
    w->FindBtn->click();
    ASSERT_FALSE(w->Hits.isEmpty());
    EXPECT_EQ(w->Hits[0].kind, int(KindClient));
    EXPECT_FALSE(w->NoResult->isVisible());
    // The card, the orders and the new order below all act on the selected hit, so the selection
    // has to hold through those steps.
    w->Grid->selectRow(0);
    // The card.
    w->CardBtn->click();
    settle();
    // The card is recognised by the start of its object name, without depending on its class.
    bool card = false;
    for (TChildForm* c : desk->ChildWindows())
        card = card || c->objectName().startsWith(QStringLiteral("GlobalClientForm"));
    EXPECT_TRUE(card);
    // The orders of the client, the archive only; the choice kept for
    // everyone. The choice pops up over "Показать заказы" under the mouse.
    EXPECT_FALSE(w->FilterPanel->isVisible());
    QEvent enter(QEvent::Enter);
    // The event is sent to the button directly, so the test needs no real mouse pointer.
    QCoreApplication::sendEvent(w->FilterBtn, &enter);
    ASSERT_TRUE(w->FilterPanel->isVisible());
    // The panel's lower edge may not pass the button's top, measured in the window's coordinates,
    // or the panel would cover the button it belongs to.
    EXPECT_LE(w->FilterPanel->geometry().bottom(), w->FilterBtn->mapTo(w, QPoint(0, 0)).y());
    // The choices exclude each other: picking this one releases OrderStatus0. The click on the
    // button then applies the choice and saves it as "2".
    w->OrderStatus2->click();
    EXPECT_FALSE(w->OrderStatus0->isChecked());
    w->FilterBtn->click();
    settle();
    EXPECT_EQ(ctx.settings().LoadConstantValue(QStringLiteral("GlobalSearchFilterMode")), QStringLiteral("2"));
    // The focus is moved out of the panel, then both the button and the panel are told that the
    // mouse has left. The wait gives a delayed hide time to run.
    w->Grid->setFocus();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w->FilterBtn, &leave);
    QCoreApplication::sendEvent(w->FilterPanel, &leave);
    QTest::qWait(250);
    EXPECT_FALSE(w->FilterPanel->isVisible()) << "gone once the mouse left it";
    // Checks the selection that the click on the filter button left in the orders journal.
    TOrdersListForm* journal = OpenOrdersJournal(*desk);
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->Journal().FilterType, int(QuickSelection));
    EXPECT_FALSE(journal->Journal().FilterData.isEmpty());
    // A new order with the client chosen.
    w->NewOrderBtn->click();
    settle();
    const QList<TOrderForm*> orders = windows<TOrderForm>();
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0]->ClientName->currentText(), QStringLiteral("Клиент 3"));
    // Nothing typed: "Не найдено соответствий".
    w->KeyWord->clear();
    w->FindBtn->click();
    EXPECT_TRUE(w->Hits.isEmpty());
    // isHidden() reports the label's own state, whereas isVisible() would also depend on the
    // windows around it.
    EXPECT_FALSE(w->NoResult->isHidden());
}

TEST_P(DispatchWindows, AnIncomingCallOpensTheSearchOnTheCallersNumber)
{
    db::Query(ctx.db(), QStringLiteral("update Клиенты set КлтТел='+7 (916) 123-45-67' where Организация='Клиент 3'")).exec();
    // Nothing is clicked after the call: the window opens with the number already reduced to ten
    // digits and the search already done. The card is found although its phone is stored with
    // brackets and dashes.
    IncomingCall(*desk, QStringLiteral("+79161234567"));
    settle();
    ASSERT_EQ(windows<TGlobalSearchForm>().size(), 1);
    TGlobalSearchForm* w = windows<TGlobalSearchForm>()[0];
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Входящий вызов"));
    EXPECT_EQ(w->KeyWordLabel->text(), QStringLiteral("Номер телефона:"));
    EXPECT_EQ(w->KeyWord->text(), QStringLiteral("9161234567"));
    ASSERT_FALSE(w->Hits.isEmpty());
    EXPECT_EQ(w->Hits[0].name, QStringLiteral("Клиент 3"));
    EXPECT_EQ(w->Hits[0].field, QStringLiteral("Телефон клиента"));
    // Closed before the second call, so the empty list expected below shows that this call opened
    // no search window.
    w->CancelBtn->click();
    settle();
    // Without the right to search: the caller's client card, as before.
    ctx.rights().ACCESS_GLOBAL_SEARCH = false;
    IncomingCall(*desk, QStringLiteral("+79161234567"));
    settle();
    EXPECT_TRUE(windows<TGlobalSearchForm>().isEmpty());
}

TEST_P(DispatchWindows, TheQuickFilterNarrowsTheJournal)
{
    // The journal is opened first and the pointer kept, as the filter is expected to act on this
    // very window.
    TOrdersListForm* journal = OpenOrdersJournal(*desk);
    ASSERT_NE(journal, nullptr);
    QAction* a = desk->Command(cmd::ContragentBtn);
    ASSERT_NE(a, nullptr);
    a->trigger();
    settle();
    ASSERT_EQ(windows<TFastFilterForm>().size(), 1);
    TFastFilterForm* f = windows<TFastFilterForm>()[0];
    checkFit(f);
    // With no client chosen, applying returns false, shows a message and leaves the window open
    // for the steps that follow.
    f->Client->setCurrentIndex(-1);
    EXPECT_FALSE(f->ApplyBtnClick());
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка заполнения"));
    f->ClientSearch->setFocus();
    f->ClientSearch->setText(QStringLiteral("ент 1"));
    // With false the search starts from the top, with true it goes on below the current choice.
    // The sample data must therefore hold at least two clients containing "ент 1", or the second
    // call could not change the choice.
    f->Search(f->Client, f->ClientSearch->text(), false);
    EXPECT_TRUE(f->Client->currentText().contains(QStringLiteral("ент 1")));
    const QString first = f->Client->currentText();
    f->Search(f->Client, QStringLiteral("ент 1"), true);
    EXPECT_NE(f->Client->currentText(), first) << "далее: the next one below";
    const QString chosen = f->Client->currentText();
    f->ApplyBtn->click();
    settle();
    EXPECT_TRUE(windows<TFastFilterForm>().isEmpty());
    EXPECT_EQ(journal->Journal().FilterType, int(TitledSelection));
    // The hint holds at most the first 23 characters of the client's name.
    EXPECT_EQ(journal->Journal().FilterHint, chosen.left(23));
}

TEST_P(DispatchWindows, TheHistoryFindsPerformersAndHandsThemToTheMailings)
{
    // One entry per order, repeats included, because the history is expected to list a performer
    // once for each of his orders.
    QList<int> performers;
    for (int n : {1, 2, 3}) {
        OrderRecord r = samples->order(n, QDateTime(QDate(2024, 4, n), QTime(9, 0)));
        r.OrderNumberShown = false;
        stored(r);
        performers << int(scalar(QStringLiteral("select Исполнитель_ID from Заказы where ID=%1").arg(r.ID)));
    }
    QAction* a = desk->Command(cmd::OrdersHistoryBtn);
    ASSERT_TRUE(a && a->isVisible());
    EXPECT_EQ(a->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
    a->trigger();
    settle();
    ASSERT_EQ(windows<TOrdersHistoryForm>().size(), 1);
    TOrdersHistoryForm* w = windows<TOrdersHistoryForm>()[0];
    checkFit(w);
    // The orders of 1 to 3 April 2024 lie after this start, so all three rows appear without
    // touching the filter.
    EXPECT_EQ(w->DateFrom->date(), QDate(2023, 5, 15)) << "the last year";
    ASSERT_EQ(w->Actions->rowCount(), 3);
    QList<qlonglong> expected;
    for (int p : performers)
        expected << p;
    EXPECT_EQ(w->FoundPerformers(), expected);

    // The export, read back.
    QStringList cells;
    // The workbook is caught here instead of being shown. Row 2 of the sheet is the heading and
    // the data starts at row 3, so grid row r becomes sheet row r + 3: cell {5, 13} is compared
    // with grid row 2, column 13. The cast is needed because the sheet is fetched from a const
    // workbook.
    w->ShowWorkbook = [&](const office::Workbook& b) {
        const office::Sheet& sheet = const_cast<office::Workbook&>(b).sheet(1);
        cells << sheet.text({2, 1}) << sheet.text({3, 8}) << sheet.text({5, 13});
    };
    w->ExportBtn->click();
    EXPECT_EQ(cells, (QStringList{QStringLiteral(" №"), w->Actions->item(0, 8)->text(), w->Actions->item(2, 13)->text()}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Протокол where Действие=:A"), {{QStringLiteral("A"), QStringLiteral("Экспорт истории заказов")}}), 1);

    // The mailings take the performers found.
    w->MailSenderBtn->click();
    settle();
    ASSERT_EQ(windows<TSenderForm>().size(), 1);
    QList<int> ids;
    for (int p : performers)
        if (!ids.contains(p))
            ids << p;
    QList<int> cond = windows<TSenderForm>()[0]->Cond;
    // Neither order nor repetition matters for the recipients. Both lists are sorted, and repeats
    // are dropped from the second only after sorting, since std::unique removes adjacent
    // duplicates only.
    std::sort(cond.begin(), cond.end());
    std::sort(ids.begin(), ids.end());
    cond.erase(std::unique(cond.begin(), cond.end()), cond.end());
    EXPECT_EQ(cond, ids);
    w->SMSSenderBtn->click();
    settle();
    ASSERT_EQ(windows<TNotificationManagerForm>().size(), 1);
    EXPECT_FALSE(windows<TNotificationManagerForm>()[0]->Cond.isEmpty());

    // A volume bound that is no number: a message, the rows stay.
    w->VOLFrom->setText(QStringLiteral("пять"));
    w->ApplyBtn->click();
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка заполнения"));
    EXPECT_EQ(w->Actions->rowCount(), 3);
    w->Reset();
    EXPECT_TRUE(w->VOLFrom->text().isEmpty());

    // Without the rights of the mailings the history offers neither.
    for (TChildForm* m : QList<TChildForm*>{windows<TSenderForm>()[0], windows<TNotificationManagerForm>()[0], w})
        m->CloseWindow();
    // The old history window may be deleted here, so w must not be used again until it is set to
    // the newly opened one. The rights are withdrawn in between, so that the new window is built
    // without them.
    settle();
    ctx.rights().ACCESS_CONTROL_MAIL = false;
    ctx.rights().ACCESS_CONTROL_SMS_LIST = false;
    desk->Command(cmd::OrdersHistoryBtn)->trigger();
    settle();
    ASSERT_EQ(windows<TOrdersHistoryForm>().size(), 1);
    w = windows<TOrdersHistoryForm>()[0];
    ASSERT_EQ(w->Actions->rowCount(), 3);
    EXPECT_FALSE(w->MailSenderBtn->isVisible());
    EXPECT_FALSE(w->SMSSenderBtn->isVisible());
    // click() works on a hidden button as long as it is enabled, so this also checks that the
    // action behind it opens nothing.
    w->MailSenderBtn->click();
    w->SMSSenderBtn->click();
    settle();
    EXPECT_TRUE(windows<TSenderForm>().isEmpty());
    EXPECT_TRUE(windows<TNotificationManagerForm>().isEmpty());
}

// The history's performer search drops its list under "Исполнитель:":
// typing narrows it by name (and phone or INN), "Применить" picks the
// highlighted performer and reloads; "Отменить поиск" closes it. The make
// search chooses the first make containing the text.
TEST_P(DispatchWindows, TheHistorySearchesPerformersAndMakes)
{
    QList<qlonglong> performers;
    for (int n : {1, 2, 3}) {
        OrderRecord r = samples->order(n, QDateTime(QDate(2024, 4, n), QTime(9, 0)));
        r.OrderNumberShown = false;
        stored(r);
        performers << scalar(QStringLiteral("select Исполнитель_ID from Заказы where ID=%1").arg(r.ID));
    }
    desk->Command(cmd::OrdersHistoryBtn)->trigger();
    settle();
    ASSERT_EQ(windows<TOrdersHistoryForm>().size(), 1);
    TOrdersHistoryForm* w = windows<TOrdersHistoryForm>()[0];
    // Widgets on a tab page that is not current are never visible, so the performer page must be
    // shown before the panel's visibility means anything.
    w->Pages->setCurrentIndex(1);
    EXPECT_FALSE(w->WorkerSearchPanel->isVisible());
    EXPECT_EQ(w->WorkerSearch->placeholderText(), u" Найти");

    const auto nameOf = [this](qlonglong id) {
        db::Query q = query(QStringLiteral("select Исполнитель from Исполнители where ID=%1").arg(id));
        q.open();
        return q.str(QStringLiteral("Исполнитель"));
    };
    const QString wanted = nameOf(performers[1]);
    // Taking the focus is what opens the list. With nothing typed it holds the active performers,
    // unfiltered.
    w->WorkerSearch->setFocus();
    settle();
    ASSERT_TRUE(w->WorkerSearchPanel->isVisible());
    EXPECT_TRUE(w->WorkerNext->isVisible());
    EXPECT_EQ(w->WorkerGrid->count(),
              int(scalar(QStringLiteral("select count(*) from Исполнители where Активно=:A"),
                         {{QStringLiteral("A"), ctx.db().dialect().GetBool(true)}})));
    // Each character is sent as the text of a key event with no particular key code, so Cyrillic
    // letters arrive unchanged. Unlike setText(), this also counts as editing by the user.
    const auto type = [](QLineEdit* e, const QString& text) {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    };
    // Typed in lower case to show that case does not matter; the full name leaves the wanted
    // performer highlighted.
    type(w->WorkerSearch, wanted.toLower());
    ASSERT_NE(w->WorkerGrid->currentItem(), nullptr);
    EXPECT_EQ(w->WorkerGrid->currentItem()->text(), wanted);
    w->ApplyBtn->click();
    settle();
    EXPECT_FALSE(w->WorkerSearchPanel->isVisible());
    EXPECT_EQ(w->Worker->currentText(), wanted);
    // Checked before the loop, which would pass without testing anything if the list were empty.
    ASSERT_FALSE(w->FoundPerformers().isEmpty());
    for (qlonglong id : w->FoundPerformers())
        EXPECT_EQ(nameOf(id), wanted);

    // "Отменить поиск" closes the list and hands the focus to "Применить".
    w->Worker->setFocus();
    w->WorkerSearch->setFocus();
    settle();
    ASSERT_TRUE(w->WorkerSearchPanel->isVisible());
    w->NoWorkerSearchBtn->clicked();
    settle();
    EXPECT_FALSE(w->WorkerSearchPanel->isVisible());
    EXPECT_TRUE(w->ApplyBtn->hasFocus());
    EXPECT_TRUE(w->WorkerSearch->text().isEmpty());

    // The make search.
    if (w->AutoCombo->count() > 1) {
        const QString make = w->AutoCombo->itemText(w->AutoCombo->count() - 1);
        w->AutoSearch->setFocus();
        settle();
        EXPECT_TRUE(w->AutoNext->isVisible());
        type(w->AutoSearch, make.toLower());
        EXPECT_EQ(w->AutoCombo->currentText(), make);
        w->AutoNext->clicked();  // nothing after the last: the choice stays
        EXPECT_EQ(w->AutoCombo->currentText(), make);
    }
    checkFit(w);
}
