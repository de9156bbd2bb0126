/*
 * Holds the rules that turn a column code into the content of one cell, together with the rate
 * lookup and date and VAT arithmetic they share. WriteValue tries its own switch first, then the
 * rate columns, and passes codes it does not know to WriteMoreValues. Values come from the current
 * orders row or from RunData's linked tables, while RunState carries the order's ID and start, the
 * column sums and the rate rows between calls. The caller must position the row and fill the state
 * before each order's cells. HasTotal has to agree with the rules that add to a sum.
 */
#include "constructor/ConstructorValues.h"

#include "constructor/ConstructorRun.h"
#include "documents/DocRoutines.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "reports/PeriodReport.h"
#include "shell/AppContext.h"
#include "shell/DesktopEnvironment.h"
#include "shell/ReferenceCaches.h"
#include "shell/Rights.h"
#include "shell/Session.h"
#include "shell/VatRates.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace kv::constructor {

using db::Query;
using office::HAlign;
using office::Sheet;

namespace {

// Decodes column names and formats kept as plain char literals, which lets them sit in static
// tables and be picked by conditional expressions.
QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A key without a right entry is treated as not viewable, so the rule leaves its cell empty.
bool View(AppContext& ctx, const char* key)
{
    const FieldRight* r = ctx.rights().fieldPair(S(key));
    return r && r->View;
}

// An invalid date gives an empty text; DayTime and Clock do the same, so a missing date leaves no
// placeholder in the cell.
QString Day(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString DayTime(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy  hh:mm")) : QString();
}

QString Clock(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("hh:mm")) : QString();
}

// The VAT share of an amount for an order that started then: the rate in
// force on that day (18 % before 2019), rounded to kopecks. Worked out in
// whole kopecks as the documents' VAT is, so that a share that falls on
// half a kopeck goes to the even one (1001.19 at 20 % holds 166.86), where
// the same sum in floating point lands on either side of the half.
double VatShare(AppContext& ctx, double amount, const QDateTime& start)
{
    // An order without a valid start has no day to look a rate up for, so the rate from the
    // settings is used as it is.
    const int rate = start.isValid() ? VatRateOn(start.date(), ctx.env().NDS) : ctx.env().NDS;
    return VatInside(RoundToMoney(amount), rate).toDouble();
}

// Subtracts the rounded share, so net and VAT add up to the amount again: 1200 at 20 % splits into
// 1000 and 200.
double Net(AppContext& ctx, double amount, const QDateTime& start)
{
    return amount - VatShare(ctx, amount, start);
}

// Names the column to read in each source of a rate, because the same rate is called differently
// in the different tables. One entry describes one report column.
struct RateColumns {
    bool client;
    const char* x;  // ТС and Тарифы
    const char* p;  // Прайс / ИспПрайс
    const char* d;  // Водители; nullptr on the client side
    bool net;       // the rate without VAT
};

// Codes 83 to 90 repeat 52 to 59 in the same order with the VAT taken out, so a pair lies 31
// apart: 56 and 87 read the same columns. A code outside both groups gives nullopt, which tells
// WriteValue to look further.
std::optional<RateColumns> RateOf(int code)
{
    switch (code) {
    case 52: return RateColumns{true, "Аренда", "Аренда", nullptr, false};
    case 53: return RateColumns{true, "Пробег", "Пробег", nullptr, false};
    case 54: return RateColumns{true, "Тонна", "Тонна", nullptr, false};
    case 55: return RateColumns{true, "Куб", "Куб", nullptr, false};
    case 56: return RateColumns{false, "СтавкаИсполнителя", "Аренда", "ЧасТариф", false};
    case 57: return RateColumns{false, "ПробегИсполнителя", "Пробег", "КмТариф", false};
    case 58: return RateColumns{false, "ТоннаИсполнителя", "Тонна", "ТнТариф", false};
    case 59: return RateColumns{false, "КубИсполнителя", "Куб", "КубТариф", false};
    case 83: return RateColumns{true, "Аренда", "Аренда", nullptr, true};
    case 84: return RateColumns{true, "Пробег", "Пробег", nullptr, true};
    case 85: return RateColumns{true, "Тонна", "Тонна", nullptr, true};
    case 86: return RateColumns{true, "Куб", "Куб", nullptr, true};
    case 87: return RateColumns{false, "СтавкаИсполнителя", "Аренда", "ЧасТариф", true};
    case 88: return RateColumns{false, "ПробегИсполнителя", "Пробег", "КмТариф", true};
    case 89: return RateColumns{false, "ТоннаИсполнителя", "Тонна", "ТнТариф", true};
    case 90: return RateColumns{false, "КубИсполнителя", "Куб", "КубТариф", true};
    default: return std::nullopt;
    }
}

// The order's rate: the vehicle type's, or its tariff's; the counterparty's
// price for the vehicle type over it (even 0); the driver's own rate over
// that when not 0. nullopt for an intercity order.
std::optional<double> UnitRate(RunData& data, RunState::RateRows& r, int orderId, const RateColumns& c)
{
    // The source rows are searched once per order and side and then reused, since the hourly,
    // distance, weight and volume columns differ only in the field they read. The caller keeps
    // separate slots for client and performer; sharing one would hand a client column the
    // performer's prices.
    if (r.order != orderId) {
        r = RunState::RateRows{};
        r.order = orderId;
        Query& o = data.order(orderId);
        r.intercity = o.boolean(QStringLiteral("Межгород"));
        // The flag is already stored, so the order's other rate columns stop at the second test
        // below without a new search.
        if (r.intercity)
            return std::nullopt;
        const int tariff = o.integer(QStringLiteral("Тариф_ID"));
        const int type = o.integer(QStringLiteral("ТипТС_ID"));
        const int party = o.integer(c.client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исполнитель_ID"));
        const int driver = o.integer(QStringLiteral("Водитель_ID"));
        // A tariff ID below 1 means no tariff, and the vehicle type's own rates serve as the base.
        Query* t = tariff < 1 ? data.linked(QStringLiteral("ТС"), QStringLiteral("ТипТС_ID"), orderId) : data.catalogue(QStringLiteral("Тарифы"), tariff);
        if (t) {
            r.base = t;
            // The row number is kept beside the query because other lookups may move the cursor of
            // a shared query; it is set back before a value is read.
            r.baseRow = t->recNo();
        }
        const QString prices = c.client ? QStringLiteral("Прайс") : QStringLiteral("ИспПрайс");
        const QString partyColumn = c.client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исполнитель_ID");
        const RunData::Found p = data.rows(prices, partyColumn, partyColumn, party);
        // The first price row for the order's vehicle type wins; later ones for the same type are
        // not looked at.
        for (int i = 0; i < p.size(); ++i)
            if (p.at(i).integer(QStringLiteral("ТипТС_ID")) == type) {
                r.price = p.q;
                r.priceRow = p.q->recNo();
                break;
            }
        // The client side has no driver column, so the driver is looked up for performer rates
        // alone, and just when the order names one.
        if (c.d && driver != 0)
            if (Query* d = data.linked(QStringLiteral("Водители"), QStringLiteral("Водитель_ID"), orderId)) {
                r.driver = d;
                r.driverRow = d->recNo();
            }
    }
    if (r.intercity)
        return std::nullopt;
    // Later sources override earlier ones. Base 500 and price 450 give 450; a driver's rate of 600
    // makes it 600, while a driver's rate of 0 leaves 450. A price of 0 does replace the base, and
    // with no source found the rate is 0.
    double rate = 0;
    if (r.base) {
        r.base->setRecNo(r.baseRow);
        rate = r.base->number(S(c.x));
    }
    if (r.price) {
        r.price->setRecNo(r.priceRow);
        rate = r.price->number(S(c.p));
    }
    if (r.driver) {
        r.driver->setRecNo(r.driverRow);
        if (const double own = r.driver->number(S(c.d)); own != 0)
            rate = own;
    }
    return rate;
}

}  // namespace

// The starting day counts and today does not. From Friday 1 March 2024 to Tuesday 12 March are 11
// days: one whole week gives 5, then Friday to Monday adds 2, making 7.
int CountWeekdays(const QDateTime& from, const QDate& today)
{
    if (!from.isValid() || from.date() >= today)
        return 0;
    int n = 0;
    QDate d = from.date();
    // Whole weeks at once, then the days left.
    const qint64 days = d.daysTo(today);
    // Seven days in a row hold five weekdays whatever day they begin on, so whole weeks need no
    // walk and the loop below runs at most six times.
    n += int(days / 7) * 5;
    d = d.addDays(days / 7 * 7);
    for (; d < today; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            ++n;
    return n;
}

// For the codes handled in WriteValue this list matches the rules that call money with total set.
// Change both together: a code missing here gathers a sum that is not printed, and one listed
// without adding prints a total that misses its cells.
bool HasTotal(int code)
{
    switch (code) {
    case 38: case 43: case 47: case 50: case 51: case 62: case 65: case 66: case 67: case 68: case 69: case 70: case 71: case 73:
    case 74: case 75: case 76: case 77: case 79: case 80: case 82:
        return true;
    default:
        return code >= 2001 && code <= 4000;
    }
}

// Writes the cell at row y, column col for the order the row cursor stands on. Each case that
// handles a code returns by itself; leaving the switch means the code is not known here and the
// search goes on below. A rule whose right is missing returns before touching the cell or its sum.
void WriteValue(AppContext& ctx, RunData& data, RunState& state, Query& row, Sheet& s, int y, int col, int code, const QDate& today)
{
    const office::Cell cell{y, col};
    const int id = state.id;
    // Text with a line break marks the row as tall, which makes the caller fit its height after
    // the last column. Rules that may write several lines should go through here rather than set
    // the cell directly.
    auto text = [&](const QString& v) {
        s.set(cell, v);
        if (v.contains(u'\n'))
            state.tall = true;
    };
    auto align = [&](HAlign h) { s.cell(cell).setAlignment(h); };
    auto format = [&](const char* f) { s.cell(cell).setNumberFormat(S(f)); };
    auto field = [&](const char* name) { return row.str(S(name)); };
    // Sums are kept by column position, not by code, so a code used twice in a definition gets two
    // independent totals. The total flag is off for amounts that are shown but not added up.
    auto money = [&](double v, bool total) {
        format("0,00");
        s.set(cell, v);
        if (total)
            state.totals[col] += v;
    };
    auto dash = [&] {
        align(HAlign::Center);
        text(QStringLiteral("—"));
    };
    // Shared by the due, paid and document columns: the date when the flag is set, a centred dash
    // when it is not. A set flag with no valid date leaves an empty text, which still differs from
    // the dash.
    auto mark = [&](const char* right, const char* flag, const char* date) {
        if (!View(ctx, right))
            return;
        if (row.boolean(S(flag))) {
            align(HAlign::Right);
            text(Day(row.dateTime(S(date))));
        } else {
            dash();
        }
    };
    const QDateTime& start = state.start;

    switch (code) {
    case 1:
        // The text format goes on before the value, so that a number with leading zeros such as
        // 007 keeps them. An order without a number of its own shows its ID instead.
        format("@");
        if (const QString n = field("OrderNum"); !n.isEmpty())
            text(n);
        else
            s.set(cell, double(id));
        align(HAlign::Right);
        return;
    case 2:
        if (View(ctx, "FIELD_PERIOD")) {
            const QDateTime e = row.dateTime(QStringLiteral("ОкончаниеЗаказа"));
            // The end date is left out when the order ends on the day it starts: 09:00 to 17:30 on
            // 1 March reads "01.03.2024  09:00 — 17:30". Otherwise both ends are written in full.
            text(DayTime(start) + QStringLiteral(" — ") + (Day(start) == Day(e) ? Clock(e) : DayTime(e)));
        }
        return;
    case 3:
    case 4:
        if (View(ctx, "FIELD_PERIOD"))
            text(DayTime(code == 3 ? start : row.dateTime(QStringLiteral("ОкончаниеЗаказа"))));
        return;
    case 5:
    case 7:
        if (View(ctx, "FIELD_CLT"))
            text(field(code == 5 ? "Организация" : "Заказчик"));
        return;
    case 6:
    case 8:
        // The phone columns need two conditions: the right to see the client, and a session that
        // does not hide contacts.
        if (View(ctx, "FIELD_CLT") && !ctx.session().HideContacts) {
            align(HAlign::Left);
            text(field(code == 6 ? "КлтТел" : "ЗаказчикТел"));
        }
        return;
    case 9:
    case 10:
        if (View(ctx, "FIELD_ROUTE"))
            text(field(code == 9 ? "Загрузка" : "Разгрузка"));
        return;
    case 11:
    case 14:
    case 15:
    case 18:
        if (View(ctx, "FIELD_WRK"))
            text(field(code == 11 ? "Исполнитель" : code == 14 ? "Марка" : code == 15 ? "Номер" : "Водитель"));
        return;
    case 12:
    case 19:
        if (View(ctx, "FIELD_WRK")) {
            align(HAlign::Left);
            text(field(code == 12 ? "ИспТел" : "ВодительТел"));
        }
        return;
    case 13:
        if (View(ctx, "FIELD_TTT"))
            text(field("ТипТС"));
        return;
    case 16:
    case 17:
        // An order without a trailer leaves the cell untouched and costs no lookup; a trailer ID
        // that is not found writes an empty text.
        if (const int t = row.integer(QStringLiteral("Прицеп_ID")); t != 0 && View(ctx, "FIELD_WRK")) {
            Query* q = data.catalogue(QStringLiteral("Прицепы"), t);
            text(q ? q->str(code == 16 ? QStringLiteral("ПрицепМарка") : QStringLiteral("ПрицепНомер")) : QString());
        }
        return;
    case 20:
        if (View(ctx, "FIELD_SRC"))
            text(field("Источник"));
        return;
    case 21:
        if (const int a = row.integer(QStringLiteral("Реклама_ID")); a != 0 && View(ctx, "FIELD_SRC")) {
            Query* q = data.catalogue(QStringLiteral("Реклама"), a);
            text(q ? q->str(QStringLiteral("Наименование")) : QString());
        }
        return;
    case 22:
    case 23:
        if (const int d = row.integer(QStringLiteral("Диспетчер_ID")); d != 0 && View(ctx, "FIELD_SRC")) {
            Query* q = data.catalogue(QStringLiteral("Диспетчеры"), d);
            if (code == 22) {
                text(q ? q->str(QStringLiteral("ФИО")) : QString());
            } else if (q) {
                const QString contacts = q->str(QStringLiteral("Контакты"));
                // Of a contact field with several lines just the first is shown, whichever kind of
                // line break separates them, so this column does not make the row tall.
                if (!contacts.isEmpty())
                    text(contacts.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))).first());
            }
        }
        return;
    case 24: text(field("Автор")); return;
    case 25: text(DayTime(row.dateTime(QStringLiteral("Создано")))); return;
    case 26:
        if (!field("Заметки").isEmpty() && View(ctx, "FIELD_MEMO"))
            text(field("Заметки"));
        return;
    case 27: text(field("Firm")); return;
    case 28: {
        Query* q = data.catalogue(QStringLiteral("Фирмы"), row.integer(QStringLiteral("ФирмаИсп_ID")));
        text(q ? q->str(QStringLiteral("Firm")) : QString());
        return;
    }
    case 29: case 30: case 31: case 32: case 33: case 34: case 35: case 36: {
        // Indexed by code - 29, so the order of the names must follow the codes: 32 takes the
        // fourth, "Вес". That one is also set as text, so its content is kept as typed.
        static const char* const names[] = {"Груз", "Мест", "Объем", "Вес", "Комплектация", "Условия", "ТипЗагр", "ТипВыгр"};
        if (!View(ctx, "FIELD_GOOD"))
            return;
        if (code == 32)
            format("@");
        text(field(names[code - 29]));
        return;
    }
    case 49: {
        Query* q = data.catalogue(QStringLiteral("Валюты"), row.integer(QStringLiteral("Валюта_ID")));
        // An order whose currency is not in the catalogue is shown in roubles.
        text(q ? q->str(QStringLiteral("Валюта")) : QStringLiteral("р"));
        return;
    }
    case 37:
    case 42:
        if (View(ctx, "FIELD_CASH"))
            text(report::PayTypeText(ctx, row.integer(code == 37 ? QStringLiteral("Нал") : QStringLiteral("WrkNal"))));
        return;
    case 38: case 43: case 47: case 62: case 69: case 71: case 50: case 51: {
        struct M {
            int code;
            const char* right;
            const char* field;
        };
        // Ties each amount column to the right that guards it and the field it reads. A new entry
        // also needs its code in the case labels above and in HasTotal.
        static const M list[] = {{38, "FIELD_CLT_SUMM", "Сумма"},      {43, "FIELD_WRK_SUMM", "СуммаИсполнителю"}, {47, "FIELD_DSP_SUMM", "СуммаДиспетчеру"},
                                 {62, "FIELD_PROFIT", "СуммаПрибыли"}, {69, "FIELD_CLT_SUMM", "СуммаКлиенту"},     {71, "FIELD_BNS_SUMM", "BonusSum"},
                                 {50, "FIELD_CLT_SUMM", "ВалютаКлт"},  {51, "FIELD_WRK_SUMM", "ВалютаИсп"}};
        for (const M& m : list)
            if (m.code == code && View(ctx, m.right))
                money(row.number(S(m.field)), true);
        return;
    }
    case 76: money(row.number(QStringLiteral("SubSum")), true); return;
    case 77: money(row.number(QStringLiteral("Insurance")), true); return;
    case 39: mark("FIELD_CLT_LIMIT", "КлтСрок", "КлтСрокДата"); return;
    case 40: mark("FIELD_CLT_PAY", "ОплатаКлиента", "ОплКлтДата"); return;
    case 41: mark("FIELD_CLT_DOC", "КлтДокПол", "КлтДокДата"); return;
    case 44: mark("FIELD_WRK_LIMIT", "ИспСрок", "ИспСрокДата"); return;
    case 45: mark("FIELD_WRK_PAY", "ОплатаИсполнителю", "ОплИспДата"); return;
    case 46: mark("FIELD_WRK_DOC", "ИспДокПол", "ИспДокДата"); return;
    case 48: mark("FIELD_DSP_PAY", "ОплатаДиспетчеру", "ОплДспДата"); return;
    case 72: mark("FIELD_BNS_PAY", "BonusPayment", "BonusPayDate"); return;
    case 60:
    case 61: {
        // Expenses of the kinds still in use.
        double sum = 0;
        const RunData::Found f = data.perOrder(QStringLiteral("Расходные"), id);
        for (int i = 0; i < f.size(); ++i) {
            Query& e = f.at(i);
            const double v = e.number(code == 60 ? QStringLiteral("Расходные") : QStringLiteral("Исп_Расходные"));
            Query* kind = data.catalogue(QStringLiteral("Расходы"), f.at(i).integer(QStringLiteral("Расход_ID")));
            // An expense whose kind is inactive or no longer found is left out. Lines of 300 and
            // 200, the second of an inactive kind, show 300.
            if (kind && kind->boolean(QStringLiteral("Активно")))
                sum += v;
        }
        money(sum, false);
        return;
    }
    case 63:
    case 64: {
        const bool client = code == 63;
        if (!View(ctx, client ? "FIELD_CLT_LIMIT" : "FIELD_WRK_LIMIT"))
            return;
        // Days overdue count just for an order that is unpaid and has a due date set; any other
        // shows 0. The due day itself counts, so a payment due on Friday shows 1 on the following
        // Monday.
        const bool late = !row.boolean(client ? QStringLiteral("ОплатаКлиента") : QStringLiteral("ОплатаИсполнителю")) &&
                          row.boolean(client ? QStringLiteral("КлтСрок") : QStringLiteral("ИспСрок"));
        s.set(cell, double(late ? CountWeekdays(row.dateTime(client ? QStringLiteral("КлтСрокДата") : QStringLiteral("ИспСрокДата")), today) : 0));
        return;
    }
    case 65: case 66: case 67: case 68: {
        const bool client = code == 65 || code == 67;
        if (!View(ctx, client ? "FIELD_CLT_PAY" : "FIELD_WRK_PAY"))
            return;
        const bool paid = row.boolean(client ? QStringLiteral("ОплатаКлиента") : QStringLiteral("ОплатаИсполнителю"));
        const double sum = row.number(client ? QStringLiteral("Сумма") : QStringLiteral("СуммаИсполнителю"));
        // Adds up the part payments of the chosen side. For 1000 with 300 paid in parts, codes 65
        // and 66 show the 700 left and 67 and 68 the 300 received. Once the order is flagged as
        // paid the parts no longer matter, and the figures become 0 and 1000.
        double parts = 0;
        const RunData::Found f = data.perOrder(client ? QStringLiteral("ЧастОпл") : QStringLiteral("ВодЧастОпл"), id);
        for (int i = 0; i < f.size(); ++i)
            parts += f.at(i).number(client ? QStringLiteral("ЧастОплСум") : QStringLiteral("ВодЧастОплСум"));
        if (code == 65 || code == 66) {
            if (paid)
                money(0, false);
            else
                money(sum - parts, true);
        } else {
            money(paid ? sum : parts, true);
        }
        return;
    }
    case 70: {
        double sum = 0;
        // One order can have several rows in this table, and the column shows their sum; an order
        // without rows shows 0 and leaves the total as it was.
        const RunData::Found f = data.perOrder(QStringLiteral("Привлечены"), id);
        for (int i = 0; i < f.size(); ++i)
            sum += f.at(i).number(QStringLiteral("ИспСум"));
        money(sum, true);
        return;
    }
    case 73:
    case 79: {
        const double sum = row.number(code == 73 ? QStringLiteral("Сумма") : QStringLiteral("СуммаИсполнителю"));
        // Pay type 1 is the one treated as containing VAT. 1200 at 20 % is then shown as 1000,
        // while with another pay type the 1200 stays whole.
        const bool vat = row.integer(code == 73 ? QStringLiteral("Нал") : QStringLiteral("WrkNal")) == 1;
        money(vat ? Net(ctx, sum, start) : sum, true);
        return;
    }
    case 74:
        if (row.integer(QStringLiteral("Нал")) == 1) {
            money(VatShare(ctx, row.number(QStringLiteral("Сумма")), start), true);
        } else {
            // Without VAT in the amount a plain 0 is written, and the column's total is not
            // touched.
            s.set(cell, 0.0);
        }
        return;
    case 75: {
        const double worker = row.number(QStringLiteral("СуммаИсполнителю"));
        // With the flag set the client's sum is taken off the performer's, so the figure can be
        // negative: 800 for the performer against 1000 from the client gives -200.
        money(row.boolean(QStringLiteral("NalToWorker")) ? worker - row.number(QStringLiteral("Сумма")) : worker, true);
        return;
    }
    case 78: {
        format("# ##0");
        const RunData::Found f = data.perOrder(QStringLiteral("Оплата"), id);
        // Takes the first payment row of the order, or 0 when there is none. The column shows a
        // cost but has no total.
        s.set(cell, f.empty() ? 0.0 : f.first().number(QStringLiteral("CargoCost")));
        return;
    }
    case 80: {
        const double c = row.number(QStringLiteral("Сумма")), w = row.number(QStringLiteral("СуммаИсполнителю"));
        // Each side loses its VAT by its own pay type before the difference is taken. A client's
        // 1200 with 20 % VAT against a performer's 600 without it gives 1000 - 600 = 400.
        const double cn = row.integer(QStringLiteral("Нал")) == 1 ? Net(ctx, c, start) : c;
        const double wn = row.integer(QStringLiteral("WrkNal")) == 1 ? Net(ctx, w, start) : w;
        money(cn - wn, true);
        return;
    }
    case 82:
        if (row.integer(QStringLiteral("WrkNal")) == 1) {
            money(VatShare(ctx, row.number(QStringLiteral("СуммаИсполнителю")), start), true);
        } else {
            s.set(cell, 0.0);
        }
        return;
    case 81:
    case 94: {
        const bool client = code == 81;
        Query* doc = data.linked(client ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи"),
                                 client ? QStringLiteral("Счет_ID") : QStringLiteral("ИспСчет_ID"), id);
        // An order not linked to an invoice leaves the cell empty.
        if (!doc)
            return;
        const int bank = doc->integer(QStringLiteral("Bank_ID"));
        const int firm = doc->integer(QStringLiteral("Фир_ID"));
        // The bank named on the invoice comes first; with none set, the bank name on the card of
        // the invoice's firm is used.
        if (bank != 0) {
            Query* b = data.catalogue(QStringLiteral("Банки"), bank);
            text(b ? b->str(QStringLiteral("Title")) : QString());
        } else {
            Query* f = data.catalogue(QStringLiteral("Фирмы"), firm);
            text(f ? f->str(QStringLiteral("BankName")) : QString());
        }
        return;
    }
    case 93:
    case 95: {
        const bool client = code == 93;
        Query* doc = data.linked(client ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи"),
                                 client ? QStringLiteral("Счет_ID") : QStringLiteral("ИспСчет_ID"), id);
        if (!doc)
            return;
        // The payer's bank chosen on the invoice wins. When none is chosen, the bank comes from
        // the card of the client or performer the invoice names, which is read from the invoice
        // and not from the order.
        if (const int bank = doc->integer(QStringLiteral("PayerBank_ID")); bank != 0) {
            Query* b = data.catalogue(QStringLiteral("Банки"), bank);
            text(b ? b->str(QStringLiteral("Title")) : QString());
            return;
        }
        const int party = doc->integer(client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исполнитель_ID"));
        const QString table = client ? QStringLiteral("Клиенты") : QStringLiteral("Исполнители");
        // Asks for the ID and the bank column alone, as nothing else of the card is needed here.
        const RunData::Found p = data.rows(table, QStringLiteral("ID"), QString(), party, client ? QStringLiteral("ID, Банк") : QStringLiteral("ID, ИспБанк"));
        text(p.empty() ? QString() : p.first().str(client ? QStringLiteral("Банк") : QStringLiteral("ИспБанк")));
        return;
    }
    case 91:
    case 92: {
        const bool client = code == 91;
        const RunData::Found pay = data.perOrder(QStringLiteral("Оплата"), id);
        QString v = pay.empty() ? QString() : pay.first().str(client ? QStringLiteral("КлтУсл") : QStringLiteral("ИспУсл"));
        // Payment terms written on the order itself take precedence; when they are empty or the
        // order has no payment row, the general terms from the client's or performer's card are
        // shown. These texts can run over several lines, and text then marks the row as tall.
        if (v.isEmpty()) {
            Query* card = data.linked(client ? QStringLiteral("Клиенты") : QStringLiteral("Исполнители"),
                                      client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исполнитель_ID"), id);
            v = card ? card->str(QStringLiteral("PayCond")) : QString();
        }
        text(v);
        return;
    }
    default:
        break;
    }

    if (const std::optional<RateColumns> rc = RateOf(code)) {
        // Slot 0 holds the client's rate rows and slot 1 the performer's, so columns of both sides
        // can alternate within a row without repeating the search.
        const std::optional<double> rate = UnitRate(data, state.rates[rc->client ? 0 : 1], id, *rc);
        // No rate, as for an intercity order, is shown as a dash, whereas a rate of 0 is printed
        // as an amount. Rates are not added up, since a sum of unit prices means nothing.
        if (!rate) {
            dash();
            return;
        }
        money(rc->net ? Net(ctx, *rate, start) : *rate, false);
        return;
    }
    // Reached for codes that neither the switch nor the rate table handles, with the same position
    // and state, so those rules can also add to the totals and mark the row as tall.
    WriteMoreValues(ctx, data, state, row, s, y, col, code, today);
}

}  // namespace kv::constructor
