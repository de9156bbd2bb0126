// The order page's small panels driven through their controls: the "далее"
// pictures of the client's and the performer's quick searches, the quick
// search itself typed key by key, the time range (">>" and "<<") and the
// dispatcher's contacts as the hint of its field.
#include "OrderDeskFixture.h"
#include "OrderTestSupport.h"
#include "order/OrderMainPage.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderDocumentsPage.h"
#include "order/windows/OrderUnit.h"
#include "order/windows/OrderWorkerUnit.h"
#include "clients/windows/InfoBaseUnit.h"
#include "clients/windows/TarifEditUnit.h"
#include "fleet/windows/TrailerEditUnit.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "ui/LinkLabel.h"
#include "ui/SearchGrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QStringListModel>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QLineEdit>
#include <QTest>
#include <QTableWidget>
#include <QTimeEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace kv;
using kv::test::OrderDbTest;

namespace panels {

void settle()
{
    // The tests call this after a focus change, a page switch or a close and before they look at
    // the result, as Qt finishes such work only when its event loop runs.
    kv::test::settleWindows();
}

// Types the text as keys (QTest's own key clicks know ASCII only).
void typeText(QWidget* w, const QString& text)
{
    // A line edit inserts the text an event carries, whatever its key code, so Key_unknown is
    // enough for Cyrillic. Each character is its own press and release, so handlers of the edited
    // text run after every character, which the key-by-key search tests depend on.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The entries of a list after the current one that hold the text, in list
// order.
QStringList matchesAfter(const QComboBox* box, const QString& text)
{
    QStringList out;
    // With nothing chosen currentIndex() is -1, so the scan starts at entry 0 and covers the whole
    // list. Otherwise the current entry itself is left out, even when it holds the text.
    for (int i = box->currentIndex() + 1; i < box->count(); ++i)
        if (box->itemText(i).contains(text, Qt::CaseInsensitive))
            out << box->itemText(i);
    return out;
}

}  // namespace panels

// The fixture of all the tests below. It only adds the desk to the database set-up: a test gets
// its order windows from commands, looks for the windows opened from them through desk, and reads
// the messages and sets the answers to questions in dialogs.
class OrderPanels : public test::OrderDeskTest {
public:
    void SetUp() override
    {
        // The database comes first and the desk is opened over it; TearDown goes the other way
        // round, so the windows close while their database is still there.
        OrderDbTest::SetUp();
        openDesk();
    }
    void TearDown() override
    {
        // A test may leave another answer behind. Questions raised while the remaining windows
        // close are answered yes here, whatever was set before.
        dialogs.defaultAnswer = true;
        closeDesk();
        OrderDbTest::TearDown();
    }
};
// GoogleTest runs a TEST_P body only for the parameters its suite is instantiated with, so the
// bodies below depend on this line.
KV_INSTANTIATE_DB_TEST(OrderPanels);

// The expected names are worked out from the entries of the combo box itself and not written down,
// so the test holds for however many clients and performers the sample data has, as long as enough
// of them match.
TEST_P(OrderPanels, TheNextPicturesShowWithTheirBoxAndTakeTheNextMatchWithoutWrapping)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->NextSearch, nullptr);
    ASSERT_NE(w->NextWorkerSearch, nullptr);
    EXPECT_EQ(w->NextSearch->toolTip(), "далее");
    EXPECT_EQ(w->NextWorkerSearch->toolTip(), "далее");
    EXPECT_FALSE(w->NextSearch->icon().isNull());
    EXPECT_FALSE(w->NextSearch->isVisible());
    EXPECT_FALSE(w->NextWorkerSearch->isVisible());

    // The client's box: the picture shows while it has the focus.
    w->ClientSearch->setFocus();
    // The pictures follow the focus, so it has to have arrived before their visibility means
    // anything. The ASSERT on hasFocus() stops the test here when the window system gave no focus,
    // instead of reporting the pictures.
    panels::settle();
    ASSERT_TRUE(w->ClientSearch->hasFocus());
    EXPECT_TRUE(w->NextSearch->isVisible());
    EXPECT_FALSE(w->NextWorkerSearch->isVisible());
    panels::typeText(w->ClientSearch, "иент 1");
    ASSERT_EQ(w->ClientName->currentText(), "Клиент 1");
    // Taken before the first click, because matchesAfter starts from the current entry and each
    // click moves it. "иент 1" also stands in names such as "Клиент 12", which gives the clicks
    // something to step through.
    const QStringList next = panels::matchesAfter(w->ClientName, "иент 1");
    // Two matches at least: with a single one, a picture that goes back to the first match and
    // steps from there again would pass unnoticed.
    ASSERT_GE(next.size(), 2);
    for (const QString& expected : next) {
        QTest::mouseClick(w->NextSearch, Qt::LeftButton);
        EXPECT_EQ(w->ClientName->currentText(), expected);
        // The list and the record are checked apart: a search that moved only the combo box would
        // show one client and store another.
        EXPECT_EQ(w->Model().record.ClientName, expected);
        // The click leaves the focus in the box.
        EXPECT_TRUE(w->ClientSearch->hasFocus());
        EXPECT_TRUE(w->NextSearch->isVisible());
    }
    // After the last match nothing changes.
    QTest::mouseClick(w->NextSearch, Qt::LeftButton);
    // Without wrapping the last match stays. A search that began again from the top would show
    // "Клиент 1" here.
    EXPECT_EQ(w->ClientName->currentText(), next.last());

    // The performer's box takes the focus: the pictures change places.
    w->WorkerSearch->setFocus();
    panels::settle();
    EXPECT_FALSE(w->NextSearch->isVisible());
    EXPECT_TRUE(w->NextWorkerSearch->isVisible());
    panels::typeText(w->WorkerSearch, "нитель");
    const QString first = w->WorkerName->currentText();
    ASSERT_FALSE(first.isEmpty());
    // As with the client, the matches are collected before the click that moves the current entry.
    // One step is enough here, so one further match will do.
    const QStringList performers = panels::matchesAfter(w->WorkerName, "нитель");
    ASSERT_FALSE(performers.isEmpty());
    QTest::mouseClick(w->NextWorkerSearch, Qt::LeftButton);
    EXPECT_EQ(w->WorkerName->currentText(), performers.first());
    EXPECT_EQ(w->Model().record.WorkerName, performers.first());

    // Leaving the box hides its picture.
    w->OKBtn->setFocus();
    panels::settle();
    EXPECT_FALSE(w->NextSearch->isVisible());
    EXPECT_FALSE(w->NextWorkerSearch->isVisible());
    w->CloseWindow();
    panels::settle();
}

TEST_P(OrderPanels, TheQuickSearchTypedKeyByKeyKeepsTheLastMatchOfTheText)
{
    // Each key selects the first entry holding the text typed so far; a
    // text of ten digits or more asks the tax numbers instead.
    exec("update Клиенты set ИННКПП='7701234567/770101001' where Организация='Клиент 3'");
    // The ten digits typed below are only the part before the slash, so the search has to find a
    // tax number by a piece of the stored value and not by the whole of it.
    exec("update Клиенты set ИННКПП='5009876543/500901001' where Организация='Клиент 12'");
    struct Case {
        const char* typed;
        const char* chosen;
    };
    // The name expected is the one left after the last key, not the result of a single search for
    // the full text. For "7701234567" the first key chooses "Клиент 17", the next eight find
    // nothing and leave it, and the tenth replaces it with "Клиент 3".
    const Case cases[] = {
        // "7" picks the first name holding a 7, which no later key changes
        // while no name or tax number holds the text: the list is in name
        // order, so "Клиент 17" comes before "Клиент 7".
        {"7", "Клиент 17"},
        {"770123456", "Клиент 17"},
        // The tenth digit: the tax number's client.
        {"7701234567", "Клиент 3"},
        {"5009876543", "Клиент 12"},
        {"ИЕНТ 2", "Клиент 2"},
        // A name never matches through SQL patterns or quotes.
        {"%", ""},
        {"_", ""},
        {"' or '1'='1", ""},
    };
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    w->ClientSearch->setFocus();
    panels::settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from an empty box and no client.
        QTest::keyClick(w->ClientSearch, Qt::Key_Backspace, Qt::ControlModifier);
        // A search that finds nothing keeps the client chosen before, so without this a case with
        // no match would show the client of the case before it.
        w->ClearClient();
        ASSERT_EQ(w->ClientName->currentText(), "");
        panels::typeText(w->ClientSearch, QString::fromUtf8(c.typed));
        EXPECT_EQ(w->ClientName->currentText(), QString::fromUtf8(c.chosen));
    }
    w->CloseWindow();
    panels::settle();
}

TEST_P(OrderPanels, TheTimeRangeStartsFromTheTimesAndHidesAgain)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ShowTimePeriodBtn->text(), ">>");
    EXPECT_EQ(w->ShowTimePeriodBtn->toolTip(), "Показать диапазон времени");
    EXPECT_FALSE(w->TimePeriodPanel->isVisible());
    w->StartTime->setTime(QTime(9, 30));
    w->EndTime->setTime(QTime(17, 0));
    // A range end already given keeps its value.
    w->EndTimeTo->setTime(QTime(18, 45));
    // Emitting the signal runs the connected slots at once, before the next line, and needs
    // neither the mouse nor a settled layout.
    Q_EMIT w->ShowTimePeriodBtn->clicked();
    EXPECT_TRUE(w->TimePeriodPanel->isVisible());
    // StartTimeTo was not touched, so it takes the 9:30 of StartTime. EndTimeTo already held
    // 18:45, so the 17:00 of EndTime does not replace it. The record must get the same two values.
    EXPECT_EQ(w->StartTimeTo->time(), QTime(9, 30));
    EXPECT_EQ(w->EndTimeTo->time(), QTime(18, 45));
    EXPECT_TRUE(w->Model().record.TimeWindows);
    EXPECT_EQ(w->Model().record.StartTimeTo, QTime(9, 30));
    EXPECT_EQ(w->Model().record.EndTimeTo, QTime(18, 45));
    // Pressed again, nothing it shows changes.
    w->StartTimeTo->setTime(QTime(11, 0));
    Q_EMIT w->ShowTimePeriodBtn->clicked();
    // 11:00 differs from the 9:30 of StartTime on purpose: a second press that filled the range
    // anew would put 9:30 back.
    EXPECT_EQ(w->StartTimeTo->time(), QTime(11, 0));
    EXPECT_TRUE(w->TimePeriodPanel->isVisible());

    ASSERT_NE(w->HideTimePeriodBtn, nullptr);
    EXPECT_EQ(w->HideTimePeriodBtn->toolTip(), "Скрыть диапазон времени");
    Q_EMIT w->HideTimePeriodBtn->clicked();
    EXPECT_FALSE(w->TimePeriodPanel->isVisible());
    // Hiding the panel also takes the range out of the record. The time becomes an invalid QTime,
    // which is not the same as midnight, a valid time an order may have.
    EXPECT_FALSE(w->Model().record.TimeWindows);
    EXPECT_FALSE(w->Model().record.StartTimeTo.isValid());
    w->CloseWindow();
    panels::settle();
}

TEST_P(OrderPanels, TheDispatchersContactsAreTheHintOfItsField)
{
    exec("insert into Диспетчеры (ФИО, Контакты) values ('Петров П.', 'тел. +7 900 000-00-01')");
    // The doubled quote is SQL's way to write one apostrophe in a literal, so the name stored and
    // looked for below is "О'Брайен".
    exec("insert into Диспетчеры (ФИО, Контакты) values ('О''Брайен', '')");
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    const int source = w->OrderSourceCombo->findText("Диспетчер");
    ASSERT_GE(source, 0);
    // The source decides what SpecCombo lists, so it is chosen and settled before the dispatchers
    // are looked for there.
    w->OrderSourceCombo->setCurrentIndex(source);
    panels::settle();
    const int petrov = w->SpecCombo->findText("Петров П.");
    ASSERT_GE(petrov, 0);
    w->SpecCombo->setCurrentIndex(petrov);
    EXPECT_EQ(w->SpecCombo->toolTip(), "тел. +7 900 000-00-01");
    const int other = w->SpecCombo->findText("О'Брайен");
    ASSERT_GE(other, 0);
    w->SpecCombo->setCurrentIndex(other);
    // The second choice shows that the hint is replaced with each dispatcher; the phone of "Петров
    // П." must not stay on another one's name.
    EXPECT_EQ(w->SpecCombo->toolTip(), "");
    w->CloseWindow();
    panels::settle();
}

TEST_P(OrderPanels, TheCargoMenuHasItsLinkAndRestingOnALinkOpensItsMenu)
{
    // Set before the window is created, so the option holds both while the form is built and when
    // the links are entered.
    ctx.options().personal.FastMainMenu = true;
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->OpenGruzMenu, nullptr);
    EXPECT_EQ(w->OpenGruzMenu->text(), "Еще");
    EXPECT_TRUE(w->OpenGruzMenu->isVisible());
    Q_EMIT w->OpenGruzMenu->clicked();
    EXPECT_TRUE(w->GruzMenu->isVisible());
    w->GruzMenu->hide();

    const int source = w->OrderSourceCombo->findText("Диспетчер");
    ASSERT_GE(source, 0);
    w->OrderSourceCombo->setCurrentIndex(source);
    panels::settle();
    // Each link is paired with the menu it must open, so a link wired to its neighbour's menu
    // fails under its own object name in the trace. The loop needs all five links visible, which
    // is why the source was chosen first.
    const QList<QPair<ui::TLinkLabel*, QMenu*>> links = {{w->OpenSourceMenu, w->SourceMenu},
                                                          {w->OpenSpecMenu, w->SpecMenu},
                                                          {w->OpenTarifMenu, w->TarifMenu},
                                                          {w->OpenGruzMenu, w->GruzMenu},
                                                          {w->OpenWorkerMenu, w->WorkerMenu}};
    for (const auto& [link, menu] : links) {
        SCOPED_TRACE(link->objectName().toStdString());
        ASSERT_TRUE(link->isVisible());
        // A made-up event stands in for the mouse, so the real cursor plays no part. The three
        // points are the local, the scene and the global position. sendEvent delivers at once, so
        // an event on the stack may be used, and sent again below.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(link, &enter);
        EXPECT_TRUE(w->OpenTimer->isActive());
        // What the timer does when it fires.
        w->OpenTimerTimer();
        // The handler was called directly, so the test does not wait for the timer's interval;
        // that the timer was started is checked just before.
        EXPECT_TRUE(menu->isVisible());
        menu->hide();
        // Leaving the link first disarms it.
        QCoreApplication::sendEvent(link, &enter);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(link, &leave);
        // The link was entered a second time to start the timer again, so the leave has something
        // to stop and no menu opens after the mouse has gone.
        EXPECT_FALSE(w->OpenTimer->isActive());
    }
    w->CloseWindow();
    panels::settle();
}

TEST_P(OrderPanels, AddingAStageToANewOrderStoresTheOrderFirst)
{
    // Counts the stage windows among the desk's children: qobject_cast gives null for a window of
    // another type, which adds 0. A count, unlike a search for one window, also shows when a click
    // opens two.
    const auto stageWindows = [this] {
        int n = 0;
        for (TChildForm* c : desk->ChildWindows())
            n += qobject_cast<TOrderWorkerForm*>(c) != nullptr;
        return n;
    };
    // The test compares with this count and not with a fixed number, so orders already in the
    // table do no harm.
    const qlonglong before = scalar("select count(*) from Заказы");

    // An order that cannot be stored takes no stage.
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->MultiModalPage);
    ASSERT_TRUE(w->AddSubWorkerBtn->isEnabled());
    EXPECT_FALSE(w->EditSubWorkerBtn->isEnabled());
    // Empties the list of messages, so the titles read after the click come from that click alone.
    dialogs.clear();
    w->AddSubWorkerBtn->click();
    panels::settle();
    // The refusal has to be told to the user, and nothing may be left behind: no stage window, no
    // new row in the table and a record that still counts as not stored.
    EXPECT_FALSE(dialogs.titles().isEmpty());
    EXPECT_EQ(stageWindows(), 0);
    EXPECT_EQ(scalar("select count(*) from Заказы"), before);
    EXPECT_FALSE(w->Model().record.stored());

    // Filled in, it is stored and the stage window opens on it.
    const OrderRecord sample = samples->order(3, QDateTime(QDate(2024, 5, 15), QTime(9, 0)));
    // The client comes before its contact, and each choice is settled before the next list is
    // searched, so a list that is refilled after an earlier choice is searched with its new
    // entries.
    for (const auto& [box, text] : {std::pair{w->ClientName, sample.ClientName}, std::pair{w->ClientFaceCombo, sample.ClientFaceCombo},
                                    std::pair{w->AutoType, sample.AutoType}, std::pair{w->WorkerName, sample.WorkerName},
                                    std::pair{w->OrderSourceCombo, sample.OrderSourceCombo}}) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        panels::settle();
    }
    dialogs.clear();
    w->AddSubWorkerBtn->click();
    panels::settle();
    // The titles of the messages go into the failure text, so a refused order shows what stood in
    // the way of storing it.
    ASSERT_EQ(scalar("select count(*) from Заказы"), before + 1) << dialogs.titles().join(u',').toStdString();
    EXPECT_TRUE(w->Model().record.stored());
    EXPECT_EQ(stageWindows(), 1);
    EXPECT_TRUE(w->AddSubWorkerBtn->isEnabled());
    w->CloseWindow();
    panels::settle();
}

namespace panels {

// Opens the menu through its link and runs the item; false when it is off.
bool runItem(ui::TLinkLabel* opener, QMenu* menu, const QString& caption)
{
    // The menu has to be opened first, since the states of its items are brought up to date on
    // opening. An item that is missing, disabled or hidden is not run and gives false. The menu is
    // hidden before the item runs, so no popup lies over a window the item opens.
    Q_EMIT opener->clicked();
    QAction* a = TOrderForm::MenuItem(menu, caption);
    const bool on = a && a->isEnabled() && a->isVisible();
    menu->hide();
    if (on)
        a->trigger();
    settle();
    return on;
}

// Finds the first child window that is a T and whose object name starts with the text, or nullptr.
// With TChildForm as T the name alone decides.
template <class T>
T* window(TDesktopForm& desk, const QString& name)
{
    for (TChildForm* c : desk.ChildWindows())
        if (c->objectName().startsWith(name))
            if (auto* w = qobject_cast<T*>(c))
                return w;
    return nullptr;
}

}  // namespace panels

TEST_P(OrderPanels, TheOwnRatesCardIsItsRateEditorAndANewTrailerNeedsNoVehicle)
{
    OrderRecord r = sample(1);
    r.OrderNumberShown = false;
    stored(r);
    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    // The windows opened from an order bear its Tag at the end of their names, so the searches
    // below look for those of this order.
    const QString tag = QString::number(w->Tag);

    // The order's own rate: its card is the rate editor of the order.
    const QString own = QStringLiteral("Тариф по заказу № ") + w->Model().numberText();
    // The new entry goes to the end of the list, so its index is the count less one. The ASSERT on
    // currentText() below makes sure the choice has held once the events were handled.
    w->TarifName->addItem(own);
    w->TarifName->setCurrentIndex(w->TarifName->count() - 1);
    w->FixTarif->setChecked(false);
    panels::settle();
    ASSERT_EQ(w->TarifName->currentText(), own);
    ASSERT_TRUE(w->TarifChangeBtn->isVisible() && w->TarifChangeBtn->isEnabled());
    EXPECT_TRUE(panels::runItem(w->OpenTarifMenu, w->TarifMenu, "Карточка тарифа"));
    auto* rate = panels::window<TTarifEditForm>(*desk, "OrderNewTarifForm" + tag);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->TarifName->text(), own);
    // Both windows are rate editors of the same type and differ only in the name, so the second
    // search shows that the item did not open an ordinary rate card for the order's own rate.
    EXPECT_EQ(panels::window<TTarifEditForm>(*desk, "TarifCardForm" + tag), nullptr);

    // "Создать" of the trailer with no vehicle chosen.
    EXPECT_TRUE(panels::runItem(w->OpenAutoMenu, w->AutoMenu, "Отменить"));
    // Cancelling the vehicle is only the preparation: the box has to be empty, or the trailer
    // would be created beside a vehicle and the test would prove nothing.
    ASSERT_EQ(w->AutoCombo->currentText(), "");
    EXPECT_TRUE(panels::runItem(w->OpenTrailerMenu, w->TrailerMenu, "Создать"));
    EXPECT_NE(panels::window<TTrailerEditForm>(*desk, "OrderTrailerEditForm" + tag), nullptr);

    // The client's menu follows the lock, and again when it is lifted.
    const QStringList lockable = {"Создать", "Поиск клиента", "Выбрать договор", "Справочник клиентов", "Отменить"};
    // Opens the client's menu anew on each call, as the items get their states on opening, and
    // returns the captions that are enabled in the order of lockable. Equality with lockable
    // therefore means that all five are offered, and an empty list that none is.
    const auto states = [&] {
        Q_EMIT w->OpenClientMenu->clicked();
        QStringList on;
        for (const QString& caption : lockable)
            if (QAction* a = TOrderForm::MenuItem(w->ClientMenu, caption); a && a->isEnabled())
                on << caption;
        w->ClientMenu->hide();
        return on;
    };
    // "Выбрать договор" is offered while there are several contract kinds.
    ctx.caches().ContractType = {"Разовый", "Рамочный"};
    EXPECT_EQ(states(), lockable);
    // The lock is set in the model directly, with no second user needed. The menu has to read it
    // at each opening: a state kept from the first opening would fail here or after the lock is
    // lifted.
    w->Model().locks.order = true;
    EXPECT_EQ(states(), QStringList());
    w->Model().locks.order = false;
    EXPECT_EQ(states(), lockable);
    w->CloseWindow();
    panels::settle();
}

TEST_P(OrderPanels, ThePicturesAndTheTimeRangeFitAtNineAndTwelvePoints)
{
    if (server())
        GTEST_SKIP() << "the layout does not depend on the database";
    for (int points : {9, 12}) {
        // Made before the form, so the form is built and laid out in this size, and kept until the
        // end of the pass, after the form has been closed.
        const test::AppFontSize size(points);
        TOrderForm* w = commands->OrderCreateBtnClick();
        ASSERT_NE(w, nullptr);
        w->SubWindow()->showMaximized();
        // The panel and the picture take room only while they are shown, so the range is opened
        // and the search box given the focus before the texts are measured. The two ASSERTs make
        // sure that the crowded layout is the one checked.
        Q_EMIT w->ShowTimePeriodBtn->clicked();
        w->ClientSearch->setFocus();
        panels::settle();
        test::SettleLayouts();
        ASSERT_TRUE(w->NextSearch->isVisible());
        ASSERT_TRUE(w->HideTimePeriodBtn->isVisible());
        EXPECT_EQ(test::TextFaults(w), QStringList()) << points << " pt";
        // "Найти" beside "Заполнить все" of the information page.
        w->Pager->setCurrentWidget(w->InfoPage);
        test::SettleLayouts();
        EXPECT_TRUE(w->InfoFindBtn->isVisible());
        EXPECT_EQ(test::TextFaults(w), QStringList()) << points << " pt, information page";
        w->CloseWindow();
        panels::settle();
    }
}

TEST_P(OrderPanels, ThePackingsContextMenuAndTheConditionsMenuShowTheirStates)
{
    OrderRecord r = sample(1);
    r.OrderNumberShown = false;
    stored(r);
    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);

    // A right click on the packing, filled or not, offers its kinds.
    w->GruzComplect->setText(QStringLiteral("мешки"));
    // The signal is emitted in place of a right click; the point is within the field, in its own
    // coordinates.
    Q_EMIT w->GruzComplect->customContextMenuRequested(QPoint(2, 2));
    EXPECT_TRUE(w->ComplectMenu->isVisible());
    QAction* boxes = TOrderForm::MenuItem(w->ComplectMenu, "коробки");
    ASSERT_NE(boxes, nullptr);
    w->ComplectMenu->hide();
    boxes->trigger();
    // The kind chosen takes the place of "мешки" and is not added to it.
    EXPECT_EQ(w->GruzComplect->text(), "коробки");

    // "Условия": the two ticks as the order holds them.
    w->Pager->setCurrentWidget(w->PaymentPage);
    panels::settle();
    ASSERT_TRUE(w->CondSubMenu->isVisible() && w->CondSubMenu->isEnabled());
    // Set through the model before the menu opens, so the tick can only come from the order's
    // state. The other tick stays off, which shows that the two do not depend on each other.
    w->Model().FreezeWorker(true);
    Q_EMIT w->CondSubMenu->clicked();
    QAction* nal = TOrderForm::MenuItem(w->CondMenu, "Показать сумму разницы");
    QAction* freeze = TOrderForm::MenuItem(w->CondMenu, "Заморозить сумму");
    ASSERT_TRUE(nal && freeze);
    EXPECT_TRUE(w->CondMenu->isVisible());
    EXPECT_TRUE(freeze->isChecked());
    EXPECT_FALSE(nal->isChecked());
    w->CondMenu->hide();
    nal->trigger();
    EXPECT_TRUE(w->Model().record.NalToWorker);
    Q_EMIT w->CondSubMenu->clicked();
    // Looked up again after the menu was opened a second time, so the check does not rely on the
    // menu keeping its QAction objects from one opening to the next.
    nal = TOrderForm::MenuItem(w->CondMenu, "Показать сумму разницы");
    ASSERT_NE(nal, nullptr);
    EXPECT_TRUE(nal->isChecked());
    w->CondMenu->hide();
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    panels::settle();
}

TEST_P(OrderPanels, FindOfTheInformationPageOpensTheEarlierValuesOfTheCurrentRow)
{
    // Gives the information grid a position to show; the test needs at least one row and asserts
    // it below before choosing cell (0, 0).
    exec("insert into ИнфоПозиции (Наименование, ИнфоКод) values ('Грузоотправитель', '$ГО$')");
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    const QString name = "InfoBaseForm" + QString::number(w->Tag);
    w->Pager->setCurrentWidget(w->InfoPage);
    panels::settle();
    ASSERT_NE(w->InfoFindBtn, nullptr);
    ASSERT_TRUE(w->InfoFindBtn->isVisible() && w->InfoFindBtn->isEnabled());
    ASSERT_GT(w->InfoGrid->rowCount(), 0);
    // No row chosen: nothing opens.
    w->InfoGrid->setCurrentCell(-1, -1);
    Q_EMIT w->InfoFindBtn->clicked();
    panels::settle();
    // Any child window of that name would count here, whatever its type, so this also covers a
    // window opened empty.
    EXPECT_EQ(panels::window<TChildForm>(*desk, name), nullptr);
    w->InfoGrid->setCurrentCell(0, 0);
    Q_EMIT w->InfoFindBtn->clicked();
    panels::settle();
    EXPECT_NE(panels::window<TChildForm>(*desk, name), nullptr);
    w->CloseWindow();
    panels::settle();
}

TEST_P(OrderPanels, APreordersContactPickedFromAnEarlierOrderBringsThatOrdersPhoneOrNone)
{
    const int client = idOf("Клиенты", "Организация", "Клиент 1");
    exec("insert into Заказы (Клиент_ID, Загрузка, Разгрузка) values (:C, 'Москва', 'Тверь')", {{"C", client}});
    // The newest order has the highest ID, and nothing else adds an order between the insert and
    // this query.
    const int earlier = int(scalar("select max(ID) from Заказы"));
    // The earlier order's loading contact has no phone.
    exec("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо) values (:O, (select ID from ИнфоПозиции where ИнфоКод=:K), :V)",
         {{"O", earlier}, {"K", "$ПОГРУЗКА_ЛИЦО$"}, {"V", "Петров"}});
    TOrderForm* w = commands->NewPreorder(ctx.caches().Firms.DefaultFirm);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Model().preorder());
    const int clientRow = w->ClientName->findText("Клиент 1");
    ASSERT_GE(clientRow, 0);
    w->ClientName->setCurrentIndex(clientRow);
    // The contact typed before, with its own phone.
    for (auto [field, text] : {std::pair{w->LoadFace, "Сидоров"}, std::pair{w->LoadFacePhone, "999"},
                               std::pair{w->UnloadFacePhone, "222"}}) {
        field->setText(text);
        // QLineEdit::setText sends textChanged but not textEdited, which Qt keeps for changes made
        // by the user. Emitting it by hand lets the form take the text as typed, so the record
        // holds these values before the contact is picked.
        Q_EMIT field->textEdited(text);
    }
    Q_EMIT w->OpenLoadFaceMenu->clicked();
    QAction* find = TOrderForm::MenuItem(w->DraftPopupMenu, "Найти");
    ASSERT_TRUE(find && find->isEnabled());
    w->DraftPopupMenu->hide();
    find->trigger();
    panels::settle();
    auto* picker = panels::window<TInfoBaseForm>(*desk, "InfoBaseForm" + QString::number(w->Tag));
    ASSERT_NE(picker, nullptr);
    picker->Route->SearchEdit->setText("Петров");
    // Makes sure the search has landed on "Петров" before the button is pressed; otherwise a wrong
    // row would show up only as a wrong contact in the order.
    ASSERT_EQ(picker->Route->currentText(), "Петров");
    picker->SelectBtn->click();
    panels::settle();
    EXPECT_EQ(w->LoadFace->text(), "Петров");
    // The 999 belonged to "Сидоров". Kept, it would stand beside "Петров" as if it were his, both
    // in the field and in the record.
    EXPECT_EQ(w->LoadFacePhone->text(), "");
    EXPECT_EQ(w->Model().record.LoadFace, "Петров");
    EXPECT_EQ(w->Model().record.LoadFacePhone, "");
    // The other side stays as it was.
    EXPECT_EQ(w->UnloadFacePhone->text(), "222");
    EXPECT_EQ(w->Model().record.UnloadFacePhone, "222");
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    panels::settle();
}

TEST_P(OrderPanels, AChoiceInAListMovesTheFocusToTheStoreButtonButNotFromASearchBox)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    // Chosen while the quick search has the focus: the focus stays there.
    w->ClientSearch->setFocus();
    panels::settle();
    const int client = w->ClientName->findText("Клиент 1");
    ASSERT_GE(client, 0);
    w->ClientName->setCurrentIndex(client);
    // setCurrentIndex changes the entry but does not send activated, which Qt sends only when a
    // user chooses. The move of the focus hangs on that signal, so it is emitted by hand.
    Q_EMIT w->ClientName->activated(client);
    // Checked before the events are handled: once the timer had fired, a timer wrongly started
    // could look like one that never was.
    EXPECT_FALSE(w->Timer->isActive());
    panels::settle();
    EXPECT_TRUE(w->ClientSearch->hasFocus());

    // Chosen in the list itself: the store button takes the focus once the
    // list has closed.
    w->AutoType->setFocus();
    panels::settle();
    ASSERT_GT(w->AutoType->count(), 0);
    w->AutoType->setCurrentIndex(0);
    Q_EMIT w->AutoType->activated(0);
    EXPECT_TRUE(w->Timer->isActive());
    // The focus moves only when the timer fires, so the test handles events until the button has
    // the focus, for five seconds at most.
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->OKBtn->hasFocus(); }, 5000));
    w->CloseWindow();
    panels::settle();
}

TEST_P(OrderPanels, TheAddressAndCargoSuggestionsComeWithTheThirdCharacter)
{
    ctx.options().system.SameMode = 1;
    // The remembered values must exist before the form is opened and typed into. The two lists are
    // the loading and the unloading addresses, the last text is the cargo.
    RememberOrderItems(ctx, {"Москва, Тверская 1"}, {"Тверь, Советская 2"}, "Пианино 'Красный Октябрь'");
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    struct Case {
        QLineEdit* field;
        const char* typed;
        QStringList shown;
    };
    // Two characters bring nothing, three bring the values holding them in any case and at any
    // place: "'кр" is found in the middle of the cargo. "тве" also stands in "Москва, Тверская 1",
    // but that is a loading address, so the unloading field shows only "Тверь, Советская 2".
    const Case cases[] = {
        {w->Load, "мо", {}},
        {w->Load, "мос", {"Москва, Тверская 1"}},
        {w->Unload, "тве", {"Тверь, Советская 2"}},
        {w->Gruz, "пи", {}},
        // Quotes are text.
        {w->Gruz, "'кр", {"Пианино 'Красный Октябрь'"}},
        {w->Gruz, "пиа", {"Пианино 'Красный Октябрь'"}},
        {w->Gruz, "%", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        c.field->setFocus();
        c.field->clear();
        panels::typeText(c.field, QString::fromUtf8(c.typed));
        QCompleter* completer = c.field->completer();
        ASSERT_NE(completer, nullptr);
        auto* model = qobject_cast<QStringListModel*>(completer->model());
        ASSERT_NE(model, nullptr);
        // The completer's model is compared and not its popup, so the result does not depend on
        // whether or how the list is drawn.
        EXPECT_EQ(model->stringList(), c.shown);
        c.field->clear();
        // Closes the list of this case, so it does not stay open over the field of the next one.
        completer->popup()->hide();
    }
    w->CloseWindow();
    panels::settle();
}

TEST_P(OrderPanels, ADocumentThatStartsTheClientsTermCountsItFromTheInvoiceDate)
{
    // The client's term runs two working days from its invoice (LimitAction
    // 1); "Документ 2" received starts it.
    OrderRecord r = samples->order(2, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    stored(r);
    const int client = int(scalar(QStringLiteral("select Клиент_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}));
    exec(QStringLiteral("update Клиенты set DayForPay=2, LimitAction=1 where ID=:ID"), {{QStringLiteral("ID"), client}});
    db::Query inv(ctx.db(), QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, ДатаДок, СуммаДок) values (1, :C, :D, 0)"));
    // The invoice is dated a week before the loading of 20.05 and two days before the test's
    // today, so each possible start of the term gives another date.
    inv.bind(QStringLiteral("C"), client).bind(QStringLiteral("D"), QDateTime(QDate(2024, 5, 13), QTime(0, 0))).exec();
    exec(QStringLiteral("update Заказы set Счет_ID=:S where ID=:ID"), {{QStringLiteral("S"), int(inv.lastInsertId())}, {QStringLiteral("ID"), r.ID}});
    const int kind = idOf("ВидыДокументов", "ВидДока", "Документ 2");
    exec(QStringLiteral("update ВидыДокументов set DocAction='11000' where ID=:K"), {{QStringLiteral("K"), kind}});

    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->DocPage);
    QTableWidget* g = w->DocGrid;
    ASSERT_EQ(g->item(1, OrderDocumentsPage::ColName)->text(), QStringLiteral("Документ 2"));
    QTableWidgetItem* done = g->item(1, OrderDocumentsPage::ColDone);
    // QTableWidget reports a check state set from code through the same itemChanged signal as a
    // click, so the page handles it as the user's tick.
    done->setCheckState(Qt::Checked);
    panels::settle();
    // Received today (Wednesday 15.05): the term is counted from the
    // invoice of Monday 13.05, two working days on.
    EXPECT_TRUE(w->Model().record.ClientPaymentLimit.on);
    // Two working days from the invoice of 13.05 end on 15.05. Counted from today, the 15th, the
    // term would end on Friday 17.05, so the date tells the two starts apart.
    EXPECT_EQ(w->Model().record.ClientPaymentLimit.date, QDate(2024, 5, 15));
    w->CloseWindow();
    panels::settle();
}

TEST_P(OrderPanels, WithAnInsuranceApplicationTheCargoValueLeavesTheInsuranceSum)
{
    ctx.options().system.InsuranceService = true;
    // An empty callback, so the service is there for the form but no insurance window opens during
    // the test.
    commands->OpenInsurance = [](int, bool) {};
    OrderRecord r = samples->order(2, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    stored(r);
    const int client = int(scalar(QStringLiteral("select Клиент_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}));
    exec(QStringLiteral("update Клиенты set Insure=1 where ID=:ID"), {{QStringLiteral("ID"), client}});
    exec(QStringLiteral("update Оплата set CargoCost=100000, Insurance=1000, Insurer=1 where Заказ_ID=:ID"), {{QStringLiteral("ID"), r.ID}});

    // Without an application the cargo value brings the client's 1 %.
    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Model().record.InsuranceShown);
    w->Model().CargoCostTyped(Money::fromDouble(120000));
    // One per cent of 120000 is 1200; the 1000 read from the table was one per cent of the earlier
    // 100000.
    EXPECT_EQ(w->Model().record.Insurance, Money::fromDouble(1200));
    // The window is closed without a save, and the second half counts on the table still holding
    // the sum of 1000 written above.
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    panels::settle();

    // With one the sum is the application's and stays.
    exec(QStringLiteral("insert into Полисы (Order_ID, ClaimNumber, StatusName, CargoCost, CreationDate) values (:O, 'П-1', 'Оформлена', 100000, :D)"),
         {{QStringLiteral("O"), r.ID}, {QStringLiteral("D"), QDateTime(QDate(2024, 5, 14), QTime(9, 0))}});
    w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->ClaimInfo->text().isEmpty());
    w->Model().CargoCostTyped(Money::fromDouble(200000));
    // At one per cent the new cargo value would bring 2000. The stored 1000 has to stay, since an
    // application exists.
    EXPECT_EQ(w->Model().record.Insurance, Money::fromDouble(1000));
    w->CloseWindow();
    panels::settle();
}

// The cargo insurance asked from a preorder's window: a preorder is no
// order, and the order that bears its number is another one.
TEST_P(OrderPanels, ThePreordersWindowOpensNoInsuranceOfTheOrderOfItsNumber)
{
    ctx.options().system.InsuranceService = true;
    QList<int> asked;
    // Notes the order asked for in place of opening a window. The callback refers to the local
    // list, so it may only be called while this test body runs.
    commands->OpenInsurance = [&asked](int order, bool) { asked << order; };
    OrderRecord r = samples->order(2, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    stored(r);
    // The ID is given explicitly and equals that of the stored order. Preorders have a table of
    // their own, so the two rows do not clash, and a mix-up of the two kinds would ask for a real
    // order.
    exec(QStringLiteral("insert into Предзаказы (ID, Фирма_ID, Загрузка, Разгрузка) values (:ID, 1, 'Москва', 'Тверь')"),
         {{QStringLiteral("ID"), r.ID}});
    TOrderForm* p = commands->EditPreorder(r.ID);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->Model().preorder());
    dialogs.clear();
    p->InsureCargo();
    panels::settle();
    EXPECT_TRUE(asked.isEmpty()) << "the insurance of order " << asked.value(0) << " was opened";
    EXPECT_EQ(dialogs.titles(), QStringList{QStringLiteral("Страхование груза по заказу")});
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Заказ не создан."));

    // The order itself still opens its own.
    dialogs.defaultAnswer = true;
    p->CloseWindow();
    panels::settle();
    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    w->InsureCargo();
    // Exactly one call with the order's own ID: the list was empty after the preorder, so this
    // entry comes from the order's window.
    EXPECT_EQ(asked, QList<int>{r.ID});
    w->CloseWindow();
    panels::settle();
}

TEST_P(OrderPanels, ChoosingTheClientOffersTheInsuranceOfItsEarlierOrderOfTheSameCargo)
{
    ctx.options().system.InsuranceService = true;
    OrderRecord earlier = samples->order(2, QDateTime(QDate(2024, 5, 13), QTime(9, 0)));
    earlier.OrderNumberShown = false;
    stored(earlier);
    exec(QStringLiteral("update Оплата set CargoCost=80000, Insurance=400, Insurer=2 where Заказ_ID=:ID"), {{QStringLiteral("ID"), earlier.ID}});
    const int client = int(scalar(QStringLiteral("select Клиент_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), earlier.ID}}));
    // Half a per cent of 80000 is the 400 stored above, so the client's rate and the sum of the
    // earlier order agree.
    exec(QStringLiteral("update Клиенты set Insure=0.5 where ID=:ID"), {{QStringLiteral("ID"), client}});

    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Model().record.InsuranceShown);
    // The vehicle type and the cargo are put into the record before the client is chosen, since
    // the earlier order is looked for at that moment and has to match in them.
    w->Model().record.AutoType = earlier.AutoType;
    w->Model().record.Gruz = earlier.Gruz;
    dialogs.clear();
    // Yes to the question accepts the offer, so the earlier order's cargo value, sum and insurer
    // are expected in the record below.
    dialogs.defaultAnswer = true;
    w->ClientName->setCurrentIndex(w->ClientName->findText(earlier.ClientName));
    panels::settle();
    ASSERT_EQ(w->Model().record.ClientName, earlier.ClientName);
    EXPECT_TRUE(dialogs.titles().contains(QStringLiteral("Страхование груза"))) << dialogs.titles().join(u',').toStdString();
    EXPECT_EQ(w->Model().record.CargoCost, Money::fromDouble(80000));
    EXPECT_EQ(w->Model().record.Insurance, Money::fromDouble(400));
    EXPECT_FALSE(w->Model().record.Insurer1);
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    panels::settle();
}

// An order that is over, opened by a user who may not change such orders:
// its data are locked, the cargo value and the insurance sum with them.
TEST_P(OrderPanels, TheInsuranceOfAnOrderThatIsOverIsLockedWithoutTheRightToChangeIt)
{
    ctx.options().system.InsuranceService = true;
    commands->OpenInsurance = [](int, bool) {};
    OrderRecord r = samples->order(2, QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    // The order ended on 10.05, before the test's today of 15.05, which is what makes it one that
    // is over.
    r.End = QDateTime(QDate(2024, 5, 10), QTime(18, 0));
    r.OrderNumberShown = false;
    stored(r);
    exec(QStringLiteral("update Оплата set CargoCost=100000, Insurance=1000, Insurer=1 where Заказ_ID=:ID"), {{QStringLiteral("ID"), r.ID}});
    // Taken away after the order was stored and before it is opened, so the form finds the right
    // missing when it decides what to lock.
    ctx.rights().ACCESS_ORDER_CHANGE = false;

    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Model().record.InsuranceShown);
    EXPECT_FALSE(w->SaveBtn->isHidden());
    EXPECT_FALSE(w->Summ->isEnabled());
    EXPECT_FALSE(w->CargoCost->isEnabled());
    EXPECT_FALSE(w->Insurance->isEnabled());
    // A disabled field takes no typing, so the value is changed in the model, past the field. The
    // save that follows must keep it out of the table too, and both columns are read back to show
    // it.
    w->Model().CargoCostTyped(Money::fromDouble(120000));
    w->SaveBtn->click();
    panels::settle();
    EXPECT_EQ(scalar(QStringLiteral("select CargoCost from Оплата where Заказ_ID=:ID"), {{QStringLiteral("ID"), r.ID}}), 100000);
    EXPECT_EQ(scalar(QStringLiteral("select Insurance from Оплата where Заказ_ID=:ID"), {{QStringLiteral("ID"), r.ID}}), 1000);
    w->CloseWindow();
    panels::settle();
}

// The same: the client's sum to pay and the sum of the firm's share are the
// order's money, locked with its sum.
TEST_P(OrderPanels, TheSumToPayOfAnOrderThatIsOverIsLockedWithoutTheRightToChangeIt)
{
    OrderRecord r = samples->order(2, QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    r.End = QDateTime(QDate(2024, 5, 10), QTime(18, 0));
    r.OrderNumberShown = false;
    stored(r);
    exec(QStringLiteral("update Оплата set СуммаКлиенту=Сумма+500, SubSum=300 where Заказ_ID=:ID"), {{QStringLiteral("ID"), r.ID}});
    // One number watches both sums. With 500 above the order's sum and a share of 300 it is 500 *
    // 100 + 300 = 50300. If only the 1000 added below were stored it would be 150300, and with
    // only the share of 900 it would be 50900.
    const auto paid = [&] {
        return scalar(QStringLiteral("select (СуммаКлиенту-Сумма)*100 + SubSum from Оплата where Заказ_ID=:ID"),
                      {{QStringLiteral("ID"), r.ID}});
    };
    ASSERT_EQ(paid(), 50300);
    ctx.rights().ACCESS_ORDER_CHANGE = false;

    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Model().record.ClientSummShown);
    EXPECT_FALSE(w->Summ->isEnabled());
    EXPECT_FALSE(w->ClientSumm->isEnabled());
    EXPECT_FALSE(w->SubSum->isEnabled());
    // Both values are changed in the model, since their fields are locked. The client's sum is
    // raised from what it is, as the sample order's own sum is not fixed in this test.
    w->Model().ClientSummTyped(w->Model().record.ClientSumm + Money::fromDouble(1000));
    w->Model().record.SubSum = Money::fromDouble(900);
    w->SaveBtn->click();
    panels::settle();
    EXPECT_EQ(paid(), 50300);
    w->CloseWindow();
    panels::settle();
}
