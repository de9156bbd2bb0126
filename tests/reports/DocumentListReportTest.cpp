/*
 * Builds the register of documents delivered to a client and the client's postal envelope, then
 * reads the resulting workbooks back cell by cell. The database tests start with scene(), which
 * fills the tables and keeps the new ids in the fixture's fields, and then pass a request to the
 * report: by period, by chosen orders or by payment document. A test that needs another state
 * changes rows or the firm cache after scene() and before building. The Build functions return a
 * workbook in memory, while DocumentListForClient and ClientEnvelope give a file path, which is
 * reopened to check what was written. The split of a postal address is tested apart, without a
 * database.
 */
#include "documents/DocumentsFixture.h"

#include "documents/Envelope.h"
#include "platform/office/Spreadsheet.h"
#include "reports/DocumentListReport.h"
#include "reports/ReportFrame.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace kv;
using kv::office::Cell;

// Two orders of one client with a performer and a driver and documents
// delivered with them (one recorded but not delivered), an order of
// another client with a document of its own.
class DocumentListReportTest : public test::DocumentsTest {
protected:
    // The ids below stay 0 until this has run, so it comes before byPeriod() and before any update
    // of an order or a client.
    void scene()
    {
        fillFirm();
        // The context and the fixture share one recorder: a test queues an answer in it before a
        // call and reads the question from it afterwards.
        ctx.setMessages(messages);
        // The apostrophes are deliberate: the name has to come back unchanged in the cells and in
        // the action log.
        client = addClient(QStringLiteral("ООО 'Кавычки'"));
        other = addClient(QStringLiteral("АО «Другой»"));
        const int worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Сидоров")}});
        const int driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов Олег Игоревич")}});
        // The invoice is dated 16.03, a day after the period of byPeriod() ends, and its order is
        // still expected in the list: the period is matched with the order's start, not with the
        // invoice's date.
        const int invoice = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("НомерДок"), 15},
                                                              {QStringLiteral("Постфикс"), QStringLiteral("/М")}, {QStringLiteral("Фир_ID"), 1},
                                                              {QStringLiteral("ДатаДок"), at(2023, 3, 16)}});
        act = insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("Акт")}});
        const int waybill = insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("Накладная")}});
        OrderPlan s;
        s.client = client;
        first = addOrder(s);
        // The plan is reused, so foreign starts at this time as well. It falls inside the period,
        // and its client alone has to keep it out of the register.
        s.begin = QDateTime(QDate(2023, 3, 15), QTime(9, 0));
        second = addOrder(s);
        s.client = other;
        foreign = addOrder(s);
        for (int id : {first, second, foreign})
            update(QStringLiteral("Заказы"), id, {{QStringLiteral("Исполнитель_ID"), worker}, {QStringLiteral("Водитель_ID"), driver}});
        // Only the first order gets a number and an invoice. The second shows what is printed
        // without them: its id as the number and an empty invoice cell.
        update(QStringLiteral("Заказы"), first, {{QStringLiteral("OrderNum"), QStringLiteral("A-1")}, {QStringLiteral("Счет_ID"), invoice}});
        invoiceId = invoice;
        // The leading zeros show that document numbers stay text; taken as a number, 007 would
        // come back as 7.
        deliver(first, act, QStringLiteral("007"), QString(), true);
        deliver(first, waybill, QStringLiteral("12"), QString(), false);
        deliver(second, waybill, QStringLiteral("0001"), QStringLiteral("оригинал"), true);
        deliver(foreign, act, QStringLiteral("99"), QString(), true);
    }
    // A document that was not delivered still gets its row, so the report has to look at the flag
    // and not merely at the row's presence.
    void deliver(int order, int kind, const QString& number, const QString& comment, bool delivered)
    {
        insert(QStringLiteral("Доставлены"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("ВидДок_ID"), kind},
                                             {QStringLiteral("НомерДокумента"), number}, {QStringLiteral("Комментарий"), comment},
                                             {QStringLiteral("Доставлен"), delivered ? yes() : no()}});
    }
    // Both days belong to the period: first starts on 14.03 and second on 15.03 at 09:00, so an
    // end taken as midnight of 15.03 would lose the second.
    report::DocumentListRequest byPeriod() const
    {
        report::DocumentListRequest r;
        r.base.firmId = 1;
        r.base.clientId = client;
        r.base.begin = QDate(2023, 3, 14);
        r.base.end = QDate(2023, 3, 15);
        return r;
    }
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    int client = 0, other = 0, act = 0, first = 0, second = 0, foreign = 0, invoiceId = 0;
};
KV_INSTANTIATE_DB_TEST(DocumentListReportTest);

TEST_P(DocumentListReportTest, DeliveredDocumentsOfThePeriod)
{
    scene();
    // The last argument keeps the performer's column. With false the driver moves from column 3 to
    // column 3's place of the performer, and the columns after it shift left too.
    office::Workbook wb = report::BuildDocumentListForClient(ctx, byPeriod(), true);
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({1, 1}), "Реестр передачи документов\nЗаказчик: Акционерное общество ООО 'Кавычки'\nс 14.03.2023 по 15.03.2023");
    EXPECT_EQ(s.text({2, 2}), "№ заказа / дата");
    // Only the ending is compared, which leaves open the prefix that may stand before the number.
    EXPECT_TRUE(s.text({3, 1}).endsWith("15/М"));
    EXPECT_EQ(s.text({3, 2}), "№ A-1 от 14.03.2023");
    EXPECT_EQ(s.text({3, 3}), "ИП Сидоров");
    EXPECT_EQ(s.text({3, 4}), "Кузнецов О.И.");
    EXPECT_EQ(s.text({3, 5}), "Акт");
    EXPECT_EQ(s.text({3, 6}), "007");
    EXPECT_EQ(s.text({4, 1}), "");
    EXPECT_EQ(s.text({4, 2}), "№ " + QString::number(second) + " от 15.03.2023");
    EXPECT_EQ(s.text({4, 5}), "Накладная");
    EXPECT_EQ(s.text({4, 6}), "0001");
    EXPECT_EQ(s.text({4, 7}), "оригинал");
    EXPECT_EQ(s.text({5, 2}), "");  // the undelivered and the other client's are not listed
    EXPECT_EQ(s.text({7, 1}), "Общество с ограниченной ответственностью «Вектор»");
    EXPECT_EQ(s.text({7, 4}), "Акционерное общество ООО 'Кавычки'");
    EXPECT_EQ(s.text({9, 1}), "_____________ (Иванов И.И.)");
    EXPECT_EQ(s.text({9, 4}), "_____________ (_________________)");
    EXPECT_EQ(s.columnWidth(2), 20.0);

    // "Нет": the performer's column goes, the rest moves left.
    messages->answers = {false};
    // This call asks about the performer's column itself, so the answer has to be queued before
    // it.
    const QString file = report::DocumentListForClient(ctx, byPeriod());
    ASSERT_TRUE(QFileInfo::exists(file));
    // Stops the test when no question was asked, because the next line reads the first element of
    // the list.
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].html, "Отображать <b>исполнителя</b> в реестре?");
    office::Workbook shown = office::Workbook::open(file);
    EXPECT_EQ(shown.sheet(1).text({3, 3}), "Кузнецов О.И.");
    EXPECT_EQ(shown.sheet(1).text({7, 3}), "Акционерное общество ООО 'Кавычки'");
    // The log has the client's name as stored, without the legal form that the sheet spells out.
    EXPECT_EQ(logActions().last(), "Реестр документов для клиента ООО 'Кавычки'");
}

// An invoice without a number of its own (kept as the postfix): the prefix
// and the postfix, as the invoice bears them.
TEST_P(DocumentListReportTest, AnInvoiceWithoutANumberShowsItsPostfix)
{
    scene();
    ctx.caches().Firms.FirmPrefix[1] = {QStringLiteral("Вектор"), QStringLiteral("В-"), QString(), QString(), QString()};
    // A number of 0 stands for none and must not be printed: the result is "В-" and "АБ-0012"
    // joined, with no 0 between them.
    update(QStringLiteral("Платежи"), invoiceId, {{QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}});
    EXPECT_EQ(report::InvoiceNumber(ctx, invoiceId), "В-АБ-0012");
    office::Workbook wb = report::BuildDocumentListForClient(ctx, byPeriod(), true);
    EXPECT_EQ(wb.sheet(1).text({3, 1}), "В-АБ-0012");
}

// Orders chosen in the journal: only the first's client (and firm), the
// period widened over their starts.
TEST_P(DocumentListReportTest, OrdersChosenInTheJournal)
{
    scene();
    // The order of the ids matters: second comes first and gives the client, foreign in the middle
    // belongs to another client, and first, last in the list, has the earliest start.
    const report::DocumentListRequest r = report::OrderListRequest(ctx, {second, foreign, first});
    EXPECT_EQ(r.base.clientId, client);
    // The request still begins on second's own day. The title below begins on 14.03, so the
    // widening over first's start takes place while the workbook is built.
    EXPECT_EQ(r.base.begin, QDate(2023, 3, 15));
    office::Workbook wb = report::BuildDocumentListForClient(ctx, r, false);
    office::Sheet& s = wb.sheet(1);
    EXPECT_TRUE(s.text({1, 1}).endsWith("\nс 14.03.2023 по 15.03.2023")) << s.text({1, 1}).toStdString();
    EXPECT_EQ(s.text({3, 2}), "№ A-1 от 14.03.2023");
    EXPECT_EQ(s.text({3, 3}), "Кузнецов О.И.");
    EXPECT_EQ(s.text({4, 4}), "Накладная");
    // Foreign was chosen too, but it is of another client and gets no row.
    EXPECT_EQ(s.text({5, 2}), "");
}

// One payment document: its orders whatever their dates; a document of no
// known kind is refused.
TEST_P(DocumentListReportTest, OfOnePaymentDocument)
{
    scene();
    report::DocumentListRequest r = byPeriod();
    // The period and the client stay set in the request; the invoice id now narrows the choice to
    // first, the one order that refers to it.
    r.pdId = invoiceId;
    office::Workbook wb = report::BuildDocumentListForClient(ctx, r, true);
    office::Sheet& s = wb.sheet(1);
    EXPECT_TRUE(s.text({1, 1}).startsWith("Реестр передачи документов к счету № ")) << s.text({1, 1}).toStdString();
    EXPECT_TRUE(s.text({1, 1}).contains("15/М от 16.03.2023"));
    EXPECT_EQ(s.text({3, 5}), "Акт");
    // Second is of the same client and inside the period, but it has no invoice, so it is left
    // out.
    EXPECT_EQ(s.text({4, 2}), "");
    r.pdId = 999;
    EXPECT_THROW(report::BuildDocumentListForClient(ctx, r, true), DocumentError);
}

// The register of one invoice kept without a number of its own names it in
// its title by the prefix and the postfix, as the invoice bears them.
TEST_P(DocumentListReportTest, OfOneInvoiceWithoutANumberNamedByItsPostfix)
{
    scene();
    ctx.caches().Firms.FirmPrefix[1] = {QStringLiteral("Вектор"), QStringLiteral("В-"), QString(), QString(), QString()};
    update(QStringLiteral("Платежи"), invoiceId, {{QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}});
    report::DocumentListRequest r = byPeriod();
    r.pdId = invoiceId;
    office::Workbook wb = report::BuildDocumentListForClient(ctx, r, true);
    // The match runs up to the line break, so neither a stray 0 after the postfix nor extra text
    // after the date would pass.
    EXPECT_TRUE(wb.sheet(1).text({1, 1}).startsWith("Реестр передачи документов к счету № В-АБ-0012 от 16.03.2023\n"))
        << wb.sheet(1).text({1, 1}).toStdString();
}

// An index is split off together with the comma or space after it. Six letters or six zeros do not
// count as one, and the text then stays whole in the address.
TEST(PostAddressSplit, IndexAndAddress)
{
    const struct {
        const char* text;
        const char* index;
        const char* address;
    } cases[] = {
        {"123456, г. Москва, ул. Ленина, 1", "123456", "г. Москва, ул. Ленина, 1"},
        {"123456 г. Москва", "123456", "г. Москва"},
        {"г. Тверь, ул. Советская", "", "г. Тверь, ул. Советская"},
        // A six-letter town and a comma: no index, and nothing is cut.
        {"Москва, ул. Ленина", "", "Москва, ул. Ленина"},
        {"000000, Нигде", "", "000000, Нигде"},
        {"", "", ""},
        {"12345", "12345", "12345"},
    };
    for (const auto& c : cases) {
        const PostAddress p = SplitPostAddress(QString::fromUtf8(c.text));
        // The source text is printed on failure, since all cases share these two checks.
        EXPECT_EQ(p.index, QString::fromUtf8(c.index)) << c.text;
        EXPECT_EQ(p.address, QString::fromUtf8(c.address)) << c.text;
    }
}

TEST_P(DocumentListReportTest, ClientEnvelope)
{
    scene();
    // The sender's index is followed by a comma and the recipient's by a space alone, so one
    // envelope covers both separators.
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("PostAddress"), QStringLiteral("101000, г. Москва, ул. Складская, д. 1")}});
    update(QStringLiteral("Клиенты"), client, {{QStringLiteral("ПочтАдрес"), QStringLiteral("170000 г. Тверь, пр. Ленина, 5")}});
    office::Workbook wb = BuildClientEnvelope(ctx, 1, client);
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text(envelope::SenderName), "Общество с ограниченной ответственностью «Вектор»");
    EXPECT_EQ(s.text(envelope::SenderIndex), "101000");
    EXPECT_EQ(s.text(envelope::SenderAddress), "г. Москва, ул. Складская, д. 1");
    EXPECT_EQ(s.text(envelope::RecipientName), "Акционерное общество ООО 'Кавычки'");
    EXPECT_EQ(s.text(envelope::RecipientIndex), "170000");
    // The recipient's index is written twice, next to the address and in a box of its own, and
    // both cells have to agree.
    EXPECT_EQ(s.text(envelope::IndexBox), "170000");
    EXPECT_EQ(s.text(envelope::RecipientAddress), "г. Тверь, пр. Ленина, 5");
    EXPECT_EQ(s.text({15, 7}), "Кому");  // the blank made by the build

    // No index: both index cells empty.
    update(QStringLiteral("Клиенты"), client, {{QStringLiteral("ПочтАдрес"), QStringLiteral("Тверь, пр. Ленина, 5")}});
    // The address now begins with the town, so it has to go whole into the address cell.
    const QString file = ClientEnvelope(ctx, 1, client, false);
    ASSERT_TRUE(QFileInfo::exists(file));
    office::Workbook shown = office::Workbook::open(file);
    EXPECT_EQ(shown.sheet(1).text(envelope::RecipientIndex), "");
    EXPECT_EQ(shown.sheet(1).text(envelope::IndexBox), "");
    EXPECT_EQ(shown.sheet(1).text(envelope::RecipientAddress), "Тверь, пр. Ленина, 5");
    EXPECT_EQ(logActions().last(), "Формирование конверта клиенту ООО 'Кавычки'");
}
