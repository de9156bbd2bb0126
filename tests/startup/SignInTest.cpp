/*
 * Runs the sign-in service against a test database and checks both what it returns and what it
 * leaves behind: the session mark (ST and PC) on the user's row, the remembered login in Автовход,
 * the password in a fake keyring and the open-order marks. A refusal comes back as a message, a
 * success as an empty optional with the caller's Session filled. Helpers write user, session and
 * log rows directly, so a test can set the age and holder of a session without waiting. The later
 * tests play two workstations by giving Workstation values different identifiers, then run the old
 * one's exit code after the other has taken over.
 */
#include "platform/db/Query.h"
#include "order/OpenOrderMarks.h"
#include "platform/sys/PasswordHash.h"
#include "shell/AppContext.h"
#include "startup/SignIn.h"
#include "support/Contender.h"
#include "support/TestDatabase.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

namespace {

// In-memory keyring. Clearing `available` makes reads return nothing and writes fail while `items`
// keeps its content, so a test can switch the keyring off for one sign-in and afterwards see what
// had really been stored.
class FakeSecrets : public SecretStore {
public:
    bool available = true;
    QHash<QString, QString> items;
    std::optional<QString> read(const QString& key) override
    {
        if (!available || !items.contains(key))
            return std::nullopt;
        return items.value(key);
    }
    bool write(const QString& key, const QString& secret) override
    {
        if (!available)
            return false;
        items.insert(key, secret);
        return true;
    }
    void remove(const QString& key) override { items.remove(key); }
};

// Describes this workstation with a fixed name and identifier. The service tells its own session
// from a foreign one by the identifier, so two calls count as the same workstation until a test
// overwrites workstationId. The lambda copies otherCopy, since it is called after this function
// has returned.
Workstation here(bool otherCopy = false)
{
    Workstation w;
    w.computerName = "PC-01";
    w.workstationId = "ABCDEF0123456789ABCD";
    w.otherInstanceRunning = [otherCopy] { return otherCopy; };
    return w;
}

// Inserts a user with no session (ST=0) and no own-orders restriction, and returns the new ID. The
// password is stored hashed, as the sign-in expects, and booleans go through the dialect because
// backends write them differently.
int addUser(db::Database& db, const QString& login, const QString& password, bool active = true)
{
    Query q(db, "insert into Пользователи (ФИО, Логин, Пароль, Status_ID, Active, OnlyOwnOrders, ST) "
                "values (:ФИО, :Логин, :Пароль, 1, :Active, :Own, 0)");
    q.bind("ФИО", "Сотрудник " + login)
        .bind("Логин", login)
        .bind("Пароль", hashPassword(password))
        .bind("Active", db.dialect().GetBool(active))
        .bind("Own", db.dialect().GetBool(false))
        .exec();
    return int(q.lastInsertId());
}

// Forges the session mark: st 1 with an identifier makes that workstation the holder, st 0 ends
// the session. It bypasses the service, so no log row is written and none of the sign-in rules
// apply.
void setSession(db::Database& db, int user, int st, const QString& pc)
{
    Query q(db, "update Пользователи set ST=:ST, PC=:PC where ID=:ID");
    q.bind("ST", st).bind("PC", pc).bind("ID", user).exec();
}

// Adds a sign-in log row with a chosen time. The age of a foreign session is measured from the
// log, so this row decides whether the session can be taken over.
void logAt(db::Database& db, int user, const QDateTime& at)
{
    Query q(db, "insert into Протокол (Действие, User_ID, ДатаВремя) values ('Вход в систему', :U, :T)");
    q.bind("U", user).bind("T", at).exec();
}

}  // namespace

// Each service() call builds a new service, so whatever one sign-in passes on to the next goes
// through the database or `secrets`. The server flag is an argument of its own and does not follow
// the backend under test; tests that need the two to agree pass server() instead.
class SignInTest : public DbTest {
protected:
    SignInService service(bool server = false, bool terminal = false, bool otherCopy = false)
    {
        return SignInService(db(), server, terminal, here(otherCopy), &secrets, "db");
    }
    FakeSecrets secrets;
    SignInService::Prefill box;  // remember box visible and ticked, as designed
};
KV_INSTANTIATE_DB_TEST(SignInTest);

TEST_P(SignInTest, RefusalsAndASuccessfulSignIn)
{
    addUser(db(), "ivanov", "Верный-1");
    const int inactive = addUser(db(), "gone", "Верный-1", false);
    (void)inactive;
    struct Case {
        QString login, password;
        SignInMessage expected;
    };
    // An inactive user gets the same text as a wrong password. "верный-1" differs from the real
    // password only in the case of its first letter and is refused, whereas the login is accepted
    // further down as "IVANOV". The entries with quotes must be compared as plain text and match
    // no user.
    const Case refusals[] = {
        {"", "x", SignInService::emptyFields()},
        {"ivanov", "", SignInService::emptyFields()},
        {"ivanov", "неверный", SignInService::wrongCredentials()},
        {"ivanov", "верный-1", SignInService::wrongCredentials()},
        {"gone", "Верный-1", SignInService::wrongCredentials()},
        {"' or '1'='1", "' or '1'='1", SignInService::wrongCredentials()},
        {"ivanov' --", "x", SignInService::wrongCredentials()},
    };
    for (const Case& c : refusals) {
        Session s;
        const auto r = service().SignIn(c.login, c.password, box, s, nullptr);
        ASSERT_TRUE(r.has_value()) << c.login.toStdString();
        EXPECT_EQ(r->text, c.expected.text) << c.login.toStdString();
        // A refusal must leave the session without a user, so UserID keeps its initial 0.
        EXPECT_EQ(s.UserID, 0);
    }

    // Plants an open-order mark as if left over from an earlier run; the sign-in has to clear it,
    // which the count of 0 below confirms. The literal 2 is the ID that ivanov, the first user
    // added here, is expected to get.
    db().exec("insert into UseNow (Order_ID, User_ID) values (5, 2)");
    Session s;
    QStringList fav;
    ASSERT_FALSE(service().SignIn("IVANOV", "Верный-1", box, s, &fav).has_value());
    EXPECT_EQ(s.UserID, 2);
    EXPECT_EQ(s.UserLogin, "ivanov");
    EXPECT_EQ(s.UserFullName, "Сотрудник ivanov");
    Query u(db(), "select ST, PC from Пользователи where ID=2");
    u.open();
    EXPECT_EQ(u.integer("ST"), 1);
    EXPECT_EQ(u.str("PC"), "ABCDEF0123456789ABCD");
    Query marks(db(), "select count(*) as N from UseNow where User_ID=2");
    marks.open();
    EXPECT_EQ(marks.integer("N"), 0);
    // The password never reaches the shared database.
    Query a(db(), "select * from Автовход");
    a.open();
    ASSERT_EQ(a.recordCount(), 1);
    EXPECT_EQ(a.str("UserLogin"), "IVANOV");
    EXPECT_EQ(a.str("UserPassword"), "");
    EXPECT_TRUE(a.boolean("SavePassword"));
    // The keyring key is the service's last argument and the login in lower case, joined by "|",
    // although the login was typed as "IVANOV". Typing it in another case therefore finds the same
    // password.
    EXPECT_EQ(secrets.items.value("db|ivanov"), "Верный-1");
}

TEST_P(SignInTest, SessionHeldByAnotherWorkstation)
{
    const int user = addUser(db(), "petrov", "p");
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    struct Case {
        const char* what;
        QString pc;
        // A value of -2 also means no log row, but with the user's session not open (ST=0), which
        // leaves the second copy as the only possible ground for refusal.
        qint64 minutesAgo;  // -1: no log row
        bool server, terminal, otherCopy;
        bool refused;
        QString title;
    };
    // The limit is two full hours: at 119 minutes the other workstation still holds the session,
    // at 120 it can be taken over. Without a log row the age is unknown and the session counts as
    // held. Terminal mode skips both the session check and the second-copy check, and a second
    // copy is refused only when the server flag is off.
    const Case cases[] = {
        {"1 h 59 min", "OTHER", 119, false, false, false, true, "Техническое ограничение"},
        {"2 h 0 min", "OTHER", 120, false, false, false, false, ""},
        {"same workstation", "ABCDEF0123456789ABCD", 1, false, false, false, false, ""},
        {"no log row", "OTHER", -1, false, false, false, true, "Техническое ограничение"},
        {"terminal mode", "OTHER", 1, false, true, true, false, ""},
        {"second copy, file", "", -2, false, false, true, true, "Техническое ограничение"},
        {"second copy, server", "", -2, true, false, true, false, ""},
        {"server keeps the lock", "OTHER", 30, true, false, false, true, "Техническое ограничение"},
    };
    for (const Case& c : cases) {
        // An admitted case leaves its own session mark and earlier cases leave log rows, so both
        // are reset before each case. Otherwise a newer row from a previous case would decide the
        // age.
        db().exec("delete from Протокол");
        setSession(db(), user, c.minutesAgo == -2 ? 0 : 1, c.pc);
        if (c.minutesAgo >= 0)
            logAt(db(), user, now.addSecs(-60 * c.minutesAgo));
        Session s;
        const auto r = service(c.server, c.terminal, c.otherCopy).SignIn("petrov", "p", box, s, nullptr, now);
        EXPECT_EQ(r.has_value(), c.refused) << c.what;
        if (r) {
            EXPECT_EQ(r->title, c.title) << c.what;
        }
    }
    // The second copy and the lock have their own texts.
    setSession(db(), user, 0, "");
    auto r = service(false, false, true).SignIn("petrov", "p", box, *std::make_unique<Session>(), nullptr, now);
    EXPECT_EQ(r->text, SignInService::secondCopy().text);
    // The log row of the last case, 30 minutes old, is still there, so the session is well within
    // the two hours and the refusal is about the lock, not the second copy.
    setSession(db(), user, 1, "OTHER");
    r = service().SignIn("petrov", "p", box, *std::make_unique<Session>(), nullptr, now);
    EXPECT_EQ(r->text, SignInService::sessionLocked().text);
}

TEST_P(SignInTest, WhatThisComputerRemembers)
{
    addUser(db(), "sidorov", "s-1");
    Session session;
    SettingsStore settings(db(), session);

    // Nothing remembered yet: the box as designed, focus on the login.
    auto p = service().LoadPrefill(settings);
    EXPECT_TRUE(p.savePasswordVisible);
    EXPECT_EQ(p.login, "");
    EXPECT_EQ(p.focus, SignInService::Prefill::Focus::Login);

    // Ticked: login and password come back (the password from the keyring).
    Session s;
    // This and the later sign-ins succeed although the user's session is never ended in between,
    // because they come from the workstation that already holds it.
    ASSERT_FALSE(service().SignIn("sidorov", "s-1", box, s, nullptr).has_value());
    p = service().LoadPrefill(settings);
    EXPECT_EQ(p.login, "sidorov");
    EXPECT_EQ(p.password, "s-1");
    EXPECT_EQ(p.focus, SignInService::Prefill::Focus::Remember);

    // Unticked: only the login, and the keyring forgets the password.
    SignInService::Prefill unticked = box;
    unticked.savePasswordChecked = false;
    ASSERT_FALSE(service().SignIn("sidorov", "s-1", unticked, s, nullptr).has_value());
    EXPECT_TRUE(secrets.items.isEmpty());
    p = service().LoadPrefill(settings);
    EXPECT_FALSE(p.savePasswordChecked);
    EXPECT_EQ(p.login, "sidorov");
    EXPECT_EQ(p.password, "");
    EXPECT_EQ(p.focus, SignInService::Prefill::Focus::Password);

    // No keyring: the password is not remembered.
    secrets.available = false;
    ASSERT_FALSE(service().SignIn("sidorov", "s-1", box, s, nullptr).has_value());
    // The keyring is switched on again before the prefill is read. An empty password then shows
    // that nothing was stored, not merely that the keyring could not be read.
    secrets.available = true;
    p = service().LoadPrefill(settings);
    EXPECT_EQ(p.password, "");

    // NoSaveLogin with the box visible and ticked: still prefilled and saved.
    settings.SaveConstantValue("NoSaveLogin", "1");
    ASSERT_FALSE(service().SignIn("sidorov", "s-1", box, s, nullptr).has_value());
    p = service().LoadPrefill(settings);
    EXPECT_TRUE(p.loginTag);
    EXPECT_EQ(p.login, "sidorov");
    EXPECT_EQ(p.password, "s-1");

    // NoSavePassword and NoSaveLogin: nothing prefilled, nothing written,
    // and the password the keyring kept from before is forgotten.
    ASSERT_FALSE(secrets.items.isEmpty());
    // The prefill loaded next, with its hidden remember box, is what the following sign-in
    // receives in place of `box`. Автовход is emptied first, so a count of 0 proves that this
    // sign-in wrote no row, and the assertion above makes sure there was a password to forget.
    settings.SaveConstantValue("NoSavePassword", "1");
    p = service().LoadPrefill(settings);
    EXPECT_FALSE(p.savePasswordVisible);
    EXPECT_EQ(p.login, "");
    db().exec("delete from Автовход");
    ASSERT_FALSE(service().SignIn("sidorov", "s-1", p, s, nullptr).has_value());
    Query a(db(), "select count(*) as N from Автовход");
    a.open();
    EXPECT_EQ(a.integer("N"), 0);
    EXPECT_TRUE(secrets.items.isEmpty());
}

TEST_P(SignInTest, TwoWorkstationsSigningInAtOnce)
{
    // The other workstation is in the middle of its sign-in (its transaction
    // is held open) when this one signs in: this one waits for it, then
    // sees what it wrote.
    addUser(db(), "petrov", "p");
    addUser(db(), "sidorov", "s");
    struct Case {
        const char* what;
        bool terminal;
        QString theirLogin, theirPassword, theirComputer;
        QString ourLogin, ourPassword;
        bool refused;
    };
    const Case cases[] = {
        // The session mark: one of the two gets in.
        {"one user, two computers", false, "petrov", "p", "PC-02", "petrov", "p", true},
        // What a computer remembers: one row for it, the later sign-in's.
        {"two users, one computer", true, "sidorov", "s", "PC-01", "petrov", "p", false},
    };
    for (const Case& c : cases) {
        // The first case leaves a session mark and a remembered login behind; the second must
        // start without them.
        db().exec("update Пользователи set ST=0, PC=''");
        db().exec("delete from Автовход");
        auto other = tdb().openSecond();
        Workstation theirs = here();
        theirs.computerName = c.theirComputer;
        theirs.workstationId = "FEDCBA9876543210FEDC";
        // Declared after `other`, so that an early return from an assertion destroys the
        // transaction before the connection it refers to.
        db::Transaction hold(*other);
        Session s;
        ASSERT_FALSE(SignInService(*other, server(), c.terminal, theirs, nullptr, "db")
                         .SignIn(c.theirLogin, c.theirPassword, box, s, nullptr)
                         .has_value())
            << c.what;

        // Filled in by the contender while this test goes on, so it must not be read until
        // finish() has returned.
        std::optional<SignInMessage> ours;
        test::Contender we(tdb(), [&](db::Database& conn) {
            Session mine;
            ours = SignInService(conn, server(), c.terminal, here(), nullptr, "db")
                       .SignIn(c.ourLogin, c.ourPassword, box, mine, nullptr);
        });
        // The wait has to be observed before the commit, because the commit is what lets the
        // contender go on. The result is kept and checked once both sides are done.
        const bool waited = we.waitUntilBlocked(*other);
        hold.commit();
        EXPECT_NO_THROW(we.finish()) << c.what;
        EXPECT_TRUE(waited) << c.what;
        EXPECT_EQ(ours.has_value(), c.refused) << c.what;
        if (ours && c.refused) {
            EXPECT_EQ(ours->text, SignInService::sessionLocked().text) << c.what;
        }
        Query a(db(), "select PCNetName, UserLogin from Автовход where PCNetName='PC-01'");
        a.open();
        // In the refused case the other side signed in as PC-02 and this one wrote nothing, so
        // PC-01 has no row. In the other case both sides use the name PC-01, and one row must
        // remain, holding the login of the later sign-in.
        EXPECT_EQ(a.recordCount(), c.refused ? 0 : 1) << c.what;
        if (!c.refused) {
            EXPECT_EQ(a.str("UserLogin"), c.ourLogin) << c.what;
        }
    }
}

// A user deactivated on another workstation while this one signs in: the
// sign-in waits for that change and is then refused, as for any inactive user.
TEST_P(SignInTest, AUserDeactivatedDuringTheSignInIsRefused)
{
    const int user = addUser(db(), "petrov", "p");
    auto other = tdb().openSecond();
    db::Transaction hold(*other);
    Query off(*other, "update Пользователи set Active=:Active where ID=:ID");
    // The change stays uncommitted, so the sign-in below meets a row that is being changed and has
    // to wait for the outcome instead of going by the old Active value.
    off.bind("Active", other->dialect().GetBool(false)).bind("ID", user).exec();

    std::optional<SignInMessage> ours;
    Session mine;
    test::Contender we(tdb(), [&](db::Database& conn) {
        ours = SignInService(conn, server(), false, here(), nullptr, "db").SignIn("petrov", "p", box, mine, nullptr);
    });
    const bool waited = we.waitUntilBlocked(*other);
    hold.commit();
    EXPECT_NO_THROW(we.finish());
    EXPECT_TRUE(waited);
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(ours->text, SignInService::wrongCredentials().text);
    EXPECT_EQ(mine.UserID, 0);
    Query u(db(), "select ST from Пользователи where ID=:ID");
    u.bind("ID", user).open();
    EXPECT_EQ(u.integer("ST"), 0);
    Query a(db(), "select count(*) as N from Автовход");
    a.open();
    EXPECT_EQ(a.integer("N"), 0);
    EXPECT_TRUE(secrets.items.isEmpty());
}

TEST_P(SignInTest, BadScopeListRefusesTheSignIn)
{
    const int user = addUser(db(), "kozlov", "k");
    Query q(db(), "update Пользователи set UserGroup=:G where ID=:ID");
    // The value is not a list of numbers. It would close the bracket of an "in (...)" condition
    // early and widen what the user sees, so the sign-in refuses the user outright and leaves no
    // session mark.
    q.bind("G", "1) or (1=1").bind("ID", user).exec();
    Session s;
    const auto r = service().SignIn("kozlov", "k", box, s, nullptr);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->text, SignInService::badScope().text);
    Query st(db(), "select ST from Пользователи where ID=:ID");
    st.bind("ID", user).open();
    EXPECT_EQ(st.integer("ST"), 0);
}

// The session keeps the scope's text forms for the readers that append them.
TEST_P(SignInTest, ScopeReachesTheSession)
{
    const int user = addUser(db(), "orlov", "o");
    Query q(db(), "update Пользователи set UserGroup=:G, OnlyOwnOrders=:Own, ClientGroup=:C, UserFirmList=:F "
                  "where ID=:ID");
    q.bind("G", "3, 4").bind("Own", db().dialect().GetBool(true)).bind("C", "7").bind("F", "1,2").bind("ID", user);
    q.exec();
    Session s;
    ASSERT_FALSE(service().SignIn("orlov", "o", box, s, nullptr).has_value());
    // Shows how the columns combine: "3, 4" loses its space and becomes the Creator_ID list,
    // OnlyOwnOrders adds the user's own ID as an alternative, and the firm list "1,2" is appended
    // as a second condition.
    EXPECT_EQ(s.UserGroup, QString("and (Creator_ID in (3,4) or Creator_ID=%1) and (Фирма_ID in (1,2))").arg(user));
    EXPECT_EQ(s.UserCond, "and (Manager_ID in (7) or Manager_ID=-1)");
    EXPECT_EQ(s.UserFirmList, "1,2");
}

TEST_P(SignInTest, TheAgeOfAnotherWorkstationsSessionIsToldByTheDatabasesClock)
{
    const int user = addUser(db(), "petrov", "p");
    if (db().isServer()) {
        // A server whose clock runs hours off this computer's (another time
        // zone): the log rows it stamps are as old by its own clock.
        int hours = QDateTime::currentDateTime().offsetFromUtc() / 3600 + 5;
        // Keeps the offset at +12:00 or below while staying five hours from local time. At UTC+3
        // the sum is 8 and is used as it is; at UTC+10 it is 15 and becomes 5. In the latter case
        // a fresh row would look five hours old by this computer's clock, past the two-hour limit.
        if (hours > 12)
            hours -= 10;
        db().exec(QStringLiteral("SET time_zone = '%1%2:00'")
                      .arg(hours < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                      .arg(qAbs(hours), 2, 10, QChar(u'0')));
    }
    // The other workstation has just worked.
    setSession(db(), user, 1, "OTHER");
    Query q(db(), "insert into Протокол (Действие, User_ID, ДатаВремя) values ('Вход в систему', :U, Now())");
    q.bind("U", user).exec();
    Session s;
    // No time is passed, unlike in the tests with a fixed `now`, so the service has to take the
    // current time itself.
    const auto r = service().SignIn("petrov", "p", box, s, nullptr);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->text, SignInService::sessionLocked().text);
    Query st(db(), "select ST, PC from Пользователи where ID=:ID");
    st.bind("ID", user).open();
    EXPECT_EQ(st.integer("ST"), 1);
    EXPECT_EQ(st.str("PC"), "OTHER");
}

// This workstation sat idle for more than two hours and another one signed in
// as the same user: this workstation's exit leaves the new holder's session
// mark alone, so that a third sign-in is still refused.
TEST_P(SignInTest, AnExitAfterATakeOverLeavesTheNewHoldersSessionMark)
{
    const int user = addUser(db(), "petrov", "p");
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    AppContext ctx;
    ctx.db().open(tdb().params());
    ctx.env().InternetServer = server();
    ASSERT_FALSE(service().SignIn("petrov", "p", box, ctx.session(), &ctx.options().MY_FAV_LIST, now.addSecs(-3 * 3600))
                     .has_value());
    ctx.options().Load(ctx);
    logAt(db(), user, now.addSecs(-3 * 3600));

    Workstation theirs = here();
    theirs.computerName = "PC-02";
    theirs.workstationId = "FEDCBA9876543210FEDC";
    Session s;
    // The first session is three hours old by its log row, past the two-hour limit, so this
    // sign-in takes it over and PC now names the other workstation.
    ASSERT_FALSE(SignInService(db(), server(), false, theirs, nullptr, "db").SignIn("petrov", "p", box, s, nullptr, now)
                     .has_value());
    logAt(db(), user, now);  // its "Вход в систему"

    // Stands for the exit of the old workstation. Its session was replaced, so saving must leave
    // both ST and PC as the new holder set them.
    ctx.options().Save(ctx, SystemPagesShown{}, false);
    Query st(db(), "select ST, PC from Пользователи where ID=:ID");
    st.bind("ID", user).open();
    EXPECT_EQ(st.integer("ST"), 1);
    EXPECT_EQ(st.str("PC"), "FEDCBA9876543210FEDC");
    Session third;
    // One minute after the new holder's log row the session is still fresh, so this workstation is
    // refused in turn. Had the exit reset ST, it would have been let in.
    const auto r = SignInService(db(), server(), false, here(), nullptr, "db")
                       .SignIn("petrov", "p", box, third, nullptr, now.addSecs(60));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->text, SignInService::sessionLocked().text);

    // Still this workstation's own session: the exit ends it.
    setSession(db(), user, 1, here().workstationId);
    ctx.options().Save(ctx, SystemPagesShown{}, false);
    st.open();
    EXPECT_EQ(st.integer("ST"), 0);
}

// A workstation whose identifier could not be read marks its session with
// none: its exit still ends the session.
TEST_P(SignInTest, AnExitOfAWorkstationWithoutIdentifierEndsItsSession)
{
    const int user = addUser(db(), "petrov", "p");
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    Workstation nameless = here();
    nameless.workstationId = QString();
    AppContext ctx;
    ctx.db().open(tdb().params());
    ctx.env().InternetServer = server();
    ASSERT_FALSE(SignInService(db(), server(), false, nameless, nullptr, "db")
                     .SignIn("petrov", "p", box, ctx.session(), &ctx.options().MY_FAV_LIST, now)
                     .has_value());
    ctx.options().Load(ctx);
    ctx.options().Save(ctx, SystemPagesShown{}, false);
    Query st(db(), "select ST from Пользователи where ID=:ID");
    st.bind("ID", user).open();
    EXPECT_EQ(st.integer("ST"), 0);
}

// The favourites a workstation did not change are not written back at its
// exit over those of a workstation that took the session over meanwhile.
TEST_P(SignInTest, AnExitAfterATakeOverLeavesTheNewHoldersFavorites)
{
    const int user = addUser(db(), "petrov", "p");
    Query f(db(), "update Пользователи set Favorites=:F where ID=:ID");
    f.bind("F", "+AboutBtn\r\n").bind("ID", user).exec();
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    // Signs a workstation in on a connection and context of its own, like a separate running
    // program. It uses EXPECT because the fatal ASSERT macros cannot be used in a function that
    // returns a value.
    auto run = [&](const Workstation& ws, const QDateTime& at) {
        auto c = std::make_unique<AppContext>();
        c->db().open(tdb().params());
        c->env().InternetServer = server();
        EXPECT_FALSE(SignInService(c->db(), server(), false, ws, nullptr, "db")
                         .SignIn("petrov", "p", box, c->session(), &c->options().MY_FAV_LIST, at)
                         .has_value());
        c->options().Load(*c);
        return c;
    };
    auto idle = run(here(), now.addSecs(-3 * 3600));
    logAt(db(), user, now.addSecs(-3 * 3600));
    Workstation theirs = here();
    theirs.computerName = "PC-02";
    theirs.workstationId = "FEDCBA9876543210FEDC";
    auto taken = run(theirs, now);
    EXPECT_EQ(taken->options().MY_FAV_LIST, QStringList{"+AboutBtn"});
    taken->options().MY_FAV_LIST = {"+FindBtn", "AboutBtn"};
    taken->options().Save(*taken, SystemPagesShown{}, false);

    // The idle run still has the list it read at sign-in, "+AboutBtn". Writing that back would
    // undo the two entries saved by the new holder.
    idle->options().Save(*idle, SystemPagesShown{}, false);
    Query u(db(), "select Favorites from Пользователи where ID=:ID");
    u.bind("ID", user).open();
    EXPECT_EQ(u.str("Favorites"), "+FindBtn\r\nAboutBtn\r\n");

    // Favourites this run changed are written.
    idle->options().MY_FAV_LIST = {"+CRMBtn"};
    idle->options().Save(*idle, SystemPagesShown{}, false);
    u.open();
    EXPECT_EQ(u.str("Favorites"), "+CRMBtn\r\n");
}

// The orders the new holder of a taken-over session has open stay marked as
// open when the old workstation exits, so that colleagues are still asked
// before saving them.
TEST_P(SignInTest, AnExitAfterATakeOverLeavesTheNewHoldersOpenOrderMarks)
{
    const int user = addUser(db(), "petrov", "p");
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    AppContext ctx;
    ctx.db().open(tdb().params());
    ctx.env().InternetServer = server();
    ASSERT_FALSE(service().SignIn("petrov", "p", box, ctx.session(), nullptr, now.addSecs(-3 * 3600)).has_value());
    logAt(db(), user, now.addSecs(-3 * 3600));
    Workstation theirs = here();
    theirs.computerName = "PC-02";
    theirs.workstationId = "FEDCBA9876543210FEDC";
    Session s;
    ASSERT_FALSE(SignInService(db(), server(), false, theirs, nullptr, "db").SignIn("petrov", "p", box, s, nullptr, now)
                     .has_value());
    Query mark(db(), "insert into UseNow (Order_ID, User_ID) values (5, :U)");
    mark.bind("U", user).exec();

    // The mark inserted above names an order and a user but no workstation, so whose it is must be
    // judged by the holder in the user's row. Below, changing only that holder makes the same call
    // remove the mark.
    NoUseNow(ctx, -1);
    Query marks(db(), "select count(*) as N from UseNow where User_ID=:U");
    marks.bind("U", user).open();
    EXPECT_EQ(marks.integer("N"), 1);

    // Still this workstation's own session: its marks go.
    setSession(db(), user, 1, here().workstationId);
    NoUseNow(ctx, -1);
    marks.open();
    EXPECT_EQ(marks.integer("N"), 0);
}

// The window state the new holder of a taken-over session left at its exit
// is not written over by the late exit of the old workstation.
TEST_P(SignInTest, AnExitAfterATakeOverLeavesTheNewHoldersWindowState)
{
    const int user = addUser(db(), "petrov", "p");
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    AppContext ctx;
    ctx.db().open(tdb().params());
    ctx.env().InternetServer = server();
    ASSERT_FALSE(service().SignIn("petrov", "p", box, ctx.session(), &ctx.options().MY_FAV_LIST, now.addSecs(-3 * 3600))
                     .has_value());
    ctx.options().Load(ctx);
    logAt(db(), user, now.addSecs(-3 * 3600));
    Workstation theirs = here();
    theirs.computerName = "PC-02";
    theirs.workstationId = "FEDCBA9876543210FEDC";
    Session s;
    ASSERT_FALSE(SignInService(db(), server(), false, theirs, nullptr, "db").SignIn("petrov", "p", box, s, nullptr, now)
                     .has_value());
    // The new holder's exit: a normal window, and its session ended.
    Query left(db(), "insert into Настройки (User_ID, Параметр, Значение) values (:U, 'MaxWindowState', 0)");
    left.bind("U", user).exec();
    // ST is 0 but PC still names the other workstation. The old workstation must therefore
    // recognise from the identifier that the session is no longer its own, even though nobody is
    // signed in.
    setSession(db(), user, 0, theirs.workstationId);

    // The last argument is the window state to save, and true is stored as 1. The 0 read back
    // shows that the new holder's value was kept; the same call writes 1 once the session is this
    // workstation's again.
    ctx.options().Save(ctx, SystemPagesShown{}, true);
    Query state(db(), "select Значение from Настройки where User_ID=:U and Параметр='MaxWindowState'");
    state.bind("U", user).open();
    ASSERT_FALSE(state.eof());
    EXPECT_EQ(state.integer("Значение"), 0);

    // Still this workstation's own session: its window state is written.
    setSession(db(), user, 1, here().workstationId);
    ctx.options().Save(ctx, SystemPagesShown{}, true);
    state.open();
    EXPECT_EQ(state.integer("Значение"), 1);
}
