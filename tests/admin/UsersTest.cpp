// The user accounts, their departments, the scope lists and the salary
// settings, on both databases: the card's checks in their order, unique
// logins and names among active users, passwords only as hashes, the rule
// that someone must be left to keep the accounts, and the rights the
// commands need.
#include "admin/AdminRules.h"
#include "admin/Departments.h"
#include "admin/RightsProfiles.h"
#include "admin/Salary.h"
#include "admin/ScopeLists.h"
#include "admin/Users.h"
#include "platform/db/Query.h"
#include "platform/sys/PasswordHash.h"
#include "shell/ColorScheme.h"
#include "startup/SignIn.h"
#include "support/AllRights.h"
#include "support/Contender.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

using namespace kv;

class Users : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        test::GrantAllRights(ctx.rights());
    }
    // A profile with one right (none: no right at all).
    int profile(const QString& name, const QString& right = {})
    {
        db::Query q(db(), QStringLiteral("insert into Статусы (Название) values (:N)"));
        q.bind(QStringLiteral("N"), name).exec();
        const int id = int(q.lastInsertId());
        if (!right.isEmpty()) {
            db::Query g(db(), QStringLiteral("insert into Полномочия (Status_ID, Поле, Чтение, Изменение) "
                                             "values (:S, :K, :R, :C)"));
            g.bind(QStringLiteral("S"), id).bind(QStringLiteral("K"), right)
                .bind(QStringLiteral("R"), db().dialect().GetBool(false))
                .bind(QStringLiteral("C"), db().dialect().GetBool(true))
                .exec();
        }
        return id;
    }
    UserCard card(const QString& name, const QString& login, int status)
    {
        UserCard c;
        c.FullName = name;
        c.Login = login;
        c.Status_ID = status;
        return c;
    }
    int newUser(const QString& name, const QString& login, int status, const QString& password = QStringLiteral("пароль"))
    {
        UserCard c = card(name, login, status);
        const UserSaveResult r = UserStore(ctx).Save(c, password, password, false);
        EXPECT_FALSE(r.refusal) << r.refusal.html.toStdString();
        return c.ID;
    }
    int users()
    {
        db::Query q(db(), QStringLiteral("select count(*) as N from Пользователи"));
        q.open();
        return q.integer(QStringLiteral("N"));
    }
    bool signsIn(const QString& login, const QString& password)
    {
        Workstation ws;
        ws.workstationId = QStringLiteral("тест");
        SignInService s(db(), server(), true, ws, nullptr, {});
        Session session;
        return !s.SignIn(login, password, {}, session, nullptr).has_value();
    }
};

TEST_P(Users, TheCardIsCheckedInItsOrder)
{
    UserStore store(ctx);
    struct Case {
        const char* what;
        UserCard card;
        QString password, confirmation;
        bool mailRequired;
        QString text;
        UserField field;
    };
    const QList<Case> cases = {
        {"no name", card({}, "ivanov", 1), "1", "1", false, "Не указано <b>Имя пользователя</b>.", UserField::FullName},
        {"no login", card("Иванов", "  ", 1), "1", "1", false, "Не указан <b>Логин</b>.", UserField::Login},
        {"no password", card("Иванов", "ivanov", 1), "", "", false, "Не указан <b>Пароль</b>.", UserField::Password},
        {"no profile", card("Иванов", "ivanov", 0), "1", "1", false, "Не выбран <b>Статус полномочий</b>.",
         UserField::Status},
        {"confirmation differs in case", card("Иванов", "ivanov", 1), "Пароль", "пароль", false,
         "Подтверждение пароля не совпадает с ранее введенным паролем.", UserField::Password},
        {"mail required", card("Иванов", "ivanov", 1), "1", "1", true, "Не заполнен <b>адрес электронной почты</b>.",
         UserField::Mail},
    };
    for (Case c : cases) {
        const UserSaveResult r = store.Save(c.card, c.password, c.confirmation, c.mailRequired);
        EXPECT_EQ(r.refusal.title, "Ошибка заполнения") << c.what;
        EXPECT_EQ(r.refusal.html, c.text) << c.what;
        EXPECT_EQ(r.field, c.field) << c.what;
    }
    EXPECT_EQ(users(), 1);
}

TEST_P(Users, PasswordsAreKeptOnlyAsHashesAndASignInUsesThem)
{
    const int id = newUser(QStringLiteral("Петров П. П."), QStringLiteral("petrov"), 1, QStringLiteral("Секрет-1"));
    const QString stored = cell(QStringLiteral("Пользователи"), QStringLiteral("Пароль"), id).toString();
    EXPECT_FALSE(stored.contains(QStringLiteral("Секрет")));
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("Секрет-1")));
    EXPECT_TRUE(signsIn(QStringLiteral("petrov"), QStringLiteral("Секрет-1")));

    // The card never reads the password back; left empty it keeps it.
    std::optional<UserCard> c = UserStore(ctx).Load(id);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->HasPassword);
    c->FullName = QStringLiteral("Петров Петр");
    EXPECT_FALSE(UserStore(ctx).Save(*c, {}, {}, false).refusal);
    EXPECT_EQ(cell(QStringLiteral("Пользователи"), QStringLiteral("Пароль"), id).toString(), stored);
    // A new one, typed twice, replaces it.
    EXPECT_FALSE(UserStore(ctx).Save(*c, QStringLiteral("Другой-2"), QStringLiteral("Другой-2"), false).refusal);
    EXPECT_FALSE(signsIn(QStringLiteral("petrov"), QStringLiteral("Секрет-1")));
    EXPECT_TRUE(signsIn(QStringLiteral("petrov"), QStringLiteral("Другой-2")));
    // Only the confirmation typed is no password.
    EXPECT_EQ(UserStore(ctx).Save(*c, {}, QStringLiteral("x"), false).refusal.html, "Не указан <b>Пароль</b>.");
}

TEST_P(Users, LoginsAndNamesAreUniqueAmongActiveUsers)
{
    UserStore store(ctx);
    const int sidorov = newUser(QStringLiteral("Сидоров"), QStringLiteral("sid"), 1);
    UserCard same = card(QStringLiteral("Другой"), QStringLiteral("SID"), 1);
    UserSaveResult r = store.Save(same, QStringLiteral("1"), QStringLiteral("1"), false);
    EXPECT_EQ(r.refusal.title, "Ошибка создания");
    EXPECT_EQ(r.refusal.html, "Пользователь с данным логином или именем <b>уже существует</b> в системе.");
    // The user itself is left out of the check; another's login is refused.
    std::optional<UserCard> c = store.Load(sidorov);
    ASSERT_TRUE(c);
    EXPECT_FALSE(store.Save(*c, {}, {}, false).refusal);
    c->Login = test::kAdminLogin;
    EXPECT_EQ(store.Save(*c, {}, {}, false).refusal.title, "Ошибка сохранения");
    // A deactivated user's login is free again, and it no longer signs in.
    EXPECT_FALSE(store.Deactivate(sidorov));
    EXPECT_FALSE(signsIn(QStringLiteral("sid"), QStringLiteral("пароль")));
    UserCard again = card(QStringLiteral("Сидоров"), QStringLiteral("sid"), 1);
    EXPECT_FALSE(store.Save(again, QStringLiteral("1"), QStringLiteral("1"), false).refusal);
    QStringList names;
    for (const UserRow& row : store.List())
        names << row.FullName;
    EXPECT_EQ(names.count(QStringLiteral("Сидоров")), 1);
    EXPECT_EQ(logActions().filter(QStringLiteral("Удаление пользователя")),
              QStringList{QStringLiteral("Удаление пользователя Сидоров — Администратор")});
}

// Two workstations create a user with the same login at the same moment: the
// later card waits for the earlier and is refused as a duplicate (each found
// the login free, and two active users held it).
TEST_P(Users, TheSameLoginCreatedAtOnceOnTwoWorkstationsIsStoredOnce)
{
    auto observer = tdb().openSecond();
    UserSaveResult theirs;
    {
        db::Transaction hold(ctx.db());
        newUser(QStringLiteral("Сидоров"), QStringLiteral("sid"), 1);
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_CONTROL_USER = true;
            UserCard same = card(QStringLiteral("Сидоров С."), QStringLiteral("sid"), 1);
            theirs = UserStore(c).Save(same, QStringLiteral("другой"), QStringLiteral("другой"), false);
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(theirs.refusal.title, "Ошибка создания");
    EXPECT_EQ(theirs.refusal.html, "Пользователь с данным логином или именем <b>уже существует</b> в системе.");
    db::Query q(db(), QStringLiteral("select count(*) as N from Пользователи where Логин='sid'"));
    q.open();
    EXPECT_EQ(q.integer(QStringLiteral("N")), 1);
}

TEST_P(Users, ACardOfAUserDeactivatedElsewhereIsNotTakenAsStored)
{
    UserStore store(ctx);
    const int id = newUser(QStringLiteral("Петров"), QStringLiteral("petrov"), 1);
    std::optional<UserCard> c = store.Load(id);
    ASSERT_TRUE(c);
    const QStringList logged = logActions();
    // Another workstation deactivates the user while the card is open here.
    db::Query(db(), QStringLiteral("update Пользователи set Active=:Нет where ID=:ID"))
        .bind(QStringLiteral("Нет"), db().dialect().GetBool(false))
        .bind(QStringLiteral("ID"), id)
        .exec();
    c->UserContact = QStringLiteral("+7 900 000-00-00");
    const UserSaveResult r = store.Save(*c, {}, {}, false);
    EXPECT_EQ(r.refusal.title, "Ошибка сохранения");
    EXPECT_EQ(r.refusal.html, "Пользователь <b>удален</b> другим пользователем.");
    EXPECT_EQ(cell(QStringLiteral("Пользователи"), QStringLiteral("UserContact"), id).toString(), QString());
    EXPECT_EQ(logActions(), logged);
    // A row gone altogether is refused the same way, and no row is made.
    UserCard gone = card(QStringLiteral("Никто"), QStringLiteral("nobody"), 1);
    gone.ID = 100000;
    const int before = users();
    EXPECT_EQ(store.Save(gone, {}, {}, false).refusal.html, "Пользователь <b>удален</b> другим пользователем.");
    EXPECT_EQ(users(), before);
}

TEST_P(Users, SomeoneIsAlwaysLeftToKeepTheAccounts)
{
    UserStore store(ctx);
    const int clerk = profile(QStringLiteral("Менеджер"), QStringLiteral("ACCESS_ORDER_NEW"));
    // No one deactivates himself.
    Refusal r = store.Deactivate(ctx.session().UserID);
    EXPECT_EQ(r.title, "Ошибка удаления");
    EXPECT_TRUE(r.html.contains(QStringLiteral("свою учетную запись")));
    // Signed in as another user, the last administrator stays.
    const int manager = newUser(QStringLiteral("Менеджер"), QStringLiteral("m"), clerk);
    ctx.session().UserID = manager;
    r = store.Deactivate(1);
    EXPECT_EQ(r.html, admin::kLastAdministratorText);
    EXPECT_TRUE(cell(QStringLiteral("Пользователи"), QStringLiteral("Active"), 1).toBool());
    // Nor does the last administrator lose the right with his profile.
    std::optional<UserCard> a = store.Load(1);
    ASSERT_TRUE(a);
    a->Status_ID = clerk;
    EXPECT_EQ(store.Save(*a, {}, {}, false).refusal.html, admin::kLastAdministratorText);
    EXPECT_EQ(cell(QStringLiteral("Пользователи"), QStringLiteral("Status_ID"), 1).toInt(), 1);
    // With a second administrator the first may go.
    newUser(QStringLiteral("Второй администратор"), QStringLiteral("a2"), 1);
    EXPECT_FALSE(store.Deactivate(1));
}

// Two administrators deactivate each other on their workstations at the
// same moment: the later waits for the earlier and is refused, so one of them
// is left to keep the accounts (each counted the other as still there).
TEST_P(Users, TwoAdministratorsDeactivatingEachOtherAtOnceLeaveOne)
{
    const int second = newUser(QStringLiteral("Второй администратор"), QStringLiteral("a2"), 1);
    auto observer = tdb().openSecond();
    Refusal theirs;
    {
        db::Transaction hold(ctx.db());
        ASSERT_FALSE(UserStore(ctx).Deactivate(second));
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = second;
            c.rights().ACCESS_CONTROL_USER = true;
            theirs = UserStore(c).Deactivate(1);
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(theirs.html, admin::kLastAdministratorText);
    EXPECT_TRUE(cell(QStringLiteral("Пользователи"), QStringLiteral("Active"), 1).toBool());
    EXPECT_EQ(admin::ActiveUserAdministrators(db()), 1);
}

// The same through a profile: the second administrator is deactivated here
// while another workstation takes the right to keep the accounts from the
// first one's profile; the profile's save waits and is refused.
TEST_P(Users, AnAdministratorDeactivatedWhileTheOthersProfileLosesTheRightLeavesOne)
{
    const int keeper = profile(QStringLiteral("Кадровик"), QStringLiteral("ACCESS_CONTROL_USER"));
    const int second = newUser(QStringLiteral("Второй администратор"), QStringLiteral("a2"), keeper);
    const ProfileGrants opened = RightsProfileStore(ctx).Load(1);
    auto observer = tdb().openSecond();
    Refusal theirs;
    {
        db::Transaction hold(ctx.db());
        ASSERT_FALSE(UserStore(ctx).Deactivate(second));
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_CONTROL_STATUS = true;
            ProfileGrants g = opened;
            g.byKey[QStringLiteral("ACCESS_CONTROL_USER")].change = false;
            theirs = RightsProfileStore(c).Save(1, g, {}, &opened);
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(theirs.html, admin::kLastAdministratorText);
    Rights r;
    r.LoadRights(db(), 1);
    EXPECT_TRUE(r.ACCESS_CONTROL_USER);
    EXPECT_EQ(admin::ActiveUserAdministrators(db()), 1);
}

// The last administrator is given another profile here while another
// workstation deletes that profile: the deletion waits for the card and is
// refused, as the profile is held now (it found no one holding it, and the
// administrator was left with a profile that is gone, without any right).
TEST_P(Users, AProfileDeletedWhileTheLastAdministratorIsGivenItStays)
{
    const int keeper = profile(QStringLiteral("Кадровик"), QStringLiteral("ACCESS_CONTROL_USER"));
    std::optional<UserCard> admin = UserStore(ctx).Load(1);
    ASSERT_TRUE(admin);
    admin->Status_ID = keeper;
    auto observer = tdb().openSecond();
    Refusal theirs;
    {
        db::Transaction hold(ctx.db());
        ASSERT_FALSE(UserStore(ctx).Save(*admin, {}, {}, false).refusal);
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_CONTROL_STATUS = true;
            theirs = RightsProfileStore(c).Delete(keeper);
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(theirs.title, "Ошибка удаления");
    EXPECT_EQ(cell(QStringLiteral("Статусы"), QStringLiteral("ID"), keeper).toInt(), keeper);
    EXPECT_EQ(admin::ActiveUserAdministrators(db()), 1);
}

TEST_P(Users, EveryCommandNeedsTheRight)
{
    ctx.rights().ACCESS_CONTROL_USER = false;
    UserStore store(ctx);
    UserCard c = card(QStringLiteral("Иванов"), QStringLiteral("iv"), 1);
    EXPECT_EQ(store.Save(c, QStringLiteral("1"), QStringLiteral("1"), false).refusal.title, "Ограничение доступа");
    EXPECT_EQ(store.Deactivate(1).title, "Ограничение доступа");
    EXPECT_EQ(DepartmentStore(ctx).Create(QStringLiteral("Отдел")).title, "Ограничение доступа");
    EXPECT_EQ(SalaryStore(ctx).Save(1, {}).title, "Ограничение доступа");
    EXPECT_EQ(users(), 1);
}

TEST_P(Users, TheCardKeepsTheLimitsInTheFormsTheSignInReads)
{
    UserStore store(ctx);
    DepartmentStore departments(ctx);
    int sales = 0;
    ASSERT_FALSE(departments.Create(QStringLiteral("Продажи"), &sales));
    UserCard c = card(QStringLiteral("Кузнецов"), QStringLiteral("kuz"), 1);
    c.DepartmentID = sales;
    c.Color = clWhite;
    c.OnlyOwnOrders = true;
    c.UserFirmList = QStringLiteral("1, 2");
    c.ClientLimit = QStringLiteral("5,7");
    c.SumMonLimit = Money::fromKopecks(15000050);
    c.StopMail = true;
    c.UserMail = QStringLiteral(" kuz@example.test ");
    ASSERT_FALSE(store.Save(c, QStringLiteral("1"), QStringLiteral("1"), false).refusal);
    const auto col = [&](const char* name) { return cell(QStringLiteral("Пользователи"), QString::fromUtf8(name), c.ID); };
    EXPECT_EQ(col("Цвет").toString(), "");
    EXPECT_EQ(col("UserFirmList").toString(), "1,2");
    EXPECT_EQ(col("ClientLimit").toString(), "5,7");
    EXPECT_EQ(col("StopMail").toInt(), 1);
    EXPECT_EQ(col("UserMail").toString(), "kuz@example.test");
    EXPECT_EQ(col("Отдел_ID").toInt(), sales);
    // Stored again with a colour and the department gone: no department.
    std::optional<UserCard> back = store.Load(c.ID);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->SumMonLimit, Money::fromKopecks(15000050));
    EXPECT_TRUE(back->StopMail);
    ASSERT_FALSE(departments.Delete(sales));
    back = store.Load(c.ID);
    EXPECT_EQ(back->DepartmentID, 0);
    back->Color = RgbToTColor(255, 0, 0);
    back->UserGroup = QStringLiteral("1,") + QString::number(c.ID);
    ASSERT_FALSE(store.Save(*back, {}, {}, false).refusal);
    EXPECT_EQ(col("Цвет").toString(), "clRed");
    EXPECT_EQ(col("Отдел_ID").toInt(), 0);
    EXPECT_EQ(col("UserGroup").toString(), QStringLiteral("1,") + QString::number(c.ID));
}

TEST_P(Users, AUserWhoseProfileIsGoneStillOpens)
{
    const int gone = profile(QStringLiteral("Временный"), QStringLiteral("ACCESS_ORDER_NEW"));
    const int id = newUser(QStringLiteral("Орлов"), QStringLiteral("orl"), gone);
    db::Query d(db(), QStringLiteral("delete from Статусы where ID=:ID"));
    d.bind(QStringLiteral("ID"), gone).exec();
    std::optional<UserCard> c = UserStore(ctx).Load(id);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->FullName, "Орлов");
    EXPECT_EQ(c->Status_ID, 0);
    // Stored without a profile chosen: refused, nothing changes.
    EXPECT_EQ(UserStore(ctx).Save(*c, {}, {}, false).refusal.html, "Не выбран <b>Статус полномочий</b>.");
}

TEST_P(Users, Departments)
{
    DepartmentStore d(ctx);
    int a = 0, b = 0;
    ASSERT_FALSE(d.Create(QStringLiteral("Логистика"), &a));
    ASSERT_FALSE(d.Create(QStringLiteral("Продажи"), &b));
    EXPECT_EQ(d.Create(QStringLiteral("Логистика")).html, "Отдел с данным наименованием <b>уже существует</b> в системе.");
    EXPECT_EQ(d.Create(QStringLiteral("  ")).title, "Ошибка создания");
    // Its own name does nothing; another's is refused.
    const int logged = int(logActions().size());
    EXPECT_FALSE(d.Rename(a, QStringLiteral("Логистика")));
    EXPECT_EQ(int(logActions().size()), logged);
    EXPECT_EQ(d.Rename(a, QStringLiteral("Продажи")).title, "Ошибка переименования");
    // A deleted department leaves the list; its name is free again.
    ASSERT_FALSE(d.Delete(b));
    QStringList names;
    for (const catalogue::Row& r : d.List())
        names << r.text;
    EXPECT_EQ(names, QStringList{QStringLiteral("Логистика")});
    EXPECT_FALSE(d.Create(QStringLiteral("Продажи")));
    ctx.rights().ACCESS_EDITOR_ADV_DEL = false;
    EXPECT_EQ(d.Delete(a).title, "Ограничение доступа");
}

TEST_P(Users, ADepartmentDeletedElsewhereIsNotRenamed)
{
    DepartmentStore d(ctx);
    int id = 0;
    ASSERT_FALSE(d.Create(QStringLiteral("Логистика"), &id));
    // Another workstation deletes the department while the list is open here.
    ASSERT_FALSE(d.Delete(id));
    const QStringList logged = logActions();
    const Refusal r = d.Rename(id, QStringLiteral("Склад"));
    EXPECT_EQ(r.title, "Ошибка переименования");
    EXPECT_EQ(r.html, "Отдел <b>удален</b> другим пользователем.");
    EXPECT_EQ(cell(QStringLiteral("Отделы"), QStringLiteral("Отдел"), id).toString(), "Логистика");
    EXPECT_EQ(logActions(), logged);
}

TEST(ScopeLists, WhatTheCheckListsHandBack)
{
    const QList<TickedRow> onlySelf = {{3, false}, {5, false}, {9, false}};
    EXPECT_EQ(UserGroupResult(onlySelf, UserGroupKind::OrderManagers, 5), "");
    EXPECT_EQ(UserGroupResult({{3, true}, {5, false}, {9, true}}, UserGroupKind::ClientManagers, 5), "3,5,9");
    EXPECT_EQ(UserGroupResult({{3, true}, {5, true}, {9, true}}, UserGroupKind::BackupUsers, 0), "");
    EXPECT_EQ(UserGroupResult({{3, true}, {5, false}, {9, true}}, UserGroupKind::BackupUsers, 0), "3,9");
    EXPECT_EQ(UserGroupResult({{3, true}}, UserGroupKind::WorkGroup, 0), "3");
    EXPECT_EQ(TickedList({{1, true}, {2, false}, {4, true}}), "1,4");
    EXPECT_EQ(TickedList({}), "");
}

TEST_P(Users, SalarySettings)
{
    SalaryStore s(ctx);
    const int head = newUser(QStringLiteral("Руководитель"), QStringLiteral("boss"), 1);
    const int id = newUser(QStringLiteral("Менеджер"), QStringLiteral("mgr"), 1);
    SalarySettings v = s.Load(id);
    EXPECT_EQ(v.SalarySum, Money());
    EXPECT_EQ(v.Director_ID, 0);
    EXPECT_EQ(SalaryPercentText(v.Percents[0]), "0");
    // "2,5" is 2.5 and shows again as "2,5"; the head a user may have.
    v.Percents[size_t(SalaryPercent::M2_ProfitPercent)] = *ParseSalaryPercent(QStringLiteral("2,5"));
    v.SalarySum = Money::fromKopecks(5000000);
    v.Director_ID = head;
    v.OverPlan = true;
    ASSERT_FALSE(s.Save(id, v));
    SalarySettings back = s.Load(id);
    EXPECT_EQ(SalaryPercentText(back.Percents[size_t(SalaryPercent::M2_ProfitPercent)]), "2,5");
    EXPECT_EQ(back.SalarySum, Money::fromKopecks(5000000));
    EXPECT_TRUE(back.OverPlan);
    EXPECT_EQ(back.Director_ID, head);
    // A user is never its own head; a deactivated head reads and stores as none.
    for (const NamedId& h : s.Heads(id))
        EXPECT_NE(h.ID, id);
    ASSERT_FALSE(UserStore(ctx).Deactivate(head));
    EXPECT_EQ(s.Load(id).Director_ID, 0);
    ASSERT_FALSE(s.Save(id, back));
    EXPECT_EQ(cell(QStringLiteral("Пользователи"), QStringLiteral("Director_ID"), id).toInt(), 0);
    // What a percentage field takes.
    EXPECT_EQ(ParseSalaryPercent(QString()), 0.0);
    EXPECT_FALSE(ParseSalaryPercent(QStringLiteral(",")));
    EXPECT_FALSE(ParseSalaryPercent(QStringLiteral("1,2,3")));
    EXPECT_EQ(ParseSalaryPercent(QStringLiteral("12")), 12.0);
}

TEST_P(Users, SalaryOfAUserDeactivatedElsewhereIsNotTakenAsStored)
{
    SalaryStore s(ctx);
    const int id = newUser(QStringLiteral("Менеджер"), QStringLiteral("mgr"), 1);
    SalarySettings v = s.Load(id);
    // Another workstation deactivates the user while the window is open here.
    db::Query(db(), QStringLiteral("update Пользователи set Active=:Нет where ID=:ID"))
        .bind(QStringLiteral("Нет"), db().dialect().GetBool(false))
        .bind(QStringLiteral("ID"), id)
        .exec();
    notices.clear();
    v.SalarySum = Money::fromKopecks(5000000);
    const Refusal r = s.Save(id, v);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Пользователь <b>удален</b> другим пользователем.");
    EXPECT_EQ(cell(QStringLiteral("Пользователи"), QStringLiteral("SalarySum"), id).toDouble(), 0.0);
    EXPECT_TRUE(notices.isEmpty());
}

KV_INSTANTIATE_DB_TEST(Users);

TEST(OrderColours, TheTextFormAndTheRandomLightColour)
{
    EXPECT_EQ(ColorToText(clWhite), "");
    EXPECT_EQ(ColorToText(0x0000FF), "clRed");
    EXPECT_EQ(ColorToText(0xC0DCC0), "clMoneyGreen");
    EXPECT_EQ(ColorToText(0x123456), "$00123456");
    EXPECT_EQ(ColorFromTextOrWhite(QString()), clWhite);
    EXPECT_EQ(ColorFromTextOrWhite(QStringLiteral("$00123456")), TColor(0x123456));
    EXPECT_EQ(ColorFromTextOrWhite(QStringLiteral("clred")), TColor(0x0000FF));
    // Luminance 220 whatever the value drawn, never white.
    for (quint32 v : {0u, 1u, 0x7F7F7Fu, 0xFFFFFEu, 0x00FF00u, 0x123456u, 0xFEDCBAu}) {
        const TColor c = RandomLightColor([v] { return v; });
        EXPECT_NE(c, clWhite) << v;
        EXPECT_NEAR(ColorToHls(c).luminance, 220, 1) << v;
    }
}
