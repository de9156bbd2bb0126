// The services' passwords and keys on both databases: kept in the
// workstation's secret store under the database's scope, a value an older
// version left in the database taken over by each workstation that reads it
// and removed only by the administrator's command, a workstation that knows
// none asked once, and the mail settings never writing a password into the
// database.
#include "messaging/MailSettings.h"
#include "messaging/SmsGateway.h"
#include "messaging/Telephony.h"
#include "platform/db/Query.h"
#include "shell/ServiceSecrets.h"
#include "support/ContextDbTest.h"
#include "support/MemorySecretStore.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Messages that answer the questions for a secret with what the test lines up.
class AskingMessages : public test::RecordingMessages {
public:
    QStringList secrets;
    int asked = 0;
    std::optional<QString> AskSecret(const QString& title, const QString& label) override
    {
        ++asked;
        shown.append({"secret", title, label});
        if (secrets.isEmpty())
            return std::nullopt;
        return secrets.takeFirst();
    }
};

}  // namespace

class Secrets : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        ctx.setSecretStore(store);
        ctx.setMessages(messages);
        ctx.rights().ACCESS_CONTROL_SYSTEM = true;
    }
    QString constant(const QString& key)
    {
        db::Query q(db(), QStringLiteral("select Значение from Константы where Ключ=:K"));
        q.bind(QStringLiteral("K"), key).open();
        return q.eof() ? QStringLiteral("(нет)") : q.str(QStringLiteral("Значение"));
    }
    std::shared_ptr<test::MemorySecretStore> store = std::make_shared<test::MemorySecretStore>();
    std::shared_ptr<AskingMessages> messages = std::make_shared<AskingMessages>();
};

TEST_P(Secrets, OlderValuesAreTakenOverAndClearedOnlyByTheAdministrator)
{
    ctx.settings().SaveConstantValue(QStringLiteral("MAIL_PASS_1"), QStringLiteral("старый"));
    ctx.settings().SaveConstantValue(QStringLiteral("MangoSign_1"), QStringLiteral("ключ"));
    db().exec(QStringLiteral("update SMS set ServiceLogin='sms', ServicePass='смс' where ID=1"));

    // A first workstation reads: it takes the value over, the database keeps it.
    EXPECT_EQ(ctx.secrets().Read(QStringLiteral("MAIL_PASS_1")), "старый");
    EXPECT_EQ(store->service(QStringLiteral("MAIL_PASS_1")), "старый");
    EXPECT_EQ(constant(QStringLiteral("MAIL_PASS_1")), "старый");
    // Another workstation (its own store, its own run) takes it over as well.
    AppContext other;
    other.db().open(tdb().params());
    auto otherStore = std::make_shared<test::MemorySecretStore>();
    other.setSecretStore(otherStore);
    EXPECT_EQ(other.secrets().Read(QStringLiteral("MAIL_PASS_1")), "старый");

    // The administrator's command: this workstation keeps all, the database none.
    EXPECT_EQ(ctx.secrets().KeysInDatabase().size(), 3);
    ctx.rights().ACCESS_CONTROL_SYSTEM = false;
    EXPECT_EQ(ctx.secrets().ClearDatabase(), 0);
    ctx.rights().ACCESS_CONTROL_SYSTEM = true;
    EXPECT_EQ(ctx.secrets().ClearDatabase(), 3);
    EXPECT_EQ(constant(QStringLiteral("MAIL_PASS_1")), "(нет)");
    EXPECT_EQ(constant(QStringLiteral("MangoSign_1")), "(нет)");
    db::Query sms(db(), QStringLiteral("select ServicePass from SMS where ID=1"));
    sms.open();
    EXPECT_EQ(sms.str(QStringLiteral("ServicePass")), "");
    EXPECT_EQ(store->service(QStringLiteral("MangoSign_1")), "ключ");
    EXPECT_EQ(store->service(kSmsPasswordSecret), "смс");
    EXPECT_TRUE(ctx.secrets().KeysInDatabase().isEmpty());
    EXPECT_EQ(logActions().last(), "Удаление паролей и ключей служб из базы данных: 3");

    // The account of the gateway reads its password from the store.
    const std::optional<SmsAccount> account = SmsAccountStore(ctx).Load();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->password, "смс");
    // A third workstation that took nothing over is asked, once.
    AppContext third;
    third.db().open(tdb().params());
    third.setSecretStore(std::make_shared<test::MemorySecretStore>());
    auto thirdMessages = std::make_shared<AskingMessages>();
    thirdMessages->secrets = {QStringLiteral("новый")};
    third.setMessages(thirdMessages);
    EXPECT_EQ(third.secrets().Need(QStringLiteral("MAIL_PASS_1"), QStringLiteral("Пароль почты"), QStringLiteral("Пароль:")),
              "новый");
    EXPECT_EQ(third.secrets().Need(QStringLiteral("MAIL_PASS_1"), QStringLiteral("Пароль почты"), QStringLiteral("Пароль:")),
              "новый");
    EXPECT_EQ(thirdMessages->asked, 1);
}

// A secret forgotten on this workstation (a token cleared in its settings)
// stays forgotten for the run, though an older version's copy is still in
// the database for the other workstations.
TEST_P(Secrets, AForgottenSecretIsNotTakenOverAgainInTheRun)
{
    ctx.settings().SaveConstantValue(QStringLiteral("WialonToken_1"), QStringLiteral("токен"));
    EXPECT_EQ(ctx.secrets().Read(QStringLiteral("WialonToken_1")), "токен");
    ctx.secrets().Remove(QStringLiteral("WialonToken_1"));
    EXPECT_EQ(ctx.secrets().Read(QStringLiteral("WialonToken_1")), std::nullopt);
    EXPECT_EQ(store->service(QStringLiteral("WialonToken_1")), std::nullopt);
    EXPECT_EQ(constant(QStringLiteral("WialonToken_1")), "токен");
    // Kept again when it is typed again.
    ctx.secrets().Write(QStringLiteral("WialonToken_1"), QStringLiteral("новый"));
    EXPECT_EQ(ctx.secrets().Read(QStringLiteral("WialonToken_1")), "новый");
}

TEST_P(Secrets, TheMailSettingsKeepThePasswordInTheStore)
{
    MailSettings s;
    s.SMTP = QStringLiteral("smtp.example.test");
    s.Port = QStringLiteral("465");
    s.Login = QStringLiteral("почта");
    s.Password = QStringLiteral("секрет");
    ASSERT_TRUE(StoreMailSettings(ctx, 1, 0, s, QStringLiteral("Подпись")));
    EXPECT_EQ(constant(QStringLiteral("MAIL_PASS_1")), "(нет)");
    EXPECT_EQ(constant(QStringLiteral("SMTP_1")), "smtp.example.test");
    EXPECT_EQ(store->service(QStringLiteral("MAIL_PASS_1")), "секрет");
    EXPECT_EQ(LoadMailSettings(ctx, 1, 0).Password, "секрет");
    // Stored again with the field left empty: the password stays.
    s.Password.clear();
    ASSERT_TRUE(StoreMailSettings(ctx, 1, 0, s, QStringLiteral("Подпись")));
    EXPECT_EQ(LoadMailSettings(ctx, 1, 0).Password, "секрет");
    // The secrets of one database never serve another.
    EXPECT_TRUE(store->secrets.keys().first().startsWith(ctx.SecretScope() + u'|'));

    // A workstation without a store remembers it for the run only, and says so.
    store->answering = false;
    s.Password = QStringLiteral("другой");
    EXPECT_FALSE(StoreMailSettings(ctx, 1, 0, s, {}));
    EXPECT_EQ(LoadMailSettings(ctx, 1, 0).Password, "другой");

    // Sending without a known password asks for it.
    store->answering = true;
    AppContext fresh;
    fresh.db().open(tdb().params());
    fresh.setSecretStore(std::make_shared<test::MemorySecretStore>());
    auto say = std::make_shared<AskingMessages>();
    say->secrets = {QStringLiteral("введенный")};
    fresh.setMessages(say);
    EXPECT_EQ(LoadMailSettings(fresh, 1, 0).Password, "");
    EXPECT_EQ(say->asked, 0);
    EXPECT_EQ(LoadMailSettings(fresh, 1, 0, MailPassword::AskWhenMissing).Password, "введенный");
    EXPECT_EQ(say->asked, 1);
}

TEST_P(Secrets, TheTelephonyKeysLiveInTheStore)
{
    CallSettings s;
    s.MangoKey = QStringLiteral("код-атс");
    s.MangoSign = QStringLiteral("подпись");
    s.MegafonKey = QStringLiteral("ключ-мегафон");
    ASSERT_TRUE(SaveCallSettings(ctx, 1, s));
    EXPECT_EQ(constant(QStringLiteral("MangoKey_1")), "код-атс");
    EXPECT_EQ(constant(QStringLiteral("MangoSign_1")), "(нет)");
    EXPECT_EQ(constant(QStringLiteral("MegafonKey_1")), "(нет)");
    const CallSettings back = LoadCallSettings(ctx, 1);
    EXPECT_EQ(back.MangoSign, "подпись");
    EXPECT_EQ(back.MegafonKey, "ключ-мегафон");
}

// Deleting the firms' mail settings takes every firm's password on this
// workstation with them, also of a firm whose address was never stored.
TEST_P(Secrets, DeletedFirmMailSettingsTakeEveryFirmsPasswordAlong)
{
    int firms[2] = {};
    for (int i = 0; i < 2; ++i) {
        db::Query f(db(), QStringLiteral("insert into Фирмы (Firm, Active) values (:N, :A)"));
        f.bind(QStringLiteral("N"), QStringLiteral("Фирма %1").arg(i)).bind(QStringLiteral("A"), db().dialect().GetBool(true));
        f.exec();
        db::Query id(db(), QStringLiteral("select ID from Фирмы where Firm=:N"));
        id.bind(QStringLiteral("N"), QStringLiteral("Фирма %1").arg(i)).open();
        firms[i] = id.integer(QStringLiteral("ID"));
    }
    MailSettings own;
    own.EMail = QStringLiteral("a@example.test");
    own.Password = QStringLiteral("пароль а");
    ASSERT_TRUE(StoreMailSettings(ctx, 1, firms[0], own, {}));
    // The second firm: a login and a password, no address of its own.
    MailSettings bare;
    bare.Login = QStringLiteral("вход");
    bare.Password = QStringLiteral("пароль б");
    ASSERT_TRUE(StoreMailSettings(ctx, 1, firms[1], bare, {}));
    // Another firm with nothing but its password.
    MailSettings onlyPassword;
    onlyPassword.Password = QStringLiteral("пароль в");
    ASSERT_TRUE(StoreMailSettings(ctx, 2, firms[1], onlyPassword, {}));
    ASSERT_TRUE(HasFirmMailSettings(db(), 1));

    DeleteFirmMailSettings(ctx, 1);
    DeleteFirmMailSettings(ctx, 2);
    for (const int firm : firms)
        for (const int user : {1, 2})
            EXPECT_FALSE(store->service(QStringLiteral("MAIL_PASS_%1_%2").arg(user).arg(firm))) << user << " " << firm;
    // Set up again with an address and the password left empty: none known.
    bare.EMail = QStringLiteral("b@example.test");
    bare.Password.clear();
    ASSERT_TRUE(StoreMailSettings(ctx, 1, firms[1], bare, {}));
    EXPECT_EQ(LoadMailSettings(ctx, 1, firms[1]).Password, "");
}

KV_INSTANTIATE_DB_TEST(Secrets);
