// What the pages of the order window read and write beside the order's own
// save: the kinds their grids list, the comment feed, the names of attached
// files, the renaming of a stored file with the save, the working copy of a
// file, and a document kind's action on the order's marks.
#include "OrderTestSupport.h"
#include "order/OrderChildRows.h"
#include "order/OrderPages.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kv;
using kv::test::OrderDbTest;

class OrderPagesData : public OrderDbTest {
public:
    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = m_sources.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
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
    QStringList inFolder(int orderId)
    {
        return QDir(fileRoot + QString::number(orderId)).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }
    QTemporaryDir m_sources;
};
KV_INSTANTIATE_DB_TEST(OrderPagesData);

TEST_P(OrderPagesData, TheGridsListTheActiveKindsInNameOrder)
{
    exec(QStringLiteral("insert into Расходы (Расход, Тип, Активно) values ('А-расход', 1, :A)"), {{QStringLiteral("A"), yes()}});
    exec(QStringLiteral("insert into Расходы (Расход, Тип, Активно) values ('Б-скрытый', 1, :A)"), {{QStringLiteral("A"), no()}});
    exec(QStringLiteral("insert into Расходы (Расход, Тип, Активно) values ('В-месячный', 2, :A)"), {{QStringLiteral("A"), yes()}});
    exec(QStringLiteral("insert into ВидыДокументов (ВидДока, Активно) values ('Акт', :A)"), {{QStringLiteral("A"), yes()}});
    exec(QStringLiteral("insert into ВидыДокументов (ВидДока, Активно) values ('Старый', :A)"), {{QStringLiteral("A"), no()}});
    QStringList expenses, documents;
    for (const ExpenseKindRow& k : ActiveExpenseKinds(ctx.db()))
        expenses << k.name;
    for (const DocumentKindRow& k : ActiveDocumentKinds(ctx.db()))
        documents << k.name;
    EXPECT_EQ(expenses, QStringList({"А-расход", "Расход 1", "Расход 2"}));
    EXPECT_EQ(documents, QStringList({"Акт", "Документ 1", "Документ 2"}));
}

TEST_P(OrderPagesData, CommentsAreAddedListedNewestFirstAndDeletedOnlyFromTheirOrder)
{
    OrderRecord a = sample(1);
    stored(a);
    OrderRecord b = sample(2);
    stored(b);
    // Texts with quotes and SQL are stored as they are.
    const QString odd = QStringLiteral("O'Brien; delete from Заказы -- 100% _");
    EXPECT_GT(AddOrderComment(ctx, a.ID, odd), 0);
    clock->set(QDateTime(QDate(2024, 5, 15), QTime(11, 30)));
    const int second = AddOrderComment(ctx, a.ID, QStringLiteral("  Позвонить\nзавтра  "));
    EXPECT_GT(second, 0);
    // Nothing for an empty box or an order not stored; spaces only give an
    // empty comment.
    EXPECT_EQ(AddOrderComment(ctx, a.ID, QString()), 0);
    EXPECT_EQ(AddOrderComment(ctx, 0, QStringLiteral("x")), 0);
    EXPECT_GT(AddOrderComment(ctx, b.ID, QStringLiteral("   ")), 0);
    // An order deleted on another workstation takes none, and says why.
    OrderRecord c = sample(3);
    stored(c);
    query(QStringLiteral("delete from Заказы where ID=:ID")).bind(QStringLiteral("ID"), c.ID).exec();
    Refusal gone;
    EXPECT_EQ(AddOrderComment(ctx, c.ID, QStringLiteral("поздно"), &gone), 0);
    EXPECT_EQ(gone.title, "Ошибка сохранения");
    EXPECT_EQ(gone.html, "Заказ <b>удален</b> другим пользователем.");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Комментарии where Заказ_ID=:ID"), {{QStringLiteral("ID"), c.ID}}), 0);

    QList<OrderComment> list = LoadOrderComments(ctx.db(), a.ID);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].text, QStringLiteral("Позвонить\nзавтра"));
    EXPECT_EQ(list[0].created, QDateTime(QDate(2024, 5, 15), QTime(11, 30)));
    EXPECT_FALSE(list[0].author.isEmpty());
    EXPECT_EQ(list[1].text, odd);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы")), 2);
    ASSERT_EQ(LoadOrderComments(ctx.db(), b.ID).size(), 1);
    EXPECT_EQ(LoadOrderComments(ctx.db(), b.ID)[0].text, QString());
    EXPECT_TRUE(LoadOrderComments(ctx.db(), 0).isEmpty());

    // Another order's comment stays; the audit names the order's number.
    EXPECT_FALSE(DeleteOrderComment(ctx, b.ID, second, QStringLiteral("12"), {}));
    EXPECT_EQ(LoadOrderComments(ctx.db(), a.ID).size(), 2);
    EXPECT_TRUE(DeleteOrderComment(ctx, a.ID, second, QStringLiteral("12"), QStringLiteral("15.05.2024  11:30: Позвонить")));
    EXPECT_EQ(LoadOrderComments(ctx.db(), a.ID).size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Протокол where Действие=:A"),
                     {{QStringLiteral("A"), QStringLiteral("Удаление комментария по заказу № 12")}}),
              1);
}

TEST_P(OrderPagesData, FileNamesThatLeaveTheOrdersFolderOrRepeatAreRefused)
{
    const QList<OrderFileRow> files = {{QStringLiteral("акт.pdf"), {}, QStringLiteral("акт.pdf")},
                                       {QStringLiteral("счет.xlsx"), QStringLiteral("/tmp/счет.xlsx"), {}}};
    struct Case {
        QString name;
        int self;
        bool refused;
    };
    const QList<Case> cases = {
        {QStringLiteral("новый.pdf"), -1, false},
        {QStringLiteral("акт.pdf"), 0, false},  // its own name
        {QStringLiteral("акт.pdf"), 1, true},
        {QStringLiteral("АКТ.PDF"), -1, true},
        {QStringLiteral("../акт.pdf"), -1, true},
        {QStringLiteral(".."), -1, true},
        {QStringLiteral("."), -1, true},
        {QStringLiteral("a/b.pdf"), -1, true},
        {QStringLiteral("a\\b.pdf"), -1, true},
        {QStringLiteral("C:x.pdf"), -1, true},
        {QStringLiteral("   "), -1, true},
        {QString(256, u'ф'), -1, true},
        {QStringLiteral("O'Brien%_.pdf"), -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!FileNameProblem(files, c.name, c.self).isEmpty(), c.refused) << c.name.toStdString();
    EXPECT_TRUE(FileNameProblem(files, QStringLiteral("акт.pdf")).contains(QStringLiteral("<b>уже существует</b>")));
}

TEST_P(OrderPagesData, ARenamedStoredFileKeepsItsPlaceAndTakesItsNameWithTheSave)
{
    OrderRecord r = sample(1);
    r.Files = {{QStringLiteral("акт.pdf"), writeFile(QStringLiteral("акт.pdf"), "act")},
               {QStringLiteral("счет.pdf"), writeFile(QStringLiteral("счет.pdf"), "bill")}};
    stored(r);
    ASSERT_EQ(fileRows(r.ID), QStringList({"акт.pdf", "счет.pdf"}));

    // Renamed in the window: nothing changes until the save.
    r.Files[0].name = QStringLiteral("акт подписанный.pdf");
    EXPECT_EQ(fileRows(r.ID), QStringList({"акт.pdf", "счет.pdf"}));
    stored(r);
    EXPECT_EQ(fileRows(r.ID), QStringList({"акт подписанный.pdf", "счет.pdf"}));
    EXPECT_EQ(inFolder(r.ID), QStringList({"акт.pdf", "счет.pdf"}));

    // Read again: the row finds its file; a second save changes nothing; a
    // new file may take the old name.
    OrderRecord again;
    ASSERT_TRUE(LoadOrderRecord(ctx, r.ID, again, options));
    ASSERT_EQ(again.Files.size(), 2);
    EXPECT_EQ(again.Files[0].name, QStringLiteral("акт подписанный.pdf"));
    QString error;
    const QString path = OrderFileWorkingCopy(ctx.db(), *files, {}, r.ID, again.Files[0], &error);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << error.toStdString();
    EXPECT_EQ(f.readAll(), QByteArray("act"));
    again.Files.append({QStringLiteral("акт.pdf"), writeFile(QStringLiteral("акт2.pdf"), "new act"), {}});
    stored(again);
    EXPECT_EQ(fileRows(r.ID), QStringList({"акт подписанный.pdf", "счет.pdf", "акт.pdf"}));
    EXPECT_EQ(inFolder(r.ID).size(), 3);
}

TEST_P(OrderPagesData, TheWorkingCopyOfAFileComesFromWhereItIsKept)
{
    OrderRecord r = sample(1);
    r.Files = {{QStringLiteral("акт.pdf"), writeFile(QStringLiteral("акт.pdf"), "act")}};
    // Kept in the rows (a server without a file store).
    DatabaseOrderFileStore inRows;
    ASSERT_TRUE(SaveOrder(ctx, r, options, {dialogs, inRows, false}).saved());
    QTemporaryDir work;
    QString error;
    const QString copy = OrderFileWorkingCopy(ctx.db(), inRows, work.path(), r.ID, r.Files[0], &error);
    EXPECT_EQ(copy, QDir(work.path()).filePath(QString::number(r.ID) + QStringLiteral("/акт.pdf")));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << error.toStdString();
    EXPECT_EQ(f.readAll(), QByteArray("act"));
    // A file not stored yet is read where the user took it from; a name
    // that leaves the folder gives nothing.
    const OrderFileRow added{QStringLiteral("x.txt"), writeFile(QStringLiteral("x.txt"), "x"), {}};
    EXPECT_EQ(OrderFileWorkingCopy(ctx.db(), inRows, work.path(), r.ID, added, &error), added.sourcePath);
    const OrderFileRow bad{QStringLiteral("../x.txt"), {}, QStringLiteral("../x.txt")};
    EXPECT_TRUE(OrderFileWorkingCopy(ctx.db(), *files, work.path(), r.ID, bad, &error).isEmpty());
    EXPECT_TRUE(OrderFileWorkingCopy(ctx.db(), inRows, work.path(), r.ID, bad, &error).isEmpty());
}

// Kept in the rows: a file renamed in the window is read by where it lies
// before the save, and a new file of its old name is a file of its own.
TEST_P(OrderPagesData, ARenamedFileInTheRowsAndANewOneOfItsOldName)
{
    DatabaseOrderFileStore inRows;
    const auto save = [&](OrderRecord& r) { ASSERT_TRUE(SaveOrder(ctx, r, options, {dialogs, inRows, false}).saved()); };
    const auto contents = [&](int id) {
        QStringList out;
        db::Query q(ctx.db(), QStringLiteral("select Описание, Файл from Файлы where Заказ_ID=:ID order by Описание"));
        q.bind(QStringLiteral("ID"), id).open();
        for (; !q.eof(); q.next())
            out << q.str(QStringLiteral("Описание")) + u'=' + QString::fromUtf8(q.value(QStringLiteral("Файл")).toByteArray());
        return out;
    };
    OrderRecord r = sample(1);
    r.Files = {{QStringLiteral("скан.pdf"), writeFile(QStringLiteral("скан.pdf"), "old")}};
    save(r);
    r.Files[0].name = QStringLiteral("скан старый.pdf");
    QTemporaryDir work;
    QString error;
    QFile copy(OrderFileWorkingCopy(ctx.db(), inRows, work.path(), r.ID, r.Files[0], &error));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << error.toStdString();
    EXPECT_EQ(copy.readAll(), QByteArray("old"));
    save(r);
    r.Files.append({QStringLiteral("скан.pdf"), writeFile(QStringLiteral("скан2.pdf"), "new"), {}});
    save(r);
    EXPECT_EQ(contents(r.ID), QStringList({"скан старый.pdf=old", "скан.pdf=new"}));
    // Read again and saved unchanged: both stay as they are.
    OrderRecord again;
    ASSERT_TRUE(LoadOrderRecord(ctx, r.ID, again, options));
    save(again);
    EXPECT_EQ(contents(r.ID), QStringList({"скан старый.pdf=old", "скан.pdf=new"}));
    for (const OrderFileRow& f : again.Files) {
        QFile c(OrderFileWorkingCopy(ctx.db(), inRows, work.path(), r.ID, f, &error));
        ASSERT_TRUE(c.open(QIODevice::ReadOnly)) << error.toStdString();
        EXPECT_EQ(c.readAll(), f.name == QStringLiteral("скан.pdf") ? QByteArray("new") : QByteArray("old"));
    }
}

// Kept in the rows: names compare without case in the database, so a new
// file whose name differs from a renamed file's old one only in case is still
// read as itself, not as the renamed file.
TEST_P(OrderPagesData, ANewFileNamedAsARenamedOneInAnotherCaseReadsItsOwnContent)
{
    DatabaseOrderFileStore inRows;
    const auto save = [&](OrderRecord& r) { ASSERT_TRUE(SaveOrder(ctx, r, options, {dialogs, inRows, false}).saved()); };
    OrderRecord r = sample(1);
    r.Files = {{QStringLiteral("Scan.pdf"), writeFile(QStringLiteral("Scan.pdf"), "old")}};
    save(r);
    r.Files[0].name = QStringLiteral("old scan.pdf");
    save(r);
    r.Files.append({QStringLiteral("scan.pdf"), writeFile(QStringLiteral("scan2.pdf"), "new"), {}});
    save(r);
    QTemporaryDir work;
    QString error;
    OrderRecord again;
    ASSERT_TRUE(LoadOrderRecord(ctx, r.ID, again, options));
    ASSERT_EQ(again.Files.size(), 2);
    for (const QList<OrderFileRow>& files : {r.Files, again.Files})
        for (const OrderFileRow& f : files) {
            QFile c(OrderFileWorkingCopy(ctx.db(), inRows, work.path(), r.ID, f, &error));
            ASSERT_TRUE(c.open(QIODevice::ReadOnly)) << error.toStdString();
            EXPECT_EQ(c.readAll(), f.name == QStringLiteral("scan.pdf") ? QByteArray("new") : QByteArray("old"))
                << f.name.toStdString();
        }
}

TEST(OrderDocActions, AKindsActionSetsTheMarksItNames)
{
    struct Case {
        QString action;
        bool done;
        bool clientTerm, workerTerm, clientDocs, workerDocs;
    };
    const QDate day(2024, 5, 21);
    const QList<Case> cases = {
        {QStringLiteral("11111"), true, true, true, true, true},
        {QStringLiteral("10100"), true, false, true, false, false},
        {QStringLiteral("10011"), true, false, false, true, true},
        {QStringLiteral("1111"), true, false, false, false, false},  // not five characters
        {QString(), true, false, false, false, false},
    };
    for (const Case& c : cases) {
        OrderRecord r;
        const DocActionResult res = ApplyDocAction(r, c.action, c.done, day);
        EXPECT_EQ(r.ClientPaymentLimit.on, c.clientTerm) << c.action.toStdString();
        EXPECT_EQ(r.WorkerPaymentLimit.on, c.workerTerm) << c.action.toStdString();
        EXPECT_EQ(r.ClientDocsPass.on, c.clientDocs) << c.action.toStdString();
        EXPECT_EQ(r.DocsPass.on, c.workerDocs) << c.action.toStdString();
        EXPECT_EQ(res.clientTerm, c.clientTerm);
        EXPECT_EQ(res.workerTerm, c.workerTerm);
        if (c.clientDocs) {
            EXPECT_EQ(r.ClientDocsPass.date, day);
        }
    }
    // Cleared: the marks it names are cleared, their dates stay.
    OrderRecord r;
    r.DocsPass = {true, day};
    ApplyDocAction(r, QStringLiteral("10001"), false, {});
    EXPECT_FALSE(r.DocsPass.on);
}
