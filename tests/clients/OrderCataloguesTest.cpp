/*
 * Exercises the stores for information positions and document kinds, and the lookups that offer
 * routes, sums and info values from earlier orders. Orders, payments and info values are inserted
 * by the SQL helpers below, while new positions and kinds go through the stores. Save writes the
 * new ID back into the record it is given and returns a Refusal that tests false on success, so
 * ASSERT_FALSE(store.Save(x)) means the record was stored. What was kept is then read back through
 * Load, List, a raw cell or the action log.
 */
#include "clients/DocumentKinds.h"
#include "clients/InfoPositions.h"
#include "clients/OrderLookups.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

namespace {

// Positions may share a code, so this suits codes held by one row, such as those of the service
// positions, which the tests find in the database without creating them.
int infoPositionId(db::Database& db, const QString& code)
{
    Query q(db, QStringLiteral("select ID from ИнфоПозиции where ИнфоКод=:Код"));
    q.bind(QStringLiteral("Код"), code).open();
    return q.integer(QStringLiteral("ID"));
}

// An order of a client with its route and sums.
int addOrder(db::Database& db, int client, const QString& loading, const QString& unloading, double summ,
             double worker, bool done = false, int creator = 1)
{
    // The order goes in first because the payment row, which holds the sums, needs its ID. A
    // negative client puts the order in the trash.
    Query o(db);
    o.add(QStringLiteral("insert into Заказы (Клиент_ID, Загрузка, Разгрузка, Done, Creator_ID)"));
    o.add(QStringLiteral("values (:Клиент_ID, :Загрузка, :Разгрузка, :Done, :Creator_ID)"));
    o.bind("Клиент_ID", client).bind("Загрузка", loading).bind("Разгрузка", unloading);
    o.bind("Done", db.dialect().GetBool(done)).bind("Creator_ID", creator).exec();
    const int id = int(o.lastInsertId());
    Query p(db, QStringLiteral("insert into Оплата (Заказ_ID, Сумма, СуммаИсполнителю) values (:З, :С, :И)"));
    p.bind("З", id).bind("С", Money::fromDouble(summ)).bind("И", Money::fromDouble(worker)).exec();
    return id;
}

// A value of an order; stopList: null, false or true.
void addInfo(db::Database& db, int order, int position, const QString& value, const QVariant& stopList = {})
{
    Query q(db, QStringLiteral("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо, StopList) values (:З, :П, :В, :С)"));
    q.bind("З", order).bind("П", position).bind("В", value);
    // An invalid QVariant binds NULL, which is a state of its own: a row without the flag, as
    // opposed to one explicitly shown or hidden.
    q.bind("С", stopList.isValid() ? db.dialect().GetBool(stopList.toBool()) : QVariant());
    q.exec();
}

}  // namespace

class InfoPositionStoreTest : public test::ContextDbTest {};
KV_INSTANTIATE_DB_TEST(InfoPositionStoreTest);

TEST_P(InfoPositionStoreTest, CreateEditAndTheServicePositions)
{
    // Granted at the start so that the refusals below come from the position itself, being a
    // service one or in use, and not from a missing right.
    ctx.rights().ACCESS_EDITOR_INFO_DEL = true;
    InfoPositionStore store(ctx);
    InfoPosition p;
    p.Name = QStringLiteral("Пропуск 'въезд'");
    ASSERT_FALSE(store.Save(p));
    EXPECT_EQ(store.Load(p.ID).Code, "");
    // Two positions may share a code; names may not be shared.
    InfoPosition a{0, QStringLiteral("Номер пломбы"), QStringLiteral("$ПЛОМБА$")};
    InfoPosition b{0, QStringLiteral("Пломба (вторая)"), QStringLiteral("$ПЛОМБА$")};
    ASSERT_FALSE(store.Save(a));
    ASSERT_FALSE(store.Save(b));
    // Differs from the first name only in letter case, so the comparison has to fold Cyrillic
    // letters too.
    InfoPosition twin{0, QStringLiteral("пропуск 'ВЪЕЗД'"), {}};
    EXPECT_EQ(store.Save(twin).html,
              "Информационная позиция с данным наименованием <b>уже существует</b> в системе.");
    a.Name = QStringLiteral("Пломба (вторая)");
    EXPECT_EQ(store.Save(a).title, "Ошибка сохранения");

    // The service positions are listed bold, keep their codes and cannot be
    // deleted.
    const int loadFace = infoPositionId(db(), QStringLiteral("$ПОГРУЗКА_ЛИЦО$"));
    ASSERT_GT(loadFace, 0);
    bool bold = false;
    for (const catalogue::Row& r : store.List())
        if (r.id == loadFace)
            bold = r.bold;
    EXPECT_TRUE(bold);
    InfoPosition service = store.Load(loadFace);
    service.Name = QStringLiteral("Кто грузит");
    // Save succeeds but drops the new code without a word, while the new name is taken. Values are
    // looked up by such codes, as OrderValuesByCode does, so a changed one would no longer be
    // found.
    service.Code = QStringLiteral("$ДРУГОЙ$");
    ASSERT_FALSE(store.Save(service));
    EXPECT_EQ(store.Load(loadFace).Name, "Кто грузит");
    EXPECT_EQ(store.Load(loadFace).Code, "$ПОГРУЗКА_ЛИЦО$");
    const Refusal r = store.Delete(loadFace);
    EXPECT_EQ(r.title, "Ошибка удаления");
    EXPECT_EQ(r.html, "<b>Невозможно удалить</b> информационную позицию <b>«Кто грузит»</b>, так как она относится "
                      "к служебным константам.");

    // A position that orders hold values of stays; an unused one goes.
    const int order = addOrder(db(), 1, "Москва", "", 1000, 800);
    addInfo(db(), order, a.ID, QStringLiteral("ПЛ-17"));
    EXPECT_EQ(store.Delete(a.ID).title, "Ошибка удаления");
    EXPECT_EQ(store.Load(a.ID).ID, a.ID);
    EXPECT_FALSE(store.Delete(b.ID));
    // The row no longer loads, and Load answers with ID 0; a document kind, in contrast, still
    // loads after its deletion.
    EXPECT_EQ(store.Load(b.ID).ID, 0);

    // Position p is neither a service one nor used by an order, so the missing right is the sole
    // reason left for a refusal.
    ctx.rights().ACCESS_EDITOR_INFO_DEL = false;
    EXPECT_EQ(store.Delete(p.ID).title, "Ограничение доступа");
    EXPECT_EQ(store.Load(p.ID).ID, p.ID);
    EXPECT_TRUE(logActions().contains("Удаление информационной позиции Пломба (вторая)"));
}

TEST_P(InfoPositionStoreTest, APositionDeletedElsewhereIsNotSavedIntoNothing)
{
    ctx.rights().ACCESS_EDITOR_INFO_DEL = true;
    InfoPositionStore store(ctx);
    InfoPosition p{0, QStringLiteral("Номер пломбы"), QStringLiteral("$ПЛОМБА$")};
    ASSERT_FALSE(store.Save(p));
    // Another workstation deletes the position while its card is open.
    ASSERT_FALSE(InfoPositionStore(ctx).Delete(p.ID));
    p.Name = QStringLiteral("Пломба");
    const Refusal r = store.Save(p);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Информационная позиция <b>удалена</b> другим пользователем.");
    EXPECT_EQ(store.Load(p.ID).ID, 0);
    EXPECT_FALSE(logActions().contains("Редактирование информационной позиции Пломба"));
}

TEST(DocumentKindActions, EncodedAsTheDigitsAfterOne)
{
    struct Case {
        DocActions actions;
        // The first member is the thousands digit and the last the units, on top of a fixed 10000
        // that keeps leading zeros: the third and fourth set give 10000 + 10 + 1 = 10011.
        int value;
    };
    const Case cases[] = {
        {{}, 10000},
        {{true, false, false, false}, 11000},
        {{false, true, false, false}, 10100},
        {{false, false, true, true}, 10011},
        {{false, false, false, true}, 10001},
        {{true, true, true, true}, 11111},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDocActions(c.actions), c.value);
        EXPECT_EQ(DecodeDocActions(c.value), c.actions) << c.value;
    }
    // Values up to 10000 hold no action, not even 9999 with its digits: without the leading 1 the
    // number is not read as an encoding.
    for (int none : {0, -5, 9999, 10000})
        EXPECT_EQ(DecodeDocActions(none), DocActions{}) << none;
    EXPECT_FALSE(HasDocActions(10000));
    EXPECT_TRUE(HasDocActions(10001));
}

class DocumentKindStoreTest : public test::ContextDbTest {};
KV_INSTANTIATE_DB_TEST(DocumentKindStoreTest);

TEST_P(DocumentKindStoreTest, CreateEditDeleteWithActionsAndTracking)
{
    DocumentKindStore store(ctx);
    DocumentKind k;
    k.Name = QStringLiteral("Акт 'оригинал'");
    k.Actions.workerDocs = true;
    k.Tracking = true;
    k.Code = QStringLiteral("$АКТ$");
    ASSERT_FALSE(store.Save(k));
    // workerDocs is the last digit, so alone it gives 10000 + 1.
    EXPECT_EQ(cell(QStringLiteral("ВидыДокументов"), QStringLiteral("DocAction"), k.ID).toInt(), 10001);
    const DocumentKind back = store.Load(k.ID);
    EXPECT_EQ(back.Name, "Акт 'оригинал'");
    EXPECT_EQ(back.Actions, k.Actions);
    EXPECT_TRUE(back.Tracking);
    EXPECT_EQ(back.Code, "$АКТ$");

    DocumentKind plain;
    plain.Name = QStringLiteral("ТТН");
    ASSERT_FALSE(store.Save(plain));
    EXPECT_EQ(cell(QStringLiteral("ВидыДокументов"), QStringLiteral("DocAction"), plain.ID).toInt(), 10000);
    const QList<catalogue::Row> rows = store.List();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].text, "Акт 'оригинал'");
    EXPECT_EQ(rows[0].icons, QStringList({kTrackingIcon, kActionIcon}));
    EXPECT_TRUE(rows[1].icons.isEmpty());

    // A row older than the actions reads as having none.
    Query old(db(), QStringLiteral("update ВидыДокументов set DocAction=NULL where ID=:ID"));
    old.bind("ID", plain.ID).exec();
    EXPECT_EQ(store.Load(plain.ID).Actions, DocActions{});

    DocumentKind twin;
    twin.Name = QStringLiteral("акт 'ОРИГИНАЛ'");
    EXPECT_EQ(store.Save(twin).html, "Вид документа с данным наименованием <b>уже существует</b> в системе.");

    // The right has not been granted in this test yet, and the refused call must leave the kind in
    // place for the deletion that follows.
    EXPECT_EQ(store.Delete(k.ID).title, "Ограничение доступа");
    ctx.rights().ACCESS_EDITOR_DOC_DEL = true;
    EXPECT_FALSE(store.Delete(k.ID));
    EXPECT_EQ(store.List().size(), 1);
    // The kind stays for the marks of orders, and its name is free again.
    EXPECT_EQ(store.Load(k.ID).Name, "Акт 'оригинал'");
    EXPECT_FALSE(store.Save(twin));
    EXPECT_TRUE(logActions().contains("Удаление вида документа Акт 'оригинал'"));
}

// A kind deleted on another workstation while its card was open: the card's
// save is refused, not written into the deleted row and reported as done.
TEST_P(DocumentKindStoreTest, SaveOfAKindDeletedMeanwhileIsRefused)
{
    ctx.rights().ACCESS_EDITOR_DOC_DEL = true;
    DocumentKindStore store(ctx);
    DocumentKind k;
    k.Name = QStringLiteral("Акт");
    ASSERT_FALSE(store.Save(k));
    // A copy read before the deletion, as an open card would hold it. Its ID is set, so Save
    // treats it as an edit of an existing row.
    DocumentKind card = store.Load(k.ID);
    ASSERT_FALSE(store.Delete(k.ID));

    card.Name = QStringLiteral("Акт сверки");
    card.Actions.clientTerm = true;
    const Refusal r = store.Save(card);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Вид документа <b>удален</b> другим пользователем.");
    // Read straight from the table, since the deleted kind is absent from the list. Both columns
    // are compared because the card changed both: with clientTerm set, a write would have left a
    // number above 10000.
    EXPECT_EQ(cell(QStringLiteral("ВидыДокументов"), QStringLiteral("ВидДока"), k.ID).toString(), "Акт");
    EXPECT_EQ(cell(QStringLiteral("ВидыДокументов"), QStringLiteral("DocAction"), k.ID).toInt(), 10000);
    EXPECT_FALSE(logActions().contains("Редактирование вида документа Акт сверки"));
    EXPECT_TRUE(store.List().isEmpty());

    // A kind still there saves as before.
    DocumentKind other;
    other.Name = QStringLiteral("ТТН");
    ASSERT_FALSE(store.Save(other));
    other.Name = QStringLiteral("ТТН (оригинал)");
    EXPECT_FALSE(store.Save(other));
    EXPECT_EQ(store.Load(other.ID).Name, "ТТН (оригинал)");
}

class OrderLookupsTest : public test::ContextDbTest {};
KV_INSTANTIATE_DB_TEST(OrderLookupsTest);

TEST_P(OrderLookupsTest, RouteRatesOfEarlierOrders)
{
    const QString dash(kRouteDash);
    // The same route and sums twice give one entry, while the third order has other sums and makes
    // an entry of its own. The order without a loading address is left out even though it has
    // sums, and the finished one shows up only when the archive is included.
    addOrder(db(), 5, "Москва", "Тверь", 10000, 8000);
    addOrder(db(), 5, "Москва", "Тверь", 10000, 8000);
    addOrder(db(), 6, "Москва", "Тверь", 12000, 9000);
    addOrder(db(), 6, "Клин 'склад'", "", 3000, 2000);
    addOrder(db(), 6, "", "Тверь", 1, 1);
    addOrder(db(), 5, "Дмитров", "Дубна", 7000, 5000, true);

    auto routes = [](const QList<RouteRate>& rates) {
        QStringList l;
        for (const RouteRate& r : rates)
            l << r.Route() + " " + QString::number(r.Client.toDouble()) + "/" + QString::number(r.Worker.toDouble());
        // Routes of one loading address come in no particular order.
        l.sort();
        return l;
    };
    // The last two arguments are the client box and the archive flag. Client 5 counts only when
    // the box is on, which is why the call further down with 5 and false finds three entries
    // again.
    EXPECT_EQ(routes(FindRouteRates(ctx, 0, false, false)),
              QStringList({"Клин 'склад' 3000/2000", "Москва" + dash + "Тверь 10000/8000",
                           "Москва" + dash + "Тверь 12000/9000"}));
    EXPECT_EQ(routes(FindRouteRates(ctx, 5, true, false)), QStringList({"Москва" + dash + "Тверь 10000/8000"}));
    EXPECT_EQ(routes(FindRouteRates(ctx, 5, true, true)),
              QStringList({"Дмитров" + dash + "Дубна 7000/5000", "Москва" + dash + "Тверь 10000/8000"}));
    // The client box off: every client's orders.
    EXPECT_EQ(FindRouteRates(ctx, 5, false, false).size(), 3);

    // Only the orders the user may see.
    ctx.session().UserGroup = QStringLiteral("and (Creator_ID=2)");
    // UserGroup is a piece of SQL that narrows the query. The orders here have creator 1 by
    // default, so nothing is left for creator 2, even with the client box off and the archive
    // included.
    EXPECT_TRUE(FindRouteRates(ctx, 0, false, true).isEmpty());

    const auto [from, to] = SplitRoute("Москва" + dash + "Тверь");
    EXPECT_EQ(from, "Москва");
    EXPECT_EQ(to, "Тверь");
    // Without a dash the text is the loading address. SplitFixedRateName does the opposite and
    // puts such a name in the second part.
    EXPECT_EQ(SplitRoute("Клин").first, "Клин");
    EXPECT_EQ(SplitRoute("Клин").second, "");
}

// An order in the trash (its client reference negated) is a deleted order:
// its route and sums are not offered, with or without the client box.
TEST_P(OrderLookupsTest, RouteRatesLeaveOutOrdersInTheTrash)
{
    const QString dash(kRouteDash);
    addOrder(db(), 5, "Москва", "Тверь", 10000, 8000);
    // Same route as the live order but other sums, so if it slipped in it would form a second
    // entry instead of merging into the first.
    addOrder(db(), -5, "Москва", "Тверь", 15000, 11000);
    addOrder(db(), -6, "Тула", "Орёл", 4000, 3000, true);

    for (const bool archive : {false, true}) {
        const QList<RouteRate> all = FindRouteRates(ctx, 0, false, archive);
        ASSERT_EQ(all.size(), 1);
        EXPECT_EQ(all[0].Route(), "Москва" + dash + "Тверь");
        EXPECT_EQ(all[0].Client, Money::fromDouble(10000));
        EXPECT_EQ(all[0].Worker, Money::fromDouble(8000));
        EXPECT_EQ(FindRouteRates(ctx, 5, false, archive).size(), 1);
        EXPECT_EQ(FindRouteRates(ctx, 5, true, archive).size(), 1);
    }
}

TEST_P(OrderLookupsTest, InfoValuesKeepRowsWithoutTheHidingFlag)
{
    const int consignee = infoPositionId(db(), QStringLiteral("$ГП$"));
    const int face = infoPositionId(db(), QStringLiteral("$ПОГРУЗКА_ЛИЦО$"));
    const int phone = infoPositionId(db(), QStringLiteral("$ПОГРУЗКА_ТЕЛ$"));
    const int o1 = addOrder(db(), 5, "Москва", "", 1, 1);
    const int o2 = addOrder(db(), 6, "Москва", "", 1, 1);
    const int o3 = addOrder(db(), 5, "Москва", "", 1, 1, true);
    // An order has one row per position: the hidden value is another order's.
    const int o4 = addOrder(db(), 6, "Москва", "", 1, 1);
    addInfo(db(), o1, consignee, QStringLiteral("ООО 'Ромашка'"));               // no flag at all
    addInfo(db(), o2, consignee, QStringLiteral("ИП Иванов"), false);
    addInfo(db(), o3, consignee, QStringLiteral("АО Архив"), false);
    addInfo(db(), o4, consignee, QStringLiteral("Скрытый"), true);
    addInfo(db(), o1, face, QStringLiteral("Петров"));
    addInfo(db(), o2, face, QStringLiteral("Петров"));
    addInfo(db(), o2, phone, QStringLiteral("+7 900 000-00-02"));

    InfoValueStore store(ctx);
    // Position, client, client box and archive flag, in this order. With the box off the client is
    // ignored, so the value of client 6 is found too; АО Архив is missing because its order is
    // finished.
    InfoValueFilter f{consignee, 5, false, false};
    // Compared without sorting, so the store has to return the values in alphabetical order.
    EXPECT_EQ(store.Values(f), QStringList({"ИП Иванов", "ООО 'Ромашка'"}));
    f.onlyClient = true;
    EXPECT_EQ(store.Values(f), QStringList({"ООО 'Ромашка'"}));
    f.includeArchive = true;
    EXPECT_EQ(store.Values(f), QStringList({"АО Архив", "ООО 'Ромашка'"}));

    // The source order is the latest that holds the value.
    InfoValueFilter faces{face, 0, false, false};
    // Both o1 and o2 hold Петров and o2 was inserted later, so it wins.
    EXPECT_EQ(store.SourceOrder(faces, QStringLiteral("Петров")), o2);
    EXPECT_EQ(store.SourceOrder(faces, QStringLiteral("Сидоров")), 0);
    EXPECT_EQ(store.OrderValuesByCode(o2).value("$ПОГРУЗКА_ТЕЛ$"), "+7 900 000-00-02");
    EXPECT_EQ(store.OrderValues(o1).size(), 2);

    // A hidden value goes for every client; the orders keep it.
    store.Hide(consignee, QStringLiteral("ООО 'Ромашка'"));
    // Hide was given a position and a value but no order or client. The widest filter is used
    // here, archive included, so that a missing value can only be a hidden one.
    f = {consignee, 0, false, true};
    EXPECT_EQ(store.Values(f), QStringList({"АО Архив", "ИП Иванов"}));
    EXPECT_EQ(store.OrderValues(o1).first().second, "ООО 'Ромашка'");
    EXPECT_TRUE(logActions().contains("Удаление значения из поиска ООО 'Ромашка'"));
}

// An order in the trash (its client reference negated) is a deleted order:
// its values are not offered, and it is never the order that "Заполнить все"
// or a chosen contact takes its values from.
TEST_P(OrderLookupsTest, InfoValuesLeaveOutOrdersInTheTrash)
{
    const int face = infoPositionId(db(), QStringLiteral("$ПОГРУЗКА_ЛИЦО$"));
    // Inserted before the trashed orders. SourceOrder picks the latest order with the value, so it
    // would return the trashed one if the trash were not left out.
    const int kept = addOrder(db(), 5, "Москва", "", 1, 1);
    const int trashed = addOrder(db(), -5, "Москва", "", 1, 1);
    const int trashedDone = addOrder(db(), -6, "Москва", "", 1, 1, true);
    addInfo(db(), kept, face, QStringLiteral("Петров"));
    addInfo(db(), trashed, face, QStringLiteral("Петров"));
    // Held by a trashed order alone, so the value has no source order and SourceOrder gives 0.
    addInfo(db(), trashedDone, face, QStringLiteral("Удалённый"));

    InfoValueStore store(ctx);
    for (const bool archive : {false, true}) {
        for (const bool onlyClient : {false, true}) {
            const InfoValueFilter f{face, 5, onlyClient, archive};
            EXPECT_EQ(store.Values(f), QStringList({"Петров"})) << archive << onlyClient;
            EXPECT_EQ(store.SourceOrder(f, QStringLiteral("Петров")), kept) << archive << onlyClient;
            EXPECT_EQ(store.SourceOrder(f, QStringLiteral("Удалённый")), 0) << archive << onlyClient;
        }
    }
}
