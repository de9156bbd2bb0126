// The expense windows from the ribbon, through their controls: the transport
// expense journal with its card, menu, filter and export; the office expenses
// window with its book, entry card, cost lines and reports (with the main
// window's progress bar, on both databases); the fit of their texts at 9 and
// 12 points.
#include "expenses/windows/ExpenBookUnit.h"
#include "expenses/windows/ExpenEditUnit.h"
#include "expenses/windows/ExpenUnit.h"
#include "expenses/windows/ExpenseCommands.h"
#include "expenses/windows/TransExpenFilterUnit.h"
#include "expenses/windows/TransExpenseEditUnit.h"
#include "expenses/windows/TransportExpensesUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "finance/windows/ExpensesManagerUnit.h"
#include "finance/windows/FinanceCommands.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/Clock.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "shell/windows/OrdersJournalSurface.h"
#include "support/AllRights.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingOpener.h"
#include "support/TestDatabase.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/RowHover.h"
#include "ui/SearchGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kv;

namespace {

// Qt delivers DeferredDelete events only from an event loop of the right level, and a test body
// runs in none, so processEvents alone would leave windows closed through deleteLater alive. They
// are therefore sent by hand first. A deletion posted while processEvents runs waits for the next
// call of this helper.
void flushEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// An answer function for test::ModalAnswerer. The cast yields null for a dialog that is not
// TMessageQuestion, and such a dialog is simply accepted, so the same function serves a test that
// meets both a question and a plain message.
void answerYes(QDialog* d)
{
    if (auto* q = qobject_cast<TMessageQuestion*>(d))
        q->YesBtn->click();
    else
        d->accept();
}

}  // namespace

// The common ground of the window tests: a database with one active firm, a fuel item, an office
// rent item and a truck, a context at a fixed moment, and a shown main window. Tests run commands
// on desk, find the opened forms with window<T>() and compare them with rows read through
// ctx.db(). Parameterized fixtures derive from it and override backend().
class ExpenseWindows : public ::testing::Test {
protected:
    // SetUp asks for this, not the constructor, because a virtual call made in a base constructor
    // would not reach the override of a derived fixture.
    virtual db::Backend backend() const { return db::Backend::SQLite; }
    // The order matters: the database is opened first, then clock, opener and rights are set, then
    // the rows and caches are filled, and only then is the main window built, since it is shown
    // with the commands and rights found at that moment.
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(backend());
        if (backend() == db::Backend::SQLite) {
            test::StartContext(ctx, *m_db);
        } else {
            // The server's test database, opened as the program's start
            // would.
            ctx.env().Mode = RunMode::Interactive;
            ctx.env().ProgramDir = m_db->dir().path();
            ctx.db().open(m_db->params());
        }
        ctx.session().UserID = 1;
        // Every date expected below hangs on this moment: the office window opens on month index 5
        // with "Июнь 2026" in its captions, a payment made now shows as 15.06.2026, and February
        // as a period ends on the 28th.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2026, 6, 15), QTime(10, 0))));
        opener = std::make_shared<test::RecordingOpener>();
        ctx.setOpener(opener);
        test::GrantAllRights(ctx.rights());
        db::Database& db = ctx.db();
        // The true value comes from the dialect and is bound as a parameter, because the same
        // insert has to work on both databases.
        const QVariant yes = db.dialect().GetBool(true);
        db::Query f(db, QStringLiteral("insert into Фирмы (Firm, FirmFullName, Active) values ('Альфа', 'ООО Альфа', :A)"));
        f.bind(QStringLiteral("A"), yes).exec();
        firm = int(f.lastInsertId());
        // The firm was inserted by plain SQL, so the cache is filled by hand to match. The two
        // lists run in parallel: position i of the names and position i of the ids must describe
        // the same firm.
        ctx.caches().Firms.FirmList = QStringList{QStringLiteral("Альфа")};
        ctx.caches().Firms.FirmListID = QStringList{QString::number(firm)};
        // Inserts an active expense item and returns its id. The short and the full name get the
        // same text through the one parameter :N. The sort decides where the item shows up: with
        // fuel stored as 3 and rent as 2, the office window lists the rent alone.
        auto kind = [&](const QString& name, int sort) {
            db::Query q(db, QStringLiteral("insert into Расходы (Расход, ПолнРасход, Тип, Активно) values (:N, :N, :T, :A)"));
            q.bind(QStringLiteral("N"), name).bind(QStringLiteral("T"), sort).bind(QStringLiteral("A"), yes).exec();
            return int(q.lastInsertId());
        };
        fuel = kind(QStringLiteral("Топливо"), 3);
        rent = kind(QStringLiteral("Аренда офиса"), 2);
        db::Query v(db, QStringLiteral("insert into Авто (Марка, Номер, Активно) values ('КамАЗ', 'Е777КХ', :A)"));
        v.bind(QStringLiteral("A"), yes).exec();
        truck = int(v.lastInsertId());
        desk = std::make_unique<TDesktopForm>(ctx);
        // The commands are bound before unavailable ones are hidden and the rights applied, so
        // that both steps see the finance and expense commands. A test can then rely on RunCommand
        // finding them.
        BindFinanceCommands(*desk);
        BindExpenseCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1366, 768);
        desk->show();
        // Keyboard focus in Qt belongs to the active window, and the tests below call setFocus on
        // fields of the forms.
        QApplication::setActiveWindow(desk.get());
        flushEvents();
    }
    // The main window was built on ctx and its forms read the database, so it goes first, while
    // context and database are still whole. This keeps holding if the members below are ever
    // reordered.
    void TearDown() override { desk.reset(); }
    template <class T>
    T* window() const
    {
        // Gives the first open child window of the type, so with two windows of one type the
        // second is not seen. The result must be fetched again after a form is closed and
        // reopened, since the old pointer may then point to a deleted form.
        for (TChildForm* c : desk->ChildWindows())
            if (auto* w = qobject_cast<T*>(c))
                return w;
        // Null means that no such window is open. Many checks use exactly this to show that a card
        // has closed.
        return nullptr;
    }
    // The table name is joined into the text because a name cannot be bound as a parameter, so
    // pass literals only. A count gives one row even for an empty table, hence no eof check.
    int count(const QString& table)
    {
        db::Query q(ctx.db(), QStringLiteral("select count(*) as N from ") + table);
        q.open();
        return q.integer(QStringLiteral("N"));
    }

    // Members are destroyed in reverse order of declaration, so the test database, declared first,
    // outlives the context that has it open.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    std::shared_ptr<test::RecordingOpener> opener;
    std::unique_ptr<TDesktopForm> desk;
    // Ids of the rows SetUp inserts; they are 0 until then and are not to be used in a fixture's
    // constructor.
    int firm = 0, fuel = 0, rent = 0, truck = 0;
};

// The office reports from the window, on both databases.
class ExpenseReportWindows : public ExpenseWindows, public ::testing::WithParamInterface<db::Backend> {
protected:
    db::Backend backend() const override { return GetParam(); }
    // An entry of the firm's book.
    void book(int item, int month, qint64 kopecks)
    {
        // MonthRow supplies the id of the row for this item, firm and month, which the entry must
        // carry. For example book(rent, 6, 1200050) puts 12000.50 on 5 June 2026. SaveEntry is
        // expected to give a result that converts to false, which here is the good outcome.
        OfficeExpenseStore store(ctx);
        BookEntry e;
        e.MonthID = store.MonthRow(item, firm, 2026, month);
        e.Date = QDate(2026, month, 5);
        e.Sum = Money::fromKopecks(kopecks);
        e.Description = QStringLiteral("расход");
        EXPECT_FALSE(store.SaveEntry(e, true, QStringLiteral("x")));
    }
    // The test's own sum of the book of an item (every item for 0) over
    // months first..last of 2026.
    double bookSum(int item, int first, int last)
    {
        // The period is half open: from the first day of the first month up to, but not including,
        // the first day after the last one. So 6, 6 covers 1 June to before 1 July, and 1, 12 runs
        // to before 1 January 2027, with no need to know a month's length. The test :I=0 switches
        // the item condition off.
        db::Query q(ctx.db(), QStringLiteral("select sum(СуммаРасхода) as S from РасходКнига, Расходные_М where М_ID=Расходные_М.ID"
                                             " and (Расход_ID=:I or :I=0) and Фир_ID=:F and ДатаРасхода>=:A and ДатаРасхода<:B"));
        q.bind(QStringLiteral("I"), item)
            .bind(QStringLiteral("F"), firm)
            .bind(QStringLiteral("A"), QDateTime(QDate(2026, first, 1), QTime(0, 0)))
            .bind(QStringLiteral("B"), QDateTime(QDate(2026, last, 1).addMonths(1), QTime(0, 0)))
            .open();
        // Turned into a double because the workbook cells it is compared with hold doubles.
        return q.money(QStringLiteral("S")).toDouble();
    }
};
KV_INSTANTIATE_DB_TEST(ExpenseReportWindows);

// "Отчет за месяц" and "Отчет за год": the main window's progress bar steps
// through the item rows and is gone once the workbook is shown, the cursor is
// the usual one again, and the sheets carry the test's own sums of the book.
TEST_P(ExpenseReportWindows, TheReportsStepThroughTheItemRowsAndReadBack)
{
    db::Database& db = ctx.db();
    db::Query k(db, QStringLiteral("insert into Расходы (Расход, ПолнРасход, Тип, Активно) values ('Связь', 'Связь', 2, :A)"));
    k.bind(QStringLiteral("A"), db.dialect().GetBool(true)).exec();
    const int phone = int(k.lastInsertId());
    // The three sums differ so that a value in the wrong row or column shows. June holds 12000.50
    // for the rent and 0.99 for the second item, 12001.49 together; with the 300.00 of February
    // the year comes to 12301.49.
    book(rent, 6, 1200050);
    book(rent, 2, 30000);
    book(phone, 6, 99);
    // The progress bar belongs to the orders journal, so the journal must be open before a report
    // runs, or there would be no surface to watch.
    ASSERT_TRUE(OpenOrdersJournal(*desk));
    OrdersJournalSurface* surface = desk->OrdersJournal();
    ASSERT_TRUE(surface);
    QStringList steps;
    // The bar is hidden again when a report ends, so its steps are recorded as they happen: label,
    // value and maximum, as in "Идет формирование: 1/2". The connection has to be made before the
    // report is triggered.
    QObject::connect(surface->PB(), &QProgressBar::valueChanged, surface->PB(), [&](int v) {
        steps << surface->PBLabel()->text() + u' ' + QString::number(v) + u'/' + QString::number(surface->PB()->maximum());
    });
    ASSERT_TRUE(desk->RunCommand(cmd::OfficeExpencesBtn));
    auto* w = window<TExpenForm>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Grid->rowCount(), 2);
    ASSERT_EQ(w->Month->currentIndex(), 5);
    const QStringList bothRows = {QStringLiteral("Идет формирование: 1/2"), QStringLiteral("Идет формирование: 2/2")};
    // The item of a sheet row, by the name the grid shows.
    const auto itemOf = [&](const QString& name) { return name == QStringLiteral("Связь") ? phone : rent; };

    w->ExpenMonthReportBtn->trigger();
    flushEvents();
    // Each expected step is looked for on its own, so further steps or resets of the bar between
    // them do no harm.
    for (const QString& step : bothRows)
        EXPECT_TRUE(steps.contains(step)) << steps.join(u'|').toStdString();
    EXPECT_FALSE(surface->ProgressBarPanel()->isVisible());
    // Qt keeps override cursors on a stack; null means that each one set during the report was
    // also restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(opener->opened.size(), 1);
    {
        office::Workbook wb = office::Workbook::open(opener->opened.last());
        office::Sheet& s = wb.sheet(1);
        // The item rows of the sheet begin at row 3, in the order of the grid: grid row 0 is sheet
        // row 3, grid row 1 is sheet row 4. std::get throws if a cell holds something other than a
        // number, which fails the test as well.
        for (int r = 0; r < 2; ++r) {
            const QString name = w->Grid->item(r, 1)->text();
            EXPECT_EQ(s.text({r + 3, 1}), name);
            EXPECT_EQ(std::get<double>(s.value({r + 3, 2})), bookSum(itemOf(name), 6, 6)) << name.toStdString();
        }
        // The lines below the items move with their number, written here as 2 plus an offset. With
        // two items the expense total stands in row 15 and the result in row 18. Nothing is earned
        // in this test, so the result is the June total with a minus, -12001.49.
        EXPECT_EQ(s.text({2 + 13, 1}), QStringLiteral("ХОЗРАСХОДЫ:"));
        EXPECT_EQ(std::get<double>(s.value({2 + 13, 2})), bookSum(0, 6, 6));
        EXPECT_EQ(std::get<double>(s.value({2 + 16, 2})), -bookSum(0, 6, 6));
    }

    // Emptied so that the steps of the month report cannot satisfy the checks made for the year
    // report.
    steps.clear();
    w->ExpenYearReportBtn->trigger();
    flushEvents();
    for (const QString& step : bothRows)
        EXPECT_TRUE(steps.contains(step)) << steps.join(u'|').toStdString();
    EXPECT_FALSE(surface->ProgressBarPanel()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(opener->opened.size(), 2);
    {
        office::Workbook wb = office::Workbook::open(opener->opened.last());
        office::Sheet& s = wb.sheet(1);
        for (int r = 0; r < 2; ++r) {
            const QString name = s.text({r + 3, 1});
            EXPECT_EQ(name, w->Grid->item(r, 1)->text());
            // Column 1 holds the name, so month m stands in column m + 1: February in 3, June in
            // 7, and the year's total in 14. For the rent these are 300.00, 12000.50 and 12300.50;
            // the other item has nothing in February and 0.99 in the other two.
            EXPECT_EQ(std::get<double>(s.value({r + 3, 3})), bookSum(itemOf(name), 2, 2)) << name.toStdString();
            EXPECT_EQ(std::get<double>(s.value({r + 3, 7})), bookSum(itemOf(name), 6, 6)) << name.toStdString();
            EXPECT_EQ(std::get<double>(s.value({r + 3, 14})), bookSum(itemOf(name), 1, 12)) << name.toStdString();
        }
        // The total row follows the two items directly, in row 5, and the year's expenses are
        // repeated in column 2 of row 17. Both must be 12301.49.
        EXPECT_EQ(std::get<double>(s.value({2 + 3, 14})), bookSum(0, 1, 12));
        EXPECT_EQ(std::get<double>(s.value({2 + 15, 2})), bookSum(0, 1, 12));
    }
}

// Enter in the sum of a new entry stores it quietly, a zero sum too, and the
// card stays open for its cost lines; Enter in a cost line's price stores
// the line once and closes its card.
TEST_P(ExpenseReportWindows, EnterInTheSumStoresTheNewEntryAndKeepsItsCardOpen)
{
    ASSERT_TRUE(desk->RunCommand(cmd::OfficeExpencesBtn));
    auto* w = window<TExpenForm>();
    ASSERT_NE(w, nullptr);
    // The signal is emitted directly instead of simulating a mouse press, so the test does not
    // depend on where the cell lies on screen. Row 0 is the rent, the only office item here.
    Q_EMIT w->Grid->cellClicked(0, 1);
    flushEvents();
    auto* bookWindow = window<TExpenBookForm>();
    ASSERT_NE(bookWindow, nullptr);
    // Counts the log rows whose action text matches exactly. Adding and editing write different
    // texts, so the two counts tell whether a key press stored once or stored and then saved
    // again.
    const auto audit = [&](const QString& action) {
        db::Query q(ctx.db(), QStringLiteral("select count(*) as N from Протокол where Действие=:A"));
        q.bind(QStringLiteral("A"), action).open();
        return q.integer(QStringLiteral("N"));
    };
    for (const QString& typed : {QStringLiteral("0"), QStringLiteral("750,25")}) {
        bookWindow->NewBtn->click();
        flushEvents();
        auto* entry = window<TExpenEditForm>();
        ASSERT_NE(entry, nullptr);
        entry->ExpenSumm->setFocus();
        entry->ExpenSumm->setText(typed);
        // Collects the titles of modal dialogs raised while it lives. It is made just before the
        // key press, so an empty list proves that this Enter raised none.
        test::ModalAnswerer none;
        QTest::keyClick(entry->ExpenSumm, Qt::Key_Return);
        flushEvents();
        EXPECT_TRUE(none.titles.isEmpty()) << none.titles.join(u'|').toStdString();
        // The same pointer must come back: the card was neither closed nor replaced. Its button
        // has changed from "Добавить" to "Сохранить" and its ID is no longer 0, so from here on it
        // edits the stored entry.
        ASSERT_EQ(window<TExpenEditForm>(), entry) << typed.toStdString();
        EXPECT_EQ(entry->OKBtn->text(), QStringLiteral("Сохранить"));
        EXPECT_NE(entry->ID, 0);
        // Cancel closes the card but does not undo the entry that Enter has stored; the count of
        // two rows below depends on that.
        entry->CancelBtn->click();
        flushEvents();
    }
    db::Query q(ctx.db(), QStringLiteral("select count(*) as N, sum(СуммаРасхода) as S from РасходКнига"));
    q.open();
    // One entry of 0 and one of 750,25 give two rows and 75025 kopecks, so the zero entry was
    // stored rather than skipped.
    EXPECT_EQ(q.integer(QStringLiteral("N")), 2);
    EXPECT_EQ(q.money(QStringLiteral("S")), Money::fromKopecks(75025));
    EXPECT_EQ(audit(QStringLiteral("Добавление расхода Аренда офиса (Июнь 2026)")), 2);
    EXPECT_EQ(audit(QStringLiteral("Редактирование расхода Аренда офиса (Июнь 2026)")), 0);

    // A cost line of the second entry, stored by Enter in its price.
    bookWindow->Grid->setCurrentCell(1, 1);
    bookWindow->EditBtn->click();
    flushEvents();
    auto* entry = window<TExpenEditForm>();
    ASSERT_NE(entry, nullptr);
    entry->NewBtn->click();
    flushEvents();
    auto* line = window<TExpenDetailForm>();
    ASSERT_NE(line, nullptr);
    line->Title->setText(QStringLiteral("Бумага"));
    line->PaySumm->setFocus();
    line->PaySumm->setText(QStringLiteral("300"));
    QTest::keyClick(line->PaySumm, Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(window<TExpenDetailForm>(), nullptr);
    // One row, one log line for the adding and none for an edit: a second store caused by the same
    // key press would show in one of these three.
    EXPECT_EQ(count(QStringLiteral("Затраты")), 1);
    EXPECT_EQ(audit(QStringLiteral("Добавление затраты по расходу Аренда офиса (Июнь 2026)")), 1);
    EXPECT_EQ(audit(QStringLiteral("Редактирование затраты по расходу Аренда офиса (Июнь 2026)")), 0);
}

// A cost line's price may be negative (a discount, a return): typed with its
// minus it is stored so, and lines that then sum to zero leave the entry's
// sum as it was and its field editable.
TEST_P(ExpenseReportWindows, ACostLineTakesANegativePriceTypedWithItsMinus)
{
    ASSERT_TRUE(desk->RunCommand(cmd::OfficeExpencesBtn));
    auto* w = window<TExpenForm>();
    ASSERT_NE(w, nullptr);
    Q_EMIT w->Grid->cellClicked(0, 1);
    flushEvents();
    auto* bookWindow = window<TExpenBookForm>();
    ASSERT_NE(bookWindow, nullptr);
    bookWindow->NewBtn->click();
    flushEvents();
    auto* entry = window<TExpenEditForm>();
    ASSERT_NE(entry, nullptr);
    // This sum of 750 is deliberately different from the lines added next, so the final check can
    // tell whether the typed sum or the sum of the lines was kept.
    entry->ExpenSumm->setText(QStringLiteral("750"));
    // Adds one cost line through its card. An ASSERT leaves only the lambda, not the test, so a
    // line card that fails to open is reported here and the test goes on to the checks below.
    const auto addLine = [&](const QString& name, const QString& typed) {
        entry->NewBtn->click();
        flushEvents();
        auto* line = window<TExpenDetailForm>();
        ASSERT_NE(line, nullptr);
        line->Title->setText(name);
        line->PaySumm->setFocus();
        line->PaySumm->selectAll();
        // Typed key by key, because setText would bypass the checks made on keyboard input. The
        // text must then equal what was typed, which shows that the minus was not swallowed.
        QTest::keyClicks(line->PaySumm, typed);
        EXPECT_EQ(line->PaySumm->text(), typed);
        test::ModalAnswerer none;
        line->OKBtn->click();
        flushEvents();
        EXPECT_TRUE(none.titles.isEmpty()) << none.titles.join(u'|').toStdString();
        EXPECT_EQ(window<TExpenDetailForm>(), nullptr);
    };
    addLine(QStringLiteral("Офис"), QStringLiteral("300"));
    addLine(QStringLiteral("Скидка"), QStringLiteral("-300"));
    // The entry was new when its first line was added, so the card must have stored it along the
    // way: a line needs a stored entry to belong to.
    ASSERT_NE(entry->ID, 0);
    db::Query price(ctx.db(), QStringLiteral("select Цена as P from Затраты where Название=:N"));
    price.bind(QStringLiteral("N"), QStringLiteral("Скидка")).open();
    ASSERT_FALSE(price.eof());
    EXPECT_EQ(price.money(QStringLiteral("P")), Money::fromKopecks(-30000));
    db::Query sum(ctx.db(), QStringLiteral("select СуммаРасхода as S from РасходКнига where ID=:ID"));
    sum.bind(QStringLiteral("ID"), entry->ID).open();
    // The first line turns the 750 into 300.00. The second brings the lines to 300 - 300 = 0, and
    // a zero total does not overwrite the sum, so 30000 kopecks remain: neither 0 nor the 75000
    // typed at first.
    EXPECT_EQ(sum.money(QStringLiteral("S")), Money::fromKopecks(30000));
    // Lines with a total other than zero lock this field, as the test of the office window's book
    // shows; here the user can still set the sum by hand.
    EXPECT_TRUE(entry->ExpenSumm->isEnabled());
}

// One long pass in which every stage builds on the rows left by the one before: the journal goes
// from no rows to one, to two by copying, to one and back to two by the filter, and to one by
// deleting. A stage cannot be moved or removed without adjusting the later counts. It runs on
// SQLite only.
TEST_F(ExpenseWindows, TheTransportJournalCreatesEditsCopiesFiltersExportsAndDeletes)
{
    ASSERT_TRUE(desk->Command(cmd::TransportExpencesBtn)->isVisible());
    ASSERT_TRUE(desk->RunCommand(cmd::TransportExpencesBtn));
    auto* j = window<TTransportExpensesForm>();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->Actions->rowCount(), 0);

    // A new expense on the truck.
    j->NewBtn->click();
    flushEvents();
    auto* card = window<TTransExpenseEditForm>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), QStringLiteral("Создание расхода"));
    // isHidden reports the field's own hidden state, whereas isVisible would also depend on
    // whether its parent windows are shown.
    EXPECT_TRUE(card->Transport->isHidden());
    card->Seller->setText(QStringLiteral("Лукойл"));
    {
        // Only the seller is filled in so far, so saving must be refused with a message. The same
        // card is then completed, which also shows that a refusal leaves it open and usable.
        test::ModalAnswerer ok;
        card->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    // The entries are chosen by the id kept as their data, so the test does not depend on their
    // order. findData gives -1 for an id that is not listed, which would clear the choice.
    card->ExpenceType->setCurrentIndex(card->ExpenceType->findData(fuel));
    card->Title->setText(QStringLiteral("Дизель"));
    card->Machine->click();
    EXPECT_FALSE(card->Transport->isHidden());
    card->Transport->setCurrentIndex(card->Transport->findData(truck));
    card->Count->setValue(3);
    card->Price->setText(QStringLiteral("500,50"));
    // QLineEdit emits textEdited only for edits made by the user, not for setText, so the signal
    // is sent by hand to make the card reckon the cost: 3 x 500.50 = 1501.50, or 150150 kopecks.
    Q_EMIT card->Price->textEdited(card->Price->text());
    EXPECT_EQ(card->Summ->value(), Money::fromKopecks(150150));
    // Ticking the payment takes the whole cost as the paid amount. The day of payment comes from
    // the fixed clock and is checked in the journal's row after saving.
    card->Payment->click();
    EXPECT_EQ(card->Paid->value(), Money::fromKopecks(150150));
    card->OKBtn->click();
    flushEvents();
    EXPECT_EQ(window<TTransExpenseEditForm>(), nullptr);
    ASSERT_EQ(j->Actions->rowCount(), 1);
    EXPECT_EQ(j->Actions->item(0, TTransportExpensesForm::ColPlace)->text(), QStringLiteral("<b>КамАЗ</b> [Е777КХ]"));
    EXPECT_EQ(j->Actions->item(0, TTransportExpensesForm::ColTitle)->text(), QStringLiteral("Дизель"));
    EXPECT_EQ(j->Actions->item(0, TTransportExpensesForm::ColPaid)->text(), QStringLiteral("15.06.2026"));

    // A double click edits it; the copy from the menu makes a second row.
    j->Actions->setCurrentCell(0, 1);
    Q_EMIT j->Actions->cellDoubleClicked(0, 1);
    flushEvents();
    card = window<TTransExpenseEditForm>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), QStringLiteral("Редактирование расхода"));
    EXPECT_EQ(card->Count->value(), 3);
    // Paying 100.00 of 1501.50 leaves a debt of 1401.50. The journal must then colour the cost
    // cell and name the debt in the cell's hint.
    card->Paid->setValue(Money::fromKopecks(10000));
    card->OKBtn->click();
    flushEvents();
    EXPECT_EQ(j->Actions->item(0, TTransportExpensesForm::ColCost)->foreground().color(), QColor(0, 179, 0));
    EXPECT_TRUE(j->CellHint(0, TTransportExpensesForm::ColCost).contains(QStringLiteral("<b>Долг</b>")));
    j->Actions->setCurrentCell(0, 1);
    // The copy opens as a card in creation mode, so the second row appears only once that card is
    // saved.
    j->CopyTransExpenseBtn->trigger();
    flushEvents();
    card = window<TTransExpenseEditForm>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), QStringLiteral("Создание расхода"));
    // The copy is moved from the truck to the storage so that the two rows differ in place, which
    // the filter below needs to tell them apart.
    card->Storage->click();
    card->OKBtn->click();
    flushEvents();
    ASSERT_EQ(j->Actions->rowCount(), 2);
    EXPECT_EQ(count(QStringLiteral("ТрансРасход")), 2);

    // The filter: the storage only.
    j->FilterTransExpensesBtn->trigger();
    flushEvents();
    auto* filter = window<TTransExpenFilterForm>();
    ASSERT_NE(filter, nullptr);
    filter->OKBtn->click();  // nothing ticked: nothing happens
    flushEvents();
    ASSERT_EQ(window<TTransExpenFilterForm>(), filter);
    filter->Storage->click();
    EXPECT_TRUE(filter->PlaceFilter->isChecked());
    filter->SetPeriod(2);  // February: ticks the date
    EXPECT_TRUE(filter->ExpenseDateFilter->isChecked());
    EXPECT_EQ(filter->DateTo->date(), QDate(2026, 2, 28));
    // The date condition is taken off again so that the place alone decides which rows stay.
    filter->ExpenseDateFilter->setChecked(false);
    filter->OKBtn->click();
    flushEvents();
    EXPECT_EQ(window<TTransExpenFilterForm>(), nullptr);
    ASSERT_EQ(j->Actions->rowCount(), 1);
    EXPECT_EQ(j->Actions->item(0, TTransportExpensesForm::ColPlace)->text(), QStringLiteral("(Склад)"));
    j->DeleteFilterTransExpensesBtn->trigger();
    EXPECT_EQ(j->Actions->rowCount(), 2);

    // The export opens a workbook.
    j->TransExpensesListReportBtn->trigger();
    // Checked without flushing events: the export is finished and handed to the opener before
    // trigger returns. The opener records the path, and the test reads it from there.
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened.first().endsWith(QStringLiteral(".xlsx")));

    // Deleting asks first.
    j->Actions->setCurrentCell(1, 1);
    {
        test::ModalAnswerer yes(answerYes);
        j->DeleteTransExpenseBtn->trigger();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение удаления"});
    }
    EXPECT_EQ(j->Actions->rowCount(), 1);
    EXPECT_EQ(count(QStringLiteral("ТрансРасход")), 1);

    // Without the right to edit a double click does nothing.
    ctx.rights().ACCESS_OPERATION_TRANSEXPEN_EDIT = false;
    // The right was withdrawn while the journal was already open, so it has to be looked up at the
    // moment of the double click, not remembered from when the window was opened.
    Q_EMIT j->Actions->cellDoubleClicked(0, 1);
    flushEvents();
    EXPECT_EQ(window<TTransExpenseEditForm>(), nullptr);
}

// Follows one item and month through office window, book, entry card and cost line, checking that
// a change made in an inner window reaches the outer ones. The June sum goes from 0 to 12000,50,
// then to 11000,00 through a cost line, and back to 0 when the entry is deleted.
TEST_F(ExpenseWindows, TheOfficeWindowKeepsTheBookOfAnItemAndMonth)
{
    ASSERT_TRUE(desk->RunCommand(cmd::OfficeExpencesBtn));
    auto* w = window<TExpenForm>();
    ASSERT_NE(w, nullptr);
    // The fuel item exists too but is of another sort, so the rent is the only row.
    ASSERT_EQ(w->Grid->rowCount(), 1);
    EXPECT_EQ(w->Grid->item(0, 1)->text(), QStringLiteral("Аренда офиса"));
    EXPECT_EQ(w->Grid->item(0, 2)->text(), QStringLiteral("0"));
    EXPECT_EQ(w->Month->currentIndex(), 5);
    // With coloured accents (the default) each total has its own ground;
    // the item under the mouse shows in the accent's light colour.
    const auto near = [](QLineEdit* e, const QColor& want) {
        // The text is removed first so that the pixel in the middle shows the ground and not a
        // digit. A difference of up to 2 in each colour channel is allowed for rounding in
        // painting.
        e->clear();
        const QImage shot = e->grab().toImage();
        const QColor got = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        return std::abs(got.red() - want.red()) <= 2 && std::abs(got.green() - want.green()) <= 2
               && std::abs(got.blue() - want.blue()) <= 2;
    };
    EXPECT_TRUE(near(w->TotalSumm, QColor(255, 240, 230)));
    EXPECT_TRUE(near(w->ResultSumm, QColor(252, 255, 231)));
    EXPECT_TRUE(near(w->OrderCount, QColor(248, 248, 248)));
    {
        const QPoint at = w->Grid->visualItemRect(w->Grid->item(0, 1)).center();
        // The move is sent to the viewport, the widget that receives mouse events in an item view,
        // in the viewport's own coordinates. No real pointer is involved, so the result does not
        // depend on where the mouse happens to be.
        QMouseEvent move(QEvent::MouseMove, at, w->Grid->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(w->Grid->viewport(), &move);
        EXPECT_EQ(ui::RowUnderMouse(w->Grid), 0);
    }

    // A click on the item opens its book of June.
    Q_EMIT w->Grid->cellClicked(0, 1);
    flushEvents();
    auto* book = window<TExpenBookForm>();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->windowTitle(), QStringLiteral("Июнь 2026 — Аренда офиса"));
    // The month's row is there as soon as the book is open, before any entry is made; entries
    // refer to it by its id.
    EXPECT_EQ(count(QStringLiteral("Расходные_М")), 1);

    book->NewBtn->click();
    flushEvents();
    auto* entry = window<TExpenEditForm>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->OKBtn->text(), QStringLiteral("Добавить"));
    entry->ExpenSumm->setText(QStringLiteral("12000,50"));
    entry->Comment->setText(QStringLiteral("Июнь"));
    entry->OKBtn->click();
    flushEvents();
    EXPECT_EQ(window<TExpenEditForm>(), nullptr);
    ASSERT_EQ(book->Grid->rowCount(), 1);
    EXPECT_EQ(book->Grid->item(0, 2)->text(), QStringLiteral("12000,50"));
    // Saving in the card refreshes both the book and the office window behind it, with no reload
    // asked for by the test.
    EXPECT_EQ(w->Grid->item(0, 2)->text(), QStringLiteral("12000,50"));
    EXPECT_TRUE(w->ExpenseSumm->text().startsWith(QStringLiteral("12")));

    // A cost line makes the entry's sum and locks it.
    book->Grid->setCurrentCell(0, 1);
    book->EditBtn->click();
    flushEvents();
    entry = window<TExpenEditForm>();
    ASSERT_NE(entry, nullptr);
    entry->NewBtn->click();
    flushEvents();
    auto* line = window<TExpenDetailForm>();
    ASSERT_NE(line, nullptr);
    line->Title->setText(QStringLiteral("Аренда"));
    line->PaySumm->setText(QStringLiteral("11000"));
    line->OKBtn->click();
    flushEvents();
    EXPECT_EQ(window<TExpenDetailForm>(), nullptr);
    EXPECT_FALSE(entry->ExpenSumm->isEnabled());
    EXPECT_EQ(entry->ExpenSumm->value(), Money::fromKopecks(1100000));
    // The line's 11000 has replaced the 12000,50 everywhere, although the entry card has not been
    // saved. Closing that card with Cancel afterwards therefore loses nothing.
    EXPECT_EQ(w->Grid->item(0, 2)->text(), QStringLiteral("11000,00"));
    entry->CancelBtn->click();
    flushEvents();

    // The reports open workbooks; a quarter has no month report.
    w->ExpenMonthReportBtn->trigger();
    w->ExpenYearReportBtn->trigger();
    EXPECT_EQ(opener->opened.size(), 2);
    w->Month->setCurrentIndex(13);
    // setCurrentIndex changes the choice but does not emit activated, which Qt reserves for a
    // choice by the user, so the signal is sent by hand.
    Q_EMIT w->Month->activated(13);
    {
        test::ModalAnswerer ok;
        w->ExpenMonthReportBtn->trigger();
        EXPECT_EQ(ok.titles, QStringList{"Уведомление"});
    }
    // A quarter opens no book.
    Q_EMIT w->Grid->cellClicked(0, 1);
    flushEvents();
    // The office window and the June book opened earlier are still there; a third window would
    // mean that the click on a quarter had opened a book.
    EXPECT_EQ(desk->ChildWindows().size(), 2);

    // Deleting the last entry brings the month to 0.
    book->Grid->setCurrentCell(0, 1);
    {
        test::ModalAnswerer yes(answerYes);
        // The book window still shows June although the office window has moved on to a quarter:
        // its item and month were set when it was opened.
        book->DeleteBtn->click();
    }
    EXPECT_EQ(book->Grid->rowCount(), 0);
    // Going back to June shows the sum afresh, so the 0 below reflects the deletion and not an old
    // cell text.
    w->Month->setCurrentIndex(5);
    Q_EMIT w->Month->activated(5);
    EXPECT_EQ(w->Grid->item(0, 2)->text(), QStringLiteral("0"));

    // "Редактировать" opens the office expense items.
    Q_EMIT w->ExpenseManagerBtn->clicked();
    flushEvents();
    auto* kinds = window<TExpensesManagerForm>();
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->CurrentSort(), ExpenseSort::Office);
}

// Opens the journal with its card and filter, and the office window with its book and entry card,
// then asks each open window for texts that do not fit. The whole set is opened anew for each
// size, so every form is laid out with the font under test.
TEST_F(ExpenseWindows, TheWindowsFitTheirTextsAtNineAndTwelvePoints)
{
    for (int points : {9, 12}) {
        // The size holds for the life of this object, so it must be made before the windows are
        // opened and must outlast the checks.
        const test::AppFontSize size(points);
        ASSERT_TRUE(desk->RunCommand(cmd::TransportExpencesBtn));
        auto* j = window<TTransportExpensesForm>();
        j->NewBtn->click();
        j->FilterTransExpensesBtn->trigger();
        ASSERT_TRUE(desk->RunCommand(cmd::OfficeExpencesBtn));
        auto* w = window<TExpenForm>();
        Q_EMIT w->Grid->cellClicked(0, 1);
        flushEvents();
        window<TExpenBookForm>()->NewBtn->click();
        flushEvents();
        for (TChildForm* c : desk->ChildWindows()) {
            // Positions and sizes are settled before measuring, since a layout that is still
            // pending would give sizes that are not final.
            test::SettleLayouts();
            EXPECT_EQ(test::TextFaults(c), QStringList()) << points << " pt " << c->ClassName().toStdString();
        }
        for (TChildForm* c : desk->ChildWindows())
            c->CloseWindow();
        // The closed windows have to be gone before the next round, or window<T>() could find a
        // form laid out with the former font size.
        flushEvents();
    }
}

// The office window and its year report read a few statements whatever the
// number of items: eleven items take as many as one.
TEST_F(ExpenseWindows, TheOfficeWindowReadsAFewStatementsWhateverItsItems)
{
    // Opens the office window, counts the statements of one reload and of one year report, and
    // closes the window again. It returns both counts, so the two calls can be compared as a
    // whole.
    const auto statements = [&] {
        EXPECT_TRUE(desk->RunCommand(cmd::OfficeExpencesBtn));
        auto* w = window<TExpenForm>();
        EXPECT_NE(w, nullptr);
        // An ASSERT returns without a value and cannot stand in a lambda that returns a list, so a
        // missing window is reported by the EXPECT above and answered with an empty list.
        if (!w)
            return QList<int>();
        int n = 0;
        // Installed after the window has opened, so the statements of opening are not counted.
        // Changing the year to 2025 then makes the window read its data again.
        ctx.db().setStatementHook([&n](const QString&) { ++n; });
        w->Year->setText(QStringLiteral("2025"));
        flushEvents();
        const int shown = n;
        n = 0;
        w->ExpenYearReportBtn->trigger();
        flushEvents();
        // The hook refers to the local n, which ends with this lambda, so it must be removed
        // before returning; any later statement would otherwise write to a dead variable.
        ctx.db().setStatementHook({});
        const int year = n;
        // Closed so that the next call opens a new window, which starts from the current year
        // again and lists the items inserted in between.
        w->CloseWindow();
        flushEvents();
        return QList<int>{shown, year};
    };
    const QList<int> one = statements();
    db::Database& db = ctx.db();
    // Ten more items of the office sort; with the rent there are eleven. One statement per item
    // would raise the second counts by ten.
    for (int i = 0; i < 10; ++i) {
        db::Query q(db, QStringLiteral("insert into Расходы (Расход, ПолнРасход, Тип, Активно) values (:N, :N, 2, :A)"));
        q.bind(QStringLiteral("N"), QStringLiteral("Статья %1").arg(i)).bind(QStringLiteral("A"), db.dialect().GetBool(true)).exec();
    }
    EXPECT_EQ(statements(), one);
}

// The transport expense card on both databases.
class TransportCardWindows : public ExpenseWindows, public ::testing::WithParamInterface<db::Backend> {
protected:
    db::Backend backend() const override { return GetParam(); }

    // A new fuel expense card from the journal, seller, kind and title filled.
    TTransExpenseEditForm* newFuelCard(const QString& title)
    {
        // The helper returns a pointer, so it cannot use ASSERT; null stands for a failure and the
        // caller must check it. The cost and the place are left for the caller to set.
        if (!desk->RunCommand(cmd::TransportExpencesBtn) || !window<TTransportExpensesForm>())
            return nullptr;
        window<TTransportExpensesForm>()->NewBtn->click();
        flushEvents();
        auto* card = window<TTransExpenseEditForm>();
        if (!card)
            return nullptr;
        card->Seller->setText(QStringLiteral("Лукойл"));
        card->ExpenceType->setCurrentIndex(card->ExpenceType->findData(fuel));
        card->Title->setText(title);
        return card;
    }
};
KV_INSTANTIATE_DB_TEST(TransportCardWindows);

// An expense of a firm made inactive since: the firm lists leave the firm
// out, yet editing the expense keeps it on that firm.
TEST_P(TransportCardWindows, EditingAnExpenseOfAnInactiveFirmKeepsItsFirm)
{
    db::Database& db = ctx.db();
    db::Query f(db, QStringLiteral("insert into Фирмы (Firm, FirmFullName, Active) values ('Бета', 'ООО Бета', :A)"));
    // The inactive firm is left out of the cached lists as well, so the card cannot find its name
    // there.
    f.bind(QStringLiteral("A"), db.dialect().GetBool(false)).exec();
    const int closed = int(f.lastInsertId());
    TransExpense e;
    e.FirmID = closed;
    e.Supplier = QStringLiteral("Лукойл");
    e.KindID = fuel;
    e.Title = QStringLiteral("Дизель");
    e.Date = QDate(2026, 6, 20);
    e.Cost = Money::fromKopecks(150000);
    // Stored directly, because the card would not offer this firm for a new expense. Save is
    // expected to give a result that converts to false, and it leaves the new id in e, which the
    // query at the end uses.
    ASSERT_FALSE(TransExpenseStore(ctx).Save(e));

    ASSERT_TRUE(desk->RunCommand(cmd::TransportExpencesBtn));
    auto* j = window<TTransportExpensesForm>();
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(j->Actions->rowCount(), 1);
    j->Actions->setCurrentCell(0, 1);
    j->EditTransExpenseBtn->trigger();
    flushEvents();
    auto* card = window<TTransExpenseEditForm>();
    ASSERT_NE(card, nullptr);
    // The card shows the expense's own firm even though the lists lack it. Without that, saving
    // another field could silently move the expense to a different firm or to none.
    EXPECT_EQ(card->CLT_Firm->currentText(), QStringLiteral("Бета"));
    card->Paid->setValue(Money::fromKopecks(50000));
    card->OKBtn->click();
    flushEvents();
    EXPECT_EQ(window<TTransExpenseEditForm>(), nullptr);

    db::Query q(db, QStringLiteral("select Фирма_ID, Оплачено from ТрансРасход where ID=:ID"));
    q.bind(QStringLiteral("ID"), e.ID).open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.integer(QStringLiteral("Фирма_ID")), closed);
    EXPECT_EQ(q.money(QStringLiteral("Оплачено")), Money::fromKopecks(50000));
}

// The pay types are the company's own list: its names in the journal and
// the card, a type of its own chosen and stored.
TEST_P(TransportCardWindows, TheCardAndTheJournalUseTheCompanysPayTypes)
{
    // Replaced before the journal is opened, so that journal and card both build on these five
    // names.
    ctx.caches().PAY_TYPE = QStringList{QStringLiteral("Безнал с НДС"), QStringLiteral("Безнал без НДС"), QStringLiteral("Карта"),
                                        QStringLiteral("Наличные"), QStringLiteral("Взаимозачет")};
    TransExpense e;
    e.FirmID = firm;
    e.Supplier = QStringLiteral("Лукойл");
    e.KindID = fuel;
    e.Title = QStringLiteral("Дизель");
    e.Date = QDate(2026, 6, 20);
    e.Cost = Money::fromKopecks(150000);
    // The stored value is not simply the place in the list: 1 shows the name at position 0, while
    // the company's own type at position 4 is stored as 4. Do not use one for the other without
    // the code that translates them.
    e.PayType = 1;  // with VAT
    ASSERT_FALSE(TransExpenseStore(ctx).Save(e));

    ASSERT_TRUE(desk->RunCommand(cmd::TransportExpencesBtn));
    auto* j = window<TTransportExpensesForm>();
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(j->Actions->rowCount(), 1);
    EXPECT_EQ(j->Actions->item(0, TTransportExpensesForm::ColPayType)->text(), QStringLiteral("Безнал с НДС"));

    j->Actions->setCurrentCell(0, 1);
    j->EditTransExpenseBtn->trigger();
    flushEvents();
    auto* card = window<TTransExpenseEditForm>();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->PayType->count(), 5);
    EXPECT_EQ(card->PayType->currentText(), QStringLiteral("Безнал с НДС"));
    card->PayType->setCurrentIndex(4);
    card->OKBtn->click();
    flushEvents();
    EXPECT_EQ(window<TTransExpenseEditForm>(), nullptr);

    // A type of the company's own is stored as its position.
    db::Query q(ctx.db(), QStringLiteral("select Расчет from ТрансРасход where ID=:ID"));
    q.bind(QStringLiteral("ID"), e.ID).open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.integer(QStringLiteral("Расчет")), 4);
    ASSERT_EQ(j->Actions->rowCount(), 1);
    EXPECT_EQ(j->Actions->item(0, TTransportExpensesForm::ColPayType)->text(), QStringLiteral("Взаимозачет"));
}

// A refund from a supplier is an expense with a negative cost: the cost, the
// price and the paid amount take a minus typed in them, the cost reckons
// from a negative price, and the row is stored negative; reopened, the
// fields take further typing.
TEST_P(TransportCardWindows, ARefundIsTypedWithAMinusAndStoredNegative)
{
    auto* card = newFuelCard(QStringLiteral("Возврат за топливо"));
    ASSERT_NE(card, nullptr);
    auto* j = window<TTransportExpensesForm>();
    // Replaces the field's content the way a user would. The old text is selected so that the
    // first key overwrites it, and real key events pass through the field's input checks and emit
    // textEdited, which setText would not.
    const auto typeInto = [](ui::TMoneyEdit* field, const QString& typed) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
    };
    card->Count->setValue(2);
    // The cost follows from count and price: 2 x -250 = -500.00, or -50000 kopecks.
    typeInto(card->Price, QStringLiteral("-250"));
    EXPECT_EQ(card->Price->text(), QStringLiteral("-250"));
    EXPECT_EQ(card->Summ->value(), Money::fromKopecks(-50000));
    // A cost typed by hand takes the place of the reckoned -500.00 and leaves the price alone, so
    // the row is stored with -450.50 beside a price of -250.00. Cost and count times price need
    // not agree.
    typeInto(card->Summ, QStringLiteral("-450,50"));
    EXPECT_EQ(card->Summ->text(), QStringLiteral("-450,50"));
    typeInto(card->Paid, QStringLiteral("-100"));
    EXPECT_EQ(card->Paid->text(), QStringLiteral("-100"));
    {
        test::ModalAnswerer none;
        card->OKBtn->click();
        flushEvents();
        EXPECT_TRUE(none.titles.isEmpty()) << none.titles.join(u'|').toStdString();
    }
    EXPECT_EQ(window<TTransExpenseEditForm>(), nullptr);

    db::Query q(ctx.db(), QStringLiteral("select ID, Стоимость, Цена, Оплачено, Количество from ТрансРасход"));
    q.open();
    ASSERT_FALSE(q.eof());
    const int id = q.integer(QStringLiteral("ID"));
    EXPECT_EQ(q.money(QStringLiteral("Стоимость")), Money::fromKopecks(-45050));
    EXPECT_EQ(q.money(QStringLiteral("Цена")), Money::fromKopecks(-25000));
    EXPECT_EQ(q.money(QStringLiteral("Оплачено")), Money::fromKopecks(-10000));
    EXPECT_EQ(q.integer(QStringLiteral("Количество")), 2);

    // Reopened, the stored minus stays editable.
    ASSERT_EQ(j->Actions->rowCount(), 1);
    j->Actions->setCurrentCell(0, 1);
    j->EditTransExpenseBtn->trigger();
    flushEvents();
    card = window<TTransExpenseEditForm>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Summ->text(), QStringLiteral("-450,50"));
    card->Summ->setFocus();
    // The cursor goes to the end with nothing selected, so Backspace removes just the last digit.
    // "-450,5" is the same amount as "-450,50", which is why the stored cost is still -45050 at
    // the end.
    card->Summ->end(false);
    QTest::keyClick(card->Summ, Qt::Key_Backspace);
    EXPECT_EQ(card->Summ->text(), QStringLiteral("-450,5"));
    card->OKBtn->click();
    flushEvents();
    EXPECT_EQ(window<TTransExpenseEditForm>(), nullptr);
    db::Query again(ctx.db(), QStringLiteral("select Стоимость from ТрансРасход where ID=:ID"));
    again.bind(QStringLiteral("ID"), id).open();
    ASSERT_FALSE(again.eof());
    EXPECT_EQ(again.money(QStringLiteral("Стоимость")), Money::fromKopecks(-45050));
}

// A vehicle added since the card was opened is offered by the picker but is
// no entry of the card's list: choosing it leaves the card without a
// vehicle (the save then asks for one) instead of keeping the vehicle
// chosen before, which would store the expense on the wrong vehicle.
TEST_P(TransportCardWindows, AVehicleTheCardDoesNotListLeavesItWithoutAVehicle)
{
    auto* card = newFuelCard(QStringLiteral("Дизель"));
    ASSERT_NE(card, nullptr);
    auto* j = window<TTransportExpensesForm>();
    // With a cost set, the missing vehicle is the only thing left for the save to complain about.
    card->Summ->setValue(Money::fromKopecks(150000));
    card->Machine->click();
    card->Transport->setCurrentIndex(card->Transport->findData(truck));
    ASSERT_EQ(card->Transport->currentData().toInt(), truck);

    db::Database& db = ctx.db();
    db::Query v(db, QStringLiteral("insert into Авто (Марка, Номер, Активно) values ('МАЗ', 'В555ОР', :A)"));
    v.bind(QStringLiteral("A"), db.dialect().GetBool(true)).exec();
    // Inserted after the card has filled its list, so the picker, which opens later, knows this
    // vehicle and the card does not.
    const int added = int(v.lastInsertId());

    card->TransportBtn->click();
    flushEvents();
    auto* picker = window<TSelectTransportForm>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->List->selectId(added));
    picker->SelectBtn->click();
    flushEvents();
    EXPECT_EQ(window<TSelectTransportForm>(), nullptr);
    EXPECT_EQ(card->Transport->currentIndex(), -1);
    {
        test::ModalAnswerer ok;
        card->OKBtn->click();
        flushEvents();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    EXPECT_EQ(count(QStringLiteral("ТрансРасход")), 0);
    // The refused card is still open and is closed before the filter part, so that the later steps
    // start without it.
    if (auto* open = window<TTransExpenseEditForm>())
        open->CloseWindow();
    flushEvents();

    // The filter alike: no place condition rather than the vehicle before.
    j->FilterTransExpensesBtn->trigger();
    flushEvents();
    auto* filter = window<TTransExpenFilterForm>();
    ASSERT_NE(filter, nullptr);
    filter->Machine->click();
    filter->Transport->setCurrentIndex(filter->Transport->findData(truck));
    // The filter was opened after the previous vehicle had been added, so that one is no longer
    // unknown to it. A further vehicle, added now, is needed to reach the same situation.
    db::Query later(db, QStringLiteral("insert into Авто (Марка, Номер, Активно) values ('ЗИЛ', 'К111КК', :A)"));
    later.bind(QStringLiteral("A"), db.dialect().GetBool(true)).exec();
    const int latest = int(later.lastInsertId());
    filter->TransportBtn->click();
    flushEvents();
    picker = window<TSelectTransportForm>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->List->selectId(latest));
    picker->SelectBtn->click();
    flushEvents();
    EXPECT_EQ(filter->Transport->currentIndex(), -1);
}

// "Документы" stores a new card first, with the same checks as its save: a
// paid amount that reads as no number ("," left alone) is told and nothing
// is stored, instead of storing the expense as paid 0 and opening the
// files.
TEST_P(TransportCardWindows, DocumentsOfANewCardRefuseAnAmountThatIsNoNumber)
{
    auto* card = newFuelCard(QStringLiteral("Дизель"));
    ASSERT_NE(card, nullptr);
    card->Summ->setValue(Money::fromKopecks(150000));
    card->Paid->setFocus();
    card->Paid->selectAll();
    QTest::keyClicks(card->Paid, QStringLiteral(","));
    // The field lets a lone comma stand while typing. The test requires this first, since the
    // refusal below would otherwise prove nothing about such a text.
    ASSERT_EQ(card->Paid->text(), QStringLiteral(","));
    {
        test::ModalAnswerer ok;
        card->DocumentBtn->click();
        flushEvents();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    EXPECT_EQ(count(QStringLiteral("ТрансРасход")), 0);
    // The card still counts as a new one, in keeping with the empty table: the refusal came before
    // anything was stored.
    EXPECT_EQ(card->Mode(), 0);
}

// "Экспорт в Excel" exports the expenses the journal lists as they are
// stored when it runs: an expense paid on another workstation after the
// journal was loaded is exported paid, one deleted there is left out, and
// the totals under the list are those of the stored rows.
TEST_P(TransportCardWindows, TheExportReadsTheListedExpensesAsStored)
{
    db::Database& db = ctx.db();
    QList<int> made;
    for (const int day : {3, 5, 7}) {
        TransExpense e;
        e.FirmID = firm;
        e.Supplier = QStringLiteral("Лукойл");
        e.KindID = fuel;
        e.Title = QStringLiteral("Дизель %1").arg(day);
        e.Date = QDate(2026, 6, day);
        // The costs are 3000.00, 5000.00 and 7000.00, all different, so a total shows which rows
        // went into it.
        e.Cost = Money::fromKopecks(100000 * day);
        ASSERT_FALSE(TransExpenseStore(ctx).Save(e));
        made << e.ID;
    }
    ASSERT_TRUE(desk->RunCommand(cmd::TransportExpencesBtn));
    auto* j = window<TTransportExpensesForm>();
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(j->Actions->rowCount(), 3);

    // Another workstation pays the first in part and deletes the second.
    db::Query(db, QStringLiteral("update ТрансРасход set Оплачено=:P, Опл=:Y, ОплДата=:D where ID=:ID"))
        .bind(QStringLiteral("P"), QVariant::fromValue(Money::fromKopecks(120000)))
        .bind(QStringLiteral("Y"), db.dialect().GetBool(true))
        .bind(QStringLiteral("D"), QDateTime(QDate(2026, 6, 10), QTime(0, 0)))
        .bind(QStringLiteral("ID"), made[0])
        .exec();
    // Plain SQL stands for the other workstation: the open journal learns nothing of either change
    // and goes on listing three expenses.
    db::Query(db, QStringLiteral("delete from ТрансРасход where ID=:ID")).bind(QStringLiteral("ID"), made[1]).exec();

    j->TransExpensesListReportBtn->trigger();
    flushEvents();
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook wb = office::Workbook::open(opener->opened.last());
    office::Sheet& s = wb.sheet(1);
    // The exported rows start at row 3 without a gap for the deleted one: the first expense is in
    // row 3, the third in row 4, and row 5 already holds the totals, so its title cell is empty.
    EXPECT_EQ(s.text({3, 5}), QStringLiteral("Дизель 3"));
    EXPECT_EQ(s.text({3, 10}), QStringLiteral("10.06.2026"));
    EXPECT_EQ(s.text({4, 5}), QStringLiteral("Дизель 7"));
    EXPECT_EQ(s.text({5, 5}), QString());

    // The totals against the test's own sums over the rows listed.
    db::Query sums(db, QStringLiteral("select sum(Стоимость) as C, sum(Оплачено) as P from ТрансРасход where ID in (:A, :B, :C)"));
    // All three ids are asked for, but the deleted one matches no row. The expected totals are
    // 3000 + 7000 = 10000.00 for the cost, 1200.00 paid and 8800.00 still owed.
    sums.bind(QStringLiteral("A"), made[0]).bind(QStringLiteral("B"), made[1]).bind(QStringLiteral("C"), made[2]).open();
    const double cost = sums.money(QStringLiteral("C")).toDouble();
    const double paid = sums.money(QStringLiteral("P")).toDouble();
    // Compared with a small tolerance, because the debt is a difference of two doubles and the
    // sheet may have reached it by other steps.
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({5, 6})), cost);
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({5, 9})), paid);
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({5, 11})), cost - paid);
}
