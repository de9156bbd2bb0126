// The counterparty search as a table: what is typed -> which cards are found
// (kind, name, the field that matched), per right, client scope and hidden
// contacts, in the global and the phone mode, hostile texts taken as typed.
#include "dispatch/CounterpartySearch.h"
#include "support/ContextDbTest.h"

using namespace kv;
using kv::db::Query;

namespace {

// Seeds one small database of clients, contacts, performers, a driver and a dispatcher before each
// test, and the tests compare what a typed text finds in it. SetUp grants the four catalogue
// rights and writes the rows through insert(), whose returned IDs tie contacts to their owners.
// Most tests then go through found(), which flattens the hits to strings and keeps their order, so
// an expected list checks the sequence as well as the content. Rights and session fields in ctx
// are changed by a test between searches, and the next search must follow them.
class CounterpartySearchDb : public kv::test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        Rights& r = ctx.rights();
        r.ACCESS_EDITOR_CLT = r.ACCESS_EDITOR_WRK = r.ACCESS_EDITOR_DRV = r.ACCESS_EDITOR_DSP = true;
        const QVariant yes = db().dialect().GetBool(true);
        const QVariant no = db().dialect().GetBool(false);
        // The phone is stored with blanks, brackets and dashes, and the same digits are written
        // differently for the performer and the driver below. Manager 2 keeps this client out of
        // the scope of manager 3.
        vega = insert(QStringLiteral("insert into Клиенты (Организация, КлтТел, ИННКПП, EMAIL, Manager_ID, Активно) values "
                                     "('ООО Вега', '+7 (916) 123-45-67', '7701234567/770101001', 'vega@mail.ru', 2, :A)"),
                      {{"A", yes}});
        // The name holds a percent sign and the e-mail an underscore, the two wildcards of SQL
        // LIKE, so a search that passed them on unescaped would find too much.
        alfa = insert(QStringLiteral("insert into Клиенты (Организация, КлтТел, EMAIL, Manager_ID, Активно) values "
                                     "('Альфа 100%', '8-495-000', 'alfa_one@mail.ru', 3, :A)"),
                      {{"A", yes}});
        // Inactive, and its name contains "вега": it must stay out of the results, yet it counts
        // as the third client row at the end of the table test.
        insert(QStringLiteral("insert into Клиенты (Организация, Активно) values ('Вега закрыта', :A)"), {{"A", no}});
        insert(QStringLiteral("insert into Заказчики (Клиент_ID, ФИО, Телефон, Активно) values (:K, 'Петров O''Neil', "
                              "'+7 916 555', :A)"),
               {{"K", vega}, {"A", yes}});
        // "Вегин" contains "вег" but not "вега", which separates the first two cases of the table.
        worker = insert(QStringLiteral("insert into Исполнители (Исполнитель, ИспТел, ИспИННКПП, Активно) values "
                                       "('ИП Вегин', '9161234567', '5001', :A)"),
                        {{"A", yes}});
        insert(QStringLiteral("insert into ИспКонтакты (Исп_ID, ФИО, Телефон, Активно) values (:W, 'Сидоров (мл.)', "
                              "'916-000', :A)"),
               {{"W", worker}, {"A", yes}});
        insert(QStringLiteral("insert into Водители (Водитель, Телефон, Авто_ID, Активно) values ('Веганов', "
                              "'+7(916)123 45 67', -1, :A)"),
               {{"A", yes}});
        insert(QStringLiteral("insert into Диспетчеры (ФИО, Контакты) values ('Вера', 'тел. 916')"), {});
    }
    // Runs one insert and returns the new row's ID. Parameter names are given without the colon,
    // "A" for :A.
    int insert(const QString& sql, const QList<std::pair<const char*, QVariant>>& values)
    {
        Query q(db(), sql);
        for (const auto& [k, v] : values)
            q.bind(QString::fromUtf8(k), v);
        q.exec();
        return int(q.lastInsertId());
    }
    // "kind:name=field" per hit.
    QStringList found(const QString& text, CounterpartySearchMode mode = CounterpartySearchMode::Global)
    {
        QStringList l;
        // Name and field go in by one two-argument arg() call, so a percent sign with a digit
        // inside a name could not be taken for the place of the field.
        for (const CounterpartyHit& h : SearchCounterparties(ctx, text, mode))
            l << QStringLiteral("%1:%2=%3").arg(h.kind).arg(h.name, h.field);
        return l;
    }
    int vega = 0, alfa = 0, worker = 0;
};
KV_INSTANTIATE_DB_TEST(CounterpartySearchDb);

}  // namespace

TEST_P(CounterpartySearchDb, WhatIsTypedFindsTheseCards)
{
    // "VEGA" matches only the e-mail, since the name is Cyrillic. As a wildcard pattern "l%r"
    // would match "l.r" in both mail.ru addresses, and "_" would match any non-empty text; taken
    // literally, the first finds nothing and the second only alfa_one. An empty text finds nothing
    // rather than every card.
    const struct {
        QString typed;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("вега"),
         {QStringLiteral("1:ООО Вега=Клиент"), QStringLiteral("5:Веганов=Водитель")}},
        {QStringLiteral("вег"),
         {QStringLiteral("1:ООО Вега=Клиент"), QStringLiteral("3:ИП Вегин=Исполнитель"),
          QStringLiteral("5:Веганов=Водитель")}},
        {QStringLiteral("VEGA"), {QStringLiteral("1:ООО Вега=E-mail клиента")}},
        {QStringLiteral("7701234567"), {QStringLiteral("1:ООО Вега=ИНН/КПП клиента")}},
        {QStringLiteral("o'neil"), {QStringLiteral("2:Петров O'Neil (ООО Вега)=Контакт клиента")}},
        {QStringLiteral("100%"), {QStringLiteral("1:Альфа 100%=Клиент")}},
        {QStringLiteral("l%r"), {}},
        {QStringLiteral("_"), {QStringLiteral("1:Альфа 100%=E-mail клиента")}},
        {QStringLiteral("(мл.)"), {QStringLiteral("4:Сидоров (мл.) (ИП Вегин)=Контакт исполнителя")}},
        {QStringLiteral("x' or '1'='1"), {}},
        {QStringLiteral("'; delete from Клиенты; --"), {}},
        {QStringLiteral("вер"), {QStringLiteral("6:Вера=Диспетчер")}},
        {QString(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(c.typed), c.expected) << c.typed.toStdString();
    // All three seeded clients are still there after the typed "delete from".
    Query q(db(), QStringLiteral("select count(*) from Клиенты"));
    q.open();
    EXPECT_EQ(q.value(0).toInt(), 3);
}

TEST_P(CounterpartySearchDb, TheValueIsMarkedAndEscaped)
{
    const QList<CounterpartyHit> hits = SearchCounterparties(ctx, QStringLiteral("o'neil"), CounterpartySearchMode::Global);
    ASSERT_EQ(hits.size(), 1);
    // The mark keeps the stored capitals although the text was typed in lower case, and the
    // client's name in brackets, part of the hit's name, is not in the marked value.
    EXPECT_EQ(hits[0].marked, QStringLiteral("Петров <font color=\"#FF0000\">O'Neil</font>"));
    // The text's own tags are escaped while the font tag stays markup.
    EXPECT_EQ(HighlightMatch(QStringLiteral("<b>x</b>"), QStringLiteral("x")),
              QStringLiteral("&lt;b&gt;<font color=\"#FF0000\">x</font>&lt;/b&gt;"));
}

TEST_P(CounterpartySearchDb, ACallersNumberFindsEveryPhoneWrittenAnyWay)
{
    // Both "+7" and the leading "8" are dropped, leaving the same ten digits to search by.
    const QString number = CallerSearchNumber(QStringLiteral("+79161234567"));
    EXPECT_EQ(number, QStringLiteral("9161234567"));
    EXPECT_EQ(CallerSearchNumber(QStringLiteral("89161234567")), number);
    // The three stored forms are "+7 (916) 123-45-67", "9161234567" and "+7(916)123 45 67". The
    // contacts with "+7 916 555" and "916-000" lack the remaining digits and are not found.
    EXPECT_EQ(found(number, CounterpartySearchMode::Phone),
              (QStringList{QStringLiteral("1:ООО Вега=Телефон клиента"), QStringLiteral("3:ИП Вегин=Телефон исполнителя"),
                           QStringLiteral("5:Веганов=Телефон водителя")}));
    // Names are not searched in the phone mode.
    EXPECT_EQ(found(QStringLiteral("вега"), CounterpartySearchMode::Phone), QStringList());
    const QList<CounterpartyHit> hits = SearchCounterparties(ctx, number, CounterpartySearchMode::Phone);
    ASSERT_FALSE(hits.isEmpty());
    // Punctuation splits the digits in the stored phone, so the number does not occur there as one
    // run; the value comes back without a font tag.
    EXPECT_EQ(hits[0].marked, QStringLiteral("+7 (916) 123-45-67")) << "unmarked";
}

// A caller's number written as the card has it (the telephony program
// names its call file so) finds the card, blanks, brackets and all.
TEST_P(CounterpartySearchDb, ACallersNumberWrittenAsStoredFindsTheCard)
{
    const QString number = CallerSearchNumber(QStringLiteral("+7 (916) 123-45-67"));
    // The performer and the driver have the same ten digits in other punctuation and are not hits
    // here: a number typed with punctuation is matched as written.
    EXPECT_EQ(found(number, CounterpartySearchMode::Phone), QStringList{QStringLiteral("1:ООО Вега=Телефон клиента")});
    EXPECT_EQ(found(QStringLiteral("(916)123 45"), CounterpartySearchMode::Phone),
              QStringList{QStringLiteral("5:Веганов=Телефон водителя")});
}

TEST_P(CounterpartySearchDb, RightsScopeAndHiddenContactsHold)
{
    // The client scope: the clients of manager 3 only.
    ctx.session().UserCond = QStringLiteral("and (Manager_ID in (3) or Manager_ID=-1)");
    // ООО Вега belongs to manager 2 and drops out; the client condition does not narrow performers
    // or drivers.
    EXPECT_EQ(found(QStringLiteral("вег")),
              (QStringList{QStringLiteral("3:ИП Вегин=Исполнитель"), QStringLiteral("5:Веганов=Водитель")}));
    EXPECT_EQ(found(QStringLiteral("o'neil")), QStringList()) << "nor the contacts of a client out of scope";
    ctx.session().UserCond.clear();

    // Without the performers' and drivers' catalogues.
    ctx.rights().ACCESS_EDITOR_WRK = false;
    ctx.rights().ACCESS_EDITOR_DRV = false;
    EXPECT_EQ(found(QStringLiteral("вега")), QStringList{QStringLiteral("1:ООО Вега=Клиент")});
    ctx.rights().ACCESS_EDITOR_WRK = true;
    ctx.rights().ACCESS_EDITOR_DRV = true;

    // Hidden contacts: only the own clients' phones and e-mails.
    ctx.session().HideContacts = true;
    ctx.session().UserID = 3;
    EXPECT_EQ(found(QStringLiteral("mail.ru")), QStringList{QStringLiteral("1:Альфа 100%=E-mail клиента")});
    // 916 occurs in phones of clients, contacts, performers, drivers and the dispatcher, but not
    // in Альфа's 8-495-000, the one phone this user may still search.
    EXPECT_EQ(found(QStringLiteral("916")), QStringList());
    EXPECT_EQ(found(QStringLiteral("9161234567"), CounterpartySearchMode::Phone), QStringList());
    // Hiding covers contact data only; names of other managers' clients are still found.
    EXPECT_EQ(found(QStringLiteral("вег")),
              (QStringList{QStringLiteral("1:ООО Вега=Клиент"), QStringLiteral("3:ИП Вегин=Исполнитель"),
                           QStringLiteral("5:Веганов=Водитель")}));
}

TEST(CounterpartyOrders, TheConditionOfEachKind)
{
    const SqlCondition c = CounterpartyOrdersCondition(KindAgent, 7, 2, 1, 0);
    const BoundSql b = c.render();
    EXPECT_TRUE(b.text.contains(QStringLiteral("Заказы.ИспКонтакт_ID"))) << b.text.toStdString();
    EXPECT_TRUE(b.text.contains(QStringLiteral("Done"))) << b.text.toStdString();
    // Kind 9 is none of the kinds 1 to 6 found above, and it gives an empty condition instead of
    // one that would match some orders.
    EXPECT_TRUE(CounterpartyOrdersCondition(9, 7, 0, 1, 0).isEmpty());
    EXPECT_FALSE(CounterpartyOrdersCondition(KindDisp, 7, 0, 1, 0).render().text.contains(QStringLiteral("Done")));
}
