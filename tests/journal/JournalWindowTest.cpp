// The journal window in the main window: opened after the sign-in as the
// first child window, it lists the orders, tells the selected ones, follows
// the notices of changed orders, pages on the server, totals, and refuses to
// close.
#include "SampleOrders.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "journal/windows/TotalUnit.h"
#include "platform/db/Query.h"
#include "shell/windows/ColumnListPage.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/AllRights.h"
#include "support/ModalAnswerer.h"
#include "support/TestDatabase.h"
#include "ui/BackstageView.h"
#include "ui/HtmlLabel.h"
#include "ui/LinkLabel.h"
#include "ui/StatusPanels.h"
#include "ui/WindowBar.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

namespace {

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace

class JournalWindow : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.env().InternetServer = server();
        ctx.env().WorkDir = tdb().dir().path();
        ctx.session().UserID = 1;
        test::GrantAllRights(ctx.rights());
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 10), QTime(12, 0))));
        kv::test::addSampleOrders(ctx.db());
    }
    void TearDown() override
    {
        desk.reset();
        ctx.db().close();
        DbTest::TearDown();
    }
    TOrdersListForm* open()
    {
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        desk->resize(1200, 800);
        desk->show();
        settle();
        TOrdersListForm* j = OpenOrdersJournal(*desk);
        settle();
        return j;
    }
    // A run of the program as far as its journal: the user's settings read
    // and the rights applied, as the sign-in does, then the journal opened.
    TOrdersListForm* signInAndOpen()
    {
        desk = std::make_unique<TDesktopForm>(ctx);
        new TMessageQuestion(desk.get());
        BindJournalCommands(*desk);
        desk->resize(1200, 800);
        desk->show();
        desk->LoadUserSetting();
        desk->ApplyRights();
        settle();
        TOrdersListForm* j = OpenOrdersJournal(*desk);
        settle();
        return j;
    }
    QString panel(int i) const { return desk->StatusBar->panelText(i); }

    AppContext ctx;
    std::unique_ptr<TDesktopForm> desk;
};
KV_INSTANTIATE_DB_TEST(JournalWindow);

TEST_P(JournalWindow, ListsSelectsRefreshesAndPages)
{
    if (server()) {
        // Paging on, two orders a page.
        ctx.settings().SaveParamValue("PageView", 1);
        ctx.settings().SaveParamValue("PageOrderCount", 2);
    }
    TOrdersListForm* j = open();
    ASSERT_NE(j, nullptr);
    // The first child window, named and numbered, frameless, in the main window's field.
    EXPECT_EQ(j->objectName(), "OrdersListForm");
    EXPECT_EQ(j->Tag, 1);
    EXPECT_EQ(desk->MDI_OrdersListForm.data(), j);
    EXPECT_NE(desk->WindowBar->button(1), nullptr);
    EXPECT_TRUE(j->SubWindow()->windowFlags() & Qt::FramelessWindowHint);
    TJournalGrid* grid = j->Grid;
    TJournalModel* model = grid->Model();
    // Every change of the rows keeps the model's contract with its views.
    QAbstractItemModelTester modelTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int client = j->Journal().columns().GetColumnIndex(6);
    const int cargo = j->Journal().columns().GetColumnIndex(12);

    if (server()) {
        // Page 1 of the four active orders, the last row current.
        EXPECT_TRUE(j->PagesPanel->isVisibleTo(j));
        ASSERT_EQ(grid->RowCount(), 2);
        EXPECT_EQ(panel(0), "Заказов:  2 из 4");
        EXPECT_EQ(j->Page->HTMLText(), "<B>1</B> <A href=\"2\">2</A> ");
        EXPECT_FALSE(j->GoPrevPageBtn->isEnabled());
        EXPECT_TRUE(j->GoNextPageBtn->isEnabled());
        Q_EMIT j->Page->linkActivated("2");
        settle();
        EXPECT_EQ(model->index(0, 0).data().toLongLong(), 4);
        EXPECT_EQ(j->Page->HTMLText(), "<A href=\"1\">1</A> <B>2</B> ");
        EXPECT_TRUE(j->GoPrevPageBtn->isEnabled());
        EXPECT_FALSE(j->GoNextPageBtn->isEnabled());
        // Every order on one page.
        j->SetPostCount(0);
        EXPECT_EQ(j->Journal().PageCount, 1);
        EXPECT_EQ(j->Page->HTMLText(), "<B>1</B> ");
    } else {
        EXPECT_FALSE(j->PagesPanel->isVisibleTo(j));
    }

    // The active orders, the last one current and selected.
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(panel(0), "Всего заказов:  4");
    EXPECT_EQ(panel(2), "Без фильтра");
    EXPECT_FALSE(desk->StatusBar->panelBold(2));
    EXPECT_EQ(model->index(0, client).data().toString(), "Вега");
    EXPECT_EQ(model->headerData(client, Qt::Horizontal, Qt::DisplayRole).toString(), " Клиент");
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_TRUE(grid->isColumnHidden(j->Journal().columns().GetColumnIndex(3)));
    EXPECT_EQ(grid->CurrentID(), 5);
    EXPECT_EQ(grid->SelectedIDs(), QList<qint64>({5}));

    // Rows 2 and 4 with Ctrl: their orders, top to bottom.
    grid->SelectRow(3);
    grid->SelectRow(1, true);
    EXPECT_EQ(grid->SelectedIDs(), QList<qint64>({2, 5}));
    EXPECT_EQ(grid->CurrentID(), 2);
    EXPECT_EQ(JournalSelectedOrders(*desk), QList<qint64>({2, 5}));
    EXPECT_EQ(JournalCurrentOrder(*desk), 2);
    settle();
    EXPECT_EQ(panel(1), "Выделено:  2");

    // The totals of the two selected orders.
    Query sums(ctx.db(), "update Оплата set Сумма=:S where Заказ_ID=:Z");
    sums.bind("S", 1000.5).bind("Z", 2).exec();
    sums.bind("S", 99.25).bind("Z", 5).exec();
    sums.bind("S", 5000).bind("Z", 1).exec();
    for (int id : {1, 2, 5})
        j->UpdateOrder(id);
    grid->SelectRow(3);
    grid->SelectRow(1, true);
    QAction* total = desk->Command(cmd::TotalCalcBtn);
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->isVisible());
    total->trigger();
    settle();
    auto* totals = qobject_cast<TTotalForm*>(desk->FindChildWindow("TotalForm1"));
    ASSERT_NE(totals, nullptr);
    EXPECT_EQ(totals->Summ->text(), QStringLiteral("1 099,75").replace(' ', QChar(0xA0)));
    EXPECT_EQ(totals->OrderCountLabel->text(), "Количество заказов:  2");
    totals->SubWindow()->close();
    settle();

    // A changed order: its row follows the notice, nothing else moves.
    ctx.db().exec("update Заказы set Груз='Рояль' where ID=4");
    ctx.notices().post({QStringLiteral("Заказы"), 4, Change::Kind::Changed});
    EXPECT_EQ(model->index(2, cargo).data().toString(), "Рояль");
    EXPECT_EQ(grid->SelectedIDs(), QList<qint64>({2, 5}));
    // A new order: its row at the end, current and alone selected.
    ctx.db().exec("insert into Заказы (Клиент_ID, Заказчик_ID, ТипТС_ID, Исполнитель_ID, Автомобиль_ID, Водитель_ID, "
                  "Источник_ID, Creator_ID, Фирма_ID, ИспКонтакт_ID, Груз, Done) "
                  "values (3, 3, 1, 1, 1, 1, 1, 2, 1, 1, 'Сейф', 0)");
    Query last(ctx.db(), "select max(ID) as M from Заказы");
    last.open();
    const qint64 created = last.int64("M");
    Query pay(ctx.db(), "insert into Оплата (Заказ_ID) values (:Z)");
    pay.bind("Z", created).exec();
    ctx.notices().post({QStringLiteral("Заказы"), int(created), Change::Kind::Created});
    ASSERT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(model->index(4, cargo).data().toString(), "Сейф");
    EXPECT_EQ(grid->SelectedIDs(), QList<qint64>({created}));
    // A notice of an order the statement does not find adds no row.
    ctx.notices().post({QStringLiteral("Заказы"), int(created) + 100, Change::Kind::Created});
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(grid->SelectedIDs(), QList<qint64>({created}));
    // (Paged, the count of the last load stays until the next one.)
    EXPECT_EQ(panel(0), server() ? "Заказов:  5 из 4" : "Всего заказов:  5");

    // A period item: the orders starting in March, archived ones too.
    j->M1BtnClick(3);
    EXPECT_EQ(panel(2), "Март:  3");
    EXPECT_TRUE(desk->StatusBar->panelBold(2));
    EXPECT_EQ(grid->SelectedIDs(), QList<qint64>());
    // "Отменить фильтр" brings back the active orders.
    desk->Command(cmd::DeleteFilterLBtn)->trigger();
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(panel(2), "Без фильтра");

    // A failing load says why and leaves the list usable.
    QString message;
    test::ModalAnswerer answers([&message](QDialog* d) {
        if (auto* m = qobject_cast<TMessageInformation*>(d))
            message = m->Message->HTMLText();
        d->accept();
    });
    j->Journal().FilterType = SearchResult;
    j->Journal().FilterData = SqlCondition::text("NoSuchColumn=1");
    j->LoadData();
    EXPECT_EQ(answers.titles, QStringList({"Ошибка"}));
    EXPECT_TRUE(message.startsWith("<b>Журнал заказов не загружен</b>:<br>")) << message.toStdString();
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(model->index(4, cargo).data().toString(), "Сейф");
    EXPECT_TRUE(grid->isEnabled());
    j->DeleteFilter();

    // The journal does not close; the main window takes it along.
    j->SubWindow()->close();
    settle();
    EXPECT_EQ(desk->MDI_OrdersListForm.data(), j);
    EXPECT_TRUE(desk->close());
}

TEST_P(JournalWindow, ChoiceGuardsAndNotices)
{
    TOrdersListForm* j = open();
    TJournalGrid* grid = j->Grid;
    // No selected row: the commands on the selection refuse with a message.
    grid->ClearSelection();
    test::ModalAnswerer answers;
    EXPECT_EQ(JournalSelectedOrders(*desk), QList<qint64>());
    EXPECT_EQ(answers.titles, QStringList({"Ошибка"}));

    // The notices share the corner; the news strip lifts them.
    EXPECT_FALSE(j->ProgressBarPanel()->isVisible());
    desk->ShowCallPanel(QStringLiteral("+7 (999) 123-45-67"));
    EXPECT_TRUE(j->CallPanel()->isVisible());
    EXPECT_EQ(j->CallNumber()->text(), "+7 (999) 123-4...");
    const int callTop = j->CallPanel()->mapTo(j, QPoint(0, 0)).y();
    j->NewsPanel->show();
    settle();
    EXPECT_EQ(j->CallPanel()->mapTo(j, QPoint(0, 0)).y(), callTop - j->NewsPanel->height());
    j->CallPanelTimer()->setInterval(0);
    j->CallPanelTimer()->start();
    settle();
    settle();
    EXPECT_FALSE(j->CallPanel()->isVisible());
}

// The journal's column set on the settings page "Набор данных в журнале
// заказов": filled from the journal when the view opens, brought back into
// the journal's grid when it closes, stored per user at exit, and reset to
// the standard set.
TEST_P(JournalWindow, TheColumnPageArrangesTheJournal)
{
    TOrdersListForm* j = signInAndOpen();
    ASSERT_NE(j, nullptr);
    TJournalModel* model = j->Grid->Model();
    auto header = [&model](int position) {
        return model->headerData(position, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    auto item = [&j](const char* name) {
        QAction* a = j->AutoSizeColPopupMenu->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    };
    // The standard set: "№" first, "Клиент" shown at position 6, "Сумма" at 33.
    const JournalColumnSet standard;
    EXPECT_EQ(j->Journal().columns().ColType, standard.ColType);
    EXPECT_EQ(header(1), " №");
    EXPECT_FALSE(j->Grid->isColumnHidden(6));
    const int sumWidth = j->Journal().columns().ColSize[33];

    // "Настроить столбцы" of the header menu: the view on the column page,
    // its rows the journal's positions with the unit the settings page
    // holds now.
    ctx.options().system.FirstTarif = "Кг";
    Q_EMIT j->AutoSizeColPopupMenu->aboutToShow();
    ASSERT_TRUE(item("OrdersListSettingsBtn")->isVisible());
    EXPECT_TRUE(item("OrderListDefaultBtn")->isVisible());
    item("OrdersListSettingsBtn")->trigger();
    ASSERT_TRUE(desk->BackstageOpen());
    ASSERT_EQ(desk->RibbonBackstageView->currentPage(), "OrderListColumnsSheet");
    TColumnListPage& page = *desk->OrderListColumnsSheet;
    QTreeWidget* rows = page.Grid;
    ASSERT_EQ(rows->topLevelItemCount(), kJournalKindCount);
    EXPECT_EQ(rows->topLevelItem(0)->text(0), "№");
    EXPECT_EQ(rows->topLevelItem(29)->text(0), "Кг");
    EXPECT_EQ(rows->topLevelItem(5)->text(0), "Клиент");
    EXPECT_EQ(rows->topLevelItem(5)->checkState(2), Qt::Checked);

    // "Клиент" unticked and "Сумма" dragged to the front: the journal keeps
    // its columns until the view closes.
    rows->topLevelItem(5)->setCheckState(2, Qt::Unchecked);
    page.MoveRow(32, 0);
    EXPECT_EQ(header(1), " №");
    desk->RibbonBackstageViewCloseUp();
    ASSERT_FALSE(desk->BackstageOpen());
    const JournalColumnSet& set = j->Journal().columns();
    EXPECT_EQ(set.ColType[1], 33);
    EXPECT_EQ(set.ColSize[1], sumWidth);
    EXPECT_EQ(set.ColType[2], 1);
    EXPECT_EQ(set.ColType[7], 6);
    EXPECT_FALSE(set.ColShow[7]);
    EXPECT_TRUE(set.IsPermutation());
    // The grid drawn anew from the set.
    EXPECT_EQ(header(1), " Сумма");
    EXPECT_FALSE(j->Grid->isColumnHidden(1));
    EXPECT_EQ(header(2), " №");
    EXPECT_EQ(header(7), " Клиент");
    EXPECT_TRUE(j->Grid->isColumnHidden(7));

    // Stored at exit, the same set in the journal of the next run.
    desk->SaveUserSetting();
    desk.reset();
    j = signInAndOpen();
    model = j->Grid->Model();
    EXPECT_EQ(j->Journal().columns().ColType[1], 33);
    EXPECT_FALSE(j->Journal().columns().ColShow[7]);
    EXPECT_EQ(header(1), " Сумма");
    EXPECT_TRUE(j->Grid->isColumnHidden(7));

    // "Сброс настроек" on the page, answered "Да": the standard set in the
    // page, and in the journal once the view closes.
    desk->OrdersListSettingsBtnClick();
    ASSERT_TRUE(desk->BackstageOpen());
    EXPECT_EQ(desk->OrderListColumnsSheet->Grid->topLevelItem(0)->text(0), "Сумма");
    {
        test::ModalAnswerer yes([](QDialog* d) {
            if (auto* q = qobject_cast<TMessageQuestion*>(d))
                q->YesBtn->click();
        });
        Q_EMIT desk->OrderListColumnsSheet->DefaultGridSettingsBtn->clicked();
        EXPECT_EQ(yes.titles, QStringList{"Сброс настроек журнала заказов"});
    }
    EXPECT_EQ(desk->OrderListColumnsSheet->Grid->topLevelItem(0)->text(0), "№");
    desk->RibbonBackstageViewCloseUp();
    EXPECT_EQ(j->Journal().columns().ColType, standard.ColType);
    EXPECT_EQ(j->Journal().columns().ColShow, standard.ColShow);
    EXPECT_EQ(header(1), " №");
    EXPECT_FALSE(j->Grid->isColumnHidden(6));

    // "По умолчанию" of the header menu: the standard set at once, the
    // journal drawn anew.
    j->Journal().columns().ColType[1] = 2;
    j->Journal().columns().ColType[2] = 1;
    j->Journal().columns().ColShow[6] = false;
    item("OrderListDefaultBtn")->trigger();
    EXPECT_FALSE(desk->BackstageOpen());
    EXPECT_EQ(j->Journal().columns().ColType, standard.ColType);
    EXPECT_EQ(j->Journal().columns().ColShow, standard.ColShow);
    EXPECT_EQ(header(1), " №");
    EXPECT_FALSE(j->Grid->isColumnHidden(6));
}

// "По умолчанию" of the header menu brings the standard look too: the
// journal is reloaded with the boxes the command has just reset.
TEST_P(JournalWindow, TheStandardCommandResetsTheLookAtOnce)
{
    TOrdersListForm* j = signInAndOpen();
    ASSERT_NE(j, nullptr);
    // The user's own look, in force in the journal.
    PersonalOptions& own = ctx.options().personal;
    own.HideZeros = true;
    own.ThousandSeparate = false;
    own.GridFontSize = 3;
    own.OrderPriority = 4;
    own.HorizontalLines = true;
    j->ApplyOptions();
    ASSERT_TRUE(j->Journal().settings().HideZeros);

    Q_EMIT j->AutoSizeColPopupMenu->aboutToShow();
    QAction* standard = j->AutoSizeColPopupMenu->findChild<QAction*>("OrderListDefaultBtn");
    ASSERT_NE(standard, nullptr);
    standard->trigger();
    const JournalSettings& s = j->Journal().settings();
    EXPECT_FALSE(s.HideZeros);
    EXPECT_TRUE(s.ThousandSeparate);
    EXPECT_EQ(s.GridFontSize, 2);
    EXPECT_EQ(s.OrderPriority, 1);
    EXPECT_FALSE(s.HorizontalLines);
}

// A user who may not arrange the columns finds "Настроить столбцы" left out
// of the header menu; "По умолчанию" stays.
TEST_P(JournalWindow, TheColumnItemsFollowTheRights)
{
    ctx.rights().ACCESS_OPTION_COLUMN = false;
    TOrdersListForm* j = signInAndOpen();
    Q_EMIT j->AutoSizeColPopupMenu->aboutToShow();
    QAction* arrange = j->AutoSizeColPopupMenu->findChild<QAction*>("OrdersListSettingsBtn");
    QAction* standard = j->AutoSizeColPopupMenu->findChild<QAction*>("OrderListDefaultBtn");
    ASSERT_NE(arrange, nullptr);
    ASSERT_NE(standard, nullptr);
    EXPECT_FALSE(arrange->isVisible());
    EXPECT_TRUE(standard->isVisible());
    arrange->trigger();
    EXPECT_FALSE(desk->BackstageOpen());
}

// The page size chosen in the journal's menu is the one the next sign-in
// finds, also for a user whose settings were never stored before.
TEST_P(JournalWindow, ThePageSizeChosenOutlivesTheExit)
{
    TOrdersListForm* j = signInAndOpen();
    ASSERT_NE(j, nullptr);
    QAction* size500 = j->PageOrderCountMenu->findChild<QAction*>("PageOrderCount2");
    ASSERT_NE(size500, nullptr);
    size500->trigger();
    settle();
    EXPECT_EQ(j->Journal().PageSize, 500);
    desk->SaveUserSetting();
    Query q(ctx.db(), "select Значение from Настройки where User_ID=1 and Параметр='PageOrderCount'");
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.integer("Значение"), 500);
    q.next();
    EXPECT_TRUE(q.eof()) << "one row for the setting";
}

// The page size chosen in the menu is stored at once: the exit does not
// store it again over the size another workstation (one that took the
// session over) chose meanwhile.
TEST_P(JournalWindow, ThePageSizeChosenIsNotStoredAgainAtTheExit)
{
    TOrdersListForm* j = signInAndOpen();
    ASSERT_NE(j, nullptr);
    QAction* size500 = j->PageOrderCountMenu->findChild<QAction*>("PageOrderCount2");
    ASSERT_NE(size500, nullptr);
    size500->trigger();
    settle();
    Query q(ctx.db(), "select Значение from Настройки where User_ID=1 and Параметр='PageOrderCount'");
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.integer("Значение"), 500);
    Query other(ctx.db(), "update Настройки set Значение=100 where User_ID=1 and Параметр='PageOrderCount'");
    other.exec();
    desk->SaveUserSetting();
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.integer("Значение"), 100);
}

// The totals window: kopecks and the currency by the options; without the
// insurance service no insurance line.
TEST(TotalsWindow, FormatsByTheOptions)
{
    AppContext ctx;
    JournalTotals t;
    t.Summ = Money::fromKopecks(123456);
    t.Insurance = Money::fromKopecks(5000);
    t.Profit = Money::fromKopecks(-1050);
    t.OrderCount = 3;
    struct Case {
        bool insurance, noKopecks, noCurrency;
        const char *summ, *profit;
    };
    const Case cases[] = {
        {true, false, false, "1\u00A0234,56 руб.", "-10,50 руб."},
        {false, true, false, "1\u00A0235 руб.", "-11 руб."},
        {false, false, true, "1\u00A0234,56", "-10,50"},
    };
    for (const Case& c : cases) {
        JournalSettings s;
        s.Currency = " руб.";
        s.InsuranceService = c.insurance;
        s.EnableOrderHideZeros = c.noKopecks;
        s.EnableOrderHideCurrency = c.noCurrency;
        TTotalForm w(ctx);
        w.ApplySettings(s);
        w.SetTotals(t);
        EXPECT_EQ(w.Summ->text(), QString::fromUtf8(c.summ));
        EXPECT_EQ(w.Profit->text(), QString::fromUtf8(c.profit));
        EXPECT_EQ(w.Insurance->isVisibleTo(&w), c.insurance);
        EXPECT_EQ(w.OrderCountLabel->text(), "Количество заказов:  3");
    }
}
