// The performer search of the order window: the ticked fields searched, the
// vehicle type and category narrowing, only a driver's own vehicle, the
// keyword taken as text, and the mark of the found word.
#include "desk/WorkerSearch.h"
#include "fleet/FleetFixture.h"

using namespace kv;
using kv::test::FleetDbTest;

// Builds two separate chains that the tests tell apart: performer "ООО Вектор" owns the Volvo
// truck driven by Иванов, and "O'Brien 100%" owns the ГАЗ van driven by Петров. Results are
// compared by driver name, so a keyword, type or category that belongs to one chain must bring
// back just that driver. Change a name, plate or phone here and the expected lists in the tests
// change with it.
class WorkerSearchDb : public FleetDbTest {
protected:
    void SetUp() override
    {
        FleetDbTest::SetUp();
        addPerformer(QStringLiteral("-"));
        addVehicle(QStringLiteral("-"), QStringLiteral("-"));
        addDriver(QStringLiteral("-"));
        const int truck = addType(QStringLiteral("Фура"));
        const int van = addType(QStringLiteral("Газель"));
        const int p1 = addPerformer(QStringLiteral("ООО Вектор"));
        const int p2 = addPerformer(QStringLiteral("O'Brien 100%"));
        db::Query(db(), QStringLiteral("insert into Категории (Наименование) values ('Межгород')")).exec();
        // The insert is run as a plain statement, so the new ID is read back by name; max picks
        // the latest row should the name occur more than once.
        const int category = scalar(QStringLiteral("select max(ID) from Категории where Наименование='Межгород'"));
        // Only the first performer gets a full name, INN, phone and category. That is why
        // "Общество", "7701", "495" and the category Межгород can lead to Иванов alone.
        db::Query(db(), QStringLiteral("update Исполнители set ИспПолнНаим='Общество Вектор', ИспИННКПП='7701234567', "
                                       "ИспТел='+7 495 111', Категория_ID=:К where ID=:ID"))
            .bind("ID", p1)
            .bind("К", category)
            .exec();
        const int v1 = addVehicle(QStringLiteral("Volvo"), QStringLiteral("А001АА"), true, truck, p1);
        const int v2 = addVehicle(QStringLiteral("ГАЗ"), QStringLiteral("В002ВВ"), true, van, p2);
        addDriver(QStringLiteral("Иванов"), v1, QStringLiteral("+7 900 1"));
        // No phone is given here, so the phone cases "900" (Иванов's own) and "495" (his
        // performer's) have one possible answer.
        addDriver(QStringLiteral("Петров"), v2);
        // Bound to the truck only through the extra bindings: not found.
        const int extra = addDriver(QStringLiteral("Сидоров"), 1);
        db::Query(db(), QStringLiteral("insert into Привязки (Driver_ID, Auto_ID) values (:Д, :А)")).bind("Д", extra).bind("А", v1).exec();
    }
    // Takes the fields by value because SearchWorkers may change the set it is handed; the
    // caller's copy stays as it was. Names come back in the order of the search, with repeats
    // kept.
    QStringList found(const QString& keyword, WorkerSearchFields f, const QString& type = {}, const QString& category = {})
    {
        QStringList l;
        for (const WorkerSearchRow& r : SearchWorkers(ctx, keyword, f, type, category))
            l << r.driver;
        return l;
    }
};
KV_INSTANTIATE_DB_TEST(WorkerSearchDb);

TEST_P(WorkerSearchDb, TheTickedFieldsAreSearched)
{
    // The five flags are positional: worker, transport, driver, phone, INN. The table below is
    // read in that order.
    auto fields = [](bool worker, bool transport, bool driver, bool phone, bool inn) {
        WorkerSearchFields f;
        f.worker = worker, f.transport = transport, f.driver = driver, f.phone = phone, f.inn = inn;
        return f;
    };
    const QStringList both = {QStringLiteral("Петров"), QStringLiteral("Иванов")};
    // "вектор" finds "ООО Вектор", so case is ignored for Cyrillic too. "Общество" stands only in
    // the full name, so it matches with worker ticked and not with transport and driver. "002"
    // comes from the plate В002ВВ, so transport covers more than the model. Were "%" a wildcard,
    // it would bring Иванов as well as Петров, and "_" would not come back empty.
    const struct {
        QString keyword;
        WorkerSearchFields fields;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("вектор"), fields(true, false, false, false, false), {QStringLiteral("Иванов")}},
        {QStringLiteral("Общество"), fields(true, false, false, false, false), {QStringLiteral("Иванов")}},
        {QStringLiteral("Общество"), fields(false, true, true, false, false), {}},
        {QStringLiteral("002"), fields(false, true, false, false, false), {QStringLiteral("Петров")}},
        {QStringLiteral("иван"), fields(false, false, true, false, false), {QStringLiteral("Иванов")}},
        {QStringLiteral("7701"), fields(false, false, false, false, true), {QStringLiteral("Иванов")}},
        {QStringLiteral("900"), fields(false, false, false, true, false), {QStringLiteral("Иванов")}},
        {QStringLiteral("495"), fields(false, false, false, true, false), {QStringLiteral("Иванов")}},
        // An empty keyword: every row whose searched columns hold something.
        {QString(), fields(false, true, true, false, false), both},
        // Only the driver's own vehicle counts.
        {QStringLiteral("Сидоров"), fields(false, false, true, false, false), {}},
        // The keyword is text: quote, percent and underscore stand for themselves.
        {QStringLiteral("O'Brien 100%"), fields(true, false, false, false, false), {QStringLiteral("Петров")}},
        {QStringLiteral("%"), fields(true, false, false, false, false), {QStringLiteral("Петров")}},
        {QStringLiteral("_"), fields(true, false, false, false, false), {}},
        {QStringLiteral("x' or '1'='1"), fields(true, true, true, true, true), {}},
        {QStringLiteral("'; delete from Водители; --"), fields(true, true, true, true, true), {}},
    };
    // An empty result would look the same even if the delete inside the last keyword had run, so
    // the driver count is compared before and after.
    const int driversBefore = scalar(QStringLiteral("select count(*) from Водители"));
    for (const auto& c : cases) {
        QStringList got = found(c.keyword, c.fields);
        QStringList want = c.expected;
        // Both lists are sorted, so the order of the rows is not part of what this test demands.
        got.sort();
        want.sort();
        EXPECT_EQ(got, want) << c.keyword.toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Водители")), driversBefore);

    // Nothing ticked: the performer's names are searched and the box ticked.
    WorkerSearchFields none = fields(false, false, false, false, false);
    EXPECT_EQ(found(QStringLiteral("Вектор"), none), QStringList{QStringLiteral("Иванов")});
    // A separate variable is passed straight to SearchWorkers, since found() works on its own copy
    // and would hide the changed flag.
    WorkerSearchFields after = none;
    SearchWorkers(ctx, QStringLiteral("Вектор"), after, {}, {});
    EXPECT_TRUE(after.worker);
}

TEST_P(WorkerSearchDb, TypeAndCategoryNarrowTheRows)
{
    WorkerSearchFields f;
    EXPECT_EQ(found({}, f, QStringLiteral("Фура")), QStringList{QStringLiteral("Иванов")});
    // "(все)" narrows nothing, just like an empty string, so both drivers remain.
    EXPECT_EQ(found({}, f, QStringLiteral("(все)"), QStringLiteral("(все)")).size(), 2);
    EXPECT_EQ(found({}, f, {}, QStringLiteral("Межгород")), QStringList{QStringLiteral("Иванов")});
    // An unknown type gives no rows; it does not fall back to the unfiltered list.
    EXPECT_EQ(found({}, f, QStringLiteral("Нет такого")), QStringList());
    EXPECT_EQ(found({}, f, QStringLiteral("x' or '1'='1")), QStringList());
    const QStringList types = WorkerSearchVehicleTypes(ctx);
    // Presence is checked before order because indexOf gives -1 for a missing entry, and a missing
    // Газель would then pass the comparison below.
    EXPECT_TRUE(types.contains(QStringLiteral("Газель")) && types.contains(QStringLiteral("Фура")));
    // SetUp adds Фура first, so this order cannot come from the order of insertion.
    EXPECT_LT(types.indexOf(QStringLiteral("Газель")), types.indexOf(QStringLiteral("Фура")));
    EXPECT_TRUE(WorkerSearchCategories(ctx).contains(QStringLiteral("Межгород")));
}

TEST(WorkerSearchMarks, TheFirstMatchIsRedInItsOwnCase)
{
    // The match is looked for in the raw text and the pieces are escaped around it: in "A<b>" the
    // keyword "<" is found at position 1, then becomes "&lt;" inside the font tag while the
    // closing ">" becomes "&gt;" outside it. Escaping first would leave no "<" to find. An empty
    // keyword adds no tag, though it would count as a match at position 0 in a plain indexOf.
    const struct {
        QString text, keyword, html;
    } cases[] = {
        {QStringLiteral("Volvo VOLVO"), QStringLiteral("volvo"), QStringLiteral("<font color=\"#FF0000\">Volvo</font> VOLVO")},
        {QStringLiteral("ГАЗ [В002ВВ]"), QStringLiteral("002"), QStringLiteral("ГАЗ [В<font color=\"#FF0000\">002</font>ВВ]")},
        {QStringLiteral("A<b>"), QStringLiteral("<"), QStringLiteral("A<font color=\"#FF0000\">&lt;</font>b&gt;")},
        {QStringLiteral("Иванов"), QString(), QStringLiteral("Иванов")},
        {QStringLiteral("Иванов"), QStringLiteral("Петров"), QStringLiteral("Иванов")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkSearchWord(c.text, c.keyword), c.html) << c.text.toStdString();
    // The performer's phone comes first, with a blank line between the two parts. An empty phone
    // drops its heading and the blank line as well, as the next two checks show.
    EXPECT_EQ(PhonesHint(QStringLiteral("1"), QStringLiteral("2")), QStringLiteral("Тел. исполнителя:\n1\n\nТел. водителя:\n2"));
    EXPECT_EQ(PhonesHint({}, QStringLiteral("2")), QStringLiteral("Тел. водителя:\n2"));
    EXPECT_EQ(PhonesHint(QStringLiteral("1"), {}), QStringLiteral("Тел. исполнителя:\n1"));
}
