// The preorder journal's list: every preorder of a firm or of all, with
// whatever of its client, contact, type, manager and firm still exists;
// unarchived only until a filter decides; the user's preorder scope; the
// filter's criteria with hostile texts; archiving and deleting; the cells.
#include "dispatch/Preorders.h"
#include "platform/office/Spreadsheet.h"
#include "support/ContextDbTest.h"

#include <QDateTime>

using namespace kv;
using kv::db::Query;

namespace {

// Checks the preorder list, its filter, the archive and delete actions, the filter's choice lists
// and the exported sheet. SetUp() builds six preorders with different starts, and since the list
// is sorted by start, the expected ids appear in the order p3, p1, p2, p4, p5, p6. Most tests go
// through listed(), or through filtered(), which turns a filter into a condition for the same
// loader. The texts below serve as client name, cargo and search input, and tests pick them by
// index, so their order matters.
const QStringList kHostile = {QStringLiteral("O'Brien"), QStringLiteral("100%"), QStringLiteral("a_b"),
                              QStringLiteral("x' or '1'='1"), QStringLiteral("'; delete from Предзаказы; --")};

// Holds the ids of the prepared rows and the helpers that insert and list them. Each test starts
// from a new fixture object and its own SetUp().
class PreordersDb : public kv::test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        firm2 = insert(QStringLiteral("insert into Фирмы (Firm, Active) values ('Вторая', :A)"), {{"A", yes()}});
        // The lowest id belongs to the firm that was there before the insert above. The tests need
        // it to differ from the second firm.
        firm1 = scalar(QStringLiteral("select min(ID) from Фирмы"));
        clientA = insert(QStringLiteral("insert into Клиенты (Организация, Manager_ID, Активно) values ('Альфа', 2, :A)"),
                         {{"A", yes()}});
        clientB = insert(QStringLiteral("insert into Клиенты (Организация, Manager_ID, Активно) values ('Бета', 3, :A)"),
                         {{"A", yes()}});
        // The same name as the first client but another manager: a search by name must find both,
        // a list limited by manager just one.
        clientA2 = insert(QStringLiteral("insert into Клиенты (Организация, Manager_ID, Активно) values ('Альфа', 3, :A)"),
                          {{"A", yes()}});
        // Bound as a parameter, since the apostrophe in the name would end a literal.
        hostileClient = insert(QStringLiteral("insert into Клиенты (Организация, Manager_ID, Активно) values (:N, 2, :A)"),
                               {{"N", kHostile[0]}, {"A", yes()}});
        contact = insert(QStringLiteral("insert into Заказчики (Клиент_ID, ФИО, Телефон, Активно) values (:K, 'Иванов', "
                                        "'+7 900', :A)"),
                         {{"K", clientA}, {"A", yes()}});
        type = insert(QStringLiteral("insert into ТС (Наименование, Активно) values ('Газель', :A)"), {{"A", yes()}});
        // 1: complete; 2: no contact, type, manager (they are gone); 3: archived;
        // 4: another firm; 5: a client of the second "Альфа"; 6: hostile cargo.
        p1 = preorder(clientA, contact, type, 2, firm1, at(10, 9), at(10, 18), false, QStringLiteral("Мебель"));
        // No row has the id 999 in the tables of contacts, types and users, so these three
        // references lead nowhere.
        p2 = preorder(clientB, 999, 999, 999, firm1, at(11, 8), at(12, 9), false, QStringLiteral("Коробки"));
        p3 = preorder(clientA, contact, type, 2, firm1, at(9, 8), at(9, 9), true, QStringLiteral("Мебель"));
        p4 = preorder(clientB, contact, type, 3, firm2, at(12, 8), at(12, 9), false, QStringLiteral("Пианино"));
        // Starts 30 seconds before midnight, to test a period that ends at 23:59:59.
        p5 = preorder(clientA2, 0, type, 3, firm1, at(13, 23, 59, 30), at(14, 1), false, QStringLiteral("a_b"));
        // Starts exactly at midnight, the first moment after that period. Its cargo is the text
        // with a delete statement, stored through a bound parameter.
        p6 = preorder(hostileClient, 0, type, 2, firm1, at(14, 0), at(14, 2), false, kHostile[4]);
    }

    // The dialect decides how a boolean is written, because the two databases may differ in it.
    QVariant yes() { return db().dialect().GetBool(true); }
    QVariant no() { return db().dialect().GetBool(false); }
    static QDateTime at(int day, int hour, int minute = 0, int second = 0)
    {
        return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second));
    }
    int insert(const QString& sql, const QList<std::pair<const char*, QVariant>>& values)
    {
        Query q(db(), sql);
        for (const auto& [k, v] : values)
            q.bind(QString::fromUtf8(k), v);
        q.exec();
        return int(q.lastInsertId());
    }
    // Reads the first column of the first row, so the query has to return at least one row; this
    // holds for min and count, and for a lookup by an existing id.
    int scalar(const QString& sql)
    {
        Query q(db(), sql);
        q.open();
        return q.value(0).toInt();
    }
    // The loading addresses and the sum are the same for all rows; the tests distinguish them by
    // the other columns. The order reference is not filled, so a new preorder has no order yet.
    int preorder(int client, int who, int vehicle, int manager, int firm, const QDateTime& start, const QDateTime& end,
                 bool archived, const QString& cargo)
    {
        return insert(QStringLiteral("insert into Предзаказы (Клиент_ID, Заказчик_ID, ТипТС_ID, Менеджер_ID, Фирма_ID, "
                                     "НачалоЗаказа, ОкончаниеЗаказа, Архив, Груз, Загрузка, Сумма) values (:K, :Z, :T, :M, "
                                     ":F, :S, :E, :A, :G, 'Москва; Тверь; ', 1500.5)"),
                      {{"K", client}, {"Z", who}, {"T", vehicle}, {"M", manager}, {"F", firm}, {"S", start}, {"E", end},
                       {"A", db().dialect().GetBool(archived)}, {"G", cargo}});
    }
    // An empty request means every firm and no filter, and in that case the archived preorders are
    // left out.
    QList<int> listed(const PreorderListRequest& r = {})
    {
        QList<int> ids;
        for (const PreorderRow& row : LoadPreorders(ctx, r))
            ids << row.id;
        return ids;
    }
    // No firm is given, so the filter alone narrows the list. The condition is built for the open
    // database, as its SQL may depend on it.
    QList<int> filtered(const PreorderFilter& f) { return listed({std::nullopt, f.condition(db())}); }

    int firm1 = 0, firm2 = 0, clientA = 0, clientB = 0, clientA2 = 0, hostileClient = 0, contact = 0, type = 0;
    int p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0, p6 = 0;
};
KV_INSTANTIATE_DB_TEST(PreordersDb);

}  // namespace

TEST_P(PreordersDb, EveryUnarchivedPreorderIsListedWhateverItLacks)
{
    EXPECT_EQ(listed(), (QList<int>{p1, p2, p4, p5, p6})) << "by start; the archived one left out";
    // Loaded again as whole rows, because listed() keeps just the ids.
    const QList<PreorderRow> rows = LoadPreorders(ctx, {});
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].client, QStringLiteral("Альфа"));
    EXPECT_EQ(rows[0].contact, QStringLiteral("Иванов"));
    EXPECT_EQ(rows[0].vehicleType, QStringLiteral("Газель"));
    EXPECT_DOUBLE_EQ(rows[0].sum, 1500.5);
    // The preorder whose contact, type and manager are gone stands with empty cells.
    EXPECT_EQ(rows[1].id, p2);
    EXPECT_EQ(rows[1].client, QStringLiteral("Бета"));
    // A join that demanded the contact, the type and the manager would drop this preorder from the
    // list; it has to stay, with empty texts.
    EXPECT_TRUE(rows[1].contact.isEmpty());
    EXPECT_TRUE(rows[1].vehicleType.isEmpty());
    EXPECT_TRUE(rows[1].manager.isEmpty());

    // One firm; a firm no active firm is named: nothing.
    EXPECT_EQ(listed({PreorderFirmId(ctx, QStringLiteral("Вторая")), {}}), QList<int>{p4});
    // An unknown name gives 0, and the quote in it does no harm to the lookup.
    EXPECT_EQ(PreorderFirmId(ctx, kHostile[3]), 0);
    // Firm 0 is not the same as no firm: it lists nothing, while an absent value lists all firms.
    // Mixing them up would show the whole journal for a wrong name.
    EXPECT_EQ(listed({0, {}}), QList<int>());
}

TEST_P(PreordersDb, TheScopeAppliesOnlyWithThePreorderLimit)
{
    // The user sees the orders of user 2 alone.
    ctx.session().UserGroup = QStringLiteral("and (Creator_ID in (2))");
    // The scope text is set but the limit is off, so all five unarchived preorders are listed.
    ctx.session().PreorderLimit = false;
    EXPECT_EQ(listed().size(), 5);
    ctx.session().PreorderLimit = true;
    // The scope names Creator_ID, yet for preorders it is applied to the manager. Of the three
    // managed by user 2 the archived one stays out, which leaves two.
    EXPECT_EQ(listed(), (QList<int>{p1, p6})) << "the preorders that user 2 manages";
    // With the limit on, an empty scope restricts nothing.
    ctx.session().UserGroup.clear();
    EXPECT_EQ(listed().size(), 5);
}

TEST_P(PreordersDb, TheFilterDecidesOnTheArchiveAndCombinesItsCriteria)
{
    PreorderFilter all;
    all.state = PreorderFilter::State::All;
    // The archived preorder comes first, since it starts on the 9th, a day before the others.
    EXPECT_EQ(filtered(all), (QList<int>{p3, p1, p2, p4, p5, p6}));
    PreorderFilter archive;
    archive.state = PreorderFilter::State::Archive;
    EXPECT_EQ(filtered(archive), QList<int>{p3});
    // Only the client: its archived preorders too; two active clients of one name.
    PreorderFilter client;
    // The state is left untouched here, and such a filter does not limit the result to unarchived
    // preorders.
    client.client = QStringLiteral("Альфа");
    // The first "Альфа" has the archived and the complete preorder, the second has the one of the
    // 13th.
    EXPECT_EQ(filtered(client), (QList<int>{p3, p1, p5}));
    client.clientContains = true;
    client.client = QString();
    EXPECT_EQ(filtered(client).size(), 6) << "an empty text with \"~\" matches every active client";
    // The period is inclusive; "по" before "с" lists nothing.
    PreorderFilter period;
    // The pair limits the start of the preorder, not its end: the one found ends on the 14th,
    // outside the period.
    period.start = std::pair{at(13, 0), at(13, 23, 59, 59)};
    EXPECT_EQ(filtered(period), QList<int>{p5});
    // The bounds are not swapped when they come in the wrong order.
    period.start = std::pair{at(14, 0), at(13, 0)};
    EXPECT_EQ(filtered(period), QList<int>());
    // The contact person, always equal.
    PreorderFilter who;
    who.contact = QStringLiteral("Иванов");
    // The filter is not tied to a firm or a client: the preorder of the second firm has the same
    // contact.
    EXPECT_EQ(filtered(who), (QList<int>{p3, p1, p4}));
    // Combined with a firm.
    EXPECT_EQ(listed({firm2, who.condition(db())}), QList<int>{p4});
}

TEST_P(PreordersDb, HostileTextsAreTakenAsTheyAreTyped)
{
    for (const QString& text : kHostile) {
        PreorderFilter cargo;
        cargo.cargo = text;
        cargo.cargoContains = true;
        // Two of the five texts occur as a cargo. The other three must find nothing, and an
        // unescaped wildcard or a quote that changes the SQL would show up as extra rows or an
        // exception.
        const QList<int> expected = text == kHostile[4] ? QList<int>{p6} : text == kHostile[2] ? QList<int>{p5} : QList<int>();
        EXPECT_EQ(filtered(cargo), expected) << text.toStdString();
        cargo.cargoContains = false;
        // The exact comparison gives the same result, because in both cases the text is the entire
        // cargo.
        EXPECT_EQ(filtered(cargo), expected) << text.toStdString();
        PreorderFilter client;
        client.client = text;
        // The hostile client has the first text as its name and one preorder, the sixth.
        EXPECT_EQ(filtered(client), text == kHostile[0] ? QList<int>{p6} : QList<int>()) << text.toStdString();
        client.clientContains = true;
        EXPECT_EQ(filtered(client), text == kHostile[0] ? QList<int>{p6} : QList<int>()) << text.toStdString();
    }
    // "_" is no wildcard: "a_b" finds the cargo "a_b" only.
    PreorderFilter wild;
    // As a wildcard "_" would match any cargo of one character or more, and so all six.
    wild.cargo = QStringLiteral("_");
    wild.cargoContains = true;
    EXPECT_EQ(filtered(wild), QList<int>{p5});
    // Had the delete statement in the search text been executed, the count would be lower.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Предзаказы")), 6) << "nothing deleted";
}

TEST_P(PreordersDb, ArchivingAndDeletingWriteTheirAuditLines)
{
    // A preorder saved without a version may hold null there; coalesce turns it into 0 so that the
    // increase by one can be checked.
    const QString version = QStringLiteral("select coalesce(Версия, 0) from Предзаказы where ID=%1").arg(p1);
    const int before = scalar(version);
    ArchivePreorder(ctx, p1);
    EXPECT_FALSE(listed().contains(p1));
    // A preorder window open meanwhile writes its whole record, the archive
    // mark too: the new version makes its save refuse instead of taking the
    // preorder out of the archive again.
    EXPECT_EQ(scalar(version), before + 1);
    DeletePreorder(ctx, p2);
    // Unlike archiving, deleting removes the row: six rows become five, and the archived ones are
    // still counted.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Предзаказы")), 5);
    EXPECT_EQ(logActions(), (QStringList{QStringLiteral("Скрыт в архив предзаказ № %1").arg(p1),
                                         QStringLiteral("Удаление предзаказа № %1").arg(p2)}));
    // Archiving and deleting each have to tell the other windows about the change, so at least two
    // notices are expected.
    ASSERT_GE(notices.size(), 2);
    EXPECT_EQ(notices.back().table, QStringLiteral("Предзаказы"));
}

TEST_P(PreordersDb, TheFilterListsKeepToTheUsersClients)
{
    // Clients of manager 2 remain: the first "Альфа" and the hostile name. "Бета" and the second
    // "Альфа" belong to manager 3.
    ctx.session().UserCond = QStringLiteral("and (Manager_ID in (2) or Manager_ID=-1)");
    const PreorderFilterLists l = LoadPreorderFilterLists(ctx);
    QStringList clients = l.clients;
    // Sorted so that the check does not depend on the order of the list; the Latin "O" sorts
    // before the Cyrillic "А".
    clients.sort();
    EXPECT_EQ(clients, (QStringList{kHostile[0], QStringLiteral("Альфа")}));
    EXPECT_EQ(l.contacts, QStringList{QStringLiteral("Иванов")});
    EXPECT_TRUE(l.cargo.contains(kHostile[4]));
    ctx.session().HideContacts = true;
    // The user is now manager 3, while the client condition still selects manager 2, so the rows
    // belong to somebody else.
    ctx.session().UserID = 3;
    for (const PreorderClientRow& r : LoadPreorderClientRows(ctx))
        EXPECT_TRUE(r.hidden.isEmpty()) << "another manager's phones stay hidden";
}

TEST(PreorderCells, PeriodAndAddresses)
{
    // Minutes below ten check the leading zero, as in 09:05.
    const QDateTime s(QDate(2024, 3, 10), QTime(9, 5));
    // When start and end fall on the same day, the date is written once and the end gives just its
    // time. The last argument, when true, leaves the times out.
    EXPECT_EQ(PreorderPeriodText(s, QDateTime(QDate(2024, 3, 10), QTime(18, 0)), false),
              QStringLiteral("10.03.2024  09:05 — 18:00"));
    EXPECT_EQ(PreorderPeriodText(s, QDateTime(QDate(2024, 3, 10), QTime(18, 0)), true), QStringLiteral("10.03.2024"));
    EXPECT_EQ(PreorderPeriodText(s, QDateTime(QDate(2024, 3, 11), QTime(8, 0)), false),
              QStringLiteral("10.03.2024  09:05 — 11.03.2024  08:00"));
    EXPECT_EQ(PreorderPeriodText(s, QDateTime(QDate(2024, 3, 11), QTime(8, 0)), true),
              QStringLiteral("10.03.2024 — 11.03.2024"));
    // Stored lists end with a separator; it is cut off for the cell, and the hint puts one address
    // on a line.
    EXPECT_EQ(TrimAddressList(QStringLiteral("Москва; Тверь; ")), QStringLiteral("Москва; Тверь"));
    EXPECT_EQ(AddressListHint(QStringLiteral("Москва; Тверь; ")), QStringLiteral("Москва\nТверь"));
    // Separators without an address give an empty text, not a lone semicolon.
    EXPECT_EQ(TrimAddressList(QStringLiteral(";; ")), QString());
}

TEST_P(PreordersDb, TheListSheetHoldsTheRowsAsListed)
{
    // With hidden contacts the phone checked below might not be shown.
    ctx.session().HideContacts = false;
    // Links the first preorder to order 77, so the last column has one row with an order and
    // others without.
    db::Query(db(), QStringLiteral("update Предзаказы set Заказ_ID=77 where ID=:ID")).bind(QStringLiteral("ID"), p1).exec();
    const QList<PreorderRow> rows = LoadPreorders(ctx, {});
    ASSERT_EQ(rows.size(), 5);
    office::Workbook book = PreorderListWorkbook(ctx, rows);
    // Title in row 1, headings in row 2, so list row n, counted from 0, stands in sheet row n + 3.
    const office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.text({1, 1}), QStringLiteral("Журнал предзаказов"));
    EXPECT_EQ(s.text({2, 13}), QStringLiteral("Оформлен заказ"));
    EXPECT_EQ(s.text({3, 1}), QStringLiteral("10.03.2024  09:00 — 18:00"));
    EXPECT_EQ(s.text({3, 2}), QStringLiteral("Альфа"));
    EXPECT_EQ(s.text({3, 4}), QStringLiteral("+7 900"));
    EXPECT_EQ(s.text({3, 6}), QStringLiteral("Москва; Тверь"));
    // The sum 1500.5 is written as text with a decimal comma and two digits.
    EXPECT_EQ(s.text({3, 10}), QStringLiteral("1500,50"));
    EXPECT_EQ(s.text({3, 13}), QStringLiteral("77"));
    // The second preorder has no order, which the sheet shows as a dash and not as 0.
    EXPECT_EQ(s.text({4, 13}), QStringLiteral("—"));
    // Sheet row 7 is the fifth and last preorder, and its cargo comes out unchanged.
    EXPECT_EQ(s.text({7, 8}), kHostile[4]);
    EXPECT_EQ(s.text({8, 1}), QString());
}
