// The filter's condition builder as one table: a condition of the filter
// window, the orders it leaves of the fixture (FilterFixture.h), on the
// database of the run. Typed texts with apostrophes, wildcards, backslashes
// and pieces of SQL find their literal match or nothing.
#include "FilterFixture.h"
#include "journal/FilterPresets.h"
#include "journal/JournalCells.h"
#include "journal/JournalSearches.h"
#include "journal/JournalTable.h"
#include "journal/OrdersFilter.h"
#include "journal/OrdersQuery.h"
#include "platform/db/Query.h"
#include "shell/Session.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using kv::test::DbTest;
using kv::test::ordersWhere;

namespace {

using FF = FilterField;

// Parses strictly: Qt returns an invalid QDateTime for a text that does not fit the pattern, so
// the time must be written out even where a condition counts days only.
QDateTime filterAt(const char* text)
{
    return QDateTime::fromString(QString::fromUtf8(text), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

}  // namespace

// Each test of this fixture starts from the sample orders, and the ID lists expected below are IDs
// of those orders. A change to the sample data therefore shifts the expected lists of many tests
// at once.
class OrdersFilterDb : public DbTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the samples are inserted through db().
        DbTest::SetUp();
        kv::test::addFilterSampleOrders(db());
    }
};
KV_INSTANTIATE_DB_TEST(OrdersFilterDb);

TEST_P(OrdersFilterDb, EachConditionLeavesItsOrders)
{
    // One row of the table: set fills a fresh filter, expected is what the condition leaves, and
    // manual goes to the builder as its third argument. With manual on, a range of order numbers
    // also looks at the orders' own numbers: 5 to 7 leaves 5 and 6 without it, and 2 as well with
    // it, since order 2 carries the own number 5.
    struct Case {
        const char* name;
        std::function<void(OrdersFilter&)> set;
        QList<qint64> expected;
        bool manual = false;
    };
    // These helpers return functions that run later, in the loop, so they capture by value; a
    // reference to a parameter would dangle by then. The const char* pointers stay good because
    // string literals last for the whole run. Assigning a braced condition replaces all of it, so
    // members not named return to their defaults.
    auto text = [](FF field, const char* t, bool contains = false) {
        return [=](OrdersFilter& f) { f[field] = {.on = true, .text = QString::fromUtf8(t), .contains = contains}; };
    };
    auto entry = [](FF field, int e) { return [=](OrdersFilter& f) { f[field] = {.on = true, .entry = e}; }; };
    // Serves two sorts of range. Created and started are compared as moments with both ends
    // included: moving each end inwards by one second, to 12:00:01 and 11:59:59, loses both orders
    // 1 and 2. Payment, invoice and act dates are compared as days, so a range from midnight to
    // the same midnight still covers that day.
    auto days = [](FF field, const char* from, const char* to, int e = -1) {
        return [=](OrdersFilter& f) {
            f[field] = {.on = true, .entry = e, .from = filterAt(from), .to = filterAt(to)};
        };
    };
    // Both ends belong to the range, so equal ends pick a single number: 12 to 12 with manual on
    // finds order 6 by its own number.
    auto numbers = [](qlonglong a, qlonglong b) {
        return [=](OrdersFilter& f) { f[FF::OrderNumber] = {.on = true, .numFrom = a, .numTo = b}; };
    };
    // Results are compared as lists, so the sequence of the IDs counts as well as which ones they
    // are.
    const QList<qint64> all = {1, 2, 3, 4, 5, 6};
    // Order 3 has a real percent sign in its loading text and order 4 a real underscore. If typed
    // wildcards reached LIKE unescaped, a lone "%" or "_" would leave far more than {3} and {4}.
    // The lone "!" is here because it is the escape character of the pattern and has to be escaped
    // itself.
    const Case cases[] = {
        {"nothing ticked", [](OrdersFilter&) {}, all},
        {"a tick off adds nothing", [](OrdersFilter& f) { f[FF::Gruz].text = QStringLiteral("Кирпич"); }, all},
        {"numbers", numbers(5, 7), {5, 6}},
        {"numbers with own numbers", numbers(5, 7), {2, 5, 6}, true},
        {"own numbers are whole numbers", numbers(12, 12), {6}, true},
        {"created within", days(FF::OrderCreate, "01.02.2024 12:00:00", "10.02.2024 12:00:00"), {1, 2}},
        {"created to the second", days(FF::OrderCreate, "01.02.2024 12:00:01", "10.02.2024 11:59:59"), {}},
        {"started within", days(FF::OrderStart, "05.03.2024 00:00:00", "05.03.2024 23:59:59"), {1, 6}},
        {"no driver is 0 or 1", entry(FF::OrderState, 0), {2, 3}},
        {"planned", entry(FF::OrderState, 1), {3, 4}},
        {"under way", entry(FF::OrderState, 2), {}},
        {"finished", entry(FF::OrderState, 3), {1, 2, 5, 6}},
        {"no status", entry(FF::OrderUserState, 0), {2, 5, 6}},
        {"a status", [](OrdersFilter& f) { f[FF::OrderUserState] = {.on = true, .text = "Новый", .entry = 1}; }, {1, 3}},
        {"cargo equal", text(FF::Gruz, "Мебель"), {1, 4, 6}},
        {"cargo equal, other letter case", text(FF::Gruz, "мебель"), {1, 4, 6}},
        {"cargo with an apostrophe", text(FF::Gruz, "Пианино O'Neil"), {2}},
        {"cargo contains", text(FF::Gruz, "ебе", true), {1, 4, 6}},
        {"load contains an apostrophe", text(FF::Load, "O'Neil", true), {2}},
        {"percent is a percent", text(FF::Load, "100%", true), {3}},
        {"a lone percent", text(FF::Load, "%", true), {3}},
        {"underscore is an underscore", text(FF::Load, "a_b", true), {4}},
        {"a lone underscore", text(FF::Load, "_", true), {4}},
        {"backslash is a backslash", text(FF::Load, "\\путь\\", true), {5}},
        {"an exclamation mark", text(FF::Load, "!", true), {}},
        {"quotes and or", text(FF::Load, "' or '1'='1", true), {}},
        {"quotes and or, equal", text(FF::Load, "x' or 1=1 --", false), {}},
        {"a statement", text(FF::Load, "x'); delete from Заказы; --", true), {}},
        {"client equal", text(FF::Client, "Вега"), {1, 4}},
        {"client contains", text(FF::Client, "ЕТ", true), {3, 5}},
        {"client of an apostrophe", text(FF::Client, "Вега' or ''='"), {}},
        {"common client manager", [](OrdersFilter& f) { f[FF::ClientManager] = {.on = true, .entry = 0}; }, {2, 6}},
        {"client manager", [](OrdersFilter& f) { f[FF::ClientManager] = {.on = true, .text = "Менеджер 3", .entry = 2}; }, {1, 4}},
        {"order manager", text(FF::Manager, "Менеджер 4"), {5, 6}},
        {"contact", text(FF::Customer, "Контакт"), all},
        {"own performer", entry(FF::WorkerType, 0), {1, 4}},
        {"other performer", entry(FF::WorkerType, 1), {2, 3, 5, 6}},
        {"performer", text(FF::Worker, "Своя фирма"), {1, 4}},
        {"driver chosen", text(FF::Driver, "Иванов Пётр"), {1, 5}},
        {"driver as typed", text(FF::Driver, "ов", true), {1, 3, 4, 5, 6}},
        {"driver or attracted driver", text(FF::Driver, "Петров"), {3, 4, 6}},
        {"sum from 1500,50", [](OrdersFilter& f) {
             // Bounds are whole kopecks: 150050 is 1500,50 and 200000 is 2000,00.
             f[FF::Summ] = {.on = true, .sumFrom = Money::fromKopecks(150050), .sumTo = Money::fromKopecks(200000)};
         }, {1, 4}},
        {"negative sums", [](OrdersFilter& f) {
             // Zero is a real upper bound, not a missing one. Were it dropped, orders 1 and 4,
             // whose sums lie between 1500,50 and 2000, would be left here too.
             f[FF::Summ] = {.on = true, .sumFrom = Money::fromKopecks(-1000), .sumTo = Money::fromKopecks(0)};
         }, {5, 6}},
        {"paid by client", entry(FF::ClientPayment, 0), {1, 3}},
        {"not paid by client", entry(FF::ClientPayment, 1), {2, 4, 5, 6}},
        {"payment kind by entry", entry(FF::ClientPayment, -1), all},
        {"paid on the day", days(FF::ClientPaymentDate, "05.03.2024 00:00:00", "05.03.2024 00:00:00"), {1}},
        {"paid within days", days(FF::ClientPaymentDate, "05.03.2024 00:00:00", "06.03.2024 00:00:00"), {1, 3}},
        {"documents not received", entry(FF::ClientDocuments, 1), all},
        {"documents received", days(FF::ClientDocuments, "01.01.2024 00:00:00", "31.12.2024 00:00:00", 0), {}},
        {"invoice issued", [](OrdersFilter& f) { f[FF::PD] = {.on = true, .entry = 0}; }, {1, 3, 4}},
        {"invoice not issued", [](OrdersFilter& f) { f[FF::PD] = {.on = true, .entry = 1}; }, {2, 5, 6}},
        {"invoice number", [](OrdersFilter& f) { f[FF::PD] = {.on = true, .entry = 0, .text2 = "15"}; }, {1, 3}},
        {"invoice number and postfix", [](OrdersFilter& f) {
             // For an invoice text2 is the number and text3 the postfix, compared separately;
             // entry 0 stands for issued. The next rows keep number 16 and vary the postfix only:
             // letter case and a trailing blank make no difference, other text does.
             f[FF::PD] = {.on = true, .entry = 0, .text2 = "16", .text3 = "/М"};
         }, {4}},
        {"invoice postfix in the other letter case", [](OrdersFilter& f) {
             f[FF::PD] = {.on = true, .entry = 0, .text2 = "16", .text3 = "/м"};
         }, {4}},
        {"invoice postfix with a trailing blank", [](OrdersFilter& f) {
             f[FF::PD] = {.on = true, .entry = 0, .text2 = "16", .text3 = "/М "};
         }, {4}},
        {"invoice postfix of an apostrophe", [](OrdersFilter& f) {
             // Taken as SQL this text would turn the comparison into one that is true for any row;
             // taken as a value it equals no postfix, so nothing is left.
             f[FF::PD] = {.on = true, .entry = 0, .text2 = "16", .text3 = "' or ''='"};
         }, {}},
        {"performer invoice", [](OrdersFilter& f) {
             // The side flag moves the same condition from the client's invoices to the
             // performer's: number 15 leaves order 2 here, but orders 1 and 3 on the client side.
             f.PDWorkerSide = true;
             f[FF::PD] = {.on = true, .entry = 0, .text2 = "15"};
         }, {2}},
        {"invoice dated", days(FF::InvoiceCreate, "02.03.2024 00:00:00", "02.03.2024 00:00:00"), {4}},
        {"act dated", days(FF::ActCreate, "01.03.2024 00:00:00", "31.03.2024 00:00:00"), {1}},
        {"act original", days(FF::ActOrig, "20.03.2024 00:00:00", "20.03.2024 00:00:00"), {1}},
        {"act original, other day", days(FF::ActOrig, "21.03.2024 00:00:00", "21.03.2024 00:00:00"), {}},
        {"info equal", [](OrdersFilter& f) { f[FF::Info] = {.on = true, .text = "Пропуск", .text2 = "есть"}; }, {5}},
        {"info contains", [](OrdersFilter& f) {
             // Here text names the position and text2 holds its value. The "contains" mode works
             // on the value: "ст" is a part of "есть".
             f[FF::Info] = {.on = true, .text = "Пропуск", .contains = true, .text2 = "ст"};
         }, {5}},
        {"info of an unknown position adds nothing", [](OrdersFilter& f) {
             f[FF::Info] = {.on = true, .text = "Нет такой", .text2 = "есть"};
         }, all},
        {"fixed rate", entry(FF::TarifType, 0), {}},
        {"two conditions", [](OrdersFilter& f) {
             // Conditions of one filter are joined by "and": the cargo leaves 1, 4 and 6, not paid
             // leaves 2, 4, 5 and 6, and both together leave 4 and 6.
             f[FF::Gruz] = {.on = true, .text = "Мебель"};
             f[FF::ClientPayment] = {.on = true, .entry = 1};
         }, {4, 6}},
    };
    // The builder is given a fixed moment in place of the clock, so the expected lists do not
    // depend on the day the test runs.
    const QDateTime now = filterAt("15.03.2024 12:00:00");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each case, so no tick of an earlier case stays on.
        OrdersFilter f;
        c.set(f);
        OrdersFilterBuilder b(db(), now, c.manual);
        EXPECT_EQ(ordersWhere(db(), b.group(f)), c.expected);
    }
}

// An invoice without a postfix may hold it as empty text or as nothing
// (null): either way it has no postfix, and its number finds it.
TEST_P(OrdersFilterDb, InvoiceWithoutPostfixFoundByNumber)
{
    // In SQL a comparison of null with an empty text is not true, so a plain equality on the
    // postfix would lose these invoices. The client side sets null on one invoice, the performer
    // side on every one.
    db().exec(QStringLiteral("update Платежи set Постфикс=null where ID=1"));
    db().exec(QStringLiteral("update ИспПлатежи set Постфикс=null"));
    OrdersFilterBuilder b(db(), filterAt("15.03.2024 12:00:00"), false);
    OrdersFilter client;
    client[FF::PD] = {.on = true, .entry = 0, .text2 = QStringLiteral("15")};
    EXPECT_EQ(ordersWhere(db(), b.group(client)), (QList<qint64>{1, 3}));
    // A copy that differs in its side only, so the change from {1, 3} to {2} comes from the flag
    // alone.
    OrdersFilter worker = client;
    worker.PDWorkerSide = true;
    EXPECT_EQ(ordersWhere(db(), b.group(worker)), (QList<qint64>{2}));
    // With neither number nor postfix the condition asks only whether a performer invoice was
    // issued, and order 2 is the one that has it.
    worker[FF::PD].text2.clear();
    EXPECT_EQ(ordersWhere(db(), b.group(worker)), (QList<qint64>{2}));
    // A blank typed is no postfix either, as with an empty text stored.
    worker[FF::PD].text3 = QStringLiteral(" ");
    EXPECT_EQ(ordersWhere(db(), b.group(worker)), (QList<qint64>{2}));
    // A postfix typed still has to be the invoice's.
    worker[FF::PD].text3 = QStringLiteral("/М");
    EXPECT_EQ(ordersWhere(db(), b.group(worker)), QList<qint64>());
}

// Groups are joined by "or"; each keeps its own values.
TEST_P(OrdersFilterDb, GroupsJoinedByOr)
{
    // The first group leaves 4 and 6: cargo with "еб" is 1, 4 and 6, of which order 1 is paid. The
    // second leaves 3 and 5, the orders of "Бета". The union is 3 to 6.
    OrdersFilter first;
    first[FF::Gruz] = {.on = true, .text = QStringLiteral("еб"), .contains = true};
    first[FF::ClientPayment] = {.on = true, .entry = 1};
    OrdersFilter second;
    second[FF::Client] = {.on = true, .text = QStringLiteral("Бета")};
    // One builder makes both groups, so the values bound for the second must not displace those of
    // the first when the two meet in one statement.
    OrdersFilterBuilder b(db(), filterAt("15.03.2024 12:00:00"), false);
    EXPECT_EQ(ordersWhere(db(), SqlCondition::anyOf({b.group(first), b.group(second)})), (QList<qint64>{3, 4, 5, 6}));
}

// These checks look at the filter alone and need no database, hence a plain TEST. A problem
// converts to true when the filter is refused and names the field at fault.
TEST(OrdersFilterProblems, RangesAndNumbers)
{
    // An accepted filter reports FF::Count as its field, which is why that is the default here and
    // accepted rows leave it out.
    struct Case {
        std::function<void(OrdersFilter&)> set;
        bool refused;
        FilterField field = FF::Count;
    };
    // Evening to morning of one day runs backwards as moments but is a single day as days, so it
    // is refused for OrderStart and accepted for ClientPaymentDate. The next day's 08:00 is
    // earlier on the clock than both, so a check of the time without its date would miss the
    // reversed ranges that start there.
    const QDateTime morning = filterAt("15.03.2024 09:00:00"), evening = filterAt("15.03.2024 18:00:00"),
                    nextDay = filterAt("16.03.2024 08:00:00");
    auto period = [](FilterField field, QDateTime from, QDateTime to, int entry = -1) {
        return [=](OrdersFilter& f) { f[field] = {.on = true, .entry = entry, .from = from, .to = to}; };
    };
    // Only ticked conditions are checked: the reversed range 7 to 5 is refused when on and
    // accepted when off. A client invoice number must be a number once the blanks around it are
    // dropped, so " 15 " passes and "15а" does not.
    const Case cases[] = {
        {[](OrdersFilter& f) { f[FF::OrderNumber] = {.on = true, .numFrom = 7, .numTo = 5}; }, true, FF::OrderNumber},
        {[](OrdersFilter& f) { f[FF::OrderNumber] = {.on = false, .numFrom = 7, .numTo = 5}; }, false},
        {[](OrdersFilter& f) { f[FF::OrderNumber] = {.on = true, .numFrom = 5, .numTo = 5}; }, false},
        {[](OrdersFilter& f) { f[FF::PD] = {.on = true, .entry = 0, .text2 = "15а"}; }, true, FF::PD},
        {[](OrdersFilter& f) { f[FF::PD] = {.on = true, .entry = 0, .text2 = " 15 "}; }, false},
        {[](OrdersFilter& f) {
             // On the performer's side the number may hold letters, so the text refused in the row
             // for the client's side is accepted here.
             f.PDWorkerSide = true;
             f[FF::PD] = {.on = true, .entry = 0, .text2 = "15а"};
         }, false},
        // A period whose start is after its end: a moment range by its
        // moments, a range of days by its days.
        {period(FF::OrderStart, evening, morning), true, FF::OrderStart},
        {period(FF::OrderCreate, morning, evening), false},
        {period(FF::OrderEnd, nextDay, evening), true, FF::OrderEnd},
        {period(FF::ClientPaymentDate, evening, morning), false},
        {period(FF::ActOrig, nextDay, evening), true, FF::ActOrig},
        {period(FF::WorkerPaymentLimit, nextDay, morning), true, FF::WorkerPaymentLimit},
        {[=](OrdersFilter& f) { f[FF::InvoiceCreate] = {.on = false, .from = nextDay, .to = morning}; }, false},
        // The documents' days count for "Получены" only.
        {period(FF::ClientDocuments, nextDay, morning, 0), true, FF::ClientDocuments},
        {period(FF::WorkerDocuments, nextDay, morning, 1), false},
    };
    for (const Case& c : cases) {
        OrdersFilter f;
        c.set(f);
        const FilterProblem problem = OrdersFilterProblem(f);
        EXPECT_EQ(bool(problem), c.refused) << int(c.field);
        EXPECT_EQ(problem.field, c.field);
    }
    // The escape character is "!": it goes before each percent, underscore and "!" of the text,
    // while a backslash passes through as it is. The outer percent signs are added afterwards and
    // stay wildcards.
    EXPECT_EQ(LikeContainsPattern(QStringLiteral("a%b_c!d\\")), QStringLiteral("%a!%b!_c!!d\\%"));
}

TEST(OrdersFilterProblems, PeriodCodes)
{
    // A code of the period list with the first and last day it stands for, both included.
    struct Case {
        int code;
        QDate first, last;
    };
    const QDate today(2024, 5, 20);
    // The rows show months (2 is February, up to the 29th in the leap year 2024), quarters (31 is
    // January to March, 33 is July to September) and 41, from the start of the year up to today.
    // Today matters to the last of these only; the year is passed on its own.
    const Case cases[] = {
        {2, {2024, 2, 1}, {2024, 2, 29}},   {4, {2024, 4, 1}, {2024, 4, 30}},
        {12, {2024, 12, 1}, {2024, 12, 31}}, {31, {2024, 1, 1}, {2024, 3, 31}},
        {33, {2024, 7, 1}, {2024, 9, 30}},   {41, {2024, 1, 1}, today},
    };
    for (const Case& c : cases) {
        QDate first, last;
        ASSERT_TRUE(FilterPeriodDays(c.code, 2024, today, &first, &last)) << c.code;
        EXPECT_EQ(first, c.first) << c.code;
        EXPECT_EQ(last, c.last) << c.code;
    }
    QDate a, b;
    // These codes lie just beside accepted ones, such as 13 after December and 30 before the first
    // quarter, and must be refused with false instead of falling into a neighbouring period.
    for (int bad : {0, 13, 30, 35, 42})
        EXPECT_FALSE(FilterPeriodDays(bad, 2024, today, &a, &b)) << bad;
}

// A preset holds every tick and value and gives them back as they were, to
// the second, on both databases; a name is any text.
TEST_P(OrdersFilterDb, PresetRoundTrip)
{
    // The filter mixes every sort of value: numbers, moments, texts, entries and sums. Some
    // conditions hold a value with the tick off, because a preset has to keep the value and the
    // tick independently.
    OrdersFilter f;
    f[FF::OrderNumber] = {.on = true, .numFrom = 5, .numTo = 70000};
    f[FF::OrderCreate] = {.on = true, .from = filterAt("01.02.2024 00:00:00"), .to = filterAt("10.02.2024 23:59:59")};
    f[FF::OrderUserState] = {.on = false, .entry = 2};
    f[FF::Gruz] = {.on = false, .text = QStringLiteral("Пианино O'Neil")};
    // Wildcards, a backslash and both quotes must come back exactly as typed; escaping belongs to
    // the search pattern and must not leak into what is stored.
    f[FF::Load] = {.on = true, .text = QStringLiteral("100% a_b \\ ' \"")};
    f[FF::ClientManager] = {.on = true, .text = QStringLiteral("(общий)")};
    f[FF::ClientDocuments] = {.on = true, .entry = 0, .from = filterAt("01.03.2024 00:00:00"),
                              .to = filterAt("31.03.2024 00:00:00")};
    f[FF::WorkerDocuments] = {.on = true, .entry = 1, .from = filterAt("01.03.2024 00:00:00"),
                              .to = filterAt("31.03.2024 00:00:00")};
    // The upper bound is below the lower one on purpose of the data alone: storing does not check
    // ranges, and a negative amount of one kopeck has to survive the trip.
    f[FF::Summ] = {.on = true, .sumFrom = Money::fromKopecks(150050), .sumTo = Money::fromKopecks(-1)};
    f[FF::TarifType] = {.on = true, .entry = 1, .text2 = QStringLiteral("Тариф 1")};
    f[FF::PD] = {.on = true, .entry = 0, .text2 = QStringLiteral("15")};
    f[FF::BonusPaymentDate] = {.on = true, .from = filterAt("02.01.2024 00:00:00"), .to = filterAt("03.01.2024 00:00:00")};
    f[FF::Info] = {.on = true, .text = QStringLiteral("Пропуск"), .text2 = QStringLiteral("есть")};
    // Not held: modes and sides keep the state of the window.
    f[FF::Client] = {.on = true, .text = QStringLiteral("Вега"), .contains = true};
    f.AgentIsStaff = true;

    // The same name serves to create, load, save and remove, so each of these has to treat the
    // apostrophe and the SQL in it as plain text.
    const QString name = QStringLiteral("Шаблон O'Neil; drop table Фильтр --");
    ASSERT_EQ(CreateFilterPreset(db(), name, f), PresetWrite::Done);
    // An empty filter is offered under the taken name; the load below still returning f shows that
    // the refusal wrote nothing.
    EXPECT_EQ(CreateFilterPreset(db(), name, OrdersFilter()), PresetWrite::NameTaken);
    ASSERT_EQ(CreateFilterPreset(db(), QStringLiteral("Пустой"), OrdersFilter()), PresetWrite::Done);
    // Names come back sorted, not in order of creation: "Пустой" was created second and is listed
    // first.
    EXPECT_EQ(FilterPresetNames(db()), (QStringList{QStringLiteral("Пустой"), name}));

    OrdersFilter back;
    // Set to the opposite of what was saved, so that a load which overwrote the window's state
    // would show.
    back.AgentIsStaff = false;
    ASSERT_TRUE(LoadFilterPreset(db(), name, back));
    OrdersFilter expected = f;
    // The days of documents not received are not kept; modes are not held.
    expected[FF::WorkerDocuments].from = {};
    expected[FF::WorkerDocuments].to = {};
    expected[FF::Client].contains = false;
    expected.AgentIsStaff = false;
    // Goes through every field, not just those set above, so a value that lands in the wrong
    // column is caught on a field that should have stayed at its default. Comparing member by
    // member lets a failure name the member.
    for (int i = 0; i < kFilterFieldCount; ++i) {
        SCOPED_TRACE(i);
        const FilterCondition& a = back.conditions[std::size_t(i)];
        const FilterCondition& e = expected.conditions[std::size_t(i)];
        EXPECT_EQ(a.on, e.on);
        EXPECT_EQ(a.text, e.text);
        EXPECT_EQ(a.text2, e.text2);
        EXPECT_EQ(a.entry, e.entry);
        EXPECT_EQ(a.contains, e.contains);
        EXPECT_EQ(a.from, e.from);
        EXPECT_EQ(a.to, e.to);
        EXPECT_EQ(a.numFrom, e.numFrom);
        EXPECT_EQ(a.numTo, e.numTo);
        EXPECT_EQ(a.sumFrom, e.sumFrom);
        EXPECT_EQ(a.sumTo, e.sumTo);
    }
    EXPECT_EQ(back.AgentIsStaff, false);

    // A save writes over the preset; a preset gone is refused and nothing is written.
    OrdersFilter other;
    other[FF::Gruz] = {.on = true, .text = QStringLiteral("Кирпич")};
    ASSERT_EQ(SaveFilterPreset(db(), name, other), PresetWrite::Done);
    // The target still holds the values of the first load, so this checks two things: the save
    // cleared what the new filter lacks, and the load clears what the target held. Otherwise the
    // tick on Load and the creation date would remain.
    ASSERT_TRUE(LoadFilterPreset(db(), name, back));
    EXPECT_TRUE(back[FF::Gruz].on);
    EXPECT_FALSE(back[FF::Load].on);
    EXPECT_FALSE(back[FF::OrderCreate].from.isValid());
    RemoveFilterPreset(db(), name);
    // Saving does not create: once the preset is removed the save reports Gone, and the list of
    // names below shows that it has not come back.
    EXPECT_EQ(SaveFilterPreset(db(), name, other), PresetWrite::Gone);
    EXPECT_FALSE(LoadFilterPreset(db(), name, back));
    EXPECT_EQ(FilterPresetNames(db()), QStringList{QStringLiteral("Пустой")});
}

// A text that fills its column of a preset is kept whole; one character more
// is refused on either database (the server would refuse it, the file would
// keep it), and nothing is written: neither a new preset nor over a stored one.
TEST_P(OrdersFilterDb, PresetTextWidths)
{
    // The width is the longest text the preset keeps for the field; second picks text2 in place of
    // text, as one field may have two texts of different widths (Info: 50 and 255).
    struct Case {
        FilterField field;
        bool second;  // text2
        int width;
    };
    const Case cases[] = {
        {FF::WorkerGroup, false, 30}, {FF::ClientManager, false, 60}, {FF::Load, false, 255},
        {FF::GruzMass, false, 10},    {FF::Info, false, 50},          {FF::Info, true, 255},
        {FF::TarifType, true, 255},   {FF::PD, true, 255},            {FF::Client, false, 255},
    };
    const QString stored = QStringLiteral("Хранимый");
    // Created before the loop so that every turn can also try to save over an existing preset.
    ASSERT_EQ(CreateFilterPreset(db(), stored, OrdersFilter()), PresetWrite::Done);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.field));
        // The width function takes a field only and answers for its first text, so rows about
        // text2 skip it.
        if (!c.second) {
            EXPECT_EQ(FilterPresetTextWidth(c.field), c.width);
        }
        // The order of the two sizes matters. The fitting text goes first and is saved over the
        // stored preset; the refused one follows, and the load must then still give the text of
        // the first turn. For GruzMass that is 10 letters stored, 11 refused, 10 read back.
        for (const int size : {c.width, c.width + 1}) {
            OrdersFilter f;
            QString& text = c.second ? f[c.field].text2 : f[c.field].text;
            // A Cyrillic letter takes two bytes in UTF-8, so a limit counted in bytes would refuse
            // 255 of them; the width is in characters.
            text = QString(size, QChar(u'ж'));
            const QString name = QStringLiteral("Шаблон %1").arg(size);
            const bool fits = size == c.width;
            const FilterProblem problem = FilterPresetProblem(name, f);
            EXPECT_EQ(bool(problem), !fits);
            if (!fits) {
                EXPECT_EQ(problem.field, c.field);
                // The message has to state the limit, so that the user knows how far to shorten
                // the text.
                EXPECT_TRUE(problem.html.contains(QString::number(c.width))) << problem.html.toStdString();
            }
            EXPECT_EQ(CreateFilterPreset(db(), name, f), fits ? PresetWrite::Done : PresetWrite::TooLong);
            EXPECT_EQ(SaveFilterPreset(db(), stored, f), fits ? PresetWrite::Done : PresetWrite::TooLong);
            OrdersFilter back;
            ASSERT_TRUE(LoadFilterPreset(db(), stored, back));
            EXPECT_EQ(c.second ? back[c.field].text2 : back[c.field].text, fits ? text : QString(c.width, QChar(u'ж')));
            EXPECT_EQ(FilterPresetExists(db(), name), fits);
            // Preset names depend on the size only and several cases share the width 255, so
            // without this removal the next such case would get NameTaken instead of Done.
            RemoveFilterPreset(db(), name);
        }
    }
    // The name as well: 255 characters at most.
    EXPECT_EQ(CreateFilterPreset(db(), QString(256, QChar(u'ш')), OrdersFilter()), PresetWrite::TooLong);
    EXPECT_EQ(CreateFilterPreset(db(), QString(255, QChar(u'ш')), OrdersFilter()), PresetWrite::Done);
    // The refused name of 256 characters is absent, and so are the presets made in the loop.
    EXPECT_EQ(FilterPresetNames(db()), (QStringList{stored, QString(255, QChar(u'ш'))}));
}

// The quick filter of a header click, per column kind: the value of the
// current order's cell (and the order) leave the orders of equal value.
TEST_P(OrdersFilterDb, QuickFilterPerColumnKind)
{
    // Gives order 4 the date that the kind 35 rows look for. It is stored with a time of 10:00
    // while the cell shows the day alone, so the match has to be by day.
    db().exec(QStringLiteral("update Оплата set КлтСрок=1, КлтСрокДата='2024-03-20 10:00:00' where Заказ_ID=4"));
    // The value is the text the cell shows and order is the row that was clicked. Both are needed:
    // where the text does not identify the value, as with an empty status cell, the condition goes
    // by the order.
    struct Case {
        int kind;
        const char* value;
        qint64 order;
        QList<qint64> expected;
    };
    // An empty value means "equally empty", not "no condition": kind 46 leaves 2, 5 and 6, the
    // orders without an invoice, and kind 35 leaves everything but order 4. Where no order has a
    // value, as with kind 36, that happens to be all of them.
    const Case cases[] = {
        {6, "Вега", 1, {1, 4}},
        {6, "Вега' or ''='", 1, {}},
        {8, "Контакт", 1, {1, 2, 3, 4, 5, 6}},
        {10, "a_b", 4, {4}},
        {10, "скидка 100%", 3, {3}},
        {12, "Пианино O'Neil", 2, {2}},
        {12, "мебель", 1, {1, 4, 6}},
        {20, "Своя фирма", 1, {1, 4}},
        {25, "", 1, {1, 2, 3, 4, 5, 6}},
        {27, "Петров", 4, {4, 6}},
        {46, "15", 1, {1, 3}},
        {46, "", 2, {2, 5, 6}},
        {48, "Менеджер 3", 3, {3, 4}},
        {49, "10.02.2024 12:00", 1, {1}},
        {60, "Новый", 1, {1, 3}},
        {60, "", 2, {2, 5, 6}},
        // A narrow cell of a coloured status or of a closed order shows no
        // name: the order's own status leaves its orders all the same.
        {60, "", 1, {1, 3}},
        {60, "", 4, {4}},
        {65, "05.03.2024  09:00", 1, {1, 6}},
        {35, "20.03.2024", 4, {4}},
        {35, "", 1, {1, 2, 3, 5, 6}},
        {36, "", 1, {1, 2, 3, 4, 5, 6}},
        {58, "05.03.2024 15:00", 1, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.value);
        const std::optional<SqlCondition> cond = QuickFilterCondition(c.kind, QString::fromUtf8(c.value), c.order, 0);
        // Stops the test here if there is no condition, since reading an empty optional is
        // undefined.
        ASSERT_TRUE(cond.has_value());
        EXPECT_EQ(ordersWhere(db(), *cond), c.expected);
    }
    // A route cell shows its text cleaned of empty entries and trailing
    // separators: the order of the cell is among the orders left.
    db().exec(QStringLiteral("update Заказы set Загрузка='Тула; ', Разгрузка='Орел ; ; Курск; ' where ID=6"));
    db().exec(QStringLiteral("update Заказы set Загрузка='Тула' where ID=5"));
    for (const auto& [kind, raw, expected] :
         {std::tuple{10, "Тула; ", QList<qint64>{5, 6}}, std::tuple{11, "Орел ; ; Курск; ", QList<qint64>{6}}}) {
        // The shown text is made by the cleaning function itself, so the value passed on is what a
        // click on the cell would give.
        const QString shown = CleanRouteText(QString::fromUtf8(raw));
        SCOPED_TRACE(shown.toStdString());
        const std::optional<SqlCondition> cond = QuickFilterCondition(kind, shown, 6, 0);
        ASSERT_TRUE(cond.has_value());
        EXPECT_EQ(ordersWhere(db(), *cond), expected);
    }
    // Kinds that do not filter, and an event-date column without its document kind.
    for (int kind : {1, 2, 3, 9, 33, 77, 74, 75})
        EXPECT_FALSE(QuickFilterCondition(kind, QStringLiteral("x"), 1, 0).has_value()) << kind;
}

// The way list column shows the way list's number as stored, a text ("0042",
// "А-1"): a click on it keeps the orders of that number, alike on both
// databases.
TEST_P(OrdersFilterDb, QuickFilterOnTheWayListNumber)
{
    // "0042" and "42" are equal as numbers but different as texts. A numeric comparison would
    // leave 1, 3 and 4 for either of them, and "А-1" is not a number at all.
    db().exec(QStringLiteral("insert into Путевые (ID, НомерДок) values (1, '0042')"));
    db().exec(QStringLiteral("insert into Путевые (ID, НомерДок) values (2, 'А-1')"));
    db().exec(QStringLiteral("insert into Путевые (ID, НомерДок) values (3, '42')"));
    // An order refers to the way list by its row ID, not by its number: ID 1 is the list numbered
    // "0042".
    db().exec(QStringLiteral("update Заказы set ПутЛист=1 where ID in (1, 4)"));
    db().exec(QStringLiteral("update Заказы set ПутЛист=2 where ID=2"));
    db().exec(QStringLiteral("update Заказы set ПутЛист=3 where ID=3"));
    for (const auto& [value, order, expected] :
         {std::tuple{"0042", 1, QList<qint64>{1, 4}}, std::tuple{"А-1", 2, QList<qint64>{2}},
          std::tuple{"42", 3, QList<qint64>{3}}}) {
        SCOPED_TRACE(value);
        const std::optional<SqlCondition> cond = QuickFilterCondition(47, QString::fromUtf8(value), order, 0);
        ASSERT_TRUE(cond.has_value());
        EXPECT_EQ(ordersWhere(db(), *cond), expected);
    }
}

// The ribbon's number search and the search by a document's number in its
// seven areas.
TEST_P(OrdersFilterDb, NumberAndDocumentSearches)
{
    struct NumberCase {
        NumberSearchMode mode;
        const char* text;
        QList<qint64> expected;
    };
    // An own number hides the ID: "2" finds nothing because order 2 goes by 5. Invoice number 15
    // exists on both sides, so the mode decides between orders 1 and 3 and order 2.
    const NumberCase numbers[] = {
        {NumberSearchMode::Order, "1", {1}},       // no own number: by its ID
        {NumberSearchMode::Order, "2", {}},        // order 2 has its own number 5
        {NumberSearchMode::Order, "5", {2}},       // own number 5 (order 5 has 7)
        {NumberSearchMode::Order, "12", {6}},
        {NumberSearchMode::ClientInvoice, "15", {1, 3}},
        {NumberSearchMode::ClientInvoice, "16", {4}},
        {NumberSearchMode::WorkerInvoice, "15", {2}},
    };
    for (const NumberCase& c : numbers) {
        SCOPED_TRACE(c.text);
        const auto cond = NumberSearchCondition(c.mode, QString::fromUtf8(c.text));
        ASSERT_TRUE(cond.has_value());
        EXPECT_EQ(ordersWhere(db(), *cond), c.expected);
    }
    // Text that is not wholly a number gives no condition at all. "12a" is not cut down to 12,
    // which would find order 6.
    for (const char* bad : {"", "12a", "1' or '1'='1", " "})
        EXPECT_FALSE(NumberSearchCondition(NumberSearchMode::Order, QString::fromUtf8(bad)).has_value()) << bad;

    // Unlike the number search, this one runs the query itself and returns the IDs found.
    struct DocCase {
        DocumentArea area;
        const char* text;
        QList<qint64> expected;
    };
    // An order found in two ways is listed once: "15/2" reaches order 1 by both its invoice and
    // its act. The order number area compares text, so "5a" finds order 3. The client's and
    // performer's areas stay apart: payment "п/п 9" is found for the client only.
    const DocCase docs[] = {
        {DocumentArea::Delivered, "77/1", {6}},
        {DocumentArea::Delivered, "%", {}},
        {DocumentArea::Delivered, "' or ''='", {}},
        {DocumentArea::ClientDocuments, "15/2", {1, 3}},  // invoice 15 of 1 and 3, act 15 of 1
        {DocumentArea::ClientDocuments, "16", {4}},
        {DocumentArea::OrderNumber, "1", {1}},
        {DocumentArea::OrderNumber, "5a", {3}},
        {DocumentArea::OrderNumber, "2", {}},
        {DocumentArea::ClientNumber, "К-1", {1}},
        {DocumentArea::ClientNumber, "' or ''='", {}},
        {DocumentArea::ClientPayment, "п/п 9", {1, 3}},
        {DocumentArea::WorkerDocuments, " 15", {2}},
        {DocumentArea::WorkerPayment, "п/п 9", {}},
    };
    for (const DocCase& c : docs) {
        SCOPED_TRACE(testing::Message() << int(c.area) << " " << c.text);
        EXPECT_EQ(SearchOrdersByDocument(db(), c.area, QString::fromUtf8(c.text)), c.expected);
    }
    // Skips leading blanks, accepts a sign and stops at the first character that is not a digit. A
    // text that does not begin with a number gives 0, the same as a typed 0, so a search has to
    // tell the two apart by other means.
    EXPECT_EQ(LeadingNumber(QStringLiteral("  -15/2")), -15);
    EXPECT_EQ(LeadingNumber(QStringLiteral("№15")), 0);

    // A text without a number finds no payment document, not those kept
    // without a number (0); a typed 0 finds them.
    auto unnumbered = [&](const QString& table, int kind) {
        // A table name cannot be bound, so it is put into the text, from literals of this test
        // only; the values are bound.
        db::Query q(db(), QStringLiteral("insert into %1 (ПлатДок, НомерДок, Постфикс) values (:K, 0, :P)").arg(table));
        q.bind(QStringLiteral("K"), kind).bind(QStringLiteral("P"), QStringLiteral("")).exec();
        return q.lastInsertId();
    };
    // Order 5 now has a performer document numbered 0 and order 6 an act numbered 0. Searches for
    // "СФ-А" and "№15" would find them if a missing number were simply read as 0.
    db().exec(QStringLiteral("update Заказы set ИспСчет_ID=%1 where ID=5").arg(unnumbered(QStringLiteral("ИспПлатежи"), 1)));
    db().exec(QStringLiteral("update Заказы set Акт_ID=%1 where ID=6").arg(unnumbered(QStringLiteral("Платежи"), 3)));
    EXPECT_EQ(SearchOrdersByDocument(db(), DocumentArea::WorkerDocuments, QStringLiteral("СФ-А")), QList<qint64>{});
    EXPECT_EQ(SearchOrdersByDocument(db(), DocumentArea::ClientDocuments, QStringLiteral("№15")), QList<qint64>{});
    EXPECT_EQ(SearchOrdersByDocument(db(), DocumentArea::WorkerDocuments, QStringLiteral("0")), QList<qint64>{5});
    EXPECT_EQ(SearchOrdersByDocument(db(), DocumentArea::ClientDocuments, QStringLiteral(" 0/1")), QList<qint64>{6});
}

// Keyword suggestions: at most 16, clients first; a chip's condition leaves
// its orders, several chips any of theirs.
TEST_P(OrdersFilterDb, KeywordSuggestionsAndChips)
{
    // One letter is too short to suggest anything; the two letters below are enough.
    EXPECT_TRUE(KeywordSuggestions(db(), Session{}, QStringLiteral("В"), {}, {}).isEmpty());
    // The match is inside the word and ignores letter case, so "ве" finds both "Вега" and "Тверь".
    // The one place handed in gives two suggestions, one for loading and one for unloading.
    const QList<KeywordSuggestion> s = KeywordSuggestions(db(), Session{}, QStringLiteral("ве"), {}, {QStringLiteral("Тверь")});
    QStringList titles;
    for (const KeywordSuggestion& k : s)
        titles << k.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Клиент — Вега"), QStringLiteral("Загрузка — Тверь"),
                                   QStringLiteral("Разгрузка — Тверь")}));
    // Must stop the test on a wrong size, as elements 0 and 1 are read below.
    ASSERT_EQ(s.size(), 3);
    const QList<KeywordSuggestion> drivers = KeywordSuggestions(db(), Session{}, QStringLiteral("петров"), {}, {});
    ASSERT_EQ(drivers.size(), 1);
    EXPECT_EQ(drivers.front().title, QStringLiteral("Водитель — Петров"));
    // Two characters pass the length check, so this shows that the percent signs are searched
    // literally and do not match every name.
    EXPECT_TRUE(KeywordSuggestions(db(), Session{}, QStringLiteral("%%"), {}, {}).isEmpty());
    // The client leaves 1 and 4 and the loading place adds 2, so chips are joined by "or"; joined
    // by "and" they could never leave more than the client's own orders.
    EXPECT_EQ(ordersWhere(db(), ChipsCondition({s[0].condition, s[1].condition})), (QList<qint64>{1, 2, 4}));
    EXPECT_TRUE(ChipsCondition({}).isEmpty());

    // A contact the user may not see is not searched: a client's phone or
    // e-mail outside the user's own clients, a driver's phone at all.
    db::Query(db(), QStringLiteral("insert into Клиенты (Организация, КлтТел, EMAIL, Manager_ID, Активно) "
                               "values ('Скрытый', '79160001122', 'hidden@firm.test', 5, 1)"))
        .exec();
    db::Query(db(), QStringLiteral("insert into Водители (Водитель, Телефон, Активно) values ('Сидоров', '79035550011', 1)")).exec();
    // Runs the suggestions as a given user, keeping the keyword the only other thing that varies.
    const auto titlesOf = [&](const Session& session, const QString& keyword) {
        QStringList out;
        for (const KeywordSuggestion& k : KeywordSuggestions(db(), session, keyword, {}, {}))
            out << k.title;
        return out;
    };
    // Both users have contacts hidden and differ in their ID only. The client added above belongs
    // to manager 5, so user 5 finds it by phone and user 7 does not; the driver's phone is closed
    // to both. A default session hides nothing and finds the driver.
    Session other;
    other.UserID = 7;
    other.HideContacts = true;
    Session manager = other;
    manager.UserID = 5;
    for (const char* part : {"916000", "hidden@", "035550"})
        EXPECT_EQ(titlesOf(other, QString::fromUtf8(part)), QStringList()) << part;
    EXPECT_EQ(titlesOf(manager, QStringLiteral("916000")), QStringList{QStringLiteral("Клиент — Скрытый")});
    EXPECT_EQ(titlesOf(manager, QStringLiteral("035550")), QStringList());
    EXPECT_EQ(titlesOf(Session{}, QStringLiteral("035550")), QStringList{QStringLiteral("Водитель — Сидоров")});
    // Names are searched for everyone.
    EXPECT_EQ(titlesOf(other, QStringLiteral("Скрыт")), QStringList{QStringLiteral("Клиент — Скрытый")});

    // The two flags are whole words, then letter case. The first line also shows that markup is
    // dropped before comparing, as "Тент" stands inside tags.
    EXPECT_TRUE(CellMatches(QStringLiteral("<b>Тент</b>"), QStringLiteral("тент"), true, false));
    EXPECT_FALSE(CellMatches(QStringLiteral("Тентованный"), QStringLiteral("тент"), true, false));
    EXPECT_TRUE(CellMatches(QStringLiteral("Тентованный"), QStringLiteral("тент"), false, false));
    EXPECT_FALSE(CellMatches(QStringLiteral("Тентованный"), QStringLiteral("тент"), false, true));
}

// The search in the journal's rows: whole words or parts, letter case,
// values of a column, suggestions and the next matching cell.
TEST(JournalGridSearch, RowsCellsAndSuggestions)
{
    JournalTable t;
    // The array is indexed by column kind, and kinds count from 1, hence the extra element. Only
    // kinds 1 and 2 are marked as written, and the layout is set before any row is built.
    std::array<bool, kJournalKindCount + 1> written{};
    written[1] = written[2] = true;
    t.setLayout(written);
    const char* const cells[][2] = {{"Тент", "Москва"}, {"Тентованный", "<b>Тверь</b>"}, {"Борт", "Москва"}};
    for (int r = 0; r < 3; ++r) {
        JournalTable::RowBuilder b = t.newRow(r + 1);
        JournalCell a, c;
        a.text = QString::fromUtf8(cells[r][0]);
        c.text = QString::fromUtf8(cells[r][1]);
        c.type = JournalCell::Type::Html;
        b.set(1, a);
        b.set(2, c);
        t.append(b);
    }
    const QList<int> both = {1, 2};
    // Whole words take "Тент" only; parts take "Тентованный" too; with letter case respected the
    // capital letter rules out both.
    EXPECT_EQ(JournalRowsMatching(t, both, QStringLiteral("тент"), true, false), (QList<int>{0}));
    EXPECT_EQ(JournalRowsMatching(t, both, QStringLiteral("тент"), false, false), (QList<int>{0, 1}));
    EXPECT_EQ(JournalRowsMatching(t, both, QStringLiteral("тент"), false, true), (QList<int>{}));
    EXPECT_EQ(JournalRowsMatching(t, both, QStringLiteral("тверь"), true, false), (QList<int>{1}));
    // Only the kinds listed are searched: "Москва" stands in kind 2, so a search of kind 1 finds
    // nothing.
    EXPECT_EQ(JournalRowsMatching(t, {1}, QStringLiteral("москва"), false, false), (QList<int>{}));
    // Each value appears once, without its markup, though "Москва" is in two rows.
    EXPECT_EQ(JournalColumnValues(t, 2), (QStringList{QStringLiteral("Москва"), QStringLiteral("Тверь")}));
    // The typed text may stand anywhere in the value: "Смоленск" has it inside, while "Омск" has
    // the letters the other way round and drops out.
    EXPECT_EQ(ValueSuggestions({QStringLiteral("Москва"), QStringLiteral("Тверь"), QStringLiteral("Мостовая"),
                                QStringLiteral("Смоленск"), QStringLiteral("Омск")},
                               QStringLiteral("мо")),
              (QStringList{QStringLiteral("Москва"), QStringLiteral("Мостовая"), QStringLiteral("Смоленск")}));
    // From cell to cell, round to the first row.
    using Cell = std::pair<int, int>;
    // The search starts after the given cell and goes along the row, then down. From (0, 2),
    // itself a match, it moves on to (2, 2), and from there wraps round to (0, 2). A text found
    // nowhere ends with no value after the round.
    EXPECT_EQ(NextMatchingCell(t, both, 0, 1, QStringLiteral("москва"), false, false), Cell(0, 2));
    EXPECT_EQ(NextMatchingCell(t, both, 0, 2, QStringLiteral("москва"), false, false), Cell(2, 2));
    EXPECT_EQ(NextMatchingCell(t, both, 2, 2, QStringLiteral("москва"), false, false), Cell(0, 2));
    EXPECT_FALSE(NextMatchingCell(t, both, 0, 1, QStringLiteral("Казань"), false, false).has_value());
}

// The order numbers, sums and counts of the journal are found as the grid
// shows them: a number cell is searched by its shown text.
TEST(JournalGridSearch, NumberCellsAreFoundAsShown)
{
    JournalTable t;
    std::array<bool, kJournalKindCount + 1> written{};
    written[1] = written[2] = true;
    t.setLayout(written);
    // Chosen so that 125 occurs three ways: as the whole ID of row 0, as the start of the ID 1250
    // in row 1, and as the sum in row 2. The searches below separate them by the whole-word flag
    // and the kinds searched.
    const std::pair<qint64, double> cells[] = {{125, 1500}, {1250, 2750.5}, {7, 125}};
    for (int r = 0; r < 3; ++r) {
        JournalTable::RowBuilder b = t.newRow(cells[r].first);
        JournalCell id, sum;
        id.type = JournalCell::Type::Integer;
        id.number = double(cells[r].first);
        sum.type = JournalCell::Type::Number;
        sum.number = cells[r].second;
        b.set(1, id);
        b.set(2, sum);
        t.append(b);
    }
    EXPECT_EQ(JournalRowsMatching(t, {1}, QStringLiteral("125"), true, false), (QList<int>{0}));
    EXPECT_EQ(JournalRowsMatching(t, {1}, QStringLiteral("125"), false, false), (QList<int>{0, 1}));
    EXPECT_EQ(JournalRowsMatching(t, {1, 2}, QStringLiteral("125"), false, false), (QList<int>{0, 1, 2}));
    const JournalNumberLook plain;
    // The default look shows two decimals after a comma, so 2750.5 is found as "2750,50".
    EXPECT_EQ(JournalRowsMatching(t, {2}, QStringLiteral("2750,50"), true, false, plain), (QList<int>{1}));
    const JournalNumberLook rounded{false, true};
    EXPECT_EQ(JournalRowsMatching(t, {2}, QStringLiteral("1500"), true, false, rounded), (QList<int>{0}));
    EXPECT_EQ(JournalColumnValues(t, 1), (QStringList{QStringLiteral("125"), QStringLiteral("1250"), QStringLiteral("7")}));
    // With the second flag set the kopecks are rounded away, and a half goes up: 2750.5 shows as
    // "2751". Values keep the order of their rows, not a sorted one.
    EXPECT_EQ(JournalColumnValues(t, 2, rounded), (QStringList{QStringLiteral("1500"), QStringLiteral("2751"), QStringLiteral("125")}));
    using Cell = std::pair<int, int>;
    // From the ID in row 0 the sum "1500" is passed over and 1250 matches by its first digits.
    // From there 2750,50 and the ID 7 are passed over, and the sum of row 2 is next.
    EXPECT_EQ(NextMatchingCell(t, {1, 2}, 0, 1, QStringLiteral("125"), false, false), Cell(1, 1));
    EXPECT_EQ(NextMatchingCell(t, {1, 2}, 1, 1, QStringLiteral("125"), false, false), Cell(2, 2));
}
