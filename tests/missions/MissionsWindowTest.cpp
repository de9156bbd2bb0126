// The missions through their windows, as users meet them from the ribbon: a
// manager creates a mission with a file, the addressee sees it bold in his
// journal and in the notice on the orders journal, accepts it and posts a
// message with a file in the feed, and the manager finishes it; a mission
// about an order from the orders journal's menu. On the server database the
// files go through the FTP store (a fake server on 127.0.0.1 over TLS).
#include "journal/windows/OrdersListUnit.h"
#include "missions/windows/MissionEditUnit.h"
#include "missions/windows/MissionInfoUnit.h"
#include "missions/windows/MissionJournalUnit.h"
#include "missions/windows/MissionSearchUnit.h"
#include "missions/windows/SelectUserUnit.h"
#include "order/windows/MissionPollTimer.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/windows/DesktopUnit.h"
#include "support/FakeMailAndFileServers.h"
#include "support/ProgramWindows.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// processEvents() called outside an event loop leaves deleteLater() deletions pending, so they are
// sent first by hand; without this, a window closed in a test would still be among the desktop's
// children.
void flush()
{
    // Three passes, since handling one event can post others: a closing window may schedule its
    // own deletion, which is then carried out on the next pass.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A file that cannot be opened gives an empty array, the same as an empty file, so compare the
// result with a text that is not empty.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Every test gets its own database, context and desktop, and runs under the backend given as its
// parameter. Questions, messages and opened files go to recorders, so a test reads what the user
// would have been told and no dialog blocks it.
class MissionsWindows : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(GetParam());
        if (GetParam() == db::Backend::SQLite) {
            test::StartContext(ctx, *m_db);
        } else {
            // The program's start reads its connection from its own folder;
            // the server of the test is given as it is.
            ctx.env().Mode = RunMode::Interactive;
            ctx.env().ProgramDir = m_db->dir().path();
            ctx.env().WorkDir = m_db->dir().path();
            // The block below tests this flag to decide whether the fake file server is started.
            ctx.env().InternetServer = true;
            // The folder on the file server: a file of mission 1 is later looked for at
            // kv-mission/1/ under the server's root.
            ctx.env().WebMisDocDir = QStringLiteral("/kv-mission/");
            ctx.env().WebActDocDir = QStringLiteral("/kv-actions/");
            ctx.db().open(m_db->params());
        }
        if (ctx.env().InternetServer) {
            // The server gets the address of the cert member, which therefore has to outlive it.
            ftp = std::make_unique<test::FakeFtpServer>(&cert);
            // The port is known only once the server exists, so the settings are filled after it
            // is constructed.
            ctx.env().Config[5] = QStringLiteral("127.0.0.1:%1").arg(ftp->port());
            ctx.env().Config[6] = ftp->user();
            ctx.env().Config[7] = ftp->password();
            ctx.extractData().httpOptions.connectTimeoutSeconds = 5;
            // The fake server's certificate comes from the test's own authority, which no system
            // store knows; the client is given that authority's certificate as a file.
            ctx.extractData().httpOptions.caFile = ca.writeCertificate(store.path());
        }
        desk = std::make_unique<TDesktopForm>(ctx);
        // Signing in comes before the recorders are installed, so messages->last() starts with
        // what is reported after the start. The tests take the user left in the session as the
        // manager.
        test::SignInAsTheProgramDoes(*desk);
        ctx.setMessages(messages);
        ctx.setOpener(opener);
        ctx.env().MisDocDir = store.path() + "Поручения/";
        ctx.env().ActDocDir = store.path() + "Действия/";
        ctx.env().AppDataDir = store.path();
        // The value for "active" is taken from the dialect, as the backends need not store a
        // boolean alike.
        db::Query u(ctx.db(), QStringLiteral("insert into Пользователи (ФИО, Логин, Active) values ('Работников Виктор', 'w', :A)"));
        u.bind(QStringLiteral("A"), ctx.dialect().GetBool(true)).exec();
        // The id is read from the query that did the insert; the tests switch the session to it to
        // act as the addressee.
        worker = int(u.lastInsertId());
        // The texts differ between the two files, so a saved copy shows by its content which one
        // it came from.
        sources.write("План.pdf", "план");
        sources.write("Отчет.docx", "отчет");
        desk->resize(1366, 768);
        desk->show();
        QApplication::setActiveWindow(desk.get());
        flush();
    }
    // Members are destroyed in reverse order of declaration, so without this the file server and
    // the temporary folders would go before the windows that use them.
    void TearDown() override { desk.reset(); }
    // Returns the first visible window of the type under the desktop, or null when there is none,
    // so it serves both to fetch a window and to check that it closed. With two of a type open it
    // can return either.
    template <class T>
    T* open() const
    {
        for (T* w : desk->findChildren<T*>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Reads the first column of the result whatever its name, as integer() wants a field name;
    // meant for queries that give one row, such as count(*).
    int scalar(const QString& sql)
    {
        db::Query q(ctx.db(), sql);
        q.open();
        return q.integer(q.fieldNames().value(0));
    }

    // Declared before the context, so that it is destroyed after the context that has it open.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    std::unique_ptr<TDesktopForm> desk;
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    test::TempDir store, sources;
    test::TestCertificateAuthority ca;
    // Issued by ca in its initializer, so ca has to stay declared above it.
    test::ServerCertificate cert = ca.issueServer();
    // Null when the context has no internet server; the checks of stored remote files are skipped
    // then.
    std::unique_ptr<test::FakeFtpServer> ftp;
    int worker = 0;
};

KV_INSTANTIATE_DB_TEST(MissionsWindows);

TEST_P(MissionsWindows, CreateAcceptPostWithAFileAndFinish)
{
    // Read before the session is switched to the worker, so that the manager can be restored for
    // the last part.
    const int boss = ctx.session().UserID;
    ASSERT_TRUE(desk->RunCommand(cmd::MissionBtn));
    auto* journal = open<TMissionForm>();
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(journal->NoResult->isVisible());
    EXPECT_EQ(journal->OrderCountLabel->text(), "Нет поручений для исполнения");

    // The panels are labels with links; emitting the signal with the link's name does what a click
    // on that link would.
    Q_EMIT journal->NewMissionPanel->linkActivated(QStringLiteral("NewMission"));
    flush();
    auto* card = open<TMissionEditForm>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Создание поручения");
    // Nothing is written without a title and an addressee.
    card->OKBtn->click();
    // Both fields are empty here and the title is reported first; the addressee is named only once
    // the title is filled in.
    EXPECT_EQ(messages->last(), "Не заполнен <b>заголовок поручения</b>.");
    // The tags are there on purpose: the journal has to show them literally, and the search at the
    // end finds the mission by "<script>".
    card->MissionTitle->setText(QStringLiteral("Отчет <script>за</script> декабрь"));
    card->OKBtn->click();
    EXPECT_EQ(messages->last(), "Не выбран <b>адресат поручения</b>.");
    card->SelectWorkerBtn->click();
    flush();
    auto* picker = open<TSelectUserForm>();
    ASSERT_NE(picker, nullptr);
    // The keys of the search field and F1.
    ASSERT_EQ(picker->UserGrid->rowCount(), 2);
    picker->SearchField->setText(QStringLiteral("О"));
    // The letter matches both rows: the first search stops at row 0 and F3 goes on to row 1. Home
    // and PageDown then move the grid's row although the key is pressed in the search field.
    picker->Search(false);
    EXPECT_EQ(picker->UserGrid->currentRow(), 0);
    QTest::keyClick(picker->SearchField, Qt::Key_F3);
    EXPECT_EQ(picker->UserGrid->currentRow(), 1);
    QTest::keyClick(picker->SearchField, Qt::Key_Home);
    EXPECT_EQ(picker->UserGrid->currentRow(), 0);
    QTest::keyClick(picker->SearchField, Qt::Key_PageDown);
    EXPECT_EQ(picker->UserGrid->currentRow(), 1);
    QTest::keyClick(picker->SearchField, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(picker->SearchField->text(), "");
    // Nothing has to listen at this address, since the opener only records what it was asked to
    // open.
    ctx.env().Settings.serviceHost = QStringLiteral("127.0.0.1:9");
    QTest::keyClick(picker->SearchField, Qt::Key_F1);
    EXPECT_EQ(opener->opened, QStringList{QStringLiteral("https://127.0.0.1:9/help/porucheniya.html")});
    // Emptied so that the counts of opened files below start from zero: 1 after the mission's
    // file, 2 after the message's.
    opener->opened.clear();
    // Typed in lower case, yet it finds "Работников": the search ignores case.
    picker->SearchField->setText(QStringLiteral("работ"));
    picker->Search(false);
    picker->OKBtn->click();
    flush();
    EXPECT_EQ(card->Worker->text(), "Работников Виктор");
    // Takes the place of the file dialog. The same file comes twice: the first is added, the
    // second is refused by its name, so the list ends with 1 entry.
    card->PickFiles = [this] { return QStringList{sources.file("План.pdf"), sources.file("План.pdf")}; };
    card->AddFileBtn->click();
    EXPECT_EQ(card->MissionAttachment->count(), 1);
    EXPECT_EQ(messages->last(), "Файл План.pdf — <b>уже существует</b>.");
    card->OKBtn->click();
    flush();
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from MISSION")), 1);
    if (ftp) {
        const int id = scalar(QStringLiteral("select max(ID) from MISSION"));
        EXPECT_TRUE(QFile::exists(ftp->root() + "kv-mission/" + QString::number(id) + "/План.pdf"));
    }
    EXPECT_EQ(open<TMissionEditForm>(), nullptr);
    Q_EMIT journal->FromMeMissionPanel->linkActivated(QStringLiteral("NewFromMe"));
    ASSERT_EQ(journal->Grid->rowCount(), 1);
    // HTML of a title is shown as text.
    EXPECT_EQ(journal->Grid->item(0, 1)->text(), "Отчет <script>за</script> декабрь");

    // The addressee: the notice on the orders journal and a bold row.
    ctx.session().UserID = worker;
    // Taken away before the card is opened, as the card is checked below for a disabled discard
    // button.
    ctx.rights().ACCESS_MISSON_DISCARD = false;
    ctx.options().system.MissionNotifications = true;
    TOrdersListForm* orders = OpenOrdersJournal(*desk);
    ASSERT_NE(orders, nullptr);
    TMissionPoll* poll = TMissionPoll::Start(*desk);
    // The handler is called directly instead of waiting for the interval, and the timer is then
    // stopped so that it cannot fire during a later flush().
    poll->MissionTimerTimer();
    poll->MissionTimer->stop();
    EXPECT_EQ(orders->MissionNewAction->text(), "(1)");

    ASSERT_TRUE(desk->RunCommand(cmd::MissionBtn));
    flush();
    // Two journals are open now and open() could return the manager's, so the new one is found by
    // excluding the old.
    TMissionForm* mine = nullptr;
    for (TMissionForm* w : desk->findChildren<TMissionForm*>())
        if (w != journal)
            mine = w;
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(mine->Grid->rowCount(), 1);
    // Bold marks a mission its addressee has not read; opening the card below clears it in this
    // same row, without a new journal.
    EXPECT_TRUE(mine->Grid->item(0, 1)->font().bold());
    EXPECT_TRUE(mine->MyMissionPanel->text().contains("(1)"));
    mine->OpenBtn->click();
    flush();
    card = open<TMissionEditForm>();
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(mine->Grid->item(0, 1)->font().bold()) << "opening reads it";
    EXPECT_EQ(card->windowTitle(), "Новое поручение");
    EXPECT_TRUE(card->AcceptBtn->isVisible());
    EXPECT_FALSE(card->DiscardBtn->isEnabled()) << "no right to discard";
    EXPECT_TRUE(card->MissionTitle->isReadOnly());
    card->MissionAttachment->setCurrentRow(0);
    Q_EMIT card->MissionAttachment->itemDoubleClicked(card->MissionAttachment->item(0));
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened[0].endsWith("План.pdf"));

    card->AcceptBtn->click();
    flush();
    EXPECT_EQ(card->windowTitle(), "Текущее поручение");
    EXPECT_FALSE(card->AcceptBtn->isVisible());
    // The feed already holds one row before anything is posted here, so the message below makes it
    // two.
    card->Pager->setCurrentIndex(1);
    EXPECT_EQ(card->Grid->rowCount(), 1);
    card->SaveActionBtn->click();
    EXPECT_EQ(messages->last(), "Нельзя сохранить <b>пустое сообщение</b>.");
    // The spaces in front and the line break at the end are dropped on saving, while the tags stay
    // as typed and are shown as plain text.
    card->Editor->setPlainText(QStringLiteral("  Отчет <b>готов</b>\n"));
    card->PickFiles = [this] { return QStringList{sources.file("Отчет.docx")}; };
    card->AddActionAttachmentBtn->click();
    card->SaveActionBtn->click();
    flush();
    // The newest message is on top: the text just posted is read from row 0.
    ASSERT_EQ(card->Grid->rowCount(), 2);
    auto* text = qobject_cast<QLabel*>(card->Grid->cellWidget(0, 2));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(text->text(), "Отчет <b>готов</b>");
    // The list of files to attach is emptied by the save, so they do not go out again with the
    // next message.
    EXPECT_EQ(card->ActionAttachment->count(), 0);
    db::Query action(ctx.db(), QStringLiteral("select max(ID) as ID from MISSION_ACTIONS"));
    action.open();
    const int actionId = action.integer(QStringLiteral("ID"));
    // The labels in the feed carry the action's id in their object names: for action 2 the files
    // are in "ActionFiles2" and the author in "ActionAuthor2".
    auto* files = card->Grid->findChild<QLabel*>(QStringLiteral("ActionFiles%1").arg(actionId));
    ASSERT_NE(files, nullptr);
    Q_EMIT files->linkActivated(QStringLiteral("0"));
    ASSERT_EQ(opener->opened.size(), 2);
    EXPECT_TRUE(opener->opened[1].endsWith("Отчет.docx"));
    if (ftp) {
        EXPECT_TRUE(QFile::exists(ftp->root() + "kv-actions/" + QString::number(actionId) + "/Отчет.docx"));
    }
    // "Сохранить как" from the menu of the row's files.
    const QString copies = store.path() + "Копии/";
    // The folder has to exist beforehand: saving into a missing one fails, as the step further
    // down shows.
    ASSERT_TRUE(QDir().mkpath(copies));
    card->PickSavePath = [&](const QString& proposed) -> QString { return copies + proposed; };
    // The menu is visible as soon as the signal returns, so showing it does not block. Triggering
    // an action from code does not close a menu, hence the hide() afterwards.
    Q_EMIT files->customContextMenuRequested(QPoint(1, 1));
    ASSERT_TRUE(card->MissionActionFileMenu->isVisible());
    card->MissionActionSaveFileBtn->trigger();
    card->MissionActionFileMenu->hide();
    EXPECT_EQ(contents(copies + "Отчет.docx"), "отчет");
    EXPECT_EQ(card->Page->text(), "Страницы: <b>1</b>");
    // The author's card.
    auto* author = card->Grid->findChild<QLabel*>(QStringLiteral("ActionAuthor%1").arg(actionId));
    ASSERT_NE(author, nullptr);
    // The link carries the author's user id. The worker was added without a department, which the
    // card shows as a dash.
    Q_EMIT author->linkActivated(QString::number(worker));
    flush();
    auto* userCard = open<TUserInfoForm>();
    ASSERT_NE(userCard, nullptr);
    EXPECT_EQ(userCard->Username->text(), "Работников Виктор");
    EXPECT_EQ(userCard->Deprartment->text(), "—");
    EXPECT_FALSE(card->GoNextPageBtn->isEnabled());
    card->CancelBtn->click();
    flush();

    // The manager finishes it.
    ctx.session().UserID = boss;
    // The link reloads the manager's open journal, now with the missions that have been accepted.
    Q_EMIT journal->FromMeMissionPanel->linkActivated(QStringLiteral("AcceptFromMe"));
    ASSERT_EQ(journal->Grid->rowCount(), 1);
    journal->OpenBtn->click();
    flush();
    card = open<TMissionEditForm>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Исполняемое поручение");
    // The creator saves a copy of the mission's file over an older one.
    {
        // The block closes the file before it is replaced. The old text is the longer one, 12
        // bytes in UTF-8 against 8, so a copy written over it without truncating would leave 4
        // bytes behind and fail the comparison.
        QFile older(copies + "План.pdf");
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("старый");
    }
    card->PickSavePath = [&](const QString& proposed) -> QString { return copies + proposed; };
    // The signal carries a point inside the list, so the centre of the first item's rectangle
    // makes the menu open on that file.
    const QRect first = card->MissionAttachment->visualItemRect(card->MissionAttachment->item(0));
    Q_EMIT card->MissionAttachment->customContextMenuRequested(first.center());
    ASSERT_TRUE(card->MissionAttachmentsMenu->isVisible());
    EXPECT_TRUE(card->MissionSaveFileBtn->isVisible()) << "a stored file";
    card->MissionSaveFileBtn->trigger();
    card->MissionAttachmentsMenu->hide();
    EXPECT_EQ(contents(copies + "План.pdf"), "план");
    // A folder that cannot be written: told, nothing lost.
    card->PickSavePath = [&](const QString& proposed) -> QString { return store.path() + "нет такой папки/" + proposed; };
    card->MissionSaveFileBtn->trigger();
    EXPECT_TRUE(messages->last().contains("<b>не сохранен</b>")) << messages->last().toStdString();
    // The answer to the question asked on finishing; it has to be in place before the click.
    messages->answers = {true};
    card->FinishBtn->click();
    flush();
    // No condition is needed, as the test has created a single mission.
    EXPECT_EQ(scalar(QStringLiteral("select STATUS from MISSION")), 5);
    EXPECT_EQ(open<TMissionEditForm>(), nullptr);
    // The only accepted mission has just left this list, and an empty list hides the grid.
    EXPECT_EQ(journal->Grid->isVisible(), false) << "the list is reloaded";
    Q_EMIT journal->FromMeMissionPanel->linkActivated(QStringLiteral("FinishFromMe"));
    ASSERT_EQ(journal->Grid->rowCount(), 1);
    journal->OpenInfo();
    flush();
    auto* info = open<TMissionInfoForm>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Status->text(), "Завершенное поручение");
    // The finish time is filled in, while the mission was never shelved and shows a dash there.
    EXPECT_NE(info->Finish->text(), "—");
    EXPECT_EQ(info->Shelve->text(), "—");

    // The search: a phrase, shown in the journal while the search stays.
    Q_EMIT journal->NewMissionPanel->linkActivated(QStringLiteral("FindMission"));
    flush();
    auto* search = open<TMissionSearchForm>();
    ASSERT_NE(search, nullptr);
    search->OKBtn->click();
    EXPECT_EQ(messages->last(), "Не заданы <b>условия поиска</b>.");
    search->FindText->setText(QStringLiteral("<script>"));
    // ShowBtn puts the results in the journal and leaves the search open, which lets the next
    // phrase be typed into the same window; OKBtn also closes it, even when nothing was found.
    search->ShowBtn->click();
    flush();
    EXPECT_EQ(journal->MissionStatusLabel->text(), "<b>Результаты поиска</b>");
    ASSERT_EQ(journal->Grid->rowCount(), 1);
    search->FindText->setText(QStringLiteral("нет такого"));
    search->OKBtn->click();
    flush();
    EXPECT_EQ(journal->OrderCountLabel->text(), "Не найдены поручения");
    EXPECT_EQ(open<TMissionSearchForm>(), nullptr);
}

// The addressee ticks a colleague into the work group and then accepts the
// mission: the colleague stays on the card and comes with its save.
TEST_P(MissionsWindows, AcceptingKeepsTheWorkGroupPickedOnTheCard)
{
    db::Query u(ctx.db(), QStringLiteral("insert into Пользователи (ФИО, Логин, Active) values ('Участников Глеб', 'g', :A)"));
    u.bind(QStringLiteral("A"), ctx.dialect().GetBool(true)).exec();
    const int member = int(u.lastInsertId());
    Mission m;
    m.title = QStringLiteral("Сверить акты");
    m.workerId = worker;
    // Create() gives a value that tests false on success and sets m.id, which the card and the
    // queries below rely on. The manager is still in the session here, so he is the creator.
    ASSERT_FALSE(MissionStore(ctx).Create(&m)) << messages->last().toStdString();

    ctx.session().UserID = worker;
    // Opened without a journal, so the card has to cope with having none to refresh.
    TMissionEditForm* card = TMissionEditForm::OpenStored(desk->Host(), m.id, nullptr);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->AcceptBtn->isVisible());
    // Takes user ids as text. The colleague is so far only listed on the card; the row in the
    // database is checked after OKBtn.
    card->LoadWorkGroup(QString::number(member));
    ASSERT_EQ(card->WorkGroup->count(), 1);
    // Accepting changes the card in place: the title and buttons follow the new status and the
    // feed's tab appears, while the unsaved list has to survive.
    card->AcceptBtn->click();
    flush();
    EXPECT_EQ(card->windowTitle(), "Текущее поручение");
    EXPECT_FALSE(card->AcceptBtn->isVisible());
    EXPECT_TRUE(card->Pager->isTabVisible(1));
    ASSERT_EQ(card->WorkGroup->count(), 1) << "the colleague picked is still listed";
    EXPECT_EQ(card->WorkGroup->item(0)->text(), "Участников Глеб");
    card->OKBtn->click();
    flush();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_WORKGROUP where MISSION_ID=%1 and USER_ID=%2 and ACTUAL=1")
                         .arg(m.id)
                         .arg(member)),
              1);
    // Saving the card leaves the mission accepted: the status is still 2.
    EXPECT_EQ(scalar(QStringLiteral("select STATUS from MISSION where ID=%1").arg(m.id)), 2);
}

TEST_P(MissionsWindows, TheWindowsFitTheScreen)
{
    ASSERT_TRUE(desk->RunCommand(cmd::MissionBtn));
    auto* journal = open<TMissionForm>();
    ASSERT_NE(journal, nullptr);
    EXPECT_GE(journal->width(), journal->minimumSizeHint().width());
    TMissionEditForm* card = TMissionEditForm::OpenNew(desk->Host(), journal);
    ASSERT_NE(card, nullptr);
    // The desktop is 768 high in SetUp, so 700 leaves 68 pixels for whatever surrounds the card.
    EXPECT_LE(card->minimumSizeHint().height(), 700);
    // A deadline: today at noon until the user chooses otherwise.
    EXPECT_TRUE(card->FinishPanel->isHidden());
    // Ticking the box reveals the deadline. isHidden() reads the panel's own flag, so the result
    // does not depend on whether its parents are on screen.
    card->FinishDateTime->setChecked(true);
    EXPECT_FALSE(card->FinishPanel->isHidden());
    // Compared with the context's clock, not the system's, since the default date comes from
    // there.
    EXPECT_EQ(card->FinishNeedDate->date(), ctx.clock().today());
    EXPECT_EQ(card->FinishNeedTime_h->currentText(), "12");
    EXPECT_EQ(card->FinishNeedTime_m->currentText(), "00");
    card->FinishNeedTime_h->setCurrentIndex(card->FinishNeedTime_h->findText("17"));
    // The date is changed after the hour, to see that a new date does not bring back the default
    // 12.
    card->FinishNeedDate->setDate(ctx.clock().today().addDays(3));
    EXPECT_EQ(card->FinishNeedTime_h->currentText(), "17") << "a chosen hour stays";
}

// The journal's header menu shows and hides columns ("Заголовок" stays);
// a click on a panel's caption folds it to its caption; both are kept in
// properties.ini and come back with the next journal.
TEST_P(MissionsWindows, ColumnsAndFoldedPanelsAreKept)
{
    ASSERT_TRUE(desk->RunCommand(cmd::MissionBtn));
    auto* journal = open<TMissionForm>();
    ASSERT_NE(journal, nullptr);
    ASSERT_NE(journal->MissionGridColumnsMenu, nullptr);
    EXPECT_TRUE(journal->Grid->isColumnHidden(0));
    EXPECT_FALSE(journal->Grid->isColumnHidden(2));
    EXPECT_FALSE(journal->MissionCol[1]->isEnabled()) << "the title always stays";
    // Each trigger flips one column, and MissionCol has the grid's column numbers: 3 was hidden
    // and appears, 2 was shown and disappears.
    journal->MissionCol[3]->trigger();
    journal->MissionCol[2]->trigger();
    EXPECT_FALSE(journal->Grid->isColumnHidden(3));
    EXPECT_TRUE(journal->Grid->isColumnHidden(2));

    EXPECT_TRUE(journal->FromMeMissionPanel->text().contains(QStringLiteral("Исполняемые")));
    // The caption's own link flips the panel: the first activation folds it, and the same link at
    // the end of the test unfolds it.
    Q_EMIT journal->FromMeMissionPanel->linkActivated(QStringLiteral("#fold"));
    EXPECT_TRUE(journal->PanelCollapsed(journal->FromMeMissionPanel));
    // "Исполняемые" is one of the panel's entries and "Поручения от меня" its caption, so the pair
    // tells a folded panel from an emptied one.
    EXPECT_FALSE(journal->FromMeMissionPanel->text().contains(QStringLiteral("Исполняемые")));
    EXPECT_TRUE(journal->FromMeMissionPanel->text().contains(QStringLiteral("Поручения от меня")));
    journal->ShowCounters();  // the counts rewritten: still folded
    EXPECT_FALSE(journal->FromMeMissionPanel->text().contains(QStringLiteral("Исполняемые")));
    journal->CloseBtn->click();
    flush();
    // The old journal has to be gone, or the checks below could pass on its live state instead of
    // the stored one.
    ASSERT_EQ(open<TMissionForm>(), nullptr);

    ASSERT_TRUE(desk->RunCommand(cmd::MissionBtn));
    journal = open<TMissionForm>();
    ASSERT_NE(journal, nullptr);
    EXPECT_FALSE(journal->Grid->isColumnHidden(3));
    EXPECT_TRUE(journal->Grid->isColumnHidden(2));
    EXPECT_TRUE(journal->PanelCollapsed(journal->FromMeMissionPanel));
    // Folding is kept for each panel apart: this one was left alone and comes back unfolded.
    EXPECT_FALSE(journal->PanelCollapsed(journal->MyMissionPanel));
    Q_EMIT journal->FromMeMissionPanel->linkActivated(QStringLiteral("#fold"));
    EXPECT_TRUE(journal->FromMeMissionPanel->text().contains(QStringLiteral("Исполняемые")));
}
