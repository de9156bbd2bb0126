/*
 * Drives the driver windows as a user would: the list is opened by its ribbon command, and the
 * card, the terms, the vehicle bindings and the busy days are reached through its buttons and
 * actions. Results are checked in the widgets, then in the database and the log. The tests share
 * the fixture's desk, its ctx with rights, options and session, and an opener that records what
 * would have been opened. A ModalAnswerer has to be alive before the click that raises a message,
 * and flushEvents comes before a check that a window has gone.
 */
#include "FleetWindowsFixture.h"

#include "fleet/Bindings.h"
#include "fleet/Drivers.h"
#include "fleet/windows/AdditionalUnit.h"
#include "fleet/windows/BusyStatusUnits.h"
#include "fleet/windows/DriverEditUnit.h"
#include "fleet/windows/DriverManagerUnit.h"
#include "fleet/windows/DriverTarifUnit.h"
#include "fleet/windows/FleetWidgets.h"
#include "fleet/windows/JoinTransportUnit.h"
#include "performers/windows/ContragentDocUnit.h"
#include "platform/office/Spreadsheet.h"
#include "support/ModalAnswerer.h"
#include "ui/CatalogueList.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/SearchGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

using namespace kv;
using namespace kv::test;
using kv::db::Query;

namespace {

// Adds the two steps most tests start with. Both return what window() finds, so a null result
// means that the window did not open.
class DriverWindows : public FleetWindows {
protected:
    TDriverManagerForm* list()
    {
        desk->RunCommand(cmd::DriverManagerBtn);
        return window<TDriverManagerForm>(QStringLiteral("DriverManagerForm"));
    }
    // Goes through the button of the list and not through TDriverEditForm::Open, so the card
    // belongs to that list and a save shows up there.
    TDriverEditForm* newCard(TDriverManagerForm* l)
    {
        l->Body->NewBtn->click();
        return window<TDriverEditForm>(QStringLiteral("FreeDriverEditForm1"));
    }
};

}  // namespace

TEST_F(DriverWindows, TheRibbonOpensTheOneListOfDrivers)
{
    ASSERT_TRUE(desk->Command(cmd::DriverManagerBtn)->isVisible());
    TDriverManagerForm* l = list();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), "Водители");
    EXPECT_EQ(l->Body->List->GridLabel->text(), "Водители в системе (0):");
    EXPECT_EQ(l->DriverList->currentText(), "Белый список");
    // Running the command again gives the same window, not a second list.
    EXPECT_EQ(list(), l);
    ctx.rights().ACCESS_EDITOR_DRV = false;
    // The ribbon takes up a changed right only when ApplyRights is called.
    desk->ApplyRights();
    EXPECT_FALSE(desk->Command(cmd::DriverManagerBtn)->isVisible());
}

TEST_F(DriverWindows, ADriverIsCreatedThroughTheListAndTheCardsChecks)
{
    TDriverManagerForm* l = list();
    TDriverEditForm* card = newCard(l);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Новый водитель");
    EXPECT_EQ(card->OKBtn->text(), "Создать");
    // Typed apostrophes and brackets are refused.
    card->DriverName->setFocus();
    // Entered as keystrokes, because it is typing that the field filters. The apostrophe and both
    // brackets are dropped and the rest is kept.
    typeText(card->DriverName, QStringLiteral("O'Brien [Д]"));
    EXPECT_EQ(card->DriverName->text(), "OBrien Д");
    {
        // The phone is required.
        ModalAnswerer ok;
        // The scope limits each answerer to one click, so its titles hold the messages of that
        // click alone. Here the name is filled in and the phone is not.
        card->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    card->DriverPhone->setText(QStringLiteral("79001112233"));
    card->AddDriverPhone->setText(QStringLiteral("79004445566"));
    // A ticked birth date left empty.
    card->DR->Box->setChecked(true);
    // Ticking the box fills in today's date from the application's clock, so an empty date has to
    // be made by clearing the field.
    EXPECT_EQ(card->DR->Date->value(), ctx.clock().today());
    card->DR->Date->clear();
    {
        ModalAnswerer ok;
        card->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    card->DR->Date->setValue(QDate(1980, 5, 1));
    // The passport: a series alone; the licence period typed by its digits.
    card->P0->setText(QStringLiteral("4510"));
    card->DriveCatInfo->setFocus();
    // Sixteen digits make two dates of eight; the field itself puts in the dots and the dash
    // between 01.05.2020 and 01.05.2030.
    typeText(card->DriveCatInfo, QStringLiteral("0105202001052030"));
    EXPECT_EQ(card->DriveCatInfo->text(), QStringLiteral("01.05.2020") + QChar(0x2014) + QStringLiteral("01.05.2030"));
    card->P2->setFocus();
    // The letter is ignored and the digits 02032010 are grouped into a date.
    typeText(card->P2, QStringLiteral("02a032010"));
    EXPECT_EQ(card->P2->text(), "02.03.2010");
    card->OKBtn->click();
    // Lets the pending events run first, so that a close completed by the event loop is finished
    // when the window is looked for.
    flushEvents();
    EXPECT_EQ(window<TDriverEditForm>(QStringLiteral("FreeDriverEditForm1")), nullptr);
    EXPECT_EQ(shownRows(l->Body->List->Grid), QStringList{QStringLiteral("<b>OBrien Д</b> — 79001112233, 79004445566")});
    // The list has the new driver selected after the save, which gives the test his ID.
    const int id = l->Body->currentId();
    const std::optional<Driver> d = DriverStore(ctx).Load(id);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->PassportData.Series, "4510");
    EXPECT_EQ(d->PassportData.Issued, "02.03.2010");
    EXPECT_EQ(d->Birth, TickedDate(QDate(1980, 5, 1)));
    // A driver created without a vehicle gets -1, the same value that removing the main vehicle
    // stores.
    EXPECT_EQ(d->AutoID, -1);

    // Edited: the card shows what is stored; another's name is refused.
    addDriver(QStringLiteral("Другой"));
    // The second driver was written straight to the database, so the open list has to be reloaded
    // to know of him.
    l->LoadData();
    l->Body->List->selectId(id);
    l->Body->EditBtn->click();
    TDriverEditForm* edit = window<TDriverEditForm>(QStringLiteral("FreeDriverEditForm1"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->windowTitle(), "Редактирование водителя");
    EXPECT_EQ(edit->P0->text(), "4510");
    EXPECT_EQ(edit->P1->text(), "");
    EXPECT_EQ(edit->AddDriverPhone->text(), "79004445566");
    EXPECT_TRUE(edit->DR->Box->isChecked());
    // Differs from the stored Другой in case only: the check for a name already taken ignores
    // case.
    edit->DriverName->setText(QStringLiteral("ДРУГОЙ"));
    {
        ModalAnswerer ok;
        edit->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка сохранения"});
    }
    // The refusal left the card open with the rejected name in it, so it is closed here without
    // saving.
    closeWindow(edit);

    // Deleted after the question.
    l->Body->List->selectId(id);
    {
        ModalAnswerer yes(answerYes);
        l->Body->DeleteBtn->click();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение удаления"});
    }
    EXPECT_EQ(shownRows(l->Body->List->Grid), QStringList{QStringLiteral("<b>Другой</b> — ")});
    // The log row carries the name and both phones, the same text the list showed for the driver.
    EXPECT_EQ(logActions().last(), QStringLiteral("Удаление водителя OBrien Д — 79001112233, 79004445566"));
}

TEST_F(DriverWindows, TheListFindsByHidingAndFiltersByReputation)
{
    // These names contain characters with a meaning in SQL, the quote, % and _. They have to be
    // stored and found as ordinary text.
    for (const QString& name : {QStringLiteral("O'Brien"), QStringLiteral("100% Иванов"), QStringLiteral("a_b"),
                                QStringLiteral("x' or '1'='1")})
        addDriver(name);
    addDriver(QStringLiteral("Заблокированный"), -1, {}, true);
    TDriverManagerForm* l = list();
    ui::TSearchGrid* g = l->Body->List;
    // The list starts with the white list, so the blocked driver is not among its rows.
    EXPECT_EQ(g->rowCount(), 4);
    g->SearchEdit->setText(QStringLiteral("'"));
    // Searching hides rows without removing them, so shownRowCount is what changes. The quote
    // occurs in O'Brien and in the last of the four names.
    EXPECT_EQ(g->shownRowCount(), 2);
    g->SearchEdit->setText(QStringLiteral("%"));
    // As a wildcard % would match every name; taken literally it finds one.
    EXPECT_EQ(shownRows(g->Grid), QStringList{QStringLiteral("<b>100% Иванов</b> — ")});
    g->SearchEdit->setText(QStringLiteral("_"));
    EXPECT_EQ(g->shownRowCount(), 1);
    g->SearchEdit->clear();
    l->DriverList->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user, so
    // the test emits it to make the list filter again.
    l->DriverList->activated(2);
    EXPECT_EQ(shownRows(g->Grid), QStringList{QStringLiteral("<b>Заблокированный</b> — ")});
    l->DriverList->setCurrentIndex(0);
    l->DriverList->activated(0);
    EXPECT_EQ(g->rowCount(), 5);
    // The five added drivers and one row that the list leaves out even when it shows all
    // reputations.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Водители")), 6);
}

TEST_F(DriverWindows, TheExportHoldsTheDriversOfTheReputationEvenThoseTheSearchHides)
{
    const int a = addDriver(QStringLiteral("Антонов"), -1, QStringLiteral("1\n2"));
    // Writes a passport with trailing spaces and empty lines directly, to see that the export
    // trims them down to 4510.
    Query(db(), QStringLiteral("update Водители set Паспорт=:П where ID=:ID"))
        .bind("П", QStringLiteral("4510  \r\n\r\n\r\n"))
        .bind("ID", a)
        .exec();
    addDriver(QStringLiteral("Борисов"));
    addDriver(QStringLiteral("Чёрный"), -1, {}, true);
    TDriverManagerForm* l = list();
    // The search hides Антонов on the screen, yet he is expected in the file. The blocked driver
    // is left out because of the chosen reputation.
    l->Body->List->SearchEdit->setText(QStringLiteral("Бор"));
    l->ExportBtn->click();
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook book = office::Workbook::open(opener->opened.first());
    office::Sheet& s = book.sheet(1);
    // Drivers start in row 3, so two of them end in row 4; the check of the last row below shows
    // that Чёрный was not exported.
    EXPECT_EQ(s.text({3, 1}), "Антонов");
    // The phones are stored one to a line and joined with a semicolon in the cell.
    EXPECT_EQ(s.text({3, 3}), "1; 2");
    EXPECT_EQ(s.value({3, 7}), office::Value(QStringLiteral("4510")));
    EXPECT_EQ(s.text({4, 1}), "Борисов");
    EXPECT_EQ(s.usedRange()->last.row, 4);
    EXPECT_EQ(logActions().last(), QStringLiteral("Экспорт водителей в Excel"));
    // The list is ready for another export: the button is back and the progress bar is gone.
    EXPECT_TRUE(l->ExportBtn->isVisible());
    EXPECT_FALSE(l->PB->isVisible());
    // Without the right the command is not there.
    closeWindow(l);
    ctx.rights().ACCESS_EDITOR_DRV_XLS = false;
    ctx.rights().ACCESS_EDITOR_DRV_DEL = false;
    // The list is opened afresh under the reduced rights. isVisibleTo asks whether the button
    // itself is hidden within the window, whatever the state of the window.
    l = list();
    EXPECT_FALSE(l->ExportBtn->isVisibleTo(l));
    EXPECT_FALSE(l->Body->DeleteBtn->isVisibleTo(l));
}

TEST_F(DriverWindows, TermsOfANewDriverStoreHimFirstAndKeepThePercentSane)
{
    TDriverManagerForm* l = list();
    TDriverEditForm* card = newCard(l);
    ASSERT_NE(card, nullptr);
    // Refused by the card's checks: nothing stored, no terms window.
    {
        ModalAnswerer ok;
        // Terms are stored for a driver's ID, which a new card does not have yet, so this button
        // has to save the card first and passes through the same checks as OK.
        card->PriceBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    EXPECT_EQ(window<TDriverTarifForm>(QStringLiteral("DriverTarifForm1")), nullptr);
    card->DriverName->setText(QStringLiteral("Кузнецов"));
    card->DriverPhone->setText(QStringLiteral("79001112233"));
    card->PriceBtn->click();
    auto* terms = window<TDriverTarifForm>(QStringLiteral("DriverTarifForm1"));
    ASSERT_NE(terms, nullptr);
    // The card stays open as the card of a stored driver.
    EXPECT_EQ(card->OKBtn->text(), "Сохранить");
    // The card has taken over the ID of the stored driver, so a later save updates him instead of
    // creating another.
    EXPECT_GT(card->ID, 0);
    EXPECT_EQ(terms->Percent->text(), "0");
    ctx.options().system.EnableCheckWorkers = true;
    // A percent of 150 is refused and the window stays open, so the correction below goes into the
    // same form.
    terms->Percent->setText(QStringLiteral("150"));
    {
        ModalAnswerer ok;
        terms->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    terms->Percent->setText(QStringLiteral("20"));
    // The comma is the decimal separator: 1500,5 is 1500.50, or 150050 kopecks when read back
    // below.
    terms->WorkerPrice->setText(QStringLiteral("1500,5"));
    // The page is brought up first, because isVisibleTo takes the parents within the window into
    // account and a field on a hidden page would count as hidden.
    terms->Pages->setCurrentIndex(1);
    terms->Block->setChecked(true);
    EXPECT_TRUE(terms->BlockReason->isVisibleTo(terms));
    terms->BlockReason->setText(QStringLiteral("Опоздания"));
    terms->OKBtn->click();
    flushEvents();
    EXPECT_EQ(window<TDriverTarifForm>(QStringLiteral("DriverTarifForm1")), nullptr);
    const DriverTerms t = DriverStore(ctx).Terms(card->ID);
    EXPECT_EQ(t.Percent, 20);
    EXPECT_EQ(t.Hour, Money::fromKopecks(150050));
    EXPECT_TRUE(t.Block);
    // Blocking gets its own log row with the reason in it, and that row is the last one written by
    // the save.
    EXPECT_EQ(logActions().last(), QStringLiteral("Блокировка водителя Кузнецов: Опоздания"));
    // The blocked driver left the white list shown.
    EXPECT_TRUE(l->Body->List->ids().isEmpty());
    // Closing the card closes its terms window.
    card->PriceBtn->click();
    ASSERT_NE(window<TDriverTarifForm>(QStringLiteral("DriverTarifForm1")), nullptr);
    // Ticking the verification fills the comment with the user's name.
    auto* again = window<TDriverTarifForm>(QStringLiteral("DriverTarifForm1"));
    again->Verified->setChecked(true);
    EXPECT_EQ(again->VerifiedComment->text(), "Петрова А. А.");
    // The terms window is left open on purpose: closing the card has to take it along.
    closeWindow(card);
    EXPECT_EQ(window<TDriverTarifForm>(QStringLiteral("DriverTarifForm1")), nullptr);
}

TEST_F(DriverWindows, AVerifiedDriverIsOnlyShownAndHiddenContactsStayAsStored)
{
    const int id = addDriver(QStringLiteral("Проверенный"), -1, QStringLiteral("111\n222"));
    // Written directly, since the test needs a verified driver with a passport in the exact stored
    // form, double space and line breaks included.
    Query(db(), QStringLiteral("update Водители set Verified=:Да, Паспорт=:П where ID=:ID"))
        .bind("Да", yes())
        .bind("П", QStringLiteral("45 10  123456\r\n01.01.2010\r\nОВД\r\n770-001"))
        .bind("ID", id)
        .exec();
    ctx.options().system.EnableCheckWorkers = true;
    // With the check of workers enabled and this right missing, a verified driver's card opens for
    // viewing only.
    ctx.rights().ACCESS_VERIFIED_EDIT = false;
    TDriverEditForm* card = TDriverEditForm::Open(desk->Host(), {.id = id});
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->OKBtn->isVisible());
    // Enter in a view-only card stores nothing.
    card->DriverName->setText(QStringLiteral("Другое имя"));
    // Hiding the OK button is not enough, because Enter could still set off a save; the stored
    // name shows that it does not.
    pressKey(card->DriverName, Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("Водитель"), id).toString(), "Проверенный");
    closeWindow(card);

    // Hidden contacts: bullets, nothing to call, what is stored kept.
    ctx.rights().ACCESS_VERIFIED_EDIT = true;
    // The right is given back first, so that the card can be saved and only the hiding of contacts
    // is being tested.
    ctx.session().HideContacts = true;
    card = TDriverEditForm::Open(desk->Host(), {.id = id});
    ASSERT_NE(card, nullptr);
    // The field holds bullets in place of 111, so a save must not take its text for the driver's
    // phone.
    EXPECT_EQ(card->DriverPhone->text(), QString(3, QChar(0x25CF)));
    EXPECT_TRUE(card->P1->isReadOnly());
    card->CallBtn->click();
    // The opener would have recorded a call, so an empty list means that none was started.
    EXPECT_TRUE(opener->opened.isEmpty());
    // Another field is changed to make the save write something; the phones and the passport must
    // come through it exactly as stored, down to the line breaks.
    card->MedDoc->setText(QStringLiteral("МК-5"));
    card->OKBtn->click();
    flushEvents();
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("Телефон"), id).toString(), "111\n222");
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("Паспорт"), id).toString(),
              "45 10  123456\r\n01.01.2010\r\nОВД\r\n770-001");
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("MedDoc"), id).toString(), "МК-5");
    // The list shows the names only.
    TDriverManagerForm* l = list();
    EXPECT_EQ(shownRows(l->Body->List->Grid), QStringList{QStringLiteral("<b>Проверенный</b>")});
}

TEST_F(DriverWindows, ADriverIsBoundToHisMainAndFurtherVehicles)
{
    const int man = addVehicle(QStringLiteral("МАН"), QStringLiteral("А1"));
    const int volvo = addVehicle(QStringLiteral("Вольво"), QStringLiteral("В2"));
    const int kamaz = addVehicle(QStringLiteral("Камаз"), QStringLiteral("К3"));
    const int driver = addDriver(QStringLiteral("Иванов"), man, QStringLiteral("1"));
    TDriverManagerForm* l = list();
    l->Body->List->selectId(driver);
    l->JoinBtn->click();
    auto* join = window<TJoinTransportForm>(QStringLiteral("JoinTransportForm1"));
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->CurrentValueLabel->text(), "МАН [А1]");
    EXPECT_EQ(join->AddValueLabel->text(), "(нет)");
    // МАН is missing because it is the current main vehicle. The inner parentheses keep the macro
    // from splitting the list at its comma.
    EXPECT_EQ(join->List->ids(), (QList<int>{volvo, kamaz}));

    // The further vehicles: Вольво moves over and is stored.
    join->AddValueEditBtn->clicked();
    auto* further = window<TAdditionalForm>(QStringLiteral("AdditionalForm1"));
    ASSERT_NE(further, nullptr);
    // Both windows offer the same vehicles for now, as nothing is bound further yet.
    EXPECT_EQ(further->BaseGrid->ids(), (QList<int>{volvo, kamaz}));
    further->BaseGrid->selectId(volvo);
    further->AddBtn->click();
    EXPECT_EQ(further->TagGrid->ids(), QList<int>{volvo});
    // Adding moves a vehicle from one grid to the other, so it cannot be picked twice. Nothing is
    // stored before OK.
    EXPECT_EQ(further->BaseGrid->ids(), QList<int>{kamaz});
    further->OKBtn->click();
    flushEvents();
    // The window underneath has refreshed itself after the save, both its label and the offer
    // checked next.
    EXPECT_EQ(join->AddValueLabel->text(), "Вольво [В2]");
    // A further vehicle is no longer offered as the main one.
    EXPECT_EQ(join->List->ids(), QList<int>{kamaz});
    EXPECT_EQ(logActions().last(), QStringLiteral("Редактирование привязок транспорта к водителю Иванов — 1"));

    // A new main vehicle.
    join->List->selectId(kamaz);
    join->SelectBtn->click();
    flushEvents();
    EXPECT_EQ(window<TJoinTransportForm>(QStringLiteral("JoinTransportForm1")), nullptr);
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("Авто_ID"), driver).toInt(), kamaz);
    EXPECT_EQ(logActions().last(), QStringLiteral("Привязка водителя Иванов к транспорту Камаз [К3]"));
    // "Без привязки".
    l->JoinBtn->click();
    // The earlier window was closed by the choice, so its pointer must not be used again and the
    // new one is looked up.
    join = window<TJoinTransportForm>(QStringLiteral("JoinTransportForm1"));
    ASSERT_NE(join, nullptr);
    join->NoJoinBtn->click();
    flushEvents();
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("Авто_ID"), driver).toInt(), -1);
    // Taking away the main vehicle leaves the further binding to Вольво in place.
    EXPECT_EQ(BindingStore(ctx).FurtherVehicles(driver).size(), 1);
}

TEST_F(DriverWindows, TheBusyDaysOfADriverAreSetFromTheList)
{
    const int driver = addDriver(QStringLiteral("Водитель"));
    TDriverManagerForm* l = list();
    l->Body->List->selectId(driver);
    l->BusyDayAction->trigger();
    auto* day = window<TWorkerBusyInfoForm>(QStringLiteral("WorkerBusyInfoForm1"));
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->windowTitle(), "Задать статус (Водитель)");
    EXPECT_TRUE(day->BusyStat->isChecked());
    EXPECT_EQ(day->PerValue->text(), "100 %");
    // Position 10 of the slider reads as 50 % and as busy until 12:00. The percentage is what
    // reaches BusyInfo, as the check of BusyPers shows.
    day->TrackBar->setValue(10);
    EXPECT_EQ(day->PerValue->text(), "50 %");
    EXPECT_EQ(day->TimeValue->text(), "до 12:00");
    // "Свободен" and "Занят" are one choice.
    day->FreeStat->click();
    EXPECT_FALSE(day->BusyStat->isChecked());
    // A second click on the chosen box does not untick it, so one of the two statuses stays
    // chosen.
    day->FreeStat->click();
    EXPECT_TRUE(day->FreeStat->isChecked());
    day->BusyStat->click();
    day->BusyDate->setDate(QDate(2025, 1, 31));
    day->Memo->setPlainText(QString(300, u'я'));
    // The note is cut to 255 characters while it is being entered, not at the save.
    EXPECT_EQ(day->Memo->toPlainText().size(), 255);
    day->OKBtn->click();
    flushEvents();
    EXPECT_EQ(window<TWorkerBusyInfoForm>(QStringLiteral("WorkerBusyInfoForm1")), nullptr);
    EXPECT_EQ(scalar(QStringLiteral("select BusyPers from BusyInfo")), 50);
    EXPECT_EQ(logActions().last(), QStringLiteral("Установка занятости на дату 31.01.2025"));

    // A period whose end lies before its start is refused and the dialog stays.
    l->BusyPeriodAction->trigger();
    auto* period = window<TSetLongStatusForm>(QStringLiteral("SetLongStatusForm1"));
    ASSERT_NE(period, nullptr);
    period->BeginDate->setDate(QDate(2025, 2, 27));
    period->EndDate->setDate(QDate(2025, 2, 20));
    {
        // The end, 20 February, lies a week before the start, 27 February.
        ModalAnswerer ok;
        period->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    // The same dialog is corrected and used again, so it has to be still open here.
    ASSERT_NE(window<TSetLongStatusForm>(QStringLiteral("SetLongStatusForm1")), nullptr);
    period->EndDate->setDate(QDate(2025, 3, 2));
    period->OKBtn->click();
    flushEvents();
    // One row for each day: 27 and 28 February, 1 and 2 March make four, and 31 January from the
    // first dialog is the fifth.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BusyInfo")), 5);
}

// A phone stored longer than the card's field (a spreadsheet import writes
// the whole column) is shown whole, so that a save of the card keeps it.
TEST_F(DriverWindows, AStoredPhoneLongerThanTheFieldIsShownWhole)
{
    const QString longPhone = QStringLiteral("+7 (495) 123-45-67, доб. 1234 (диспетчерская)");
    const int id = addDriver(QStringLiteral("Длинный"), -1, longPhone);
    // The card is built directly on ctx, without a desk, since only the loading of its fields is
    // tested.
    TDriverEditForm card(ctx);
    card.LoadCard(*DriverStore(ctx).Load(id));
    EXPECT_EQ(card.DriverPhone->text(), longPhone);
}

namespace {

// Hands the test parameter to the fixture through Backend(), so the window tests of this suite run
// on the database given by the parameter. Tests declared on DriverWindows itself keep the
// fixture's own choice.
class DriverCardStoredTexts : public DriverWindows, public ::testing::WithParamInterface<db::Backend> {
protected:
    db::Backend Backend() const override { return GetParam(); }
};

}  // namespace

KV_INSTANTIATE_DB_TEST(DriverCardStoredTexts);

// A passport whose lines are longer than the card's fields (the CRM exchange
// writes them as the CRM sends them: an issue date with its time, a long
// issuing office) is shown whole, and a save of the card that changes
// something else keeps it.
TEST_P(DriverCardStoredTexts, APassportStoredLongerThanTheFieldsIsShownWholeAndKeptByASave)
{
    // Has single spaces inside. Only the double space before the number, in the text stored below,
    // parts the series from it.
    const QString series = QStringLiteral("45 10 серия старого образца");
    // The time makes this longer than the ten characters of a typed date such as 02.03.2010.
    const QString issued = QStringLiteral("01.02.2010 0:00:00");
    const QString office = QString(240, u'О') + QStringLiteral(" отделением УФМС России по району Тверской");
    const QString code = QStringLiteral("770-001 (подразделение 12)");
    const int id = addDriver(QStringLiteral("Длинный паспорт"), -1, QStringLiteral("+7 916 000-00-00"));
    // The stored text is series, two spaces and number on the first line, then issue date, office
    // and code on a line each.
    Query(db(), QStringLiteral("update Водители set Паспорт=:П where ID=:ID"))
        .bind("П", series + QStringLiteral("  123456\n") + issued + u'\n' + office + u'\n' + code + u'\n')
        .bind("ID", id)
        .exec();
    TDriverEditForm* card = TDriverEditForm::Open(desk->Host(), {.id = id});
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->P0->text(), series);
    EXPECT_EQ(card->P1->text(), QStringLiteral("123456"));
    EXPECT_EQ(card->P2->text(), issued);
    EXPECT_EQ(card->P3->text(), office);
    EXPECT_EQ(card->P4->text(), code);

    // The passport fields are not touched; this change gives the save something to write.
    card->MedDoc->setText(QStringLiteral("МК-9"));
    {
        // No message is expected. If one did appear, it would be recorded and fail the check on
        // the titles.
        ModalAnswerer none;
        card->OKBtn->click();
        flushEvents();
        EXPECT_EQ(none.titles, QStringList());
    }
    // Parsed again before comparing, so the test asks for the same five parts and leaves the exact
    // spacing and line breaks open.
    const Passport stored = Passport::fromText(cell(QStringLiteral("Водители"), QStringLiteral("Паспорт"), id).toString());
    EXPECT_EQ(stored.Series, series);
    EXPECT_EQ(stored.Number, QStringLiteral("123456"));
    EXPECT_EQ(stored.Issued, issued);
    EXPECT_EQ(stored.Office, office);
    EXPECT_EQ(stored.Code, code);
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("MedDoc"), id).toString(), "МК-9");
}
