/*
 * Tests the parts a performer's card is made of against the test database: contact persons, the
 * card's lists, bank accounts, address fields and the relation history. A store that refuses a
 * change mostly answers with a Refusal that tests as true, so ASSERT_FALSE around a call means it
 * succeeded. The tests then read the tables and the action log themselves, to compare the store's
 * answer with what was written. Several of them delete a row behind an open object, as another
 * workstation would, and expect a refusal that leaves no trace. The address and spreadsheet tests
 * work on plain values and need no database.
 */
#include "PerformersFixture.h"

#include "performers/AddressParts.h"
#include "performers/BankAccounts.h"
#include "performers/PerformerContacts.h"
#include "performers/RelationHistory.h"
#include "platform/office/Spreadsheet.h"
#include "shell/Catalogue.h"
#include "shell/ProgramSettings.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

// ---- Contact persons and the card's list -------------------------------------------

class ContactPersonTest : public test::PerformersDbTest {
protected:
    // Two performers in one category, so that a rule kept per performer can be told from one kept
    // for the whole table.
    void SetUp() override
    {
        PerformersDbTest::SetUp();
        const int category = addCategory(QStringLiteral("Перевозчики"));
        a = addPerformer(QStringLiteral("Альфа"), category);
        b = addPerformer(QStringLiteral("Бета"), category);
    }
    // The default phone makes the record complete enough to save, and a test spells out only the
    // field it is about.
    ContactPerson contact(int worker, const QString& name, const QString& phone = QStringLiteral("79001112233"))
    {
        ContactPerson c;
        c.WorkerId = worker;
        c.Name = name;
        c.Phone = phone;
        return c;
    }
    int a = 0, b = 0;
};
KV_INSTANTIATE_DB_TEST(ContactPersonTest);

TEST_P(ContactPersonTest, NameAndPhoneAreRequiredAndTheNameIsUniqueAtItsPerformer)
{
    ContactPersonStore store(ctx);
    const QString required =
        QStringLiteral("Не заполнены обязательные поля, отмеченные звездочкой <FONT color=\"#FF0000\">*</FONT>.");
    ContactPerson empty = contact(a, QString());
    EXPECT_EQ(store.Save(empty, "Альфа").html, required);
    // A phone of blanks counts as missing, and the additional phone does not stand in for it.
    ContactPerson noPhone = contact(a, QStringLiteral("Иван"), QStringLiteral("  "));
    noPhone.AddPhone = QStringLiteral("123");
    EXPECT_EQ(store.Save(noPhone, "Альфа").html, required);

    ContactPerson ivan = contact(a, QStringLiteral("Иван О'Нил\\Петров"));
    ASSERT_FALSE(store.Save(ivan, "Альфа"));
    // Save replaces the backslash with a slash and writes the result back into its argument, so
    // the caller holds the name as stored.
    EXPECT_EQ(ivan.Name, "Иван О'Нил/Петров");
    // Differs from the stored name in case alone and already has the slash, so the comparison must
    // ignore case and use the stored form.
    ContactPerson twin = contact(a, QStringLiteral("иван о'нил/петров"));
    const Refusal taken = store.Save(twin, "Альфа");
    EXPECT_EQ(taken.title, "Ошибка создания");
    EXPECT_EQ(taken.html, "Контактное лицо с данным именем <b>уже существует</b> у исполнителя.");
    // Another performer may have one of that name...
    ContactPerson atB = contact(b, QStringLiteral("Иван О'Нил/Петров"));
    EXPECT_FALSE(store.Save(atB, "Бета"));
    // ...and so may this one, once the first is deleted.
    ASSERT_FALSE(DeleteCardListRow(ctx, CardListMode::Contacts, ivan.ID));
    EXPECT_FALSE(store.Save(twin, "Альфа"));
    // The last three entries cover the save at the second performer, the deletion and the late
    // save of the twin. The deletion is logged with the text of the list row, name and phone
    // together, while a creation names the performer.
    EXPECT_EQ(logActions().mid(logActions().size() - 3),
              QStringList({"Создание контакта Иван О'Нил/Петров (Бета)", "Удаление контакта Иван О'Нил/Петров — 79001112233",
                           "Создание контакта иван о'нил/петров (Альфа)"}));
}

TEST_P(ContactPersonTest, TwoPhonesAreOneValueShownJoinedAndReadBackApart)
{
    ContactPersonStore store(ctx);
    ContactPerson c = contact(a, QStringLiteral("Мария"), QStringLiteral("79001112233"));
    c.AddPhone = QStringLiteral("74951234567");
    c.Mail = QStringLiteral("maria@example.ru");
    c.Skype = QStringLiteral("maria.s");
    c.ICQ = QStringLiteral("12345");
    ASSERT_FALSE(store.Save(c, "Альфа"));
    // Both numbers share one column, joined by a line break. Load cuts the value at the break, and
    // the lists show a comma in its place.
    EXPECT_EQ(cell(QStringLiteral("ИспКонтакты"), QStringLiteral("Телефон"), c.ID).toString(), "79001112233\n74951234567");
    const std::optional<ContactPerson> back = store.Load(c.ID);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Phone, "79001112233");
    EXPECT_EQ(back->AddPhone, "74951234567");
    EXPECT_EQ(back->Mail, c.Mail);
    EXPECT_EQ(back->Skype, c.Skype);
    EXPECT_EQ(back->ICQ, c.ICQ);
    const QList<CardListRow> rows = CardListRows(ctx, CardListMode::Contacts, a);
    ASSERT_EQ(rows.size(), 1);
    // The plain text and the HTML of a row carry the same words; in the HTML the name is bold.
    EXPECT_EQ(rows[0].text, "Мария — 79001112233, 74951234567");
    EXPECT_EQ(rows[0].html, "<b>Мария</b> — 79001112233, 74951234567");
    // The longest two phones fit the column on both databases.
    c.Phone = QString(contact_limits::Phone, u'1');
    c.AddPhone = QString(contact_limits::AddPhone, u'2');
    // The column must hold both limits and the line break between them. The contact has its ID
    // from the first save, so this one updates the same row.
    ASSERT_FALSE(store.Save(c, "Альфа"));
    // The additional phone stands at the end of the joined value, so a column too short would show
    // here.
    EXPECT_EQ(store.Load(c.ID)->AddPhone, c.AddPhone);
}

// The lock needs three things at once: a verified performer, the option switched on, and a user
// without the right to edit verified ones. The test sets all three and then lifts the lock by
// granting the right.
TEST_P(ContactPersonTest, AVerifiedPerformerKeepsItsContactsForUsersWithTheRight)
{
    ContactPersonStore store(ctx);
    ContactPerson c = contact(a, QStringLiteral("Олег"));
    ASSERT_FALSE(store.Save(c, "Альфа"));
    Query(db(), QStringLiteral("update Исполнители set Verified=:Да where ID=:ID")).bind("Да", yes()).bind("ID", a).exec();
    ctx.options().system.EnableCheckWorkers = true;
    ctx.rights().ACCESS_VERIFIED_EDIT = false;
    ContactPerson more = contact(a, QStringLiteral("Новый"));
    const Refusal r = store.Save(more, "Альфа");
    EXPECT_EQ(r.title, "Отсутствует право");
    EXPECT_TRUE(r.html.startsWith("<b>Нет полномочий</b> для создания контактного лица"));
    EXPECT_FALSE(store.Editable(c));
    c.Phone = QStringLiteral("1");
    // EXPECT_TRUE means refused here: changing an existing contact is locked just as creating a
    // new one is.
    EXPECT_TRUE(store.Save(c, "Альфа"));
    // Without the option, or with the right, the lock is off.
    ctx.rights().ACCESS_VERIFIED_EDIT = true;
    EXPECT_TRUE(store.Editable(c));
    EXPECT_FALSE(store.Save(more, "Альфа"));
    // The right to edit verified performers adds to the ordinary right and does not replace it.
    ctx.rights().ACCESS_EDITOR_WRK_EDIT = false;
    EXPECT_FALSE(store.Editable(c));
}

TEST_P(ContactPersonTest, AContactDeletedElsewhereIsNotTakenAsStored)
{
    ContactPersonStore store(ctx);
    ContactPerson c = contact(a, QStringLiteral("Семён"));
    ASSERT_FALSE(store.Save(c, QStringLiteral("Альфа")));
    // Two snapshots of the log: the deletion must add exactly one entry to this one, and the
    // refused save must add none to the next.
    const QStringList logged = logActions();
    // Another workstation deletes the contact from the performer card's list
    // while its card is open here.
    ASSERT_FALSE(DeleteCardListRow(ctx, CardListMode::Contacts, c.ID));
    const QStringList deleted = logActions();
    ASSERT_EQ(deleted.size(), logged.size() + 1);

    // Deleting only marks the row inactive, so an update by ID alone would still find it and
    // report success. The checks below read the row to see that the new mail did not reach it.
    c.Mail = QStringLiteral("semen@example.ru");
    const Refusal r = store.Save(c, QStringLiteral("Альфа"));
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Контактное лицо <b>удалено</b> другим пользователем.");
    EXPECT_EQ(cell(QStringLiteral("ИспКонтакты"), QStringLiteral("ContactMail"), c.ID).toString(), QString());
    EXPECT_FALSE(active(QStringLiteral("ИспКонтакты"), c.ID));
    EXPECT_EQ(logActions(), deleted);
}

TEST_P(ContactPersonTest, TheCardListsShowActiveRowsAndDeleteMarksThemOnly)
{
    // The angle brackets must appear as typed in the plain text and escaped in the HTML, or the
    // list would take them for a tag.
    const int car = addVehicle(a, QStringLiteral("ГАЗ <3302>"), QStringLiteral("А123ВС"));
    // Added as inactive, so the list below must hold one vehicle and not two.
    addVehicle(a, QStringLiteral("Газель"), QStringLiteral("Б"), false);
    const int driver = addDriver(car, QStringLiteral("Иванов"));
    Query(db(), QStringLiteral("insert into Персонал (Исп_ID, ФИО, Телефон) values (:И, 'Грузчик Петя', '555')")).bind("И", a).exec();
    // The greatest ID belongs to the row just inserted, as nothing else writes to the table
    // meanwhile.
    const int staff = scalar(QStringLiteral("select max(ID) from Персонал"));

    QList<CardListRow> cars = CardListRows(ctx, CardListMode::Vehicles, a);
    ASSERT_EQ(cars.size(), 1);
    EXPECT_EQ(cars[0].text, "ГАЗ <3302> [А123ВС]");
    EXPECT_EQ(cars[0].html, "<b>ГАЗ &lt;3302&gt;</b> [А123ВС]");
    const QList<CardListRow> people = CardListRows(ctx, CardListMode::Staff, a);
    ASSERT_EQ(people.size(), 1);
    EXPECT_EQ(people[0].text, "Грузчик Петя — 555");
    EXPECT_TRUE(CardListRows(ctx, CardListMode::Vehicles, 0).isEmpty());

    // Without the right to delete, the call is refused and the row stays active; the same call
    // succeeds once the right is back.
    ctx.rights().ACCESS_EDITOR_TRP_DEL = false;
    EXPECT_TRUE(DeleteCardListRow(ctx, CardListMode::Vehicles, car));
    EXPECT_TRUE(active(QStringLiteral("Авто"), car));
    ctx.rights().ACCESS_EDITOR_TRP_DEL = true;
    ASSERT_FALSE(DeleteCardListRow(ctx, CardListMode::Vehicles, car));
    ASSERT_FALSE(DeleteCardListRow(ctx, CardListMode::Staff, staff));
    EXPECT_FALSE(active(QStringLiteral("Авто"), car));
    EXPECT_FALSE(active(QStringLiteral("Персонал"), staff));
    // A vehicle deleted here leaves its drivers as they are.
    EXPECT_TRUE(active(QStringLiteral("Водители"), driver));
    EXPECT_EQ(logActions().mid(logActions().size() - 2),
              QStringList({"Удаление транспорта ГАЗ <3302> [А123ВС]", "Удаление персонала Грузчик Петя — 555"}));
    EXPECT_TRUE(CardListRows(ctx, CardListMode::Vehicles, a).isEmpty());
}

// ---- Bank accounts ----------------------------------------------------------------------

class BankAccountTest : public test::PerformersDbTest {
protected:
    void SetUp() override
    {
        PerformersDbTest::SetUp();
        const int category = addCategory(QStringLiteral("Перевозчики"));
        worker = addPerformer(QStringLiteral("Перевозчик"), category);
        other = addPerformer(QStringLiteral("Другой"), category);
    }
    // A complete account under the given title. Tests clear or change single fields, so a refusal
    // can be traced to that field.
    kv::BankAccount account(const QString& title)
    {
        kv::BankAccount a;
        a.Title = title;
        a.Account = QStringLiteral("40702810900000000001");
        a.BankName = QStringLiteral("ПАО \"Банк\"");
        a.CorAccount = QStringLiteral("30101810400000000225");
        a.BIK = QStringLiteral("044525225");
        return a;
    }
    // Through bold it also reports which row is the default. When no row is marked the string
    // keeps its old value, so a caller who reuses it has to expect a name different from the one
    // before.
    QStringList names(BankAccountStore& store, QString* bold = nullptr)
    {
        QStringList l;
        for (const BankListRow& r : store.List()) {
            l << r.name;
            if (r.isDefault && bold)
                *bold = r.name;
        }
        return l;
    }
    int worker = 0, other = 0;
};
KV_INSTANTIATE_DB_TEST(BankAccountTest);

TEST_P(BankAccountTest, TheMainAccountComesFirstAndIsTheDefaultWithoutAnother)
{
    BankAccountStore store(ctx, BankOwner::Worker, worker);
    QString bold;
    EXPECT_EQ(names(store, &bold), QStringList({"Основной"}));
    EXPECT_EQ(bold, "Основной");
    // Its card edits the owner's own columns; the name is not stored.
    std::optional<kv::BankAccount> main = store.Load(kMainBankAccount);
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(main->Title, "Основной");
    kv::BankAccount changed = account(QStringLiteral("Основной"));
    // This ID directs Save to the bank columns in the owner's own row instead of the Банки table.
    changed.ID = kMainBankAccount;
    ASSERT_FALSE(store.Save(changed));
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("ИспРС"), worker).toString(), changed.Account);
    EXPECT_EQ(cell(QStringLiteral("Исполнители"), QStringLiteral("ИспБИК"), worker).toString(), changed.BIK);
    // The main account is listed under its bank's name once there is one. Before the save that
    // column was empty and the list showed Основной.
    EXPECT_EQ(names(store), QStringList({"ПАО \"Банк\""}));
    EXPECT_EQ(logActions().last(), "Редактирование основного банковского счета Перевозчик");
    EXPECT_EQ(store.Delete(kMainBankAccount).html, "<b>Невозможно удалить</b> основной банковский счет.");
}

TEST_P(BankAccountTest, AccountsAreNamedUniquelyPerOwnerAndOneIsTheDefault)
{
    BankAccountStore store(ctx, BankOwner::Worker, worker);
    kv::BankAccount empty = account(QString());
    EXPECT_EQ(store.Save(empty).html, "Отсутствует <b>Название</b> банковского счета.");
    // The title is filled in and the number is not, so the second required field gets its own
    // message.
    kv::BankAccount noNumber = account(QStringLiteral("Резерв"));
    noNumber.Account.clear();
    EXPECT_EQ(store.Save(noNumber).html, "Отсутствует <b>Номер счета</b>.");

    kv::BankAccount reserve = account(QStringLiteral("Резерв 'О'Нил'"));
    ASSERT_FALSE(store.Save(reserve));
    // Save puts the ID of the new row into its argument, and the later calls address the account
    // by it.
    ASSERT_GT(reserve.ID, 0);
    // Of the three owner columns only the one for this store's kind is filled; the others must be
    // null and not zero.
    EXPECT_TRUE(cell(QStringLiteral("Банки"), QStringLiteral("Firm_ID"), reserve.ID).isNull());
    EXPECT_TRUE(cell(QStringLiteral("Банки"), QStringLiteral("Client_ID"), reserve.ID).isNull());
    EXPECT_EQ(cell(QStringLiteral("Банки"), QStringLiteral("Worker_ID"), reserve.ID).toInt(), worker);
    // The same title in lower case, so the comparison of names must ignore case.
    kv::BankAccount twin = account(QStringLiteral("резерв 'о'нил'"));
    const Refusal taken = store.Save(twin);
    EXPECT_EQ(taken.title, "Ошибка создания");
    EXPECT_EQ(taken.html, "Банковский счет с данным наименованием <b>уже существует</b>.");
    // Another owner may use the name.
    BankAccountStore otherStore(ctx, BankOwner::Worker, other);
    kv::BankAccount theirs = account(QStringLiteral("Резерв 'О'Нил'"));
    EXPECT_FALSE(otherStore.Save(theirs));
    kv::BankAccount second = account(QStringLiteral("Валютный"));
    ASSERT_FALSE(store.Save(second));
    // Renaming an existing account to a taken title is refused as well, under the title for saving
    // instead of the one for creating.
    second.Title = reserve.Title;
    EXPECT_EQ(store.Save(second).title, "Ошибка сохранения");

    QString bold;
    ASSERT_FALSE(store.SetDefault(reserve.ID));
    names(store, &bold);
    EXPECT_EQ(bold, reserve.Title);
    // The default is kept per owner. The string still holds the reserve's title from the call
    // above, so reading Основной proves that the other owner's list has set it anew.
    EXPECT_EQ(names(otherStore, &bold).first(), "Основной");
    EXPECT_EQ(bold, "Основной");
    // Deleting the default leaves the owner's own account the default.
    ASSERT_FALSE(store.Delete(reserve.ID));
    // The mark went with the deleted account, and with no account marked the owner's own becomes
    // the default again.
    EXPECT_EQ(names(store, &bold), QStringList({"Основной", "Валютный"}));
    EXPECT_EQ(bold, "Основной");
    ASSERT_FALSE(store.SetDefault(second.ID));
    // Choosing the main account has to take the mark off the account that had it; the line above
    // gave it to the second one.
    ASSERT_FALSE(store.SetDefault(kMainBankAccount));
    names(store, &bold);
    EXPECT_EQ(bold, "Основной");
    EXPECT_EQ(logActions().last(), "Банковский счет по умолчанию: Основной");
}

// Covers two cases: an account marked deleted, whose row is still in the table, and an owner whose
// row is gone altogether.
TEST_P(BankAccountTest, AnAccountOrOwnerDeletedElsewhereIsRefusedNotSavedIntoNothing)
{
    BankAccountStore store(ctx, BankOwner::Worker, worker);
    kv::BankAccount reserve = account(QStringLiteral("Резерв"));
    ASSERT_FALSE(store.Save(reserve));
    kv::BankAccount second = account(QStringLiteral("Валютный"));
    ASSERT_FALSE(store.Save(second));
    // The second account is made the default so that the failed SetDefault below has something to
    // spoil.
    ASSERT_FALSE(store.SetDefault(second.ID));
    // Another workstation deletes the reserve account while the list and its
    // card are open.
    ASSERT_FALSE(BankAccountStore(ctx, BankOwner::Worker, worker).Delete(reserve.ID));
    const qsizetype logged = logActions().size();
    // If the old mark were cleared before the target is found missing, the list would fall back to
    // the owner's own account. The check below expects Валютный to be still the default.
    Refusal r = store.SetDefault(reserve.ID);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Банковский счет <b>удален</b> другим пользователем.");
    QString bold;
    names(store, &bold);
    EXPECT_EQ(bold, "Валютный");
    // The deleted account's row can still be read, so the test can see that it was not marked
    // behind the refusal.
    EXPECT_FALSE(ctx.dialect().GetBoolValue(cell(QStringLiteral("Банки"), QStringLiteral("MainBank"), reserve.ID)));
    reserve.BIK = QStringLiteral("044525999");
    r = store.Save(reserve);
    EXPECT_EQ(r.html, "Банковский счет <b>удален</b> другим пользователем.");
    // The old value, as account() supplied it: the refused save left the row alone.
    EXPECT_EQ(cell(QStringLiteral("Банки"), QStringLiteral("BIK"), reserve.ID).toString(), "044525225");
    EXPECT_EQ(logActions().size(), logged);

    // A firm wiped on another workstation: neither its own account nor a new one.
    Query(db(), QStringLiteral("insert into Фирмы (Firm, Active) values ('Стертая', :Н)")).bind("Н", db().dialect().GetBool(false)).exec();
    const int firm = scalar(QStringLiteral("select max(ID) from Фирмы"));
    BankAccountStore firms(ctx, BankOwner::Firm, firm);
    // The store is built while the firm exists and the row is deleted afterwards, so Save has to
    // look for the owner at the time of saving.
    Query(db(), QStringLiteral("delete from Фирмы where ID=:ID")).bind("ID", firm).exec();
    kv::BankAccount main = account(QStringLiteral("Основной"));
    main.ID = kMainBankAccount;
    r = firms.Save(main);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Фирма <b>удалена</b> другим пользователем.");
    kv::BankAccount fresh = account(QStringLiteral("Новый"));
    EXPECT_EQ(firms.Save(fresh).html, "Фирма <b>удалена</b> другим пользователем.");
    // The ID stays zero after the refusal, so the object cannot be taken for a stored account.
    EXPECT_EQ(fresh.ID, 0);
    // No account row was left pointing at the wiped firm.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Банки where Firm_ID is not null")), 0);
}

TEST_P(BankAccountTest, EachOwnerKindUsesItsOwnColumnsAndRight)
{
    Query(db(), QStringLiteral("insert into Клиенты (Организация, Банк) values ('Клиент', 'Банк клиента')")).exec();
    const int client = scalar(QStringLiteral("select max(ID) from Клиенты"));
    BankAccountStore clients(ctx, BankOwner::Client, client);
    EXPECT_EQ(clients.ListLabel(), "Банковские счета клиента:");
    // The client was inserted with its bank already named, so its main account is listed under
    // that name from the start.
    EXPECT_EQ(names(clients), QStringList({"Банк клиента"}));
    kv::BankAccount a = account(QStringLiteral("Счет клиента"));
    ASSERT_FALSE(clients.Save(a));
    EXPECT_EQ(cell(QStringLiteral("Банки"), QStringLiteral("Client_ID"), a.ID).toInt(), client);
    // Client accounts go by the right to edit clients: saving and deleting are both refused
    // without it, while the performer's store below stays editable until its own right is taken
    // away.
    ctx.rights().ACCESS_EDITOR_CLT_EDIT = false;
    kv::BankAccount refused = account(QStringLiteral("Еще"));
    EXPECT_EQ(clients.Save(refused).title, catalogue::AccessDenied().title);
    EXPECT_TRUE(clients.Delete(a.ID));
    BankAccountStore workers(ctx, BankOwner::Worker, worker);
    EXPECT_TRUE(workers.Editable());
    ctx.rights().ACCESS_EDITOR_WRK_EDIT = false;
    EXPECT_FALSE(workers.Editable());
}

// ---- Addresses ---------------------------------------------------------------------------

TEST(AddressParts, AnAddressIsCutIntoTheFieldsOfTheDialog)
{
    // One address with the parts expected from it, in the order postal code, region, district,
    // city, street, building.
    struct Case {
        QString address;
        AddressParts parts;
    };
    // A type word such as обл., район or ул. puts its part into the matching field. In these cases
    // an unmarked part is dropped unless it comes last, when it becomes the building: "Химки,
    // Ленина, 5" keeps only the 5. A postal code needs six digits that are not all zero, so
    // 10100A, 000000 and +12345 are passed over.
    const QList<Case> cases = {
        {"", {}},
        {"Москва, ул. Садовая, д. 7", {"", "", "", "", "Садовая", "7"}},
        {"Химки, Ленина, 5", {"", "", "", "", "", "5"}},
        {"101000, Московская обл., г. Химки, ул. Ленина, д. 5", {"101000", "Московская", "", "Химки", "Ленина", "5"}},
        {"10100A, Ленина", {"", "", "", "", "", "Ленина"}},
        {"000000, Тверь", {"", "", "", "", "", "Тверь"}},
        // Six characters that are no digits are no postal code (found by
        // the fuzzer: a number cut short by a zero character).
        {QString::fromUtf8("01\0\xd1\x83\xd0\xbb.", 8), {"", "", "", "", QString::fromUtf8("01\0", 3), ""}},
        {"+12345, Тверь", {"", "", "", "", "", "Тверь"}},
        {"Одинцовский район, село Ромашково", {"", "", "Одинцовский", "Ромашково", "", ""}},
        {"проспект Мира, строение 2", {"", "", "", "", "Мира", "2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitAddress(c.address), c.parts) << c.address.toStdString();
}

TEST(AddressParts, TheFieldsMakeOneLineWithTheirTypeWords)
{
    AddressParts p{"101000", "Московская", "", "Химки", "Ленина", "5"};
    // The type word follows the name, except for the building, where it comes before the number.
    // The empty district leaves no stray comma.
    EXPECT_EQ(ComposeAddress(p, {}), "101000, Московская обл, Химки г, Ленина ул, д 5");
    // The labels replace the default type words and are written in lower case: Пгт gives "Кукуево
    // пгт".
    AddressLabels labels;
    labels.city = QStringLiteral("Пгт");
    labels.building = QStringLiteral("Стр");
    EXPECT_EQ(ComposeAddress({"", "", "", "Кукуево", "", "3"}, labels), "Кукуево пгт, стр 3");
    EXPECT_EQ(ComposeAddress({}, {}), "");
    // A line composed and cut again gives its parts back.
    const QString line = ComposeAddress(p, {});
    EXPECT_EQ(SplitAddress(line).zip, "101000");
}

TEST(AddressParts, TheClassifierPageIsOpenedOnlyOverHttps)
{
    ProgramSettings s;
    EXPECT_EQ(AddressClassifierUrl(s), "");
    s.lookupHost = QStringLiteral("lookup.example.ru");
    EXPECT_EQ(AddressClassifierUrl(s), "https://lookup.example.ru/kladr/form.html");
    s.lookupHost = QStringLiteral("http://lookup.example.ru");
    EXPECT_EQ(AddressClassifierUrl(s), "");
}

// ---- Relation history ---------------------------------------------------------------------

class RelationHistoryTest : public test::PerformersDbTest {};
KV_INSTANTIATE_DB_TEST(RelationHistoryTest);

TEST_P(RelationHistoryTest, NotesAreKeptPerCounterpartyNewestFirst)
{
    // Both stores use the number 7, so their notes can be told apart only by the column that holds
    // it, one for performers and one for clients.
    RelationHistoryStore worker(ctx, RelationKind::Worker, 7);
    RelationHistoryStore client(ctx, RelationKind::Client, 7);
    // The blanks at both ends are cut off before storing; the quotes inside the text must come
    // through unchanged.
    EXPECT_TRUE(worker.Add(QStringLiteral("  Звонил, договорились о цене 'за час'  "), "Альфа"));
    EXPECT_TRUE(client.Add(QStringLiteral("Клиентская заметка"), "Клиент"));
    // A note of blanks only is not stored.
    EXPECT_FALSE(worker.Add(QStringLiteral(" \n\t "), "Альфа"));
    // The first note is moved into the past, so the order checked below does not depend on two
    // notes written within the same moment. It also gives a fixed time to format.
    Query(db(), QStringLiteral("update Взаимоотношения set ДатаИнфо=:Д where Инфо like 'Звонил%'"))
        .bind("Д", QDateTime(QDate(2024, 3, 1), QTime(9, 5)))
        .exec();
    EXPECT_TRUE(worker.Add(QStringLiteral("Прислал документы"), "Альфа"));
    // A note whose author is no user is not listed.
    Query(db(), QStringLiteral("insert into Взаимоотношения (Исполнитель_ID, Инфо, Автор_ID, ДатаИнфо) values (7, 'Чужой', 999, Now())")).exec();

    const QList<RelationEntry> notes = worker.List();
    // Two notes remain: the blank one was not stored, and the one by the unknown author is stored
    // but left out of the list.
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0].info, "Прислал документы");
    EXPECT_EQ(notes[1].info, "Звонил, договорились о цене 'за час'");
    EXPECT_EQ(RelationTimeText(notes[1].when), "01.03.2024  09:05");
    EXPECT_FALSE(notes[0].user.isEmpty());
    EXPECT_EQ(cell(QStringLiteral("Взаимоотношения"), QStringLiteral("Исполнитель_ID"), notes[0].ID).toInt(), 7);
    EXPECT_TRUE(cell(QStringLiteral("Взаимоотношения"), QStringLiteral("Клиент_ID"), notes[0].ID).isNull());
    EXPECT_TRUE(cell(QStringLiteral("Взаимоотношения"), QStringLiteral("Контакт_ID"), notes[0].ID).isNull());
    ASSERT_EQ(client.List().size(), 1);

    // A note of another counterparty is not deleted from here.
    client.Delete(notes[0].ID, "Клиент");
    // The client's store was given the ID of a performer's note. Delete must match the owner as
    // well as the ID, so both notes are still there.
    EXPECT_EQ(worker.List().size(), 2);
    worker.Delete(notes[0].ID, "Альфа");
    EXPECT_EQ(worker.List().size(), 1);
    // Unlike contacts and accounts, a note is removed from the table itself and not just marked.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Взаимоотношения where Инфо='Прислал документы'")), 0);
    EXPECT_EQ(logActions().last(), "Удаление события из истории взаимоотношений по контакту Альфа");
}

TEST_P(RelationHistoryTest, ANoteOfAContactDeletedElsewhereIsRefused)
{
    Query(db(), QStringLiteral("insert into CRM_контакты (ТипКонтакта, Контакт) values (3, 'Лид')")).exec();
    const int contact = scalar(QStringLiteral("select max(ID) from CRM_контакты"));
    RelationHistoryStore notes(ctx, RelationKind::Other, contact);
    // Succeeds while the contact exists, so the refusal further down can only come from its
    // deletion.
    ASSERT_TRUE(notes.Add(QStringLiteral("Первый звонок"), "Лид"));
    // Another workstation deletes the contact while its history is open.
    Query(db(), QStringLiteral("delete from CRM_контакты where ID=:ID")).bind("ID", contact).exec();
    // Add returns a bool, and the reason for a failure comes back through this optional last
    // argument.
    Refusal refused;
    EXPECT_FALSE(notes.Add(QStringLiteral("Второй звонок"), "Лид", &refused));
    EXPECT_EQ(refused.title, "Ошибка сохранения");
    EXPECT_EQ(refused.html, "Контакт <b>удален</b> другим пользователем.");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Взаимоотношения where Инфо='Второй звонок'")), 0);
}

TEST(RelationHistoryExport, TheSheetHoldsTheTitleTheHeadersAndOneRowPerNote)
{
    const QList<RelationEntry> notes = {
        {2, QDateTime(QDate(2024, 3, 2), QTime(10, 0)), QStringLiteral("Второй"), QStringLiteral("Иванов")},
        {1, QDateTime(QDate(2024, 3, 1), QTime(9, 5)), QStringLiteral("1234"), QStringLiteral("Петров")},
    };
    // The date is passed in, so the title does not depend on the day the test is run.
    office::Workbook book = RelationHistoryWorkbook(QStringLiteral("ООО \"Альфа\""), notes, QDate(2024, 3, 5));
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), "История взаимоотношений");
    EXPECT_EQ(s.text({1, 1}), "ООО \"Альфа\"\nИстория взаимоотношений\nпо состоянию на 05.03.2024");
    // Cells are given as row and column, both counted from 1. The second cell of the first row
    // lies inside the merged title, so asking for its area returns the whole of A1:C1.
    EXPECT_EQ(s.mergedArea({1, 2}), office::Area::parse(u"A1:C1"));
    EXPECT_EQ(s.text({2, 1}), "Дата/время");
    EXPECT_EQ(s.text({2, 3}), "Пользователь");
    // Notes start in the third row, below the title and the headers, in the order they were passed
    // in.
    EXPECT_EQ(s.text({3, 1}), "02.03.2024  10:00");
    // A note of digits stays its text.
    EXPECT_EQ(s.value({4, 2}), office::Value(QStringLiteral("1234")));
    EXPECT_EQ(s.text({4, 3}), "Петров");
    EXPECT_TRUE(s.font({2, 1}).bold.value_or(false));

    // Without notes: the title and the header row.
    office::Workbook empty = RelationHistoryWorkbook(QStringLiteral("Б"), {}, QDate(2024, 3, 5));
    // An empty list is no special case: the title and the headers are still written, and the sheet
    // ends at row 2.
    EXPECT_EQ(empty.sheet(1).usedRange()->last.row, 2);
}
