// The occupancy board through its controls: opened from the ribbon, its
// filters narrowing the rows, the day's statuses (also one over 100 %), a
// status set through the day dialog of the current row, shown at once; its
// texts at 9 and 12 pt.
#include "desk/windows/BusyBarDelegate.h"
#include "desk/windows/DeskCommands.h"
#include "desk/windows/SelectWorkerUnit.h"
#include "desk/windows/WorkerListUnit.h"
#include "fleet/FleetWindowsFixture.h"
#include "fleet/windows/BusyStatusUnits.h"
#include "fleet/windows/DriverEditUnit.h"
#include "platform/ini/IniFile.h"
#include "platform/office/Spreadsheet.h"
#include "performers/windows/SelectTagUnit.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/MassSendOpeners.h"
#include "support/LayoutCheck.h"
#include "support/RecordingMessages.h"
#include "shell/CommandRights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPainter>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

// Two drivers share one performer, ООО Вектор: Иванов drives the Volvo and Петров the MAN. Most
// tests count on exactly these two rows, with Иванов first when the board is not sorted on the
// status.
class BoardWindow : public FleetWindows {
protected:
    void SetUp() override
    {
        FleetWindows::SetUp();
        // The commands are bound before the desk hides what is unavailable and applies the rights;
        // the tests then look for their buttons on the ribbon and run them.
        BindDeskCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        // A performer, a vehicle and a driver named "-" are stored too. The board must leave that
        // driver out, which the row count of 2 in the tests confirms.
        db::Query(db(), QStringLiteral("insert into Исполнители (Исполнитель, Активно) values ('-', :Д)")).bind("Д", yes()).exec();
        addVehicle(QStringLiteral("-"), QStringLiteral("-"));
        addDriver(QStringLiteral("-"));
        db::Query p(db(), QStringLiteral("insert into Исполнители (Исполнитель, Активно) values ('ООО Вектор', :Д)"));
        p.bind("Д", yes()).exec();
        const int performer = int(p.lastInsertId());
        // The performer hangs on the vehicle, not on the driver: the board finds a driver's
        // performer through the vehicle given to addDriver below.
        const int v1 = addVehicle(QStringLiteral("Volvo"), QStringLiteral("А001АА"), performer);
        const int v2 = addVehicle(QStringLiteral("MAN"), QStringLiteral("В002ВВ"), performer);
        ivanov = addDriver(QStringLiteral("Иванов"), v1);
        petrov = addDriver(QStringLiteral("Петров"), v2);
    }
    int ivanov = 0, petrov = 0;
};

}  // namespace

TEST_F(BoardWindow, TheRibbonOpensTheBoardWhoseStatusesFollowTheDayDialog)
{
    ASSERT_TRUE(desk->Command(cmd::WorkersBusyListBtn)->isVisible());
    // The day comes from the context's clock, the one the board opens on, and not from the system
    // date.
    const QDate today = ctx.clock().now().date();
    // Two entries for the same driver and day. The board adds them up, 100 + 50 = 150, and joins
    // their hints with a semicolon.
    db::Query q(db(), QStringLiteral("insert into BusyInfo (Водитель_ID, BusyDate, BusyPers, BusyMark, BusyHint) values (:В, :Д, :П, :М, :Х)"));
    q.bind("В", petrov).bind("Д", QDateTime(today, QTime(0, 0))).bind("П", 100).bind("М", yes()).bind("Х", QStringLiteral("заказ")).exec();
    db::Query q2(db(), QStringLiteral("insert into BusyInfo (Водитель_ID, BusyDate, BusyPers, BusyMark, BusyHint) values (:В, :Д, :П, :М, :Х)"));
    q2.bind("В", petrov).bind("Д", QDateTime(today, QTime(0, 0))).bind("П", 50).bind("М", yes()).bind("Х", QStringLiteral("вручную")).exec();

    desk->RunCommand(cmd::WorkersBusyListBtn);
    // Commands finish their work through the event queue, so the events are run before a window is
    // looked up or its result is read.
    flushEvents();
    auto* board = window<TWorkerListForm>(QStringLiteral("WorkerListForm"));
    ASSERT_NE(board, nullptr);
    // The rows in the drivers' order (the sort on the status is tested below).
    board->BusySort->setChecked(false);
    board->FindBtn->click();
    // The caption counts the rows found, so the "-" driver would show here as a third.
    EXPECT_EQ(board->windowTitle(), QStringLiteral("Занятость водителей (2)"));
    ASSERT_EQ(board->Grid->rowCount(), 2);
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColDriver)->text(), QStringLiteral("Иванов"));
    // The text gives the full sum even over 100 %; the bar behind it is cut at the cell's width,
    // as the test of the delegate shows.
    EXPECT_EQ(board->Grid->item(1, TWorkerListForm::ColStatus)->text(), QStringLiteral("Занят 150 %"));
    EXPECT_EQ(board->Grid->item(1, TWorkerListForm::ColComment)->text(), QStringLiteral("заказ; вручную"));

    // A filter narrows at once; text that would change a statement finds nothing.
    board->Driver->setCurrentIndex(board->Driver->findText(QStringLiteral("Петров")));
    // Choosing from the list has already run the search; FindBtn was not clicked again.
    EXPECT_EQ(board->Grid->rowCount(), 1);
    board->ResetBtn->click();
    EXPECT_EQ(board->Grid->rowCount(), 2);
    board->Registration->setText(QStringLiteral("x' or '1'='1"));
    // setText does not emit textEdited, the signal of a user's typing, so the search is started
    // with the button.
    board->FindBtn->click();
    EXPECT_EQ(board->Grid->rowCount(), 0);
    EXPECT_FALSE(board->NotFound->isHidden());
    board->ResetBtn->click();

    // Ivanov's day through the dialog of his row.
    board->Grid->setCurrentCell(0, 0);
    // The dialog takes its driver from the grid's current row, hence the setCurrentCell before the
    // click.
    board->SetBusyStatusBtn->click();
    flushEvents();
    auto* day = window<TWorkerBusyInfoForm>(QStringLiteral("WorkerBusyInfoForm1"));
    ASSERT_NE(day, nullptr);
    // Position 10 of the slider is half a day: the board reads it back as 50 %.
    day->TrackBar->setValue(10);
    day->Memo->setPlainText(QStringLiteral("до обеда"));
    day->OKBtn->click();
    flushEvents();
    // The board has read the day again by itself after the dialog's OK, with no click on FindBtn.
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColStatus)->text(), QStringLiteral("Занят 50 %"));
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColComment)->text(), QStringLiteral("до обеда"));

    // Another day shows nothing for them.
    board->NextBtn->click();
    // A day without entries leaves the status blank; it does not read as 0 % or as free.
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColStatus)->text(), QString());

    for (int points : {9, 12}) {
        // The font size holds as long as this object lives, so each turn of the loop ends by
        // giving the former size back. The layouts have to settle before the texts are measured.
        const AppFontSize size(points);
        SettleLayouts();
        EXPECT_EQ(TextFaults(board), QStringList()) << points << " pt";
    }
}

// Runs in one go through the vehicle columns, the searches, the driver's card, the options kept on
// closing and the picker for an order. The later parts lean on what the earlier ones stored, so
// the order of the steps matters.
TEST_F(BoardWindow, TheBoardKeepsTheUsersOptionsAndPicksForAnOrder)
{
    // Set before the board opens, so that properties.ini is read from and written to the test's
    // own folder.
    ctx.env().WorkDir = files.path();
    // Only the Volvo gets sizes, so one row shows values and the other blanks. The volume is
    // computed from them: 13.6 × 2.45 × 2.7 = 89.964.
    db::Query(db(), QStringLiteral("update Авто set Длина=13.6, Ширина=2.45, Высота=2.7, ГП=20, КЕ=33 where Марка='Volvo'")).exec();
    desk->RunCommand(cmd::WorkersBusyListBtn);
    flushEvents();
    auto* board = window<TWorkerListForm>(QStringLiteral("WorkerListForm"));
    ASSERT_NE(board, nullptr);
    board->FindBtn->click();
    ASSERT_EQ(board->Grid->rowCount(), 2);
    ASSERT_TRUE(board->ShowAutoTypeParams->isChecked());
    EXPECT_FALSE(board->Grid->isColumnHidden(TWorkerListForm::ColLength));
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColLength)->text(), QStringLiteral("13.6"));
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColVolume)->text(), QStringLiteral("89.964"));
    // The MAN has no length stored, and the cell stays empty instead of showing 0.
    EXPECT_EQ(board->Grid->item(1, TWorkerListForm::ColLength)->text(), QString());
    // The filter takes a decimal comma, though the grid shows a point. The lower bound 13,5 keeps
    // the Volvo with 13.6 and drops the MAN, which has no length.
    board->S1From->setText(QStringLiteral("13,5"));
    // Stands in for the user's typing: setText alone does not emit textEdited, and the board
    // searches on that signal.
    Q_EMIT board->S1From->textEdited(board->S1From->text());
    ASSERT_EQ(board->Grid->rowCount(), 1);
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColDriver)->text(), QStringLiteral("Иванов"));

    // The driver list's search box chooses the first driver holding the text.
    board->DriverSearch->setText(QStringLiteral("петр"));
    // The text is matched without regard to case, "петр" finding Петров. The choice in the list
    // then filters the grid like a choice made by hand.
    Q_EMIT board->DriverSearch->textEdited(board->DriverSearch->text());
    EXPECT_EQ(board->Driver->currentText(), QStringLiteral("Петров"));
    EXPECT_EQ(board->Grid->rowCount(), 0);  // Петров has no vehicle 13,5 m long
    // Index 0 is the entry that filters nothing.
    board->Driver->setCurrentIndex(0);

    // "Поиск в таблице" goes to the row that holds the text.
    board->S1From->clear();
    board->FindBtn->click();
    ASSERT_EQ(board->Grid->rowCount(), 2);
    // Here setText is enough, unlike in the filter fields. The search goes through the cells'
    // texts without regard to case and moves the current row; no row is filtered out.
    board->GridSearch->setText(QStringLiteral("в002"));
    EXPECT_EQ(board->Grid->currentRow(), 1);
    // Both rows hold the performer's name. A new text is sought from the top, so the current row
    // goes back from 1 to 0, and the next-button then leads on to 1.
    board->GridSearch->setText(QStringLiteral("вектор"));
    EXPECT_EQ(board->Grid->currentRow(), 0);
    board->GridSearchNext->click();
    EXPECT_EQ(board->Grid->currentRow(), 1);

    // The cards of the row.
    board->Grid->setCurrentCell(0, 0);
    ASSERT_TRUE(board->DriverBtn->isVisible());
    board->DriverBtn->click();
    flushEvents();
    // The card's object name has a varying end, so it is sought by type among the child windows
    // and its name is checked by the beginning.
    TDriverEditForm* card = nullptr;
    for (TChildForm* c : desk->ChildWindows())
        if (auto* d = qobject_cast<TDriverEditForm*>(c))
            card = d;
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->objectName().startsWith(QStringLiteral("BusyFreeDriverEditForm")));
    EXPECT_EQ(card->DriverName->text(), QStringLiteral("Иванов"));
    closeWindow(card);

    // The order's places of the day, on demand.
    EXPECT_TRUE(board->Grid->isColumnHidden(TWorkerListForm::ColLoad));
    // One box governs both places, the loading and the unloading column.
    board->ShowRoute->setChecked(true);
    EXPECT_FALSE(board->Grid->isColumnHidden(TWorkerListForm::ColLoad));
    EXPECT_FALSE(board->Grid->isColumnHidden(TWorkerListForm::ColUnload));

    // The user's view: vehicle columns off, a wider driver column; kept on closing.
    board->ShowAutoTypeParams->setChecked(false);
    EXPECT_TRUE(board->Grid->isColumnHidden(TWorkerListForm::ColLength));
    // A width unlike the default, so that finding 222 again proves it was stored. It is written
    // when the window closes, hence closeWindow before the file is read.
    board->Grid->setColumnWidth(TWorkerListForm::ColDriver, 222);
    closeWindow(board);
    const QString ini = QDir(files.path()).filePath(QStringLiteral("properties.ini"));
    // The default passed is the opposite of the value expected, so a key that was never written
    // fails the check. The width below is read with default 0 for the same reason.
    EXPECT_FALSE(IniFile(ini).readBool(QStringLiteral("TWorkerListForm"), QStringLiteral("ShowAutoTypeParams"), true));
    EXPECT_EQ(IniFile(ini).readInteger(QStringLiteral("TWorkerListForm"), QStringLiteral("ColWidth10"), 0), 222);
    desk->RunCommand(cmd::WorkersBusyListBtn);
    flushEvents();
    board = window<TWorkerListForm>(QStringLiteral("WorkerListForm"));
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->ShowAutoTypeParams->isChecked());
    EXPECT_TRUE(board->ShowRoute->isChecked());
    // The grid is filled before the width is compared, so the kept width must also survive the
    // loading of the rows.
    board->FindBtn->click();
    EXPECT_EQ(board->Grid->columnWidth(TWorkerListForm::ColDriver), 222);
    closeWindow(board);

    // Picking for an order: designed options, "Выбрать" hands the row over,
    // and nothing of the picker's view is stored.
    const WindowRef order = ctx.exchange().Claim(200);
    // baseName becomes the window's object name and wnd is the exchange slot that receives the
    // choice. The day is one other than today, to show that the picker opens on the order's day.
    TWorkerListForm::Picking p;
    p.baseName = QStringLiteral("OrderBusyList200");
    p.caption = QStringLiteral("Подбор водителя");
    p.wnd = order;
    p.day = QDate(2024, 5, 20);
    auto* picker = TWorkerListForm::OpenPicking(desk->Host(), p);
    ASSERT_NE(picker, nullptr);
    flushEvents();
    // The file now holds false for this box, and the last board had the route shown, yet the
    // picker opens with the designed settings.
    EXPECT_TRUE(picker->ShowAutoTypeParams->isChecked());
    EXPECT_FALSE(picker->ShowRoute->isChecked());
    EXPECT_TRUE(picker->SelectBtn->isVisible());
    EXPECT_EQ(picker->CancelBtn->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(picker->BusyDate->date(), QDate(2024, 5, 20));
    picker->FindBtn->click();
    ASSERT_EQ(picker->Grid->rowCount(), 2);
    picker->Grid->setCurrentCell(1, 0);
    // A change of view that must leave no trace: the checks at the end still find 222 in the file.
    picker->Grid->setColumnWidth(TWorkerListForm::ColDriver, 90);
    picker->SelectBtn->click();
    flushEvents();
    // Choosing also closes the picker. The row's values lie in the order's slot under the keys 35
    // for the performer, 36 for the vehicle with its registration and 37 for the driver.
    EXPECT_EQ(window<TWorkerListForm>(QStringLiteral("OrderBusyList200")), nullptr);
    EXPECT_EQ(ctx.exchange().Get(order, 35), QStringLiteral("ООО Вектор"));
    EXPECT_EQ(ctx.exchange().Get(order, 36), QStringLiteral("MAN [В002ВВ]"));
    EXPECT_EQ(ctx.exchange().Get(order, 37), QStringLiteral("Петров"));
    // Both keys still hold what the board itself wrote, although the picker was closed with true
    // and 90.
    EXPECT_FALSE(IniFile(ini).readBool(QStringLiteral("TWorkerListForm"), QStringLiteral("ShowAutoTypeParams"), true));
    EXPECT_EQ(IniFile(ini).readInteger(QStringLiteral("TWorkerListForm"), QStringLiteral("ColWidth10"), 0), 222);
}

// The statuses are set from the popup menu and checked twice, in the stored entries and in the
// grid, because an entry for another day must be stored without changing what the board shows.
TEST_F(BoardWindow, TheRowsMenuSetsTheDriversStatus)
{
    desk->RunCommand(cmd::WorkersBusyListBtn);
    flushEvents();
    auto* board = window<TWorkerListForm>(QStringLiteral("WorkerListForm"));
    ASSERT_NE(board, nullptr);
    board->FindBtn->click();
    ASSERT_EQ(board->Grid->rowCount(), 2);
    board->Grid->setCurrentCell(0, 0);
    const QDate today = ctx.clock().now().date();
    // Looks through one level of a menu and gives null if no entry has the text. Entries of a
    // submenu are found by passing that submenu.
    auto find = [](QMenu* menu, const QString& text) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    // The board's day: half a day busy, on the current row's driver only.
    QAction* half = find(board->BusyPopup, QStringLiteral("Занят полдня"));
    ASSERT_NE(half, nullptr);
    half->trigger();
    flushEvents();
    // Counts the entries that match driver, day, share and mark together, so a result of 1 also
    // rules out a doubled entry. The day is compared as its midnight, the way the entries are
    // stored.
    auto count = [&](int driver, const QDate& day, int percent, bool busy) {
        db::Query q(db(), QStringLiteral("select count(*) as N from BusyInfo where Водитель_ID=:В and BusyDate=:Д and BusyPers=:П and BusyMark=:М"));
        q.bind("В", driver).bind("Д", QDateTime(day, QTime(0, 0))).bind("П", percent).bind("М", db().dialect().GetBool(busy));
        q.open();
        return q.integer(QStringLiteral("N"));
    };
    EXPECT_EQ(count(ivanov, today, 50, true), 1);
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColStatus)->text(), QStringLiteral("Занят 50 %"));
    EXPECT_EQ(board->Grid->item(1, TWorkerListForm::ColStatus)->text(), QString());
    // Tomorrow's status leaves the board's day as it is.
    QMenu* tomorrow = nullptr;
    // "На завтра" is an entry that opens a submenu, so its menu is taken here; the entries for
    // tomorrow are sought inside it.
    for (QAction* a : board->BusyPopup->actions())
        if (a->menu() && a->text() == QStringLiteral("На завтра"))
            tomorrow = a->menu();
    ASSERT_NE(tomorrow, nullptr);
    QAction* free = find(tomorrow, QStringLiteral("Завтра свободен весь день"));
    ASSERT_NE(free, nullptr);
    free->trigger();
    flushEvents();
    // A free day is stored too: the share is 100 as for a full busy day, and the false mark is
    // what makes it free.
    EXPECT_EQ(count(ivanov, today.addDays(1), 100, false), 1);
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColStatus)->text(), QStringLiteral("Занят 50 %"));
    // Sorted on the status: Petrov busy all day comes first, the current row stays.
    board->Grid->setCurrentCell(1, 0);
    // Applies to the row made current just before, Петров's, while Иванов keeps his half day.
    find(board->BusyPopup, QStringLiteral("Занят весь день"))->trigger();
    flushEvents();
    ASSERT_TRUE(board->BusySort->isChecked());
    // The sort takes effect with the new search: Петров at 100 % moves above Иванов at 50 %.
    board->FindBtn->click();
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColDriver)->text(), QStringLiteral("Петров"));
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColStatus)->text(), QStringLiteral("Занят 100 %"));
    EXPECT_EQ(board->Grid->item(1, TWorkerListForm::ColStatus)->text(), QStringLiteral("Занят 50 %"));
    // Clearing the box puts the rows back in the drivers' order at once, without a search.
    board->BusySort->setChecked(false);
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColDriver)->text(), QStringLiteral("Иванов"));
    board->Grid->setCurrentCell(0, 0);

    // With "Умное открытие окон" a double click on the vehicle opens its card.
    ctx.options().personal.CleverMode = true;
    // The signal is emitted directly in place of a mouse double click. The column matters, as it
    // decides whose card is opened.
    Q_EMIT board->Grid->cellDoubleClicked(0, TWorkerListForm::ColVehicle);
    flushEvents();
    bool card = false;
    for (TChildForm* c : desk->ChildWindows())
        card = card || c->objectName().startsWith(QStringLiteral("BusyFreeAutoEditForm"));
    EXPECT_TRUE(card);

    // "На период..." opens the period dialog of the row's driver.
    find(board->BusyPopup, QStringLiteral("На период..."))->trigger();
    flushEvents();
    bool opened = false;
    for (TChildForm* c : desk->ChildWindows())
        opened = opened || qobject_cast<TSetLongStatusForm*>(c) != nullptr;
    EXPECT_TRUE(opened);
}

// Two things that depend on the rows listed: the tag filter decides which rows are left, and the
// mailing takes its addressees from them.
TEST_F(BoardWindow, TagsNarrowTheBoardAndTheMailingGoesToThePerformersListed)
{
    // The ID is read in a lambda called on the spot, so that it can be const and the query is
    // closed before the test goes on.
    const int vector = [&] {
        db::Query q(db(), QStringLiteral("select ID from Исполнители where Исполнитель='ООО Вектор'"));
        q.open();
        return q.integer(QStringLiteral("ID"));
    }();
    // Type 2 marks a tag for vehicles, and the 2 in Отметки below says that the marked record is a
    // vehicle. The picker for vehicle tags lists this tag because of it.
    db::Query(db(), QStringLiteral("insert into Метки (Тип, Метка) values (2, 'Гидроборт')")).exec();
    db::Query t(db(), QStringLiteral("select ID from Метки where Метка='Гидроборт'"));
    t.open();
    const int tail = t.integer(QStringLiteral("ID"));
    // The tag is put on the Volvo alone, so filtering on it must leave Иванов's row and no other.
    db::Query(db(), QStringLiteral("insert into Отметки (Контр, Контр_ID, Метка_ID) select 2, ID, :М from Авто where Марка='Volvo'"))
        .bind("М", tail)
        .exec();

    // No mailing offered by the program: no buttons.
    desk->RunCommand(cmd::WorkersBusyListBtn);
    flushEvents();
    auto* board = window<TWorkerListForm>(QStringLiteral("WorkerListForm"));
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->SMSSenderBtn->isHidden());
    EXPECT_TRUE(board->MailSenderBtn->isHidden());
    closeWindow(board);

    QList<int> sms, mail;
    // Both openers are registered while no board is open, as the buttons are shown or hidden when
    // a board is made. They just note the IDs they are given; nothing is sent.
    SetMassSendOpener(desk->Host(), MassSendKind::Sms, [&](const QList<int>& ids) { sms = ids; });
    SetMassSendOpener(desk->Host(), MassSendKind::Mail, [&](const QList<int>& ids) { mail = ids; });
    // With this option off the board opens empty and waits for FindBtn, which gives the test a
    // board without rows.
    ctx.options().system.ShowAllBusyList = false;
    desk->RunCommand(cmd::WorkersBusyListBtn);
    flushEvents();
    board = window<TWorkerListForm>(QStringLiteral("WorkerListForm"));
    ASSERT_NE(board, nullptr);
    ASSERT_FALSE(board->SMSSenderBtn->isHidden());
    ASSERT_FALSE(board->MailSenderBtn->isHidden());
    // An empty board sends to nobody.
    ASSERT_EQ(board->Grid->rowCount(), 0);
    board->SMSSenderBtn->click();
    EXPECT_TRUE(sms.isEmpty());
    board->FindBtn->click();
    ASSERT_EQ(board->Grid->rowCount(), 2);

    // The vehicle's tag through the picker: only the Volvo's driver is left.
    board->SelectAutoTag->click();
    flushEvents();
    // The board may have more than one tag picker, so the type alone does not settle which one
    // this is; the beginning of the object name does.
    TSelectTagForm* picker = nullptr;
    for (TChildForm* c : desk->ChildWindows())
        if (auto* p = qobject_cast<TSelectTagForm*>(c); p && p->objectName().startsWith(QStringLiteral("WorkerListSelectAutoTagForm")))
            picker = p;
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Выбор меток транспорта"));
    ASSERT_EQ(picker->TagGrid->rowCount(), 1);
    // The tick box of a tag sits in column 1.
    picker->TagGrid->item(0, 1)->setCheckState(Qt::Checked);
    picker->ReadyBtn->click();
    flushEvents();
    EXPECT_EQ(board->AutoTag->text(), QStringLiteral("Гидроборт"));
    // The field shows the tag's name and carries its number in the tooltip, so two facts are
    // checked: what the user reads and which tag was chosen.
    EXPECT_EQ(board->AutoTag->toolTip(), QString::number(tail));
    // Confirming the picker has already run the search again.
    ASSERT_EQ(board->Grid->rowCount(), 1);
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColDriver)->text(), QStringLiteral("Иванов"));

    board->MailSenderBtn->click();
    // One row is left, so the performer is given once; compare the two rows below.
    EXPECT_EQ(mail, QList<int>{vector});
    board->ResetBtn->click();
    EXPECT_TRUE(board->AutoTag->text().isEmpty());
    ASSERT_EQ(board->Grid->rowCount(), 2);
    // Both rows are Vector's: it is listed once a row.
    board->SMSSenderBtn->click();
    // The list follows the rows and is not reduced to distinct performers, so whoever receives it
    // has to expect repeats.
    EXPECT_EQ(sms, (QList<int>{vector, vector}));
}

// Covers the arithmetic first, then the data in the cells, then the pixels, so that a failure
// shows at which stage the bar goes wrong.
TEST_F(BoardWindow, TheStatusIsABarFilledToTheDaysValue)
{
    // Filled(width, percent) gives the bar's length in pixels: 200 at 50 % is 100, and 150 % is
    // held at the full 200 so that the bar cannot leave its cell.
    EXPECT_EQ(TBusyBarDelegate::Filled(200, 0), 0);
    EXPECT_EQ(TBusyBarDelegate::Filled(200, 50), 100);
    EXPECT_EQ(TBusyBarDelegate::Filled(200, 100), 200);
    EXPECT_EQ(TBusyBarDelegate::Filled(200, 150), 200);
    const QDate today = ctx.clock().now().date();
    db::Query q(db(), QStringLiteral("insert into BusyInfo (Водитель_ID, BusyDate, BusyPers, BusyMark, BusyHint) values (:В, :Д, :П, :М, '')"));
    // Half a day marked as free, not busy: the share is 50 and BusyRole must read false.
    q.bind("В", petrov).bind("Д", QDateTime(today, QTime(0, 0))).bind("П", 50).bind("М", db().dialect().GetBool(false)).exec();
    desk->RunCommand(cmd::WorkersBusyListBtn);
    flushEvents();
    auto* board = window<TWorkerListForm>(QStringLiteral("WorkerListForm"));
    ASSERT_NE(board, nullptr);
    // Without the sort Иванов, who has no entry, is row 0 and Петров row 1; the items below are
    // taken by those numbers.
    board->BusySort->setChecked(false);
    board->FindBtn->click();
    ASSERT_EQ(board->Grid->rowCount(), 2);
    ASSERT_NE(dynamic_cast<TBusyBarDelegate*>(board->Grid->itemDelegateForColumn(TWorkerListForm::ColStatus)), nullptr);
    const QTableWidgetItem* none = board->Grid->item(0, TWorkerListForm::ColStatus);
    const QTableWidgetItem* free = board->Grid->item(1, TWorkerListForm::ColStatus);
    // No entry means no value in the role at all, which the delegate can tell apart from a stored
    // 0 %.
    EXPECT_FALSE(none->data(TBusyBarDelegate::PercentRole).isValid());
    EXPECT_EQ(free->data(TBusyBarDelegate::PercentRole).toInt(), 50);
    EXPECT_FALSE(free->data(TBusyBarDelegate::BusyRole).toBool());
    // The bar as drawn: the free half white, the rest in the dark colour;
    // a cell without status draws no bar.
    QAbstractItemDelegate* bar = board->Grid->itemDelegateForColumn(TWorkerListForm::ColStatus);
    // Paints a single cell into an image of 200 by 20. The black ground would show through
    // wherever the delegate left a pixel unpainted, and the grey Base colour tells the plain cell
    // from the white of a free bar.
    const auto draw = [&](const QTableWidgetItem* item) {
        QImage image(200, 20, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.palette.setColor(QPalette::Base, Qt::gray);
        bar->paint(&p, option, board->Grid->model()->index(item->row(), item->column()));
        return image;
    };
    // At 50 % the bar ends at x = 100, so x = 20 lies inside it and x = 180 beyond it. Both points
    // keep clear of the border and the edge of the bar.
    const QImage drawn = draw(free);
    EXPECT_EQ(drawn.pixelColor(20, 10), QColor(Qt::white));
    EXPECT_NE(drawn.pixelColor(180, 10), QColor(Qt::white));
    EXPECT_NE(drawn.pixelColor(180, 10), QColor(Qt::gray));
    const QImage empty = draw(none);
    // Grey at both points: the cell was painted with its ground colour and no bar.
    EXPECT_EQ(empty.pixelColor(20, 10), QColor(Qt::gray));
    EXPECT_EQ(empty.pixelColor(180, 10), QColor(Qt::gray));
}

// Follows one envelope from the ribbon to the opened document and the log, then withdraws the
// right with the dialog still open, to show that it is checked at each attempt and not just on
// opening.
TEST_F(BoardWindow, TheEnvelopeOfAPerformerIsMadeFromTheChosenFirm)
{
    QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
    // The program's folder has to end in a slash, which is added only if the environment variable
    // lacks one.
    ctx.env().ProgramDir = program.endsWith(u'/') ? program : program + u'/';
    ctx.env().WorkDir = files.path();
    // The name and postal address for the envelope are filled in here because the fixture stores
    // the performer with its short name alone.
    db::Query(db(), QStringLiteral("update Исполнители set ИспПолнНаим='ООО «Вектор-Транс»', ИспПочтАдрес='170100, г. Тверь' "
                                   "where Исполнитель='ООО Вектор'"))
        .exec();
    ASSERT_TRUE(desk->Command(cmd::WRK_EnvelopeBtn)->isVisible());
    desk->RunCommand(cmd::WRK_EnvelopeBtn);
    flushEvents();
    auto* w = window<TSelectWorkerForm>(QStringLiteral("SelectWorkerForm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Конверт исполнителю"));
    EXPECT_EQ(w->DocType, 5);
    EXPECT_TRUE(w->Pager->isTabVisible(0));
    EXPECT_EQ(w->Pager->currentWidget(), w->FirmSheet);
    EXPECT_EQ(w->SelectBtn->text(), QStringLiteral("Сформировать"));
    EXPECT_FALSE(w->PrintOutBtn->isHidden());
    ASSERT_GT(w->Firm->count(), 0);
    // Typing in the search box makes the matching performer the current row, and that row is the
    // one the envelope is made for.
    w->WorkerSearch->setText(QStringLiteral("вектор"));
    ASSERT_GE(w->WorkerGrid->currentRow(), 0);
    w->SelectBtn->click();
    flushEvents();
    // The fixture's opener notes the files it is asked to open, so one entry means that one
    // document was made and handed over.
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(logActions().contains(QStringLiteral("Формирование конверта исполнителю ООО Вектор")));
    // The dialog stays for more envelopes.
    EXPECT_NE(window<TSelectWorkerForm>(QStringLiteral("SelectWorkerForm")), nullptr);
    for (int points : {9, 12}) {
        const AppFontSize size(points);
        SettleLayouts();
        EXPECT_EQ(TextFaults(w), QStringList()) << points << " pt";
    }

    // Without the right nothing is made.
    auto messages = std::make_shared<RecordingMessages>();
    // Recording messages take the place of the current ones, so the refusal is noted by its title
    // and no box waits for an answer.
    ctx.setMessages(messages);
    ctx.rights().ACCESS_DOC_ENVELOPE = false;
    // Called directly instead of through SelectBtn because its result is needed: false says that
    // nothing was made.
    EXPECT_FALSE(w->OKBtnClick(false));
    EXPECT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(messages->titles(), QStringList{kAccessDeniedTitle});
}

// The performer's settlement from the ribbon: the order count follows the
// performer, the driver and the firm; the report is made with the dialog
// open, and its options come back the next time.
TEST_F(BoardWindow, ThePerformerSettlementIsMadeFromItsDialog)
{
    // Two orders of one performer, one per driver, let the count fall from 2 to 1 as soon as a
    // single driver is chosen. The same dialog class serves the other reports, told apart by
    // DocType.
    QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
    ctx.env().ProgramDir = program.endsWith(u'/') ? program : program + u'/';
    ctx.env().WorkDir = files.path();
    const QDate today = ctx.clock().now().date();
    int performer = 0;
    {
        db::Query q(db(), QStringLiteral("select ID from Исполнители where Исполнитель='ООО Вектор'"));
        q.open();
        performer = q.integer(QStringLiteral("ID"));
    }
    ASSERT_TRUE(desk->Command(cmd::WRK_CashReportBtn)->isVisible());
    desk->RunCommand(cmd::WRK_CashReportBtn);
    flushEvents();
    auto* w = window<TSelectWorkerForm>(QStringLiteral("SelectWorkerForm1"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Расчет по исполнителю"));
    EXPECT_EQ(w->DocType, 1);
    for (QWidget* page : {w->FirmSheet, w->WorkerSheet, w->PeriodSheet, w->ParamsSheet})
        EXPECT_TRUE(w->Pager->isTabVisible(w->Pager->indexOf(page)));
    // The driver page is hidden as long as all drivers are taken; it appears further down when
    // that box is cleared.
    EXPECT_FALSE(w->Pager->isTabVisible(w->Pager->indexOf(w->DriverSheet)));
    ASSERT_GT(w->Firm->count(), 0);
    // The orders are stored for the firm the dialog has preselected, otherwise its filter would
    // leave them out and the count would be 0.
    const int firm = w->Firm->currentData().toInt();
    // One order for each driver, starting today at 10:00, with 1500.00 due to the performer and
    // not yet paid.
    for (int driver : {ivanov, petrov}) {
        db::Query o(db(), QStringLiteral("insert into Заказы (Клиент_ID, Исполнитель_ID, Водитель_ID, ФирмаИсп_ID, Фирма_ID, НачалоЗаказа) "
                                         "values (5, :И, :В, :Ф, :Ф2, :Д)"));
        o.bind("И", performer).bind("В", driver).bind("Ф", firm).bind("Ф2", firm).bind("Д", QDateTime(today, QTime(10, 0))).exec();
        db::Query m(db(), QStringLiteral("insert into Оплата (Заказ_ID, СуммаИсполнителю, ОплатаИсполнителю) values (:З, :С, :Н)"));
        m.bind("З", o.lastInsertId()).bind("С", QVariant::fromValue(Money::fromKopecks(150000))).bind("Н", db().dialect().GetBool(false)).exec();
    }
    w->Pager->setCurrentWidget(w->PeriodSheet);
    // The period is a single day. The orders start at 10:00 on it, so the end date must count as
    // the whole day for them to be found.
    w->BeginDate->setDate(today);
    w->EndDate->setDate(today);
    w->Pager->setCurrentWidget(w->WorkerSheet);
    w->WorkerSearch->setText(QStringLiteral("вектор"));
    // The count is renewed as the search box selects the performer, and the noun is inflected with
    // it: "2 заказа" here, "1 заказ" below.
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("2 заказа"));
    // One driver of the performer.
    w->Pager->setCurrentWidget(w->ParamsSheet);
    // A click clears the box, which is set when the dialog opens. The driver page is then shown
    // and made current straight away.
    w->AllDrivers->click();
    EXPECT_TRUE(w->Pager->isTabVisible(w->Pager->indexOf(w->DriverSheet)));
    EXPECT_EQ(w->Pager->currentWidget(), w->DriverSheet);
    ASSERT_EQ(w->DriverGrid->rowCount(), 2);
    w->DriverSearch->setText(QStringLiteral("петр"));
    EXPECT_EQ(w->DriverGrid->item(w->DriverGrid->currentRow(), 0)->text(), QStringLiteral("Петров"));
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("1 заказ"));
    // All firms: the firm page goes.
    w->Pager->setCurrentWidget(w->ParamsSheet);
    // The opposite case: this click sets the box, and the page it makes needless disappears. The
    // count stays at 1, as the chosen driver still limits it.
    w->AllFirms->click();
    EXPECT_FALSE(w->Pager->isTabVisible(w->Pager->indexOf(w->FirmSheet)));
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("1 заказ"));
    w->SelectBtn->click();
    flushEvents();
    // The report has been made and handed to the opener while the dialog is still open for another
    // one.
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(logActions().contains(QStringLiteral("Формирование расчета за период по исполнителю ООО Вектор")));
    EXPECT_NE(window<TSelectWorkerForm>(QStringLiteral("SelectWorkerForm1")), nullptr);
    for (int points : {9, 12}) {
        const AppFontSize size(points);
        SettleLayouts();
        EXPECT_EQ(TextFaults(w), QStringList()) << points << " pt";
    }
    const IniFile ini(QDir(files.path()).filePath(QStringLiteral("properties.ini")));
    // Each default is the opposite of the value expected, so a missing key cannot pass for a
    // stored one.
    EXPECT_FALSE(ini.readBool(QStringLiteral("WorkerCashReport"), QStringLiteral("AllDrivers"), true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("WorkerCashReport"), QStringLiteral("AllFirms"), false));

    // Without the right nothing is made.
    auto messages = std::make_shared<RecordingMessages>();
    ctx.setMessages(messages);
    ctx.rights().ACCESS_REPORT_CALC = false;
    EXPECT_FALSE(w->OKBtnClick(false));
    EXPECT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(messages->titles(), QStringList{kAccessDeniedTitle});
    // The right is given back because the command is run once more below.
    ctx.rights().ACCESS_REPORT_CALC = true;

    // The next time the options come back.
    w->CancelBtn->click();
    flushEvents();
    desk->RunCommand(cmd::WRK_CashReportBtn);
    flushEvents();
    auto* again = window<TSelectWorkerForm>(QStringLiteral("SelectWorkerForm1"));
    ASSERT_NE(again, nullptr);
    // The boxes come back from the file, and the pages have to follow them on opening, although
    // nobody has clicked a box in this window.
    EXPECT_FALSE(again->AllDrivers->isChecked());
    EXPECT_TRUE(again->AllFirms->isChecked());
    EXPECT_TRUE(again->Pager->isTabVisible(again->Pager->indexOf(again->DriverSheet)));
    EXPECT_FALSE(again->Pager->isTabVisible(again->Pager->indexOf(again->FirmSheet)));
}

// The performer's service detail from the ribbon: the box "Подробные
// расшифровки" is its alone, decides the breakdown of the report made and
// comes back the next time.
TEST_F(BoardWindow, ThePerformerServiceDetailIsMadeFromItsDialog)
{
    // The settlement's dialog is opened first to see that the box is hidden there. It has to be
    // closed again, since both reports use a window of the same object name and the lookup would
    // not tell them apart.
    QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
    ctx.env().ProgramDir = program.endsWith(u'/') ? program : program + u'/';
    ctx.env().WorkDir = files.path();
    const QDate today = ctx.clock().now().date();
    desk->RunCommand(cmd::WRK_CashReportBtn);
    flushEvents();
    auto* cash = window<TSelectWorkerForm>(QStringLiteral("SelectWorkerForm1"));
    ASSERT_NE(cash, nullptr);
    EXPECT_TRUE(cash->DetailInfo->isHidden());
    cash->CancelBtn->click();
    flushEvents();

    ASSERT_TRUE(desk->Command(cmd::WRK_DetailInfoReportBtn)->isVisible());
    desk->RunCommand(cmd::WRK_DetailInfoReportBtn);
    flushEvents();
    auto* w = window<TSelectWorkerForm>(QStringLiteral("SelectWorkerForm1"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Детализация оказания услуг — Отчет исполнителю"));
    EXPECT_EQ(w->DocType, 2);
    EXPECT_FALSE(w->DetailInfo->isHidden());
    // Set by default while nothing has been stored yet; the test clears it later to have something
    // to find again.
    EXPECT_TRUE(w->DetailInfo->isChecked());
    const int firm = w->Firm->currentData().toInt();
    int performer = 0;
    {
        db::Query q(db(), QStringLiteral("select ID from Исполнители where Исполнитель='ООО Вектор'"));
        q.open();
        performer = q.integer(QStringLiteral("ID"));
    }
    // The same two orders as in the settlement's test, but marked as paid, to show that payment
    // does not take an order out of this report's count.
    for (int driver : {ivanov, petrov}) {
        db::Query o(db(), QStringLiteral("insert into Заказы (Клиент_ID, Исполнитель_ID, Водитель_ID, ФирмаИсп_ID, Фирма_ID, НачалоЗаказа) "
                                         "values (5, :И, :В, :Ф, :Ф2, :Д)"));
        o.bind("И", performer).bind("В", driver).bind("Ф", firm).bind("Ф2", firm).bind("Д", QDateTime(today, QTime(10, 0))).exec();
        db::Query m(db(), QStringLiteral("insert into Оплата (Заказ_ID, СуммаИсполнителю, ОплатаИсполнителю) values (:З, :С, :Н)"));
        m.bind("З", o.lastInsertId()).bind("С", QVariant::fromValue(Money::fromKopecks(150000))).bind("Н", db().dialect().GetBool(true)).exec();
    }
    w->Pager->setCurrentWidget(w->PeriodSheet);
    w->BeginDate->setDate(today);
    w->EndDate->setDate(today);
    w->Pager->setCurrentWidget(w->WorkerSheet);
    w->WorkerSearch->setText(QStringLiteral("вектор"));
    // Paid orders count too.
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("2 заказа"));
    w->Pager->setCurrentWidget(w->ParamsSheet);
    for (int points : {9, 12}) {
        const AppFontSize size(points);
        SettleLayouts();
        EXPECT_EQ(TextFaults(w), QStringList()) << points << " pt";
    }
    w->DetailInfo->click();
    w->SelectBtn->click();
    flushEvents();
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(logActions().contains(QStringLiteral("Детализация оказания услуг по исполнителю ООО Вектор")));
    {
        // Without the breakdown: five columns, both orders.
        office::Workbook made = office::Workbook::open(opener->opened.first());
        // The cells are given as row and column. In row 2 the fifth heading is the total and the
        // sixth cell is empty, so the breakdown's columns are missing; row 6 closes with the
        // number of orders.
        office::Sheet& s = made.sheet(1);
        EXPECT_EQ(s.text({2, 5}), QStringLiteral("Итого"));
        EXPECT_EQ(s.text({2, 6}), QString());
        EXPECT_EQ(s.text({6, 1}), QStringLiteral("Всего заказов:  2"));
    }
    const IniFile ini(QDir(files.path()).filePath(QStringLiteral("properties.ini")));
    // The box cleared before the report is stored as false, while AllDrivers, which was not
    // touched, is stored with its default.
    EXPECT_FALSE(ini.readBool(QStringLiteral("WorkerDetailReport"), QStringLiteral("DetailInfo"), true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("WorkerDetailReport"), QStringLiteral("AllDrivers"), false));

    // Without the right nothing is made.
    auto messages = std::make_shared<RecordingMessages>();
    ctx.setMessages(messages);
    ctx.rights().ACCESS_REPORT_DETAIL = false;
    EXPECT_FALSE(w->OKBtnClick(false));
    EXPECT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(messages->titles(), QStringList{kAccessDeniedTitle});
    ctx.rights().ACCESS_REPORT_DETAIL = true;

    w->CancelBtn->click();
    flushEvents();
    desk->RunCommand(cmd::WRK_DetailInfoReportBtn);
    flushEvents();
    auto* again = window<TSelectWorkerForm>(QStringLiteral("SelectWorkerForm1"));
    ASSERT_NE(again, nullptr);
    // Stored under this report's own section, the cleared box is back although the dialog starts
    // with it set when nothing is stored.
    EXPECT_FALSE(again->DetailInfo->isChecked());
}

// The performer's part payments and expenses from the ribbon: the same
// dialog with its own caption, right and kept options.
TEST_F(BoardWindow, ThePerformerPartPaymentsAndExpencesAreMadeFromTheDialog)
{
    QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
    ctx.env().ProgramDir = program.endsWith(u'/') ? program : program + u'/';
    ctx.env().WorkDir = files.path();
    // One table row holds what differs between the two reports. The right is a pointer to a member
    // of Rights, so the same loop can withdraw and restore a different one each time.
    struct Kind {
        CommandId command;
        int docType;
        QString caption, log, section;
        bool Rights::*right;
    };
    const Kind kinds[] = {
        {cmd::WRK_PiecePaymentBtn, 3, QStringLiteral("Частичная оплата исполнителю"), QStringLiteral("Отчет по частичной оплате исполнителю ООО Вектор"),
         QStringLiteral("WorkerPiecePaymentReport"), &Rights::ACCESS_REPORT_PIECE},
        {cmd::WRK_ExpenceReportBtn, 4, QStringLiteral("Отчет по расходам исполнителя"), QStringLiteral("Отчет по расходам исполнителя ООО Вектор"),
         QStringLiteral("WorkerExpencesReport"), &Rights::ACCESS_REPORT_EXPEN},
    };
    // Counts on through both reports, because the opener's list is not emptied between them.
    std::size_t made = 0;
    for (const Kind& k : kinds) {
        ASSERT_TRUE(desk->Command(k.command)->isVisible());
        desk->RunCommand(k.command);
        flushEvents();
        auto* w = window<TSelectWorkerForm>(QStringLiteral("SelectWorkerForm1"));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), k.caption);
        EXPECT_EQ(w->DocType, k.docType);
        w->Pager->setCurrentWidget(w->ParamsSheet);
        w->AllFirms->click();
        w->Pager->setCurrentWidget(w->WorkerSheet);
        w->WorkerSearch->setText(QStringLiteral("вектор"));
        // This test stores no orders, and a report is made all the same.
        w->SelectBtn->click();
        flushEvents();
        EXPECT_EQ(opener->opened.size(), ++made);
        EXPECT_TRUE(logActions().contains(k.log));
        const IniFile ini(QDir(files.path()).filePath(QStringLiteral("properties.ini")));
        // The ticked box lands in the report's own section, and the settlement's section stays
        // without it: each report keeps its options apart from the others.
        EXPECT_TRUE(ini.readBool(k.section, QStringLiteral("AllFirms"), false));
        EXPECT_FALSE(ini.readBool(QStringLiteral("WorkerCashReport"), QStringLiteral("AllFirms"), false));

        auto messages = std::make_shared<RecordingMessages>();
        ctx.setMessages(messages);
        ctx.rights().*k.right = false;
        EXPECT_FALSE(w->OKBtnClick(false));
        EXPECT_EQ(messages->titles(), QStringList{kAccessDeniedTitle});
        // Restored before the next turn, and the dialog is closed as well, because the next
        // report's window bears the same object name.
        ctx.rights().*k.right = true;
        w->CancelBtn->click();
        flushEvents();
    }
}

// The tint marks which filters belong together: the vehicle's fields share one, the driver's
// another, and the date has a third. Colours are compared with each other and not with fixed
// values, so the palette can change freely.
TEST_F(BoardWindow, WithColourAccentsTheFilterFieldsAreTintedByGroup)
{
    // Set before the board opens; for the other setting the board is closed and opened anew.
    ctx.options().personal.ColorFields = true;
    desk->RunCommand(cmd::WorkersBusyListBtn);
    flushEvents();
    auto* board = window<TWorkerListForm>(QStringLiteral("WorkerListForm"));
    ASSERT_NE(board, nullptr);
    // The tint as the editor's own sheet, over the window's.
    const auto base = [](QWidget* w) { return w->styleSheet(); };
    EXPECT_EQ(base(board->AutoType), base(board->GPFrom));
    EXPECT_EQ(base(board->AutoType), base(board->AutoTag));
    EXPECT_EQ(base(board->Driver), base(board->WorkerTag));
    EXPECT_TRUE(base(board->AutoType).contains(QStringLiteral("background")));
    EXPECT_NE(base(board->AutoType), base(board->Driver));
    EXPECT_NE(base(board->BusyDate), base(board->Driver));
    EXPECT_NE(base(board->BusyDate), base(board->AutoType));
    closeWindow(board);

    ctx.options().personal.ColorFields = false;
    desk->RunCommand(cmd::WorkersBusyListBtn);
    flushEvents();
    board = window<TWorkerListForm>(QStringLiteral("WorkerListForm"));
    ASSERT_NE(board, nullptr);
    // Without the accents the three groups carry the same sheet. It need not be empty, only equal.
    EXPECT_EQ(base(board->AutoType), base(board->Driver));
    EXPECT_EQ(base(board->BusyDate), base(board->Driver));
}

namespace {

// The same fixture run on each database: BoardWindow brings the windows and the data,
// WithParamInterface the parameter. Tests on this class are written with TEST_P, those on
// BoardWindow stay with TEST_F.
class BoardWindowDb : public BoardWindow, public ::testing::WithParamInterface<db::Backend> {
protected:
    // Hands the test's parameter to the fixture in place of its own choice of database.
    db::Backend Backend() const override { return GetParam(); }
};

}  // namespace

// A search reads the rows again but not the lists of the filters, while a reset renews both and
// goes back to today. The test stores new records with the board open to make the difference
// visible.
TEST_P(BoardWindowDb, ResetTakesTheListsAgainAndReturnsToToday)
{
    desk->RunCommand(cmd::WorkersBusyListBtn);
    flushEvents();
    auto* board = window<TWorkerListForm>(QStringLiteral("WorkerListForm"));
    ASSERT_NE(board, nullptr);
    board->FindBtn->click();
    ASSERT_EQ(board->Grid->rowCount(), 2);
    const QDate today = ctx.clock().now().date();
    board->NextBtn->click();
    board->NextBtn->click();
    ASSERT_EQ(board->BusyDate->date(), today.addDays(2));
    // Stored for today while the board stands two days ahead, so the comment can appear only once
    // the reset has returned to today and read that day.
    db::Query q(db(), QStringLiteral("insert into BusyInfo (Водитель_ID, BusyDate, BusyPers, BusyMark, BusyHint) values (:В, :Д, :П, :М, :Х)"));
    q.bind("В", ivanov).bind("Д", QDateTime(today, QTime(0, 0))).bind("П", 100).bind("М", yes()).bind("Х", QStringLiteral("сегодня")).exec();

    // A driver and a performer stored meanwhile on another workstation.
    db::Query p(db(), QStringLiteral("insert into Исполнители (Исполнитель, Активно) values ('ИП Сидоров', :Д)"));
    p.bind("Д", yes()).exec();
    const int sidorovVehicle = addVehicle(QStringLiteral("Газель"), QStringLiteral("С003СС"), int(p.lastInsertId()));
    addDriver(QStringLiteral("Сидоров"), sidorovVehicle);
    board->FindBtn->click();
    ASSERT_EQ(board->Grid->rowCount(), 3);
    // findText gives -1 for a missing text: the third row is already in the grid, but its driver
    // is not yet in the list.
    EXPECT_LT(board->Driver->findText(QStringLiteral("Сидоров")), 0);

    board->ResetBtn->click();
    // Greater than 0 and not merely found, because index 0 is the entry that filters nothing.
    EXPECT_GT(board->Driver->findText(QStringLiteral("Сидоров")), 0);
    EXPECT_GT(board->Worker->findText(QStringLiteral("ИП Сидоров")), 0);
    EXPECT_GT(board->AutoCombo->findText(QStringLiteral("Газель")), 0);
    EXPECT_EQ(board->Driver->currentIndex(), 0);
    EXPECT_EQ(board->BusyDate->date(), today);
    ASSERT_EQ(board->Grid->rowCount(), 3);
    // The row is sought by the driver's name, since the sort on the status may put the busy Иванов
    // elsewhere than in the drivers' order.
    int ivanovRow = -1;
    for (int r = 0; r < board->Grid->rowCount(); ++r)
        if (board->Grid->item(r, TWorkerListForm::ColDriver)->text() == QStringLiteral("Иванов"))
            ivanovRow = r;
    ASSERT_GE(ivanovRow, 0);
    EXPECT_EQ(board->Grid->item(ivanovRow, TWorkerListForm::ColComment)->text(), QStringLiteral("сегодня"));

    // The new driver is chosen from the list like any other.
    board->Driver->setCurrentIndex(board->Driver->findText(QStringLiteral("Сидоров")));
    ASSERT_EQ(board->Grid->rowCount(), 1);
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColPerformer)->text(), QStringLiteral("ИП Сидоров"));
}


// The picker reports its choice through the function given to Open, by the performer's name. The
// key goes to the grid, which must have the focus and a current row for it to choose anything.
TEST_P(BoardWindowDb, EnterInThePerformerPickerChoosesTheCurrentPerformer)
{
    QString chosen;
    auto* picker = TSelectWorkerForm::Open(desk->Host(), QStringLiteral("SelectOrderWorkerForm"),
                                           [&](const QString& name) { chosen = name; });
    ASSERT_NE(picker, nullptr);
    flushEvents();
    picker->WorkerSearch->setText(QStringLiteral("вект"));
    ASSERT_GE(picker->WorkerGrid->currentRow(), 0);
    picker->WorkerGrid->setFocus();
    QTest::keyClick(picker->WorkerGrid, Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(chosen, QStringLiteral("ООО Вектор"));
    // The choice also closes the picker. Its window is looked up under the base name with a number
    // added.
    EXPECT_EQ(window<TSelectWorkerForm>(QStringLiteral("SelectOrderWorkerForm1")), nullptr);
}

KV_INSTANTIATE_DB_TEST(BoardWindowDb);
