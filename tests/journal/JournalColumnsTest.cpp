// The journal's column set and options: the kinds' names and drawing, the
// standard set, what the user's settings hold and give back.
#include "journal/JournalColumns.h"
#include "journal/JournalSettings.h"
#include "platform/db/Query.h"
#include "shell/PersonalOptions.h"
#include "shell/SettingsStore.h"
#include "shell/SystemOptions.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::DbTest;
using G = OrdersColumnGroup;

TEST(JournalColumns, NamesOfTheKinds)
{
    const ColumnTitleTexts plain;
    ColumnTitleTexts own;
    own.FirstTarif = "ТКМ";
    own.ShowDocTitle1 = "ТТН получена";
    struct Case {
        int kind;
        const ColumnTitleTexts& texts;
        const char *title, *hint, *note;
    };
    const Case cases[] = {
        {1, plain, "№", "Номер заказа", "Комментарии по заказу"},
        {3, plain, "Общее время", "Общее время заказа", "—"},
        {30, plain, "Т", "", "Стоимость Т"},
        {30, own, "ТКМ", "", "Стоимость ТКМ"},
        {31, plain, "М3", "", "Стоимость М3"},
        {33, plain, "Сумма", "Сумма заказа", "Дата оплаты"},
        {54, plain, "Тел. Контакт Исп", "Телефон контактного лица исполнииеля", "Контактное лицо исполнителя"},
        {74, plain, "Дата события 1", "Дата получения документа", "—"},
        {74, own, "ТТН получена", "Дата получения документа", "—"},
        {75, own, "Дата события 2", "Дата получения документа", "—"},
        {76, plain, "Рентабельность", "", "—"},
        {77, plain, "Дата счета", "", "—"},
        {0, plain, "", "", "—"},
        {78, plain, "", "", "—"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(GetColumnTitle(c.kind, c.texts), QString::fromUtf8(c.title));
        EXPECT_EQ(GetColumnHint(c.kind), QString::fromUtf8(c.hint));
        EXPECT_EQ(GetColumnNote(c.kind, c.texts), QString::fromUtf8(c.note));
    }
    for (int k = 1; k <= kJournalKindCount; ++k)
        EXPECT_FALSE(GetColumnTitle(k).isEmpty()) << k;
}

TEST(JournalColumns, DrawingOfTheKinds)
{
    struct Case {
        int kind;
        bool right, bold, always;
        int click, cleverClick;
        std::optional<G> group;
    };
    const Case cases[] = {
        {1, true, false, false, 1, 1, {}},
        {2, false, true, false, 1, 1, {}},
        {12, false, false, false, 1, 1, G::Cargo},
        {22, false, false, false, 1, 1, G::Vehicle},
        {28, false, false, false, 1, 1, G::Driver},
        {30, true, false, false, 1, 2, G::Rates},
        {33, true, true, true, 1, 2, {}},
        {36, false, false, false, 1, 2, G::DocumentDeadlines},
        {43, false, false, false, 1, 1, G::Source},
        {46, true, true, false, 1, 2, {}},
        {50, false, false, false, 1, 4, {}},
        {51, false, false, false, 1, 1, G::Firm},
        {54, false, false, false, 1, 1, G::PerformerContact},
        {57, true, true, true, 1, 2, {}},
        {68, true, true, true, 1, 2, {}},
        {69, false, false, false, 1, 1, G::ActAndUpd},
        {9, false, false, false, 1, 1, G::Contact},
        {76, true, true, false, 1, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(IsRightAlignedKind(c.kind), c.right);
        EXPECT_EQ(IsBoldKind(c.kind), c.bold);
        EXPECT_EQ(IsAlwaysFilledKind(c.kind), c.always);
        EXPECT_EQ(DoubleClickMode(c.kind, false), c.click);
        EXPECT_EQ(DoubleClickMode(c.kind, true), c.cleverClick);
        EXPECT_EQ(ColumnGroupOfKind(c.kind), c.group);
    }
}

TEST(JournalColumns, TheStandardSet)
{
    const JournalColumnSet set;
    EXPECT_TRUE(set.IsPermutation());
    QList<int> shown;
    for (int p = 1; p <= kJournalKindCount; ++p) {
        EXPECT_EQ(set.ColType[std::size_t(p)], p);
        if (set.ColShow[std::size_t(p)])
            shown << p;
    }
    EXPECT_EQ(shown, QList<int>({1, 2, 6, 10, 11, 12, 20, 24, 27, 33, 46}));
    const std::pair<int, int> widths[] = {{1, 22},  {2, 168}, {19, 87},  {20, 126}, {39, 102}, {40, 79},
                                          {55, 35}, {59, 55}, {60, 100}, {64, 30},  {72, 50},  {73, 105},
                                          {76, 50}, {77, 0}};
    for (const auto& [p, w] : widths)
        EXPECT_EQ(set.ColSize[std::size_t(p)], w) << p;
    EXPECT_EQ(set.VisibleGroups(false, false), G::Vehicle | G::Driver | G::Cargo);
    EXPECT_EQ(set.VisibleGroups(true, true), G::Vehicle | G::Driver | G::Cargo | G::Firm | G::Insurance);
    EXPECT_FALSE(set.IsKindWide(46));
}

class JournalSettingsDb : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        session.UserID = 1;
    }
    Session session;
};
KV_INSTANTIATE_DB_TEST(JournalSettingsDb);

TEST_P(JournalSettingsDb, AColumnSetGoesAndComesBack)
{
    SettingsStore store(db(), session);
    JournalColumnSet set;
    // A new user: the standard set, told so.
    EXPECT_TRUE(set.Load(store));
    EXPECT_EQ(set.ShownCount(), 11);

    // "Сумма" dragged to the front, its width changed, one column hidden.
    std::swap(set.ColType[1], set.ColType[33]);
    std::swap(set.ColShow[1], set.ColShow[33]);
    std::swap(set.ColSize[1], set.ColSize[33]);
    set.ColSize[1] = 120;
    set.ColShow[2] = false;
    set.ColSize[5] = 0;
    set.Save(store);

    JournalColumnSet back;
    EXPECT_FALSE(back.Load(store));
    EXPECT_EQ(back.GetColumnIndex(33), 1);
    EXPECT_EQ(back.GetColumnIndex(1), 33);
    EXPECT_EQ(back.ColSize[1], 120);
    EXPECT_TRUE(back.IsKindWide(33));
    EXPECT_FALSE(back.ColShow[2]);
    EXPECT_TRUE(back.ColShow[33]);
    EXPECT_EQ(back.ColSize[5], 30);  // a stored 0 reads as 30

    // One width stored on its own.
    back.ColSize[6] = 200;
    back.SaveWidth(store, 6);
    JournalColumnSet again;
    again.Load(store);
    EXPECT_EQ(again.ColSize[6], 200);

    // A kind named twice: the kinds go back to code order.
    store.SaveParamValue("ColType2", 33);
    JournalColumnSet broken;
    broken.Load(store);
    EXPECT_TRUE(broken.IsPermutation());
    EXPECT_EQ(broken.GetColumnIndex(33), 33);

    // Nothing shown: the standard set again.
    for (int p = 1; p <= kJournalKindCount; ++p)
        store.SaveParamValue(QStringLiteral("ColShow%1").arg(p), 0);
    JournalColumnSet none;
    EXPECT_TRUE(none.Load(store));
    EXPECT_EQ(none.ShownCount(), 11);
    EXPECT_EQ(none.ColSize[1], 22);
}

// Two runs of one user (one workstation took the session over from another
// that sat idle): the idle run's exit writes only what it changed itself, so
// the widths and columns the other run stored meanwhile stay.
TEST_P(JournalSettingsDb, AnExitWritesOnlyTheColumnsThisRunChanged)
{
    SettingsStore store(db(), session);
    JournalColumnSet set;
    set.Save(store);
    JournalColumnSet idle;
    ASSERT_FALSE(idle.Load(store));

    auto other = tdb().openSecond();
    SettingsStore theirs(*other, session);
    JournalColumnSet taken;
    ASSERT_FALSE(taken.Load(theirs));
    taken.ColSize[2] = 250;
    taken.SaveWidth(theirs, 2);
    taken.ColShow[3] = true;
    taken.Save(theirs);

    // The idle run changed another width only.
    idle.ColSize[4] = 140;
    idle.Save(store);
    JournalColumnSet back;
    back.Load(store);
    EXPECT_EQ(back.ColSize[2], 250);
    EXPECT_TRUE(back.ColShow[3]);
    EXPECT_EQ(back.ColSize[4], 140);

    // A width stored on its own during the run is not written again at exit
    // over a later change made elsewhere.
    idle.ColSize[6] = 90;
    idle.SaveWidth(store, 6);
    theirs.SaveParamValue("ColWidth6", 95);
    idle.Save(store);
    back.Load(store);
    EXPECT_EQ(back.ColSize[6], 95);
}

TEST_P(JournalSettingsDb, OptionsAndTheirDefaults)
{
    SettingsStore store(db(), session);
    JournalSettings s;
    s.Load(store, db());
    EXPECT_EQ(s.GridFontSize, 2);
    EXPECT_EQ(s.BandsShow, RowColoring::Off);
    EXPECT_EQ(s.SortType, 2);
    EXPECT_EQ(s.OrderPriority, 1);
    EXPECT_FALSE(s.OrderPriorityDesc);
    EXPECT_FALSE(s.ThousandSeparate);
    EXPECT_TRUE(s.TitleLines);
    EXPECT_TRUE(s.HorizontalLines);
    EXPECT_TRUE(s.CleverMode);
    EXPECT_FALSE(s.PageView);
    EXPECT_EQ(s.PageOrderCount, 1000);
    EXPECT_EQ(s.FilterMode, 0);
    EXPECT_EQ(s.SameMode, 1);
    EXPECT_EQ(s.titles.FirstTarif, "Т");
    EXPECT_EQ(s.titles.SecondTarif, "М3");
    EXPECT_EQ(s.ShowDoc1, 0);

    // The standard layout resets its options.
    s.Load(store, db(), true);
    EXPECT_TRUE(s.ThousandSeparate);
    EXPECT_FALSE(s.HorizontalLines);

    // Stored values; numbers outside a group fall back.
    store.SaveParamValue("GridFontSize", 3);
    store.SaveParamValue("BandsShow", 9);
    store.SaveParamValue("OrderPriority", 0);
    store.SaveParamValue("OrderPriorityDesc", 1);
    store.SaveParamValue("PageView", 5);
    store.SaveParamValue("PageOrderCount", 0);
    store.SaveParamValue("HorizontalLines", 0);
    store.SaveConstantValue("FilterMode", "2");
    store.SaveConstantValue("SameMode", "7");
    store.SaveConstantValue("FirstTarif", "ТКМ");
    store.SaveConstantValue("CurrencyValue", " руб.");
    store.SaveConstantValue("UseOrderState", "1");
    store.SaveConstantValue("InsuranceService", "0");
    db::Query kind(db(), "insert into ВидыДокументов (ВидДока, Активно) values ('ТТН', :A)");
    kind.bind("A", db().dialect().GetBool(true)).exec();
    const qlonglong ttn = kind.lastInsertId();
    db::Query gone(db(), "insert into ВидыДокументов (ВидДока, Активно) values ('Старый', :A)");
    gone.bind("A", db().dialect().GetBool(false)).exec();
    store.SaveConstantValue("ShowDoc1_ID", QString::number(ttn));
    store.SaveConstantValue("ShowDoc2_ID", QString::number(gone.lastInsertId()));
    store.SaveConstantValue("ShowDoc2_Name", "Прежний");
    s.Load(store, db());
    EXPECT_EQ(s.GridFontSize, 3);
    EXPECT_EQ(s.BandsShow, RowColoring::Off);
    EXPECT_EQ(s.OrderPriority, 1);
    EXPECT_TRUE(s.OrderPriorityDesc);
    EXPECT_TRUE(s.PageView);
    EXPECT_TRUE(s.Paged(true));
    EXPECT_FALSE(s.Paged(false));
    EXPECT_EQ(s.PageOrderCount, 0);
    EXPECT_FALSE(s.HorizontalLines);
    EXPECT_EQ(s.FilterMode, 2);
    EXPECT_EQ(s.SameMode, 1);
    EXPECT_EQ(s.titles.FirstTarif, "ТКМ");
    EXPECT_EQ(s.Currency, " руб.");
    EXPECT_TRUE(s.UseOrderState);
    EXPECT_FALSE(s.InsuranceService);
    // The event-date column takes its kind's name; a kind no longer active
    // keeps its column but loses its title.
    EXPECT_EQ(s.ShowDoc1, ttn);
    EXPECT_EQ(s.titles.ShowDocTitle1, "ТТН");
    EXPECT_EQ(s.ShowDoc2, gone.lastInsertId());
    EXPECT_EQ(s.titles.ShowDocTitle2, "");
    EXPECT_EQ(GetColumnTitle(75, s.titles), "Дата события 2");
}

TEST(JournalSettings, DateColumnsFollowTheSettingsPages)
{
    // The journal was loaded without date columns; the user then chooses a
    // document kind for the first one and gives it a title of his own.
    JournalSettings s;
    PersonalOptions user;
    SystemOptions o;
    o.ShowDoc[0].id = 7;
    o.ShowDoc[0].kind = "ТТН";
    o.ShowDoc[0].title = "ТТН получена";
    s.Apply(user, o);
    EXPECT_EQ(s.ShowDoc1, 7);
    EXPECT_EQ(s.titles.ShowDocTitle1, "ТТН получена");
    EXPECT_EQ(s.ShowDoc2, 0);
    EXPECT_EQ(s.titles.ShowDocTitle2, "");
    EXPECT_EQ(GetColumnTitle(74, s.titles), "ТТН получена");

    // "(нет)" chosen again: the column has no kind and its standard title.
    o.ShowDoc[0] = {};
    s.Apply(user, o);
    EXPECT_EQ(s.ShowDoc1, 0);
    EXPECT_EQ(GetColumnTitle(74, s.titles), "Дата события 1");
}
