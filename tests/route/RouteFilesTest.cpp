// The route helper's files and page text: the distance read off the third
// line of the page, the request taken once, the answer written whole beside
// what an old answer held, the map page's address with the addresses
// encoded, and the settings beside the program.
#include "platform/ini/IniFile.h"
#include "route/RouteFiles.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <limits>

using namespace kv;
using namespace kv::route;

// Each row of the table runs through the same call, and a failure prints the row's text, so the
// table states the whole rule: third line, number before "км", decimal comma in the result.
TEST(RouteFiles, TheDistanceIsTheNumberOfTheThirdLine)
{
    struct Case {
        const char* text;
        const char* way;  // "" = no distance
    };
    const Case cases[] = {
        {"Маршрут\nМосква — Тверь\n12.5 км\n", "12,5"},
        {"a\r\nb\r\n340 км", "340"},
        {"a\rb\r123км", "123"},
        {"a\nb\n1.234.5 км", "1234,5"},
        {"a\nb\n1 234,5 км", "1234,5"},
        {"a\nb\n1\u00A0234 км", "1234"},
        {"a\nb\nРасстояние: 87 км, 1 ч 20 мин", "87"},
        {"12 км\nb\nc\n", ""},
        {"a\n5 км\nc\n", ""},
        {"a\nb\nc\n7 км", ""},
        {"a\nb\nкм", ""},
        {"a\nb", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // An absent distance becomes an empty string here, which is what the rows with "" expect.
        const std::optional<QString> way = DistanceFromPageText(QString::fromUtf8(c.text));
        EXPECT_EQ(way.value_or(QString()), QString::fromUtf8(c.way)) << c.text;
    }
}

TEST(RouteFiles, TheRequestIsTakenOnceAndTheAnswerWrittenBesideOldLines)
{
    test::TempDir dir;
    const QString folder = dir.path();
    // With no request file in the folder the result is empty and nothing has to be prepared first.
    EXPECT_FALSE(TakeRequest(folder));
    IniFile(RequestPath(folder)).writeStrings(QStringLiteral("Route"), {{QStringLiteral("From"), QStringLiteral("Москва")},
                                                                       {QStringLiteral("To"), QStringLiteral("Тверь|Клин")}});
    const std::optional<RouteRequest> r = TakeRequest(folder);
    // Stops the test here if nothing was read, as r is dereferenced below.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->from, "Москва");
    EXPECT_EQ(r->to, "Тверь|Клин");
    // Taking the request removes its file, so the same request cannot be answered a second time.
    EXPECT_FALSE(QFile::exists(RequestPath(folder)));

    // The old answer holds a stale Way, which must be replaced, and a key and a section the helper
    // does not write, which must survive.
    dir.write(QStringLiteral("Output.ini"), "[Route]\r\nWay=1\r\nNote=kept\r\n[Other]\r\nA=1\r\n");
    WriteAnswer(folder, *r, QStringLiteral("12,5"));
    const IniFile answer(AnswerPath(folder));
    EXPECT_EQ(answer.readString("Route", "From"), "Москва");
    EXPECT_EQ(answer.readString("Route", "To"), "Тверь|Клин");
    EXPECT_EQ(answer.readString("Route", "Way"), "12,5");
    EXPECT_EQ(answer.readString("Route", "Note"), "kept");
    EXPECT_EQ(answer.readString("Other", "A"), "1");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Output.ini"});
}

TEST(RouteFiles, TheMapPageIsASettingAndTheAddressesAreEncoded)
{
    test::TempDir dir;
    QDir().mkpath(dir.file(QStringLiteral("Route")));
    // The settings are asked for by the helper's own folder but read from config.ini in the folder
    // above it, which is where the test writes them.
    const QString helper = dir.file(QStringLiteral("Route"));
    // No config.ini exists yet: the address is empty and the call still returns.
    EXPECT_EQ(ReadHelperSettings(helper).mapPage, "");
    dir.write(QStringLiteral("config.ini"), "[Service]\nHost=kalvaro.example\n");
    EXPECT_EQ(ReadHelperSettings(helper).mapPage, "https://kalvaro.example/map");
    // TimeLimit is absent here, so this is the default of 30 seconds, in milliseconds.
    EXPECT_EQ(ReadHelperSettings(helper).timeLimitMs, 30000);
    dir.write(QStringLiteral("config.ini"), "[Service]\nHost=kalvaro.example\n[Route]\nMapPage=http://127.0.0.1:8080/route\nTimeLimit=3\n");
    // A MapPage of its own wins over the one derived from Host.
    EXPECT_EQ(ReadHelperSettings(helper).mapPage, "http://127.0.0.1:8080/route");
    EXPECT_EQ(ReadHelperSettings(helper).timeLimitMs, 3000);
    // A limit beyond what the timer counts is the longest it counts, not a
    // number that wrapped below zero (the timer never started then).
    dir.write(QStringLiteral("config.ini"), "[Route]\nTimeLimit=3000000\n");
    // 3000000 seconds are 3000000000 ms, more than the 2147483647 an int holds.
    EXPECT_EQ(ReadHelperSettings(helper).timeLimitMs, std::numeric_limits<int>::max());
    dir.write(QStringLiteral("config.ini"), "[Route]\nMapPage=file:///etc/passwd\n");
    // A file address is not accepted as a map page, and with no Host in this config nothing takes
    // its place.
    EXPECT_EQ(ReadHelperSettings(helper).mapPage, "");

    const RouteRequest r{QStringLiteral("Москва, Тверская 1"), QStringLiteral("Тверь & Клин #2|Дмитров+1")};
    const QString from = QString::fromLatin1(QUrl::toPercentEncoding(r.from));
    const QString to = QString::fromLatin1(QUrl::toPercentEncoding(r.to));
    EXPECT_EQ(MapPageAddress(QStringLiteral("https://k.example/map"), r, false),
              "https://k.example/map?from=" + from + "&to=" + to);
    // The last argument only appends "&visible=1"; the rest of the address stays the same.
    EXPECT_EQ(MapPageAddress(QStringLiteral("https://k.example/map"), r, true),
              "https://k.example/map?from=" + from + "&to=" + to + "&visible=1");
    // Checks the expected text itself: a bare "&" would begin another parameter, "#" would cut the
    // query off, and "+" may be read as a space.
    EXPECT_TRUE(to.contains("%26") && to.contains("%23") && to.contains("%7C") && to.contains("%2B"));
}

// The host as the program's settings hold it, with or without its scheme and
// a closing slash: the map page is the host's "/map", the page the program
// itself opens in the browser.
TEST(RouteFiles, TheMapPageOfAHostWithAClosingSlashIsItsMapPage)
{
    test::TempDir dir;
    QDir().mkpath(dir.file(QStringLiteral("Route")));
    const QString helper = dir.file(QStringLiteral("Route"));
    for (const char* host : {"kalvaro.example/", "https://kalvaro.example/", "https://kalvaro.example//"}) {
        dir.write(QStringLiteral("config.ini"), QByteArray("[Service]\nHost=") + host + "\n");
        EXPECT_EQ(ReadHelperSettings(helper).mapPage, "https://kalvaro.example/map") << host;
    }
    // A scheme already given is kept, so "http" does not become "https", and the port stays too.
    dir.write(QStringLiteral("config.ini"), "[Service]\nHost=http://127.0.0.1:8080/\n");
    EXPECT_EQ(ReadHelperSettings(helper).mapPage, "http://127.0.0.1:8080/map");
    // Only the closing slash goes; the path before it stays, giving "/svc/map" and not "/map".
    dir.write(QStringLiteral("config.ini"), "[Service]\nHost=https://kalvaro.example/svc/\n");
    EXPECT_EQ(ReadHelperSettings(helper).mapPage, "https://kalvaro.example/svc/map");
}

TEST(RouteFiles, TheBrowsersOwnFilesAreLookedForWhereTheyAreSet)
{
    test::TempDir dir;
    // A file holding one letter is enough, because the check asks whether the files are there, not
    // what is in them.
    dir.write(QStringLiteral("QtWebEngineProcess"), "x");
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("resources"))));
    dir.write(QStringLiteral("resources/qtwebengine_resources.pak"), "x");
    qputenv("QTWEBENGINEPROCESS_PATH", dir.file(QStringLiteral("QtWebEngineProcess")).toUtf8());
    qputenv("QTWEBENGINE_RESOURCES_PATH", dir.file(QStringLiteral("resources")).toUtf8());
    EXPECT_TRUE(route::MissingBrowserFiles().isEmpty());
    // The process path still points at a file that exists, so exactly one entry, the resources
    // file, is expected.
    qputenv("QTWEBENGINE_RESOURCES_PATH", dir.file(QStringLiteral("нет")).toUtf8());
    const QStringList missing = route::MissingBrowserFiles();
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing[0].endsWith(QStringLiteral("нет/qtwebengine_resources.pak"))) << missing[0].toStdString();
    EXPECT_TRUE(route::MissingBrowserFilesText(missing).startsWith(QStringLiteral("Не найдены файлы браузера")));
    // The variables belong to the whole test process; left set, they would point later tests at
    // this test's temporary folder.
    qunsetenv("QTWEBENGINEPROCESS_PATH");
    qunsetenv("QTWEBENGINE_RESOURCES_PATH");
}
