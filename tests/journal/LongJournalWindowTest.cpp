// The journal window over a list longer than it reads at once: it opens at
// its last row with the count of the whole list, reads rows as they are
// drawn, and what looks through every row (select all, the totals, the
// search in the journal, click-to-sort) takes the whole list; default
// column widths fit their values at the journal's font, and the status bar
// its texts.
#include "OrdersGenerator.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "journal/windows/SearchByKeywordUnit.h"
#include "journal/windows/TotalUnit.h"
#include "platform/db/Query.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/TestDatabase.h"
#include "ui/StatusPanels.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

namespace {

void letItSettle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace

class LongJournalWindow : public DbTest {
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
        gen::GeneratorOptions o;
        o.orders = 3000;
        o.years = 1;
        o.until = QDate(2024, 3, 20);
        gen::GenerateOrders(ctx.db(), o);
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
        letItSettle();
        TOrdersListForm* j = OpenOrdersJournal(*desk);
        letItSettle();
        return j;
    }
    // The list's orders, in its order.
    QList<qint64> whole(TOrdersListForm* j)
    {
        Query q(ctx.db());
        j->Journal().Statement().applyTo(q);
        q.open();
        QList<qint64> ids;
        for (; !q.eof(); q.next())
            ids << q.int64("ID");
        return ids;
    }

    AppContext ctx;
    std::unique_ptr<TDesktopForm> desk;
};
KV_INSTANTIATE_DB_TEST(LongJournalWindow);

TEST_P(LongJournalWindow, OpensAtTheLastRowAndTakesTheWholeListWhenAsked)
{
    TOrdersListForm* j = open();
    ASSERT_NE(j, nullptr);
    TJournalGrid* grid = j->Grid;
    const QList<qint64> ids = whole(j);
    const int n = int(ids.size());
    ASSERT_GT(n, 2 * OrdersJournal::kFirstRows);

    // Opened again under the model's tester: the rows it opens at, then the
    // rest of the list before them.
    QAbstractItemModelTester tester(grid->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    j->Journal().FirstLoad = true;
    j->LoadData();
    j->Journal().FirstLoad = false;
    ASSERT_EQ(grid->RowCount(), n);
    EXPECT_EQ(desk->StatusBar->panelText(0), QStringLiteral("Всего заказов:  %1").arg(n));
    EXPECT_EQ(grid->CurrentRow(), n - 1);
    EXPECT_EQ(grid->CurrentID(), ids.back());
    EXPECT_EQ(grid->SelectedIDs(), QList<qint64>({ids.back()}));
    EXPECT_TRUE(j->Journal().rows.isLoaded(n - 1));
    EXPECT_FALSE(j->Journal().rows.isLoaded(0));

    // Rows drawn are read.
    grid->scrollToTop();
    grid->viewport()->repaint();
    EXPECT_TRUE(j->Journal().rows.isLoaded(0));
    EXPECT_EQ(grid->Model()->index(0, 0).data().toLongLong(), ids.front());
    EXPECT_EQ(grid->Model()->index(1, j->Journal().columns().GetColumnIndex(1)).data().toString(),
              QString::number(ids[1]));

    // Every order selected: every order of the list, top to bottom.
    grid->selectAll();
    letItSettle();
    EXPECT_EQ(JournalSelectedOrders(*desk), ids);
    EXPECT_EQ(desk->StatusBar->panelText(1), QStringLiteral("Выделено:  %1").arg(n));

    // The totals of the whole list, one row selected: the database's sums.
    grid->SelectRow(n / 2);
    Query sums(ctx.db());
    sums.add("select count(*) as N, sum(Сумма) as S from Оплата, Заказы where Оплата.Заказ_ID=Заказы.ID");
    sums.add("and Заказы.Done=:Done");
    sums.bind("Done", ctx.db().dialect().GetBool(false)).open();
    ASSERT_EQ(sums.integer("N"), n);
    desk->Command(cmd::TotalCalcBtn)->trigger();
    letItSettle();
    auto* totals = qobject_cast<TTotalForm*>(desk->FindChildWindow("TotalForm1"));
    ASSERT_NE(totals, nullptr);
    EXPECT_EQ(totals->OrderCountLabel->text(), QStringLiteral("Количество заказов:  %1").arg(n));
    totals->SubWindow()->close();
    EXPECT_FALSE(j->Journal().AllRowsLoaded());
    const JournalTotals t = j->Journal().Totals(grid->SelectedRows());
    EXPECT_EQ(t.OrderCount, n);
    EXPECT_EQ(t.Summ, sums.money("S"));
    letItSettle();
}

// The search in the journal looks through every row, those not read yet
// too: a client of an order in the middle of the list is found there.
TEST_P(LongJournalWindow, TheSearchInTheJournalFindsRowsNotReadYet)
{
    TOrdersListForm* j = open();
    TJournalGrid* grid = j->Grid;
    const QList<qint64> ids = whole(j);
    const int middle = int(ids.size()) / 2;
    ASSERT_FALSE(j->Journal().rows.isLoaded(middle));
    Query client(ctx.db(), "select Организация from Заказы, Клиенты where Клиенты.ID=Заказы.Клиент_ID and Заказы.ID=:ID");
    client.bind("ID", ids[middle]).open();
    const QString name = client.str("Организация");
    ASSERT_FALSE(name.isEmpty());

    TSearchByKeywordForm* search = OpenSearchByKeyword(*desk);
    ASSERT_NE(search, nullptr);
    search->SearchWord->setText(name);
    search->ApplyBtn->click();
    EXPECT_TRUE(j->Journal().AllRowsLoaded());
    EXPECT_FALSE(grid->isRowHidden(middle));
    int shown = 0;
    for (int row = 0; row < grid->RowCount(); ++row)
        shown += grid->isRowHidden(row) ? 0 : 1;
    Query count(ctx.db(), "select count(*) as N from Заказы, Клиенты where Клиенты.ID=Заказы.Клиент_ID "
                          "and Организация=:Имя and Заказы.Done=:Done");
    count.bind("Имя", name).bind("Done", ctx.db().dialect().GetBool(false)).open();
    EXPECT_EQ(shown, count.integer("N"));
    search->RestoreData();
}

// Click-to-sort sorts every row of the list by what its cells hold.
TEST_P(LongJournalWindow, ClickToSortSortsTheWholeList)
{
    TOrdersListForm* j = open();
    j->Journal().settings().SortType = 1;
    const int sum = j->Journal().columns().GetColumnIndex(33);
    Q_EMIT j->Grid->horizontalHeader()->sectionClicked(sum);
    ASSERT_TRUE(j->Journal().AllRowsLoaded());
    const JournalTable& rows = j->Journal().rows;
    // Rouble amounts ascending (those of no sum too), then the amounts of
    // each other currency ascending.
    auto key = [&](int row) {
        const JournalCell c = rows.cell(row, sum);
        EXPECT_TRUE(c.type == JournalCell::Type::Number || c.sortKey) << row;
        return c.type == JournalCell::Type::Number ? std::pair<int, double>(0, c.number)
                                                    : std::pair<int, double>(c.sortGroup, c.sortKey.value_or(0));
    };
    int currencies = 0;
    for (int row = 0; row + 1 < rows.rowCount(); ++row) {
        ASSERT_LE(key(row), key(row + 1)) << row;
        currencies += key(row).first != key(row + 1).first ? 1 : 0;
    }
    EXPECT_GE(currencies, 1);
}

// The standard widths fit the widest value of a column at the journal's
// font, and grow with a larger font; the status bar fits its texts.
TEST_P(LongJournalWindow, DefaultWidthsFitTheirValuesAndTheFont)
{
    for (int points : {9, 12}) {
        SCOPED_TRACE(points);
        const test::AppFontSize size(points);
        std::map<int, int> widths;
        for (int fontSize : {2, 3}) {
            SCOPED_TRACE(fontSize);
            desk.reset();  // (its options are stored as it closes)
            // A user's own column set, whose options are kept.
            JournalColumnSet().Save(ctx.settings());
            ctx.settings().SaveParamValue("GridFontSize", fontSize);
            TOrdersListForm* j = open();
            const JournalColumnSet& cols = j->Journal().columns();
            const JournalSettings& s = j->Journal().settings();
            for (int kind : {1, 2, 33, 46, 56, 65, 49}) {
                const int position = cols.GetColumnIndex(kind);
                QFont f = j->Grid->font();
                f.setBold(IsBoldKind(kind));
                const int needs = QFontMetrics(f).horizontalAdvance(WidestCellText(kind, s));
                if (cols.ColShow[std::size_t(position)]) {
                    EXPECT_GE(j->Grid->columnWidth(position), needs + 4) << kind;
                }
                EXPECT_GE(JournalColumnWidth(kind, StandardColumnWidth(kind), j->Grid->font(), s), needs + 4) << kind;
            }
            const int client = cols.GetColumnIndex(6);
            if (fontSize == 3) {
                EXPECT_GT(j->Grid->columnWidth(client), widths[client]);  // "Крупный" widens them
            }
            widths[client] = j->Grid->columnWidth(client);
            // The count of the list fits its panel.
            const QString count = desk->StatusBar->panelText(0);
            EXPECT_TRUE(count.startsWith("Всего заказов:  ")) << count.toStdString();
            EXPECT_GE(desk->StatusBar->panelWidths()[0] - 14, desk->StatusBar->fontMetrics().horizontalAdvance(count));
        }
    }
}

// The journal opens showing its last row; a reload while the view shows the
// list's end reads those rows first, not the first ones; the grid keeps what
// it drew of its cells until its rows change, and draws the same again.
TEST_P(LongJournalWindow, AReloadAtTheEndReadsTheRowsShownAndTheGridKeepsWhatItDrew)
{
    TOrdersListForm* j = open();
    TJournalGrid* grid = j->Grid;
    const int n = grid->RowCount();
    ASSERT_GT(n, 2 * OrdersJournal::kShownRows);
    auto* delegate = qobject_cast<TJournalDelegate*>(grid->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    EXPECT_GE(grid->rowAt(grid->viewport()->height() - 1), n - 2);

    grid->viewport()->repaint();
    EXPECT_GT(delegate->kept(), 0);
    const QImage drawn = grid->viewport()->grab().toImage();
    grid->viewport()->repaint();
    EXPECT_EQ(grid->viewport()->grab().toImage(), drawn);

    // Reloaded at the end: the last rows are read, the first are not.
    j->LoadData();
    EXPECT_EQ(delegate->kept(), 0);  // (the rows were rebuilt)
    EXPECT_TRUE(j->Journal().rows.isLoaded(n - 1));
    EXPECT_FALSE(j->Journal().rows.isLoaded(0));
    letItSettle();
    grid->viewport()->repaint();
    EXPECT_FALSE(j->Journal().rows.isLoaded(0));
    EXPECT_GE(grid->rowAt(grid->viewport()->height() - 1), n - 2);

    // A changed row is drawn anew.
    EXPECT_GT(delegate->kept(), 0);
    grid->Model()->rowChanged(n - 1);
    EXPECT_EQ(delegate->kept(), 0);
}
