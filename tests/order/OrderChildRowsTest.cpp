// The rows that hang on an order: busy days of the driver, services, staff,
// information values, expenses and files.
#include "OrderTestSupport.h"

#include "order/OrderChildRows.h"
#include "order/OrderTrash.h"
#include "shell/ExtractData.h"
#include "support/FakeMailAndFileServers.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kv;
using kv::test::OrderDbTest;

TEST(BusyPercent, ShareOfTheDayByTheEndTime)
{
    const struct {
        QTime end;
        int percent;
    } cases[] = {
        {QTime(0, 0), 0},   {QTime(0, 10), 5},  {QTime(7, 30), 5},   {QTime(7, 31), 10}, {QTime(8, 0), 10},
        {QTime(8, 20), 15}, {QTime(12, 0), 50}, {QTime(12, 20), 55}, {QTime(16, 30), 95}, {QTime(16, 31), 100},
        {QTime(17, 0), 100}, {QTime(23, 59), 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetBusyPercent(c.end), c.percent) << c.end.toString().toStdString();
}

TEST(BusyPercent, HintNamesTheTimesAndTheOrder)
{
    const QDateTime s(QDate(2024, 3, 5), QTime(9, 0));
    EXPECT_EQ(BusyHint(s, QDateTime(QDate(2024, 3, 5), QTime(18, 0)), QStringLiteral("12")), QStringLiteral("09:00—18:00 (заказ 12)"));
    EXPECT_EQ(BusyHint(s, QDateTime(QDate(2024, 3, 6), QTime(8, 30)), QStringLiteral("12")),
              QStringLiteral("09:00—06.03. 08:30 (заказ 12)"));
}

class OrderRows : public OrderDbTest {
public:
    // The busy rows of the order: day -> percent, and their keys.
    QMap<QDate, int> busyDays(int orderId, int driver = 0)
    {
        db::Query q(ctx.db(), QStringLiteral("select BusyDate, BusyPers, Водитель_ID, BusyEndDate from BusyInfo where Order_ID=:ID"));
        q.bind(QStringLiteral("ID"), orderId).open();
        QMap<QDate, int> out;
        for (; !q.eof(); q.next()) {
            EXPECT_TRUE(q.isNull(QStringLiteral("BusyEndDate")));
            if (driver == 0 || q.integer(QStringLiteral("Водитель_ID")) == driver)
                out.insert(q.dateTime(QStringLiteral("BusyDate")).date(), q.integer(QStringLiteral("BusyPers")));
        }
        return out;
    }
    QList<int> busyKeys(int orderId)
    {
        db::Query q(ctx.db(), QStringLiteral("select ID from BusyInfo where Order_ID=:ID order by BusyDate"));
        q.bind(QStringLiteral("ID"), orderId).open();
        QList<int> out;
        for (; !q.eof(); q.next())
            out << q.integer(QStringLiteral("ID"));
        return out;
    }
    int driver(int n) { return idOf(QStringLiteral("Водители"), QStringLiteral("Водитель"), QStringLiteral("Водитель %1").arg(n)); }
    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = m_sources.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // The server's settings name the fake file server (spoken to over TLS
    // with the test's authority), its folder "/kv-files/".
    void onFileServer(const test::FakeFtpServer& server, const test::TestCertificateAuthority& ca)
    {
        ctx.env().InternetServer = true;
        ctx.env().Config[5] = QStringLiteral("127.0.0.1:%1").arg(server.port());
        ctx.env().Config[6] = server.user();
        ctx.env().Config[7] = server.password();
        ctx.env().WebDocDir = QStringLiteral("/kv-files/");
        ctx.extractData().httpOptions.caFile = ca.writeCertificate(m_sources.path());
    }
    // Where the order's file of that name lies in its folder ("" without a row).
    QString storedName(int orderId, const QString& name)
    {
        db::Query q(ctx.db(), QStringLiteral("select Описание, ИмяФайла from Файлы where Заказ_ID=:ID and Описание=:N"));
        q.bind(QStringLiteral("ID"), orderId).bind(QStringLiteral("N"), name).open();
        if (q.eof())
            return {};
        return q.str(QStringLiteral("ИмяФайла")).isEmpty() ? name : q.str(QStringLiteral("ИмяФайла"));
    }
    // The content of the order's file of that name, as its row finds it.
    QByteArray stored(int orderId, const QString& name)
    {
        const QString storedAs = storedName(orderId, name);
        if (storedAs.isEmpty())
            return "<none>";
        QFile f(fileRoot + QString::number(orderId) + u'/' + storedAs);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    QStringList inFolder(int orderId)
    {
        return QDir(fileRoot + QString::number(orderId)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QStringList fileRows(int orderId)
    {
        db::Query q(ctx.db(), QStringLiteral("select Описание from Файлы where Заказ_ID=:ID order by ID"));
        q.bind(QStringLiteral("ID"), orderId).open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.str(QStringLiteral("Описание"));
        return out;
    }
    using OrderDbTest::stored;
    QTemporaryDir m_sources;
};
KV_INSTANTIATE_DB_TEST(OrderRows);

namespace {

QDate may(int day)
{
    return QDate(2024, 5, day);
}

}  // namespace

TEST_P(OrderRows, BusyDaysFollowThePeriodAndTheDriver)
{
    OrderRecord r = sample(1, 1);
    r.End = QDateTime(may(20), QTime(12, 20));
    stored(r);
    EXPECT_EQ(busyDays(r.ID), (QMap<QDate, int>{{may(20), 55}}));

    // Three days: 100, 100 and the share of the last day; a second save
    // updates the same rows.
    r.End = QDateTime(may(22), QTime(12, 0));
    stored(r);
    EXPECT_EQ(busyDays(r.ID), (QMap<QDate, int>{{may(20), 100}, {may(21), 100}, {may(22), 50}}));
    const QList<int> keys = busyKeys(r.ID);
    stored(r);
    EXPECT_EQ(busyKeys(r.ID), keys);

    // Shortened: the dropped days go.
    r.End = QDateTime(may(21), QTime(7, 30));
    stored(r);
    EXPECT_EQ(busyDays(r.ID), (QMap<QDate, int>{{may(20), 100}, {may(21), 5}}));

    // A finish window books the last day by its end.
    r.TimeWindows = true;
    r.StartTimeTo = QTime(10, 0);
    r.EndTimeTo = QTime(17, 0);
    stored(r);
    EXPECT_EQ(busyDays(r.ID), (QMap<QDate, int>{{may(20), 100}, {may(21), 100}}));

    // Another driver: the old one's days go, the new one's come.
    r.DriverCombo = QStringLiteral("Водитель 5");
    stored(r);
    EXPECT_EQ(busyDays(r.ID, driver(2)), (QMap<QDate, int>{}));
    EXPECT_EQ(busyDays(r.ID, driver(5)), (QMap<QDate, int>{{may(20), 100}, {may(21), 100}}));

    // No driver: the placeholder is never booked.
    r.DriverCombo.clear();
    stored(r);
    EXPECT_TRUE(busyDays(r.ID).isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BusyInfo where Водитель_ID<=1")), 0);
}

TEST_P(OrderRows, RowsSetToNothingAreDeletedOrKeptAsTheirKindWants)
{
    OrderRecord r = sample(1);
    stored(r);
    r.Services[0].count = 0;       // a service set back to 0: deleted
    r.Staff[1].cost = Money();     // a staff row without cost: deleted
    r.Info[0].value.clear();       // an emptied value: kept
    r.Expenses[0].client = Money();  // no client amount: not in the invoice
    r.Expenses[1].client = Money();
    r.Expenses[1].worker = Money();
    r.Expenses[1].comment.clear();  // emptied: kept
    r.Services.append({r.Services[1].serviceId, r.Services[1].serviceName, false, 0, Money(), Money(), 0});  // all 0: left out
    stored(r);
    const QList<QPair<QString, QVariant>> id = {{QStringLiteral("ID"), r.ID}};
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from УчетУслуг where Заказ_ID=:ID"), id), 4);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Грузчики where Заказ_ID=:ID"), id), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Инфо where Заказ_ID=:ID"), id), 10);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Расходные where Заказ_ID=:ID"), id), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Расходные where Заказ_ID=:ID and ВклСчет<>0"), id), 0);
    EXPECT_EQ(r.Services.size(), 4);
    EXPECT_EQ(r.Staff.size(), 2);
    // A new expense typed with a 0 client amount is stored out of the invoice.
    OrderRecord n = sample(2);
    n.Expenses[0].client = Money();
    n.Expenses[0].inInvoice = true;
    stored(n);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Расходные where Заказ_ID=:ID and ВклСчет<>0"), {{QStringLiteral("ID"), n.ID}}), 1);
}

TEST_P(OrderRows, StaffRowsTakeTheOrdersTimesWhenTheirOwnAreEmpty)
{
    OrderRecord r = sample(1);
    r.Staff[0].begin = QDateTime(may(20), QTime(10, 0));
    r.Staff[0].end = QDateTime(may(20), QTime(14, 0));
    r.Staff[2].fixPrice = true;
    stored(r);
    db::Query q(ctx.db(), QStringLiteral("select Начало, Окончание, ОбщееВремя, КолВо, Персонал_ID, Услуга_ID from Грузчики "
                                         "where Заказ_ID=:ID order by ID"));
    q.bind(QStringLiteral("ID"), r.ID).open();
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.dateTime(QStringLiteral("Начало")), QDateTime(may(20), QTime(10, 0)));
    EXPECT_EQ(q.integer(QStringLiteral("Персонал_ID")), idOf(QStringLiteral("Персонал"), QStringLiteral("ФИО"), QStringLiteral("Грузчик 1")));
    q.next();
    EXPECT_EQ(q.dateTime(QStringLiteral("Начало")), r.Start);
    EXPECT_EQ(q.dateTime(QStringLiteral("Окончание")), r.End);
    q.next();
    EXPECT_EQ(q.number(QStringLiteral("ОбщееВремя")), 0);
    EXPECT_EQ(q.integer(QStringLiteral("КолВо")), 1);
}

// A member picked in the window is booked as himself, also when another
// performer's man bears the same name.
TEST_P(OrderRows, AStaffMemberIsBookedByTheOneChosenNotByHisName)
{
    const int first = idOf(QStringLiteral("Персонал"), QStringLiteral("ФИО"), QStringLiteral("Грузчик 1"));
    ASSERT_GT(first, 0);
    db::Query m(ctx.db(), QStringLiteral("insert into Персонал (Исп_ID, ФИО, ЦенаЧас, Ставка, Активно) values (2, 'Грузчик 1', 300, 1200, :A)"));
    m.bind(QStringLiteral("A"), yes()).exec();
    const int namesake = int(scalar(QStringLiteral("select max(ID) from Персонал")));
    ASSERT_NE(namesake, first);
    OrderRecord r = sample(1);
    ASSERT_EQ(r.Staff[0].staffName, QStringLiteral("Грузчик 1"));
    r.Staff[0].staffId = namesake;
    stored(r);
    EXPECT_EQ(scalar(QStringLiteral("select Персонал_ID from Грузчики where Заказ_ID=:ID order by ID") + db::Dialect::limit(1),
                     {{QStringLiteral("ID"), r.ID}}),
              namesake);
}

TEST_P(OrderRows, DocumentRowsAndInsuranceAreWrittenInPlace)
{
    OrderRecord r = sample(1);
    ASSERT_EQ(r.Documents.size(), 2);
    r.InsuranceShown = true;
    r.CargoCost = Money::fromKopecks(50'000'000);
    r.Insurance = Money::fromKopecks(15'000);
    r.Insurer1 = false;
    stored(r);
    const QList<int> keys = {r.Documents[0].rowId, r.Documents[1].rowId};
    EXPECT_GT(keys[0], 0);

    // Delivered with its day, a comment cut to the column; the other kind
    // keeps its empty row; insurance hidden leaves the stored figures.
    r.Documents[0].delivered = true;
    r.Documents[0].deliveredAt = QDateTime(may(21), QTime(0, 0));
    r.Documents[0].comment = QString(300, u'к');
    r.Documents[1].number.clear();
    r.InsuranceShown = false;
    r.CargoCost = Money();
    stored(r);
    EXPECT_EQ((QList<int>{r.Documents[0].rowId, r.Documents[1].rowId}), keys);
    db::Query q(ctx.db(), QStringLiteral("select ID, Доставлен, ДатаДоставки, Комментарий, НомерДокумента from Доставлены "
                                         "where Заказ_ID=:ID order by ID"));
    q.bind(QStringLiteral("ID"), r.ID).open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_TRUE(q.boolean(QStringLiteral("Доставлен")));
    EXPECT_EQ(q.dateTime(QStringLiteral("ДатаДоставки")).date(), may(21));
    EXPECT_EQ(q.str(QStringLiteral("Комментарий")), QString(255, u'к'));
    q.next();
    EXPECT_FALSE(q.boolean(QStringLiteral("Доставлен")));
    EXPECT_TRUE(q.isNull(QStringLiteral("ДатаДоставки")));
    EXPECT_EQ(q.str(QStringLiteral("НомерДокумента")), QString());
    const QList<QPair<QString, QVariant>> id = {{QStringLiteral("ID"), r.ID}};
    EXPECT_EQ(money(QStringLiteral("select CargoCost from Оплата where Заказ_ID=:ID"), id), Money::fromKopecks(50'000'000));
    EXPECT_EQ(money(QStringLiteral("select Insurance from Оплата where Заказ_ID=:ID"), id), Money::fromKopecks(15'000));
    EXPECT_EQ(scalar(QStringLiteral("select Insurer from Оплата where Заказ_ID=:ID"), id), 2);

    // Undelivered again: the day goes.
    r.Documents[0].delivered = false;
    stored(r);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Доставлены where Заказ_ID=:ID and ДатаДоставки is not null"), id), 0);
}

// A workstation that closes sweeps the empty document rows of every order,
// also of one open elsewhere: a mark typed there into such a row is stored
// all the same.
TEST_P(OrderRows, AMarkTypedIntoADocumentRowSweptMeanwhileIsStored)
{
    OrderRecord r = sample(1);
    ASSERT_EQ(r.Documents.size(), 2);
    r.Documents[1].number.clear();
    r.Documents[1].comment.clear();
    r.Documents[1].delivered = false;
    stored(r);
    ASSERT_GT(r.Documents[1].rowId, 0);
    exec(QStringLiteral("delete from Доставлены where Доставлен=:N and НомерДокумента='' and Комментарий=''"), {{QStringLiteral("N"), no()}});
    const QList<QPair<QString, QVariant>> keys = {{QStringLiteral("ID"), r.ID}, {QStringLiteral("K"), r.Documents[1].kindId}};
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from Доставлены where Заказ_ID=:ID and ВидДок_ID=:K"), keys), 0);

    r.Documents[1].number = QStringLiteral("RA123456789RU");
    r.Documents[1].delivered = true;
    r.Documents[1].deliveredAt = QDateTime(may(22), QTime(0, 0));
    stored(r);
    db::Query q(ctx.db(), QStringLiteral("select ID, НомерДокумента, Доставлен, ДатаДоставки from Доставлены "
                                         "where Заказ_ID=:ID and ВидДок_ID=:K"));
    q.bind(QStringLiteral("ID"), r.ID).bind(QStringLiteral("K"), r.Documents[1].kindId).open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.str(QStringLiteral("НомерДокумента")), QStringLiteral("RA123456789RU"));
    EXPECT_TRUE(q.boolean(QStringLiteral("Доставлен")));
    EXPECT_EQ(q.dateTime(QStringLiteral("ДатаДоставки")).date(), may(22));
    EXPECT_EQ(q.integer(QStringLiteral("ID")), r.Documents[1].rowId);
}

// The empty information values are swept the same way: a value typed there
// into such a row is stored all the same, in the position's one row.
TEST_P(OrderRows, AValueTypedIntoAnInfoRowSweptMeanwhileIsStored)
{
    OrderRecord r = sample(1);
    stored(r);
    r.Info[0].value.clear();
    stored(r);
    ASSERT_GT(r.Info[0].rowId, 0);
    exec(QStringLiteral("delete from Инфо where ПозИнфо=''"), {});
    const QList<QPair<QString, QVariant>> keys = {{QStringLiteral("ID"), r.ID}, {QStringLiteral("P"), r.Info[0].positionId}};
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from Инфо where Заказ_ID=:ID and Позиция_ID=:P"), keys), 0);

    r.Info[0].value = QStringLiteral("Пропуск на ТТК");
    stored(r);
    db::Query q(ctx.db(), QStringLiteral("select ID, ПозИнфо from Инфо where Заказ_ID=:ID and Позиция_ID=:P"));
    q.bind(QStringLiteral("ID"), r.ID).bind(QStringLiteral("P"), r.Info[0].positionId).open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.str(QStringLiteral("ПозИнфо")), QStringLiteral("Пропуск на ТТК"));
    EXPECT_EQ(q.integer(QStringLiteral("ID")), r.Info[0].rowId);
}

TEST_P(OrderRows, FilesAreStoredUnderPlainNamesOrReportedWithoutARow)
{
    OrderRecord r = sample(1);
    r.Files = {{QStringLiteral("акт.pdf"), writeFile(QStringLiteral("акт.pdf"), "first")},
               {QStringLiteral("нет.pdf"), m_sources.filePath(QStringLiteral("нет.pdf"))},  // missing
               {QStringLiteral(".."), writeFile(QStringLiteral("x"), "x")}};
    const OrderSaveResult res = save(r);
    ASSERT_TRUE(res.saved());
    EXPECT_EQ(fileRows(r.ID), QStringList({QStringLiteral("акт.pdf")}));
    EXPECT_EQ(stored(r.ID, QStringLiteral("акт.pdf")), QByteArray("first"));
    ASSERT_EQ(res.filesNotStored.size(), 2);
    EXPECT_TRUE(res.filesNotStored[0].startsWith(QStringLiteral("нет.pdf: ")));
    EXPECT_TRUE(res.filesNotStored[1].startsWith(QStringLiteral("..: ")));
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка"));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("<b>Не удалось сохранить файлы</b>")));
    EXPECT_FALSE(r.Files[0].added());
    EXPECT_TRUE(r.Files[1].added());  // still waiting to be stored

    // A second file of a stored name is refused; a removed file goes from
    // the table and the folder; one removed and added again in one save is
    // the new one.
    dialogs.clear();
    r.Files = {{QStringLiteral("акт.pdf"), {}}, {QStringLiteral("акт.pdf"), writeFile(QStringLiteral("акт2.pdf"), "dup")}};
    EXPECT_EQ(save(r).filesNotStored.size(), 1);
    EXPECT_EQ(fileRows(r.ID), QStringList({QStringLiteral("акт.pdf")}));
    EXPECT_EQ(stored(r.ID, QStringLiteral("акт.pdf")), QByteArray("first"));

    dialogs.clear();
    r.Files = {{QStringLiteral("акт.pdf"), writeFile(QStringLiteral("акт3.pdf"), "second")}};
    ASSERT_TRUE(save(r).filesNotStored.isEmpty());
    EXPECT_EQ(fileRows(r.ID), QStringList({QStringLiteral("акт.pdf")}));
    EXPECT_EQ(stored(r.ID, QStringLiteral("акт.pdf")), QByteArray("second"));
    // The new one under a name of its own, the old one gone.
    EXPECT_EQ(inFolder(r.ID), QStringList({storedName(r.ID, QStringLiteral("акт.pdf"))}));
    EXPECT_EQ(r.Files[0].storedName, storedName(r.ID, QStringLiteral("акт.pdf")));
    EXPECT_TRUE(storedName(r.ID, QStringLiteral("акт.pdf")).startsWith(QStringLiteral("акт~")));
    EXPECT_TRUE(storedName(r.ID, QStringLiteral("акт.pdf")).endsWith(QStringLiteral(".pdf")));

    // Replaced once more: back under its own name, which is free again.
    r.Files = {{QStringLiteral("акт.pdf"), writeFile(QStringLiteral("акт4.pdf"), "third")}};
    ASSERT_TRUE(save(r).filesNotStored.isEmpty());
    EXPECT_EQ(stored(r.ID, QStringLiteral("акт.pdf")), QByteArray("third"));
    EXPECT_EQ(inFolder(r.ID), QStringList({QStringLiteral("акт.pdf")}));

    r.Files.clear();
    stored(r);
    EXPECT_TRUE(fileRows(r.ID).isEmpty());
    EXPECT_EQ(stored(r.ID, QStringLiteral("акт.pdf")), QByteArray("<none>"));
    EXPECT_TRUE(QDir(fileRoot + QString::number(r.ID)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

namespace {

// A disk store whose workstation is killed right after the save's commit:
// what the save leaves for after the commit (the removal of replaced and
// removed files) never happens.
class KilledAfterCommit : public DiskOrderFileStore {
public:
    using DiskOrderFileStore::DiskOrderFileStore;
    bool remove(int, const QString&, QString*) override { return true; }
};

}  // namespace

TEST_P(OrderRows, AFileReplacedByASaveKilledAfterItsCommitIsTheNewOne)
{
    OrderRecord r = sample(1);
    r.Files = {{QStringLiteral("счет.pdf"), writeFile(QStringLiteral("1.pdf"), "old")}};
    stored(r);
    KilledAfterCommit killed(fileRoot);
    r.Files = {{QStringLiteral("счет.pdf"), writeFile(QStringLiteral("2.pdf"), "new")}};
    ASSERT_TRUE(SaveOrder(ctx, r, options, {dialogs, killed}).saved());
    // The row names the new content; the old file is left over, named by
    // no row.
    EXPECT_EQ(fileRows(r.ID), QStringList({QStringLiteral("счет.pdf")}));
    EXPECT_EQ(stored(r.ID, QStringLiteral("счет.pdf")), QByteArray("new"));
    EXPECT_EQ(inFolder(r.ID).size(), 2);

    // The next save that replaces it again neither takes the leftover's
    // name nor loses anything.
    dialogs.clear();
    OrderRecord again;
    again.OrderNumberShown = true;
    again.ServicesShown = true;
    ASSERT_TRUE(LoadOrderRecord(ctx, r.ID, again, options));
    ASSERT_EQ(again.Files.size(), 1);
    EXPECT_EQ(again.Files[0].storedName, storedName(r.ID, QStringLiteral("счет.pdf")));
    again.Files = {{QStringLiteral("счет.pdf"), writeFile(QStringLiteral("3.pdf"), "newer")}};
    stored(again);
    EXPECT_EQ(stored(r.ID, QStringLiteral("счет.pdf")), QByteArray("newer"));
}

TEST_P(OrderRows, AStoredNameWithAFolderPartTouchesNoFileOutsideTheOrder)
{
    OrderRecord r = sample(1);
    stored(r);
    const QString outside = tdb().dir().path() + QStringLiteral("/важный.txt");
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
    f.close();
    exec(QStringLiteral("insert into Файлы (Заказ_ID, Описание) values (:ID, '../../важный.txt')"), {{QStringLiteral("ID"), r.ID}});
    r.Files.clear();  // the row is no longer listed: it goes
    stored(r);
    EXPECT_TRUE(fileRows(r.ID).isEmpty());
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_P(OrderRows, FilesGoIntoTheRowsWhenTheServerHasNoFileStore)
{
    DatabaseOrderFileStore inRows;
    OrderRecord r = sample(1);
    r.Files = {{QStringLiteral("скан.jpg"), writeFile(QStringLiteral("скан.jpg"), QByteArray("\xff\xd8\x00\x01", 4))}};
    ASSERT_TRUE(SaveOrder(ctx, r, options, {dialogs, inRows}).saved());
    db::Query q(ctx.db(), QStringLiteral("select Описание, Файл from Файлы where Заказ_ID=:ID"));
    q.bind(QStringLiteral("ID"), r.ID).open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.value(QStringLiteral("Файл")).toByteArray(), QByteArray("\xff\xd8\x00\x01", 4));
    EXPECT_FALSE(QDir(fileRoot).exists());
}

TEST(OrderFileStores, TheRunsSettingsChooseWhereFilesAreKept)
{
    const struct {
        bool server;
        const char* host;
        const char* kind;
    } cases[] = {
        {false, "", "disk"},          {false, "files.example.test", "disk"},
        {true, "localhost", "disk"},  {true, "LocalHost:2121", "disk"},
        {true, "", "rows"},           {true, "files.example.test:2121", "ftp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        AppContext run;
        run.env().InternetServer = c.server;
        run.env().Config[5] = QString::fromUtf8(c.host);
        const std::unique_ptr<OrderFileStore> store = MakeOrderFileStore(run);
        const char* kind = dynamic_cast<DiskOrderFileStore*>(store.get())       ? "disk"
                           : dynamic_cast<DatabaseOrderFileStore*>(store.get()) ? "rows"
                           : dynamic_cast<FtpOrderFileStore*>(store.get())      ? "ftp"
                                                                                : "?";
        EXPECT_STREQ(kind, c.kind);
    }
}

TEST_P(OrderRows, FilesGoToTheFileServerUnderTheOrdersFolder)
{
    // With a password the file server is spoken to over TLS only.
    test::TestCertificateAuthority ca;
    const test::ServerCertificate cert = ca.issueServer();
    test::FakeFtpServer server(&cert);
    onFileServer(server, ca);
    const std::unique_ptr<OrderFileStore> ftp = MakeOrderFileStore(ctx);
    const auto onServer = [&](int orderId, const QString& name) {
        const QString storedAs = storedName(orderId, name);
        QFile f(server.root() + QStringLiteral("kv-files/%1/").arg(orderId) + storedAs);
        return !storedAs.isEmpty() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };

    OrderRecord r = sample(1);
    r.Files = {{QStringLiteral("акт №1.pdf"), writeFile(QStringLiteral("акт.pdf"), "first")},
               {QStringLiteral("нет.pdf"), m_sources.filePath(QStringLiteral("нет.pdf"))}};
    OrderSaveResult res = SaveOrder(ctx, r, options, {dialogs, *ftp});
    ASSERT_TRUE(res.saved()) << dialogs.lastText().toStdString();
    EXPECT_EQ(fileRows(r.ID), QStringList({QStringLiteral("акт №1.pdf")}));
    EXPECT_EQ(onServer(r.ID, QStringLiteral("акт №1.pdf")), QByteArray("first"));
    ASSERT_EQ(res.filesNotStored.size(), 1);
    EXPECT_TRUE(res.filesNotStored[0].startsWith(QStringLiteral("нет.pdf: ")));
    EXPECT_TRUE(scalar(QStringLiteral("select count(*) from Файлы where Файл is not null")) == 0);

    // Removed and added again in one save: the new content.
    dialogs.clear();
    r.Files = {{QStringLiteral("акт №1.pdf"), writeFile(QStringLiteral("акт2.pdf"), "second")}};
    res = SaveOrder(ctx, r, options, {dialogs, *ftp});
    ASSERT_TRUE(res.saved());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(fileRows(r.ID), QStringList({QStringLiteral("акт №1.pdf")}));
    EXPECT_EQ(onServer(r.ID, QStringLiteral("акт №1.pdf")), QByteArray("second"));
    EXPECT_EQ(QDir(server.root() + QStringLiteral("kv-files/%1").arg(r.ID)).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // Removed: from the rows and from the server.
    r.Files.clear();
    ASSERT_TRUE(SaveOrder(ctx, r, options, {dialogs, *ftp}).saved());
    EXPECT_TRUE(fileRows(r.ID).isEmpty());
    EXPECT_EQ(onServer(r.ID, QStringLiteral("акт №1.pdf")), QByteArray("<none>"));

    // A server that refuses the log-in: the file is reported and has no row;
    // the order is stored.
    ctx.extractData().FTPPass = QStringLiteral("неверный");
    FtpOrderFileStore wrongPassword(ctx.extractData().FileStoreOptions(), ctx.env().WebDocDir);
    dialogs.clear();
    r.Files = {{QStringLiteral("скан.jpg"), writeFile(QStringLiteral("скан.jpg"), "scan")}};
    r.Comment = QStringLiteral("без связи");
    res = SaveOrder(ctx, r, options, {dialogs, wrongPassword});
    ASSERT_TRUE(res.saved());
    EXPECT_TRUE(fileRows(r.ID).isEmpty());
    ASSERT_EQ(res.filesNotStored.size(), 1);
    EXPECT_EQ(res.filesNotStored[0], QStringLiteral("скан.jpg: нет связи с файловым сервером 127.0.0.1"));
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы where Заметки='без связи'")), 1);
}

// Names may begin or end with a blank: such files are found on the file
// server as they are named, and go with their order when it is deleted for
// good.
TEST_P(OrderRows, FilesNamedWithBlanksAtTheEndsGoFromTheFileServerWithTheirOrder)
{
    test::TestCertificateAuthority ca;
    const test::ServerCertificate cert = ca.issueServer();
    test::FakeFtpServer server(&cert);
    onFileServer(server, ca);
    test::GrantAllRights(ctx.rights());
    const std::unique_ptr<OrderFileStore> ftp = MakeOrderFileStore(ctx);

    OrderRecord r = sample(1);
    r.Files = {{QStringLiteral(" акт.pdf"), writeFile(QStringLiteral("1.pdf"), "leading")},
               {QStringLiteral("счет.pdf "), writeFile(QStringLiteral("2.pdf"), "trailing")},
               {QStringLiteral("скан.jpg"), writeFile(QStringLiteral("3.jpg"), "plain")}};
    const OrderSaveResult res = SaveOrder(ctx, r, options, {dialogs, *ftp});
    ASSERT_TRUE(res.saved());
    ASSERT_TRUE(res.filesNotStored.isEmpty()) << res.filesNotStored.join(u'\n').toStdString();
    const QDir folder(server.root() + QStringLiteral("kv-files/%1").arg(r.ID));
    ASSERT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 3);

    QStringList listed;
    QString error;
    ASSERT_TRUE(ftp->names(r.ID, &listed, &error)) << error.toStdString();
    listed.sort();
    EXPECT_EQ(listed, QStringList({QStringLiteral(" акт.pdf"), QStringLiteral("скан.jpg"), QStringLiteral("счет.pdf ")}));

    OrderTrash trash(ctx, ftp.get());
    ASSERT_TRUE(trash.MoveToTrash(r.ID));
    ASSERT_TRUE(trash.DeleteForGood(r.ID));
    EXPECT_TRUE(fileRows(r.ID).isEmpty());
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A name the window takes (up to 255 characters) may be longer than a name
// the local disk takes (255 bytes): the working copy of such a file is still
// made, under a shortened name with its extension.
TEST_P(OrderRows, AFileWithALongNameKeptInTheRowsCanBeOpened)
{
    DatabaseOrderFileStore inRows;
    OrderRecord r = sample(1);
    const QString name = QString(200, u'я') + QStringLiteral(".pdf");
    r.Files = {{name, writeFile(QStringLiteral("long.pdf"), "content")}};
    ASSERT_TRUE(SaveOrder(ctx, r, options, {dialogs, inRows}).saved());
    ASSERT_EQ(fileRows(r.ID), QStringList({name}));
    QString error;
    const QString path = OrderFileWorkingCopy(ctx.db(), inRows, m_sources.filePath(QStringLiteral("work")), r.ID, r.Files[0], &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("content"));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QString(50, u'я')));
}
