// Random rounds of settings written by several workstations and users and
// read back after a restart, against a model of what must be kept.
// KV_SETTINGS_SEED, KV_SETTINGS_STEPS and KV_SETTINGS_ROUNDS override the
// seed, the steps of the store and the rounds of the two workstations.
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/SettingsStore.h"
#include "shell/UserSettings.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QMap>

#include <climits>
#include <functional>
#include <map>
#include <random>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

namespace {

// Returns the fallback when the variable is unset, empty, not a number or too large for an int,
// since toInt then leaves ok false. A plain "0" counts as a number, so KV_SETTINGS_STEPS=0 runs no
// steps at all.
int srEnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok ? v : fallback;
}

// One generator feeds the whole test, so each draw shifts all later ones: adding or reordering
// draws gives the same seed a different run. The results of std::uniform_int_distribution also
// differ between standard libraries, so a failing seed repeats only on the same one.
struct SrRng {
    std::mt19937 g;
    explicit SrRng(quint32 seed) : g(seed) {}
    // Both ends are included and lo must not exceed hi. An index into a list therefore needs size
    // - 1 as its upper end.
    int in(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); }
    bool coin() { return in(0, 1) == 1; }
    // Builds a text of 0 to maxLen UTF-16 units from characters that matter to quoting,
    // separators, wildcards and trimming. With breaks off, for fields of one line, no line break
    // is put in and no draw is spent on deciding about one.
    QString text(int maxLen, bool breaks = true)
    {
        static const QString pieces[] = {"а", "Я", "ё", "=", ";", "#", "[", "]", "\"", "'", "\\", " ", "\t",
                                         "x", "Z", "0", "9", ",", ".", "%", "_", "!", "€", "€ ", " руб."};
        QString s;
        const int n = in(0, maxLen);
        while (s.size() < n) {
            if (breaks && in(0, 20) == 0)
                s += in(0, 1) ? "\r\n" : "\n";
            else
                s += pieces[in(0, int(std::size(pieces)) - 1)];
        }
        // A piece can overshoot the length: with n = 3, "x" followed by " руб." makes six units
        // and is cut to "x р". No piece holds a surrogate pair, so the cut cannot halve a
        // character, though it can part "\r\n".
        return s.left(n);
    }
    // The extremes, -1 and 0 come up in two draws out of three. -1 matters because it is also what
    // a missing row reads as.
    int number()
    {
        switch (in(0, 5)) {
        case 0: return INT_MIN;
        case 1: return INT_MAX;
        case 2: return -1;
        case 3: return 0;
        default: return in(-100000, 100000);
        }
    }
};

}  // namespace

class SettingsRandom : public DbTest {
protected:
    // Stands for one start of the program: a new context with its own connection to the test
    // database, signed in as the given user. It loads no options, so the caller must call Load
    // before reading or saving them.
    std::unique_ptr<AppContext> run(int user)
    {
        auto c = std::make_unique<AppContext>();
        c->db().open(tdb().params());
        c->env().InternetServer = server();
        c->session().UserID = user;
        return c;
    }
};
KV_INSTANTIATE_DB_TEST(SettingsRandom);

// The store itself: global texts and per-user numbers written through one
// workstation and read through another, directly and in bulk.
TEST_P(SettingsRandom, StoredValuesReadBackOnAnotherWorkstation)
{
    const quint32 seed = quint32(srEnvInt("KV_SETTINGS_SEED", 2));
    const int steps = srEnvInt("KV_SETTINGS_STEPS", 120);
    SrRng r(seed);
    auto secondDb = tdb().openSecond();
    Session s1, s2;
    s1.UserID = 1;
    s2.UserID = 2;
    // Quotes, brackets, separators, spaces, a backslash and Cyrillic letters stand in the keys
    // themselves, so a key pasted into SQL text or split at "=" would show up as a wrong or
    // missing value.
    const QStringList keys = {"BackupDir", "Ключ", "it's", "a=b", "[x]", "Ключ с пробелом", "k;1", "MAIL_LOGIN_1",
                              "SIGNATURE_1", "SIGNATURE_2", "CurrencyValue", "x\\y"};
    QMap<QString, QString> constants;                 // what must be stored
    std::map<std::pair<int, QString>, int> params;    // (user, key)
    // The model starts from the rows the test database already holds, because a key of the list
    // may have a value before the first step. The per-user model starts empty and so relies on no
    // such rows for users 1 and 2.
    Query pre(db(), "select Ключ, Значение from Константы");
    for (pre.open(); !pre.eof(); pre.next())
        constants[pre.str("Ключ")] = pre.str("Значение");
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(QString("seed %1 step %2").arg(seed).arg(step).toStdString());
        const bool second = r.coin();
        const int user = r.coin() ? 1 : 2;
        // Writer and reader sit on opposite connections but share the user's session. Both are
        // built anew in each step, so a value can reach a later step only through the database.
        SettingsStore writer(second ? *secondDb : db(), user == 1 ? s1 : s2);
        SettingsStore reader(second ? db() : *secondDb, user == 1 ? s1 : s2);
        const QString key = keys[r.in(0, int(keys.size()) - 1)];
        switch (r.in(0, 3)) {
        case 0: {
            // About one text in eleven is very long. 60000 to 70000 letters lie on both sides of
            // 65536, and in UTF-8 "ж" takes two bytes, which makes 120000 to 140000 bytes.
            QString value = r.in(0, 10) == 0 ? QString(r.in(60000, 70000), QChar(u'ж')) : r.text(80);
            writer.SaveConstantValue(key, value);
            constants[key] = value;
            break;
        }
        case 1: {
            const int v = r.number();
            writer.SaveParamValue(key, v);
            params[{user, key}] = v;
            break;
        }
        case 2: {
            // For a key the model lacks, value() gives a null QString, which compares equal to the
            // empty text the store returns for a missing row.
            ASSERT_EQ(reader.LoadConstantValue(key), constants.value(key));
            const auto it = params.find({user, key});
            // A missing row and a stored -1 both read as -1, so the model needs no special case
            // for number() drawing -1.
            ASSERT_EQ(reader.LoadParamValue(key), it == params.end() ? -1 : it->second);
            break;
        }
        default: {
            // The marker key asks for the bulk read instead of a look-up. It has to come before
            // the LoadConstantRecordValue and LoadParamRecordValue calls below, which are answered
            // from what it read.
            reader.LoadConstantRecordValue(QString::fromUtf16(SettingsStore::kBulkLoad));
            reader.LoadParamRecordValue(QString::fromUtf16(SettingsStore::kBulkLoad));
            for (const QString& k : keys) {
                ASSERT_EQ(reader.LoadConstantRecordValue(k), constants.value(k)) << k.toStdString();
                // An empty stored text and a missing row give the same value above; only
                // HasConstantRecord tells them apart.
                ASSERT_EQ(reader.HasConstantRecord(k), constants.contains(k)) << k.toStdString();
                const auto it = params.find({user, k});
                ASSERT_EQ(reader.LoadParamRecordValue(k), it == params.end() ? -1 : it->second) << k.toStdString();
            }
            break;
        }
        }
    }
    // One row per user and key.
    Query q(db(), "select User_ID, Параметр, count(*) as N from Настройки group by User_ID, Параметр having count(*)>1");
    q.open();
    EXPECT_TRUE(q.eof());
}

namespace {

using SrField = SystemOptions::Field;

// One change a run can make on the pages, by the key it is stored under.
struct SrOptionChange {
    QString key;
    bool personal;
    // Draws the new value itself and may hit the one already there. Such a draw is no change, and
    // the model later treats it so by comparing values.
    std::function<void(UserSettings&, SrRng&)> apply;
};

// Follows what a user does in a field: type, then leave it. A refused text leaves the option as it
// was, so FinishText runs only after an accepted one, for instance to turn an emptied
// DayForPayValue into "1".
void srTypeText(SystemOptions& o, SrField field, const QString& text)
{
    if (o.SetText(field, text))
        o.FinishText(field);
}

QList<SrOptionChange> srChanges()
{
    QList<SrOptionChange> c;
    // Wraps a change of the personal half so that it takes the whole UserSettings; s below does
    // the same for the system half. The stored function copies f, so the returned list does not
    // depend on these local helpers.
    auto p = [&c](const char* key, std::function<void(PersonalOptions&, SrRng&)> f) {
        c.append({key, true, [f](UserSettings& u, SrRng& r) { f(u.personal, r); }});
    };
    auto s = [&c](const char* key, std::function<void(SystemOptions&, SrRng&)> f) {
        c.append({key, false, [f](UserSettings& u, SrRng& r) { f(u.system, r); }});
    };
    p("GridFontSize", [](PersonalOptions& o, SrRng& r) { o.GridFontSize = r.in(1, 3); });
    p("BandsShow", [](PersonalOptions& o, SrRng& r) { o.BandsShow = r.in(0, 5); });
    p("SortType", [](PersonalOptions& o, SrRng& r) { o.SortType = r.in(0, 2); });
    p("OrderPriority", [](PersonalOptions& o, SrRng& r) { o.OrderPriority = r.in(1, 5); });
    p("OrderPriorityDesc", [](PersonalOptions& o, SrRng& r) { o.OrderPriorityDesc = r.coin(); });
    p("HideZeros", [](PersonalOptions& o, SrRng& r) { o.HideZeros = r.coin(); });
    p("HideTime", [](PersonalOptions& o, SrRng& r) { o.HideTime = r.coin(); });
    p("VerticalLines", [](PersonalOptions& o, SrRng& r) { o.VerticalLines = r.coin(); });
    p("QuickFilter", [](PersonalOptions& o, SrRng& r) { o.QuickFilter = r.coin(); });
    p("FastMainMenu", [](PersonalOptions& o, SrRng& r) { o.FastMainMenu = r.coin(); });
    p("PageView", [](PersonalOptions& o, SrRng& r) { o.PageView = r.coin(); });
    p("MirrorView", [](PersonalOptions& o, SrRng& r) { o.MirrorView = r.coin(); });
    p("ColorScheme", [](PersonalOptions& o, SrRng& r) { o.ColorScheme = r.in(1, 3); });
    p("Accent", [](PersonalOptions& o, SrRng& r) { o.Accent = r.in(1, 5); });
    p("BackgroundColor", [](PersonalOptions& o, SrRng& r) {
        const TColor colours[] = {0x00FFFFFF, 0x00000000, 0xFF00000F, 0x1FFFFFFF, 0x20000000, 0x00F0E0D0};
        // Half of the draws take one of the six listed values, some of them above 0x00FFFFFF, and
        // the other half any value from 0 to 0xFFFFFF. The index range must follow the length of
        // the list.
        o.BackgroundColor = r.coin() ? colours[r.in(0, 5)] : TColor(r.in(0, 0xFFFFFF));
    });
    // The fixed range 0 to 6 needs at least seven entries in kPageOrderCounts.
    p("PageOrderCount", [](PersonalOptions& o, SrRng& r) { o.PageOrderCount = kPageOrderCounts[r.in(0, 6)]; });
    // Taking the keys from FlagKeys brings a new flag into the test without a line here. The
    // pointer from flag() is used unchecked, which holds only for keys of that list.
    for (const QString& key : SystemOptions::FlagKeys()) {
        c.append({key, false, [key](UserSettings& u, SrRng& r) { *u.system.flag(key) = r.coin(); }});
    }
    // Up to 12 characters are drawn although 11 are already too many for this field, so both
    // accepted and refused texts occur.
    s("CurrencyValue", [](SystemOptions& o, SrRng& r) { srTypeText(o, SrField::CurrencyValue, r.text(12, false)); });
    s("DayForPayValue", [](SystemOptions& o, SrRng& r) { srTypeText(o, SrField::DayForPayValue, QString::number(r.in(0, 999))); });
    s("DocumentPassword", [](SystemOptions& o, SrRng& r) { srTypeText(o, SrField::DocumentPassword, r.text(32, false)); });
    s("CheckWorkerMode", [](SystemOptions& o, SrRng& r) { o.CheckWorkerMode = r.in(0, 2); });
    s("SameMode", [](SystemOptions& o, SrRng& r) { o.SameMode = r.in(0, 2); });
    s("PhoneFormat", [](SystemOptions& o, SrRng& r) { o.PhoneFormat = r.in(0, 2); });
    s("FilterMode", [](SystemOptions& o, SrRng& r) { o.FilterMode = r.in(0, 2); });
    s("ReportFontSize", [](SystemOptions& o, SrRng& r) {
        // A drawn 0 is accepted and then becomes "10" when the field is left, so the model must
        // take the value from the options and not from the draw.
        srTypeText(o, SrField::ReportFontSizeValue, QString::number(r.in(0, 99)));
    });
    s("ReportMargin", [](SystemOptions& o, SrRng& r) { o.ReportMargin = r.in(1, 5); });
    s("OrderData", [](SystemOptions& o, SrRng& r) { for (bool& b : o.OrderData) b = r.coin(); });
    s("ContractData", [](SystemOptions& o, SrRng& r) { for (bool& b : o.ContractData) b = r.coin(); });
    s("Insure", [](SystemOptions& o, SrRng& r) {
        // Half of the texts have the form of a decimal number, such as "7,50"; the others are
        // arbitrary characters, which the field may refuse.
        srTypeText(o, SrField::Insure, r.coin() ? QString("%1,%2").arg(r.in(0, 99)).arg(r.in(0, 99)) : r.text(11, false));
    });
    s("FirstTarif", [](SystemOptions& o, SrRng& r) { srTypeText(o, SrField::FirstTarif, r.text(6, false)); });
    s("SecondTarif", [](SystemOptions& o, SrRng& r) { srTypeText(o, SrField::SecondTarif, r.text(6, false)); });
    return c;
}

// Flattens one half of the options into key and text in the form a save would use. Personal
// numbers become text so that both halves go through the same comparison. The three system pages
// share one hash, so a key may belong to one page only.
QHash<QString, QString> srStored(const UserSettings& u, bool personal)
{
    QHash<QString, QString> out;
    if (personal) {
        for (const auto& [k, v] : u.personal.ToSettings())
            out.insert(k, QString::number(v));
    } else {
        for (SystemPage page : {SystemPage::System, SystemPage::Documents, SystemPage::Additional})
            for (const auto& [k, v] : u.system.ToSettings(page))
                out.insert(k, v);
    }
    return out;
}

// Finds the page by looking for the key in what a default SystemOptions would store. An unknown
// key fails the test, and the returned System page merely lets the caller go on.
SystemPage srPageOf(const QString& key)
{
    for (SystemPage page : {SystemPage::System, SystemPage::Documents, SystemPage::Additional})
        for (const auto& kv : SystemOptions().ToSettings(page))
            if (kv.first == key)
                return page;
    ADD_FAILURE() << key.toStdString();
    return SystemPage::System;
}

// Returns an empty text when both sides agree, so a failed check prints the differing keys. With
// got {A: 1, B: 2} and want {A: 3} it gives "A: got [1] want [3]; B: extra; ".
std::string srDiff(const QHash<QString, QString>& got, const QHash<QString, QString>& want)
{
    QString out;
    // All three texts go into one arg() call, which replaces the places in a single pass. With
    // chained calls a "%1" inside a random value could be taken for a place.
    for (auto it = want.begin(); it != want.end(); ++it)
        if (got.value(it.key(), "<none>") != it.value())
            out += QString("%1: got [%2] want [%3]; ").arg(it.key(), got.value(it.key(), "<none>"), it.value());
    for (auto it = got.begin(); it != got.end(); ++it)
        if (!want.contains(it.key()))
            out += QString("%1: extra; ").arg(it.key());
    return out.toStdString();
}

bool srShownPage(const SystemPagesShown& s, SystemPage p)
{
    return p == SystemPage::System ? s.system : p == SystemPage::Documents ? s.documents : s.additional;
}

}  // namespace

// Two workstations (the same or two users) sign in, change different options
// and exit in either order; after a restart every user finds every change,
// none mixed between users, the options of pages a user does not see kept.
TEST_P(SettingsRandom, TwoWorkstationsChangingDifferentOptionsKeepBoth)
{
    const quint32 seed = quint32(srEnvInt("KV_SETTINGS_SEED", 2));
    const int rounds = srEnvInt("KV_SETTINGS_ROUNDS", 60);
    SrRng r(seed);
    for (int user : {1, 2}) {
        // A shown column keeps Load from giving these users the standard layout, which would reset
        // options the model expects to be kept.
        Query q(db(), "insert into Настройки (User_ID, Параметр, Значение) values (:U, 'ColShow1', 1)");
        q.bind("U", user).exec();
    }
    const QList<SrOptionChange> all = srChanges();
    // The stored forms as they must read: per user and global.
    std::map<int, QHash<QString, QString>> personal;
    QHash<QString, QString> system;
    {
        // This run only loads, so the model starts from the defaults as Load shows them. Both
        // users have the same single row, hence one run is enough for the two personal halves.
        auto first = run(1);
        first->options().Load(*first);
        system = srStored(first->options(), false);
        personal[1] = srStored(first->options(), true);
        personal[2] = personal[1];
    }
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(QString("seed %1 round %2").arg(seed).arg(round).toStdString());
        // The same user may be drawn twice, which tests two runs writing the same personal rows.
        const int users[2] = {r.in(1, 2), r.in(1, 2)};
        std::unique_ptr<AppContext> runs[2] = {run(users[0]), run(users[1])};
        SystemPagesShown shown[2];
        // Both runs load before either changes or saves anything, so the run that saves second
        // holds values that may be out of date by then.
        for (int w = 0; w < 2; ++w) {
            runs[w]->options().Load(*runs[w]);
            shown[w] = {r.coin(), r.coin(), r.coin()};
        }
        QHash<QString, QString> before[2][2];
        for (int w = 0; w < 2; ++w) {
            // Taken before the changes: the comparison at exit needs what the run loaded to tell
            // its own changes from the rest.
            before[w][0] = srStored(runs[w]->options(), true);
            before[w][1] = srStored(runs[w]->options(), false);
            // This is the check after a restart: the fresh runs must show what all earlier rounds
            // left, for the user and for the global options.
            ASSERT_EQ(srDiff(before[w][0], personal[users[w]]), "") << "user " << users[w] << " run " << w;
            ASSERT_EQ(srDiff(before[w][1], system), "") << " run " << w;
        }
        // Every option goes to one workstation or to none.
        for (const SrOptionChange& c : all)
            if (const int w = r.in(0, 2); w < 2)
                c.apply(runs[w]->options(), r);
        // The number of the run that exits first: with 1, run 1 saves and then run 0.
        const int order = r.in(0, 1);
        for (int i = 0; i < 2; ++i) {
            const int w = i == 0 ? order : 1 - order;
            // What the run holds at exit, taken ahead of Save so that the model rests on the
            // options as the changes left them.
            const QHash<QString, QString> nowP = srStored(runs[w]->options(), true);
            const QHash<QString, QString> nowS = srStored(runs[w]->options(), false);
            runs[w]->options().Save(*runs[w], shown[w], false);
            // Only values that differ from the loaded ones enter the model. An unchanged value is
            // left out, because the other run may have saved a newer one that this exit must not
            // undo.
            for (auto it = nowP.begin(); it != nowP.end(); ++it)
                if (it.value() != before[w][0].value(it.key()))
                    personal[users[w]][it.key()] = it.value();
            // A changed system option counts only if its page was shown to this run. A change on a
            // hidden page is expected to be dropped at exit, and the stored value stays.
            for (auto it = nowS.begin(); it != nowS.end(); ++it)
                if (it.value() != before[w][1].value(it.key()) && srShownPage(shown[w], srPageOf(it.key())))
                    system[it.key()] = it.value();
            // Emptied units read as the standard ones.
            if (system.value("FirstTarif").isEmpty())
                system["FirstTarif"] = "Т";
            if (system.value("SecondTarif").isEmpty())
                system["SecondTarif"] = "М3";
        }
    }
    // A round checks only what the rounds before it saved, so the last one needs this extra load.
    // Both users are read, whichever of them the last round drew.
    for (int user : {1, 2}) {
        auto last = run(user);
        last->options().Load(*last);
        EXPECT_EQ(srDiff(srStored(last->options(), true), personal[user]), "") << "user " << user;
        EXPECT_EQ(srDiff(srStored(last->options(), false), system), "");
    }
}
