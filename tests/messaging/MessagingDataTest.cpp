/*
 * Checks the data side of messaging: the journal of sent mail, the store of mail templates, the
 * filling of placeholders from orders, firms and clients, and the lookup of a counterpart's
 * address. The tests insert rows, call the code through the shared context and compare exact
 * results, often with names that hold quotes or LIKE wildcards. Later steps of a test build on
 * earlier ones, as templates are saved, bound, deleted and saved again. A fixed clock decides what
 * is overdue and which date a letter shows.
 */
#include "MessagingFixture.h"

#include "messaging/CounterpartAddress.h"
#include "messaging/MailTemplates.h"
#include "messaging/SentLog.h"
#include "messaging/TemplateFilling.h"
#include "platform/db/Query.h"
#include "platform/office/WordDocument.h"
#include "shell/Clock.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

// Starts each test with an empty journal of sent mail and one extra user, whose ID is kept in
// petrov. That lets the tests expect exact row counts and tell this sender from user 1.
class MessagingData : public test::MessagingFixture {
protected:
    void SetUp() override
    {
        MessagingFixture::SetUp();
        ctx.setClock(clock);
        // Rows already in the journal would break the expected counts and widen the period that
        // SentLogPeriod returns.
        Query(db(), "delete from Отправленные").exec();
        petrov = insert("Пользователи", {{"ФИО", "Петров П.П."}, {"Логин", "petrov"}, {"Active", yes()}});
    }
    int sent(const QDateTime& at, const QString& email, const QString& subject, const QString& text,
             const QString& files, int user)
    {
        return insert("Отправленные", {{"SendDate", at}, {"EMail", email}, {"Subject", subject}, {"MesText", text},
                                        {"AttachedFiles", files}, {"User_ID", user}});
    }
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(QDateTime(QDate(2025, 6, 11), QTime(12, 0)));
    int petrov = 0;
};
KV_INSTANTIATE_DB_TEST(MessagingData);

TEST_P(MessagingData, TheJournalOfSentMailsByDayAndBySearch)
{
    const QDate day(2025, 6, 10);
    // Together the three mails test the edges of a day: 23:59 on the 10th belongs to it, while
    // midnight of the 11th and midnight of the 9th do not.
    const int late = sent(QDateTime(day, QTime(23, 59)), "a+b@x.ru", "", "Первая строка\nвторая", "счет.pdf; акт.pdf", petrov);
    sent(QDateTime(day.addDays(1), QTime(0, 0)), "next@x.ru", "Тема 50%_off", "текст", "", petrov);
    const int quote = sent(QDateTime(day.addDays(-1), QTime(0, 0)), "o'brien@x.ru", "", "it's 100% done", "", 1);

    QList<SentLogRow> rows = LoadSentLog(ctx, day, day, false, "");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].ID, late);
    // The mail has no subject, so the first line of its text stands in for it.
    EXPECT_EQ(rows[0].Topic(), "Первая строка");
    // The stored list is separated by semicolons; it is shown one name to a line, without the
    // blank after the separator.
    EXPECT_EQ(rows[0].Files(), "счет.pdf\nакт.pdf");
    EXPECT_EQ(rows[0].Sender, "Петров П.П.");
    EXPECT_EQ(LoadSentLog(ctx, day, day.addDays(1), false, "").size(), 2);
    // With the flag set the dates no longer limit the list: the same single day now yields all
    // three mails.
    EXPECT_EQ(LoadSentLog(ctx, day, day, true, "").size(), 3);

    // The searches show which columns are read: address, text, file names and the sender's name,
    // but not the subject. "%" finds just the mail whose text has "100%", and "_" finds none,
    // since the one underscore is in a subject; both are thus taken literally. "Петров" gives late
    // + 1 first, because that mail, inserted right after late, was sent a minute later.
    struct Case {
        QString search;
        QList<int> rows;  // by ID, newest first
    } cases[] = {
        {"a+b@", {late}},          {"Петров", {late + 1, late}}, {"вторая", {late}},  {"акт.pdf", {late}},
        {"Тема", {}},              // the subject is not searched
        {"100%", {quote}},         {"o'brien", {quote}},         {"_", {}},           {"%", {quote}},
        {"' or 1=1 --", {}},       {"'); delete from Отправленные; --", {}},
    };
    for (const Case& c : cases) {
        QList<int> ids;
        for (const SentLogRow& r : LoadSentLog(ctx, day, day, true, c.search))
            ids << r.ID;
        EXPECT_EQ(ids, c.rows) << c.search.toStdString();
    }
    // The count is unchanged after the searches, so the text with a delete statement was treated
    // as a value and not executed.
    EXPECT_EQ(LoadSentLog(ctx, day, day, true, "").size(), 3);
    // The period runs from the day of the oldest mail to the day of the newest, here the 9th to
    // the 11th.
    const auto [from, to] = SentLogPeriod(ctx);
    EXPECT_EQ(from, day.addDays(-1));
    EXPECT_EQ(to, day.addDays(1));
}

TEST_P(MessagingData, TemplatesKeepUniqueNamesPlainBlanksAndTheirService)
{
    MailTemplateStore store(ctx);
    // SMS and mail templates share one table: ServiceLogin holds the name and ServicePass tells
    // the two sorts apart. A mail template therefore cannot take the name of an SMS one.
    insert("SMS", {{"ServiceLogin", "Напоминание"}, {"ServicePass", "SMS-TEMPLATE"}});
    // This row also has a mark in FromName, and Delete() refuses it below, whereas a template
    // created through Save() can be deleted.
    const int debt = insert("SMS", {{"ServiceLogin", "Письмо о долге"}, {"ServicePass", "MAIL-TEMPLATE"}, {"FromName", "_DEBT_"}});

    MailTemplate t;
    t.Name = "  Счёт клиенту ";
    t.Subject = "Счёт $СЧЕТ$";
    t.Body = "Здравствуйте, $КЛИЕНТ$";
    t.Blank = "  Счет  ";
    // Save() returns a refusal that is true when something was wrong, so EXPECT_FALSE means that
    // the template was stored. It also writes the new ID into t, which the following steps rely
    // on.
    EXPECT_FALSE(store.Save(t));
    EXPECT_GT(t.ID, 0);
    const auto stored = store.Load(t.ID);
    ASSERT_TRUE(stored);
    // Blanks around the name and the blank's file name are removed before storing, so "  Счёт
    // клиенту " and "Счёт клиенту" cannot exist side by side as two names.
    EXPECT_EQ(stored->Name, "Счёт клиенту");
    EXPECT_EQ(stored->Blank, "Счет");
    EXPECT_EQ(logActions().last(), "Создание шаблона письма Счёт клиенту");

    // The title depends on the ID: a name already taken gives "Ошибка создания" with ID 0 and
    // "Ошибка сохранения" with an existing one. A template may keep its own name, so the check
    // must leave out its own row. Blanks with a folder or a path are refused as wrongly filled in,
    // and a name that looks like SQL is an ordinary name.
    struct Case {
        const char* name;
        QString templateName;
        QString blank;
        int id;
        QString title;  // "" = stored
    } cases[] = {
        {"empty name", " ", "", 0, "Ошибка заполнения"},
        {"an SMS row's name", "Напоминание", "", 0, "Ошибка создания"},
        {"another's name on save", "Письмо о долге", "", t.ID, "Ошибка сохранения"},
        {"its own name", "Счёт клиенту", "", t.ID, ""},
        {"a folder in the blank", "Новый", "../../etc/passwd", 0, "Ошибка заполнения"},
        {"a path in the blank", "Новый", "/tmp/x", 0, "Ошибка заполнения"},
        {"an injection as name", "x'; delete from SMS; --", "", 0, ""},
    };
    for (const Case& c : cases) {
        MailTemplate n;
        n.ID = c.id;
        n.Name = c.templateName;
        n.Blank = c.blank;
        EXPECT_EQ(store.Save(n).title, c.title) << c.name;
    }
    // The refused deletion must leave the row in place, which the Load() after it confirms. It
    // also shows that the table outlived the name with a delete statement saved just before.
    EXPECT_EQ(store.Delete(debt).title, "Ошибка удаления");
    EXPECT_TRUE(store.Load(debt));

    // Works on a fresh copy from the store, which stays in memory after the deletion below and
    // then plays the card that is still open.
    MailTemplate s = *store.Load(t.ID);
    s.SendEvent = "STATUS_7";
    s.ClientNotify = s.AutoSend = true;
    store.SaveSending(s);
    const QList<MailTemplate> bound = store.ForEvent("STATUS_7");
    ASSERT_EQ(bound.size(), 1);
    EXPECT_TRUE(bound[0].ClientNotify && bound[0].AutoSend && !bound[0].UserNotify);
    // The event must match as a whole: "STATUS_7" is the beginning of "STATUS_70", and a search by
    // prefix would send the letter on the wrong event.
    EXPECT_TRUE(store.ForEvent("STATUS_70").isEmpty());
    EXPECT_FALSE(store.Delete(t.ID));
    EXPECT_FALSE(store.Load(t.ID));
    EXPECT_EQ(logActions().last(), "Удаление шаблона письма Счёт клиенту");

    // A card still open on the deleted template keeps what was typed: its
    // save stores the template again, under a new ID.
    s.Body = "Исправленный текст";
    // The ID in s no longer exists. Save() inserts the template again and puts the new ID into s,
    // so a further save would update this row and not add another.
    EXPECT_FALSE(store.Save(s));
    EXPECT_NE(s.ID, t.ID);
    const auto again = store.LoadByName("Счёт клиенту");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ID, s.ID);
    EXPECT_EQ(again->Body, "Исправленный текст");
    EXPECT_EQ(logActions().last(), "Создание шаблона письма Счёт клиенту");
}

// The sending settings of a template another workstation deleted while
// they were open are refused: nothing is written, and the user is told
// rather than seeing the window close as if the event were bound.
TEST_P(MessagingData, TheSendingSettingsOfADeletedTemplateAreRefused)
{
    MailTemplateStore store(ctx);
    MailTemplate t;
    t.Name = "Оплата получена";
    ASSERT_FALSE(store.Save(t));
    MailTemplate s = *store.Load(t.ID);
    s.SendEvent = "CLT_PAY";
    s.ClientNotify = true;
    // The first save, made while the template exists, shows that these settings are accepted; the
    // later refusal is then due to the deletion alone.
    EXPECT_FALSE(store.SaveSending(s));
    EXPECT_EQ(store.ForEvent("CLT_PAY").size(), 1);
    EXPECT_EQ(logActions().last(), "Изменение настроек отправки писем по шаблону Оплата получена");

    ASSERT_FALSE(store.Delete(t.ID));
    // Taken after the deletion, which writes a log entry of its own, so that an equal count at the
    // end means the refused save logged nothing.
    const int actions = int(logActions().size());
    s.SendEvent = "WRK_PAY";
    const Refusal r = store.SaveSending(s);
    // An update of a missing row is no error in SQL and merely changes nothing, so the store has
    // to notice the absence itself to be able to refuse.
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_TRUE(r.html.contains("удален"));
    EXPECT_TRUE(store.ForEvent("WRK_PAY").isEmpty());
    EXPECT_EQ(logActions().size(), actions);
}

TEST_P(MessagingData, TemplatesAreFilledFromTheOrdersEvenWithoutVehicleOrDriver)
{
    const int firm = insert("Фирмы", {{"Firm", "Фирма"}, {"FirmFullName", "ООО «Фирма»"}, {"INNKPP", "7701/7702"},
                                      {"BankAccount", "4070"}, {"BankName", "Банк"}, {"Active", yes()}});
    const int client = insert("Клиенты", {{"Организация", "Клиент"}, {"ПолноеНаим", "ООО «Клиент»"}});
    const int worker = insert("Исполнители", {{"Исполнитель", "ИП"}, {"ИспПолнНаим", "ИП Сидоров"}});
    // The passport is kept in three lines: number, date of issue and issuer. The double blank in
    // the last one checks that spaces are collapsed in the letter.
    const int driver = insert("Водители", {{"Водитель", "Сидоров С.С."}, {"Паспорт", "45 01 123456\n01.02.2003\nОВД  Центр"}});
    const QDateTime start(QDate(2025, 6, 1), QTime(9, 30));
    const int invoice = insert("Платежи", {{"ПлатДок", 1}, {"НомерДок", 12}, {"Постфикс", "-А"}, {"ДатаДок", start}});
    const int withDriver = insert("Заказы", {{"OrderNum", "101"}, {"CltNum", ""}, {"Фирма_ID", firm}, {"Клиент_ID", client},
                                              {"Исполнитель_ID", worker}, {"Водитель_ID", driver}, {"НачалоЗаказа", start},
                                              {"StartTimeTo", QDateTime(start.date(), QTime(11, 0))}, {"Счет_ID", invoice},
                                              {"Загрузка", "Москва"}});
    // Has no number, vehicle, driver, performer or invoice. It must still appear in the lists of
    // orders, so missing links may not drop it from the result.
    const int bare = insert("Заказы", {{"OrderNum", ""}, {"Фирма_ID", firm}, {"Клиент_ID", client}, {"НачалоЗаказа", start}});
    insert("Оплата", {{"Заказ_ID", withDriver}, {"СуммаКлиенту", 1500.5}, {"СуммаИсполнителю", 1200}, {"КлтСрок", no()}});
    insert("Оплата", {{"Заказ_ID", bare}, {"СуммаКлиенту", 700}, {"СуммаИсполнителю", 0}, {"КлтСрок", no()}});

    TemplateFilling f(ctx);
    // The first argument names the main order, the second the IDs for the list placeholders.
    // Client and firm are passed as 0 and are taken from the order, as the checks on filled show.
    const auto filled = f.Fill({withDriver, QString::number(withDriver) + "," + QString::number(bare), 0, 0, 0},
                               "Заказ $КЛТ_N$, счёт $СЧЕТ$",
                               "$КЛИЕНТ$|$ИСПОЛНИТЕЛЬ$|$ЗАКАЗЫ$|$СУММЫ_КЛТ$|$ВОДИТЕЛЬ_ФИО$|$ПАСПОРТ$|$ВРЕМЯ_НЧ$|$ДАТА_НЧ$|"
                               "$ФИРМА_ИНН$|$ФИРМА_КПП$|$БАНК$|$ЗАГРУЗКА$|$КЛТ_КОНТАКТ$|$ДАТА$",
                               0, 0);
    // The invoice text is put together from the number 12, the postfix "-А" and the date.
    EXPECT_EQ(filled.Subject, "Заказ 101, счёт 12-А от 01.06.2025");
    EXPECT_EQ(filled.Firm_ID, firm);
    EXPECT_EQ(filled.Client_ID, client);
    EXPECT_EQ(filled.Worker_ID, worker);
    const QStringList parts = filled.Body.split('|');
    // The template has 14 placeholders parted by "|", so the split must give 14 parts; the
    // assertion protects the indexes below it.
    ASSERT_EQ(parts.size(), 14) << filled.Body.toStdString();
    EXPECT_EQ(parts[0], "ООО «Клиент»");
    EXPECT_EQ(parts[1], "ИП Сидоров");
    EXPECT_EQ(parts[2], QString("№ 101, ") + QString::number(bare));  // the bare order keeps its line
    EXPECT_EQ(parts[3], QString("1. Сумма 1500.5 по заказу № 101 от 01.06.2025\n2. Сумма 700 по заказу № %1 от 01.06.2025").arg(bare));
    EXPECT_EQ(parts[4], "Сидоров С.С.");
    // The parts of the passport are reordered: number, issuer, then date.
    EXPECT_EQ(parts[5], "45 01 123456, выдан ОВД Центр, 01.02.2003");
    EXPECT_EQ(parts[6], "09:30—11:00");
    // The order's start date, unlike part 13, which is the current day of the fixed clock.
    EXPECT_EQ(parts[7], "01.06.2025");
    EXPECT_EQ(parts[8], "ИНН 7701");
    // INN and KPP share one column, "7701/7702", and are split at the slash.
    EXPECT_EQ(parts[9], "КПП 7702");
    EXPECT_EQ(parts[10], "р/с 4070\nБанк");
    EXPECT_EQ(parts[11], "Москва");
    // The order names no contact, so a line is left to be filled in by hand.
    EXPECT_EQ(parts[12], "_______________");
    EXPECT_EQ(parts[13], "11.06.2025");

    // Without an order list, and an INN without KPP.
    Query(db(), QString("update Фирмы set INNKPP='7701' where ID=%1").arg(firm)).exec();
    const QString plain = f.Body({0, "", client, 0, firm}, "$ЗАКАЗЫ$|$СУММЫ_ИСП$|$СРОК_ОПЛ_КЛТ$|ИНН $ФИРМА_ИНН$|$ФИРМА_КПП$|$ИСПОЛНИТЕЛЬ$", 1, client);
    EXPECT_EQ(plain, "—|—|—|7701||$ИСПОЛНИТЕЛЬ$");
    // The bare order: its number is its ID, no invoice.
    EXPECT_EQ(f.Fill({bare, "", 0, 0, 0}, "$КЛТ_N$/$СЧЕТ$", "", 0, 0).Subject, QString::number(bare) + "/");
    // An invoice without a number of its own (kept as the postfix): the
    // postfix alone, as the invoice bears it.
    Query(db(), QString("update Платежи set НомерДок=0, Постфикс='АБ-0012' where ID=%1").arg(invoice)).exec();
    // Number 0 means that the invoice has none, so neither the zero nor a separator may appear
    // before the postfix.
    EXPECT_EQ(f.Fill({withDriver, "", 0, 0, 0}, "$СЧЕТ$", "", 0, 0).Subject, "АБ-0012 от 01.06.2025");
}

// A value holding placeholders is put in as it stands: the template is read
// once, and the driver's passport or the firm's bank never reach a client
// through its own name or a loading address.
TEST_P(MessagingData, APlaceholderInsideAValueIsNotFilledAgain)
{
    // Names three placeholders whose values would be noticed at once if the filled text were read
    // a second time.
    const QString bait = QStringLiteral("$ПАСПОРТ$ $ВОДИТЕЛЬ_ИНН$ $БАНК$");
    const int firm = insert("Фирмы", {{"Firm", "Фирма"}, {"FirmFullName", "ООО «Фирма»"}, {"INNKPP", "7701/7702"},
                                      {"BankAccount", "40702810"}, {"BankName", "Банк"}, {"Active", yes()}});
    const int client = insert("Клиенты", {{"Организация", "Клиент"}, {"ПолноеНаим", QString("ООО " + bait)}});
    const int driver = insert("Водители", {{"Водитель", "Сидоров"}, {"ИНН", "500100732259"},
                                           {"Паспорт", "45 01 123456\n01.02.2003\nОВД Центр"}});
    // The order number is a placeholder too, so the subject and the list of orders are tested
    // along with the client's name and the loading address.
    const int order = insert("Заказы", {{"OrderNum", "$СЧЕТ$"}, {"Фирма_ID", firm}, {"Клиент_ID", client},
                                         {"Водитель_ID", driver}, {"Загрузка", QString("Склад " + bait)}});
    insert("Оплата", {{"Заказ_ID", order}, {"СуммаКлиенту", 100}, {"КлтСрок", no()}});

    TemplateFilling f(ctx);
    // Set before Fill(). BlankValues() below is asked of the same object without naming the order
    // again, so it depends on this call having been made first.
    f.WithBlank = true;
    const auto filled = f.Fill({order, "", 0, 0, 0}, "Заказ $КЛТ_N$", "$КЛИЕНТ$|$ЗАГРУЗКА$|$ЗАКАЗЫ$", 0, 0);
    EXPECT_EQ(filled.Subject, "Заказ $СЧЕТ$");
    EXPECT_EQ(filled.Body, "ООО " + bait + "|Склад " + bait + "|№ $СЧЕТ$");
    // The template asks for neither the passport nor the bank account, so either number in the
    // body could come only from the bait.
    EXPECT_FALSE(filled.Body.contains("123456"));
    EXPECT_FALSE(filled.Body.contains("40702810"));

    // The Word blank of the mail: the same values, the same single pass.
    office::WordDocument blank = office::WordDocument::create();
    blank.appendParagraph({office::Run{"Клиент: $КЛИЕНТ$; погрузка: $ЗАГРУЗКА$; $БАНК$"}});
    blank.save(dir.file("blank.docx"));
    FillMailBlank(dir.file("blank.docx"), f.BlankValues(), dir.file("filled.docx"));
    const QString text = office::WordDocument::open(dir.file("filled.docx")).text();
    // Here the template itself has "$БАНК$", so the account is expected in its own place, while
    // the same placeholder inside the client's name stays text.
    EXPECT_TRUE(text.startsWith("Клиент: ООО " + bait + "; погрузка: Склад " + bait + "; р/с 40702810"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("123456")) << text.toStdString();
}

TEST_P(MessagingData, TheDebtCountsOrdersOverdueBeforeTodayLessTheirPartPayments)
{
    const int firm = insert("Фирмы", {{"Firm", "Фирма"}, {"Active", yes()}});
    const int client = insert("Клиенты", {{"Организация", "Клиент"}});
    const auto order = [&](const QDate& due, double sum) {
        const int o = insert("Заказы", {{"Фирма_ID", firm}, {"Клиент_ID", client}});
        // The term is stored at midnight, twelve hours before the clock's time. An order due today
        // would look overdue if moments were compared, so the comparison must go by days.
        insert("Оплата", {{"Заказ_ID", o}, {"СуммаКлиенту", sum}, {"КлтСрок", yes()},
                          {"КлтСрокДата", QDateTime(due, QTime(0, 0))}, {"ОплатаКлиента", no()}});
        return o;
    };
    const QDate today = clock->today();
    const int yesterday = order(today.addDays(-1), 1000);
    order(today, 500);  // due today: not yet a debt
    insert("ЧастОпл", {{"Заказ_ID", yesterday}, {"ЧастОплСум", 250}});
    const QString debt = TemplateFilling(ctx).Body({0, "", client, 0, firm}, "$ДОЛГ$", 0, 0);
    // 1000 less the part payment of 250 gives 750. If the order due today were counted, the sum
    // would be 1250.
    EXPECT_TRUE(debt.startsWith("750 (")) << debt.toStdString();
    EXPECT_TRUE(debt.contains(QString("семьсот пятьдесят"), Qt::CaseInsensitive)) << debt.toStdString();  // words without Ruble.lng
}

// An order whose paid mark was never written (the accounting exchange brings
// such orders) is not paid, and its overdue sum is part of the debt.
TEST_P(MessagingData, TheDebtCountsAnOrderWithoutAPaidMark)
{
    const int firm = insert("Фирмы", {{"Firm", "Фирма"}, {"Active", yes()}});
    const int client = insert("Клиенты", {{"Организация", "Клиент"}});
    const QDate today = clock->today();
    const auto order = [&](const QVariantMap& mark, double sum) {
        const int o = insert("Заказы", {{"Фирма_ID", firm}, {"Клиент_ID", client}});
        QVariantMap row{{"Заказ_ID", o}, {"СуммаКлиенту", sum}, {"КлтСрок", yes()},
                        {"КлтСрокДата", QDateTime(today.addDays(-2), QTime(0, 0))}};
        // Merges the mark into the row. With an empty map the column is not written at all, which
        // is how the order without a mark comes about.
        row.insert(mark);
        insert("Оплата", row);
        return o;
    };
    const int unmarked = order({}, 1000);
    order({{"ОплатаКлиента", no()}}, 300);
    order({{"ОплатаКлиента", yes()}}, 5000);  // paid: no debt
    db::Query mark(db(), "select ОплатаКлиента from Оплата where Заказ_ID=:ID");
    mark.bind("ID", unmarked).open();
    // Proves that the column is NULL and not false by default; otherwise the first order would
    // merely repeat the second.
    ASSERT_TRUE(mark.isNull("ОплатаКлиента"));
    const QString debt = TemplateFilling(ctx).Body({0, "", client, 0, firm}, "$ДОЛГ$", 0, 0);
    // 1000 without a mark plus 300 marked unpaid gives 1300. Testing the mark for equality with
    // false would find just the 300, as NULL equals nothing in SQL.
    EXPECT_TRUE(debt.startsWith("1300 (")) << debt.toStdString();
}

// "Отправить E-mail" of the order window finds its one recipient by the names
// the window shows; inactive rows and names that only look like SQL find none.
TEST_P(MessagingData, ACounterpartsAddressIsFoundByTheNamesOfTheOrderWindow)
{
    // The blanks around the address must be gone in the result, and the name holds a quote and
    // both LIKE wildcards to check an exact comparison.
    const int client = insert("Клиенты", {{"Организация", "O'Neil 100%_"}, {"ПолноеНаим", "ООО «O'Neil»"},
                                          {"EMAIL", " client@example.test "}, {"Активно", yes()}});
    insert("Клиенты", {{"Организация", "Закрытый"}, {"ПолноеНаим", "ООО Закрытый"}, {"EMAIL", "closed@example.test"},
                       {"Активно", no()}});
    insert("Заказчики", {{"Клиент_ID", client}, {"ФИО", "Анна"}, {"ContactMail", "anna@example.test"}, {"Активно", yes()}});
    insert("Заказчики", {{"Клиент_ID", client}, {"ФИО", "Борис"}, {"ContactMail", "boris@example.test"}, {"Активно", no()}});
    const int worker = insert("Исполнители", {{"Исполнитель", "ИП Сидоров"}, {"ИспПолнНаим", "ИП Сидоров С.С."},
                                              {"ИспEMAIL", ""}, {"Активно", yes()}});
    insert("ИспКонтакты", {{"Исп_ID", worker}, {"ФИО", "Агент"}, {"ContactMail", "agent@example.test"}, {"Активно", yes()}});

    // The flag client chooses between clients and performers, and contact asks for a person of
    // that firm instead of the firm itself. For a person the expected ID is still that of the
    // firm, while name and address are the person's own.
    struct Case {
        bool client, contact;
        QString firm, person;
        bool found;
        int id;
        QString name, address;
    };
    // Being found and having an address are separate: the performer without one is found, with an
    // empty address. A request for a contact without a name finds nothing and does not fall back
    // to the firm.
    const Case cases[] = {
        {true, false, "O'Neil 100%_", {}, true, client, "ООО «O'Neil»", "client@example.test"},
        {true, true, "O'Neil 100%_", "Анна", true, client, "Анна", "anna@example.test"},
        {true, true, "O'Neil 100%_", "Борис", false, 0, {}, {}},            // inactive contact
        {true, false, "Закрытый", {}, false, 0, {}, {}},                    // inactive client
        {true, false, "O'Neil 1%", {}, false, 0, {}, {}},                   // no pattern matching
        {true, false, "' or 1=1 --", {}, false, 0, {}, {}},
        {true, true, "O'Neil 100%_", "' or ''='", false, 0, {}, {}},
        {true, true, "O'Neil 100%_", {}, false, 0, {}, {}},                 // no contact named
        {false, false, "ИП Сидоров", {}, true, worker, "ИП Сидоров С.С.", {}},  // no address kept
        {false, true, "ИП Сидоров", "Агент", true, worker, "Агент", "agent@example.test"},
        {false, true, "O'Neil 100%_", "Анна", false, 0, {}, {}},            // a client's contact is no agent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.firm + " / " + c.person).toStdString());
        const CounterpartAddress a = FindCounterpartAddress(ctx, c.client, c.contact, c.firm, c.person);
        EXPECT_EQ(a.found, c.found);
        // Just the ID of the requested side is set. The other one stays 0, and when nothing is
        // found both are 0.
        EXPECT_EQ(c.client ? a.clientId : a.workerId, c.id);
        EXPECT_EQ(c.client ? a.workerId : a.clientId, 0);
        EXPECT_EQ(a.name, c.name);
        EXPECT_EQ(a.address, c.address);
    }
    // A client outside the user's data scope, nor its contacts, is found.
    ctx.session().UserCond = QStringLiteral("and (ID in (%1))").arg(client + 1000);
    EXPECT_FALSE(FindCounterpartAddress(ctx, true, false, "O'Neil 100%_", {}).found);
    EXPECT_FALSE(FindCounterpartAddress(ctx, true, true, "O'Neil 100%_", "Анна").found);
    // With the client's own ID the same lookup succeeds again, so the misses above came from the
    // scope and not from the names.
    ctx.session().UserCond = QStringLiteral("and (ID in (%1))").arg(client);
    EXPECT_TRUE(FindCounterpartAddress(ctx, true, true, "O'Neil 100%_", "Анна").found);
}
