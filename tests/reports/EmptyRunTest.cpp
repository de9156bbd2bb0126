#include "ReportCells.h"
#include "documents/DocumentsFixture.h"

#include "order/RouteDistance.h"
#include "platform/office/Spreadsheet.h"
#include "reports/EmptyRun.h"

#include <QDir>
#include <QTimer>
#include <QScopeGuard>
#include <QFile>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::num;

// Orders of vehicle А123ВС77 (another without a vehicle row is never
// listed), by start:
//   a  "A-1" 14.03 09:00–13:00, Москва → "Химки; Клин; Тверь"; its last
//      unloading point is dated 14.03 18:30
//   b  "B-2" 15.03 08:00–12:00, "Тверь; Торжок" → "Клин"
//   c  no number, 15.03 11:40–15:40 (starts before b ends), Клин → Москва
//   e  "E-5" 15.03 15:55–19:55, Клин → Москва
//   f  "F-6" 16.03 09:00, no loading point → Тверь: no distance
class EmptyRunTest : public test::DocumentsTest {
protected:
    void scene()
    {
        client = addClient();
        const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")}, {QStringLiteral("Номер"), QStringLiteral("А123ВС77")}});
        a = order("A-1", at(2023, 3, 14, 9), QStringLiteral("Москва"), QStringLiteral("Химки; Клин; Тверь"), car);
        insert(QStringLiteral("Маршруты"), {{QStringLiteral("Заказ_ID"), a}, {QStringLiteral("Тип"), 2}, {QStringLiteral("Пункт"), 1},
                                            {QStringLiteral("ДатаВремя"), QStringLiteral("14.03.2023 10:00")}});
        insert(QStringLiteral("Маршруты"), {{QStringLiteral("Заказ_ID"), a}, {QStringLiteral("Тип"), 2}, {QStringLiteral("Пункт"), 3},
                                            {QStringLiteral("ДатаВремя"), QStringLiteral("14.03.2023 18:30")}});
        b = order("B-2", at(2023, 3, 15, 8), QStringLiteral("Тверь; Торжок"), QStringLiteral("Клин"), car);
        c = order("", at(2023, 3, 15, 11, 40), QStringLiteral("Клин"), QStringLiteral("Москва"), car);
        e = order("E-5", at(2023, 3, 15, 15, 55), QStringLiteral("Клин"), QStringLiteral("Москва"), car);
        f = order("F-6", at(2023, 3, 16, 9), QString(), QStringLiteral("Тверь"), car);
        none = order("N-0", at(2023, 3, 15, 10), QStringLiteral("Москва"), QStringLiteral("Тверь"), 9999);
    }
    int order(const char* number, const QVariant& start, const QString& load, const QString& unload, int car)
    {
        OrderPlan p;
        p.client = client;
        p.begin = start.toDateTime();
        p.load = load;
        p.unload = unload;
        const int id = addOrder(p);
        update(QStringLiteral("Заказы"), id, {{QStringLiteral("OrderNum"), QString::fromUtf8(number)}, {QStringLiteral("Автомобиль_ID"), car}});
        return id;
    }
    int client = 0, a = 0, b = 0, c = 0, e = 0, f = 0, none = 0;
};
KV_INSTANTIATE_DB_TEST(EmptyRunTest);

TEST(EmptyRunKilometres, BothSeparators)
{
    EXPECT_EQ(report::KilometresOf("12,5"), 12.5);
    EXPECT_EQ(report::KilometresOf("12.5"), 12.5);
    EXPECT_EQ(report::KilometresOf(" 0 "), 0.0);
    EXPECT_FALSE(report::KilometresOf("").has_value());
    EXPECT_FALSE(report::KilometresOf("12 км").has_value());
    EXPECT_FALSE(report::KilometresOf("nan").has_value());
}

TEST_P(EmptyRunTest, DistancesAndIdleTimesCellByCell)
{
    scene();
    QList<std::pair<QString, QString>> asked;
    const report::RoadDistanceFn fake = [&](const QString& from, const QString& to) {
        asked.append({from, to});
        if (from == "Москва")
            return report::RoadDistance{report::RoadDistance::State::Answered, QStringLiteral("80,25")};
        if (from == "Клин")
            return report::RoadDistance{report::RoadDistance::State::TimedOut, {}};
        return report::RoadDistance{report::RoadDistance::State::Answered, QStringLiteral("12,5")};
    };
    office::Workbook wb = report::BuildEmptyRunReport(ctx, {f, e, none, c, b, a}, {}, fake);
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Порожний пробег");
    EXPECT_EQ(s.text({1, 1}), "Порожний пробег");
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 7);
    const QStringList captions = {"№ заказа", "Дата", "Загрузка", "Разгрузка", "Номер а/м", "Порожний пробег,\nкм", "Время простоя,\nч"};
    for (int col = 1; col <= 7; ++col)
        EXPECT_EQ(s.text({2, col}), captions[col - 1]) << col;

    // Each distinct pair asked once: Тверь → Тверь, Клин → Клин, Москва → Клин.
    EXPECT_EQ(asked, (QList<std::pair<QString, QString>>{{"Тверь", "Тверь"}, {"Клин", "Клин"}, {"Москва", "Клин"}}));
    const struct {
        int row;
        QString order, load, unload;
        double km;  // -1: empty
        QString note;
        double idle;  // -1: empty
    } rows[] = {
        {3, "A-1", "Москва", "Тверь", -1, "", -1},
        // From the last unloading point's time, 14.03 18:30, to 08:00.
        {4, "B-2", "Тверь", "Клин", 12.5, "", 13.5},
        // Starts 20 minutes before b ends: no idle time.
        {5, QString::number(c), "Клин", "Москва", -1, "Превышено время ожидания. Не удалось получить данные.", 0},
        // 15 minutes: 0.25 h shown as 0.2.
        {6, "E-5", "Клин", "Москва", 80.25, "", 0.2},
        {7, "F-6", "", "Тверь", -1, "", 13.1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(s.text({r.row, 1}), r.order);
        EXPECT_EQ(s.text({r.row, 3}), r.load);
        EXPECT_EQ(s.text({r.row, 4}), r.unload);
        EXPECT_EQ(s.text({r.row, 5}), "А123ВС77");
        if (r.km < 0)
            EXPECT_EQ(s.text({r.row, 6}), "");
        else
            EXPECT_DOUBLE_EQ(num(s, {r.row, 6}), r.km);
        EXPECT_EQ(s.comment({r.row, 6}), r.note);
        if (r.idle < 0)
            EXPECT_EQ(s.text({r.row, 7}), "");
        else
            EXPECT_DOUBLE_EQ(num(s, {r.row, 7}), r.idle);
    }
    EXPECT_EQ(s.text({3, 2}), "14.03.2023");
    EXPECT_EQ(s.text({8, 1}), "");
    EXPECT_DOUBLE_EQ(num(s, {9, 6}), 12.5 + 80.25);
    // 13.5 + 0 + 0.25 + (15.03 19:55 → 16.03 09:00 = 13 h 5 min)
    EXPECT_DOUBLE_EQ(num(s, {9, 7}), std::nearbyint((13.5 + 0.25 + 13.0 + 5.0 / 60.0) * 10.0) / 10.0);
    EXPECT_TRUE(s.font({9, 6}).bold.value_or(false));
}

// The route helper of the program folder is asked; without it, or when it
// does not answer in time, the cell says so; one order: nothing measured.
TEST_P(EmptyRunTest, TheRouteHelperIsAskedAndItsFailureMarked)
{
    if (server())
        GTEST_SKIP() << "the helper does not depend on the database";
    scene();
    const int wait = report::RouteAnswerWaitMs;
    report::RouteAnswerWaitMs = 1500;
    const auto restore = qScopeGuard([wait] { report::RouteAnswerWaitMs = wait; });
    ctx.env().ProgramDir = data.path();

    // No helper.
    office::Workbook no = report::BuildEmptyRunReport(ctx, {a, b});
    EXPECT_EQ(no.sheet(1).comment({4, 6}), "Нет данных.");
    EXPECT_DOUBLE_EQ(num(no.sheet(1), {6, 6}), 0.0);

    // A helper that answers with the request it got.
    const RouteHelper helper(data.path());
    QDir().mkpath(helper.folder());
    const auto install = [&](const QByteArray& body) {
        QFile script(helper.program());
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\ncd \"$(dirname \"$0\")\"\n" + body);
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    };
    install("cat Route.ini >> asked.txt\nprintf '[Route]\\r\\nWay=7,5\\r\\n' > Output.tmp && mv Output.tmp Output.ini\n");
    office::Workbook yes = report::BuildEmptyRunReport(ctx, {a, b});
    EXPECT_DOUBLE_EQ(num(yes.sheet(1), {4, 6}), 7.5);
    EXPECT_EQ(yes.sheet(1).comment({4, 6}), "");
    EXPECT_DOUBLE_EQ(num(yes.sheet(1), {6, 6}), 7.5);
    QFile asked(helper.folder() + "asked.txt");
    ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
    const QString request = QString::fromUtf8(asked.readAll());
    EXPECT_TRUE(request.contains("From=Тверь")) << request.toStdString();
    EXPECT_TRUE(request.contains("To=Тверь")) << request.toStdString();
    EXPECT_FALSE(QFile::exists(helper.answerFile()));

    // A helper that never answers.
    install("sleep 5\n");
    office::Workbook late = report::BuildEmptyRunReport(ctx, {a, b});
    EXPECT_EQ(late.sheet(1).comment({4, 6}), "Превышено время ожидания. Не удалось получить данные.");
    EXPECT_EQ(late.sheet(1).text({4, 6}), "");

    // One order.
    office::Workbook one = report::BuildEmptyRunReport(ctx, {b});
    EXPECT_EQ(one.sheet(1).text({3, 6}), "");
    EXPECT_EQ(one.sheet(1).text({3, 7}), "");
    EXPECT_DOUBLE_EQ(num(one.sheet(1), {5, 6}), 0.0);
    EXPECT_DOUBLE_EQ(num(one.sheet(1), {5, 7}), 0.0);

    report::EmptyRunReport(ctx, {b});
    EXPECT_EQ(logActions().last(), "Порожний пробег");
}

// A helper started for an earlier pair that answers late (after its caller
// gave up) leaves an answer naming that pair: it is not taken for the pair
// asked now, whose own answer is waited for.
TEST_P(EmptyRunTest, AnAnswerForAnotherPairIsNotTaken)
{
    if (server())
        GTEST_SKIP() << "the helper does not depend on the database";
    const int wait = report::RouteAnswerWaitMs;
    report::RouteAnswerWaitMs = 5000;
    const auto restore = qScopeGuard([wait] { report::RouteAnswerWaitMs = wait; });
    ctx.env().ProgramDir = data.path();
    const RouteHelper helper(data.path());
    QDir().mkpath(helper.folder());
    QFile script(helper.program());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write("#!/bin/sh\ncd \"$(dirname \"$0\")\"\n"
                 "printf '[Route]\\r\\nFrom=Москва\\r\\nTo=Клин\\r\\nWay=99\\r\\n' > Output.tmp && mv Output.tmp Output.ini\n"
                 "sleep 1\n"
                 "cp Route.ini Output.tmp && printf '\\r\\nWay=12,5\\r\\n' >> Output.tmp && mv Output.tmp Output.ini\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

    const report::RoadDistance d = report::AskRouteHelper(ctx, QStringLiteral("Тверь"), QStringLiteral("Торжок"));
    EXPECT_EQ(d.state, report::RoadDistance::State::Answered);
    EXPECT_EQ(d.way, "12,5");
    EXPECT_FALSE(QFile::exists(helper.answerFile()));
}

// A stored address with a line break cannot go into the request: the cell
// tells why rather than "Нет данных." (which means there is no helper).
TEST_P(EmptyRunTest, ARequestThatCannotBeWrittenIsNotTakenForNoHelper)
{
    scene();
    ctx.env().ProgramDir = data.path();
    const RouteHelper helper(data.path());
    QDir().mkpath(helper.folder());
    QFile script(helper.program());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write("#!/bin/sh\ncd \"$(dirname \"$0\")\"\nprintf '[Route]\\r\\nWay=7,5\\r\\n' > Output.tmp && mv Output.tmp Output.ini\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    update(QStringLiteral("Заказы"), b, {{QStringLiteral("Загрузка"), QStringLiteral("Тверь,\nул. Советская 1; Торжок")}});

    const report::RoadDistance d = report::AskRouteHelper(ctx, QStringLiteral("Тверь"), QStringLiteral("Тверь,\nул. Советская 1"));
    EXPECT_NE(d.state, report::RoadDistance::State::NoHelper);
    EXPECT_NE(d.state, report::RoadDistance::State::Answered);
    EXPECT_TRUE(d.way.contains(QStringLiteral("перевод строки"))) << d.way.toStdString();

    office::Workbook wb = report::BuildEmptyRunReport(ctx, {a, b});
    const QString comment = wb.sheet(1).comment({4, 6});
    EXPECT_TRUE(comment.startsWith(QStringLiteral("Не удалось получить данные: "))) << comment.toStdString();
    EXPECT_TRUE(comment.contains(QStringLiteral("перевод строки"))) << comment.toStdString();
    EXPECT_EQ(wb.sheet(1).text({4, 6}), "");
}

// A second run started while the first waits for the helper (its wait lets
// the window events run) does not start: it would take the helper and its
// answer from the first, which then timed out on a pair the helper answered.
TEST_P(EmptyRunTest, ASecondRunDoesNotStartWhileTheFirstWaits)
{
    scene();
    const int wait = report::RouteAnswerWaitMs;
    report::RouteAnswerWaitMs = 4000;
    const auto restore = qScopeGuard([wait] { report::RouteAnswerWaitMs = wait; });
    ctx.env().ProgramDir = data.path();
    const RouteHelper helper(data.path());
    QDir().mkpath(helper.folder());
    QFile script(helper.program());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Answers with the request it finds a second after its start.
    script.write("#!/bin/sh\ncd \"$(dirname \"$0\")\"\nsleep 1\n"
                 "cp Route.ini Output.tmp && printf '\\r\\nWay=7,5\\r\\n' >> Output.tmp && mv Output.tmp Output.ini\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

    QString second = QStringLiteral("not run");
    QTimer::singleShot(200, [&] { second = report::EmptyRunReport(ctx, {b, c}); });
    office::Workbook first = report::BuildEmptyRunReport(ctx, {a, b});
    EXPECT_EQ(first.sheet(1).comment({4, 6}), "");
    EXPECT_DOUBLE_EQ(num(first.sheet(1), {4, 6}), 7.5);
    EXPECT_EQ(second, "");
    EXPECT_EQ(count("select count(*) from Протокол where Действие='Порожний пробег'"), 0);
}
