// The rows behind the names the order page's menus act on (bound look-ups,
// injection strings found only as text) and the payment-document links.
#include "OrderTestSupport.h"
#include "order/OrderFieldLinks.h"
#include "shell/ReferenceCaches.h"

using namespace kv;
using kv::test::OrderDbTest;

// Turns the page's display texts back into rows and links. The plain test covers the splitting
// alone and needs no database; the two that follow look rows up by such texts and build the links
// from stored documents. A text splits at its first "[", and one "]" is dropped only where it is
// the very last character: "Volvo FH [A 123 BC [77]]" gives the number "A 123 BC [77]", while the
// blank ending "/ Schmitz [] " leaves "] ".
TEST(OrderFieldLinks, VehicleEntriesAndTrailerLabelsSplitAtTheFirstBracket)
{
    struct Case {
        QString text;
        bool trailer;
        QString make;
        QString number;
    };
    const QList<Case> cases = {
        {"ГАЗель [А001ВС]", false, "ГАЗель", "А001ВС"},
        {"Volvo FH [A 123 BC [77]]", false, "Volvo FH", "A 123 BC [77]"},
        {"Без номера", false, "Без номера", ""},
        {"МАЗ[1]", false, "МАЗ", "1"},
        {"/ Прицеп [П001]", true, "Прицеп", "П001"},
        {"/ Schmitz [] ", true, "Schmitz", "] "},
    };
    for (const Case& c : cases) {
        const VehicleEntry v = c.trailer ? SplitOrderTrailer(c.text) : SplitOrderVehicle(c.text);
        EXPECT_EQ(v.make, c.make) << c.text.toStdString();
        EXPECT_EQ(v.number, c.number) << c.text.toStdString();
    }
}

class OrderFieldLinksDb : public OrderDbTest {};
KV_INSTANTIATE_DB_TEST(OrderFieldLinksDb);

TEST_P(OrderFieldLinksDb, NamesFindTheirActiveRowsAndInjectionStringsFindNothing)
{
    // Agent 1 and the vehicle А001ВС belong to the first performer, so the same texts asked for
    // under the second must give 0.
    const int w1 = idOf("Исполнители", "Исполнитель", "Исполнитель 1");
    const int w2 = idOf("Исполнители", "Исполнитель", "Исполнитель 2");
    const int c1 = idOf("Клиенты", "Организация", "Клиент 1");
    // The doubled quotes are SQL escapes: the number stored is 1' or '1'='1, which only a look-up
    // that treats the text as a value can find.
    exec("insert into Авто (Исполнитель_ID, Марка, Номер, ТипТС_ID, Активно) values (:W, 'O''Neil', '1'' or ''1''=''1', 1, :A)",
         {{"W", w2}, {"A", yes()}});
    exec("insert into Водители (Водитель, Активно) values ('Д''Артаньян %_', :A)", {{"A", yes()}});
    const int oneil = idOf("Авто", "Марка", "O'Neil");
    const int dartagnan = idOf("Водители", "Водитель", "Д'Артаньян %_");
    struct Case {
        const char* what;
        std::function<int()> find;
        int expected;
    };
    db::Database& db = ctx.db();
    // An id of 0 means nothing was found, while a performer of 0 lifts the restriction to one
    // performer. "Контакт%" and "Водитель _" would match sample rows under a like comparison, so
    // their 0 shows that names are compared exactly.
    const QList<Case> cases = {
        {"contact", [&] { return OrderContactId(db, c1, "Контакт 1"); }, idOf("Заказчики", "ФИО", "Контакт 1")},
        {"contact of another client", [&] { return OrderContactId(db, c1, "Контакт 2"); }, 0},
        {"contact pattern", [&] { return OrderContactId(db, c1, "Контакт%"); }, 0},
        {"agent", [&] { return OrderAgentId(db, w1, "Агент 1"); }, idOf("ИспКонтакты", "ФИО", "Агент 1")},
        {"agent of another performer", [&] { return OrderAgentId(db, w2, "Агент 1"); }, 0},
        {"vehicle", [&] { return OrderVehicleId(db, w1, "ГАЗель [А001ВС]"); }, idOf("Авто", "Номер", "А001ВС")},
        {"vehicle of another performer", [&] { return OrderVehicleId(db, w2, "ГАЗель [А001ВС]"); }, 0},
        {"vehicle of any performer", [&] { return OrderVehicleId(db, 0, "ГАЗель [А001ВС]"); }, idOf("Авто", "Номер", "А001ВС")},
        {"vehicle with quotes", [&] { return OrderVehicleId(db, w2, "O'Neil [1' or '1'='1]"); }, oneil},
        {"vehicle injection", [&] { return OrderVehicleId(db, 0, "x' or '1'='1 [1]"); }, 0},
        {"driver", [&] { return OrderDriverId(db, "Водитель 1"); }, idOf("Водители", "Водитель", "Водитель 1")},
        {"driver with quote", [&] { return OrderDriverId(db, "Д'Артаньян %_"); }, dartagnan},
        {"driver wildcard", [&] { return OrderDriverId(db, "Водитель _"); }, 0},
        {"trailer", [&] { return OrderTrailerId(db, "/ Прицеп [П001]"); }, idOf("Прицепы", "ПрицепНомер", "П001")},
        {"no trailer", [&] { return OrderTrailerId(db, ""); }, 0},
        {"vehicle type", [&] { return OrderVehicleTypeId(db, "') or 1=1 --"); }, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.find(), c.expected) << c.what;
    // An inactive row is not offered.
    exec("update Водители set Активно=:N where Водитель='Водитель 1'", {{"N", ctx.dialect().GetBool(false)}});
    // The same name gave an id in the cases above, so the flag alone makes the difference; the
    // update must stay after that loop.
    EXPECT_EQ(OrderDriverId(db, "Водитель 1"), 0);
}

TEST_P(OrderFieldLinksDb, PaymentDocumentLinksFollowTheRightsAndTheDocuments)
{
    // The postfix carries markup on purpose: it has to come out escaped in the link.
    exec("insert into Платежи (ДатаДок, НомерДок, Постфикс, Фир_ID) values (:D, 17, '/<b>', 1)",
         {{"D", QDateTime(QDate(2024, 5, 2), QTime(0, 0))}});
    const int invoice = int(scalar("select max(ID) from Платежи"));
    exec("insert into ИспПлатежи (ДатаДок, НомерДок, Постфикс) values (:D, 0, 'А-5')",
         {{"D", QDateTime(QDate(2024, 5, 3), QTime(0, 0))}});
    const int performerDoc = int(scalar("select max(ID) from ИспПлатежи"));
    // Key 1 is the Фир_ID of the invoice inserted above; its second entry is the prefix printed
    // before the number.
    ctx.caches().Firms.FirmPrefix[1] = {"Фирма", "ТР-", "", "", ""};
    Rights& r = ctx.rights();
    r.ACCESS_PD_CLT_LOG = true;
    r.ACCESS_PD_WRK_LOG = true;
    r.ACCESS_PD_WRK = true;

    const QString both = InvoiceLinksHtml(ctx, invoice, 0, true);
    // Prefix, number and postfix join to "ТР-17/<b>", with the brackets escaped. The targets are 1
    // for the client's invoice, 2 for the performer's and 0 for adding one, which is offered here
    // because the performer's document id is 0.
    EXPECT_EQ(both, "<a href=\"1\">Счет <b>№ ТР-17/&lt;b&gt;</b> от 02.05.2024</a>"
                    "&nbsp;&nbsp;<a href=\"0\">Добавить <b>ПД от Исп</b></a>");
    // The performer's invoice, numbered by its postfix alone; no add link then.
    EXPECT_EQ(InvoiceLinksHtml(ctx, 0, performerDoc, true), "<a href=\"2\">Счет Исп <b>№ А-5</b> от 03.05.2024</a>");
    // Where the performer's journal cannot be opened, its link is not shown.
    EXPECT_EQ(InvoiceLinksHtml(ctx, 0, performerDoc, false), "");
    // A document that is gone shows no link.
    EXPECT_EQ(InvoiceLinksHtml(ctx, invoice + 100, performerDoc, true).contains("href=\"1\""), false);
    // A client invoice without a number of its own (kept as the postfix):
    // the prefix and the postfix, as the invoice bears them.
    exec("update Платежи set НомерДок=0, Постфикс='АБ-0012' where ID=:ID", {{"ID", invoice}});
    // A zero number is left out rather than printed as "ТР-0АБ-0012". Only the start is compared,
    // so whatever follows the client's link is not fixed here.
    EXPECT_TRUE(InvoiceLinksHtml(ctx, invoice, 0, false).startsWith("<a href=\"1\">Счет <b>№ ТР-АБ-0012</b> от 02.05.2024</a>"));
    // Without the rights nothing of theirs is shown.
    r.ACCESS_PD_CLT_LOG = false;
    // The first right governs the client's link, this one the link for adding; with both gone the
    // result is empty.
    r.ACCESS_PD_WRK = false;
    EXPECT_EQ(InvoiceLinksHtml(ctx, invoice, 0, true), "");
}
