// "Обмен с РосБизнесСофт" driven through its controls against a fake CRM
// over HTTPS: without an account the ribbon's command opens the settings,
// "Сохранить" keeps the password in the secret store only and "Отмена"
// drops what was typed; with one it loads the twelve lists at once (the
// CRM's own records shown), "Получить" and "Отправить" write and send; a
// refused sign-in, an error status, a service that does not answer and a
// bad cell each end with a message and the window idle; a run refuses the
// close; the command needs the right to manage users.
#include "FakeCrm.h"

#include "crmexchange/windows/RBSCommands.h"
#include "crmexchange/windows/RBSUnit.h"
#include "platform/db/Query.h"
#include "shell/ServiceSecrets.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "support/MemorySecretStore.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::crmexchange;
using kv::db::Query;
using kv::test::FakeCrm;

namespace {

// Deferred deletions are sent explicitly because a plain processEvents() call does not deliver
// them, so a closed window would still be found. Handling one batch can post further events, hence
// three rounds rather than one.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace

class RBSWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The database has to exist before StartContext, which is handed it, and the context must
        // be filled in before the desktop is built on it.
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        ctx.session().UserID = 1;
        ctx.rights().ACCESS_CONTROL_USER = true;
        ctx.env().WorkDir = data.path();
        ctx.env().AppDataDir = data.path();
        ctx.setOpener(opener);
        ctx.setMessages(messages);
        ctx.setSecretStore(secrets);
        db::Database& d = m_db->db();
        // This client gets no RBS_ID, so it counts as known here only. Its row ID is kept in
        // `north` for the check after sending.
        Query q(d, QStringLiteral("insert into Клиенты (Организация, Группа_ID, Активно) values ('АО Север', 0, :A)"));
        q.bind(QStringLiteral("A"), d.dialect().GetBool(true)).exec();
        north = int(q.lastInsertId());
        // The CRM's side starts with one company that has no local client. Together with the
        // client above it makes the two rows the tests expect in the clients' grid.
        crm.add(QStringLiteral("references.companies"), {{QStringLiteral("id"), QStringLiteral("11")}, {QStringLiteral("name"), QStringLiteral("ООО Новый")}});
        desk = std::make_unique<TDesktopForm>(ctx);
        ui::SetApplicationErrorReporter([this](const QString& message) { errors << message; });
        // The commands are bound first, then the unavailable ones are hidden and the rights
        // applied. A test that changes a right afterwards has to call ApplyRights() again, because
        // the desktop has already acted on the old value.
        BindRBSCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1366, 768);
        desk->show();
        QApplication::setActiveWindow(desk.get());
        settle();
    }
    // The desktop goes first, while the rest of the fixture is alive. Left to the destructor, it
    // would outlive `errors`, which is declared after it and which the error reporter appends to.
    void TearDown() override { desk.reset(); }

    // Writes the account to the same places "Сохранить" uses: address and login as constants,
    // password in the secret store. Call it before open(), since the window loads its lists on
    // opening only when it finds an account.
    void storeAccount(const QString& url)
    {
        ctx.settings().SaveConstantValue(QStringLiteral("RBS_URL"), url);
        ctx.settings().SaveConstantValue(QStringLiteral("RBS_Login"), crm.login);
        ctx.secrets().Write(kCrmPasswordSecret, crm.password);
    }
    // Returns null both when the command does not run and when the active child is some other
    // window, so a test can use it to check a refusal as well.
    TRBSForm* open()
    {
        if (!desk->RunCommand(cmd::RBSCRMBtn))
            return nullptr;
        settle();
        return qobject_cast<TRBSForm*>(desk->ActiveChild());
    }
    // Idle means that all of a run's traces are gone: the four buttons enabled, the progress bar
    // hidden and the title back to its plain text. isVisibleTo(w) asks about the control's own
    // state within the window, so it does not depend on the window itself being on screen.
    static bool idle(TRBSForm* w)
    {
        return !w->Busy() && w->UpdateBtn->isEnabled() && w->GetBtn->isEnabled() && w->SendBtn->isEnabled()
               && w->CancelBtn->isEnabled() && !w->PB->isVisibleTo(w) && w->GetBtn->isVisibleTo(w)
               && w->SendBtn->isVisibleTo(w) && w->windowTitle() == u"Обмен с РосБизнесСофт";
    }
    // Counts the rows fetched, so the statement must select the rows themselves; a "select
    // count(*)" would give 1 whatever the number.
    int count(const QString& sql)
    {
        Query q(m_db->db(), sql);
        q.open();
        return q.recordCount();
    }
    QStringList titles() const { return messages->titles(); }

    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    test::TempDir data;
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::shared_ptr<test::MemorySecretStore> secrets = std::make_shared<test::MemorySecretStore>();
    FakeCrm crm;
    std::unique_ptr<TDesktopForm> desk;
    QStringList errors;
    int north = 0;
};

TEST_F(RBSWindow, WithoutAnAccountTheSettingsOpenAndKeepThePasswordInTheSecretStore)
{
    TRBSForm* w = open();
    ASSERT_TRUE(w);
    // Without an account, opening the window must not send even a sign-in.
    EXPECT_TRUE(crm.requests().isEmpty());
    EXPECT_EQ(w->Pager->currentWidget(), w->SettingsPage);
    EXPECT_FALSE(w->SettingsBtn->isVisibleTo(w));
    EXPECT_EQ(test::TextFaults(w), QStringList());
    // Typed and cancelled: dropped.
    w->URL->setText(QStringLiteral("https://elsewhere.example/"));
    w->CloselBtn->click();
    // "Отмена" puts back the stored address, which is still empty here, and returns to the first
    // page.
    EXPECT_EQ(w->URL->text(), u"");
    EXPECT_EQ(w->Pager->currentIndex(), 0);
    // Typed and saved.
    w->SettingsBtn->clicked();
    w->Login->setText(crm.login);
    w->Parole->setText(crm.password);
    w->URL->setText(crm.url());
    // The choice of mode has a meaning only when existing data may be updated, so both boxes stay
    // disabled until UpdateData is ticked.
    EXPECT_FALSE(w->KVMode->isEnabled());
    w->UpdateData->click();
    EXPECT_TRUE(w->RBSMode->isEnabled());
    w->RBSMode->click();
    w->RBSMode->click();  // a click on the checked box keeps it
    EXPECT_TRUE(w->RBSMode->isChecked());
    // The two modes exclude each other like radio buttons: choosing one clears the other, and the
    // chosen one cannot be clicked off.
    EXPECT_FALSE(w->KVMode->isChecked());
    // The box starts ticked, so one click turns it off. That is why `doc` reads back false below
    // while the untouched `clt` stays true.
    w->DOC->click();
    w->SaveBtn->click();
    EXPECT_EQ(ctx.settings().LoadConstantValue(QStringLiteral("RBS_URL")), crm.url());
    EXPECT_EQ(ctx.settings().LoadConstantValue(QStringLiteral("RBS_Login")), crm.login);
    // Looks for the row itself, so even a constant stored with an empty value would fail the
    // check.
    EXPECT_EQ(count(QStringLiteral("select Ключ from Константы where Ключ='RBS_Password'")), 0);
    EXPECT_EQ(secrets->service(kCrmPasswordSecret), crm.password);
    // Reads the settings back through the loader rather than from the controls, which proves they
    // were stored. Mode 1 is the one RBSMode stands for.
    const CrmSettings back = LoadCrmSettings(ctx);
    EXPECT_TRUE(back.updateData);
    EXPECT_EQ(back.mode, 1);
    EXPECT_FALSE(back.doc);
    EXPECT_TRUE(back.clt);
    // The lists load now.
    w->UpdateBtn->click();
    settle();
    EXPECT_TRUE(idle(w));
    // One row is the local "АО Север", the other the CRM's company 11.
    EXPECT_EQ(w->Grid(ListId::Clients)->rowCount(), 2);
}

TEST_F(RBSWindow, TheListsLoadAtOnceAndGetAndSendGoThroughTheButtons)
{
    storeAccount(crm.url());
    TRBSForm* w = open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(idle(w)) << titles().join(u'\n').toStdString();
    EXPECT_TRUE(titles().isEmpty()) << titles().join(u'\n').toStdString();
    QTableWidget* clients = w->Grid(ListId::Clients);
    ASSERT_EQ(clients->rowCount(), 2);
    // The CRM's own record is shown, with no local ID.
    int remote = -1;
    // Column 1 holds the CRM's number. The row is searched for by it, so the test does not depend
    // on how the grid orders local and remote records.
    for (int r = 0; r < clients->rowCount(); ++r)
        if (clients->item(r, 1)->text() == u"11")
            remote = r;
    ASSERT_GE(remote, 0);
    EXPECT_FALSE(clients->isRowHidden(remote));
    // A row squeezed to zero height is invisible without counting as hidden, so both are checked.
    EXPECT_GT(clients->rowHeight(remote), 0);
    EXPECT_TRUE(clients->item(remote, 0)->text().isEmpty());
    EXPECT_FALSE(clients->item(remote, 0)->flags() & Qt::ItemIsEditable);

    w->GetBtn->click();
    settle();
    EXPECT_TRUE(idle(w));
    EXPECT_EQ(count(QStringLiteral("select ID from Клиенты where RBS_ID=11")), 1);
    // The row found before the import is read again: it now carries the new local ID, so the grid
    // was updated and the record kept its row.
    EXPECT_FALSE(clients->item(remote, 0)->text().isEmpty());

    // Drops the requests made by opening and by "Получить", so the count below covers the sending
    // alone: one sign-in serves the whole run.
    crm.clear();
    w->SendBtn->click();
    settle();
    EXPECT_TRUE(idle(w));
    EXPECT_EQ(crm.requestsOf(QStringLiteral("auth")).size(), 1);
    bool sentNorth = false;
    // Other records may be sent as well; it is enough that one of the "add" requests carries the
    // local client's name.
    for (const auto& q : crm.requestsOf(QStringLiteral("add")))
        sentNorth |= q.field(QStringLiteral("name")) == u"АО Север";
    EXPECT_TRUE(sentNorth);
    Query q(m_db->db(), QStringLiteral("select RBS_ID from Клиенты where ID=:ID"));
    q.bind(QStringLiteral("ID"), north).open();
    // The client had no CRM number before, so a positive one shows that the number given on
    // sending was written back to its row.
    EXPECT_GT(q.integer(QStringLiteral("RBS_ID")), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(RBSWindow, EveryFailureEndsWithAMessageAndTheWindowIdle)
{
    storeAccount(crm.url());
    TRBSForm* w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(idle(w));
    // The button is a pointer to member, not a widget, because the table is filled before it is
    // known which window a case runs in: the last case presses the button of a newly opened one.
    struct Case {
        const char* name;
        std::function<std::optional<test::FakeAnswer>(const test::CrmRequest&)> script;
        QPushButton* TRBSForm::*button;
        const char* title;
    };
    // The refusal comes as readable XML with an error inside, so it is recognised by the body,
    // unlike `down`, where the status 500 comes with an empty body.
    const auto refuse = [](const test::CrmRequest& q) -> std::optional<test::FakeAnswer> {
        if (q.type == u"auth")
            return FakeCrm::xml("<response><action><error>Authorization error code 1</error></action></response>");
        return std::nullopt;
    };
    // The sign-in is left to the fake's normal answer, so the failure strikes after it, at the
    // first list or the first added record.
    const auto down = [](const test::CrmRequest& q) -> std::optional<test::FakeAnswer> {
        if (q.type == u"add" || q.type == u"list")
            return FakeCrm::xml("", 500);
        return std::nullopt;
    };
    const auto silent = [](const test::CrmRequest& q) -> std::optional<test::FakeAnswer> {
        if (q.type == u"list") {
            test::FakeAnswer a;
            a.mode = test::FakeAnswer::Mode::Silent;
            return a;
        }
        return std::nullopt;
    };
    // The XML breaks off with its elements still open, so the answer arrives but cannot be parsed.
    const auto broken = [](const test::CrmRequest& q) -> std::optional<test::FakeAnswer> {
        if (q.type == u"list")
            return FakeCrm::xml("<response><action><a><fields><id>1</id>");
        return std::nullopt;
    };
    const Case cases[] = {
        {"sign-in refused on refresh", refuse, &TRBSForm::UpdateBtn, "Ошибка авторизации"},
        {"sign-in refused on send", refuse, &TRBSForm::SendBtn, "Ошибка авторизации"},
        {"error status of a list", down, &TRBSForm::UpdateBtn, "Ошибка"},
        {"error status of an add", down, &TRBSForm::SendBtn, "Ошибка"},
        {"unreadable list", broken, &TRBSForm::UpdateBtn, "Обмен с РосБизнесСофт"},
        {"no answer", silent, &TRBSForm::UpdateBtn, "Ошибка подключения"},
    };
    CrmConnection::TimeoutSeconds = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new connection for the short time-out: the window's is the one
        // made when it opened, so the time-out case opens a new window.
        TRBSForm* x = w;
        if (QString::fromUtf8(c.name) == u"no answer") {
            // The script of the preceding case still answers every list with broken XML. It is
            // removed so that the new window opens and loads normally, and only the click below
            // meets the silence.
            crm.setScript({});
            x = open();
            ASSERT_TRUE(x);
        }
        // Messages of earlier cases are dropped, or a title left by one case could satisfy the
        // next.
        messages->shown.clear();
        crm.setScript(c.script);
        (x->*c.button)->click();
        settle();
        EXPECT_TRUE(idle(x));
        ASSERT_FALSE(titles().isEmpty());
        EXPECT_TRUE(titles().contains(QString::fromUtf8(c.title))) << titles().join(u'\n').toStdString();
    }
    // The time-out is static and outlives this test, so later tests in the same process get the
    // long value again.
    CrmConnection::TimeoutSeconds = 100;
    crm.setScript({});
    // The window reports these failures itself; none may reach the application's error reporter.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(RBSWindow, ARunRefusesTheCloseAndABadCellStoresNothing)
{
    storeAccount(crm.url());
    // "abc" is not a number, so this vehicle makes the import fail, though the client before it is
    // good.
    crm.add(QStringLiteral("references.transports"), {{QStringLiteral("id"), QStringLiteral("40")}, {QStringLiteral("gos_number"), QStringLiteral("А1")},
                                                      {QStringLiteral("length"), QStringLiteral("abc")}});
    TRBSForm* w = open();
    ASSERT_TRUE(w);
    bool triedClose = false;
    // Starts as true, so the check below fails if the handler never runs.
    bool closed = true;
    crm.setScript([&](const test::CrmRequest& q) -> std::optional<test::FakeAnswer> {
        Q_UNUSED(q);
        return std::nullopt;
    });
    // While the import goes, the close is refused.
    QObject::connect(w->PB, &QProgressBar::valueChanged, w, [&] {
        // The bar changes many times in a run; the flag keeps it to one attempt, made inside the
        // import while its transaction is open.
        if (!triedClose) {
            triedClose = true;
            EXPECT_FALSE(w->CancelBtn->isEnabled());
            w->CloseWindow();
            closed = desk->ActiveChild() != w;
        }
    });
    w->GetBtn->click();
    settle();
    EXPECT_TRUE(triedClose);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(idle(w));
    EXPECT_TRUE(titles().contains(QStringLiteral("Ошибка")));
    // Company 11 was readable, yet it is not stored either: the bad vehicle undoes the whole
    // import.
    EXPECT_EQ(count(QStringLiteral("select ID from Клиенты where RBS_ID=11")), 0);
    // Idle again, the window closes.
    w->CancelBtn->click();
    // The closed window is gone only after its deferred deletion, so the events are run before the
    // desktop is asked for its active child.
    settle();
    EXPECT_FALSE(qobject_cast<TRBSForm*>(desk->ActiveChild()));
}

// "Получить" holds its transaction open while the bar is drawn: a save in
// another window meanwhile would go into it and be undone with it when a
// later row fails. The other window's click is dropped during the run, so
// every save that ran is stored; after the run the other window takes
// clicks again.
TEST_F(RBSWindow, WhileGetRunsOnlyItsWindowTakesInput)
{
    storeAccount(crm.url());
    // A vehicle whose length does not read ends the run after the clients.
    crm.add(QStringLiteral("references.transports"), {{QStringLiteral("id"), QStringLiteral("40")}, {QStringLiteral("gos_number"), QStringLiteral("А1")},
                                                      {QStringLiteral("length"), QStringLiteral("abc")}});
    TRBSForm* w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(idle(w));
    // A separate top-level button stands in for a second window of the program.
    QPushButton other(QStringLiteral("Сохранить"));
    int saves = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] {
        ++saves;
        // The insert uses the same database object as the fixture, so during the run it would land
        // in the open transaction.
        Query(m_db->db(), QStringLiteral("insert into Группы (Наименование) values ('Сохранено в другом окне')")).exec();
    });
    other.show();
    // The press and release are posted, not sent: they wait in the queue until the import
    // processes events. A direct click() would run at once, before "Получить" had started.
    const auto postClick = [](QWidget* button) {
        const QPointF at(button->width() / 2.0, button->height() / 2.0);
        const QPointF global = button->mapToGlobal(at);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    };
    const QString stored = QStringLiteral("select ID from Группы where Наименование='Сохранено в другом окне'");

    // Queued before the import starts, so the run itself meets the click.
    postClick(&other);
    w->GetBtn->click();
    settle();
    EXPECT_TRUE(idle(w));
    EXPECT_TRUE(titles().contains(QStringLiteral("Ошибка")));
    EXPECT_EQ(count(QStringLiteral("select ID from Клиенты where RBS_ID=11")), 0);
    EXPECT_EQ(saves, 0) << "the other window's click reached it during the run";
    EXPECT_EQ(count(stored), saves) << "a save made during the run was undone with it";

    // The same click once the run is over: `saves` goes from 0 to 1 and the row stays stored.
    postClick(&other);
    settle();
    EXPECT_EQ(saves, 1) << "the other window stays deaf after the run";
    EXPECT_EQ(count(stored), saves);
}

TEST_F(RBSWindow, TheCommandNeedsTheRightToManageUsers)
{
    storeAccount(crm.url());
    // The account is stored, so the missing right alone keeps the command from running and the CRM
    // from being asked.
    ctx.rights().ACCESS_CONTROL_USER = false;
    desk->ApplyRights();
    EXPECT_FALSE(desk->Command(cmd::RBSCRMBtn)->isVisible());
    EXPECT_FALSE(open());
    EXPECT_TRUE(crm.requests().isEmpty());
}
