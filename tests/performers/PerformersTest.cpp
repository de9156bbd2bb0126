/*
 * Runs the performer store, the list filter and the export against a real database and compares
 * results, table cells, log entries and recorded messages. A card goes through Save or QuickSave,
 * which either fill in its ID or hand back a refusal, and the tests then read the row past the
 * store to see what was written. The filter tests turn a choice into a condition with
 * BuildWorkerFilter and pass it to List. Rights and options live in the shared ctx and are
 * switched in the middle of tests, so the order of the statements matters.
 */
#include "PerformersFixture.h"

#include "performers/PerformerExport.h"
#include "performers/Performers.h"
#include "platform/db/TextColumns.h"
#include "platform/office/Spreadsheet.h"
#include "performers/WorkerFilter.h"
#include "shell/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace kv;
using kv::db::Query;

namespace {

// Sorted by key, so that a comparison tests which performers came back and not the order of names,
// which depends on the database.
QList<int> ids(const QList<PerformerRow>& rows)
{
    QList<int> l;
    for (const PerformerRow& r : rows)
        l << r.ID;
    std::sort(l.begin(), l.end());
    return l;
}

QList<int> sorted(QList<int> l)
{
    std::sort(l.begin(), l.end());
    return l;
}

// The refusal texts are compared whole, markup included, so a change of wording in the store has
// to be repeated here.
const QString kNameTaken = QStringLiteral(
    "Исполнитель с данным наименованием <b>уже существует</b> в системе.<br>"
    "Если это другой исполнитель, допишите уточняющие слова в кратком названии,<br>"
    "чтобы наименование исполнителя было уникальным в справочнике.");
// Also the first part of the question asked when duplicates are allowed.
const QString kInnKppTaken = QStringLiteral("Исполнитель с данными ИНН и КПП <b>уже существует</b> в системе.");

}  // namespace

class PerformerStoreTest : public test::PerformersDbTest {
protected:
    void SetUp() override
    {
        PerformersDbTest::SetUp();
        city = addCategory(QStringLiteral("Грузчики"));
    }
    // A card that passes the checks as it stands, so a test changes just the field it is about.
    // INN and KPP stay empty; a second card in the same test needs another name, or the name check
    // refuses it.
    Performer valid(const QString& name = QStringLiteral("ООО \"Вектор\""))
    {
        Performer p;
        p.Name = name;
        p.Category = QStringLiteral("Грузчики");
        p.Phone = QStringLiteral("79001234567");
        p.EMail = QStringLiteral("vector@example.ru");
        return p;
    }
    // Counts the deleted performers too, since a deletion leaves the row in the table.
    int performers() { return scalar(QStringLiteral("select count(*) from Исполнители")); }
    int city = 0;
};
KV_INSTANTIATE_DB_TEST(PerformerStoreTest);

TEST_P(PerformerStoreTest, EachCheckOfTheCardRefusesAloneAndWritesNothing)
{
    PerformerStore store(ctx);
    addPerformer(QStringLiteral("ООО Ромашка"), city, {}, QStringLiteral("7701000001/770101001"));
    // The change is a std::function because some cases capture the fixture to switch an option or
    // a right as well as the card.
    struct Case {
        const char* what;
        std::function<void(Performer&)> change;
        QString title;
        QString html;
    };
    const QString filling = QStringLiteral("Ошибка заполнения");
    const QList<Case> cases = {
        {"no name", [](Performer& p) { p.Name.clear(); }, filling, catalogue::kRequiredFieldsText},
        {"blanks only", [](Performer& p) { p.Name = QStringLiteral("   "); }, filling, catalogue::kRequiredFieldsText},
        {"no category", [](Performer& p) { p.Category.clear(); }, filling, catalogue::kRequiredFieldsText},
        {"category gone", [](Performer& p) { p.Category = QStringLiteral("Нет такой"); }, filling,
         catalogue::kRequiredFieldsText},
        {"phone required",
         [this](Performer& p) {
             ctx.options().system.RequiredPhone = true;
             p.Phone.clear();
         },
         filling, QStringLiteral("Не заполнен <b>номер телефона</b>.")},
        {"mail required",
         [this](Performer& p) {
             ctx.options().system.RequiredMail = true;
             // A single blank counts as not filled in, as it does for the name.
             p.EMail = QStringLiteral(" ");
         },
         filling, QStringLiteral("Не заполнен <b>адрес электронной почты</b>.")},
        {"name taken, any case", [](Performer& p) { p.Name = QStringLiteral("ооо ромашка"); },
         QStringLiteral("Ошибка создания"), kNameTaken},
        {"number and KPP taken",
         [](Performer& p) {
             // Joined with a slash, the two give 7701000001/770101001, the stored value of ООО
             // Ромашка; the names differ, so only this check can refuse.
             p.INN = QStringLiteral("7701000001");
             p.KPP = QStringLiteral("770101001");
         },
         QStringLiteral("Ошибка создания"), kInnKppTaken},
        {"no right to create", [this](Performer&) { ctx.rights().ACCESS_EDITOR_WRK = false; }, catalogue::AccessDenied().title,
         catalogue::AccessDenied().html},
    };
    // Taken after ООО Ромашка is inserted, so the later comparison counts only what the cases add.
    const int before = performers();
    for (const Case& c : cases) {
        // The cases change ctx, which outlives them. Without this reset a case without the right
        // to create, placed earlier in the list, would make all later ones fail with its refusal.
        ctx.options().system.RequiredPhone = false;
        ctx.options().system.RequiredMail = false;
        ctx.rights().ACCESS_EDITOR_WRK = true;
        Performer p = valid();
        c.change(p);
        const PerformerSaveResult r = store.Save(p);
        EXPECT_FALSE(r.stored) << c.what;
        EXPECT_EQ(r.refusal.title, c.title) << c.what;
        EXPECT_EQ(r.refusal.html, c.html) << c.what;
        // The ID has to stay 0, because a card with an ID is saved as an update of that row.
        EXPECT_EQ(p.ID, 0) << c.what;
    }
    EXPECT_EQ(performers(), before);
    // The store returns a refusal in its result and leaves showing it to the caller.
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST_P(PerformerStoreTest, AStoredPerformerIsCheckedAgainstTheOthersAndByTheRights)
{
    PerformerStore store(ctx);
    Performer a = valid(QStringLiteral("Первый"));
    Performer b = valid(QStringLiteral("Второй"));
    // Save writes the new ID into the card; the later saves of b are updates because of it.
    ASSERT_TRUE(store.Save(a).stored);
    ASSERT_TRUE(store.Save(b).stored);
    // Saving unchanged is no clash with itself.
    EXPECT_TRUE(store.Save(b).stored);
    // The clash is found regardless of case, and the title speaks of saving, not of creating,
    // because b already has an ID.
    b.Name = QStringLiteral("ПЕРВЫЙ");
    EXPECT_EQ(store.Save(b).refusal.title, "Ошибка сохранения");

    // The verification lock.
    b.Name = QStringLiteral("Второй");
    Query(db(), QStringLiteral("update Исполнители set Verified=:Да where ID=:ID")).bind("Да", yes()).bind("ID", b.ID).exec();
    // The lock is met here with the option on, the row marked Verified and the user without
    // ACCESS_VERIFIED_EDIT. Granting that right alone lets the same card through below.
    ctx.options().system.EnableCheckWorkers = true;
    ctx.rights().ACCESS_VERIFIED_EDIT = false;
    EXPECT_TRUE(store.LockedByVerification(b.ID));
    EXPECT_FALSE(store.Editable(b.ID));
    // The refused save leaves this phone in the card, so the next allowed save is the one that
    // writes it.
    b.Phone = QStringLiteral("1");
    EXPECT_EQ(store.Save(b).refusal.html, catalogue::AccessDenied().html);
    ctx.rights().ACCESS_VERIFIED_EDIT = true;
    EXPECT_TRUE(store.Save(b).stored);
    // ACCESS_VERIFIED_EDIT does not stand in for the ordinary right to edit: with the first held
    // and the second gone, the save is refused.
    ctx.rights().ACCESS_EDITOR_WRK_EDIT = false;
    EXPECT_EQ(store.Save(b).refusal.html, catalogue::AccessDenied().html);
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("ИспТел"), b.ID).toString(), "1");
}

TEST_P(PerformerStoreTest, ALongNameIsStoredWholeAndFoundAgainByIt)
{
    // The save, the duplicate check and the hand-back use one name: the
    // name stored whole (the field and the column take 200 characters).
    PerformerStore store(ctx);
    // 22 characters plus 38 make 60. The difference between long names can lie at the very end, so
    // cutting the name in any one step would break the match.
    const QString name = QStringLiteral("Транспортная компания ") + QString(38, u'Ж');
    ASSERT_EQ(name.size(), 60);
    Performer p = valid(name);
    ASSERT_TRUE(store.Save(p).stored);
    EXPECT_EQ(p.Name, name);
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), p.ID).toString(), name);
    Performer twin = valid(name);
    EXPECT_EQ(store.Save(twin).refusal.html, kNameTaken);
    // 62 characters that differ from the stored name in the last two. A check on a shortened name
    // would report a clash here.
    Performer quick = valid(name + QStringLiteral(" 2"));
    ASSERT_TRUE(store.QuickSave(quick).stored);
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), quick.ID).toString(), name + " 2");
    // The length comes from the column's own definition, so the test stays at the limit if the
    // column is widened.
    const QString longest(db::TextColumnLength(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель")), u'Щ');
    Performer widest = valid(longest);
    ASSERT_TRUE(store.Save(widest).stored);
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), widest.ID).toString(), longest);
}

TEST_P(PerformerStoreTest, APastedNameIsCleanedAndItsFieldsRoundTrip)
{
    PerformerStore store(ctx);
    // The name is trimmed, the backslash becomes a slash, two apostrophes in a row become one
    // double quote and a lone one is dropped. So 'Груз''Сервис'' ends as Груз"Сервис". The pairs
    // must be replaced before the single ones are removed, or no quote would be left.
    Performer p = valid(QStringLiteral("  ИП Петров\\Сидоров 'Груз''Сервис'' "));
    // An empty full name is filled from the cleaned short name, as the loaded card shows.
    p.FullName.clear();
    // A number without a KPP: it must come back whole in INN, with KPP empty.
    p.INN = QStringLiteral("500100732259");
    p.Code = 2;
    p.PayTypeIndex = 3;
    p.Our = true;
    p.Notes = QStringLiteral("строка 1\nстрока 2");
    // The apostrophe stays here; the cleaning of the name does not apply to the address.
    p.Address = QStringLiteral("г. Москва, ул. О'Нила, д. 1");
    p.BankName = QStringLiteral("ПАО \"Банк\"");
    p.DirMark = QStringLiteral("Петров П.П.");
    ASSERT_TRUE(store.Save(p).stored);
    // Save puts the cleaned name back into the card, so the caller goes on with the name that is
    // in the table.
    EXPECT_EQ(p.Name, QStringLiteral("ИП Петров/Сидоров Груз\"Сервис\""));
    const std::optional<Performer> back = store.Load(p.ID);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Name, p.Name);
    EXPECT_EQ(back->FullName, p.Name);
    EXPECT_EQ(back->INN, "500100732259");
    EXPECT_EQ(back->KPP, "");
    EXPECT_EQ(back->Code, 2);
    EXPECT_EQ(back->PayTypeIndex, 3);
    EXPECT_TRUE(back->Our);
    EXPECT_EQ(back->Notes, p.Notes);
    EXPECT_EQ(back->Address, p.Address);
    EXPECT_EQ(back->BankName, p.BankName);
    EXPECT_EQ(back->DirMark, p.DirMark);
    EXPECT_EQ(back->Category, "Грузчики");
    EXPECT_EQ(logActions().last(), QStringLiteral("Создание Исполнителя ") + p.Name);
}

TEST_P(PerformerStoreTest, ThePayTypeKeepsItsTwoFlagsInStep)
{
    PerformerStore store(ctx);
    // The list's positions: с НДС, без НДС, карта, наличными.
    const struct {
        // The position and the stored value differ by one and wrap round: position 0 is stored as
        // 1, position 3 as 0. The cash flag goes with stored value 0 and the flag for no VAT with
        // 2; the other two values leave both off.
        int index, payType;
        bool cash, withoutVat;
    } cases[] = {{0, 1, false, false}, {1, 2, false, true}, {2, 3, false, false}, {3, 0, true, false}};
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each card its own name (Расчет 1, Расчет 2); with one name the second
        // save would be refused as a duplicate.
        Performer p = valid(QStringLiteral("Расчет %1").arg(++n));
        p.PayTypeIndex = c.index;
        ASSERT_TRUE(store.Save(p).stored);
        EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("PayType"), p.ID).toInt(), c.payType) << c.index;
        EXPECT_EQ(db().dialect().GetBoolValue(cell(QStringLiteral("Исполнители"), QStringLiteral("Нал"), p.ID)), c.cash);
        EXPECT_EQ(db().dialect().GetBoolValue(cell(QStringLiteral("Исполнители"), QStringLiteral("ИспБезНДС"), p.ID)),
                  c.withoutVat);
        // Loading must undo the shift, or opening and saving a card would change its pay type.
        EXPECT_EQ(store.Load(p.ID)->PayTypeIndex, c.index);
    }
}

TEST_P(PerformerStoreTest, TheNumberAloneAndTheNumberWithItsKppAreDifferentValues)
{
    PerformerStore store(ctx);
    Performer a = valid(QStringLiteral("А"));
    a.INN = QStringLiteral("7712345678");
    ASSERT_TRUE(store.Save(a).stored);
    // No trailing slash is stored when the KPP is empty; the duplicate check compares this joined
    // value.
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("ИспИННКПП"), a.ID).toString(), "7712345678");
    // Only a KPP is no number.
    Performer kppOnly = valid(QStringLiteral("Только КПП"));
    // A KPP without a number leaves the column empty, so such performers cannot clash with one
    // another over it.
    kppOnly.KPP = QStringLiteral("771201001");
    ASSERT_TRUE(store.Save(kppOnly).stored);
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("ИспИННКПП"), kppOnly.ID).toString(), "");

    Performer b = valid(QStringLiteral("Б"));
    b.INN = QStringLiteral("7712345678");
    // Equal numbers without a KPP clash. With the KPP added the value becomes
    // 7712345678/771201001, which nobody else has, and the same card is stored.
    EXPECT_EQ(store.Save(b).refusal.html, kInnKppTaken);
    b.KPP = QStringLiteral("771201001");
    ASSERT_TRUE(store.Save(b).stored);
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("ИспИННКПП"), b.ID).toString(), "7712345678/771201001");

    // Allowed duplicates are asked about: "Нет" stores nothing and shows no
    // refusal, "Да" stores.
    ctx.options().system.EnableDuplicates = true;
    Performer c = valid(QStringLiteral("В"));
    c.INN = QStringLiteral("7712345678");
    // The answer must be set before the save, which asks its question while it runs.
    messages->answers = {false};
    PerformerSaveResult r = store.Save(c);
    EXPECT_FALSE(r.stored);
    // Not stored and no refusal is how a caller recognises that the user said no; there is nothing
    // more to show.
    EXPECT_FALSE(r.refusal);
    // The earlier refusals in this test showed nothing, so the question is the only message
    // recorded.
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].title, "Подтверждение создания");
    EXPECT_EQ(messages->shown[0].html, kInnKppTaken + "<br>Вы действительно хотите <b>создать исполнителя?</b>");
    messages->answers = {true};
    EXPECT_TRUE(store.Save(c).stored);
    // An inactive performer holds no number.
    Query(db(), QStringLiteral("update Исполнители set Активно=:Нет")).bind("Нет", no()).exec();
    // With duplicates forbidden again, the save below can succeed only because the earlier holders
    // of the number are inactive.
    ctx.options().system.EnableDuplicates = false;
    Performer d = valid(QStringLiteral("Г"));
    d.INN = QStringLiteral("7712345678");
    EXPECT_TRUE(store.Save(d).stored);
}

TEST_P(PerformerStoreTest, TheQuickSaveStoresNameAndCategoryAndTheFullSaveTheRest)
{
    PerformerStore store(ctx);
    Performer p;
    // The name is checked before the category: both are empty here and the refusal speaks of the
    // name.
    EXPECT_EQ(store.QuickSave(p).refusal.html, "Необходимо заполнить наименование исполнителя.");
    p.Name = QStringLiteral("Быстрый'");
    EXPECT_EQ(store.QuickSave(p).refusal.html, "Необходимо указать категорию исполнителя.");
    p.Category = QStringLiteral("Грузчики");
    // Set before the quick save to show that it is left out there, and still in the card for the
    // full save to write.
    p.Phone = QStringLiteral("123");
    ASSERT_TRUE(store.QuickSave(p).stored);
    ASSERT_GT(p.ID, 0);
    // The quick save cleans the name too: the lone apostrophe is gone.
    EXPECT_EQ(p.Name, "Быстрый");
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("Категория_ID"), p.ID).toInt(), city);
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("ИспТел"), p.ID).toString(), "");
    // A stored card saves as an update of that row.
    const int before = scalar(QStringLiteral("select count(*) from Исполнители"));
    // The ID given by the quick save makes this an update: the count stays the same and the log
    // gets an edit entry after the creation entry.
    ASSERT_TRUE(store.Save(p).stored);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Исполнители")), before);
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("ИспТел"), p.ID).toString(), "123");
    EXPECT_EQ(logActions().mid(logActions().size() - 2),
              QStringList({"Создание Исполнителя Быстрый", "Редактирование Исполнителя Быстрый"}));
    // A user who may create performers but not edit them completes the
    // card that created one.
    ctx.rights().ACCESS_EDITOR_WRK_EDIT = false;
    p.Fax = QStringLiteral("456");
    // Without the second argument the save needs the right to edit. Passing true tells the store
    // that this card created the row, and the save goes through.
    EXPECT_EQ(store.Save(p).refusal.html, catalogue::AccessDenied().html);
    ASSERT_TRUE(store.Save(p, true).stored);
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("ИспФакс"), p.ID).toString(), "456");
    // The name is taken now.
    Performer again;
    // Differs from the stored name in case alone; the quick save has the same duplicate check as
    // the full one.
    again.Name = QStringLiteral("быстрый");
    again.Category = QStringLiteral("Грузчики");
    EXPECT_EQ(store.QuickSave(again).refusal.title, "Ошибка создания");
}

TEST_P(PerformerStoreTest, ACardWhoseCategoryIsGoneShowsTheFirstCategory)
{
    // First means the lowest key here, not the first by name.
    const int first = scalar(QStringLiteral("select min(ID) from Категории"));
    Query name(db(), QStringLiteral("select Наименование from Категории where ID=:ID"));
    name.bind("ID", first).open();
    // No category has the key 9999. The row has to be inserted directly, since a save refuses a
    // category that does not exist.
    const int p = addPerformer(QStringLiteral("Без категории"), 9999);
    const std::optional<Performer> back = PerformerStore(ctx).Load(p);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Category, name.str("Наименование"));
    // A key without a row gives an empty optional, not an empty card.
    EXPECT_FALSE(PerformerStore(ctx).Load(987654).has_value());
}

TEST_P(PerformerStoreTest, ANewCardStartsWithTheDefaultCategory)
{
    PerformerStore store(ctx);
    // The base's "Город" is marked as the default.
    EXPECT_EQ(store.NewCardCategory(), "Город");
    Query(db(), QStringLiteral("update Категории set Умолчание=:Нет")).bind("Нет", no()).exec();
    // Two categories, none marked: none is chosen.
    EXPECT_EQ(store.NewCardCategory(), "");
    addCategory(QStringLiteral("Межгород"), true);
    EXPECT_EQ(store.NewCardCategory(), "Межгород");
    // The names come in alphabetical order, not in the order of creation: Грузчики existed before
    // the test began and Межгород was added last.
    EXPECT_EQ(store.Categories(), QStringList({"Город", "Грузчики", "Межгород"}));
    // The only category is chosen.
    Query(db(), QStringLiteral("delete from Категории where Наименование<>'Грузчики'")).exec();
    // The category that is left was never marked as the default; being the only one is enough.
    EXPECT_EQ(store.NewCardCategory(), "Грузчики");
}

TEST_P(PerformerStoreTest, TheNumberTypedIsSoughtAsTextInTheStoredNumbers)
{
    PerformerStore store(ctx);
    const int a = addPerformer(QStringLiteral("А"), city, {}, QStringLiteral("7712345678/771201001"));
    addPerformer(QStringLiteral("Б"), city, {}, QStringLiteral("50_0%1"));
    // A part of the number is enough: 1234 lies inside 7712345678. The second argument is the
    // performer to leave out, so a card does not report its own number; 0 leaves out nobody.
    EXPECT_TRUE(store.InnTaken(QStringLiteral("1234"), 0));
    EXPECT_FALSE(store.InnTaken(QStringLiteral("1234"), a));
    // "%" and "_" mean themselves.
    EXPECT_TRUE(store.InnTaken(QStringLiteral("0_0%"), 0));
    // As a pattern, 7_1 would match the 771 at the start of the first number, and 78%77 below
    // would match its 78/771201001. Taken literally, neither occurs.
    EXPECT_FALSE(store.InnTaken(QStringLiteral("7_1"), 0));
    EXPECT_FALSE(store.InnTaken(QStringLiteral("78%77"), 0));
    EXPECT_FALSE(store.InnTaken(QStringLiteral("' or 1=1 --"), 0));
    // Blanks count as nothing typed. Searched for as an empty text, they would be found in every
    // stored number.
    EXPECT_FALSE(store.InnTaken(QStringLiteral("  "), 0));
}

TEST_P(PerformerStoreTest, TheDefaultPerformerIsOneOrNone)
{
    PerformerStore store(ctx);
    const int a = addPerformer(QStringLiteral("А"), city);
    const int b = addPerformer(QStringLiteral("Б"), city);
    // A refusal converts to true, so ASSERT_FALSE here means that the call did its work.
    ASSERT_FALSE(store.SetDefault(a));
    ASSERT_FALSE(store.SetDefault(b));
    QList<int> marked;
    for (const PerformerRow& r : store.List())
        if (r.Default)
            marked << r.ID;
    // Marking Б has to take the mark from А; setting the new one alone would leave two.
    EXPECT_EQ(marked, QList<int>({b}));
    ASSERT_FALSE(store.ClearDefault());
    for (const PerformerRow& r : store.List())
        EXPECT_FALSE(r.Default) << r.Name.toStdString();
    ctx.rights().ACCESS_EDITOR_WRK_EDIT = false;
    EXPECT_TRUE(store.SetDefault(a));
}

TEST_P(PerformerStoreTest, ACardOfAPerformerDeletedElsewhereIsNotTakenAsStored)
{
    PerformerStore store(ctx);
    ctx.rights().ACCESS_EDITOR_WRK_DEL = true;
    Performer p = valid();
    ASSERT_TRUE(store.Save(p).stored);
    // Copied before the deletion, so that the deletion's own entry can be told from one the
    // refused save might add.
    const QStringList logged = logActions();
    // Another workstation deletes the performer from the list while its
    // card is open here.
    ASSERT_FALSE(PerformerStore(ctx).Delete(p.ID));
    const QStringList deleted = logActions();
    ASSERT_EQ(deleted.size(), logged.size() + 1);

    p.Notes = QStringLiteral("новый договор");
    // The third argument of Save is work to be done along with a successful save. It must not run
    // when the save is refused, or it would write data for a performer who is gone.
    bool storedWith = false;
    const PerformerSaveResult r = store.Save(p, false, [&](int) { storedWith = true; });
    EXPECT_FALSE(r.stored);
    EXPECT_EQ(r.refusal.title, "Ошибка сохранения");
    EXPECT_EQ(r.refusal.html, "Исполнитель <b>удален</b> другим пользователем.");
    EXPECT_FALSE(storedWith);
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("Примечание"), p.ID).toString(), QString());
    // The row still exists and is only inactive, so an update by ID alone would find it and
    // succeed. The save has to look at whether the performer is active.
    EXPECT_FALSE(active(QStringLiteral("Исполнители"), p.ID));
    // The refused save adds no entry: the log ends with the deletion.
    EXPECT_EQ(logActions(), deleted);
}

TEST_P(PerformerStoreTest, APerformerDeletedElsewhereIsNotMadeTheDefault)
{
    PerformerStore store(ctx);
    ctx.rights().ACCESS_EDITOR_WRK_DEL = true;
    const int a = addPerformer(QStringLiteral("А"), city);
    const int b = addPerformer(QStringLiteral("Б"), city);
    ASSERT_FALSE(store.SetDefault(a));
    // Another workstation deletes Б while the list shows it.
    ASSERT_FALSE(PerformerStore(ctx).Delete(b));
    const Refusal r = store.SetDefault(b);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Исполнитель <b>удален</b> другим пользователем.");
    QList<int> marked;
    for (const PerformerRow& row : store.List())
        if (row.Default)
            marked << row.ID;
    // The refusal must leave the old mark in place. Taking it from А before finding out that Б is
    // deleted would leave no default at all.
    EXPECT_EQ(marked, QList<int>({a}));
}

TEST_P(PerformerStoreTest, DeletingAPerformerDeactivatesItsVehiclesAndTheirDriversOnly)
{
    PerformerStore store(ctx);
    const int p = addPerformer(QStringLiteral("Удаляемый"), city);
    const int other = addPerformer(QStringLiteral("Другой"), city);
    const int car = addVehicle(p, QStringLiteral("Газель"), QStringLiteral("А001АА"));
    // Already inactive before the deletion, but with an active driver, Петров.
    const int oldCar = addVehicle(p, QStringLiteral("ЗИЛ"), QStringLiteral("Б002ББ"), false);
    const int otherCar = addVehicle(other, QStringLiteral("МАН"), QStringLiteral("В003ВВ"));
    const int d1 = addDriver(car, QStringLiteral("Иванов"));
    const int d2 = addDriver(oldCar, QStringLiteral("Петров"));
    const int d3 = addDriver(otherCar, QStringLiteral("Сидоров"));
    Query(db(), QStringLiteral("insert into ИспКонтакты (Исп_ID, ФИО, Телефон) values (:И, 'Диспетчер', '1')")).bind("И", p).exec();
    // The highest key is the contact just inserted.
    const int contact = scalar(QStringLiteral("select max(ID) from ИспКонтакты"));

    ctx.rights().ACCESS_EDITOR_WRK_DEL = false;
    EXPECT_EQ(store.Delete(p).title, catalogue::AccessDenied().title);
    // A refused deletion must change nothing, which is checked before the right is given back.
    EXPECT_TRUE(active(QStringLiteral("Исполнители"), p));
    ctx.rights().ACCESS_EDITOR_WRK_DEL = true;
    ASSERT_FALSE(store.Delete(p));
    EXPECT_FALSE(active(QStringLiteral("Исполнители"), p));
    EXPECT_FALSE(active(QStringLiteral("Авто"), car));
    EXPECT_FALSE(active(QStringLiteral("Водители"), d1));
    // The drivers are found through the performer's vehicles, inactive ones included. Going
    // through only the vehicles that this call switches off would leave Петров active.
    EXPECT_FALSE(active(QStringLiteral("Водители"), d2));
    EXPECT_TRUE(active(QStringLiteral("Водители"), d3));
    EXPECT_TRUE(active(QStringLiteral("Авто"), otherCar));
    // Contacts are not part of the deletion and stay active.
    EXPECT_TRUE(active(QStringLiteral("ИспКонтакты"), contact));
    EXPECT_EQ(logActions().last(), "Удаление исполнителя Удаляемый");
    EXPECT_EQ(ids(store.List()), QList<int>({other}));
}

// ---- The list and the filter ----------------------------------------------------------

class PerformerListTest : public test::PerformersDbTest {
protected:
    // The performers differ in category, block state, pay type and tags, so that each criterion
    // picks a different set; a change to one row can alter the expected result of several cases.
    void SetUp() override
    {
        PerformersDbTest::SetUp();
        movers = addCategory(QStringLiteral("Грузчики"));
        odd = addCategory(QStringLiteral("Кат'1 %_"));
        // Names and numbers that would change a statement pasted into it.
        obrien = addPerformer(QStringLiteral("O'Brien"), movers, QStringLiteral("+7 (900) 111-22-33"),
                              QStringLiteral("7701000001/770101001"), 1, QVariant());
        // Block is false, not null: listed once and released. O'Brien has null, and the white list
        // must take both.
        percent = addPerformer(QStringLiteral("100% груз"), odd, QStringLiteral("8 800"), QStringLiteral("7702_0002"), 2,
                               false);
        under = addPerformer(QStringLiteral("Иванов_И"), odd, {}, {}, 0, true);
        sql = addPerformer(QStringLiteral("'; drop table Исполнители; --"), movers, {}, {}, 3, false);
        // Deleted, yet in Грузчики and tagged Тяжелые: a filter condition that weakened the test
        // for active performers would bring it into the results.
        gone = addPerformer(QStringLiteral("Удален"), movers, {}, {}, 1, QVariant(), false);
        heavy = addTag(QStringLiteral("Тяжелые"));
        night = addTag(QStringLiteral("Ночь"));
        tag(obrien, heavy);
        tag(obrien, night);
        tag(percent, heavy);
        tag(gone, heavy);
    }
    // Takes the same way as a filtered list in the program's own classes: the choice becomes a
    // condition, and List applies it on top of its own limit to active performers.
    QList<int> listed(const WorkerFilterChoice& c)
    {
        return ids(PerformerStore(ctx).List(BuildWorkerFilter(ctx, c).WorkerFilter));
    }
    int movers = 0, odd = 0, obrien = 0, percent = 0, under = 0, sql = 0, gone = 0, heavy = 0, night = 0;
};
KV_INSTANTIATE_DB_TEST(PerformerListTest);

TEST_P(PerformerListTest, TheListShowsTheActivePerformersByName)
{
    const QList<PerformerRow> rows = PerformerStore(ctx).List();
    QStringList names;
    for (const PerformerRow& r : rows)
        names << r.Name;
    EXPECT_EQ(sorted(ids(rows)), sorted({obrien, percent, under, sql}));
    // By name, in the database's order of names.
    EXPECT_EQ(names.size(), 4);
    EXPECT_TRUE(names.contains("'; drop table Исполнители; --"));
    for (const PerformerRow& r : rows)
        if (r.ID == obrien) {
            EXPECT_EQ(r.Phone, "+7 (900) 111-22-33");
            EXPECT_EQ(r.InnKpp, "7701000001/770101001");
        }
}

TEST_P(PerformerListTest, EachCriterionSelectsItsPerformers)
{
    struct Case {
        const char* what;
        WorkerFilterChoice choice;
        QList<int> expected;
    };
    auto group = [](const QString& name) {
        WorkerFilterChoice c;
        c.groupOn = true;
        c.group = name;
        return c;
    };
    auto list = [](int item) {
        WorkerFilterChoice c;
        c.listOn = true;
        c.listItem = item;
        return c;
    };
    // Takes the position in the list, while the rows above were inserted with the stored value:
    // position 3 finds the performer stored with 0, position 2 the one stored with 3.
    auto pay = [](int index) {
        WorkerFilterChoice c;
        c.payOn = true;
        c.payIndex = index;
        return c;
    };
    auto tags = [](QList<int> t, bool every) {
        WorkerFilterChoice c;
        c.tagOn = true;
        QStringList idsText;
        for (int id : t)
            idsText << QString::number(id);
        // The keys travel as one comma-separated text, which is why a case below can pass text
        // that is no list of numbers.
        c.tagIds = idsText.join(u',');
        c.tagNames = QStringLiteral("…");
        c.everyTag = every;
        return c;
    };
    // Cash selects only Иванов_И, who is in the other category, so the expected result is empty.
    // It shows that ticked criteria must all hold; joined by "or" they would give three
    // performers.
    WorkerFilterChoice groupAndPay = group(QStringLiteral("Грузчики"));
    groupAndPay.payOn = true;
    groupAndPay.payIndex = 3;  // наличными
    // The name stays filled in while the tick is off, so the tick alone decides whether the
    // criterion counts.
    WorkerFilterChoice unticked = group(QStringLiteral("Грузчики"));
    unticked.groupOn = false;
    WorkerFilterChoice groupNotChosen;
    groupNotChosen.groupOn = true;
    // Pasted into a statement, this text would close the bracket and add a condition of its own.
    // It is expected to select as if no tag were chosen: all four active performers.
    WorkerFilterChoice junkTags = tags({}, false);
    junkTags.tagIds = QStringLiteral("1) or (1=1, x");

    const QList<Case> cases = {
        {"category", group(QStringLiteral("Грузчики")), {obrien, sql}},
        {"category with an apostrophe, % and _", group(QStringLiteral("Кат'1 %_")), {percent, under}},
        {"category that is not there", group(QStringLiteral("' or ''='")), {}},
        {"category ticked, none chosen", groupNotChosen, {obrien, percent, under, sql}},
        {"white list: never blocked or unblocked", list(0), {obrien, percent, sql}},
        {"black list", list(1), {under}},
        {"reputation ticked, none chosen", list(-1), {obrien, percent, under, sql}},
        {"с НДС", pay(0), {obrien}},
        {"без НДС", pay(1), {percent}},
        {"наличными", pay(3), {under}},
        {"карта", pay(2), {sql}},
        {"category and pay type", groupAndPay, {}},
        {"unticked", unticked, {obrien, percent, under, sql}},
        {"any of two tags", tags({heavy, night}, false), {obrien, percent}},
        {"both tags", tags({heavy, night}, true), {obrien}},
        {"one tag", tags({night}, true), {obrien}},
        {"tag keys that are no numbers", junkTags, {obrien, percent, under, sql}},
    };
    // Each case runs on the same rows, since listing changes nothing.
    for (const Case& c : cases)
        EXPECT_EQ(listed(c.choice), sorted(c.expected)) << c.what;
}

TEST_P(PerformerListTest, TheFilterHandsBackItsSettings)
{
    WorkerFilterChoice c;
    c.groupOn = true;
    c.group = QStringLiteral("Грузчики");
    c.listOn = true;
    // Ticked with nothing chosen: it adds no condition, and the name handed back is empty.
    c.listItem = -1;
    c.payOn = true;
    c.payIndex = 1;
    // The names and keys stay filled in below to show that the settings drop them when the tick is
    // off; the choice of every tag is kept all the same.
    c.tagOn = false;
    c.tagNames = QStringLiteral("Тяжелые");
    c.tagIds = QString::number(heavy);
    c.everyTag = true;
    const WorkerFilterSettings s = BuildWorkerFilter(ctx, c);
    EXPECT_TRUE(s.filtered());
    EXPECT_EQ(s.WorkerGroupName, "Грузчики");
    EXPECT_EQ(s.WorkerListName, "");
    EXPECT_EQ(s.WorkerPayTypeItem, "без НДС");
    // Unticked tags are forgotten.
    EXPECT_EQ(s.WorkerTag, "");
    EXPECT_EQ(s.WorkerTagID, "");
    EXPECT_TRUE(s.EveryWorkerTag);
    // Nothing ticked: no condition, empty settings.
    const WorkerFilterSettings none = BuildWorkerFilter(ctx, {});
    // An empty condition must still list the active performers, here four, and not the deleted
    // one.
    EXPECT_FALSE(none.filtered());
    EXPECT_EQ(ids(PerformerStore(ctx).List(none.WorkerFilter)).size(), 4);
}

TEST_P(PerformerListTest, TheExportGivesARowPerVehicleAndDriverWithThePerformerMergedOverThem)
{
    // Takes a vehicle type that exists and is active, in place of the 0 that addVehicle uses by
    // default.
    Query type(db(), QStringLiteral("select min(ID) as ID from ТС where Активно=:Да"));
    type.bind("Да", yes()).open();
    const int truck = type.integer("ID");
    // Stops the test early if the base has no active type to use.
    ASSERT_GT(truck, 0);
    const int first = addVehicle(obrien, QStringLiteral("Газель"), QStringLiteral("А001АА"), true, truck);
    const int second = addVehicle(obrien, QStringLiteral("МАН"), QStringLiteral("В002ВВ"), true, truck);
    // The line break in the phone must come out as a comma and a blank: 111, 222.
    addDriver(first, QStringLiteral("Антонов"), QStringLiteral("111\n222"), QStringLiteral("4510"));
    addDriver(first, QStringLiteral("Борисов"));
    addDriver(second, QStringLiteral("Волков"));
    // A vehicle without an active driver, and a performer without vehicles.
    addVehicle(percent, QStringLiteral("ЗИЛ"), QStringLiteral("С003СС"), true, truck);

    int steps = 0;
    std::optional<office::Workbook> book =
        PerformerExportWorkbook(ctx, {obrien, percent, under}, [&steps](int, int total) { steps = total; });
    ASSERT_TRUE(book.has_value());
    EXPECT_EQ(steps, 3);
    office::Sheet& s = book->sheet(1);
    EXPECT_EQ(s.name(), "Исполнители");
    // Row 1 is hidden by its zero height; the headings are in row 2 and the data starts in row 3.
    EXPECT_EQ(s.rowHeight(1), 0);
    EXPECT_EQ(s.text({2, 1}), "Исполнитель");
    EXPECT_EQ(s.text({2, 11}), "Паспорт");
    // Rows 3 to 5 are O'Brien's three drivers. The vehicle without a driver and the performer
    // without a vehicle add no row.
    EXPECT_EQ(s.usedRange()->last.row, 5);
    EXPECT_EQ(s.text({3, 1}), "O'Brien");
    EXPECT_EQ(s.text({3, 2}), "Грузчики");
    // The stored 7701000001/770101001 is split at the slash into two columns.
    EXPECT_EQ(s.text({3, 3}), "7701000001");
    EXPECT_EQ(s.text({3, 4}), "770101001");
    EXPECT_EQ(s.text({3, 8}), "Газель [А001АА]");
    EXPECT_EQ(s.text({3, 9}), "Антонов");
    EXPECT_EQ(s.text({3, 10}), "111, 222");
    // A passport of its series only stays text.
    EXPECT_EQ(s.value({3, 11}), office::Value(QStringLiteral("4510")));
    // The first vehicle fills rows 3 and 4, one for each of its drivers, so the second starts in
    // row 5.
    EXPECT_EQ(s.text({5, 8}), "МАН [В002ВВ]");
    // The performer's columns, 1 to 6, are merged over all of his rows; the merge ends before
    // column 7, which is checked next.
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(s.mergedArea({4, c}), (office::Area{{3, c}, {5, c}})) << c;
    EXPECT_FALSE(s.mergedArea({3, 7}).has_value());

    // Nothing to export: no vehicle with a driver.
    EXPECT_FALSE(PerformerExportWorkbook(ctx, {percent, under}).has_value());
    // No performers at all gives the same empty result, so a caller must test for a workbook
    // before using it.
    EXPECT_FALSE(PerformerExportWorkbook(ctx, {}).has_value());
}
