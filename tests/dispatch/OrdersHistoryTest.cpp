// The performer order history: orders found by route, period and the lists,
// with or without a driver or vehicle, never from the trash, within the
// user's order scope; the volume and weight bounds compared as numbers the
// same on both databases; hostile texts taken as typed; the sheet of the
// export read back cell by cell.
#include "dispatch/OrdersHistory.h"
#include "platform/office/Spreadsheet.h"
#include "support/ContextDbTest.h"

using namespace kv;
using kv::db::Query;

namespace {

// Runs the history search over five orders whose differences are chosen so that each criterion
// separates some of them, and checks the export sheet without a database. SetUp() fills the
// reference tables first, because the orders need their ids, then adds the orders through order().
// A test takes march() as a request that matches the whole set, narrows one or two fields and
// compares the ids from found(). Since the lists are compared in order, these checks also fix the
// sorting.
class OrdersHistoryDb : public kv::test::ContextDbTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first: db() is used from the next line on.
        ContextDbTest::SetUp();
        // The value for true is asked from the dialect, because the same tests run on both
        // databases.
        const QVariant yes = db().dialect().GetBool(true);
        client = insert(QStringLiteral("insert into Клиенты (Организация, Активно) values ('Клиент', :A)"), {{"A", yes}});
        type = insert(QStringLiteral("insert into ТС (Наименование, Активно) values ('Газель', :A)"), {{"A", yes}});
        w1 = insert(QStringLiteral("insert into Исполнители (Исполнитель, ИспТел, Активно) values ('ИП Вектор', '+7 900', :A)"),
                    {{"A", yes}});
        // The doubled quote is SQL for one apostrophe, so the stored name is O'Brien 100%. It
        // holds both a quote and a LIKE wildcard.
        w2 = insert(QStringLiteral("insert into Исполнители (Исполнитель, Активно) values ('O''Brien 100%', :A)"), {{"A", yes}});
        car = insert(QStringLiteral("insert into Авто (Исполнитель_ID, Марка, Номер, ТипТС_ID, Активно) values (:W, 'ГАЗ', "
                                    "'А001АА', :T, :A)"),
                     {{"W", w1}, {"T", type}, {"A", yes}});
        driver = insert(QStringLiteral("insert into Водители (Водитель, Телефон, Паспорт, Авто_ID, Активно) values "
                                       "('Иванов', '+7 901', '4510 123456', :C, :A)"),
                        {{"C", car}, {"A", yes}});
        // volume, weight, creator, client (negative: trash)
        o1 = order(w1, car, driver, 10, "Москва; Тверь; ", "Клин", "5,9", "1.5", 2, client, 1);
        // No vehicle and no driver, and an empty weight: the order must still be listed, but a
        // weight bound must leave it out.
        o2 = order(w1, 0, 0, 11, "Москва", "Тверь", "1,9", "", 2, client, 0);
        // Volume "0" and weight "abc" are the values a numeric bound must not match. It is also
        // the one order of creator 3, which the scope test relies on.
        o3 = order(w2, car, driver, 12, "O'Brien 100% склад", "Тверь", "0", "abc", 3, client, 3);
        // Fits the period and most criteria; the negative client id alone keeps it out of the
        // results.
        o4 = order(w1, car, driver, 13, "Москва", "Тверь", "3", "2", 2, -client, 1);
        o5 = order(w2, car, driver, 14, "Москва", "Тверь", "5", "20", 2, client, 2);
    }
    // Binds by name, without the colon, and returns the new row's id, which the later inserts use
    // as a foreign key.
    int insert(const QString& sql, const QList<std::pair<const char*, QVariant>>& values)
    {
        Query q(db(), sql);
        for (const auto& [k, v] : values)
            q.bind(QString::fromUtf8(k), v);
        q.exec();
        return int(q.lastInsertId());
    }
    // Writes the order and its payment row, which holds the payment type the search filters by.
    // Volume and weight go in as text, so a test can store "5,9", an empty text or a word. The day
    // is a day of March 2024, and the start is at 9:00.
    int order(int worker, int vehicle, int drv, int day, const char* load, const char* unload, const char* volume,
              const char* weight, int creator, int clientId, int payType)
    {
        const int id = insert(QStringLiteral("insert into Заказы (Клиент_ID, Исполнитель_ID, Автомобиль_ID, Водитель_ID, "
                                             "ТипТС_ID, НачалоЗаказа, Загрузка, Разгрузка, Объем, Вес, Creator_ID) values "
                                             "(:K, :W, :C, :D, :T, :S, :L, :U, :V, :G, :CR)"),
                              {{"K", clientId},
                               {"W", worker},
                               {"C", vehicle},
                               {"D", drv},
                               {"T", type},
                               {"S", QDateTime(QDate(2024, 3, day), QTime(9, 0))},
                               {"L", QString::fromUtf8(load)},
                               {"U", QString::fromUtf8(unload)},
                               {"V", QString::fromUtf8(volume)},
                               {"G", QString::fromUtf8(weight)},
                               {"CR", creator}});
        // The payment refers to the order, so it can be written only once the order's id is known.
        insert(QStringLiteral("insert into Оплата (Заказ_ID, СуммаИсполнителю, WrkNal) values (:Z, 1000, :N)"),
               {{"Z", id}, {"N", payType}});
        return id;
    }
    // The days used by SetUp() are 10 to 14, so this period excludes none of them.
    OrdersHistoryRequest march() const
    {
        OrdersHistoryRequest r;
        r.from = QDate(2024, 3, 1);
        r.to = QDate(2024, 3, 31);
        return r;
    }
    // Expects a search without an error; a test of a rejected bound has to call
    // SearchOrdersHistory() itself.
    QList<int> found(const OrdersHistoryRequest& r)
    {
        const OrdersHistoryResult res = SearchOrdersHistory(ctx, r);
        EXPECT_TRUE(res.error.isEmpty()) << res.error.toStdString();
        QList<int> ids;
        for (const OrdersHistoryRow& row : res.rows)
            ids << row.orderId;
        return ids;
    }
    // Ids of the rows made by SetUp(); GoogleTest builds a new fixture object for each test, so
    // they are not carried over.
    int client = 0, type = 0, w1 = 0, w2 = 0, car = 0, driver = 0, o1 = 0, o2 = 0, o3 = 0, o4 = 0, o5 = 0;
};
KV_INSTANTIATE_DB_TEST(OrdersHistoryDb);

}  // namespace

TEST_P(OrdersHistoryDb, TheCriteriaFindTheOrdersCarriedOut)
{
    EXPECT_EQ(found(march()), (QList<int>{o1, o2, o3, o5})) << "the trash left out, no driver found too";
    OrdersHistoryRequest r = march();
    r.to = QDate(2024, 3, 11);
    // The order of the 11th starts at 9:00. An end bound taken as midnight at the start of that
    // day would lose it.
    EXPECT_EQ(found(r), (QList<int>{o1, o2})) << "whole days";
    r = march();
    r.load = QStringLiteral("тверь");
    // Case is ignored, and one address out of the list "Москва; Тверь; " is enough. The other
    // orders have this town as the unloading place, which the loading criterion must not look at.
    EXPECT_EQ(found(r), QList<int>{o1});
    r = march();
    r.worker = QStringLiteral("O'Brien 100%");
    EXPECT_EQ(found(r), (QList<int>{o3, o5}));
    r = march();
    r.make = QStringLiteral("ГАЗ");
    r.payType = 1;
    // The criteria are joined by "and": the last order has the same make but payment type 2.
    EXPECT_EQ(found(r), QList<int>{o1});
    // As a LIKE pattern "_" would match any non-empty address, and the quoted text would change
    // the condition if pasted into the SQL. Taken as typed, none of them occurs in a loading
    // address.
    for (const QString& hostile : {QStringLiteral("x' or '1'='1"), QStringLiteral("_"), QStringLiteral("%Тверь%Клин")}) {
        r = march();
        r.load = hostile;
        EXPECT_EQ(found(r), QList<int>()) << hostile.toStdString();
    }
    r = march();
    r.load = QStringLiteral("100%");
    EXPECT_EQ(found(r), QList<int>{o3});
}

TEST_P(OrdersHistoryDb, BoundsAreNumbersOnBothDatabases)
{
    OrdersHistoryRequest r = march();
    r.volumeFrom = QStringLiteral("2");
    r.volumeTo = QStringLiteral("5,9");
    // Both bounds are inclusive: "5,9" is found with an upper bound of 5,9.
    EXPECT_EQ(found(r), (QList<int>{o1, o5})) << "5,9 within, 1,9 below, 0 never";
    r.volumeTo = QStringLiteral("5.5");
    // As numbers 5.9 lies above 5.5, so the first order drops out. Compared byte by byte as text
    // it would stay, because a comma sorts before a dot.
    EXPECT_EQ(found(r), QList<int>{o5});
    r = march();
    r.weightFrom = QStringLiteral("1,5");
    // The bound is typed with a comma and the stored weight is "1.5" with a dot, yet they are
    // equal. The empty weight and "abc" are left out and do not break the query.
    EXPECT_EQ(found(r), (QList<int>{o1, o5})) << "a weight that is no number is never found";
    r = march();
    r.volumeFrom = QStringLiteral("пять");
    // A bound that can't be read stops the search with an error; ignoring it would show orders the
    // user meant to exclude.
    const OrdersHistoryResult bad = SearchOrdersHistory(ctx, r);
    EXPECT_TRUE(bad.rows.isEmpty());
    EXPECT_FALSE(bad.error.isEmpty());
    EXPECT_EQ(HistoryNumber(QStringLiteral(" 12 ")), 12.0);
    EXPECT_EQ(HistoryNumber(QStringLiteral("1,25")), 1.25);
    // A decimal comma is accepted once; a second one makes the text no number.
    EXPECT_FALSE(HistoryNumber(QStringLiteral("1,2,3")));
    // Number parsers may accept "nan" and "inf", and 1e999 is beyond the range of a double, so a
    // check for finite values is needed besides the parsing.
    for (const char* notANumber : {"nan", "inf", "-inf", "1e999", ""})
        EXPECT_FALSE(HistoryNumber(QString::fromLatin1(notANumber))) << notANumber;
    r = march();
    r.weightTo = QStringLiteral("inf");
    EXPECT_FALSE(SearchOrdersHistory(ctx, r).error.isEmpty()) << "an endless bound is no number";
}

TEST_P(OrdersHistoryDb, TheUsersOrderScopeApplies)
{
    // The scope is a piece of SQL that begins with "and", so it has to follow another condition in
    // the query.
    ctx.session().UserGroup = QStringLiteral("and (Creator_ID in (3))");
    EXPECT_EQ(found(march()), QList<int>{o3});
    const OrdersHistoryResult res = SearchOrdersHistory(ctx, march());
    // An assertion, because the lines below index the first row.
    ASSERT_EQ(res.rows.size(), 1);
    // Name and passport come from the driver's own record; the order stores just its id.
    EXPECT_EQ(res.rows[0].driver, QStringLiteral("Иванов"));
    EXPECT_EQ(res.rows[0].passport, QStringLiteral("4510 123456"));
    EXPECT_EQ(res.rows[0].workerId, w2);
}

TEST(OrdersHistorySheet, TheCellsAsShown)
{
    office::Workbook book =
        OrdersHistoryWorkbook(QStringLiteral("История заказов"), QDate(2024, 3, 1), QDate(2024, 3, 31),
                              {QStringLiteral(" №"), QStringLiteral(" Сумма")},
                              {{QStringLiteral("12"), QStringLiteral("1000.00")}, {QStringLiteral("13"), QString()}}, 2);
    // Sheets count from 1, and a cell is given as row, then column. Row 1 holds the title, row 2
    // the headings, and the data starts at row 3.
    const office::Sheet& s = book.sheet(1);
    // Title and period share one cell, split by a line break, and that cell is merged with its
    // neighbours.
    EXPECT_EQ(s.text({1, 1}), QStringLiteral("История заказов\nс 01.03.2024 по 31.03.2024"));
    EXPECT_EQ(s.text({2, 1}), QStringLiteral(" №"));
    EXPECT_EQ(s.text({3, 1}), QStringLiteral("12"));
    EXPECT_EQ(s.text({3, 2}), QStringLiteral("1000.00"));
    // An empty value stays an empty cell and does not shift the others.
    EXPECT_EQ(s.text({4, 2}), QString());
    EXPECT_TRUE(s.mergedArea({1, 1}).has_value());
}
