/*
 * Drives the desktop's update handling, from the version check through download and restart to the
 * news and release notes, against a fake HTTP server. UpdateDesk builds a desktop on a SQLite
 * database and replaces what would reach outside the test: starting a process, quitting and
 * showing messages, whose questions are answered from a prepared list. The tests press buttons or
 * call timer handlers directly, then run an event loop while a download is in progress. Notices
 * appear on the update panels or, once the orders journal is open, on the journal instead.
 */
#include "platform/db/Query.h"
#include "shell/windows/ChildForm.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "journal/windows/OrdersListUnit.h"
#include "startup/windows/DesktopLife.h"
#include "startup/windows/DesktopShow.h"
#include "startup/windows/DesktopUpdate.h"
#include "startup/windows/InnovationsUnit.h"
#include "startup/windows/UpdatePanelsUnit.h"
#include "support/FakeHttpServer.h"
#include "support/ModalAnswerer.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"
#include "support/TestDatabase.h"
#include "ui/HtmlLabel.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QCheckBox>
#include <QEventLoop>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::FakeAnswer;
using kv::test::FakeHttpServer;

namespace {

// The members are declared in the order they depend on each other. The constructor runs
// StartContext on ctx and t inside the initialiser of form, so the context is ready before the
// form is built from it.
struct UpdateDesk {
    test::TestDatabase t{db::Backend::SQLite};
    AppContext ctx;
    TDesktopForm form;
    TDesktopLife* life;
    FakeHttpServer server;
    // Shared with the context: the program reports through it while the test sets the answers and
    // reads the titles.
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    UpdateDesk() : form((test::StartContext(ctx, t), ctx))
    {
        life = new TDesktopLife(form);
        ctx.session().UserID = 1;
        ctx.session().Status_ID = 1;
        // User 1 at workstation X is the pair that the restart test writes into the user table.
        ctx.session().WorkstationID = "X";
        // Fixes the version that the served one is compared with: 3.0.1 counts as new, 3.0.0 does
        // not.
        ctx.env().CurrentVersion = "3.0.0";
        ctx.env().Settings.serviceHost = server.url();
        ctx.setMessages(messages);
        // A server that stays silent has to fail the download within seconds, well inside the
        // 60-second limit of waitWhileDownloading.
        life->Update->Check->httpOptions.timeoutSeconds = 2;
        life->Update->Check->httpOptions.stallTimeoutSeconds = 2;
        life->Update->Check->UpdateTimer->setInterval(0);
        // By default no updater is launched and quitting does nothing, so the test process
        // survives. A test that expects a restart puts in its own functions.
        life->Update->startProcess = [](const QString&, const QStringList&) { return false; };
        life->Update->quit = [] {};
        form.show();
    }
    // Polls every 10 ms in a running event loop, which the download needs to make progress. After
    // 60 seconds it returns even if the download still runs, leaving the caller's checks to fail
    // instead of hanging.
    void waitWhileDownloading()
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!life->Update->Downloading())
                loop.quit();
        });
        poll.start(10);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

// An order window with unsaved edits whose user keeps it open.
class KeptWindow : public TChildForm {
public:
    using TChildForm::TChildForm;
    bool keep = true;

protected:
    // Ignoring the event makes close() return false and keeps the window. With keep off, the base
    // class decides as usual.
    void closeEvent(QCloseEvent* e) override
    {
        if (keep)
            e->ignore();
        else
            TChildForm::closeEvent(e);
    }
};

}  // namespace

TEST(DesktopUpdate, TheRestartForTheUpdateAsksTheOpenWindowsFirst)
{
    UpdateDesk d;
    const QByteArray program(100000, 'p');
    d.server.serve("/update/Kalvaro.txt", "3.0.1");
    d.server.serve("/update/Kalvaro.exe", program);
    {
        // The block destroys the QFile, which flushes and closes the script before the update
        // looks for it. The owner's execute right makes it a runnable program.
        QFile updater(d.t.dir().file("Updater"));
        ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
        updater.write("#!/bin/sh\n");
        updater.setPermissions(updater.permissions() | QFile::ExeOwner);
    }
    QList<QStringList> runs;
    int quits = 0;
    // Records the arguments and reports success, so the update goes on to quit as if the updater
    // had started.
    d.life->Update->startProcess = [&](const QString&, const QStringList& arguments) {
        runs << arguments;
        return true;
    };
    d.life->Update->quit = [&] { ++quits; };
    // Gives the session's user a known state, so the check after the abandoned restart can show
    // that it was left alone.
    d.t.db().exec("update Пользователи set ST=1, PC='X' where ID=1");
    auto* order = new KeptWindow(d.ctx);
    order->setWindowTitle("Заказ");
    d.form.Host().AttachChild(order);
    d.form.Host().ShowChild(order);

    // Install now, restart now: the order window stays open, so the program
    // goes on as it was and the new version waits for the next start.
    d.messages->answers = {true, true};
    d.life->Update->CheckUpdateBtnClick();
    d.waitWhileDownloading();
    // Two questions and then the notice that the update waits for the next start.
    EXPECT_EQ(d.messages->titles(), (QStringList{"Обновление Kalvaro", "Обновление Kalvaro", "Обновление Kalvaro"}));
    EXPECT_EQ(d.messages->last(), "<b>Обновление</b> будет выполнено автоматически при следующем запуске.");
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(d.form.ADOConnection1.isOpen());
    EXPECT_TRUE(order->isVisible());
    // The whole download is kept under its own name, ready for the later restart.
    EXPECT_EQ(d.t.dir().read("Kalvaro.new"), program);
    db::Query st(d.t.db(), "select ST from Пользователи where ID=1");
    st.open();
    EXPECT_EQ(st.integer("ST"), 1);

    // Once the window lets itself be closed, the restart goes on.
    order->keep = false;
    d.messages->answers = {true};
    // Called directly in place of waiting for the timer. One answer is enough now, since the new
    // version is already on disk.
    d.life->Update->Check->UpdateTimerTimer();
    EXPECT_EQ(runs, QList<QStringList>{QStringList{"UpdateKalvaro"}});
    EXPECT_EQ(quits, 1);
    // The restart closes the database connection as well as asking the program to quit.
    EXPECT_FALSE(d.form.ADOConnection1.isOpen());
}

TEST(DesktopUpdate, TheWindowStaysOpenWhileAnUpdateDownloads)
{
    UpdateDesk d;
    d.server.serve("/update/Kalvaro.txt", "3.0.1");
    // The server takes the request and never replies, which keeps the download running until the
    // time-out and leaves time for the checks below.
    d.server.answer("GET", "/update/Kalvaro.exe", {200, {}, {}, FakeAnswer::Mode::Silent});
    BindStartupCommands(d.form, *d.life);
    QAction* command = d.form.Command(cmd::CheckUpdateBtn);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isVisible());

    d.messages->answers = {true};  // install now
    command->trigger();
    ASSERT_TRUE(d.life->Update->Downloading());
    EXPECT_FALSE(command->isEnabled());
    EXPECT_FALSE(d.life->Update->Panels->UpdatePanel->isHidden());

    // Only the download's message, not the confirmation.
    d.form.ctx().options().system.ConfirmExit = true;
    {
        test::ModalAnswerer ok;
        EXPECT_FALSE(d.form.close());
        EXPECT_EQ(ok.titles, QStringList{"Идет загрузка обновления"});
    }
    EXPECT_TRUE(d.form.isVisible());

    // The download fails (the server never sends the file): the window may
    // close again, the command stays off until the next start.
    d.waitWhileDownloading();
    EXPECT_EQ(d.messages->titles().last(), "Ошибка обновления");
    EXPECT_TRUE(d.life->Update->Panels->UpdatePanel->isHidden());
    EXPECT_FALSE(command->isEnabled());
    // Presses Yes on the exit question and accepts other dialogs, so this close can go through.
    test::ModalAnswerer yes([](QDialog* dlg) {
        if (auto* q = qobject_cast<TMessageQuestion*>(dlg))
            q->YesBtn->click();
        else
            dlg->accept();
    });
    EXPECT_TRUE(d.form.close());
    EXPECT_EQ(yes.titles, QStringList{"Завершение работы"});
}

TEST(DesktopUpdate, NoticesNewsAndProgress)
{
    UpdateDesk d;
    TUpdatePanels* p = d.life->Update->Panels;
    EXPECT_TRUE(p->isHidden());
    // The text is shown as plain text: angle brackets are escaped and the address becomes a link,
    // with the closing full stop left outside it.
    d.life->Update->ShowNews("Новости <дня> на https://kv.example/новости.");
    EXPECT_FALSE(p->isHidden());
    EXPECT_FALSE(p->NewsPanel->isHidden());
    EXPECT_EQ(p->News->HTMLText(),
              "Новости &lt;дня&gt; на <a href=\"https://kv.example/новости\">https://kv.example/новости</a>.");
    EXPECT_TRUE(p->NewsShowTime->isActive());
    p->NewsCloseBtn->click();
    EXPECT_TRUE(p->NewsPanel->isHidden());
    // The news was the only panel showing, so closing it hides the container too.
    EXPECT_TRUE(p->isHidden());

    d.life->Update->ShowNewVersionNotice();
    EXPECT_FALSE(p->NewVersionPanel->isHidden());
    EXPECT_TRUE(p->NewVersionTimer->isActive());
    d.life->Update->HideNewVersionNotice();
    EXPECT_TRUE(p->NewVersionPanel->isHidden());

    d.life->Update->SetUpdatePanelVisible(true);
    // The bar counts in kilobytes, because 40 GB is 42949672960 bytes and does not fit its int
    // range. Divided by 1024 the maximum is 41943040, and 5 MB becomes 5120.
    d.life->Update->SetDownloadProgress(5 * 1024 * 1024, 40LL * 1024 * 1024 * 1024);
    EXPECT_EQ(p->UpdateProgressBar->maximum(), 40 * 1024 * 1024);
    EXPECT_EQ(p->UpdateProgressBar->value(), 5 * 1024);

    // A click on the notice checks by hand.
    d.server.serve("/update/Kalvaro.txt", "3.0.0");
    d.server.serve("/update/UserManual.txt", "0");
    p->NewVersionLabel->click();
    EXPECT_EQ(d.messages->titles(), QStringList{"Нет обновлений"});
}

TEST(DesktopUpdate, TheWhatsNewWindow)
{
    TInnovationsForm f;
    f.Innovations->setPlainText("3.0.1 — 01.03.2024\n- Новое: https://example.test/x\n\n2.9 — 01.01.2024\n- Старое");
    f.Tag = 1;
    f.GetFormat();
    EXPECT_EQ(f.windowTitle(), "Инновации Kalvaro");
    EXPECT_TRUE(f.Innovations->isReadOnly());
    QTextDocument* doc = f.Innovations->document();
    const QTextCursor version = doc->find("3.0.1 — 01.03.2024");
    // find returns an empty cursor when the text is missing, and its format would tell nothing
    // about the heading. On a match, charFormat gives the format of the match's last character.
    ASSERT_FALSE(version.isNull());
    EXPECT_GE(version.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(version.charFormat().foreground().color(), QColor(0x00, 0x80, 0xC0));
    // Only the newest version's heading is emphasised, and the older one keeps the normal weight.
    const QTextCursor old = doc->find("2.9 — 01.01.2024");
    EXPECT_LT(old.charFormat().fontWeight(), QFont::Bold);
    const QTextCursor link = doc->find("https://example.test/x");
    EXPECT_TRUE(link.charFormat().isAnchor());
    QStringList opened;
    f.openLink = [&](const QString& url) { opened << url; };
    Q_EMIT f.Innovations->anchorClicked(QUrl("https://example.test/x"));
    // A link that is not a web address is dropped, so only the first click reaches openLink.
    Q_EMIT f.Innovations->anchorClicked(QUrl("file:///etc/passwd"));
    EXPECT_EQ(opened, QStringList{"https://example.test/x"});
}

TEST(DesktopUpdate, TheQuestionsLinkShowsThePublishedNotes)
{
    UpdateDesk d;
    auto* question = new TMessageQuestion(&d.form);
    d.server.serve("/update/Innovations.txt", "3.0.1 — 01.03.2024");
    // Nothing in this test connects the question's signal. After Start, emitting it opens the
    // release notes.
    d.life->Update->Start();
    {
        test::ModalAnswerer ok;
        Q_EMIT question->UpdateLinkClicked();
        EXPECT_EQ(ok.titles, QStringList{"Инновации Kalvaro"});
    }
    // The same address now answers 404, so the user gets a connection error in place of an empty
    // notes window.
    d.server.serve("/update/Innovations.txt", "", 404);
    test::ModalAnswerer ok;
    d.life->Update->OpenInnovations(true);
    EXPECT_EQ(ok.titles, QStringList{"Ошибка связи"});
    // Stops the timers that Start may have left running, so no check or news request follows this
    // test.
    d.life->Update->Check->CheckUpdateTimer->stop();
    d.life->Update->Check->NewsTimer->stop();
}

TEST(DesktopUpdate, TheOrdersJournalCarriesTheNewsTheNewVersionAndTheDownload)
{
    UpdateDesk d;
    // Opened before any notice is raised. From here on the update panels have to stay hidden,
    // since the journal shows the notices.
    TOrdersListForm* journal = OpenOrdersJournal(d.form);
    ASSERT_NE(journal, nullptr);
    TUpdatePanels* p = d.life->Update->Panels;

    // The news of the service, fetched as the timer does.
    d.server.answer("GET", "/update/news.txt",
                    {200, QByteArray("<b>Новости</b> дня <img src=\"/dev/zero\">"),
                     {{"Content-Type", "text/plain; charset=utf-8"}}});
    d.life->Update->Check->NewsTimerTimer();
    EXPECT_FALSE(journal->NewsPanel->isHidden());
    // Fetched news loses its markup, image included, whereas ShowNews above escapes the brackets
    // that it is given.
    EXPECT_EQ(journal->News->HTMLText(), "Новости дня");
    EXPECT_TRUE(journal->NewsShowTime->isActive());
    EXPECT_TRUE(p->isHidden());

    d.life->Update->ShowNewVersionNotice();
    EXPECT_FALSE(journal->NewVersionPanel->isHidden());
    EXPECT_TRUE(journal->NewVersionTimer->isActive());
    d.life->Update->HideNewVersionNotice();
    EXPECT_TRUE(journal->NewVersionPanel->isHidden());
    EXPECT_TRUE(p->isHidden());

    // A download shows its progress on the journal and goes when it ends.
    d.server.serve("/update/Kalvaro.txt", "3.0.1");
    d.server.answer("GET", "/update/Kalvaro.exe", {200, {}, {}, FakeAnswer::Mode::Silent});
    BindStartupCommands(d.form, *d.life);
    d.messages->answers = {true};
    d.form.Command(cmd::CheckUpdateBtn)->trigger();
    ASSERT_TRUE(d.life->Update->Downloading());
    EXPECT_FALSE(journal->UpdatePanel->isHidden());
    EXPECT_TRUE(p->isHidden());
    // The silent server sends no bytes, so the progress is set by hand, with the same figures as
    // on the update panels.
    d.life->Update->SetDownloadProgress(5 * 1024 * 1024, 40LL * 1024 * 1024 * 1024);
    EXPECT_EQ(journal->UpdateProgressBar->maximum(), 40 * 1024 * 1024);
    EXPECT_EQ(journal->UpdateProgressBar->value(), 5 * 1024);
    // The download ends here by time-out, and a failure has to remove the progress panel just as a
    // finished download would.
    d.waitWhileDownloading();
    EXPECT_TRUE(journal->UpdatePanel->isHidden());
    EXPECT_TRUE(p->isHidden());
}
