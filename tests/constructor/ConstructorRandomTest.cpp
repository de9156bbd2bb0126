// Random orders against the report constructor: a definition holding every
// column code over seeded random orders, each cell and the totals row
// compared with values worked out here from the tables (in whole kopecks).
// CONSTRUCTOR_SEED and CONSTRUCTOR_STEPS choose the seeds.
#include "colreports/ColumnReportFixture.h"

#include "colreports/ColumnReport.h"
#include "colreports/ReportDefinitions.h"
#include "constructor/ConstructorColumns.h"
#include "constructor/ConstructorRun.h"
#include "platform/office/Spreadsheet.h"
#include "shell/DesktopEnvironment.h"
#include "shell/ReferenceCaches.h"
#include "shell/Rights.h"
#include "shell/Session.h"

#include <gtest/gtest.h>

#include <random>
#include <variant>

using namespace kv;
using namespace kv::constructor;

namespace {

// Half to even division of whole numbers (b > 0).
qint64 DivEven(qint64 a, qint64 b)
{
    // C++ division drops the fraction toward zero, so a negative remainder is lifted into 0..b-1
    // and the quotient lowered by one. For -7 / 2 that turns q = -3, r = -1 into q = -4, r = 1.
    qint64 q = a / b, r = a % b;
    if (r < 0) {
        r += b;
        --q;
    }
    // On an exact half the quotient moves up just when it is odd. 5 / 2 stays 2 and 7 / 2 becomes
    // 4; -5 / 2 arrives here as q = -3 and ends as -2.
    if (2 * r > b || (2 * r == b && (q % 2 != 0)))
        ++q;
    return q;
}

// The set rate is replaced by the rate of the order's date when it is 18, 20 or 22; another rate,
// such as 10 or 0, holds on every date. With 20 set, 31.12.2018 gives 18, 01.01.2019 gives 20 and
// 01.01.2026 gives 22.
int RateOn(const QDate& d, int nds)
{
    if (nds != 18 && nds != 20 && nds != 22)
        return nds;
    if (d < QDate(2019, 1, 1))
        return 18;
    return d < QDate(2026, 1, 1) ? 20 : 22;
}

qint64 Share(qint64 k, const QDate& d, int nds)
{
    const int r = RateOn(d, nds);
    // At a zero rate nothing is contained in the sum, so the net amount equals the whole.
    if (r <= 0)
        return 0;
    return DivEven(k * r, 100 + r);
}

// The codes whose sums the totals row shows.
bool Totalled(int code)
{
    // Each code here needs a numeric case in expected(). A code that came back as Skip would leave
    // the worked-out total at 0 while the workbook adds up its cells. Codes 2001 to 4000 are the
    // two sums of each expense.
    static const QList<int> fixed{38, 43, 47, 50, 51, 62, 65, 66, 67, 68, 69, 70, 71, 73, 74, 75, 76, 77, 79, 80, 82};
    return fixed.contains(code) || (code >= 2001 && code <= 4000);
}

// A number in hundredths: kopecks for money, and counts multiplied by 100, so that one comparison
// in step() serves both.
struct Num {
    qint64 k;
};
struct Txt {
    QString t;
};
// Nothing demands a blank cell, which is not the same as a zero. Skip means that no value is
// worked out here and the cell is not compared, though the totals row under it still is. Skip
// comes first in the variant, so it is also the default value.
struct Nothing {};
struct Skip {};
using Expect = std::variant<Skip, Nothing, Num, Txt>;

}  // namespace

class ConstructorRandom : public test::ColumnReportFixture {
protected:
    // The right to view profitability is granted before any report is built. The second firm is
    // inserted before LoadFirmList, so the list is read from a table that already holds it.
    void SetUp() override
    {
        ColumnReportFixture::SetUp();
        wholeScene();
        for (const char* key : {"FIELD_PROFITABILITY"})
            if (FieldRight* f = ctx.rights().fieldPair(QString::fromUtf8(key)))
                f->View = true;
        firm2 = insert("Фирмы", {{"Firm", "ООО «Второй»"}, {"Active", yes()}, {"BankName", "Банк второй"}});
        LoadFirmList(db(), ctx.session(), false, ctx.caches());
        // Four references of the fixture's first order are kept in "same", and randomOrder()
        // starts from a copy of them, so these columns hold the same values in every random order.
        db::Query like(db(), QStringLiteral("select * from Заказы where ID=:ID"));
        like.bind(QStringLiteral("ID"), o1).open();
        for (const char* c : {"Заказчик_ID", "Автомобиль_ID", "Источник_ID", "ИспКонтакт_ID"})
            same.insert(QString::fromUtf8(c), like.value(QString::fromUtf8(c)));
    }

    // The single source of chance. Every helper below draws from it, so adding, removing or
    // reordering a draw changes all later values of a seed. The standard fixes the engine's
    // sequence but not that of the distributions, so a seed may give other orders with another
    // standard library.
    std::mt19937 rng;
    QVariantMap same;
    // The tax rate set in the environment for the current seed, kept here because expected() must
    // compute with the same rate as the report.
    int nds = 20;
    int firm2 = 0;

    // Both ends are included. So chance(0) never holds and chance(100) always does, and one()
    // needs a list with at least one element, because an empty one would ask for the range 0..-1.
    int pick(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    template <class T>
    T one(const QList<T>& l) { return l.at(pick(0, int(l.size()) - 1)); }
    qint64 kop()
    {
        // The kinds of sums are weighted equally, so that zero, negative and half-kopeck cases
        // come up often and not by luck. For the halves, n = 2 gives 15 kopecks, whose share at 20
        // % is exactly 2.5.
        switch (pick(0, 5)) {
        case 0: return 0;
        case 1: return qint64(pick(1, 5000)) * 100;
        case 2: return pick(1, 900000);
        case 3: return qint64(pick(1, 200)) * 6 + 3;  // halves of the VAT share at 20 %
        case 4: return -pick(1, 50000);
        default: return qint64(pick(1, 100000)) * 100 + pick(0, 99);
        }
    }
    QVariant m(qint64 k) { return money(k); }
    QVariant day()
    {
        // The days on both sides of the two rate changes in RateOn(), and days before, on and
        // after 20 March 2023, where the count of late days ends. The upper bound in pick(0, 8)
        // must follow the length of this list.
        static const QDate days[] = {QDate(2018, 12, 31), QDate(2019, 1, 1), QDate(2023, 3, 14), QDate(2023, 3, 17),
                                     QDate(2023, 3, 20), QDate(2023, 3, 27), QDate(2025, 12, 31), QDate(2026, 1, 1), QDate(2023, 2, 28)};
        return QDateTime(days[pick(0, 8)], QTime(pick(0, 23), pick(0, 59)));
    }

    // The catalogue rows of one world.
    QList<int> clients, performers, drivers, types, tariffs, fixed, expenses, kinds, infos, services, banks;

    void world()
    {
        // 20 is listed twice to come up more often. 18, 20 and 22 all lead to the rate by date,
        // while 10 and 0 are used as they are. The environment gets the same value, or the report
        // and expected() would part on every net amount.
        nds = one(QList<int>{20, 20, 18, 22, 10, 0});
        ctx.env().NDS = nds;
        // 99999 is not returned by an insert but written by hand, so that invoices also refer to a
        // bank without a row in this list.
        banks = {insert("Банки", {{"Title", "Банк А"}}), insert("Банки", {{"Title", "Банк Б"}}), 99999};
        // world() runs once per seed on the same fixture. The lists filled by appending are
        // emptied first, so that new orders do not refer to the catalogue rows of an earlier seed;
        // those rows themselves stay in the tables.
        clients.clear();
        for (int i = 0; i < 3; ++i) {
            const int c = addClient(QStringLiteral("Клиент %1").arg(pick(1, 1000000)));
            update("Клиенты", c, {{"Банк", chance(50) ? QStringLiteral("Банк клиента %1").arg(i) : QString()},
                                   {"PayCond", chance(50) ? QStringLiteral("%1 дней").arg(i) : QString()}});
            clients << c;
        }
        performers = {perf, perf2, 1, insert("Исполнители", {{"Исполнитель", "ИП Новый"}, {"ИспБанк", "Банк ИП"}, {"PayCond", "по факту"}})};
        drivers = {driver, driver2, 1};
        // Each driver rate is zero in more than half of the cases and is drawn on its own, so
        // drivers with some rates set and others not are common. The two reports treat such
        // drivers differently: by single rate in expected(), by the whole row in the financial
        // test.
        for (int i = 0; i < 3; ++i)
            drivers << insert("Водители", {{"Водитель", QStringLiteral("Водитель %1").arg(i)},
                                           {"ЧасТариф", m(chance(50) ? 0 : kop())},
                                           {"КмТариф", m(chance(50) ? 0 : kop())},
                                           {"ТнТариф", m(chance(50) ? 0 : kop())},
                                           {"КубТариф", m(chance(50) ? 0 : kop())},
                                           {"Паспорт", chance(50) ? QStringLiteral("45 01  1\n01.02.2003\nОВД\n770-001") : QString()}});
        types.clear();
        for (int i = 0; i < 3; ++i) {
            QVariantMap v{{"Наименование", QStringLiteral("Тип %1").arg(i)}, {"ВремяПодачи", pick(0, 200)}, {"Минимал", pick(0, 700)}};
            for (const char* c : {"Аренда", "Пробег", "Тонна", "Куб", "СтавкаИсполнителя", "ПробегИсполнителя", "ТоннаИсполнителя", "КубИсполнителя"})
                v.insert(QString::fromUtf8(c), m(kop()));
            types << insert("ТС", v);
        }
        // Values with different meaning for the rates: 0 and -1 send the lookup to the vehicle
        // type, 99999 is taken as a tariff but finds no row and leaves the rate at 0, and the
        // three inserted ones give their own rates.
        tariffs = {0, -1, 99999};
        for (int i = 0; i < 3; ++i) {
            QVariantMap v{{"Тариф", QStringLiteral("Тариф %1").arg(i)}, {"ТипТС_ID", one(types)}};
            for (const char* c : {"Аренда", "Пробег", "Тонна", "Куб", "СтавкаИсполнителя", "ПробегИсполнителя", "ТоннаИсполнителя", "КубИсполнителя"})
                v.insert(QString::fromUtf8(c), m(kop()));
            tariffs << insert("Тарифы", v);
        }
        fixed = {insert("ФиксТарифы", {{"ФиксТариф", "Фикс 1"}}), insert("ФиксТарифы", {{"ФиксТариф", "Фикс 2"}})};
        // The pairs of client and type, and of performer and type, are drawn freely, so a pair may
        // occur twice or not at all. With two rows for a pair the one with the lower ID counts,
        // which is why the lookups order by ID.
        for (int i = 0; i < 5; ++i) {
            insert("Прайс", {{"Клиент_ID", one(clients)}, {"ТипТС_ID", one(types)}, {"Аренда", m(kop())}, {"Пробег", m(kop())}, {"Тонна", m(kop())},
                             {"Куб", m(kop())}});
            insert("ИспПрайс", {{"Исполнитель_ID", one(performers)}, {"ТипТС_ID", one(types)}, {"Аренда", m(kop())}, {"Пробег", m(kop())},
                                {"Тонна", m(kop())}, {"Куб", m(kop())}});
        }
        // The second expense is inactive on purpose: codes 60 and 61 leave its lines out, while
        // its own columns from 2000 and 3000 show them.
        expenses = {insert("Расходы", {{"Расход", "Погрузка"}, {"Тип", 1}, {"Активно", yes()}}),
                    insert("Расходы", {{"Расход", "Простой"}, {"Тип", 1}, {"Активно", no()}}),
                    insert("Расходы", {{"Расход", "Упаковка"}, {"Тип", 1}, {"Активно", yes()}})};
        kinds = {insert("ВидыДокументов", {{"ВидДока", "ТТН"}, {"Активно", yes()}}), insert("ВидыДокументов", {{"ВидДока", "ТН"}, {"Активно", yes()}})};
        infos = {insert("ИнфоПозиции", {{"Наименование", "Этаж"}}), insert("ИнфоПозиции", {{"Наименование", "Код"}})};
        services = {insert("Услуги", {{"Услуга", "Упаковка"}, {"Активно", yes()}}), insert("Услуги", {{"Услуга", "Сборка"}, {"Активно", yes()}})};
        // Half of the service prices carry no type and half no tariff, so that both ways of
        // finding a price in expected(), by tariff and by type with tariff 0, meet rows and gaps.
        for (int s : services)
            for (int i = 0; i < 3; ++i)
                insert("Тарификация", {{"Услуга_ID", s}, {"ТипТС_ID", chance(50) ? one(types) : 0}, {"Тариф_ID", chance(50) ? one(tariffs) : 0},
                                       {"ЦенаКлт", m(kop())}, {"ЦенаИсп", m(kop())}});
    }

    int randomOrder()
    {
        // The start is drawn once and kept, since the end of the order is counted from it and its
        // date chooses the tax rate.
        const QDateTime start = day().toDateTime();
        const int o = order(one(clients), start, kop(), kop(), kop(), kop(), chance(70) ? 1 : firm2);
        QVariantMap v = same;
        v.insert("Исполнитель_ID", one(performers));
        v.insert("Водитель_ID", one(drivers));
        v.insert("ТипТС_ID", one(types));
        // Тариф_ID holds an ID of one of two tables: of ФиксТарифы for an intercity order, of
        // Тарифы otherwise. The flag and the ID must therefore be chosen together.
        const bool intercity = chance(20);
        v.insert("Межгород", intercity ? yes() : no());
        v.insert("Тариф_ID", intercity ? one(fixed) : one(tariffs));
        v.insert("ОбщееВремя", pick(0, 600));
        v.insert("ДопПодача", pick(0, 3) * 30);
        v.insert("Экспедирование", chance(30) ? yes() : no());
        v.insert("ОкончаниеЗаказа", start.addSecs(pick(1, 30) * 3600));
        v.insert("ФирмаИсп_ID", one(QList<int>{1, firm2, 0}));
        v.insert("CltContract", pick(0, 2));
        v.insert("WrkContract", pick(0, 2));
        v.insert("Доверенность", chance(50) ? pick(1, 999) : 0);
        update("Заказы", o, v);
        // The sums are drawn independently and need not add up: the profit, for one, is not the
        // difference of the others. The report is compared with the stored fields, so consistent
        // orders are not needed.
        pay(o, {{"Нал", pick(0, 3)},
                {"WrkNal", pick(0, 3)},
                {"СуммаКлиенту", m(kop())},
                {"BonusSum", m(kop())},
                {"SubSum", m(kop())},
                {"Insurance", m(kop())},
                {"CargoCost", m(chance(30) ? 0 : kop())},
                {"ВалютаКлт", double(kop()) / 100},
                {"ВалютаИсп", double(kop()) / 100},
                {"КлтУсл", chance(50) ? QStringLiteral("усл") : QString()},
                {"ИспУсл", chance(50) ? QStringLiteral("исп усл") : QString()},
                {"ОплатаКлиента", chance(40) ? yes() : no()},
                {"ОплатаИсполнителю", chance(40) ? yes() : no()},
                {"КлтСрок", chance(60) ? yes() : no()},
                {"КлтСрокДата", day()},
                {"ИспСрок", chance(60) ? yes() : no()},
                {"ИспСрокДата", day()},
                {"NalToWorker", chance(30) ? yes() : no()},
                {"Пробег", double(pick(0, 5000)) / 10},
                {"Тоннаж", double(pick(0, 100)) / 4},
                {"Кубометры", double(pick(0, 100)) / 4}});
        if (chance(25)) {
            // A profit that is a whole and a half percent of the sum.
            const qint64 unit = pick(1, 1000);
            // The sum is unit * 200 and the profit unit * (2p + 1), which makes p + 0.5 percent.
            // With unit 10 and p = 2 that is 50 of 2000, or 2.5 %, shown as 2 %; with p = 1 it is
            // 1.5 %, also 2 %. These exact halves test the rounding of code 234.
            pay(o, {{"Сумма", m(unit * 200)}, {"СуммаПрибыли", m(unit * (2 * pick(0, 99) + 1))}});
        }
        // The count is drawn once, as the start of the loop, so zero to three part payments are
        // made. The loops below work the same way, and none of these child rows is a normal case.
        for (int i = pick(0, 3); i > 0; --i)
            part("ЧастОпл", o, kop(), day());
        for (int i = pick(0, 2); i > 0; --i)
            part("ВодЧастОпл", o, kop(), day());
        for (int i = pick(0, 2); i > 0; --i)
            engaged(o, kop(), chance(50), day());
        // An order can have several lines of the same expense, which the report must add up, and
        // about one line in ten refers to expense 99999, which is not in the list.
        for (int i = pick(0, 4); i > 0; --i)
            insert("Расходные", {{"Заказ_ID", o}, {"Расход_ID", chance(90) ? one(expenses) : 99999}, {"Расходные", m(kop())},
                                 {"Исп_Расходные", m(kop())}, {"Comment", QStringLiteral("к%1").arg(i)}});
        for (int info : infos)
            if (chance(60))
                insert("Инфо", {{"Заказ_ID", o}, {"Позиция_ID", info}, {"ПозИнфо", QStringLiteral("%1").arg(pick(0, 99))}});
        for (int i = pick(0, 3); i > 0; --i)
            insert("Доставлены", {{"Заказ_ID", o}, {"ВидДок_ID", one(kinds)}, {"НомерДокумента", QStringLiteral("Д-%1").arg(i)},
                                  {"Комментарий", QStringLiteral("прим %1").arg(i)}, {"Доставлен", chance(50) ? yes() : no()}, {"ДатаДоставки", day()}});
        // Quantities come in steps of one half, so that the rounding to whole units under codes
        // from 9000 is exercised.
        for (int i = pick(0, 3); i > 0; --i)
            insert("УчетУслуг", {{"Заказ_ID", o}, {"Услуга_ID", one(services)}, {"КолВо", double(pick(0, 20)) / 2}, {"СуммаКлт", m(kop())},
                                 {"СуммаИсп", m(kop())}});
        // The invoice is inserted first because the order stores its ID. Its client and firm are
        // drawn apart from those of the order, so a report that took them from the wrong record
        // would show other names.
        if (chance(60)) {
            const int inv = insert("Платежи", {{"ПлатДок", 1}, {"НомерДок", pick(0, 50)}, {"Постфикс", chance(50) ? "/1" : ""}, {"ДатаДок", day()},
                                               {"Фир_ID", chance(50) ? 1 : firm2}, {"Клиент_ID", one(clients)}, {"Bank_ID", chance(50) ? 0 : one(banks)},
                                               {"PayerBank_ID", chance(50) ? 0 : one(banks)}, {"PaymentOrder", "п/п 1"}, {"Налог", one(QList<int>{-1, 0, 20})}});
            update("Заказы", o, {{"Счет_ID", inv}});
        }
        if (chance(60)) {
            const int inv = insert("ИспПлатежи", {{"ПлатДок", 1}, {"НомерДок", pick(0, 50)}, {"Постфикс", chance(50) ? "-И" : ""}, {"ДатаДок", day()},
                                                  {"Фир_ID", chance(50) ? 1 : firm2}, {"Исполнитель_ID", one(performers)},
                                                  {"Bank_ID", chance(50) ? 0 : one(banks)}, {"PayerBank_ID", chance(50) ? 0 : one(banks)},
                                                  {"PaymentOrder", "п/п 2"}, {"Налог", one(QList<int>{-1, 0, 20})}});
            update("Заказы", o, {{"ИспСчет_ID", inv}});
        }
        return o;
    }

    // What a cell of the order under the code holds, from the tables.
    Expect expected(int o, int code, int counter)
    {
        // The values are read back from the tables and not remembered from randomOrder(), so later
        // overwrites, such as the half-percent profit, are taken into account.
        db::Query z(db(), QStringLiteral("select * from Заказы where ID=:ID"));
        z.bind(QStringLiteral("ID"), o).open();
        db::Query p(db(), QStringLiteral("select * from Оплата where Заказ_ID=:ID"));
        p.bind(QStringLiteral("ID"), o).open();
        const QDate start = z.dateTime(QStringLiteral("НачалоЗаказа")).date();
        // Adds up the first column of the rows, 0 when there are none. The flag value is bound
        // just for statements that name it, since the others have no such parameter.
        auto sumOf = [&](const QString& sql) {
            db::Query q(db(), sql);
            q.bind(QStringLiteral("ID"), o);
            if (sql.contains(QStringLiteral(":Да")))
                q.bind(QStringLiteral("Да"), yes());
            q.open();
            qint64 s = 0;
            for (; !q.eof(); q.next())
                s += q.money(q.fieldNames().value(0)).kopecks();
            return s;
        };
        const auto k = [&](const char* c) { return p.money(QString::fromUtf8(c)).kopecks(); };
        const auto flag = [&](const char* c) { return p.boolean(QString::fromUtf8(c)); };
        const int nal = p.integer(QStringLiteral("Нал")), wnal = p.integer(QStringLiteral("WrkNal"));
        const qint64 sum = k("Сумма"), worker = k("СуммаИсполнителю");
        const qint64 parts = sumOf(QStringLiteral("select ЧастОплСум from ЧастОпл where Заказ_ID=:ID"));
        const qint64 wparts = sumOf(QStringLiteral("select ВодЧастОплСум from ВодЧастОпл where Заказ_ID=:ID"));
        switch (code) {
        case 38: return Num{sum};
        case 43: return Num{worker};
        case 47: return Num{k("СуммаДиспетчеру")};
        case 62: return Num{k("СуммаПрибыли")};
        case 69: return Num{k("СуммаКлиенту")};
        case 71: return Num{k("BonusSum")};
        case 76: return Num{k("SubSum")};
        case 77: return Num{k("Insurance")};
        case 50: return Num{qint64(std::llround(p.number(QStringLiteral("ВалютаКлт")) * 100))};
        case 51: return Num{qint64(std::llround(p.number(QStringLiteral("ВалютаИсп")) * 100))};
        // Lines of an inactive expense, or of one missing from the list, are left out here, so
        // these sums can be smaller than the expense columns of the same order taken together.
        case 60:
        case 61:
            return Num{sumOf(QStringLiteral("select %1 from Расходные where Заказ_ID=:ID and Расход_ID in (select ID from Расходы where Активно=:Да)")
                                 .arg(code == 60 ? "Расходные" : "Исп_Расходные"))};
        // Late working days: none when the sum is paid or no term is set, otherwise Monday to
        // Friday from the due date up to, but not including, 20 March 2023. Due on Friday the 17th
        // gives 1, due on Tuesday the 14th gives 4, due on the 20th or later gives 0.
        case 63:
        case 64: {
            const bool c = code == 63;
            const bool late = !flag(c ? "ОплатаКлиента" : "ОплатаИсполнителю") && flag(c ? "КлтСрок" : "ИспСрок");
            int n = 0;
            if (late)
                for (QDate d = p.dateTime(c ? QStringLiteral("КлтСрокДата") : QStringLiteral("ИспСрокДата")).date(); d < QDate(2023, 3, 20); d = d.addDays(1))
                    if (d.dayOfWeek() <= 5)
                        ++n;
            return Num{qint64(n) * 100};
        }
        // Debt and paid amount are two halves of one rule, so 65 + 67 equals the client's sum and
        // 66 + 68 the performer's. Once the paid flag is set the part payments no longer matter,
        // even if they add up to something else.
        case 65: return Num{flag("ОплатаКлиента") ? 0 : sum - parts};
        case 66: return Num{flag("ОплатаИсполнителю") ? 0 : worker - wparts};
        case 67: return Num{flag("ОплатаКлиента") ? sum : parts};
        case 68: return Num{flag("ОплатаИсполнителю") ? worker : wparts};
        case 70: return Num{sumOf(QStringLiteral("select ИспСум from Привлечены where Заказ_ID=:ID"))};
        // Tax is taken out just for payment kind 1; with other kinds the net amount is the whole
        // sum and the tax 0. Net and tax always make up the sum again: 73 + 74 for the client, 79
        // + 82 for the performer, and 80 is 73 less 79.
        case 73: return Num{nal == 1 ? sum - Share(sum, start, nds) : sum};
        case 74: return Num{nal == 1 ? Share(sum, start, nds) : 0};
        case 79: return Num{wnal == 1 ? worker - Share(worker, start, nds) : worker};
        case 80: return Num{(nal == 1 ? sum - Share(sum, start, nds) : sum) - (wnal == 1 ? worker - Share(worker, start, nds) : worker)};
        case 82: return Num{wnal == 1 ? Share(worker, start, nds) : 0};
        case 75: return Num{flag("NalToWorker") ? worker - sum : worker};
        case 78: return Num{k("CargoCost")};
        // DivEven needs a positive divisor, so the sign of the sum is taken out and put back: a
        // profit of 150 on a sum of -1000 gives 15 and then -15%. A zero sum shows 0% instead of
        // dividing.
        case 234: {
            const qint64 pr = k("СуммаПрибыли");
            return Txt{QString::number(sum == 0 ? 0 : DivEven(pr * 100, sum < 0 ? -sum : sum) * (sum < 0 ? -1 : 1)) + u'%'};
        }
        // The position of the row in the report, counted from 1, not a value of the order.
        case 229: return Num{qint64(counter) * 100};
        default: break;
        }
        // Unit rates.
        static const struct {
            int code;
            bool client;
            const char *x, *p, *d;
            bool net;
        } rates[] = {{52, true, "Аренда", "Аренда", nullptr, false}, {53, true, "Пробег", "Пробег", nullptr, false},
                     {54, true, "Тонна", "Тонна", nullptr, false}, {55, true, "Куб", "Куб", nullptr, false},
                     {56, false, "СтавкаИсполнителя", "Аренда", "ЧасТариф", false}, {57, false, "ПробегИсполнителя", "Пробег", "КмТариф", false},
                     {58, false, "ТоннаИсполнителя", "Тонна", "ТнТариф", false}, {59, false, "КубИсполнителя", "Куб", "КубТариф", false},
                     {83, true, "Аренда", "Аренда", nullptr, true}, {84, true, "Пробег", "Пробег", nullptr, true},
                     {85, true, "Тонна", "Тонна", nullptr, true}, {86, true, "Куб", "Куб", nullptr, true},
                     {87, false, "СтавкаИсполнителя", "Аренда", "ЧасТариф", true}, {88, false, "ПробегИсполнителя", "Пробег", "КмТариф", true},
                     {89, false, "ТоннаИсполнителя", "Тонна", "ТнТариф", true}, {90, false, "КубИсполнителя", "Куб", "КубТариф", true}};
        for (const auto& r : rates) {
            if (r.code != code)
                continue;
            // An intercity order has no unit rates, and its Тариф_ID belongs to another table, so
            // this check must come before the ID is looked up.
            if (z.boolean(QStringLiteral("Межгород")))
                return Txt{QStringLiteral("—")};
            const int tariff = z.integer(QStringLiteral("Тариф_ID"));
            qint64 rate = 0;
            db::Query b(db());
            // The rate is found in steps, each able to replace the one before: type or tariff,
            // then price list, then driver. Tariffs 0 and -1 mean the type's own rates.
            if (tariff < 1)
                b.sql(QStringLiteral("select %1 as R from ТС where ID=%2").arg(QString::fromUtf8(r.x)).arg(z.integer(QStringLiteral("ТипТС_ID"))));
            else
                b.sql(QStringLiteral("select %1 as R from Тарифы where ID=%2").arg(QString::fromUtf8(r.x)).arg(tariff));
            b.open();
            if (!b.eof())
                rate = b.money(QStringLiteral("R")).kopecks();
            db::Query pr(db(), QStringLiteral("select %1 as R from %2 where %3=%4 and ТипТС_ID=%5 order by ID")
                                   .arg(QString::fromUtf8(r.p), r.client ? "Прайс" : "ИспПрайс", r.client ? "Клиент_ID" : "Исполнитель_ID")
                                   .arg(z.integer(r.client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исполнитель_ID")))
                                   .arg(z.integer(QStringLiteral("ТипТС_ID"))));
            pr.open();
            // A price list row replaces the rate even when its price is zero, unlike the driver's
            // rate below, which counts only when it is not. So tariff 500 and price 0 give 0, and
            // a driver's 300 on top gives 300.
            if (!pr.eof())
                rate = pr.money(QStringLiteral("R")).kopecks();
            if (r.d) {
                db::Query d(db(), QStringLiteral("select %1 as R from Водители where ID=%2").arg(QString::fromUtf8(r.d)).arg(z.integer(QStringLiteral("Водитель_ID"))));
                d.open();
                if (!d.eof() && d.money(QStringLiteral("R")).kopecks() != 0)
                    rate = d.money(QStringLiteral("R")).kopecks();
            }
            // The net rate does not depend on the payment kind, unlike codes 73 and 79: at 20 % a
            // rate of 12000 kopecks becomes 10000 for any order.
            return Num{r.net ? rate - Share(rate, start, nds) : rate};
        }
        // Catalogue rows.
        auto firstRow = [&](const QString& sql, int rowId) {
            // The query comes back open on the row with the lowest ID, and eof() means that the
            // order has no such row. The statement passed in must name both :ID and :R and have no
            // order clause of its own.
            auto q = std::make_unique<db::Query>(db(), sql + QStringLiteral(" order by ID"));
            q->bind(QStringLiteral("ID"), o).bind(QStringLiteral("R"), rowId).open();
            return q;
        };
        if (code > 1000 && code <= 14000 && !(code > 7000 && code <= 8000)) {
            // Subtracting 1 first lets a block hold the rows 1 to 1000: 3005 gives base 3000 and
            // row 5, while 2000 still belongs to base 1000 as row 1000. Catalogue IDs above 1000
            // would run into the next block.
            const int base = (code - 1) / 1000 * 1000, row = code - base;
            switch (base) {
            case 1000: {
                auto q = firstRow(QStringLiteral("select ПозИнфо from Инфо where Заказ_ID=:ID and Позиция_ID=:R"), row);
                return q->eof() ? Expect{Nothing{}} : Expect{Txt{q->str(QStringLiteral("ПозИнфо"))}};
            }
            case 2000:
            case 3000: {
                auto q = firstRow(QStringLiteral("select %1 as V from Расходные where Заказ_ID=:ID and Расход_ID=:R").arg(base == 2000 ? "Расходные" : "Исп_Расходные"), row);
                // No line of the expense leaves the cell blank, but lines that add up to zero show
                // 0. Whether the expense is active is not asked here.
                if (q->eof())
                    return Nothing{};
                qint64 s = 0;
                for (; !q->eof(); q->next())
                    s += q->money(QStringLiteral("V")).kopecks();
                return Num{s};
            }
            case 4000:
            case 5000:
            case 6000: {
                // The three codes of a document kind read the same first row, so number, comment
                // and delivery belong to one document even when the order has several of the kind.
                auto q = firstRow(QStringLiteral("select * from Доставлены where Заказ_ID=:ID and ВидДок_ID=:R"), row);
                if (q->eof())
                    return Nothing{};
                if (base == 4000)
                    return Txt{q->str(QStringLiteral("НомерДокумента"))};
                if (base == 5000)
                    return Txt{q->str(QStringLiteral("Комментарий"))};
                return Txt{q->boolean(QStringLiteral("Доставлен")) ? q->dateTime(QStringLiteral("ДатаДоставки")).toString(QStringLiteral("dd.MM.yyyy"))
                                                                    : QStringLiteral("—")};
            }
            case 8000: {
                // The comment comes from the first line of the expense alone, although the sum
                // under 2000 covers all its lines.
                auto q = firstRow(QStringLiteral("select Comment from Расходные where Заказ_ID=:ID and Расход_ID=:R"), row);
                return q->eof() ? Expect{Nothing{}} : Expect{Txt{q->str(QStringLiteral("Comment"))}};
            }
            case 9000:
            case 12000:
            case 13000: {
                // Repeated entries of a service are not added up, unlike expenses: the first one
                // gives the quantity and both sums.
                auto q = firstRow(QStringLiteral("select * from УчетУслуг where Заказ_ID=:ID and Услуга_ID=:R"), row);
                if (q->eof())
                    return Nothing{};
                // Quantities round halves away from zero, not to even as the tax shares do: 0.5
                // becomes 1 and 2.5 becomes 3.
                if (base == 9000)
                    return Num{qint64(std::llround(q->number(QStringLiteral("КолВо")))) * 100};
                return Num{q->money(base == 12000 ? QStringLiteral("СуммаКлт") : QStringLiteral("СуммаИсп")).kopecks()};
            }
            case 10000:
            case 11000: {
                const int tariff = z.integer(QStringLiteral("Тариф_ID"));
                db::Query q(db());
                // Any tariff other than 0 is looked up by its ID, -1 included, whereas the unit
                // rates above treat -1 as no tariff. The intercity flag is not consulted either.
                // With tariff 0 the price is found by type, among rows that have tariff 0
                // themselves.
                if (tariff != 0)
                    q.sql(QStringLiteral("select * from Тарификация where Тариф_ID=%1 and Услуга_ID=%2 order by ID").arg(tariff).arg(row));
                else
                    q.sql(QStringLiteral("select * from Тарификация where ТипТС_ID=%1 and Тариф_ID=0 and Услуга_ID=%2 order by ID")
                              .arg(z.integer(QStringLiteral("ТипТС_ID")))
                              .arg(row));
                q.open();
                if (q.eof())
                    return Nothing{};
                return Num{q.money(base == 10000 ? QStringLiteral("ЦенаКлт") : QStringLiteral("ЦенаИсп")).kopecks()};
            }
            default: break;
            }
        }
        // Reached by code 1 and by those codes between 37 and 95 that have no case above. Code 1
        // is checked in step() instead, where it identifies the rows.
        return Skip{};
    }

    void step(unsigned seed)
    {
        // Seeding comes before the first draw, so a seed gives the same draws whether it runs
        // alone or after others.
        rng.seed(seed);
        world();
        QList<int> orders;
        for (int i = pick(1, 10); i > 0; --i)
            orders << randomOrder();
        // The request lists the orders in random sequence, so the sorted rows expected below
        // cannot come about by chance of insertion.
        std::shuffle(orders.begin(), orders.end(), rng);
        QList<int> codes;
        for (int c = 37; c <= 95; ++c)
            codes << c;
        // Code 1, the order's number, must be among the columns: the check of the rows finds its
        // column with indexOf(1).
        codes << 234 << 229 << 1;
        for (int e : expenses)
            codes << 2000 + e << 3000 + e << 8000 + e;
        // 99999 % 1000 is 999, so this is code 2999, an expense that the orders have no line of
        // while IDs stay below 999. Its cells must be blank, yet its total must be the number 0.
        codes << 2000 + 99999 % 1000;
        for (int i : infos)
            codes << 1000 + i;
        for (int kd : kinds)
            codes << 4000 + kd << 5000 + kd << 6000 + kd;
        for (int s : services)
            codes << 9000 + s << 10000 + s << 11000 + s << 12000 + s << 13000 + s;
        // A code may stand in a definition twice. Each of its columns must then show the values
        // and its own total.
        if (chance(50))
            codes << 38 << 2000 + expenses[0];  // twice
        std::shuffle(codes.begin(), codes.end(), rng);

        colreport::ConstructorDefinition d;
        d.name = QStringLiteral("Случайный");
        // The positions used below rest on these options: titles in row 1 and the first order in
        // row 2. With three orders the rows are 2 to 4 and the totals stand in row 6.
        d.showName = false;
        d.showSign = false;
        d.showTitle = true;
        d.codes = codes;
        ConstructorRequest r;
        r.orders = orders;
        office::Workbook wb = BuildConstructorReport(ctx, d, r);
        office::Sheet& s = wb.sheet(1);

        // Row order: the journal's sort (by number).
        QList<int> rows = orders;
        std::sort(rows.begin(), rows.end());
        const int last = 1 + int(rows.size());
        // Every order of the choice has its row, by its number.
        for (int i = 0; i < rows.size(); ++i)
            ASSERT_EQ(s.text({2 + i, int(codes.indexOf(1)) + 1}), QString::number(rows[i])) << "seed " << seed;
        for (int k = 1; k <= codes.size(); ++k) {
            const int code = codes[k - 1];
            qint64 total = 0;
            qint64 percents = 0;
            for (int i = 0; i < rows.size(); ++i) {
                const office::Cell cell{2 + i, k};
                const Expect e = expected(rows[i], code, i + 1);
                const QString where = QStringLiteral("seed %1 order %2 code %3").arg(seed).arg(rows[i]).arg(code);
                if (std::holds_alternative<Nothing>(e)) {
                    EXPECT_EQ(s.text(cell), QString()) << where.toStdString();
                } else if (const Txt* t = std::get_if<Txt>(&e)) {
                    EXPECT_EQ(s.text(cell), t->t) << where.toStdString();
                    // The percent sign is cut off and the already rounded percentages are added,
                    // since the totals row is built from what the cells show.
                    if (code == 234)
                        percents += t->t.chopped(1).toLongLong();
                } else if (const Num* n = std::get_if<Num>(&e)) {
                    const office::Value v = s.value(cell);
                    const double* dv = std::get_if<double>(&v);
                    if (!dv) {
                        ADD_FAILURE() << where.toStdString() << ": not a number: " << s.text(cell).toStdString();
                        // The missing amount is also absent from the total, so the total of this
                        // column may be reported as a second failure.
                        continue;
                    }
                    // Compared in whole hundredths, because a double cannot hold most kopeck
                    // amounts exactly: 0.29 * 100 comes out slightly below 29 and is rounded back.
                    EXPECT_EQ(std::llround(*dv * 100), n->k) << where.toStdString() << " value " << *dv;
                    total += n->k;
                }
            }
            const office::Cell tc{last + 2, k};
            if (Totalled(code)) {
                const office::Value v = s.value(tc);
                const double* dv = std::get_if<double>(&v);
                ASSERT_TRUE(dv) << "seed " << seed << " total of " << code;
                EXPECT_EQ(std::llround(*dv * 100), total) << "seed " << seed << " total of " << code << " value " << *dv;
            } else if (code == 234) {
                // The mean is cut and not rounded: 3% and 4% make 7 / 2, shown as 3%. The number
                // of orders is at least 1, so the division is always defined.
                EXPECT_EQ(s.text(tc), QString::number(percents / rows.size()) + u'%') << "seed " << seed;
            } else {
                EXPECT_EQ(s.text(tc), QString()) << "seed " << seed << " code " << code;
            }
        }
    }
};
KV_INSTANTIATE_DB_TEST(ConstructorRandom);

TEST_P(ConstructorRandom, EveryCellAgreesWithTheTables)
{
    const unsigned first = qEnvironmentVariableIsSet("CONSTRUCTOR_SEED") ? unsigned(qEnvironmentVariableIntValue("CONSTRUCTOR_SEED")) : 1;
    // Three seeds from 1 are run unless the environment says otherwise. To repeat a failure, set
    // CONSTRUCTOR_SEED to the seed in its message and CONSTRUCTOR_STEPS to 1.
    const int steps = qEnvironmentVariableIsSet("CONSTRUCTOR_STEPS") ? qEnvironmentVariableIntValue("CONSTRUCTOR_STEPS") : 3;
    for (int i = 0; i < steps; ++i) {
        step(first + unsigned(i));
        // Stops at the first failing seed, so the messages are about one world and not many.
        if (HasFailure())
            return;
    }
}

namespace {

// A rate in its shortest form with the decimal comma.
QString Short(qint64 k)
{
    // The sign is taken off first, since -5 / 100 is 0 and would lose it: -5 kopecks must read
    // -0,05.
    const QString sign = k < 0 ? QStringLiteral("-") : QString();
    const qint64 a = k < 0 ? -k : k;
    QString t = QString::number(a / 100);
    if (a % 100 != 0) {
        // Padded to two digits before the trailing zero is cut: 1205 gives 12,05 and 1250 gives
        // 12,5. One cut is enough, because a fraction of 00 does not get here.
        QString f = QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
        if (f.endsWith(u'0'))
            f.chop(1);
        t += u',' + f;
    }
    return sign + t;
}

}  // namespace

// The financial report over the same random orders: the rate descriptions,
// the money columns and their totals.
TEST_P(ConstructorRandom, FinancialReportAgreesWithTheTables)
{
    const unsigned first = qEnvironmentVariableIsSet("CONSTRUCTOR_SEED") ? unsigned(qEnvironmentVariableIntValue("CONSTRUCTOR_SEED")) : 1;
    const int steps = qEnvironmentVariableIsSet("CONSTRUCTOR_STEPS") ? qEnvironmentVariableIntValue("CONSTRUCTOR_STEPS") : 3;
    for (int i = 0; i < steps && !HasFailure(); ++i) {
        const unsigned seed = first + unsigned(i);
        rng.seed(seed);
        world();
        // Drivers that share a name, one of them inactive.
        const int twin = insert("Водители", {{"Водитель", "Водитель 0"}, {"ЧасТариф", m(kop())}, {"КмТариф", m(0)}, {"ТнТариф", m(0)}, {"КубТариф", m(0)}});
        if (chance(50))
            update("Водители", twin, {{"Активно", no()}});
        drivers << twin;
        QList<int> orders;
        for (int n = pick(1, 10); n > 0; --n)
            orders << randomOrder();
        colreport::ColumnReportRequest r;
        r.kind = colreport::FinancialSet;
        // The default set puts code n in column n, which is why the codes below serve directly as
        // column numbers.
        r.set = colreport::DefaultColumnSet(40);
        r.orders = orders;
        office::Workbook wb = colreport::BuildColumnReport(ctx, r);
        office::Sheet& s = wb.sheet(1);
        std::sort(orders.begin(), orders.end());
        const QString suffix = u' ' + ctx.caches().Currency.trimmed();
        QHash<int, qint64> totals;
        for (int row = 0; row < orders.size(); ++row) {
            const int o = orders[row];
            const std::string where = QStringLiteral("seed %1 order %2").arg(seed).arg(o).toStdString();
            db::Query z(db(), QStringLiteral("select * from Заказы where ID=:ID"));
            z.bind(QStringLiteral("ID"), o).open();
            db::Query p(db(), QStringLiteral("select * from Оплата where Заказ_ID=:ID"));
            p.bind(QStringLiteral("ID"), o).open();
            // Orders start in row 3 here, one lower than in the constructor's report. With four
            // orders they fill rows 3 to 6 and the totals stand in row 8.
            const int y = 3 + row;
            const struct {
                int code;
                const char* field;
            } moneys[] = {{12, "Сумма"}, {22, "СуммаИсполнителю"}, {28, "СуммаДиспетчеру"}, {31, "СуммаПрибыли"}, {37, "СуммаКлиенту"}, {39, "BonusSum"}};
            for (const auto& mo : moneys) {
                const qint64 k = p.money(QString::fromUtf8(mo.field)).kopecks();
                const office::Value v = s.value({y, mo.code});
                const double* d = std::get_if<double>(&v);
                ASSERT_TRUE(d) << where << " code " << mo.code;
                EXPECT_EQ(std::llround(*d * 100), k) << where << " code " << mo.code;
                totals[mo.code] += k;
            }
            {
                // All expense lines of the order count, with inactive and unknown expenses
                // included, unlike code 60 of the constructor.
                db::Query e(db(), QStringLiteral("select Расходные from Расходные where Заказ_ID=:ID"));
                e.bind(QStringLiteral("ID"), o).open();
                qint64 k = 0;
                for (; !e.eof(); e.next())
                    k += e.money(QStringLiteral("Расходные")).kopecks();
                const office::Value v = s.value({y, 30});
                const double* d = std::get_if<double>(&v);
                ASSERT_TRUE(d) << where << " code 30";
                EXPECT_EQ(std::llround(*d * 100), k) << where << " code 30";
                totals[30] += k;
            }
            for (const bool client : {true, false}) {
                const int col = client ? 11 : 21;
                QString want;
                // An intercity order shows this one word in place of the rates, and its Тариф_ID
                // is not looked up.
                if (z.boolean(QStringLiteral("Межгород"))) {
                    want = QStringLiteral("Ставка");
                } else {
                    const QStringList cols = client ? QStringList{"Аренда", "Пробег", "Тонна", "Куб"}
                                                    : QStringList{"СтавкаИсполнителя", "ПробегИсполнителя", "ТоннаИсполнителя", "КубИсполнителя"};
                    qint64 r4[4] = {0, 0, 0, 0};
                    const int tariff = z.integer(QStringLiteral("Тариф_ID"));
                    db::Query b(db(), tariff <= 0 ? QStringLiteral("select * from ТС where ID=%1").arg(z.integer(QStringLiteral("ТипТС_ID")))
                                                  : QStringLiteral("select * from Тарифы where ID=%1").arg(tariff));
                    b.open();
                    if (!b.eof())
                        for (int i = 0; i < 4; ++i)
                            r4[i] = b.money(cols[i]).kopecks();
                    db::Query pr(db(), QStringLiteral("select * from %1 where %2=%3 and ТипТС_ID=%4 order by ID")
                                           .arg(client ? "Прайс" : "ИспПрайс", client ? "Клиент_ID" : "Исполнитель_ID")
                                           .arg(z.integer(client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исполнитель_ID")))
                                           .arg(z.integer(QStringLiteral("ТипТС_ID"))));
                    pr.open();
                    const QStringList pc{"Аренда", "Пробег", "Тонна", "Куб"};
                    // One price list row replaces the four rates together, zeros included. If no
                    // row is found, the rates of the type or tariff remain.
                    if (!pr.eof())
                        for (int i = 0; i < 4; ++i)
                            r4[i] = pr.money(pc[i]).kopecks();
                    if (!client) {
                        db::Query dn(db(), QStringLiteral("select Водитель from Водители where ID=%1").arg(z.integer(QStringLiteral("Водитель_ID"))));
                        dn.open();
                        db::Query d(db(), QStringLiteral("select * from Водители where Водитель=:N and Активно=:Да order by ID"));
                        d.bind(QStringLiteral("N"), dn.str(QStringLiteral("Водитель"))).bind(QStringLiteral("Да"), yes()).open();
                        for (; !d.eof(); d.next()) {
                            // The names are compared again here because a database may match text
                            // more loosely, for instance regardless of case. Such a near match is
                            // passed over and the next one tried.
                            if (d.str(QStringLiteral("Водитель")) != dn.str(QStringLiteral("Водитель")))
                                continue;
                            const QStringList dc{"ЧасТариф", "КмТариф", "ТнТариф", "КубТариф"};
                            qint64 dr[4];
                            bool any = false;
                            for (int i = 0; i < 4; ++i) {
                                dr[i] = d.money(dc[i]).kopecks();
                                any = any || dr[i] != 0;
                            }
                            // One rate that is not zero brings in the driver's whole row. A driver
                            // with 300, 0, 0, 0 over rates 500, 20, 10, 10 gives 300, 0, 0, 0
                            // here, while the constructor's columns would show 300, 20, 10, 10.
                            if (any)
                                for (int i = 0; i < 4; ++i)
                                    r4[i] = dr[i];
                            // The search ends at the first driver with exactly this name, even if
                            // that driver's rates are all zero and another of the same name has
                            // some.
                            break;
                        }
                    }
                    // The suffix is one argument used four times and already begins with a space,
                    // so the pattern has none before %5. The line break is part of the cell's
                    // text.
                    want = QStringLiteral("1 ч = %1%5 / 1 км = %2%5\n1 тн = %3%5 / 1 м3 = %4%5")
                               .arg(Short(r4[0]), Short(r4[1]), Short(r4[2]), Short(r4[3]), suffix);
                }
                EXPECT_EQ(s.text({y, col}), want) << where << " col " << col;
            }
        }
        const int last = 2 + int(orders.size());
        // The six stored sums and the expenses: exactly the codes that the loop over the orders
        // has added up. A code listed here without being added there would be compared with 0.
        for (int code : {12, 22, 28, 30, 31, 37, 39}) {
            const office::Value v = s.value({last + 2, code});
            const double* d = std::get_if<double>(&v);
            ASSERT_TRUE(d) << "seed " << seed << " total " << code;
            EXPECT_EQ(std::llround(*d * 100), totals.value(code)) << "seed " << seed << " total " << code;
        }
    }
}
