/*
 * Exercises the stored SMS templates against a test database: listing, saving, loading by name or
 * id, and removing. Templates share the SMS table with rows of other kinds, so the tests also read
 * or change that table with raw queries to see how SmsTemplates deals with rows that are not its
 * own or that vanished in the meantime. Save works on the caller's SmsTemplate in place: an id of
 * 0 goes in for a new row and the stored id comes out.
 */
#include "messaging/SmsTemplates.h"
#include "platform/db/Query.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

class SmsTemplatesTest : public test::ContextDbTest {
protected:
    // Lists through a fresh SmsTemplates, so the names come from the stored rows and not from an
    // object the test has already used.
    QStringList names()
    {
        QStringList n;
        for (const SmsTemplate& t : SmsTemplates(ctx).List())
            n << t.name;
        return n;
    }
};

TEST_P(SmsTemplatesTest, TheDefaultComesBackWhenTheLastIsGone)
{
    SmsTemplates templates(ctx);
    QList<SmsTemplate> list = templates.List();
    ASSERT_FALSE(list.isEmpty());
    for (const SmsTemplate& t : list)
        templates.Remove(t.id);
    EXPECT_EQ(names(), QStringList{"Инфо по заказу"});
    const std::optional<SmsTemplate> def = templates.LoadByName(QStringLiteral("Инфо по заказу"));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->clientText, SmsTemplates::Default().clientText);
    EXPECT_EQ(def->driverText, SmsTemplates::Default().driverText);
    // The log names the removed template, which shows that the first list held the default too.
    EXPECT_TRUE(logActions().contains(QStringLiteral("Удаление SMS-шаблона Инфо по заказу")));
}

TEST_P(SmsTemplatesTest, NamesAreCheckedAgainstEveryRow)
{
    SmsTemplates templates(ctx);
    // The result is dropped; the call comes first because the second case needs the default's name
    // to be in the table already.
    templates.List();
    struct Case {
        const char* name;
        SmsTemplates::SaveError error;
    };
    const QList<Case> cases = {
        {"  ", SmsTemplates::SaveError::EmptyName},
        {"Инфо по заказу", SmsTemplates::SaveError::NameTaken},
        {"PAY_COND", SmsTemplates::SaveError::NameTaken},  // a text block of the same table
        {"O'Brien 100% _x_ '); delete from SMS; --", SmsTemplates::SaveError::None},
        {"Новый", SmsTemplates::SaveError::None},
    };
    for (const Case& c : cases) {
        SmsTemplate t{0, QString::fromUtf8(c.name), QStringLiteral("клиенту"), QStringLiteral("водителю")};
        EXPECT_EQ(templates.Save(t), c.error) << c.name;
        // Save fills in the id on success and leaves it at 0 when it refuses the name, so a caller
        // can tell from the id whether a row was stored.
        EXPECT_EQ(t.id != 0, c.error == SmsTemplates::SaveError::None) << c.name;
    }
    EXPECT_TRUE(names().contains(QStringLiteral("O'Brien 100% _x_ '); delete from SMS; --")));
    const std::optional<SmsTemplate> fresh = templates.LoadByName(QStringLiteral("Новый"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->clientText, "клиенту");

    // Its own unchanged name passes; another's does not.
    SmsTemplate edited = *fresh;
    edited.driverText = QStringLiteral("другой текст");
    EXPECT_EQ(templates.Save(edited), SmsTemplates::SaveError::None);
    EXPECT_EQ(templates.Load(edited.id)->driverText, "другой текст");
    edited.name = QStringLiteral("Инфо по заказу");
    EXPECT_EQ(templates.Save(edited), SmsTemplates::SaveError::NameTaken);
    // Loaded by id, the row still has its old name: a refused save does not change it.
    EXPECT_EQ(templates.Load(edited.id)->name, "Новый");
    EXPECT_TRUE(logActions().contains(QStringLiteral("Создание SMS-шаблона Новый")));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Редактирование SMS-шаблона Новый")));
}

TEST_P(SmsTemplatesTest, RemoveTouchesOnlyTemplates)
{
    Query q(db(), QStringLiteral("select ID from SMS where ServiceLogin='PAY_COND'"));
    q.open();
    // Without this row the check below would prove nothing about Remove.
    ASSERT_FALSE(q.isEmpty());
    const qint64 block = q.value(QStringLiteral("ID")).toLongLong();
    SmsTemplates(ctx).Remove(block);
    EXPECT_TRUE(cell(QStringLiteral("SMS"), QStringLiteral("ID"), int(block)).isValid());
}

TEST_P(SmsTemplatesTest, ATemplateDeletedWhileChangedIsStoredAgain)
{
    // Another workstation deletes the template while its card is open: the
    // save keeps what was typed, as a template of its own.
    SmsTemplates templates(ctx);
    SmsTemplate t{0, QStringLiteral("Подача"), QStringLiteral("клиенту"), QStringLiteral("водителю")};
    ASSERT_EQ(templates.Save(t), SmsTemplates::SaveError::None);
    const qint64 first = t.id;
    // A raw delete goes round SmsTemplates, so t keeps an id that no longer has a row.
    Query(db(), QStringLiteral("delete from SMS where ID=:ID")).bind(QStringLiteral("ID"), first).exec();
    t.clientText = QStringLiteral("новый текст клиенту");
    EXPECT_EQ(templates.Save(t), SmsTemplates::SaveError::None);
    EXPECT_NE(t.id, first);
    const std::optional<SmsTemplate> stored = templates.LoadByName(QStringLiteral("Подача"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, t.id);
    EXPECT_EQ(stored->clientText, "новый текст клиенту");
    EXPECT_EQ(stored->driverText, "водителю");
}

KV_INSTANTIATE_DB_TEST(SmsTemplatesTest);
