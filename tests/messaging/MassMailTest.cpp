/*
 * Checks mass mailing from the stored rows to the delivered letters: address cleaning, dropping of
 * repeats, recipient lists, debtors, and the sending itself with filled texts and Word blanks. The
 * database tests insert their own rows through small helpers, build a list with MassMailLists or
 * send a mailing with MassMailRun, and compare the outcome with exact texts. Sent letters are read
 * back from the fixture's sink, and their attachments are unpacked by a short Python script. The
 * fixture fixes the clock and the user before a test body runs, since overdue terms and personal
 * contacts depend on them.
 */
#include "MessagingFixture.h"

#include "messaging/MassMail.h"
#include "platform/db/Query.h"
#include "platform/office/Converter.h"
#include "platform/office/WordDocument.h"
#include "shell/Clock.h"
#include "support/OfficeTools.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

namespace {

// Flattens a row to "text | address", so that one comparison checks names, addresses, their order
// and the number of rows together: a missing or extra recipient fails it as surely as a wrong one.
QStringList texts(const QList<MassMailRow>& rows)
{
    QStringList out;
    for (const MassMailRow& r : rows)
        out << r.Text() + QStringLiteral(" | ") + r.EMail;
    return out;
}

}  // namespace

// Adds row helpers to the database, context, folder and mail sink of the base fixture. client()
// and contact() make active rows unless told otherwise, so a test spells out just what differs
// from the ordinary case. The int they return is the new row's ID, which later rows use as their
// link.
class MassMail : public test::MessagingFixture {
protected:
    void SetUp() override
    {
        MessagingFixture::SetUp();
        // The context gets the same clock object that the tests read through clock->today(), so
        // the due dates they write and the day the code compares with cannot drift apart, even
        // when a run crosses midnight.
        ctx.setClock(clock);
        // Crm() depends on this value: personal contacts with User_ID 1 are the user's own, those
        // with 2 belong to somebody else.
        ctx.session().UserID = 1;
    }
    // The dialect supplies the value for false, because these tests run on a file database and on
    // a server, which need not store booleans alike.
    QVariant no() { return db().dialect().GetBool(false); }
    int client(const QString& name, const QString& mail, bool active = true, int group = 0)
    {
        // The full name is derived from the short one: "Альфа" is stored with "ООО «Альфа»". Lists
        // show the short name and filled letters the full one, so an expected text also proves
        // which column was read. The outer QString turns the sum into a plain string even if Qt is
        // built to make + return a string builder.
        return insert("Клиенты", {{"Организация", name}, {"ПолноеНаим", QString(QStringLiteral("ООО «") + name + QStringLiteral("»"))}, {"EMAIL", mail},
                                  {"Активно", active ? yes() : no()}, {"Группа_ID", group}});
    }
    int contact(int owner, const QString& name, const QString& mail, bool active = true)
    {
        return insert("Заказчики", {{"Клиент_ID", owner}, {"ФИО", name}, {"ContactMail", mail}, {"Активно", active ? yes() : no()}});
    }
    int worker(const QString& name, const QString& mail, int category = 0)
    {
        // Both name columns get the same text, so a test using this helper cannot tell which of
        // them a list shows.
        return insert("Исполнители", {{"Исполнитель", name}, {"ИспПолнНаим", name}, {"ИспEMAIL", mail}, {"Активно", yes()},
                                      {"Категория_ID", category}});
    }
    int tag(int type, const QString& name) { return insert("Метки", {{"Тип", type}, {"Метка", name}}); }
    // The kind says which table the owner's ID belongs to: the tags test passes 1 with a performer
    // and 2 with a vehicle. The two tables number their rows separately, so an ID with the wrong
    // kind could mark an unrelated row.
    void mark(int kind, int owner, int tagId) { insert("Отметки", {{"Контр", kind}, {"Контр_ID", owner}, {"Метка_ID", tagId}}); }

    // The attachments of a message saved into a folder: their names.
    QStringList saveAttachments(const QByteArray& data, const QString& folder) const
    {
        dir.write(QStringLiteral("m.eml"), data);
        // Python's open() does not create folders, so the target must exist before the script
        // runs; mkpath also succeeds when it is already there.
        QDir().mkpath(folder);
        QProcess p;
        // The modern policy is required: the parser's default one yields messages without
        // iter_attachments(). With -c the first argument after the script is sys.argv[1], here the
        // message, and the second is the folder. Names are written to stdout as UTF-8 bytes, so
        // Cyrillic file names do not depend on the locale of the machine.
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import email, email.policy, sys, os
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
names = []
for a in m.iter_attachments():
    names.append(a.get_filename())
    open(os.path.join(sys.argv[2], a.get_filename()), 'wb').write(a.get_payload(decode=True))
sys.stdout.buffer.write('\n'.join(names).encode('utf-8'))
)"), dir.file(QStringLiteral("m.eml")), folder});
        // The wait is limited to 20 seconds. If the script does not start or fails before
        // printing, the returned list is empty, and the caller's comparison of names reports it.
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Noon leaves hours of the same day on both sides, so a due time of 15:00 today is still
    // ahead, while 15:00 yesterday is less than a day old.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(QDateTime(QDate(2025, 6, 11), QTime(12, 0)));
};
// A TEST_P body does not run until its suite is instantiated. The plain TEST cases on addresses
// need no database, and so they stand outside this suite.
KV_INSTANTIATE_DB_TEST(MassMail);

TEST(MassMailAddresses, DisplayNamesAndBlanksGoTheAddressesStayAsWritten)
{
    const struct {
        QString stored, listed;
    } cases[] = {
        {"Иван Петров <ivan@x.ru>, petr@y.ru", "ivan@x.ru;petr@y.ru"},
        {"a+b@x.ru", "a+b@x.ru"},
        {"  first@x.ru ; second@x.ru ;", "first@x.ru;second@x.ru"},
        {"Отдел <o'neil@x.ru>", "o'neil@x.ru"},
        {"", ""},
        {" ; , ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanMailAddress(c.stored), c.listed) << c.stored.toStdString();
}

TEST(MassMailAddresses, RepeatsGoAsTheListSays)
{
    const auto rows = [](bool unique) {
        QList<MassMailRow> out;
        // The admission object remembers what it has let through, so one object must serve the
        // whole list; a new one for each row would not notice repeats.
        MassMailAdmission admit(unique);
        for (const char* mail : {"a@x.ru", "a@x.ru", "b@x.ru", "A@x.ru", "", "c@x.ru"})
            admit.add(out, {1, "К", {}, QString::fromUtf8(mail)});
        QStringList mails;
        for (const MassMailRow& r : out)
            mails << r.EMail;
        return mails;
    };
    // The row just before is never repeated; others only without repeats.
    EXPECT_EQ(rows(false), QStringList({"a@x.ru", "b@x.ru", "A@x.ru", "c@x.ru"}));
    EXPECT_EQ(rows(true), QStringList({"a@x.ru", "b@x.ru", "c@x.ru"}));
}

TEST_P(MassMail, ClientsOfAGroupWithTheirActiveContacts)
{
    // The group name holds a quote and both LIKE wildcards, so the filter finds it just when the
    // name is passed as a value and compared as a whole.
    const int wholesale = insert("Группы", {{"Наименование", "Опт'ом 100%_"}});
    const int other = insert("Группы", {{"Наименование", "Розница"}});
    const int a = client("Альфа", "Альфа <a+1@x.ru>", true, wholesale);
    contact(a, "Анна", "anna@x.ru");
    contact(a, "Старый", "old@x.ru", false);
    // Has the client's own address behind a display name, so the repeat can be noticed after
    // cleaning but not in the stored text.
    contact(a, "Дубль", "Дубль <a+1@x.ru>");
    client("Бета", "beta@x.ru", false, wholesale);        // inactive
    const int g = client("Гамма", "", true, wholesale);   // only its contact has an address
    contact(g, "Галина", "galina@x.ru");
    client("Дельта", "delta@x.ru", true, other);           // no contacts at all

    // The contact repeating the client's address is not next to it: listed
    // unless repeats are left out.
    EXPECT_EQ(texts(MassMailLists(ctx).Clients("", false)),
              QStringList({"Альфа | a+1@x.ru", "Альфа — Анна | anna@x.ru", "Альфа — Дубль | a+1@x.ru",
                           "Гамма — Галина | galina@x.ru", "Дельта | delta@x.ru"}));
    // The group leaves out "Дельта", which is in the other one, and the ban on repeats leaves out
    // "Дубль", whose address "Альфа" has already taken.
    EXPECT_EQ(texts(MassMailLists(ctx).Clients("Опт'ом 100%_", true)),
              QStringList({"Альфа | a+1@x.ru", "Альфа — Анна | anna@x.ru", "Гамма — Галина | galina@x.ru"}));
    // None of these is a group's name. The last would match under LIKE, where its underscore
    // stands for the quote of "Опт'ом", so an empty result shows that the comparison is exact.
    for (const QString& injected : {QStringLiteral("' or ''='"), QStringLiteral("%"), QStringLiteral("Опт_ом 100%_")})
        EXPECT_TRUE(MassMailLists(ctx).Clients(injected, false).isEmpty()) << injected.toStdString();
    const QList<MassMailRow> rows = MassMailLists(ctx).Clients("", false);
    // A contact's row carries the ID of its client, not its own, which is what ties the letter to
    // the client's data.
    EXPECT_EQ(rows[1].ID, a);
    EXPECT_EQ(rows[1].Html(), "<b>Альфа</b> — Анна");
    EXPECT_TRUE(MassMailLists(ctx).Groups().contains("Опт'ом 100%_"));
}

TEST_P(MassMail, PerformersByCategoryVehicleTypeAndTags)
{
    const int city = insert("Категории", {{"Наименование", "Город'ской"}});
    const int van = insert("ТС", {{"Наименование", "Фургон"}, {"Активно", yes()}});
    const int reefer = tag(1, "Рефрижератор");
    const int night = tag(1, "Ночь");
    const int tail = tag(2, "Гидроборт");
    const int ivanov = worker("Иванов", "ivanov@x.ru", city);
    const int petrov = worker("Петров", "petrov@x.ru");
    const int sidorov = worker("Сидоров", "sidorov@x.ru", city);
    insert("ИспКонтакты", {{"Исп_ID", petrov}, {"ФИО", "Диспетчер"}, {"ContactMail", "disp@x.ru"}, {"Активно", yes()}});
    // The vehicle links the performer to a type and to vehicle tags: "Сидоров" is found by
    // "Фургон" and by "Гидроборт" through this row, with no mark of his own.
    const int truck = insert("Авто", {{"Исполнитель_ID", sidorov}, {"ТипТС_ID", van}, {"Активно", yes()}});
    mark(1, ivanov, reefer);
    mark(1, ivanov, night);
    mark(1, petrov, reefer);
    mark(2, truck, tail);

    const auto list = [&](const WorkerListFilter& f) { return texts(MassMailLists(ctx).Workers(f, false)); };
    EXPECT_EQ(list({}), QStringList({"Иванов | ivanov@x.ru", "Петров | petrov@x.ru", "Петров — Диспетчер | disp@x.ru",
                                     "Сидоров | sidorov@x.ru"}));
    // Three rows for two IDs, as the contact of "Петров" comes along with him.
    EXPECT_EQ(list({.Only = {petrov, sidorov}}).size(), 3);
    EXPECT_EQ(list({.Category = "Город'ской"}), QStringList({"Иванов | ivanov@x.ru", "Сидоров | sidorov@x.ru"}));
    EXPECT_TRUE(list({.Category = "' or 1=1 --"}).isEmpty());
    EXPECT_EQ(list({.AutoType = "Фургон"}), QStringList({"Сидоров | sidorov@x.ru"}));
    EXPECT_EQ(list({.WorkerTags = {reefer, night}}).size(), 3);  // any of them: Иванов, Петров and his contact
    // "Иванов" bears both tags and "Петров" just one, so requiring every tag drops "Петров" and,
    // with him, his contact.
    EXPECT_EQ(list({.WorkerTags = {reefer, night}, .EveryWorkerTag = true}), QStringList({"Иванов | ivanov@x.ru"}));
    EXPECT_EQ(list({.AutoTags = {tail}, .EveryAutoTag = true}), QStringList({"Сидоров | sidorov@x.ru"}));
    // Performer tags and vehicle tags must both hold: "Рефрижератор" is on "Иванов" and "Петров",
    // "Гидроборт" on the vehicle of "Сидоров", so nobody passes.
    EXPECT_TRUE(list({.WorkerTags = {reefer}, .AutoTags = {tail}}).isEmpty());
}

TEST_P(MassMail, CrmContactsTheCommonOnesAndTheUsersOwn)
{
    // A contact that is not personal is listed for everyone, here for user 1 although it belongs
    // to user 2.
    insert("CRM_контакты", {{"ТипКонтакта", 1}, {"Контакт", "Общий"}, {"EMAIL", "common@x.ru"}, {"Личный", no()}, {"User_ID", 2}});
    insert("CRM_контакты", {{"ТипКонтакта", 1}, {"Контакт", "Мой"}, {"EMAIL", "mine@x.ru"}, {"Личный", yes()}, {"User_ID", 1}});
    insert("CRM_контакты", {{"ТипКонтакта", 1}, {"Контакт", "Чужой"}, {"EMAIL", "other@x.ru"}, {"Личный", yes()}, {"User_ID", 2}});
    insert("CRM_контакты", {{"ТипКонтакта", 3}, {"Контакт", "Прочий"}, {"EMAIL", "third@x.ru"}, {"Личный", no()}, {"User_ID", 1}});
    // "Мой" was inserted after "Общий" but comes first, so the list is ordered by name and not by
    // insertion.
    EXPECT_EQ(texts(MassMailLists(ctx).Crm(1)), QStringList({"Мой | mine@x.ru", "Общий | common@x.ru"}));
    EXPECT_EQ(texts(MassMailLists(ctx).Crm(3)), QStringList({"Прочий | third@x.ru"}));
}

TEST_P(MassMail, DebtorsOweTheFirmPastTheirTerm)
{
    const int firm = insert("Фирмы", {{"Firm", "Наша"}, {"Active", yes()}});
    const int otherFirm = insert("Фирмы", {{"Firm", "Другая"}, {"Active", yes()}});
    const auto order = [&](int who, int f, const QDate& due, bool paid) {
        const int id = insert("Заказы", {{"Клиент_ID", who}, {"Фирма_ID", f}});
        // The term is stored at 15:00, later than the clock's noon. The order due yesterday is
        // thus only 21 hours late, yet its client must be counted as a debtor.
        insert("Оплата", {{"Заказ_ID", id}, {"ОплатаКлиента", paid ? yes() : no()}, {"КлтСрок", yes()},
                          {"КлтСрокДата", QDateTime(due, QTime(15, 0))}, {"СуммаКлиенту", 1000}});
    };
    const QDate today = clock->today();
    const int late = client("Должник", "d@x.ru");
    const int onTime = client("Сегодня", "t@x.ru");
    const int paid = client("Оплатил", "p@x.ru");
    const int elsewhere = client("Чужая фирма", "e@x.ru");
    order(late, firm, today.addDays(-1), false);
    order(onTime, firm, today, false);
    order(paid, firm, today.addDays(-5), true);
    order(elsewhere, otherFirm, today.addDays(-5), false);
    // Each of the other three clients fails one condition: the term is today, the order is paid,
    // or the debt is to another firm.
    EXPECT_EQ(MassMailLists(ctx).Debtors(firm), QSet<int>({late}));
    EXPECT_EQ(MassMailLists(ctx).FirmID("Наша"), firm);
    // An unknown name gives 0 instead of the ID of some firm.
    EXPECT_EQ(MassMailLists(ctx).FirmID("' or ''='"), 0);
}

// An order whose paid mark was never written (the accounting exchange brings
// such orders) is not paid: its client past the term is a debtor too.
TEST_P(MassMail, AnOrderWithoutAPaidMarkMakesItsClientADebtor)
{
    const int firm = insert("Фирмы", {{"Firm", "Наша"}, {"Active", yes()}});
    const int unmarked = client("Без отметки", "u@x.ru");
    const int paid = client("Оплатил", "p@x.ru");
    const QDate today = clock->today();
    const int o = insert("Заказы", {{"Клиент_ID", unmarked}, {"Фирма_ID", firm}});
    insert("Оплата", {{"Заказ_ID", o}, {"КлтСрок", yes()}, {"КлтСрокДата", QDateTime(today.addDays(-3), QTime(15, 0))},
                      {"СуммаКлиенту", 1000}});
    const int p = insert("Заказы", {{"Клиент_ID", paid}, {"Фирма_ID", firm}});
    insert("Оплата", {{"Заказ_ID", p}, {"ОплатаКлиента", yes()}, {"КлтСрок", yes()},
                      {"КлтСрокДата", QDateTime(today.addDays(-3), QTime(15, 0))}, {"СуммаКлиенту", 1000}});
    // Confirms the premise of the test: if the column had a default, the row would hold a value
    // and the case of a missing mark would go unchecked. In SQL, comparing NULL with false is not
    // true, so a plain comparison would miss this order. The local name hides the fixture's mark()
    // here.
    db::Query mark(db(), "select ОплатаКлиента from Оплата where Заказ_ID=:ID");
    mark.bind("ID", o).open();
    ASSERT_TRUE(mark.isNull("ОплатаКлиента"));
    EXPECT_EQ(MassMailLists(ctx).Debtors(firm), QSet<int>({unmarked}));
}

TEST_P(MassMail, EachRecipientGetsItsOwnFilledTextAndTheSummaryCountsExactly)
{
    const int firm = insert("Фирмы", {{"Firm", "Наша"}, {"FirmFullName", "ООО «Наша»"}, {"Active", yes()}});
    const int a = client("Альфа", "alpha@example.test");
    const int b = client("Бета", "beta@example.test");
    MassMailing m;
    m.Subject = "Письмо для вас";
    m.Body = "Уважаемые $КЛИЕНТ$! Пишет $ФИРМА$.";
    m.Firm_ID = firm;
    m.SendMode = 1;
    m.Addresses = {"alpha@example.test", "not an address", "beta@example.test"};
    m.IDs = {a, 0, b};
    const MailRun run = MassMailRun(ctx).Send(m, settings());
    // A refused address keeps its place in the results, so they can be matched to the addresses by
    // index; the sink gets just the two letters that went out.
    ASSERT_EQ(run.Results.size(), 3);
    EXPECT_EQ(run.Count(MailOutcome::Sent), 2);
    EXPECT_EQ(run.Results[1].Outcome, MailOutcome::BadAddress);
    const auto got = sink->messages();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(parsed(got[0].data).value(3), "Уважаемые ООО «Альфа»! Пишет ООО «Наша».");
    EXPECT_EQ(parsed(got[1].data).value(3), "Уважаемые ООО «Бета»! Пишет ООО «Наша».");
    EXPECT_EQ(MassMailSummary(run),
              "<b>Количество неудавшихся отправок</b>: 1<br><br>Протокол рассылки сохранен в журнале действий.");
    MailRun clean;
    clean.Results << MailResult{"a@x.ru", MailOutcome::Sent, {}};
    EXPECT_EQ(MassMailSummary(clean), "<b>Письма успешно отправлены</b> указанным получателям.");
    // This letter was delivered but has no journal entry, so the summary must name it separately
    // from plain success.
    clean.Results << MailResult{"b@x.ru", MailOutcome::SentNotJournalled, "нет связи"};
    EXPECT_TRUE(MassMailSummary(clean).contains("<b>Отправлено, но не записано в журнал</b>: 1"));
}

TEST_P(MassMail, EachRecipientsBlankIsItsOwnFile)
{
    const int firm = insert("Фирмы", {{"Firm", "Наша"}, {"FirmFullName", "ООО «Наша»"}, {"INNKPP", "7701"}, {"BankAccount", "4070"},
                                       {"BankName", "Банк"}, {"Active", yes()}});
    const int a = client("Альфа", "alpha@example.test");
    const int b = client("Бета", "beta@example.test");
    office::WordDocument blank = office::WordDocument::create();
    // The same placeholder stands twice in one paragraph, and both places must get the name.
    blank.appendParagraph({{"Кому: $КЛИЕНТ$ ($КЛИЕНТ$)"}});
    blank.appendParagraph({{"От: $ФИРМА$, $ФИРМА_ИНН$"}});
    blank.appendParagraph({{"$БАНК$ / $БАНК$"}});
    QDir().mkpath(dir.file("Бланки"));
    blank.save(dir.file("Бланки/Долг.docx"));
    // Without LibreOffice each recipient gets the filled document itself.
    ctx.setConverter(std::make_shared<office::Converter>(dir.file("нет/soffice")));
    MassMailing m;
    m.Subject = "Долг";
    m.Body = "$КЛИЕНТ$";
    m.Firm_ID = firm;
    m.SendMode = 1;
    m.Addresses = {"alpha@example.test", "beta@example.test"};
    m.IDs = {a, b};
    m.BlankFile = dir.file("Бланки/Долг.docx");
    const MailRun run = MassMailRun(ctx).Send(m, settings());
    EXPECT_EQ(run.Count(MailOutcome::Sent), 2);
    EXPECT_TRUE(run.MissingFiles.isEmpty()) << run.MissingFiles.join(", ").toStdString();
    const auto got = sink->messages();
    ASSERT_EQ(got.size(), 2);
    // Both recipients' files bear the same name, so they are unpacked into separate folders; in a
    // shared one the second would overwrite the first.
    const QStringList first = saveAttachments(got[0].data, dir.file("1"));
    const QStringList second = saveAttachments(got[1].data, dir.file("2"));
    ASSERT_EQ(first, QStringList{"Долг.docx"});
    ASSERT_EQ(second, QStringList{"Долг.docx"});
    const QString one = office::WordDocument::open(dir.file("1/Долг.docx")).text();
    EXPECT_EQ(one, "Кому: ООО «Альфа» (ООО «Альфа»)\nОт: ООО «Наша», ИНН 7701\nр/с 4070\nБанк / $БАНК$") << one.toStdString();
    EXPECT_TRUE(office::WordDocument::open(dir.file("2/Долг.docx")).text().startsWith("Кому: ООО «Бета» (ООО «Бета»)"));
    // The blank itself is untouched.
    EXPECT_TRUE(office::WordDocument::open(dir.file("Бланки/Долг.docx")).text().startsWith("Кому: $КЛИЕНТ$"));
}

// A blank the program cannot fill (the old binary .doc) goes to nobody: the
// letters go without it, and the end message says so instead of telling of
// success; the reason is in the audit log.
TEST_P(MassMail, ABlankThatCannotBeFilledIsToldNotReportedAsSuccess)
{
    const int firm = insert("Фирмы", {{"Firm", "Наша"}, {"FirmFullName", "ООО «Наша»"}, {"Active", yes()}});
    const int a = client("Альфа", "alpha@example.test");
    const int b = client("Бета", "beta@example.test");
    QDir().mkpath(dir.file("Бланки"));
    dir.write(QStringLiteral("Бланки/Долг.doc"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 old word file"));
    MassMailing m;
    m.Subject = "Долг";
    m.Body = "$КЛИЕНТ$";
    m.Firm_ID = firm;
    m.SendMode = 1;
    m.Addresses = {"alpha@example.test", "beta@example.test"};
    m.IDs = {a, b};
    m.BlankFile = dir.file("Бланки/Долг.doc");
    const MailRun run = MassMailRun(ctx).Send(m, settings());
    // A missing attachment does not make a letter fail: both count as sent, so the outcomes alone
    // would read as success and the summary has to look at the missing files too.
    EXPECT_EQ(run.Count(MailOutcome::Sent), 2);
    EXPECT_EQ(sink->messages().size(), 2);
    const QString summary = MassMailSummary(run);
    EXPECT_FALSE(summary.contains("успешно")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("<b>Не приложены файлы</b>")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Долг")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("журнале действий")) << summary.toStdString();
    Query log(db(), "select count(*) as N from Протокол where Действие like :A");
    log.bind("A", QStringLiteral("%Долг.doc%")).open();
    // One entry for the whole run, although two recipients were to get the blank.
    EXPECT_EQ(log.integer("N"), 1);
}

// Converted on the file database only: the conversion is the same on both.
TEST_P(MassMail, BlanksGoAsPdfThroughLibreOffice)
{
    // GTEST_SKIP leaves the test body at once, so a machine without the tools reports the test as
    // skipped, not failed.
    if (!test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    if (server())
        GTEST_SKIP() << "converted on the file database";
    const int a = client("Альфа", "alpha@example.test");
    const int b = client("Бета", "beta@example.test");
    office::WordDocument blank = office::WordDocument::create();
    blank.appendParagraph({{"Уважаемые $КЛИЕНТ$"}});
    QDir().mkpath(dir.file("Бланки"));
    blank.save(dir.file("Бланки/Письмо.docx"));
    MassMailing m;
    m.Subject = "Письмо";
    m.Body = "Текст";
    m.SendMode = 1;
    m.Addresses = {"alpha@example.test", "beta@example.test"};
    m.IDs = {a, b};
    m.BlankFile = dir.file("Бланки/Письмо.docx");
    const MailRun run = MassMailRun(ctx).Send(m, settings());
    EXPECT_EQ(run.Count(MailOutcome::Sent), 2);
    const auto got = sink->messages();
    ASSERT_EQ(got.size(), 2);
    ASSERT_EQ(saveAttachments(got[0].data, dir.file("1")), QStringList{"Долг.pdf"});
    ASSERT_EQ(saveAttachments(got[1].data, dir.file("2")), QStringList{"Долг.pdf"});
    EXPECT_TRUE(test::pdfText(dir.file("1/Долг.pdf")).contains("ООО «Альфа»"));
    EXPECT_TRUE(test::pdfText(dir.file("2/Долг.pdf")).contains("ООО «Бета»"));
}
