// The occupancy board through its controls: opened from the ribbon, its
// filters narrowing the rows, the day's statuses (also one over 100 %), a
// status set through the day dialog of the current row, shown at once; its
// texts at 9 and 12 pt.
#include "desk/windows/DeskCommands.h"
#include "desk/windows/WorkerListUnit.h"
#include "fleet/FleetWindowsFixture.h"
#include "fleet/BusyStatus.h"
#include "fleet/windows/BusyStatusUnits.h"
#include "support/LayoutCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

using namespace kv;
using namespace kv::test;

namespace {

class BoardWindow : public FleetWindows {
protected:
    void SetUp() override
    {
        FleetWindows::SetUp();
        BindDeskCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        db::Query(db(), QStringLiteral("insert into Исполнители (Исполнитель, Активно) values ('-', :Д)")).bind("Д", yes()).exec();
        addVehicle(QStringLiteral("-"), QStringLiteral("-"));
        addDriver(QStringLiteral("-"));
        db::Query p(db(), QStringLiteral("insert into Исполнители (Исполнитель, Активно) values ('ООО Вектор', :Д)"));
        p.bind("Д", yes()).exec();
        const int performer = int(p.lastInsertId());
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
    const QDate today = ctx.clock().now().date();
    db::Query q(db(), QStringLiteral("insert into BusyInfo (Водитель_ID, BusyDate, BusyPers, BusyMark, BusyHint) values (:В, :Д, :П, :М, :Х)"));
    q.bind("В", petrov).bind("Д", QDateTime(today, QTime(0, 0))).bind("П", 100).bind("М", yes()).bind("Х", QStringLiteral("заказ")).exec();
    db::Query q2(db(), QStringLiteral("insert into BusyInfo (Водитель_ID, BusyDate, BusyPers, BusyMark, BusyHint) values (:В, :Д, :П, :М, :Х)"));
    q2.bind("В", petrov).bind("Д", QDateTime(today, QTime(0, 0))).bind("П", 50).bind("М", yes()).bind("Х", QStringLiteral("вручную")).exec();

    desk->RunCommand(cmd::WorkersBusyListBtn);
    flushEvents();
    auto* board = window<TWorkerListForm>(QStringLiteral("WorkerListForm"));
    ASSERT_NE(board, nullptr);
    board->FindBtn->click();
    EXPECT_EQ(board->windowTitle(), QStringLiteral("Занятость водителей (2)"));
    ASSERT_EQ(board->Grid->rowCount(), 2);
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColDriver)->text(), QStringLiteral("Иванов"));
    EXPECT_EQ(board->Grid->item(1, TWorkerListForm::ColStatus)->text(), QStringLiteral("Занят 150 %"));
    EXPECT_EQ(board->Grid->item(1, TWorkerListForm::ColComment)->text(), QStringLiteral("заказ; вручную"));

    // A filter narrows at once; text that would change a statement finds nothing.
    board->Driver->setCurrentIndex(board->Driver->findText(QStringLiteral("Петров")));
    EXPECT_EQ(board->Grid->rowCount(), 1);
    board->ResetBtn->click();
    EXPECT_EQ(board->Grid->rowCount(), 2);
    board->Registration->setText(QStringLiteral("x' or '1'='1"));
    board->FindBtn->click();
    EXPECT_EQ(board->Grid->rowCount(), 0);
    EXPECT_FALSE(board->NotFound->isHidden());
    board->ResetBtn->click();

    // Ivanov's day through the dialog of his row.
    board->Grid->setCurrentCell(0, 0);
    board->SetBusyStatusBtn->click();
    flushEvents();
    auto* day = window<TWorkerBusyInfoForm>(QStringLiteral("WorkerBusyInfoForm1"));
    ASSERT_NE(day, nullptr);
    day->TrackBar->setValue(10);
    day->Memo->setPlainText(QStringLiteral("до обеда"));
    day->OKBtn->click();
    flushEvents();
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColStatus)->text(), QStringLiteral("Занят 50 %"));
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColComment)->text(), QStringLiteral("до обеда"));

    // Another day shows nothing for them.
    board->NextBtn->click();
    EXPECT_EQ(board->Grid->item(0, TWorkerListForm::ColStatus)->text(), QString());

    for (int points : {9, 12}) {
        const AppFontSize size(points);
        SettleLayouts();
        EXPECT_EQ(TextFaults(board), QStringList()) << points << " pt";
    }
}

TEST_F(BoardWindow, TheGridMenuSetsTheQuickStatusesOfTheCurrentDriver)
{
    desk->RunCommand(cmd::WorkersBusyListBtn);
    flushEvents();
    auto* board = window<TWorkerListForm>(QStringLiteral("WorkerListForm"));
    ASSERT_NE(board, nullptr);
    board->FindBtn->click();
    ASSERT_EQ(board->Grid->rowCount(), 2);
    board->Grid->setCurrentCell(1, 0);  // Петров
    const QDate today = ctx.clock().now().date();
    const QDate chosen = today.addDays(5);
    board->BusyDate->setDate(chosen);

    struct Case {
        const char* item;
        QDate day;
        bool busy;
        int percent;
    };
    const Case cases[] = {
        {"SetBusyStatusBtn6", today.addDays(1), true, 50},   // "Завтра занят полдня"
        {"SetBusyStatusBtn3", today, false, 100},            // "Сегодня свободен весь день"
        {"SetBusyStatusBtn9", chosen, true, 100},            // "Занят весь день": the board's day
        {"SetBusyStatusBtn12", chosen, false, 50},           // "Свободен полдня"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto* item = board->GridMenu->findChild<QAction*>(QString::fromLatin1(c.item));
        if (!item)
            for (QMenu* sub : board->GridMenu->findChildren<QMenu*>())
                if ((item = sub->findChild<QAction*>(QString::fromLatin1(c.item))))
                    break;
        ASSERT_NE(item, nullptr);
        item->trigger();
        flushEvents();
        const BusyCalendar::Day d = BusyCalendar(ctx).Status(petrov, c.day);
        EXPECT_TRUE(d.found);
        EXPECT_EQ(d.busy, c.busy);
        EXPECT_EQ(d.percent, c.percent);
        EXPECT_FALSE(BusyCalendar(ctx).Status(ivanov, c.day).found);
    }
    // The board's day shows the last status at once.
    EXPECT_EQ(board->Grid->item(1, TWorkerListForm::ColStatus)->text(), QStringLiteral("Свободен 50 %"));

    // "На период..." opens the period dialog of the row's driver.
    board->GridMenu->findChild<QAction*>(QStringLiteral("SetLongStatusBtn"))->trigger();
    flushEvents();
    auto* period = window<TSetLongStatusForm>(QStringLiteral("SetLongStatusForm1"));
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->Driver_ID, petrov);
    EXPECT_TRUE(period->windowTitle().contains(QStringLiteral("Петров")));
}
