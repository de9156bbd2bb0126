// The client payment-document journal from the ribbon, driven through its
// controls: filters, "Провести оплату" with its panel, the card with the
// paid sum and the invoice's part payments, the change of requisites with
// orders added and taken out and "Отмена", the marks of many documents,
// deletion, the export read back cell by cell and the totals window.
#include "documents/windows/DocumentsCommands.h"
#include "documents/windows/PDLogUnit.h"
#include "finance/windows/PDEditUnit.h"
#include "finance/windows/PDRequisitesUnit.h"
#include "finance/windows/PDTotalUnit.h"
#include "finance/windows/PiecePaymentUnit.h"
#include "finance/windows/SetOrigUnit.h"
#include "journal/windows/JournalCommands.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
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
#include "ui/MoneyEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace kv;
using kv::db::Query;

namespace {

// Runs pending work to rest without a running event loop. Deletions asked for with deleteLater are
// not delivered by a processEvents call made outside such a loop, so they are sent by name first;
// otherwise a closed window could still turn up in window<T>().
void journalSettle()
{
    // One pass can post new events or deletions while it handles the old ones, so the passes are
    // repeated. Whatever the third processEvents posts stays pending.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace

// The fixture on which every test starts afresh. The client has three orders: o1 of 5000, o2 of
// 2500 and o3 of 1000. The invoice and the act, both numbered 7, cover o1 and o2, hence 7500 each,
// while o3 is free. The other client has o4 of 3000 and its own invoice for it. Most expected sums
// below follow from these figures.
class PDJournalWindow : public ::testing::Test {
protected:
    // The order of the steps matters: the rights, folders, clock and rows are in place before the
    // desktop is built on the context, and the handlers are bound before the desktop is shown and
    // used.
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        ctx.session().UserID = 1;
        Rights& r = ctx.rights();
        // All rights are granted here. The test of missing rights takes some away again after
        // SetUp, before it opens the journal.
        r.ACCESS_PD_CLT_LOG = r.ACCESS_PD_CLT_EDIT = r.ACCESS_PD_CLT_DEL = r.ACCESS_PD_CLT_DOC = true;
        r.ACCESS_OPERATION_TOTAL = r.ACCESS_INVOICE_REG = r.ACCESS_REPORT_DETAIL = true;
        r.FIELD_PEACE = FieldRight{true, true};
        QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
        // The folder must end in a slash. With KV_PROGRAM_DIR unset the string is empty and
        // becomes "/".
        if (!program.endsWith(u'/'))
            program += u'/';
        ctx.env().ProgramDir = program;
        // Both folders point into the test's own temporary directory, so settings and files kept
        // by one test do not reach the next.
        ctx.env().WorkDir = data.path();
        ctx.env().AppDataDir = data.path();
        // Today is fixed at 20.03.2023. The card test expects this day as the date of sending, and
        // the year shown by the journal is 2023 because of it.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2023, 3, 20), QTime(10, 30))));
        ctx.setOpener(opener);
        ctx.setMessages(messages);
        db::Database& d = m_db->db();
        // Firm 1 is updated, not inserted, so the row must already be in the new database. Its
        // full name is what the export test looks for at the head of the sheet.
        Query(d, QStringLiteral("update Фирмы set Firm='ООО «Вектор»', FirmFullName='ООО «Вектор» полностью', Active=:A where ID=1"))
            .bind(QStringLiteral("A"), d.dialect().GetBool(true))
            .exec();
        // Loaded after the update, so that the list of firms is read with the new names.
        LoadFirmList(d, ctx.session(), false, ctx.caches());
        client = insertClient(QStringLiteral("АО «Клиент»"));
        other = insertClient(QStringLiteral("ООО «Другой»"));
        o1 = insertOrder(client, QDate(2023, 3, 14), 500000);
        o2 = insertOrder(client, QDate(2023, 3, 15), 250000);
        o3 = insertOrder(client, QDate(2023, 3, 16), 100000);
        o4 = insertOrder(other, QDate(2023, 3, 16), 300000);
        // The sum is passed in, not added up from the orders: 500000 + 250000 kopecks make the
        // 750000 given here. Keep the two in step when an order's sum is changed.
        invoice = insertDoc(1, client, 7, QDate(2023, 3, 17), 750000, {o1, o2});
        act = insertDoc(3, client, 7, QDate(2023, 3, 17), 750000, {o1, o2});
        otherInvoice = insertDoc(1, other, 8, QDate(2023, 3, 18), 300000, {o4});
        desk = std::make_unique<TDesktopForm>(ctx);
        // Errors are gathered rather than shown. A test that expects none compares the list with
        // an empty one, and the test of refused changes counts them.
        ui::SetApplicationErrorReporter([this](const QString& message) { errors << message; });
        BindJournalCommands(*desk);
        BindDocumentsCommands(*desk);
        // Each notice to the mailer becomes one line of event, order and order list. With orders 1
        // and 2 paid together it reads "CLT_PAY 1 1,2".
        SetOrderEventMailer(desk->Host(), [this](const QString& event, int order, const QString& byOrders) {
            mails << QStringLiteral("%1 %2 %3").arg(event).arg(order).arg(byOrders);
        });
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1300, 850);
        // The desktop has to be shown, since Qt reports a child widget as visible only when its
        // parents are visible too, and many tests ask isVisible().
        desk->show();
        QApplication::setActiveWindow(desk.get());
        journalSettle();
    }
    // The desktop goes first, while the fixture is whole. Members are destroyed in reverse order
    // of declaration, so without this errors and mails, declared after desk, would be gone before
    // it, though the handlers bound above write to them.
    void TearDown() override { desk.reset(); }

    // Adds an active client and returns its ID. The name is not checked for duplicates, and the
    // test of two clients of one name relies on that.
    int insertClient(const QString& name)
    {
        Query q(m_db->db(), QStringLiteral("insert into Клиенты (Организация, ИННКПП, Активно) values (:N, '7701', :A)"));
        q.bind(QStringLiteral("N"), name).bind(QStringLiteral("A"), m_db->db().dialect().GetBool(true)).exec();
        return int(q.lastInsertId());
    }
    // Adds an order with its payment row and returns the order's ID. The sum is in kopecks: 500000
    // is 5000.00. The order starts and ends at 9:00 of the given day and has 0 in every document
    // link, that is, it belongs to no document yet.
    int insertOrder(int who, const QDate& day, qint64 kopecks)
    {
        db::Database& d = m_db->db();
        Query q(d, QStringLiteral("insert into Заказы (Клиент_ID, Фирма_ID, НачалоЗаказа, ОкончаниеЗаказа, Загрузка, Разгрузка, "
                                  "Водитель_ID, Автомобиль_ID, ТипТС_ID, Счет_ID, СФ_ID, Акт_ID, УПД_ID, Версия) "
                                  "values (:C, 1, :B, :B, 'Москва', 'Химки', 0, 0, 0, 0, 0, 0, 0, 0)"));
        q.bind(QStringLiteral("C"), who).bind(QStringLiteral("B"), QDateTime(day, QTime(9, 0))).exec();
        const int id = int(q.lastInsertId());
        // The sum and the paid flag live in this second table, keyed by the order. paid() reads
        // the flag here, so an order without this row would not serve the payment tests.
        Query p(d, QStringLiteral("insert into Оплата (Заказ_ID, СуммаКлиенту, ВалютаКлт, Валюта_ID, Нал, ОплатаКлиента) "
                                  "values (:ID, :S, 0, 1, 1, :N)"));
        p.bind(QStringLiteral("ID"), id)
            .bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(kopecks)))
            .bind(QStringLiteral("N"), d.dialect().GetBool(false))
            .exec();
        return id;
    }
    // Adds an unpaid document with VAT of 20 and rule 0 and returns its ID. The link is kept by
    // the orders, not by the document: each listed order gets the new ID in the column that
    // belongs to the kind.
    int insertDoc(int kind, int who, int number, const QDate& day, qint64 kopecks, const QList<int>& orders)
    {
        Query q(m_db->db(), QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, Фир_ID, НомерДок, Постфикс, ДатаДок, СуммаДок, "
                                           "СуммаОплач, Налог, NDSRule, ByOrderID, ПдрДок, TarifMode) "
                                           "values (:K, :C, 1, :N, '', :D, :S, 0, 20, 0, 0, :F, :F)"));
        q.bind(QStringLiteral("K"), kind)
            .bind(QStringLiteral("C"), who)
            .bind(QStringLiteral("N"), number)
            .bind(QStringLiteral("D"), QDateTime(day, QTime(0, 0)))
            .bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(kopecks)))
            .bind(QStringLiteral("F"), m_db->db().dialect().GetBool(false))
            .exec();
        const int id = int(q.lastInsertId());
        // Kind 1 is an invoice and 3 an act; any other kind falls to the third column. A column
        // name cannot be bound as a parameter, so it is put into the text of the query.
        const char* link = kind == 1 ? "Счет_ID" : kind == 3 ? "Акт_ID" : "УПД_ID";
        // An empty list leaves a document that no order names, as the test of registers without
        // orders needs.
        for (int o : orders)
            Query(m_db->db(), QStringLiteral("update Заказы set %1=%2 where ID=%3").arg(QString::fromUtf8(link)).arg(id).arg(o)).exec();
        return id;
    }
    // Returns the first column of the first row, or an invalid QVariant when there is no row.
    // toInt() turns that into 0 as well, so a check for 0 does not tell a stored zero from a
    // missing row.
    QVariant value(const QString& sql)
    {
        Query q(m_db->db(), sql);
        q.open();
        return q.eof() ? QVariant() : q.value(0);
    }
    Money money(const QString& sql) { return Money::fromVariant(value(sql)); }
    // The flag goes through the dialect because the way a boolean is stored depends on the
    // database.
    bool paid(int order)
    {
        return m_db->db().dialect().GetBoolValue(value(QStringLiteral("select ОплатаКлиента from Оплата where Заказ_ID=%1").arg(order)));
    }
    // "Счет-реестр" of the invoice from the journal, its orders given a
    // vehicle type, performer, vehicle and driver, as the register lists
    // them.
    void invoiceRegister(std::optional<office::Workbook>& book)
    {
        db::Database& d = m_db->db();
        auto add = [&d](const QString& sql) {
            Query q(d, sql);
            q.exec();
            return int(q.lastInsertId());
        };
        const int type = add(QStringLiteral("insert into ТС (Наименование) values ('Газель')"));
        const int worker = add(QStringLiteral("insert into Исполнители (Исполнитель) values ('ИП Сидоров')"));
        const int car = add(QStringLiteral("insert into Авто (Марка, Номер) values ('ГАЗель', 'А123ВС77')"));
        const int driver = add(QStringLiteral("insert into Водители (Водитель) values ('Кузнецов Олег Игоревич')"));
        // Both orders get the same four values, so the rows of the register differ by order and
        // sum.
        for (int o : {o1, o2})
            Query(d, QStringLiteral("update Заказы set ТипТС_ID=%1, Исполнитель_ID=%2, Автомобиль_ID=%3, Водитель_ID=%4 where ID=%5")
                         .arg(type).arg(worker).arg(car).arg(driver).arg(o))
                .exec();
        TPDLogForm* j = journal();
        // ASSERT macros return only from the function they stand in, and only from a void one.
        // That is why the workbook comes back through the parameter, and why callers wrap this
        // call in ASSERT_NO_FATAL_FAILURE before they use it.
        ASSERT_NE(j, nullptr);
        // Counted before the command, so that exactly one more opened file proves the workbook
        // read below to be the one just made.
        const int shown = int(opener->opened.size());
        select(j, {invoice});
        j->GetInvoiceReestrBtn->trigger();
        journalSettle();
        EXPECT_EQ(errors, QStringList());
        ASSERT_EQ(int(opener->opened.size()), shown + 1);
        book.emplace(office::Workbook::open(opener->opened.last()));
    }
    // Opens the journal by its desktop command and returns it, or null when the command is
    // missing, refuses to run or leaves another window active. Callers assert the result before
    // use. Changes to rows or rights that the journal should see from the start must be made
    // before this call.
    TPDLogForm* journal()
    {
        if (!desk->Command(cmd::PDManagerBtn) || !desk->RunCommand(cmd::PDManagerBtn))
            return nullptr;
        // The events are settled first, so that the active child asked for next is the journal
        // just opened.
        journalSettle();
        auto* j = qobject_cast<TPDLogForm*>(desk->ActiveChild());
        if (j)
            j->SetPeriod(7);  // the year
        return j;
    }
    // Finds the first open child window of type T, or null when there is none. The tests use it
    // both ways: to get hold of a window a command opened, and to prove that a window closed after
    // "Сохранить" or "Отмена".
    template <class T>
    T* window()
    {
        for (TChildForm* c : desk->ChildWindows())
            if (auto* w = qobject_cast<T*>(c))
                return w;
        return nullptr;
    }
    // Makes the given documents the whole selection. Row r of the table is taken to show
    // Rows()[r]. IDs that the current filter hides are passed over in silence, so set the filters
    // first.
    void select(TPDLogForm* j, const QList<int>& ids)
    {
        j->Actions->clearSelection();
        for (int r = 0; r < j->Rows().size(); ++r)
            if (ids.contains(j->Rows()[r].id)) {
                // Select without Clear adds the row to those chosen before, which is how several
                // documents end up selected together. The last match is also left as the current
                // row.
                j->Actions->setCurrentCell(r, 1, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
    }

    // The database and the context stand before desk in this list because the desktop works on
    // them until it is destroyed.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    test::TempDir data;
    // Shared with the context: the application writes to these two objects and the tests read from
    // them what was opened and what was asked.
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    // Filled by the two handlers bound in SetUp, in the order of the calls, and never cleared
    // between the steps of a test, so counts add up.
    QStringList errors, mails;
    int client = 0, other = 0, o1 = 0, o2 = 0, o3 = 0, o4 = 0, invoice = 0, act = 0, otherInvoice = 0;
};

// One journal is carried through all the steps, and later steps build on earlier ones: the totals
// window shows 7500 paid only because the invoice was paid before it.
TEST_F(PDJournalWindow, FiltersPayTotalsAndExport)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    // The invoice, the act and the other client's invoice, all dated within the year that
    // journal() sets.
    ASSERT_EQ(j->Rows().size(), 3);
    EXPECT_TRUE(j->InvoicePaymentBtn->isEnabled());
    EXPECT_TRUE(j->ExportXMLBtn->isVisible());
    EXPECT_FALSE(j->ImportBtn->isVisible());
    // The copy counts as the data folder keeps them (none yet: 1, 1, 2, 2).
    EXPECT_EQ(j->PDCopy3->text(), QStringLiteral("2"));

    // The invoices of one client.
    j->DocType->setCurrentIndex(1);
    j->ClientName->setCurrentIndex(j->ClientName->findText(QStringLiteral("АО «Клиент»")));
    // Of the three documents, the filter by kind drops the act and the filter by client drops the
    // other invoice. Index 1 of the kinds stands for invoices, 3 for acts and 0 for all.
    ASSERT_EQ(j->Rows().size(), 1);
    EXPECT_EQ(j->Rows().first().id, invoice);

    // "Провести оплату" with its panel: the date and the payment order.
    QEvent enter(QEvent::Enter);
    // The panel opens when the pointer comes over the button, not on a click, so the event of
    // entering is sent by hand.
    QApplication::sendEvent(j->InvoicePaymentBtn, &enter);
    EXPECT_TRUE(j->PaymentPanel->isVisible());
    j->InvoicePaymentDate->setDate(QDate(2023, 3, 19));
    j->PaymentOrder->setText(QStringLiteral("ПП 44"));
    select(j, {invoice});
    j->InvoicePaymentBtn->click();
    journalSettle();
    EXPECT_EQ(errors, QStringList());
    // Paying from the journal books the whole sum of the document; no amount is typed in.
    EXPECT_EQ(money(QStringLiteral("select СуммаОплач from Платежи where ID=%1").arg(invoice)), Money::fromKopecks(750000));
    EXPECT_EQ(value(QStringLiteral("select PaymentOrder from Платежи where ID=%1").arg(invoice)).toString(), QStringLiteral("ПП 44"));
    // The payment reaches the orders of the invoice, o1 and o2. The client's third order is on no
    // invoice and stays unpaid.
    EXPECT_TRUE(paid(o1));
    EXPECT_TRUE(paid(o2));
    EXPECT_FALSE(paid(o3));
    // One notice for the whole invoice, under its first order and with the list of both. The first
    // arg() fills both places of %1, so o1 comes twice.
    EXPECT_EQ(mails, QStringList{QStringLiteral("CLT_PAY %1 %1,%2").arg(o1).arg(o2)});
    // Row 0 is the invoice, since the filters leave nothing else. Column 6 holds the paid sum and
    // column 7 the day of payment, both refreshed without reopening the journal.
    EXPECT_EQ(j->Actions->item(0, 6)->text(), QStringLiteral("7500.00"));
    EXPECT_EQ(j->Actions->item(0, 7)->text(), QStringLiteral("19.03.2023"));
    // The number of the payment order is cleared once used, so the next payment does not carry it
    // on by accident.
    EXPECT_TRUE(j->PaymentOrder->text().isEmpty());
    // Paid already: asked, "Нет" pays nothing again.
    messages->answers = {false};
    // Nothing is selected anew: the invoice is still the chosen row after its refresh.
    j->InvoicePaymentBtn->click();
    journalSettle();
    ASSERT_FALSE(messages->shown.isEmpty());
    EXPECT_EQ(messages->shown.last().title, QStringLiteral("Уже оплачен"));
    // Still the one notice of the first payment.
    EXPECT_EQ(mails.size(), 1);

    // The totals of the invoices, from the ribbon while the journal is in front.
    j->DocType->setCurrentIndex(0);
    j->ClientName->setCurrentIndex(0);
    ASSERT_EQ(j->Rows().size(), 3);
    select(j, {invoice});
    desk->Host().ShowChild(j);
    ASSERT_TRUE(desk->RunCommand(cmd::TotalCalcBtn));
    journalSettle();
    TPDTotalForm* t = window<TPDTotalForm>();
    ASSERT_NE(t, nullptr);
    // The totals count the invoices the journal shows, not the selected one alone: 7500 + 3000 =
    // 10500. The act for the same orders is left out, or they would be counted twice.
    EXPECT_TRUE(t->Total->text().startsWith(QStringLiteral("10 500,00"))) << t->Total->text().toStdString();
    EXPECT_TRUE(t->Paid->text().startsWith(QStringLiteral("7 500,00")));
    // What is still owed is the other client's invoice: 10500 - 7500 = 3000.
    EXPECT_TRUE(t->Must->text().startsWith(QStringLiteral("3 000,00")));
    EXPECT_EQ(t->PDCountLabel->text(), QStringLiteral("Количество счетов:  2"));
    t->CancelBtn->click();
    journalSettle();

    // The journal into a workbook, shown.
    const int shown = int(opener->opened.size());
    j->PDExportBtn->trigger();
    journalSettle();
    ASSERT_EQ(int(opener->opened.size()), shown + 1);
    office::Workbook book = office::Workbook::open(opener->opened.last());
    office::Sheet& s = book.sheet(1);
    // The working firm filters the journal: its full name heads the sheet.
    EXPECT_TRUE(s.text({1, 1}).startsWith(QStringLiteral("ООО «Вектор» полностью\nЖурнал платежных документов\nс 01.01.2023 по 31.12.2023"))) << s.text({1, 1}).toStdString();
    // The rows of the sheet count from 1 and two rows of headings come first, so table row 0 is
    // sheet row 3. The column numbers compared are the same on both sides.
    for (int r = 0; r < j->Rows().size(); ++r) {
        EXPECT_EQ(s.text({r + 3, 2}), j->Actions->item(r, 2)->text()) << r;
        EXPECT_EQ(s.text({r + 3, 3}), j->Actions->item(r, 3)->text()) << r;
        EXPECT_EQ(s.text({r + 3, 4}), j->Actions->item(r, 4)->text()) << r;
    }
    // With three documents in rows 3 to 5 the total stands in row 7, as 3 + 4. It is the sum of
    // the two invoices, 10500; with the act it would be 18000.
    EXPECT_EQ(s.value({int(j->Rows().size()) + 4, 5}), office::Value(10500.0));
    Query log(m_db->db(), QStringLiteral("select count(*) from Протокол where Действие='Экспорт журнала ПД в Excel'"));
    log.open();
    // The count has no alias in the query, so its column is read by whatever name the database
    // gave it. One export leaves one entry in the audit.
    EXPECT_EQ(log.integer(log.fieldNames().value(0)), 1);
    EXPECT_EQ(errors, QStringList());
}

// The journal shows the invoice unpaid while another workstation pays it
// (18.03, "ПП 5"). "Провести оплату" then asks as of an invoice paid
// already: "Нет" keeps the first payment (its day, payment order and
// orders' days) and sends no second notice; "Да" pays it again.
TEST_F(PDJournalWindow, AnInvoicePaidElsewhereMeanwhileIsAskedBeforeItIsPaidAgain)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    db::Database& d = m_db->db();
    // Written straight to the database after the journal has loaded, so the rows in memory still
    // hold the invoice as unpaid. Were it done before journal(), the journal would know of the
    // payment and the case would not arise.
    Query(d, QStringLiteral("update Платежи set СуммаОплач=СуммаДок, ДатаОплСч=:D, PaymentOrder='ПП 5' where ID=%1").arg(invoice))
        .bind(QStringLiteral("D"), QDateTime(QDate(2023, 3, 18), QTime(0, 0)))
        .exec();
    // The payment elsewhere marks the orders too, with its own day, so that a second payment would
    // show by a changed day.
    Query(d, QStringLiteral("update Оплата set ОплатаКлиента=:Y, ОплКлтДата=:D where Заказ_ID in (%1, %2)").arg(o1).arg(o2))
        .bind(QStringLiteral("Y"), d.dialect().GetBool(true))
        .bind(QStringLiteral("D"), QDateTime(QDate(2023, 3, 18), QTime(0, 0)))
        .exec();
    j->InvoicePaymentDate->setDate(QDate(2023, 3, 19));
    j->PaymentOrder->setText(QStringLiteral("ПП 44"));
    select(j, {invoice});
    messages->answers = {false};
    // The question can come only from reading the invoice again at the click, for the row on the
    // screen says nothing is paid.
    j->InvoicePaymentBtn->click();
    journalSettle();
    EXPECT_EQ(errors, QStringList());
    ASSERT_FALSE(messages->shown.isEmpty());
    EXPECT_EQ(messages->shown.last().title, QStringLiteral("Уже оплачен"));
    // Had the payment gone through, this would be "ПП 44" and the days below would be 19.03.
    EXPECT_EQ(value(QStringLiteral("select PaymentOrder from Платежи where ID=%1").arg(invoice)).toString(), QStringLiteral("ПП 5"));
    EXPECT_EQ(value(QStringLiteral("select ДатаОплСч from Платежи where ID=%1").arg(invoice)).toDateTime().date(), QDate(2023, 3, 18));
    EXPECT_EQ(value(QStringLiteral("select ОплКлтДата from Оплата where Заказ_ID=%1").arg(o1)).toDateTime().date(), QDate(2023, 3, 18));
    EXPECT_TRUE(mails.isEmpty());
    // The row shows the payment made elsewhere.
    const auto row = std::find_if(j->Rows().cbegin(), j->Rows().cend(), [this](const PDLogRow& r) { return r.id == invoice; });
    // Asserted because the row is dereferenced next.
    ASSERT_NE(row, j->Rows().cend());
    EXPECT_EQ(row->paid, Money::fromKopecks(750000));
    EXPECT_EQ(row->payDate, QDate(2023, 3, 18));

    // Asked again by the journal itself now; "Да" pays it with the new day.
    j->PaymentOrder->setText(QStringLiteral("ПП 44"));
    select(j, {invoice});
    messages->answers = {true};
    // The date field still holds the 19.03 set before the refusal, and this is the day the second
    // payment is expected to store.
    j->InvoicePaymentBtn->click();
    journalSettle();
    EXPECT_EQ(value(QStringLiteral("select PaymentOrder from Платежи where ID=%1").arg(invoice)).toString(), QStringLiteral("ПП 44"));
    EXPECT_EQ(value(QStringLiteral("select ДатаОплСч from Платежи where ID=%1").arg(invoice)).toDateTime().date(), QDate(2023, 3, 19));
    // One notice in all: the refused payment sent none and the confirmed one sent its own.
    EXPECT_EQ(mails, QStringList{QStringLiteral("CLT_PAY %1 %1,%2").arg(o1).arg(o2)});
    EXPECT_EQ(errors, QStringList());
}

// "Есть" of a client with electronic document flow: the flow's mark in
// words (received, sent or neither); the other client's documents keep
// their pictures.
TEST_F(PDJournalWindow, TheMarksOfAClientWithElectronicFlow)
{
    // A filled DocExchange is what marks the client as using the electronic flow. The other client
    // is left without it for comparison.
    Query(m_db->db(), QStringLiteral("update Клиенты set DocExchange='2BM-7701' where ID=%1").arg(client)).exec();
    Query(m_db->db(), QStringLiteral("update Платежи set Orig=:Y where ID=%1").arg(act))
        .bind(QStringLiteral("Y"), m_db->db().dialect().GetBool(true))
        .exec();
    // Both invoices are marked as sent, so the only difference between them in column 9 is the
    // client's flow.
    Query(m_db->db(), QStringLiteral("update Платежи set Sent=:Y where ID in (%1, %2)").arg(invoice).arg(otherInvoice))
        .bind(QStringLiteral("Y"), m_db->db().dialect().GetBool(true))
        .exec();
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(j->Rows().size(), 3);
    // Keyed by document ID, so the test does not depend on the order of the rows. The items are
    // good only until the journal refreshes its rows, and the last check therefore takes the item
    // from the table again.
    QHash<int, QTableWidgetItem*> marks;
    for (int r = 0; r < j->Rows().size(); ++r)
        marks.insert(j->Rows()[r].id, j->Actions->item(r, 9));
    EXPECT_EQ(marks.value(invoice)->text(), QStringLiteral("► ЭДО"));
    EXPECT_EQ(marks.value(act)->text(), QStringLiteral("✔ ЭДО"));
    // No decoration means no picture: words replace it for this client, while the other client's
    // row has a picture and no text.
    EXPECT_TRUE(marks.value(invoice)->data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(marks.value(otherInvoice)->text().isEmpty());
    EXPECT_FALSE(marks.value(otherInvoice)->data(Qt::DecorationRole).isNull());
    // Neither sent nor received: the flow alone.
    Query(m_db->db(), QStringLiteral("update Платежи set Sent=:N where ID=%1").arg(invoice))
        .bind(QStringLiteral("N"), m_db->db().dialect().GetBool(false))
        .exec();
    // The flag was changed behind the journal's back; this call brings the one document up to date
    // in the table.
    j->UpdatePD(invoice);
    for (int r = 0; r < j->Rows().size(); ++r)
        if (j->Rows()[r].id == invoice) {
            EXPECT_EQ(j->Actions->item(r, 9)->text(), QStringLiteral("ЭДО"));
        }
}

// A deletion or a payment that the database refuses is reported and
// stored not at all; the journal's filters and refreshes go on working.
TEST_F(PDJournalWindow, AFailedDeletionOrPaymentLeavesTheFiltersWorking)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(j->Rows().size(), 3);
    // Removing a table the deletion works with makes the database refuse it after the question has
    // been answered.
    Query(m_db->db(), QStringLiteral("drop table КлтЧастПлат")).exec();
    select(j, {invoice});
    messages->answers = {true};
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // The key goes to the journal window itself, the same way as in the test of a deletion that
    // succeeds.
    QApplication::sendEvent(j, &del);
    journalSettle();
    EXPECT_EQ(errors.size(), 1);
    // The invoice is still there, so the refused deletion left nothing half done.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Платежи where ID=%1").arg(invoice)).toInt(), 1);
    j->DocType->setCurrentIndex(3);
    // Kind 3 leaves only the act. A filter that still changes the rows shows that the failure did
    // not leave the journal stuck.
    ASSERT_EQ(j->Rows().size(), 1);
    EXPECT_EQ(j->Rows().first().id, act);
    j->DocType->setCurrentIndex(0);
    ASSERT_EQ(j->Rows().size(), 3);

    // The payment needs this table for the parts paid on orders, so it fails in its turn.
    Query(m_db->db(), QStringLiteral("drop table ЧастОпл")).exec();
    select(j, {invoice});
    j->InvoicePaymentBtn->click();
    journalSettle();
    // The list still holds the error of the deletion, hence two.
    EXPECT_EQ(errors.size(), 2);
    // The paid sum is still zero: the payment was taken back as a whole when its step on the
    // orders failed.
    EXPECT_EQ(money(QStringLiteral("select СуммаОплач from Платежи where ID=%1").arg(invoice)), Money());
    j->DocType->setCurrentIndex(1);
    // Both invoices, the one that was to be deleted included.
    EXPECT_EQ(j->Rows().size(), 2);
}

// First a part of the sum is entered in the card, then the invoice is paid whole through its list
// of part payments, and last that payment is removed. After each step the orders, the journal or
// the card must follow.
TEST_F(PDJournalWindow, TheCardBooksAPartAndTheInvoicesPartPayments)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    select(j, {invoice});
    j->PDEditBtn->trigger();
    journalSettle();
    TPDEditForm* card = window<TPDEditForm>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->NewMoney->isVisible());
    EXPECT_TRUE(card->PaymentHistoryBtn->isVisible());
    // The day of payment can be set only once there is a sum, which the next lines show by
    // entering one.
    EXPECT_FALSE(card->PayDate->isEnabled());
    card->NewMoney->setValue(Money::fromKopecks(600000));
    EXPECT_TRUE(card->PayDate->isEnabled());
    card->PayDate->setDate(QDate(2023, 3, 19));
    card->Sent->click();
    EXPECT_TRUE(card->SentDate->isVisible());
    card->OKBtn->click();
    journalSettle();
    // When saving is refused the card stays open; the last message is then printed to tell why.
    EXPECT_EQ(window<TPDEditForm>(), nullptr) << messages->last().toStdString();
    // The 6000 is spread over the orders in turn: o1 takes its 5000 and is paid, and the 1000 left
    // is kept as a part of o2's 2500.
    EXPECT_TRUE(paid(o1));
    EXPECT_FALSE(paid(o2));
    EXPECT_EQ(money(QStringLiteral("select ЧастОплСум from ЧастОпл where Заказ_ID=%1").arg(o2)), Money::fromKopecks(100000));
    // No day was typed in: ticking the mark took today's date from the fixed clock.
    EXPECT_EQ(value(QStringLiteral("select SentDate from Платежи where ID=%1").arg(invoice)).toDateTime().date(), QDate(2023, 3, 20));
    // The journal's row followed.
    EXPECT_EQ(j->Actions->item(0, 6)->text(), QStringLiteral("6000.00"));

    // The invoice's part payments from the card: one more pays it whole.
    select(j, {invoice});
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    // F2 in the journal opens the same card as the menu command used above.
    QApplication::sendEvent(j, &f2);
    journalSettle();
    card = window<TPDEditForm>();
    ASSERT_NE(card, nullptr);
    // The signal is emitted directly, without a mouse click on the link.
    card->PaymentHistoryBtn->clicked();
    journalSettle();
    TPiecePaymentForm* list = window<TPiecePaymentForm>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Платежи клиента по счету — 7"));
    // The 6000 entered in the card is not a part payment of this list, so the list starts empty,
    // and its header is hidden while it is.
    EXPECT_EQ(list->Grid->rowCount(), 0);
    EXPECT_FALSE(list->Grid->horizontalHeader()->isVisible());
    list->NewBtn->click();
    journalSettle();
    TPieceEditForm* piece = window<TPieceEditForm>();
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->windowTitle(), QStringLiteral("Добавление платежа клиента по счету — 7"));
    piece->PaySumm->setValue(Money::fromKopecks(750000));
    piece->OKBtn->click();
    journalSettle();
    EXPECT_EQ(window<TPieceEditForm>(), nullptr) << messages->last().toStdString();
    EXPECT_EQ(list->Grid->rowCount(), 1);
    // The open card follows the list: the paid sum becomes the total of the part payments, 7500,
    // and not 6000 + 7500 = 13500.
    EXPECT_EQ(card->NewMoney->value(), Money::fromKopecks(750000));
    EXPECT_TRUE(paid(o2));
    // Once o2 is paid whole, its record of a part is removed.
    EXPECT_EQ(value(QStringLiteral("select count(*) from ЧастОпл where Заказ_ID=%1").arg(o2)).toInt(), 0);
    // The part paid the first order (its notice), the whole paid both.
    EXPECT_EQ(mails, (QStringList{QStringLiteral("CLT_PAY %1 %1").arg(o1), QStringLiteral("CLT_PAY %1 %1,%2").arg(o1).arg(o2)}));
    // Removed again (asked first): the invoice and its orders follow at once.
    messages->answers = {true};
    list->DeleteBtn->click();
    journalSettle();
    EXPECT_EQ(list->Grid->rowCount(), 0);
    // With the only part payment gone the invoice has nothing paid, so the order loses its mark.
    EXPECT_FALSE(paid(o2));
    card->CancelBtn->click();
    journalSettle();
    // Closing the card also closes the list opened from it.
    EXPECT_EQ(window<TPiecePaymentForm>(), nullptr);
    EXPECT_EQ(errors, QStringList());
}

// The card of an invoice kept without a number of its own (its whole
// designation in the postfix): its part payments' list and card name it by
// the postfix alone, and so does the audit of a part payment.
TEST_F(PDJournalWindow, ThePartPaymentsOfAnInvoiceWithoutANumberNameItsPostfix)
{
    // Done before the journal opens, so that the journal, the card and the list all start from the
    // invoice without a number.
    Query(m_db->db(), QStringLiteral("update Платежи set НомерДок=0, Постфикс='АБ-0012' where ID=:ID")).bind(QStringLiteral("ID"), invoice).exec();
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    select(j, {invoice});
    j->PDEditBtn->trigger();
    journalSettle();
    TPDEditForm* card = window<TPDEditForm>();
    ASSERT_NE(card, nullptr);
    card->PaymentHistoryBtn->clicked();
    journalSettle();
    TPiecePaymentForm* list = window<TPiecePaymentForm>();
    ASSERT_NE(list, nullptr);
    // The number 0 must not appear in front of the postfix.
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Платежи клиента по счету — АБ-0012"));
    list->NewBtn->click();
    journalSettle();
    TPieceEditForm* piece = window<TPieceEditForm>();
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->windowTitle(), QStringLiteral("Добавление платежа клиента по счету — АБ-0012"));
    piece->PaySumm->setValue(Money::fromKopecks(100000));
    piece->OKBtn->click();
    journalSettle();
    EXPECT_EQ(window<TPieceEditForm>(), nullptr) << messages->last().toStdString();
    // The text is compared whole, so an entry that named the invoice as "0АБ-0012" would not be
    // counted.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Протокол where Действие='Добавление частичного платежа клиента по счету № АБ-0012'"))
                  .toInt(),
              1);
    card->CancelBtn->click();
    journalSettle();
}

// "Отправить @" of an act kept without a number of its own (its whole
// designation in the postfix, as the accounting exchange enters it): the
// letter names it by its postfix alone, as the act bears it.
TEST_F(PDJournalWindow, TheLetterNamesADocumentWithoutANumberByItsPostfix)
{
    QList<PayDocsMail> sent;
    // Letters are collected in the list instead of being sent.
    SetPayDocsMailer(desk->Host(), [&sent](const PayDocsMail& m) { sent << m; });
    Query(m_db->db(), QStringLiteral("update Платежи set НомерДок=0, Постфикс='АБ-0007' where ID=:ID")).bind(QStringLiteral("ID"), act).exec();
    Query(m_db->db(), QStringLiteral("update Фирмы set INNKPP='7701234567/770101001', Address='Москва', BankName='Банк', BIK='044525111', "
                                     "BankAccount='40702810000000000555', CorAccount='30101810000000000111' where ID=1"))
        .exec();
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    select(j, {act});
    j->SendBtn->click();
    journalSettle();
    ASSERT_EQ(sent.size(), 1) << errors.join(u'|').toStdString() << (messages->shown.isEmpty() ? std::string() : messages->shown.last().html.toStdString());
    // The same rule as for the invoice: a number of 0 is left out and the postfix stands alone.
    EXPECT_EQ(sent[0].description, QStringLiteral("Акт № АБ-0007"));
}

// The invoice's payer is a client since deactivated: it is not in the list
// of payers to choose from, and "Сохранить" for another change keeps it as
// the payer rather than giving the invoice back to its own client.
TEST_F(PDJournalWindow, RequisitesKeepAPayerNoLongerListed)
{
    db::Database& d = m_db->db();
    // The payer is set first and only then deactivated; the invoice goes on naming a client that
    // the list of payers no longer offers.
    Query(d, QStringLiteral("update Платежи set Плательщик_ID=%1 where ID=%2").arg(other).arg(invoice)).exec();
    Query(d, QStringLiteral("update Клиенты set Активно=:N where ID=%1").arg(other)).bind(QStringLiteral("N"), d.dialect().GetBool(false)).exec();
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    select(j, {invoice});
    j->PDChangeBtn->trigger();
    journalSettle();
    TPDRequisitesForm* w = window<TPDRequisitesForm>();
    ASSERT_NE(w, nullptr);
    // Passing through the list with Tab chooses nobody.
    QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w->Parties, &tab);
    // The VAT rate is changed from 20 to 10 so that there is something to store besides the payer,
    // and the check below proves that the saving took place.
    w->NDS->setText(QStringLiteral("10"));
    w->OKBtn->click();
    journalSettle();
    EXPECT_EQ(window<TPDRequisitesForm>(), nullptr) << messages->last().toStdString();
    EXPECT_EQ(value(QStringLiteral("select Налог from Платежи where ID=%1").arg(invoice)).toInt(), 10);
    // An empty choice in the list must not be stored over the payer the invoice has.
    EXPECT_EQ(value(QStringLiteral("select Плательщик_ID from Платежи where ID=%1").arg(invoice)).toInt(), other);
    EXPECT_EQ(errors, QStringList());
}

// The window of requisites is opened three times on one invoice: changes given up, changes stored,
// and the attempt to take out every order. Each pass starts from what the one before left in the
// database.
TEST_F(PDJournalWindow, RequisitesOrdersAndCancel)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    select(j, {invoice});
    j->PDChangeBtn->trigger();
    journalSettle();
    TPDRequisitesForm* w = window<TPDRequisitesForm>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->PDCountLabel->text(), QStringLiteral("Количество документов:  1"));
    EXPECT_TRUE(w->Pages->isTabVisible(2));
    // The orders of the invoice, o1 in row 0 and o2 in row 1.
    ASSERT_EQ(w->Orders->rowCount(), 2);
    // One out, one in, then "Отмена": nothing stored.
    w->Orders->selectRow(1);
    messages->answers = {true};
    // The order leaves the list in the window only. The database learns of it when the window is
    // saved, which is what makes "Отмена" possible.
    w->RemoveOrderBtn->click();
    EXPECT_EQ(w->Orders->rowCount(), 1);
    w->AddOrderBtn->click();
    journalSettle();
    TSelectOrderForm* picker = window<TSelectOrderForm>();
    ASSERT_NE(picker, nullptr);
    // The other client's order is not offered.
    ASSERT_EQ(picker->Grid->rowCount(), 2);  // the one taken out and the free one
    picker->Grid->selectRow(1);
    picker->OKBtn->click();
    journalSettle();
    // Row 1 of the picker was o3, which takes the place of o2 in the window's list.
    EXPECT_EQ(w->OrderIds(), (QList<int>{o1, o3}));
    w->CancelBtn->click();
    journalSettle();
    // Both links are as before: o2 is still on the invoice and o3 on none.
    EXPECT_EQ(value(QStringLiteral("select Счет_ID from Заказы where ID=%1").arg(o2)).toInt(), invoice);
    EXPECT_EQ(value(QStringLiteral("select Счет_ID from Заказы where ID=%1").arg(o3)).toInt(), 0);

    // Again, stored: the links and the sum follow; the last order stays.
    j->PDChangeBtn->trigger();
    journalSettle();
    w = window<TPDRequisitesForm>();
    ASSERT_NE(w, nullptr);
    w->AddOrderBtn->click();
    journalSettle();
    picker = window<TSelectOrderForm>();
    ASSERT_NE(picker, nullptr);
    // This time nothing was taken out, so o3 is the only order on offer and stands in row 0.
    picker->Grid->selectRow(0);
    picker->OKBtn->click();
    journalSettle();
    w->WithoutNDS->setChecked(true);
    w->OKBtn->click();
    journalSettle();
    EXPECT_EQ(window<TPDRequisitesForm>(), nullptr) << messages->last().toStdString();
    EXPECT_EQ(value(QStringLiteral("select Счет_ID from Заказы where ID=%1").arg(o3)).toInt(), invoice);
    // The sum is worked out anew from the orders: 5000 + 2500 + 1000 = 8500.
    EXPECT_EQ(money(QStringLiteral("select СуммаДок from Платежи where ID=%1").arg(invoice)), Money::fromKopecks(850000));
    // "Without VAT" is stored as -1, apart from a rate of 0, and the journal shows it as a dash.
    EXPECT_EQ(value(QStringLiteral("select Налог from Платежи where ID=%1").arg(invoice)).toInt(), -1);
    EXPECT_EQ(j->Actions->item(0, 11)->text(), QStringLiteral("—"));

    j->PDChangeBtn->trigger();
    journalSettle();
    w = window<TPDRequisitesForm>();
    ASSERT_NE(w, nullptr);
    // The invoice now has three orders. Row 0 is taken out each time because the rest move up, and
    // each removal gets its own "Да".
    for (int i = 0; i < 2; ++i) {
        w->Orders->selectRow(0);
        messages->answers = {true};
        w->RemoveOrderBtn->click();
    }
    EXPECT_EQ(w->Orders->rowCount(), 1);
    w->Orders->selectRow(0);
    // No answer is prepared here: the last order is refused with a message before any question,
    // since a document may not be left without orders.
    w->RemoveOrderBtn->click();
    EXPECT_EQ(messages->shown.last().title, QStringLiteral("Ошибка удаления"));
    w->CancelBtn->click();
    journalSettle();
    EXPECT_EQ(errors, QStringList());
}

// The marks are set on three documents at once, and then one of them is deleted.
TEST_F(PDJournalWindow, MarksOfManyDocumentsAndDeletion)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    select(j, {invoice, act, otherInvoice});
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QApplication::sendEvent(j, &f3);
    journalSettle();
    TSetOrigForm* marks = window<TSetOrigForm>();
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->PDCountLabel->text(), QStringLiteral("Количество документов:  3"));
    // The date of sending stays hidden until the mark is ticked.
    EXPECT_FALSE(marks->SentDate->isVisible());
    marks->Sent->click();
    EXPECT_TRUE(marks->SentDate->isVisible());
    marks->OKBtn->click();
    journalSettle();
    EXPECT_EQ(window<TSetOrigForm>(), nullptr);
    // One press of "Сохранить" dates all the chosen documents, whatever their kind or client.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Платежи where SentDate is not null")).toInt(), 3);
    // No client here uses the electronic flow, so the mark is a picture and not words.
    EXPECT_FALSE(j->Actions->item(0, 9)->data(Qt::DecorationRole).isNull());

    // The act deleted after the question; the invoice keeps its orders.
    select(j, {act});
    messages->answers = {true};
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(j, &del);
    journalSettle();
    EXPECT_EQ(messages->shown.last().title, QStringLiteral("Подтверждение удаления"));
    // The question names the kind as well as the number. Here that matters: the invoice for the
    // same orders is number 7 too.
    EXPECT_EQ(messages->shown.last().html, QStringLiteral("Вы действительно хотите <b>удалить Акт № 7?</b>"));
    EXPECT_EQ(j->Rows().size(), 2);
    // Deleting the act sets the order's link to it back to 0, so the order can go on another act.
    // The link to the invoice is a column of its own and stays.
    EXPECT_EQ(value(QStringLiteral("select Акт_ID from Заказы where ID=%1").arg(o1)).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select Счет_ID from Заказы where ID=%1").arg(o1)).toInt(), invoice);
    EXPECT_EQ(errors, QStringList());
}

TEST_F(PDJournalWindow, WithoutRightsTheCommandsDoNothing)
{
    // Taken away before the journal is opened, since it sets up its buttons from the rights when
    // it is made.
    ctx.rights().ACCESS_PD_CLT_EDIT = false;
    ctx.rights().ACCESS_PD_CLT_DEL = false;
    ctx.rights().ACCESS_PD_CLT_DOC = false;
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    EXPECT_FALSE(j->InvoicePaymentBtn->isEnabled());
    EXPECT_FALSE(j->DocMenuBtn->isVisible());
    select(j, {invoice});
    // The handlers are called directly. A click on a disabled button does nothing in Qt and would
    // prove only that the button is disabled, whereas keys such as F2 and Delete also lead to
    // these actions, so each must check the right itself.
    j->PDEdit();
    j->PDChange();
    j->PDOrig();
    j->PDDelete();
    j->InvoicePaymentBtnClick();
    journalSettle();
    EXPECT_EQ(window<TPDEditForm>(), nullptr);
    EXPECT_EQ(window<TPDRequisitesForm>(), nullptr);
    EXPECT_EQ(window<TSetOrigForm>(), nullptr);
    EXPECT_EQ(j->Rows().size(), 3);
    EXPECT_EQ(money(QStringLiteral("select СуммаОплач from Платежи where ID=%1").arg(invoice)), Money());
}

// Opens the four windows of the journal at two font sizes and looks for texts that do not fit.
TEST_F(PDJournalWindow, TheNewWindowsFitTheirTexts)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    select(j, {invoice});
    for (const int points : {9, 12}) {
        // The size is set before the windows are opened, so that they are laid out with it.
        const test::AppFontSize font(points);
        j->PDEditBtn->trigger();
        j->PDChangeBtn->trigger();
        j->PDOrigBtn->trigger();
        j->PDTotalBtn->trigger();
        journalSettle();
        for (TChildForm* c : desk->ChildWindows()) {
            // The journal must stay open for the next size, since the commands are run from it,
            // and the list of orders is not one of the windows checked.
            if (c == j || c == desk->MDI_OrdersListForm)
                continue;
            // Texts are measured only after the layouts have taken their final sizes.
            test::SettleLayouts();
            EXPECT_EQ(test::TextFaults(c), QStringList()) << c->objectName().toStdString() << " " << points;
            // Closed so that the next pass builds each window anew at the larger font.
            c->CloseWindow();
        }
        journalSettle();
    }
}

// "Акт-реестр (подробный)" of the report menu: the chosen act's orders, the
// act's number in the title, shown; nothing chosen, asked to choose.
TEST_F(PDJournalWindow, TheDetailedActRegisterOfTheChosenAct)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    EXPECT_TRUE(j->PDActDetailedBtn->isVisible());
    select(j, {act});
    const int shown = int(opener->opened.size());
    j->PDActDetailedBtn->trigger();
    journalSettle();
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(int(opener->opened.size()), shown + 1);
    office::Workbook book = office::Workbook::open(opener->opened.last());
    office::Sheet& s = book.sheet(1);
    EXPECT_TRUE(s.text({1, 1}).startsWith(QStringLiteral("Акт-реестр № "))) << s.text({1, 1}).toStdString();
    // The day is that of the act, not the fixed today, 20.03.
    EXPECT_TRUE(s.text({1, 1}).endsWith(QStringLiteral(" от 17.03.2023"))) << s.text({1, 1}).toStdString();
    EXPECT_EQ(s.value({14, 13}), office::Value(7500.0));  // two orders: rows 12 and 13, the total in 14
    // The VAT lies within the sum under rule 0: 7500 × 20 / 120 = 1250.
    EXPECT_EQ(s.value({15, 13}), office::Value(1250.0));
}

// "Акт-реестр (подробный)" of an act issued with its VAT on top of the sums
// while the settings now take it out of them: the total and the VAT as the
// act bears them.
TEST_F(PDJournalWindow, TheDetailedActRegisterCountsTheVatByTheActsRule)
{
    // The settings and the act are made to disagree: 0 takes the VAT out of the sums, 2 on the act
    // adds it on top.
    ctx.settings().SaveConstantValue(QStringLiteral("НДС_Правило"), QStringLiteral("0"));
    Query(m_db->db(), QStringLiteral("update Платежи set Налог=20, NDSRule=2 where ID=%1").arg(act)).exec();
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    select(j, {act});
    const int shown = int(opener->opened.size());
    j->PDActDetailedBtn->trigger();
    journalSettle();
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(int(opener->opened.size()), shown + 1);
    office::Workbook book = office::Workbook::open(opener->opened.last());
    office::Sheet& s = book.sheet(1);
    // 7500 and 20 % of it on top.
    EXPECT_EQ(s.value({14, 13}), office::Value(9000.0));
    // 7500 × 20 / 100 = 1500. By the rule in the settings it would be 1250 and the total above
    // 7500.
    EXPECT_EQ(s.value({15, 13}), office::Value(1500.0));
    EXPECT_EQ(s.value({16, 13}), office::Value(9000.0));
    // An act issued before the rule was stored: the settings' rule.
    Query(m_db->db(), QStringLiteral("update Платежи set NDSRule=null where ID=%1").arg(act)).exec();
    // The act is still selected, and the journal was not reloaded after the change: the register
    // reads the rule from the database each time it is made.
    j->PDActDetailedBtn->trigger();
    journalSettle();
    ASSERT_EQ(int(opener->opened.size()), shown + 2);
    office::Workbook older = office::Workbook::open(opener->opened.last());
    // With no rule on the act the VAT is back within the sum: 7500 × 20 / 120 = 1250, and the
    // total stays at 7500.
    EXPECT_EQ(older.sheet(1).value({14, 13}), office::Value(7500.0));
    EXPECT_EQ(older.sheet(1).value({15, 13}), office::Value(1250.0));
}

// A document issued at once for several orders keeps no order of its own
// (ByOrderID -1) and no order names it: the registers say that no orders
// were found rather than listing an order that does not exist.
TEST_F(PDJournalWindow, RegistersOfADocumentForSeveralOrdersFindNoOrders)
{
    // The empty list of orders means that no order links to the document, so ByOrderID is all that
    // is left to look them up by.
    const int direct = insertDoc(1, client, 9, QDate(2023, 3, 19), 350000, {});
    Query(m_db->db(), QStringLiteral("update Платежи set ByOrderID=-1 where ID=%1").arg(direct)).exec();
    const int single = insertDoc(1, client, 10, QDate(2023, 3, 19), 100000, {});
    // The counterpart: no order links to this one either, but it names o3 itself.
    Query(m_db->db(), QStringLiteral("update Платежи set ByOrderID=%1 where ID=%2").arg(o3).arg(single)).exec();
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    const int shown = int(opener->opened.size());
    select(j, {direct});
    j->GetInvoiceReestrBtn->trigger();
    journalSettle();
    EXPECT_EQ(errors, QStringList());
    // No file was opened; an empty register is not shown.
    EXPECT_EQ(int(opener->opened.size()), shown);
    ASSERT_FALSE(messages->shown.isEmpty());
    EXPECT_EQ(messages->shown.last().title, QStringLiteral("Ошибка"));
    EXPECT_EQ(messages->shown.last().html, QStringLiteral("<b>Не найдены заказы</b> для формирования счета-реестра."));

    select(j, {direct});
    j->PDActDetailedBtn->trigger();
    journalSettle();
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(int(opener->opened.size()), shown);
    EXPECT_EQ(messages->shown.last().html, QStringLiteral("<b>Не найдены заказы</b> для формирования подробного акта."));

    // A document of one order still lists that order.
    select(j, {single});
    j->GetInvoiceReestrBtn->trigger();
    journalSettle();
    ASSERT_EQ(int(opener->opened.size()), shown + 1);
    office::Workbook book = office::Workbook::open(opener->opened.last());
    // The orders start in row 10 and the count follows the last of them, so with one order it is
    // in row 11.
    EXPECT_EQ(book.sheet(1).text({11, 1}), QStringLiteral("Всего заказов:  1"));
    // The space after the number keeps order 3 from being taken for order 30.
    EXPECT_TRUE(book.sheet(1).text({10, 1}).startsWith(QStringLiteral("№ %1 ").arg(o3))) << book.sheet(1).text({10, 1}).toStdString();
}

// "Счет-реестр" of an invoice issued at a rate of its own: the register
// counts the VAT of each order at the invoice's rate, not at the rate the
// settings hold for new documents.
TEST_F(PDJournalWindow, TheInvoiceRegisterCountsTheVatAtTheInvoicesRate)
{
    // The settings hold 20 and the invoice 10, so the results tell which rate was used: 5000 would
    // give 833.33 at 20.
    ctx.settings().SaveConstantValue(QStringLiteral("НДС"), QStringLiteral("20"));
    ctx.settings().SaveConstantValue(QStringLiteral("НДС_Правило"), QStringLiteral("0"));
    Query(m_db->db(), QStringLiteral("update Платежи set Налог=10 where ID=%1").arg(invoice)).exec();
    std::optional<office::Workbook> book;
    // Without this a failed ASSERT in the helper would let the test go on to an empty book.
    ASSERT_NO_FATAL_FAILURE(invoiceRegister(book));
    office::Sheet& s = book->sheet(1);
    // Within the sums: 5000 × 10 / 110 and 2500 × 10 / 110.
    EXPECT_EQ(s.value({10, 18}), office::Value(454.55));
    EXPECT_EQ(s.value({11, 18}), office::Value(227.27));
    // The total of the column: 454.55 + 227.27 = 681.82.
    EXPECT_EQ(s.value({12, 18}), office::Value(681.82));
}

// "Счет-реестр" of an invoice issued with its VAT on top of the sums while
// the settings now take it out of them: the register counts the VAT as the
// invoice does.
TEST_F(PDJournalWindow, TheInvoiceRegisterCountsTheVatByTheInvoicesRule)
{
    ctx.settings().SaveConstantValue(QStringLiteral("НДС"), QStringLiteral("20"));
    ctx.settings().SaveConstantValue(QStringLiteral("НДС_Правило"), QStringLiteral("0"));
    // The rate is the same as in the settings, so only the rule can make a difference.
    Query(m_db->db(), QStringLiteral("update Платежи set Налог=20, NDSRule=2 where ID=%1").arg(invoice)).exec();
    std::optional<office::Workbook> book;
    ASSERT_NO_FATAL_FAILURE(invoiceRegister(book));
    office::Sheet& s = book->sheet(1);
    // On top of the sums, as the invoice bears it: 5000 × 20 / 100 and
    // 2500 × 20 / 100.
    EXPECT_EQ(s.value({10, 18}), office::Value(1000.0));
    // Column 19 is the order's sum with its VAT: 5000 + 1000. The total row adds up likewise, 7500
    // + 1500 = 9000.
    EXPECT_EQ(s.value({10, 19}), office::Value(6000.0));
    EXPECT_EQ(s.value({11, 18}), office::Value(500.0));
    EXPECT_EQ(s.value({12, 18}), office::Value(1500.0));
    EXPECT_EQ(s.value({12, 19}), office::Value(9000.0));
}

// Two clients of one name: the registers of the chosen documents keep to
// the client of the first one and pass over the other client's documents.
TEST_F(PDJournalWindow, RegistersPassOverAnotherClientOfTheSameName)
{
    // Only the ID tells the two clients apart, so a register that matched them by name would mix
    // their orders.
    const int twin = insertClient(QStringLiteral("АО «Клиент»"));
    const int twinOrder = insertOrder(twin, QDate(2023, 3, 16), 900000);
    const int twinAct = insertDoc(3, twin, 9, QDate(2023, 3, 18), 900000, {twinOrder});
    const int twinInvoice = insertDoc(1, twin, 9, QDate(2023, 3, 18), 900000, {twinOrder});
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    const int shown = int(opener->opened.size());

    // The act register: the two orders of the first act, 7500 in all.
    select(j, {act, twinAct});
    j->PDActDetailedBtn->trigger();
    journalSettle();
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(int(opener->opened.size()), shown + 1);
    {
        office::Workbook book = office::Workbook::open(opener->opened.last());
        office::Sheet& s = book.sheet(1);
        EXPECT_EQ(s.value({12, 13}), office::Value(5000.0));
        EXPECT_EQ(s.value({13, 13}), office::Value(2500.0));
        // With the twin's order of 9000 the total would be 16500 and would stand one row lower.
        EXPECT_EQ(s.value({14, 13}), office::Value(7500.0));
    }

    // The invoice register: the first invoice's two orders only.
    select(j, {invoice, twinInvoice});
    j->GetInvoiceReestrBtn->trigger();
    journalSettle();
    EXPECT_EQ(errors, QStringList());
    // Two files in all since the count was taken, one for each register.
    ASSERT_EQ(int(opener->opened.size()), shown + 2);
    office::Workbook book = office::Workbook::open(opener->opened.last());
    office::Sheet& s = book.sheet(1);
    // Rows 10 and 11 hold the two orders and row 12 the count. The twin's invoice, though
    // selected, adds no third.
    EXPECT_EQ(s.text({12, 1}), QStringLiteral("Всего заказов:  2"));
    EXPECT_TRUE(s.text({10, 1}).startsWith(QStringLiteral("№ %1 ").arg(o1))) << s.text({10, 1}).toStdString();
    EXPECT_TRUE(s.text({11, 1}).startsWith(QStringLiteral("№ %1 ").arg(o2))) << s.text({11, 1}).toStdString();
}
