// The route helper's side in the order: the destination of a route, the
// request and answer files, the start of the helper as a program of its own,
// and the map page queries.
#include "order/RouteDistance.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

using namespace kv;

TEST(RouteDistance, TheDestinationListsThePointsAfterTheOriginOnce)
{
    struct Case {
        QStringList loads, unloads;
        QString destination;
    };
    const QList<Case> cases = {
        {{"A", "B"}, {"C", "D"}, "C|B|D"},
        // A point equal to the one added last is added once.
        {{"A", "B"}, {"C", "B"}, "C|B"},
        {{"A", "B"}, {"C", " B "}, "C|B"},
        // A blank unloading line is skipped, its row's loading point kept.
        {{"A", "B"}, {"C", "  "}, "C|B"},
        {{"A"}, {"C"}, "C"},
        {{"A"}, {}, ""},
        {{"A", "B"}, {""}, "B"},
        {{"A"}, {"C", "D", "E"}, "C|D|E"},
        // Points keep what they hold, ";" and apostrophes too.
        {{"A"}, {"ул. Л'ва; д. 1"}, "ул. Л'ва; д. 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RouteDestination(c.loads, c.unloads), c.destination) << c.loads.join(',').toStdString() << " / "
                                                                       << c.unloads.join(',').toStdString();
}

TEST(RouteDistance, TheHelperIsStartedOnItsOwnAndItsAnswerRead)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    RouteHelper helper(program.path());
    EXPECT_FALSE(helper.installed());
    EXPECT_FALSE(helper.readAnswer().has_value());

    // A request whose addresses hold what a shell would act on stays text.
    const QString from = QStringLiteral("Москва, ул. Тверская; $(touch x) `id` \"1\"");
    helper.writeRequest(from, QStringLiteral("Тверь|Клин"));
    const IniFile request(helper.requestFile());
    EXPECT_EQ(request.readString("Route", "From"), from);
    EXPECT_EQ(request.readString("Route", "To"), "Тверь|Клин");

    // The helper: writes down how it was started and answers.
    QDir().mkpath(helper.folder());
    QFile script(helper.program());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "cd \"$(dirname \"$0\")\"\n"
                 "printf '%s\\n' \"$@\" > args.txt\n"
                 "printf '[Route]\\r\\nWay=123,5\\r\\n' > Output.tmp && mv Output.tmp Output.ini\n");
    script.close();
    EXPECT_FALSE(helper.installed());  // not runnable yet
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    EXPECT_TRUE(helper.installed());
    ASSERT_TRUE(helper.start(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return helper.readAnswer().has_value(); }, 10000));
    EXPECT_EQ(*helper.readAnswer(), "123,5");
    QFile args(helper.folder() + "args.txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return args.exists() && args.size() > 0; }, 10000));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), "show\n");
    EXPECT_FALSE(QFile::exists(program.path() + "/x"));
    EXPECT_FALSE(QFile::exists(helper.folder() + "x"));

    helper.clearAnswer(from, QStringLiteral("Тверь"));  // it names no route
    EXPECT_FALSE(helper.readAnswer().has_value());
    // An answer without the distance reads as 0.
    IniFile(helper.answerFile()).writeString("Route", "From", from);
    EXPECT_EQ(*helper.readAnswer(), "0");
}

// The helper writes back the request it answers: an answer naming another
// route is none for this one; one naming none is taken.
TEST(RouteDistance, AnAnswerForAnotherRouteIsNotTakenForThisOne)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    const RouteHelper helper(program.path());
    QDir().mkpath(helper.folder());
    const QString from = QStringLiteral(" Москва, \"Склад\" ");
    const QString to = QStringLiteral("Тверь|Клин");
    EXPECT_FALSE(helper.readAnswer(from, to).has_value());

    IniFile(helper.answerFile()).writeStrings("Route", {{"From", from}, {"To", "Тверь"}, {"Way", "99"}});
    EXPECT_FALSE(helper.readAnswer(from, to).has_value());
    IniFile(helper.answerFile()).writeStrings("Route", {{"From", "Москва"}, {"To", to}, {"Way", "98"}});
    EXPECT_FALSE(helper.readAnswer(from, to).has_value());

    IniFile(helper.answerFile()).writeStrings("Route", {{"From", from}, {"To", to}, {"Way", "12,5"}});
    EXPECT_EQ(helper.readAnswer(from, to).value_or(QString()), "12,5");

    // Cleared for its own route only: an answer for another route is still
    // to be read by the one who asked.
    helper.clearAnswer(QStringLiteral("Клин"), to);
    EXPECT_EQ(helper.readAnswer(from, to).value_or(QString()), "12,5");
    helper.clearAnswer(from, to);
    EXPECT_FALSE(QFile::exists(helper.answerFile()));
    IniFile(helper.answerFile()).writeString("Route", "Way", "7,5");
    EXPECT_EQ(helper.readAnswer(from, to).value_or(QString()), "7,5");
}

// Several workstations of one program folder share the helper's folder: an
// answer another caller replaces with its own, or removes once it has read
// it, while this one reads, is never taken in part: neither the distance of
// another route nor the "0" of an answer without a distance.
TEST(RouteDistance, AnAnswerReplacedOrRemovedWhileReadIsNotTakenInPart)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    const RouteHelper helper(program.path());
    ASSERT_TRUE(QDir().mkpath(helper.folder()));
    const std::string answer = QFile::encodeName(helper.answerFile()).toStdString();
    const std::string next = answer + ".new";
    // As the helper saves it: the whole file at once, in place of the old.
    const auto save = [&](const char* text) {
        {
            std::ofstream f(next, std::ios::binary | std::ios::trunc);
            f << text;
        }
        std::rename(next.c_str(), answer.c_str());
    };
    std::atomic<bool> stop{false};
    std::thread other([&] {
        while (!stop) {
            save("[Route]\r\nFrom=A\r\nTo=B\r\nWay=12,5\r\n");
            save("[Route]\r\nFrom=A\r\nTo=C\r\nWay=99\r\n");
            std::remove(answer.c_str());
        }
    });
    int taken = 0;
    QStringList wrong;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until && wrong.size() < 5) {
        if (const std::optional<QString> way = helper.readAnswer(QStringLiteral("A"), QStringLiteral("B"))) {
            ++taken;
            if (*way != QStringLiteral("12,5"))
                wrong << *way;
        }
    }
    stop = true;
    other.join();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral(" ")).toStdString();
    EXPECT_GT(taken, 0);
}

TEST(RouteDistance, TheMapQueriesKeepTheAddressesWhole)
{
    EXPECT_EQ(RouteMapQuery("A", "B|C", false), "from=A&to=B%7CC");
    EXPECT_EQ(RouteMapQuery("A", "B", true), "from=A&to=B&visible=1");
    // "&" or "#" in an address adds no key and cuts nothing.
    const QString q = RouteMapQuery("Дом&visible=1", "Склад #2", false);
    EXPECT_FALSE(q.contains("&visible=1"));
    EXPECT_FALSE(q.contains('#'));
    EXPECT_EQ(QUrl::fromPercentEncoding(q.section('&', 0, 0).mid(5).toLatin1()), "Дом&visible=1");
    EXPECT_EQ(AddressMapQuery("Тверь, ул. Советская, 1"),
              "text=" + QString::fromLatin1(QUrl::toPercentEncoding("Тверь, ул. Советская, 1")));
}
