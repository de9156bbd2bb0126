// The journal of documents received from performers, driven through its
// controls: from the ribbon the four documents of an order registered by the
// performer, "Провести оплату", the card with a part of the invoice paid and
// the invoice's part payments, the marks, the bank, deletion with the flags
// following; the documents of an order from the orders journal and the
// invoices to pay; the export read back; the text fit at 9 and 12 pt.
#include "bank/BankExchange.h"
#include "documents/windows/DocumentsCommands.h"
#include "documents/windows/WorkerPDLogUnit.h"
#include "finance/windows/PDRequisitesUnit.h"
#include "finance/windows/PiecePaymentUnit.h"
#include "finance/windows/SetOrigUnit.h"
#include "finance/windows/WorkerPDEditUnit.h"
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
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace kv;
using kv::db::Query;

namespace {

// Drives the journal of performers' documents as a user would, by commands, clicks and keys, and
// then checks the windows, the database rows, the messages and the files written. The fixture sets
// up one performer with three orders and four documents that share them, so paying or deleting the
// invoice can be followed into the orders' flags. Each test opens the journal, selects rows by
// document id, acts, and lets pending events run before it looks at the result. Errors, letters
// and opened files are caught by recorders instead of reaching the user.
void workerJournalSettle()
{
    // Handling one event can post others, such as a closing window that makes its parent reload,
    // so one pass might stop halfway; three rounds let such chains run out.
    for (int i = 0; i < 3; ++i) {
        // Deferred deletions are asked for by type, since processEvents() alone may leave them
        // waiting. Without this a closed window could still be found among the desktop's children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace

// Runs each test on its own database for the backend given as the parameter. Rights, clock, opener
// and messages are replaced in the context before the desktop is created, so nothing depends on
// the real date or waits for a person.
class WorkerPDJournalWindow : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(GetParam());
        // The file database starts as the program starts it; the server's
        // is opened by its connection.
        if (GetParam() == db::Backend::SQLite)
            test::StartContext(ctx, *m_db);
        else
            ctx.db().open(m_db->params());
        // The user and the rights are set before the desktop exists, because ApplyRights() and the
        // journal's command work from them.
        ctx.session().UserID = 1;
        Rights& r = ctx.rights();
        r.ACCESS_PD_WRK_LOG = r.ACCESS_PD_WRK_EDIT = r.ACCESS_PD_WRK_DEL = r.ACCESS_PD_WRK_DOC = true;
        r.ACCESS_OPERATION_TOTAL = true;
        r.FIELD_PEACE = FieldRight{true, true};
        // The program directory comes from the environment and gets a trailing slash if it lacks
        // one, as file names are appended to it directly.
        QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
        if (!program.endsWith(u'/'))
            program += u'/';
        ctx.env().ProgramDir = program;
        ctx.env().WorkDir = data.path();
        ctx.env().AppDataDir = data.path();
        // The clock stands at 20 March 2023, a few days after the orders and documents inserted
        // below, so they fall within the journal's year whenever the test is run.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2023, 3, 20), QTime(10, 30))));
        ctx.setOpener(opener);
        ctx.setMessages(messages);
        db::Database& d = m_db->db();
        // True is bound through the dialect, because the backends do not store a boolean in the
        // same way.
        Query(d, QStringLiteral("update Фирмы set Firm='ООО «Вектор»', FirmFullName='ООО «Вектор» полностью', Active=:A where ID=1"))
            .bind(QStringLiteral("A"), d.dialect().GetBool(true))
            .exec();
        // Loaded after the update above, so that the cached firm list holds the new name and the
        // firm as active.
        LoadFirmList(d, ctx.session(), false, ctx.caches());
        // The order of the inserts matters: insertOrder() writes the worker member into the row,
        // and insertDoc() needs the ids of the orders it links.
        worker = insertWorker(QStringLiteral("ООО «Перевозчик»"));
        o1 = insertOrder(QDate(2023, 3, 14), 100000);
        o2 = insertOrder(QDate(2023, 3, 15), 200000);
        o3 = insertOrder(QDate(2023, 3, 16), 300000);
        // The four documents the performer gave for the three orders.
        invoice = insertDoc(1, 15, 600000, {o1, o2, o3});
        vat = insertDoc(2, 15, 600000, {o1, o2, o3});
        act = insertDoc(3, 15, 600000, {o1, o2, o3});
        upd = insertDoc(4, 16, 600000, {o1, o2, o3});
        desk = std::make_unique<TDesktopForm>(ctx);
        // Errors go into a list instead of a window. Tests compare the list with an empty one or
        // count its entries, so an unexpected error is not lost.
        ui::SetApplicationErrorReporter([this](const QString& message) { errors << message; });
        BindJournalCommands(*desk);
        BindDocumentsCommands(*desk);
        // Each notice becomes one line, "event order orders"; paying the invoice of three orders
        // gives "WRK_PAY o1 o1,o2,o3" with the ids in place.
        SetOrderEventMailer(desk->Host(), [this](const QString& event, int order, const QString& byOrders) {
            mails << QStringLiteral("%1 %2 %3").arg(event).arg(order).arg(byOrders);
        });
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1300, 850);
        desk->show();
        QApplication::setActiveWindow(desk.get());
        workerJournalSettle();
    }
    // The desktop goes first, while everything it uses is still alive. The errors and mails lists
    // are declared after it, so without this reset they would be destroyed before the window whose
    // callbacks write to them.
    void TearDown() override { desk.reset(); }

    int insertWorker(const QString& name)
    {
        Query q(m_db->db(), QStringLiteral("insert into Исполнители (Исполнитель, ИспИННКПП, Активно) values (:N, '5012', :A)"));
        q.bind(QStringLiteral("N"), name).bind(QStringLiteral("A"), m_db->db().dialect().GetBool(true)).exec();
        return int(q.lastInsertId());
    }
    // Inserts the order and its payment row, which the later joins and flags need as a pair. The
    // sum in kopecks is what the performer is owed; the client's sum is 0, the order is unpaid and
    // all its document links are 0.
    int insertOrder(const QDate& day, qint64 kopecks)
    {
        db::Database& d = m_db->db();
        Query q(d, QStringLiteral("insert into Заказы (Клиент_ID, Исполнитель_ID, Фирма_ID, ФирмаИсп_ID, НачалоЗаказа, ОкончаниеЗаказа, "
                                  "Загрузка, Разгрузка, Водитель_ID, Автомобиль_ID, ТипТС_ID, Счет_ID, СФ_ID, Акт_ID, УПД_ID, "
                                  "ИспСчет_ID, ИспСФ_ID, ИспАкт_ID, ИспУПД_ID, Версия) "
                                  "values (0, :W, 1, 1, :B, :B, 'Москва', 'Химки', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
        q.bind(QStringLiteral("W"), worker).bind(QStringLiteral("B"), QDateTime(day, QTime(9, 0))).exec();
        const int id = int(q.lastInsertId());
        Query p(d, QStringLiteral("insert into Оплата (Заказ_ID, СуммаКлиенту, СуммаИсполнителю, ВалютаКлт, Валюта_ID, Нал, "
                                  "ОплатаКлиента, ОплатаИсполнителю) values (:ID, 0, :S, 0, 1, 1, :N, :N)"));
        p.bind(QStringLiteral("ID"), id)
            .bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(kopecks)))
            .bind(QStringLiteral("N"), d.dialect().GetBool(false))
            .exec();
        return id;
    }
    // Inserts one document and points the given orders at it. The kind must be 1 to 4, as it picks
    // the link column. The sum is not computed from the orders, so the caller keeps them in step:
    // 100000 + 200000 + 300000 = 600000. A rate of -1 makes a document without VAT.
    int insertDoc(int kind, int number, qint64 kopecks, const QList<int>& orders, qint64 paidKopecks = 0, int rate = 20)
    {
        Query q(m_db->db(), QStringLiteral("insert into ИспПлатежи (ПлатДок, Исполнитель_ID, Фир_ID, НомерДок, Постфикс, ДатаДок, "
                                           "СуммаДок, СуммаОплач, Налог, Sub_ID) values (:K, :W, 1, :N, '', :D, :S, :P, :R, 0)"));
        q.bind(QStringLiteral("P"), QVariant::fromValue(Money::fromKopecks(paidKopecks))).bind(QStringLiteral("R"), rate);
        q.bind(QStringLiteral("K"), kind)
            .bind(QStringLiteral("W"), worker)
            .bind(QStringLiteral("N"), number)
            .bind(QStringLiteral("D"), QDateTime(QDate(2023, 3, 17), QTime(0, 0)))
            .bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(kopecks)))
            .exec();
        const int id = int(q.lastInsertId());
        // Link columns in the order of the kinds: kind 1 takes the first entry, kind 4 the last. A
        // column name cannot be a bound parameter, so it is placed into the SQL text, while the
        // ids are bound.
        static const char* const links[] = {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"};
        for (int o : orders) {
            Query u(m_db->db(), QStringLiteral("update Заказы set %1=:D where ID=:ID").arg(QString::fromUtf8(links[kind - 1])));
            u.bind(QStringLiteral("D"), id).bind(QStringLiteral("ID"), o).exec();
        }
        return id;
    }
    // First column of the first row, or a null variant when there is no row; toInt() then turns
    // that into 0 and toString() into an empty string, so a check for 0 cannot tell the two cases
    // apart.
    QVariant value(const QString& sql)
    {
        Query q(m_db->db(), sql);
        q.open();
        return q.eof() ? QVariant() : q.value(0);
    }
    Money money(const QString& sql) { return Money::fromVariant(value(sql)); }
    // Reads the performer's payment flag through the dialect, the counterpart of the GetBool()
    // used when it was written.
    bool paid(int order)
    {
        return m_db->db().dialect().GetBoolValue(value(QStringLiteral("select ОплатаИсполнителю from Оплата where Заказ_ID=%1").arg(order)));
    }
    QList<bool> flags() { return {paid(o1), paid(o2), paid(o3)}; }
    // Opens the journal by its ribbon command, so the command's binding and rights are tested too.
    // Returns null if the command is refused or the active child is another window, which is why
    // callers assert on the result first.
    TWorkerPDLogForm* journal()
    {
        if (!desk->Command(cmd::WRK_PDManagerBtn) || !desk->RunCommand(cmd::WRK_PDManagerBtn))
            return nullptr;
        workerJournalSettle();
        auto* j = qobject_cast<TWorkerPDLogForm*>(desk->ActiveChild());
        if (j)
            j->SetPeriod(7);  // the year
        return j;
    }
    // First open child window of the given type, or null. Tests also use the null to prove that a
    // window has closed, and that holds only after workerJournalSettle() has let it be deleted.
    template <class T>
    T* window()
    {
        for (TChildForm* c : desk->ChildWindows())
            if (auto* w = qobject_cast<T*>(c))
                return w;
        return nullptr;
    }
    // Selects by document id, so a test does not depend on the sorting. Each matching row is added
    // to the selection and the last one becomes current. An id that is not shown is passed over
    // silently, so a filter must be reset before its hidden documents can be selected.
    void select(TPDLogForm* j, const QList<int>& ids)
    {
        j->Actions->clearSelection();
        for (int r = 0; r < j->Rows().size(); ++r)
            if (ids.contains(j->Rows()[r].id))
                j->Actions->setCurrentCell(r, 1, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Declared first and therefore destroyed last, after the context and the desktop that work on
    // it.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    test::TempDir data;
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    QStringList errors, mails;
    int worker = 0, o1 = 0, o2 = 0, o3 = 0, invoice = 0, vat = 0, act = 0, upd = 0;
};

// One invoice goes through its whole life: paid in part on its card, paid in full through the list
// of part payments, then deleted. After each step the three orders' flags must agree with it.
TEST_P(WorkerPDJournalWindow, TheFourDocumentsPaidInPartThenDeleted)
{
    TWorkerPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Журнал платежных документов от исполнителя"));
    ASSERT_EQ(j->Rows().size(), 4);
    EXPECT_EQ(j->Actions->horizontalHeaderItem(4)->text(), QStringLiteral("Исполнитель"));
    EXPECT_EQ(j->Actions->item(0, 4)->text(), QStringLiteral("ООО «Перевозчик»"));
    EXPECT_EQ(j->WorkerName->objectName(), QStringLiteral("WorkerName"));
    EXPECT_FALSE(j->SignedBtn->isVisible());
    // The performer filter and the kind filter.
    j->WorkerName->setCurrentIndex(j->WorkerName->findText(QStringLiteral("ООО «Перевозчик»")));
    EXPECT_EQ(j->Rows().size(), 4);
    // The entry's index equals the document kind, so 4 leaves the document of kind 4 alone, and
    // index 0 shows all kinds again.
    j->DocType->setCurrentIndex(4);
    ASSERT_EQ(j->Rows().size(), 1);
    EXPECT_EQ(j->Rows().first().id, upd);
    j->DocType->setCurrentIndex(0);

    // The card of the invoice: 250,00 of 6 000,00... a part: 1 500,00 pays
    // the first order, the second gets the rest as the invoice's part.
    select(j, {invoice});
    j->PDEditBtn->trigger();
    workerJournalSettle();
    TWorkerPDEditForm* card = window<TWorkerPDEditForm>();
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->UseDetails->isVisible());
    EXPECT_TRUE(card->NewMoney->isVisible());
    // Entered against orders of 1 000,00, 2 000,00 and 3 000,00. The first is covered in full,
    // 1500 - 1000 = 500 remains for the second as a part payment, and the third gets nothing.
    card->NewMoney->setValue(Money::fromKopecks(150000));
    card->PayDate->setDate(QDate(2023, 3, 19));
    card->Orig->click();
    card->OKBtn->click();
    workerJournalSettle();
    // A closed card means that the save was accepted; had it been refused, the message added to
    // the failure would tell why.
    EXPECT_EQ(window<TWorkerPDEditForm>(), nullptr) << messages->last().toStdString();
    EXPECT_EQ(flags(), (QList<bool>{true, false, false}));
    // The remainder is stored as a part payment of the second order, whose own flag stays false
    // because 500,00 does not cover 2 000,00.
    EXPECT_EQ(money(QStringLiteral("select ВодЧастОплСум from ВодЧастОпл where Заказ_ID=%1").arg(o2)), Money::fromKopecks(50000));
    EXPECT_EQ(j->Actions->item(0, 6)->text(), QStringLiteral("1500.00"));
    EXPECT_TRUE(value(QStringLiteral("select Orig from ИспПлатежи where ID=%1").arg(invoice)).toBool());

    // The invoice's part payments from the card: one more of 4 500,00 pays it.
    select(j, {invoice});
    // F2 sent to the journal has to open the same card as the edit button did above.
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(j, &f2);
    workerJournalSettle();
    card = window<TWorkerPDEditForm>();
    ASSERT_NE(card, nullptr);
    // Emits the signal itself, so the handler runs without a simulated mouse click.
    card->PaymentHistoryBtn->clicked();
    workerJournalSettle();
    auto* list = window<TWorkPiecePaymentForm>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Платежи исполнителю по счету — 15"));
    list->NewBtn->click();
    workerJournalSettle();
    auto* piece = window<TWorkPieceEditForm>();
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->windowTitle(), QStringLiteral("Добавление платежа исполнителю по счету — 15"));
    // The part is entered as the whole 6 000,00. The card then shows 6 000,00 and not 7 500,00, so
    // the 1 500,00 typed on the card earlier does not come on top of it.
    piece->PaySumm->setValue(Money::fromKopecks(600000));
    piece->OKBtn->click();
    workerJournalSettle();
    EXPECT_EQ(window<TWorkPieceEditForm>(), nullptr) << messages->last().toStdString();
    EXPECT_EQ(card->NewMoney->value(), Money::fromKopecks(600000));
    EXPECT_EQ(flags(), (QList<bool>{true, true, true}));
    // With the second order paid in full, its part payment row must be gone, or the same money
    // would be counted twice.
    EXPECT_EQ(value(QStringLiteral("select count(*) from ВодЧастОпл where Заказ_ID=%1").arg(o2)).toInt(), 0);
    EXPECT_FALSE(mails.isEmpty());
    EXPECT_TRUE(mails.last().startsWith(QStringLiteral("WRK_PAY %1 ").arg(o1))) << mails.join(u'|').toStdString();
    list->CloseBtn->click();
    // Cancelling the card does not take the payment back: it was stored when the part payment was
    // confirmed, as the flags above already show.
    card->CancelBtn->click();
    workerJournalSettle();

    // The marks and the bank of several documents: their windows open.
    select(j, {vat, act});
    j->PDOrigBtn->trigger();
    workerJournalSettle();
    auto* marks = window<TSetOrigForm>();
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->Mode, 3);
    marks->CancelBtn->click();
    j->PDBankChangeBtn->trigger();
    workerJournalSettle();
    auto* bank = window<TPDBankChangeForm>();
    ASSERT_NE(bank, nullptr);
    bank->CancelBtn->click();
    j->PDChangeBtn->trigger();
    workerJournalSettle();
    auto* requisites = window<TPDRequisitesForm>();
    ASSERT_NE(requisites, nullptr);
    EXPECT_EQ(requisites->Mode, 2);
    requisites->CancelBtn->click();
    workerJournalSettle();

    // Deleting the invoice (asked first): its part payments go and its
    // orders become unpaid; the act stays.
    select(j, {invoice});
    // The answer to the confirmation is queued before the key is sent, because the question is
    // asked while the key is being handled.
    messages->answers = {true};
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(j, &del);
    workerJournalSettle();
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(j->Rows().size(), 3);
    // All three orders were paid through this invoice, so its deletion must clear all three flags,
    // not just those of its last payment.
    EXPECT_EQ(flags(), (QList<bool>{false, false, false}));
    EXPECT_EQ(value(QStringLiteral("select count(*) from ИспЧастПлат where ИспСчет_ID=%1").arg(invoice)).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Заказы where ИспСчет_ID=%1").arg(invoice)).toInt(), 0);
    // The link of the act is a separate column and must keep its three orders while the invoice's
    // column is cleared.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Заказы where ИспАкт_ID=%1").arg(act)).toInt(), 3);

    // The export, read back.
    const int shown = int(opener->opened.size());
    j->PDExportBtn->trigger();
    workerJournalSettle();
    ASSERT_EQ(int(opener->opened.size()), shown + 1);
    office::Workbook book = office::Workbook::open(opener->opened.last());
    office::Sheet& s = book.sheet(1);
    EXPECT_TRUE(s.text({1, 1}).contains(QStringLiteral("Журнал платежных документов от исполнителей"))) << s.text({1, 1}).toStdString();
    EXPECT_EQ(s.text({2, 4}), QStringLiteral("Исполнитель"));
    // The sheet has the title in row 1 and the headings in row 2, so table row r is found in sheet
    // row r + 3: row 0 in row 3. The column numbers are the same in both.
    for (int r = 0; r < j->Rows().size(); ++r) {
        EXPECT_EQ(s.text({r + 3, 2}), j->Actions->item(r, 2)->text()) << r;
        EXPECT_EQ(s.text({r + 3, 4}), QStringLiteral("ООО «Перевозчик»")) << r;
    }
}

// A deletion or a payment that the database refuses is reported and stored
// not at all; the journal's filters go on working.
TEST_P(WorkerPDJournalWindow, AFailedDeletionOrPaymentLeavesTheFiltersWorking)
{
    TWorkerPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(j->Rows().size(), 4);
    // Dropping the table of part payments after the journal has loaded makes the deletion fail
    // inside the database, although the user has confirmed it.
    Query(m_db->db(), QStringLiteral("drop table ИспЧастПлат")).exec();
    select(j, {invoice});
    messages->answers = {true};
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(j, &del);
    workerJournalSettle();
    EXPECT_EQ(errors.size(), 1);
    // The invoice must survive: a deletion that fails at one table may not leave the others
    // changed.
    EXPECT_EQ(value(QStringLiteral("select count(*) from ИспПлатежи where ID=%1").arg(invoice)).toInt(), 1);
    // Changing the filter runs a new query, which shows that the failed deletion has not left the
    // connection or the list unusable.
    j->DocType->setCurrentIndex(3);
    ASSERT_EQ(j->Rows().size(), 1);
    EXPECT_EQ(j->Rows().first().id, act);
    j->DocType->setCurrentIndex(0);
    ASSERT_EQ(j->Rows().size(), 4);

    // Paying needs this table for part payments, so the second failure hits the payment as the
    // first one hit the deletion.
    Query(m_db->db(), QStringLiteral("drop table ВодЧастОпл")).exec();
    select(j, {invoice});
    j->InvoicePaymentBtn->click();
    workerJournalSettle();
    // The list is cumulative: one error from the deletion and one from the payment.
    EXPECT_EQ(errors.size(), 2);
    // Both sides of the payment are checked, the invoice's paid sum and the orders' flags, since
    // storing just one of them would leave them in conflict.
    EXPECT_EQ(money(QStringLiteral("select СуммаОплач from ИспПлатежи where ID=%1").arg(invoice)), Money());
    EXPECT_EQ(flags(), (QList<bool>{false, false, false}));
    j->DocType->setCurrentIndex(4);
    ASSERT_EQ(j->Rows().size(), 1);
    EXPECT_EQ(j->Rows().first().id, upd);
}

// "Отправить @" of documents the database refuses to read again: the
// error is shown and no letter is started without them.
TEST_P(WorkerPDJournalWindow, DocumentsThatCannotBeBuiltAreNotSent)
{
    QList<PayDocsMail> sent;
    SetPayDocsMailer(desk->Host(), [&sent](const PayDocsMail& m) { sent << m; });
    TWorkerPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(j->Rows().size(), 4);
    // Dropped after the journal has read its rows, so the list is intact and the failure comes
    // when the documents are read again for the letter.
    Query(m_db->db(), QStringLiteral("alter table ИспПлатежи drop column ContractType")).exec();
    select(j, {act, upd});
    j->SendBtn->click();
    workerJournalSettle();
    // One error for the two selected documents, not one for each.
    EXPECT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_TRUE(sent.isEmpty());
}

TEST_P(WorkerPDJournalWindow, PayingInvoicesFromTheJournalAndTheInvoicesToPay)
{
    TWorkerPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    QEvent enter(QEvent::Enter);
    // The payment fields are hidden until the pointer enters the button, so the event is sent by
    // hand before they are filled in.
    QApplication::sendEvent(j->InvoicePaymentBtn, &enter);
    EXPECT_TRUE(j->PaymentPanel->isVisible());
    j->InvoicePaymentDate->setDate(QDate(2023, 3, 19));
    j->PaymentOrder->setText(QStringLiteral("ПП 9"));
    // An act in the selection is passed over.
    select(j, {invoice, act});
    j->InvoicePaymentBtn->click();
    workerJournalSettle();
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(flags(), (QList<bool>{true, true, true}));
    EXPECT_EQ(value(QStringLiteral("select PaymentOrder from ИспПлатежи where ID=%1").arg(invoice)).toString(), QStringLiteral("ПП 9"));
    // One notice for the whole payment: the first order stands as its subject, followed by the
    // list of all three. Comparing the complete list also proves that there was no second notice.
    EXPECT_EQ(mails, QStringList{QStringLiteral("WRK_PAY %1 %1,%2,%3").arg(o1).arg(o2).arg(o3)});
    // The journal's row is read again from the performers' documents: paid
    // in full on the payment's date, the rest of it as it was.
    const auto paidRow = std::find_if(j->Rows().cbegin(), j->Rows().cend(), [&](const PDLogRow& r) { return r.id == invoice; });
    ASSERT_NE(paidRow, j->Rows().cend());
    EXPECT_EQ(paidRow->kind, 1);
    EXPECT_EQ(paidRow->number, 15);
    EXPECT_EQ(paidRow->client, QStringLiteral("ООО «Перевозчик»"));
    EXPECT_EQ(paidRow->sum, Money::fromKopecks(600000));
    EXPECT_EQ(paidRow->paid, Money::fromKopecks(600000));
    EXPECT_EQ(paidRow->payDate, QDate(2023, 3, 19));

    // The invoices to pay of the orders: none now; one after the payment is
    // taken back, every row selected, the firm's caption "Плательщик:".
    EXPECT_EQ(TWorkerPDLogForm::OpenForPay(desk->Host(), {o1, o2}), nullptr);
    // Only the invoice's paid sum is reset; the orders' flags stay true. The invoice is offered
    // again all the same, so the choice goes by the invoice and not by the flags.
    Query(m_db->db(), QStringLiteral("update ИспПлатежи set СуммаОплач=0 where ID=%1").arg(invoice)).exec();
    TWorkerPDLogForm* pay = TWorkerPDLogForm::OpenForPay(desk->Host(), {o1, o2});
    ASSERT_NE(pay, nullptr);
    workerJournalSettle();
    EXPECT_TRUE(pay->PayMode());
    EXPECT_EQ(pay->windowTitle(), QStringLiteral("Счета от исполнителей — к оплате"));
    EXPECT_EQ(pay->FirmLabel->text(), QStringLiteral("Плательщик:"));
    EXPECT_TRUE(pay->AllFirms->isVisible());
    EXPECT_FALSE(pay->DocType->isVisible());
    // Both orders lead to the same invoice, and it must be listed once.
    ASSERT_EQ(pay->Rows().size(), 1);
    EXPECT_EQ(pay->SelectedIds(), QList<int>{invoice});

    // The documents of one order, from the orders journal's command.
    TWorkerPDLogForm* byOrder = TWorkerPDLogForm::OpenForOrder(desk->Host(), o2, true);
    ASSERT_NE(byOrder, nullptr);
    workerJournalSettle();
    EXPECT_EQ(byOrder->windowTitle(), QStringLiteral("Платежные документы от исполнителя по заказу — %1").arg(o2));
    // The order is linked to one document of each kind, hence four rows.
    EXPECT_EQ(byOrder->Rows().size(), 4);
    EXPECT_FALSE(byOrder->WorkerName->isVisible());
}

// "Оплатить по б/н": the chosen invoices as payment orders in the bank's
// file, each purpose from the firm's template for one order or for several,
// numbered from the start number, then paid.
TEST_P(WorkerPDJournalWindow, PaymentOrdersForTheBankWithTheFirmsPurposeAndPaid)
{
    db::Database& d = m_db->db();
    // The firm has two templates: the first serves an invoice with a single order, the second an
    // invoice with several. The words between dollar signs are replaced by the data of the
    // invoice.
    Query(d, QStringLiteral("update Фирмы set INNKPP='7701234567/770101001', SinglePayment=:S, CommonPayment=:C where ID=1"))
        .bind(QStringLiteral("S"), QStringLiteral("Оплата по заказу $ЗАКАЗ$ ($ОТКУДА$ — $КУДА$), счет $СЧЕТ$"))
        .bind(QStringLiteral("C"), QStringLiteral("Оплата по счетам $СЧЕТ$ за перевозки"))
        .exec();
    Query(d, QStringLiteral("update Исполнители set ИспПолнНаим='ООО «Перевозчик» полностью', ИспИННКПП='5012345678/501201001', "
                            "ИспРС='40702810100000000002', ИспБанк='АО Народный, Москва', ИспБИК='044525999', "
                            "ИспКС='30101810000000000999' where ID=%1").arg(worker))
        .exec();
    Query(d, QStringLiteral("update Заказы set Загрузка='Москва, ул. Ленина, 1', Разгрузка='Химки, ул. Мира, 2' where ID=%1").arg(o1)).exec();
    // The order o4 alone in an invoice without VAT, 400,00 of 1 000,00 paid.
    const int o4 = insertOrder(QDate(2023, 3, 16), 100000);
    // Owed on this invoice: 1 000,00 - 400,00 = 600,00, the amount that the payment order must
    // carry.
    const int single = insertDoc(1, 17, 100000, {o4}, 40000, -1);
    const QString path = data.path() + QStringLiteral("kv_to_bank.txt");

    TWorkerPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    EXPECT_TRUE(j->PayBtn->isVisible());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(j->PayBtn, &enter);
    EXPECT_TRUE(j->PayPanel->isVisible());
    EXPECT_FALSE(j->PaymentPanel->isVisible());
    EXPECT_EQ(j->PayPaymentOrder->text(), QStringLiteral("1"));
    for (QCheckBox* b : {j->Unpaid, j->JoinPayments, j->MakePayment})
        EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
    QString proposed;
    // Stands in for the file dialog: keeps the name proposed to the user and answers with a path
    // in the test's own directory.
    j->AskPaymentOrderFile = [&](const QString& p) {
        proposed = p;
        return path;
    };

    // Every firm shown, or a start number with a leading zero: refused
    // before anything is written.
    j->Firm->setCurrentIndex(0);
    select(j, {invoice, single, act});
    j->PayBtn->click();
    workerJournalSettle();
    EXPECT_EQ(messages->last(), QStringLiteral("<b>Выберите фирму</b>, которая производит оплату."));
    j->Firm->setCurrentIndex(j->Firm->findData(1));
    // Selected anew after the change of firm, so the test does not rely on the selection surviving
    // a reload of the list.
    select(j, {invoice, single, act});
    j->PayPaymentOrder->setText(QStringLiteral("07"));
    j->PayBtn->click();
    workerJournalSettle();
    EXPECT_EQ(messages->last(), QStringLiteral("<b>Некорректное значение</b> начального номера платежного поручения."));
    EXPECT_FALSE(QFile::exists(path));

    // Two payment orders (not joined), the act passed over.
    j->PayPaymentOrder->setText(QStringLiteral("7"));
    // Both invoices are from the same performer; with joining switched off each must get a payment
    // order and a number of its own.
    j->JoinPayments->setChecked(false);
    j->PayDate->setDate(QDate(2023, 3, 21));
    select(j, {invoice, single, act});
    j->PayBtn->click();
    workerJournalSettle();
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(proposed, QStringLiteral("kv_to_bank.txt"));
    EXPECT_EQ(messages->shown.last().title, QStringLiteral("Выполнено")) << messages->last().toStdString();
    // The total is what is still owed, 6000 + 600 = 6600, and not the 7000 of the two invoices'
    // full sums.
    EXPECT_EQ(messages->last(), QStringLiteral("Количество платежных поручений:  <b>2</b><br><br>Итого на сумму:  <b>6600%1</b>")
                                    .arg(ctx.caches().Currency));
    // Numbers 7 and 8 were used, so the field moves on to 7 + 2 = 9.
    EXPECT_EQ(j->PayPaymentOrder->text(), QStringLiteral("9"));

    // The file read back: its sections in the bank's form, the purposes as
    // the templates give them.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("1CClientBankExchange\r\n"));
    // The file is not read as UTF-8; the bank module's own decoder turns the bytes into text
    // before the lines are split.
    const QStringList lines = bank::DecodeExchangeText(bytes).split(QStringLiteral("\r\n"));
    QStringList numbers, sums, purposes;
    for (const QString& line : lines) {
        // The numbers given to mid() are the lengths of the prefixes with their equals sign: 6, 6
        // and 18 characters.
        if (line.startsWith(QStringLiteral("Номер=")))
            numbers << line.mid(6);
        else if (line.startsWith(QStringLiteral("Сумма=")))
            sums << line.mid(6);
        else if (line.startsWith(QStringLiteral("НазначениеПлатежа=")))
            purposes << line.mid(18);
    }
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
    EXPECT_EQ(sums, (QStringList{QStringLiteral("6000.00"), QStringLiteral("600.00")}));
    ASSERT_EQ(purposes.size(), 2);
    // Three orders call for the template for several. The VAT is contained in the sum: 6000 * 20 /
    // 120 = 1000.
    EXPECT_EQ(purposes[0], QStringLiteral("Оплата по счетам № 15 от 17.03.2023 за перевозки, сумма 6000-00, в т.ч. НДС (20%) 1000-00"));
    // A single order calls for the other template, which names the order and its two towns. The
    // sum is the unpaid 600 rather than the invoice's 1000, and the rate of -1 gives the wording
    // without tax.
    EXPECT_EQ(purposes[1], QStringLiteral("Оплата по заказу %1 (Москва — Химки), счет № 17 от 17.03.2023, сумма 600-00, без налога (НДС).")
                               .arg(o4));
    EXPECT_TRUE(lines.contains(QStringLiteral("ПолучательИНН=5012345678")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ПлательщикИНН=7701234567")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Дата=21.03.2023")));
    EXPECT_TRUE(lines.contains(QStringLiteral("КонецФайла")));

    // The numbers stored, the invoices paid in full through the booking,
    // the orders' flags following.
    EXPECT_EQ(value(QStringLiteral("select PaymentOrder from ИспПлатежи where ID=%1").arg(invoice)).toString(), QStringLiteral("7"));
    EXPECT_EQ(value(QStringLiteral("select PaymentOrder from ИспПлатежи where ID=%1").arg(single)).toString(), QStringLiteral("8"));
    // The act was selected together with the invoices, so an empty number proves that it was
    // passed over in storing as well as in the file.
    EXPECT_EQ(value(QStringLiteral("select PaymentOrder from ИспПлатежи where ID=%1").arg(act)).toString(), QString());
    EXPECT_EQ(money(QStringLiteral("select СуммаОплач from ИспПлатежи where ID=%1").arg(invoice)), Money::fromKopecks(600000));
    // The earlier 400,00 and the new 600,00 together make the full 1 000,00.
    EXPECT_EQ(money(QStringLiteral("select СуммаОплач from ИспПлатежи where ID=%1").arg(single)), Money::fromKopecks(100000));
    EXPECT_EQ(value(QStringLiteral("select count(*) from ИспПлатежи where ДатаОплСч is not null and ID in (%1, %2)").arg(invoice).arg(single))
                  .toInt(),
              2);
    EXPECT_EQ(flags(), (QList<bool>{true, true, true}));
    EXPECT_TRUE(paid(o4));
    EXPECT_EQ(j->Actions->item(0, 6)->text(), QStringLiteral("6000.00"));

    // The next number and the options kept for the firm: a new journal
    // reads them back.
    TWorkerPDLogForm again(ctx);
    again.Firm->setCurrentIndex(again.Firm->findData(1));
    again.LoadData();
    again.LoadLog();
    EXPECT_EQ(again.PayPaymentOrder->text(), QStringLiteral("9"));
    EXPECT_FALSE(again.JoinPayments->isChecked());
    EXPECT_TRUE(again.MakePayment->isChecked());

    // Everything paid now: with "Неоплаченные" nothing is left to pay.
    QFile::remove(path);
    select(j, {invoice, single});
    j->PayBtn->click();
    workerJournalSettle();
    EXPECT_EQ(messages->last(), QStringLiteral("<b>Нет счетов</b> для оплаты, согласно заданным настройкам."));
    EXPECT_FALSE(QFile::exists(path));
}

// The payment orders go out from our account of the current document: a
// document whose account was set to "Основной" (the bank columns of the
// firm's own row) is paid from that account, not from the firm's main one
// in its list of accounts; a document that names none, from the main one.
TEST_P(WorkerPDJournalWindow, PaymentOrdersGoOutFromTheCurrentDocumentsAccount)
{
    db::Database& d = m_db->db();
    // The firm's own row and the list of accounts get different account numbers, so the number in
    // the file tells which of the two was used.
    Query(d, QStringLiteral("update Фирмы set INNKPP='7701234567/770101001', BankAccount='40702810900000001234', "
                            "BankName='ПАО Банк Столица', BIK='044525000', CorAccount='30101810400000000225' where ID=1"))
        .exec();
    Query(d, QStringLiteral("insert into Банки (Firm_ID, Title, BankAccount, BankName, BIK, CorAccount, MainBank, Active) "
                            "values (1, 'Главный', '40702810000000000555', 'Банк Главный', '044525111', '30101810000000000111', :Y, :Y)"))
        .bind(QStringLiteral("Y"), d.dialect().GetBool(true))
        .exec();
    const QString path = data.path() + QStringLiteral("kv_to_bank.txt");
    TWorkerPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    j->Firm->setCurrentIndex(j->Firm->findData(1));
    // The invoice must stay unpaid after the first file, because the same invoice is put into a
    // second one below.
    j->MakePayment->setChecked(false);
    j->AskPaymentOrderFile = [&](const QString&) { return path; };
    // Writes a payment order for the invoice and returns the payer's account from the file, or an
    // empty string if the file or the line is missing. The prefix with its equals sign is 15
    // characters long.
    const auto payerAccount = [&] {
        select(j, {invoice});
        j->PayBtn->click();
        workerJournalSettle();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        for (const QString& line : bank::DecodeExchangeText(f.readAll()).split(QStringLiteral("\r\n")))
            if (line.startsWith(QStringLiteral("ПлательщикСчет=")))
                return line.mid(15);
        return QString();
    };
    // Zero and NULL are different answers here: 0 names the account in the firm's own row, while
    // NULL names none and falls back to the main account of the list.
    Query(d, QStringLiteral("update ИспПлатежи set Bank_ID=0 where ID=%1").arg(invoice)).exec();
    EXPECT_EQ(payerAccount(), QStringLiteral("40702810900000001234"));
    Query(d, QStringLiteral("update ИспПлатежи set Bank_ID=NULL where ID=%1").arg(invoice)).exec();
    EXPECT_EQ(payerAccount(), QStringLiteral("40702810000000000555"));
    EXPECT_EQ(errors, QStringList());
}

TEST_P(WorkerPDJournalWindow, TheWindowsFitAtBothFontSizes)
{
    for (const int points : {9, 12}) {
        // The font size is set before the windows are built, so that they are laid out with it
        // from the start.
        const test::AppFontSize font(points);
        TWorkerPDLogForm journalWindow(ctx);
        journalWindow.LoadData();
        journalWindow.SetPeriod(7);
        TWorkerPDEditForm cardWindow(ctx);
        PDCardData d;
        d.id = invoice;
        d.number = QStringLiteral("1024");
        d.postfix = QStringLiteral("/МСК");
        d.date = QDate(2023, 3, 17);
        // A sum of 123 456,78, together with the long number and postfix, makes the card's texts
        // wider than the fixture's documents would.
        d.sum = Money::fromKopecks(12345678);
        d.payDate = d.date;
        cardWindow.LoadCard(d, true);
        for (QWidget* w : std::initializer_list<QWidget*>{&journalWindow, &cardWindow}) {
            test::ShowLaidOut(w);
            // Expects an empty list of faults, so a failure prints the texts that do not fit,
            // along with the font size and the window's title.
            EXPECT_EQ(test::TextFaults(w), QStringList()) << points << " " << w->windowTitle().toStdString();
        }
    }
}

// "Отправить @" of a performer's act that has no number of its own: the
// letter names it by its postfix alone, as the journal shows it, never
// "Акт № 0А-3".
TEST_P(WorkerPDJournalWindow, TheLetterNamesADocumentWithoutANumberByItsPostfix)
{
    QList<PayDocsMail> sent;
    SetPayDocsMailer(desk->Host(), [&sent](const PayDocsMail& m) { sent << m; });
    // Number 0 stands for "no number", so the postfix must take its place in the name instead of
    // following a zero.
    Query(m_db->db(), QStringLiteral("update ИспПлатежи set НомерДок=0, Постфикс='А-3' where ID=:ID")).bind(QStringLiteral("ID"), act).exec();
    // The fixture's performer and firm have few details; the addresses and bank data are filled in
    // here for the documents built for the letter.
    Query(m_db->db(), QStringLiteral("update Исполнители set ИспПолнНаим='ООО «Перевозчик» полностью', ИспИННКПП='5012345678', "
                                     "ИспАдрес='Москва', ИспБанк='Банк', ИспБИК='044525999', ИспРС='40702810000000000001', "
                                     "ИспКС='30101810000000000999' where ID=:ID"))
        .bind(QStringLiteral("ID"), worker)
        .exec();
    Query(m_db->db(), QStringLiteral("update Фирмы set INNKPP='7701234567/770101001', Address='Москва', BankName='Банк', BIK='044525111', "
                                     "BankAccount='40702810000000000555', CorAccount='30101810000000000111' where ID=1"))
        .exec();
    TWorkerPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    select(j, {act});
    j->SendBtn->click();
    workerJournalSettle();
    // On failure both recorders are printed, as the reason may be an error or a message. The check
    // for an empty list comes first because last() may not be called on one.
    ASSERT_EQ(sent.size(), 1) << errors.join(u'|').toStdString()
                              << (messages->shown.isEmpty() ? std::string() : messages->shown.last().html.toStdString());
    EXPECT_EQ(sent[0].description, QStringLiteral("Акт № А-3"));
}

// Supplies the backends that GetParam() returns in SetUp(); without it the tests above would have
// no parameter to run with.
KV_INSTANTIATE_DB_TEST(WorkerPDJournalWindow);
