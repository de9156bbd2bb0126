// The subcontractors of an order: stored in one transaction with their
// points, the key taken from the insert, names that are not found refused,
// "none" for no vehicle or driver, the base currency stored as such.
#include "OrderTestSupport.h"

#include "order/OrderTrash.h"
#include "order/RoutePoints.h"
#include "order/Subcontractors.h"
#include "shell/ReferenceCaches.h"

using namespace kv;
using kv::test::OrderDbTest;

class SubcontractorRows : public OrderDbTest {
public:
    Subcontractor fresh(int orderId)
    {
        Subcontractor s;
        s.orderId = orderId;
        s.performer = sample(1).WorkerName;
        s.load = QStringLiteral("Москва");
        s.unload = QStringLiteral("Тверь");
        s.amount = Money::fromDouble(1500);
        return s;
    }
    int count(const QString& sql) { return int(scalar(sql)); }
};
KV_INSTANTIATE_DB_TEST(SubcontractorRows);

TEST_P(SubcontractorRows, StoredWithItsPointsAndReadBack)
{
    OrderRecord r = sample(1);
    r.Route = {{2, 1, {}, QStringLiteral("Своя точка"), {}, {}, {}, 0}};
    r.Load << QStringLiteral("Клин");
    stored(r);
    SubcontractorStore store(ctx);
    Subcontractor s = fresh(r.ID);
    s.points[0].dateTime = RouteDateTimeText(QDate(2024, 5, 21), QTime(9, 0), QTime(10, 0));
    s.points[0].organisation = QStringLiteral("ООО 'Отправитель'");
    s.currencyId = 1;
    s.foreignAmount = 77;  // ignored for the base currency
    ASSERT_FALSE(store.Save(s));
    ASSERT_GT(s.id, 0);
    EXPECT_EQ(scalar(QStringLiteral("select max(ID) from Привлечены")), s.id);
    EXPECT_EQ(scalar(QStringLiteral("select Авто_ID from Привлечены where ID=:ID"), {{QStringLiteral("ID"), s.id}}), 1);
    EXPECT_EQ(scalar(QStringLiteral("select Валюта_ID from Привлечены where ID=:ID"), {{QStringLiteral("ID"), s.id}}), 1);
    EXPECT_EQ(scalar(QStringLiteral("select ВалютаИсп from Привлечены where ID=:ID"), {{QStringLiteral("ID"), s.id}}), 0);

    const std::optional<Subcontractor> back = store.Load(s.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->performer, s.performer);
    EXPECT_TRUE(back->vehicle.isEmpty());
    EXPECT_TRUE(back->driver.isEmpty());
    EXPECT_EQ(back->amount, s.amount);
    EXPECT_EQ(back->points[0].organisation, QStringLiteral("ООО 'Отправитель'"));
    EXPECT_TRUE(back->points[1].dateTime.isEmpty());
    ASSERT_EQ(store.OfOrder(r.ID).size(), 1);
    EXPECT_EQ(store.OfOrder(r.ID)[0].route, QStringLiteral("Москва — Тверь"));

    // The order saved again keeps the subcontractor's point, and the
    // subcontractor's save keeps the order's.
    r.Comment = QStringLiteral("ещё раз");
    stored(r);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Маршруты")), 2);
    Subcontractor again = *back;
    again.notes = QStringLiteral("правка");
    ASSERT_FALSE(store.Save(again));
    EXPECT_EQ(again.id, s.id);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Маршруты")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Привлечены")), 1);

    // A pay type the users added reads back at its own place of the list,
    // and so is stored as it was when saved again.
    ctx.caches().PAY_TYPE << QStringLiteral("взаимозачет");
    again.payTypeIndex = 4;
    ASSERT_FALSE(store.Save(again));
    EXPECT_EQ(scalar(QStringLiteral("select SubPayType from Привлечены where ID=:ID"), {{QStringLiteral("ID"), s.id}}), 4);
    EXPECT_EQ(store.Load(s.id)->payTypeIndex, 4);
}

// The card of a stage open twice (two workstations, or two order windows)
// and each giving the loading point for the first time: the second save
// changes the point the first stored, so the stage keeps one loading point
// and the subcontractor's request prints what was saved last (a second
// row was added, the card then showed and changed it while the request
// went on printing the first).
TEST_P(SubcontractorRows, APointGivenInTwoCardsOfTheStageIsOnePoint)
{
    OrderRecord r = sample(1);
    stored(r);
    SubcontractorStore store(ctx);
    Subcontractor s = fresh(r.ID);
    ASSERT_FALSE(store.Save(s));
    Subcontractor here = *store.Load(s.id);
    Subcontractor there = *store.Load(s.id);
    here.points[0].organisation = QStringLiteral("ООО Первый");
    ASSERT_FALSE(store.Save(here));
    there.points[0].organisation = QStringLiteral("ООО Второй");
    there.points[0].dateTime = RouteDateTimeText(QDate(2024, 5, 21), QTime(9, 0), QTime(10, 0));
    ASSERT_FALSE(store.Save(there));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Маршруты where Суб_ID=:S and Тип=1"), {{QStringLiteral("S"), s.id}}), 1);
    db::Query point(db(), QStringLiteral("select Организация from Маршруты where Суб_ID=:S and Тип=1 order by ID"));
    point.bind(QStringLiteral("S"), s.id).open();
    EXPECT_EQ(point.str(QStringLiteral("Организация")), QStringLiteral("ООО Второй"));
    EXPECT_EQ(store.Load(s.id)->points[0].organisation, QStringLiteral("ООО Второй"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Маршруты")), 1);
}

TEST_P(SubcontractorRows, UnknownNamesAreRefusedAndNothingIsWritten)
{
    OrderRecord r = sample(1);
    stored(r);
    SubcontractorStore store(ctx);
    const struct {
        void (*set)(Subcontractor&);
    } cases[] = {
        {[](Subcontractor& s) { s.performer.clear(); }},
        {[](Subcontractor& s) { s.performer = QStringLiteral("x' or '1'='1"); }},
        {[](Subcontractor& s) { s.vehicle = QStringLiteral("Нет [такой]"); }},
        {[](Subcontractor& s) { s.driver = QStringLiteral("Никто"); }},
    };
    for (const auto& c : cases) {
        Subcontractor s = fresh(r.ID);
        c.set(s);
        EXPECT_TRUE(store.Save(s));
        EXPECT_EQ(s.id, 0);
    }
    // A text the column cannot hold: nothing of the row or its points stays.
    Subcontractor s = fresh(r.ID);
    s.points[1].organisation = QStringLiteral("Получатель");
    s.load = QString(300, u'я');
    EXPECT_TRUE(store.Save(s));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Привлечены")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Маршруты")), 0);
}

TEST_P(SubcontractorRows, AStageOrOrderDeletedElsewhereTakesNoSaveAndNoPoints)
{
    OrderRecord r = sample(1);
    stored(r);
    SubcontractorStore store(ctx);
    Subcontractor s = fresh(r.ID);
    ASSERT_FALSE(store.Save(s));
    Subcontractor card = *store.Load(s.id);
    card.notes = QStringLiteral("правка");
    card.points[1].organisation = QStringLiteral("Получатель");
    // Another workstation deletes the stage (its order's save) while the
    // stage's card is open.
    query(QStringLiteral("delete from Привлечены where ID=:ID")).bind(QStringLiteral("ID"), s.id).exec();
    Refusal refusal = store.Save(card);
    EXPECT_EQ(refusal.title, "Ошибка сохранения");
    EXPECT_EQ(refusal.html, "Субподрядчик <b>удален</b> из заказа другим пользователем.");
    EXPECT_EQ(card.points[1].rowId, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Привлечены")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Маршруты where Суб_ID is not null and Суб_ID<>0")), 0);

    // A new stage of an order deleted meanwhile.
    query(QStringLiteral("delete from Заказы where ID=:ID")).bind(QStringLiteral("ID"), r.ID).exec();
    Subcontractor added = fresh(r.ID);
    added.points[0].organisation = QStringLiteral("Отправитель");
    refusal = store.Save(added);
    EXPECT_EQ(refusal.title, "Ошибка сохранения");
    EXPECT_EQ(refusal.html, "Заказ <b>удален</b> другим пользователем.");
    EXPECT_EQ(added.id, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Привлечены")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Маршруты where Суб_ID is not null and Суб_ID<>0")), 0);
}

TEST_P(SubcontractorRows, MarksSetWhileTheCardIsOpenStayUnlessTheCardChangesThem)
{
    OrderRecord r = sample(1);
    stored(r);
    SubcontractorStore store(ctx);
    Subcontractor s = fresh(r.ID);
    ASSERT_FALSE(store.Save(s));
    Subcontractor card = *store.Load(s.id);
    // While the card is open, an invoice with its payment is issued for the
    // row: its due date and payment are marked.
    const QDateTime paidAt(QDate(2024, 5, 22), QTime(14, 30));
    query(QStringLiteral("update Привлечены set ИспСрок=:Да, ИспСрокДата=:Срок, ИспОпл=:Да, ИспОплДата=:Опл where ID=:ID"))
        .bind(QStringLiteral("Да"), yes())
        .bind(QStringLiteral("Срок"), QDateTime(QDate(2024, 6, 1), QTime(0, 0)))
        .bind(QStringLiteral("Опл"), paidAt)
        .bind(QStringLiteral("ID"), s.id)
        .exec();
    // The card as the window hands it over: the unchecked boxes with the
    // dates they show.
    card.notes = QStringLiteral("правка");
    card.paid = {false, QDate(2024, 5, 20)};
    card.due = {false, QDate(2024, 5, 20)};
    ASSERT_FALSE(store.Save(card));
    const auto value = [&](const char* column) {
        db::Query q(ctx.db(), QStringLiteral("select * from Привлечены where ID=:ID"));
        q.bind(QStringLiteral("ID"), s.id).open();
        return q.value(QString::fromUtf8(column));
    };
    EXPECT_TRUE(value("ИспОпл").toBool());
    EXPECT_EQ(value("ИспОплДата").toDateTime(), paidAt);
    EXPECT_TRUE(value("ИспСрок").toBool());
    EXPECT_EQ(value("ИспСрокДата").toDateTime().date(), QDate(2024, 6, 1));
    EXPECT_EQ(value("Заметки").toString(), QStringLiteral("правка"));
    EXPECT_TRUE(card.paid.on);

    // A mark the card changes is stored as the card has it.
    Subcontractor again = *store.Load(s.id);
    again.paid = {false, QDate(2024, 5, 20)};
    again.due = {true, QDate(2024, 7, 1)};
    ASSERT_FALSE(store.Save(again));
    EXPECT_FALSE(value("ИспОпл").toBool());
    EXPECT_TRUE(value("ИспОплДата").isNull());
    EXPECT_EQ(value("ИспСрокДата").toDateTime().date(), QDate(2024, 7, 1));
}

TEST(Subcontractors, AVehicleEntrySplitsIntoMakeAndNumber)
{
    EXPECT_EQ(SplitVehicleEntry(QStringLiteral("MAN TGX [А 001 АА]")), qMakePair(QStringLiteral("MAN TGX"), QStringLiteral("А 001 АА")));
    EXPECT_EQ(SplitVehicleEntry(QStringLiteral("Газель")), qMakePair(QStringLiteral("Газель"), QString()));
}

// A stage's points go with it: when the order window removes the stage, and
// when its order is deleted for good. Nothing is left of them under the key
// of a stage that is gone.
TEST_P(SubcontractorRows, AStageRemovedOrDeletedWithItsOrderTakesItsPoints)
{
    ctx.rights().ACCESS_ORDER_DEL = true;
    ctx.rights().ACCESS_TRASH_EMPTY = true;
    OrderRecord r = sample(1);
    r.Route = {{2, 1, {}, QStringLiteral("Своя точка"), {}, {}, {}, 0}};
    r.Load << QStringLiteral("Клин");
    stored(r);
    SubcontractorStore store(ctx);
    Subcontractor first = fresh(r.ID), second = fresh(r.ID);
    first.points[0].organisation = QStringLiteral("Отправитель 1");
    first.points[1].organisation = QStringLiteral("Получатель 1");
    second.points[0].organisation = QStringLiteral("Отправитель 2");
    ASSERT_FALSE(store.Save(first));
    ASSERT_FALSE(store.Save(second));
    ASSERT_EQ(count(QStringLiteral("select count(*) from Маршруты")), 4);
    const QString stagePoints = QStringLiteral("select count(*) from Маршруты where Суб_ID=%1");

    r = OrderRecord();
    r.ServicesShown = true;
    ASSERT_TRUE(LoadOrderRecord(ctx, first.orderId, r, options));
    r.RemovedStages << first.id;
    stored(r);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Привлечены")), 1);
    EXPECT_EQ(count(stagePoints.arg(first.id)), 0) << "the points of the stage removed";
    EXPECT_EQ(count(stagePoints.arg(second.id)), 1);
    EXPECT_EQ(LoadRoutePoints(ctx.db(), r.ID).size(), 1) << "the order's own point stays";

    OrderTrash trash(ctx);
    ASSERT_TRUE(trash.MoveToTrash(r.ID));
    EXPECT_EQ(count(stagePoints.arg(second.id)), 1) << "the trash keeps them";
    ASSERT_TRUE(trash.DeleteForGood(r.ID));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Привлечены")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Маршруты")), 0);
}
