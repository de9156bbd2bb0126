// The saved column sets: who sees which, the names unique within a kind
// whatever the owner, the last-run set, loads over the defaults, deletes.
#include "colreports/ReportDefinitions.h"
#include "platform/db/Query.h"
#include "support/Contender.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using namespace kv::colreport;

class ColumnSetsTest : public test::ContextDbTest {
protected:
    int count(const QString& sql, const QVariantMap& values = {})
    {
        db::Query q(db(), sql);
        for (auto it = values.begin(); it != values.end(); ++it)
            q.bind(it.key(), it.value());
        q.open();
        return q.integer(q.fieldNames().value(0));
    }
    static ColumnSet Reordered(int n)
    {
        ColumnSet s = DefaultColumnSet(n);
        std::swap(s.codes[0], s.codes[n - 1]);
        s.shown[1] = false;
        return s;
    }
};
KV_INSTANTIATE_DB_TEST(ColumnSetsTest);

// Own and public sets are listed by name; another user's private set and
// every last-run set are not; the other kind's sets neither.
TEST_P(ColumnSetsTest, EachUserSeesOwnAndPublicSets)
{
    ColumnSets mine(db(), SummarySet, 1), theirs(db(), SummarySet, 2), financial(db(), FinancialSet, 1);
    EXPECT_GT(mine.Create("Б мой", false, DefaultColumnSet(54)), 0);
    EXPECT_GT(theirs.Create("А общий", true, DefaultColumnSet(54)), 0);
    EXPECT_GT(theirs.Create("В чужой", false, DefaultColumnSet(54)), 0);
    EXPECT_GT(financial.Create("Г финансы", false, DefaultColumnSet(40)), 0);
    mine.SaveLast(DefaultColumnSet(54));
    theirs.SaveLast(DefaultColumnSet(54));
    EXPECT_EQ(mine.List(), QStringList({"А общий", "Б мой"}));
    EXPECT_EQ(theirs.List(), QStringList({"А общий", "В чужой"}));
    EXPECT_EQ(financial.List(), QStringList({"Г финансы"}));
    EXPECT_EQ(mine.Find("В чужой"), 0);
    EXPECT_NE(mine.Find("А общий"), 0);
    EXPECT_EQ(count("select count(*) from Отчеты where Отчет='_LAST_REPORT_' and Тип=1"), 2);
}

// A name taken by any user within the kind is refused before anything is
// written, the last-run name too once someone ran the report; a quote or a
// statement in a name is only text.
TEST_P(ColumnSetsTest, NamesAreUniqueWithinTheKind)
{
    ColumnSets mine(db(), SummarySet, 1), theirs(db(), SummarySet, 2);
    ASSERT_GT(theirs.Create("Частный", false, DefaultColumnSet(54)), 0);
    const int rows = count("select count(*) from ОтчетНабор");
    EXPECT_TRUE(mine.NameTaken("Частный"));
    EXPECT_EQ(mine.Create("Частный", true, DefaultColumnSet(54)), 0);
    EXPECT_EQ(count("select count(*) from ОтчетНабор"), rows);
    EXPECT_FALSE(mine.NameTaken(kLastReport));
    theirs.SaveLast(DefaultColumnSet(54));
    EXPECT_EQ(mine.Create(kLastReport, false, DefaultColumnSet(54)), 0);
    EXPECT_GT(ColumnSets(db(), FinancialSet, 1).Create("Частный", false, DefaultColumnSet(40)), 0);
    const QString odd = "x' or '1'='1'; delete from Отчеты; --";
    EXPECT_GT(mine.Create(odd, false, DefaultColumnSet(54)), 0);
    EXPECT_TRUE(mine.List().contains(odd));
    EXPECT_EQ(count("select count(*) from Отчеты"), 4);
}

// A set is stored as 2N rows, read back whole; a set with missing rows keeps
// the values it is loaded over; the last-run set is one row per user and
// kind, rewritten by each run.
TEST_P(ColumnSetsTest, SetsRoundTripAndPartialSetsKeepDefaults)
{
    ColumnSets mine(db(), FinancialSet, 1);
    const ColumnSet set = Reordered(40);
    const int id = mine.Create("Набор", true, set);
    EXPECT_EQ(count("select count(*) from ОтчетНабор where Отчет_ID=:ID", {{"ID", id}}), 80);
    ColumnSet read = DefaultColumnSet(40);
    mine.Load(id, read);
    EXPECT_EQ(read, set);

    db::Query(db(), "delete from ОтчетНабор where Отчет_ID=:ID and Параметр in ('ColType1', 'ColShow2')").bind("ID", id).exec();
    read = DefaultColumnSet(40);
    mine.Load(id, read);
    EXPECT_EQ(read.codes[0], 1);
    EXPECT_TRUE(read.shown[1]);
    EXPECT_EQ(read.codes[39], 1);

    ColumnSet last = DefaultColumnSet(40);
    EXPECT_FALSE(mine.LoadLast(last));
    mine.SaveLast(set);
    mine.SaveLast(Reordered(40));
    ColumnSet other = DefaultColumnSet(40);
    other.shown[5] = false;
    mine.SaveLast(other);
    EXPECT_EQ(count("select count(*) from Отчеты where Отчет='_LAST_REPORT_' and User_ID=1 and Тип=2"), 1);
    EXPECT_TRUE(mine.LoadLast(last));
    EXPECT_EQ(last, other);
    EXPECT_FALSE(ColumnSets(db(), FinancialSet, 2).LoadLast(last));
}

// Deleting removes the parameter rows and the header; another user's
// private set of the name cannot be deleted by this user.
TEST_P(ColumnSetsTest, DeleteRemovesRowsOfTheSetOnly)
{
    ColumnSets mine(db(), SummarySet, 1), theirs(db(), SummarySet, 2);
    const int keep = theirs.Create("Чужой", false, DefaultColumnSet(54));
    const int gone = mine.Create("Мой", false, DefaultColumnSet(54));
    EXPECT_FALSE(mine.Delete("Чужой"));
    EXPECT_TRUE(mine.Delete("Мой"));
    EXPECT_FALSE(mine.Delete("Мой"));
    EXPECT_EQ(count("select count(*) from ОтчетНабор where Отчет_ID=:ID", {{"ID", gone}}), 0);
    EXPECT_EQ(count("select count(*) from Отчеты where ID=:ID", {{"ID", gone}}), 0);
    EXPECT_EQ(count("select count(*) from ОтчетНабор where Отчет_ID=:ID", {{"ID", keep}}), 108);
}

// The report constructor's definitions: stored whole with their options,
// listed for every user, names unique (its own kept), grown and shrunk to
// exactly their positions, a gap read as 0 (the count of rows is the
// count of positions), the blank a plain file name,
// deleted with their positions.
TEST_P(ColumnSetsTest, ConstructorDefinitionsAreStoredWhole)
{
    ConstructorDefinitions mine(db(), 1), theirs(db(), 2);
    ConstructorDefinition d;
    d.name = "Реестр";
    d.templateFile = "Реестр клиента";
    d.firstRow = 4;
    d.showSign = false;
    d.codes = {1, 38, 1005};
    ASSERT_TRUE(mine.Save(d));
    ASSERT_GT(d.id, 0);
    ConstructorDefinition other;
    other.name = "Другой";
    other.codes = {2};
    ASSERT_TRUE(theirs.Save(other));
    EXPECT_EQ(mine.List(), (QList<std::pair<int, QString>>{{other.id, "Другой"}, {d.id, "Реестр"}}));

    std::optional<ConstructorDefinition> read = theirs.Load(d.id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->codes, QList<int>({1, 38, 1005}));
    EXPECT_EQ(read->templateFile, "Реестр клиента");
    EXPECT_EQ(read->firstRow, 4);
    EXPECT_TRUE(read->showName);
    EXPECT_FALSE(read->showSign);
    EXPECT_TRUE(read->showTitle);
    EXPECT_EQ(cell("Отчеты", "User_ID", d.id).toInt(), 1);

    // Renamed to another's name: refused; its own name kept: stored.
    read->name = "Другой";
    EXPECT_FALSE(theirs.Save(*read));
    read->name = "Реестр";
    read->codes = {1005};
    EXPECT_TRUE(theirs.Save(*read));
    EXPECT_EQ(count("select count(*) from ОтчетНабор where Отчет_ID=:ID", {{"ID", d.id}}), 1);
    EXPECT_EQ(cell("Отчеты", "User_ID", d.id).toInt(), 1);
    read->codes = {3, 1, 2, 4, 5};
    EXPECT_TRUE(theirs.Save(*read));
    EXPECT_EQ(theirs.Load(d.id)->codes, QList<int>({3, 1, 2, 4, 5}));

    db::Query(db(), "delete from ОтчетНабор where Отчет_ID=:ID and Параметр='ColType2'").bind("ID", d.id).exec();
    EXPECT_EQ(theirs.Load(d.id)->codes, QList<int>({3, 0, 2, 4}));

    for (const char* bad : {"../Бланки/x", "C:\\x", "a/b", "x'y", ".."}) {
        read->templateFile = QString::fromUtf8(bad);
        EXPECT_THROW(mine.Save(*read), std::invalid_argument) << bad;
    }
    read->templateFile.clear();
    read->codes = QList<int>(kMaxConstructorColumns + 1, 1);
    EXPECT_THROW(mine.Save(*read), std::invalid_argument);

    mine.Delete(d.id);
    EXPECT_FALSE(mine.Load(d.id));
    EXPECT_EQ(count("select count(*) from ОтчетНабор where Отчет_ID=:ID", {{"ID", d.id}}), 0);
    EXPECT_EQ(mine.List().size(), 1);
}

TEST_P(ColumnSetsTest, ADefinitionOrTemplateDeletedElsewhereIsStoredAgainAsNew)
{
    ConstructorDefinitions mine(db(), 1), theirs(db(), 2);
    ConstructorDefinition d;
    d.name = "Реестр";
    d.codes = {1, 38};
    ASSERT_TRUE(mine.Save(d));
    const int first = d.id;
    // Another workstation deletes it while its editor is open.
    theirs.Delete(first);
    d.codes = {1, 38, 1005};
    ASSERT_TRUE(mine.Save(d));
    EXPECT_NE(d.id, first);
    ASSERT_TRUE(mine.Load(d.id));
    EXPECT_EQ(mine.Load(d.id)->codes, QList<int>({1, 38, 1005}));
    EXPECT_EQ(count("select count(*) from ОтчетНабор where Отчет_ID=:ID", {{"ID", first}}), 0);

    ImportTemplates imports(db(), 1), others(db(), 2);
    ImportTemplate t;
    t.mode = 1;
    t.name = "Выгрузка";
    t.codes = {3, 4};
    ASSERT_TRUE(imports.Save(t));
    const int old = t.id;
    others.Delete(old);
    t.codes = {3, 4, 5};
    ASSERT_TRUE(imports.Save(t));
    EXPECT_NE(t.id, old);
    ASSERT_TRUE(imports.Load(t.id));
    EXPECT_EQ(imports.Load(t.id)->codes, QList<int>({3, 4, 5}));
    EXPECT_EQ(count("select count(*) from ОтчетНабор where Отчет_ID=:ID", {{"ID", old}}), 0);
}

// Two workstations on the server: one deletes a definition (and an import
// template) while the other stores its changes to it. The save that waited
// for the deletion stores the definition again as a new one; it is not
// reported stored while nothing of it is left but positions of no
// definition.
TEST_P(ColumnSetsTest, ASaveWaitingForADeletionStoresTheDefinitionAsNew)
{
    ConstructorDefinition d;
    d.name = "Реестр";
    d.codes = {1, 38};
    ASSERT_TRUE(ConstructorDefinitions(db(), 1).Save(d));
    ImportTemplate t;
    t.mode = 11;
    t.name = "Выгрузка";
    t.codes = {3, 4};
    ASSERT_TRUE(ImportTemplates(db(), 1).Save(t));
    const int first = d.id, old = t.id;
    auto observer = tdb().openSecond();
    // This workstation deletes and has not yet committed when the other
    // stores.
    auto race = [&](const std::function<void()>& remove, const std::function<bool(db::Database&)>& save) {
        db::Transaction deleting(db());
        remove();
        bool stored = false;
        test::Contender other(tdb(), [&](db::Database& theirs) { stored = save(theirs); });
        const bool waited = other.waitUntilBlocked(*observer);
        deleting.commit();
        EXPECT_NO_THROW(other.finish());
        EXPECT_TRUE(waited);
        return stored;
    };
    EXPECT_TRUE(race([&] { ConstructorDefinitions(db(), 1).Delete(first); },
                     [&](db::Database& theirs) {
                         ConstructorDefinition mine = d;
                         mine.codes = {1, 38, 1005};
                         const bool ok = ConstructorDefinitions(theirs, 2).Save(mine);
                         d = mine;
                         return ok;
                     }));
    EXPECT_TRUE(race([&] { ImportTemplates(db(), 1).Delete(old); },
                     [&](db::Database& theirs) {
                         ImportTemplate changed = t;
                         changed.codes = {3, 4, 5};
                         const bool ok = ImportTemplates(theirs, 2).Save(changed);
                         t = changed;
                         return ok;
                     }));
    ASSERT_NE(d.id, first);
    const std::optional<ConstructorDefinition> read = ConstructorDefinitions(db(), 1).Load(d.id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->codes, QList<int>({1, 38, 1005}));
    EXPECT_EQ(count("select count(*) from ОтчетНабор where Отчет_ID=:ID", {{"ID", first}}), 0);
    ASSERT_NE(t.id, old);
    const std::optional<ImportTemplate> again = ImportTemplates(db(), 1).Load(t.id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->codes, QList<int>({3, 4, 5}));
    EXPECT_EQ(count("select count(*) from ОтчетНабор where Отчет_ID=:ID", {{"ID", old}}), 0);
}
