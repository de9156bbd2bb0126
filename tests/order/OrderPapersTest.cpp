// The small papers of an order: the information sheet, the business-trip
// order, the trip certificate and the service job with their number
// sequences, the forwarding instruction and the forwarder's receipt — read
// back paragraph by paragraph and cell by cell against the order's own rows,
// and issued from the journal through the ribbon's commands.
#include "OrderTestSupport.h"
#include "documents/DocumentCounter.h"
#include "documents/ForwardingPapers.h"
#include "documents/OrderInfoSheet.h"
#include "documents/PDUnit.h"
#include "documents/TripPapers.h"
#include "documents/windows/DocumentsCommands.h"
#include "documents/windows/PrintConfirmUnit.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/windows/OrderCommands.h"
#include "platform/office/Package.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/WordDocument.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/DocumentOutput.h"
#include "support/AllRights.h"
#include "support/Contender.h"
#include "support/ModalAnswerer.h"
#include "support/OfficeTools.h"
#include "support/PaperCheck.h"
#include "support/RecordingOpener.h"
#include "support/ZoneForTest.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <ctime>

using namespace kv;
using kv::test::OrderDbTest;

namespace {

// Qt's processEvents() leaves deleteLater() requests undelivered when no event loop is running, so
// they are sent by hand first. Handling one event may post another, which is why the pair runs
// three times rather than once.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QString valueOf(const QList<QPair<QString, QString>>& v, const QString& key)
{
    for (const auto& [k, val] : v)
        if (k == key)
            return val;
    return QStringLiteral("<none>");
}

// A line break inside a paragraph comes out of text() as a newline too, so such a paragraph falls
// into two entries. Callers that use contains() match an entry in full, not a part of it.
QStringList paragraphs(const QString& file)
{
    return office::WordDocument::open(file).text().split(u'\n');
}

// The blank of the program with a page header and a footer of its own, as
// a user may set one up: the paper's number and date in them.
void blankWithHeader(const QString& from, const QString& to)
{
    // A Word file is a package of parts, and a header shows only when four of them agree: the
    // section names a relationship ID, the relationships file maps that ID to a part, the part
    // exists, and the content types list declares it. Each step below supplies one of these links
    // for both header and footer.
    office::Package p = office::Package::load(from);
    QByteArray body = p.data(QStringLiteral("word/document.xml"));
    // The references go directly behind the opening tag because the format wants them ahead of the
    // other section properties. Only a tag without attributes matches; a blank whose section tag
    // carries any would be left without header and footer.
    body.replace("<w:sectPr>", "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId91\"/>"
                               "<w:footerReference w:type=\"default\" r:id=\"rId92\"/>");
    p.setData(QStringLiteral("word/document.xml"), body);
    // Each part is an XML document of its own, so the w prefix has to be declared again in the
    // header and in the footer.
    const char* ns = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    // The placeholder sits whole inside one run of text. The part name given here must agree with
    // the Target in the relationships and with the PartName in the content types.
    p.setData(QStringLiteral("word/header1.xml"), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:hdr ") + ns +
                                                      "><w:p><w:r><w:t>Документ № $НОМЕР$</w:t></w:r></w:p></w:hdr>");
    p.setData(QStringLiteral("word/footer1.xml"), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:ftr ") + ns +
                                                      "><w:p><w:r><w:t>от $ДАТА$</w:t></w:r></w:p></w:ftr>");
    QByteArray rels = p.data(QStringLiteral("word/_rels/document.xml.rels"));
    // rId91 and rId92 are the join between this part and the section's references; change one side
    // and the other has to follow. New entries are put in front of the closing tag, so those of
    // the blank stay.
    rels.replace("</Relationships>",
                 "<Relationship Id=\"rId91\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
                 "Target=\"header1.xml\"/><Relationship Id=\"rId92\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" Target=\"footer1.xml\"/></Relationships>");
    p.setData(QStringLiteral("word/_rels/document.xml.rels"), rels);
    QByteArray types = p.data(QStringLiteral("[Content_Types].xml"));
    // Content types are keyed by the part's absolute name, hence the leading "/word/", whereas the
    // relationship targets above are relative to the folder of document.xml.
    types.replace("</Types>", "<Override PartName=\"/word/header1.xml\" "
                              "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
                              "<Override PartName=\"/word/footer1.xml\" "
                              "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/></Types>");
    p.setData(QStringLiteral("[Content_Types].xml"), types);
    // The folder for blanks under the new program directory does not exist for the first blank;
    // mkpath makes the whole path and also succeeds when it is already there for the next ones.
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile f(to);
    // A fatal assertion can stand only in a function returning void, and it leaves just this
    // helper: the calling test carries on after the failure is recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(p.toData());
}

using kv::test::ZoneForTest;

}  // namespace

// TripDays counts full 24-hour spans, drops the remainder and never gives less than one in these
// cases, while the order of the two moments does not matter.
TEST(OrderPaperTexts, DaysTimesAndValue)
{
    const QDateTime d0(QDate(2024, 3, 10), QTime(8, 0));
    struct Case {
        QDateTime start, end;
        int days;
    } cases[] = {
        {d0, QDateTime(QDate(2024, 3, 12), QTime(18, 0)), 2},
        {d0, d0, 1},
        {QDateTime(QDate(2024, 3, 10), QTime(10, 0)), QDateTime(QDate(2024, 3, 10), QTime(18, 0)), 1},
        {d0, QDateTime(QDate(2024, 3, 11), QTime(18, 0)), 1},
        {d0, QDateTime(QDate(2024, 3, 12), QTime(8, 0)), 2},
        {QDateTime(QDate(2024, 3, 12), QTime(8, 0)), d0, 2},  // the end before the start
    };
    // From 10 March 08:00 to 12 March 18:00 is 58 hours, two full days and ten hours dropped. To
    // 11 March 18:00 is 34 hours, so one day. Eight hours within one day, or no time at all, would
    // be zero full days and come out as 1.
    for (const Case& c : cases)
        EXPECT_EQ(TripDays(c.start, c.end), c.days) << c.end.toString().toStdString();
    // The time is given in minutes: 125 is 2 hours and 5 minutes, with the minutes padded to two
    // digits. The flag appends " + 1:00" as text and does not add the hour to the sum.
    EXPECT_EQ(OrderInfoTime(125, true), QStringLiteral("2:05 + 1:00"));
    EXPECT_EQ(OrderInfoTime(600, false), QStringLiteral("10:00"));
    // Which space character separates thousands in Russian depends on Qt's locale data, so it is
    // asked for here rather than typed into the expected strings.
    const QString sep = QLocale(QLocale::Russian, QLocale::Russia).groupSeparator();
    // The value is rounded to whole units before grouping: 150000.4 drops to 150000, while 999.5
    // rises to 1000 and so gains a separator. The unit is appended as passed, its leading space
    // included, and a zero value gives an empty text without any unit.
    EXPECT_EQ(CargoValueText(150000.4, QStringLiteral(" руб.")), QStringLiteral("150") + sep + QStringLiteral("000 руб."));
    EXPECT_EQ(CargoValueText(0, QStringLiteral(" руб.")), QString());
    EXPECT_EQ(CargoValueText(999.5, QStringLiteral("р")), QStringLiteral("1") + sep + QStringLiteral("000р"));
}

// On a machine whose zone changes to summer time and back, a trip counts
// the days of the clock on the wall: two mornings apart are two days.
TEST(OrderPaperTexts, DaysAcrossASummerTimeChange)
{
    // The zone object is named so that it lives until the end of the test; an unnamed temporary
    // would be gone before the first TripDays call.
    const ZoneForTest zone("Europe/Berlin");
    // Berlin's clocks go forward on 31 March 2024, so only 47 hours pass between these two
    // mornings. Dividing elapsed time by 24 would give 1; the wall clock shows 48 hours and gives
    // 2.
    EXPECT_EQ(TripDays(QDateTime(QDate(2024, 3, 30), QTime(8, 0)), QDateTime(QDate(2024, 4, 1), QTime(8, 0))), 2);
    // Here the clocks go back on 27 October, and 48.5 hours pass although the wall clock shows
    // 47.5. Elapsed time would wrongly reach two days; half an hour later on the clock, the next
    // line does reach them.
    EXPECT_EQ(TripDays(QDateTime(QDate(2024, 10, 26), QTime(8, 0)), QDateTime(QDate(2024, 10, 28), QTime(7, 30))), 1);
    EXPECT_EQ(TripDays(QDateTime(QDate(2024, 10, 26), QTime(8, 0)), QDateTime(QDate(2024, 10, 28), QTime(8, 0))), 2);
}

// Each test starts from two stored orders, changes the rows it cares about by SQL, has a paper
// made and then looks at what was left behind: the documents handed to the opener, the counters in
// Константы, the lines in Протокол and the messages in dialogs. The expected names are mostly read
// back from the database, so the tests do not depend on the sample's own wording.
class OrderPapers : public OrderDbTest {
public:
    void SetUp() override
    {
        // The base set-up has to come first, since everything below works on its context and test
        // database.
        OrderDbTest::SetUp();
        ctx.env().WorkDir = tdb().dir().path() + u'/';
        ctx.env().AppDataDir = tdb().dir().path();
        // The blanks are taken from the program directory named by the environment variable
        // KV_PROGRAM_DIR. The closing slash is added because paths to blanks are made by plain
        // concatenation, as in ProgramDir + "Бланки/".
        QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
        if (!program.endsWith(u'/'))
            program += u'/';
        ctx.env().ProgramDir = program;
        ctx.setOpener(opener);
        // The context wants a shared pointer, but dialogs belongs to the fixture. The empty
        // deleter keeps the last owner from deleting an object that was not allocated for it.
        ctx.setMessages(std::shared_ptr<UserMessages>(&dialogs, [](UserMessages*) {}));
        test::GrantAllRights(ctx.rights());
        ctx.options().system.CurrencyValue = QStringLiteral(" руб.");
        LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
        // The ID is read only after stored() has run, because that is when the record has the one
        // it is kept under. Expenses and files are emptied beforehand, so the orders are stored
        // without them.
        for (int n : {1, 2}) {
            OrderRecord r = sample(n);
            r.Expenses.clear();
            r.Files.clear();
            stored(r);
            orders << r.ID;
        }
        // The firm is found through the order instead of by a fixed ID, so the row changed is
        // whichever one the sample points to. The same pattern serves for the driver below.
        exec(QStringLiteral("update Фирмы set FirmFullName='ООО «Вектор Плюс»', OKPO='12345678', DirMark='Иванов И.И.', "
                            "Address='г. Москва, ул. Складская, д. 1' where ID=(select Фирма_ID from Заказы where ID=:ID)"),
             {{QStringLiteral("ID"), orders[0]}});
        // The passport is four lines with CR LF between them and two spaces in the number, the
        // phone two lines with a bare LF. The papers have to turn both into running text, which
        // the later checks compare to the letter.
        exec(QStringLiteral("update Водители set Паспорт=:P, Телефон=:T, DriverDoc='77 АА 123456' where ID=(select Водитель_ID from Заказы where ID=:ID)"),
             {{QStringLiteral("P"), QStringLiteral("4510  123456\r\n01.02.2010\r\nОВД Тверского р-на\r\n770-001")},
              {QStringLiteral("T"), QStringLiteral("+7 900 000-00-01\n+7 900 000-00-02")},
              {QStringLiteral("ID"), orders[0]}});
        // These two moments are 58 hours apart, which makes the "2 календарных дней" and the dates
        // 10.03.2024 and 12.03.2024 that several tests expect.
        exec(QStringLiteral("update Заказы set НачалоЗаказа=:S, ОкончаниеЗаказа=:E where ID=:ID"),
             {{QStringLiteral("S"), QDateTime(QDate(2024, 3, 10), QTime(8, 0))},
              {QStringLiteral("E"), QDateTime(QDate(2024, 3, 12), QTime(18, 0))},
              {QStringLiteral("ID"), orders[0]}});
    }
    void TearDown() override
    {
        // The windows go first and their pending deletions are delivered while the base's context
        // still stands; the base is torn down last. In tests that never opened the desktop the
        // pointer is empty and the reset does nothing.
        desk.reset();
        settle();
        OrderDbTest::TearDown();
    }
    // The statement must have a parameter named :ID, and the first column is returned whatever it
    // is called. "<no row>" keeps a lookup that found nothing apart from a column that is empty.
    QString text(const QString& sql, int id)
    {
        db::Query q(ctx.db(), sql);
        q.bind(QStringLiteral("ID"), id).open();
        return q.isEmpty() ? QStringLiteral("<no row>") : q.str(q.fieldNames().first());
    }
    // Counters are compared as the stored text, so a number kept with leading zeros or spaces
    // would not pass for the plain one.
    QString counter(const QString& key)
    {
        db::Query q(ctx.db(), QStringLiteral("select Значение from Константы where Ключ=:K"));
        q.bind(QStringLiteral("K"), key).open();
        return q.isEmpty() ? QStringLiteral("<no row>") : q.str(QStringLiteral("Значение"));
    }
    // Deleting before inserting works whether or not the row was there and leaves exactly one row
    // for the key.
    void setCounter(const QString& key, const QString& value)
    {
        exec(QStringLiteral("delete from Константы where Ключ=:K"), {{QStringLiteral("K"), key}});
        exec(QStringLiteral("insert into Константы (Ключ, Значение) values (:K, :V)"), {{QStringLiteral("K"), key}, {QStringLiteral("V"), value}});
    }
    // The action text must match in full, order number included. Since rows are counted, a line
    // written twice shows as 2 and fails the checks that expect 1.
    int logged(const QString& action)
    {
        return int(scalar(QStringLiteral("select count(*) from Протокол where Действие=:A"), {{QStringLiteral("A"), action}}));
    }
    // The commands are bound before the journal is opened, and the tests trigger them through the
    // desktop. On return the first order, the one with the prepared firm, driver and dates, is the
    // current row.
    void openJournal()
    {
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        BindOrderCommands(*desk);
        BindDocumentsCommands(*desk);
        desk->resize(1400, 900);
        desk->show();
        settle();
        journal = OpenOrdersJournal(*desk);
        ASSERT_TRUE(journal);
        // The filter is set directly on the journal and takes effect with LoadData(). It narrows
        // the list to the two orders of the fixture, so other rows in the test database cannot
        // become current.
        journal->Journal().FilterType = SearchResult;
        journal->Journal().FilterData = SqlCondition::in("Заказы.ID", "ID", QList<qlonglong>{orders[0], orders[1]});
        journal->LoadData();
        settle();
        // The sort order of the journal is not assumed: rows are selected in turn until the wanted
        // ID is current. The assertion after the loop stops a test that would otherwise issue
        // papers for the wrong order.
        for (int row = 0; row < 2 && journal->Grid->CurrentID() != orders[0]; ++row)
            journal->Grid->selectRow(row);
        ASSERT_EQ(journal->Grid->CurrentID(), orders[0]);
    }

    // Shared with the context by setOpener(), so the tests can read in its opened list which files
    // were handed over for showing, and in what order.
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::unique_ptr<TDesktopForm> desk;
    // Filled by openJournal() and null in every other test.
    TOrdersListForm* journal = nullptr;
    // The first is the order with known firm, driver and dates; the second keeps the sample's
    // values and serves for the cases that need a different order.
    QList<int> orders;
};
// The TEST_P bodies below are only patterns; Googletest runs them for the parameters that an
// instantiation supplies.
KV_INSTANTIATE_DB_TEST(OrderPapers);

// The trip order: the number after the stored one, the firm, the driver,
// the destination, the days and dates of the order, today's date; stored
// once made, a lower number too; the audit line names the order.
TEST_P(OrderPapers, TripOrderNumberedAndFilled)
{
    const int id = orders[0];
    // The counter holds the last number issued, not the next one, so 41 stored means that 42 is
    // offered.
    setCounter(QStringLiteral("ПриказКУ"), QStringLiteral("41"));
    EXPECT_EQ(NextDocumentNumber(ctx, QStringLiteral("ПриказКУ")), 42);
    const TripData data = ReadTripData(ctx, TripPaper::Order, id);
    // The last two arguments are the number confirmed and the number that was offered. When they
    // are equal the sequence may still move the paper on; when they differ the number counts as
    // typed by the user.
    EXPECT_EQ(IssueTripPaper(ctx, TripPaper::Order, data, 42, 42), 42);
    EXPECT_EQ(counter(QStringLiteral("ПриказКУ")), QStringLiteral("42"));
    ASSERT_EQ(opener->opened.size(), 1);
    const QStringList p = paragraphs(opener->opened.last());
    // Driver and destination are read from the rows behind the order, so the comparison holds for
    // whatever the sample contains.
    const QString driver = text(QStringLiteral("select Водитель from Водители where ID=(select Водитель_ID from Заказы where ID=:ID)"), id);
    const QString unload = text(QStringLiteral("select Разгрузка from Заказы where ID=:ID"), id);
    EXPECT_TRUE(p.contains(QStringLiteral("Код по ОКПО 12345678"))) << p.join(u'|').toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("ООО «Вектор Плюс»")));
    // The date is the current day of the test clock and has nothing to do with the order's own
    // dates, which appear in the line about the trip's length.
    EXPECT_TRUE(p.contains(QStringLiteral("ПРИКАЗ (распоряжение) № 42 от 15.05.2024")));
    EXPECT_TRUE(p.contains(QStringLiteral("Направить в командировку: ") + driver));
    EXPECT_TRUE(p.contains(QStringLiteral("Место назначения: ") + unload));
    EXPECT_TRUE(p.contains(QStringLiteral("Сроком на 2 календарных дней, с 10.03.2024 по 12.03.2024")));
    // Placeholders are written between dollar signs, so one such sign left anywhere means that a
    // field was not filled in.
    EXPECT_FALSE(p.join(u'\n').contains(u'$'));
    EXPECT_EQ(logged(QStringLiteral("Приказ о направлении в командировку по заказу № %1").arg(id)), 1);
    // A lower number typed is the one stored.
    IssueTripPaper(ctx, TripPaper::Order, data, 7, 43);
    // 7 was confirmed where 43 was offered, so it is kept as typed although 42 is already stored.
    // The sequence itself steps back with it: the next number is counted from 7.
    EXPECT_EQ(counter(QStringLiteral("ПриказКУ")), QStringLiteral("7"));
    EXPECT_TRUE(paragraphs(opener->opened.last()).contains(QStringLiteral("ПРИКАЗ (распоряжение) № 7 от 15.05.2024")));
}

// Without a counter row the certificate is number 1 and the row is made;
// another workstation issuing the offered number meanwhile moves this one
// on; a failure stores nothing.
TEST_P(OrderPapers, CertificateCounterMadeAndTakenOnce)
{
    const int id = orders[0];
    exec(QStringLiteral("delete from Константы where Ключ='БланкКУ'"));
    // Asking for the next number does not need the row; a counter that is absent counts as zero.
    EXPECT_EQ(NextDocumentNumber(ctx, QStringLiteral("БланкКУ")), 1);
    const TripData data = ReadTripData(ctx, TripPaper::Certificate, id);
    EXPECT_EQ(IssueTripPaper(ctx, TripPaper::Certificate, data, 1, 1), 1);
    EXPECT_EQ(counter(QStringLiteral("БланкКУ")), QStringLiteral("1"));
    EXPECT_TRUE(paragraphs(opener->opened.last()).contains(QStringLiteral("КОМАНДИРОВОЧНОЕ УДОСТОВЕРЕНИЕ № 1 от 15.05.2024")));
    // Offered 2, but 2 was issued elsewhere before the confirmation.
    setCounter(QStringLiteral("БланкКУ"), QStringLiteral("2"));
    // Both arguments are 2, so the number is taken as offered and not as a choice of the user. The
    // stored value has reached 2 meanwhile, and the paper therefore gets 2 + 1 = 3, which is
    // returned to the caller.
    EXPECT_EQ(IssueTripPaper(ctx, TripPaper::Certificate, data, 2, 2), 3);
    EXPECT_EQ(counter(QStringLiteral("БланкКУ")), QStringLiteral("3"));
    // No blank: told, nothing stored, nothing shown.
    const int shown = int(opener->opened.size());
    // Nothing exists under this path, so the blank cannot be found. The number 4 is the regular
    // successor of the stored 3, which leaves the blank as the one reason to fail.
    ctx.env().ProgramDir = tdb().dir().path() + QStringLiteral("/empty/");
    // The exception is caught by hand because its message is examined as well: it has to name the
    // blank. Without a throw, ADD_FAILURE reports the test.
    try {
        IssueTripPaper(ctx, TripPaper::Certificate, data, 4, 4);
        ADD_FAILURE() << "no error without a blank";
    } catch (const DocumentError& e) {
        EXPECT_TRUE(e.html().contains(QStringLiteral("БланкКУ"))) << e.html().toStdString();
    }
    // The number is kept only when the paper has been made, so after the failure the sequence
    // still stands at 3 and no number is lost.
    EXPECT_EQ(counter(QStringLiteral("БланкКУ")), QStringLiteral("3"));
    EXPECT_EQ(opener->opened.size(), shown);
}

// Two workstations issuing trip orders at once, both offered the same
// number: the second waits for the first's paper and takes the next number.
TEST_P(OrderPapers, TripOrderNumbersOfTwoWorkstations)
{
    setCounter(QStringLiteral("ПриказКУ"), QStringLiteral("9"));
    const TripData data = ReadTripData(ctx, TripPaper::Order, orders[0]);
    // A connection of its own is needed to watch for the wait, since the first one is holding the
    // transaction and the second one is stuck in it.
    auto observer = tdb().openSecond();
    int mine = 0, theirs = 0;
    {
        // The enclosing transaction keeps the first number uncommitted after IssueDocumentNumber()
        // returns. Without it the row would be free again at once and there would be nothing for
        // the other workstation to wait for.
        db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
        // The last argument is the step that makes the paper for the number settled on. It is
        // empty here because only the numbering is under test.
        mine = IssueDocumentNumber(ctx, QStringLiteral("ПриказКУ"), 10, 10, [](int) {});
        test::Contender other(tdb(), [&theirs](AppContext& c) {
            theirs = IssueDocumentNumber(c, QStringLiteral("ПриказКУ"), 10, 10, [](int) {});
        });
        // The wait has to be observed before the commit, as the commit is what lets the other side
        // go on. The result is kept and judged later, so that the other side is finished in either
        // case.
        const bool waited = other.waitUntilBlocked(*observer);
        hold.commit();
        // Finishing comes before the reading of theirs, which the other side fills in through a
        // reference.
        EXPECT_NO_THROW(other.finish());
        EXPECT_TRUE(waited) << "the second workstation waits for the first";
    }
    EXPECT_EQ(mine, 10);
    // Both were offered 10. Once the first is committed the stored value is 10, so the second
    // one's offer is used up and becomes 11.
    EXPECT_EQ(theirs, 11);
    EXPECT_EQ(counter(QStringLiteral("ПриказКУ")), QStringLiteral("11"));
    // The sequence goes on normally after the contest: 12 follows the stored 11 and is accepted as
    // offered, this time with a real paper.
    EXPECT_EQ(IssueTripPaper(ctx, TripPaper::Order, data, 12, 12), 12);
}

// The service job cell by cell; an order of one moment is one day.
TEST_P(OrderPapers, ServiceJobCells)
{
    namespace c = servicejob;
    const int id = orders[0];
    setCounter(QStringLiteral("СлужКУ"), QStringLiteral("41"));
    const TripData data = ReadTripData(ctx, TripPaper::ServiceJob, id);
    EXPECT_EQ(IssueTripPaper(ctx, TripPaper::ServiceJob, data, 42, 42), 42);
    EXPECT_EQ(counter(QStringLiteral("СлужКУ")), QStringLiteral("42"));
    EXPECT_EQ(NextDocumentNumber(ctx, QStringLiteral("СлужКУ")), 43);
    // Unlike the two other trip papers this one is a workbook, so it is read by cell address and
    // not by paragraph. The assertion guards the opening below.
    ASSERT_TRUE(opener->opened.last().endsWith(QStringLiteral(".xlsx")));
    office::Workbook wb = office::Workbook::open(opener->opened.last());
    const office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text(c::Firm), QStringLiteral("ООО «Вектор Плюс»"));
    EXPECT_EQ(s.text(c::Okpo), QStringLiteral("12345678"));
    // std::get throws when the cell holds text, so this line checks that the number is stored as a
    // number and not only that it looks like 42. The dates, in contrast, are compared as text.
    EXPECT_DOUBLE_EQ(std::get<double>(s.value(c::Number)), 42.0);
    EXPECT_EQ(s.text(c::Date), QStringLiteral("15.05.2024"));
    EXPECT_EQ(s.text(c::Worker), text(QStringLiteral("select Водитель from Водители where ID=(select Водитель_ID from Заказы where ID=:ID)"), id));
    EXPECT_EQ(s.text(c::Where), text(QStringLiteral("select Разгрузка from Заказы where ID=:ID"), id));
    EXPECT_EQ(s.text(c::Start), QStringLiteral("10.03.2024"));
    EXPECT_EQ(s.text(c::End), QStringLiteral("12.03.2024"));
    EXPECT_DOUBLE_EQ(std::get<double>(s.value(c::Days)), 2.0);
    // The head of the firm stands in three places on the sheet, and all of them come from the one
    // field DirMark.
    for (const office::Cell cell : {c::Head, c::Signer, c::Signer2})
        EXPECT_EQ(s.text(cell), QStringLiteral("Иванов И.И."));
    EXPECT_EQ(logged(QStringLiteral("Служебное задание в командировку по заказу № %1").arg(id)), 1);
    // An order of equal start and end.
    exec(QStringLiteral("update Заказы set ОкончаниеЗаказа=НачалоЗаказа where ID=:ID"), {{QStringLiteral("ID"), id}});
    // The trip data is read again because the copy above still holds the old end. Start and end
    // are now the same moment, zero full days, which the paper shows as 1.
    office::Workbook one = BuildServiceJob(ctx, ReadTripData(ctx, TripPaper::ServiceJob, id), 1);
    EXPECT_DOUBLE_EQ(std::get<double>(one.sheet(1).value(c::Days)), 1.0);
}

// The service job of a trip over the change to summer time: the days of
// the order's dates, on either database.
TEST_P(OrderPapers, ServiceJobDaysAcrossASummerTimeChange)
{
    namespace c = servicejob;
    // The zone is changed before any date is read from the database, so that the reading of the
    // dates is covered as well as the counting.
    const ZoneForTest zone("Europe/Berlin");
    const int id = orders[0];
    // The moments are bound as text and not as QDateTime, which keeps the test's own local time
    // conversion out of what is stored.
    exec(QStringLiteral("update Заказы set НачалоЗаказа=:S, ОкончаниеЗаказа=:E where ID=:ID"),
         {{QStringLiteral("S"), QStringLiteral("2024-03-30 08:00:00")},
          {QStringLiteral("E"), QStringLiteral("2024-04-01 08:00:00")},
          {QStringLiteral("ID"), id}});
    office::Workbook wb = BuildServiceJob(ctx, ReadTripData(ctx, TripPaper::ServiceJob, id), 1);
    EXPECT_EQ(wb.sheet(1).text(c::Start), QStringLiteral("30.03.2024"));
    EXPECT_EQ(wb.sheet(1).text(c::End), QStringLiteral("01.04.2024"));
    // Only 47 hours really pass between the two moments because of the lost hour; the paper must
    // still say 2, as the dates on it suggest.
    EXPECT_DOUBLE_EQ(std::get<double>(wb.sheet(1).value(c::Days)), 2.0);
    // A start in the hour the change skips.
    exec(QStringLiteral("update Заказы set НачалоЗаказа=:S, ОкончаниеЗаказа=:E where ID=:ID"),
         {{QStringLiteral("S"), QStringLiteral("2024-03-31 02:30:00")},
          {QStringLiteral("E"), QStringLiteral("2024-04-02 02:30:00")},
          {QStringLiteral("ID"), id}});
    // At 02:00 on 31 March the clocks jump to 03:00, so 02:30 does not exist that day. If the
    // start were moved to 03:30, the wall clock would show 47 hours and the paper one day; the 48
    // hours of the stored values give 2.
    office::Workbook skipped = BuildServiceJob(ctx, ReadTripData(ctx, TripPaper::ServiceJob, id), 2);
    EXPECT_EQ(skipped.sheet(1).text(c::Start), QStringLiteral("31.03.2024"));
    EXPECT_EQ(skipped.sheet(1).text(c::End), QStringLiteral("02.04.2024"));
    EXPECT_DOUBLE_EQ(std::get<double>(skipped.sheet(1).value(c::Days)), 2.0);
}

// A long firm name and destination are whole on the service job's paper.
TEST_P(OrderPapers, ServiceJobWholeOnPaper)
{
    // The check needs a real conversion to PDF and tools to read it back. Where they are not
    // installed the test is reported as skipped and not as passed.
    if (!test::officeToolsPresent() || !test::PaperToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler missing";
    const int id = orders[0];
    const QString where = QStringLiteral("Московская область, городской округ Солнечногорск, деревня Новая, территория "
                                         "складского комплекса «Северный», строение 14, ворота 7");
    const QString firm = QStringLiteral("Общество с ограниченной ответственностью «Транспортно-экспедиционная компания Вектор Плюс»");
    exec(QStringLiteral("update Заказы set Разгрузка=:W where ID=:ID"), {{QStringLiteral("W"), where}, {QStringLiteral("ID"), id}});
    exec(QStringLiteral("update Фирмы set FirmFullName=:F where ID=(select Фирма_ID from Заказы where ID=:ID)"),
         {{QStringLiteral("F"), firm}, {QStringLiteral("ID"), id}});
    const office::Workbook wb = BuildServiceJob(ctx, ReadTripData(ctx, TripPaper::ServiceJob, id), 42);
    const QString pdf = tdb().dir().path() + QStringLiteral("/Задание.pdf");
    // A cell may hold its full text and still be cut off or covered when printed, so the check
    // goes through the PDF and not through the cells.
    SaveDocumentAsPdf(ctx, wb, pdf);
    // The printed label of the destination is looked for along with the two long values, so fixed
    // text of the form is covered too.
    const QList<test::PaperFault> faults = test::WholeOnPaperFaults(pdf, {where, firm, QStringLiteral("Место назначения")});
    EXPECT_TRUE(faults.isEmpty()) << test::DescribePaperFaults(faults).toStdString();
}

// An order without a driver is refused with its name, before any number.
TEST_P(OrderPapers, TripPaperOfAnOrderWithoutDriverTold)
{
    // Driver row 1 stands for no driver, just as trailer row 1 stands for no trailer in the
    // information sheet.
    exec(QStringLiteral("update Заказы set Водитель_ID=1 where ID=:ID"), {{QStringLiteral("ID"), orders[1]}});
    try {
        ReadTripData(ctx, TripPaper::Order, orders[1]);
        ADD_FAILURE() << "no error without a driver";
    } catch (const DocumentError& e) {
        // The title is the name of the paper asked for, so the user sees which one was refused;
        // the text then names what the order lacks.
        EXPECT_EQ(e.title(), QStringLiteral("Приказ о направлении в командировку"));
        EXPECT_TRUE(e.html().contains(QStringLiteral("водитель"))) << e.html().toStdString();
    }
}

// The forwarding instruction: the consignor the order names, the client as
// consignee, the order's number by the setting, places, cargo value, the
// driver's phones and passport; the receipt keeps to parties and cargo.
TEST_P(OrderPapers, ForwardingInstructionAndReceipt)
{
    const int id = orders[0];
    // The order names its consignor only.
    exec(QStringLiteral("delete from Инфо where Заказ_ID=:ID and Позиция_ID in (select ID from ИнфоПозиции "
                        "where ИнфоКод in ('$ГП$', '$ГП_РЕКВИЗИТЫ$', '$ГО_РЕКВИЗИТЫ$'))"),
         {{QStringLiteral("ID"), id}});
    // The old consignor rows go as well, so that the one inserted below is the only value the
    // order has for it.
    exec(QStringLiteral("delete from Инфо where Заказ_ID=:ID and Позиция_ID in (select ID from ИнфоПозиции where ИнфоКод='$ГО$')"),
         {{QStringLiteral("ID"), id}});
    // Several positions may carry the same code; the lowest ID picks one of them. The assertion
    // after it ensures that the insert refers to a position that exists.
    const int go = int(scalar(QStringLiteral("select min(ID) from ИнфоПозиции where ИнфоКод='$ГО$'")));
    ASSERT_GT(go, 0);
    exec(QStringLiteral("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо) values (:O, :P, 'ООО «Отправитель»')"),
         {{QStringLiteral("O"), id}, {QStringLiteral("P"), go}});
    exec(QStringLiteral("update Клиенты set ПолноеНаим='АО «Клиент»', Адрес='г. Тверь, пр. Ленина, 5' "
                        "where ID=(select Клиент_ID from Заказы where ID=:ID)"),
         {{QStringLiteral("ID"), id}});
    // Some fields are empty on purpose: no packaging shows how the number of places is written
    // alone, and no way of loading shows the dash.
    exec(QStringLiteral("update Заказы set Мест='5', Комплектация='', Вес='1200', Объем='8', ТипЗагр='', ТипВыгр='боковая', OrderNum='А-17' where ID=:ID"),
         {{QStringLiteral("ID"), id}});
    // The amount is in kopecks: 15000040 is 150000.40 roubles, which the papers print as 150 000
    // with the unit from the options.
    exec(QStringLiteral("update Оплата set CargoCost=:C where Заказ_ID=:ID"),
         {{QStringLiteral("C"), QVariant::fromValue(Money::fromKopecks(15000040))}, {QStringLiteral("ID"), id}});
    const QString client = text(QStringLiteral("select ПолноеНаим from Клиенты where ID=(select Клиент_ID from Заказы where ID=:ID)"), id);
    const QString sep = QLocale(QLocale::Russian, QLocale::Russia).groupSeparator();

    // The order has the typed number А-17, yet with the setting off its ID is printed. With the
    // setting on А-17 is used, and an empty typed number falls back to the ID again.
    ctx.options().system.ManualOrderNumber = false;
    auto v = ForwardingPlaceholders(ctx, ForwardingPaper::Instruction, id);
    EXPECT_EQ(valueOf(v, "$НОМЕР$"), QString::number(id));
    EXPECT_EQ(valueOf(v, "$ГО$"), QStringLiteral("ООО «Отправитель»"));
    // The order has no consignee row after the deletions above, so the client's full name takes
    // the place.
    EXPECT_EQ(valueOf(v, "$ГП$"), client);
    // Places and packaging share one placeholder, and the comma belongs to the places: "5, " stays
    // as it is when no packaging follows. With places empty and packaging "коробки" the value is
    // the bare word.
    EXPECT_EQ(valueOf(v, "$МЕСТ$"), QStringLiteral("5, "));
    EXPECT_EQ(valueOf(v, "$СУММА$"), QStringLiteral("150") + sep + QStringLiteral("000 руб."));
    EXPECT_EQ(valueOf(v, "$ТИП_ЗАГРУЗКИ$"), QStringLiteral("—"));
    EXPECT_EQ(valueOf(v, "$ВОДИТЕЛЬ_ТЕЛ$"), QStringLiteral("+7 900 000-00-01, +7 900 000-00-02"));
    // Stored are number, date, issuer and code, one to a line. The paper puts the issuer before
    // the date and the code last, and reduces the double space in the number to one.
    EXPECT_EQ(valueOf(v, "$ПАСПОРТ$"), QStringLiteral("4510 123456, выдан ОВД Тверского р-на, 01.02.2010, код подразделения 770-001"));
    ctx.options().system.ManualOrderNumber = true;
    EXPECT_EQ(valueOf(ForwardingPlaceholders(ctx, ForwardingPaper::Instruction, id), "$НОМЕР$"), QStringLiteral("А-17"));
    exec(QStringLiteral("update Заказы set OrderNum='', Мест='', Комплектация='коробки' where ID=:ID"), {{QStringLiteral("ID"), id}});
    v = ForwardingPlaceholders(ctx, ForwardingPaper::Instruction, id);
    EXPECT_EQ(valueOf(v, "$НОМЕР$"), QString::number(id));
    EXPECT_EQ(valueOf(v, "$МЕСТ$"), QStringLiteral("коробки"));

    // The document: every placeholder gone, the dates of creation and start.
    const QString file = ForwardingPaperShown(ctx, ForwardingPaper::Instruction, id);
    const QStringList p = paragraphs(file);
    // The date of creation is set when the order is stored, so it is read back instead of being
    // written here as a constant.
    const QString created = [&] {
        db::Query q(ctx.db(), QStringLiteral("select Создано from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        return q.dateTime(QStringLiteral("Создано")).toString(QStringLiteral("dd.MM.yyyy"));
    }();
    EXPECT_TRUE(p.contains(QStringLiteral("ПОРУЧЕНИЕ ЭКСПЕДИТОРУ № %1 от %2").arg(id).arg(created))) << p.join(u'|').toStdString();
    // The order names its consignor but gives no details for it, and the address printed after the
    // name is then the client's.
    EXPECT_TRUE(p.contains(QStringLiteral("Грузоотправитель: ООО «Отправитель», ") +
                           text(QStringLiteral("select Адрес from Клиенты where ID=(select Клиент_ID from Заказы where ID=:ID)"), id)));
    EXPECT_TRUE(p.contains(QStringLiteral("Экспедитор: ООО «Вектор Плюс», г. Москва, ул. Складская, д. 1")));
    EXPECT_FALSE(p.join(u'\n').contains(u'$')) << p.join(u'|').toStdString();
    EXPECT_EQ(logged(QStringLiteral("Поручение экспедитору (по форме) № %1").arg(id)), 1);

    // The receipt: dated by the start, no consignee, route or driver.
    const auto r = ForwardingPlaceholders(ctx, ForwardingPaper::Receipt, id);
    EXPECT_EQ(valueOf(r, "$ДАТА$"), QStringLiteral("10.03.2024"));
    for (const char* none : {"$ГП$", "$ГП_АДРЕС$", "$ПОГРУЗКА$", "$ВОДИТЕЛЬ$", "$ПАСПОРТ$", "$ТИП$"})
        EXPECT_EQ(valueOf(r, QString::fromUtf8(none)), QStringLiteral("<none>")) << none;
    const QStringList rp = paragraphs(ForwardingPaperShown(ctx, ForwardingPaper::Receipt, id));
    EXPECT_TRUE(rp.contains(QStringLiteral("ЭКСПЕДИТОРСКАЯ РАСПИСКА № %1 от 10.03.2024").arg(id))) << rp.join(u'|').toStdString();
    EXPECT_FALSE(rp.join(u'\n').contains(u'$'));
    EXPECT_EQ(logged(QStringLiteral("Экспедиторская расписка (форма) № %1").arg(id)), 1);
}

// With "Номер и дата в колонтитулах" ticked the number and the date of the
// trip papers and the forwarding papers stand in the page header and footer
// too, as in the requests; without it those are left as the blank has them.
TEST_P(OrderPapers, NumberAndDateInHeadersAndFooters)
{
    const int id = orders[0];
    const QString program = tdb().dir().path() + QStringLiteral("/program/");
    // The copies are read from the present program directory, so this loop has to run before
    // ProgramDir is switched. Only these three blanks exist in the new one.
    for (const char* blank : {"ПриказКУ.docx", "Поручение.docx", "Расписка.docx"})
        blankWithHeader(ctx.env().ProgramDir + QStringLiteral("Бланки/") + QString::fromUtf8(blank),
                        program + QStringLiteral("Бланки/") + QString::fromUtf8(blank));
    ctx.env().ProgramDir = program;
    const QString created = [&] {
        db::Query q(ctx.db(), QStringLiteral("select Создано from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        return q.dateTime(QStringLiteral("Создано")).toString(QStringLiteral("dd.MM.yyyy"));
    }();
    ctx.options().system.ManualOrderNumber = false;
    // The option is read while a document is built, so it must be set before the array below,
    // whose documents are made as it is initialised.
    ctx.options().system.HeaderData = true;
    const TripData data = ReadTripData(ctx, TripPaper::Order, id);
    // Today is 15.05.2024 on the test clock; the instruction is dated by
    // the order's creation, the receipt by its start.
    const struct {
        office::WordDocument doc;
        QString number, date;
    } papers[] = {{BuildTripDocument(ctx, TripPaper::Order, data, 42), QStringLiteral("42"), QStringLiteral("15.05.2024")},
                  {BuildForwardingPaper(ctx, ForwardingPaper::Instruction, id), QString::number(id), created},
                  {BuildForwardingPaper(ctx, ForwardingPaper::Receipt, id), QString::number(id), QStringLiteral("10.03.2024")}};
    for (const auto& p : papers) {
        // The text of the headers is compared as a whole, so a number printed twice or a
        // placeholder left beside it would fail.
        EXPECT_EQ(p.doc.text(office::WordDocument::Headers), QStringLiteral("Документ № ") + p.number);
        EXPECT_EQ(p.doc.text(office::WordDocument::Footers), QStringLiteral("от ") + p.date);
    }
    ctx.options().system.HeaderData = false;
    // The same data and number are used again; the option is the only difference, which ties the
    // untouched placeholders to it.
    const office::WordDocument plain = BuildTripDocument(ctx, TripPaper::Order, data, 42);
    EXPECT_EQ(plain.text(office::WordDocument::Headers), QStringLiteral("Документ № $НОМЕР$"));
    EXPECT_EQ(plain.text(office::WordDocument::Footers), QStringLiteral("от $ДАТА$"));
}

// The information sheet paragraph by paragraph against the order's own
// rows: the title by the order's number or ID, the times, the trailer only
// past ID 1, the passport and licence only when the driver has them.
TEST_P(OrderPapers, InformationSheet)
{
    const int id = orders[0];
    // An empty typed number makes the title fall back to the ID. The 125 minutes with the
    // forwarding flag set come out as "2:05 + 1:00".
    exec(QStringLiteral("update Заказы set OrderNum='', ОбщееВремя=125, Экспедирование=:Y where ID=:ID"),
         {{QStringLiteral("Y"), yes()}, {QStringLiteral("ID"), id}});
    // Fractions are written with a comma and without closing zeros: 42.5 gives "42,5", 12 stays
    // "12", and 1234550 kopecks, or 12345.50 roubles, gives "12345,5" with no thousands separator.
    exec(QStringLiteral("update Оплата set Пробег=42.5, Тоннаж=1.5, Кубометры=12, СуммаКлиенту=:S where Заказ_ID=:ID"),
         {{QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(1234550))}, {QStringLiteral("ID"), id}});
    // The two tariff names are settings and serve as the labels of the tonnage and cubic metre
    // lines.
    ctx.options().system.FirstTarif = QStringLiteral("Т");
    ctx.options().system.SecondTarif = QStringLiteral("М3");
    const auto one = [&](const char* sql) { return text(QString::fromUtf8(sql), id); };
    const QString trailerId = one("select Прицеп_ID from Заказы where ID=:ID");
    // The expected list has a trailer line, which is printed only from ID 2 upwards. With any
    // other sample the comparison below would fail for a misleading reason.
    ASSERT_GE(trailerId.toInt(), 2);
    const QString file = OrderInfoReport(ctx, id);
    // Empty entries are blank paragraphs of the sheet, so spacing and order are part of what is
    // checked. The phone entry holds a line break of its own: here the driver's two numbers stay
    // on separate lines, unlike in the forwarding instruction.
    const QStringList expected = {
        QStringLiteral("Заказ № %1").arg(id),
        QString(),
        QString(),
        QStringLiteral("Клиент: ") + one("select ПолноеНаим from Клиенты where ID=(select Клиент_ID from Заказы where ID=:ID)"),
        QStringLiteral("Заказчик: ") + one("select ФИО from Заказчики where ID=(select Заказчик_ID from Заказы where ID=:ID)"),
        QStringLiteral("Контактный телефон: ") + one("select Телефон from Заказчики where ID=(select Заказчик_ID from Заказы where ID=:ID)"),
        QString(),
        QStringLiteral("Начало: 10.03.2024 — 08:00"),
        QStringLiteral("Окончание: 12.03.2024 — 18:00"),
        QStringLiteral("Общее время: 2:05 + 1:00"),
        QStringLiteral("Километраж: 42,5 км"),
        QStringLiteral("Т: 1,5"),
        QStringLiteral("М3: 12"),
        QString(),
        QStringLiteral("Маршрут: ") + one("select Загрузка from Заказы where ID=:ID") + QStringLiteral(" — ") +
            one("select Разгрузка from Заказы where ID=:ID"),
        QString(),
        QStringLiteral("Исполнитель: ") + one("select Исполнитель from Исполнители where ID=(select Исполнитель_ID from Заказы where ID=:ID)"),
        QStringLiteral("Транспорт: ") + one("select Марка from Авто where ID=(select Автомобиль_ID from Заказы where ID=:ID)") + u' ' +
            one("select Номер from Авто where ID=(select Автомобиль_ID from Заказы where ID=:ID)") + QStringLiteral(" (") +
            one("select Наименование from ТС where ID=(select ТипТС_ID from Заказы where ID=:ID)") + u')',
        QStringLiteral("Прицеп: ") + one("select ПрицепМарка from Прицепы where ID=(select Прицеп_ID from Заказы where ID=:ID)") + u' ' +
            one("select ПрицепНомер from Прицепы where ID=(select Прицеп_ID from Заказы where ID=:ID)"),
        QStringLiteral("Водитель: ") + one("select Водитель from Водители where ID=(select Водитель_ID from Заказы where ID=:ID)"),
        QStringLiteral("Паспортные данные: 4510 123456, выдан ОВД Тверского р-на, 01.02.2010, код подразделения 770-001"),
        QStringLiteral("Водительское удостоверение: 77 АА 123456"),
        QStringLiteral("Контактный телефон: +7 900 000-00-01\n+7 900 000-00-02"),
        QString(),
        QString(),
        QStringLiteral("Стоимость услуг: 12345,5 руб."),
        QString(),
        QString(),
        QString(),
        QStringLiteral("Менеджер: ") + one("select ФИО from Пользователи where ID=(select Creator_ID from Заказы where ID=:ID)"),
    };
    QString all = office::WordDocument::open(file).text();
    // Newlines at the end are cut off, so blank paragraphs after the manager's line do not matter
    // to the comparison.
    while (all.endsWith(u'\n'))
        all.chop(1);
    EXPECT_EQ(all, expected.join(u'\n'));
    EXPECT_EQ(logged(QStringLiteral("Сведения по заказу № %1").arg(id)), 1);

    // The other order: no trailer, no passport or licence, but the phone;
    // its typed number in the title.
    const int other = orders[1];
    // The order is given its driver first, because the next statement finds the driver to blank
    // through the order.
    exec(QStringLiteral("update Заказы set Прицеп_ID=1, OrderNum='К-5', Водитель_ID=:D where ID=:ID"),
         {{QStringLiteral("D"), scalar(QStringLiteral("select max(ID) from Водители"))}, {QStringLiteral("ID"), other}});
    exec(QStringLiteral("update Водители set Паспорт='', DriverDoc='', Телефон='+7 901' where ID=(select Водитель_ID from Заказы where ID=:ID)"),
         {{QStringLiteral("ID"), other}});
    // ReadOrderInfo() gives the title and the labelled lines before they become a document, so an
    // absent line can be looked for by its label.
    const OrderInfo info = ReadOrderInfo(ctx, other);
    EXPECT_EQ(info.title, QStringLiteral("Заказ № К-5"));
    QStringList labels;
    for (const OrderInfoLine& l : info.lines)
        labels << l.label;
    EXPECT_FALSE(labels.contains(QStringLiteral("Прицеп: ")));
    EXPECT_FALSE(labels.contains(QStringLiteral("Паспортные данные: ")));
    EXPECT_FALSE(labels.contains(QStringLiteral("Водительское удостоверение: ")));
    // The whole line is compared, value included. The phone stays although passport and licence
    // are gone: each of the three depends on its own field.
    EXPECT_TRUE(info.lines.contains(OrderInfoLine{QStringLiteral("Контактный телефон: "), QStringLiteral("+7 901")}));
    EXPECT_TRUE(info.lines.last().right);
}

// From the journal through the ribbon: the trip order with "007" typed,
// the service job cancelled, the certificate, the forwarding papers and the
// information sheet of the current order; nothing current is told.
TEST_P(OrderPapers, IssuedFromTheJournal)
{
    openJournal();
    setCounter(QStringLiteral("ПриказКУ"), QStringLiteral("41"));
    setCounter(QStringLiteral("СлужКУ"), QStringLiteral("10"));
    // One entry is added for each confirmation dialog, so the length of this list also shows
    // whether a command asked anything at all.
    QStringList asked;
    QString typed = QStringLiteral("007");
    bool confirm = true;
    // The callback refers to typed and confirm by reference, so changing them between two commands
    // changes how the next dialog is answered.
    test::ModalAnswerer answerer([&](QDialog* d) {
        auto* c = qobject_cast<TPrintOrderConfirmForm*>(d);
        // Any other dialog is rejected, which keeps an unexpected one from holding up the test.
        if (!c) {
            d->reject();
            return;
        }
        // The dialog is noted before anything is typed, so the number in the entry is the one the
        // program offered.
        asked << c->windowTitle() + u'|' + c->OKBtn->text() + u'|' + c->OrderNum->text() + u'|' +
                     (c->WithoutNumber->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
        // An empty typed leaves the offered number in the field. Otherwise the digits are entered
        // as key presses, so they pass through the field's own input handling as a user's would.
        if (!typed.isEmpty()) {
            c->OrderNum->clear();
            QTest::keyClicks(c->OrderNum, typed);
        }
        (confirm ? c->OKBtn : c->CancelBtn)->click();
    });
    desk->Command(cmd::TripOrderDocumentBtn)->trigger();
    settle();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Приказ о направлении в командировку|Сформировать|42|hidden"));
    // "007" is read as a number, so 7 is stored and printed without the zeros. It differs from the
    // offered 42 and therefore counts as typed.
    EXPECT_EQ(counter(QStringLiteral("ПриказКУ")), QStringLiteral("7"));
    ASSERT_EQ(opener->opened.size(), 1) << dialogs.lastText().toStdString();
    EXPECT_TRUE(paragraphs(opener->opened.last()).contains(QStringLiteral("ПРИКАЗ (распоряжение) № 7 от 15.05.2024")));

    // Cancelled: nothing stored, nothing shown.
    confirm = false;
    desk->Command(cmd::ServiceJobToTripBtn)->trigger();
    settle();
    EXPECT_EQ(asked.last(), QStringLiteral("Служебное задание в командировку|Сформировать|11|hidden"));
    // The dialog had offered 11, but offering alone takes nothing from the sequence. The same
    // command confirmed below is offered 11 again and stores it.
    EXPECT_EQ(counter(QStringLiteral("СлужКУ")), QStringLiteral("10"));
    EXPECT_EQ(opener->opened.size(), 1);
    confirm = true;
    typed.clear();
    desk->Command(cmd::ServiceJobToTripBtn)->trigger();
    settle();
    EXPECT_EQ(counter(QStringLiteral("СлужКУ")), QStringLiteral("11"));
    ASSERT_EQ(opener->opened.size(), 2);
    EXPECT_TRUE(opener->opened.last().endsWith(QStringLiteral(".xlsx")));
    desk->Command(cmd::TripTicketBtn)->trigger();
    settle();
    ASSERT_EQ(opener->opened.size(), 3);
    // No certificate counter was set in this test, so the sequence begins at 1.
    EXPECT_EQ(counter(QStringLiteral("БланкКУ")), QStringLiteral("1"));

    // The order of this list fixes the positions 3, 4 and 5 in the opener's list, which the checks
    // after the loop rely on.
    for (const CommandId id : {cmd::CargoMissionBtn, cmd::CargoNoteBtn, cmd::OrderInfoReportBtn}) {
        QAction* a = desk->Command(id);
        ASSERT_TRUE(a);
        a->trigger();
        settle();
    }
    ASSERT_EQ(opener->opened.size(), 6) << dialogs.lastText().toStdString();
    EXPECT_TRUE(paragraphs(opener->opened[3]).first().startsWith(QStringLiteral("ПОРУЧЕНИЕ ЭКСПЕДИТОРУ № %1 от").arg(orders[0])));
    EXPECT_TRUE(paragraphs(opener->opened[4]).first().startsWith(QStringLiteral("ЭКСПЕДИТОРСКАЯ РАСПИСКА № %1 от").arg(orders[0])));
    EXPECT_TRUE(paragraphs(opener->opened[5]).first().startsWith(QStringLiteral("Заказ № ")));

    // Without the right: told, nothing asked.
    const int before = int(asked.size());
    // The right is withdrawn while an order is current, so the refusal can only come from the
    // right. It is given back afterwards so that the next refusal has another cause.
    ctx.rights().ACCESS_DOC_TRAVEL = false;
    desk->Command(cmd::TripTicketBtn)->trigger();
    settle();
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ограничение доступа"));
    EXPECT_EQ(asked.size(), before);
    ctx.rights().ACCESS_DOC_TRAVEL = true;

    // No current order.
    journal->Grid->clearSelection();
    // In Qt the current index is separate from the selection and survives clearSelection(), so it
    // has to be cleared as well before the journal has no current order.
    journal->Grid->setCurrentIndex({});
    desk->Command(cmd::TripTicketBtn)->trigger();
    settle();
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Командировочное удостоверение"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Необходимо <b>указать заказ</b>."));
    desk->Command(cmd::CargoNoteBtn)->trigger();
    settle();
    // The forwarding papers use a wording of their own for the same situation, different from that
    // of the trip papers.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Не выбран заказ."));
    EXPECT_EQ(asked.size(), before);
    EXPECT_EQ(opener->opened.size(), 6);
}

// F1 in the two request dialogs opens their help pages.
TEST_P(OrderPapers, HelpPagesOfTheRequestDialogs)
{
    // The flag chooses the dialog: true for the one that asks for a number, false for the general
    // print dialog.
    for (const auto& [page, number] : {std::pair{"pechatnaya_forma_zayavki.html", false}, std::pair{"parametry_sistemy.html", true}}) {
        const QString help = ctx.env().Settings.serviceUrl(QStringLiteral("/help/") + QString::fromUtf8(page));
        std::unique_ptr<QDialog> dialog;
        // Context is a member of the two forms and not of QDialog, so each branch sets it through
        // the concrete type before the common pointer takes ownership.
        if (number) {
            auto* c = new TPrintOrderConfirmForm;
            c->Context = &ctx;
            dialog.reset(c);
        } else {
            auto* c = new TPrintConfirmForm;
            c->Context = &ctx;
            dialog.reset(c);
        }
        // The dialog is shown and not executed, so control returns here and the key can be sent
        // directly.
        dialog->show();
        const int before = int(opener->opened.size());
        QTest::keyClick(dialog.get(), Qt::Key_F1);
        // The address may be empty, depending on the settings. F1 then opens nothing; otherwise
        // exactly one page is opened, and in both cases the dialog stays on screen.
        if (help.isEmpty()) {
            EXPECT_EQ(opener->opened.size(), before);
        } else {
            ASSERT_EQ(opener->opened.size(), before + 1);
            EXPECT_EQ(opener->opened.last(), help);
        }
        EXPECT_TRUE(dialog->isVisible());
    }
}
