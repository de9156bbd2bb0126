// Rights as a table, through the program on both databases: users made with
// their profiles by the administration's stores, each signs in through the
// sign-in window, and every command of the table is tried as the ribbon and
// the favourites try it: it runs (its window opens) or is refused with the
// access message, and its button shows exactly when it runs. A profile
// changed meanwhile reaches the user at the next sign-in; the scope given in
// the card is the session's; "Печатать" offers only the requests the profile
// may print.
#include "admin/RightsProfiles.h"
#include "admin/Users.h"
#include "admin/windows/AdminCommands.h"
#include "app/ProgramCommands.h"
#include "documents/windows/PrintConfirmUnit.h"
#include "platform/db/Query.h"
#include "shell/CommandRights.h"
#include "shell/RightsList.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/MessageInformationUnit.h"
#include "startup/SignIn.h"
#include "startup/windows/DesktopLife.h"
#include "startup/windows/DesktopShow.h"
#include "startup/windows/LoginUnit.h"
#include "support/ModalAnswerer.h"
#include "support/TestDatabase.h"
#include "ui/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;

namespace {

// Deferred deletes are sent explicitly because processEvents alone does not reliably deliver them
// outside a running event loop. Handling an event can post further ones, hence several rounds.
void flush()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The profiles of the table and their rights.
struct ProfileDef {
    const char* name;
    QStringList rights;
};

// The administrator's profile is not listed, since it is already in the test database; SetUp only
// adds its login to the map.
const QList<ProfileDef>& profiles()
{
    static const QList<ProfileDef> list = {
        {"Менеджер", {"ACCESS_EDITOR_CLT", "ACCESS_ORDER_NEW", "ACCESS_EDITOR_DSP"}},
        {"Кадровик", {"ACCESS_CONTROL_USER"}},
        {"Аудитор", {"ACCESS_CONTROL_ACTION", "ACCESS_CONTROL_STATUS"}},
    };
    return list;
}

struct CommandDef {
    CommandId command;
    // The name FindChildWindow is asked for after the command has run.
    const char* window;  // the child window it opens
};

const QList<CommandDef>& commands()
{
    static const QList<CommandDef> list = {
        {cmd::UserManagerBtn, "UserManagerForm"},     {cmd::StatusManagerBtn, "StatusManagerForm"},
        {cmd::ProtocolBtn, "ActionsKeeperForm1"},      {cmd::ClientManagerBtn, "ClientManagerForm"},
        {cmd::DispManagerBtn, "DispManagerForm"},
    };
    return list;
}

// The table: profile → command → runs.
bool expected(const QString& profile, CommandId c)
{
    // Written out by hand rather than derived from the profiles' rights, so that a wrong link
    // between a command and its right shows up. A profile not in the table is allowed nothing.
    static const QHash<QString, QList<CommandId>> allowed = {
        {QStringLiteral("Администратор"),
         {cmd::UserManagerBtn, cmd::StatusManagerBtn, cmd::ProtocolBtn, cmd::ClientManagerBtn, cmd::DispManagerBtn}},
        {QStringLiteral("Менеджер"), {cmd::ClientManagerBtn, cmd::DispManagerBtn}},
        {QStringLiteral("Кадровик"), {cmd::UserManagerBtn}},
        {QStringLiteral("Аудитор"), {cmd::StatusManagerBtn, cmd::ProtocolBtn}},
    };
    return allowed.value(profile).contains(c);
}

}  // namespace

// Works with two contexts on one database: admin makes and changes profiles and users, while
// signIn builds a fresh ctx, service and desk for the user under test. A change made through admin
// therefore reaches the desktop only by way of the database.
class RightsThroughTheProgram : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        admin.db().open(tdb().params());
        admin.session().UserID = 1;
        // The stores check the rights of the context they are given, so admin needs its rights
        // loaded before the first profile is created.
        admin.rights().LoadRights(admin.db(), 1);
        for (const ProfileDef& p : profiles())
            addProfile(QString::fromUtf8(p.name), p.rights);
        logins.insert(QStringLiteral("Администратор"), test::kAdminLogin);
    }
    // A profile with these rights and a user who holds it (password "пароль").
    void addProfile(const QString& name, const QStringList& rights)
    {
        // The order matters: Create yields the ID that both the grants and the user card refer to.
        // Save refuses a profile without a single right, so the list must not be empty. A failed
        // ASSERT leaves only this helper, not the test that called it.
        RightsProfileStore store(admin);
        int id = 0;
        ASSERT_FALSE(store.Create(name, &id));
        ProfileGrants g;
        for (const QString& r : rights)
            g.byKey.insert(r, {false, true});
        ASSERT_FALSE(store.Save(id, g, {}));
        UserCard c;
        c.FullName = name + QStringLiteral(" Петров");
        // The login is the first five letters in lower case, "Менеджер" giving "менед". Profiles
        // added in one test must differ within those letters, or their users would share a login.
        c.Login = name.left(5).toLower();
        c.Status_ID = id;
        ASSERT_FALSE(UserStore(admin).Save(c, QStringLiteral("пароль"), QStringLiteral("пароль"), false).refusal);
        profileIds.insert(name, id);
        logins.insert(name, c.Login);
    }
    void TearDown() override
    {
        // The signed-in desktop goes first and admin's connection next, so that neither is still
        // open when the base class tears down.
        signOut();
        admin.db().close();
        DbTest::TearDown();
    }

    // A main window of a new run, signed in through the sign-in window.
    bool signIn(const QString& loginName, const QString& password)
    {
        // Ending the former run first means that rights and session are read anew, even when the
        // same user signs in again.
        signOut();
        ctx = std::make_unique<AppContext>();
        ctx->db().open(tdb().params());
        ctx->env().InternetServer = server();
        ctx->env().ProgramDir = tdb().dir().path() + u'/';
        ctx->env().WorkDir = ctx->env().ProgramDir;
        if (!server())
            ctx->env().WorkBase = tdb().params().filePath;
        desk = std::make_unique<TDesktopForm>(*ctx);
        life = new TDesktopLife(*desk);
        desk->InstallSharedDialogs();
        desk->MainMenu->beginUpdate();
        BindStartupCommands(*desk, *life);
        BindProgramCommands(*desk);
        desk->MainMenu->endUpdate();
        desk->resize(1366, 768);
        desk->show();
        Workstation ws;
        ws.computerName = QStringLiteral("rights");
        ws.workstationId = QStringLiteral("rights");
        ws.otherInstanceRunning = [] { return false; };
        service = std::make_unique<SignInService>(ctx->db(), server(), false, ws, nullptr, QStringLiteral("rights"));
        TLoginForm login(*service, ctx->settings(), ctx->session(), &ctx->options().MY_FAV_LIST);
        // Set before the button is clicked, so that the window can hand over to the desktop during
        // the sign-in.
        login.UserAuthorization = [this] { life->UserAuthorization(); };
        login.FormShow();
        login.Login->setText(loginName);
        login.Password->setText(password);
        {
            // The click runs its handler at once, and a modal dialog opened there would hold up
            // the test until something answered it.
            test::ModalAnswerer ok;
            login.OKBtn->click();
            flush();
        }
        flush();
        return login.signedIn();
    }
    // Tries a command as the ribbon would: whether it ran (its window
    // opened) or was refused with the access message.
    bool tryCommand(const CommandDef& c, QStringList* titles)
    {
        test::ModalAnswerer answer;
        const bool ran = desk->RunCommand(c.command);
        flush();
        *titles = answer.titles;
        // Checked before CloseAll, which then clears the desktop so that a window left from this
        // command cannot pass for the next one's.
        if (ran) {
            EXPECT_NE(desk->FindChildWindow(QString::fromLatin1(c.window)), nullptr) << c.window;
        }
        desk->Host().CloseAll();
        flush();
        return ran;
    }
    // desk and service were both built on ctx, so ctx goes last; the flush then delivers the
    // deletions still pending. Calling it with nobody signed in does no harm, as the pointers are
    // then empty.
    void signOut()
    {
        desk.reset();
        service.reset();
        ctx.reset();
        flush();
    }

    AppContext admin;
    QHash<QString, int> profileIds;
    QHash<QString, QString> logins;
    // Declared in this order so that destruction, which runs backwards, also takes desk and
    // service before ctx.
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<SignInService> service;
    std::unique_ptr<TDesktopForm> desk;
    // Usable only while desk exists: signIn sets it anew, and signOut does not clear it.
    TDesktopLife* life = nullptr;
};

// Four profiles with five commands each. For "Кадровик" the user manager must be visible and open,
// while the other four must be hidden and refused with exactly one message, the access one.
TEST_P(RightsThroughTheProgram, EachProfileRunsExactlyItsCommands)
{
    QStringList names = {QStringLiteral("Администратор")};
    for (const ProfileDef& p : profiles())
        names << QString::fromUtf8(p.name);
    for (const QString& profile : names) {
        SCOPED_TRACE(profile.toStdString());
        const QString password = profile == u"Администратор" ? test::kAdminPassword : QStringLiteral("пароль");
        ASSERT_TRUE(signIn(logins.value(profile), password));
        for (const CommandDef& c : commands()) {
            SCOPED_TRACE(CommandName(c.command).toStdString());
            const bool allowed = expected(profile, c.command);
            EXPECT_EQ(desk->Command(c.command)->isVisible(), allowed);
            QStringList titles;
            EXPECT_EQ(tryCommand(c, &titles), allowed);
            if (!allowed) {
                EXPECT_EQ(titles, QStringList{kAccessDeniedTitle});
            }
        }
    }
}

TEST_P(RightsThroughTheProgram, AChangedProfileReachesTheUserAtTheNextSignIn)
{
    const QString login = logins.value(QStringLiteral("Кадровик"));
    ASSERT_TRUE(signIn(login, QStringLiteral("пароль")));
    const CommandDef status{cmd::StatusManagerBtn, "StatusManagerForm"};
    QStringList titles;
    EXPECT_FALSE(tryCommand(status, &titles));
    // The administrator grants the right meanwhile.
    RightsProfileStore store(admin);
    const int id = profileIds.value(QStringLiteral("Кадровик"));
    ProfileGrants g = store.Load(id);
    g.byKey[QStringLiteral("ACCESS_CONTROL_STATUS")].change = true;
    ASSERT_FALSE(store.Save(id, g, {}));
    // Still refused, because the running session keeps the rights it read at sign-in; only the new
    // sign-in below picks up the grant.
    EXPECT_FALSE(tryCommand(status, &titles));
    ASSERT_TRUE(signIn(login, QStringLiteral("пароль")));
    EXPECT_TRUE(tryCommand(status, &titles));
}

// "Печатать" builds its confirmation anew each time: a request the user may
// not print is neither ticked nor shown, though the client's is ticked as
// the dialog is made.
TEST_P(RightsThroughTheProgram, ThePrintConfirmationOffersOnlyTheRequestsTheUserMayPrint)
{
    struct Case {
        const char* profile;
        const char* right;
        bool client, performer;
    };
    for (const Case& c : {Case{"Клиентские заявки", "ACCESS_ORDER_PRINT", true, false},
                          Case{"Заявки исполнителям", "ACCESS_ORDER_PRINT_WRK", false, true}}) {
        SCOPED_TRACE(c.profile);
        const QString profile = QString::fromUtf8(c.profile);
        addProfile(profile, {QString::fromLatin1(c.right)});
        ASSERT_TRUE(signIn(logins.value(profile), QStringLiteral("пароль")));
        QStringList boxes;
        test::ModalAnswerer answer([&](QDialog* d) {
            // The boxes are noted while the dialog is open, and it is then rejected, so nothing
            // gets confirmed. isHidden tells the box's own state, whereas isVisible would also
            // depend on its parents.
            if (auto* p = qobject_cast<TPrintConfirmForm*>(d))
                for (const QCheckBox* b : {p->CLT, p->WRK})
                    boxes << b->objectName() + QString::fromLatin1(b->isChecked() ? "+" : "-")
                                 + QString::fromLatin1(b->isHidden() ? " hidden" : "");
            d->reject();
        });
        ASSERT_TRUE(desk->RunCommand(cmd::OrderPrintBtn));
        flush();
        const auto box = [](const char* name, bool offered, bool ticked) -> QString {
            return QString::fromLatin1(name) + QString::fromLatin1(ticked ? "+" : "-")
                   + QString::fromLatin1(offered ? "" : " hidden");
        };
        // The performer's box is never ticked beforehand, even when offered. The first case thus
        // gives "CLT+" and "WRK- hidden", the second "CLT- hidden" and "WRK-".
        EXPECT_EQ(boxes, (QStringList{box("CLT", c.client, c.client), box("WRK", c.performer, false)}));
    }
}

TEST_P(RightsThroughTheProgram, TheScopeOfTheCardIsTheSessions)
{
    UserStore users(admin);
    std::optional<UserCard> c;
    // The user is found by the full name addProfile gave, which begins with the profile's name.
    for (const UserRow& r : users.List())
        if (r.FullName.startsWith(QStringLiteral("Менеджер")))
            c = users.Load(r.ID);
    ASSERT_TRUE(c);
    c->UserFirmList = QStringLiteral("1");
    c->OnlyOwnClients = true;
    c->PreorderLimit = true;
    // The card holds 100000 kopecks, and the session must show the same limit as 1000.0 roubles.
    c->SumMonLimit = Money::fromKopecks(100000);
    // The empty passwords leave the stored one as it was, which the sign-in below relies on.
    ASSERT_FALSE(users.Save(*c, {}, {}, false).refusal);
    ASSERT_TRUE(signIn(c->Login, QStringLiteral("пароль")));
    const Session& s = ctx->session();
    EXPECT_EQ(s.UserID, c->ID);
    EXPECT_EQ(s.UserFirmList, "1");
    EXPECT_TRUE(s.PreorderLimit);
    EXPECT_DOUBLE_EQ(s.SumMonLimit, 1000.0);
    EXPECT_TRUE(s.UserCond.contains(QString::number(c->ID)));
    // A deactivated user no longer signs in.
    ASSERT_FALSE(users.Deactivate(c->ID));
    // Login and password are the same as in the successful sign-in above, so only the deactivation
    // can account for the refusal.
    EXPECT_FALSE(signIn(c->Login, QStringLiteral("пароль")));
}

KV_INSTANTIATE_DB_TEST(RightsThroughTheProgram);
