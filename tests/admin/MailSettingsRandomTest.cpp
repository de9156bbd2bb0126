// Random rounds of mail settings stored by two users for the common and the
// firms' keys, read back after a restart and on another workstation.
// KV_MAIL_SEED and KV_MAIL_STEPS override the seed and the steps.
#include "messaging/MailSettings.h"
#include "platform/db/Query.h"
#include "support/ContextDbTest.h"
#include "support/MemorySecretStore.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace kv;

namespace {

// An unset variable, or one that is not a whole number, gives the fallback, because toInt then
// leaves ok false. Zero counts as given, so KV_MAIL_STEPS=0 runs no round.
int mrEnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok ? v : fallback;
}

// Fields go by position: v[1] decides whether a firm's settings count at all, and v[6] has a
// fallback rule of its own.
struct MrFields {
    QString v[7];  // SENDER, EMAIL, MAIL_LOGIN, SMTP, PORT, MAIL_SECURITY, SIGNATURE
};

}  // namespace

class MailRandom : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        ctx.setSecretStore(store);
    }
    // Held by the fixture so that a restarted context can be given the same store as ctx, which is
    // how passwords outlast a run.
    std::shared_ptr<test::MemorySecretStore> store = std::make_shared<test::MemorySecretStore>();
};
KV_INSTANTIATE_DB_TEST(MailRandom);

TEST_P(MailRandom, SettingsReadBackAsStoredAndPasswordsNeverReachTheDatabase)
{
    const quint32 seed = quint32(mrEnvInt("KV_MAIL_SEED", 3));
    const int steps = mrEnvInt("KV_MAIL_STEPS", 120);
    std::mt19937 g(seed);
    auto in = [&g](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
    const QString pieces[] = {"а", "Я", "=", ";", "#", "[", "]", "\"", "'", "\\", " ", "x", "@", ".", "\n", "\r\n", "_", "%"};
    // Draws a target length n, not a strict limit: "\r\n" adds two characters, so with n = 8 a
    // string of 7 can end at 9.
    auto text = [&](int maxLen) {
        QString s;
        const int n = in(0, maxLen);
        while (s.size() < n)
            s += pieces[in(0, int(std::size(pieces)) - 1)];
        return s;
    };
    // firms[0] stays 0, the key of the common settings; the other three take the IDs the database
    // gave.
    int firms[] = {0, 0, 0, 0};
    for (int i = 1; i < 4; ++i) {
        db::Query f(db(), "insert into Фирмы (Firm, Active) values (:N, :A)");
        f.bind("N", QString("Фирма %1").arg(i)).bind("A", db().dialect().GetBool(true)).exec();
        db::Query id(db(), "select ID from Фирмы where Firm=:N");
        id.bind("N", QString("Фирма %1").arg(i)).open();
        firms[i] = id.integer("ID");
    }
    std::map<std::pair<int, int>, MrFields> model;  // (user, firm) -> fields
    // Kept apart from the fields because storing an empty password leaves the earlier one in
    // force, while the fields are replaced whole.
    std::map<std::pair<int, int>, QString> passwords;
    // Never shortened: a password since replaced or deleted must not turn up in the table either.
    QStringList allPasswords;
    int serial = 0;
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(QString("seed %1 step %2").arg(seed).arg(step).toStdString());
        const int user = in(1, 2);
        const int firm = firms[in(0, 3)];
        // 0 to 4 store, 5 deletes, 6 and 7 read through ctx, 8 and 9 read through a restarted
        // context.
        const int op = in(0, 9);
        if (op < 5) {
            MailSettings s;
            MrFields f;
            for (QString& v : f.v)
                v = in(0, 3) == 0 ? QString() : text(in(0, 1) ? 8 : 300);
            if (in(0, 2) == 0)
                f.v[1].clear();  // no address of its own
            s.SenderName = f.v[0];
            s.EMail = f.v[1];
            s.Login = f.v[2];
            s.SMTP = f.v[3];
            s.Port = f.v[4];
            s.Security = f.v[5];
            if (in(0, 2) > 0) {
                // The serial makes each password different and never empty. The random text goes
                // in last, so its percent signs are not taken for place markers.
                s.Password = QString("пароль%1 %2").arg(++serial).arg(text(10));
                allPasswords << s.Password;
            }
            ASSERT_TRUE(StoreMailSettings(ctx, user, firm, s, f.v[6]));
            model[{user, firm}] = f;
            if (!s.Password.isEmpty())
                passwords[{user, firm}] = s.Password;
        } else if (op == 5) {
            DeleteFirmMailSettings(ctx, user);
            // The deletion covers the user's firms but not the common settings, so the entry for
            // firm 0 stays in the model.
            for (int f : firms)
                if (f > 0) {
                    model.erase({user, f});
                    passwords.erase({user, f});
                }
        } else {
            // Read here, or after a restart of this workstation.
            std::unique_ptr<AppContext> restarted;
            AppContext* c = &ctx;
            if (op >= 8) {
                restarted = std::make_unique<AppContext>();
                restarted->db().open(tdb().params());
                restarted->session().UserID = user;
                restarted->setSecretStore(store);
                c = restarted.get();
            }
            const MailSettings got = LoadMailSettings(*c, user, firm);
            // A firm's settings count only if they have an address; otherwise every field and the
            // password come from the common ones. With an empty address for (1, firm 2's ID), from
            // is (1, 0). The lookup may add an empty entry to the model, which compares the same
            // as a missing one.
            const bool own = firm > 0 && !model[{user, firm}].v[1].isEmpty();
            const std::pair<int, int> from{user, own ? firm : 0};
            const MrFields want = model.count(from) ? model[from] : MrFields{};
            EXPECT_EQ(got.SenderName, want.v[0]);
            EXPECT_EQ(got.EMail, want.v[1]);
            EXPECT_EQ(got.Login, want.v[2]);
            EXPECT_EQ(got.SMTP, want.v[3]);
            EXPECT_EQ(got.Port, want.v[4]);
            EXPECT_EQ(got.Security, want.v[5]);
            // The signature: the firm's one when not empty, else the common one.
            QString sign = model.count({user, 0}) ? model[{user, 0}].v[6] : QString();
            if (firm > 0 && model.count({user, firm}) && !model[{user, firm}].v[6].isEmpty())
                sign = model[{user, firm}].v[6];
            EXPECT_EQ(LoadSignature(c->settings(), user, firm), sign);
            EXPECT_EQ(got.Password, passwords.count(from) ? passwords[from] : QString());
            // Another workstation knows no password.
            AppContext other;
            other.db().open(tdb().params());
            // A new, empty secret store over the same database: the fields can be read there, the
            // password cannot.
            other.setSecretStore(std::make_shared<test::MemorySecretStore>());
            EXPECT_EQ(LoadMailSettings(other, user, firm).Password, "");
        }
        // No password anywhere in the settings table.
        db::Query q(db(), "select Ключ, Значение from Константы");
        for (q.open(); !q.eof(); q.next())
            for (const QString& p : allPasswords)
                ASSERT_FALSE(q.str("Значение").contains(p)) << q.str("Ключ").toStdString();
    }
}
