/*
 * Checks how options travel between the database and the UserSettings of a run: personal numbers
 * in Настройки and global texts in Константы. The cases plant rows by direct SQL, call Load,
 * change fields as the pages would, call Save, and then look at the tables or at a second
 * AppContext that stands for a restart. Load comes before Save throughout, because Save must tell
 * what this run changed from what it found. Other workstations are played by a second connection
 * that writes between the two calls.
 */
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/UserSettings.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

namespace {

// All three pages count as seen, so a save may write every system option. A page left false is not
// written.
const SystemPagesShown kEveryPage{true, true, true};

}  // namespace

class UserOptions : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ctx = freshContext();
    }
    // A run of the program on the test database, signed in as user 1.
    std::unique_ptr<AppContext> freshContext()
    {
        // Opens a connection of its own and starts with options not yet loaded, so a second
        // context can know an earlier run's changes only from the database.
        auto c = std::make_unique<AppContext>();
        c->db().open(tdb().params());
        c->env().InternetServer = server();
        c->session().UserID = 1;
        return c;
    }
    // A plain insert: calling it twice for one key leaves two rows, of which storedParam reads the
    // one with the lower ID.
    void param(const QString& key, int value)
    {
        Query q(db(), "insert into Настройки (User_ID, Параметр, Значение) values (1, :P, :V)");
        q.bind("P", key).bind("V", value).exec();
    }
    // Replaces the value if the key already has a row, so a case can also set a constant that the
    // test database brings along.
    void constant(const QString& key, const QString& value)
    {
        Query q(db(), db().dialect().upsert("Константы", {"Ключ"}, {"Значение"}));
        q.bind("Ключ", key).bind("Значение", value).exec();
    }
    // Reads the table directly, past the options under test. -1 stands for no row, so a stored -1
    // cannot be told from a missing one.
    int storedParam(const QString& key)
    {
        Query q(db(), "select Значение from Настройки where User_ID=1 and Параметр=:P order by ID");
        q.bind("P", key).open();
        return q.eof() ? -1 : q.integer("Значение");
    }
    QString storedConstant(const QString& key, const QString& absent = "<none>")
    {
        Query q(db(), "select Значение from Константы where Ключ=:K");
        q.bind("K", key).open();
        return q.eof() ? absent : q.str("Значение");
    }
    int constantRows()
    {
        Query q(db(), "select Ключ from Константы");
        q.open();
        return q.recordCount();
    }
    // One journal column shown, so that the standard layout stays away.
    void oneColumnShown() { param("ColShow1", 1); }

    std::unique_ptr<AppContext> ctx;
};
KV_INSTANTIATE_DB_TEST(UserOptions);

TEST_P(UserOptions, ANewUserGetsTheStandardLayoutAndTheDefaults)
{
    UserSettings& o = ctx->options();
    // True tells that the standard layout was applied, here because the user has no shown column.
    EXPECT_TRUE(o.Load(*ctx));
    const PersonalOptions& p = o.personal;
    EXPECT_EQ(p.GridFontSize, 2);
    EXPECT_EQ(p.BandsShow, 0);
    EXPECT_EQ(p.SortType, 2);
    EXPECT_EQ(p.OrderPriority, 1);
    EXPECT_TRUE(p.ThousandSeparate);
    for (bool on : {p.TitleLines, p.CleverMode, p.QuickOrderCreate, p.QuickOrderDublicate, p.QuickFilter,
                    p.QuickContragent, p.QuickRefresh, p.ColorFields, p.MirrorView, p.ColorButtons})
        EXPECT_TRUE(on);
    for (bool off : {p.HorizontalLines, p.VerticalLines, p.OrderPriorityDesc, p.HideHeaders, p.HideZeros,
                     p.HideTime, p.FastMainMenu, p.AutoMaximized, p.PageView})
        EXPECT_FALSE(off);
    EXPECT_EQ(p.ColorScheme, 2);
    EXPECT_EQ(p.Accent, 1);
    EXPECT_EQ(p.PageOrderCount, 1000);

    // The pages of an empty Константы.
    const SystemOptions& s = o.system;
    for (bool on : {s.CheckUpdate, s.EGRYL, s.ShowPaymentLimit, s.ShowPaymentLimitWhenPaid, s.AutoConvertCurrency,
                    s.DocTracking, s.ShowAllBusyList, s.MissionNotifications})
        EXPECT_TRUE(on);
    EXPECT_FALSE(s.AutoCloseMessage);
    EXPECT_EQ(s.CheckWorkerMode, 1);
    EXPECT_EQ(s.SameMode, 1);
    EXPECT_EQ(s.PhoneFormat, 1);
    EXPECT_EQ(s.ReportMargin, 3);
    // The setting is the number of a choice and not a size: 3 stands for 43 points here, and 5 for
    // 71 in the restart case.
    EXPECT_EQ(s.ReportMarginPoints(), 43);
    EXPECT_EQ(s.FilterMode, 0);
    EXPECT_EQ(s.DayForPay(), 3);
    EXPECT_EQ(s.ReportFontSize, 10);
    EXPECT_EQ(s.Insure, "0");
    EXPECT_EQ(s.FirstTarif, "Т");
    EXPECT_EQ(s.SecondTarif, "М3");
    EXPECT_FALSE(s.ShowDoc[0].chosen());
    EXPECT_FALSE(s.ShowDoc[1].chosen());
    // What other services read.
    EXPECT_EQ(ctx->caches().DayForPay, 3);
    // The caches hold the units in lower case, while the options keep them as written.
    EXPECT_EQ(ctx->caches().CurFirstTarif, "т");
    EXPECT_EQ(ctx->caches().CurSecondTarif, "м3");
}

TEST_P(UserOptions, StoredPersonalValuesLoadByTheirRules)
{
    oneColumnShown();
    // The read function lets one table cover fields of different types, with boxes turned into 0
    // or 1.
    struct Case {
        const char* key;
        int stored;
        std::function<int(const PersonalOptions&)> read;
        int expected;
    };
    // A number outside a choice falls back to the option's own default, not to a common one: 9 for
    // BandsShow reads as 0, and 0 for OrderPriority as 1.
    const QList<Case> cases = {
        {"GridFontSize", 3, [](const PersonalOptions& p) { return p.GridFontSize; }, 3},
        {"BandsShow", 9, [](const PersonalOptions& p) { return p.BandsShow; }, 0},
        {"SortType", 1, [](const PersonalOptions& p) { return p.SortType; }, 1},
        {"OrderPriority", 0, [](const PersonalOptions& p) { return p.OrderPriority; }, 1},
        // "Checked only for 1" against "checked for any value but 0".
        {"HideZeros", 2, [](const PersonalOptions& p) { return int(p.HideZeros); }, 0},
        {"ColorFields", 2, [](const PersonalOptions& p) { return int(p.ColorFields); }, 0},
        {"HorizontalLines", 2, [](const PersonalOptions& p) { return int(p.HorizontalLines); }, 1},
        {"QuickFilter", 0, [](const PersonalOptions& p) { return int(p.QuickFilter); }, 0},
        {"FastMainMenu", 5, [](const PersonalOptions& p) { return int(p.FastMainMenu); }, 1},
        // A theme or accent the page has no box for chooses none.
        {"ColorScheme", 7, [](const PersonalOptions& p) { return p.ColorScheme; }, 0},
        {"Accent", 5, [](const PersonalOptions& p) { return p.Accent; }, 5},
        {"BackgroundColor", 0x00C0FFEE, [](const PersonalOptions& p) { return int(p.BackgroundColor); }, 0x00C0FFEE},
        // Held even without a button of its own.
        {"PageOrderCount", 250, [](const PersonalOptions& p) { return p.PageOrderCount; }, 250},
    };
    // All rows are planted first and read by one Load, which works because no key appears twice in
    // the table.
    for (const Case& c : cases)
        param(c.key, c.stored);
    // False because a shown column exists. Had the standard layout been applied, it would have
    // reset some of the planted values.
    EXPECT_FALSE(ctx->options().Load(*ctx));
    for (const Case& c : cases)
        EXPECT_EQ(c.read(ctx->options().personal), c.expected) << c.key;
}

TEST_P(UserOptions, StoredSystemValuesLoadByTheirRules)
{
    oneColumnShown();
    // One kind still offered and one withdrawn, to be chosen in the two date columns below. The
    // flag goes through the dialect because its stored form may differ between databases.
    for (const auto& [name, active] : {std::pair{"Акт", true}, std::pair{"Старый", false}}) {
        Query k(db(), "insert into ВидыДокументов (ВидДока, Активно) values (:N, :A)");
        k.bind("N", name).bind("A", db().dialect().GetBool(active)).exec();
    }
    Query ids(db(), "select ID, ВидДока from ВидыДокументов where ВидДока in ('Акт', 'Старый') order by ВидДока");
    ids.open();
    // The order by name puts "Акт" before "Старый", so the first row is the active kind.
    const int act = ids.integer("ID");
    ids.next();
    const int old = ids.integer("ID");

    constant("ManualOrderNumber", "1");  // SeparateNumber left empty follows it
    constant("CheckUpdate", "yes");      // only "1" checks a box
    constant("CheckWorkerMode", "7");
    constant("PhoneFormat", "x");
    constant("ReportFontSize", "0");
    constant("ReportMargin", "9");
    constant("OrderData", "0111");
    constant("FilterMode", "2");
    constant("Insure", "");
    constant("DayForPayValue", "abc");
    constant("ShowDoc1_ID", QString::number(act));
    constant("ShowDoc2_ID", QString::number(old));
    constant("ShowDoc2_Name", "Было");
    constant("FirstTarif", "");
    constant("SecondTarif", "Км");
    // A text of blanks only counts as empty and gives way to the standard address.
    constant("CurrencyRateSource", " ");
    ctx->options().Load(*ctx);
    const SystemOptions& s = ctx->options().system;
    EXPECT_EQ(s.CurrencyRateSource, "https://www.cbr.ru");
    EXPECT_TRUE(s.SeparateNumber);
    EXPECT_FALSE(s.CheckUpdate);
    // -1 means that no button of the group is chosen. It is a state of the page only; the save
    // below writes a regular value in its place.
    EXPECT_EQ(s.CheckWorkerMode, -1);
    EXPECT_EQ(s.PhoneFormat, -1);
    EXPECT_EQ(s.ReportFontSizeValue, "10");
    EXPECT_EQ(s.ReportMargin, 3);
    // Box n follows character n; the boxes past the text keep their state.
    const std::array<bool, 14> order = {false, true, true, true, true, true, true,
                                        true, true, true, true, true, true, true};
    // "0111" clears box 0 and checks boxes 1 to 3; the other ten keep their default, which is
    // checked.
    EXPECT_EQ(s.OrderData, order);
    EXPECT_EQ(s.FilterMode, 2);
    EXPECT_EQ(s.Insure, "0");
    // A text that is not a number counts as 1 day, while a missing or empty row gives the default
    // of 3.
    EXPECT_EQ(s.DayForPay(), 1);
    // The kind shows with its name as the title; a kind no longer offered
    // loads as "(нет)" and keeps its ID until a choice is made.
    EXPECT_TRUE(s.ShowDoc[0].chosen());
    EXPECT_EQ(s.ShowDoc[0].title, "Акт");
    EXPECT_FALSE(s.ShowDoc[1].chosen());
    // The ID stays in memory although the title is empty, but the save below does not keep it:
    // both columns of this choice become empty.
    EXPECT_EQ(s.ShowDoc[1].id, old);
    EXPECT_EQ(s.ShowDoc[1].title, "");
    EXPECT_EQ(s.FirstTarif, "Т");
    EXPECT_EQ(ctx->caches().CurSecondTarif, "км");

    // Saved: the groups without a box as the page writes them, the date
    // column that lost its kind empty.
    ctx->options().Save(*ctx, kEveryPage, false);
    // The unknown "7" and "x" were loaded as -1 and are stored as "0" and "2", so each group has
    // its own value for no choice.
    EXPECT_EQ(storedConstant("CheckWorkerMode"), "0");
    EXPECT_EQ(storedConstant("PhoneFormat"), "2");
    EXPECT_EQ(storedConstant("ShowDoc2_ID"), "");
    EXPECT_EQ(storedConstant("ShowDoc2_Name"), "");
    EXPECT_EQ(storedConstant("ShowDoc1_ID"), QString::number(act));
    // The short text is written back in full length, one character for each of the 14 boxes.
    EXPECT_EQ(storedConstant("OrderData"), "01111111111111");
}

TEST_P(UserOptions, ChangedOptionsAreFoundAgainAfterARestart)
{
    oneColumnShown();
    ctx->options().Load(*ctx);
    UserSettings& o = ctx->options();
    o.personal.HideZeros = true;
    o.personal.OrderPriority = 4;
    o.personal.Accent = 3;
    o.personal.PageOrderCount = 0;
    o.system.ConfirmExit = true;
    o.system.MobileSending = true;
    o.system.SameMode = 2;
    o.system.ReportMargin = 5;
    o.system.ContractData[13] = false;
    ASSERT_TRUE(o.system.SetText(SystemOptions::Field::DayForPayValue, "10"));
    // The leading space belongs to the value. Trimming on the way in or out would show in the
    // caches check below.
    ASSERT_TRUE(o.system.SetText(SystemOptions::Field::CurrencyValue, " €"));
    ASSERT_TRUE(o.system.SetText(SystemOptions::Field::Insure, "0,35"));
    ASSERT_TRUE(o.system.SetText(SystemOptions::Field::ReportFontSizeValue, "12"));
    ASSERT_TRUE(o.system.SetText(SystemOptions::Field::CurrencyRateSource, "https://cbr.example.test"));
    o.MY_FAV_LIST = {"+SMSSendBtn", "FindBtn"};
    // The last argument is what the MaxWindowState check below refers to: true is stored as 1.
    o.Save(*ctx, kEveryPage, true);

    auto again = freshContext();
    again->options().Load(*again);
    const UserSettings& r = again->options();
    // Compares the whole halves and not only the fields set above, so an option that changes by
    // itself on the way is found too.
    EXPECT_EQ(r.personal, o.personal);
    EXPECT_EQ(r.system, o.system);
    EXPECT_EQ(again->caches().DayForPay, 10);
    EXPECT_EQ(again->caches().Currency, " €");
    EXPECT_EQ(storedParam("MaxWindowState"), 1);
    EXPECT_EQ(r.system.ReportMarginPoints(), 71);
    Query u(db(), "select ST, Favorites from Пользователи where ID=1");
    u.open();
    // The save also reaches the user's row in Пользователи. Favourites are joined with "\r\n"
    // after every entry, the last one included.
    EXPECT_EQ(u.integer("ST"), 0);
    EXPECT_EQ(u.str("Favorites"), "+SMSSendBtn\r\nFindBtn\r\n");
}

TEST_P(UserOptions, ASaveWritesOnlyWhatThisRunChanged)
{
    oneColumnShown();
    param("HideZeros", 0);
    constant("RoundUpHour", "0");
    constant("EGRYL", "1");
    // Has to run before the other workstation writes, so that this run holds the old values of
    // HideZeros and RoundUpHour.
    ctx->options().Load(*ctx);
    // Meanwhile another workstation changes two options.
    auto other = tdb().openSecond();
    other->exec("update Настройки set Значение=1 where User_ID=1 and Параметр='HideZeros'");
    other->exec("update Константы set Значение='1' where Ключ='RoundUpHour'");
    // This run changes another one and saves.
    ctx->options().system.EGRYL = false;
    // EGRYL alone differs from what was loaded. Writing the pages as a whole would set the two
    // options of the other workstation back to 0.
    ctx->options().Save(*ctx, kEveryPage, false);
    EXPECT_EQ(storedParam("HideZeros"), 1);
    EXPECT_EQ(storedConstant("RoundUpHour"), "1");
    EXPECT_EQ(storedConstant("EGRYL"), "0");
}

// An option stored empty is read like any other: saved unchanged it leaves
// a value another workstation stored meanwhile in place.
TEST_P(UserOptions, AnOptionReadEmptyIsNotWrittenBackOverAnotherWorkstation)
{
    oneColumnShown();
    constant("CurrencyValue", "");
    constant("ShowDoc1_ID", "");
    constant("ShowDoc1_Name", "");
    ctx->options().Load(*ctx);
    // This option has no standard text, so an empty row shows as empty and must be remembered as
    // read, not as missing.
    EXPECT_EQ(ctx->options().system.CurrencyValue, "");
    auto other = tdb().openSecond();
    other->exec("update Константы set Значение=' руб.' where Ключ='CurrencyValue'");
    other->exec("update Константы set Значение='7' where Ключ='ShowDoc1_ID'");
    other->exec("update Константы set Значение='Акт получен' where Ключ='ShowDoc1_Name'");
    // Empty was read and empty is still held, so nothing is written. Taking empty for "no row yet"
    // would overwrite the three new values.
    ctx->options().Save(*ctx, kEveryPage, false);
    EXPECT_EQ(storedConstant("CurrencyValue"), " руб.");
    EXPECT_EQ(storedConstant("ShowDoc1_ID"), "7");
    EXPECT_EQ(storedConstant("ShowDoc1_Name"), "Акт получен");
}

// An option no row held at the sign-in and this run left as it was: stored
// at exit only while still no row holds it, so that a value another
// workstation stored meanwhile stays in place.
TEST_P(UserOptions, AnOptionNeverStoredAndLeftAsItWasKeepsAnotherWorkstationsValue)
{
    oneColumnShown();
    ctx->options().Load(*ctx);
    // The defaults shown here are the opposite of what the other workstation is about to store, so
    // an overwrite cannot go unnoticed.
    EXPECT_TRUE(ctx->options().system.EGRYL);
    EXPECT_FALSE(ctx->options().personal.HideZeros);
    auto other = tdb().openSecond();
    other->exec("insert into Константы (Ключ, Значение) values ('EGRYL', '0')");
    other->exec("insert into Настройки (User_ID, Параметр, Значение) values (1, 'HideZeros', 1)");
    // This run changes one option that no row held either.
    ctx->options().system.ConfirmExit = true;
    // Three outcomes meet in one save: rows that appeared meanwhile stay, the changed ConfirmExit
    // is written, and options still without a row are stored with their defaults.
    ctx->options().Save(*ctx, kEveryPage, false);
    EXPECT_EQ(storedConstant("EGRYL"), "0");
    EXPECT_EQ(storedParam("HideZeros"), 1);
    EXPECT_EQ(storedConstant("ConfirmExit"), "1");
    // Still missing: stored with the value the page held.
    EXPECT_EQ(storedConstant("CheckUpdate"), "1");
    EXPECT_EQ(storedParam("GridFontSize"), 2);
}

// An option stored empty (the units a user emptied) reads as its standard
// value; saved unchanged it leaves a value another workstation stored
// meanwhile in place.
TEST_P(UserOptions, AnOptionStoredEmptyAndLeftAsItWasKeepsAnotherWorkstationsValue)
{
    oneColumnShown();
    constant("FirstTarif", "");
    constant("SecondTarif", "");
    constant("EGRYL", "");
    constant("DayForPayValue", "");
    ctx->options().Load(*ctx);
    // The option shows "Т" while the row holds an empty text. The save must compare with what was
    // shown; against the row, the standard value would look like a change.
    EXPECT_EQ(ctx->options().system.FirstTarif, "Т");
    EXPECT_EQ(ctx->options().system.SecondTarif, "М3");
    EXPECT_TRUE(ctx->options().system.EGRYL);
    EXPECT_EQ(ctx->options().system.DayForPay(), 3);
    auto other = tdb().openSecond();
    other->exec("update Константы set Значение='кг' where Ключ='FirstTarif'");
    other->exec("update Константы set Значение='0' where Ключ='EGRYL'");
    other->exec("update Константы set Значение='10' where Ключ='DayForPayValue'");
    ctx->options().system.UseTKM = true;  // a change of this run
    ctx->options().Save(*ctx, kEveryPage, false);
    EXPECT_EQ(storedConstant("FirstTarif"), "кг");
    EXPECT_EQ(storedConstant("EGRYL"), "0");
    EXPECT_EQ(storedConstant("DayForPayValue"), "10");
    EXPECT_EQ(storedConstant("UseTKM"), "1");
    // Left empty where nobody changed it: it still reads as the standard.
    EXPECT_EQ(storedConstant("SecondTarif"), "");

    // Changed by this run from what it showed: written.
    auto again = freshContext();
    again->options().Load(*again);
    // Assigns what the option already shows, which is no change by itself; only the "л" typed next
    // differs from the loaded value and is written.
    again->options().system.SecondTarif = "М3";
    ASSERT_TRUE(again->options().system.SetText(SystemOptions::Field::SecondTarif, "л"));
    again->options().Save(*again, kEveryPage, false);
    EXPECT_EQ(storedConstant("SecondTarif"), "л");
}

TEST_P(UserOptions, OnlyThePagesTheUserSeesAreWritten)
{
    oneColumnShown();
    ctx->options().Load(*ctx);
    // Counted after Load and before the first save, so the growth checked below comes from the one
    // page that was written.
    const int before = constantRows();
    UserSettings& o = ctx->options();
    o.system.FilterMode = 2;          // the journal's period mode changed
    o.system.ConfirmExit = true;      // "Параметры системы"
    o.system.HeaderData = true;       // "Документы"
    o.system.SmsRequest = true;       // "Дополнительные настройки"
    // The flags stand for "Параметры системы", "Документы" and "Дополнительные настройки" in this
    // order. Only the last is seen, so the changes on the others must not reach the table.
    o.Save(*ctx, SystemPagesShown{false, false, true}, false);
    EXPECT_EQ(storedConstant("FilterMode"), "<none>");
    EXPECT_EQ(storedConstant("ConfirmExit"), "<none>");
    EXPECT_EQ(storedConstant("HeaderData"), "<none>");
    EXPECT_EQ(storedConstant("SmsRequest"), "1");
    EXPECT_GT(constantRows(), before);

    // The same options are saved again with the other pages seen. The changes skipped before must
    // still count as unsaved, or FilterMode and HeaderData would never be written.
    o.Save(*ctx, SystemPagesShown{true, true, false}, false);
    EXPECT_EQ(storedConstant("FilterMode"), "2");
    EXPECT_EQ(storedConstant("HeaderData"), "1");
}

TEST_P(UserOptions, AWrongTextIsRefusedAndNothingIsStored)
{
    oneColumnShown();
    constant("DayForPayValue", "5");
    constant("Insure", "1,5");
    ctx->options().Load(*ctx);
    using F = SystemOptions::Field;
    struct Case {
        F field;
        QString text;
    };
    // Covers wrong characters, a sign, too many digits, a second comma, line breaks and texts over
    // the length of their field, such as 11 characters for CurrencyValue and 256 for
    // CurrencyRateSource.
    const QList<Case> refused = {
        {F::DayForPayValue, "12a"},     {F::DayForPayValue, "-1"},        {F::DayForPayValue, "1234"},
        {F::ReportFontSizeValue, "1 "}, {F::ReportFontSizeValue, "123"},  {F::Insure, "1,2,3"},
        {F::Insure, "1.5"},             {F::Insure, "5%"},                {F::CurrencyValue, "12345678901"},
        {F::FirstTarif, "тоннаж"},       {F::DocumentPassword, QString(31, 'x')},
        {F::DateColumnTitle, QString(51, 'x')}, {F::CurrencyValue, "руб\n"},
        {F::CurrencyRateSource, "https://cbr\n.ru"}, {F::CurrencyRateSource, QString(256, 'x')},
    };
    SystemOptions& s = ctx->options().system;
    // A full copy, so that a refused text which touches any other field is noticed as well.
    const SystemOptions before = s;
    for (const Case& c : refused) {
        // Accepts answers without an object and SetText applies the text, so the two must agree on
        // every refusal.
        EXPECT_FALSE(SystemOptions::Accepts(c.field, c.text)) << c.text.toStdString();
        EXPECT_FALSE(s.SetText(c.field, c.text)) << c.text.toStdString();
    }
    EXPECT_EQ(s, before);
    ctx->options().Save(*ctx, kEveryPage, false);
    EXPECT_EQ(storedConstant("DayForPayValue"), "5");
    EXPECT_EQ(storedConstant("Insure"), "1,5");
    // No row held the font size, so the save stores the default 10 and no trace of the refused "1
    // " or "123".
    EXPECT_EQ(storedConstant("ReportFontSize"), "10");

    // What the fields take, and what leaving them makes of an empty text.
    EXPECT_TRUE(s.SetText(F::Insure, ""));
    EXPECT_EQ(s.Insure, "0");
    EXPECT_TRUE(s.SetText(F::DayForPayValue, ""));
    s.FinishText(F::DayForPayValue);
    EXPECT_EQ(s.DayForPayValue, "1");
    EXPECT_TRUE(s.SetText(F::ReportFontSizeValue, "0"));
    // The number in use falls back to 10 at once, while the text stays "0" until the field is left
    // and only then becomes "10".
    EXPECT_EQ(s.ReportFontSize, 10);
    s.FinishText(F::ReportFontSizeValue);
    EXPECT_EQ(s.ReportFontSizeValue, "10");
    EXPECT_TRUE(s.SetText(F::CurrencyRateSource, "  "));
    s.FinishText(F::CurrencyRateSource);
    EXPECT_EQ(s.CurrencyRateSource, "https://www.cbr.ru");
}

TEST_P(UserOptions, AUserWhoHidEveryColumnGetsTheStandardBoxesBack)
{
    // A row with 0 is not the same as no row, yet it shows no column either, so Load applies the
    // standard layout and returns true.
    param("ColShow1", 0);
    param("HorizontalLines", 1);
    param("GridFontSize", 3);
    param("HideTime", 1);
    param("QuickRefresh", 0);
    EXPECT_TRUE(ctx->options().Load(*ctx));
    const PersonalOptions& p = ctx->options().personal;
    // The stored 1 for HorizontalLines and HideTime and the font size 3 are all replaced by the
    // standard values, although the user had set them.
    EXPECT_FALSE(p.HorizontalLines);
    EXPECT_EQ(p.GridFontSize, 2);
    EXPECT_FALSE(p.HideTime);
    EXPECT_FALSE(p.QuickRefresh);  // not a box of the standard layout
}
