// The order page as it is filled in: route texts, the checks of a chosen
// client, performer and driver, the quick searches and the phone look-up
// (bound, within the user's scope), the information positions, the
// suggestions, and the small reference lists.
#include "OrderTestSupport.h"

#include "order/OrderMainPage.h"
#include "order/ReferenceLists.h"
#include "shell/AutoCompleteLists.h"
#include "shell/ReferenceCaches.h"

using namespace kv;
using kv::test::OrderDbTest;

// Each case pairs a stored route text with the points RouteParse must give. Blanks around a point
// are trimmed, a comma stays inside its address, and a text of blanks only gives an empty list,
// not one blank point.
TEST(OrderRoute, SemicolonsSplitWithOrWithoutABlankAndLoseNothing)
{
    struct Case {
        QString stored;
        QStringList points;
    };
    // A blank point holds its row's place (the route window writes one for a
    // row without a point of that side); blanks after the last point go.
    const QList<Case> cases = {
        {"", {}},
        {" ", {}},
        {"Москва", {"Москва"}},
        {"Москва; Тверь", {"Москва", "Тверь"}},
        {"Москва;Тверь", {"Москва", "Тверь"}},
        {"Москва;  Тверь;", {"Москва", "Тверь"}},
        {"Москва;  ; ", {"Москва"}},
        {" ул. Ленина, 5 ;Клин;; Тверь", {"ул. Ленина, 5", "Клин", "", "Тверь"}},
        {"Москва;  ; Тверь", {"Москва", "", "Тверь"}},
        {" ; Тверь", {"", "Тверь"}},
    };
    // The stored text is added to the failure message, so a broken case can be told from the
    // others in the same loop.
    for (const Case& c : cases)
        EXPECT_EQ(RouteParse(c.stored), c.points) << c.stored.toStdString();
    // The result is not the sum of both sides: two loading points and one unloading point give 2,
    // not 3. One point on each side gives 0, the same as an empty route.
    EXPECT_EQ(RoutePointCount({"A", "B"}, {"C"}), 2);
    EXPECT_EQ(RoutePointCount({"A"}, {"C"}), 0);
    EXPECT_EQ(RoutePointCount({}, {}), 0);
    // A semicolon inside an address would make RouteParse cut it into two points, so it may not be
    // typed. A comma is an ordinary part of an address, as in "ул. Ленина, 5".
    EXPECT_FALSE(AddressCharAllowed(u';'));
    EXPECT_TRUE(AddressCharAllowed(u','));
}

TEST(OrderSearch, TaxNumbersAreLongWholeNumbersAndNamesMatchAnyCase)
{
    // Ten digits count as a tax number and nine do not. The form with a slash is refused as search
    // text, although the client table may store a number that way, as the look-up test further
    // down does.
    EXPECT_TRUE(IsTaxNumberSearch("7701234567"));
    EXPECT_FALSE(IsTaxNumberSearch("770123456"));
    EXPECT_FALSE(IsTaxNumberSearch("7701234567/770"));
    // Counts how often QuickSearch turns to the tax number look-up. Of the four searches below
    // only "7701234567" may reach it, hence the 1 at the end.
    int asked = 0;
    auto byTax = [&](const QString& t) {
        ++asked;
        return t == "7701234567" ? QStringLiteral("ООО Налог") : QString();
    };
    const QStringList list = {"Альфа", "ООО Бета", "ЗАО бета-2"};
    // Two names contain the text when case is ignored; the earlier one in the list, "ООО Бета",
    // wins over "ЗАО бета-2".
    EXPECT_EQ(QuickSearch(list, "БЕТА", byTax), "ООО Бета");
    EXPECT_EQ(QuickSearch(list, "7701234567", byTax), "ООО Налог");
    // The percent sign is plain text here, not a wildcard, and no name contains it. An empty
    // search gives nothing rather than the first name of the list.
    EXPECT_EQ(QuickSearch(list, "%", byTax), "");
    EXPECT_EQ(QuickSearch(list, "", byTax), "");
    EXPECT_EQ(asked, 1);
}

TEST(OrderInfo, ValuesGoToEveryRowOfTheirCode)
{
    // Rows 1 and 3 share a code and row 2 has none, so a value set by code has to reach two rows
    // that are not neighbours and leave the one between them alone.
    QList<OrderInfoRow> rows = {{1, "Грузоотправитель", "", 0, "$ГО$"},
                                {2, "Прочее", "x", 5, ""},
                                {3, "Грузоотправитель 2", "", 0, "$ГО$"}};
    // The result is 0 although two rows are filled, so it must not be read as a count of changes.
    // A code that no row carries gives -1, as checked below.
    EXPECT_EQ(SetInfoValue(rows, "$ГО$", "ООО Груз"), 0);
    EXPECT_EQ(rows[0].value, "ООО Груз");
    EXPECT_EQ(rows[2].value, "ООО Груз");
    EXPECT_EQ(rows[1].value, "x");
    EXPECT_EQ(SetInfoValue(rows, "$ГП$", "y"), -1);
    EXPECT_EQ(InfoValue(rows, "$ГО$"), "ООО Груз");
    // value() yields a default text for a missing entry, so a panel with too few codes fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(ContactPanelCodes(1).value(2), "$ПОГРУЗКА_ЛИЦО$");
    EXPECT_EQ(ContactPanelCodes(2).value(3), "$РАЗГРУЗКА_ТЕЛ$");
}

// The helpers write their rows with plain SQL instead of going through the functions under test,
// so a fault in those functions cannot hide itself in the test data. Those that insert a client or
// an order return the new ID, which the tests use to link further rows.
class OrderMainPage : public OrderDbTest {
public:
    int client(const QString& name) { return idOf(QStringLiteral("Клиенты"), QStringLiteral("Организация"), name); }
    int performer(const QString& name) { return idOf(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), name); }
    // The client is active and in group 1. The manager decides who may see it: the default 1
    // matches the user scope set in the look-up test, while 2 falls outside it.
    int addClient(const QString& name, const QString& inn, const QString& phone, int manager = 1)
    {
        db::Query q(ctx.db(), QStringLiteral("insert into Клиенты (Организация, ИННКПП, КлтТел, Активно, Manager_ID, Группа_ID) "
                                             "values (:N, :I, :T, :A, :M, 1)"));
        q.bind("N", name).bind("I", inn).bind("T", phone).bind("A", yes()).bind("M", manager).exec();
        // The ID is asked from the same query that ran the insert, so this has to come after
        // exec().
        return int(q.lastInsertId());
    }
    // The client ID is stored exactly as given. The suggestions test relies on this and passes a
    // negative ID to place an order in the trash.
    int addOrder(int clientId, const QString& load, const QString& unload, const QString& cargo = {}, bool done = false)
    {
        db::Query q(ctx.db(), QStringLiteral("insert into Заказы (Клиент_ID, Загрузка, Разгрузка, Груз, Done) "
                                             "values (:C, :L, :U, :G, :D)"));
        q.bind("C", clientId).bind("L", load).bind("U", unload).bind("G", cargo).bind("D", done ? yes() : no()).exec();
        return int(q.lastInsertId());
    }
    // A table name cannot be a bound parameter, so it is put into the text; callers pass only
    // table names fixed in the tests. Returns a null string when the ID has no row.
    QString nameIn(const QString& table, int id)
    {
        db::Query q(ctx.db(), QStringLiteral("select Наименование from %1 where ID=:I").arg(table));
        q.bind("I", id).open();
        return q.eof() ? QString() : q.str("Наименование");
    }
    // Serves both contract tables: "Договоры" with "Клиент_ID" for clients and "ИспДоговоры" with
    // "Исп_ID" for performers. The firm is always ID 1 and the start date is fixed, so only the
    // expiration decides whether a check has to ask. The null QTime makes each date start at
    // midnight.
    void contract(const char* table, const char* party, int id, const QDate& expiration)
    {
        exec(QStringLiteral("insert into %1 (%2, Фирма_ID, Тип, Договор, ДатаДоговора, Expiration) values (:P, 1, 1, 7, :D, :E)")
                 .arg(QString::fromUtf8(table), QString::fromUtf8(party)),
             {{"P", id}, {"D", QDateTime(QDate(2023, 1, 1), QTime())}, {"E", QDateTime(expiration, QTime())}});
    }
};
// A TEST_P body runs only for the parameters its suite is instantiated with; without this line the
// tests below would not run.
KV_INSTANTIATE_DB_TEST(OrderMainPage);

// A check returns true when the choice may stand. A blacklisted name is refused outright, while an
// expired contract raises a question whose answer becomes the result. Titles pile up in dialogs,
// so it is cleared between steps to keep each comparison to its own messages.
TEST_P(OrderMainPage, ABlacklistedOrExpiredChoiceIsRefusedAndNothingIsWritten)
{
    const QString firm = QStringLiteral("Наша фирма");
    // Taken before any check runs and compared at the very end, to show that no check adds or
    // removes an order.
    const qlonglong orders = scalar("select count(*) from Заказы");
    // Blacklisted client: the reason is shown, escaped.
    exec("update Клиенты set Block=:B, BlockReason=:R where Организация='Клиент 2'", {{"B", yes()}, {"R", "<долг>"}});
    EXPECT_FALSE(CheckClientChoice(ctx, "Клиент 2", firm, 0, dialogs));
    EXPECT_EQ(dialogs.titles(), QStringList{"Заблокирован"});
    EXPECT_TRUE(dialogs.lastText().contains("Обоснование: &lt;долг&gt;"));
    dialogs.clear();

    // A contract that ends today is still valid; one that ended yesterday asks.
    contract("Договоры", "Клиент_ID", client("Клиент 3"), QDate(2024, 5, 15));
    EXPECT_TRUE(CheckClientChoice(ctx, "Клиент 3", firm, 0, dialogs));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    contract("Договоры", "Клиент_ID", client("Клиент 1"), QDate(2024, 5, 14));
    // The answers are used up in order: the first question is declined and the choice refused, the
    // second is accepted and the choice stands. Two titles show that the earlier answer was not
    // remembered.
    dialogs.answers = {false, true};
    EXPECT_FALSE(CheckClientChoice(ctx, "Клиент 1", firm, 0, dialogs));
    EXPECT_TRUE(CheckClientChoice(ctx, "Клиент 1", firm, 1, dialogs));
    EXPECT_EQ(dialogs.titles(), QStringList({"Истек договор", "Истек договор"}));
    dialogs.clear();
    // Another firm's contract does not count.
    EXPECT_TRUE(CheckClientChoice(ctx, "Клиент 1", "Нет такой", 0, dialogs));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // Performers: blacklist, contract; the placeholder performer has none.
    exec("update Исполнители set Block=:B, BlockReason='Срывы' where Исполнитель='Исполнитель 2'", {{"B", yes()}});
    EXPECT_FALSE(CheckPerformerChoice(ctx, "Исполнитель 2", firm, 0, dialogs));
    EXPECT_EQ(dialogs.lastTitle(), "Заблокирован");
    EXPECT_TRUE(dialogs.lastText().contains("<b>исполнитель</b>"));
    dialogs.clear();
    contract("ИспДоговоры", "Исп_ID", performer("Исполнитель 1"), QDate(2024, 1, 1));
    // No answers are queued for the performer checks, so this decides the reply to the contract
    // question.
    dialogs.defaultAnswer = false;
    EXPECT_FALSE(CheckPerformerChoice(ctx, "Исполнитель 1", firm, 0, dialogs));
    EXPECT_EQ(dialogs.lastTitle(), "Истек договор");
    // The expired contract is handed to performer 1, who then gets the placeholder's name. The
    // silent pass below therefore shows that the placeholder is exempt, not merely that it has no
    // contract.
    exec("update ИспДоговоры set Исп_ID=1");
    exec("update Исполнители set Исполнитель='Свои' where ID=1");
    dialogs.clear();
    EXPECT_TRUE(CheckPerformerChoice(ctx, "Свои", firm, 0, dialogs));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // Drivers.
    exec("update Водители set Block=:B, BlockReason='Пьянство' where Водитель='Водитель 2'", {{"B", yes()}});
    EXPECT_FALSE(CheckDriverChoice(ctx, "Водитель 2", dialogs));
    EXPECT_TRUE(dialogs.lastText().contains("<b>водитель</b>"));
    EXPECT_TRUE(CheckDriverChoice(ctx, "Водитель 1", dialogs));
    // Names are bound: an apostrophe is only a name.
    EXPECT_TRUE(CheckClientChoice(ctx, "x' or '1'='1", firm, 0, dialogs));
    EXPECT_EQ(scalar("select count(*) from Заказы"), orders);
}

TEST_P(OrderMainPage, LookUpsByTaxNumberAndPhoneAreBoundAndKeepToTheUsersClients)
{
    // The name holds an apostrophe and the number is stored with a second part after a slash.
    // Searching for the ten digits before the slash must still find the client.
    const int mine = addClient("ООО Д'Артаньян", "7701234567/770101001", "+7 (495) 111-22-33", 1);
    const int other = addClient("ООО Чужой", "7709999999", "+7 (495) 999-99-99", 2);
    exec("insert into Заказчики (Клиент_ID, ФИО, Телефон, Активно) values (:C, 'Портос', '8-900-000-00-01', :A)",
         {{"C", mine}, {"A", yes()}});
    exec("insert into Заказчики (Клиент_ID, ФИО, Телефон, Активно) values (:C, 'Арамис', '8-900-000-00-02', :A)",
         {{"C", other}, {"A", yes()}});
    EXPECT_EQ(ClientByTaxNumber(ctx, "7701234567"), "ООО Д'Артаньян");
    // As LIKE patterns "%" and "_" would match stored numbers, so an empty result shows that they
    // are not taken as wildcards.
    EXPECT_EQ(ClientByTaxNumber(ctx, "%"), "");
    EXPECT_EQ(ClientByTaxNumber(ctx, "_"), "");
    EXPECT_EQ(ClientByTaxNumber(ctx, "' or 1=1 --"), "");

    // A contact's number gives both the client and the contact's name. The client's own number,
    // found despite the blanks around it, leaves the contact empty.
    auto byContact = FindClientByPhone(ctx, "8-900-000-00-01");
    ASSERT_TRUE(byContact);
    EXPECT_EQ(byContact->client, "ООО Д'Артаньян");
    EXPECT_EQ(byContact->contact, "Портос");
    auto own = FindClientByPhone(ctx, " +7 (495) 111-22-33 ");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->client, "ООО Д'Артаньян");
    EXPECT_EQ(own->contact, "");
    EXPECT_FALSE(FindClientByPhone(ctx, "' or '1'='1"));
    EXPECT_FALSE(FindClientByPhone(ctx, ""));

    // A user who sees only his own clients (Manager_ID 1) finds no other.
    ctx.session().UserCond = QStringLiteral("and (Manager_ID=1 or Manager_ID=-1)");
    EXPECT_FALSE(FindClientByPhone(ctx, "8-900-000-00-02"));
    EXPECT_FALSE(FindClientByPhone(ctx, "+7 (495) 999-99-99"));
    EXPECT_EQ(ClientByTaxNumber(ctx, "7709999999"), "");
    // The user's own client is still found, so the empty results above come from the scope and not
    // from a condition that hides everybody.
    EXPECT_TRUE(FindClientByPhone(ctx, "8-900-000-00-01"));
    // The performers' tax numbers.
    exec("update Исполнители set ИспИННКПП='5001112223' where Исполнитель='Исполнитель 2'");
    EXPECT_EQ(PerformerByTaxNumber(ctx, "5001112223"), "Исполнитель 2");
    EXPECT_EQ(PerformerByTaxNumber(ctx, "%"), "");
}

TEST_P(OrderMainPage, FillAllTakesTheClientsBestMatchingOrderAndKeepsStoredRows)
{
    const int c = addClient("ООО Заполнение", "", "");
    const int other = addClient("ООО Другое", "", "");
    exec("insert into ИнфоПозиции (Наименование, ИнфоКод) values ('Грузоотправитель', '$ГО$')");
    exec("insert into ИнфоПозиции (Наименование, ИнфоКод) values ('Телефон', '$ПОГРУЗКА_ТЕЛ$')");
    const int go = idOf("ИнфоПозиции", "ИнфоКод", "$ГО$");
    const int tel = idOf("ИнфоПозиции", "ИнфоКод", "$ПОГРУЗКА_ТЕЛ$");
    // The three orders are added from oldest to newest, and the expectations depend on that. The
    // other client's order has the wanted route and is the newest of all, so it would win if the
    // client were not part of the search.
    const int both = addOrder(c, "Москва; Клин", "Тверь");
    const int loadOnly = addOrder(c, "Москва", "Рязань");
    const int last = addOrder(c, "Казань", "Уфа");
    addOrder(other, "Москва", "Тверь");
    // A match on both sides beats a newer match on one: "both" is chosen although "loadOnly" also
    // loads in Москва and is later. "Москва" is found as one point of "Москва; Клин".
    EXPECT_EQ(InfoSourceOrder(ctx, "ООО Заполнение", "Москва", "Тверь"), both);
    // With no order unloading in Самара, the loading side alone decides, and the newer of the two
    // Москва orders wins. The next line does the same from the unloading side.
    EXPECT_EQ(InfoSourceOrder(ctx, "ООО Заполнение", "Москва", "Самара"), loadOnly);
    EXPECT_EQ(InfoSourceOrder(ctx, "ООО Заполнение", "Самара", "Тверь"), both);
    // Without a route the client's newest order is taken. The extra argument leaves one order out,
    // so passing "last" falls back to the one before it; 0 means that nothing was found.
    EXPECT_EQ(InfoSourceOrder(ctx, "ООО Заполнение", "", ""), last);
    EXPECT_EQ(InfoSourceOrder(ctx, "ООО Заполнение", "", "", last), loadOnly);
    EXPECT_EQ(InfoSourceOrder(ctx, "ООО Другое'--", "", ""), 0);
    EXPECT_EQ(InfoSourceOrder(ctx, "Клиент 3", "", ""), 0);

    exec("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо) values (:O, :P, 'ООО Груз')", {{"O", both}, {"P", go}});
    // Position 9999 has no row in the list below. It must be skipped, so the fill reports 1
    // although the order stores two values.
    exec("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо) values (:O, 9999, 'нет такой')", {{"O", both}});
    QList<OrderInfoRow> rows = {{go, "Грузоотправитель", "", 41, "$ГО$"}, {tel, "Телефон", "свой", 0, "$ПОГРУЗКА_ТЕЛ$"}};
    EXPECT_EQ(FillInfoFrom(ctx.db(), both, rows), 1);
    EXPECT_EQ(rows[0].value, "ООО Груз");
    // Only the value is taken over. The row keeps its own ID, 41, and the phone row keeps "свой"
    // because the source order stores nothing for that position.
    EXPECT_EQ(rows[0].rowId, 41);
    EXPECT_EQ(rows[1].value, "свой");
}

TEST_P(OrderMainPage, SuggestionsComeOnceFromSinglePointOrdersOutsideTheTrash)
{
    const int c = client("Клиент 1");
    // The first two orders share address and cargo apart from blanks, but the second has two
    // unloading points. The third is done, and the fourth is in the trash through its negative
    // client ID.
    addOrder(c, "  Москва, Тверская 1 ", "Клин", "Мебель");
    addOrder(c, "Москва, Тверская 1", "Клин; Тверь", "Мебель");
    addOrder(c, "Москва, Арбат 2", "Тверь", "Пианино", true);
    addOrder(-c, "Москва, Удалённая 3", "Тверь", "Удалённое");
    AutoCompleteLists& items = ctx.caches().ItemsBase;
    // Mode 0 loads no suggestions at all.
    ctx.options().system.SameMode = 0;
    LoadOrderItemsBase(ctx);
    EXPECT_EQ(items.count(AutoCompleteLists::LoadAddress), 0);

    // Mode 2 leaves out the done order, so "Арбат 2" and "Пианино" are absent. "Мебель" occurs in
    // two orders but is listed once. Items are numbered from 1.
    ctx.options().system.SameMode = 2;
    LoadOrderItemsBase(ctx);
    EXPECT_EQ(items.item(AutoCompleteLists::LoadAddress, 1), "Москва, Тверская 1");
    EXPECT_EQ(items.count(AutoCompleteLists::LoadAddress), 1);
    EXPECT_EQ(items.count(AutoCompleteLists::UnloadAddress), 1);
    EXPECT_EQ(items.count(AutoCompleteLists::Cargo), 1);
    // Loaded once: a later order joins only through a save.
    ctx.options().system.SameMode = 1;
    LoadOrderItemsBase(ctx);
    EXPECT_EQ(items.count(AutoCompleteLists::LoadAddress), 1);
    // The single loading point and the cargo join the lists. The two unloading points do not,
    // which is why the unloading count is still 1 further down.
    RememberOrderItems(ctx, {"Москва, Арбат 2"}, {"А", "Б"}, "Пианино");
    // Two letters are too few to suggest anything; three are enough, and case is ignored. The
    // numbers 1 and 3 select loading addresses and cargo.
    EXPECT_EQ(OrderSuggestions(ctx, "мо", 1), QStringList());
    EXPECT_EQ(OrderSuggestions(ctx, "мос", 1), QStringList({"Москва, Тверская 1", "Москва, Арбат 2"}));
    EXPECT_EQ(OrderSuggestions(ctx, "пиа", 3), QStringList({"Пианино"}));
    EXPECT_EQ(items.count(AutoCompleteLists::UnloadAddress), 1);
    // Emptying the list lets it be loaded again, now in mode 1. That mode takes in done orders, so
    // "Арбат 2" comes from the database this time and the count is 2; the trashed order stays out.
    items.clear(AutoCompleteLists::LoadAddress);
    ctx.options().system.SameMode = 1;
    LoadOrderItemsBase(ctx);
    EXPECT_EQ(items.count(AutoCompleteLists::LoadAddress), 2);
    EXPECT_FALSE(items.BaseItemExists("Москва, Удалённая 3", AutoCompleteLists::LoadAddress));
}

// A Refusal tests as false when the action went through, so EXPECT_FALSE around a store call means
// success here and in the next test.
TEST_P(OrderMainPage, ReferenceListsRefuseDuplicatesServiceNamesAndEntriesInUse)
{
    ctx.rights().ACCESS_EDITOR_SRC_DEL = true;
    ctx.rights().ACCESS_EDITOR_CAT_DEL = true;
    ctx.rights().ACCESS_EDITOR_ADV_DEL = true;
    struct Case {
        ReferenceList list;
        QString table;
        QString useTable;  // "" when a used entry is made inactive
        QString useColumn;
    };
    const QList<Case> cases = {
        {ReferenceList::Sources, "Источники", "", ""},
        {ReferenceList::ClientCategories, "Группы", "Клиенты", "Группа_ID"},
        {ReferenceList::WorkerCategories, "Категории", "Исполнители", "Категория_ID"},
        {ReferenceList::Adverts, "Реклама", "Заказы", "Реклама_ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        ReferenceListStore store(ctx, c.list);
        int id = 0;
        // The outer blanks are trimmed, while the apostrophe, "%" and "_" are kept as typed. The
        // second Create differs only in case and must count as a duplicate.
        EXPECT_FALSE(store.Create(" Д'Арт %_ ", &id));
        EXPECT_GT(id, 0);
        EXPECT_EQ(nameIn(c.table, id), "Д'Арт %_");
        const Refusal dup = store.Create("д'арт %_");
        EXPECT_EQ(dup.title, "Ошибка создания");
        EXPECT_EQ(dup.html, store.kind().duplicateText);
        EXPECT_TRUE(store.Create(QString(store.kind().maxLength + 1, u'я')).refused());
        // Text the database would not give back as typed is refused as well.
        EXPECT_EQ(store.Create(QStringLiteral("Рек") + QChar(0xD800)).title, "Ошибка сохранения");
        // Renaming to itself writes nothing.
        const qlonglong log = scalar("select count(*) from Протокол");
        EXPECT_FALSE(store.Rename(id, "Д'Арт %_"));
        EXPECT_EQ(scalar("select count(*) from Протокол"), log);
        EXPECT_FALSE(store.Rename(id, "Новое имя"));
        EXPECT_EQ(nameIn(c.table, id), "Новое имя");

        if (!c.useTable.isEmpty()) {
            // Makes one existing row refer to the entry. If the table is empty the update changes
            // nothing, and the insert below supplies the reference instead.
            exec(QStringLiteral("update %1 set %2=:I where ID=(select min(ID) from %1)").arg(c.useTable, c.useColumn),
                 {{"I", id}});
            if (scalar(QStringLiteral("select count(*) from %1").arg(c.useTable)) == 0)
                exec(QStringLiteral("insert into %1 (%2) values (:I)").arg(c.useTable, c.useColumn), {{"I", id}});
            const Refusal used = store.Delete(id);
            EXPECT_EQ(used.title, "Ошибка удаления");
            EXPECT_TRUE(used.html.contains("Новое имя"));
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where ID=:I").arg(c.table), {{"I", id}}), 1);
            // Once the reference is reset to 0 the same Delete succeeds and the row is really
            // gone, so the refusal above came from the use alone.
            exec(QStringLiteral("update %1 set %2=0 where %2=:I").arg(c.useTable, c.useColumn), {{"I", id}});
            EXPECT_FALSE(store.Delete(id));
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where ID=:I").arg(c.table), {{"I", id}}), 0);
        } else {
            // A source stays for the orders that name it, inactive.
            EXPECT_FALSE(store.Delete(id));
            EXPECT_EQ(scalar("select count(*) from Источники where ID=:I and Active=:N", {{"I", id}, {"N", no()}}), 1);
            for (const catalogue::Row& r : store.List())
                EXPECT_NE(r.id, id);
            // A deleted name may be taken again.
            EXPECT_FALSE(store.Create("Новое имя"));
        }
    }
    // The service sources keep their names and stay.
    ReferenceListStore sources(ctx, ReferenceList::Sources);
    // "Реклама" is one of the service sources: neither a rename nor a delete is accepted, even
    // though the delete rights are granted.
    const int advert = idOf("Источники", "Наименование", "Реклама");
    EXPECT_EQ(sources.Rename(advert, "Объявления").title, "Ошибка переименования");
    EXPECT_EQ(sources.CheckDelete(advert).title, "Ошибка удаления");
    // Without the right nothing goes.
    ctx.rights().ACCESS_EDITOR_ADV_DEL = false;
    ReferenceListStore adverts(ctx, ReferenceList::Adverts);
    int id = 0;
    adverts.Create("Радио", &id);
    EXPECT_TRUE(adverts.Delete(id).refused());
    // One default at a time.
    ReferenceListStore groups(ctx, ReferenceList::ClientCategories);
    int a = 0, b = 0;
    groups.Create("Опт", &a);
    groups.Create("Розница", &b);
    // Setting b must take the flag away from a: the count shows that one default is left and the
    // ID shows which. Passing 0 removes the default without naming a new one.
    groups.SetDefault(a);
    groups.SetDefault(b);
    EXPECT_EQ(scalar("select count(*) from Группы where Умолчание=:Y", {{"Y", yes()}}), 1);
    EXPECT_EQ(scalar("select ID from Группы where Умолчание=:Y", {{"Y", yes()}}), b);
    groups.SetDefault(0);
    EXPECT_EQ(scalar("select count(*) from Группы where Умолчание=:Y", {{"Y", yes()}}), 0);
}

TEST_P(OrderMainPage, AReferenceEntryDeletedElsewhereIsNeitherRenamedNorMadeTheDefault)
{
    ctx.rights().ACCESS_EDITOR_SRC_DEL = ctx.rights().ACCESS_EDITOR_CAT_DEL = ctx.rights().ACCESS_EDITOR_ADV_DEL = true;
    const QList<QPair<ReferenceList, QString>> cases = {
        {ReferenceList::Sources, "Источник заказа <b>удален</b> другим пользователем."},
        {ReferenceList::ClientCategories, "Категория клиентов <b>удалена</b> другим пользователем."},
        {ReferenceList::WorkerCategories, "Категория исполнителей <b>удалена</b> другим пользователем."},
        {ReferenceList::Adverts, "Вид рекламы <b>удален</b> другим пользователем."},
    };
    for (const auto& [list, gone] : cases) {
        ReferenceListStore store(ctx, list);
        SCOPED_TRACE(store.kind().table.toStdString());
        int kept = 0, id = 0;
        // Assertions that stop the test guard the preparation, since the checks below mean nothing
        // if an entry was not created or deleted.
        ASSERT_FALSE(store.Create("Остается", &kept));
        ASSERT_FALSE(store.Create("Уходит", &id));
        ASSERT_FALSE(store.SetDefault(kept));
        // Another workstation deletes the entry while the list shows it.
        ASSERT_FALSE(ReferenceListStore(ctx, list).Delete(id));
        // Counted after the deletion, so that only an entry written by the refused rename could
        // change it.
        const qlonglong log = scalar("select count(*) from Протокол");
        const Refusal renamed = store.Rename(id, "Другое");
        EXPECT_EQ(renamed.title, "Ошибка переименования");
        EXPECT_EQ(renamed.html, gone);
        EXPECT_EQ(scalar("select count(*) from Протокол"), log);
        if (store.kind().hasDefault) {
            const Refusal made = store.SetDefault(id);
            EXPECT_EQ(made.title, "Ошибка сохранения");
            EXPECT_EQ(made.html, gone);
            // The earlier default must survive the refusal. Clearing the old flag before finding
            // that the new entry is gone would leave the list without a default.
            EXPECT_EQ(scalar(QStringLiteral("select ID from %1 where Умолчание=:Y").arg(store.kind().table), {{"Y", yes()}}), kept);
        }
        ASSERT_FALSE(store.Delete(kept));
    }
}
