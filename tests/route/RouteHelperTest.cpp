// The route helper as the order window runs it, against a map page served
// on 127.0.0.1: the distance written beside it and the process ended, the
// request gone at once, the addresses encoded in the page's address, a page
// without a distance ending at the time limit without an answer, no request
// no answer, and only "show" exactly keeping the window.
#include "platform/ini/IniFile.h"
#include "route/RouteFiles.h"
#include "support/FakeHttpServer.h"
#include "support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Runs the real helper as a separate process in a temporary folder. A test sets the page, writes a
// request, calls run() and then looks at the answer file, the exit code, the error text and what
// the server received. The helper is steered only through files, arguments and environment, as in
// real use.
class RouteHelperRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // KV_PROGRAM_DIR has to name the folder of the built program; unset, the path becomes
        // "/Route/route" and the check below stops the test.
        const QString built = qEnvironmentVariable("KV_PROGRAM_DIR") + QStringLiteral("/Route/route");
        ASSERT_TRUE(QFile::exists(built)) << built.toStdString();
        folder = dir.file(QStringLiteral("Route"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The helper works with files beside itself, so each test gets its own copy and leaves the
        // built folder untouched.
        ASSERT_TRUE(QFile::copy(built, folder + QStringLiteral("/route")));
        QFile(folder + QStringLiteral("/route")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // config.ini goes one level above the helper's folder. The limit of 4 seconds keeps the
        // test that waits it out short.
        dir.write(QStringLiteral("config.ini"),
                  "[Service]\r\nHost=" + server.url().toUtf8() + "\r\n[Route]\r\nTimeLimit=4\r\n");
        server.setHandler([this](const test::FakeRequest& r) -> std::optional<test::FakeAnswer> {
            // Only the map page is served; for other paths the handler gives no answer of its own.
            if (!r.path.startsWith(QStringLiteral("/map?")))
                return std::nullopt;
            test::FakeAnswer a;
            // The page is read when the request comes, so a test may set it after SetUp but must
            // do so before the helper runs.
            a.body = page;
            // The page does not name its encoding itself; the header does, so that "км" is read as
            // UTF-8.
            a.headers = {{"Content-Type", "text/html; charset=utf-8"}};
            return a;
        });
    }

    // Has to be called before each run that needs a request, because the helper removes the file
    // when it takes it.
    void request(const QString& from, const QString& to)
    {
        IniFile(route::RequestPath(folder)).writeStrings(QStringLiteral("Route"), {{QStringLiteral("From"), from},
                                                                                  {QStringLiteral("To"), to}});
    }
    // Runs the helper to its end (at most 60 s); its exit code.
    int run(const QStringList& arguments = {}, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProgram(folder + QStringLiteral("/route"));
        p.setArguments(arguments);
        // This is the folder above the helper's, so the helper cannot simply take its files from
        // the current folder.
        p.setWorkingDirectory(dir.path());
        p.start();
        // -2 means the helper never started and -1 that it had to be killed; neither can be
        // mistaken for the codes 0, 1 and 2 the tests expect from the helper.
        if (!p.waitForStarted(10000))
            return -2;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        // Set only when the helper ended by itself; after -1 or -2 it keeps what it held before.
        errors = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }

    test::TempDir dir;
    test::FakeHttpServer server;
    QString folder;
    QByteArray page;
    QString errors;
};

}  // namespace

TEST_F(RouteHelperRun, TheDistanceOfTheThirdLineIsWrittenAndTheHelperEnds)
{
    // Each div becomes one line of the page's text, so the third is "172.4 км", written as
    // "172,4"; the travel time in the fourth is ignored.
    page = "<html><body><div>Маршрут</div><div>Москва — Тверь</div><div>172.4 км</div>"
           "<div>2 ч 40 мин</div></body></html>";
    request(QStringLiteral("Москва, Тверская 1"), QStringLiteral("Тверь & Клин #2|Дмитров"));
    ASSERT_EQ(run(), 0) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(route::RequestPath(folder)));
    const IniFile answer(route::AnswerPath(folder));
    EXPECT_EQ(answer.readString("Route", "Way"), "172,4");
    EXPECT_EQ(answer.readString("Route", "From"), "Москва, Тверская 1");
    EXPECT_EQ(answer.readString("Route", "To"), "Тверь & Клин #2|Дмитров");
    // Without this flag the loop would pass even if the server had received nothing.
    bool asked = false;
    for (const test::FakeRequest& r : server.received())
        if (r.path.startsWith(QStringLiteral("/map?"))) {
            asked = true;
            // path is the decoded form and target the raw one, so the first shows the addresses
            // arrived whole and the second that they were encoded on the way.
            EXPECT_EQ(r.path, QStringLiteral("/map?from=Москва, Тверская 1&to=Тверь & Клин #2|Дмитров"));
            EXPECT_TRUE(r.target.contains("%26")) << r.target.toStdString();
            EXPECT_FALSE(r.target.contains("visible"));
        }
    EXPECT_TRUE(asked);
}

TEST_F(RouteHelperRun, APageWithoutTheDistanceEndsAtTheTimeLimitWithoutAnAnswer)
{
    // "км" only in the first and the fourth line.
    page = "<html><body><div>5 км</div><div>Москва</div><div>Тверь</div><div>7 км</div></body></html>";
    request(QStringLiteral("Москва"), QStringLiteral("Тверь"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(), 1);
    // Half a second of slack under the 4 second limit. The bound shows that the helper went on
    // waiting for a distance instead of giving up on the first look.
    EXPECT_GE(clock.elapsed(), 3500);
    EXPECT_FALSE(QFile::exists(route::AnswerPath(folder)));
    // The request is gone even though no answer came, so a failed run is not repeated by the next
    // start.
    EXPECT_FALSE(QFile::exists(route::RequestPath(folder)));
    EXPECT_TRUE(errors.contains(QStringLiteral("не показала расстояние"))) << errors.toStdString();
}

TEST_F(RouteHelperRun, MissingBrowserFilesAreToldAtOnce)
{
    // The page does show a distance, so only the missing files can explain that no answer is
    // written.
    page = "<html><body><div>a</div><div>b</div><div>12 км</div></body></html>";
    request(QStringLiteral("A"), QStringLiteral("B"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Changed in a copy of the environment handed to the child alone; the test process keeps its
    // own.
    env.insert(QStringLiteral("QTWEBENGINEPROCESS_PATH"), dir.file(QStringLiteral("нет/QtWebEngineProcess")));
    // Code 2 tells missing browser files apart from code 1, a run that ended without a distance.
    EXPECT_EQ(run({}, env), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("Не найдены файлы браузера"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("нет/QtWebEngineProcess"))) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(route::AnswerPath(folder)));
    // The files are checked before the map page is asked for.
    EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(RouteHelperRun, WithoutARequestTheHelperEndsAtOnce)
{
    page = "<html><body><div>a</div><div>b</div><div>1 км</div></body></html>";
    EXPECT_EQ(run(), 1);
    EXPECT_FALSE(QFile::exists(route::AnswerPath(folder)));
    EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(RouteHelperRun, OnlyShowExactlyKeepsTheWindowOtherArgumentsRunHidden)
{
    page = "<html><body><div>a</div><div>b</div><div>12 км</div></body></html>";
    request(QStringLiteral("A"), QStringLiteral("B"));
    // The argument is compared with its case: "Show" runs hidden and ends by itself, which is why
    // run() can be used here.
    ASSERT_EQ(run({QStringLiteral("Show")}), 0) << errors.toStdString();
    EXPECT_EQ(IniFile(route::AnswerPath(folder)).readString("Route", "Way"), "12");
    for (const test::FakeRequest& r : server.received())
        EXPECT_FALSE(r.target.contains("visible"));

    // "show": the map page asked for its visible form, the answer written,
    // the window left open.
    QFile::remove(route::AnswerPath(folder));
    // Otherwise the first run's requests would be searched along with this run's.
    server.clearRequests();
    request(QStringLiteral("A"), QStringLiteral("B"));
    // run() waits for the process to end, which a helper with an open window does not do.
    QProcess p;
    p.setProgram(folder + QStringLiteral("/route"));
    p.setArguments({QStringLiteral("show")});
    p.start();
    ASSERT_TRUE(p.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(route::AnswerPath(folder)) && clock.elapsed() < 30000)
        QThread::msleep(100);
    EXPECT_TRUE(QFile::exists(route::AnswerPath(folder)));
    EXPECT_FALSE(p.waitForFinished(1000));
    // waitForFinished also returns false for a process that has already ended, so the state is
    // what proves the window is still open.
    EXPECT_EQ(p.state(), QProcess::Running);
    p.kill();
    p.waitForFinished();
    bool visible = false;
    // Matches the end of the target, since the flag is the last thing put into the address.
    for (const test::FakeRequest& r : server.received())
        visible = visible || r.target.endsWith("&visible=1");
    EXPECT_TRUE(visible);
}

// A map window asked for while no map page is set: the window opens and
// says why instead of the helper ending unseen; a hidden run ends at once.
TEST_F(RouteHelperRun, WithoutAMapPageTheMapWindowSaysSo)
{
    // Neither MapPage nor a Host to derive one from is left in the settings.
    dir.write(QStringLiteral("config.ini"), "[Route]\r\nTimeLimit=4\r\n");
    request(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("Не задан адрес"))) << errors.toStdString();

    // Written again because the hidden run has already taken the first request.
    request(QStringLiteral("A"), QStringLiteral("B"));
    QProcess p;
    p.setProgram(folder + QStringLiteral("/route"));
    p.setArguments({QStringLiteral("show")});
    p.start();
    ASSERT_TRUE(p.waitForStarted(10000));
    EXPECT_FALSE(p.waitForFinished(3000));
    EXPECT_EQ(p.state(), QProcess::Running);
    p.kill();
    p.waitForFinished();
    EXPECT_FALSE(QFile::exists(route::RequestPath(folder)));
    EXPECT_FALSE(QFile::exists(route::AnswerPath(folder)));
    EXPECT_TRUE(server.received().isEmpty());
}
