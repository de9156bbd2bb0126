// The order window in the main window, driven through its controls: opened
// from the journal and the ribbon, edited and stored (the journal's row shows
// the change), created, duplicated, closed with a question, locked to view
// only, its payment panel with the central bank's rate fetched in the
// background, its menus and calculators, dropped files, the notes without
// the window, the exchange slots on activation, and its texts at 9 and 12 pt.
#include "OrderTestSupport.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/OpenOrderMarks.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderNotesUnit.h"
#include "order/windows/OrderOpen.h"
#include "firms/windows/PayCondManagerUnit.h"
#include "ui/CatalogueList.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "support/AllRights.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "ui/HtmlLabel.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <atomic>

using namespace kv;
using kv::test::OrderDbTest;

namespace {

// processEvents() by itself does not deliver deferred deletions outside an event loop, so closed
// windows would stay alive and be counted. They are sent explicitly, and three passes are made
// because a deletion or a handler may post further events.
void settleEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Picks an entry by its exact text and fails when the list lacks it. The ASSERT leaves this helper
// alone; the calling test goes on. setCurrentIndex does not emit activated(), so a reaction tied
// to that signal has to be triggered separately.
void choose(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString() << " in " << box->objectName().toStdString();
    box->setCurrentIndex(i);
}

}  // namespace

// Runs the order window inside a real desktop window on a test database. Tests open windows
// through commands or the journal, act on the controls, let events settle, and then compare the
// window, its record and the database rows. Questions are answered in advance through dialogs,
// which also keeps the titles and texts shown.
class OrderWindows : public OrderDbTest {
public:
    void SetUp() override
    {
        // The base comes first here and last in TearDown, so the desktop lives entirely within the
        // context and the database it uses.
        OrderDbTest::SetUp();
        ctx.env().InternetServer = server();
        ctx.env().WorkDir = tdb().dir().path();
        openWindowsContext();
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        BindOrderCommands(*desk);
        // Asked for after BindOrderCommands, which ties the order commands to this desktop. The
        // replacements below are made before a window is opened.
        commands = TOrderCommands::Of(*desk);
        commands->Files = std::make_shared<DiskOrderFileStore>(fileRoot);
        // Gives empty duplicate keys in place of whatever the commands hold by default.
        commands->Keys = [] { return DuplicateKeys{}; };
        desk->resize(1400, 900);
        desk->show();
        settleEvents();
    }
    void TearDown() override
    {
        // The desktop goes before the base is torn down, and the settling after it lets deferred
        // deletions run while the context still exists.
        desk.reset();
        settleEvents();
        OrderDbTest::TearDown();
    }
    // Stores sample number n and returns its ID. A test can later ask samples for the same n to
    // learn what the window should show, as the start date does not matter for the names and sums
    // compared.
    int storedOrder(int n, const QDateTime& start = QDateTime(QDate(2024, 5, 20), QTime(9, 0)))
    {
        OrderRecord r = samples->order(n, start);
        r.OrderNumberShown = false;
        stored(r);
        return r.ID;
    }
    TOrdersListForm* journal()
    {
        TOrdersListForm* j = OpenOrdersJournal(*desk);
        // The journal has to be open before the order windows are attached to it; without this
        // step its keys would have no order window to open.
        AttachOrderWindowsToJournal(*desk);
        settleEvents();
        return j;
    }
    // Finds the row by the ID in column 0 and gives -1 when the order is not listed. Ask again
    // after a save rather than keep the number, since a refreshed journal may place the row
    // elsewhere.
    int rowOf(TOrdersListForm* j, int id)
    {
        for (int r = 0; r < j->Grid->RowCount(); ++r)
            if (j->Grid->Model()->index(r, 0).data().toLongLong() == id)
                return r;
        return -1;
    }
    // Other child windows, such as the journal or the payment terms, fail the cast and are left
    // out, so an empty list means that no order window is open, not that the desktop is empty.
    QList<TOrderForm*> orderWindows()
    {
        QList<TOrderForm*> l;
        for (TChildForm* c : desk->ChildWindows())
            if (auto* w = qobject_cast<TOrderForm*>(c))
                l << w;
        return l;
    }
    // Reads the stored value past the window and its record. The column is put into the SQL text
    // because a name cannot be a bound parameter; the callers pass literals. The ID is bound.
    QString cellOf(int id, const QString& column)
    {
        db::Query q(ctx.db(), QStringLiteral("select %1 from Заказы where ID=:ID").arg(column));
        q.bind(QStringLiteral("ID"), id).open();
        return q.str(column);
    }

    std::unique_ptr<TDesktopForm> desk;
    // Not owned here: it comes from the desktop, so it must not be used once desk is reset.
    TOrderCommands* commands = nullptr;
};
// The tests are parameterised by database and run through this line. server() tells a test which
// kind it has got, as the layout test uses it to run on one kind only.
KV_INSTANTIATE_DB_TEST(OrderWindows);

// Follows one order from the journal's row through the window and back: opened by key, changed,
// stored by OK, shown in the row. A second round stores it unchanged and must leave no trace.
TEST_P(OrderWindows, TheJournalOpensAnOrderWhoseSavedChangeItsRowShows)
{
    const int id = storedOrder(1);
    TOrdersListForm* j = journal();
    ASSERT_NE(j, nullptr);
    const int row = rowOf(j, id);
    ASSERT_GE(row, 0);
    j->Grid->SelectRow(row);
    // F2 on the journal opens the order.
    QTest::keyClick(j->Grid, Qt::Key_F2);
    settleEvents();
    ASSERT_EQ(orderWindows().size(), 1);
    TOrderForm* w = orderWindows().first();
    EXPECT_EQ(w->objectName(), "OrderForm1");
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Редактирование заказа  —  %1  —  ").arg(id)))
        << w->windowTitle().toStdString();
    EXPECT_EQ(w->OKBtn->text(), "Сохранить");
    // OkTag follows the state of the window: 1 for a stored order that can be changed, 0 for one
    // not stored yet, -1 for viewing only. The caption of OKBtn changes with it.
    EXPECT_EQ(w->OkTag(), 1);
    EXPECT_EQ(w->Pager->currentWidget(), w->OrderPage);
    EXPECT_EQ(w->ClientName->currentText(), samples->order(1, {}).ClientName);
    EXPECT_EQ(w->Summ->value(), samples->order(1, {}).Summ);
    // An open window of a stored order holds one row in UseNow; after the window is closed the
    // table is empty again.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow where Order_ID=:ID"), {{QStringLiteral("ID"), id}}), 1);

    // The notes typed with a line break, the cargo typed, stored by OK; the
    // journal's row follows.
    w->Comment->setPlainText(QStringLiteral("Позвонить; за час\nПодъезд со двора"));
    w->Gruz->setFocus();
    w->Gruz->selectAll();
    w->Gruz->insert(QStringLiteral("Пианино"));
    w->OKBtn->click();
    settleEvents();
    EXPECT_TRUE(orderWindows().isEmpty()) << dialogs.titles().join(u',').toStdString();
    EXPECT_EQ(cellOf(id, QStringLiteral("Заметки")), QStringLiteral("Позвонить; за час\nПодъезд со двора"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow")), 0);
    EXPECT_EQ(cellOf(id, QStringLiteral("Груз")), QStringLiteral("Пианино"));
    // Column 12 is looked up through the journal's columns, because its place in the grid is not
    // fixed by that number. The row is looked up again as well, after the refresh.
    const int cargo = j->Journal().columns().GetColumnIndex(12);
    EXPECT_EQ(j->Grid->Model()->index(rowOf(j, id), cargo).data().toString(), QStringLiteral("Пианино"));

    // Opened again and stored unchanged: nothing is written.
    QTest::keyClick(j->Grid, Qt::Key_F3);
    settleEvents();
    ASSERT_EQ(orderWindows().size(), 1);
    w = orderWindows().first();
    // F3 opens the same order on the payment page, where F2 opened it on the order page.
    EXPECT_EQ(w->Pager->currentWidget(), w->PaymentPage);
    // Counted while the window is open, so opening is not part of the comparison. An equal count
    // after OK shows that the unchanged order left no new entry.
    const qlonglong logged = scalar(QStringLiteral("select count(*) from Протокол"));
    w->OKBtn->click();
    settleEvents();
    EXPECT_TRUE(orderWindows().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Протокол")), logged);
}

// With "Предлагать отправить SMS при сохранении заказа" on, a stored order
// is handed to the SMS dialog; an unchanged store hands nothing.
TEST_P(OrderWindows, AStoreOffersTheSmsDialogWhenTheSettingAsks)
{
    const int id = storedOrder(12);
    QList<int> offered;
    // Replaces the dialog by a list of the IDs handed over, so the test can tell no offer from one
    // offer and from an offer of the wrong order.
    commands->SmsNotification = [&offered](int orderId) { offered << orderId; };
    TOrderForm* w = commands->LoadOrder(id, 2);
    ASSERT_NE(w, nullptr);
    w->Summ->setFocus();
    w->Summ->selectAll();
    QTest::keyClicks(w->Summ, "12000");
    w->OKBtn->click();  // stored with the setting off
    settleEvents();
    EXPECT_TRUE(orderWindows().isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_TRUE(offered.isEmpty());

    // Switched on between two saves of the same order. The second sum, 12345, must differ from the
    // stored 12000: an unchanged order would offer nothing and the test would say nothing about
    // the setting.
    ctx.options().system.SmsRequest = true;
    w = commands->LoadOrder(id, 2);
    ASSERT_NE(w, nullptr);
    w->Summ->setFocus();
    w->Summ->selectAll();
    QTest::keyClicks(w->Summ, "12345");
    w->OKBtn->click();
    settleEvents();
    EXPECT_TRUE(orderWindows().isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(offered, QList<int>{id});
}

// Another workstation saved the order after this window read it: OK stores
// nothing, says so, and the window stays open with what the user typed.
TEST_P(OrderWindows, ASaveOverAnotherWorkstationsSaveIsRefusedAndKeepsTheWindow)
{
    const int id = storedOrder(5);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    settleEvents();
    // Written straight to the table behind the window's back. Версия goes up with the cargo, so
    // the version this window read is out of date by the time OK is clicked.
    exec(QStringLiteral("update Заказы set Груз='Их груз', Версия=Версия+1 where ID=:ID"), {{QStringLiteral("ID"), id}});

    w->Comment->setPlainText(QStringLiteral("Моя заметка"));
    dialogs.clear();
    dialogs.defaultAnswer = true;
    w->OKBtn->click();
    settleEvents();
    // An ASSERT, because w is used below: had the window closed, the pointer would be dead after
    // the settling.
    ASSERT_EQ(orderWindows().size(), 1);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("изменен другим пользователем"))) << dialogs.lastText().toStdString();
    EXPECT_EQ(w->Comment->toPlainText(), QStringLiteral("Моя заметка"));
    // The other workstation's cargo stands and the note is not merged into the row: the refused
    // save writes none of its fields.
    EXPECT_EQ(cellOf(id, QStringLiteral("Груз")), QStringLiteral("Их груз"));
    EXPECT_NE(cellOf(id, QStringLiteral("Заметки")), QStringLiteral("Моя заметка"));
}

// A preorder made from an order is created by OK, opened again as a stored
// preorder, changed, and stored back unchanged without a write.
TEST_P(OrderWindows, APreorderIsMadeFromAnOrderAndEditedInItsWindow)
{
    const int id = storedOrder(6);
    // The second argument chooses what is done with the order: 1 and 2 open it, 3 duplicates it, 4
    // edits its notes in a dialog and returns no window, 5 starts a preorder from it.
    TOrderForm* w = commands->LoadOrder(id, 5);
    ASSERT_NE(w, nullptr);
    settleEvents();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Создание предзаказа"));
    EXPECT_EQ(w->OKBtn->text(), "Создать");
    // The new preorder does not carry the ID of the order it came from, so OK inserts a row
    // instead of updating one.
    EXPECT_EQ(w->Model().record.ID, 0);
    const qlonglong before = scalar(QStringLiteral("select count(*) from Предзаказы"));
    w->OKBtn->click();
    settleEvents();
    ASSERT_TRUE(orderWindows().isEmpty()) << dialogs.titles().join(u',').toStdString() << dialogs.lastText().toStdString();
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from Предзаказы")), before + 1);
    // The largest ID is the new row's, as the count above has just grown by exactly one.
    const int preorder = int(scalar(QStringLiteral("select max(ID) from Предзаказы")));

    TOrderForm* p = commands->EditPreorder(preorder);
    ASSERT_NE(p, nullptr);
    settleEvents();
    EXPECT_TRUE(p->objectName().startsWith(QStringLiteral("PreorderForm"))) << p->objectName().toStdString();
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Редактирование предзаказа  —  %1").arg(preorder));
    EXPECT_EQ(p->OKBtn->text(), "Сохранить");
    p->Comment->setPlainText(QStringLiteral("Перезвонить; вечером\nПосле 18"));
    p->OKBtn->click();
    settleEvents();
    ASSERT_TRUE(orderWindows().isEmpty()) << dialogs.lastText().toStdString();
    const auto notes = [&] {
        db::Query q(ctx.db(), QStringLiteral("select Заметки from Предзаказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), preorder).open();
        return q.str(QStringLiteral("Заметки"));
    };
    EXPECT_EQ(notes(), QStringLiteral("Перезвонить; вечером\nПосле 18"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Предзаказы")), before + 1);

    // Opened again and closed by OK unchanged: nothing is written.
    p = commands->EditPreorder(preorder);
    ASSERT_NE(p, nullptr);
    settleEvents();
    // Takes the whole row as name=value texts. NULL is written as "(null)", so a save that turned
    // a NULL into an empty string would show as a difference.
    const auto row = [&] {
        db::Query q(ctx.db(), QStringLiteral("select * from Предзаказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), preorder).open();
        QStringList l;
        for (const QString& f : q.fieldNames())
            l << f + u'=' + (q.isNull(f) ? QStringLiteral("(null)") : q.value(f).toString());
        return l;
    };
    // Row and log are both read after the window is open, so whatever OK changes shows in one of
    // the two.
    const QStringList stored = row();
    const qlonglong logged = scalar(QStringLiteral("select count(*) from Протокол"));
    p->OKBtn->click();
    settleEvents();
    EXPECT_TRUE(orderWindows().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Протокол")), logged);
    EXPECT_EQ(row(), stored);
    EXPECT_EQ(notes(), QStringLiteral("Перезвонить; вечером\nПосле 18"));
}

TEST_P(OrderWindows, AnOrderOpenInAWindowIsOfferedBeforeASecondOne)
{
    const int id = storedOrder(2);
    TOrderForm* first = commands->LoadOrder(id, 1);
    ASSERT_NE(first, nullptr);
    // "No" to the question brings back the window already open: the same pointer, and still one
    // window. "Yes", further down, makes a second one.
    dialogs.answers = {false};
    TOrderForm* again = commands->LoadOrder(id, 1);
    EXPECT_EQ(again, first);
    EXPECT_EQ(dialogs.titles(), QStringList{"Повторное открытие"});
    EXPECT_EQ(orderWindows().size(), 1);
    dialogs.clear();
    dialogs.answers = {true};
    TOrderForm* second = commands->LoadOrder(id, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The marks are counted per window and not per order, which is why closing one of the two must
    // remove a single row.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow where Order_ID=:ID"), {{QStringLiteral("ID"), id}}), 2);
    // Closing one window leaves the other one's mark.
    second->CloseWindow();
    settleEvents();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow where Order_ID=:ID"), {{QStringLiteral("ID"), id}}), 1);
    // A duplicate holds no ID of its own: it is not asked about.
    dialogs.clear();
    TOrderForm* copy = commands->LoadOrder(id, 3);
    ASSERT_NE(copy, nullptr);
    // With no ID there is nothing for the question about a second window to compare, and no mark
    // for closing the copy to remove: the first window's mark is still there at the end.
    EXPECT_TRUE(copy->Order_ID().isEmpty());
    EXPECT_EQ(copy->windowTitle(), QStringLiteral("Дублирование заказа"));
    copy->CloseWindow();
    settleEvents();
    dialogs.answers = {true};
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow where Order_ID=:ID"), {{QStringLiteral("ID"), id}}), 1);
}

// Takes a new order through its states in one window: empty, filled, closing refused, stored by
// SaveBtn, closed without a question. The window survives the save and changes from creating to
// editing.
TEST_P(OrderWindows, ANewOrderIsCreatedFromTheRibbonAndStoredByWrite)
{
    ASSERT_TRUE(desk->RunCommand(cmd::OrderCreateBtn));
    settleEvents();
    ASSERT_EQ(orderWindows().size(), 1);
    TOrderForm* w = orderWindows().first();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Создание заказа"));
    EXPECT_EQ(w->OKBtn->text(), "Создать");
    EXPECT_EQ(w->OkTag(), 0);
    const OrderRecord sample = samples->order(3, QDateTime(QDate(2024, 5, 15), QTime(9, 0)));
    choose(w->ClientName, sample.ClientName);
    choose(w->ClientFaceCombo, sample.ClientFaceCombo);
    choose(w->AutoType, sample.AutoType);
    choose(w->WorkerName, sample.WorkerName);
    choose(w->OrderSourceCombo, sample.OrderSourceCombo);
    w->Summ->setFocus();
    w->Summ->clear();
    QTest::keyClicks(w->Summ, "15000");
    // The record follows the field while the user types; a save takes the sum from there without a
    // separate step to collect it.
    EXPECT_EQ(w->Model().record.Summ, Money::fromDouble(15000));

    // Closing it now asks; "Нет" keeps it with its data.
    dialogs.answers = {false};
    w->CancelBtn->click();
    settleEvents();
    ASSERT_EQ(orderWindows().size(), 1);
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Закрытие окна"));
    EXPECT_EQ(w->ClientName->currentText(), sample.ClientName);

    // "Записать": stored, and the window goes on as the stored order's.
    dialogs.clear();
    const qlonglong before = scalar(QStringLiteral("select count(*) from Заказы"));
    w->SaveBtn->click();
    settleEvents();
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from Заказы")), before + 1) << dialogs.titles().join(u',').toStdString()
                                                                                << dialogs.lastText().toStdString();
    // Empty until now, the ID appears in the same window after SaveBtn; caption, button and mark
    // follow from it.
    const int id = w->Order_ID().toInt();
    EXPECT_GT(id, 0);
    EXPECT_EQ(w->OKBtn->text(), "Сохранить");
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Редактирование заказа")));
    // The sum is kept in Оплата, linked by Заказ_ID, so a check of Заказы alone would miss a lost
    // payment row.
    EXPECT_EQ(money(QStringLiteral("select Сумма from Оплата where Заказ_ID=:ID"), {{QStringLiteral("ID"), id}}),
              Money::fromDouble(15000));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow where Order_ID=:ID"), {{QStringLiteral("ID"), id}}), 1);
    // Nothing changed since: closing asks nothing and removes the mark.
    dialogs.clear();
    w->CancelBtn->click();
    settleEvents();
    EXPECT_TRUE(orderWindows().isEmpty());
    // The save made the stored state the new point of comparison. Before it, the same click on
    // CancelBtn asked; now nothing differs and nothing is asked.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow")), 0);
}

// The fields a save needs carry a red asterisk; a save refused for an empty
// one puts the focus on it, on the order page.
TEST_P(OrderWindows, TheRequiredFieldsAreMarkedAndARefusedSaveFocusesTheFirstEmpty)
{
    ASSERT_TRUE(desk->RunCommand(cmd::OrderCreateBtn));
    settleEvents();
    ASSERT_EQ(orderWindows().size(), 1);
    TOrderForm* w = orderWindows().first();
    // A caption is tied to its field by QLabel's buddy, not by name or position. A field whose
    // label has no buddy set gives nullptr here.
    auto captionOf = [w](QWidget* field) -> QLabel* {
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->buddy() == field)
                return l;
        return nullptr;
    };
    const QString star = QStringLiteral("<font color=\"#FF0000\">*</font>");
    for (QWidget* field : std::initializer_list<QWidget*>{w->ClientName, w->ClientFaceCombo, w->AutoType,
                                                          w->OrderSourceCombo}) {
        QLabel* caption = captionOf(field);
        ASSERT_NE(caption, nullptr) << field->objectName().toStdString();
        EXPECT_TRUE(caption->text().endsWith(star)) << caption->text().toStdString();
    }
    // Fields the settings leave free carry none.
    EXPECT_FALSE(captionOf(w->WorkerName)->text().contains(star));

    const OrderRecord sample = samples->order(3, QDateTime(QDate(2024, 5, 15), QTime(9, 0)));
    choose(w->ClientName, sample.ClientName);
    choose(w->ClientFaceCombo, sample.ClientFaceCombo);
    w->AutoType->setCurrentIndex(-1);
    // Moved away from the order page on purpose: that the pager is back on it afterwards is then
    // the work of the refused save.
    w->Pager->setCurrentWidget(w->PaymentPage);
    // Qt gives the keyboard focus within the active window, so the desktop is made active before
    // the save that should move the focus.
    QApplication::setActiveWindow(desk.get());
    dialogs.clear();
    w->SaveBtn->click();
    settleEvents();
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка заполнения"));
    EXPECT_EQ(w->Pager->currentWidget(), w->OrderPage);
    EXPECT_EQ(w->focusWidget(), w->AutoType);
    // Nothing was stored.
    EXPECT_TRUE(w->Order_ID().isEmpty());
}

TEST_P(OrderWindows, AClosedOrderOpensForViewingOnly)
{
    const int id = storedOrder(4);
    // The mark is set in the table before the window is opened, so the window meets it while
    // loading. yes() supplies the value for true as a bound parameter.
    exec(QStringLiteral("update Заказы set CloseOrder=:Да where ID=:ID"), {{QStringLiteral("Да"), yes()}, {QStringLiteral("ID"), id}});
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->OkTag(), -1);
    EXPECT_EQ(w->OKBtn->text(), "Режим просмотра");
    // isVisibleTo(w) asks whether the button itself is hidden within the window. isVisible() would
    // also be false for a control on a page that is not in front.
    EXPECT_FALSE(w->SaveBtn->isVisibleTo(w));
    for (QWidget* c : std::initializer_list<QWidget*>{w->ClientName, w->Summ, w->Comment, w->ClientPayment, w->KM,
                                                      w->GoToDone, w->Load})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString() << " "
                                     << w->Model().rules.state(c->objectName()).enabled;
    const QStringList rows = {cellOf(id, QStringLiteral("Заметки"))};
    w->OKBtn->click();
    settleEvents();
    EXPECT_EQ(orderWindows().size(), 1);  // OK does nothing
    // A disabled field still accepts text from the program, so this stands for a change that came
    // past the controls. Calling OKBtnClick directly also passes the button; the stored notes must
    // stay as they were even so.
    w->Comment->setPlainText(QStringLiteral("никак"));
    w->OKBtnClick(true);
    EXPECT_EQ(QStringList{cellOf(id, QStringLiteral("Заметки"))}, rows);
    // A slot does not change a locked choice either.
    ctx.exchange().Put(w->Ref(), 8, samples->order(7, {}).ClientName);
    w->TakeOrderSlotsNow();
    // The value put under 8 would set the client of an editable order, as the activation test
    // shows; here the client of sample 4 stays.
    EXPECT_EQ(w->ClientName->currentText(), samples->order(4, {}).ClientName);
}

// A rate the bank could never quote is no rate: the user is told as for a
// failed request, nothing is stored and the sum stays as it was.
TEST_P(OrderWindows, ARateOutOfReasonIsRefusedAndTheSumStays)
{
    exec(QStringLiteral("insert into Валюты (Валюта, Код) values ('Евро', 'EUR')"));
    // Reloads the cached currencies, so that the window opened afterwards offers the one just
    // inserted.
    LoadFinances(ctx.db(), QStringLiteral("руб."), ctx.caches());
    const int id = storedOrder(5);
    // A finite number, so a test for infinity alone would let it pass, yet 100 times it is beyond
    // what a double can hold.
    commands->FetchRate = [](const QString&, const QDate&) -> std::optional<double> { return 1e308; };
    TOrderForm* w = commands->LoadOrder(id, 2);
    ASSERT_NE(w, nullptr);
    const Money before = w->Summ->value();
    choose(w->CurrencyType, QStringLiteral("Евро"));
    w->ClientCurrency->setFocus();
    QTest::keyClicks(w->ClientCurrency, "100");
    dialogs.clear();
    w->ClientPayment->click();
    // The answer comes from the background, so the wait has to run the event loop; a plain sleep
    // here would keep the result from reaching the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->ConvertingCurrency(); }, 5000));
    EXPECT_EQ(dialogs.titles(), QStringList{QStringLiteral("Ошибка связи")});
    EXPECT_EQ(w->Summ->value(), before);
    // The refused rate must not get into the table of currencies either, from where it could be
    // used later.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Валюты where Курс>1000")), 0);
}

// The payment day changed while the bank was still asked for the rate of the
// day before: the late answer of that day neither takes the day back nor
// converts the sum at its rate.
TEST_P(OrderWindows, ALateRateOfADayNoLongerChosenChangesNothing)
{
    exec(QStringLiteral("insert into Валюты (Валюта, Код) values ('Евро', 'EUR')"));
    exec(QStringLiteral("insert into Валюты (Валюта, Код) values ('Доллар', 'USD')"));
    LoadFinances(ctx.db(), QStringLiteral("руб."), ctx.caches());
    const int id = storedOrder(5);
    // Atomic because FetchRate reads it off the test's thread while the test sets it. It holds the
    // bank's answer back until the test has changed the day or the currency.
    std::atomic<bool> release{false};
    commands->FetchRate = [&](const QString&, const QDate& day) -> std::optional<double> {
        // The two days answer differently: the 16th at once with 100, other days with 98.5 after
        // the release. For 100 euros that makes 10000 or 9850, so the sum tells whose rate was
        // taken.
        if (day == QDate(2024, 5, 16))
            return 100;
        while (!release)
            QThread::msleep(5);
        return 98.5;
    };
    TOrderForm* w = commands->LoadOrder(id, 2);
    ASSERT_NE(w, nullptr);
    choose(w->CurrencyType, QStringLiteral("Евро"));
    w->ClientCurrency->setFocus();
    QTest::keyClicks(w->ClientCurrency, "100");
    w->ClientPayment->click();
    ASSERT_EQ(w->ClientPayDate->date(), QDate(2024, 5, 15));
    EXPECT_TRUE(w->ConvertingCurrency());
    // The user takes the next day; its rate comes at once.
    w->ClientPayDate->setDate(QDate(2024, 5, 16));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Summ->value() == Money::fromDouble(10000); }, 5000));
    // Then the answer for the 15th.
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->ConvertingCurrency(); }, 5000));
    settleEvents();
    EXPECT_EQ(w->Model().record.ClientPayment.date, QDate(2024, 5, 16));
    EXPECT_EQ(w->ClientPayDate->date(), QDate(2024, 5, 16));
    // 9850 here would mean that the late answer of the 15th had been applied.
    EXPECT_EQ(w->Summ->value(), Money::fromDouble(10000));

    // Nor does a late rate of a currency the order no longer names.
    release = false;
    w->ClientPayDate->setDate(QDate(2024, 5, 17));
    EXPECT_TRUE(w->ConvertingCurrency());
    choose(w->CurrencyType, QStringLiteral("Доллар"));
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->ConvertingCurrency(); }, 5000));
    settleEvents();
    EXPECT_EQ(w->Summ->value(), Money::fromDouble(10000));
}

// Goes through the payment page in the order a user would: part payment, currency, mark with its
// rate, freezing, due date, OK. Later checks build on earlier steps, as the 9850 from the rate is
// the sum that freezing has to keep.
TEST_P(OrderWindows, ThePaymentPanelMarksFetchesTheRateInTheBackgroundAndFreezes)
{
    exec(QStringLiteral("insert into Валюты (Валюта, Код) values ('Евро', 'EUR')"));
    LoadFinances(ctx.db(), QStringLiteral("руб."), ctx.caches());
    const int id = storedOrder(5);
    // A part payment of 1000 against the order's sum leaves a remainder, which the label names.
    // Once the client's payment is marked the label is empty.
    exec(QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум) values (:ID, 1000)"), {{QStringLiteral("ID"), id}});
    std::atomic<bool> release{false};
    // Counts the requests: one tick of the mark has to ask the bank once.
    std::atomic<int> asked{0};
    commands->FetchRate = [&](const QString& code, const QDate& day) -> std::optional<double> {
        EXPECT_EQ(code, QStringLiteral("EUR"));
        EXPECT_EQ(day, QDate(2024, 5, 15));
        ++asked;
        while (!release)
            QThread::msleep(5);
        return 98.5;
    };
    TOrderForm* w = commands->LoadOrder(id, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->PiecePaymentLabel->isVisibleTo(w));
    EXPECT_TRUE(w->PiecePaymentLabel->text().contains(QStringLiteral("долг")));

    choose(w->CurrencyType, QStringLiteral("Евро"));
    EXPECT_TRUE(w->ClientCurrency->isVisibleTo(w));
    w->ClientCurrency->setFocus();
    QTest::keyClicks(w->ClientCurrency, "100");
    w->ClientPayment->click();
    EXPECT_TRUE(w->ClientPayDate->isVisibleTo(w));
    EXPECT_EQ(w->ClientPayDate->date(), QDate(2024, 5, 15));
    // The window goes on while the bank answers; it is not stored meanwhile.
    EXPECT_TRUE(w->ConvertingCurrency());
    EXPECT_FALSE(w->OKBtn->isEnabled());
    // The timer can fire only if the event loop runs while FetchRate is still held. Had the
    // request blocked the window's thread, the click above would not have returned, as release is
    // set after this.
    bool ticked = false;
    QTimer::singleShot(20, [&] { ticked = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked; }, 2000));
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->ConvertingCurrency(); }, 5000));
    // 100 euros at 98.5 make 9850.
    EXPECT_EQ(w->Summ->value(), Money::fromDouble(9850));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(w->PiecePaymentLabel->text().isEmpty());

    // "Заморозить сумму" from the calculation menu: "По тарифам" leaves the sum.
    w->CalcSubMenuClick();
    QAction* freeze = w->CalcMenu->findChild<QAction*>(QStringLiteral("FixClientMoney"));
    ASSERT_NE(freeze, nullptr);
    freeze->trigger();
    w->CalcMenu->close();
    EXPECT_TRUE(w->Model().record.FixClientMoney);
    // Opened again before the next action is looked up, instead of keeping a pointer from the menu
    // that was closed.
    w->CalcSubMenuClick();
    w->CalcMenu->findChild<QAction*>(QStringLiteral("CalcBtn"))->trigger();
    w->CalcMenu->close();
    EXPECT_EQ(w->Summ->value(), Money::fromDouble(9850));

    // "Срок": the due date in working days, "+" adds the term again.
    w->ClientPaymentLimit->click();
    // 15 May 2024 is a Wednesday. Three working days on, past the weekend of the 18th and 19th,
    // are the 16th, 17th and 20th; "+" goes on from there over the 21st and 22nd to the 23rd.
    EXPECT_EQ(w->ClientPaymentLimitDate->date(), QDate(2024, 5, 20));
    ui::TLinkLabel* plus = w->ClientLimitPlusBtn;
    ASSERT_TRUE(plus->isVisibleTo(w));
    Q_EMIT plus->clicked();
    EXPECT_EQ(w->ClientPaymentLimitDate->date(), QDate(2024, 5, 23));

    w->OKBtn->click();
    settleEvents();
    EXPECT_TRUE(orderWindows().isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(money(QStringLiteral("select Сумма from Оплата where Заказ_ID=:ID"), {{QStringLiteral("ID"), id}}),
              Money::fromDouble(9850));
    EXPECT_EQ(scalar(QStringLiteral("select FixClientMoney from Оплата where Заказ_ID=:ID"), {{QStringLiteral("ID"), id}}), 1);
    // The mark that became set leaves its e-mail event for the messaging.
    ASSERT_EQ(commands->KeptMailEvents.size(), 1);
    EXPECT_EQ(commands->KeptMailEvents[0].event, QStringLiteral("CLT_PAY"));
    EXPECT_EQ(commands->KeptMailEvents[0].orderId, id);
}

// Return in the sum has to do the work of OK without a click: the typed sum is in the table and
// the window is gone.
TEST_P(OrderWindows, EnterInTheOrderSumStoresAndCloses)
{
    const int id = storedOrder(12);
    TOrderForm* w = commands->LoadOrder(id, 2);
    ASSERT_NE(w, nullptr);
    w->Summ->setFocus();
    w->Summ->selectAll();
    QTest::keyClicks(w->Summ, "12345");
    QTest::keyClick(w->Summ, Qt::Key_Return);
    settleEvents();
    EXPECT_TRUE(orderWindows().isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(money(QStringLiteral("select Сумма from Оплата where Заказ_ID=:ID"), {{QStringLiteral("ID"), id}}),
              Money::fromDouble(12345));
}

TEST_P(OrderWindows, TheCalculatorTheConditionsWindowAndDroppedFiles)
{
    const int id = storedOrder(6);
    TOrderForm* w = commands->LoadOrder(id, 2);
    ASSERT_NE(w, nullptr);
    // The calculator of the order sum.
    w->OpenCalculator(w->Summ);
    auto* line = w->findChild<QLineEdit*>(QStringLiteral("CalculatorLine"));
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("1200*3+500"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(w->Summ->value(), Money::fromDouble(4100));
    EXPECT_EQ(w->Model().record.Summ, Money::fromDouble(4100));

    // "( ... )" opens the wordings window; a new wording goes to the box.
    const int more = w->ClientPayCond->count() - 1;
    w->ClientPayCond->setCurrentIndex(more);
    // setCurrentIndex from code does not emit activated(), which Qt keeps for the user's choice,
    // so the signal is sent by hand.
    Q_EMIT w->ClientPayCond->activated(more);
    settleEvents();
    TPayCondManagerForm* conditions = nullptr;
    for (TChildForm* c : desk->ChildWindows())
        if (c->objectName() == QStringLiteral("ClientPayCondForm"))
            conditions = qobject_cast<TPayCondManagerForm*>(c);
    ASSERT_NE(conditions, nullptr);
    EXPECT_EQ(conditions->windowTitle(), QStringLiteral("Условия оплаты клиента"));
    // The entry that opened the window must not stay in the box, or it would be taken for the
    // order's payment terms.
    EXPECT_TRUE(w->ClientPayCond->currentText().isEmpty());
    // Set up before the click below: the input box is modal, and the click does not return until
    // something answers it.
    test::ModalAnswerer answer([](QDialog* d) {
        auto* box = qobject_cast<TInputBoxForm*>(d);
        ASSERT_NE(box, nullptr);
        box->InputText->setText(QStringLiteral("через 10 дней"));
        box->OKBtn->click();
    });
    conditions->Body->NewBtn->click();
    settleEvents();
    // The new wording has to reach three places: the box, the order's record and the cached list
    // that other windows read.
    EXPECT_EQ(w->ClientPayCond->currentText(), QStringLiteral("через 10 дней"));
    EXPECT_EQ(w->Model().record.ClientPayCond, QStringLiteral("через 10 дней"));
    EXPECT_TRUE(ctx.caches().CLT_PAY_COND.contains(QStringLiteral("через 10 дней")));
    conditions->CloseWindow();
    settleEvents();

    // Files dropped on the window; a second of the same name is refused.
    QTemporaryDir dir;
    // Two folders with a file of the same name: the paths differ, so the refusal has to come from
    // comparing names.
    for (const char* name : {"a/акт.pdf", "b/акт.pdf"}) {
        QDir().mkpath(dir.filePath(QString::fromUtf8(name)).section(u'/', 0, -2));
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF");
    }
    w->DropFiles({dir.filePath(QStringLiteral("a/акт.pdf")), dir.filePath(QStringLiteral("b/акт.pdf"))});
    EXPECT_EQ(w->Attachments->rowCount(), 1);
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка добавления"));
    // Without the right to the files nothing is taken, whatever the road.
    ctx.rights().FIELD_FILE.Change = false;
    // Opened after the right is gone. DropFiles is called directly, past the button, so the
    // refusal has to sit in the taking of the files itself.
    TOrderForm* other = commands->LoadOrder(storedOrder(7), 1);
    ASSERT_NE(other, nullptr);
    other->DropFiles({dir.filePath(QStringLiteral("a/акт.pdf"))});
    EXPECT_EQ(other->Attachments->rowCount(), 0);
}

TEST_P(OrderWindows, FilesDraggedOnAsAMoveAreTakenAsCopies)
{
    TOrderForm* w = commands->LoadOrder(storedOrder(6), 2);
    ASSERT_NE(w, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("акт.pdf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF");
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // Shift held: the file manager offers a move, and would remove the file
    // the order reads only when it is saved.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(5, 5), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    // Makes sure of the starting point: with Shift held Qt proposes a move. Without this check the
    // test could pass on a copy that was proposed from the start.
    ASSERT_EQ(enter.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Accepting the proposed action would report a move to the source. The window has to set the
    // copy itself, on entering and again on the drop, as these are separate events.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(5, 5), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(w, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(w->Attachments->rowCount(), 1);
}

TEST_P(OrderWindows, TheNotesOfTheJournalsOrderKeepTheirLines)
{
    const int id = storedOrder(8);
    // The notes dialog is modal and runs inside LoadOrder, so its answerer has to exist before the
    // call.
    test::ModalAnswerer answer([](QDialog* d) {
        auto* notes = qobject_cast<TOrderNotesForm*>(d);
        ASSERT_NE(notes, nullptr);
        notes->Notes->setPlainText(notes->Notes->toPlainText() + QStringLiteral("\nвторая; строка"));
        notes->OKBtn->click();
    });
    // nullptr is the normal result of this mode, not a failure: the notes are edited without an
    // order window.
    EXPECT_EQ(commands->LoadOrder(id, 4), nullptr);
    EXPECT_EQ(answer.titles, QStringList{QStringLiteral("Заказ № %1").arg(id)});
    // The sample's own note, "Заказ 8", with the added line. Line break and semicolon are stored
    // as typed.
    EXPECT_EQ(cellOf(id, QStringLiteral("Заметки")), QStringLiteral("Заказ 8\nвторая; строка"));
    EXPECT_TRUE(orderWindows().isEmpty());
}

TEST_P(OrderWindows, NotesOfAnOrderDeletedMeanwhileAreRefusedAndComeBackAsTyped)
{
    const int id = storedOrder(8);
    QStringList shown;
    // Tells the first showing from the second. The first deletes the order, types and presses OK;
    // the second, which comes after the refusal, is rejected. Without that the dialog would come
    // back after each refused save.
    int round = 0;
    test::ModalAnswerer answer([&](QDialog* d) {
        auto* notes = qobject_cast<TOrderNotesForm*>(d);
        ASSERT_NE(notes, nullptr);
        shown << notes->Notes->toPlainText();
        if (round++ > 0) {
            d->reject();
            return;
        }
        // Another workstation deletes the order while the notes are open.
        exec(QStringLiteral("delete from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}});
        notes->Notes->setPlainText(QStringLiteral("позвонить; вторая строка"));
        notes->OKBtn->click();
    });
    dialogs.clear();
    EXPECT_EQ(commands->LoadOrder(id, 4), nullptr);
    EXPECT_EQ(answer.titles, QStringList(2, QStringLiteral("Заказ № %1").arg(id)));
    // The second showing holds the typed text and not the stored note, so the refusal does not
    // cost the user the work.
    EXPECT_EQ(shown, QStringList({QStringLiteral("Заказ 8"), QStringLiteral("позвонить; вторая строка")}));
    EXPECT_EQ(dialogs.lastTitle(), "Ошибка сохранения");
    EXPECT_EQ(dialogs.lastText(), "Заказ <b>удален</b> другим пользователем.");
    // A refused edit must not appear in the log as done.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Протокол where Действие like :A"),
                     {{QStringLiteral("A"), QStringLiteral("Редактирование заметок%")}}),
              0);
}

TEST_P(OrderWindows, ASlotIsTakenWhenTheWindowIsActivated)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    const OrderRecord sample = samples->order(9, {});
    ctx.exchange().Put(w->Ref(), 8, sample.ClientName);
    ctx.exchange().Put(w->Ref(), 9, sample.ClientFaceCombo);
    // Stands for the activation of the window: the waiting slots are taken at once, without moving
    // the focus between windows.
    w->TakeOrderSlotsNow();
    EXPECT_EQ(w->ClientName->currentText(), sample.ClientName);
    EXPECT_EQ(w->ClientFaceCombo->currentText(), sample.ClientFaceCombo);
    EXPECT_EQ(w->Model().record.ClientFaceCombo, sample.ClientFaceCombo);
    // Taking a slot empties it; otherwise the next activation would set the old client over a
    // newer choice.
    EXPECT_TRUE(ctx.exchange().Get(w->Ref(), 8).isEmpty());
}

// A vehicle type or an order source deleted from its list while a new order
// shows it leaves the field empty, as the list shows it, and a save does not
// store the order with the deleted entry the window no longer shows.
TEST_P(OrderWindows, AChoiceDeletedFromItsListLeavesTheNewOrderWithoutIt)
{
    // The same path is walked twice, for the vehicle type and for the source. The type is restored
    // in between, so that the second refusal can come only from the missing source.
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    const OrderRecord sample = samples->order(3, QDateTime(QDate(2024, 5, 15), QTime(9, 0)));
    choose(w->ClientName, sample.ClientName);
    choose(w->ClientFaceCombo, sample.ClientFaceCombo);
    choose(w->AutoType, sample.AutoType);
    choose(w->WorkerName, sample.WorkerName);
    choose(w->OrderSourceCombo, sample.OrderSourceCombo);
    const qlonglong before = scalar(QStringLiteral("select count(*) from Заказы"));

    exec(QStringLiteral("update ТС set Активно=:Нет where Наименование=:N"),
         {{QStringLiteral("Нет"), no()}, {QStringLiteral("N"), sample.AutoType}});
    // The list changed in the table, but the open window learns of it through this slot, and
    // reloads its list when it takes it.
    ctx.exchange().Put(w->Ref(), 13, QStringLiteral("_delete_"));
    w->TakeOrderSlotsNow();
    EXPECT_EQ(w->AutoType->currentText(), QString());
    // Box and record are checked separately: an empty box over a record that still names the type
    // would store what the user no longer sees.
    EXPECT_EQ(w->Model().record.AutoType, QString());
    dialogs.clear();
    w->SaveBtn->click();
    settleEvents();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы")), before);
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка заполнения"));

    // The type back in the list and chosen again; now the source goes.
    exec(QStringLiteral("update ТС set Активно=:Да where Наименование=:N"),
         {{QStringLiteral("Да"), yes()}, {QStringLiteral("N"), sample.AutoType}});
    // The value put under 12 names the entry to choose; the one put under 13 told of a deletion.
    // Under 27 the source gets its own deletion.
    ctx.exchange().Put(w->Ref(), 12, sample.AutoType);
    w->TakeOrderSlotsNow();
    EXPECT_EQ(w->AutoType->currentText(), sample.AutoType);
    exec(QStringLiteral("update Источники set Active=:Нет where Наименование=:N"),
         {{QStringLiteral("Нет"), no()}, {QStringLiteral("N"), sample.OrderSourceCombo}});
    ctx.exchange().Put(w->Ref(), 27, QStringLiteral("_delete_"));
    w->TakeOrderSlotsNow();
    EXPECT_EQ(w->OrderSourceCombo->currentText(), QString());
    EXPECT_EQ(w->Model().record.OrderSourceCombo, QString());
    dialogs.clear();
    w->SaveBtn->click();
    settleEvents();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы")), before);
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка заполнения"));
    // The unsaved order would ask before closing; the default answer lets the window go.
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    settleEvents();
}

// A stored order keeps the type and the source it has when they are deleted
// from their lists opened from its window, as it shows them when opened.
TEST_P(OrderWindows, AStoredOrderKeepsItsDeletedTypeAndSourceWhenItsListsReload)
{
    const int id = storedOrder(3);
    const OrderRecord sample = samples->order(3, {});
    const QString refs = QStringLiteral("select ТипТС_ID, Источник_ID from Заказы where ID=:ID");
    // Reads the IDs and not the names, since the window could show the right name while the row
    // had lost its link or got another one.
    auto refsNow = [&] {
        db::Query q(ctx.db(), refs);
        q.bind(QStringLiteral("ID"), id).open();
        return QStringList{q.str(QStringLiteral("ТипТС_ID")), q.str(QStringLiteral("Источник_ID"))};
    };
    const QStringList before = refsNow();
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    exec(QStringLiteral("update ТС set Активно=:Нет where Наименование=:N"),
         {{QStringLiteral("Нет"), no()}, {QStringLiteral("N"), sample.AutoType}});
    exec(QStringLiteral("update Источники set Active=:Нет where Наименование=:N"),
         {{QStringLiteral("Нет"), no()}, {QStringLiteral("N"), sample.OrderSourceCombo}});
    ctx.exchange().Put(w->Ref(), 13, QStringLiteral("_delete_"));
    ctx.exchange().Put(w->Ref(), 27, QStringLiteral("_delete_"));
    w->TakeOrderSlotsNow();
    EXPECT_EQ(w->AutoType->currentText(), sample.AutoType);
    EXPECT_EQ(w->OrderSourceCombo->currentText(), sample.OrderSourceCombo);
    // One real change, so that OK writes the order. Saved unchanged, the row would keep its IDs
    // without showing anything.
    w->Comment->setPlainText(QStringLiteral("Только заметка"));
    dialogs.clear();
    w->OKBtn->click();
    settleEvents();
    EXPECT_TRUE(orderWindows().isEmpty()) << dialogs.titles().join(u',').toStdString();
    EXPECT_EQ(cellOf(id, QStringLiteral("Заметки")), QStringLiteral("Только заметка"));
    EXPECT_EQ(refsNow(), before);
}

// A trailer chosen in the trailer picker whose documents ran out, refused
// at the question, leaves the trailer label as empty as the order's trailer.
TEST_P(OrderWindows, ATrailerRefusedForItsDocumentsLeavesTheLabelEmpty)
{
    exec(QStringLiteral("insert into Прицепы (ПрицепМарка, ПрицепНомер, DOPOGDate, Активно) values ('Кроне', 'АК9999', :D, :A)"),
         {{QStringLiteral("D"), QDateTime(QDate(2001, 1, 1), QTime(0, 0))}, {QStringLiteral("A"), yes()}});
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    const OrderRecord sample = samples->order(3, QDateTime(QDate(2024, 5, 15), QTime(9, 0)));
    choose(w->WorkerName, sample.WorkerName);
    dialogs.clear();
    // "No" at the question about the documents, whose date, 1 January 2001, is long past.
    dialogs.answers = {false};
    ctx.exchange().Put(w->Ref(), 26, QStringLiteral("Кроне [АК9999]"));
    w->TakeOrderSlotsNow();
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("ДОПОГ"));
    EXPECT_EQ(w->Model().record.TrailerLabel, QString());
    EXPECT_EQ(w->TrailerLabel->text(), QString());

    // Kept at the question, it shows and is the order's.
    dialogs.answers = {true};
    // Put again, because the slot was emptied when the refused trailer was taken from it. The
    // order keeps the trailer with a leading "/ ", while the picker sends it without.
    ctx.exchange().Put(w->Ref(), 26, QStringLiteral("Кроне [АК9999]"));
    w->TakeOrderSlotsNow();
    EXPECT_EQ(w->Model().record.TrailerLabel, QStringLiteral("/ Кроне [АК9999]"));
    EXPECT_EQ(w->TrailerLabel->text(), QStringLiteral("/ Кроне [АК9999]"));
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    settleEvents();
}

TEST_P(OrderWindows, TheRightsHoldWhateverRoadOpensAnOrder)
{
    const int id = storedOrder(13);
    ctx.rights().ACCESS_ORDER_EDIT = false;
    ctx.rights().ACCESS_ORDER_COPY = false;
    ctx.rights().ACCESS_ORDER_NEW = false;
    for (int mode : {1, 2, 3, 4})
        EXPECT_EQ(commands->LoadOrder(id, mode), nullptr) << mode;
    EXPECT_EQ(commands->OrderCreateBtnClick(), nullptr);
    // Four refused modes and one refused new order make five messages, so a refusal that stayed
    // silent would show here.
    EXPECT_EQ(dialogs.titles(), QStringList(5, QStringLiteral("Ограничение доступа")));
    EXPECT_TRUE(orderWindows().isEmpty());
}

TEST_P(OrderWindows, TheRevenueLimitStopsANewOrder)
{
    // A limit of 1 is passed by the order stored next, so a single order of the month is enough
    // for the refusal.
    ctx.session().SumMonLimit = 1;
    storedOrder(10, QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
    EXPECT_EQ(commands->OrderCreateBtnClick(), nullptr);
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ограничение"));
    EXPECT_TRUE(orderWindows().isEmpty());
}

TEST_P(OrderWindows, TheTextsFitAtNineAndTwelvePoints)
{
    if (server())
        GTEST_SKIP() << "the layout does not depend on the database";
    const int id = storedOrder(11);
    for (int points : {9, 12}) {
        // Made before the windows of the round, so that they are built and laid out with the font
        // being checked.
        const test::AppFontSize size(points);
        // The list is evaluated before the loop's first pass, so both windows are open at once;
        // each is closed at the end of its own pass.
        for (TOrderForm* w : {commands->LoadOrder(id, 1), commands->OrderCreateBtnClick()}) {
            ASSERT_NE(w, nullptr);
            w->SubWindow()->showMaximized();
            for (QWidget* page : {w->OrderPage, w->PaymentPage, w->InsurancePage, w->DocPage}) {
                w->Pager->setCurrentWidget(page);
                // A page gets its final geometry once it is in front and its layouts have run;
                // measured earlier, texts could be reported as cut that are not.
                test::SettleLayouts();
                EXPECT_EQ(test::TextFaults(w), QStringList()) << points << " pt, " << page->objectName().toStdString();
            }
            dialogs.defaultAnswer = true;
            w->CloseWindow();
            settleEvents();
        }
        // A preorder, and the wordings window of the payment terms.
        TOrderForm* p = commands->LoadOrder(id, 5);
        ASSERT_NE(p, nullptr);
        p->SubWindow()->showMaximized();
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(p), QStringList()) << points << " pt, preorder";
        p->CloseWindow();
        settleEvents();
        TOrderForm* w = commands->LoadOrder(id, 2);
        ASSERT_NE(w, nullptr);
        const int more = w->ClientPayCond->count() - 1;
        w->ClientPayCond->setCurrentIndex(more);
        Q_EMIT w->ClientPayCond->activated(more);
        settleEvents();
        TPayCondManagerForm* conditions = nullptr;
        for (TChildForm* c : desk->ChildWindows())
            if (c->objectName() == QStringLiteral("ClientPayCondForm"))
                conditions = qobject_cast<TPayCondManagerForm*>(c);
        // Reached the same way as in the test of the payment terms: last entry chosen, activated()
        // sent by hand, window found by its object name.
        ASSERT_NE(conditions, nullptr);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(conditions), QStringList()) << points << " pt, payment terms";
        conditions->CloseWindow();
        w->CloseWindow();
        settleEvents();
    }
}

// An order whose performer was deleted (with its vehicles and drivers) and
// whose client has a namesake added since: the window lists and shows what
// the order points at, and a change of the notes stores them as they were.
TEST_P(OrderWindows, AnOrderKeepsItsDeletedPerformerAndItsClientInTheWindow)
{
    const int id = storedOrder(3);
    const OrderRecord sample = samples->order(3, {});
    const QString links = QStringLiteral("select Клиент_ID, Заказчик_ID, Исполнитель_ID, ИспКонтакт_ID, Автомобиль_ID, "
                                         "Водитель_ID from Заказы where ID=:ID");
    auto linksNow = [&] {
        db::Query q(ctx.db(), links);
        q.bind(QStringLiteral("ID"), id).open();
        QStringList l;
        for (const QString& f : q.fieldNames())
            l << q.str(f);
        return l;
    };
    // The IDs in the order of the select: index 0 is the client and index 2 the performer, which
    // the updates below rely on. A column put in between would move them.
    const QStringList before = linksNow();
    const QList<QPair<QString, QVariant>> worker = {{QStringLiteral("Нет"), no()}, {QStringLiteral("ID"), before[2].toInt()}};
    // Drivers are reached through their vehicles and vehicles through the performer, so the whole
    // chain is marked inactive while its rows stay in the tables.
    exec(QStringLiteral("update Водители set Активно=:Нет where Авто_ID in (select ID from Авто where Исполнитель_ID=:ID)"), worker);
    exec(QStringLiteral("update Авто set Активно=:Нет where Исполнитель_ID=:ID"), worker);
    exec(QStringLiteral("update Исполнители set Активно=:Нет where ID=:ID"), worker);
    exec(QStringLiteral("update Клиенты set Активно=:Нет where ID=:ID"), {{QStringLiteral("Нет"), no()}, {QStringLiteral("ID"), before[0].toInt()}});
    // The namesake is active and the order's own client is not. A save that looked the client up
    // by name could take this new row, and Клиент_ID would change.
    exec(QStringLiteral("insert into Клиенты (Организация, Активно) values (:N, :A)"),
         {{QStringLiteral("N"), sample.ClientName}, {QStringLiteral("A"), yes()}});

    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    settleEvents();
    EXPECT_EQ(w->ClientName->currentText(), sample.ClientName);
    EXPECT_EQ(w->WorkerName->currentText(), sample.WorkerName);
    // Checked besides the text, because an editable box can show a name that its list does not
    // hold.
    EXPECT_GE(w->WorkerName->findText(sample.WorkerName), 0);
    EXPECT_EQ(w->AgentCombo->currentText(), sample.AgentCombo);
    EXPECT_EQ(w->AutoCombo->currentText(), sample.AutoCombo);
    EXPECT_EQ(w->DriverCombo->currentText(), sample.DriverCombo);
    w->Comment->setPlainText(QStringLiteral("Только заметка"));
    dialogs.clear();
    w->OKBtn->click();
    settleEvents();
    EXPECT_TRUE(orderWindows().isEmpty()) << dialogs.titles().join(u',').toStdString();
    EXPECT_EQ(cellOf(id, QStringLiteral("Заметки")), QStringLiteral("Только заметка"));
    // The six links are compared as a whole: a change of the notes must not move the order to
    // another client, contact, performer, vehicle or driver.
    EXPECT_EQ(linksNow(), before);
}
