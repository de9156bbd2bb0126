// The statement import from the client payment-document journal's
// "Выписка", driven through the controls: the payments matched, a payer
// picked by hand in "Выбор плательщика", an invoice in "Выбор счета",
// "Провести" booking them, the result view; the same file again asks
// first and books nothing; a broken file is told with its line.
#include "bank/windows/ImportBankUnit.h"
#include "bank/windows/PaymentOrderExport.h"
#include "bank/windows/StatementPickersUnit.h"
#include "documents/windows/DocumentsCommands.h"
#include "documents/windows/PDLogUnit.h"
#include "finance/windows/PDEditUnit.h"
#include "finance/windows/SetOrigUnit.h"
#include "finance/windows/WorkerPDEditUnit.h"
#include "journal/windows/JournalCommands.h"
#include "platform/db/Query.h"
#include "platform/ini/Windows1251.h"
#include "shell/Clock.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/PayDocsMailer.h"
#include "support/LayoutCheck.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

namespace {

// Runs the event queue three times, because handling one event can post further ones, such as a
// closed window that schedules its own deletion. DeferredDelete is sent by name since
// processEvents called outside an event loop does not deliver it. Tests call this after a click
// before they look for opened or closed windows.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Clicks the middle of a cell. visualRect gives viewport coordinates, so the click goes to the
// viewport and not to the grid itself. The grid must be shown and laid out first: a cell that does
// not exist has an empty rectangle and the click would miss.
void clickCell(QTableWidget* grid, int row, int column)
{
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

// Holds a whole desktop over a fresh SQLite database with two clients, one order and one unpaid
// invoice for each, and a two-payment statement on disk. The helpers drive the real windows, while
// questions, errors and notices land in messages, errors and mails, so a test can check both what
// was stored and what the user was told.
class ImportBankWindow : public ::testing::Test {
protected:
    // The order matters: database and context first, then rights and directories, then the rows,
    // and the desktop last, so that it is built over finished data. A test that needs other rows
    // or rights changes them before it calls journal() or opens a window.
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        ctx.session().UserID = 1;
        Rights& r = ctx.rights();
        // ACCESS_1C decides whether the journal shows the import link; one test below takes it
        // away again before opening the journal.
        r.ACCESS_PD_CLT_LOG = r.ACCESS_PD_CLT_EDIT = r.ACCESS_1C = true;
        r.FIELD_PEACE = FieldRight{true, true};
        // The directory is kept with a trailing slash, and a value that already ends in one does
        // not get a second.
        QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
        if (!program.endsWith(u'/'))
            program += u'/';
        ctx.env().ProgramDir = program;
        // Both directories are the test's temporary one, so settings and exported files stay
        // inside it. The test of the unkept next number relies on this when it blocks
        // properties.ini there.
        ctx.env().WorkDir = data.path();
        ctx.env().AppDataDir = data.path();
        // Time stands still at 20.03.2023 10:30, the creation day of the statement and one day
        // after its payments. marchOptions() repeats the same day and time for the exports.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2023, 3, 20), QTime(10, 30))));
        ctx.setOpener(opener);
        // Questions are answered from messages->answers and recorded, so no dialog waits for a
        // user. Answers have to be queued before the click that leads to the question.
        ctx.setMessages(messages);
        db::Database& d = m_db->db();
        // Firm 1 is already in the test database, so it is updated, not inserted; the orders and
        // invoices below refer to it by that ID. Booleans go through the dialect because backends
        // store them differently.
        Query(d, QStringLiteral("update Фирмы set Firm='ООО «Вектор»', INNKPP='7701234567/770101001', Active=:A where ID=1"))
            .bind(QStringLiteral("A"), d.dialect().GetBool(true))
            .exec();
        // Read after the update above, so that the cached list carries the firm's new name and
        // active mark.
        LoadFirmList(d, ctx.session(), false, ctx.caches());
        // The statement gives the payer's INN as 7712345678, which is the part of this value
        // before the slash. That is what ties the first payment to this client.
        north = insertClient(QStringLiteral("АО Север"), QStringLiteral("7712345678/771201001"));
        // The statement leaves the INN of its second payment empty and names the payer "Юг ТК", so
        // neither value leads to this client until a test picks it by hand.
        south = insertClient(QStringLiteral("ООО Юг"), QStringLiteral("5001000001"));
        // Sums are in kopecks: 500000 is the 5000.00 of the first payment and 300000 the 3000.00
        // of the second, so each payment covers its invoice exactly.
        o1 = insertOrder(north, 500000);
        o2 = insertOrder(south, 300000);
        inv1 = insertInvoice(north, 7, 500000, o1);
        inv2 = insertInvoice(south, 8, 300000, o2);
        desk = std::make_unique<TDesktopForm>(ctx);
        // An error raised inside a window's handler does not fail a test by itself. It is
        // collected here, and the tests check that the list is empty, printing its text if it is
        // not.
        ui::SetApplicationErrorReporter([this](const QString& message) { errors << message; });
        // Both sets of commands are bound before the desktop hides the unavailable ones and
        // applies the rights. journal() later runs one of them.
        BindJournalCommands(*desk);
        BindDocumentsCommands(*desk);
        // A notice about an order is recorded as its event and order number, such as "event 1", in
        // place of being sent. The tests count the entries to see that a payment gives one notice
        // and a refused one gives none.
        SetOrderEventMailer(desk->Host(), [this](const QString& event, int order, const QString&) {
            mails << QStringLiteral("%1 %2").arg(event).arg(order);
        });
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1300, 850);
        // The desktop has to be really shown: window() accepts visible children only, and mouse
        // clicks need cells that have been laid out.
        desk->show();
        QApplication::setActiveWindow(desk.get());
        settle();
        // The statement: north pays its invoice by INN; the second payer is
        // written so that nothing matches it.
        writeStatement(QStringLiteral("выписка.txt"),
                       {QStringLiteral("1CClientBankExchange"), QStringLiteral("ДатаСоздания=20.03.2023"),
                        QStringLiteral("ВремяСоздания=8:00:00"), QStringLiteral("СекцияДокумент=Платежное поручение"),
                        QStringLiteral("Номер=11"), QStringLiteral("Дата=19.03.2023"), QStringLiteral("Сумма=5000.00"),
                        QStringLiteral("ПлательщикИНН=7712345678"), QStringLiteral("Плательщик1=АО \"Север\""),
                        QStringLiteral("НазначениеПлатежа=Оплата по счету 7"), QStringLiteral("КонецДокумента"),
                        QStringLiteral("СекцияДокумент=Платежное поручение"), QStringLiteral("Номер=12"),
                        QStringLiteral("Дата=19.03.2023"), QStringLiteral("Сумма=3000.00"), QStringLiteral("ПлательщикИНН="),
                        QStringLiteral("Плательщик1=Юг ТК"), QStringLiteral("НазначениеПлатежа=Оплата"),
                        QStringLiteral("КонецДокумента"), QStringLiteral("КонецФайла")});
    }
    // The desktop goes while the rest of the fixture is still alive. errors and mails are declared
    // after it and would otherwise be destroyed first, although the handlers it may run while
    // closing append to them.
    void TearDown() override { desk.reset(); }

    // Writes a statement as a bank would: Windows-1251 with CRLF after each line, the last one
    // included. The name is appended straight to data.path(), which therefore ends with a slash. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void writeStatement(const QString& name, const QStringList& lines)
    {
        QFile f(data.path() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toWindows1251(QString(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))));
    }
    // Adds an active client and returns its new ID. The INN may stand alone or be followed by a
    // slash and the KPP; the tests use both forms.
    int insertClient(const QString& name, const QString& inn)
    {
        Query q(m_db->db(), QStringLiteral("insert into Клиенты (Организация, ИННКПП, Активно) values (:N, :I, :A)"));
        q.bind(QStringLiteral("N"), name).bind(QStringLiteral("I"), inn).bind(QStringLiteral("A"), m_db->db().dialect().GetBool(true)).exec();
        return int(q.lastInsertId());
    }
    // Adds an order of firm 1 with no documents linked (the zero IDs) together with its row in
    // Оплата, marked unpaid. The two rows share the order's ID, and booking a payment sets the
    // mark and day in the second one, so an order without it would not show the result.
    int insertOrder(int who, qint64 kopecks)
    {
        db::Database& d = m_db->db();
        Query q(d, QStringLiteral("insert into Заказы (Клиент_ID, Фирма_ID, НачалоЗаказа, ОкончаниеЗаказа, Загрузка, Разгрузка, "
                                  "Водитель_ID, Автомобиль_ID, ТипТС_ID, Счет_ID, СФ_ID, Акт_ID, УПД_ID, Версия) "
                                  "values (:C, 1, :B, :B, 'Москва', 'Химки', 0, 0, 0, 0, 0, 0, 0, 0)"));
        // One bound value fills both places of :B, so the order starts and ends at the same
        // moment.
        q.bind(QStringLiteral("C"), who).bind(QStringLiteral("B"), QDateTime(QDate(2023, 3, 14), QTime(9, 0))).exec();
        const int id = int(q.lastInsertId());
        Query p(d, QStringLiteral("insert into Оплата (Заказ_ID, СуммаКлиенту, ВалютаКлт, Валюта_ID, Нал, ОплатаКлиента) "
                                  "values (:ID, :S, 0, 1, 1, :N)"));
        p.bind(QStringLiteral("ID"), id)
            .bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(kopecks)))
            .bind(QStringLiteral("N"), d.dialect().GetBool(false))
            .exec();
        return id;
    }
    // Adds an unpaid invoice of 15.03.2023 and links it to an order that must exist already. The
    // link is stored in the order's Счет_ID; the invoice row itself does not name the order.
    int insertInvoice(int who, int number, qint64 kopecks, int order)
    {
        Query q(m_db->db(), QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, Фир_ID, НомерДок, Постфикс, ДатаДок, СуммаДок, "
                                           "СуммаОплач, Налог, NDSRule, ByOrderID, ПдрДок, TarifMode) "
                                           "values (1, :C, 1, :N, '', :D, :S, 0, 20, 0, 0, :F, :F)"));
        q.bind(QStringLiteral("C"), who)
            .bind(QStringLiteral("N"), number)
            .bind(QStringLiteral("D"), QDateTime(QDate(2023, 3, 15), QTime(0, 0)))
            .bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(kopecks)))
            .bind(QStringLiteral("F"), m_db->db().dialect().GetBool(false))
            .exec();
        const int id = int(q.lastInsertId());
        // Without this link a payment of the invoice could not reach the order, whose paid day and
        // notice the tests check.
        Query(m_db->db(), QStringLiteral("update Заказы set Счет_ID=%1 where ID=%2").arg(id).arg(order)).exec();
        return id;
    }
    // Reads the paid sum from the database and not from a grid, so it proves what was stored. An
    // invoice with nothing paid compares equal to Money().
    Money paidOf(int doc)
    {
        Query q(m_db->db(), QStringLiteral("select СуммаОплач from Платежи where ID=:ID"));
        q.bind(QStringLiteral("ID"), doc).open();
        return q.money(QStringLiteral("СуммаОплач"));
    }
    // Opens the client payment-document journal through its desktop command. Gives null when the
    // command is missing or refuses to run, or when the window that became active is another one,
    // so callers assert on it before use.
    TPDLogForm* journal()
    {
        if (!desk->Command(cmd::PDManagerBtn) || !desk->RunCommand(cmd::PDManagerBtn))
            return nullptr;
        settle();
        return qobject_cast<TPDLogForm*>(desk->ActiveChild());
    }
    // Finds the first visible desktop child of type T, skipping not_this if given. qobject_cast
    // accepts derived classes as well, so asking for a base window can return its subclass. Null
    // means no such window is open, which is also how the tests check that one was closed or never
    // appeared.
    template <class T>
    T* window(const T* not_this = nullptr)
    {
        for (TChildForm* c : desk->ChildWindows())
            if (auto* w = qobject_cast<T*>(c); w && w != not_this && w->isVisible())
                return w;
        return nullptr;
    }
    // "Выписка" of the journal with the file chosen in its dialog.
    TImportBankForm* importFile(TPDLogForm* j, const QString& name)
    {
        // Stands in for the file dialog. The name is captured by value because the journal keeps
        // the function after this helper returns.
        j->AskStatementFile = [this, name] { return QString(data.path() + name); };
        // Calling the signal emits it, which has the same effect as the user's click on the link.
        j->ImportBtn->clicked();
        settle();
        // Null when the file was refused or the user declined a repeated import. A statement
        // window left open from an earlier call would be found here instead, so it must be closed
        // before a second import.
        return window<TImportBankForm>();
    }

    // "Выбор счета" of a row, opened by a double click on its invoice cell.
    TSelectPDForm* pickInvoices(TImportBankForm* w, int row)
    {
        // Column 5 shows the invoice number; column 6 holds the invoice ID that the tests compare
        // with inv1 and inv2.
        const QPoint at = w->Grid->visualRect(w->Grid->model()->index(row, 5)).center();
        // Qt's item views take a double click only on the cell that was pressed last, so a single
        // click makes this cell the pressed one first.
        QTest::mouseClick(w->Grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->Grid->viewport(), Qt::LeftButton, {}, at);
        settle();
        return window<TSelectPDForm>();
    }

    // Declared first and so destroyed last: the context and the desktop below both work on this
    // database.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    test::TempDir data;
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    QStringList errors, mails;
    // IDs of the rows made in SetUp. north owns o1 and inv1 (number 7, 5000.00), south owns o2 and
    // inv2 (number 8, 3000.00).
    int north = 0, south = 0, o1 = 0, o2 = 0, inv1 = 0, inv2 = 0;
};

// Takes one statement through its full life: import, a payer and an invoice chosen by hand,
// booking, then two more imports of the same file. After the first booking, the paid sum of inv1
// and the number of notices must not change again.
TEST_F(ImportBankWindow, ImportPickAPayerByHandBookAndASecondImportBooksNothing)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    EXPECT_TRUE(j->ImportBtn->isVisibleTo(j));
    TImportBankForm* w = importFile(j, QStringLiteral("выписка.txt"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(j->Firm->currentData().toInt(), 1);  // the import works for one firm
    ASSERT_EQ(w->Grid->rowCount(), 2);
    EXPECT_EQ(w->Grid->item(0, 1)->text(), QStringLiteral("АО Север"));
    EXPECT_EQ(w->Grid->item(0, 5)->text(), QStringLiteral("7"));
    EXPECT_EQ(w->Grid->item(0, 3)->text(), QStringLiteral("5000.00"));
    EXPECT_EQ(w->Grid->item(1, 1)->foreground().color(), QColor(255, 0, 0));  // no payer
    // A payment without a payer does not block the import of the others.
    EXPECT_TRUE(w->ImportBtn->isEnabled());
    EXPECT_EQ(test::TextFaults(w), QStringList());

    // The payer picked by hand: a click on the red name, a part of the name typed.
    clickCell(w->Grid, 1, 1);
    settle();
    TUniSearchForm* names = window<TUniSearchForm>();
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(test::TextFaults(names), QStringList());
    // Setting the text is enough to start the search. It ignores case, since "юг" finds "ООО Юг",
    // and moves the current row to the match, which OK then takes.
    names->SearchField->setText(QStringLiteral("юг"));
    EXPECT_EQ(names->Grid->item(names->Grid->currentRow(), 1)->text(), QStringLiteral("ООО Юг"));
    names->OKBtn->click();
    settle();
    EXPECT_EQ(w->Grid->item(1, 1)->text(), QStringLiteral("ООО Юг"));
    EXPECT_NE(w->Grid->item(1, 1)->foreground().color(), QColor(255, 0, 0));
    // Choosing the payer also looks for its invoice: the 3000.00 payment gets number 8, the
    // client's open invoice of that sum.
    EXPECT_EQ(w->Grid->item(1, 5)->text(), QStringLiteral("8"));

    // The invoice picked again by hand in "Выбор счета".
    TSelectPDForm* invoices = pickInvoices(w, 1);
    ASSERT_NE(invoices, nullptr);
    EXPECT_EQ(test::TextFaults(invoices), QStringList());
    // The picker offers the invoices of the row's payer, and this client has one.
    ASSERT_EQ(invoices->Actions->rowCount(), 1);
    invoices->Actions->selectRow(0);
    invoices->OKBtn->click();
    settle();
    // The hand-picked invoice comes back as its ID, while the cell beside it shows the number.
    EXPECT_EQ(w->Grid->item(1, 6)->text(), QString::number(inv2));

    w->ImportBtn->click();
    settle();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // After booking, the result table takes the place of the payments in the same window, and the
    // button beside it now reads as closing it.
    EXPECT_TRUE(w->Info->isVisible());
    EXPECT_FALSE(w->Grid->isVisible());
    EXPECT_EQ(w->CloseBtn->text(), QStringLiteral("Закрыть"));
    ASSERT_EQ(w->Info->rowCount(), 2);
    EXPECT_EQ(w->Info->item(1, 0)->text(), QStringLiteral("ООО Юг"));
    EXPECT_EQ(paidOf(inv1), Money::fromKopecks(500000));
    EXPECT_EQ(paidOf(inv2), Money::fromKopecks(300000));
    // One notice for each of the two orders whose invoices were paid.
    EXPECT_EQ(mails.size(), 2);
    // The window has to be gone before the file is imported again, or importFile() would find this
    // one.
    w->CloseBtn->click();
    settle();

    // The same file again: asked first ("Да", and again when the list is read again), and
    // nothing is left to book.
    messages->answers = {true, true};
    TImportBankForm* again = importFile(j, QStringLiteral("выписка.txt"));
    ASSERT_NE(again, nullptr);
    // One of the two queued answers has been used so far; the other waits for the list to be read
    // again below.
    EXPECT_EQ(messages->titles().count(QStringLiteral("Уже проведено")), 1);
    ASSERT_EQ(again->Grid->rowCount(), 1);  // "Только новые": only the payer no client matches
    // The payer picked by hand earlier was not remembered for this name: the payment comes up
    // again as "Юг ТК" with no client, and for that reason still counts as new.
    EXPECT_EQ(again->Grid->item(0, 1)->text(), QStringLiteral("Юг ТК"));
    // Switching the filter off reads the file again, asks the second question and brings back the
    // payment already booked.
    again->OnlyNew->click();
    settle();
    ASSERT_EQ(again->Grid->rowCount(), 2);
    again->ImportBtn->click();
    settle();
    // Pressing the button still ends in the result message, but inv1 stays at 5000.00 and not
    // 10000.00, and the notices stay at two.
    EXPECT_EQ(messages->titles().last(), QStringLiteral("Результат импорта"));
    EXPECT_EQ(paidOf(inv1), Money::fromKopecks(500000));
    EXPECT_EQ(mails.size(), 2);
    // Closed so that the null expected below can only mean that the refused import opened nothing.
    again->CloseBtn->click();
    settle();

    // "Нет" closes the window.
    messages->answers = {false};
    // The question comes up a third time, since the booked payment is still in the file, and this
    // answer leaves no statement window behind.
    EXPECT_EQ(importFile(j, QStringLiteral("выписка.txt")), nullptr);
}

// The payment of an invoice's whole sum that was paid in part before books
// what the invoice lacked; the rest is named to the user, not dropped.
TEST_F(ImportBankWindow, TheRestOfAPaymentTheInvoicesDidNotTakeIsTold)
{
    // The column is in roubles: 1000 of 5000 is paid. The statement brings 5000.00, the invoice
    // can take 5000 - 1000 = 4000, and 1000 is left over.
    Query(m_db->db(), QStringLiteral("update Платежи set СуммаОплач=1000 where ID=%1").arg(inv1)).exec();
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    TImportBankForm* w = importFile(j, QStringLiteral("выписка.txt"));
    ASSERT_NE(w, nullptr);
    // A partly paid invoice is still matched to the payment.
    EXPECT_EQ(w->Grid->item(0, 6)->text(), QString::number(inv1));
    w->ImportBtn->click();
    settle();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The invoice stops at its own sum: 5000.00, not the 6000.00 that adding the whole payment
    // would give.
    EXPECT_EQ(paidOf(inv1), Money::fromKopecks(500000));
    // The second payment has no payer here, so it is not booked and has no row in the result.
    ASSERT_EQ(w->Info->rowCount(), 1);
    ASSERT_FALSE(messages->shown.isEmpty());
    EXPECT_EQ(messages->shown.last().title, QStringLiteral("Результат импорта"));
    // The message names the payer, the payment order with its date, and the 1000 that found no
    // invoice.
    EXPECT_TRUE(messages->last().contains(QStringLiteral("АО Север, п/п № 11 от 19.03.2023: <b>1000</b>")))
        << messages->last().toStdString();
}

TEST_F(ImportBankWindow, ABrokenFileIsToldWithItsLineAndBooksNothing)
{
    writeStatement(QStringLiteral("broken.txt"),
                   {QStringLiteral("1CClientBankExchange"), QStringLiteral("СекцияДокумент=Платежное поручение"),
                    QStringLiteral("Сумма=5000.00"), QStringLiteral("ПлательщикИНН=7712345678"), QStringLiteral("КонецФайла")});
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(importFile(j, QStringLiteral("broken.txt")), nullptr);
    ASSERT_FALSE(messages->shown.isEmpty());
    EXPECT_EQ(messages->shown.last().title, QStringLiteral("Ошибка файла выписки"));
    EXPECT_TRUE(messages->last().contains(QStringLiteral("строка 2"))) << messages->last().toStdString();
    EXPECT_EQ(paidOf(inv1), Money());
}

// The statement saved again by an editor in UTF-8 without a byte-order
// mark: told, not shown as an empty list.
TEST_F(ImportBankWindow, AStatementInUtf8WithoutAMarkIsToldNotShownEmpty)
{
    // Starts from the good statement that SetUp wrote, so the encoding is the one difference
    // between the two files.
    QFile in(data.path() + QStringLiteral("выписка.txt"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QFile out(data.path() + QStringLiteral("utf8.txt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The first line is plain ASCII and survives the change, but the Cyrillic keys become other
    // bytes. Read as Windows-1251 they would match no known key, and the file would look like a
    // statement without payments.
    out.write(fromWindows1251(in.readAll()).toUtf8());
    // Closed before the import so that the buffered text is on disk when the window reads it.
    out.close();
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(importFile(j, QStringLiteral("utf8.txt")), nullptr);
    ASSERT_FALSE(messages->shown.isEmpty());
    EXPECT_EQ(messages->shown.last().title, QStringLiteral("Ошибка файла выписки"));
    EXPECT_TRUE(messages->last().contains(QStringLiteral("UTF-8"))) << messages->last().toStdString();
    EXPECT_EQ(paidOf(inv1), Money());
}

TEST_F(ImportBankWindow, WithoutTheExchangeRightThereIsNoStatementLink)
{
    // The right is taken away after the desktop was built but before the journal opens, so this
    // checks the journal's own reading of the rights.
    ctx.rights().ACCESS_1C = false;
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    // isVisibleTo asks whether the link would show whenever the journal does, so the result does
    // not depend on the journal being on screen.
    EXPECT_FALSE(j->ImportBtn->isVisibleTo(j));
}

// The performers' side: the same statement window over the company's
// payments to performers, and the payment orders written for them.
class PerformerBankWindow : public ImportBankWindow {
protected:
    // The base goes first, since this adds to its database and to its order o1: one performer, the
    // sum of 1200 owed for the order, and invoice 31 for that sum. The order ends up with a client
    // invoice and a performer invoice.
    void SetUp() override
    {
        ImportBankWindow::SetUp();
        ctx.rights().ACCESS_PD_WRK_EDIT = true;
        db::Database& d = m_db->db();
        // These bank details go into the payment order. The bank name holds its city after a
        // comma, and the export splits it there into two fields.
        Query w(d, QStringLiteral("insert into Исполнители (Исполнитель, ИспПолнНаим, ИспИННКПП, ИспРС, ИспБанк, ИспБИК, ИспКС, Активно) "
                                  "values ('ИП Сидоров', 'Сидоров Сергей', '772812345678', '40802810100000000001', "
                                  "'АО Народный, Москва', '044525999', '30101810000000000999', :A)"));
        w.bind(QStringLiteral("A"), d.dialect().GetBool(true)).exec();
        worker = int(w.lastInsertId());
        Query(d, QStringLiteral("update Оплата set СуммаИсполнителю=1200, ОплатаИсполнителю=:N where Заказ_ID=:O"))
            .bind(QStringLiteral("N"), d.dialect().GetBool(false))
            .bind(QStringLiteral("O"), o1)
            .exec();
        // The sum is 120000 kopecks, or 1200.00, with 20% tax. PaymentOrder starts empty, which
        // the tests read as not numbered yet.
        Query inv(d, QStringLiteral("insert into ИспПлатежи (ПлатДок, Исполнитель_ID, Фир_ID, НомерДок, Постфикс, ДатаДок, СуммаДок, "
                                    "СуммаОплач, Налог, PayerBank_ID, PaymentOrder) values (1, :W, 1, 31, '', :D, :S, 0, 20, 0, '')"));
        inv.bind(QStringLiteral("W"), worker)
            .bind(QStringLiteral("D"), QDateTime(QDate(2023, 3, 15), QTime(0, 0)))
            .bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(120000)))
            .exec();
        workerInvoice = int(inv.lastInsertId());
        // The performer invoice has its own link column in the order, next to the client's
        // Счет_ID.
        Query(d, QStringLiteral("update Заказы set ИспСчет_ID=:I where ID=:O"))
            .bind(QStringLiteral("I"), workerInvoice)
            .bind(QStringLiteral("O"), o1)
            .exec();
    }
    // Gives the payment order number stored in a performer invoice as text, empty while it has
    // none.
    QString paymentOrderOf(int id)
    {
        Query q(m_db->db(), QStringLiteral("select PaymentOrder from ИспПлатежи where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        return q.str(QStringLiteral("PaymentOrder"));
    }
    // The run of the firm's payment orders of March 2023, numbered from 15.
    // The invoice and its order still carry the day of the payment made
    // before (1 March).
    void expectFirstPaymentKept()
    {
        // The paid day is stored twice, in the invoice and in the order's row in Оплата. Both are
        // checked because a repeated payment would overwrite both.
        db::Database& d = m_db->db();
        Query q(d, QStringLiteral("select ДатаОплСч from ИспПлатежи where ID=:ID"));
        q.bind(QStringLiteral("ID"), workerInvoice).open();
        EXPECT_EQ(q.dateTime(QStringLiteral("ДатаОплСч")).date(), QDate(2023, 3, 1));
        Query p(d, QStringLiteral("select ОплИспДата from Оплата where Заказ_ID=:O"));
        p.bind(QStringLiteral("O"), o1).open();
        EXPECT_EQ(p.dateTime(QStringLiteral("ОплИспДата")).date(), QDate(2023, 3, 1));
    }
    // The payment day, 21 March, is a day after today, which lets the tests tell the two dates
    // apart in the file. The day and time equal the fixture's clock. unpaidOnly keeps its default
    // unless a test changes it.
    static bank::PaymentOrderOptions marchOptions()
    {
        bank::PaymentOrderOptions o;
        o.firmId = 1;
        o.payDate = QDate(2023, 3, 21);
        o.startNumber = QStringLiteral("15");
        o.today = QDate(2023, 3, 20);
        o.now = QTime(10, 30);
        o.periodFrom = QDate(2023, 3, 1);
        o.periodTo = QDate(2023, 3, 31);
        return o;
    }
    int worker = 0, workerInvoice = 0;
};

// Follows one performer invoice from payment order to booked payment: a cancelled export, a saved
// one, then the saved file read back as the bank's statement. The false passed to both exports
// leaves the invoice unpaid, so the statement has something to book.
TEST_F(PerformerBankWindow, PaymentOrdersAreWrittenNumberedOnlyOnceSavedAndTheStatementBooksThem)
{
    const bank::PaymentOrderOptions o = marchOptions();
    const QList<bank::JournalInvoice> chosen = {{workerInvoice, QStringLiteral("15.03.2023"), QStringLiteral("31")}};

    // Cancelled in the save dialog: nothing numbered, nothing kept.
    QString next;
    // An empty path is how the save dialog reports a cancel. The number must not be stored before
    // the file is saved, or number 15 would be used up with no order behind it.
    EXPECT_FALSE(ExportPaymentOrders(ctx, &desk->Host(), chosen, o, false, [](const QString&) { return QString(); }, &next));
    EXPECT_EQ(paymentOrderOf(workerInvoice), QString());
    EXPECT_TRUE(next.isEmpty());

    const QString path = data.path() + QStringLiteral("kv_to_bank.txt");
    QString proposed;
    ASSERT_TRUE(ExportPaymentOrders(ctx, &desk->Host(), chosen, o, false,
                                    [&](const QString& p) {
                                        proposed = p;
                                        return path;
                                    },
                                    &next));
    EXPECT_EQ(proposed, QStringLiteral("kv_to_bank.txt"));
    // One order was written from 15 on, so the next run starts at 16.
    EXPECT_EQ(next, QStringLiteral("16"));
    EXPECT_EQ(paymentOrderOf(workerInvoice), QStringLiteral("15"));
    EXPECT_EQ(messages->shown.last().title, QStringLiteral("Выполнено"));
    EXPECT_TRUE(messages->last().contains(QStringLiteral("Количество платежных поручений:  <b>1</b>")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = fromWindows1251(f.readAll());
    // The file carries the payment day from the options, not the clock's day, and the sum with a
    // dot and two decimals.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nНомер=15\r\nДата=21.03.2023\r\nСумма=1200.00\r\n")));
    // The tax is contained in the sum: 1200 * 20 / 120 = 200. Here sums are written with a hyphen
    // before the kopecks.
    EXPECT_TRUE(text.contains(QStringLiteral("НазначениеПлатежа=Оплата по счету № 31 от 15.03.2023 за транспортные услуги, "
                                             "сумма 1200-00, в т.ч. НДС (20%) 200-00\r\n")));
    // "АО Народный, Москва" is split at the comma, and the space after it is dropped.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nПолучательБанк1=АО Народный\r\nПолучательБанк2=Москва\r\n")));

    // The bank's statement of that payment, read on the performers' side.
    QFile st(data.path() + QStringLiteral("out.txt"));
    ASSERT_TRUE(st.open(QIODevice::WriteOnly));
    // Only the creation time is changed, so the numbers, INN and sum read back are exactly those
    // the export wrote.
    st.write(toWindows1251(QString(text).replace(QStringLiteral("ВремяСоздания=10:30:00"), QStringLiteral("ВремяСоздания=18:00:00"))));
    st.close();
    // Opened directly for the performers' side, without a journal behind it.
    TImportBankForm* w = TImportBankForm::Open(desk->Host(), st.fileName(), 1, nullptr, {}, bank::Side::Worker);
    settle();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(qobject_cast<TImportWrkBankForm*>(w), nullptr);
    EXPECT_EQ(w->UseOwnPay->text(), QStringLiteral("Платежи нам"));
    ASSERT_EQ(w->Grid->rowCount(), 1);
    EXPECT_EQ(w->Grid->item(0, 1)->text(), QStringLiteral("ИП Сидоров"));
    // The invoice is found from the exported order, with no choice made by hand.
    EXPECT_EQ(w->Grid->item(0, 5)->text(), QStringLiteral("31"));
    w->ImportBtn->click();
    settle();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    Query q(m_db->db(), QStringLiteral("select СуммаОплач from ИспПлатежи where ID=:ID"));
    q.bind(QStringLiteral("ID"), workerInvoice).open();
    EXPECT_EQ(q.money(QStringLiteral("СуммаОплач")), Money::fromKopecks(120000));
    EXPECT_EQ(w->Info->rowCount(), 1);
}

// Payment straight from the picker, without booking the statement: the whole sum of the selected
// invoice is paid at once, and a second press has to ask first.
TEST_F(ImportBankWindow, TheInvoicePickerPaysChosenInvoicesInFullAndAsksForAPaidOne)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    TImportBankForm* w = importFile(j, QStringLiteral("выписка.txt"));
    ASSERT_NE(w, nullptr);
    TSelectPDForm* invoices = pickInvoices(w, 0);
    ASSERT_NE(invoices, nullptr);
    EXPECT_TRUE(invoices->windowTitle().endsWith(QStringLiteral(": АО Север")));
    EXPECT_TRUE(invoices->PDMenuBtn->isVisibleTo(invoices));
    ASSERT_EQ(invoices->Actions->rowCount(), 1);
    // Column 6 is the paid sum, in red while it is zero.
    EXPECT_EQ(invoices->Actions->item(0, 6)->foreground().color(), QColor(255, 0, 0));  // nothing paid
    invoices->Actions->selectRow(0);
    invoices->InvoicePaymentBtn->click();
    settle();
    EXPECT_EQ(paidOf(inv1), Money::fromKopecks(500000));
    ASSERT_EQ(invoices->Actions->rowCount(), 1);  // the row stays
    EXPECT_EQ(invoices->Actions->item(0, 6)->text(), QStringLiteral("5000.00"));
    // Paid a moment before: asked first, "Нет" pays nothing again.
    const qsizetype before = messages->shown.size();
    // No row is selected again here: the selection survives the payment, so the same invoice is
    // the one asked about.
    invoices->InvoicePaymentBtn->click();
    settle();
    ASSERT_EQ(messages->shown.size(), before + 1);
    EXPECT_EQ(messages->shown.last().title, QStringLiteral("Уже оплачен"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The picker shows the invoice unpaid while another workstation pays it
// (18.03, "ПП 5"). "Провести оплату" then asks as of an invoice paid
// already: "Нет" keeps the first payment (its day, payment order and its
// order's day) and sends no second notice; "Да" pays it again.
TEST_F(ImportBankWindow, TheInvoicePickerAsksBeforeAnInvoicePaidElsewhereMeanwhileIsPaidAgain)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    TImportBankForm* w = importFile(j, QStringLiteral("выписка.txt"));
    ASSERT_NE(w, nullptr);
    TSelectPDForm* invoices = pickInvoices(w, 0);
    ASSERT_NE(invoices, nullptr);
    ASSERT_EQ(invoices->Actions->rowCount(), 1);
    db::Database& d = m_db->db();
    const QDateTime first(QDate(2023, 3, 18), QTime(0, 0));
    // Written by SQL behind the picker's back. Its list was read before this and still shows the
    // invoice as unpaid, so the question can come only from a fresh look at the database when
    // paying.
    Query(d, QStringLiteral("update Платежи set СуммаОплач=СуммаДок, ДатаОплСч=:D, PaymentOrder='ПП 5' where ID=%1").arg(inv1))
        .bind(QStringLiteral("D"), first)
        .exec();
    // A payment also marks the order and its day, so the other workstation's payment is imitated
    // in both tables.
    Query(d, QStringLiteral("update Оплата set ОплатаКлиента=:Y, ОплКлтДата=:D where Заказ_ID=%1").arg(o1))
        .bind(QStringLiteral("Y"), d.dialect().GetBool(true))
        .bind(QStringLiteral("D"), first)
        .exec();
    // Reads the first column of the first row as a day. No row gives a null date, which fails the
    // comparison and does not pass by chance.
    const auto dayOf = [&](const QString& sql) {
        Query q(d, sql);
        q.open();
        return q.eof() ? QDate() : q.value(0).toDateTime().date();
    };
    mails.clear();
    // A different day from the first payment's 18.03, so the stored date shows which of the two
    // payments stands.
    invoices->InvoicePaymentDate->setDate(QDate(2023, 3, 19));
    invoices->Actions->selectRow(0);
    const qsizetype before = messages->shown.size();
    messages->answers = {false};
    invoices->InvoicePaymentBtn->click();
    settle();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(messages->shown.size(), before + 1);
    EXPECT_EQ(messages->shown.last().title, QStringLiteral("Уже оплачен"));
    // After "Нет" both the invoice and its order must still hold 18.03.
    EXPECT_EQ(dayOf(QStringLiteral("select ДатаОплСч from Платежи where ID=%1").arg(inv1)), QDate(2023, 3, 18));
    EXPECT_EQ(dayOf(QStringLiteral("select ОплКлтДата from Оплата where Заказ_ID=%1").arg(o1)), QDate(2023, 3, 18));
    EXPECT_TRUE(mails.isEmpty()) << mails.join(u' ').toStdString();

    // "Да" pays it again with the new day.
    invoices->Actions->selectRow(0);
    messages->answers = {true};
    invoices->InvoicePaymentBtn->click();
    settle();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(dayOf(QStringLiteral("select ДатаОплСч from Платежи where ID=%1").arg(inv1)), QDate(2023, 3, 19));
    EXPECT_EQ(dayOf(QStringLiteral("select ОплКлтДата from Оплата where Заказ_ID=%1").arg(o1)), QDate(2023, 3, 19));
    // The picker's own list is brought up to date too, not just the database.
    EXPECT_EQ(invoices->Actions->item(0, 7)->text(), QStringLiteral("19.03.2023"));
    // mails was cleared before the refused attempt, so this one notice belongs to the repeated
    // payment.
    EXPECT_EQ(mails.size(), 1);
}

// Two clients of one name (quotes aside): the invoices offered for a
// payment are those of the client its INN matched, not of the namesake.
TEST_F(ImportBankWindow, TheInvoicePickerListsTheMatchedPayersInvoicesNotANamesakes)
{
    // The name differs from the client's by its quotes and is the same text the statement uses for
    // the payer; the INN differs. A choice by name could therefore land on this client.
    const int namesake = insertClient(QStringLiteral("АО \"Север\""), QStringLiteral("7799999999"));
    const int otherOrder = insertOrder(namesake, 700000);
    // The namesake needs an invoice of its own, or a picker that went by name would have nothing
    // wrong to show.
    insertInvoice(namesake, 9, 700000, otherOrder);
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    TImportBankForm* w = importFile(j, QStringLiteral("выписка.txt"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Rows().first().counterparty, north);  // by its INN
    TSelectPDForm* invoices = pickInvoices(w, 0);
    ASSERT_NE(invoices, nullptr);
    // The picker is handed the client's ID, so the shared name plays no part in its list.
    EXPECT_EQ(invoices->CLT_ID, north);
    ASSERT_EQ(invoices->Actions->rowCount(), 1);
    EXPECT_EQ(invoices->Actions->item(0, 0)->text(), QString::number(inv1));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A picker left open while the rows change (read again, a payer chosen)
// hands nothing back: its row may hold another payment now.
TEST_F(ImportBankWindow, APickerOpenWhileTheRowsChangeIsRefused)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    TImportBankForm* w = importFile(j, QStringLiteral("выписка.txt"));
    ASSERT_NE(w, nullptr);
    const auto openInvoices = [&] { return pickInvoices(w, 0); };
    // A payer chosen for the other row meanwhile.
    TSelectPDForm* invoices = openInvoices();
    ASSERT_NE(invoices, nullptr);
    // The picker does not block the statement window, so another row can be changed while it is
    // open.
    clickCell(w->Grid, 1, 1);
    settle();
    TUniSearchForm* names = window<TUniSearchForm>();
    ASSERT_NE(names, nullptr);
    names->SearchField->setText(QStringLiteral("юг"));
    names->OKBtn->click();
    settle();
    ASSERT_EQ(w->Grid->item(1, 1)->text(), QStringLiteral("ООО Юг"));
    // Kept to show that the refused picker of row 0 does not write into this row either.
    const QString southInvoice = w->Grid->item(1, 6)->text();
    const qsizetype before = messages->shown.size();
    invoices->Actions->selectRow(0);
    invoices->OKBtn->click();
    settle();
    // Exactly one message: the refusal. The picker is turned away although its own row was not the
    // one that changed.
    ASSERT_EQ(messages->shown.size(), before + 1);
    EXPECT_TRUE(messages->shown.last().html.contains(QStringLiteral("изменились")));
    EXPECT_EQ(w->Grid->item(1, 6)->text(), southInvoice);

    // The rows read again ("Платежи нам"): the first row is another payment.
    invoices = openInvoices();
    ASSERT_NE(invoices, nullptr);
    // Switching the box reads the file again with other payments, while the picker still remembers
    // the row number it was opened for.
    w->UseOwnPay->click();
    settle();
    // The invoice IDs are taken after the second reading, so a difference later could come only
    // from the picker's OK.
    QList<QString> rowsBefore;
    for (const bank::ImportRow& r : w->Rows())
        rowsBefore << r.invoiceIds;
    invoices->Actions->selectRow(0);
    invoices->OKBtn->click();
    settle();
    EXPECT_TRUE(messages->shown.last().html.contains(QStringLiteral("изменились")));
    QList<QString> rowsAfter;
    for (const bank::ImportRow& r : w->Rows())
        rowsAfter << r.invoiceIds;
    EXPECT_EQ(rowsAfter, rowsBefore);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The performer invoice picker's document menu: the card and the marks
// (mode 4, the picker's list read again) of the chosen invoice, and
// deletion.
TEST_F(PerformerBankWindow, TheInvoicePickerOfPerformersHasTheDocumentMenu)
{
    // Set before the picker opens, because its document menu is made up by these rights.
    Rights& r = ctx.rights();
    r.ACCESS_PD_WRK_LOG = r.ACCESS_PD_WRK_DOC = r.ACCESS_PD_WRK_DEL = true;
    auto* picker = OpenChildWindow<TSelectWorkerPDForm>(desk->Host(), {.name = QStringLiteral("SelectWorkerPDForm")},
                                                        {.prepare = [this](TSelectWorkerPDForm& w) {
                                                            // The firm and the performer are set before LoadLog,
                                                            // which needs them to read the right invoices.
                                                            w.Firm_ID = 1;
                                                            w.CLT_ID = worker;
                                                            w.LoadLog();
                                                        }});
    settle();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->Actions->rowCount(), 1);
    EXPECT_TRUE(picker->PDMenuBtn->isVisibleTo(picker));
    EXPECT_EQ(picker->GridLabel->text(), QStringLiteral("Выберите счет от исполнителя:"));
    picker->Actions->selectRow(0);

    // The menu by the rights: no "Изменить данные" for performer documents.
    picker->PDMenuBtn->clicked();
    settle();
    EXPECT_TRUE(picker->PDEditBtn->isVisible());
    EXPECT_FALSE(picker->PDChangeBtn->isVisible());
    EXPECT_TRUE(picker->PDOrigBtn->isVisible());
    EXPECT_TRUE(picker->PDDeleteBtn->isVisible());
    // The popup is closed before the actions are triggered directly, so it does not hold the input
    // while other windows open.
    picker->PDMenu->close();

    // The marks of the chosen invoice (mode 4): stored, the list read again.
    picker->PDOrigBtn->trigger();
    settle();
    auto* marks = window<TSetOrigForm>();
    ASSERT_NE(marks, nullptr);
    EXPECT_TRUE(marks->objectName().startsWith(QStringLiteral("SelectWorkerPDSetOrigForm"))) << marks->objectName().toStdString();
    // The mode tells the shared marks window which list it was opened from and must refresh.
    EXPECT_EQ(marks->Mode, 4);
    marks->Orig->click();
    marks->OKBtn->click();
    settle();
    EXPECT_EQ(window<TSetOrigForm>(), nullptr);
    Query o(m_db->db(), QStringLiteral("select Orig from ИспПлатежи where ID=:ID"));
    o.bind(QStringLiteral("ID"), workerInvoice).open();
    EXPECT_TRUE(m_db->db().dialect().GetBoolValue(o.value(QStringLiteral("Orig"))));
    // Column 4 turns to the ordinary text colour once the mark is stored, which shows that the
    // picker read its list again.
    EXPECT_EQ(picker->Actions->item(0, 4)->foreground().color(), picker->palette().color(QPalette::Text));

    // "Редактировать": the card of the chosen invoice, named for the picker.
    picker->Actions->selectRow(0);
    picker->PDEditBtn->trigger();
    settle();
    auto* card = window<TWorkerPDEditForm>();
    ASSERT_NE(card, nullptr);
    // The object name carries the picker's prefix, which tells this card from one opened
    // elsewhere.
    EXPECT_TRUE(card->objectName().startsWith(QStringLiteral("SelectWorkerPDEditForm"))) << card->objectName().toStdString();
    card->CancelBtn->click();
    settle();

    // "Удалить", asked first: the invoice goes, the order keeps no link.
    picker->Actions->selectRow(0);
    // Queued before the action, since the question is answered while trigger() runs.
    messages->answers = {true};
    picker->PDDeleteBtn->trigger();
    settle();
    EXPECT_EQ(picker->Actions->rowCount(), 0);
    Query c(m_db->db(), QStringLiteral("select count(*) as N from ИспПлатежи where ID=:ID"));
    c.bind(QStringLiteral("ID"), workerInvoice).open();
    // A count gives one row even when nothing matches, so it can be read without checking for the
    // end.
    EXPECT_EQ(c.integer(QStringLiteral("N")), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// "Оплатить по б/н" with "Провести оплату" over an invoice paid before (taken
// while "Неоплаченные" is off): asked first as "Провести оплату" asks; "Нет"
// keeps its payment and its date, and no notice goes out again.
TEST_F(PerformerBankWindow, PayingByBankAsksBeforeAnInvoicePaidBeforeIsPaidAgain)
{
    db::Database& d = m_db->db();
    // The earlier payment: the full sum, on 1 March, by order 7. Its day differs from the export's
    // 21 March, so an overwritten date would show.
    Query(d, QStringLiteral("update ИспПлатежи set СуммаОплач=СуммаДок, ДатаОплСч=:D, PaymentOrder='7' where ID=:ID"))
        .bind(QStringLiteral("D"), QDateTime(QDate(2023, 3, 1), QTime(0, 0)))
        .bind(QStringLiteral("ID"), workerInvoice)
        .exec();
    Query(d, QStringLiteral("update Оплата set ОплатаИсполнителю=:Y, ОплИспДата=:D where Заказ_ID=:O"))
        .bind(QStringLiteral("Y"), d.dialect().GetBool(true))
        .bind(QStringLiteral("D"), QDateTime(QDate(2023, 3, 1), QTime(0, 0)))
        .bind(QStringLiteral("O"), o1)
        .exec();
    bank::PaymentOrderOptions o = marchOptions();
    // With the default the paid invoice would be left out of the run and no question would come
    // up.
    o.unpaidOnly = false;
    const QList<bank::JournalInvoice> chosen = {{workerInvoice, QStringLiteral("15.03.2023"), QStringLiteral("31")}};
    const QString path = data.path() + QStringLiteral("kv_to_bank.txt");
    messages->answers = {false};
    mails.clear();
    // The true asks for the invoices to be paid once the file is saved. The call succeeds even
    // though the payment is declined, because the file was written.
    ASSERT_TRUE(ExportPaymentOrders(ctx, &desk->Host(), chosen, o, true, [&](const QString&) { return path; }, nullptr));
    settle();
    EXPECT_TRUE(messages->titles().contains(QStringLiteral("Уже оплачен"))) << messages->titles().join(u',').toStdString();
    expectFirstPaymentKept();
    EXPECT_TRUE(mails.isEmpty()) << mails.join(u',').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The invoice is paid on another workstation while the file is being
// chosen: the payment is asked about as of an invoice paid before, and
// "Нет" keeps the first payment's day and sends no notice.
TEST_F(PerformerBankWindow, PayingByBankAsksBeforeAnInvoicePaidElsewhereMeanwhileIsPaidAgain)
{
    db::Database& d = m_db->db();
    // Makes the same changes as a payment at another workstation, in the invoice and in its order,
    // but runs later, from inside the export.
    const auto payElsewhere = [&] {
        Query(d, QStringLiteral("update ИспПлатежи set СуммаОплач=СуммаДок, ДатаОплСч=:D, PaymentOrder='7' where ID=:ID"))
            .bind(QStringLiteral("D"), QDateTime(QDate(2023, 3, 1), QTime(0, 0)))
            .bind(QStringLiteral("ID"), workerInvoice)
            .exec();
        Query(d, QStringLiteral("update Оплата set ОплатаИсполнителю=:Y, ОплИспДата=:D where Заказ_ID=:O"))
            .bind(QStringLiteral("Y"), d.dialect().GetBool(true))
            .bind(QStringLiteral("D"), QDateTime(QDate(2023, 3, 1), QTime(0, 0)))
            .bind(QStringLiteral("O"), o1)
            .exec();
    };
    const bank::PaymentOrderOptions o = marchOptions();
    const QList<bank::JournalInvoice> chosen = {{workerInvoice, QStringLiteral("15.03.2023"), QStringLiteral("31")}};
    const QString path = data.path() + QStringLiteral("kv_to_bank.txt");
    messages->answers = {false};
    mails.clear();
    ASSERT_TRUE(ExportPaymentOrders(ctx, &desk->Host(), chosen, o, true,
                                    [&](const QString&) {
                                        // The path is asked for after the export has started with
                                        // an unpaid invoice and before it pays, so the invoice
                                        // changes state exactly between the two. A check made only
                                        // at the start would miss it.
                                        payElsewhere();
                                        return path;
                                    },
                                    nullptr));
    settle();
    EXPECT_TRUE(messages->titles().contains(QStringLiteral("Уже оплачен"))) << messages->titles().join(u',').toStdString();
    expectFirstPaymentKept();
    EXPECT_TRUE(mails.isEmpty()) << mails.join(u',').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// "Оплатить по б/н" when properties.ini cannot be written: the file is
// saved and its numbers stored in the invoices, so the start number still
// moves on past them, the payment is made as asked, and the user is told
// that the next number was not kept.
TEST_F(PerformerBankWindow, ANextNumberThatCannotBeKeptStillMovesOnAndThePaymentIsMade)
{
    // A directory with the file's name makes writing the settings fail on any platform, without
    // touching permissions.
    ASSERT_TRUE(QDir(data.path()).mkdir(QStringLiteral("properties.ini")));
    const bank::PaymentOrderOptions o = marchOptions();
    const QList<bank::JournalInvoice> chosen = {{workerInvoice, QStringLiteral("15.03.2023"), QStringLiteral("31")}};
    const QString path = data.path() + QStringLiteral("kv_to_bank.txt");
    QString next;
    bool done = false;
    // done stays false if the export throws, so the check after it also fails in that case.
    EXPECT_NO_THROW(done = ExportPaymentOrders(ctx, &desk->Host(), chosen, o, true, [&](const QString&) { return path; }, &next));
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(next, QStringLiteral("16"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(paymentOrderOf(workerInvoice), QStringLiteral("15"));
    Query q(m_db->db(), QStringLiteral("select СуммаОплач from ИспПлатежи where ID=:ID"));
    q.bind(QStringLiteral("ID"), workerInvoice).open();
    // The payment of 1200.00 goes through although the settings could not be written.
    EXPECT_EQ(q.money(QStringLiteral("СуммаОплач")), Money::fromKopecks(120000));
    const QStringList titles = messages->titles();
    // Both messages are expected: the export succeeded, and separately the settings were not
    // saved.
    EXPECT_TRUE(titles.contains(QStringLiteral("Выполнено"))) << titles.join(u',').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Ошибка сохранения"))) << titles.join(u',').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The card of a client invoice whose order is closed, opened from the
// statement's invoice picker: the number, postfix and date, which such a
// card keeps whatever is typed, cannot be typed into (they were open, and
// what was typed was dropped without a word while the card closed as saved).
TEST_F(ImportBankWindow, TheCardFromThePickerOfAnInvoiceOfAClosedOrderKeepsItsNumberShut)
{
    db::Database& d = m_db->db();
    // The order is closed before the card is opened, since the card sets its fields by the order's
    // state.
    Query(d, QStringLiteral("update Заказы set CloseOrder=:Y where ID=:O"))
        .bind(QStringLiteral("Y"), d.dialect().GetBool(true))
        .bind(QStringLiteral("O"), o1)
        .exec();
    // The card is opened directly by the invoice's ID, with no picker behind it.
    TPDEditForm* card = TPDEditForm::Open(desk->Host(), inv1, nullptr, false);
    settle();
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->Number->isEnabled());
    EXPECT_FALSE(card->Postfix->isEnabled());
    EXPECT_FALSE(card->PDDate->isEnabled());
    card->CancelBtn->click();
    settle();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}
