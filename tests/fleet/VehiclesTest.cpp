/*
 * Checks VehicleStore and TrailerStore against a database, without any window. A save, link or
 * delete returns a refusal that is false on success and otherwise carries the title and html to
 * show. Save() also writes back into the object it is given: the new ID and the cleaned texts.
 * Links are columns of the linked row, Исполнитель_ID in Авто and Auto_ID in Прицепы, with -1 for
 * none. Many tests read those cells and the action log directly, so the stores are not judged by
 * their own answers alone. Rights live in ctx and stay changed until the test sets them again, so
 * the order of steps matters.
 */
#include "FleetFixture.h"

#include "fleet/Trailers.h"
#include "fleet/Vehicles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using kv::db::Query;

class VehicleStoreTest : public test::FleetDbTest {
protected:
    void SetUp() override
    {
        // The base comes first: addType() needs the database it prepares.
        FleetDbTest::SetUp();
        truck = addType(QStringLiteral("Фура"));
    }
    // Gives a vehicle that passes every check of Save(), so a test can spoil one field and know
    // which check refused it. Tests that store a second vehicle pass another number, since a
    // number in use is refused.
    Vehicle valid(const QString& number = QStringLiteral("А001АА77"))
    {
        Vehicle v;
        v.Make = QStringLiteral("МАН");
        v.Number = number;
        v.Type = QStringLiteral("Фура");
        return v;
    }
    // Counts all rows of the table, active or not, so it is useful only as a comparison of before
    // and after.
    int vehicles() { return scalar(QStringLiteral("select count(*) from Авто")); }
    // Id of the type made in SetUp(). valid() names that type by text, while addVehicle() takes
    // this id.
    int truck = 0;
};
// The TEST_P bodies of this class run once for each parameter supplied here; without it they would
// have none to run with.
KV_INSTANTIATE_DB_TEST(VehicleStoreTest);

TEST_P(VehicleStoreTest, EachCheckOfTheCardRefusesAloneAndWritesNothing)
{
    VehicleStore store(ctx);
    // Added as inactive, so its name exists in the table but must not be accepted on a card.
    addType(QStringLiteral("Старый"), false);
    addVehicle(QStringLiteral("Вольво"), QStringLiteral("В002ВВ77"), true, truck);
    // One spoiled field and the refusal expected for it. The label is printed on failure, because
    // the checks are shared by the whole loop.
    struct Case {
        const char* what;
        std::function<void(Vehicle&)> change;
        QString title;
        QString html;
    };
    const QString filling = QStringLiteral("Ошибка заполнения");
    // An empty QDate put into a date field stands for a ticked box without a date and is refused.
    // The same fields left alone in valid() are unticked and pass. A make of one space counts as
    // missing.
    const QList<Case> cases = {
        {"no make", [](Vehicle& v) { v.Make = QStringLiteral(" "); }, filling, catalogue::kRequiredFieldsText},
        {"no number", [](Vehicle& v) { v.Number.clear(); }, filling, catalogue::kRequiredFieldsText},
        {"no type", [](Vehicle& v) { v.Type.clear(); }, filling, catalogue::kRequiredFieldsText},
        {"inactive type", [](Vehicle& v) { v.Type = QStringLiteral("Старый"); }, filling, catalogue::kRequiredFieldsText},
        {"sanitary date ticked, empty", [](Vehicle& v) { v.San = QDate(); }, filling, catalogue::kRequiredFieldsText},
        {"diagnostic date ticked, empty", [](Vehicle& v) { v.DiagDate = QDate(); }, filling, catalogue::kRequiredFieldsText},
        {"permit date ticked, empty", [](Vehicle& v) { v.DOPOGDate = QDate(); }, filling, catalogue::kRequiredFieldsText},
        {"two commas", [](Vehicle& v) { v.Length = QStringLiteral("1,2,3"); }, filling, BadNumberText(QStringLiteral("Длина, м"))},
        {"letters", [](Vehicle& v) { v.Capacity = QStringLiteral("5т"); }, filling,
         BadNumberText(QStringLiteral("Грузоподъемность, т"))},
        {"pallets with a fraction", [](Vehicle& v) { v.Pallets = QStringLiteral("3,5"); }, filling,
         BadNumberText(QStringLiteral("Количество палет"))},
        {"number taken", [](Vehicle& v) { v.Number = QStringLiteral("В002ВВ77"); }, QStringLiteral("Ошибка создания"),
         vehicle_texts::Exists},
        {"no right", [this](Vehicle&) { ctx.rights().ACCESS_EDITOR_TRP = false; }, catalogue::AccessDenied().title,
         catalogue::AccessDenied().html},
    };
    // Taken after the setup rows are in, so the comparison at the end sees only what Save() wrote.
    const int before = vehicles();
    for (const Case& c : cases) {
        // The last case takes the right away. Restoring it at the start of each pass keeps the
        // cases independent, also if one is added after it.
        ctx.rights().ACCESS_EDITOR_TRP = true;
        Vehicle v = valid();
        c.change(v);
        const Refusal r = store.Save(v);
        EXPECT_EQ(r.title, c.title) << c.what;
        EXPECT_EQ(r.html, c.html) << c.what;
        // The object must still look new after a refusal. With an ID set, the next save from the
        // same card would be taken for an edit.
        EXPECT_EQ(v.ID, 0) << c.what;
    }
    EXPECT_EQ(vehicles(), before);
    EXPECT_TRUE(logActions().isEmpty());
}

TEST_P(VehicleStoreTest, AVehicleIsStoredAndReadBackAsTheCardHoldsIt)
{
    VehicleStore store(ctx);
    // Make, number and type only: nulls, "нет", no ownership, no performer.
    Vehicle bare = valid();
    ASSERT_FALSE(store.Save(bare));
    EXPECT_EQ(cell(QStringLiteral("Авто"), QStringLiteral("Исполнитель_ID"), bare.ID).toInt(), -1);
    // An empty size goes in as null and comes back from Load() as an empty text, not as 0.
    EXPECT_TRUE(cell(QStringLiteral("Авто"), QStringLiteral("Длина"), bare.ID).isNull());
    EXPECT_TRUE(cell(QStringLiteral("Авто"), QStringLiteral("КЕ"), bare.ID).isNull());
    EXPECT_TRUE(cell(QStringLiteral("Авто"), QStringLiteral("San"), bare.ID).isNull());
    EXPECT_TRUE(active(QStringLiteral("Авто"), bare.ID));
    const std::optional<Vehicle> b = store.Load(bare.ID);
    EXPECT_EQ(b->Ownership, 0);
    EXPECT_FALSE(b->Tach);
    EXPECT_EQ(b->Length, "");

    const int performer = addPerformer(QStringLiteral("ООО Вектор"));
    // The literal is K'777\KK. Save() drops the apostrophe and turns the backslash into a slash,
    // which gives K777/KK; the make loses its quotes in the same way.
    Vehicle v = valid(QStringLiteral("K'777\\KK"));
    v.Make = QStringLiteral("Газель 'Next'");
    v.WorkerID = performer;
    v.Ownership = 4;
    v.STS = QStringLiteral("77 УХ 123456");
    v.MadeYear = QStringLiteral("2019");
    // The percent sign has to come back unchanged, as checked below.
    v.District = QStringLiteral("Склад 100%");
    v.Length = QStringLiteral("4,2");
    // A dot is accepted as the decimal sign but comes back as a comma: 2.05 is read as "2,05".
    v.Width = QStringLiteral("2.05");
    v.Height = QStringLiteral("2,1");
    v.Capacity = QStringLiteral("1,5");
    v.Pallets = QStringLiteral("6");
    v.DiagCard = QStringLiteral("0012");
    v.DiagDate = QDate(2026, 1, 31);
    v.DOPOG = QStringLiteral("ДОПОГ-1");
    v.DOPOGDate = QDate(2027, 12, 31);
    v.Description = QStringLiteral("Обработан");
    v.San = QDate(2025, 6, 30);
    v.Tach = true;
    ASSERT_FALSE(store.Save(v));
    // The cleaned text is in the caller's object too, so an open card can show what was really
    // stored.
    EXPECT_EQ(v.Make, "Газель Next");
    EXPECT_EQ(v.Number, "K777/KK");
    const std::optional<Vehicle> back = store.Load(v.ID);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->WorkerID, performer);
    EXPECT_EQ(back->Type, "Фура");
    EXPECT_EQ(back->Ownership, 4);
    EXPECT_EQ(back->Length, "4,2");
    EXPECT_EQ(back->Width, "2,05");
    EXPECT_EQ(back->Capacity, "1,5");
    EXPECT_EQ(back->Pallets, "6");
    EXPECT_EQ(back->DiagCard, "0012");
    EXPECT_EQ(back->DiagDate, TickedDate(QDate(2026, 1, 31)));
    EXPECT_EQ(back->San, TickedDate(QDate(2025, 6, 30)));
    EXPECT_TRUE(back->Tach);
    EXPECT_FALSE(back->Navi);
    EXPECT_EQ(back->District, "Склад 100%");
    // 4,2 × 2,05 × 2,1 = 18,081, shown with two decimals as 18,08.
    EXPECT_EQ(VolumeText(back->Length, back->Width, back->Height), "18,08");
    EXPECT_EQ(logActions().last(), QStringLiteral("Создание транспорта Газель Next K777/KK"));

    // A save of the stored vehicle leaves its performer alone.
    Vehicle e = *back;
    // The performer is written when a vehicle is created, not when it is edited; a changed
    // WorkerID is ignored here. The emptied length, by contrast, must be stored as empty.
    e.WorkerID = -1;
    e.Length.clear();
    ASSERT_FALSE(store.Save(e));
    EXPECT_EQ(store.Load(v.ID)->WorkerID, performer);
    EXPECT_EQ(store.Load(v.ID)->Length, "");
    EXPECT_EQ(logActions().last(), QStringLiteral("Редактирование транспорта Газель Next K777/KK"));
    // Another vehicle may not take the number; after the first is deleted it may.
    Vehicle twin = valid(QStringLiteral("K777/KK"));
    EXPECT_EQ(store.Save(twin).html, vehicle_texts::Exists);
    // Deleting frees the number: the same twin is saved right after it.
    ASSERT_FALSE(store.Delete(v.ID));
    EXPECT_FALSE(store.Save(twin));
    // The makes are offered to the next card.
    EXPECT_EQ(store.MakeSuggestions(QStringLiteral("Газ"), false), QStringList{QStringLiteral("Газель Next")});
    EXPECT_TRUE(store.MakeSuggestions(QStringLiteral("газ"), false).isEmpty());
    EXPECT_TRUE(store.MakeSuggestions(QStringLiteral("Г"), false).isEmpty());
}

TEST_P(VehicleStoreTest, TheListAndTheReadOnlyCardFollowTheRights)
{
    VehicleStore store(ctx);
    // The number 2 is added before 1, so the order checked below cannot come from the ids.
    const int a = addVehicle(QStringLiteral("МАН"), QStringLiteral("2"), true, truck);
    addVehicle(QStringLiteral("МАН"), QStringLiteral("1"), true, truck);
    addVehicle(QStringLiteral("Вольво"), QStringLiteral("3"), false, truck);
    // Each of these texts is stored as make and number alike. The count below then shows that they
    // were kept as plain text and that none disturbed the list query.
    for (const QString& text : test::kInjections)
        addVehicle(text, text, true, truck);
    // Row 1 is a placeholder. It is made active here so that only its ID can keep it out of the
    // list.
    Query(db(), QStringLiteral("update Авто set Активно=:Да where ID=1")).bind("Да", yes()).exec();
    const QList<VehicleRow> rows = store.List();
    // The two МАН and the extra texts. The inactive Вольво and the placeholder are not counted.
    ASSERT_EQ(rows.size(), 2 + test::kInjections.size());
    QStringList texts;
    for (const VehicleRow& r : rows) {
        texts << r.text();
        EXPECT_NE(r.ID, 1);
    }
    // Two vehicles of one make by number.
    EXPECT_LT(texts.indexOf("МАН [1]"), texts.indexOf("МАН [2]"));
    EXPECT_FALSE(texts.contains("Вольво [3]"));

    ctx.rights().ACCESS_EDITOR_TRP_EDIT = false;
    EXPECT_FALSE(store.Editable(a));
    // With the second argument true the answer no longer depends on the right switched off above.
    // MayChangeLinks() below takes its argument in the same sense.
    EXPECT_TRUE(store.Editable(a, true));
    Vehicle v = *store.Load(a);
    EXPECT_EQ(store.Save(v).html, catalogue::AccessDenied().html);
    EXPECT_FALSE(store.MayChangeLinks());
    EXPECT_TRUE(store.MayChangeLinks(true));
    // Deleting has a right of its own; the edit right is off already, so the row's active mark is
    // checked as well as the text.
    ctx.rights().ACCESS_EDITOR_TRP_DEL = false;
    EXPECT_EQ(store.Delete(a).html, catalogue::AccessDenied().html);
    EXPECT_TRUE(active(QStringLiteral("Авто"), a));
}

TEST_P(VehicleStoreTest, AVehicleIsLinkedToAPerformerWithTheRightAndALogRow)
{
    VehicleStore store(ctx);
    const int vehicle = addVehicle(QStringLiteral("МАН"), QStringLiteral("А1"), true, truck);
    const int vector = addPerformer(QStringLiteral("Вектор"));
    // Inactive from the start: it must be missing from the offered names and be refused when its
    // id is passed anyway.
    const int gone = addPerformer(QStringLiteral("Ушедший"), false);
    const int obrien = addPerformer(QStringLiteral("O'Brien"));
    EXPECT_FALSE(store.CurrentPerformer(vehicle).has_value());
    QStringList offered;
    // Passing 0 leaves nobody out. The names come sorted, and the Latin O'Brien stands before the
    // Cyrillic Вектор although it was added later.
    for (const PerformerItem& p : store.Performers(0))
        offered << p.Name;
    EXPECT_EQ(offered, (QStringList{QStringLiteral("O'Brien"), QStringLiteral("Вектор")}));

    ASSERT_FALSE(store.LinkPerformer(vehicle, obrien));
    EXPECT_EQ(store.CurrentPerformer(vehicle)->Name, "O'Brien");
    // The performer passed in is left out of the offer: two active ones less the current one
    // leaves 1.
    EXPECT_EQ(store.Performers(obrien).size(), 1);
    EXPECT_EQ(logActions().last(), QStringLiteral("Привязка транспорта МАН [А1] к исполнителю O'Brien"));
    // An inactive performer is refused; the link stays.
    EXPECT_TRUE(store.LinkPerformer(vehicle, gone));
    EXPECT_EQ(store.CurrentPerformer(vehicle)->ID, obrien);
    // -1 in place of a performer cancels the link. The log then has its own wording, without the
    // performer's name.
    ASSERT_FALSE(store.LinkPerformer(vehicle, -1));
    EXPECT_FALSE(store.CurrentPerformer(vehicle).has_value());
    EXPECT_EQ(cell(QStringLiteral("Авто"), QStringLiteral("Исполнитель_ID"), vehicle).toInt(), -1);
    EXPECT_EQ(logActions().last(), QStringLiteral("Отмена привязки транспорта МАН [А1] к исполнителю"));

    ctx.rights().ACCESS_EDITOR_TRP_EDIT = false;
    // Вектор is active and could be linked otherwise, so the refusal can only come from the
    // missing right.
    EXPECT_EQ(store.LinkPerformer(vehicle, vector).html, catalogue::AccessDenied().html);
    EXPECT_EQ(cell(QStringLiteral("Авто"), QStringLiteral("Исполнитель_ID"), vehicle).toInt(), -1);
}

TEST_P(VehicleStoreTest, AVehicleDeletedElsewhereIsNotTakenAsLinked)
{
    VehicleStore store(ctx);
    const int vehicle = addVehicle(QStringLiteral("МАН"), QStringLiteral("А1"), true, truck);
    const int vector = addPerformer(QStringLiteral("Вектор"));
    // Another workstation deletes the vehicle while its card is open.
    Query(db(), QStringLiteral("update Авто set Активно=:Нет where ID=:ID")).bind("Нет", db().dialect().GetBool(false)).bind("ID", vehicle).exec();
    // The caller still holds a valid-looking id. The refusal must name the deletion, and no link
    // may be logged for a vehicle that is gone.
    const Refusal r = store.LinkPerformer(vehicle, vector);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Транспорт <b>удален</b> другим пользователем.");
    EXPECT_TRUE(logActions().isEmpty());
}

class TrailerStoreTest : public test::FleetDbTest {
protected:
    // Reads the link from the table, past the store, so that Attach() and Save() are not proved by
    // Load() alone.
    int autoOf(int trailer) { return cell(QStringLiteral("Прицепы"), QStringLiteral("Auto_ID"), trailer).toInt(); }
};
KV_INSTANTIATE_DB_TEST(TrailerStoreTest);

TEST_P(TrailerStoreTest, EachCheckOfTheCardRefusesAloneAndAStoredTrailerKeepsItsVehicle)
{
    TrailerStore store(ctx);
    addTrailer(QStringLiteral("Шмитц"), QStringLiteral("АА1234"));
    struct Case {
        const char* what;
        std::function<void(Trailer&)> change;
        QString html;
    };
    // A number made of one apostrophe is empty once cleaned, so it is refused as missing. "аа1234"
    // clashes with the stored "АА1234": trailer numbers are compared without regard to case.
    const QList<Case> cases = {
        {"no make", [](Trailer& t) { t.Make.clear(); }, catalogue::kRequiredFieldsText},
        {"no number", [](Trailer& t) { t.Number = QStringLiteral("'"); }, catalogue::kRequiredFieldsText},
        {"sanitary date ticked, empty", [](Trailer& t) { t.San = QDate(); }, catalogue::kRequiredFieldsText},
        {"permit date ticked, empty", [](Trailer& t) { t.DOPOGDate = QDate(); }, catalogue::kRequiredFieldsText},
        {"bad size", [](Trailer& t) { t.Height = QStringLiteral("2..1"); }, BadNumberText(QStringLiteral("Высота, м"))},
        {"number taken", [](Trailer& t) { t.Number = QStringLiteral("аа1234"); }, trailer_texts::Exists},
    };
    const int before = scalar(QStringLiteral("select count(*) from Прицепы"));
    for (const Case& c : cases) {
        // Built anew in each pass, so that the defect of one case does not reach the next.
        Trailer t;
        t.Make = QStringLiteral("Кроне");
        t.Number = QStringLiteral("ВВ5678");
        c.change(t);
        EXPECT_EQ(store.Save(t).html, c.html) << c.what;
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Прицепы")), before);

    const int vehicle = addVehicle(QStringLiteral("МАН"), QStringLiteral("А1"));
    Trailer t;
    t.Make = QStringLiteral("Кроне");
    t.Number = QStringLiteral("ВВ5678");
    t.SanInfo = QStringLiteral("обработан");
    t.San = QDate(2025, 1, 1);
    t.DOPOG = QStringLiteral("Д-1");
    t.DOPOGDate = QDate(2026, 1, 1);
    t.Length = QStringLiteral("13,6");
    ASSERT_FALSE(store.Save(t));
    // No vehicle was given, so the new row gets -1 and not an empty link.
    EXPECT_EQ(autoOf(t.ID), -1);
    ASSERT_FALSE(store.Attach(t.ID, vehicle, false));
    // Stored again, as the vehicle card's "Карточка прицепа" stores it: all
    // its columns kept, its vehicle untouched.
    Trailer again = *store.Load(t.ID);
    ASSERT_FALSE(store.Save(again));
    const Trailer back = *store.Load(t.ID);
    EXPECT_EQ(back.SanInfo, "обработан");
    EXPECT_EQ(back.San, TickedDate(QDate(2025, 1, 1)));
    EXPECT_EQ(back.DOPOGDate, TickedDate(QDate(2026, 1, 1)));
    EXPECT_EQ(back.Length, "13,6");
    EXPECT_EQ(back.AutoID, vehicle);
}

TEST_P(TrailerStoreTest, AVehiclePullsOneTrailerAndAPickLetsTheOldOneGo)
{
    TrailerStore store(ctx);
    const int man = addVehicle(QStringLiteral("МАН"), QStringLiteral("А1"));
    const int volvo = addVehicle(QStringLiteral("Вольво"), QStringLiteral("В2"));
    const int first = addTrailer(QStringLiteral("Шмитц"), QStringLiteral("Т1"), man);
    // Starts on Вольво, so the pick below has to take it from one vehicle and release another
    // trailer from МАН.
    const int second = addTrailer(QStringLiteral("Кроне"), QStringLiteral("Т2"), volvo);
    EXPECT_EQ(store.Attached(man)->label, "/ Шмитц [Т1]");
    EXPECT_EQ(store.Attached(man)->ID, first);
    // The same make [number] text as in the vehicle list, while Attached() puts "/ " in front of
    // the trailer for the card's label.
    EXPECT_EQ(store.CurrentVehicle(second), std::optional<QString>(QStringLiteral("Вольво [В2]")));

    // The vehicle card's picker: the second trailer comes to МАН, the first
    // is let go, Вольво keeps none.
    ASSERT_FALSE(store.Attach(second, man, true));
    // Both halves of the pick are checked: the old trailer is at -1 and the new one points to МАН.
    // Either half alone would leave two trailers or none.
    EXPECT_EQ(autoOf(first), -1);
    EXPECT_EQ(autoOf(second), man);
    EXPECT_FALSE(store.Attached(volvo).has_value());
    EXPECT_EQ(logActions().last(), QStringLiteral("Привязка прицепа Кроне [Т2] к транспорту МАН [А1]"));

    // A trailer created from a vehicle card is attached to it alone.
    Trailer made;
    made.Make = QStringLiteral("Тонар");
    made.Number = QStringLiteral("Т3");
    // An AutoID set on a new trailer makes Save() do the attaching as well, so the vehicle's
    // current trailer is released in the same call.
    made.AutoID = man;
    ASSERT_FALSE(store.Save(made));
    EXPECT_EQ(autoOf(made.ID), man);
    EXPECT_EQ(autoOf(second), -1);
    EXPECT_EQ(store.Attached(man)->label, "/ Тонар [Т3]");

    // "Отменить" lets go of every trailer of the vehicle.
    Query(db(), QStringLiteral("update Прицепы set Auto_ID=:А where ID=:ID")).bind("А", man).bind("ID", first).exec();
    ASSERT_FALSE(store.Release(man));
    EXPECT_EQ(autoOf(first), -1);
    EXPECT_EQ(autoOf(made.ID), -1);
    EXPECT_EQ(logActions().last(), QStringLiteral("Отмена привязки прицепа к транспорту МАН [А1]"));

    // A read-only vehicle card changes no link; the trailer list needs the
    // trailer right.
    ctx.rights().ACCESS_EDITOR_TRP_EDIT = false;
    // The third argument decides which right counts: true, from the vehicle card, asks for
    // ACCESS_EDITOR_TRP_EDIT; false, from the trailer list, for ACCESS_EDITOR_TLR_EDIT.
    EXPECT_EQ(store.Attach(first, man, true).html, catalogue::AccessDenied().html);
    EXPECT_EQ(store.Release(man).html, catalogue::AccessDenied().html);
    // With ID 0 the object is a new trailer again, and its AutoID is still МАН, so saving it would
    // change a link. The fresh number keeps the check for a taken number out of the way.
    made.ID = 0;
    made.Number = QStringLiteral("Т4");
    EXPECT_EQ(store.Save(made).html, catalogue::AccessDenied().html);
    // The fourth argument lets the link through while the vehicle right is still off.
    EXPECT_FALSE(store.Attach(first, man, true, true));
    EXPECT_EQ(autoOf(first), man);
    ctx.rights().ACCESS_EDITOR_TLR_EDIT = false;
    EXPECT_EQ(store.Attach(first, -1, false).html, catalogue::AccessDenied().html);
    ctx.rights().ACCESS_EDITOR_TLR_EDIT = true;
    // The vehicle right is still missing here, which shows that the trailer list does not depend
    // on it. -1 detaches, and the log line then names only the trailer.
    ASSERT_FALSE(store.Attach(first, -1, false));
    EXPECT_EQ(autoOf(first), -1);
    EXPECT_EQ(logActions().last(), QStringLiteral("Отмена привязки прицепа Шмитц [Т1]"));
}

TEST_P(TrailerStoreTest, TheListLeavesOutThePlaceholderAndTheDeleted)
{
    TrailerStore store(ctx);
    const int a = addTrailer(QStringLiteral("Шмитц"), QStringLiteral("Т1"));
    addTrailer(QStringLiteral("Кроне"), QStringLiteral("Т2"), -1, false);
    // The placeholder is made active so that the active mark cannot be what hides it. Together
    // with the inactive Кроне that leaves one row.
    Query(db(), QStringLiteral("update Прицепы set Активно=:Да where ID=1")).bind("Да", yes()).exec();
    ASSERT_EQ(store.List().size(), 1);
    EXPECT_EQ(store.List().first().ID, a);
    ASSERT_FALSE(store.Delete(a));
    EXPECT_TRUE(store.List().isEmpty());
    // The log names the trailer by make and number, which must still be known when the deletion is
    // logged.
    EXPECT_EQ(logActions().last(), QStringLiteral("Удаление прицепа Шмитц [Т1]"));
}

TEST_P(VehicleStoreTest, TheMakesOfStoredVehiclesAreOfferedBesideThoseTheJournalGave)
{
    addVehicle(QStringLiteral("Мерседес Актрос"), QStringLiteral("1"), true, truck);
    addTrailer(QStringLiteral("Шмитц Cargobull"), QStringLiteral("2"));
    // The journal has put the make of an order into the list already.
    ctx.caches().ItemsBase.AddItemToBase(QStringLiteral("Мерседес Спринтер"), AutoCompleteLists::CarMake);
    VehicleStore store(ctx);
    EXPECT_EQ(store.MakeSuggestions(QStringLiteral("Мерседес"), false),
              (QStringList{QStringLiteral("Мерседес Спринтер"), QStringLiteral("Мерседес Актрос")}));
    // The second argument chooses the list: true for trailers, false for vehicles. A trailer's
    // make is not offered on a vehicle card.
    EXPECT_EQ(store.MakeSuggestions(QStringLiteral("Шмитц"), true), QStringList{QStringLiteral("Шмитц Cargobull")});
    EXPECT_TRUE(store.MakeSuggestions(QStringLiteral("Шмитц"), false).isEmpty());
    // Without auto-completion nothing is offered.
    ctx.options().system.SameMode = 0;
    EXPECT_TRUE(store.MakeSuggestions(QStringLiteral("Мерседес"), false).isEmpty());
}

TEST_P(VehicleStoreTest, TheLongestTextsTheCardsTakeAreStoredWholeAndLongerOnesCut)
{
    VehicleStore vehicles(ctx);
    TrailerStore trailers(ctx);
    // The first pass fills each text exactly to its limit, the second goes five characters over.
    // Both must come back with the limit as their length.
    for (const int extra : {0, 5}) {
        SCOPED_TRACE(extra);
        // Repeats one letter, each a single UTF-16 unit, so size() counts letters.
        const auto text = [extra](int length, char16_t c) { return QString(length + extra, c); };
        // The letter changes with the pass because the first vehicle stays stored. With the same
        // letter, the longer number would be cut to one already taken and be refused for that.
        Vehicle v = valid(text(vehicle_limits::Number, extra ? u'Ю' : u'Щ'));
        v.Make = text(vehicle_limits::Make, u'М');
        v.STS = text(vehicle_limits::STS, u'С');
        v.MadeYear = text(vehicle_limits::MadeYear, u'2');
        v.District = text(vehicle_limits::District, u'Г');
        v.DiagCard = text(vehicle_limits::DiagCard, u'К');
        v.DOPOG = text(vehicle_limits::DOPOG, u'Д');
        v.Description = text(vehicle_limits::Description, u'О');
        // Cutting is silent: a text that is too long is no reason for a refusal.
        ASSERT_FALSE(vehicles.Save(v).refused());
        const std::optional<Vehicle> back = vehicles.Load(v.ID);
        ASSERT_TRUE(back);
        const QList<std::pair<QString, int>> fields = {
            {back->Make, vehicle_limits::Make},         {back->Number, vehicle_limits::Number},
            {back->STS, vehicle_limits::STS},           {back->MadeYear, vehicle_limits::MadeYear},
            {back->District, vehicle_limits::District}, {back->DiagCard, vehicle_limits::DiagCard},
            {back->DOPOG, vehicle_limits::DOPOG},       {back->Description, vehicle_limits::Description},
        };
        // The lengths are read from the loaded object, so they show what the table holds and not
        // what Save() left in the caller's object.
        for (const auto& [value, length] : fields)
            EXPECT_EQ(value.size(), length) << value.toStdString();

        Trailer t;
        t.Make = text(trailer_limits::Make, u'Ш');
        // A different letter for the second pass here as well, since the first trailer still holds
        // its number.
        t.Number = text(trailer_limits::Number, extra ? u'Ю' : u'Щ');
        t.District = text(trailer_limits::District, u'Г');
        t.DOPOG = text(trailer_limits::DOPOG, u'Д');
        t.SanInfo = text(trailer_limits::SanInfo, u'О');
        ASSERT_FALSE(trailers.Save(t).refused());
        const std::optional<Trailer> tb = trailers.Load(t.ID);
        ASSERT_TRUE(tb);
        const QList<std::pair<QString, int>> trailerFields = {
            {tb->Make, trailer_limits::Make},         {tb->Number, trailer_limits::Number},
            {tb->District, trailer_limits::District}, {tb->DOPOG, trailer_limits::DOPOG},
            {tb->SanInfo, trailer_limits::SanInfo},
        };
        for (const auto& [value, length] : trailerFields)
            EXPECT_EQ(value.size(), length) << value.toStdString();
    }
}

TEST_P(TrailerStoreTest, ATrailerDeletedElsewhereIsNotTakenAsAttached)
{
    TrailerStore store(ctx);
    const int man = addVehicle(QStringLiteral("МАН"), QStringLiteral("А1"));
    const int trailer = addTrailer(QStringLiteral("Шмитц"), QStringLiteral("Т1"));
    // Another workstation deletes the trailer while the vehicle card's
    // picker lists it.
    Query(db(), QStringLiteral("update Прицепы set Активно=:Нет where ID=:ID")).bind("Нет", db().dialect().GetBool(false)).bind("ID", trailer).exec();
    // Marked as a pick from the vehicle card. The trailer must not be linked, and the log must not
    // report a link that did not happen.
    const Refusal r = store.Attach(trailer, man, true);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Прицеп <b>удален</b> другим пользователем.");
    EXPECT_EQ(autoOf(trailer), -1);
    EXPECT_TRUE(logActions().isEmpty());
}

TEST_P(VehicleStoreTest, ACardOfAVehicleDeletedElsewhereIsNotTakenAsStored)
{
    VehicleStore store(ctx);
    Vehicle v = valid();
    ASSERT_FALSE(store.Save(v));
    // Creating the vehicle was logged, so the log is compared with this copy instead of with an
    // empty list.
    const QStringList logged = logActions();
    // Another workstation deletes the vehicle while its card is open here.
    Query(db(), QStringLiteral("update Авто set Активно=:Нет where ID=:ID")).bind("Нет", no()).bind("ID", v.ID).exec();
    // A field that was empty before, so a write that slipped through would show in the cell
    // checked below.
    v.STS = QStringLiteral("77 УА 123456");
    const Refusal r = store.Save(v);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Транспорт <b>удален</b> другим пользователем.");
    EXPECT_EQ(cell(QStringLiteral("Авто"), QStringLiteral("STS"), v.ID).toString(), QString());
    EXPECT_EQ(logActions(), logged);
}

// A vehicle added on the card of a performer that was deleted meanwhile
// (its vehicles went with it) would stay active for nobody.
TEST_P(VehicleStoreTest, ANewVehicleOfAPerformerDeletedMeanwhileIsNotStored)
{
    VehicleStore store(ctx);
    const int performer = addPerformer(QStringLiteral("Вектор"));
    Vehicle v = valid();
    v.WorkerID = performer;
    Vehicle kept = valid(QStringLiteral("В002ВВ77"));
    kept.WorkerID = performer;
    // Stored while the performer is still active, so that both cases meet the same deletion: a new
    // vehicle and one saved earlier.
    ASSERT_FALSE(store.Save(kept));
    // The performer is deleted in the list (or on another workstation) while
    // its card is open here.
    Query(db(), QStringLiteral("update Исполнители set Активно=:Нет where ID=:ID")).bind("Нет", no()).bind("ID", performer).exec();
    // Both snapshots follow the save of the kept vehicle and so include it; only the refused save
    // lies between them and the checks.
    const QStringList logged = logActions();
    const int before = vehicles();
    const Refusal r = store.Save(v);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Исполнитель <b>удален</b> другим пользователем.");
    // The refused vehicle stays new, so a later attempt would again be a creation.
    EXPECT_EQ(v.ID, 0);
    EXPECT_EQ(vehicles(), before);
    EXPECT_EQ(logActions(), logged);
    // A stored vehicle of that performer is still saved as it was, and one
    // of no performer is stored.
    kept.STS = QStringLiteral("77 УА 123456");
    // The performer is checked when a vehicle is created for it. An edit does not touch that link,
    // so a deleted performer does not block it.
    EXPECT_FALSE(store.Save(kept));
    Vehicle free = valid(QStringLiteral("С003СС77"));
    EXPECT_FALSE(store.Save(free));
    EXPECT_EQ(cell(QStringLiteral("Авто"), QStringLiteral("Исполнитель_ID"), free.ID).toInt(), -1);
}

TEST_P(TrailerStoreTest, ACardOfATrailerDeletedElsewhereIsNotTakenAsStored)
{
    TrailerStore store(ctx);
    Trailer t;
    t.Make = QStringLiteral("Шмитц");
    t.Number = QStringLiteral("Т1");
    ASSERT_FALSE(store.Save(t));
    const QStringList logged = logActions();
    // Another workstation deletes the trailer while its card is open here.
    Query(db(), QStringLiteral("update Прицепы set Активно=:Нет where ID=:ID")).bind("Нет", no()).bind("ID", t.ID).exec();
    // Changed after the deletion: an empty cell afterwards proves that the refused save did not
    // write to the inactive row.
    t.DOPOG = QStringLiteral("ДОПОГ-1");
    const Refusal r = store.Save(t);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Прицеп <b>удален</b> другим пользователем.");
    EXPECT_EQ(cell(QStringLiteral("Прицепы"), QStringLiteral("DOPOG"), t.ID).toString(), QString());
    // The creation is in both lists; an edit reported here would record a change that was refused.
    EXPECT_EQ(logActions(), logged);
}
