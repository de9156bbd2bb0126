// The order window against what is stored, driven through its controls on
// both databases: typed quantities reach the stored order, the pay type
// lists show what the record holds, the client and performer sums are typed
// only with their right and never while frozen, writes of other commands
// are not undone by a window opened before them, a failed save keeps the
// window and what was typed, and an error in a bulk window's handler leaves
// the program running.
#include "OrderTestSupport.h"
#include "journal/windows/JournalCommands.h"
#include "order/BulkOrders.h"
#include "order/OrderOpening.h"
#include "order/windows/BulkOrderForms.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderOpen.h"
#include "order/windows/OrderUnit.h"
#include "shell/ChangeNotifier.h"
#include "shell/PayTypes.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"
#include "ui/ErrorReport.h"
#include "ui/MoneyEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace kv;
using kv::test::OrderDbTest;

namespace {

void settleEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Replaces what the field holds by the keys typed, as a user does: the
// old text is selected and erased first.
void retype(QLineEdit* e, const char* keys)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, keys);
}

}  // namespace

class OrderRoad : public OrderDbTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        ctx.env().InternetServer = server();
        ctx.env().WorkDir = tdb().dir().path();
        openWindowsContext();
        ui::SetApplicationErrorReporter([this](const QString& m) { errors << m; });
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        BindOrderCommands(*desk);
        commands = TOrderCommands::Of(*desk);
        commands->Files = std::make_shared<DiskOrderFileStore>(fileRoot);
        commands->Keys = [] { return DuplicateKeys{}; };
        desk->resize(1400, 900);
        desk->show();
        settleEvents();
    }
    void TearDown() override
    {
        ctx.db().setStatementHook({});
        desk.reset();
        settleEvents();
        ui::SetApplicationErrorReporter({});
        OrderDbTest::TearDown();
    }
    int storedOrder(int n, const std::function<void(OrderRecord&)>& change = {})
    {
        OrderRecord r = samples->order(n, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
        r.OrderNumberShown = false;
        if (change)
            change(r);
        stored(r);
        return r.ID;
    }
    int windows()
    {
        int n = 0;
        for (TChildForm* c : desk->ChildWindows())
            n += qobject_cast<TOrderForm*>(c) != nullptr;
        return n;
    }
    QVariant cell(const QString& table, const QString& column, int id)
    {
        db::Query q(ctx.db(), QStringLiteral("select %1 from %2 where %3=:ID")
                                  .arg(column, table, table == u"Оплата" ? QStringLiteral("Заказ_ID") : QStringLiteral("ID")));
        q.bind(QStringLiteral("ID"), id).open();
        return q.eof() ? QVariant() : q.value(column);
    }

    std::unique_ptr<TDesktopForm> desk;
    TOrderCommands* commands = nullptr;
    QStringList errors;
};
KV_INSTANTIATE_DB_TEST(OrderRoad);

// Kilometres, tonnes and cubic metres typed on the payment page are stored,
// also a stored value erased and typed anew, and the window opened again
// shows them.
TEST_P(OrderRoad, QuantitiesTypedOnThePaymentPageAreStored)
{
    const int id = storedOrder(1);
    ASSERT_EQ(cell(QStringLiteral("Оплата"), QStringLiteral("Пробег"), id).toDouble(), 120);
    TOrderForm* w = commands->LoadOrder(id, 2);
    ASSERT_NE(w, nullptr);
    settleEvents();
    EXPECT_EQ(w->KM->text(), "120");
    retype(w->KM, "150");
    retype(w->TN, "3,5");
    retype(w->KB, "12");
    w->OKBtn->click();
    settleEvents();
    ASSERT_EQ(windows(), 0) << dialogs.lastText().toStdString();
    EXPECT_EQ(cell(QStringLiteral("Оплата"), QStringLiteral("Пробег"), id).toDouble(), 150);
    EXPECT_EQ(cell(QStringLiteral("Оплата"), QStringLiteral("Тоннаж"), id).toDouble(), 3.5);
    EXPECT_EQ(cell(QStringLiteral("Оплата"), QStringLiteral("Кубометры"), id).toDouble(), 12);

    w = commands->LoadOrder(id, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->KM->text(), "150");
    EXPECT_EQ(w->TN->text(), "3,5");
    EXPECT_EQ(w->KB->text(), "12");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A chosen client brings its card's pay type: the list shows it, choosing
// the shown one again keeps it, and the stored order holds it.
TEST_P(OrderRoad, ThePayTypeListShowsWhatTheRecordHolds)
{
    const int id = storedOrder(1);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    settleEvents();
    const int last = int(ctx.caches().PAY_TYPE.size()) - 1;
    ASSERT_GE(last, 2);
    const int stored = w->Model().record.ClientPayType;
    EXPECT_EQ(w->ClientPayType->currentIndex(), stored);
    // Another client whose card asks for another pay type.
    const QString other = w->ClientName->currentText() == u"Клиент 3" ? QStringLiteral("Клиент 2") : QStringLiteral("Клиент 3");
    const int card = stored == 2 ? 3 : 2;
    exec(QStringLiteral("update Клиенты set PayType=:P where Организация=:N"), {{QStringLiteral("P"), card}, {QStringLiteral("N"), other}});
    const int expected = GetPayTypeForField(card, last);
    ASSERT_NE(expected, stored);
    dialogs.defaultAnswer = false;
    w->ClientName->setCurrentIndex(w->ClientName->findText(other));
    settleEvents();
    EXPECT_EQ(w->Model().record.ClientPayType, expected);
    EXPECT_EQ(w->ClientPayType->currentIndex(), expected);
    w->ClientPayType->setCurrentIndex(expected);
    EXPECT_EQ(w->Model().record.ClientPayType, expected);
    dialogs.defaultAnswer = true;
    w->OKBtn->click();
    settleEvents();
    ASSERT_EQ(windows(), 0) << dialogs.lastText().toStdString();
    EXPECT_EQ(cell(QStringLiteral("Оплата"), QStringLiteral("Нал"), id).toInt(), GetPayTypeForBase(expected));
}

// Without "Ручная правка суммы заказа" the client's and the performer's sums
// are read-only and what is typed there is never stored; the program still
// computes them. With the right, a typed sum is stored.
TEST_P(OrderRoad, SumsAreTypedOnlyWithTheirRights)
{
    const int id = storedOrder(1);
    const Money summ = money(QStringLiteral("select Сумма from Оплата where Заказ_ID=:ID"), {{QStringLiteral("ID"), id}});
    const Money worker = money(QStringLiteral("select СуммаИсполнителю from Оплата where Заказ_ID=:ID"), {{QStringLiteral("ID"), id}});
    ctx.rights().ACCESS_ORDER_CLT_INPUT = false;
    ctx.rights().ACCESS_ORDER_WRK_INPUT = false;
    TOrderForm* w = commands->LoadOrder(id, 2);
    ASSERT_NE(w, nullptr);
    settleEvents();
    EXPECT_TRUE(w->Summ->isReadOnly());
    EXPECT_TRUE(w->ClientSumm->isReadOnly());
    EXPECT_TRUE(w->WorkerMoney->isReadOnly());
    retype(w->Summ, "99999");
    retype(w->WorkerMoney, "77777");
    // Another road to the same handlers: refused as well.
    w->Model().SummTyped(Money::fromKopecks(5'555'500));
    w->Model().WorkerMoneyTyped(Money::fromKopecks(4'444'400));
    retype(w->KM, "130");
    w->OKBtn->click();
    settleEvents();
    ASSERT_EQ(windows(), 0) << dialogs.lastText().toStdString();
    EXPECT_EQ(money(QStringLiteral("select Сумма from Оплата where Заказ_ID=:ID"), {{QStringLiteral("ID"), id}}), summ);
    EXPECT_EQ(money(QStringLiteral("select СуммаИсполнителю from Оплата where Заказ_ID=:ID"), {{QStringLiteral("ID"), id}}), worker);
    EXPECT_EQ(cell(QStringLiteral("Оплата"), QStringLiteral("Пробег"), id).toDouble(), 130);

    ctx.rights().ACCESS_ORDER_CLT_INPUT = true;
    ctx.rights().ACCESS_ORDER_WRK_INPUT = true;
    w = commands->LoadOrder(id, 2);
    ASSERT_NE(w, nullptr);
    settleEvents();
    EXPECT_FALSE(w->Summ->isReadOnly());
    retype(w->Summ, "12345");
    w->OKBtn->click();
    settleEvents();
    ASSERT_EQ(windows(), 0) << dialogs.lastText().toStdString();
    EXPECT_EQ(money(QStringLiteral("select Сумма from Оплата where Заказ_ID=:ID"), {{QStringLiteral("ID"), id}}),
              Money::fromKopecks(1'234'500));
}

// A frozen client or performer sum is read-only, without its calculator;
// "Заморозить сумму" taken off makes it typeable again.
TEST_P(OrderRoad, AFrozenSumIsReadOnly)
{
    const int id = storedOrder(2, [](OrderRecord& r) {
        r.FixClientMoney = true;
        r.FixWorkerMoney = true;
    });
    TOrderForm* w = commands->LoadOrder(id, 2);
    ASSERT_NE(w, nullptr);
    settleEvents();
    EXPECT_TRUE(w->Summ->isReadOnly());
    EXPECT_TRUE(w->WorkerMoney->isReadOnly());
    EXPECT_FALSE(w->ClientCalcBtn->isVisibleTo(w));
    const Money summ = w->Model().record.Summ;
    retype(w->Summ, "99999");
    EXPECT_EQ(w->Model().record.Summ, summ);

    w->CalcSubMenuClick();
    QAction* freeze = w->CalcMenu->findChild<QAction*>(QStringLiteral("FixClientMoney"));
    ASSERT_NE(freeze, nullptr);
    w->CalcMenu->hide();
    freeze->trigger();
    settleEvents();
    EXPECT_FALSE(w->Summ->isReadOnly());
    EXPECT_TRUE(w->WorkerMoney->isReadOnly());
    retype(w->Summ, "12345");
    EXPECT_EQ(w->Model().record.Summ, Money::fromKopecks(1'234'500));
}

// Bulk marks and the notes written while a window with changes of its own
// is open: its save meets "Одновременный доступ" and undoes nothing. A window
// with nothing typed reads the order again and then stores over it safely.
TEST_P(OrderRoad, WritesOfOtherCommandsAreNotUndoneByAnEarlierWindow)
{
    const int id = storedOrder(3);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    settleEvents();
    retype(w->Gruz, "Piano");

    BulkMarks marks;
    marks.clientPayment = PaymentMark{};
    marks.clientDocs = DocsMark{true, QDate(2024, 5, 14), QStringLiteral("оригиналы")};
    marks.recalculateProfit = false;
    ASSERT_TRUE(ApplyBulkMarks(ctx, {id}, marks).ok());
    ASSERT_TRUE(StoreOrderNotes(ctx, id, QStringLiteral("Заказ 3"), QStringLiteral("Заметка журнала")));
    settleEvents();
    EXPECT_TRUE(w->ClientPayment->isChecked());
    dialogs.clear();
    w->OKBtn->click();
    settleEvents();
    EXPECT_EQ(windows(), 1);
    EXPECT_EQ(dialogs.lastTitle(), "Одновременный доступ") << dialogs.lastText().toStdString();
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Заметки"), id).toString(), "Заметка журнала");
    EXPECT_NE(cell(QStringLiteral("Заказы"), QStringLiteral("Груз"), id).toString(), "Piano");
    EXPECT_TRUE(ctx.dialect().GetBoolValue(cell(QStringLiteral("Оплата"), QStringLiteral("ОплатаКлиента"), id)));
    EXPECT_TRUE(ctx.dialect().GetBoolValue(cell(QStringLiteral("Оплата"), QStringLiteral("КлтДокПол"), id)));
    w->CloseWindow();
    settleEvents();

    // Opened again, nothing typed: the next writes are read into it.
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    settleEvents();
    marks = {};
    marks.workerPayment = PaymentMark{};
    ASSERT_TRUE(ApplyBulkMarks(ctx, {id}, marks).ok());
    ASSERT_TRUE(StoreOrderNotes(ctx, id, QStringLiteral("Заметка журнала"), QStringLiteral("Вторая заметка")));
    settleEvents();
    EXPECT_TRUE(w->WorkerPayment->isChecked());
    EXPECT_EQ(w->Comment->toPlainText(), "Вторая заметка");
    retype(w->Gruz, "Piano");
    dialogs.clear();
    w->OKBtn->click();
    settleEvents();
    EXPECT_EQ(windows(), 0) << dialogs.lastTitle().toStdString() << dialogs.lastText().toStdString();
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Груз"), id).toString(), "Piano");
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Заметки"), id).toString(), "Вторая заметка");
    EXPECT_TRUE(ctx.dialect().GetBoolValue(cell(QStringLiteral("Оплата"), QStringLiteral("ОплатаИсполнителю"), id)));
    EXPECT_TRUE(ctx.dialect().GetBoolValue(cell(QStringLiteral("Оплата"), QStringLiteral("ОплатаКлиента"), id)));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A save whose statements fail (the connection lost) tells so, runs nothing
// more, keeps the window and what was typed; once the connection works the
// same window stores it.
TEST_P(OrderRoad, AFailedSaveKeepsTheWindowAndWhatWasTyped)
{
    const int id = storedOrder(4);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    settleEvents();
    retype(w->Gruz, "Piano");
    bool lost = true;
    int run = 0;
    ctx.db().setStatementHook([&](const QString&) {
        if (lost) {
            ++run;
            throw db::DbError(QStringLiteral("Lost connection to server during query"));
        }
    });
    dialogs.clear();
    w->OKBtn->click();
    settleEvents();
    EXPECT_EQ(windows(), 1);
    EXPECT_EQ(dialogs.titles(), QStringList{"Ошибка сохранения"});
    EXPECT_EQ(run, 1) << "nothing runs after the failed statement";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(w->Gruz->text(), "Piano");
    EXPECT_TRUE(w->OKBtn->isEnabled());

    lost = false;
    w->OKBtn->click();
    settleEvents();
    EXPECT_EQ(windows(), 0) << dialogs.lastText().toStdString();
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Груз"), id).toString(), "Piano");
}

// An error in the handler of a bulk window's OK is shown as the general
// error message; the window stays and works once the database does.
TEST_P(OrderRoad, AnErrorInABulkWindowsHandlerLeavesTheProgramRunning)
{
    const int id = storedOrder(5);
    TSetStatusForm status(ctx);
    status.Setup(false);
    status.SetOrders({id});
    status.show();
    settleEvents();
    ASSERT_TRUE(status.ArchiveSheet);
    status.Pager->setCurrentWidget(status.ArchiveSheet);
    status.Status1->setChecked(true);
    bool lost = true;
    ctx.db().setStatementHook([&](const QString&) {
        if (lost)
            throw db::DbError(QStringLiteral("Server has gone away"));
    });
    QTest::mouseClick(status.OKBtn, Qt::LeftButton);
    settleEvents();
    EXPECT_EQ(errors, QStringList{"Server has gone away"});
    EXPECT_TRUE(status.isVisible());
    lost = false;
    QTest::mouseClick(status.OKBtn, Qt::LeftButton);
    settleEvents();
    EXPECT_TRUE(ctx.dialect().GetBoolValue(cell(QStringLiteral("Заказы"), QStringLiteral("Done"), id)));
}

// A write of another command that leaves the order's version (the sent
// mark of a mail, a way list, a power of attorney) reaches a window with
// changes of its own: the marks stored there are shown, and the marks the
// user changed in the window stay as the user set them and are stored.
TEST_P(OrderRoad, MarksChangedInTheWindowOutliveAWriteThatLeavesTheVersion)
{
    const int id = storedOrder(3);
    exec(QStringLiteral("update Оплата set КлтДокПол=:Нет, КлтДокИнфо='', ИспДокПол=:Нет where Заказ_ID=:ID"),
         {{QStringLiteral("Нет"), no()}, {QStringLiteral("ID"), id}});
    TOrderForm* w = commands->LoadOrder(id, 2);
    ASSERT_NE(w, nullptr);
    settleEvents();
    ASSERT_FALSE(w->ClientDocsPass->isChecked());
    ASSERT_TRUE(w->ClientDocsPass->isEnabled());
    w->ClientDocsPass->click();
    retype(w->ClientDocsPassInfo, "originals");
    ASSERT_TRUE(w->Model().record.ClientDocsPass.on);

    // Elsewhere on this workstation: the performer's documents marked and the
    // order's sent mark written, the version left as it was.
    exec(QStringLiteral("update Оплата set ИспДокПол=:Да where Заказ_ID=:ID"), {{QStringLiteral("Да"), yes()}, {QStringLiteral("ID"), id}});
    exec(QStringLiteral("update Заказы set SentState=10100 where ID=:ID"), {{QStringLiteral("ID"), id}});
    ctx.notices().post({QStringLiteral("Заказы"), id, Change::Kind::Changed});
    settleEvents();
    EXPECT_TRUE(w->ClientDocsPass->isChecked());
    EXPECT_EQ(w->ClientDocsPassInfo->text(), "originals");
    EXPECT_TRUE(w->DocsPass->isChecked());

    dialogs.clear();
    w->OKBtn->click();
    settleEvents();
    EXPECT_EQ(windows(), 0) << dialogs.lastTitle().toStdString() << dialogs.lastText().toStdString();
    EXPECT_TRUE(ctx.dialect().GetBoolValue(cell(QStringLiteral("Оплата"), QStringLiteral("КлтДокПол"), id)));
    EXPECT_EQ(cell(QStringLiteral("Оплата"), QStringLiteral("КлтДокИнфо"), id).toString(), "originals");
    EXPECT_TRUE(ctx.dialect().GetBoolValue(cell(QStringLiteral("Оплата"), QStringLiteral("ИспДокПол"), id)));
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("SentState"), id).toInt(), 10100);
}

// A write of another command reaches a window whose only change is still in
// an open cell editor (a value being typed on the information page): what is
// typed is not swept away by the window reading the order again, and the
// save stores it.
TEST_P(OrderRoad, AValueBeingTypedInAGridOutlivesAWriteOfAnotherCommand)
{
    const int id = storedOrder(3);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->InfoPage);
    settleEvents();
    QTableWidget* g = w->InfoGrid;
    ASSERT_GT(g->rowCount(), 0);
    const int position = w->Model().record.Info[0].positionId;
    g->setFocus();
    g->setCurrentCell(0, 1);
    g->editItem(g->item(0, 1));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Gate 7");
    ASSERT_FALSE(w->Model().Changed());

    // The sent mark of a mail written meanwhile, the version left as it was.
    exec(QStringLiteral("update Заказы set SentState=10100 where ID=:ID"), {{QStringLiteral("ID"), id}});
    ctx.notices().post({QStringLiteral("Заказы"), id, Change::Kind::Changed});
    settleEvents();
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Gate 7");
    QTest::keyClick(editor, Qt::Key_Return);
    settleEvents();
    EXPECT_EQ(w->Model().record.Info[0].value, "Gate 7");

    dialogs.clear();
    w->OKBtn->click();
    settleEvents();
    EXPECT_EQ(windows(), 0) << dialogs.lastTitle().toStdString() << dialogs.lastText().toStdString();
    db::Query q(ctx.db(), QStringLiteral("select ПозИнфо from Инфо where Заказ_ID=:ID and Позиция_ID=:P"));
    q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("P"), position).open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.str(QStringLiteral("ПозИнфо")), "Gate 7");
}
