// The rights profiles on both databases: names unique, a profile held by
// active users never deleted, every key stored in one go (one row each,
// duplicates gone, keys the program does not know left alone), keys this
// installation does not offer kept as the editor loaded them, and the rights
// read at sign-in as stored.
#include "admin/AdminRules.h"
#include "admin/RightCaptions.h"
#include "admin/RightsProfiles.h"
#include "admin/Users.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/RightsKeys.h"
#include "support/AllRights.h"
#include "support/Contender.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kv;

namespace {

int keyCount()
{
    return int(rightKeys().size());
}

}  // namespace

class Profiles : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        test::GrantAllRights(ctx.rights());
    }
    int rows(int profile, const QString& key = {})
    {
        db::Query q(db());
        q.add(QStringLiteral("select count(*) as N from Полномочия where Status_ID=:S"));
        q.bind(QStringLiteral("S"), profile);
        if (!key.isEmpty()) {
            q.add(QStringLiteral("and Поле=:K"));
            q.bind(QStringLiteral("K"), key);
        }
        q.open();
        return q.integer(QStringLiteral("N"));
    }
    RightsProfileStore store{ctx};
};

TEST_P(Profiles, TheKeyTableMatchesTheRights)
{
    EXPECT_EQ(keyCount(), 218);
    ASSERT_EQ(int(rightCaptions().size()), keyCount());
    int fields = 0, conditional = 0;
    for (size_t i = 0; i < rightKeys().size(); ++i) {
        EXPECT_STREQ(rightCaptions()[i].key, rightKeys()[i].key);
        EXPECT_NE(QString::fromUtf8(rightCaptions()[i].hint), QString()) << rightKeys()[i].key;
        fields += isFieldRight(QString::fromLatin1(rightKeys()[i].key));
        conditional += rightCaptions()[i].condition != RightCondition::None;
    }
    EXPECT_EQ(fields, 34);
    EXPECT_EQ(conditional, 3);
    const RightsAvailability bare;
    EXPECT_FALSE(bare.offered(QStringLiteral("ATI_GRUZ_ADD")));
    EXPECT_FALSE(bare.offered(QStringLiteral("ACCESS_WORKER_CHECK")));
    EXPECT_TRUE(bare.offered(QStringLiteral("ACCESS_ORDER_NEW")));
}

TEST_P(Profiles, NamesAndDeletion)
{
    int id = 0;
    ASSERT_FALSE(store.Create(QStringLiteral("Диспетчер"), &id));
    EXPECT_EQ(store.Create(QStringLiteral("Диспетчер")).html,
              "Статус с данным названием <b>уже существует</b> в системе.");
    EXPECT_EQ(store.Create(QStringLiteral("Администратор")).title, "Ошибка создания");
    EXPECT_EQ(store.Rename(id, QStringLiteral("Администратор")).title, "Ошибка переименования");
    const int logged = int(logActions().size());
    EXPECT_FALSE(store.Rename(id, QStringLiteral("Диспетчер")));
    EXPECT_EQ(int(logActions().size()), logged);
    ASSERT_FALSE(store.Rename(id, QStringLiteral("Старший диспетчер")));
    EXPECT_EQ(logActions().last(), "Переименование статуса Диспетчер на Старший диспетчер");

    // Held by an active user: refused; held by none: gone with its grants.
    UserCard c;
    c.FullName = QStringLiteral("Смирнов");
    c.Login = QStringLiteral("sm");
    c.Status_ID = id;
    ASSERT_FALSE(UserStore(ctx).Save(c, QStringLiteral("1"), QStringLiteral("1"), false).refusal);
    ProfileGrants g;
    g.byKey.insert(QStringLiteral("ACCESS_ORDER_NEW"), {false, true});
    ASSERT_FALSE(store.Save(id, g, {}));
    const Refusal held = store.Delete(id);
    EXPECT_EQ(held.title, "Ошибка удаления");
    EXPECT_TRUE(held.html.contains(QStringLiteral("назначен пользователям (1)")));
    EXPECT_EQ(rows(id), keyCount());
    ASSERT_FALSE(UserStore(ctx).Deactivate(c.ID));
    EXPECT_FALSE(store.Delete(id));
    EXPECT_EQ(rows(id), 0);
    ctx.rights().ACCESS_CONTROL_STATUS = false;
    EXPECT_EQ(store.Create(QStringLiteral("Новый")).title, "Ограничение доступа");
}

TEST_P(Profiles, AProfileDeletedElsewhereIsNotTakenAsRenamed)
{
    int id = 0;
    ASSERT_FALSE(store.Create(QStringLiteral("Диспетчер"), &id));
    // Another workstation deletes the profile while the list is open here.
    ASSERT_FALSE(store.Delete(id));
    const QStringList logged = logActions();
    const Refusal r = store.Rename(id, QStringLiteral("Старший диспетчер"));
    EXPECT_EQ(r.title, "Ошибка переименования");
    EXPECT_EQ(r.html, "Статус <b>удален</b> другим пользователем.");
    EXPECT_EQ(logActions(), logged);
}

TEST_P(Profiles, AProfileIsStoredWithEveryKeyOnce)
{
    int id = 0;
    ASSERT_FALSE(store.Create(QStringLiteral("Бухгалтер"), &id));
    ProfileGrants none;
    EXPECT_EQ(store.Save(id, none, {}).html, "Статус не содержит ни одного полномочия.");
    EXPECT_EQ(rows(id), 0);
    // An older profile: duplicated rows, a key the program does not know.
    db::Query q(db(), QStringLiteral("insert into Полномочия (Status_ID, Поле, Чтение, Изменение) values (:S, :K, :R, :C)"));
    for (const char* key : {"ACCESS_PD_CLT", "ACCESS_PD_CLT", "OLD_KEY"}) {
        q.bind(QStringLiteral("S"), id).bind(QStringLiteral("K"), QString::fromLatin1(key))
            .bind(QStringLiteral("R"), db().dialect().GetBool(false)).bind(QStringLiteral("C"), db().dialect().GetBool(true));
        q.exec();
    }
    ProfileGrants loaded = store.Load(id);
    EXPECT_TRUE(loaded.stored);
    EXPECT_TRUE(loaded.byKey.value(QStringLiteral("ACCESS_PD_CLT")).change);
    EXPECT_FALSE(loaded.byKey.contains(QStringLiteral("OLD_KEY")));
    loaded.byKey.insert(QStringLiteral("FIELD_CLT_SUMM"), {false, true});  // change without view
    loaded.byKey.insert(QStringLiteral("ACCESS_WORKER_CHECK"), {false, true});
    RightsAvailability offered;
    offered.checkWorkers = true;
    ASSERT_FALSE(store.Save(id, loaded, offered));
    EXPECT_EQ(rows(id), keyCount() + 1);
    EXPECT_EQ(rows(id, QStringLiteral("ACCESS_PD_CLT")), 1);
    EXPECT_EQ(rows(id, QStringLiteral("OLD_KEY")), 1);
    Rights r;
    r.LoadRights(db(), id);
    EXPECT_TRUE(r.ACCESS_PD_CLT);
    EXPECT_TRUE(r.ACCESS_WORKER_CHECK);
    EXPECT_FALSE(r.ACCESS_ORDER_NEW);
    EXPECT_TRUE(r.FIELD_CLT_SUMM.View);
    EXPECT_TRUE(r.FIELD_CLT_SUMM.Change);
    EXPECT_EQ(logActions().last(), "Редактирование полномочий статуса Бухгалтер");
}

// A key this workstation does not offer is never shown in the editor: a new
// profile gets it as not granted, a stored one keeps what it had, granted or
// not, whatever else the save changes.
TEST_P(Profiles, AKeyNotOfferedHereKeepsWhatTheEditorLoaded)
{
    int id = 0;
    ASSERT_FALSE(store.Create(QStringLiteral("Логист"), &id));
    ProfileGrants g = store.Load(id);
    EXPECT_FALSE(g.stored);
    g.byKey[QStringLiteral("ACCESS_ORDER_NEW")].change = true;
    ASSERT_FALSE(store.Save(id, g, {}));
    Rights fresh;
    fresh.LoadRights(db(), id);
    EXPECT_TRUE(fresh.ACCESS_ORDER_NEW);
    EXPECT_FALSE(fresh.ATI_GRUZ_ADD);
    EXPECT_FALSE(fresh.ACCESS_WORKER_CHECK);
    EXPECT_FALSE(fresh.ACCESS_VERIFIED_EDIT);
    EXPECT_EQ(rows(id, QStringLiteral("ATI_GRUZ_ADD")), 1);

    // Granted where the freight exchange and the checks are offered.
    RightsAvailability everything;
    everything.ati = true;
    everything.checkWorkers = true;
    g = store.Load(id);
    g.byKey[QStringLiteral("ATI_GRUZ_ADD")].change = true;
    g.byKey[QStringLiteral("ACCESS_WORKER_CHECK")].change = true;
    ASSERT_FALSE(store.Save(id, g, everything));
    // Saved where neither is: kept; the keys offered take their boxes.
    g = store.Load(id);
    g.byKey[QStringLiteral("ACCESS_ORDER_NEW")].change = false;
    g.byKey[QStringLiteral("ACCESS_PD_CLT")].change = true;
    ASSERT_FALSE(store.Save(id, g, {}));
    Rights kept;
    kept.LoadRights(db(), id);
    EXPECT_TRUE(kept.ATI_GRUZ_ADD);
    EXPECT_TRUE(kept.ACCESS_WORKER_CHECK);
    EXPECT_FALSE(kept.ACCESS_VERIFIED_EDIT);
    EXPECT_TRUE(kept.ACCESS_PD_CLT);
    EXPECT_FALSE(kept.ACCESS_ORDER_NEW);
    EXPECT_EQ(rows(id), keyCount());
}

// Two editors of one profile, on two workstations: each save stores the
// boxes its editor changed, and keeps what the other stored meanwhile.
TEST_P(Profiles, TwoEditorsOfOneProfileKeepEachOthersChanges)
{
    int id = 0;
    ASSERT_FALSE(store.Create(QStringLiteral("Логист"), &id));
    ProfileGrants g = store.Load(id);
    g.byKey[QStringLiteral("ACCESS_ORDER_NEW")].change = true;
    g.byKey[QStringLiteral("ACCESS_ORDER_EDIT")].change = true;
    ASSERT_FALSE(store.Save(id, g, {}));

    const ProfileGrants first = store.Load(id);
    const ProfileGrants second = store.Load(id);
    // The second grants the payment documents and takes the editing of orders.
    ProfileGrants b = second;
    b.byKey[QStringLiteral("ACCESS_PD_CLT")].change = true;
    b.byKey[QStringLiteral("ACCESS_ORDER_EDIT")].change = false;
    ASSERT_FALSE(store.Save(id, b, {}, &second));
    // The first, opened before, grants the client list and shows the money
    // field group.
    ProfileGrants a = first;
    a.byKey[QStringLiteral("ACCESS_EDITOR_CLT")].change = true;
    a.byKey[QStringLiteral("FIELD_CLT_SUMM")] = {true, false};
    ASSERT_FALSE(store.Save(id, a, {}, &first));

    Rights r;
    r.LoadRights(db(), id);
    EXPECT_TRUE(r.ACCESS_ORDER_NEW);
    EXPECT_TRUE(r.ACCESS_PD_CLT) << "granted by the other editor meanwhile";
    EXPECT_FALSE(r.ACCESS_ORDER_EDIT) << "taken by the other editor meanwhile";
    EXPECT_TRUE(r.ACCESS_EDITOR_CLT);
    EXPECT_TRUE(r.FIELD_CLT_SUMM.View);
    EXPECT_FALSE(r.FIELD_CLT_SUMM.Change);
    EXPECT_EQ(rows(id), keyCount());

    // A box both changed: the later save decides.
    const ProfileGrants third = store.Load(id);
    ProfileGrants c = third;
    c.byKey[QStringLiteral("ACCESS_PD_CLT")].change = false;
    ASSERT_FALSE(store.Save(id, c, {}, &third));
    ProfileGrants d = first;
    d.byKey[QStringLiteral("ACCESS_PD_CLT")].change = true;
    d.byKey[QStringLiteral("ACCESS_ORDER_NEW")].change = true;
    ASSERT_FALSE(store.Save(id, d, {}, &first));
    r.LoadRights(db(), id);
    EXPECT_TRUE(r.ACCESS_PD_CLT);
    EXPECT_FALSE(r.ACCESS_ORDER_EDIT);
    EXPECT_TRUE(r.ACCESS_EDITOR_CLT);
}

// Two workstations press "Сохранить" in editors of one profile at the same
// moment: the later save waits for the earlier and keeps what it stored, so
// both changes are there (the later one read the profile before the earlier
// was committed and wrote that back over it).
TEST_P(Profiles, TwoEditorsSavingAtOnceKeepEachOthersChanges)
{
    int id = 0;
    ASSERT_FALSE(store.Create(QStringLiteral("Логист"), &id));
    ProfileGrants g = store.Load(id);
    g.byKey[QStringLiteral("ACCESS_ORDER_NEW")].change = true;
    ASSERT_FALSE(store.Save(id, g, {}));
    const ProfileGrants opened = store.Load(id);
    auto observer = tdb().openSecond();
    {
        db::Transaction hold(ctx.db());
        ProfileGrants mine = opened;
        mine.byKey[QStringLiteral("ACCESS_PD_CLT")].change = true;
        ASSERT_FALSE(store.Save(id, mine, {}, &opened));
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_CONTROL_STATUS = true;
            ProfileGrants theirs = opened;
            theirs.byKey[QStringLiteral("ACCESS_EDITOR_CLT")].change = true;
            if (const Refusal r = RightsProfileStore(c).Save(id, theirs, {}, &opened))
                throw std::runtime_error(r.html.toStdString());
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    Rights r;
    r.LoadRights(db(), id);
    EXPECT_TRUE(r.ACCESS_ORDER_NEW);
    EXPECT_TRUE(r.ACCESS_PD_CLT) << "stored by the save that went first";
    EXPECT_TRUE(r.ACCESS_EDITOR_CLT);
    EXPECT_EQ(rows(id), keyCount());
}

TEST_P(Profiles, TheLastProfileThatKeepsTheAccountsKeepsTheRight)
{
    ProfileGrants g = store.Load(1);
    g.byKey[QStringLiteral("ACCESS_CONTROL_USER")].change = false;
    EXPECT_EQ(store.Save(1, g, {}).html, admin::kLastAdministratorText);
    Rights r;
    r.LoadRights(db(), 1);
    EXPECT_TRUE(r.ACCESS_CONTROL_USER);
    EXPECT_EQ(admin::ActiveUserAdministrators(db()), 1);
}

TEST_P(Profiles, TheExportHasBothPages)
{
    ProfileGrants g;
    g.byKey.insert(QStringLiteral("ACCESS_ORDER_NEW"), {false, true});
    g.byKey.insert(QStringLiteral("FIELD_CLT"), {true, false});
    const office::Workbook book = RightsProfileStore::Export(g, {});
    office::Workbook back = office::Workbook::fromData(book.toData());
    office::Sheet* rights = back.sheet(QStringLiteral("Полномочия"));
    office::Sheet* fields = back.sheet(QStringLiteral("Поля данных"));
    ASSERT_TRUE(rights && fields);
    EXPECT_EQ(rights->text({1, 1}), "Объект");
    EXPECT_EQ(rights->text({2, 1}), "Заказы");
    EXPECT_TRUE(rights->mergedArea({2, 1}));
    EXPECT_EQ(rights->text({3, 1}), "Создание заказов");
    EXPECT_EQ(rights->text({3, 2}), "Да");
    EXPECT_EQ(rights->text({4, 2}), "Нет");
    EXPECT_EQ(fields->text({3, 1}), "Клиент, контактное лицо");
    EXPECT_EQ(fields->text({3, 2}), "Да");
    EXPECT_EQ(fields->text({3, 3}), "Нет");
    // 181 rights offered without the freight exchange and the checks, and ten sections.
    EXPECT_EQ(rights->usedRange()->last.row, 1 + 181 + 10);
    EXPECT_EQ(fields->usedRange()->last.row, 1 + 34 + 3);
}

KV_INSTANTIATE_DB_TEST(Profiles);
