/*
 * Checks the client catalogue end to end: cards, contact persons, managers, search, list filter,
 * company groups and the Excel export. Each database test starts from the context that SetUp
 * prepares, writes rows either straight through insert() or through a store, then reads the
 * tables, the log and the recorded messages to see what a call left behind. Rights, options and
 * the session live in ctx and are switched in the middle of a test, so the order of statements
 * matters. A Refusal reads as true when the call was refused, so EXPECT_FALSE(store.Save(...))
 * means that the card was stored. The plain TEST cases cover text helpers and need no database.
 */
#include "clients/ClientExport.h"
#include "clients/ClientFilter.h"
#include "clients/ClientSearch.h"
#include "clients/Clients.h"
#include "clients/CompanyGroups.h"
#include "clients/ContactLinks.h"
#include "clients/Customers.h"
#include "platform/office/Spreadsheet.h"
#include "shell/CommandRights.h"
#include "support/ContextDbTest.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace kv;
using kv::db::Query;

namespace {

// Takes the list by value, so a const list or a temporary can be passed and the caller's own order
// stays as it was.
QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

// A run's context with every client right, two categories, two users and
// the user's messages and opener recorded.
class ClientsTest : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        // The base goes first: the lines below already use the ctx and the db() that it provides.
        ContextDbTest::SetUp();
        Rights& r = ctx.rights();
        r.ACCESS_EDITOR_CLT = r.ACCESS_EDITOR_CLT_EDIT = r.ACCESS_EDITOR_CLT_DEL = true;
        r.ACCESS_EDITOR_CLT_XLS = r.ACCESS_MANAGER_EDIT = r.ACCESS_EDITOR_CLT_DEBT = true;
        ctx.setMessages(messages);
        ctx.setOpener(opener);
        // Both paths lead into the test's own TempDir, so code that takes its folder from the
        // environment works there.
        ctx.env().WorkDir = data.path();
        ctx.env().AppDataDir = data.path();
        // The order matters: categories[0] is the default of client() and the category that card()
        // names, while categories[1] carries apostrophes, so looking it up by name fails wherever
        // the name is pasted into a statement unquoted.
        for (const char* name : {"Постоянные", "Разовые 'особые'"}) {
            Query q(db(), QStringLiteral("insert into Группы (Наименование) values (:Н)"));
            q.bind("Н", QString::fromUtf8(name)).exec();
            categories << int(q.lastInsertId());
        }
        // petrov plays the other manager in the tests on scope and hidden contacts; the session's
        // own user is number 1, the Manager_ID that client() gives by default.
        Query u(db(), QStringLiteral("insert into Пользователи (ФИО, Логин, Active) values ('Петров П.П.', 'petrov', :Да)"));
        u.bind("Да", yes()).exec();
        petrov = int(u.lastInsertId());
    }

    // Booleans are made by the dialect, so the same test body can bind them on whichever database
    // it is running.
    QVariant yes() { return db().dialect().GetBool(true); }
    QVariant no() { return db().dialect().GetBool(false); }

    // A client written straight into the table; its ID.
    int client(const QString& name, const QVariantMap& more = {})
    {
        // The name replaces any Организация in more, while the three defaults below give way to
        // what more holds. The row goes past ClientStore, so none of its checks, name cleaning or
        // log lines apply.
        QVariantMap v = more;
        v.insert(QStringLiteral("Организация"), name);
        if (!v.contains(QStringLiteral("Группа_ID")))
            v.insert(QStringLiteral("Группа_ID"), categories[0]);
        if (!v.contains(QStringLiteral("Manager_ID")))
            v.insert(QStringLiteral("Manager_ID"), 1);
        if (!v.contains(QStringLiteral("Активно")))
            v.insert(QStringLiteral("Активно"), yes());
        return insert(QStringLiteral("Клиенты"), v);
    }
    // phone is the raw column text: to give a person two numbers, pass them joined with a line
    // feed, as in "111\n222".
    int contact(int clientId, const QString& name, const QString& phone = {}, const QString& mail = {},
                bool active = true)
    {
        return insert(QStringLiteral("Заказчики"), {{QStringLiteral("Клиент_ID"), clientId},
                                                    {QStringLiteral("ФИО"), name},
                                                    {QStringLiteral("Телефон"), phone},
                                                    {QStringLiteral("ContactMail"), mail},
                                                    {QStringLiteral("Активно"), active ? yes() : no()}});
    }
    // One loop fills the columns and the marks, so the two lists keep the same order: a map with
    // keys A and B gives "(A,B) values (:P0,:P1)". Values are bound and may hold quotes or percent
    // signs; the table and column names go into the statement as they are, so pass constants only.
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
        return int(q.lastInsertId());
    }
    // A NULL column also reads as an empty string here. Where the difference matters the tests ask
    // cell(...).isNull().
    QString text(const QString& table, const QString& column, int id) { return cell(table, column, id).toString(); }

    // A card that stores: a name, a category, one contact person.
    ClientRecord card(const QString& name)
    {
        // The contact person is not part of the record: Save learns of it from the request, so
        // pass withContact() along with this card. The ID stays 0 until a save succeeds.
        ClientRecord r;
        r.Organization = name;
        r.Group = QStringLiteral("Постоянные");
        return r;
    }
    // One contact person, and payment terms not required.
    static ClientStore::SaveRequest withContact() { return {1, false}; }

    // Held by shared pointers because ctx uses the same objects. A test queues its replies in
    // answers before the call that asks, then reads titles() or opened to see what the user would
    // have met.
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    test::TempDir data;
    QList<int> categories;
    int petrov = 0;
};
KV_INSTANTIATE_DB_TEST(ClientsTest);

TEST(ClientValues, InnKppPassportAndNames)
{
    // A KPP without an INN gives nothing at all, since the pair is keyed by the INN. Splitting
    // stops at the first slash, so whatever follows it, further slashes included, belongs to the
    // KPP.
    EXPECT_EQ(ComposeInnKpp("7701234567", "770101001"), "7701234567/770101001");
    EXPECT_EQ(ComposeInnKpp("", "770101001"), "");
    EXPECT_EQ(ComposeInnKpp("7701234567", ""), "7701234567");
    EXPECT_EQ(SplitInnKpp("7701234567/770101001/x"), (QPair<QString, QString>{"7701234567", "770101001/x"}));
    EXPECT_EQ(SplitInnKpp("7701234567"), (QPair<QString, QString>{"7701234567", ""}));

    // Two apostrophes in a row stand for a double quote and a backslash becomes a slash, but a
    // single apostrophe is a legitimate part of a name and stays.
    EXPECT_EQ(CleanClientName("ООО ''Ромашка'' \\ филиал"), "ООО \"Ромашка\" / филиал");
    EXPECT_EQ(CleanClientName("О'Нил"), "О'Нил");
    // The name goes whole: its editor and its column hold 200 characters.
    EXPECT_EQ(CleanClientName(QString(120, u'Я')).size(), 120);

    // The series may itself hold a space, so its inner runs shrink to one and two spaces mark
    // where the number starts: "45 10  123456" splits into "45 10" and "123456". The remaining
    // fields take a line each.
    const Passport p{" 45   10 ", "123456", " 01.02.2010 ", "ОВД", "770-001"};
    EXPECT_EQ(p.text(), "45 10  123456\r\n01.02.2010\r\nОВД\r\n770-001");
    const Passport back = Passport::fromText(p.text());
    EXPECT_EQ(back.Series, "45 10");
    EXPECT_EQ(back.Number, "123456");
    EXPECT_EQ(back.Issued, "01.02.2010");
    // With no double space in the first line there is no series, and the whole of it is the
    // number.
    EXPECT_EQ(Passport::fromText("123456").Number, "123456");
    EXPECT_EQ(Passport::fromText("123456").Series, "");
    EXPECT_EQ(Passport::fromText(""), Passport{});

    // The second phone brings its line feed with it, so a person with one number gets no trailing
    // separator.
    EXPECT_EQ(JoinCustomerPhones("111", "222"), "111\n222");
    EXPECT_EQ(JoinCustomerPhones("111", ""), "111");
    EXPECT_EQ(SplitCustomerPhones("111\n222"), (QPair<QString, QString>{"111", "222"}));
}

TEST(ClientValues, LinksAreEncoded)
{
    // Brackets, spaces and hyphens are dropped and the leading 8 is replaced by +7. Text without a
    // digit gives an empty link, not a bare "tel:".
    EXPECT_EQ(PhoneCallUrl("8 (900) 123-45-67"), "tel:+79001234567");
    EXPECT_EQ(PhoneCallUrl("нет"), "");
    // Of several numbers separated by a comma the first is taken, in digits alone without the
    // plus.
    EXPECT_EQ(WhatsAppUrl("+7 900 123 45 67, 495 1112233"), "whatsapp://send?phone=79001234567");
    EXPECT_EQ(SkypeChatUrl("live:ivan&x=1 ?"), "skype:live%3Aivan%26x%3D1%20%3F?chat");
    // The empty address is skipped, and "&", "?" and "=" inside an address are encoded; left raw,
    // "?cc=x" would become a header of the letter. The comma between addresses and the "@" stay
    // readable.
    EXPECT_EQ(MailToUrl({"a@b.ru", "", "c&d@e.ru?cc=x"}, "Сообщение"),
              "mailto:a@b.ru,c%26d@e.ru%3Fcc%3Dx?subject=%D0%A1%D0%BE%D0%BE%D0%B1%D1%89%D0%B5%D0%BD%D0%B8%D0%B5");
}

// Each case changes one thing on a card that has just been stored without complaint, so the
// refusal that follows can come from that change alone.
TEST_P(ClientsTest, CardChecksEachRefuseAlone)
{
    const int other = client(QStringLiteral("Вектор"));
    // The INN and the KPP share one column, joined by a slash; the taxpayer case below types the
    // same two parts separately.
    Query t(db(), QStringLiteral("update Клиенты set ИННКПП='7701234567/770101001' where ID=:ID"));
    t.bind("ID", other).exec();

    // change receives both the card and the request; cases about options or rights capture this
    // and switch them in ctx instead.
    struct Case {
        const char* what;
        std::function<void(ClientRecord&, ClientStore::SaveRequest&)> change;
        const char* title;
        QString html;
    };
    // A name of two spaces counts as missing, and "вектор" collides with the stored "Вектор"
    // because names are compared without regard to case.
    const QList<Case> cases = {
        {"no contact person", [](ClientRecord&, ClientStore::SaveRequest& q) { q.contactCount = 0; },
         "Ошибка заполнения", catalogue::kRequiredFieldsText},
        {"no name", [](ClientRecord& r, ClientStore::SaveRequest&) { r.Organization = "  "; }, "Ошибка заполнения",
         catalogue::kRequiredFieldsText},
        {"no category", [](ClientRecord& r, ClientStore::SaveRequest&) { r.Group.clear(); }, "Ошибка заполнения",
         catalogue::kRequiredFieldsText},
        {"phone required",
         [this](ClientRecord&, ClientStore::SaveRequest&) { ctx.options().system.RequiredPhone = true; },
         "Ошибка заполнения", client_texts::NoPhone},
        {"e-mail required",
         [this](ClientRecord&, ClientStore::SaveRequest&) { ctx.options().system.RequiredMail = true; },
         "Ошибка заполнения", client_texts::NoMail},
        {"payment terms required", [](ClientRecord&, ClientStore::SaveRequest& q) { q.payCondRequired = true; },
         "Ошибка заполнения", client_texts::NoPayCond},
        {"another client's name", [](ClientRecord& r, ClientStore::SaveRequest&) { r.Organization = "вектор"; },
         "Ошибка сохранения", client_texts::NameExists},
        {"another client's INN and KPP",
         [](ClientRecord& r, ClientStore::SaveRequest&) {
             r.INN = "7701234567";
             r.KPP = "770101001";
         },
         "Ошибка сохранения", client_texts::TaxpayerExists},
        {"no right to change", [this](ClientRecord&, ClientStore::SaveRequest&) { ctx.rights().ACCESS_EDITOR_CLT_EDIT = false; },
         "Ограничение доступа", kAccessDeniedText},
    };
    ClientStore store(ctx);
    ClientRecord base = card(QStringLiteral("Ромашка"));
    ASSERT_FALSE(store.Save(base, {1, false}));  // a stored client with a contact person
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ctx outlives the round, so what a case switched must be put back: with RequiredPhone
        // left on, the e-mail case would already fail at its baseline, and with the wrong text.
        ctx.options().system = {};
        ctx.rights().ACCESS_EDITOR_CLT_EDIT = true;
        // Loaded anew each round, so a name or category spoiled by the previous case does not
        // carry over. Dereferencing relies on the ASSERT above having stored base.
        ClientRecord r = *store.Load(base.ID);
        ClientStore::SaveRequest q = withContact();
        // The baseline stores.
        EXPECT_FALSE(store.Save(r, q));
        c.change(r, q);
        const Refusal refused = store.Save(r, q);
        EXPECT_EQ(refused.title, QString::fromUtf8(c.title));
        EXPECT_EQ(refused.html, c.html);
    }
    // Nothing of the refused saves reached the row.
    EXPECT_EQ(text("Клиенты", "Организация", base.ID), "Ромашка");
    EXPECT_EQ(text("Клиенты", "ИННКПП", base.ID), "");
}

TEST_P(ClientsTest, CreateFirstStoresTheNameAndItsKey)
{
    ClientStore store(ctx);
    ClientRecord r;
    // The record lacks both a name and a category and the name is reported, so the name is checked
    // first. A refused call leaves the record fit for another try, which is how the same r is
    // completed step by step.
    EXPECT_EQ(store.CreateFirst(r).html, client_texts::NoName);
    r.Organization = QStringLiteral("Сосна");
    EXPECT_EQ(store.CreateFirst(r).html, client_texts::NoCategory);
    r.Group = QStringLiteral("Разовые 'особые'");
    r.FaceType = 1;
    ctx.rights().ACCESS_EDITOR_CLT = false;
    EXPECT_EQ(store.CreateFirst(r).title, kAccessDeniedTitle);
    ctx.rights().ACCESS_EDITOR_CLT = true;
    // A second row in the table, so that a key read from the wrong row could not pass for the
    // right one.
    client(QStringLiteral("Береза"));
    ASSERT_FALSE(store.CreateFirst(r));
    // The key is the inserted row's, whatever other rows hold.
    Query q(db(), QStringLiteral("select ID, Группа_ID, Manager_ID, FaceType from Клиенты where Организация='Сосна'"));
    q.open();
    EXPECT_EQ(r.ID, q.integer("ID"));
    EXPECT_EQ(q.integer("Группа_ID"), categories[1]);
    // The test sets no manager on the card, yet the row belongs to user 1.
    EXPECT_EQ(q.integer("Manager_ID"), 1);
    EXPECT_EQ(q.integer("FaceType"), 1);
    EXPECT_EQ(logActions().last(), "Создание Клиента Сосна");
    // A second create of the same name is refused.
    ClientRecord twin = r;
    // ID 0 turns the copy into a card not yet stored. "СОСНА" against "Сосна" again tests that
    // case is ignored.
    twin.ID = 0;
    twin.Organization = QStringLiteral("СОСНА");
    EXPECT_EQ(store.CreateFirst(twin).title, "Ошибка создания");
}

TEST_P(ClientsTest, ApostrophesAndLongNamesRoundTrip)
{
    ClientStore store(ctx);
    // Cleaning applies to the name alone: there the doubled apostrophes and the backslash are
    // expected to change, while the address and the full name must return character for character.
    ClientRecord r = card(QStringLiteral("О'Нил и Ко \\ ''Север''"));
    r.FullName = QStringLiteral("ООО «О'Нил»");
    r.Address = QStringLiteral("ул. Д'Артаньяна, д. 1; drop table Клиенты; --");
    // The leading zeros show that the numbers travel as text; read as a number, 0012345678 would
    // come back as 12345678.
    r.INN = QStringLiteral("0012345678");
    r.KPP = QStringLiteral("001001001");
    r.PayType = 2;
    r.Code = 1;
    ASSERT_FALSE(store.Save(r, withContact()));
    const ClientRecord back = *store.Load(r.ID);
    EXPECT_EQ(back.Organization, "О'Нил и Ко / \"Север\"");
    EXPECT_EQ(back.FullName, "ООО «О'Нил»");
    EXPECT_EQ(back.Address, r.Address);
    EXPECT_EQ(back.INN, "0012345678");
    EXPECT_EQ(back.KPP, "001001001");
    EXPECT_EQ(back.PayType, 2);
    EXPECT_EQ(back.Code, 1);
    EXPECT_TRUE(back.Details);
    EXPECT_EQ(text("Клиенты", "ИННКПП", r.ID), "0012345678/001001001");
    // The card sets no such flag itself: it follows from PayType 2, the value that the filter test
    // below calls "without VAT".
    EXPECT_TRUE(db().dialect().GetBoolValue(cell("Клиенты", "БезНДС", r.ID)));

    // A long name is stored whole (its column holds 200 characters), and the
    // duplicate check compares it whole.
    ClientRecord longName = card(QString(50, u'Л') + QStringLiteral(" первый"));
    ASSERT_FALSE(store.Save(longName, withContact()));
    EXPECT_EQ(text("Клиенты", "Организация", longName.ID), QString(50, u'Л') + " первый");
    // The first 50 characters equal those of longName. A comparison cut at 50 would take the two
    // for the same client and refuse this save.
    ClientRecord second = card(QString(50, u'Л') + QStringLiteral(" второй"));
    EXPECT_FALSE(store.Save(second, withContact()));
    ClientRecord twin = card(QString(50, u'Л') + QStringLiteral(" первый"));
    EXPECT_EQ(store.Save(twin, withContact()).html, client_texts::NameExists);
}

TEST_P(ClientsTest, ATextLongerThanItsColumnIsRefusedNotCutACharacterOfTwoUnitsCountingOne)
{
    // A character beyond the first plane (two UTF-16 units) counts one, as
    // both databases count it: a text of exactly the column's length goes
    // whole; one longer is refused with a message and nothing is stored.
    ClientStore store(ctx);
    // QString::size() gives 2 for this one character, so a length check based on size() would
    // count the texts below one too long.
    const QString smile = QStringLiteral("😀");
    ClientRecord r = card(QString(49, u'Я') + smile);
    // 254 letters and the smile make 255 characters, exactly the column's length, though size()
    // says 256. The name above comes to 50, well within its 200.
    r.Address = QString(254, u'А') + smile;
    r.FullName = QString(254, u'П') + smile;
    // The save is passed as a function so that StoreText runs it and can answer a text that is too
    // long with a Refusal naming the limit.
    ASSERT_FALSE(catalogue::StoreText([&] { return store.Save(r, withContact()); }));
    const ClientRecord back = *store.Load(r.ID);
    EXPECT_EQ(back.Organization, QString(49, u'Я') + smile);
    EXPECT_EQ(back.Address, r.Address);
    EXPECT_EQ(back.FullName, r.FullName);
    ClientRecord longer = r;
    // 255 letters and the smile make 256 characters, one more than fits. The copy keeps the ID of
    // r, so the save is aimed at the existing row, and the last check sees that its address was
    // not touched.
    longer.Address = QString(255, u'А') + smile;
    const Refusal refused = catalogue::StoreText([&] { return store.Save(longer, withContact()); });
    ASSERT_TRUE(refused.refused());
    EXPECT_TRUE(refused.html.contains("<b>255 знаков</b>")) << refused.html.toStdString();
    EXPECT_EQ(store.Load(r.ID)->Address, r.Address);
}

TEST_P(ClientsTest, TheTaxpayerCheckFindsTheSameNumberWithTheSameKppAsThePerformersDoes)
{
    // The three rows cover the ways a number can be stored: alone, with a KPP, and on an inactive
    // client.
    const int alone = client(QStringLiteral("Один"), {{QStringLiteral("ИННКПП"), QStringLiteral("7701234567")}});
    const int withKpp =
        client(QStringLiteral("Два"), {{QStringLiteral("ИННКПП"), QStringLiteral("7702000000/770201001")}});
    client(QStringLiteral("Удален"), {{QStringLiteral("ИННКПП"), QStringLiteral("7703000000")}, {"Активно", no()}});
    ClientStore store(ctx);
    struct Case {
        const char* inn;
        const char* kpp;
        bool refused;
    };
    const QList<Case> cases = {
        {"7701234567", "", true},            // stored with the number alone
        {"7701234567", "770101001", false},  // the number with a KPP is another taxpayer
        {" 7702000000", "", false},          // stored with "/KPP", typed without: another one
        {"7702000000", " 770201001", true},  // the same both
        {"7702000000", "770299999", false},  // another branch
        {"770123456", "", false},            // a part of a number is another number
        {"7703000000", "", false},           // an inactive client does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inn);
        ClientRecord r = card(QStringLiteral("Новый ") + QString::fromUtf8(c.inn));
        // The test trims the INN itself but hands the KPP over with its leading space, so the "
        // 770201001" case is refused only if the store trims the KPP.
        r.INN = QString::fromUtf8(c.inn).trimmed();
        r.KPP = QString::fromUtf8(c.kpp);
        const Refusal refused = store.Save(r, withContact());
        EXPECT_EQ(refused.refused(), c.refused);
        if (c.refused) {
            EXPECT_EQ(refused.html, client_texts::TaxpayerExists);
        }
        // A card that was stored is made inactive at once, so its number does not count against
        // later cases. It also matters for InnKnown below: the second case stores 7701234567 with
        // a KPP, and left active it would still be found when the client alone is passed over.
        if (!refused)
            Query(db(), QStringLiteral("update Клиенты set Активно=:Нет where ID=:ID")).bind("Нет", no()).bind("ID", r.ID).exec();
    }
    // The warning of the field compares the number before "/".
    EXPECT_TRUE(store.InnKnown("7701234567"));
    // Looser than the check on saving: the KPP "1" belongs to nobody, yet the number is known.
    EXPECT_TRUE(store.InnKnown("7702000000/1"));
    EXPECT_FALSE(store.InnKnown("770123"));
    // The second argument is the client whose card is open; its own row must not raise the
    // warning.
    EXPECT_FALSE(store.InnKnown("7701234567", alone));
    Q_UNUSED(withKpp);

    // With duplicates allowed the user decides.
    ctx.options().system.EnableDuplicates = true;
    ClientRecord r = card(QStringLiteral("Третий"));
    r.INN = QStringLiteral("7701234567");
    // The queued false is the answer "no". The result is then a declined save, told apart from
    // other refusals by IsDeclined, and the ID stays 0, so the same card can be saved again as a
    // new one.
    messages->answers = {false};
    EXPECT_TRUE(IsDeclined(store.Save(r, withContact())));
    EXPECT_EQ(messages->titles().last(), "Подтверждение создания");
    EXPECT_EQ(r.ID, 0);
    messages->answers = {true};
    EXPECT_FALSE(store.Save(r, withContact()));
    EXPECT_NE(r.ID, 0);
}

TEST_P(ClientsTest, APrivatePersonKeepsThePassportUntilItBecomesALegalEntity)
{
    ClientStore store(ctx);
    ClientRecord r = card(QStringLiteral("Иванов Иван"));
    r.FaceType = 1;
    // Three spaces in the series are expected back as one, and the apostrophes in the office name
    // must survive.
    r.PassportData = {QStringLiteral("45   10"), QStringLiteral("123456"), QStringLiteral("01.02.2010"),
                      QStringLiteral("ОВД 'Арбат'"), QStringLiteral("770-001")};
    r.Birthdate = QDate(1980, 5, 17);
    ASSERT_FALSE(store.Save(r, withContact()));
    ClientRecord back = *store.Load(r.ID);
    EXPECT_EQ(back.FaceType, 1);
    EXPECT_EQ(back.PassportData.Series, "45 10");
    EXPECT_EQ(back.PassportData.Number, "123456");
    EXPECT_EQ(back.PassportData.Office, "ОВД 'Арбат'");
    EXPECT_EQ(back.Birthdate, QDate(1980, 5, 17));
    // back still holds the passport and the birth date when it is saved, so it is the store that
    // empties both columns for FaceType 0, not the caller.
    back.FaceType = 0;
    ASSERT_FALSE(store.Save(back, withContact()));
    EXPECT_EQ(text("Клиенты", "Passport", r.ID), "");
    EXPECT_TRUE(cell("Клиенты", "Birthdate", r.ID).isNull());
}

TEST_P(ClientsTest, AClientWithoutItsCategoryShowsTheFirstOne)
{
    // No category has the ID 999, so the client points nowhere and Load has to fall back.
    const int id = client(QStringLiteral("Без категории"), {{QStringLiteral("Группа_ID"), 999}});
    // The expected name is looked up by the lowest ID instead of being taken from categories[0],
    // so the test does not depend on SetUp's rows being the first in the table.
    Query first(db(), QStringLiteral("select Наименование from Группы where ID=(select min(ID) from Группы)"));
    first.open();
    // Without this check an empty fallback would match an empty expectation and the test would
    // prove nothing.
    ASSERT_FALSE(first.str("Наименование").isEmpty());
    EXPECT_EQ(ClientStore(ctx).Load(id)->Group, first.str("Наименование"));
}

TEST_P(ClientsTest, TheDataScopeAndHiddenContactsHoldInTheStore)
{
    const int own = client(QStringLiteral("Свой"), {{QStringLiteral("КлтТел"), QStringLiteral("111")}});
    const int foreign = client(QStringLiteral("Чужой"), {{QStringLiteral("Manager_ID"), petrov},
                                                          {QStringLiteral("КлтТел"), QStringLiteral("222")},
                                                          {QStringLiteral("EMAIL"), QStringLiteral("x@y.ru")}});
    contact(own, QStringLiteral("Анна"), QStringLiteral("333"));
    contact(foreign, QStringLiteral("Борис"), QStringLiteral("444"));
    ClientStore store(ctx);
    // The scope is a piece of SQL added to a condition, hence the leading "and". It admits the
    // user's own clients and those with manager -1, who belong to everyone.
    ctx.session().UserCond = QStringLiteral("and (Manager_ID=1 or Manager_ID=-1)");
    EXPECT_TRUE(store.InScope(own));
    EXPECT_FALSE(store.InScope(foreign));
    // Outside the scope, reading gives nothing (no record, an empty list) and changing gives an
    // access refusal. Each entry point is tried, because a caller may arrive with an ID without
    // having gone through the list.
    EXPECT_FALSE(store.Load(foreign).has_value());
    EXPECT_EQ(store.Delete(foreign).title, kAccessDeniedTitle);
    EXPECT_EQ(store.SetManager(foreign, 1).title, kAccessDeniedTitle);
    EXPECT_TRUE(store.Contacts(foreign).isEmpty());
    QList<int> listed;
    for (const ClientListRow& r : store.List())
        listed << r.ID;
    EXPECT_EQ(listed, QList<int>{own});

    // Hidden contacts: another manager's phones are not read, and a save by
    // that user keeps them.
    ctx.session().UserCond.clear();
    ctx.session().HideContacts = true;
    for (const ClientListRow& r : store.List())
        EXPECT_EQ(r.Phone, r.ID == own ? "111" : "");
    ClientRecord r = *store.Load(foreign);
    // This is what a card with hidden contacts may send back: a mask in place of the phone and an
    // empty e-mail. Neither may replace the stored values.
    r.Phone = QStringLiteral("●●●");
    r.EMail.clear();
    ASSERT_FALSE(store.Save(r, withContact()));
    EXPECT_EQ(text("Клиенты", "КлтТел", foreign), "222");
    EXPECT_EQ(text("Клиенты", "EMAIL", foreign), "x@y.ru");
}

TEST_P(ClientsTest, ContactPersonsAreUniquePerClient)
{
    const int a = client(QStringLiteral("А"));
    const int b = client(QStringLiteral("Б"));
    // An inactive person of this name exists from the start, so the later save of "Старый" shows
    // that deleted people do not block a name.
    contact(a, QStringLiteral("Старый"), {}, {}, false);
    CustomerStore store(ctx);
    // ID 0 asks for a new row, and Save puts the key into p, which the lines below rely on. The
    // name goes through the same replacement of the backslash as a client's name.
    CustomerRecord p{0, a, QStringLiteral("А"), QStringLiteral("О'Брайен \\ Петр"), QStringLiteral("111"),
                     QStringLiteral("222"), QStringLiteral("p@a.ru"), QStringLiteral("obrien"), QStringLiteral("1")};
    ASSERT_FALSE(store.Save(p));
    const CustomerRecord back = *store.Load(p.ID);
    EXPECT_EQ(back.Name, "О'Брайен / Петр");
    EXPECT_EQ(back.Phone, "111");
    EXPECT_EQ(back.AddPhone, "222");
    EXPECT_EQ(text("Заказчики", "Телефон", p.ID), "111\n222");
    EXPECT_EQ(logActions().last(), "Создание заказчика О'Брайен / Петр (А)");

    // Typed in lower case and already with the slash, so it equals the stored name only when the
    // comparison ignores case and uses the cleaned form.
    CustomerRecord twin{0, a, QStringLiteral("А"), QStringLiteral("о'брайен / петр"), QStringLiteral("1")};
    EXPECT_EQ(store.Save(twin).html, kCustomerExistsText);
    CustomerRecord elsewhere{0, b, QStringLiteral("Б"), QStringLiteral("О'Брайен / Петр"), QStringLiteral("1")};
    EXPECT_FALSE(store.Save(elsewhere));
    CustomerRecord old{0, a, QStringLiteral("А"), QStringLiteral("Старый"), QStringLiteral("1")};
    EXPECT_FALSE(store.Save(old));
    // The main phone is empty and the "222" stands in the additional one, which does not satisfy
    // the requirement.
    CustomerRecord noPhone{0, a, QStringLiteral("А"), QStringLiteral("Без телефона"), {}, QStringLiteral("222")};
    EXPECT_EQ(store.Save(noPhone).html, kCustomerRequiredText);

    // Creating needs ACCESS_EDITOR_CLT, changing ACCESS_EDITOR_CLT_EDIT.
    ctx.rights().ACCESS_EDITOR_CLT = false;
    CustomerRecord denied{0, a, QStringLiteral("А"), QStringLiteral("Новый"), QStringLiteral("1")};
    EXPECT_EQ(store.Save(denied).title, kAccessDeniedTitle);
    // back has an ID, so its save is a change and is judged by this right; denied above has none
    // and is judged by the right to create.
    ctx.rights().ACCESS_EDITOR_CLT_EDIT = false;
    CustomerRecord changed = back;
    EXPECT_EQ(store.Save(changed).title, kAccessDeniedTitle);

    // Deleting one needs its right and leaves it inactive.
    ClientStore clients(ctx);
    ctx.rights().ACCESS_EDITOR_CLT_DEL = false;
    EXPECT_EQ(clients.DeleteContact(p.ID, "x").title, kAccessDeniedTitle);
    ctx.rights().ACCESS_EDITOR_CLT_DEL = true;
    // The ID chooses the row; the text is the caption that ends up in the log line.
    EXPECT_FALSE(clients.DeleteContact(p.ID, QStringLiteral("О'Брайен / Петр — 111, 222")));
    EXPECT_EQ(clients.Contacts(a).size(), 1);  // "Старый" again
    EXPECT_EQ(logActions().last(), "Удаление заказчика О'Брайен / Петр — 111, 222");
}

TEST_P(ClientsTest, AContactPersonDeletedMeanwhileIsNotStoredIntoTheDeletedRow)
{
    const int a = client(QStringLiteral("А"));
    CustomerStore store(ctx);
    CustomerRecord p{0, a, QStringLiteral("А"), QStringLiteral("Иванов"), QStringLiteral("111")};
    ASSERT_FALSE(store.Save(p));
    // Another workstation deletes the contact person while the card is open.
    ASSERT_FALSE(ClientStore(ctx).DeleteContact(p.ID, QStringLiteral("Иванов")));
    // The open card still holds the ID, and the row still exists, only inactive. An update by ID
    // alone would succeed quietly, so Save has to notice that the row is no longer active.
    p.Name = QStringLiteral("Иванов И.И.");
    p.Phone = QStringLiteral("222");
    const Refusal refused = store.Save(p);
    EXPECT_EQ(refused.title, "Ошибка сохранения");
    EXPECT_EQ(refused.html, kCustomerGoneText);
    EXPECT_EQ(text("Заказчики", "ФИО", p.ID), "Иванов");
    EXPECT_EQ(text("Заказчики", "Телефон", p.ID), "111");
}

// A phone longer than the card's field (the outside CRM's exchange writes
// the whole column) survives an edit of the contact person's other fields,
// by a user who sees it and by one who may not.
TEST_P(ClientsTest, EditingAContactKeepsAPhoneLongerThanTheField)
{
    // The client belongs to petrov, so the same contact serves both halves: visible while
    // HideContacts is off, masked once it is on.
    const int a = client(QStringLiteral("А"), {{"Manager_ID", petrov}});
    const QString longPhone = QStringLiteral("+7 (495) 123-45-67, доб. 1234");
    const QString longAdd = QStringLiteral("+7 (916) 765-43-21 (мобильный)");
    // Guards the test itself: were the limit raised above this length, the phone would fit the
    // field and nothing would be tested.
    ASSERT_GT(longPhone.size(), customer_limits::Phone);
    const int id = contact(a, QStringLiteral("Иванов"), longPhone + u'\n' + longAdd);
    CustomerStore store(ctx);

    CustomerRecord seen = *store.Load(id);
    // Just the e-mail changes. The phones go back as Load gave them, and the save must not shorten
    // the column to the length of the field.
    seen.Mail = QStringLiteral("ivanov@a.ru");
    ASSERT_FALSE(store.Save(seen));
    EXPECT_EQ(text("Заказчики", "Телефон", id), QString(longPhone + u'\n' + longAdd));

    ctx.session().HideContacts = true;  // another manager's client
    CustomerRecord hidden = *store.Load(id);
    hidden.Name = QStringLiteral("Иванов И.И.");
    // The mask arrives along with a real change of the name: the name must be stored and the mask
    // must not.
    hidden.Phone = QStringLiteral("●●●");
    ASSERT_FALSE(store.Save(hidden));
    EXPECT_EQ(text("Заказчики", "ФИО", id), "Иванов И.И.");
    EXPECT_EQ(text("Заказчики", "Телефон", id), QString(longPhone + u'\n' + longAdd));
}

TEST_P(ClientsTest, DeletingAClientKeepsItsRowsInactive)
{
    const int id = client(QStringLiteral("Удаляемый"));
    const int c1 = contact(id, QStringLiteral("Один"));
    const int c2 = contact(id, QStringLiteral("Два"));
    ClientStore store(ctx);
    // The refused attempt comes first, so the deletion that follows also shows that a refusal
    // leaves the client fit to be deleted.
    ctx.rights().ACCESS_EDITOR_CLT_DEL = false;
    EXPECT_EQ(store.Delete(id).title, kAccessDeniedTitle);
    ctx.rights().ACCESS_EDITOR_CLT_DEL = true;
    ASSERT_FALSE(store.Delete(id));
    // The contact persons go inactive together with their client; left active, they would outlive
    // it.
    for (int c : {c1, c2})
        EXPECT_FALSE(db().dialect().GetBoolValue(cell("Заказчики", "Активно", c)));
    EXPECT_FALSE(db().dialect().GetBoolValue(cell("Клиенты", "Активно", id)));
    EXPECT_TRUE(store.List().isEmpty());
    EXPECT_EQ(logActions().last(), "Удаление Клиента Удаляемый");
}

TEST_P(ClientsTest, ACardOfAClientDeletedMeanwhileIsNotStoredIntoTheDeletedRow)
{
    ClientStore store(ctx);
    ClientRecord r = card(QStringLiteral("Ольха"));
    ASSERT_FALSE(store.Save(r, withContact()));
    // Another workstation deletes the client while the card is open.
    ASSERT_FALSE(store.Delete(r.ID));
    bool storedWith = false;
    ClientStore::SaveRequest request = withContact();
    // storeWith lets the caller store something along with the card. It must not run when the save
    // is refused, or that part would be written for a client who is gone.
    request.storeWith = [&](int) { storedWith = true; };
    r.Organization = QStringLiteral("Ольха и сыновья");
    const Refusal refused = store.Save(r, request);
    EXPECT_EQ(refused.title, "Ошибка сохранения");
    EXPECT_EQ(refused.html, client_texts::Gone);
    EXPECT_FALSE(storedWith);
    // The new name was not written, and the save did not bring the client back to life either.
    EXPECT_EQ(text("Клиенты", "Организация", r.ID), "Ольха");
    EXPECT_FALSE(db().dialect().GetBoolValue(cell("Клиенты", "Активно", r.ID)));
}

TEST_P(ClientsTest, TheManagerAndTheContractsOfOtherUsers)
{
    const int id = client(QStringLiteral("Клиент"));
    // Two contracts of the same client, one already held by user 1 and one by user 7, so a later
    // change of manager has something to move.
    const int mine = insert(QStringLiteral("Договоры"), {{QStringLiteral("Клиент_ID"), id}, {QStringLiteral("User_ID"), 1}});
    const int theirs = insert(QStringLiteral("Договоры"), {{QStringLiteral("Клиент_ID"), id}, {QStringLiteral("User_ID"), 7}});
    ClientStore store(ctx);
    // "(всем)": no question.
    ASSERT_FALSE(store.SetManager(id, -1));
    EXPECT_EQ(store.ManagerOf(id), -1);
    EXPECT_TRUE(messages->shown.isEmpty());
    // A user: the question once; "Нет" leaves the contracts.
    messages->answers = {false};
    ASSERT_FALSE(store.SetManager(id, petrov));
    EXPECT_EQ(store.ManagerOf(id), petrov);
    // One title in total, so neither the change to -1 before it nor a second prompt added a
    // question.
    EXPECT_EQ(messages->titles(), QStringList{"Новый менеджер клиента"});
    EXPECT_EQ(cell("Договоры", "User_ID", theirs).toInt(), 7);
    // Now the contract of user 7 follows the client to its new manager, and the one that was
    // already his stays.
    messages->answers = {true};
    ASSERT_FALSE(store.SetManager(id, 1));
    EXPECT_EQ(cell("Договоры", "User_ID", theirs).toInt(), 1);
    EXPECT_EQ(cell("Договоры", "User_ID", mine).toInt(), 1);
    ctx.rights().ACCESS_MANAGER_EDIT = false;
    EXPECT_EQ(store.SetManager(id, petrov).title, kAccessDeniedTitle);
    EXPECT_EQ(store.ManagerName(-1), "—");
    EXPECT_EQ(store.ManagerName(petrov), "Петров П.П.");
}

// ---- Search ----------------------------------------------------------------------

class ClientSearchTest : public ClientsTest {
protected:
    // The names hold the characters that LIKE and SQL treat specially: a percent sign, an
    // underscore, an apostrophe and a fragment of a condition. A search that let typed text act as
    // syntax would find the wrong rows. The result has one row per pair of client and contact
    // person, so the number of people given here sets how often a client appears.
    void SetUp() override
    {
        ClientsTest::SetUp();
        auto add = [this](const QString& name, const QVariantMap& more, const QList<QPair<QString, QString>>& people) {
            const int id = client(name, more);
            for (const auto& [person, phone] : people)
                contact(id, person, phone);
            return id;
        };
        percent = add(QStringLiteral("Ромашка 100%"), {{"КлтТел", "+7 495 100-00-00"}, {"ИННКПП", "7701234567/770101001"}},
                      {{QStringLiteral("Анна"), QStringLiteral("900111")}});
        underscore = add(QStringLiteral("Склад_1"), {{"Адрес", "Москва, ул. Ленина"}, {"Группа_ID", categories[1]}},
                         {{QStringLiteral("Борис"), QStringLiteral("900222\n900333")}});
        // Three people without phones: any match on this client is expected three times.
        apostrophe = add(QStringLiteral("O'Brien"), {{"ПолноеНаим", "ООО Ромашка-Запад"}},
                         {{QStringLiteral("Вера"), {}}, {QStringLiteral("Глеб"), {}}, {QStringLiteral("Дина"), {}}});
        // Belongs to petrov and has a 555 both in its own phone and in its contact's, for the test
        // on hidden phones.
        injection = add(QStringLiteral("x' or '1'='1"), {{"Manager_ID", petrov}, {"КлтТел", "555"}},
                        {{QStringLiteral("Ева"), QStringLiteral("555111")}});
        // Its name contains "100", but with nobody to pair it with it is expected in no result,
        // not even for an empty keyword.
        lonely = add(QStringLiteral("Без контактов 100"), {}, {});
        // Inactive, though its name and contact would otherwise match the search for "100%".
        gone = add(QStringLiteral("Удален 100%"), {{"Активно", no()}}, {{QStringLiteral("Жанна"), {}}});
    }
    // Gives one ID per found row and keeps repeats, since the expected lists count pairs, not
    // clients.
    QList<int> clients(const ClientSearchRequest& r)
    {
        QList<int> ids;
        for (const ClientSearchRow& row : SearchClients(ctx, r))
            ids << row.ClientID;
        return ids;
    }
    // Fields that are left out stay unticked, so a case searches just the ones it names.
    static ClientSearchRequest by(const QString& keyword, bool client, bool contact, bool phone = false,
                                  bool address = false, bool inn = false)
    {
        ClientSearchRequest r;
        r.keyword = keyword;
        r.client = client;
        r.contact = contact;
        r.phone = phone;
        r.address = address;
        r.inn = inn;
        return r;
    }
    int percent = 0, underscore = 0, apostrophe = 0, injection = 0, lonely = 0, gone = 0;
};
// GoogleTest treats a derived fixture as a suite of its own, so the instantiation for ClientsTest
// does not cover it.
KV_INSTANTIATE_DB_TEST(ClientSearchTest);

TEST_P(ClientSearchTest, EachFieldFindsItsRowsAndTypedTextIsText)
{
    struct Case {
        const char* what;
        ClientSearchRequest request;
        QList<int> expected;  // by client name, then contact name
    };
    // A few cases rest on details: "вер" finds "Вера" because case is ignored, the full name is
    // searched together with the client's name, and 770101001 is found under the INN because both
    // parts share a column. The lone apostrophe gives O'Brien three times and the fourth client
    // once.
    const QList<Case> cases = {
        {"% is a percent sign", by("100%", true, false), {percent}},
        {"_ is an underscore", by("_", true, true), {underscore}},
        {"an apostrophe", by("'", true, false), {apostrophe, apostrophe, apostrophe, injection}},
        {"a statement's fragment", by("' or '1'='1", true, true), {injection}},
        {"a comment and a quote", by("--'", true, true, true, true, true), {}},
        {"the full name", by("ромашка-запад", true, false), {apostrophe, apostrophe, apostrophe}},
        {"the contact person", by("вер", false, true), {apostrophe}},
        {"the client's phone", by("495 100", false, false, true), {percent}},
        {"the contact's phone", by("900333", false, false, true), {underscore}},
        {"the INN", by("770101001", false, false, false, false, true), {percent}},
        {"the address", by("ленина", false, false, false, true), {underscore}},
        {"no field ticked reads the names", by("склад", false, false), {underscore}},
        {"an empty keyword lists every pair",
         by("", true, true),
         {apostrophe, apostrophe, apostrophe, percent, underscore, injection}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides are sorted, so this compares which pairs are found and how many times, not
        // the order in which they come.
        EXPECT_EQ(sorted(clients(c.request)), sorted(c.expected));
    }
    // The empty keyword would list all six pairs, so it is the category alone that narrows the
    // result to one.
    ClientSearchRequest category = by("", true, true);
    category.category = QStringLiteral("Разовые 'особые'");
    EXPECT_EQ(clients(category), QList<int>{underscore});
}

TEST_P(ClientSearchTest, TheScopeAndHiddenPhonesHold)
{
    ctx.session().UserCond = QStringLiteral("and (Manager_ID=1 or Manager_ID=-1)");
    EXPECT_FALSE(clients(by("", true, true)).contains(injection));
    ctx.session().UserCond.clear();
    ctx.session().HideContacts = true;
    // Another manager's phones are neither searched nor shown.
    EXPECT_TRUE(clients(by("555", false, false, true)).isEmpty());
    EXPECT_EQ(clients(by("900111", false, false, true)), QList<int>{percent});
    for (const ClientSearchRow& r : SearchClients(ctx, by("", true, true))) {
        EXPECT_EQ(r.Hidden, r.ClientID == injection);
        // The row itself stays in the list with its names; it is the phones and the hint built
        // from them that must be empty.
        if (r.Hidden) {
            EXPECT_TRUE(r.Phone.isEmpty() && r.ClientPhone.isEmpty() && SearchPhoneHint(r).isEmpty());
        }
    }
}

TEST(ClientSearchMarks, TheFirstOccurrenceIsRedAndTheRestEscaped)
{
    // The match ignores case, but the marked piece keeps the spelling of the text: "РОМ" was typed
    // and "Ром" is shown.
    EXPECT_EQ(MarkFirst("Ромашка и ромашка", "РОМ"), "<font color=\"#FF0000\">Ром</font>ашка и ромашка");
    // The keyword is matched against the plain text and the pieces are escaped afterwards; in text
    // escaped beforehand "<b" would no longer be found.
    EXPECT_EQ(MarkFirst("A<b>&", "<b"), "A<font color=\"#FF0000\">&lt;b</font>&gt;&amp;");
    EXPECT_EQ(MarkFirst("Склад", ""), "Склад");
    ClientSearchRow r;
    r.ClientPhone = "111";
    r.Phone = "222";
    EXPECT_EQ(SearchPhoneHint(r), "Тел. клиента:\n111\n\nТел. представителя:\n222");
}

// ---- Filter ----------------------------------------------------------------------

TEST_P(ClientsTest, TheFilterBindsEachCondition)
{
    // A category whose name would turn into a condition if it were pasted into the statement. As a
    // bound value it matches its own client and nobody else.
    Query cat(db(), QStringLiteral("insert into Группы (Наименование) values (:Н)"));
    cat.bind("Н", QStringLiteral("x' or 1=1 --")).exec();
    const int odd = int(cat.lastInsertId());
    // Block is set to no here and left out for never and strange, yet all three are expected in
    // the white list: a client without a mark counts as white.
    const int white = client(QStringLiteral("Белый"), {{"Block", no()}, {"PayType", 1}});
    const int never = client(QStringLiteral("Никогда"), {{"PayType", 0}, {"Manager_ID", -1}});
    const int black = client(QStringLiteral("Черный"), {{"Block", yes()}, {"Manager_ID", petrov}, {"PayType", 3}});
    const int strange = client(QStringLiteral("Странный"), {{"Группа_ID", odd}, {"PayType", 2}});
    ClientStore store(ctx);
    // Runs a filter the way the list does: the state builds its condition for the current dialect
    // and List applies it. Sorting makes the order of the names irrelevant.
    auto ids = [&](const ClientFilterState& s) {
        QList<int> l;
        for (const ClientListRow& r : store.List(s.condition(ctx.dialect())))
            l << r.ID;
        return sorted(l);
    };
    struct Case {
        const char* what;
        std::function<void(ClientFilterState&)> set;
        QList<int> expected;
    };
    // payTypeIndex is the position in the choice, not the stored PayType: index 0 finds PayType 1,
    // index 1 finds 2 and index 3 finds 0. Manager -1 is matched literally, giving the client
    // assigned to everyone instead of switching the condition off. A ticked box without a choice
    // narrows nothing.
    const QList<Case> cases = {
        {"none", [](ClientFilterState&) {}, {white, never, black, strange}},
        {"category", [](ClientFilterState& s) { s.groupOn = true; s.group = "Постоянные"; }, {white, never, black}},
        {"category with a quote", [](ClientFilterState& s) { s.groupOn = true; s.group = "x' or 1=1 --"; }, {strange}},
        {"white list", [](ClientFilterState& s) { s.reputationOn = true; s.reputation = 0; }, {white, never, strange}},
        {"black list", [](ClientFilterState& s) { s.reputationOn = true; s.reputation = 1; }, {black}},
        {"every manager", [](ClientFilterState& s) { s.managerOn = true; s.managerId = -1; }, {never}},
        {"a manager", [this](ClientFilterState& s) { s.managerOn = true; s.managerId = petrov; }, {black}},
        {"pay type without VAT", [](ClientFilterState& s) { s.payTypeOn = true; s.payTypeIndex = 1; }, {strange}},
        {"pay type cash", [](ClientFilterState& s) { s.payTypeOn = true; s.payTypeIndex = 3; }, {never}},
        {"a box without its choice", [](ClientFilterState& s) { s.groupOn = true; }, {white, never, black, strange}},
        {"two at once",
         [](ClientFilterState& s) {
             // Conditions are joined with "and": the white list leaves white, never and strange,
             // and of these just white has PayType 1.
             s.reputationOn = true;
             s.reputation = 0;
             s.payTypeOn = true;
             s.payTypeIndex = 0;
         },
         {white}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientFilterState s;
        c.set(s);
        EXPECT_EQ(ids(s), sorted(c.expected));
    }
    // The captions the owner keeps.
    ClientFilterState s;
    s.reputationOn = true;
    s.reputation = 1;
    // The name of the manager is kept while the box is off, but the caption must be empty, because
    // it describes the filter in force.
    s.managerOn = false;
    s.managerName = "Петров П.П.";
    EXPECT_EQ(s.reputationCaption(), "Черный список");
    EXPECT_EQ(s.managerCaption(), "");
    EXPECT_TRUE(ClientFilterState{}.empty());
}

// ---- Company groups ----------------------------------------------------------------

TEST_P(ClientsTest, CompanyGroupsAndTheirMembers)
{
    CompanyGroupStore groups(ctx);
    CompanyGroup a{0, QStringLiteral("Холдинг 'Север'"), Money::fromKopecks(1000000)};
    // Save writes the new key into a, and the calls below use it.
    ASSERT_FALSE(groups.Save(a));
    CompanyGroup b{0, QStringLiteral("Юг"), {}};
    ASSERT_FALSE(groups.Save(b));
    EXPECT_EQ(groups.Load(a.ID).MaxDebt, Money::fromKopecks(1000000));
    EXPECT_EQ(groups.Save(a).refused(), false);  // its own name
    // A copy with the ID of b that takes the name of a in another case: the duplicate check looks
    // at other groups and ignores case, while saving a under its own name just above is allowed.
    CompanyGroup rename = b;
    rename.Name = QStringLiteral("холдинг 'север'");
    EXPECT_EQ(groups.Save(rename).title, "Ошибка сохранения");
    CompanyGroup twin{0, QStringLiteral("ЮГ"), {}};
    EXPECT_EQ(groups.Save(twin).html, kGroupExistsText);
    CompanyGroup empty{0, QStringLiteral("  "), {}};
    EXPECT_EQ(groups.Save(empty).html, catalogue::kRequiredFieldsText);
    // Without the debt right the debt stays.
    ctx.rights().ACCESS_EDITOR_CLT_DEBT = false;
    // The save itself goes through and the new limit is dropped without a message, so the caller
    // gets no sign that the debt was not stored.
    a.MaxDebt = Money::fromKopecks(5);
    ASSERT_FALSE(groups.Save(a));
    EXPECT_EQ(groups.Load(a.ID).MaxDebt, Money::fromKopecks(1000000));
    // A new group has no earlier limit to keep, so without the right it starts at zero instead of
    // the 700 given.
    CompanyGroup fresh{0, QStringLiteral("Запад"), Money::fromKopecks(700)};
    ASSERT_FALSE(groups.Save(fresh));
    EXPECT_EQ(groups.Load(fresh.ID).MaxDebt, Money());

    const int one = client(QStringLiteral("Первый"));
    const int two = client(QStringLiteral("Второй"));
    const int old = client(QStringLiteral("Старый"), {{"Активно", no()}});
    // Put into the group by a statement, bypassing the store, so that the deletion below meets an
    // inactive member.
    Query(db(), QStringLiteral("update Клиенты set ComGroup_ID=:G where ID=:ID")).bind("G", a.ID).bind("ID", old).exec();
    auto ids = [](const QList<catalogue::Row>& rows) {
        QList<int> l;
        for (const catalogue::Row& r : rows)
            l << r.id;
        return sorted(l);
    };
    ASSERT_FALSE(groups.Include(one, a.ID));
    ASSERT_FALSE(groups.Include(two, b.ID));
    ASSERT_FALSE(groups.Include(two, a.ID));  // moves without a question
    EXPECT_EQ(ids(groups.Members(a.ID)), sorted({one, two}));
    EXPECT_TRUE(groups.Members(b.ID).isEmpty());
    // With true the list holds clients that are in no group. Both active ones are in a by now, and
    // the inactive one does not count.
    EXPECT_TRUE(groups.Clients(true).isEmpty());
    EXPECT_EQ(logActions().last(), "Клиент Второй включен в группу компаний Холдинг 'Север'");
    // The client list shows the group after the name.
    for (const ClientListRow& r : ClientStore(ctx).List())
        EXPECT_EQ(r.GroupName, "Холдинг 'Север'");
    ASSERT_FALSE(groups.Exclude(one, a.ID));
    EXPECT_EQ(ids(groups.Clients(true)), QList<int>{one});
    // Deleting a group frees its members, inactive ones too.
    ASSERT_FALSE(groups.Delete(a.ID));
    EXPECT_TRUE(cell("Клиенты", "ComGroup_ID", old).isNull());
    EXPECT_TRUE(cell("Клиенты", "ComGroup_ID", two).isNull());
    EXPECT_EQ(logActions().last(), "Удаление группы компаний Холдинг 'Север'");
    // A member outside the user's scope is not shown, nor included.
    ctx.session().UserCond = QStringLiteral("and (Manager_ID=7)");
    EXPECT_EQ(groups.Include(one, b.ID).title, kAccessDeniedTitle);
    EXPECT_TRUE(groups.Clients(false).isEmpty());
}

TEST_P(ClientsTest, AGroupDeletedElsewhereTakesNoSaveAndNoMember)
{
    CompanyGroupStore groups(ctx);
    CompanyGroup a{0, QStringLiteral("Север"), Money::fromKopecks(1000)};
    ASSERT_FALSE(groups.Save(a));
    const int one = client(QStringLiteral("Первый"));
    // Another workstation deletes the group while its window is open.
    ASSERT_FALSE(CompanyGroupStore(ctx).Delete(a.ID));
    // Taken after the deletion has written its own line: the two refused calls that follow must
    // add nothing to the log.
    const qsizetype logged = logActions().size();
    // Were the group not checked here, the client would keep the number of a group that no longer
    // exists.
    Refusal r = groups.Include(one, a.ID);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Группа компаний <b>удалена</b> другим пользователем.");
    EXPECT_TRUE(cell("Клиенты", "ComGroup_ID", one).isNull());
    a.Name = QStringLiteral("Север-2");
    r = groups.Save(a);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Группа компаний <b>удалена</b> другим пользователем.");
    // The refused save must not bring the group back as a new row.
    EXPECT_TRUE(groups.Groups().isEmpty());
    EXPECT_EQ(logActions().size(), logged);
}

TEST_P(ClientsTest, TakingAClientOutOfAGroupLeavesTheGroupItWasMovedToElsewhere)
{
    CompanyGroupStore groups(ctx);
    CompanyGroup a{0, QStringLiteral("Север"), {}};
    CompanyGroup b{0, QStringLiteral("Юг"), {}};
    ASSERT_FALSE(groups.Save(a));
    ASSERT_FALSE(groups.Save(b));
    const int one = client(QStringLiteral("Первый"));
    ASSERT_FALSE(groups.Include(one, a.ID));
    // The window shows the client among the members of Север; another
    // workstation moves it to Юг meanwhile.
    ASSERT_FALSE(CompanyGroupStore(ctx).Include(one, b.ID));
    const qsizetype logged = logActions().size();
    // Exclude names the group the user saw. The client is no longer in it, so nothing is changed
    // or logged, and the call still counts as done: clearing the column regardless would undo the
    // move made elsewhere.
    EXPECT_FALSE(groups.Exclude(one, a.ID).refused());
    EXPECT_EQ(cell("Клиенты", "ComGroup_ID", one).toInt(), b.ID);
    EXPECT_EQ(logActions().size(), logged);
    // Taken out of the group it is in, it leaves it.
    ASSERT_FALSE(groups.Exclude(one, b.ID));
    EXPECT_TRUE(cell("Клиенты", "ComGroup_ID", one).isNull());
    EXPECT_EQ(logActions().last(), "Клиент Первый убран из группы компаний Юг");
}

// ---- Export ----------------------------------------------------------------------

TEST_P(ClientsTest, TheExportReadsBackThroughTheDocumentLayer)
{
    // The tax numbers, the phone and the account begin with zeros, which a spreadsheet would drop
    // if the cells held numbers.
    const int own = client(QStringLiteral("Альфа"), {{"ИННКПП", "0012345678/001001001"},
                                                      {"КлтТел", "0495"},
                                                      {"EMAIL", "a@alfa.ru"},
                                                      {"РС", "00702810000000000001"},
                                                      {"БИК", "044525000"}});
    contact(own, QStringLiteral("Анна"), QStringLiteral("111\n222"), QStringLiteral("anna@alfa.ru"));
    contact(own, QStringLiteral("Борис"), QStringLiteral("333"));
    const int foreign = client(QStringLiteral("Бета"), {{"ИННКПП", "7701"}, {"КлтТел", "999"}, {"Manager_ID", petrov},
                                                         {"Группа_ID", categories[1]}});
    contact(foreign, QStringLiteral("Вера"), QStringLiteral("888"), QStringLiteral("v@beta.ru"));
    const int lonely = client(QStringLiteral("Гамма"));
    // The session's user is not petrov, so of the three clients this affects Бета.
    ctx.session().HideContacts = true;

    // Without the right no file may reach the opener, which is why the list of opened files is
    // checked before the right returns.
    ctx.rights().ACCESS_EDITOR_CLT_XLS = false;
    EXPECT_EQ(ExportClients(ctx, {own}).title, kAccessDeniedTitle);
    EXPECT_TRUE(opener->opened.isEmpty());
    ctx.rights().ACCESS_EDITOR_CLT_XLS = true;
    QList<int> steps;
    ASSERT_FALSE(ExportClients(ctx, {own, foreign, lonely}, [&steps](int p, int) { steps << p; }));
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened[0].endsWith(".xlsx"));
    EXPECT_EQ(logActions().last(), "Экспорт клиентов в Excel");
    EXPECT_EQ(steps, (QList<int>{1, 2, 3}));

    // The file is opened again from the path handed to the opener, so the checks below cover what
    // was written to disk, not the workbook in memory.
    office::Workbook book = office::Workbook::open(opener->opened[0]);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), "Клиенты");
    EXPECT_EQ(s.text({1, 1}), "Клиенты");
    // Row 1 holds the title, merged over the 17 columns and hidden by its zero height. The visible
    // headers are in row 2 and the data starts in row 3.
    EXPECT_EQ(s.rowHeight(1), 0);
    EXPECT_EQ(s.mergedArea({1, 1}), (office::Area{{1, 1}, {1, 17}}));
    EXPECT_EQ(s.text({2, 1}), "Клиент");
    EXPECT_EQ(s.text({2, 13}), "Менеджер клиента");
    EXPECT_EQ(s.text({2, 17}), "Банк");
    EXPECT_TRUE(s.font({2, 5}).bold.value_or(false));
    EXPECT_EQ(s.usedRange()->last.row, 5);  // the header and three pairs; Гамма has no contact person
    // Alphabetical: Альфа/Анна, Альфа/Борис, Бета/Вера.
    EXPECT_EQ(s.text({3, 1}), "Альфа");
    EXPECT_EQ(s.text({3, 2}), "Постоянные");
    EXPECT_EQ(s.text({3, 3}), "0012345678");
    // "@" is the text format, which keeps the zeros if the cell is edited later.
    EXPECT_EQ(s.numberFormat({3, 3}), "@");
    EXPECT_EQ(s.text({3, 4}), "001001001");
    EXPECT_EQ(s.text({3, 5}), "0495");
    EXPECT_EQ(s.text({3, 6}), "a@alfa.ru");
    EXPECT_EQ(s.text({3, 10}), "Анна");
    // The line feed that separates the two phones in the column becomes a comma in the cell.
    EXPECT_EQ(s.text({3, 11}), "111, 222");
    EXPECT_EQ(s.text({3, 13}), "Администратор");
    EXPECT_EQ(s.text({3, 14}), "00702810000000000001");
    EXPECT_TRUE(s.font({3, 1}).bold.value_or(false));
    EXPECT_EQ(s.text({4, 10}), "Борис");
    // Another manager's client: names and requisites, no phones or e-mails.
    EXPECT_EQ(s.text({5, 1}), "Бета");
    EXPECT_EQ(s.text({5, 2}), "Разовые 'особые'");
    EXPECT_EQ(s.text({5, 3}), "7701");
    // The stored "7701" has no slash, so there is no KPP to show.
    EXPECT_EQ(s.text({5, 4}), "");
    // Columns 5 and 6 are the client's phone and e-mail, 11 and 12 those of the contact person.
    for (int col : {5, 6, 11, 12})
        EXPECT_EQ(s.text({5, col}), "") << col;
    EXPECT_EQ(s.text({5, 10}), "Вера");
    EXPECT_EQ(s.text({5, 13}), "Петров П.П.");
    EXPECT_TRUE(s.pageSetup().landscape.value_or(false));

    // An empty list gives the headers alone.
    office::Workbook none = ClientsWorkbook(ctx, {});
    EXPECT_EQ(none.sheet(1).usedRange()->last.row, 2);
}
