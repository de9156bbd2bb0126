// The performer's postal envelope: the index and the address of a postal
// address, the sender's and the recipient's cells of the blank, the audit
// line.
#include "DocumentsFixture.h"

#include "documents/Envelope.h"
#include "documents/WorkerEnvelope.h"
#include "platform/office/Spreadsheet.h"

#include <gtest/gtest.h>

using namespace kv;

// Checks the envelope from the bottom up: first the splitting of a postal address into index and
// rest, as a plain table without a database, then the filled blank on each database backend. The
// database test builds the workbook in memory, changes the performer's address, and lets the
// complete command write a file, which is opened again and compared cell by cell. Both steps work
// on the same performer, so the second one also shows that the address is read afresh.
TEST(WorkerEnvelopeAddress, TheIndexAndTheRest)
{
    // The index is taken as it stands, without trimming: " 12345" keeps its leading space and
    // counts as six characters. Six zeros are not accepted as an index, and then the whole text,
    // zeros included, remains the address.
    const struct {
        const char* address;
        const char* index;
        const char* rest;
    } cases[] = {
        {"170100, г. Тверь, ул. Советская, 5", "170100", "г. Тверь, ул. Советская, 5"},
        {"170100 г. Тверь", "170100", "г. Тверь"},
        {"г. Тверь, ул. Советская", "", "г. Тверь, ул. Советская"},
        // Without an index the town is kept.
        {"Москва, Тверская 1", "", "Москва, Тверская 1"},
        {"000000, Москва", "", "000000, Москва"},
        {" 12345,Москва", " 12345", "Москва"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // The literals are UTF-8, so both the input and the expected parts are converted
        // explicitly before they are compared.
        const PostAddress p = SplitPostAddress(QString::fromUtf8(c.address));
        EXPECT_EQ(p.index, QString::fromUtf8(c.index)) << c.address;
        EXPECT_EQ(p.address, QString::fromUtf8(c.rest)) << c.address;
    }
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own to instantiate
// for the backends.
class WorkerEnvelopeTest : public test::DocumentsTest {};
KV_INSTANTIATE_DB_TEST(WorkerEnvelopeTest);

TEST_P(WorkerEnvelopeTest, TheFirmSendsToThePerformer)
{
    namespace e = envelope;
    fillFirm();
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("PostAddress"), QStringLiteral("101000, г. Москва, а/я 5")}});
    // The apostrophe in the name would end a string literal if the name were pasted into SQL, so
    // it exercises the lookup and the audit line. The address has no index at first.
    const int worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП O'Нил")},
                                                            {QStringLiteral("ИспПолнНаим"), QStringLiteral("Индивидуальный предприниматель O'Нил")},
                                                            {QStringLiteral("ИспПочтАдрес"), QStringLiteral("г. Тверь, ул. Советская, 5")}});
    QString name;
    office::Workbook wb = BuildWorkerEnvelope(ctx, 1, worker, &name);
    office::Sheet& s = wb.sheet(1);
    // The returned name is the performer's short one, while the recipient cell below takes the
    // full one.
    EXPECT_EQ(name, QStringLiteral("ИП O'Нил"));
    EXPECT_EQ(s.text(e::SenderName), QStringLiteral("Общество с ограниченной ответственностью «Вектор»"));
    EXPECT_EQ(s.text(e::SenderIndex), QStringLiteral("101000"));
    EXPECT_EQ(s.text(e::SenderAddress), QStringLiteral("г. Москва, а/я 5"));
    EXPECT_EQ(s.text(e::RecipientName), QStringLiteral("Индивидуальный предприниматель O'Нил"));
    // No index: both index cells empty, the address whole.
    EXPECT_EQ(s.text(e::RecipientIndex), QString());
    EXPECT_EQ(s.text(e::IndexBox), QString());
    EXPECT_EQ(s.text(e::RecipientAddress), QStringLiteral("г. Тверь, ул. Советская, 5"));

    update(QStringLiteral("Исполнители"), worker, {{QStringLiteral("ИспПочтАдрес"), QStringLiteral("170100, г. Тверь")}});
    // Unlike the builder, this call returns a file's path. The path is asserted before use,
    // because the checks below have to open that file.
    const QString file = WorkerEnvelope(ctx, 1, worker, false);
    ASSERT_FALSE(file.isEmpty());
    office::Workbook shown = office::Workbook::open(file);
    EXPECT_EQ(shown.sheet(1).text(e::RecipientIndex), QStringLiteral("170100"));
    EXPECT_EQ(shown.sheet(1).text(e::IndexBox), QStringLiteral("170100"));
    EXPECT_EQ(shown.sheet(1).text(e::RecipientAddress), QStringLiteral("г. Тверь"));
    db::Query q(db(), QStringLiteral("select count(*) as N from Протокол where Действие=:Д"));
    q.bind(QStringLiteral("Д"), QStringLiteral("Формирование конверта исполнителю ИП O'Нил")).open();
    // Exactly one line after both calls: building the workbook alone, as done above, leaves no
    // such record.
    EXPECT_EQ(q.integer(QStringLiteral("N")), 1);

    // A performer not found: empty recipient cells.
    office::Workbook none = BuildWorkerEnvelope(ctx, 1, 999999);
    EXPECT_EQ(none.sheet(1).text(e::RecipientName), QString());
    EXPECT_EQ(none.sheet(1).text(e::RecipientAddress), QString());
}
