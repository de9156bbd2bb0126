// The orders' outside services without windows: the points and the JSON of
// the two maps, the map made by a fake web service on 127.0.0.1 and kept
// (an empty page when it does not answer), and the automatic tracking of
// sent documents against a fake look-up service: ten at a time, the
// delivered marked with their due dates and marks, the rest asked again
// after two hours, at most one run in five minutes.
#include "order/OrderMaps.h"
#include "order/ParcelTrackingRun.h"
#include "platform/db/Query.h"
#include "shell/Clock.h"
#include "shell/Session.h"
#include "support/ContextDbTest.h"
#include "support/FakeHttpServer.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

namespace {

// Time moves only when a test assigns to the field. The fixture and the context share one object,
// so a change is seen by the code under test at once.
class MovableClock : public Clock {
public:
    QDateTime now() const override { return at; }
    QDateTime at = QDateTime(QDate(2024, 5, 22), QTime(12, 0));
};

// Runs on each database backend. The base class prepares the context first, then the clock and a
// temporary program folder are put into it; the maps are written under that folder, so nothing
// lands in a real installation.
class OrderServicesTest : public kv::test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        ctx.setClock(clock);
        ctx.env().ProgramDir = program.path();
    }
    // Builds the insert from a map. Columns, marks and values are collected in one pass and so
    // stay in step; the map sorts by key, so {Нал, Заказ_ID} becomes "(Заказ_ID,Нал) values
    // (:P0,:P1)". Numbered marks keep the column names out of the parameter names. Table and
    // column names go in as plain text, so pass literals only.
    int insert(const QString& table, const QVariantMap& values)
    {
        QStringList cols, marks;
        Query q(db());
        int i = 0;
        for (auto it = values.begin(); it != values.end(); ++it, ++i) {
            cols << it.key();
            marks << QStringLiteral(":P%1").arg(i);
            q.bind(QStringLiteral("P%1").arg(i), it.value());
        }
        q.sql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(u','), marks.join(u',')));
        q.exec();
        return int(q.lastInsertId());
    }
    // The links to vehicle, contact, performer and client are all set to 1 whether or not such
    // rows exist; a test that needs their texts has to point them at rows of its own. The payment
    // row is added because the tracking test reads its marks there.
    int order(const QString& load, const QString& unload, const QDateTime& begin = {}, const QDateTime& end = {})
    {
        const int id = insert(QStringLiteral("Заказы"), {{QStringLiteral("Клиент_ID"), 1},
                                                        {QStringLiteral("Загрузка"), load},
                                                        {QStringLiteral("Разгрузка"), unload},
                                                        {QStringLiteral("НачалоЗаказа"), begin},
                                                        {QStringLiteral("ОкончаниеЗаказа"), end},
                                                        {QStringLiteral("ТипТС_ID"), 1},
                                                        {QStringLiteral("Автомобиль_ID"), 1},
                                                        {QStringLiteral("ИспКонтакт_ID"), 1},
                                                        {QStringLiteral("Исполнитель_ID"), 1},
                                                        {QStringLiteral("Версия"), 0}});
        insert(QStringLiteral("Оплата"), {{QStringLiteral("Заказ_ID"), id}, {QStringLiteral("Нал"), 1}});
        return id;
    }
    std::shared_ptr<MovableClock> clock = std::make_shared<MovableClock>();
    kv::test::TempDir program;
};
KV_INSTANTIATE_DB_TEST(OrderServicesTest);

}  // namespace

TEST(OrderMaps, JsonIsCompactWithOnlyQuotesEscaped)
{
    // No points still give a valid array and not an empty body.
    EXPECT_EQ(MapPointsJson({}), "[]");
    // In the C++ literal "a\\nb" is a backslash and an n. That pair passes through unchanged, as
    // it is already the JSON escape of a line break, while the quote in the second point gains a
    // backslash.
    EXPECT_EQ(MapPointsJson({{QStringLiteral("Тверь"), QStringLiteral("a\\nb")}, {QStringLiteral("x\"y"), QString()}}),
              QStringLiteral("[{\"Unload\":\"Тверь\",\"Comments\":\"a\\nb\"},{\"Unload\":\"x\\\"y\",\"Comments\":\"\"}]").toUtf8());
}

TEST(OrderMaps, AnAddressWithABackslashStaysReadableJson)
{
    // A backslash typed in an address ("д. 5\", "корп. 1\2") would end its
    // string or start an escape the service cannot read; the comment's "\n"
    // still reaches it as a line break.
    const QByteArray json = MapPointsJson({{QStringLiteral("Тверь, д. 5\\"), QStringLiteral("корп. 1\\2\\nГазель")},
                                           {QStringLiteral("Клин \\t"), QString()}});
    // The text is parsed and not compared byte by byte: what counts is that a JSON reader gets the
    // typed address back.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    const QJsonArray points = doc.array();
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[0].toObject().value(QStringLiteral("Unload")).toString(), QStringLiteral("Тверь, д. 5\\"));
    // The backslash before the 2 comes back as typed, while the pair "\n" in the same text becomes
    // a real line break.
    EXPECT_EQ(points[0].toObject().value(QStringLiteral("Comments")).toString(), QStringLiteral("корп. 1\\2\nГазель"));
    // Only the pair with n is an escape; a backslash before t stays two characters and does not
    // turn into a tab.
    EXPECT_EQ(points[1].toObject().value(QStringLiteral("Unload")).toString(), QStringLiteral("Клин \\t"));
}

TEST_P(OrderServicesTest, RoutePointsOnceEachAndTheMapKept)
{
    // The two orders name five stops and three points remain. Addresses are split at the semicolon
    // and lose their quotes, a repeat is found whatever its case, and the first spelling is the
    // one kept.
    const int a = order(QStringLiteral("Москва, \"Ленина\" 1"), QStringLiteral("Тверь; Клин"));
    const int b = order(QStringLiteral("москва, \"ленина\" 1"), QStringLiteral("Клин"));
    const QList<MapPoint> points = RouteMapPoints(ctx, {a, b});
    QStringList shown;
    for (const MapPoint& p : points) {
        shown << p.Unload;
        EXPECT_EQ(p.Unload, p.Comments);
    }
    EXPECT_EQ(shown, (QStringList{"Москва, Ленина 1", "Тверь", "Клин"}));

    kv::test::FakeHttpServer service;
    service.answer("POST", QStringLiteral("/route/"), {200, "<html>route</html>"});
    ctx.env().Settings.serviceHost = service.url();
    const MapResult r = MakeOrderMap(ctx, MapKind::Route, points);
    EXPECT_TRUE(r.sent);
    // The name is the clock's time, 22 May 2024 12:00, down to the minute. The folder depends on
    // the kind of map: this one for a route, another for the current orders below.
    EXPECT_EQ(r.file, QDir(program.path()).filePath(QStringLiteral("Маршруты/22-05-2024__12-00.html")));
    QFile f(r.file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "<html>route</html>");
    ASSERT_EQ(service.received().size(), 1);
    EXPECT_EQ(service.received()[0].headers.value("content-type"), "application/json; charset=utf-8");
    // The service gets exactly the bytes that MapPointsJson() makes, so the escaping checked above
    // is what goes out.
    EXPECT_EQ(service.received()[0].body, MapPointsJson(points));

    // No answer: an empty page is kept all the same.
    ctx.env().Settings.serviceHost = QStringLiteral("http://127.0.0.1:1");
    // Nothing is expected to listen on port 1, so the request fails. The result still names a
    // file, and only the flag tells a caller that no map was made.
    const MapResult none = MakeOrderMap(ctx, MapKind::CurrentOrders, points);
    EXPECT_FALSE(none.sent);
    EXPECT_TRUE(none.file.endsWith(QStringLiteral("Карты/22-05-2024__12-00.html")));
    EXPECT_EQ(QFileInfo(none.file).size(), 0);
}

TEST_P(OrderServicesTest, CurrentOrdersOfTheUsersClients)
{
    const int type = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Газель")}});
    const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("ГП"), 1.5}});
    const int contact = insert(QStringLiteral("ИспКонтакты"), {{QStringLiteral("ФИО"), QStringLiteral("Сидоров")},
                                                              {QStringLiteral("Телефон"), QStringLiteral("111\n222")}});
    const int performer = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("Перевозчик")}});
    const int client = insert(QStringLiteral("Клиенты"), {{QStringLiteral("Организация"), QStringLiteral("К")}});
    const QDateTime now = clock->at;
    // The first order began an hour before the clock's time and ends an hour after it, and it is
    // the one that has to remain.
    const QList<int> orders = {
        order(QStringLiteral("A"), QStringLiteral("Тверь \"склад\""), now.addSecs(-3600), now.addSecs(3600)),
        order(QStringLiteral("A"), QStringLiteral("Клин"), now.addSecs(3600), now.addSecs(7200)),  // not started
        order(QStringLiteral("A"), QString(), now.addSecs(-3600), now.addSecs(3600)),             // no unloading
    };
    for (int id : orders) {
        // order() filled the links with 1; here they are turned to the rows inserted above, whose
        // texts make up the comment.
        Query u(db(), QStringLiteral("update Заказы set ТипТС_ID=:T, Автомобиль_ID=:A, ИспКонтакт_ID=:C, Исполнитель_ID=:P, "
                                     "Клиент_ID=:K where ID=:ID"));
        u.bind(QStringLiteral("T"), type).bind(QStringLiteral("A"), car).bind(QStringLiteral("C"), contact)
            .bind(QStringLiteral("P"), performer).bind(QStringLiteral("K"), client).bind(QStringLiteral("ID"), id).exec();
    }
    const QList<MapPoint> points = CurrentOrderMapPoints(ctx);
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points[0].Unload, "Тверь склад");
    // Three parts are joined by a backslash and an n, ready for MapPointsJson(). The real line
    // break between the two phones becomes a comma, so it cannot be taken for a part's end.
    EXPECT_EQ(points[0].Comments, "22.05.2024\\nГазель, 1.5 т\\nСидоров, 111, 222");
    // Another user's scope leaves the client's orders out.
    ctx.session().UserCond = QStringLiteral("and Клиенты.ID<0");
    EXPECT_TRUE(CurrentOrderMapPoints(ctx).isEmpty());
}

TEST_P(OrderServicesTest, TrackingMarksTheDeliveredTenAtATime)
{
    kv::test::FakeHttpServer service;
    // A known number gets a status line and a time line. The path includes the query, so the
    // answer can depend on the number itself; no value means the fake has no answer of its own for
    // that request.
    service.setHandler([](const kv::test::FakeRequest& r) -> std::optional<kv::test::FakeAnswer> {
        if (r.path.startsWith(QStringLiteral("/barcode/?tracking=DELIVERED")))
            return kv::test::FakeAnswer{200, "Вручен\n2024-05-21 14:05:00"};
        if (r.path.startsWith(QStringLiteral("/cdek/")))
            return kv::test::FakeAnswer{200, "В пути\n2024-05-21 10:00:00"};
        return std::nullopt;
    });
    TrackingRunOptions o;
    o.host = service.url();
    const int tracked = insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("Счет")},
                                                                  {QStringLiteral("Tracking"), 1},
                                                                  {QStringLiteral("DocAction"), 11111},
                                                                  {QStringLiteral("Активно"), db().dialect().GetBool(true)}});
    const int plain = insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("Акт")},
                                                                {QStringLiteral("Tracking"), 0},
                                                                {QStringLiteral("Активно"), db().dialect().GetBool(true)}});
    const int delivered = order(QStringLiteral("A"), QStringLiteral("B"));
    // Every sending belongs to the one order and starts undelivered. With the 22 from the loop
    // there are 25 of the tracked kind and one of the other, and the counts below rest on these
    // numbers.
    const auto sending = [&](int kind, const QString& number, int orderId) {
        return insert(QStringLiteral("Доставлены"), {{QStringLiteral("Заказ_ID"), orderId},
                                                     {QStringLiteral("ВидДок_ID"), kind},
                                                     {QStringLiteral("НомерДокумента"), number},
                                                     {QStringLiteral("Доставлен"), db().dialect().GetBool(false)}});
    };
    const int first = sending(tracked, QStringLiteral("DELIVERED0001"), delivered);
    sending(tracked, QStringLiteral("123456789"), delivered);          // too short: no request
    sending(tracked, QStringLiteral("1234567890"), delivered);         // courier, on the way
    for (int i = 0; i < 22; ++i)
        sending(tracked, QStringLiteral("8008001234%1").arg(i, 4, 10, QLatin1Char('0')), delivered);  // unknown
    sending(plain, QStringLiteral("DELIVERED0002"), delivered);        // a kind not tracked

    const TrackingRunResult r = GetTracking(ctx, o);
    EXPECT_TRUE(r.ran);
    // The first ten are the delivered number, the short one, the courier's and seven unknown ones.
    // The short number counts as checked but sends nothing, which makes nine requests.
    EXPECT_EQ(r.checked, 10);
    EXPECT_EQ(r.delivered, 1);
    QStringList asked = service.requests();
    EXPECT_EQ(asked.size(), 9);
    EXPECT_TRUE(asked.contains(QStringLiteral("/cdek/?cdek_number=1234567890")));

    Query d(db(), QStringLiteral("select Доставлен, ДатаДоставки, Комментарий from Доставлены where ID=:ID"));
    d.bind(QStringLiteral("ID"), first).open();
    EXPECT_TRUE(d.boolean(QStringLiteral("Доставлен")));
    // The date is the one in the service's answer, 21 May, and not the clock's 22 May.
    EXPECT_EQ(d.dateTime(QStringLiteral("ДатаДоставки")), QDateTime(QDate(2024, 5, 21), QTime(14, 5)));
    EXPECT_EQ(d.str(QStringLiteral("Комментарий")), "Вручен");
    // A delivery is also written to the order's payment row, for the client's side and the
    // performer's.
    Query p(db(), QStringLiteral("select КлтСрок, ИспСрок, КлтДокПол, КлтДокДата, ИспДокПол from Оплата where Заказ_ID=:ID"));
    p.bind(QStringLiteral("ID"), delivered).open();
    EXPECT_TRUE(p.boolean(QStringLiteral("КлтСрок")));
    EXPECT_TRUE(p.boolean(QStringLiteral("ИспСрок")));
    EXPECT_TRUE(p.boolean(QStringLiteral("КлтДокПол")));
    EXPECT_TRUE(p.boolean(QStringLiteral("ИспДокПол")));
    EXPECT_EQ(p.dateTime(QStringLiteral("КлтДокДата")).date(), QDate(2024, 5, 21));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Отслеживание почтового отправления: Счет по заказу № %1 — Вручен").arg(delivered)));
    // The order is announced as changed, though the rows written belong to its sending and its
    // payment.
    EXPECT_TRUE(notices.contains(Change{QStringLiteral("Заказы"), delivered, Change::Kind::Changed}));

    // Within five minutes nothing runs; after them the next ten, not the
    // ones stamped two hours ago.
    service.clearRequests();
    // Four minutes after the first run is too early. Two more make six, and that run is allowed,
    // so the refused attempt did not start the five minutes again.
    clock->at = clock->at.addSecs(240);
    EXPECT_FALSE(GetTracking(ctx, o).ran);
    clock->at = clock->at.addSecs(120);
    const TrackingRunResult second = GetTracking(ctx, o);
    EXPECT_TRUE(second.ran);
    EXPECT_EQ(second.checked, 10);
    EXPECT_EQ(second.delivered, 0);
    clock->at = clock->at.addSecs(400);
    // 25 tracked sendings less two runs of ten leave five.
    EXPECT_EQ(GetTracking(ctx, o).checked, 5);
    clock->at = clock->at.addSecs(400);
    // Everything is stamped by now, the oldest 360 + 400 + 400 = 1160 seconds ago, well short of
    // two hours.
    EXPECT_EQ(GetTracking(ctx, o).checked, 0);
    clock->at = clock->at.addSecs(3 * 3600);
    // Three hours later the 24 undelivered sendings are all due again, and one run still takes
    // ten.
    EXPECT_EQ(GetTracking(ctx, o).checked, 10);

    // Switched off: nothing.
    ResetTracking(ctx);
    ctx.options().system.DocTracking = false;
    EXPECT_FALSE(GetTracking(ctx, o).ran);
}
