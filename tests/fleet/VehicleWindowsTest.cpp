/*
 * Drives the vehicle, trailer and driver windows through their own buttons and fields, then checks
 * the outcome in the windows, the tables and the action log. A window is reached by a desk
 * command, by its Open() or by a button of another window, and is then looked up by type and
 * object name. After a click that closes a window the tests call flushEvents() before they look
 * again. Modal messages are met by a ModalAnswerer that lives in a block around the click. The
 * fixture's desk, ctx and database are shared by the windows of a test, so its steps build on one
 * another and cannot be reordered freely.
 */
#include "FleetWindowsFixture.h"

#include "clients/windows/AutoTypeManagerUnit.h"
#include "fleet/Trailers.h"
#include "fleet/Vehicles.h"
#include "fleet/windows/AutoEditUnit.h"
#include "fleet/windows/DriverEditUnit.h"
#include "fleet/windows/FleetWidgets.h"
#include "fleet/windows/JoinTransportUnit.h"
#include "fleet/windows/JoinWorkerUnit.h"
#include "fleet/windows/SelectDriverUnit.h"
#include "fleet/windows/SelectTrailerUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "fleet/windows/TrailerEditUnit.h"
#include "fleet/windows/TrailerManagerUnit.h"
#include "fleet/windows/TransportManagerUnit.h"
#include "performers/windows/ContragentDocUnit.h"
#include "performers/windows/WorkerEditUnit.h"
#include "platform/office/Spreadsheet.h"
#include "support/ModalAnswerer.h"
#include "ui/CatalogueList.h"
#include "ui/LinkLabel.h"
#include "ui/SearchGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace kv;
using namespace kv::test;
using kv::db::Query;

namespace kv::testing {

// A window that picks vehicles, trailers and drivers, as the order window
// will.
class TFleetProbeForm : public TChildForm {
    Q_OBJECT

public:
    // Q_OBJECT in a .cpp file needs the generated .moc included after the class, which is why this
    // source ends with that include. Without it the meta-object is missing at link time.
    explicit TFleetProbeForm(AppContext& ctx) : TChildForm(ctx) { setWindowTitle(QStringLiteral("Заказ")); }
};

}  // namespace kv::testing

using kv::testing::TFleetProbeForm;

namespace {

// TEST_F makes a new object of this class for each test, so nothing is carried from one test to
// the next through its members.
class VehicleWindows : public FleetWindows {
protected:
    // Goes through the desk command, as a user would. The lookup gives nullptr when no such window
    // is open, so callers assert on the result before using it.
    TTransportManagerForm* list()
    {
        desk->RunCommand(cmd::TransportManagerBtn);
        return window<TTransportManagerForm>(QStringLiteral("TransportManagerForm"));
    }
    TFleetProbeForm* order() { return OpenChildWindow<TFleetProbeForm>(desk->Host(), {.name = QStringLiteral("OrderForm")}); }
    // Reads the link from the trailer's own row, past the windows. A trailer without a vehicle
    // holds -1; a null cell would read as 0, so the two stay distinguishable.
    int autoOf(int trailer) { return cell(QStringLiteral("Прицепы"), QStringLiteral("Auto_ID"), trailer).toInt(); }
};

}  // namespace

TEST_F(VehicleWindows, AVehicleIsCreatedEditedAndDeletedThroughTheList)
{
    // RunCommand() in list() starts the command from code, so whether the user can see its button
    // is checked separately.
    ASSERT_TRUE(desk->Command(cmd::TransportManagerBtn)->isVisible());
    TTransportManagerForm* l = list();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Body->List->GridLabel->text(), "Транспортные средства в системе (0):");
    l->Body->NewBtn->click();
    auto* card = window<TAutoEditForm>(QStringLiteral("FreeAutoEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Новый транспорт");
    // Opened from the list the card has no drivers block.
    EXPECT_FALSE(card->DriversPanel->isVisibleTo(card));
    card->AutoName->setFocus();
    // The apostrophe and both brackets are dropped while typing: nine characters go in, six stay.
    // Lists write a vehicle as make [number], so brackets in the make would mix with those around
    // the number.
    typeText(card->AutoName, QStringLiteral("Г'аз[ель]"));
    EXPECT_EQ(card->AutoName->text(), "Газель");
    card->AutoNumber->setText(QStringLiteral("А001АА"));
    {
        ModalAnswerer ok;
        // The message leaves the card open with its values, so the test goes on filling in the
        // same one.
        card->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});  // no type
    }
    // findText() gives -1 for an unknown name, which would leave the box without a choice and the
    // card refused again. The type "Фура" therefore has to be in the list already.
    card->AutoType->setCurrentIndex(card->AutoType->findText(QStringLiteral("Фура")));
    // A ticked validity box without its date is told.
    card->San->Box->setChecked(true);
    card->San->Date->clear();
    {
        ModalAnswerer ok;
        card->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    // Unticking alone lifts the refusal: an empty date matters only while its box is ticked.
    card->San->Box->setChecked(false);
    card->Sizes.S1->setText(QStringLiteral("4,2"));
    card->Sizes.S2->setText(QStringLiteral("2"));
    card->Sizes.S3->setText(QStringLiteral("2"));
    // The volume follows the size fields before anything is saved: 4,2 × 2 × 2 = 16,8.
    EXPECT_EQ(card->Sizes.Volume->text(), "16,8");
    // Position and stored value differ: index 1 is read back below as Ownership 2 and shown as
    // "Аренда". For Tach, index 0 is the fitted state and is read back as true.
    card->Ownership->setCurrentIndex(1);
    card->Tach->setCurrentIndex(0);
    card->OKBtn->click();
    flushEvents();
    EXPECT_EQ(window<TAutoEditForm>(QStringLiteral("FreeAutoEditForm1")), nullptr);
    EXPECT_EQ(shownRows(l->Body->List->Grid), QStringList{QStringLiteral("<b>Газель</b> [А001АА]")});
    // Nothing was selected by the test, so this relies on the list standing on the row just
    // created.
    const int id = l->Body->currentId();
    const Vehicle v = *VehicleStore(ctx).Load(id);
    EXPECT_EQ(v.Ownership, 2);
    EXPECT_TRUE(v.Tach);
    EXPECT_EQ(v.Length, "4,2");
    // -1 means no performer; a card opened from the list brings none with it.
    EXPECT_EQ(v.WorkerID, -1);

    // A second vehicle with the same number is refused.
    l->Body->NewBtn->click();
    card = window<TAutoEditForm>(QStringLiteral("FreeAutoEditForm1"));
    card->AutoName->setText(QStringLiteral("МАН"));
    // The same number in small letters, so the refusal also shows that numbers are compared
    // without regard to case. The title is now the creation error, because the field checks have
    // passed.
    card->AutoNumber->setText(QStringLiteral("а001аа"));
    card->AutoType->setCurrentIndex(0);
    {
        ModalAnswerer ok;
        card->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка создания"});
    }
    // The refused card is still open. It has to go before the next step, which looks up a card
    // under the same object name.
    closeWindow(card);

    // Edited: the stored values show.
    l->Body->List->selectId(id);
    l->Body->EditBtn->click();
    card = window<TAutoEditForm>(QStringLiteral("FreeAutoEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->OKBtn->text(), "Сохранить");
    EXPECT_EQ(card->Ownership->currentText(), "Аренда");
    EXPECT_EQ(card->Tach->currentText(), "установлен");
    EXPECT_EQ(card->Navi->currentText(), "нет");
    EXPECT_EQ(card->Sizes.Volume->text(), "16,8");
    closeWindow(card);

    // Deleted after the question.
    {
        // The question is answered inside click(), so the row is already gone when the label is
        // read below.
        ModalAnswerer yes(answerYes);
        l->Body->DeleteBtn->click();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение удаления"});
    }
    EXPECT_EQ(l->Body->List->GridLabel->text(), "Транспортные средства в системе (0):");
}

// Suggestions match the beginning of the make with regard to case: "Газ" finds "Газель Next" but
// not "ГАЗон".
TEST_F(VehicleWindows, TheMakeFieldOffersKnownMakes)
{
    addVehicle(QStringLiteral("Газель Next"), QStringLiteral("1"));
    addVehicle(QStringLiteral("ГАЗон"), QStringLiteral("2"));
    TAutoEditForm* card = TAutoEditForm::Open(desk->Host(), {});
    ASSERT_NE(card, nullptr);
    card->AutoName->setFocus();
    // The focus change is let through before typing starts, since the list opens in answer to
    // typing in the focused field.
    QApplication::processEvents();
    typeText(card->AutoName, QStringLiteral("Газ"));
    ASSERT_TRUE(card->FindPanel->isOpen());
    ASSERT_EQ(card->FindPanel->Items->count(), 1);
    EXPECT_EQ(card->FindPanel->Items->item(0)->text(), "Газель Next");
    // Enter takes the make instead of storing the card; Esc only hides the list.
    pressKey(card->AutoName, Qt::Key_Return);
    EXPECT_EQ(card->AutoName->text(), "Газель Next");
    EXPECT_FALSE(card->FindPanel->isOpen());
    // Two vehicles were added and the table already held one row, which makes 3. Had Enter also
    // stored the card, there would be 4.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Авто")), 3);
    // The field still holds the whole make taken by Enter, so it is emptied before the same three
    // letters are typed again.
    card->AutoName->clear();
    typeText(card->AutoName, QStringLiteral("Газ"));
    pressKey(card->AutoName, Qt::Key_Escape);
    EXPECT_FALSE(card->FindPanel->isOpen());
    EXPECT_NE(window<TAutoEditForm>(QStringLiteral("FreeAutoEditForm1")), nullptr);
}

TEST_F(VehicleWindows, ThePerformerCardOpensTheVehicleCardWithItsDrivers)
{
    // The category goes in first because the performer's row needs its id from lastInsertId().
    Query q(db(), QStringLiteral("insert into Категории (Наименование, Умолчание) values ('Перевозчики', :Д)"));
    q.bind("Д", yes()).exec();
    Query p(db(), QStringLiteral("insert into Исполнители (Исполнитель, Категория_ID, Активно) values ('ООО Вектор', :К, :Д)"));
    p.bind("К", q.lastInsertId()).bind("Д", yes()).exec();
    const int performer = int(p.lastInsertId());
    TWorkerEditForm* pcard = TWorkerEditForm::Open(desk->Host(), performer);
    ASSERT_NE(pcard, nullptr);
    // The performer card shows several lists in one grid, and "Добавить" acts on the list in view,
    // so the mode is set before the click.
    pcard->SwitchList(CardListMode::Vehicles);
    ASSERT_TRUE(pcard->AddBtn->isVisibleTo(pcard));
    pcard->AddBtn->click();
    // The object name differs from "FreeAutoEditForm1", the card opened from the vehicle list. A
    // lookup under the wrong name finds nothing even while a card is open.
    auto* card = window<TAutoEditForm>(QStringLiteral("AutoEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->DriversPanel->isVisibleTo(card));
    card->AutoName->setText(QStringLiteral("МАН"));
    card->AutoNumber->setText(QStringLiteral("В002ВВ"));
    card->AutoType->setCurrentIndex(0);

    // "Добавить" stores the new vehicle first; the new driver gets it as his
    // main vehicle and shows in the card's list.
    card->AddBtn->click();
    // A positive ID shows that the vehicle row exists by now; the driver's row has to point at it.
    ASSERT_GT(card->ID, 0);
    EXPECT_EQ(cell(QStringLiteral("Авто"), QStringLiteral("Исполнитель_ID"), card->ID).toInt(), performer);
    auto* driver = window<TDriverEditForm>(QStringLiteral("DriverEditForm1"));
    ASSERT_NE(driver, nullptr);
    driver->DriverName->setText(QStringLiteral("Антонов"));
    driver->DriverPhone->setText(QStringLiteral("111"));
    driver->OKBtn->click();
    flushEvents();
    // The driver window has told the vehicle card of the save: the row appears without the card
    // being reopened.
    ASSERT_EQ(card->Grid->rowCount(), 1);
    EXPECT_EQ(card->Grid->item(0, 1)->text(), "<b>Антонов</b> — 111");
    EXPECT_EQ(scalar(QStringLiteral("select Авто_ID from Водители where Водитель='Антонов'")), card->ID);

    // "Привязать": the picker leaves out the drivers listed; a blocked driver
    // shows once the white list is let go.
    const int other = addDriver(QStringLiteral("Борисов"), -1, QStringLiteral("222"));
    // Neither driver has a vehicle. The last argument blocks this one, so only the white list
    // keeps him out of the picker at first.
    const int blocked = addDriver(QStringLiteral("Чёрный"), -1, {}, true);
    card->JoinBtn->click();
    auto* picker = window<TSelectDriverForm>(QStringLiteral("JoinDriverForm1"));
    ASSERT_NE(picker, nullptr);
    // Антонов is free of any block yet missing here, because he is already in the card's grid.
    EXPECT_EQ(picker->List->ids(), QList<int>{other});
    picker->WhiteOnly->setChecked(false);
    EXPECT_EQ(picker->List->ids(), (QList<int>{other, blocked}));
    picker->List->selectId(other);
    picker->SelectBtn->click();
    flushEvents();
    EXPECT_EQ(window<TSelectDriverForm>(QStringLiteral("JoinDriverForm1")), nullptr);
    ASSERT_EQ(card->Grid->rowCount(), 2);
    EXPECT_EQ(logActions().last(), QStringLiteral("Привязка водителя Борисов к транспорту В002ВВ"));

    // Saved, the card closes; the performer card's list shows the vehicle.
    card->OKBtn->click();
    flushEvents();
    EXPECT_EQ(window<TAutoEditForm>(QStringLiteral("AutoEditForm1")), nullptr);
    EXPECT_EQ(pcard->Grid->rowCount(), 1);
    // "Изменить" in the performer card opens the stored vehicle.
    pcard->Grid->setCurrentCell(0, 1);
    pcard->EditBtn->click();
    card = window<TAutoEditForm>(QStringLiteral("AutoEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->AutoNumber->text(), "В002ВВ");
    // Both drivers come from the database now: the one created from the card and the one linked
    // through the picker.
    EXPECT_EQ(card->Grid->rowCount(), 2);
}

TEST_F(VehicleWindows, AVehiclePullsOneTrailerFromItsCard)
{
    const int vehicle = addVehicle(QStringLiteral("МАН"), QStringLiteral("А1"));
    const int other = addVehicle(QStringLiteral("Вольво"), QStringLiteral("В2"));
    const int old = addTrailer(QStringLiteral("Шмитц"), QStringLiteral("Т1"), vehicle);
    // Despite its name this trailer starts on another vehicle, so picking it has to move it, not
    // just fill an empty link.
    const int free = addTrailer(QStringLiteral("Кроне"), QStringLiteral("Т2"), other);
    TAutoEditForm* card = TAutoEditForm::Open(desk->Host(), {.id = vehicle, .drivers = true});
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->TrailerLabel->text(), "/ Шмитц [Т1]");

    // Picked: the old trailer is let go.
    card->SelectTrailerAction->trigger();
    auto* picker = window<TSelectTrailerForm>(QStringLiteral("AutoSelectTrailerForm1"));
    ASSERT_NE(picker, nullptr);
    // The search ignores case and leaves one row, which "Выбрать" then takes without a selection
    // by the test.
    picker->List->SearchEdit->setText(QStringLiteral("кроне"));
    picker->SelectBtn->click();
    flushEvents();
    EXPECT_EQ(autoOf(free), vehicle);
    // Only one trailer may stay with the vehicle, so the former one drops to -1 in the same step.
    EXPECT_EQ(autoOf(old), -1);
    EXPECT_EQ(card->TrailerLabel->text(), "/ Кроне [Т2]");

    // The trailer card opened from the label keeps what it does not show.
    card->TrailerCardAction->trigger();
    auto* tcard = window<TTrailerEditForm>(QStringLiteral("AutoTrailerEditForm1"));
    ASSERT_NE(tcard, nullptr);
    EXPECT_EQ(tcard->AutoName->text(), "Кроне");
    tcard->AutoName->setText(QStringLiteral("Кроне SD"));
    tcard->OKBtn->click();
    flushEvents();
    EXPECT_EQ(card->TrailerLabel->text(), "/ Кроне SD [Т2]");
    // The trailer card has no field for the vehicle, so a save that wrote its default would cut
    // the link. The id must be the same as before the save.
    EXPECT_EQ(autoOf(free), vehicle);

    // A new trailer from the card goes with the vehicle alone.
    card->NewTrailerAction->trigger();
    tcard = window<TTrailerEditForm>(QStringLiteral("AutoTrailerEditForm1"));
    ASSERT_NE(tcard, nullptr);
    tcard->AutoName->setText(QStringLiteral("Тонар"));
    tcard->AutoNumber->setText(QStringLiteral("Т3"));
    tcard->OKBtn->click();
    flushEvents();
    EXPECT_EQ(card->TrailerLabel->text(), "/ Тонар [Т3]");
    // The previous trailer is released by the save of the new one, without a separate step by the
    // user.
    EXPECT_EQ(autoOf(free), -1);

    // "Отменить" after the question lets go of it.
    {
        ModalAnswerer yes(answerYes);
        card->NoTrailerAction->trigger();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение отмены"});
    }
    EXPECT_EQ(card->TrailerLabel->text(), "");
    // Counts in the table rather than trusting the empty label: no trailer row may still point at
    // the vehicle.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Прицепы where Auto_ID=") + QString::number(vehicle)), 0);
    closeWindow(card);

    // A card for reading lets go of nothing and attaches nothing.
    Query(db(), QStringLiteral("update Прицепы set Auto_ID=:А where ID=:ID")).bind("А", vehicle).bind("ID", old).exec();
    // Set before the card is opened, because the check is on which buttons the new card shows.
    ctx.rights().ACCESS_EDITOR_TRP_EDIT = false;
    card = TAutoEditForm::Open(desk->Host(), {.id = vehicle, .drivers = true});
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->OKBtn->isVisible());
    EXPECT_FALSE(card->NoTrailerAction->isVisible());
    EXPECT_FALSE(card->SelectTrailerAction->isVisible());
    EXPECT_FALSE(card->JoinBtn->isVisibleTo(card));
    EXPECT_TRUE(card->TrailerCardAction->isVisible());
    // Called directly because its action is hidden. The method has to respect the missing right by
    // itself, and the link checked next must survive.
    card->NoTrailer();
    EXPECT_EQ(autoOf(old), vehicle);
}

TEST_F(VehicleWindows, TheListLinksAVehicleToAPerformerAndExportsTheFleet)
{
    const int vehicle = addVehicle(QStringLiteral("МАН"), QStringLiteral("А1"));
    // Leading zeros are the point of this value: they have to survive as far as the exported
    // sheet.
    Query(db(), QStringLiteral("update Авто set DiagCard='0012' where ID=:ID")).bind("ID", vehicle).exec();
    // The doubled quote is SQL escaping for a single one, so the stored name is O'Brien. It has to
    // pass unharmed through the list, the link and the log text.
    Query p(db(), QStringLiteral("insert into Исполнители (Исполнитель, Активно) values ('O''Brien', :Д)"));
    p.bind("Д", yes()).exec();
    TTransportManagerForm* l = list();
    l->Body->List->selectId(vehicle);
    l->JoinBtn->click();
    auto* join = window<TJoinWorkerForm>(QStringLiteral("JoinWorkerForm1"));
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->CurrentValueLabel->text(), "(нет)");
    ASSERT_EQ(join->List->rowCount(), 1);
    // The one performer offered is taken without being selected by the test.
    join->SelectBtn->click();
    flushEvents();
    EXPECT_EQ(VehicleStore(ctx).CurrentPerformer(vehicle)->Name, "O'Brien");
    EXPECT_EQ(logActions().last(), QStringLiteral("Привязка транспорта МАН [А1] к исполнителю O'Brien"));

    l->ExportBtn->click();
    // The export hands its file to the opener, which records the path; the test reads the workbook
    // back from there.
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook book = office::Workbook::open(opener->opened.first());
    EXPECT_EQ(book.sheet(1).name(), "Транспорт");
    EXPECT_EQ(book.sheet(1).text({3, 1}), "МАН");
    // Compared as a typed value and not as text: the cell must hold a string. As a number it would
    // be 12 and the zeros would be lost.
    EXPECT_EQ(book.sheet(1).value({3, 11}), office::Value(QStringLiteral("0012")));
    EXPECT_EQ(logActions().last(), QStringLiteral("Экспорт транспорта в Excel"));
}

// A picker does not call the order window. It puts the chosen text into ctx.exchange() under the
// window's Ref() and a number: here 20 for the vehicle, 26 for the trailer and 21 for the driver.
TEST_F(VehicleWindows, AnOrderWindowGetsThePickedVehicleTrailerAndDriver)
{
    const int man = addVehicle(QStringLiteral("МАН"), QStringLiteral("А1"));
    addVehicle(QStringLiteral("Вольво"), QStringLiteral("В2"));
    addTrailer(QStringLiteral("Шмитц"), QStringLiteral("Т1"));
    addDriver(QStringLiteral("O'Brien"));
    TFleetProbeForm* o = order();
    ASSERT_NE(o, nullptr);

    TSelectTransportForm* vehicles = TSelectTransportForm::Open(desk->Host(), QStringLiteral("SelectTransportForm"), o->Ref(), 0);
    ASSERT_NE(vehicles, nullptr);
    EXPECT_EQ(vehicles->windowTitle(), "Выбор транспорта");
    // A search that matches nothing hides every row and hands nothing over.
    vehicles->List->SearchEdit->setText(QStringLiteral("нет такого"));
    EXPECT_EQ(vehicles->List->shownRowCount(), 0);
    // With no row shown the click must not fall back on a hidden one. The picker also stays open,
    // as the next steps use it.
    vehicles->SelectBtn->click();
    EXPECT_EQ(ctx.exchange().Get(o->Ref(), 20), "");
    vehicles->List->SearchEdit->clear();
    // Both vehicles return once the search is empty, so the earlier filter only hid them.
    EXPECT_EQ(vehicles->List->shownRowCount(), 2);
    vehicles->List->selectId(man);
    vehicles->SelectBtn->click();
    flushEvents();
    EXPECT_EQ(ctx.exchange().Take(o->Ref(), 20), "МАН [А1]");

    TSelectTrailerForm* trailers = TSelectTrailerForm::Open(desk->Host(), {.baseName = QStringLiteral("SelectTrailerForm"), .wnd = o->Ref()});
    ASSERT_NE(trailers, nullptr);
    trailers->SelectBtn->click();
    flushEvents();
    EXPECT_EQ(ctx.exchange().Take(o->Ref(), 26), "Шмитц [Т1]");
    // The pick closed the first picker, so its pointer is no longer usable and a new one is
    // opened.
    trailers = TSelectTrailerForm::Open(desk->Host(), {.baseName = QStringLiteral("SelectTrailerForm"), .wnd = o->Ref()});
    trailers->NoTrailerBtn->click();
    flushEvents();
    // Choosing no trailer sends a marker of its own. An empty text could not serve, because that
    // is what the exchange gives when nothing was handed over.
    EXPECT_EQ(ctx.exchange().Take(o->Ref(), 26), "_no_");

    TSelectDriverForm* drivers = TSelectDriverForm::Open(desk->Host(), {.baseName = QStringLiteral("SelectDriverForm"), .wnd = o->Ref()});
    ASSERT_NE(drivers, nullptr);
    drivers->SelectBtn->click();
    flushEvents();
    EXPECT_EQ(ctx.exchange().Take(o->Ref(), 21), "O'Brien");
}

TEST_F(VehicleWindows, TrailersAreKeptThroughTheirListAndAttachedToAVehicle)
{
    const int vehicle = addVehicle(QStringLiteral("МАН"), QStringLiteral("А1"));
    desk->RunCommand(cmd::TrailerManagerBtn);
    auto* l = window<TTrailerManagerForm>(QStringLiteral("TrailerManagerForm"));
    ASSERT_NE(l, nullptr);
    l->Body->NewBtn->click();
    auto* card = window<TTrailerEditForm>(QStringLiteral("TrailerEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Новый прицеп");
    card->AutoName->setText(QStringLiteral("Шмитц"));
    card->AutoNumber->setText(QStringLiteral("Т1"));
    // The trailer card follows the same rule as the vehicle card: a ticked box needs a date, an
    // unticked one may stay empty.
    card->DOPOGCardDate->Box->setChecked(true);
    card->DOPOGCardDate->Date->clear();
    {
        ModalAnswerer ok;
        card->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    card->DOPOGCardDate->Box->setChecked(false);
    // "Документы" waits for the trailer to be stored.
    card->DocumentBtn->click();
    EXPECT_EQ(window<TContragentDocForm>(QStringLiteral("TrailerDocForm1")), nullptr);
    card->OKBtn->click();
    flushEvents();
    ASSERT_EQ(l->Body->List->rowCount(), 1);
    const int trailer = l->Body->currentId();
    // A trailer created from the list starts without a vehicle; compare the one created from a
    // vehicle card, which is attached when saved.
    EXPECT_EQ(autoOf(trailer), -1);

    // Works on the current row, which is the trailer just created.
    l->JoinBtn->click();
    auto* join = window<TJoinTransportForm>(QStringLiteral("JoinAutoForm1"));
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->CurrentCaption->text(), "Текущая привязка:");
    EXPECT_FALSE(join->AdditionalRow->isVisibleTo(join));
    join->List->selectId(vehicle);
    join->SelectBtn->click();
    flushEvents();
    // The list's way of linking ends in the same Auto_ID column that the vehicle card's picker
    // writes.
    EXPECT_EQ(autoOf(trailer), vehicle);
    EXPECT_EQ(logActions().last(), QStringLiteral("Привязка прицепа Шмитц [Т1] к транспорту МАН [А1]"));

    l->Body->EditBtn->click();
    card = window<TTrailerEditForm>(QStringLiteral("TrailerEditForm1"));
    ASSERT_NE(card, nullptr);
    card->DocumentBtn->click();
    EXPECT_NE(window<TContragentDocForm>(QStringLiteral("TrailerDocForm1")), nullptr);
    // The documents window belongs to the card and must close with it; left open, it would outlive
    // the card it was opened from.
    closeWindow(card);
    EXPECT_EQ(window<TContragentDocForm>(QStringLiteral("TrailerDocForm1")), nullptr);
    {
        ModalAnswerer yes(answerYes);
        l->Body->DeleteBtn->click();
    }
    EXPECT_EQ(l->Body->List->rowCount(), 0);
}

#include "VehicleWindowsTest.moc"
