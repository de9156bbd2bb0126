/*
 * Drives the catalogue lists, their cards and the picker windows inside a live desktop over an
 * SQLite test database, and checks what reaches the stores. A test usually opens a window by
 * command or by its static Open, fills editors and clicks buttons, then reads the result back
 * through a store, the list's grid or the opener's slot. The fixture owns the database, the
 * context and the desktop that the windows share. Dialogs raised by a click are answered by a
 * ModalAnswerer, which has to exist before that click. Closed windows are destroyed by deferred
 * deletion, so events are flushed before a test checks that one is gone or reuses its name.
 */
#include "clients/VehicleTypes.h"
#include "clients/windows/AutoTypeEditUnit.h"
#include "clients/windows/AutoTypeManagerUnit.h"
#include "clients/windows/ClientsCommands.h"
#include "clients/windows/DocumentManagerUnit.h"
#include "clients/windows/FixTarifEditUnit.h"
#include "clients/windows/FixTarifManagerUnit.h"
#include "clients/windows/InfoBaseUnit.h"
#include "clients/windows/InfoPositionsManagerUnit.h"
#include "clients/windows/RatesPanel.h"
#include "clients/windows/ServiceManagerUnit.h"
#include "clients/windows/TarifBaseUnit.h"
#include "clients/windows/TarifEditUnit.h"
#include "clients/windows/TarificationUnit.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/AllRights.h"
#include "support/ModalAnswerer.h"
#include "support/TestDatabase.h"
#include "ui/CatalogueList.h"
#include "ui/MoneyEdit.h"
#include "ui/SearchGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

namespace kv::testing {

// A window that asks a catalogue for a result in one of its slots.
class TProbeForm : public TChildForm {
    Q_OBJECT

public:
    // It has no controls, because the tests use it just for its Ref(), the address under which a
    // catalogue leaves its result. Q_OBJECT in a .cpp needs the .moc include at the end of the
    // file, and the class stays outside the unnamed namespace that holds the helpers.
    explicit TProbeForm(AppContext& ctx) : TChildForm(ctx) { setWindowTitle(QStringLiteral("Заказ")); }
};

}  // namespace kv::testing

using kv::testing::TProbeForm;

namespace {

// Finishes the closing of windows. Deferred deletes are sent explicitly, with a null receiver
// meaning all objects, because processEvents() alone does not deliver them here; without that step
// a closed card would still exist and its name would still be found.
void flushEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Answers "Да" to a question and OK to any other dialog.
void answerYes(QDialog* d)
{
    // A question is answered through its own button so that the button's click handler runs, while
    // accept() simply ends any other dialog as accepted.
    if (auto* q = qobject_cast<TMessageQuestion*>(d))
        q->YesBtn->click();
    else
        d->accept();
}

// Collects column 1 of the grid from top to bottom. Each row must have an item in that column,
// since item() returns null for a cell that was not filled. Rows hidden by a filter are included
// too, because rowCount() counts them.
QStringList listTexts(const ui::TSearchGrid* grid)
{
    QStringList l;
    for (int r = 0; r < grid->Grid->rowCount(); ++r)
        l << grid->Grid->item(r, 1)->text();
    return l;
}

}  // namespace

// Gives each test a fresh database, a context with all rights and a visible desktop. The members
// are declared in order of dependency: the desktop uses the context, which uses the database, so
// they are destroyed in the reverse order.
class CatalogueWindows : public ::testing::Test {
protected:
    // The order matters: the context starts on an existing database, the rights are granted before
    // the desktop is built and applies them, and the commands are bound before the desktop hides
    // the unavailable ones. The first test relies on this when it expects its commands to be
    // visible.
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        ctx.session().UserID = 1;
        test::GrantAllRights(ctx.rights());
        desk = std::make_unique<TDesktopForm>(ctx);
        BindClientsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QApplication::setActiveWindow(desk.get());
        QCoreApplication::processEvents();
    }
    // The desktop goes first, with its child windows, while the context and the database they
    // refer to are still alive.
    void TearDown() override { desk.reset(); }

    // Returns null both when no window has the name and when the window found is not a T, so
    // callers assert on it before use. T needs Q_OBJECT for the cast to tell it apart.
    template <class T>
    T* window(const QString& name) const
    {
        return qobject_cast<T*>(desk->FindChildWindow(name));
    }
    TProbeForm* probe() { return OpenChildWindow<TProbeForm>(*desk, {.name = QStringLiteral("OrderForm")}); }
    // Closes the MDI frame around the form, not the form itself, and then lets the deletion
    // happen. Treat w as dangling afterwards.
    void closeWindow(TChildForm* w)
    {
        w->SubWindow()->close();
        flushEvents();
    }

    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    std::unique_ptr<TDesktopForm> desk;
};

TEST_F(CatalogueWindows, TheRibbonOpensEachCatalogueOnce)
{
    struct Case {
        CommandId command;
        QString name;
        QString caption;
    };
    // Four lists have a fixed name because a second command returns to the same window. The
    // services list is numbered per opening, hence the 1 at the end of its name.
    const QList<Case> cases = {
        {cmd::AutoTypeManagerBtn, "AutoTypeManagerForm", "Типы транспорта и тарифы"},
        {cmd::FixTarifManagerBtn, "FixTarifManagerForm", "Фиксированные ставки"},
        {cmd::InfoPositionsManagerBtn, "InfoPositionsManagerForm", "Информационные позиции"},
        {cmd::DocumentManagerBtn, "DocumentManagerForm", "Виды документов"},
        {cmd::ServiceTypeManagerBtn, "ServiceTypeManagerForm1", "Дополнительные услуги"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(desk->Command(c.command)->isVisible()) << c.name.toStdString();
        ASSERT_TRUE(desk->RunCommand(c.command));
        TChildForm* w = desk->FindChildWindow(c.name);
        ASSERT_NE(w, nullptr) << c.name.toStdString();
        EXPECT_EQ(w->windowTitle(), c.caption);
    }
    // The count is taken after all five are open, so the repeated command must leave it unchanged.
    const qsizetype open = desk->ChildWindows().size();
    desk->RunCommand(cmd::AutoTypeManagerBtn);
    EXPECT_EQ(desk->ChildWindows().size(), open);
    // The services list opens anew each time.
    desk->RunCommand(cmd::ServiceTypeManagerBtn);
    // The first services window is still open, so the second one takes the next number.
    EXPECT_NE(desk->FindChildWindow("ServiceTypeManagerForm2"), nullptr);

    // The lists show the rows of a new database.
    EXPECT_TRUE(listTexts(window<TAutoTypeManagerForm>("AutoTypeManagerForm")->Body->List)
                    .contains("Грузовой автомобиль"));
    EXPECT_TRUE(listTexts(window<TInfoPositionsManagerForm>("InfoPositionsManagerForm")->Body->List)
                    .contains("Грузоотправитель"));
}

TEST_F(CatalogueWindows, ACardStoresANameWithAnApostropheAndTheListFollows)
{
    desk->RunCommand(cmd::AutoTypeManagerBtn);
    auto* list = window<TAutoTypeManagerForm>("AutoTypeManagerForm");
    ASSERT_NE(list, nullptr);
    // The list opens the card as a separate child window, so it is looked up by its numbered name
    // and not returned by the click.
    list->Body->NewBtn->click();
    auto* card = window<TAutoTypeEditForm>("AutoTypeEditForm1");
    ASSERT_NE(card, nullptr);
    // The caption tells a new row from a stored one: it becomes "Сохранить" once the row has an
    // ID.
    EXPECT_EQ(card->OKBtn->text(), "Создать");
    card->AutoTypeName->setText(QStringLiteral("Газель 'Next'"));
    // Client[0] is the editor of the hourly rate. The text uses a decimal comma: "1200,50" is
    // stored as 120050 kopecks.
    card->Rates->Client[0]->setText(QStringLiteral("1200,50"));
    // A QPointer turns null when its object is destroyed, so it can be checked after the save; the
    // plain pointer would dangle.
    QPointer<TAutoTypeEditForm> gone = card;
    card->OKBtn->click();
    flushEvents();
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(listTexts(list->Body->List).contains("Газель 'Next'"));
    // Nothing selects the row here: the list itself moves to the newly stored type, and
    // currentId() depends on that.
    const int id = list->Body->currentId();
    EXPECT_EQ(VehicleTypeStore(ctx).Load(id).Rates.hour, Money::fromKopecks(120050));

    // The same name again: the card says so and stays open.
    list->Body->NewBtn->click();
    auto* twin = window<TAutoTypeEditForm>("AutoTypeEditForm1");
    ASSERT_NE(twin, nullptr);
    // The name differs only in case, in both Cyrillic and Latin letters. The duplicate check
    // therefore has to fold Cyrillic as well, which SQLite's built-in lower() does not do.
    twin->AutoTypeName->setText(QStringLiteral("газель 'next'"));
    {
        // Without an answerer function the default answer is used. The titles record each dialog
        // in order, so comparing the whole list also proves that no second dialog appeared.
        test::ModalAnswerer ok;
        twin->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка создания"});
    }
    flushEvents();
    // Comparing the pointer, not just the name, shows that it is the same card and not one opened
    // again.
    EXPECT_EQ(window<TAutoTypeEditForm>("AutoTypeEditForm1"), twin);

    // Closing the list closes its cards.
    closeWindow(list);
    EXPECT_EQ(desk->FindChildWindow("AutoTypeEditForm1"), nullptr);
}

TEST_F(CatalogueWindows, TheOpenerReadsItsSlotsAndDeleteNeedsTheRight)
{
    TProbeForm* order = probe();
    // The list is tied to the probe's slot 13 and reports there: the name after a save, "_delete_"
    // after a deletion. An opener has to tell that marker from a real name.
    TAutoTypeManagerForm* list = TAutoTypeManagerForm::Open(desk->Host(), order->Ref(), 13);
    ASSERT_NE(list, nullptr);
    // isVisibleTo() asks whether the button is hidden relative to the list, whatever the state of
    // the windows above it.
    EXPECT_TRUE(list->Body->DeleteBtn->isVisibleTo(list));

    list->Body->NewBtn->click();
    auto* card = window<TAutoTypeEditForm>("AutoTypeEditForm1");
    ASSERT_NE(card, nullptr);
    card->AutoTypeName->setText(QStringLiteral("Тент 'Евро'"));
    card->OKBtn->click();
    flushEvents();
    EXPECT_EQ(ctx.exchange().Take(order->Ref(), 13), "Тент 'Евро'");

    ASSERT_GT(list->Body->List->rowCount(), 0);
    list->Body->List->selectRow(0);
    // The text is kept before the deletion because the row is gone afterwards. Row 0 need not be
    // the type created above.
    const QString deleted = list->Body->currentText();
    {
        test::ModalAnswerer yes(answerYes);
        list->Body->DeleteBtn->click();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение удаления"});
    }
    EXPECT_FALSE(listTexts(list->Body->List).contains(deleted));
    EXPECT_EQ(ctx.exchange().Take(order->Ref(), 13), "_delete_");
    // Closed so that the list opened below is built after the right has been withdrawn.
    closeWindow(list);

    // Without the right the list offers no deletion.
    ctx.rights().ACCESS_EDITOR_TYPE_DEL = false;
    list = TAutoTypeManagerForm::Open(desk->Host());
    EXPECT_FALSE(list->Body->DeleteBtn->isVisibleTo(list));
}

TEST_F(CatalogueWindows, ANewTypeIsStoredBeforeItsFirstTariff)
{
    // An ID of 0 opens a card for a new type.
    TAutoTypeEditForm* card = TAutoTypeEditForm::Open(desk->Host(), 0);
    ASSERT_NE(card, nullptr);
    card->AutoTypeName->setText(QStringLiteral("Рефрижератор"));
    // A tariff refers to its type by ID, so the click first stores the type: the card gets an ID
    // and its button changes to "Сохранить" while it stays open.
    card->Tarifs->NewBtn->click();
    EXPECT_NE(card->ID, 0);
    EXPECT_EQ(card->OKBtn->text(), "Сохранить");
    auto* tariff = desk->FindChildWindow("TarifEditForm1");
    ASSERT_NE(tariff, nullptr);
    ASSERT_EQ(desk->ChildWindows().last(), tariff);
    // Duplicating the type from the list copies the tariff as well.
    auto* tariffCard = qobject_cast<TCatalogueCardForm*>(tariff);
    // The editor is found by its object name, and the card is saved through the common base class,
    // so this part does not depend on the concrete tariff form.
    tariff->findChild<QLineEdit*>("TarifName")->setText(QStringLiteral("Ночной"));
    tariffCard->OKBtnClick();
    flushEvents();
    ASSERT_EQ(card->Tarifs->List->rowCount(), 1);

    TAutoTypeManagerForm* list = TAutoTypeManagerForm::Open(desk->Host());
    list->Body->List->selectId(card->ID);
    {
        // The duplicate's name is typed into the input box before OK is clicked. Any other dialog
        // is just accepted, and would then show up in the titles.
        test::ModalAnswerer name([](QDialog* d) {
            if (auto* box = qobject_cast<TInputBoxForm*>(d)) {
                box->InputText->setText(QStringLiteral("Рефрижератор 2"));
                box->OKBtn->click();
            } else {
                d->accept();
            }
        });
        list->DublicateBtn->click();
        EXPECT_EQ(name.titles, QStringList{"Новый тип транспорта (дублирование)"});
    }
    EXPECT_EQ(list->Body->currentText(), "Рефрижератор 2");
    // The list has moved to the duplicate, so currentId() is the new type's ID, and the single
    // tariff found under it is the copy.
    EXPECT_EQ(VehicleTypeStore(ctx).Tariffs(list->Body->currentId()).size(), 1);
}

TEST_F(CatalogueWindows, AStoredDayOrMoreSurvivesASaveOfTheCard)
{
    VehicleType stored;
    stored.Name = QStringLiteral("Трал");
    // 25 hours is 1500 minutes, while a QTimeEdit ends at 23:59, which is 1439.
    stored.DeliveryMinutes = 25 * 60;  // more than a time of day can show
    stored.MinimumMinutes = 48 * 60;
    // Save returns a false value on success, hence ASSERT_FALSE, and writes the new ID into the
    // object passed, which the next lines use.
    ASSERT_FALSE(VehicleTypeStore(ctx).Save(stored));

    TAutoTypeEditForm* card = TAutoTypeEditForm::Open(desk->Host(), stored.ID);
    ASSERT_NE(card, nullptr);
    // The editor shows the nearest time it can, so the shown value no longer equals the stored
    // one.
    EXPECT_EQ(card->DeliveryTime->time(), QTime(23, 59));
    card->AutoTypeName->setText(QStringLiteral("Трал 60 т"));
    card->OKBtn->click();
    flushEvents();
    VehicleType back = VehicleTypeStore(ctx).Load(stored.ID);
    EXPECT_EQ(back.Name, "Трал 60 т");
    // The save must not take an untouched editor at face value: that would turn 1500 minutes into
    // 1439.
    EXPECT_EQ(back.DeliveryMinutes, 25 * 60);
    EXPECT_EQ(back.MinimumMinutes, 48 * 60);

    // A time the user sets is stored as set; the other stays.
    card = TAutoTypeEditForm::Open(desk->Host(), stored.ID);
    ASSERT_NE(card, nullptr);
    card->DeliveryTime->setTime(QTime(2, 30));
    card->OKBtn->click();
    flushEvents();
    back = VehicleTypeStore(ctx).Load(stored.ID);
    // 2:30 is 150 minutes. Only the edited duration changes, and the minimum keeps its 2880.
    EXPECT_EQ(back.DeliveryMinutes, 150);
    EXPECT_EQ(back.MinimumMinutes, 48 * 60);
}

// A card stays open while another workstation stores the same row: the
// card's save writes what was changed on it, and what the other stored in
// the fields the card left untouched stays.
TEST_F(CatalogueWindows, RatesStoredElsewhereWhileACardIsOpenStay)
{
    // Whole roubles to kopecks; 100LL makes the multiplication 64-bit.
    const auto rub = [](int r) { return Money::fromKopecks(r * 100LL); };
    VehicleTypeStore types(ctx);
    VehicleType type;
    type.Name = QStringLiteral("Газель");
    type.MinimumMinutes = 120;
    type.Rates.hour = rub(500);
    type.Rates.km = rub(20);
    ASSERT_FALSE(types.Save(type));
    Tariff tariff;
    // The type has to be saved first, since its ID is filled in by Save.
    tariff.AutoType_ID = type.ID;
    tariff.Name = QStringLiteral("Город");
    tariff.Rates.hour = rub(600);
    tariff.Rates.workerHour = rub(450);
    ASSERT_FALSE(types.SaveTariff(tariff));
    FixedRateStore fixedRates(ctx);
    FixedRate route;
    route.Name = FixedRateName(QStringLiteral("Москва"), QStringLiteral("Тула"));
    route.ClientPrice = rub(10000);
    route.WorkerPrice = rub(8000);
    ASSERT_FALSE(fixedRates.Save(route));

    // All three cards are opened before the other changes are stored, so they hold the old values
    // when they are saved later.
    TAutoTypeEditForm* typeCard = TAutoTypeEditForm::Open(desk->Host(), type.ID);
    TTarifEditForm* tariffCard = TTarifEditForm::Open(desk->Host(), types.LoadTariff(tariff.ID), type.Name);
    TFixTarifEditForm* routeCard = TFixTarifEditForm::Open(desk->Host(), route.ID);
    ASSERT_TRUE(typeCard && tariffCard && routeCard);

    // Another workstation.
    VehicleType otherType = types.Load(type.ID);
    // The other workstation is played by a fresh load and save through the stores, which bypasses
    // the open cards.
    otherType.Rates.km = rub(25);
    otherType.MinimumMinutes = 180;
    ASSERT_FALSE(VehicleTypeStore(ctx).Save(otherType));
    Tariff otherTariff = types.LoadTariff(tariff.ID);
    otherTariff.Rates.workerHour = rub(470);
    ASSERT_FALSE(VehicleTypeStore(ctx).SaveTariff(otherTariff));
    FixedRate otherRoute = fixedRates.Load(route.ID);
    otherRoute.WorkerPrice = rub(8500);
    ASSERT_FALSE(FixedRateStore(ctx).Save(otherRoute));

    // Each card gets one edit, in a field the other side left alone, so both changes can be kept.
    typeCard->Rates->Client[0]->setValue(rub(550));
    typeCard->OKBtn->click();
    tariffCard->Rates->Client[0]->setValue(rub(650));
    tariffCard->OKBtn->click();
    routeCard->ClientPrice->setValue(rub(11000));
    routeCard->OKBtnClick();
    flushEvents();

    const VehicleType t = types.Load(type.ID);
    EXPECT_EQ(t.Rates.hour, rub(550));
    // The card was opened with 20 roubles per km; writing back all its fields would undo the 25
    // stored meanwhile. The minimum of 180 and the worker prices below are checked for the same
    // reason.
    EXPECT_EQ(t.Rates.km, rub(25));
    EXPECT_EQ(t.MinimumMinutes, 180);
    EXPECT_EQ(t.Name, "Газель");
    const Tariff tr = types.LoadTariff(tariff.ID);
    EXPECT_EQ(tr.Rates.hour, rub(650));
    EXPECT_EQ(tr.Rates.workerHour, rub(470));
    const FixedRate r = fixedRates.Load(route.ID);
    EXPECT_EQ(r.ClientPrice, rub(11000));
    EXPECT_EQ(r.WorkerPrice, rub(8500));
}

TEST_F(CatalogueWindows, CardsKeepTheirTextToWhatTheDatabaseKeeps)
{
    TAutoTypeEditForm* card = TAutoTypeEditForm::Open(desk->Host(), 0);
    ASSERT_NE(card, nullptr);
    // No more than the column holds.
    EXPECT_EQ(card->AutoTypeName->maxLength(), db::TextColumnLength(QStringLiteral("ТС"), QStringLiteral("Наименование")));
    // Rules out a limit of zero, which would satisfy the comparison above if both sides lacked a
    // length.
    EXPECT_GT(card->AutoTypeName->maxLength(), 0);
    // A lone surrogate pasted in is refused; a whole pair is taken.
    card->AutoTypeName->setText(QStringLiteral("Газель"));
    // 0xD83D is the first half of a surrogate pair and has no valid UTF-8 form on its own.
    // insert() goes through the editor's validation, so the text stays as it was.
    card->AutoTypeName->insert(QString(QChar(0xD83D)));
    EXPECT_EQ(card->AutoTypeName->text(), "Газель");
    card->AutoTypeName->insert(QStringLiteral("😀"));
    EXPECT_EQ(card->AutoTypeName->text(), "Газель😀");

    // What gets past the editor is refused by the store: the card says so
    // and stays open, nothing is stored.
    const int before = VehicleTypeStore(ctx).List().size();
    // setText() replaces the text without the validation that insert() applies, so a lone second
    // half gets into the field and the store has to catch it.
    card->AutoTypeName->setText(QStringLiteral("Газель") + QChar(0xDE00));
    {
        test::ModalAnswerer ok;
        card->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка сохранения"});
    }
    flushEvents();
    EXPECT_EQ(window<TAutoTypeEditForm>("AutoTypeEditForm1"), card);
    EXPECT_EQ(VehicleTypeStore(ctx).List().size(), before);
    VehicleType tooLong;
    tooLong.Name = QString(256, QChar(u'Т'));
    // Over-long text is reported by an exception, unlike the outcomes reported through Save's
    // return value. The count below confirms that no row was added.
    EXPECT_THROW(VehicleTypeStore(ctx).Save(tooLong), db::TextTooLong);
    EXPECT_EQ(VehicleTypeStore(ctx).List().size(), before);
}

TEST_F(CatalogueWindows, FixedRateCardJoinsThePlacesAndTheDuration)
{
    TFixTarifManagerForm* list = TFixTarifManagerForm::Open(desk->Host());
    list->Body->NewBtn->click();
    auto* card = window<TFixTarifEditForm>("FixTarifEditForm1");
    ASSERT_NE(card, nullptr);
    card->FromPoint->setText(QStringLiteral("Склад 'Север'"));
    card->ToPoint->setText(QStringLiteral("Тверь"));
    // Days and hours are separate editors for one stored duration: 1 day is 1440 minutes and 1:30
    // adds 90, which makes 1530.
    card->Days->setText(QStringLiteral("1"));
    card->Hours->setTime(QTime(1, 30));
    card->ClientPrice->setText(QStringLiteral("15000"));
    card->OKBtnClick();
    flushEvents();
    ASSERT_EQ(list->Body->List->rowCount(), 1);
    // The two places are stored as one name, joined by the route dash with a space on each side.
    EXPECT_EQ(list->Body->currentText(), QStringLiteral("Склад 'Север' ") + kRouteDash + QStringLiteral(" Тверь"));
    const FixedRate r = FixedRateStore(ctx).Load(list->Body->currentId());
    EXPECT_EQ(r.NormMinutes, 1440 + 90);
    EXPECT_EQ(r.ClientPrice, Money::fromKopecks(1500000));

    // A card without its destination is refused.
    list->Body->NewBtn->click();
    card = window<TFixTarifEditForm>("FixTarifEditForm1");
    card->FromPoint->setText(QStringLiteral("Москва"));
    // Lives to the end of the test, and has to be created before the save because the refusal is a
    // modal dialog.
    test::ModalAnswerer ok;
    card->OKBtnClick();
    EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
}

TEST_F(CatalogueWindows, AServicePositionIsRefusedBeforeTheQuestion)
{
    TInfoPositionsManagerForm* list = TInfoPositionsManagerForm::Open(desk->Host());
    // The row is found by its code, so the test does not depend on the ID the database gave it.
    Query q(m_db->db(), QStringLiteral("select ID from ИнфоПозиции where ИнфоКод='$ГО$'"));
    q.open();
    ASSERT_TRUE(list->Body->List->selectId(q.integer("ID")));
    test::ModalAnswerer ok;
    list->Body->DeleteBtn->click();
    // The error is the only title, so the confirmation was not asked before the refusal.
    EXPECT_EQ(ok.titles, QStringList{"Ошибка удаления"});
}

TEST_F(CatalogueWindows, PricesTypedSurviveAChangeOfTheServices)
{
    ServiceStore services(ctx);
    // An ID of 0 marks a new service; Save stores it as a new row.
    Service s{0, QStringLiteral("Упаковка"), {}, {}, {}};
    ASSERT_FALSE(services.Save(s));
    TTarificationForm* prices = TTarificationForm::Open(desk->Host(), 1, 0, QStringLiteral("Грузовой автомобиль"));
    ASSERT_EQ(prices->Grid->rowCount(), 1);
    prices->Grid->item(0, TTarificationForm::ClientColumn)->setText(QStringLiteral("250,5"));
    Service lift{0, QStringLiteral("Подъем"), {}, {}, {}};
    // Saving a service updates the open price window without any call to it. The new name sorts
    // before "Упаковка", so the typed price has to move from row 0 to row 1 along with its
    // service, not stay at its row number.
    ASSERT_FALSE(services.Save(lift));
    ASSERT_EQ(prices->Grid->rowCount(), 2);
    EXPECT_EQ(prices->Grid->item(1, TTarificationForm::NameColumn)->text(), "Упаковка");
    EXPECT_EQ(prices->Grid->item(1, TTarificationForm::ClientColumn)->text(), "250,5");
    prices->OKBtn->click();
    flushEvents();
    // The store lists the services in the same order as the grid, and "250,5" becomes 25050
    // kopecks.
    EXPECT_EQ(services.Prices(1, 0)[1].Client, Money::fromKopecks(25050));
}

// Another workstation stores a price while the window is open: the window
// stores only the price changed in it, and the other's stays.
TEST_F(CatalogueWindows, PricesStoredElsewhereMeanwhileStay)
{
    ServiceStore services(ctx);
    Service packing{0, QStringLiteral("Упаковка"), {}, {}, {}};
    ASSERT_FALSE(services.Save(packing));
    Service lift{0, QStringLiteral("Подъем"), {}, {}, {}};
    ASSERT_FALSE(services.Save(lift));
    // Prices returns an entry for each service even before a price is stored. The entries are
    // ordered by name, so index 0 is "Подъем" and index 1 is "Упаковка".
    QList<ServicePrice> first = services.Prices(1, 0);
    first[0].Client = Money::fromKopecks(20000);
    first[1].Client = Money::fromKopecks(10000);
    first[1].Worker = Money::fromKopecks(8000);
    ASSERT_FALSE(services.SavePrices(1, 0, QStringLiteral("Грузовой автомобиль"), first));

    TTarificationForm* prices = TTarificationForm::Open(desk->Host(), 1, 0, QStringLiteral("Грузовой автомобиль"));
    ASSERT_EQ(prices->Grid->rowCount(), 2);
    QList<ServicePrice> elsewhere = services.Prices(1, 0);
    // The window was filled while this price was 200 roubles; now 300 is stored behind it.
    elsewhere[0].Client = Money::fromKopecks(30000);
    ASSERT_FALSE(services.SavePrices(1, 0, QStringLiteral("Грузовой автомобиль"), elsewhere));
    prices->Grid->item(1, TTarificationForm::ClientColumn)->setText(QStringLiteral("120"));
    prices->OKBtn->click();
    flushEvents();
    const QList<ServicePrice> stored = services.Prices(1, 0);
    // Writing the whole grid back would restore 20000. The check on Worker goes further: even in
    // the edited row, the price that was not touched is kept.
    EXPECT_EQ(stored[0].Client, Money::fromKopecks(30000));
    EXPECT_EQ(stored[1].Client, Money::fromKopecks(12000));
    EXPECT_EQ(stored[1].Worker, Money::fromKopecks(8000));
}

TEST_F(CatalogueWindows, PickersHandTheirChoiceToTheOpener)
{
    db::Database& db = m_db->db();
    Query o(db, QStringLiteral("insert into Заказы (Клиент_ID, Загрузка, Разгрузка, Done) values (5, 'Москва', 'Тверь', :D)"));
    o.bind("D", db.dialect().GetBool(false)).exec();
    // The payment and info rows below refer to the order by this ID, so it is read right after the
    // insert.
    const int order = int(o.lastInsertId());
    Query p(db, QStringLiteral("insert into Оплата (Заказ_ID, Сумма, СуммаИсполнителю) values (:З, 10000, 8000)"));
    p.bind("З", order).exec();
    auto position = [&db](const char* code) {
        Query q(db, QStringLiteral("select ID from ИнфоПозиции where ИнфоКод=:К"));
        q.bind("К", QString::fromUtf8(code)).open();
        return q.integer("ID");
    };
    // The contact's name and phone are separate info rows of the same order. The picker is opened
    // on the name's position and returns the phone along with it.
    for (const auto& [code, value] : {std::pair{"$ПОГРУЗКА_ЛИЦО$", "Петров"}, std::pair{"$ПОГРУЗКА_ТЕЛ$", "+7 900"}}) {
        Query i(db, QStringLiteral("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо) values (:З, :П, :В)"));
        i.bind("З", order).bind("П", position(code)).bind("В", QString::fromUtf8(value)).exec();
    }

    InfoPick got;
    // Client 5 owns the order, so the restriction to that client starts switched on. The search
    // text "пет" is in lower case and still finds the capitalised name. The -1 given as the info
    // row comes back unchanged in the result.
    TInfoBaseForm* picker = TInfoBaseForm::Open(desk->Host(), QStringLiteral("InfoBaseForm7"),
                                                position("$ПОГРУЗКА_ЛИЦО$"), -1, 5, QStringLiteral("пет"),
                                                [&got](const InfoPick& p) { got = p; });
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->OnlyClientBase->isChecked());
    EXPECT_EQ(picker->Route->currentText(), "Петров");
    picker->SelectBtn->click();
    EXPECT_EQ(got.Value, "Петров");
    EXPECT_EQ(got.Phone, "+7 900");
    EXPECT_EQ(got.InfoRow, -1);

    QString loading, unloading;
    Money client, worker;
    // Client 0 means no client, so the restriction box is hidden. The callback captures the locals
    // above by reference, so they have to outlive the click that calls it.
    TTarifBaseForm* rates = TTarifBaseForm::Open(desk->Host(), QStringLiteral("TarifBaseForm7"), 0,
                                                 [&](const QString& l, const QString& u, Money c, Money w) {
                                                     loading = l;
                                                     unloading = u;
                                                     client = c;
                                                     worker = w;
                                                 });
    ASSERT_NE(rates, nullptr);
    EXPECT_FALSE(rates->OnlyClient->isVisibleTo(rates));
    ASSERT_EQ(rates->Grid->rowCount(), 1);
    rates->SelectBtn->click();
    EXPECT_EQ(loading, "Москва");
    EXPECT_EQ(unloading, "Тверь");
    // The payment holds 10000 and 8000 roubles, which Money counts as 1000000 and 800000 kopecks.
    EXPECT_EQ(client, Money::fromKopecks(1000000));
    EXPECT_EQ(worker, Money::fromKopecks(800000));
}

#include "CataloguesWindowTest.moc"
