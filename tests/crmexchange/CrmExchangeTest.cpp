// The exchange with the outside CRM on both databases, against a fake
// service over HTTPS: the lists loaded and merged by their links, the
// import (one transaction; new rows linked by the IDs of their inserts; a
// company the program keeps as a performer not made a client; employees
// inactive without a login or password; only changed fields written; a bad
// cell storing nothing), the export (new ids stored, companies before their
// contacts and requisites, orders and invoices with their look-ups, the
// waybill and payment order only after their invoice, an error status
// ending the run) and the right the exchange needs.
#include "FakeCrm.h"

#include "crmexchange/CrmConnection.h"
#include "crmexchange/CrmExchange.h"
#include "crmexchange/CrmLists.h"
#include "documents/DocumentsFixture.h"
#include "platform/db/Query.h"
#include "support/MemorySecretStore.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::crmexchange;
using db::Query;
using kv::test::CrmRecord;
using kv::test::FakeCrm;

// Drives the list refresh, the import and the export end to end, with a test database on one side
// and an in-process fake CRM on the other. A test seeds rows through the helpers and records
// through crm.add, calls refresh() to authorize and fill the shared lists, then runs ImportLists
// or ExportLists on those same lists. Results are read back from the tables, the action log, the
// lists and the requests the fake received. The lists carry state from one call to the next, so
// whether a test refreshes between two runs is part of what it checks.
class CrmExchangeTest : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the firm row and the context changed below belong
        // to the fixture it prepares.
        DocumentsTest::SetUp();
        // Granted here for the whole class, since import and export both throw CrmError without
        // it; the test of the right takes it away again.
        ctx.rights().ACCESS_CONTROL_USER = true;
        ctx.setSecretStore(secrets);
        ctx.setMessages(messages);
        fillFirm();
        // Firm 1 is active and has link 0, so an export has one firm to add as
        // references.organizations, and a link other than 0 afterwards can only have come from
        // that run.
        update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Active"), yes()}, {QStringLiteral("RBS_ID"), 0}});
        // The fake's address goes into both the connection and the settings, while the login and
        // password are given to the connection alone.
        connection.Url = crm.url();
        connection.Authorization = {{}, crm.login, crm.password};
        settings.url = crm.url();
    }
    // Inserts an active client and returns its row ID. A link of 0 means the CRM does not know the
    // client; any other value is matched with the id of a CRM company. Every client gets the same
    // INN and KPP, which gives an export requisites to send and lets a test see whether an import
    // wiped them.
    int client(const QString& name, int link)
    {
        return insert(QStringLiteral("Клиенты"), {{QStringLiteral("Организация"), name},
                                                  {QStringLiteral("ИННКПП"), QStringLiteral("7712345678/771201001")},
                                                  {QStringLiteral("Группа_ID"), 0},
                                                  {QStringLiteral("RBS_ID"), link},
                                                  {QStringLiteral("Активно"), yes()}});
    }
    // Inserts an active performer and returns its row ID. Its link is matched with the ids of
    // references.companies, the same CRM list that clients use, so one company can belong to a
    // performer instead of a client.
    int performer(const QString& name, int link)
    {
        return insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), name},
                                                      {QStringLiteral("RBS_ID"), link},
                                                      {QStringLiteral("Активно"), yes()}});
    }
    // Authorizes and then reloads all lists from the database and the fake. Authorize gives a
    // false value on success. The assertion stands in a helper, so when it fails it leaves only
    // refresh(), and the calling test goes on with the lists as they were.
    void refresh()
    {
        ASSERT_FALSE(connection.Authorize());
        // Each message is kept in told as title, bar, text. Nothing is cleared here, so messages
        // of several refreshes and exports add up until a test clears them itself.
        RefreshLists(ctx, connection, settings, lists, {{}, [this](const QString& t, const QString& h) { told << t + u'|' + h; }});
    }
    // Collects the CRM ids of the rows that have no row in the program: column 0 holds the
    // program's ID and is empty for them, column 1 holds the CRM's id. The result is sorted as
    // text, so a comparison does not depend on the order in which the lists were merged.
    QStringList remoteOnly(ListId id) const
    {
        QStringList out;
        for (const QStringList& r : lists[id].rows)
            if (r[0].isEmpty())
                out << r[1];
        out.sort();
        return out;
    }
    // Counts the rows a query returns. Tests expect 1 rather than "some", so that a record made
    // twice fails as well as a missing one.
    int rows(const QString& sql)
    {
        Query q(db(), sql);
        q.open();
        return q.recordCount();
    }

    std::shared_ptr<test::MemorySecretStore> secrets = std::make_shared<test::MemorySecretStore>();
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    // Declared before the connection on purpose: members are destroyed in reverse order, so the
    // fake service outlives the connection that talks to it.
    FakeCrm crm;
    CrmConnection connection;
    CrmSettings settings;
    CrmLists lists;
    QStringList told;
};

// One record of each kind is put through refresh, import, a repeated import and a second refresh
// with import. The seeds are chosen so that every company and contact takes a different path
// through the merge.
TEST_P(CrmExchangeTest, RefreshMergesByLinksAndImportCreatesEachRemoteRecordOnce)
{
    // The first client has no partner in the CRM, the second is joined to company 10, and the
    // performer holds the link of company 12. Only company 11 is therefore left to become a new
    // client.
    const int local = client(QStringLiteral("АО Север"), 0);
    const int linked = client(QStringLiteral("ООО Юг"), 10);
    performer(QStringLiteral("ИП Перевозчик"), 12);
    // Ids are plain digits and are read as Latin-1; names hold Cyrillic and must be decoded as
    // UTF-8, or the later comparisons of names would fail.
    const auto company = [](const char* id, const char* name) {
        return CrmRecord{{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("name"), QString::fromUtf8(name)},
                         {QStringLiteral("address"), QStringLiteral("Москва")}, {QStringLiteral("phone"), QStringLiteral("+7 495 000")},
                         {QStringLiteral("email"), QStringLiteral("a@b.ru")}};
    };
    // The CRM's name for company 10 differs from the program's, so the merged row shows which side
    // won.
    crm.add(QStringLiteral("references.companies"), company("10", "ООО Юг (в CRM)"));
    crm.add(QStringLiteral("references.companies"), company("11", "ООО Новый"));
    crm.add(QStringLiteral("references.companies"), company("12", "ИП Перевозчик"));
    const auto contact = [](const char* id, const char* owner, const char* name) {
        return CrmRecord{{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("owner"), QString::fromLatin1(owner)},
                         {QStringLiteral("name"), QString::fromUtf8(name)}, {QStringLiteral("phone"), QStringLiteral("111")},
                         {QStringLiteral("mobile"), QStringLiteral("222")}};
    };
    // Three owners, three outcomes: contact 20 belongs to company 11, whose client does not exist
    // until this very import; contact 21 has owner 0 and is dropped by the refresh; contact 22
    // names company 99, which nobody has, so it is listed but not imported.
    crm.add(QStringLiteral("references.contacts"), contact("20", "11", "Иванов"));
    crm.add(QStringLiteral("references.contacts"), contact("21", "0", "Никто"));
    crm.add(QStringLiteral("references.contacts"), contact("22", "99", "Чужой"));
    crm.add(QStringLiteral("references.employees"), {{QStringLiteral("id"), QStringLiteral("30")}, {QStringLiteral("name"), QStringLiteral("Сидоров")}});
    // The figures are picked for the cells checked below: 4.2 x 2 x 2 gives a volume of 16.8, a
    // tonnage of 0 must turn into an empty cell, and the ISO date must come out as day, month and
    // year.
    crm.add(QStringLiteral("references.transports"), {{QStringLiteral("id"), QStringLiteral("40")}, {QStringLiteral("model"), QStringLiteral("ГАЗель")},
                                                      {QStringLiteral("gos_number"), QStringLiteral("А123ВС77")}, {QStringLiteral("length"), QStringLiteral("4.2")},
                                                      {QStringLiteral("width"), QStringLiteral("2")}, {QStringLiteral("height"), QStringLiteral("2")},
                                                      {QStringLiteral("tonnage"), QStringLiteral("0")}, {QStringLiteral("tachograph"), QStringLiteral("1")},
                                                      {QStringLiteral("date_sanitation"), QStringLiteral("2023-01-05")}});
    // The series has two spaces inside on purpose; they have to shrink to one in the passport text
    // the import stores.
    crm.add(QStringLiteral("references.drivers"), {{QStringLiteral("id"), QStringLiteral("50")}, {QStringLiteral("name"), QStringLiteral("Петров")},
                                                   {QStringLiteral("phone"), QStringLiteral("333")}, {QStringLiteral("passport_series"), QStringLiteral("45  10")},
                                                   {QStringLiteral("passport_number"), QStringLiteral("123456")},
                                                   {QStringLiteral("passport_date"), QStringLiteral("2010-02-01")}});
    refresh();
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    // Linked rows keep the program's values; the CRM's own records are added.
    const CrmList& clients = lists[ListId::Clients];
    // The row is looked up by the program's ID in column 0, and column 2 holds the name. Without
    // the CRM's priority the merge keeps the local name, not the one with "(в CRM)".
    EXPECT_EQ(clients.rows[clients.find(0, QString::number(linked))][2], u"ООО Юг");
    // Company 10 is absent because a client is linked to it. Company 12 is still listed here
    // although a performer has its link; it is the import that leaves it out.
    EXPECT_EQ(remoteOnly(ListId::Clients), QStringList({QStringLiteral("11"), QStringLiteral("12")}));
    EXPECT_EQ(remoteOnly(ListId::Contacts), QStringList({QStringLiteral("20"), QStringLiteral("22")}));
    const CrmList& vehicles = lists[ListId::Transport];
    ASSERT_EQ(vehicles.rows.size(), 1);
    // Numbers in the list are text with a decimal comma: 4.2 from the service becomes 4,2, and the
    // volume is worked out from the three sizes and written with two decimals as 16,80.
    EXPECT_EQ(vehicles.rows[0][5], u"4,2");
    EXPECT_EQ(vehicles.rows[0][8], u"16,80");
    // A tonnage of 0 is shown as an empty cell, and the import then stores it as NULL instead of
    // 0.
    EXPECT_EQ(vehicles.rows[0][9], u"");
    EXPECT_EQ(vehicles.rows[0][11], u"05.01.2023");

    const ImportResult r = ImportLists(ctx, lists, settings);
    EXPECT_EQ(r.added, 5);  // client 11, contact 20, vehicle, driver, employee
    EXPECT_EQ(r.updated, 0);
    // One client for company 11, none for the performer's company 12.
    EXPECT_EQ(rows(QStringLiteral("select ID from Клиенты where RBS_ID=11")), 1);
    EXPECT_EQ(rows(QStringLiteral("select ID from Клиенты where RBS_ID=12")), 0);
    // The new client's ID is the insert's own, also in the list and the contact.
    Query c(db(), QStringLiteral("select ID from Клиенты where RBS_ID=11"));
    c.open();
    const int newClient = c.integer(QStringLiteral("ID"));
    // The row is found by its CRM id in column 1 and must now carry the new program ID in column
    // 0. The import writes the ID back into the list, and that is what keeps a repeated import
    // without a refresh from creating the client again.
    EXPECT_EQ(lists[ListId::Clients].rows[lists[ListId::Clients].find(1, QStringLiteral("11"))][0], QString::number(newClient));
    Query k(db(), QStringLiteral("select Клиент_ID, Телефон from Заказчики where RBS_ID=20"));
    k.open();
    ASSERT_FALSE(k.eof());
    // The contact named its owner by the CRM id 11. The import has to turn it into the ID of a
    // client inserted earlier in the same run, so clients must be stored before contacts.
    EXPECT_EQ(k.integer(QStringLiteral("Клиент_ID")), newClient);
    // Phone and mobile share one column, one number to a line, phone first.
    EXPECT_EQ(k.str(QStringLiteral("Телефон")), u"111\n222");
    EXPECT_EQ(rows(QStringLiteral("select ID from Заказчики where RBS_ID=22")), 0);
    // The employee waits, inactive, without a login or password.
    Query u(db(), QStringLiteral("select * from Пользователи where RBS_ID=30"));
    u.open();
    ASSERT_FALSE(u.eof());
    EXPECT_FALSE(u.boolean(QStringLiteral("Active")));
    EXPECT_EQ(u.str(QStringLiteral("Логин")), u"");
    EXPECT_EQ(u.str(QStringLiteral("Пароль")), u"");
    EXPECT_EQ(u.integer(QStringLiteral("Status_ID")), 3);
    Query v(db(), QStringLiteral("select * from Авто where RBS_ID=40"));
    v.open();
    // The cell "4,2" is parsed back into the number 4.2, so the decimal comma of the list does not
    // reach the column.
    EXPECT_DOUBLE_EQ(v.number(QStringLiteral("Длина")), 4.2);
    EXPECT_TRUE(v.isNull(QStringLiteral("ГП")));
    EXPECT_TRUE(v.boolean(QStringLiteral("Tach")));
    // The CRM record names no performer for the vehicle, and the column then holds -1 instead of 0
    // or NULL.
    EXPECT_EQ(v.integer(QStringLiteral("Исполнитель_ID")), -1);
    Query d(db(), QStringLiteral("select Паспорт from Водители where RBS_ID=50"));
    d.open();
    // The passport is one text of several lines: the series with its inner spaces reduced to one,
    // two spaces, the number, then the date on the next line. The three trailing line breaks are
    // part of the stored value and count in the comparison.
    EXPECT_EQ(d.str(QStringLiteral("Паспорт")), QStringLiteral("45 10  123456\n01.02.2010\n\n\n"));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Импорт Клиента из РБС ООО Новый")));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Импорт сотрудника из РБС Сидоров")));
    // The program's names stay, nothing is updated without the box.
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("Организация"), linked).toString(), u"ООО Юг");
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("Организация"), local).toString(), u"АО Север");

    // Again, and after a new refresh: nothing is created twice (the
    // inactive employee included).
    const int logged = int(logActions().size());
    // This call uses the lists as the first import left them, so it depends on the IDs written
    // back into them. The call after refresh() depends on the links stored in the database
    // instead.
    EXPECT_EQ(ImportLists(ctx, lists, settings).added, 0);
    refresh();
    EXPECT_EQ(ImportLists(ctx, lists, settings).added, 0);
    EXPECT_EQ(rows(QStringLiteral("select ID from Пользователи where RBS_ID=30")), 1);
    EXPECT_EQ(rows(QStringLiteral("select ID from Клиенты where RBS_ID=11")), 1);
    EXPECT_EQ(int(logActions().size()), logged);
}

// Three linked rows cover the cases: a client whose CRM name differs, a client equal to its CRM
// record in every field the record has, and a performer with a new name. The import runs once
// without the update box and once with it.
TEST_P(CrmExchangeTest, UpdatesWriteOnlyTheFieldsThatChanged)
{
    const int linked = client(QStringLiteral("ООО Юг"), 10);
    const int same = client(QStringLiteral("АО Тот же"), 13);
    // Fills client 13 with exactly the address, phone and e-mail its CRM record has, so an update
    // that writes without comparing would show up as a log entry for it.
    update(QStringLiteral("Клиенты"), same, {{QStringLiteral("Адрес"), QStringLiteral("Москва")}, {QStringLiteral("КлтТел"), QStringLiteral("1")},
                                             {QStringLiteral("EMAIL"), QStringLiteral("x@y.ru")}});
    const int worker = performer(QStringLiteral("ИП Старое"), 14);
    crm.add(QStringLiteral("references.companies"), {{QStringLiteral("id"), QStringLiteral("10")}, {QStringLiteral("name"), QStringLiteral("ООО Юг-Новый")}});
    crm.add(QStringLiteral("references.companies"), {{QStringLiteral("id"), QStringLiteral("13")}, {QStringLiteral("name"), QStringLiteral("АО Тот же")},
                                                     {QStringLiteral("address"), QStringLiteral("Москва")}, {QStringLiteral("phone"), QStringLiteral("1")},
                                                     {QStringLiteral("email"), QStringLiteral("x@y.ru")}});
    crm.add(QStringLiteral("references.companies"), {{QStringLiteral("id"), QStringLiteral("14")}, {QStringLiteral("name"), QStringLiteral("ИП Новое")}});
    // Without the box, performers are not rewritten either.
    refresh();
    EXPECT_EQ(ImportLists(ctx, lists, settings).updated, 0);
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), worker).toString(), u"ИП Старое");
    // With the box and the CRM's priority.
    settings.updateData = true;
    settings.mode = 1;
    refresh();
    const ImportResult r = ImportLists(ctx, lists, settings);
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("Организация"), linked).toString(), u"ООО Юг-Новый");
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), worker).toString(), u"ИП Новое");
    const QStringList log = logActions();
    EXPECT_TRUE(log.contains(QStringLiteral("Обновление Клиента из РБС ООО Юг-Новый")));
    // Client 13 is the same on both sides, so it must not be written or logged, even with the box
    // set and the CRM's priority.
    EXPECT_FALSE(log.contains(QStringLiteral("Обновление Клиента из РБС АО Тот же")));
    // The counter is compared with the number of log entries that contain the word for an update,
    // which covers clients and performers together: each counted update leaves exactly one entry.
    EXPECT_EQ(r.updated, int(log.filter(QStringLiteral("Обновление")).size()));
    // The requisites of the CRM (none here) leave the client's INN as it was.
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("ИННКПП"), linked).toString(), u"7712345678/771201001");
}

// The list rows are a snapshot, and a row may be edited elsewhere between the refresh and the
// import. The test edits fields in that gap and expects the import to write only what the CRM
// really changes, never the old value of the snapshot.
TEST_P(CrmExchangeTest, AnImportKeepsWhatAnotherWorkstationChangedSinceTheRefresh)
{
    const int linked = client(QStringLiteral("ООО Юг"), 10);
    const int local = client(QStringLiteral("АО Север"), 0);
    const int worker = performer(QStringLiteral("ИП Старое"), 14);
    // The CRM renames the client; the phones it holds are the program's.
    crm.add(QStringLiteral("references.companies"), {{QStringLiteral("id"), QStringLiteral("10")}, {QStringLiteral("name"), QStringLiteral("ООО Юг-Новый")},
                                                     {QStringLiteral("phone"), QStringLiteral("1")}});
    // The performer's name and phone are the same in the CRM and in the program at refresh time,
    // so the import has no reason to touch this row at all.
    crm.add(QStringLiteral("references.companies"), {{QStringLiteral("id"), QStringLiteral("14")}, {QStringLiteral("name"), QStringLiteral("ИП Старое")},
                                                     {QStringLiteral("phone"), QStringLiteral("2")}});
    settings.updateData = true;
    // Both priorities are tried: the edits made in the gap must survive in either, while the
    // client's name depends on the mode.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        settings.mode = mode;
        // Puts back the name and the phones before each refresh. The pass with mode 0 leaves 999
        // and 555 behind, and without the reset mode 1 would start from phones that already differ
        // from the CRM's.
        update(QStringLiteral("Клиенты"), linked, {{QStringLiteral("Организация"), QStringLiteral("ООО Юг")}, {QStringLiteral("КлтТел"), QStringLiteral("1")}});
        update(QStringLiteral("Исполнители"), worker, {{QStringLiteral("ИспТел"), QStringLiteral("2")}});
        refresh();
        // Meanwhile, in the cards of another workstation.
        update(QStringLiteral("Клиенты"), linked, {{QStringLiteral("КлтТел"), QStringLiteral("999")}});
        // This client has no link, so no CRM record speaks about it; a new address shows that the
        // import does not save the stale rows of local clients either.
        update(QStringLiteral("Клиенты"), local, {{QStringLiteral("Адрес"), QStringLiteral("Тверь")}});
        update(QStringLiteral("Исполнители"), worker, {{QStringLiteral("ИспТел"), QStringLiteral("555")}});
        ImportLists(ctx, lists, settings);
        // The snapshot still says 1, as does the CRM. Writing the whole row along with the new
        // name would put 1 back over 999.
        EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("КлтТел"), linked).toString(), u"999");
        EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("Адрес"), local).toString(), u"Тверь");
        EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("ИспТел"), worker).toString(), u"555");
        EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("Организация"), linked).toString(),
                  mode == 1 ? u"ООО Юг-Новый" : u"ООО Юг")
            << "the CRM's own values are taken with its priority";
    }
}

// The same promise as for rows that were already linked, but for a row the import itself created:
// there is no refresh between the two imports, so the second works on the list row the first one
// completed.
TEST_P(CrmExchangeTest, ASecondImportKeepsWhatWasChangedInARecordTheFirstMade)
{
    crm.add(QStringLiteral("references.companies"), {{QStringLiteral("id"), QStringLiteral("11")}, {QStringLiteral("name"), QStringLiteral("ООО Новый")},
                                                     {QStringLiteral("phone"), QStringLiteral("1")}});
    settings.updateData = true;
    settings.mode = 1;
    refresh();
    ImportLists(ctx, lists, settings);
    Query c(db(), QStringLiteral("select ID from Клиенты where RBS_ID=11"));
    c.open();
    ASSERT_FALSE(c.eof());
    const int made = c.integer(QStringLiteral("ID"));
    // The new client's card is edited before "Получить" is pressed again.
    update(QStringLiteral("Клиенты"), made, {{QStringLiteral("КлтТел"), QStringLiteral("999")}});
    // The CRM still says 1 and the table says 999. Since the CRM's value has not changed since the
    // client was made from it, it is no reason for an update, even with the CRM's priority.
    EXPECT_EQ(ImportLists(ctx, lists, settings).updated, 0);
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("КлтТел"), made).toString(), u"999");
}

// A CRM record whose id is no whole number the link column can hold (0,
// text, a number past the column) could never be linked: made by one
// import, it came back as new with the next refresh and was made again.
// Such records are not taken; the others of the answer are.
TEST_P(CrmExchangeTest, RecordsWhoseIdCannotBeALinkAreNotMadeAgainAndAgain)
{
    const auto company = [](const QString& id, const char* name) {
        return CrmRecord{{QStringLiteral("id"), id}, {QStringLiteral("name"), QString::fromUtf8(name)}};
    };
    // Three ids that cannot be a link: 0 is the mark of an unlinked row, a7 is not a number, and
    // 99999999999 is larger than a 32-bit integer can hold (2147483647). The fourth record is good
    // and must still come through.
    crm.add(QStringLiteral("references.companies"), company(QStringLiteral("0"), "ООО Ноль"));
    crm.add(QStringLiteral("references.companies"), company(QStringLiteral("a7"), "ООО Буква"));
    crm.add(QStringLiteral("references.companies"), company(QStringLiteral("99999999999"), "ООО Длинный"));
    crm.add(QStringLiteral("references.companies"), company(QStringLiteral("11"), "ООО Новый"));
    crm.add(QStringLiteral("references.employees"), {{QStringLiteral("id"), QStringLiteral("x1")}, {QStringLiteral("name"), QStringLiteral("Сидоров")}});
    crm.add(QStringLiteral("references.transports"), {{QStringLiteral("id"), QStringLiteral("0")}, {QStringLiteral("gos_number"), QStringLiteral("А123ВС77")}});
    // A fraction is refused as well: cutting 5.5 down to 5 would link the driver to a different
    // record.
    crm.add(QStringLiteral("references.drivers"), {{QStringLiteral("id"), QStringLiteral("5.5")}, {QStringLiteral("name"), QStringLiteral("Петров")}});
    // Two rounds are needed, because the duplicates came only with the refresh that followed an
    // import.
    for (int session = 1; session <= 2; ++session) {
        SCOPED_TRACE(session);
        refresh();
        ImportLists(ctx, lists, settings);
        // The rows are looked for by name, as there is no usable link to look them up by.
        for (const char* name : {"ООО Ноль", "ООО Буква", "ООО Длинный"})
            EXPECT_EQ(rows(QStringLiteral("select ID from Клиенты where Организация='%1'").arg(QString::fromUtf8(name))), 0) << name;
        // Exactly one in both rounds: the good record is taken in spite of its neighbours, and it
        // is not made again in the second round.
        EXPECT_EQ(rows(QStringLiteral("select ID from Клиенты where Организация='ООО Новый' and RBS_ID=11")), 1);
        EXPECT_EQ(rows(QStringLiteral("select ID from Пользователи where ФИО='Сидоров'")), 0);
        EXPECT_EQ(rows(QStringLiteral("select ID from Авто where Номер='А123ВС77'")), 0);
        EXPECT_EQ(rows(QStringLiteral("select ID from Водители where Водитель='Петров'")), 0);
    }
}

// The company is fine by itself, only the vehicle's length is not a number. The client must still
// not be stored, because the import is one transaction for all lists.
TEST_P(CrmExchangeTest, ABadCellStoresNothingOfTheRun)
{
    crm.add(QStringLiteral("references.companies"), {{QStringLiteral("id"), QStringLiteral("11")}, {QStringLiteral("name"), QStringLiteral("ООО Новый")}});
    crm.add(QStringLiteral("references.transports"), {{QStringLiteral("id"), QStringLiteral("40")}, {QStringLiteral("gos_number"), QStringLiteral("А1")},
                                                      {QStringLiteral("length"), QStringLiteral("длинный")}});
    refresh();
    // A copy taken before the run, to compare the lists with afterwards.
    const CrmLists before = lists;
    try {
        ImportLists(ctx, lists, settings);
        FAIL() << "a bad number was stored";
    } catch (const CrmError& e) {
        // The message quotes the text of the bad cell, so the user can find it in the list.
        EXPECT_TRUE(e.html().contains(QStringLiteral("длинный")));
    }
    EXPECT_EQ(rows(QStringLiteral("select ID from Клиенты where RBS_ID=11")), 0);
    EXPECT_TRUE(logActions().isEmpty());
    // The lists have to go back together with the database. If a row kept the ID of an insert that
    // was rolled back, the next import would take that client for one already made.
    EXPECT_EQ(lists[ListId::Clients].rows, before[ListId::Clients].rows);
}

// No refresh comes first, so the fake has received nothing yet; an empty request list at the end
// proves that both calls refuse before they contact the service.
TEST_P(CrmExchangeTest, TheExchangeNeedsTheRightToManageUsers)
{
    ctx.rights().ACCESS_CONTROL_USER = false;
    EXPECT_THROW(ImportLists(ctx, lists, settings), CrmError);
    EXPECT_THROW(ExportLists(ctx, connection, lists, settings, {}), CrmError);
    EXPECT_TRUE(crm.requests().isEmpty());
}

// One chain of unlinked rows, client to contact, requisites, order and invoice, is sent in a
// single run. Each link in it needs an id that the CRM hands out only during that run, so a wrong
// order would show as a missing owner.
TEST_P(CrmExchangeTest, ExportStoresNewIdsAndSendsDependentsAfterTheirOwners)
{
    const int north = client(QStringLiteral("АО Север"), 0);
    const int contact = insert(QStringLiteral("Заказчики"), {{QStringLiteral("Клиент_ID"), north}, {QStringLiteral("ФИО"), QStringLiteral("Иванов")},
                                                             {QStringLiteral("Телефон"), QStringLiteral("111\n222")}, {QStringLiteral("Активно"), yes()}});
    const int type = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Газель")}, {QStringLiteral("Активно"), yes()}});
    const int source = insert(QStringLiteral("Источники"), {{QStringLiteral("Наименование"), QStringLiteral("Сайт")}});
    OrderPlan plan;
    plan.client = north;
    plan.vehicleType = type;
    const int order = addOrder(plan);
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("Источник_ID"), source}, {QStringLiteral("Заказчик_ID"), contact},
                                             {QStringLiteral("Creator_ID"), 1}, {QStringLiteral("Done"), no()}});
    // Payer's sum, performer's sum and profit are set by SQL on the order's payment rows; 1500.5
    // must arrive in the order's total as 1500.50.
    Query(db(), QStringLiteral("update Оплата set Сумма=1500.5, СуммаИсполнителю=1000, СуммаПрибыли=500.5")).exec();
    // The invoice is paid in full: the paid sum equals the document's, 150050 in hundredths or
    // 1500.50, and a payment date is set. That makes the export send a payment order besides the
    // invoice and the waybill.
    const int invoice = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("Клиент_ID"), north},
                                                           {QStringLiteral("Фир_ID"), 1}, {QStringLiteral("НомерДок"), 7},
                                                           {QStringLiteral("ДатаДок"), at(2023, 3, 15)}, {QStringLiteral("СуммаДок"), money(150050)},
                                                           {QStringLiteral("СуммаОплач"), money(150050)}, {QStringLiteral("ДатаОплСч"), at(2023, 3, 16)}});
    settings.wrk = false;
    refresh();
    ASSERT_EQ(lists[ListId::Orders].rows.size(), 1);
    // Drops what the refresh asked for, so the requests checked below are the export's own.
    crm.clear();
    const ExportResult r = ExportLists(ctx, connection, lists, settings, {{}, {}, [this](const QString& t, const QString& h) { told << t + u'|' + h; }});
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    EXPECT_FALSE(r.stopped);
    const QList<test::CrmRequest> all = crm.requestsOf(QStringLiteral("add"));
    // Neighbouring requests of one structure are folded into one name. A structure that came back
    // later would appear twice, so the comparison proves both the order and that each kind is sent
    // in one block.
    QStringList order_;
    for (const auto& a : all)
        if (order_.isEmpty() || order_.last() != a.structure)
            order_ << a.structure;
    // Takes the first add of each structure in the order of order_, so adds[i] belongs to the i-th
    // name in the expected list: 1 is the contact, 2 the requisites, 5 the order, 7 the waybill
    // and 8 the payment order.
    QList<test::CrmRequest> adds;
    for (const QString& s : order_)
        for (const auto& a : all)
            if (a.structure == s) {
                adds << a;
                break;
            }
    // The structure names do not match the program's terms: documents.accounts carries the
    // program's orders, while documents.orders carries its invoices.
    EXPECT_EQ(order_, QStringList({QStringLiteral("references.companies"), QStringLiteral("references.contacts"),
                                   QStringLiteral("references.companies_details"), QStringLiteral("references.employees"),
                                   QStringLiteral("references.organizations"), QStringLiteral("documents.accounts"),
                                   QStringLiteral("documents.orders"), QStringLiteral("documents.invoice"),
                                   QStringLiteral("documents.payment_orders")}));
    const QString company = QString::number(cell(QStringLiteral("Клиенты"), QStringLiteral("RBS_ID"), north).toInt());
    EXPECT_EQ(company, u"5000");
    // Contact and requisites name the company by the id it was given a moment earlier, not by the
    // program's ID.
    EXPECT_EQ(adds[1].field(QStringLiteral("owner")), company);
    EXPECT_EQ(adds[2].field(QStringLiteral("owner")), company);
    EXPECT_EQ(adds[1].contentType, "text/plain; charset=utf-8");
    EXPECT_EQ(adds[5].field(QStringLiteral("owner")), company);
    EXPECT_EQ(adds[5].field(QStringLiteral("contact")), QString::number(cell(QStringLiteral("Заказчики"), QStringLiteral("RBS_ID"), contact).toInt()));
    // The id of the requisites is kept in column 14 of their list row, found here by the client's
    // ID in column 0; the order refers to the requisites by it.
    EXPECT_EQ(adds[5].field(QStringLiteral("company_detail")), lists[ListId::ClientDetails].rows[lists[ListId::ClientDetails].find(0, QString::number(north))][14]);
    EXPECT_EQ(adds[5].field(QStringLiteral("total")), u"1500.50");
    EXPECT_EQ(adds[5].field(QStringLiteral("transport_type")), u"Газель");
    const QString invoiceId = QString::number(cell(QStringLiteral("Платежи"), QStringLiteral("RBS_ID"), invoice).toInt());
    // Waybill and payment order both point to the invoice through their field "order", so they can
    // be sent only once the invoice has its id.
    EXPECT_EQ(adds[7].field(QStringLiteral("order")), invoiceId);
    EXPECT_EQ(adds[8].field(QStringLiteral("order")), invoiceId);
    EXPECT_EQ(adds[8].field(QStringLiteral("purpose")), u"Оплата по счету № 7");
    EXPECT_EQ(adds[8].field(QStringLiteral("total")), u"1500.50");
    EXPECT_NE(cell(QStringLiteral("Заказы"), QStringLiteral("RBS_ID"), order).toInt(), 0);
    EXPECT_NE(cell(QStringLiteral("Фирмы"), QStringLiteral("RBS_ID"), 1).toInt(), 0);
    EXPECT_TRUE(logActions().contains(QStringLiteral("Экспорт Клиента в РБС АО Север")));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Экспорт счета в РБС № 7")));

    // A second run adds nothing; with the box every linked row goes as an edit.
    crm.clear();
    // Run on the same lists without a refresh: the first export stored the new ids, so nothing is
    // left to add. Without the update box linked rows are not sent as edits either.
    ExportLists(ctx, connection, lists, settings, {});
    EXPECT_TRUE(crm.requestsOf(QStringLiteral("add")).isEmpty());
    settings.updateData = true;
    ExportLists(ctx, connection, lists, settings, {});
    const auto edits = crm.requestsOf(QStringLiteral("edit"));
    ASSERT_FALSE(edits.isEmpty());
    // An edit names its record in the attributes, not in the fields: a company by its own id, a
    // payment order by the id of the invoice it belongs to.
    EXPECT_EQ(edits.first().attribute(QStringLiteral("id")), company);
    EXPECT_EQ(edits.last().structure, u"documents.payment_orders");
    EXPECT_EQ(edits.last().attribute(QStringLiteral("order")), invoiceId);
}

// Each case answers one structure badly and checks three things: the first message told, whether
// the run goes on, and whether the waybill and payment order are held back.
TEST_P(CrmExchangeTest, ExportFailuresAreToldAndStopWhatDependsOnThem)
{
    client(QStringLiteral("АО Север"), 0);
    client(QStringLiteral("ООО Юг"), 0);
    // The invoice has no client (ID 0), so it does not depend on the client adds and can still be
    // sent in the case where all of those fail.
    const int invoice = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("Клиент_ID"), 0},
                                                           {QStringLiteral("Фир_ID"), 1}, {QStringLiteral("НомерДок"), 8},
                                                           {QStringLiteral("ДатаДок"), at(2023, 3, 15)}, {QStringLiteral("СуммаДок"), money(1000)},
                                                           {QStringLiteral("СуммаОплач"), money(1000)}, {QStringLiteral("ДатаОплСч"), at(2023, 3, 16)}});
    settings.wrk = settings.frm = settings.ord = false;
    refresh();
    struct Case {
        const char* name;
        // Returning nullopt leaves the request to the fake's normal answer, so a script replaces
        // only the structures it names.
        std::function<std::optional<test::FakeAnswer>(const test::CrmRequest&)> script;
        const char* firstTitle;
        bool stopped;
        int clientAdds;      // client adds the service received
        bool waybillSent;
    };
    const Case cases[] = {
        {"invoice refused",
         [](const test::CrmRequest& q) -> std::optional<test::FakeAnswer> {
             // The service answers properly but refuses the invoice. The run goes on, yet with no
             // invoice id the waybill and payment order have nothing to refer to and are not sent.
             if (q.structure == u"documents.orders")
                 return FakeCrm::xml("<response><action><error>нет</error></action></response>");
             return std::nullopt;
         },
         "Ошибка создания счета", false, 2, false},
        {"bad XML for a client",
         [](const test::CrmRequest& q) -> std::optional<test::FakeAnswer> {
             // The answer breaks off inside the id. The 1 that can be read may be only the start
             // of a longer number, so it must not be stored as a link. Both clients are still
             // tried, and the invoice gets 900.
             if (q.structure == u"references.companies")
                 return FakeCrm::xml("<response><action><id>1");
             if (q.structure == u"documents.orders")
                 return FakeCrm::xml("<response><action><id>900</id></action></response>");
             return std::nullopt;
         },
         "Ошибка запроса", false, 2, true},
        {"5xx stops the run",
         [](const test::CrmRequest& q) -> std::optional<test::FakeAnswer> {
             // A server error means the next requests would hardly fare better: the run stops at
             // the first client, so one add arrives instead of two and no document is sent.
             if (q.structure == u"references.companies")
                 return FakeCrm::xml("busy", 502);
             return std::nullopt;
         },
         "Ошибка", true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An export writes new ids into the lists, so each case works on a copy; the links of the
        // clients in the database are set back to 0 for the same reason.
        CrmLists work = lists;
        Query(db(), QStringLiteral("update Клиенты set RBS_ID=0")).exec();
        crm.clear();
        told.clear();
        crm.setScript(c.script);
        const ExportResult r = ExportLists(ctx, connection, work, settings, {{}, {}, [this](const QString& t, const QString& h) { told << t + u'|' + h; }});
        ASSERT_FALSE(told.isEmpty());
        // The bar after the title makes the match exact: "Ошибка|" does not accept "Ошибка
        // запроса|".
        EXPECT_TRUE(told.first().startsWith(QString::fromUtf8(c.firstTitle) + u'|')) << told.first().toStdString();
        EXPECT_EQ(r.stopped, c.stopped);
        int companies = 0;
        bool waybill = false;
        for (const auto& q : crm.requests()) {
            companies += q.structure == u"references.companies" ? 1 : 0;
            waybill |= q.structure == u"documents.invoice" || q.structure == u"documents.payment_orders";
        }
        EXPECT_EQ(companies, c.clientAdds);
        EXPECT_EQ(waybill, c.waybillSent);
        // When the run goes on without the invoice, the last message must say that its dependent
        // documents were not sent; a stopped run is left out of this check.
        if (!c.waybillSent && !c.stopped) {
            EXPECT_TRUE(told.last().contains(QStringLiteral("не отправлены")));
        }
        // A client whose add was not read keeps no link.
        if (QString::fromUtf8(c.firstTitle) == u"Ошибка запроса") {
            EXPECT_EQ(rows(QStringLiteral("select ID from Клиенты where RBS_ID<>0")), 0);
        }
    }
    // The invoice's link is not reset between the cases. The first case refuses it, the second
    // stores 900 and the third stops before reaching it, so 900 must still be there at the end.
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("RBS_ID"), invoice).toInt(), 900);
}

// An invoice number is made of a number and a postfix. The pairs 15 with а, 15 with б, and 0 with
// АБ-12 show that the postfix is sent and that a number of 0 is not printed in front of it.
TEST_P(CrmExchangeTest, InvoicesGoWithTheirNumbersAsPrinted)
{
    const int north = client(QStringLiteral("АО Север"), 0);
    const auto invoice = [&](int number, const QString& postfix) {
        return insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("Клиент_ID"), north},
                                                  {QStringLiteral("Фир_ID"), 1}, {QStringLiteral("НомерДок"), number},
                                                  {QStringLiteral("Постфикс"), postfix},
                                                  {QStringLiteral("ДатаДок"), at(2023, 3, 15)}, {QStringLiteral("СуммаДок"), money(1000)},
                                                  {QStringLiteral("СуммаОплач"), money(1000)}, {QStringLiteral("ДатаОплСч"), at(2023, 3, 16)}});
    };
    // These two differ in the postfix alone; sent as plain 15, they could not be told apart in the
    // CRM.
    invoice(15, QStringLiteral("а"));
    invoice(15, QStringLiteral("б"));
    invoice(0, QStringLiteral("АБ-12"));
    settings.wrk = settings.frm = settings.ord = false;
    refresh();
    crm.clear();
    ExportLists(ctx, connection, lists, settings, {{}, {}, [this](const QString& t, const QString& h) { told << t + u'|' + h; }});
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    QStringList numbers, purposes;
    for (const auto& q : crm.requestsOf(QStringLiteral("add"))) {
        if (q.structure == u"documents.orders")
            numbers << q.field(QStringLiteral("number"));
        if (q.structure == u"documents.payment_orders")
            purposes << q.field(QStringLiteral("purpose"));
    }
    // Sorted so that the order of sending does not matter; digits come before Cyrillic letters,
    // which puts АБ-12 last.
    numbers.sort();
    EXPECT_EQ(numbers, QStringList({QStringLiteral("15а"), QStringLiteral("15б"), QStringLiteral("АБ-12")}));
    // The payment order's purpose and the log entry use the same printed form of the number as the
    // invoice itself.
    EXPECT_TRUE(purposes.contains(QStringLiteral("Оплата по счету № АБ-12")));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Экспорт счета в РБС № 15а")));
}

// The lists decide which rows are sent, but their contents are read again at the moment of
// sending. Between the refresh and the export four rows are changed in the database, and each
// change must be visible in the requests.
TEST_P(CrmExchangeTest, ASendTakesTheRowsAsTheyAreNowNotAsListed)
{
    const int north = client(QStringLiteral("АО Север"), 0);
    const int type = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Газель")}, {QStringLiteral("Активно"), yes()}});
    const int source = insert(QStringLiteral("Источники"), {{QStringLiteral("Наименование"), QStringLiteral("Сайт")}});
    QList<int> orders;
    for (int i = 0; i < 2; ++i) {
        OrderPlan plan;
        plan.client = north;
        plan.vehicleType = type;
        orders << addOrder(plan);
        update(QStringLiteral("Заказы"), orders.last(), {{QStringLiteral("Источник_ID"), source}, {QStringLiteral("Done"), no()}});
    }
    Query(db(), QStringLiteral("update Оплата set Сумма=1000")).exec();
    // Nothing is paid at refresh time, so the listed invoice gives no payment order yet.
    const int invoice = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("Клиент_ID"), north},
                                                           {QStringLiteral("Фир_ID"), 1}, {QStringLiteral("НомерДок"), 7},
                                                           {QStringLiteral("ДатаДок"), at(2023, 3, 15)}, {QStringLiteral("СуммаДок"), money(100000)},
                                                           {QStringLiteral("СуммаОплач"), money(0)}});
    settings.wrk = settings.frm = false;
    refresh();

    // Meanwhile, on another workstation: the client's phone, an order's sum
    // and the invoice's payment change, the other order goes to the trash.
    update(QStringLiteral("Клиенты"), north, {{QStringLiteral("КлтТел"), QStringLiteral("+7 900")}});
    // Only the first order's sum becomes 1200; the list still shows 1000, so the total that
    // arrives tells which of the two was used.
    Query(db(), QStringLiteral("update Оплата set Сумма=1200 where Заказ_ID=%1").arg(orders[0])).exec();
    // The trash is marked by the sign: an order whose client ID is negative has been thrown away,
    // though its row still exists.
    update(QStringLiteral("Заказы"), orders[1], {{QStringLiteral("Клиент_ID"), -north}});
    // The invoice becomes paid in full, 100000 hundredths or 1000.00, and now needs a payment
    // order the list knew nothing about.
    update(QStringLiteral("Платежи"), invoice, {{QStringLiteral("СуммаОплач"), money(100000)}, {QStringLiteral("ДатаОплСч"), at(2023, 3, 20)}});

    crm.clear();
    ExportLists(ctx, connection, lists, settings, {{}, {}, [this](const QString& t, const QString& h) { told << t + u'|' + h; }});
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    QStringList companyPhones, orderTotals, payments;
    for (const auto& q : crm.requestsOf(QStringLiteral("add"))) {
        if (q.structure == u"references.companies")
            companyPhones << q.field(QStringLiteral("phone"));
        if (q.structure == u"documents.accounts")
            orderTotals << q.field(QStringLiteral("total"));
        if (q.structure == u"documents.payment_orders")
            payments << q.field(QStringLiteral("total"));
    }
    EXPECT_EQ(companyPhones, QStringList({QStringLiteral("+7 900")}));
    EXPECT_EQ(orderTotals, QStringList({QStringLiteral("1200.00")})) << "the order in the trash is not sent";
    EXPECT_EQ(payments, QStringList({QStringLiteral("1000.00")})) << "the invoice paid meanwhile sends its payment order";
    // The order that was skipped must not be marked as sent, so its link stays 0.
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("RBS_ID"), orders[1]).toInt(), 0);
}

// The other client's contacts could leak in two ways: the linked one could be overwritten by an
// import, the unlinked one could be sent as new by an export. There is one row for each way.
TEST_P(CrmExchangeTest, ContactsOfClientsOutsideTheUsersScopeAreNeitherSentNorUpdated)
{
    const int own = client(QStringLiteral("АО Север"), 10);
    const int other = client(QStringLiteral("ООО Чужой"), 11);
    const auto contact = [this](int owner, const char* name, int link) {
        return insert(QStringLiteral("Заказчики"), {{QStringLiteral("Клиент_ID"), owner}, {QStringLiteral("ФИО"), QString::fromUtf8(name)},
                                                    {QStringLiteral("Телефон"), QStringLiteral("111")}, {QStringLiteral("RBS_ID"), link},
                                                    {QStringLiteral("Активно"), yes()}});
    };
    const int mine = contact(own, "Иванов", 0);
    const int foreign = contact(other, "Петров", 21);
    const int foreignNew = contact(other, "Сидоров", 0);
    // The CRM's name and phone differ from the program's, and the box and the CRM's priority are
    // on below, so a contact within the user's scope would be updated here. An unchanged name thus
    // shows the effect of the scope.
    crm.add(QStringLiteral("references.contacts"), {{QStringLiteral("id"), QStringLiteral("21")}, {QStringLiteral("owner"), QStringLiteral("11")},
                                                     {QStringLiteral("name"), QStringLiteral("Петров (в CRM)")}, {QStringLiteral("phone"), QStringLiteral("999")}});
    // The condition is a piece of SQL that begins with "and" and names the table Клиенты; it is
    // added to a query's own conditions, so a query that uses it must have that table in reach.
    ctx.session().UserCond = QStringLiteral("and (Клиенты.ID in (%1))").arg(own);
    settings.updateData = true;
    settings.mode = 1;
    refresh();
    QStringList ids;
    for (const QStringList& r : lists[ListId::Contacts].rows)
        ids << r[0];
    // The user's own contact must still be listed, otherwise a filter that drops every contact
    // would pass too.
    EXPECT_TRUE(ids.contains(QString::number(mine)));
    EXPECT_FALSE(ids.contains(QString::number(foreign)));
    EXPECT_FALSE(ids.contains(QString::number(foreignNew)));

    ImportLists(ctx, lists, settings);
    EXPECT_EQ(cell(QStringLiteral("Заказчики"), QStringLiteral("ФИО"), foreign).toString(), u"Петров");

    crm.clear();
    ExportLists(ctx, connection, lists, settings, {{}, {}, [this](const QString& t, const QString& h) { told << t + u'|' + h; }});
    for (const auto& q : crm.requestsOf(QStringLiteral("add"))) {
        if (q.structure == u"references.contacts") {
            EXPECT_EQ(q.field(QStringLiteral("name")), u"Иванов");
        }
    }
}

// An add whose answer broke off after "200 OK" was told as an error status
// with that very status line; the run ended as if the service had refused.
// It ends with the reason the answer was not read, and nothing is linked.
TEST_P(CrmExchangeTest, AnAddWhoseAnswerIsCutShortEndsTheRunWithItsReason)
{
    const int north = client(QStringLiteral("АО Север"), 0);
    // With these parts switched off and one client in the table, the client's add is the request
    // that meets the broken answer.
    settings.wrk = settings.frm = settings.ord = settings.doc = false;
    refresh();
    // Only adds are cut short; requests of other types get the fake's normal answer. The full body
    // would have been a valid one with id 900, so the length alone makes it unusable.
    crm.setScript([](const test::CrmRequest& q) -> std::optional<test::FakeAnswer> {
        if (q.type != u"add")
            return std::nullopt;
        test::FakeAnswer a = FakeCrm::xml("<response><action><id>900</id></action></response>");
        a.mode = test::FakeAnswer::Mode::CutShort;
        return a;
    });
    try {
        ExportLists(ctx, connection, lists, settings, {{}, {}, [this](const QString& t, const QString& h) { told << t + u'|' + h; }});
        FAIL() << "the run went on: " << told.join(u'\n').toStdString();
    } catch (const CrmError& e) {
        // status() is false, which sets this failure apart from an HTTP error status: the service
        // did answer with success, but the body did not arrive whole.
        EXPECT_FALSE(e.status());
        EXPECT_FALSE(e.html().contains(QStringLiteral("200 OK"))) << e.html().toStdString();
        EXPECT_TRUE(e.html().contains(QStringLiteral("не полностью"))) << e.html().toStdString();
    }
    // Without a complete answer the id is unknown, so the client keeps link 0 and the log has no
    // entry of an export.
    EXPECT_EQ(cell(QStringLiteral("Клиенты"), QStringLiteral("RBS_ID"), north).toInt(), 0);
    EXPECT_FALSE(logActions().contains(QStringLiteral("Экспорт Клиента в РБС АО Север")));
}

// TEST_P bodies do not run until the suite is instantiated; this line supplies the database
// parameter and has to stay for the tests above to be run at all.
KV_INSTANTIATE_DB_TEST(CrmExchangeTest);
