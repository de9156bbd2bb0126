/*
 * Tests the CRM contact store, its search, export and keyword marking against a database that the
 * fixture fills with known rows. A typical test inserts rows with the fixture's helpers, acts
 * through CrmStore, ClientStore or PerformerStore, then reads the cells back to see what was
 * really written. The stores and the fixture share ctx, so a test changes rights or session
 * settings there and the next call must obey them. The closing tests turn one kind of record into
 * another, where the new record, the moved notes and the removal of the old record must succeed or
 * fail together.
 */
#include "clients/Clients.h"
#include "crm/Crm.h"
#include "performers/Performers.h"
#include "platform/office/Spreadsheet.h"
#include "support/ContextDbTest.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <stdexcept>

using namespace kv;
using kv::db::Query;

// A run's context with every CRM right, two client categories (the second
// the default), a performer category, a second user, and recorded messages.
class CrmTest : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before ctx and the database are touched below.
        ContextDbTest::SetUp();
        Rights& r = ctx.rights();
        // Rights start fully granted here so that a test can withdraw one and put the refusal down
        // to that one alone.
        r.ACCESS_CRM = r.ACCESS_CRM_CLIENT = r.ACCESS_CRM_POTENTIAL = r.ACCESS_CRM_OTHER = r.ACCESS_CRM_WORKER = true;
        r.ACCESS_EDITOR_CLT = r.ACCESS_EDITOR_CLT_EDIT = r.ACCESS_EDITOR_CLT_DEL = r.ACCESS_EDITOR_CLT_XLS = true;
        r.ACCESS_EDITOR_WRK = r.ACCESS_EDITOR_WRK_EDIT = r.ACCESS_EDITOR_WRK_DEL = r.ACCESS_MANAGER_EDIT = true;
        ctx.setMessages(messages);
        ctx.env().WorkDir = data.path();
        ctx.env().AppDataDir = data.path();
        // Categories already in the table are cleared, so the second row inserted below is the
        // sole default and a new client's category can be predicted.
        exec(QStringLiteral("delete from Группы"));
        categories << insert(QStringLiteral("Группы"), {{QStringLiteral("Наименование"), QStringLiteral("Разовые")}});
        categories << insert(QStringLiteral("Группы"), {{QStringLiteral("Наименование"), QStringLiteral("Постоянные")},
                                                        {QStringLiteral("Умолчание"), yes()}});
        // Петров owns the records that the current user, whose ID is 1 in these tests, must not
        // see or change.
        petrov = insert(QStringLiteral("Пользователи"), {{QStringLiteral("ФИО"), QStringLiteral("Петров П.П.")},
                                                         {QStringLiteral("Логин"), QStringLiteral("petrov")},
                                                         {QStringLiteral("Active"), yes()}});
    }

    QVariant yes() { return db().dialect().GetBool(true); }
    QVariant no() { return db().dialect().GetBool(false); }
    void exec(const QString& sql) { Query(db(), sql).exec(); }

    // Builds the column list and the placeholders in one pass over the map, so column, mark and
    // bound value share the index i. For {Контакт, Личный} the statement ends in "(Контакт,Личный)
    // values (:P0,:P1)". Table and column names are pasted in as text and must come from the test
    // itself; values are bound, so a name such as O'Brien needs no escaping.
    int insert(const QString& table, const QVariantMap& values)
    {
        QStringList cols, marks;
        Query q(db());
        int i = 0;
        for (auto it = values.begin(); it != values.end(); ++it, ++i) {
            cols << it.key();
            marks << QStringLiteral(":P%1").arg(i);
            q.bind(QStringLiteral("P%1").arg(i), it.value());
        }
        q.sql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(u','), marks.join(u',')));
        q.exec();
        // The new row's ID goes back to the caller, which uses it to link notes and to read cells
        // later.
        return int(q.lastInsertId());
    }
    // The type and name arguments override the same keys in more, while the defaults for Личный
    // and User_ID fill in only absent keys. An explicit null therefore survives: passing Личный as
    // QVariant() stores a contact with no mark, neither yes nor no.
    int contact(int type, const QString& name, const QVariantMap& more = {})
    {
        QVariantMap v = more;
        v.insert(QStringLiteral("ТипКонтакта"), type);
        v.insert(QStringLiteral("Контакт"), name);
        if (!v.contains(QStringLiteral("Личный")))
            v.insert(QStringLiteral("Личный"), no());
        if (!v.contains(QStringLiteral("User_ID")))
            v.insert(QStringLiteral("User_ID"), 1);
        return insert(QStringLiteral("CRM_контакты"), v);
    }
    // Puts the client in categories[0], which is not the default category, and under manager 1
    // unless more says otherwise. Активно is set last and unconditionally, so a value for it in
    // more is overwritten.
    int client(const QString& name, const QVariantMap& more = {})
    {
        QVariantMap v = more;
        v.insert(QStringLiteral("Организация"), name);
        if (!v.contains(QStringLiteral("Группа_ID")))
            v.insert(QStringLiteral("Группа_ID"), categories[0]);
        if (!v.contains(QStringLiteral("Manager_ID")))
            v.insert(QStringLiteral("Manager_ID"), 1);
        v.insert(QStringLiteral("Активно"), yes());
        return insert(QStringLiteral("Клиенты"), v);
    }
    // The link argument is the name of the column that ties the note to its owner, Контакт_ID or
    // Клиент_ID in these tests. The conversion tests then check that the tie moves from one column
    // to another.
    int note(const QString& link, int id, const QString& text)
    {
        return insert(QStringLiteral("Взаимоотношения"),
                      {{link, id}, {QStringLiteral("Инфо"), text}, {QStringLiteral("Автор_ID"), 1}});
    }
    // Counts the rows the query returns, so it must be given a plain select of IDs. A "select
    // count(*)" would give 1 whatever the table holds.
    int count(const QString& sql)
    {
        Query q(db(), sql);
        q.open();
        return q.recordCount();
    }
    // Keeps the order Search returned, so a test that compares the list directly also checks the
    // sorting by name.
    QStringList names(const CrmQuery& query)
    {
        QStringList out;
        for (const CrmRow& r : CrmStore(ctx).Search(query))
            out << r.Name;
        return out;
    }
    // Leaves ID at its default of 0, which makes Save create a record. Tests that aim at a stored
    // row set ID themselves.
    CrmCard card(int type, const QString& name)
    {
        CrmCard c;
        c.Type = type;
        c.Name = name;
        return c;
    }

    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    test::TempDir data;
    // IDs in order of insertion: [0] is the ordinary category that client() uses, [1] the default
    // one.
    QList<int> categories;
    int petrov = 0;
};
// TEST_P bodies run only for an instantiated suite. The marking test below is a plain TEST and
// needs neither the fixture nor a database.
KV_INSTANTIATE_DB_TEST(CrmTest);

TEST(CrmMarks, FirstOccurrenceInItsOwnLetters)
{
    // The cases fix four rules: letter case is ignored in matching but kept in the output ("ром"
    // marks "Ром"), the first match alone is marked ("aXa" keeps its last "a" bare), the text is
    // HTML-escaped inside and outside the mark, and an empty or missing keyword adds no mark.
    const struct {
        const char* text;
        const char* keyword;
        const char* html;
    } cases[] = {
        {"Ромашка", "маш", "Ро<font color=\"#FF0000\">маш</font>ка"},
        {"ООО Ромашка", "ром", "ООО <font color=\"#FF0000\">Ром</font>ашка"},
        {"aXa", "a", "<font color=\"#FF0000\">a</font>Xa"},
        {"<b>Тег</b>", "тег", "&lt;b&gt;<font color=\"#FF0000\">Тег</font>&lt;/b&gt;"},
        {"без", "нет", "без"},
        {"a & b", "", "a &amp; b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkKeyword(QString::fromUtf8(c.text), QString::fromUtf8(c.keyword)), QString::fromUtf8(c.html))
            << c.text;
}

TEST_P(CrmTest, CardChecksOfEveryKind)
{
    // One taken name per table, so the three "already exists" refusals below each have a record to
    // collide with.
    contact(crm::Other, QStringLiteral("Занятое имя"));
    client(QStringLiteral("Клиент-дубль"));
    insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("Исполнитель-дубль")},
                                           {QStringLiteral("Активно"), yes()}});
    // Blank input counts as missing: a name of three spaces is refused like an empty one, and a
    // phone of one space does not satisfy a planned call. The fields left as {} are null strings
    // and must be treated the same way.
    const struct {
        int type;
        QString name;
        bool call;
        QString phone;
        QString title;
        QString html;
    } cases[] = {
        {crm::Potential, QStringLiteral("   "), false, {}, QStringLiteral("Ошибка заполнения"),
         catalogue::kRequiredFieldsText},
        {crm::Potential, QStringLiteral("Новый"), true, QStringLiteral(" "), QStringLiteral("Ошибка заполнения"),
         crm_texts::NoPhone},
        // The name is unique over every contact, whatever its kind.
        {crm::Potential, QStringLiteral("занятое ИМЯ"), false, {}, QStringLiteral("Ошибка создания"),
         crm_texts::ContactExists},
        {crm::Client, QStringLiteral("Клиент-дубль"), false, {}, QStringLiteral("Ошибка создания"),
         crm_texts::ClientExists},
        {crm::Client, QStringLiteral(""), false, {}, QStringLiteral("Ошибка заполнения"),
         catalogue::kRequiredFieldsText},
        {crm::Performer, QStringLiteral("Исполнитель-дубль"), false, {}, QStringLiteral("Ошибка создания"),
         crm_texts::PerformerExists},
        {crm::Performer, QStringLiteral("Звонок"), true, {}, QStringLiteral("Ошибка заполнения"), crm_texts::NoPhone},
    };
    CrmStore store(ctx);
    for (const auto& c : cases) {
        CrmCard k = card(c.type, c.name);
        k.Call = c.call;
        k.Phone = c.phone;
        // The call time is valid in every case, so a refused call can be blamed on the phone and
        // not on a missing time.
        k.CallTime = QDateTime(QDate(2024, 3, 4), QTime(15, 20));
        const Refusal r = store.Save(k);
        EXPECT_EQ(r.title, c.title) << c.type << " " << c.name.toStdString();
        EXPECT_EQ(r.html, c.html) << c.type << " " << c.name.toStdString();
        // A refused card must keep ID 0. Otherwise the user's next attempt would be taken for a
        // change to a row that was never stored.
        EXPECT_EQ(k.ID, 0);
    }
    // The one contact is the one inserted at the start; none of the refused cards left a row in
    // this table.
    EXPECT_EQ(count(QStringLiteral("select ID from CRM_контакты")), 1);
}

TEST_P(CrmTest, EveryKindStoresAndReadsBack)
{
    CrmStore store(ctx);
    const QDateTime call(QDate(2024, 3, 4), QTime(15, 20));
    for (int type : {crm::Potential, crm::Client, crm::Other, crm::Performer}) {
        // The apostrophes here and in the address, and the line break in the notes, would break a
        // statement or be altered if the values were not passed to the database intact. The type
        // number keeps the names distinct, since the uniqueness check would refuse a repeat.
        CrmCard k = card(type, QStringLiteral("Имя ") + QString::number(type) + QStringLiteral(" O'Neil"));
        k.Phone = QStringLiteral("+7 (900) 000-00-0") + QString::number(type);
        k.EMail = QStringLiteral("a@b.ru");
        k.Address = QStringLiteral("Москва, ул. 'Тверская'");
        k.Notes = QStringLiteral("строка 1\nстрока 2");
        k.Call = true;
        k.CallTime = call;
        k.Personal = type == crm::Other;
        // A Refusal is true when the action was refused, so ASSERT_FALSE means that it went
        // through. The same reading applies to Save, Delete, SetContactManager and MakePotential
        // in the tests below.
        ASSERT_FALSE(store.Save(k)) << type;
        ASSERT_GT(k.ID, 0);
        std::optional<CrmCard> back = store.Load(type, k.ID);
        ASSERT_TRUE(back) << type;
        EXPECT_EQ(back->Name, k.Name);
        EXPECT_EQ(back->Phone, k.Phone);
        EXPECT_EQ(back->EMail, k.EMail);
        EXPECT_EQ(back->Address, k.Address);
        EXPECT_EQ(back->Notes, k.Notes);
        EXPECT_TRUE(back->Call);
        EXPECT_EQ(back->CallTime, call);
        EXPECT_EQ(back->Personal, type == crm::Other);
        // A row of another kind is not read as this one.
        EXPECT_FALSE(store.Load(type == crm::Potential ? crm::Other : crm::Potential, k.ID).has_value()
                     && type == crm::Potential);
        // Unticking the call stores no time.
        back->Call = false;
        back->Name += QStringLiteral(" 2");
        // The card now carries an ID, so this save changes the stored row instead of creating
        // another. That is why the log is expected to hold four creation entries at the end,
        // although eight saves were made.
        ASSERT_FALSE(store.Save(*back));
        back = store.Load(type, k.ID);
        EXPECT_FALSE(back->Call);
        // The card still held 15:20 when it was saved with the call unticked, so an invalid time
        // here shows that Save dropped it.
        EXPECT_FALSE(back->CallTime.isValid());
        EXPECT_TRUE(back->Name.endsWith(QStringLiteral(" 2")));
    }
    // The contact's creator and manager are the user; a client made here
    // has the default category and the user as manager.
    Query c(db(), QStringLiteral("select User_ID, Manager_ID, ТипКонтакта from CRM_контакты order by ID"));
    // The cursor stands on the lowest ID, which is the potential client, because the loop above
    // starts with that kind.
    c.open();
    EXPECT_EQ(c.integer("User_ID"), 1);
    EXPECT_EQ(c.integer("Manager_ID"), 1);
    EXPECT_EQ(c.integer("ТипКонтакта"), crm::Potential);
    Query k(db(), QStringLiteral("select Группа_ID, Manager_ID from Клиенты"));
    k.open();
    // The card never named a category, so this value can only come from the row marked as default.
    EXPECT_EQ(k.integer("Группа_ID"), categories[1]);
    EXPECT_EQ(k.integer("Manager_ID"), 1);
    EXPECT_EQ(logActions().filter(QStringLiteral("Создание")).size(), 4);
}

TEST_P(CrmTest, SearchFindsTypedTextAsItIs)
{
    // The names come in near pairs to expose wildcards. If "_" were passed to LIKE unescaped it
    // would find "aXb" as well as "a_b", and a bare "%" would find all seven names instead of the
    // single "100% скидка".
    const QStringList fixture = {QStringLiteral("O'Brien"), QStringLiteral("100% скидка"), QStringLiteral("a_b"),
                                 QStringLiteral("x' or '1'='1"), QStringLiteral("Обычный"), QStringLiteral("aXb"),
                                 QStringLiteral("100 скидка")};
    // The address repeats the name after a prefix, so a keyword that includes the prefix can match
    // the address but not the name.
    for (const QString& n : fixture)
        contact(crm::Potential, n, QVariantMap{{QStringLiteral("Адрес"), QString(QStringLiteral("адрес ") + n)}});
    CrmQuery q;
    q.type = crm::Potential;
    const struct {
        const char* keyword;
        QStringList found;
    } cases[] = {
        {"'", {QStringLiteral("O'Brien"), QStringLiteral("x' or '1'='1")}},
        {"%", {QStringLiteral("100% скидка")}},
        {"_", {QStringLiteral("a_b")}},
        {"' or '1'='1", {QStringLiteral("x' or '1'='1")}},
        {"'; delete from CRM_контакты; --", {}},
        {"обычн", {QStringLiteral("Обычный")}},
        {"", fixture},
    };
    for (const auto& c : cases) {
        q.keyword = QString::fromUtf8(c.keyword);
        QStringList expected = c.found;
        // Both lists are sorted the same way because this test is about which rows are found; the
        // order of punctuation and letters may differ between databases.
        expected.sort(Qt::CaseInsensitive);
        QStringList got = names(q);
        got.sort(Qt::CaseInsensitive);
        EXPECT_EQ(got, expected) << c.keyword;
    }
    // The keyword that carries a delete statement must have been searched for as text, so the
    // contacts are all still there.
    EXPECT_EQ(count(QStringLiteral("select ID from CRM_контакты")), fixture.size());
    // The address only when its box is ticked; no box ticked searches the name.
    q.keyword = QStringLiteral("адрес O'B");
    // "адрес O'B" occurs in the address of O'Brien but in no name, so nothing is found until
    // byAddress is set.
    EXPECT_TRUE(names(q).isEmpty());
    q.byAddress = true;
    EXPECT_EQ(names(q), QStringList{QStringLiteral("O'Brien")});
    q.byName = q.byPhone = q.byMail = q.byAddress = false;
    q.keyword = QStringLiteral("aXb");
    EXPECT_EQ(names(q), QStringList{QStringLiteral("aXb")});
}

TEST_P(CrmTest, OtherUsersPersonalContactsStayTheirs)
{
    const int common = contact(crm::Potential, QStringLiteral("Общий"));
    const int mine = contact(crm::Potential, QStringLiteral("Мой"), {{QStringLiteral("Личный"), yes()}});
    const int theirs = contact(crm::Potential, QStringLiteral("Чужой"),
                               {{QStringLiteral("Личный"), yes()}, {QStringLiteral("User_ID"), petrov}});
    // A null Личный must count as common. The row is expected in the full list and in the common
    // scope but not in the personal one, and Load must still open it.
    const int legacy = contact(crm::Potential, QStringLiteral("Без отметки"), {{QStringLiteral("Личный"), QVariant()}});
    CrmQuery q;
    q.type = crm::Potential;
    QStringList all = names(q);
    // Expected in alphabetical order, although the contacts were inserted in another.
    EXPECT_EQ(all, (QStringList{QStringLiteral("Без отметки"), QStringLiteral("Мой"), QStringLiteral("Общий")}));
    q.scope = crm::Scope::Common;
    EXPECT_EQ(names(q), (QStringList{QStringLiteral("Без отметки"), QStringLiteral("Общий")}));
    q.scope = crm::Scope::Personal;
    EXPECT_EQ(names(q), QStringList{QStringLiteral("Мой")});

    CrmStore store(ctx);
    EXPECT_FALSE(store.Load(crm::Potential, theirs));
    EXPECT_TRUE(store.Load(crm::Potential, legacy));
    CrmCard forged = card(crm::Potential, QStringLiteral("Переименован"));
    // A card built by hand with someone else's ID stands for a caller that skips Load. Save,
    // Delete and the manager calls must each check the ownership themselves instead of relying on
    // the list having hidden the row.
    forged.ID = theirs;
    EXPECT_TRUE(store.Save(forged));
    EXPECT_TRUE(store.Delete(crm::Potential, theirs));
    EXPECT_TRUE(store.SetContactManager(theirs, petrov));
    EXPECT_FALSE(store.ContactManager(theirs));
    EXPECT_EQ(cell(QStringLiteral("CRM_контакты"), QStringLiteral("Контакт"), theirs).toString(), QStringLiteral("Чужой"));

    // The export lists every contact of the kind but another user's personal one.
    office::Workbook book = ContactsWorkbook(ctx, crm::Potential);
    QStringList exported;
    // Reads more rows than the three expected and skips blanks, so an extra contact in the export
    // would lengthen the list and fail the comparison.
    for (int row = 3; row <= 10; ++row)
        if (!book.sheet(1).text({row, 1}).isEmpty())
            exported << book.sheet(1).text({row, 1});
    EXPECT_EQ(exported, (QStringList{QStringLiteral("Без отметки"), QStringLiteral("Мой"), QStringLiteral("Общий")}));
    (void)common;
    (void)mine;
}

TEST_P(CrmTest, RightsAreCheckedWhereTheActionRuns)
{
    const int other = contact(crm::Other, QStringLiteral("Прочий"));
    const int c = client(QStringLiteral("Клиент"));
    // A reference into ctx, changed after the store has been built. The refusals below therefore
    // require the store to look at the rights on each call and not to keep a copy from its
    // construction.
    Rights& r = ctx.rights();
    CrmStore store(ctx);
    CrmQuery q;
    q.type = crm::Other;
    r.ACCESS_CRM_OTHER = false;
    EXPECT_TRUE(names(q).isEmpty());
    EXPECT_FALSE(store.Load(crm::Other, other));
    // Given back before the next steps. Without it the Load further down would return nothing to
    // dereference, and later refusals could stem from this right instead of the one under test.
    r.ACCESS_CRM_OTHER = true;
    r.ACCESS_EDITOR_CLT = false;
    // Creating is refused through ACCESS_EDITOR_CLT while the editing right is still granted;
    // changing the stored card is refused once ACCESS_EDITOR_CLT_EDIT is withdrawn too.
    CrmCard k = card(crm::Other, QStringLiteral("Новый"));
    EXPECT_EQ(store.Save(k).title, catalogue::AccessDenied().title);
    r.ACCESS_EDITOR_CLT_EDIT = false;
    CrmCard stored = *store.Load(crm::Other, other);
    EXPECT_TRUE(store.Save(stored));
    EXPECT_TRUE(store.MakePotential(other));
    r.ACCESS_EDITOR_CLT_DEL = false;
    EXPECT_TRUE(store.Delete(crm::Other, other));
    EXPECT_TRUE(store.Delete(crm::Client, c));
    r.ACCESS_MANAGER_EDIT = false;
    EXPECT_TRUE(store.SetContactManager(other, petrov));
    r.ACCESS_EDITOR_CLT_XLS = false;
    EXPECT_TRUE(ExportContacts(ctx, crm::Other));
    // One row of kind 3 proves three refusals at once: the new card was not added, the contact was
    // not turned into a potential client, and it was not deleted.
    EXPECT_EQ(count(QStringLiteral("select ID from CRM_контакты where ТипКонтакта=3")), 1);
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("Активно"), c).toInt() != 0, true);
    // The clients tab keeps to the user's scope of clients.
    r.ACCESS_EDITOR_CLT_EDIT = true;
    const int outside = client(QStringLiteral("Чужая область"), {{QStringLiteral("Manager_ID"), petrov}});
    // The condition is an SQL fragment that starts with " and " because it continues an existing
    // where clause. It leaves out the client just created under Петров, so both reading and saving
    // that client must fail even with the editing right restored.
    ctx.session().UserCond = QStringLiteral(" and Manager_ID=1");
    q.type = crm::Client;
    EXPECT_EQ(names(q), QStringList{QStringLiteral("Клиент")});
    EXPECT_FALSE(store.Load(crm::Client, outside));
    CrmCard forged = card(crm::Client, QStringLiteral("Захвачен"));
    forged.ID = outside;
    EXPECT_TRUE(store.Save(forged));
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("Организация"), outside).toString(),
              QStringLiteral("Чужая область"));
}

TEST_P(CrmTest, HiddenContactsOfOtherManagersClients)
{
    const int theirs = client(QStringLiteral("Чужой клиент"), {{QStringLiteral("Manager_ID"), petrov},
                                                              {QStringLiteral("КлтТел"), QStringLiteral("111")},
                                                              {QStringLiteral("EMAIL"), QStringLiteral("x@y.ru")}});
    client(QStringLiteral("Свой клиент"), {{QStringLiteral("КлтТел"), QStringLiteral("222")}});
    // With this setting on, phone and e-mail are withheld for clients managed by someone else. The
    // user's own client keeps its phone visible.
    ctx.session().HideContacts = true;
    CrmQuery q;
    q.type = crm::Client;
    const QList<CrmRow> rows = CrmStore(ctx).Search(q);
    ASSERT_EQ(rows.size(), 2);
    // The rows come sorted by name, so "Свой клиент" is row 0 although it was inserted second.
    EXPECT_EQ(rows[1].Name, QStringLiteral("Чужой клиент"));
    EXPECT_TRUE(rows[1].PhoneHidden);
    EXPECT_TRUE(rows[1].Phone.isEmpty());
    EXPECT_FALSE(rows[0].PhoneHidden);
    EXPECT_EQ(rows[0].Phone, QStringLiteral("222"));
    // A hidden phone or e-mail is not searched either: it cannot be read a
    // digit at a time.
    CrmQuery byContact = q;
    byContact.byName = false;
    byContact.byPhone = byContact.byMail = true;
    for (const char* part : {"1", "11", "111", "x@", "y.ru"}) {
        byContact.keyword = QString::fromUtf8(part);
        EXPECT_TRUE(CrmStore(ctx).Search(byContact).isEmpty()) << part;
    }
    // The control for the loop above: the same query finds the user's own client by part of "222",
    // so the empty results came from the hiding and not from a phone search that finds nothing.
    byContact.keyword = QStringLiteral("22");
    ASSERT_EQ(CrmStore(ctx).Search(byContact).size(), 1);
    EXPECT_EQ(CrmStore(ctx).Search(byContact)[0].Name, QStringLiteral("Свой клиент"));
    CrmStore store(ctx);
    std::optional<CrmCard> k = store.Load(crm::Client, theirs);
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->ContactsHidden);
    EXPECT_TRUE(k->Phone.isEmpty());
    EXPECT_TRUE(k->EMail.isEmpty());
    // Saving the card changes the rest, never the hidden phone and e-mail;
    // a planned call counts the stored phone.
    k->Address = QStringLiteral("Новый адрес");
    k->Call = true;
    k->CallTime = QDateTime(QDate(2024, 3, 4), QTime(12, 0));
    ASSERT_FALSE(store.Save(*k));
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("КлтТел"), theirs).toString(), QStringLiteral("111"));
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("EMAIL"), theirs).toString(), QStringLiteral("x@y.ru"));
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("Адрес"), theirs).toString(), QStringLiteral("Новый адрес"));
}

TEST_P(CrmTest, DeletingRemovesContactsButOnlyDeactivatesClientsAndPerformers)
{
    const int k = contact(crm::Potential, QStringLiteral("Удаляемый"));
    const int n = note(QStringLiteral("Контакт_ID"), k, QStringLiteral("звонил"));
    const int c = client(QStringLiteral("Клиент"));
    // A contact person of the client, who has to be deactivated along with the client.
    const int person = insert(QStringLiteral("Заказчики"), {{QStringLiteral("Клиент_ID"), c},
                                                             {QStringLiteral("ФИО"), QStringLiteral("Иванов")},
                                                             {QStringLiteral("Активно"), yes()}});
    const int p = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("Перевозчик")},
                                                         {QStringLiteral("Активно"), yes()}});
    CrmStore store(ctx);
    ASSERT_FALSE(store.Delete(crm::Potential, k));
    ASSERT_FALSE(store.Delete(crm::Client, c));
    ASSERT_FALSE(store.Delete(crm::Performer, p));
    // An invalid value means that the row is gone. The client, its contact person and the
    // performer keep their rows, and only their Активно flag changes.
    EXPECT_FALSE(cell(QStringLiteral("CRM_контакты"), QStringLiteral("ID"), k).isValid());
    EXPECT_FALSE(cell(QStringLiteral("Взаимоотношения"), QStringLiteral("ID"), n).isValid());
    EXPECT_FALSE(db().dialect().GetBoolValue(cell(QStringLiteral("Клиенты"), QStringLiteral("Активно"), c)));
    EXPECT_FALSE(db().dialect().GetBoolValue(cell(QStringLiteral("Заказчики"), QStringLiteral("Активно"), person)));
    EXPECT_FALSE(db().dialect().GetBoolValue(cell(QStringLiteral("Исполнители"), QStringLiteral("Активно"), p)));
    // The exact list requires one entry per deleted record, in order; the note and the contact
    // person removed along the way add none.
    EXPECT_EQ(logActions(), (QStringList{QStringLiteral("Удаление контакта Удаляемый"),
                                         QStringLiteral("Удаление Клиента Клиент"),
                                         QStringLiteral("Удаление исполнителя Перевозчик")}));
}

TEST_P(CrmTest, AClientCardOfAClientDeletedMeanwhileIsNotStoredIntoTheDeletedRow)
{
    CrmStore store(ctx);
    CrmCard k = card(crm::Client, QStringLiteral("Клен"));
    // Save puts the new row's ID into k. The card keeps it after the deletion, so the second save
    // aims at the deactivated row and is not a creation.
    ASSERT_FALSE(store.Save(k));
    // Another workstation deletes the client while the card is open.
    ASSERT_FALSE(store.Delete(crm::Client, k.ID));
    // The new name is free, so a name clash cannot be the cause of the refusal.
    k.Name = QStringLiteral("Клен и Ко");
    k.Notes = QStringLiteral("договорились");
    const Refusal refused = store.Save(k);
    EXPECT_EQ(refused.title, "Ошибка сохранения");
    EXPECT_EQ(refused.html, client_texts::Gone);
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("Организация"), k.ID).toString(), "Клен");
    EXPECT_FALSE(db().dialect().GetBoolValue(cell(QStringLiteral("Клиенты"), QStringLiteral("Активно"), k.ID)));
}

TEST_P(CrmTest, APerformerCardOfAPerformerDeletedMeanwhileIsRefusedAsDeleted)
{
    CrmStore store(ctx);
    CrmCard k = card(crm::Performer, QStringLiteral("Ясень"));
    ASSERT_FALSE(store.Save(k));
    // Another workstation deletes the performer while the card is open.
    ASSERT_FALSE(store.Delete(crm::Performer, k.ID));
    // As with the client, a free name rules out a clash, and the name read back afterwards must be
    // the old one.
    k.Name = QStringLiteral("Ясень и Ко");
    k.Notes = QStringLiteral("договорились");
    const Refusal refused = store.Save(k);
    EXPECT_EQ(refused.title, "Ошибка сохранения");
    EXPECT_EQ(refused.html, "Исполнитель <b>удален</b> другим пользователем.");
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), k.ID).toString(), "Ясень");
    EXPECT_FALSE(db().dialect().GetBoolValue(cell(QStringLiteral("Исполнители"), QStringLiteral("Активно"), k.ID)));
}

TEST_P(CrmTest, ManagerAndKindOfAContact)
{
    const int k = contact(crm::Other, QStringLiteral("Прочий"));
    const int n = note(QStringLiteral("Контакт_ID"), k, QStringLiteral("история"));
    CrmStore store(ctx);
    ASSERT_FALSE(store.SetContactManager(k, petrov));
    EXPECT_EQ(store.ContactManager(k), petrov);
    // Manager 0 means none: setting it is allowed and it reads back as 0.
    ASSERT_FALSE(store.SetContactManager(k, 0));
    EXPECT_EQ(store.ContactManager(k), 0);
    ASSERT_FALSE(store.MakePotential(k));
    EXPECT_EQ(cell(QStringLiteral("CRM_контакты"), QStringLiteral("ТипКонтакта"), k).toInt(), crm::Potential);
    // The change of kind happens in the same row, so the contact keeps its ID and the note stays
    // attached without being touched.
    EXPECT_EQ(cell(QStringLiteral("Взаимоотношения"), QStringLiteral("Контакт_ID"), n).toInt(), k);
    // A potential client is no other contact any more.
    EXPECT_TRUE(store.MakePotential(k));
}

// ---- Conversions -------------------------------------------------------------------------

TEST_P(CrmTest, ClientBecomesPotentialInOneStep)
{
    const int c = client(QStringLiteral("Бывший клиент"), {{QStringLiteral("КлтТел"), QStringLiteral("123")}});
    const int n1 = note(QStringLiteral("Клиент_ID"), c, QStringLiteral("первая"));
    const int n2 = note(QStringLiteral("Клиент_ID"), c, QStringLiteral("вторая"));
    CrmStore store(ctx);
    CrmCard k = *store.Load(crm::Client, c);
    // A loaded client card is turned into a request for a new contact: ID 0 asks for a new row,
    // FromClient says whose notes to take over, and DeleteClient asks for that client to be
    // deactivated in the same save.
    k.Type = crm::Potential;
    k.ID = 0;
    k.FromClient = c;
    k.DeleteClient = true;
    ASSERT_FALSE(store.Save(k));
    EXPECT_FALSE(db().dialect().GetBoolValue(cell(QStringLiteral("Клиенты"), QStringLiteral("Активно"), c)));
    EXPECT_EQ(cell(QStringLiteral("CRM_контакты"), QStringLiteral("Контакт"), k.ID).toString(),
              QStringLiteral("Бывший клиент"));
    // Name and phone were not edited after Load, yet both must be written, because the contact's
    // row is new.
    EXPECT_EQ(cell(QStringLiteral("CRM_контакты"), QStringLiteral("КонтактТел"), k.ID).toString(), QStringLiteral("123"));
    // A note belongs to one owner at a time, so the move has to fill Контакт_ID and clear
    // Клиент_ID as well.
    for (int n : {n1, n2}) {
        EXPECT_EQ(cell(QStringLiteral("Взаимоотношения"), QStringLiteral("Контакт_ID"), n).toInt(), k.ID);
        EXPECT_TRUE(cell(QStringLiteral("Взаимоотношения"), QStringLiteral("Клиент_ID"), n).isNull());
    }
}

TEST_P(CrmTest, AFailedConversionLeavesTheClientWhole)
{
    const int c = client(QStringLiteral("Клиент"));
    const int n = note(QStringLiteral("Клиент_ID"), c, QStringLiteral("история"));
    // Takes the client's name among the contacts, so that the first attempt fails at the name
    // check.
    contact(crm::Other, QStringLiteral("Клиент"));
    CrmStore store(ctx);
    CrmCard k = *store.Load(crm::Client, c);
    k.Type = crm::Potential;
    k.ID = 0;
    k.FromClient = c;
    k.DeleteClient = true;
    // The name is taken: nothing changes.
    EXPECT_EQ(store.Save(k).html, crm_texts::ContactExists);
    // The client's removal is refused after the contact was written: the
    // contact goes again, the client and its notes stay.
    k.Name = QStringLiteral("Клиент 2");
    ctx.rights().ACCESS_EDITOR_CLT_DEL = false;
    EXPECT_TRUE(store.Save(k));
    // The ID given to the undone contact must be taken back, or a repeated save would try to
    // change a row that no longer exists.
    EXPECT_EQ(k.ID, 0);
    EXPECT_TRUE(db().dialect().GetBoolValue(cell(QStringLiteral("Клиенты"), QStringLiteral("Активно"), c)));
    EXPECT_EQ(cell(QStringLiteral("Взаимоотношения"), QStringLiteral("Клиент_ID"), n).toInt(), c);
    // The one contact is the one that held the name from the start. The log must be empty too, so
    // the creation entry is undone together with the contact.
    EXPECT_EQ(count(QStringLiteral("select ID from CRM_контакты")), 1);
    EXPECT_TRUE(logActions().isEmpty());
}

TEST_P(CrmTest, ContactBecomesClientWithTheClientsSave)
{
    const int k = contact(crm::Potential, QStringLiteral("Перспективный"));
    const int n = note(QStringLiteral("Контакт_ID"), k, QStringLiteral("история"));
    ClientRecord r;
    r.Organization = QStringLiteral("Перспективный");
    r.Group = QStringLiteral("Постоянные");
    // The client's ID is not known until its row is written, so the move is passed in as a
    // callback that the save runs with the new ID. The last argument, true, asks for the contact
    // to be deleted once its notes have moved.
    ClientStore::SaveRequest request{1, false, [this, k](int clientId) {
                                         CrmStore(ctx).MoveContactToClient(k, clientId, true);
                                     }};
    ASSERT_FALSE(ClientStore(ctx).Save(r, request));
    EXPECT_FALSE(cell(QStringLiteral("CRM_контакты"), QStringLiteral("ID"), k).isValid());
    EXPECT_EQ(cell(QStringLiteral("Взаимоотношения"), QStringLiteral("Клиент_ID"), n).toInt(), r.ID);
    EXPECT_TRUE(cell(QStringLiteral("Взаимоотношения"), QStringLiteral("Контакт_ID"), n).isNull());
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("Группа_ID"), r.ID).toInt(), categories[1]);
}

TEST_P(CrmTest, AFailedClientSaveLeavesTheContactWhole)
{
    const int k = contact(crm::Potential, QStringLiteral("Перспективный"));
    const int n = note(QStringLiteral("Контакт_ID"), k, QStringLiteral("история"));
    ClientRecord r;
    r.Organization = QStringLiteral("Перспективный");
    r.Group = QStringLiteral("Постоянные");
    ClientStore::SaveRequest request{1, false, [this, k](int clientId) {
                                         CrmStore(ctx).MoveContactToClient(k, clientId, true);
                                         // Thrown after the move has finished, so at that moment
                                         // the client exists, the notes are relinked and the
                                         // contact is deleted. The save must undo all three and
                                         // let the exception through to the caller.
                                         throw std::runtime_error("оборвалось");
                                     }};
    EXPECT_THROW(ClientStore(ctx).Save(r, request), std::runtime_error);
    EXPECT_EQ(count(QStringLiteral("select ID from Клиенты where Организация='Перспективный'")), 0);
    EXPECT_EQ(cell(QStringLiteral("CRM_контакты"), QStringLiteral("Контакт"), k).toString(), QStringLiteral("Перспективный"));
    EXPECT_EQ(cell(QStringLiteral("Взаимоотношения"), QStringLiteral("Контакт_ID"), n).toInt(), k);
    // Without the right to delete contacts, the contact stays and only the
    // notes move.
    ctx.rights().ACCESS_EDITOR_CLT_DEL = false;
    // The failed save may have left an ID in r. Zero makes the retry a creation again and not a
    // change to the client that was rolled back.
    r.ID = 0;
    // The same move without the exception. The missing right must not fail the client's save,
    // although it does refuse a direct Delete of a contact.
    request.storeWith = [this, k](int clientId) { CrmStore(ctx).MoveContactToClient(k, clientId, true); };
    ASSERT_FALSE(ClientStore(ctx).Save(r, request));
    EXPECT_TRUE(cell(QStringLiteral("CRM_контакты"), QStringLiteral("ID"), k).isValid());
    EXPECT_EQ(cell(QStringLiteral("Взаимоотношения"), QStringLiteral("Клиент_ID"), n).toInt(), r.ID);
}

TEST_P(CrmTest, ContactBecomesPerformerWithThePerformersSave)
{
    const int k = contact(crm::Other, QStringLiteral("Перевозчик Ко"));
    const int n = note(QStringLiteral("Контакт_ID"), k, QStringLiteral("история"));
    Performer p;
    p.Name = QStringLiteral("Перевозчик Ко");
    p.Category = QStringLiteral("Город");
    // A failure inside the save leaves the contact and its notes as they were.
    auto failing = [this, k](int id) {
        CrmStore(ctx).MoveContactToPerformer(k, id, true);
        throw std::runtime_error("оборвалось");
    };
    EXPECT_THROW(PerformerStore(ctx).Save(p, false, failing), std::runtime_error);
    EXPECT_EQ(count(QStringLiteral("select ID from Исполнители where Исполнитель='Перевозчик Ко'")), 0);
    EXPECT_EQ(cell(QStringLiteral("Взаимоотношения"), QStringLiteral("Контакт_ID"), n).toInt(), k);
    EXPECT_TRUE(cell(QStringLiteral("CRM_контакты"), QStringLiteral("ID"), k).isValid());
    // Reset for the same reason as with the client: the second attempt has to insert a new
    // performer.
    p.ID = 0;
    const PerformerSaveResult r =
        PerformerStore(ctx).Save(p, false, [this, k](int id) { CrmStore(ctx).MoveContactToPerformer(k, id, true); });
    // This save reports success through the stored flag of its result, so the sense is the reverse
    // of the Refusal checks used elsewhere.
    ASSERT_TRUE(r.stored);
    EXPECT_FALSE(cell(QStringLiteral("CRM_контакты"), QStringLiteral("ID"), k).isValid());
    EXPECT_EQ(cell(QStringLiteral("Взаимоотношения"), QStringLiteral("Исполнитель_ID"), n).toInt(), p.ID);
    EXPECT_TRUE(cell(QStringLiteral("Взаимоотношения"), QStringLiteral("Контакт_ID"), n).isNull());
}

// The client or performer card elsewhere changes the address and the phone
// while the CRM card of the same client or performer is open: the CRM
// card's save of a planned call and its notes keeps them rather than
// writing back the ones it had read.
TEST_P(CrmTest, TheCrmCardWritesOnlyWhatWasChangedInIt)
{
    const int clientId = client(QStringLiteral("ООО Альфа"), {{QStringLiteral("КлтТел"), QStringLiteral("+7 900 000-00-01")},
                                                             {QStringLiteral("Адрес"), QStringLiteral("Старый адрес")}});
    const int performerId = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Бета")},
                                                                    {QStringLiteral("ИспТел"), QStringLiteral("+7 900 000-00-02")},
                                                                    {QStringLiteral("ИспАдрес"), QStringLiteral("Старый адрес")},
                                                                    {QStringLiteral("Активно"), yes()}});
    const QDateTime call(QDate(2024, 3, 4), QTime(15, 20));
    // Each tuple names the table and columns of one kind, so the same steps run for a client and a
    // performer. The notes, for instance, are kept in Контакты for the one and in Примечание for
    // the other.
    for (const auto& [type, id, table, phone, address, notes] :
         {std::tuple{crm::Client, clientId, QStringLiteral("Клиенты"), QStringLiteral("КлтТел"), QStringLiteral("Адрес"),
                     QStringLiteral("Контакты")},
          std::tuple{crm::Performer, performerId, QStringLiteral("Исполнители"), QStringLiteral("ИспТел"),
                     QStringLiteral("ИспАдрес"), QStringLiteral("Примечание")}}) {
        std::optional<CrmCard> k = CrmStore(ctx).Load(type, id);
        ASSERT_TRUE(k) << type;
        // Written straight to the table after Load, so k still holds the old phone and address and
        // the store has had no notice of the change.
        Query(db(), QStringLiteral("update %1 set %2='+7 911 111-11-11', %3='Новый адрес' where ID=:ID").arg(table, phone, address))
            .bind("ID", id)
            .exec();
        k->Call = true;
        k->CallTime = call;
        k->Notes = QStringLiteral("перезвонить");
        ASSERT_FALSE(CrmStore(ctx).Save(*k)) << type;
        Query q(db(), QStringLiteral("select %1, %2, %3, Позвонить from %4 where ID=:ID").arg(phone, address, notes, table));
        q.bind("ID", id).open();
        // If Save wrote back the whole card, the phone and address would return to the values read
        // by Load. Keeping the new ones means that Save tells the fields edited in the card from
        // those merely read.
        EXPECT_EQ(q.str(phone), "+7 911 111-11-11") << type;
        EXPECT_EQ(q.str(address), "Новый адрес") << type;
        EXPECT_EQ(q.str(notes), "перезвонить") << type;
        EXPECT_TRUE(q.boolean(QStringLiteral("Позвонить"))) << type;
    }
}
