// The cells of the journal as a table: stored values of an order -> the text,
// note, pictures and colour of the cell of a kind, and the row's colours.
#include "journal/JournalCells.h"
#include "shell/PayTypes.h"
#include "shell/Rights.h"
#include "support/AllRights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kv;
using F = OrderField;
using T = JournalCell::Type;

namespace {

// Parses a literal such as "05.03.2024 09:00". The format must match exactly, with one space
// between date and time; any other text gives an invalid QDateTime, not an error, so a typo in a
// case shows up only as a wrong cell.
QDateTime at(const char* s)
{
    return QDateTime::fromString(QString::fromUtf8(s), QStringLiteral("dd.MM.yyyy HH:mm"));
}

// What a case may change: the order, the settings, the rights, the look-ups.
struct CellSetup {
    // Filled through set() with a field and a QVariant. The same field may hold a QDateTime or a
    // text, as the two period cases show: one stores dates, the other the strings of the file
    // database.
    JournalOrderRow r;
    JournalSettings s;
    // The tests grant these in full before the case's setup runs, so a setup only has to take
    // rights away.
    Rights rights;
    JournalLookups look;
    // Hides the phones but not the notes beside them: with КлтТел "123" and Контакты " склад ",
    // the cell of kind 7 loses the number and keeps the trimmed note "склад".
    bool hideContacts = false;
};

// Leaves the type at its default. An empty text here and a default JournalCell compare alike,
// because QString treats null and empty strings as equal.
JournalCell txt(const QString& t, const QString& note = {})
{
    JournalCell c;
    c.text = t;
    c.note = note;
    return c;
}

JournalCell html(const QString& t)
{
    JournalCell c;
    c.type = T::Html;
    c.text = t;
    return c;
}

// Only the number is set and the text stays empty, so a case built with this also requires the
// rules to leave the text empty. T::Integer is passed for the ID and the count of stages, and the
// default is for sums and distances.
JournalCell num(double v, const QString& note = {}, T type = T::Number)
{
    JournalCell c;
    c.type = type;
    c.number = v;
    c.note = note;
    return c;
}

// Takes the cell by value, so it can wrap the result of another helper directly, as in
// colored(num(1500), C::Unpaid).
JournalCell colored(JournalCell c, TColor color)
{
    c.color = color;
    return c;
}

// The list is compared as a whole, so the order of the pictures and the P::Blank entries that hold
// a place count as much as the pictures themselves.
JournalCell pictures(QList<JournalPicture> p, bool centred = false, const QString& t = {})
{
    JournalCell c;
    c.pictures = std::move(p);
    c.centredPicture = centred;
    c.text = t;
    return c;
}

// One row of the table: a setup changes a fresh CellSetup, then the rules are asked for the cell
// of one kind and the result is compared with the expected cell.
struct CellCase {
    const char* what;
    int kind;
    // Some kinds read differently in a wide column. Invoice 40 is the plain text "СЧ-125" when
    // narrow, but Html with the number in bold and its date in grey when wide.
    bool wide;
    std::function<void(CellSetup&)> setup;
    JournalCell expected;
};

using P = JournalPicture;
namespace C = journal_colors;

// The moment of the load in every case: 10.03.2024 12:00.
const WallTime kNow{QDate(2024, 3, 10), QTime(12, 0)};

// The context points into the setup for settings, rights and look-ups, so the CellSetup must
// outlive both the context and the rules working with it. It must not be called with a temporary.
JournalCellContext contextOf(const CellSetup& s)
{
    JournalCellContext c;
    c.settings = &s.s;
    c.rights = &s.rights;
    c.hideContacts = s.hideContacts;
    c.lookups = &s.look;
    c.payTypes = PayTypeNames();
    // A fixed clock keeps the relative texts and colours stable. Deadlines go by calendar day: an
    // order that ended 07.03.2024 at 10:00 with 3 days allowed is due on 10.03 and still reads
    // "Сегодня" at 12:00, while one that ended on 06.03 reads "1 дн." in red. In the same way a
    // payment due on 10.03 at 00:00 is not yet overdue, but one due on 01.03 is.
    c.now = kNow;
    return c;
}

}  // namespace

TEST(JournalCells, KindsWithTheirStoredValues)
{
    // Returns a setup that is run later, in the loop under the table, and not while the table is
    // being built.
    auto set = [](std::initializer_list<std::pair<F, QVariant>> list) {
        // The copy is needed: the array behind an initializer_list is gone once the table has been
        // initialised, while the returned lambda reads the values afterwards. Capturing the list
        // itself would leave it dangling.
        const QList<std::pair<F, QVariant>> values(list);
        return [values](CellSetup& c) {
            for (const auto& [f, v] : values)
                c.r.set(f, v);
        };
    };
    // Joins two setups, run in the order given, so the second sees the first one's changes and may
    // override them. Both are captured by value because they are temporaries of the table.
    auto both = [](std::function<void(CellSetup&)> a, std::function<void(CellSetup&)> b) {
        return [a, b](CellSetup& c) {
            a(c);
            b(c);
        };
    };
    // Resets one right, chosen by pointer to member, to its empty value. What is lost depends on
    // the right: without FIELD_CLT the client's cell is empty, without FIELD_CLT_LIMIT it keeps
    // the name but not the overdue colour, and without FIELD_CLT_PAY a sum of 1500 stays but is no
    // longer marked as unpaid.
    const auto noRight = [](FieldRight Rights::*right) { return [right](CellSetup& c) { c.rights.*right = {}; }; };
    // Documents of firm 2, shared by the invoice and UPD cases. The firm supplies the prefixes,
    // "СЧ-" for invoices and "У-" for UPDs. The shown number is prefix, number and postfix joined,
    // so UPD 41 becomes "У-7/1". A number of 0 is left out, not written, so invoice 42 becomes
    // "СЧ-АБ-0012".
    const auto invoice = [](CellSetup& c) {
        c.look.firms.insert(2, {QStringLiteral("Вторая"), {QStringLiteral("Вторая"), QStringLiteral("СЧ-"),
                                                              QString(), QString(), QStringLiteral("У-")}});
        c.look.invoices.insert(40, {125, QString(), QDate(2024, 3, 6), 2});
        c.look.upds.insert(41, {7, QStringLiteral("/1"), QDate(2024, 3, 7), 2});
        // Kept without a number of their own: the designation in the postfix.
        c.look.invoices.insert(42, {0, QStringLiteral("АБ-0012"), QDate(2024, 3, 8), 2});
        c.look.upds.insert(43, {0, QStringLiteral("АБ-0013"), QDate(2024, 3, 9), 2});
    };

    // A few of the expected values are calculated. 65 minutes plus one hour for forwarding give
    // "2:05", and forwarding alone gives "1:00". The volume is the product of the three sizes: 4,2
    // x 2 x 2,1 = 17,64. Profitability is profit over the client's sum in whole percent: 250 of
    // 1000 is 25%, 125 of 1000 is 12,5 and goes to the even 12%, and a sum of 0 gives "0%" instead
    // of a division by zero.
    const CellCase cases[] = {
        // The number: the ID, or the order's own number.
        {"№ as the ID", 1, false, set({{F::ID, 15}}), num(15, {}, T::Integer)},
        {"№ with own numbers", 1, false,
         both(set({{F::ID, 15}, {F::OrderNum, "К-7"}, {F::Заметки, "позвонить"}}),
              [](CellSetup& c) { c.s.ManualOrderNumber = true; }),
         txt("К-7", "позвонить")},
        {"№ with own numbers, none given", 1, false,
         both(set({{F::ID, 15}}), [](CellSetup& c) { c.s.ManualOrderNumber = true; }), num(15, {}, T::Integer)},
        {"№ note without the memo right", 1, false,
         both(set({{F::ID, 15}, {F::Заметки, "позвонить"}}), noRight(&Rights::FIELD_MEMO)), num(15, {}, T::Integer)},
        // Period and times.
        {"period of one day", 2, false,
         set({{F::НачалоЗаказа, at("05.03.2024 09:00")}, {F::ОкончаниеЗаказа, at("05.03.2024 18:00")},
              {F::ОбщееВремя, 540}}),
         txt("05.03.2024  09:00 — 18:00", "9:00")},
        {"period over two days, the file database's text", 2, false,
         set({{F::НачалоЗаказа, "28.02.2024  10:00"}, {F::ОкончаниеЗаказа, "02.03.2024  12:00"}, {F::ОбщееВремя, 65},
              {F::Экспедирование, true}}),
         txt("28.02.2024  10:00 — 02.03.2024  12:00", "2:05")},
        {"period without times, one day", 2, false,
         both(set({{F::НачалоЗаказа, at("05.03.2024 09:00")}, {F::ОкончаниеЗаказа, at("05.03.2024 18:00")}}),
              [](CellSetup& c) { c.s.HideTime = true; }),
         txt("05.03.2024", "0:00")},
        {"period without times, two days", 2, false,
         both(set({{F::НачалоЗаказа, at("28.02.2024 10:00")}, {F::ОкончаниеЗаказа, at("02.03.2024 12:00")}}),
              [](CellSetup& c) { c.s.HideTime = true; }),
         txt("28.02.2024 — 02.03.2024", "0:00")},
        {"total time", 3, false, set({{F::ОбщееВремя, 95}}), txt("1:35")},
        {"forwarding", 4, false, set({{F::Экспедирование, true}}), txt("1:00")},
        {"no forwarding", 4, false, set({{F::Экспедирование, false}}), txt("")},
        {"extra time", 5, false, set({{F::ДопПодача, 30}}), txt("0:30")},
        {"no period right", 2, false, noRight(&Rights::FIELD_PERIOD), JournalCell{}},
        // Client.
        {"client with phone and notes", 6, false,
         set({{F::Организация, "Вега"}, {F::КлтТел, "123"}, {F::Контакты, "бухгалтерия\n"}}),
         txt("Вега", "123\nбухгалтерия")},
        {"client overdue", 6, false,
         set({{F::Организация, "Вега"}, {F::КлтСрок, true}, {F::КлтСрокДата, at("01.03.2024 00:00")}}),
         colored(txt("Вега"), C::Overdue)},
        {"client due today is not overdue", 6, false,
         set({{F::Организация, "Вега"}, {F::КлтСрок, true}, {F::КлтСрокДата, at("10.03.2024 00:00")}}), txt("Вега")},
        {"client overdue but paid", 6, false,
         set({{F::Организация, "Вега"}, {F::КлтСрок, true}, {F::КлтСрокДата, at("01.03.2024 00:00")},
              {F::ОплатаКлиента, true}}),
         txt("Вега")},
        {"client overdue without the limit right", 6, false,
         both(set({{F::Организация, "Вега"}, {F::КлтСрок, true}, {F::КлтСрокДата, at("01.03.2024 00:00")}}),
              noRight(&Rights::FIELD_CLT_LIMIT)),
         txt("Вега")},
        {"client with hidden contacts", 6, false,
         both(set({{F::Организация, "Вега"}, {F::КлтТел, "123"}}), [](CellSetup& c) { c.hideContacts = true; }),
         txt("Вега")},
        {"client phone with hidden contacts keeps the notes", 7, false,
         both(set({{F::КлтТел, "123"}, {F::Контакты, " склад "}}), [](CellSetup& c) { c.hideContacts = true; }),
         txt("", "склад")},
        {"client without the right", 6, false, both(set({{F::Организация, "Вега"}}), noRight(&Rights::FIELD_CLT)),
         JournalCell{}},
        {"contact without documents", 8, false, set({{F::Заказчик, "Петров"}, {F::ЗаказчикТел, "555"}}),
         colored(txt("Петров", "555"), C::NoDocuments)},
        {"contact with documents", 8, false,
         set({{F::Заказчик, "Петров"}, {F::ЗаказчикТел, "555"}, {F::КлтДокПол, true}}), txt("Петров", "555")},
        {"contact phones on one line", 9, false, set({{F::ЗаказчикТел, "555\r\n777"}, {F::Заказчик, "Петров"}}),
         txt("555; 777", "Петров")},
        // Route and cargo.
        {"loading points", 10, false, set({{F::Загрузка, "Москва; Тверь; "}}), txt("Москва; Тверь", "Москва\nТверь")},
        {"an empty loading point", 11, false, set({{F::Разгрузка, "Москва; ; Тверь"}}), txt("Москва;Тверь", "Москва;Тверь")},
        {"no loading point", 10, false, set({{F::Загрузка, ""}}), txt("")},
        {"cargo", 12, false, set({{F::Груз, "Мебель"}, {F::Мест, "3"}, {F::Объем, "12"}, {F::Вес, "500"}}),
         txt("Мебель", "Мест: 3\nОбъем: 12\nВес: 500\nКомплектация: ")},
        {"conditions", 17, false, set({{F::Условия, "Хрупкое"}, {F::ТипЗагр, "задняя"}}),
         txt("Хрупкое", "Тип загрузки: задняя\nТип выгрузки: ")},
        // Performer, vehicle, driver.
        {"performer overdue", 20, false,
         set({{F::Исполнитель, "ИП Иванов"}, {F::ИспТел, "999"}, {F::ИспСрок, true},
              {F::ИспСрокДата, at("09.03.2024 00:00")}}),
         colored(txt("ИП Иванов", "999"), C::Overdue)},
        {"vehicle make with sizes", 23, false,
         set({{F::Марка, "ГАЗель"}, {F::Номер, "А123ВС"}, {F::ТипТС, "Тент"}, {F::Длина, 4.2}, {F::Ширина, 2},
              {F::Высота, 2.1}, {F::ГП, 1.5}}),
         txt("ГАЗель", "Тент\nА123ВС\n4,2  x  2  x  2,1  =  17,64 м3\n1,5 т")},
        {"vehicle make with whole sizes and a large volume", 23, false,
         set({{F::Марка, "MAN"}, {F::Номер, "В777ОР"}, {F::ТипТС, "Фура"}, {F::Длина, 13.6}, {F::Ширина, 2.45},
              {F::Высота, 3}, {F::ГП, 20}}),
         txt("MAN", "Фура\nВ777ОР\n13,6  x  2,45  x  3  =  99,96 м3\n20 т")},
        {"vehicle make with sizes of thousandths, no capacity", 23, false,
         set({{F::Марка, "ГАЗель"}, {F::Номер, "А1"}, {F::ТипТС, "Тент"}, {F::Длина, 4.125}, {F::Ширина, -2},
              {F::Высота, 1}}),
         txt("ГАЗель", "Тент\nА1\n4,125  x  -2  x  1  =  -8,25 м3")},
        {"vehicle number, carrying capacity only", 24, false,
         set({{F::Марка, "ГАЗель"}, {F::Номер, "А123ВС"}, {F::ТипТС, "Тент"}, {F::ГП, 1.5}}),
         txt("А123ВС", "Тент\nГАЗель\n1,5 т")},
        {"trailer", 25, false,
         both(set({{F::Прицеп_ID, 4}}), [](CellSetup& c) { c.look.trailers.insert(4, {"Schmitz", "АВ 1234"}); }),
         txt("Schmitz", "АВ 1234")},
        {"no trailer", 26, false, set({{F::Прицеп_ID, 0}}), JournalCell{}},
        {"driver with passport and no documents", 27, false,
         set({{F::Водитель, "Сидоров"}, {F::ВодительТел, "111"}, {F::Паспорт, " 45 12 "}}),
         colored(txt("Сидоров", "111\n\nПаспорт\n45 12"), C::NoDocuments)},
        {"driver without a phone has no note", 27, false,
         set({{F::Водитель, "Сидоров"}, {F::Паспорт, "45 12"}, {F::ИспДокПол, true}}), txt("Сидоров")},
        // Quantities and payment types.
        {"distance", 29, false,
         both(set({{F::Пробег, 120}, {F::Километраж, 1500.5}}), [](CellSetup& c) { c.s.Currency = " руб."; }),
         num(120, "1500,5 руб.")},
        {"no distance", 29, false, set({{F::Пробег, 0}}), JournalCell{}},
        {"cash client", 32, false, set({{F::Нал, 0}}), txt("наличными")},
        {"card performer", 34, false, set({{F::WrkNal, 3}}), txt("карта")},
        // Sums and their payments.
        {"sum paid", 33, false,
         set({{F::ID, 9}, {F::Сумма, 1500}, {F::ОплатаКлиента, true}, {F::ОплКлтДата, at("05.03.2024 00:00")}}),
         num(1500, "05.03.2024")},
        {"sum partly paid", 33, false,
         both(set({{F::ID, 9}, {F::Сумма, 1500}}), [](CellSetup& c) { c.look.clientPartly.insert(9); }),
         colored(num(1500), C::PartlyPaid)},
        {"sum unpaid", 33, false, set({{F::ID, 9}, {F::Сумма, 1500}}), colored(num(1500), C::Unpaid)},
        {"sum unpaid without the payment right", 33, false,
         both(set({{F::ID, 9}, {F::Сумма, 1500}}), noRight(&Rights::FIELD_CLT_PAY)), num(1500)},
        {"foreign sum", 33, false,
         both(set({{F::ID, 9}, {F::Сумма, 0}, {F::ВалютаКлт, 100.5}, {F::Валюта_ID, 2}, {F::ОплатаКлиента, true}}),
              [](CellSetup& c) { c.look.currencies.insert(2, "$"); }),
         txt("100,5$")},
        {"foreign sum of a currency gone", 37, false,
         set({{F::ID, 9}, {F::СуммаИсполнителю, 0}, {F::ВалютаИсп, 80}, {F::Валюта_ID, 3},
              {F::ОплатаИсполнителю, true}}),
         txt("80")},
        {"performer sum partly paid", 37, false,
         both(set({{F::ID, 9}, {F::СуммаИсполнителю, 900}}), [](CellSetup& c) { c.look.workerPartly.insert(9); }),
         colored(num(900), C::PartlyPaid)},
        {"dispatcher sum 0 counts as paid", 40, false, set({{F::ID, 9}, {F::СуммаДиспетчеру, 0}}), num(0)},
        {"dispatcher sum unpaid", 40, false, set({{F::ID, 9}, {F::СуммаДиспетчеру, 75}}), colored(num(75), C::Unpaid)},
        {"profit", 41, false, set({{F::СуммаПрибыли, 425.25}}), num(425.25)},
        {"to pay, paid", 56, false,
         set({{F::ID, 9}, {F::СуммаКлиенту, 1500}, {F::ОплатаКлиента, true}, {F::ОплКлтДата, at("05.03.2024 00:00")}}),
         num(1500, "05.03.2024")},
        {"bonus unpaid", 57, false, set({{F::BonusSum, 300}}), colored(num(300), C::Unpaid)},
        {"bonus paid", 57, false, set({{F::BonusSum, 300}, {F::BonusPayment, true}, {F::BonusPayDate, at("06.03.2024 00:00")}}),
         num(300, "06.03.2024")},
        {"no bonus", 57, false, set({{F::BonusSum, 0}}), num(0)},
        {"paid on", 58, false, set({{F::ОплатаКлиента, true}, {F::ОплКлтДата, at("05.03.2024 15:00")}}), txt("05.03.2024")},
        {"firm's share", 67, false, set({{F::SubSum, 2000}}), num(2000)},
        {"insurance without the service", 68, false, set({{F::Insurance, 150}}), JournalCell{}},
        {"insurance", 68, false,
         both(set({{F::Insurance, 150}}), [](CellSetup& c) { c.s.InsuranceService = true; }), num(150)},
        {"profitability", 76, false, set({{F::СуммаПрибыли, 250}, {F::Сумма, 1000}}), txt("25%")},
        {"profitability, halves to even", 76, false, set({{F::СуммаПрибыли, 125}, {F::Сумма, 1000}}), txt("12%")},
        {"profitability of no sum", 76, false, set({{F::СуммаПрибыли, 250}, {F::Сумма, 0}}), txt("0%")},
        // Due dates and documents.
        {"client due date", 35, false,
         set({{F::КлтСрок, true}, {F::КлтСрокДата, at("01.03.2024 00:00")}}),
         colored(txt("01.03.2024"), C::Overdue)},
        {"performer due date unset", 38, false, set({{F::ИспСрок, false}, {F::ИспСрокДата, at("01.03.2024 00:00")}}),
         txt("")},
        {"client documents received", 36, false,
         set({{F::КлтДокПол, true}, {F::КлтДокДата, at("04.03.2024 00:00")}, {F::КлтДокИнфо, "оригинал"}}),
         txt("04.03.2024", "оригинал")},
        {"client documents due tomorrow", 36, false,
         set({{F::CltDayForDoc, 3}, {F::ОкончаниеЗаказа, at("08.03.2024 10:00")}}),
         html("<font color=\"#22b14c\">► Завтра</font>")},
        {"client documents due today, past the hour", 36, false,
         set({{F::CltDayForDoc, 3}, {F::ОкончаниеЗаказа, at("07.03.2024 10:00")}}),
         html("<font color=\"#22b14c\">► Сегодня</font>")},
        {"client documents a day late", 36, false,
         set({{F::CltDayForDoc, 3}, {F::ОкончаниеЗаказа, at("06.03.2024 10:00")}}),
         html("<font color=\"#ff0000\">► 1 дн.</font>")},
        {"performer documents in five days", 39, false,
         set({{F::WrkDayForDoc, 5}, {F::ОкончаниеЗаказа, at("10.03.2024 11:00")}}),
         html("<font color=\"#22b14c\">► Через 5 дн.</font>")},
        {"no deadline days", 39, false, set({{F::WrkDayForDoc, 0}, {F::ОкончаниеЗаказа, at("10.03.2024 11:00")}}),
         html("")},
        // Source.
        {"source with its dispatcher", 42, false,
         both(set({{F::Источник, "Диспетчер"}, {F::Диспетчер_ID, 3}, {F::Реклама_ID, 2}}),
              [](CellSetup& c) {
                  // The second value holds a phone and a remark on separate lines. The source cell
                  // uses only the name, and the case of kind 45 expects only the first line,
                  // "222".
                  c.look.dispatchers.insert(3, {"Орлов", "222\nпосле 10"});
                  // The order has both a dispatcher and an advert here, so the expected note
                  // "Орлов" shows that the source "Диспетчер" decides which look-up is used. The
                  // next case, with the source "Реклама", takes the advert's name.
                  c.look.adverts.insert(2, "Радио");
              }),
         txt("Диспетчер", "Орлов")},
        {"source with its advert", 42, false,
         both(set({{F::Источник, "Реклама"}, {F::Реклама_ID, 2}}),
              [](CellSetup& c) { c.look.adverts.insert(2, "Радио"); }),
         txt("Реклама", "Радио")},
        {"dispatcher's phone", 45, false,
         both(set({{F::Диспетчер_ID, 3}}), [](CellSetup& c) { c.look.dispatchers.insert(3, {"Орлов", "222\nпосле 10"}); }),
         txt("222")},
        // Documents.
        {"invoice, narrow", 46, false, both(set({{F::Счет_ID, 40}}), invoice), txt("СЧ-125")},
        {"invoice, wide", 46, true, both(set({{F::Счет_ID, 40}}), invoice),
         html("<b>№ СЧ-125</b><FONT color=\"#8f8f8f\"> от 06.03.2024</FONT>")},
        {"no invoice", 46, true, both(set({{F::Счет_ID, 0}}), invoice), JournalCell{}},
        {"invoice without a number, narrow", 46, false, both(set({{F::Счет_ID, 42}}), invoice), txt("СЧ-АБ-0012")},
        {"UPD without a number, wide", 73, true, both(set({{F::УПД_ID, 43}}), invoice),
         html("<b>№ У-АБ-0013</b><FONT color=\"#8f8f8f\"> от 09.03.2024</FONT>")},
        {"invoice date", 77, false, both(set({{F::Счет_ID, 40}}), invoice), txt("06.03.2024")},
        {"UPD, wide", 73, true, both(set({{F::УПД_ID, 41}}), invoice),
         html("<b>№ У-7/1</b><FONT color=\"#8f8f8f\"> от 07.03.2024</FONT>")},
        {"performer invoice without a number", 55, false,
         both(set({{F::ИспСчет_ID, 5}}), [](CellSetup& c) { c.look.workerInvoices.insert(5, {0, "/б", QDate(2024, 3, 1)}); }),
         txt("/б")},
        {"way list", 47, false, both(set({{F::ПутЛист, 3}}), [](CellSetup& c) { c.look.wayLists.insert(3, "0042"); }),
         txt("0042")},
        {"created", 49, false, set({{F::Создано, at("01.03.2024 09:05")}}), txt("01.03.2024  09:05")},
        {"notes", 50, false, set({{F::Заметки, "первая\r\nвторая"}}), txt("первая", "первая\r\nвторая")},
        // Pictures.
        {"sending marks", 52, false, set({{F::SentState, 10110}}),
         pictures({P::Blank, P::WorkerMailSent, P::ClientSmsSent, P::Blank})},
        {"no sending marks", 52, false, set({{F::SentState, 10000}}), JournalCell{}},
        {"act scanned, UPD original", 69, false,
         both(set({{F::Акт_ID, 10}, {F::УПД_ID, 11}}),
              [](CellSetup& c) {
                  // Both marks are set, yet one picture is expected: a scan takes precedence over
                  // having been sent. The next case, with Sent alone, gets the P::Sent picture.
                  c.look.actMarks.insert(10, JournalLookups::Scan | JournalLookups::Sent);
                  // The act's picture comes first and the UPD's second. An original is shown as
                  // P::PaperCopy.
                  c.look.updMarks.insert(11, JournalLookups::Orig);
              }),
         pictures({P::Scan, P::PaperCopy})},
        {"act sent", 69, false,
         both(set({{F::Акт_ID, 10}}), [](CellSetup& c) { c.look.actMarks.insert(10, JournalLookups::Sent); }),
         pictures({P::Sent})},
        {"files", 70, false, both(set({{F::ID, 9}}), [](CellSetup& c) { c.look.withFiles.insert(9); }),
         pictures({P::Files}, true)},
        // Status.
        {"status colour, narrow", 60, false,
         both(set({{F::Состояние_ID, 2}}),
              [](CellSetup& c) {
                  // Statuses take part only with this setting on. The closed case further down
                  // leaves it off and gets nothing but the centred picture.
                  c.s.UseOrderState = true;
                  // A status with a colour fills a narrow cell with the shape alone, and its name
                  // is not written.
                  c.look.states.insert(2, {"Назначен", TColor(0xFF0000)});
              }),
         [] {
             // Built in place by a lambda called at once, because none of the helpers above sets
             // the shape.
             JournalCell c;
             c.shape = TColor(0xFF0000);
             return c;
         }()},
        {"status name, narrow", 60, false,
         both(set({{F::Состояние_ID, 2}}),
              [](CellSetup& c) {
                  c.s.UseOrderState = true;
                  // Without a colour there is no shape to draw, so even the narrow cell falls back
                  // to the name.
                  c.look.states.insert(2, {"Назначен", std::nullopt});
              }),
         txt("Назначен")},
        {"closed, wide", 60, true,
         both(set({{F::Состояние_ID, 2}, {F::CloseOrder, true}}),
              [](CellSetup& c) {
                  c.s.UseOrderState = true;
                  // Closing the order takes the place of the colour: the wide cell shows the
                  // P::Closed picture with the name, and no shape is expected although the status
                  // has a colour.
                  c.look.states.insert(2, {"Назначен", TColor(0xFF0000)});
              }),
         pictures({P::Closed}, false, "Назначен")},
        {"closed, narrow, without statuses", 60, false, set({{F::CloseOrder, true}}), pictures({P::Closed}, true)},
        {"stages", 61, false, both(set({{F::ID, 9}}), [](CellSetup& c) { c.look.stages.insert(9, 2); }),
         num(2, {}, T::Integer)},
        {"performer's firm", 63, false, both(set({{F::ФирмаИсп_ID, 2}}), invoice), txt("Вторая")},
        {"department", 64, false, both(set({{F::Отдел_ID, 3}}), [](CellSetup& c) { c.look.departments.insert(3, "Продажи"); }),
         txt("Продажи")},
        {"inactive department", 64, false, set({{F::Отдел_ID, 4}}), txt("")},
        {"start without time", 65, false,
         both(set({{F::НачалоЗаказа, at("05.03.2024 09:30")}}), [](CellSetup& c) { c.s.HideTime = true; }),
         txt("05.03.2024", "09:30")},
        {"end with time", 66, false, set({{F::ОкончаниеЗаказа, at("05.03.2024 18:00")}}), txt("05.03.2024  18:00")},
        {"settlements", 71, false, set({{F::Загрузка, "Москва, ул. Ленина, 1; Тверь, ул. Мира"}}),
         txt("Москва; Тверь", "Москва\nТверь")},
        {"event date", 74, false,
         both(set({{F::ID, 9}}),
              [](CellSetup& c) {
                  // The event column needs a kind chosen in the settings. The following case
                  // chooses none and expects an empty cell for kind 75, although a date is there
                  // in delivered2.
                  c.s.ShowDoc1 = 5;
                  c.look.delivered1.insert(9, QDate(2024, 3, 9));
              }),
         txt("09.03.2024")},
        {"event date without a kind", 75, false,
         both(set({{F::ID, 9}}), [](CellSetup& c) { c.look.delivered2.insert(9, QDate(2024, 3, 9)); }), JournalCell{}},
    };
    for (const CellCase& c : cases) {
        // Adds the name of the case to a failure message; without it a mismatch in the loop would
        // not tell which row of the table it came from.
        SCOPED_TRACE(c.what);
        // A new setup for each case, so nothing one case changes can reach the next.
        CellSetup s;
        // Must come before the setup. The other way round, this would give back the rights that a
        // noRight case has just removed.
        test::GrantAllRights(s.rights);
        c.setup(s);
        const JournalCellContext ctx = contextOf(s);
        const JournalCell got = JournalCellRules(ctx).Cell(c.kind, c.wide, s.r);
        // The fields are compared one by one with EXPECT, so one mismatch still lets the others be
        // reported. Fields a case doesn't mention are checked against their defaults too: "client
        // due today is not overdue" passes only if the colour is unset. The cast makes a failure
        // print the types as plain numbers.
        EXPECT_EQ(int(got.type), int(c.expected.type));
        EXPECT_EQ(got.text, c.expected.text);
        EXPECT_EQ(got.note, c.expected.note);
        // Compared without tolerance, so a sum has to reach the cell exactly as stored, with no
        // rounding on the way.
        EXPECT_EQ(got.number, c.expected.number);
        EXPECT_EQ(got.color, c.expected.color);
        EXPECT_EQ(got.shape, c.expected.shape);
        EXPECT_EQ(got.pictures, c.expected.pictures);
        EXPECT_EQ(got.centredPicture, c.expected.centredPicture);
    }
}

TEST(JournalCells, RowColours)
{
    // An empty performer means that none is assigned. The expected pair holds the font's colour
    // first and the row's colour second, and {} means that neither is changed.
    struct RowCase {
        const char* what;
        RowColoring mode;
        bool useStates;
        QString performer;
        QDateTime start, end;
        RowColors expected;
    };
    // Named by where the load at 10.03.2024 12:00 falls: before an order that starts the next
    // morning, within one that began three hours earlier, or after one that is nine days old.
    const QDateTime before = at("11.03.2024 09:00"), running = at("10.03.2024 09:00"), past = at("01.03.2024 09:00");
    // A missing performer is shown in different ways: bands and firm colouring grey the font,
    // status colouring gives the row a colour of its own, and with colouring off nothing changes.
    // An order starting at exactly 12:00 counts neither as before its start nor as running and
    // stays uncoloured. With order states in use, the colour of the state replaces the one worked
    // out from the times.
    const RowCase cases[] = {
        {"no colouring keeps a row without performer black", RowColoring::Off, false, "", before, before, {}},
        {"bands grey a row without performer", RowColoring::Rows, false, "", before, before,
         {C::NoPerformerFont, std::nullopt}},
        {"bands leave a row with performer", RowColoring::Rows, false, "ИП", before, before, {}},
        {"status: no performer", RowColoring::Status, false, "", before, before,
         {std::nullopt, C::StatusNoPerformer}},
        {"status: before the start", RowColoring::Status, false, "ИП", before, at("11.03.2024 18:00"),
         {std::nullopt, C::StatusBefore}},
        {"status: running", RowColoring::Status, false, "ИП", running, at("10.03.2024 18:00"),
         {std::nullopt, C::StatusRunning}},
        {"status: finished", RowColoring::Status, false, "ИП", past, at("01.03.2024 18:00"),
         {std::nullopt, C::StatusFinished}},
        {"status: starting now", RowColoring::Status, false, "ИП", at("10.03.2024 12:00"), at("10.03.2024 18:00"), {}},
        {"status of the order", RowColoring::Status, true, "ИП", past, past, {std::nullopt, TColor(0x00FF00)}},
        {"creator", RowColoring::Creator, false, "ИП", past, past, {std::nullopt, TColor(0xF0CAA6)}},
        {"firm", RowColoring::Firm, false, "", past, past, {C::NoPerformerFont, TColor(255)}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        CellSetup s;
        test::GrantAllRights(s.rights);
        s.s.BandsShow = c.mode;
        s.s.UseOrderState = c.useStates;
        // The state, the creator's colour and the firm's colour are filled in for all the rows, so
        // it is the mode and the useStates flag that pick the source of the colour. The rows with
        // useStates off also show that a known state is then ignored.
        s.look.states.insert(1, {"Новый", TColor(0x00FF00)});
        s.r.set(F::Исполнитель, c.performer);
        s.r.set(F::НачалоЗаказа, c.start);
        s.r.set(F::ОкончаниеЗаказа, c.end);
        s.r.set(F::Состояние_ID, 1);
        // Colours are stored in an order as text, either a name or a decimal number. "clSkyBlue"
        // has to become 0xF0CAA6 in the creator case, and "255" becomes TColor(255) in the firm
        // case.
        s.r.set(F::Цвет, "clSkyBlue");
        s.r.set(F::ЦветФирмы, "255");
        const JournalCellContext ctx = contextOf(s);
        EXPECT_EQ(JournalCellRules(ctx).Row(s.r), c.expected);
    }
}

TEST(JournalCells, TextsAndNumbers)
{
    // Takes minutes. The minutes are padded to two digits but the hours are not: 65 is one hour
    // and five minutes, "1:05".
    EXPECT_EQ(TotalTimeText(65), "1:05");
    EXPECT_EQ(TotalTimeText(125), "2:05");
    EXPECT_EQ(TotalTimeText(0), "0:00");
    // The whole tail of separators and spaces goes, not just the last one, while the "; " between
    // the points stays.
    EXPECT_EQ(CleanRouteText("A; B;; ; "), "A; B");
    // The route's texts written in one pass read as the replacements they
    // stand for, on every text of separators, spaces and letters up to
    // seven characters long.
    {
        // These are the characters that matter to the replacements, plus one letter that stands
        // for ordinary text and a line break that may already be in a route.
        const QChar alphabet[] = {u' ', u';', u'ж', u'\n'};
        // There are 4 to the power of length texts for each length, 21845 in all from the empty
        // text up to seven characters.
        for (int length = 0; length <= 7; ++length) {
            int combinations = 1;
            for (int i = 0; i < length; ++i)
                combinations *= 4;
            for (int k = 0; k < combinations; ++k) {
                QString route;
                // Reads k as a number in base 4, lowest digit first, with one character per digit.
                // For length 2 and k = 6 the digits are 2 and 1, which gives "ж;". Running k up to
                // combinations therefore makes each text of that length once.
                for (int i = 0, code = k; i < length; ++i, code /= 4)
                    route += alphabet[code % 4];
                QString expected = route;
                // The plain but slow form of the rule, kept as a reference: first cut separators
                // and spaces from the end, then remove the empty points. The emptiness check comes
                // first because back() must not be called on an empty string, and a route of
                // separators alone ends up empty.
                while (!expected.isEmpty() && (expected.back() == u';' || expected.back() == u' '))
                    expected.chop(1);
                // An empty point is removed together with the spaces around it and nothing is put
                // in its place, so "Москва; ; Тверь" becomes "Москва;Тверь". As "; " no longer
                // occurs there, the line form below keeps both towns on one line, as the loading
                // point case above also expects.
                expected.remove(QStringLiteral(" ; "));
                const QString clean = CleanRouteText(route);
                // ASSERT ends the test at the first text that differs, so a broken rule doesn't
                // print thousands of failures.
                ASSERT_EQ(clean, expected) << route.toStdString();
                ASSERT_EQ(RouteLinesText(clean), QString(expected).replace(QStringLiteral("; "), QStringLiteral("\n")))
                    << route.toStdString();
            }
        }
    }
    // The arguments are the days allowed, the day the order ended and today. One day after 09.03
    // is 10.03, which is today; three days after it is 12.03, two days ahead.
    EXPECT_EQ(DueDayText(1, QDate(2024, 3, 9), QDate(2024, 3, 10)), "Сегодня");
    EXPECT_EQ(DueDayText(3, QDate(2024, 3, 9), QDate(2024, 3, 10)), "Через 2 дн.");

    struct Format {
        double v;
        bool thousands, noKopecks;
        const char* text;
    };
    // Without kopecks the value is rounded, not cut: 1234567.5 becomes 1 234 568 and 1234.4
    // becomes 1234. A negative value that rounds to nothing loses its sign, so -0.001 reads
    // "0,00".
    const Format formats[] = {
        {1234567.5, true, false, "1 234 567,50"}, {1234567.5, true, true, "1 234 568"},
        {1234.5, false, false, "1234,50"},        {1234.4, false, true, "1234"},
        {-1234.5, true, false, "-1 234,50"},      {-0.001, false, false, "0,00"},
        {999, true, false, "999,00"},
    };
    // The table is written with ordinary spaces for legibility, but the groups of thousands are
    // joined by no-break spaces (0xA0), hence the replacement before comparing.
    for (const Format& f : formats)
        EXPECT_EQ(FormatJournalNumber(f.v, f.thousands, f.noKopecks), QString::fromUtf8(f.text).replace(u' ', QChar(0xA0)))
            << f.v;

    // Kopecks are written with two digits or not at all: 12.5 gives "12,50", but a whole 12 gives
    // "12". PlainNumberText instead drops trailing zeros, so 2.10 reads "2,1".
    EXPECT_EQ(MoneyToStr(Money::fromDouble(12.5)), "12,50");
    EXPECT_EQ(MoneyToStr(Money::fromDouble(12)), "12");
    EXPECT_EQ(MoneyToStr(Money::fromDouble(12.25)), "12,25");
    EXPECT_EQ(PlainNumberText(2.10), "2,1");
    // Sizes of a few hundredths read as twelve digits write them, whichever
    // way they are made.
    const struct {
        // The table takes in values that are awkward as doubles: 0.1 + 0.2 is slightly more than
        // 0.3 and must still read "0,3", -0.0 must lose its sign, and 1e-5 and 1e15 must be
        // written out without an exponent.
        double v;
        const char* text;
    } plain[] = {{2.45, "2,45"}, {-2.45, "-2,45"}, {0.05, "0,05"}, {-0.5, "-0,5"}, {13.6, "13,6"},
                 {0.01, "0,01"}, {1.005, "1,005"}, {0.125, "0,125"}, {123456.78, "123456,78"},
                 {0.1 + 0.2, "0,3"}, {2.675, "2,675"}, {1e-5, "0,00001"}, {0, "0"}, {-0.0, "0"},
                 {-5, "-5"}, {100, "100"}, {999999999999999.0, "999999999999999"},
                 {-999999999999999.0, "-999999999999999"}, {1e15, "1000000000000000"}, {0.001, "0,001"}};
    for (const auto& p : plain)
        EXPECT_EQ(PlainNumberText(p.v), p.text) << p.v;
    // A sweep in steps of 7 over some 57000 values of both signs. Each is tried as hundredths, as
    // thousandths and multiplied by 1.01, which yields fractions whose doubles are not exact.
    for (qint64 n = -200000; n <= 200000; n += 7) {
        for (double v : {double(n) / 100.0, double(n) / 1000.0, double(n) * 1.01}) {
            // The 'g' format with 12 digits rounds away the noise of the double and drops trailing
            // zeros, which makes it a reference for fractions. Below 1e-4 it would switch to an
            // exponent, so for such values, and for whole ones, the function's own result is used;
            // those forms are covered by the table above.
            const QString twelve = std::abs(v) >= 1e-4 && v != std::trunc(v)
                                       ? QString::number(v, 'g', 12).replace(u'.', u',')
                                       : PlainNumberText(v);
            ASSERT_EQ(PlainNumberText(v), twelve) << v;
        }
    }

    // The two forms of the dates every row brings, and the server's values.
    EXPECT_EQ(ReadWallTime("2024-03-31 02:30:00"), (WallTime{QDate(2024, 3, 31), QTime(2, 30)}));
    // The dotted form has two spaces between date and time, just as the period column writes it.
    // On this night 02:30 is skipped by the change to summer time in Central European zones, yet
    // the date and time must come back as written.
    EXPECT_EQ(ReadWallTime("31.03.2024  02:30"), (WallTime{QDate(2024, 3, 31), QTime(2, 30)}));
    // A date without a time is read as midnight.
    EXPECT_EQ(ReadWallTime("2024-03-31"), (WallTime{QDate(2024, 3, 31), QTime(0, 0)}));
    EXPECT_EQ(ReadWallTime(QDateTime(QDate(2024, 3, 31), QTime(2, 30))), (WallTime{QDate(2024, 3, 31), QTime(2, 30)}));
    // A missing value gives an invalid time. So does a date that doesn't exist: 31 February is
    // rejected and not carried over into March.
    EXPECT_FALSE(ReadWallTime(QVariant()).isValid());
    EXPECT_FALSE(ReadWallTime("31.02.2024  02:30").isValid());

    // Colours as users write them.
    EXPECT_EQ(ColorFromText("clRed"), TColor(255));
    EXPECT_EQ(ColorFromText("CLSKYBLUE"), TColor(0xF0CAA6));
    EXPECT_EQ(ColorFromText("$0000FF"), TColor(255));
    EXPECT_EQ(ColorFromText("16711680"), TColor(0xFF0000));
    EXPECT_EQ(ColorFromText("#FF0000"), TColor(255));
    // Text that names no colour gives no value at all rather than 0, which would be black.
    EXPECT_EQ(ColorFromText(""), std::nullopt);
    EXPECT_EQ(ColorFromText("clNoSuch"), std::nullopt);
    EXPECT_EQ(ColorFromText("синий"), std::nullopt);
}
