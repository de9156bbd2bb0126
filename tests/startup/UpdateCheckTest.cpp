/*
 * Runs the update check against a local HTTPS server with scripted answers and looks at what
 * reaches the user: calls on a recording surface, recorded messages and files in the test
 * directory. A test scripts the paths below /update/, queues the answers to the questions, then
 * calls a timer or button handler directly. The version and news checks have their result when the
 * handler returns, while the program download goes on afterwards and needs waitForInstallStep() to
 * run its events. Installing is a chain of question, download, restart question, closing of the
 * connection and updater start, and the tests break it at different links. Version comparison,
 * decoding and news text are tested without the fixture.
 */
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "platform/ini/Windows1251.h"
#include "shell/AppContext.h"
#include "startup/RunMode.h"
#include "startup/UpdateCheck.h"
#include "support/FakeHttpServer.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using kv::db::Query;
using kv::test::FakeAnswer;
using kv::test::FakeHttpServer;
using kv::test::RecordingMessages;
using kv::test::TestCertificateAuthority;

// What the windows would show, as calls.
class RecordingSurface : public UpdateSurface {
public:
    QStringList news;
    int notices = 0;
    bool panel = false;
    // Stays true once the panel was visible, which tells a panel hidden after a download from one
    // that has not come up yet. A test that downloads more than once resets it before the next
    // click.
    bool panelWasShown = false;
    bool checkEnabled = true;
    // -1 means that no progress was reported, as opposed to a report of 0 bytes.
    qint64 lastReceived = -1;
    QList<QStringList> updaterRuns;
    // The result StartUpdater() gives. The run is recorded either way, so a failed start still
    // counts in updaterRuns.
    bool updaterStarts = true;
    int quits = 0;

    void ShowNews(const QString& html) override { news << html; }
    void ShowNewVersionNotice() override { ++notices; }
    void HideNewVersionNotice() override {}
    void SetUpdatePanelVisible(bool visible) override
    {
        panel = visible;
        panelWasShown = panelWasShown || visible;
    }
    void SetDownloadProgress(qint64 received, qint64) override { lastReceived = received; }
    void SetCheckUpdateEnabled(bool enabled) override { checkEnabled = enabled; }
    bool StartUpdater(const QStringList& arguments) override
    {
        updaterRuns << arguments;
        return updaterStarts;
    }
    void QuitForUpdate() override { ++quits; }
    // The options are written while the connection is still open.
    void SaveUserSetting() override { savedWhileOpen = database && database->isOpen(); }
    // Set only where the order of saving and closing is tested; while it is null, savedWhileOpen
    // comes out false whatever the connection does.
    db::Database* database = nullptr;
    bool savedWhileOpen = false;
};

// The order of the members matters: ca issues the certificate server is built with, and check,
// declared last, is destroyed first, while the context and the surface it was given still exist.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::StartContext(ctx, t);
        ctx.session().UserID = 1;
        // The published versions in the tests are measured against this one: 3.0.1 is newer, 2.9.9
        // older.
        ctx.env().CurrentVersion = "3.0.0";
        ctx.env().Settings.serviceHost = server.url();
        ctx.setMessages(messages);
        check = std::make_unique<UpdateCheck>(ctx, surface);
        // The server's certificate comes from this test authority, which no system store knows;
        // without the file the HTTPS requests would fail.
        check->httpOptions.caFile = ca.writeCertificate(t.dir().path());
        // A silent server is left only through a timeout, so these two seconds are also what such
        // a case costs the test run.
        check->httpOptions.connectTimeoutSeconds = 2;
        check->httpOptions.timeoutSeconds = 2;
        // With an interval of 0 the timer, once started, fires as soon as the event loop gets to
        // it.
        check->UpdateTimer->setInterval(0);
        // User 1, the one of the session above, carries the mark of being signed in, as after a
        // real sign-in.
        Query q(ctx.db(), "update Пользователи set ST=1 where ID=1");
        q.exec();
    }
    // Runs the events until the install step is over (or a minute passed).
    void waitForInstallStep()
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            // The panel has to come up and go away again with no download left running. Without
            // panelWasShown a poll made before the panel appears would already end the wait.
            if (surface.panelWasShown && !surface.panel && !check->Downloading())
                loop.quit();
        });
        poll.start(10);
        // Reaching the limit is not reported here; the expectations after the call then fail. With
        // loop as the context, the pending shot is dropped when the loop is destroyed at the end
        // of a normal wait.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QString programFile(const QString& name) const { return t.dir().file(name); }
    // Puts an executable stub where the updater is expected. It is not run, since RecordingSurface
    // answers StartUpdater() without starting a process.
    void makeUpdater()
    {
        QFile f(programFile(kUpdaterFile));
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n");
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }

    test::TestDatabase t{db::Backend::SQLite};
    AppContext ctx;
    TestCertificateAuthority ca;
    FakeHttpServer server{ca.issueServer()};
    std::shared_ptr<RecordingMessages> messages = std::make_shared<RecordingMessages>();
    RecordingSurface surface;
    std::unique_ptr<UpdateCheck> check;
};

// Parts are compared by value, so 3.0.10 is above 3.0.9 although it sorts below it as text. A
// missing part counts as zero (3.0 equals 3.0.0) and surrounding white space is ignored.
TEST(UpdateVersions, AreComparedAsNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        // 1, 0 or -1 as a is newer, equal or older; no value when a is not a version, which must
        // not be mistaken for "older".
        std::optional<int> order;
    } cases[] = {
        {"3.0.1", "3.0.0", 1}, {"3.0.0", "3.0.0", 0}, {"2.9.9", "3.0.0", -1}, {"3.0.10", "3.0.9", 1},
        {"3.1", "3.0.5", 1},   {"3.0", "3.0.0", 0},   {" 3.0.1\r\n", "3.0.0", 1}, {"", "3.0.0", std::nullopt},
        {"<html>", "3.0.0", std::nullopt}, {"3..1", "3.0.0", std::nullopt}, {"3.-1", "3.0.0", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " " << c.b;
    // Without a charset the bytes are taken as Windows-1251. A UTF-8 charset in the content type
    // or a leading byte order mark switches to UTF-8, and the mark does not show up in the text.
    EXPECT_EQ(DecodeServiceText(toWindows1251(u"Новости <b>дня</b>"), "text/plain"), "Новости <b>дня</b>");
    EXPECT_EQ(DecodeServiceText("Новости", "text/html; charset=UTF-8"), "Новости");
    EXPECT_EQ(DecodeServiceText("\xEF\xBB\xBFНовости", ""), "Новости");
}

TEST_F(UpdateCheckTest, NewsAreShownWhenThereAreSome)
{
    server.serve("/update/news.txt", toWindows1251(u"<b>Новая функция</b> в журнале"));
    check->NewsTimerTimer();
    EXPECT_EQ(surface.news, QStringList{"Новая функция в журнале"});

    // A missing page and a page that is blank once its tags are gone end alike: the error mark in
    // ResultNews and nothing shown.
    for (int status : {404, 200}) {
        server.serve("/update/news.txt", status == 200 ? QByteArray("  \r\n<br>") : QByteArray("x"), status);
        check->NewsTimerTimer();
        EXPECT_EQ(check->ResultNews, "!ERROR!");
    }
    // Still the one entry from the first answer, and no message either: failing news stays silent.
    EXPECT_EQ(surface.news.size(), 1);
    EXPECT_TRUE(messages->shown.isEmpty());

    // An answer larger than news can be is no news.
    server.serve("/update/news.txt", QByteArray("Новости ").repeated(int(kNewsBytes / 8 + 1)));
    // The repeat count takes the word and its space as 8 bytes, which already passes the limit
    // because of the extra one. In UTF-8 they are 15 bytes, so the body is well above kNewsBytes.
    check->NewsTimerTimer();
    EXPECT_EQ(check->ResultNews, "!ERROR!");
    EXPECT_EQ(surface.news.size(), 1);
}

// The news is read as plain text: no tag of it is rendered (a picture of
// "/dev/zero" took the program down at every start), links keep their web
// address after their text, and however large or deep the text, what is
// shown is short.
TEST(NewsText, TheServicesHtmlIsReadAsShortPlainText)
{
    // The pairs fix the finer rules: an address equal to its link text is not repeated,
    // javascript: and file: targets are dropped but their text stays, the content of a script goes
    // with its tag, and an unknown entity is left as written. Escaped brackets become plain
    // characters and are not read as a tag afterwards, so "&lt;b&gt;" gives "<b>". A tag cut off
    // by the end of the text is dropped.
    const struct {
        QString html;
        QString text;
    } cases[] = {
        {QStringLiteral("Новость <img src=\"/dev/zero\">"), QStringLiteral("Новость")},
        {QStringLiteral("<b>Версия&nbsp;3.1</b><br>Подробнее <a href='https://kv.example/3.1'>здесь</a>."),
         QStringLiteral("Версия 3.1\nПодробнее здесь (https://kv.example/3.1).")},
        {QStringLiteral("<a href=\"javascript:alert(1)\">жми</a> <a href=\"file:///etc/passwd\">файл</a>"),
         QStringLiteral("жми файл")},
        {QStringLiteral("<a href=\"https://kv.example\">https://kv.example</a>"), QStringLiteral("https://kv.example")},
        {QStringLiteral("a &lt;b&gt; &amp; &#1025;&#x451; &bogus; <script>alert('x')</script>c"),
         QStringLiteral("a <b> & Ёё &bogus; c")},
        {QStringLiteral("<p>один</p>\n\n<p>  два   три </p><div style=\"background:url(/dev/zero)\">"),
         QStringLiteral("один\nдва три")},
        {QStringLiteral("начало <img src=/dev/zero"), QStringLiteral("начало")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewsText(c.html), c.text) << c.html.toStdString();

    // A reader that recursed once per open tag could run out of stack at 100000 levels.
    QString deep = QStringLiteral("<div>").repeated(100000) + QStringLiteral("глубоко")
                   + QStringLiteral("</div>").repeated(100000);
    EXPECT_EQ(NewsText(deep), "глубоко");
    const QString rows = QStringLiteral("<table>") + QStringLiteral("<tr><td>строка</td></tr>").repeated(200000);
    const QString shown = NewsText(rows);
    // The closing ellipsis (U+2026) counts towards the limit: a shortened text is exactly
    // kNewsChars long with it, not one longer.
    EXPECT_EQ(db::TextLength(shown), kNewsChars);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    // Twenty million letters without a tag or a space, so the limit cannot depend on finding a
    // place to break.
    EXPECT_LE(db::TextLength(NewsText(QString(20'000'000, QChar(u'ж')))), kNewsChars);
}

TEST_F(UpdateCheckTest, OnlyANewerVersionIsOffered)
{
    struct Case {
        const char* what;
        QByteArray published;
        // 0 and 1 are not HTTP codes but choose a server that never answers and one whose answer
        // is cut short.
        int status;
        bool manual;
        // An automatic check raises the notice and shows no message, a check by hand shows a
        // message and raises no notice. Hence an automatic check that fails leaves no trace at
        // all.
        int notices;
        const char* title;  // of the one message, "" for none
    } cases[] = {
        {"newer, automatic", "3.0.1", 200, false, 1, ""},
        {"newer, by hand", "3.0.1", 200, true, 0, "Обновление Kalvaro"},
        {"the same, by hand", "3.0.0", 200, true, 0, "Нет обновлений"},
        {"older, by hand", "2.9.9", 200, true, 0, "Нет обновлений"},
        {"older, automatic", "2.9.9", 200, false, 0, ""},
        {"empty, by hand", "", 200, true, 0, "Ошибка связи"},
        {"empty, automatic", "", 200, false, 0, ""},
        {"no version, by hand", "<html>oops</html>", 200, true, 0, "Ошибка связи"},
        {"an error, by hand", "", 500, true, 0, "Ошибка связи"},
        {"no answer, by hand", "3.0.1", 0, true, 0, "Ошибка связи"},
        {"cut short, by hand", "3.0.1", 1, true, 0, "Ошибка связи"},
    };
    server.serve("/update/Kalvaro.exe", QByteArray(3 * 1024 * 1024, 'k'));
    // A manual size of 0 offers no manual, so the outcome of each case depends on the program's
    // version alone.
    server.serve("/update/UserManual.txt", "0");
    for (const Case& c : cases) {
        surface.notices = 0;
        messages->shown.clear();
        // The cut answer still delivers all of "3.0.1", but announces more bytes than it sends; a
        // check that looked only at the text would offer the version.
        if (c.status == 0)
            server.answer("GET", "/update/Kalvaro.txt", {200, {}, {}, FakeAnswer::Mode::Silent});
        else if (c.status == 1)
            server.answer("GET", "/update/Kalvaro.txt", {200, c.published, {}, FakeAnswer::Mode::CutShort});
        else
            server.serve("/update/Kalvaro.txt", c.published, c.status);
        check->CheckUpdateBtnClick(c.manual);
        EXPECT_EQ(surface.notices, c.notices) << c.what;
        EXPECT_EQ(messages->titles(), QString(c.title).isEmpty() ? QStringList() : QStringList{c.title}) << c.what;
        // No answer is queued for the question, and a newer version found by hand must not start a
        // download without a yes.
        EXPECT_FALSE(check->Downloading()) << c.what;
    }
    // The question names both versions and the size.
    server.serve("/update/Kalvaro.txt", "3.0.1");
    messages->shown.clear();
    check->CheckUpdateBtnClick(true);
    ASSERT_EQ(messages->shown.size(), 1);
    // The 3 comes from the 3 * 1024 * 1024 bytes served as the program; the comparison stops there
    // and leaves the rest of the size's wording open.
    EXPECT_TRUE(messages->last().startsWith("Доступна новая версия — <b>3.0.1</b> (размер: 3"));
    EXPECT_TRUE(messages->last().contains("Ваша версия — 3.0.0.<br>"));
    EXPECT_TRUE(messages->last().contains("<A href=\"update\">Что нового</A>"));
}

TEST_F(UpdateCheckTest, AServiceWithAForeignCertificateIsRefused)
{
    // The client knows only the fixture's authority, so this server's certificate cannot be
    // verified although the server itself works and has news and a newer version to give.
    TestCertificateAuthority other("Another CA");
    FakeHttpServer foreign(other.issueServer());
    foreign.serve("/update/Kalvaro.txt", "3.0.1");
    foreign.serve("/update/news.txt", "Новости");
    ctx.env().Settings.serviceHost = foreign.url();
    check->NewsTimerTimer();
    check->CheckUpdateBtnClick(true);
    EXPECT_TRUE(surface.news.isEmpty());
    EXPECT_EQ(messages->titles(), QStringList{"Ошибка связи"});
    // The connection fails in the TLS handshake, before a request is sent: the server has not even
    // seen a path.
    EXPECT_TRUE(foreign.requests().isEmpty());
}

TEST_F(UpdateCheckTest, NothingIsAskedWithoutTheServiceHost)
{
    // The address is cleared after check was built, so the test also relies on its being read anew
    // at each use.
    ctx.env().Settings.serviceHost.clear();
    check->NewsTimerTimer();
    check->CheckUpdateBtnClick(false);
    EXPECT_TRUE(messages->shown.isEmpty());
    check->CheckUpdateBtnClick(true);
    EXPECT_EQ(messages->titles(), QStringList{"Ошибка связи"});
    EXPECT_TRUE(messages->last().contains("Не указан адрес сервиса обновлений"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UpdateCheckTest, TheAutomaticCheckAfterTheConnectionClosedDoesNothing)
{
    // The timer may fire while the program closes, after the connection is
    // closed: it must neither throw nor ask the service.
    ctx.db().close();
    // An exception leaving a timer's slot would pass through Qt's event loop, which does not
    // support that; the direct call lets the test see it.
    EXPECT_NO_THROW(check->CheckUpdateTimerTimer());
    EXPECT_TRUE(messages->shown.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UpdateCheckTest, ANewerManualIsHandedToTheUpdater)
{
    server.serve("/update/Kalvaro.txt", "3.0.0");
    // The text holds the size of the manual in bytes. With no local manual, 123456 counts as
    // something new although the program's version is unchanged.
    server.serve("/update/UserManual.txt", "123456");
    check->CheckUpdateBtnClick(false);
    EXPECT_EQ(surface.notices, 1);
    messages->answers = {true};
    check->CheckUpdateBtnClick(true);
    ASSERT_EQ(surface.updaterRuns.size(), 1);
    // Only the address is handed over and the transfer is left to the updater, so there is no
    // install step to wait for.
    EXPECT_EQ(surface.updaterRuns[0], (QStringList{"DownloadUserManual", server.url("/update/UserManual.pdf")}));
    // The same size as the local manual: nothing to offer.
    t.dir().write("UserManual.pdf", QByteArray(123456, 'm'));
    messages->shown.clear();
    check->CheckUpdateBtnClick(true);
    EXPECT_EQ(messages->titles(), QStringList{"Нет обновлений"});
}

TEST_F(UpdateCheckTest, ADownloadIsCheckedThenHandedToTheUpdater)
{
    // 2097169 bytes: large enough to arrive in several pieces, with an odd rest that must not get
    // lost at the end.
    const QByteArray program(2 * 1024 * 1024 + 17, 'p');
    const QByteArray sum = QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex();
    server.serve("/update/Kalvaro.txt", "3.0.1");
    server.serve("/update/Kalvaro.exe", program);
    // The checksum may be followed by the file name, as sha256sum prints it; the next tests serve
    // the bare digits and are accepted too.
    server.serve("/update/Kalvaro.sha256", sum + "  Kalvaro.exe\n");
    makeUpdater();
    surface.database = &ctx.db();
    messages->answers = {true, true};  // install now; restart now
    check->CheckUpdateBtnClick(true);
    // Must be looked at before waitForInstallStep(): the click returns with the download running,
    // and the check stays disabled meanwhile.
    EXPECT_TRUE(check->Downloading());
    EXPECT_FALSE(surface.checkEnabled);
    waitForInstallStep();
    EXPECT_EQ(messages->titles(), (QStringList{"Обновление Kalvaro", "Обновление Kalvaro"}));
    EXPECT_EQ(t.dir().read("Kalvaro.new"), program);
    EXPECT_EQ(check->WebFileSize, program.size());
    // The last progress report has to reach the full size, or the bar would stop short of its end.
    EXPECT_EQ(surface.lastReceived, program.size());
    ASSERT_EQ(surface.updaterRuns.size(), 1);
    EXPECT_EQ(surface.updaterRuns[0], QStringList{"UpdateKalvaro"});
    EXPECT_EQ(surface.quits, 1);
    // Together with the closed connection below, this fixes the order: the options are saved
    // first, then the database is closed.
    EXPECT_TRUE(surface.savedWhileOpen);
    EXPECT_FALSE(ctx.db().isOpen());
    EXPECT_FALSE(surface.checkEnabled);  // until the program starts again
}

// The session was taken over by another workstation meanwhile (this one sat
// idle for two hours): the restart for the update leaves its mark alone.
TEST_F(UpdateCheckTest, TheRestartLeavesASessionTakenOverByAnotherWorkstation)
{
    const QByteArray program(1000, 'p');
    server.serve("/update/Kalvaro.txt", "3.0.1");
    server.serve("/update/Kalvaro.exe", program);
    server.serve("/update/Kalvaro.sha256", QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex());
    makeUpdater();
    ctx.session().WorkstationID = "OURS";
    // The row keeps ST=1 but names a workstation other than the session's own. Clearing the mark
    // by the user's ID alone would sign the other workstation out.
    Query q(ctx.db(), "update Пользователи set ST=1, PC='THEIRS' where ID=1");
    q.exec();
    messages->answers = {true, true};  // install now; restart now
    check->CheckUpdateBtnClick(true);
    waitForInstallStep();
    ASSERT_EQ(surface.updaterRuns.size(), 1);
    // Read through the test database's own connection, since the restart has closed that of the
    // context.
    Query st(t.db(), "select ST, PC from Пользователи where ID=1");
    st.open();
    EXPECT_EQ(st.integer("ST"), 1);
    EXPECT_EQ(st.str("PC"), "THEIRS");
}

// The connection is closed and the session mark cleared before the updater
// starts: when it cannot be started, the program still ends (after telling
// so) rather than going on without a session mark, which would let a
// second sign-in as the same user in.
TEST_F(UpdateCheckTest, AnUpdaterThatCannotStartStillEndsTheProgram)
{
    const QByteArray program(1000, 'p');
    server.serve("/update/Kalvaro.txt", "3.0.1");
    server.serve("/update/Kalvaro.exe", program);
    server.serve("/update/Kalvaro.sha256", QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex());
    makeUpdater();
    // The surface records the attempt and then reports failure, which is why one updater run is
    // still expected below.
    surface.updaterStarts = false;
    messages->answers = {true, true};  // install now; restart now
    check->CheckUpdateBtnClick(true);
    waitForInstallStep();
    ASSERT_EQ(surface.updaterRuns.size(), 1);
    EXPECT_EQ(messages->titles(), (QStringList{"Обновление Kalvaro", "Обновление Kalvaro", "Ошибка обновления"}));
    EXPECT_EQ(messages->last(), "<b>Не удалось запустить</b> программу обновления.");
    EXPECT_FALSE(ctx.db().isOpen());
    EXPECT_EQ(surface.quits, 1);
}

TEST_F(UpdateCheckTest, AFaultyDownloadIsNeverOffered)
{
    const QByteArray program(300000, 'p');
    // Where the checksum's status is 404, the program's own answer has to cause the failure; in
    // the other rows the program arrives whole and the checksum causes it.
    struct Case {
        const char* what;
        FakeAnswer exe;
        QByteArray sum;
        int sumStatus;
    } cases[] = {
        {"cut short", {200, program, {}, FakeAnswer::Mode::CutShort}, {}, 404},
        {"a checksum of other bytes", {200, program, {}, {}}, QByteArray(64, 'a'), 200},
        {"a checksum that is none", {200, program, {}, {}}, "not a checksum", 200},
        {"the checksum cannot be read", {200, program, {}, {}}, "", 500},
        {"the program is missing", {404, "", {}, {}}, {}, 404},
        {"an empty program", {200, "", {}, {}}, {}, 404},
    };
    server.serve("/update/Kalvaro.txt", "3.0.1");
    makeUpdater();
    for (const Case& c : cases) {
        server.answer("GET", "/update/Kalvaro.exe", c.exe);
        server.serve("/update/Kalvaro.sha256", c.sum, c.sumStatus);
        messages->shown.clear();
        // The second yes would accept a restart if one were offered, so a faulty file that slipped
        // through would show up as an updater run.
        messages->answers = {true, true};
        // Left true by the case before, the flag could end the wait before this case's panel comes
        // up.
        surface.panelWasShown = false;
        check->CheckUpdateBtnClick(true);
        waitForInstallStep();
        // The install question comes first even when the program is missing or empty, as the fault
        // shows only in the download; no restart question may follow.
        ASSERT_EQ(messages->titles(), (QStringList{"Обновление Kalvaro", "Ошибка обновления"})) << c.what;
        EXPECT_TRUE(messages->last().startsWith("<b>Не удалось загрузить обновление</b>.<br>Повторите попытку позднее."))
            << c.what;
        // A leftover file would be taken for a finished download, because Kalvaro.new is what
        // waits for the next start.
        EXPECT_FALSE(QFile::exists(programFile("Kalvaro.new"))) << c.what;
        EXPECT_TRUE(surface.updaterRuns.isEmpty()) << c.what;
    }
    EXPECT_TRUE(ctx.db().isOpen());
}

TEST_F(UpdateCheckTest, TheInstallWaitsForTheOtherWorkstations)
{
    const QByteArray program(100000, 'p');
    server.serve("/update/Kalvaro.txt", "3.0.1");
    server.serve("/update/Kalvaro.exe", program);
    makeUpdater();
    // A second active user with the sign-in mark is enough to hold up the install.
    Query other(ctx.db(), "insert into Пользователи (ФИО, Логин, Active, ST) values ('Петров П.П.', 'petrov', :A, 1)");
    other.bind("A", ctx.dialect().GetBool(true)).exec();
    // Install now, restart now, then "try again?" no.
    messages->answers = {true, true, false};
    check->CheckUpdateBtnClick(true);
    waitForInstallStep();
    // Install question, restart question, list of the users still signed in, then the question
    // whether to try again; the list's text is checked next.
    EXPECT_EQ(messages->titles(),
              (QStringList{"Обновление Kalvaro", "Обновление Kalvaro", "Пользователи в системе", "Обновление Kalvaro"}));
    EXPECT_EQ(messages->shown[2].html, "<b>Петров П.П.</b>");
    EXPECT_TRUE(surface.updaterRuns.isEmpty());
    // The downloaded version waits for the next start.
    EXPECT_EQ(t.dir().read("Kalvaro.new"), program);
    EXPECT_TRUE(ctx.db().isOpen());

    // Declining the restart keeps it as well.
    messages->shown.clear();
    messages->answers = {true, false};
    surface.panelWasShown = false;
    check->CheckUpdateBtnClick(true);
    waitForInstallStep();
    // The other user is still signed in, yet no list appears: the others are looked for only after
    // the restart was accepted.
    EXPECT_EQ(messages->shown.size(), 2);
    EXPECT_TRUE(QFile::exists(programFile("Kalvaro.new")));
    EXPECT_TRUE(surface.updaterRuns.isEmpty());
}

// The notes come back decoded from Windows-1251 with their line break kept. A failed request gives
// no value and puts the reason into error.
TEST_F(UpdateCheckTest, TheNotesOfTheNewVersion)
{
    server.serve("/update/Innovations.txt", toWindows1251(u"3.0.1 — 01.03.2024\n- Новое"));
    QString error;
    EXPECT_EQ(check->FetchInnovations(&error), std::optional<QString>("3.0.1 — 01.03.2024\n- Новое"));
    server.serve("/update/Innovations.txt", "", 404);
    EXPECT_FALSE(check->FetchInnovations(&error));
    EXPECT_FALSE(error.isEmpty());
}
