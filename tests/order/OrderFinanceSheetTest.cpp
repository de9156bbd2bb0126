// "Финансы по заказу": the sheet of an order of the samples read back cell by
// cell against the order's own rows (its own statements here), an order
// without money, expenses or dispatcher, and the ribbon command over the
// journal's current order, the workbook shown opened again.
#include "OrderTestSupport.h"
#include "documents/OrderFinanceSheet.h"
#include "documents/PDUnit.h"
#include "documents/windows/DocumentsCommands.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/office/Spreadsheet.h"
#include "shell/CommandList.h"
#include "shell/DocumentOutput.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "support/OfficeTools.h"
#include "support/RecordingOpener.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>

using namespace kv;
using kv::test::OrderDbTest;

namespace {

// Builds the finance sheet from rows written straight into the database and compares its cells
// with those rows. SetUp stores a sample order and then overwrites its money, so each test starts
// from the same known figures and may change them before building the sheet again. Rows 3 to 8
// hold client, performer, dispatcher, bonus, expenses and profit. A lone dash is expected where a
// date or kind is not set, the double one in cells such as the due date of the bonus or any mark
// of the expenses.
const QString kDash = QString(QChar(0x2014));
const QString kNone = kDash + QStringLiteral(" || ") + kDash;

// Deferred deletions are sent explicitly because processEvents alone can leave them pending.
// Handling one event may post others, hence several rounds.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class FinanceSheet : public OrderDbTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        ctx.env().WorkDir = tdb().dir().path() + u'/';
        ctx.env().AppDataDir = tdb().dir().path();
        ctx.setOpener(opener);
        // The fixture keeps ownership of dialogs, so the shared pointer gets a deleter that does
        // nothing; the default one would delete an object it does not own.
        ctx.setMessages(std::shared_ptr<UserMessages>(&dialogs, [](UserMessages*) {}));
        ctx.rights().ACCESS_REPORT_SUMM = true;
        ctx.caches().Currency = QStringLiteral(" руб. ");
        OrderRecord r = sample(1);
        // The sample's own expenses are dropped so that the two rows inserted at the end of SetUp
        // are the whole sum. The number is written by SQL below.
        r.OrderNumberShown = false;
        r.Expenses.clear();
        r.Files.clear();
        stored(r);
        order = r.ID;
        exec(QStringLiteral("update Заказы set OrderNum='15/2' where ID=:ID"), {{QStringLiteral("ID"), order}});
        // The cash flag set here is what the sheet shows as "Наличный" in the dispatcher's row.
        const int dispatcher = int(insertRow(QStringLiteral("Диспетчеры"), {{QStringLiteral("ФИО"), QStringLiteral("Диспетчер")},
                                                                               {QStringLiteral("Нал"), ctx.dialect().GetBool(true)}}));
        exec(QStringLiteral("update Заказы set Диспетчер_ID=:D where ID=:ID"), {{QStringLiteral("D"), dispatcher}, {QStringLiteral("ID"), order}});
        const QVariant yes = ctx.dialect().GetBool(true), no = ctx.dialect().GetBool(false);
        // Written after the save so that these values stand as they are. The profit is 12500.50 -
        // 9000.00 - 500.00 - 123.45 = 2877.05, without the expenses. Client and dispatcher are
        // marked paid, performer and bonus not, and only the client has a due date, so both dated
        // and dashed cells occur.
        exec(QStringLiteral("update Оплата set Сумма=:S, СуммаИсполнителю=:W, СуммаДиспетчеру=:D, BonusSum=:B, СуммаПрибыли=:P, "
                            "КлтСрок=:Y, КлтСрокДата=:T1, ИспСрок=:N, Нал=0, WrkNal=1, ОплатаКлиента=:Y, ОплКлтДата=:T2, "
                            "ОплатаИсполнителю=:N, ОплатаДиспетчеру=:Y, ОплДспДата=:T3, BonusPayment=:N where Заказ_ID=:ID"),
             {{QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(1250050))},
              {QStringLiteral("W"), QVariant::fromValue(Money::fromKopecks(900000))},
              {QStringLiteral("D"), QVariant::fromValue(Money::fromKopecks(50000))},
              {QStringLiteral("B"), QVariant::fromValue(Money::fromKopecks(12345))},
              {QStringLiteral("P"), QVariant::fromValue(Money::fromKopecks(287705))},
              {QStringLiteral("Y"), yes}, {QStringLiteral("N"), no},
              {QStringLiteral("T1"), QDateTime(QDate(2026, 12, 20), QTime(0, 0))},
              {QStringLiteral("T2"), QDateTime(QDate(2026, 12, 18), QTime(0, 0))},
              {QStringLiteral("T3"), QDateTime(QDate(2026, 12, 19), QTime(0, 0))},
              {QStringLiteral("ID"), order}});
        // 1000.00 and 50.50: two rows, so that the sheet has to add them up to 1050.50.
        for (const qint64 k : {100000, 5050})
            insertRow(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Расходные"), QVariant::fromValue(Money::fromKopecks(k))}});
    }
    void TearDown() override
    {
        // The window works on ctx, so it and its deferred deletions must be gone before the base
        // fixture is torn down. In tests that open no window the reset does nothing.
        desk.reset();
        settle();
        OrderDbTest::TearDown();
    }
    qint64 insertRow(const QString& table, const QList<std::pair<QString, QVariant>>& values)
    {
        QStringList cols, marks;
        QVariantMap bound;
        for (const auto& [c, v] : values) {
            cols << c;
            // The size is read after the column was appended, so marks count from P1: two columns
            // give "values (:P1,:P2)". Table and column names go into the text as they are and
            // must be constants; only the values are bound.
            marks << u':' + QStringLiteral("P%1").arg(cols.size());
            bound.insert(QStringLiteral("P%1").arg(cols.size()), v);
        }
        db::Query q(ctx.db(), QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(u','), marks.join(u',')));
        for (auto it = bound.begin(); it != bound.end(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        return q.lastInsertId();
    }
    // The statement must have an :ID parameter, bound to the fixture's order, and its first column
    // is read as money; no row gives 0.
    double sql(const QString& statement)
    {
        db::Query q(ctx.db(), statement);
        q.bind(QStringLiteral("ID"), order).open();
        return q.isEmpty() ? 0.0 : q.money(q.fieldNames().first()).toDouble();
    }
    // Accepts a decimal comma or point. Text that is no number gives 0, so a blank cell reads as 0
    // as well.
    static double num(office::Sheet& s, int row, int col)
    {
        return s.text({row, col}).replace(u',', u'.').toDouble();
    }

    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::unique_ptr<TDesktopForm> desk;
    int order = 0;
};
KV_INSTANTIATE_DB_TEST(FinanceSheet);

}  // namespace

TEST_P(FinanceSheet, CellsOfTheSheet)
{
    QString title;
    office::Workbook book = OrderFinanceSheet(ctx, order, &title);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), QStringLiteral("Финансы по заказу"));
    EXPECT_EQ(title, QStringLiteral("Заказ № 15/2"));
    EXPECT_EQ(s.text({1, 1}), title);
    EXPECT_EQ(s.mergedArea({1, 1}), (office::Area{{1, 1}, {1, 5}}));
    EXPECT_EQ(s.font({1, 1}).size, 18);
    // The cached currency is " руб. " with blanks around it; the heading shows it trimmed.
    EXPECT_EQ(s.text({2, 2}), QStringLiteral("Сумма, руб."));
    EXPECT_EQ(s.text({2, 5}), QStringLiteral("Признак оплаты"));
    EXPECT_EQ(s.fill({2, 1}), office::kLightGrey);
    EXPECT_EQ(s.text({8, 1}), QStringLiteral("Прибыль"));
    EXPECT_EQ(s.fill({8, 1}), office::kLightGrey);

    // The figures as the database holds them.
    const double expected[] = {
        sql(QStringLiteral("select Сумма from Оплата where Заказ_ID=:ID")),
        sql(QStringLiteral("select СуммаИсполнителю from Оплата where Заказ_ID=:ID")),
        sql(QStringLiteral("select СуммаДиспетчеру from Оплата where Заказ_ID=:ID")),
        sql(QStringLiteral("select BonusSum from Оплата where Заказ_ID=:ID")),
        sql(QStringLiteral("select sum(Расходные) from Расходные where Заказ_ID=:ID")),
        sql(QStringLiteral("select СуммаПрибыли from Оплата where Заказ_ID=:ID")),
    };
    // A fixed figure beside the queried ones: a query that found nothing would give 0 and could
    // agree with an empty cell.
    EXPECT_DOUBLE_EQ(expected[4], 1050.5);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(num(s, 3 + i, 2), expected[i], 0.001) << i;
        EXPECT_EQ(s.numberFormat({3 + i, 2}), QStringLiteral("0.00")) << i;
    }
    // The stored code is not the list index: code 0 is cash, at index 3, and code 1 is at index 0.
    const QStringList pay = ctx.caches().PAY_TYPE;
    const QList<QStringList> cells = {
        {QStringLiteral("20.12.2026"), pay.value(3), QStringLiteral("18.12.2026")},  // cash is "наличными"
        {kDash, pay.value(0), kDash},                                               // 1: "с НДС"
        {kNone, QStringLiteral("Наличный"), QStringLiteral("19.12.2026")},
        {kNone, kDash, kDash},
        {kNone, kNone, kNone},
        {kNone, kNone, kNone},
    };
    // value() returns an empty string beyond the end of the list, so the texts themselves are
    // pinned too.
    EXPECT_EQ(pay.value(3), QStringLiteral("наличными"));
    EXPECT_EQ(pay.value(0), QStringLiteral("с НДС"));
    for (int i = 0; i < cells.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(s.text({3 + i, 3 + c}), cells[i][c]) << i << ' ' << c;
    EXPECT_EQ(s.font({7, 4}).color, office::Color::fromBgr(12632256));
}

// The way of payment of the client and of the performer by the pay-type
// list: a kind the users added by its own name, one beyond the list as the
// list's last.
TEST_P(FinanceSheet, PayTypesByTheList)
{
    // Code 4 reaches the entry appended here, while 5 lies past the end and falls back to that
    // same last entry.
    ctx.caches().PAY_TYPE << QStringLiteral("взаимозачет");
    const struct {
        int client, worker;
        QString clientShown, workerShown;
    } cases[] = {
        {2, 3, QStringLiteral("без НДС"), QStringLiteral("карта")},
        {4, 0, QStringLiteral("взаимозачет"), QStringLiteral("наличными")},
        {1, 5, QStringLiteral("с НДС"), QStringLiteral("взаимозачет")},
    };
    for (const auto& c : cases) {
        exec(QStringLiteral("update Оплата set Нал=:C, WrkNal=:W where Заказ_ID=:ID"),
             {{QStringLiteral("C"), c.client}, {QStringLiteral("W"), c.worker}, {QStringLiteral("ID"), order}});
        // Built anew on each pass, since the sheet takes the codes from the row just updated.
        office::Workbook book = OrderFinanceSheet(ctx, order);
        EXPECT_EQ(book.sheet(1).text({3, 4}), c.clientShown) << c.client;
        EXPECT_EQ(book.sheet(1).text({4, 4}), c.workerShown) << c.worker;
    }
}

TEST_P(FinanceSheet, AnOrderWithoutMoneyExpensesOrDispatcher)
{
    // Only the order's row exists, with no row in Оплата or Расходные, and its dispatcher id
    // matches nobody. With an empty number the title falls back to the order's ID.
    const int bare = int(insertRow(QStringLiteral("Заказы"), {{QStringLiteral("OrderNum"), QString()}, {QStringLiteral("Диспетчер_ID"), 9999}}));
    office::Workbook book = OrderFinanceSheet(ctx, bare);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.text({1, 1}), QStringLiteral("Заказ № %1").arg(bare));
    for (int row = 3; row <= 8; ++row)
        EXPECT_EQ(num(s, row, 2), 0.0) << row;
    EXPECT_EQ(s.text({3, 3}), kDash);
    // Without a money row the kind of payment reads as code 0 does, cash.
    EXPECT_EQ(s.text({3, 4}), QStringLiteral("наличными"));
    EXPECT_EQ(s.text({4, 4}), QStringLiteral("наличными"));
    EXPECT_EQ(s.text({5, 4}), kDash);  // no such dispatcher
    // An unknown order raises an error instead of giving an empty sheet.
    EXPECT_THROW(OrderFinanceSheet(ctx, 999999), DocumentError);
}

TEST_P(FinanceSheet, TheRibbonCommandShowsTheJournalsCurrentOrder)
{
    desk = std::make_unique<TDesktopForm>(ctx);
    BindJournalCommands(*desk);
    BindDocumentsCommands(*desk);
    desk->resize(1400, 900);
    desk->show();
    settle();
    TOrdersListForm* journal = OpenOrdersJournal(*desk);
    ASSERT_TRUE(journal);
    // The filter must be set before LoadData; it narrows the journal to this one order, so row 0
    // is certain to be it.
    journal->Journal().FilterType = SearchResult;
    journal->Journal().FilterData = SqlCondition::in("Заказы.ID", "ID", QList<qlonglong>{order});
    journal->LoadData();
    settle();
    journal->Grid->SelectRow(0);
    ASSERT_EQ(journal->Grid->CurrentID(), order);

    QAction* command = desk->Command(cmd::FinanceOrderReportBtn);
    ASSERT_TRUE(command);
    command->trigger();
    settle();
    ASSERT_EQ(opener->opened.size(), 1) << dialogs.titles().join('|').toStdString();
    const QString shown = opener->opened[0];
    // The number is "15/2", but a slash cannot stand in a file name, so only the part before it is
    // compared.
    EXPECT_TRUE(QFileInfo(shown).fileName().startsWith(QStringLiteral("Финансы по заказу 15"))) << shown.toStdString();
    office::Workbook again = office::Workbook::open(shown);
    EXPECT_EQ(again.sheet(1).text({1, 1}), QStringLiteral("Заказ № 15/2"));
    db::Query log(ctx.db(), QStringLiteral("select count(*) as N from Протокол where Действие=:A"));
    // The log entry names the order by its ID, not by the number shown in the title.
    log.bind(QStringLiteral("A"), QStringLiteral("Финансы по заказу %1").arg(order)).open();
    EXPECT_EQ(log.integer(QStringLiteral("N")), 1);
    if (test::officeToolsPresent()) {
        // The spreadsheet program reads it as it is.
        const QString pdf = tdb().dir().path() + QStringLiteral("/Финансы.pdf");
        SaveDocumentAsPdf(ctx, again, pdf);
        EXPECT_TRUE(test::pdfText(pdf).contains(QStringLiteral("Прибыль")));
    }

    // Without the right nothing happens.
    ctx.rights().ACCESS_REPORT_SUMM = false;
    // The same action, bound while the right was held, is triggered again, so the right has to be
    // checked at each run; the count stays at the one earlier opening.
    command->trigger();
    settle();
    EXPECT_EQ(opener->opened.size(), 1);
}
