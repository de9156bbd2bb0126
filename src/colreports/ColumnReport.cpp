/*
 * Turns a choice of orders into a workbook of one row per order and one column per chosen code.
 * The tables kSummary and kFinancial say what a code shows, which right it needs and by which Rule
 * its cell is made. BuildColumnReport first settles the permitted columns, opens the orders
 * through OpenOrderRows, and lets Lookups read just the side tables those rules need. It then
 * fills the cells by a switch over Rule and finishes the sheet with totals and the removal of
 * hidden columns. MakeColumnReport wraps this with the output and remembers the column set.
 */
#include "colreports/ColumnReport.h"

#include "journal/DataScope.h"
#include "platform/db/Query.h"
#include "reports/PeriodReport.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "shell/Rights.h"
#include "shell/Session.h"
#include "shell/SpreadsheetHelpers.h"
#include "shell/UserSettings.h"
#include "shell/ValueHelpers.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>

namespace kv::colreport {

using db::Query;
using office::HAlign;
using office::Sheet;
using office::Workbook;

namespace {

// How a column's cell is made from the order's row.
enum class Rule {
    OrderNo,      // the order's number, else its ID as a number
    Period,       // start — end
    TotalTime,    // ОбщееВремя (+ 1:00 of forwarding) as h:mm
    Forwarding,   // "1:00" with forwarding
    AddTime,      // ДопПодача as h:mm when not 0
    Text,         // the field as it is
    Phone,        // the field, left-aligned
    TrailerMake,  // the trailer's make / number
    TrailerNumber,
    PayType,      // the pay type's name
    Money,        // the amount, bold, with its total
    Mark,         // the date of the flag's event, or a dash
    Advert,       // the advertising source's name
    DispName,     // the dispatcher's name / first line of his contacts
    DispPhone,
    Invoice,      // "№ …" of the invoice with its date
    WayList,      // the way list's number
    Created,      // the order's creation time
    FirmIsp,      // the own firm of the performer's side
    Vehicle,      // make and number in one cell
    ClientRates,  // the four rates of the client / of the performer
    WorkerRates,
    Expenses,     // the order's client-side expenses, with their total
};

// One entry of the tables below. A column's code is its index plus one, and column sets, the total
// codes in ReportKindOf and the untitled codes 30 and 31 in ColumnTitle all refer to it. A new
// column therefore goes at the end; one put in the middle would shift the meaning of the codes
// after it.
struct Column {
    const char* title;  // nullptr: the name of a tariff unit
    const char* right;  // the FIELD_ key whose read right it needs; nullptr: none
    Rule rule;
    const char* field = nullptr;
    const char* date = nullptr;  // Mark: the date of the flag
    bool contact = false;        // hidden from a user whose contacts are hidden
};

// The summary report's codes 1..54.
const std::array<Column, 54> kSummary{{
    {"№", nullptr, Rule::OrderNo},
    {"Период заказа", "FIELD_PERIOD", Rule::Period},
    {"Общее время", nullptr, Rule::TotalTime},
    {"Экспедирование", "FIELD_EXP", Rule::Forwarding},
    {"Доп. подача", "FIELD_ADD", Rule::AddTime},
    {"Клиент", "FIELD_CLT", Rule::Text, "Организация"},
    {"Тел. клиента", "FIELD_CLT", Rule::Phone, "КлтТел", nullptr, true},
    {"Контактное лицо", "FIELD_CLT", Rule::Text, "Заказчик"},
    {"Тел. заказчика", "FIELD_CLT", Rule::Phone, "ЗаказчикТел", nullptr, true},
    {"Загрузка", "FIELD_ROUTE", Rule::Text, "Загрузка"},
    {"Разгрузка", "FIELD_ROUTE", Rule::Text, "Разгрузка"},
    {"Груз", "FIELD_GOOD", Rule::Text, "Груз"},
    {"Мест", "FIELD_GOOD", Rule::Text, "Мест"},
    {"Объем", "FIELD_GOOD", Rule::Text, "Объем"},
    {"Вес", "FIELD_GOOD", Rule::Text, "Вес"},
    {"Комплектация", "FIELD_GOOD", Rule::Text, "Комплектация"},
    {"Условия", "FIELD_GOOD", Rule::Text, "Условия"},
    {"Тип загрузки", "FIELD_GOOD", Rule::Text, "ТипЗагр"},
    {"Тип выгрузки", "FIELD_GOOD", Rule::Text, "ТипВыгр"},
    {"Исполнитель", "FIELD_WRK", Rule::Text, "Исполнитель"},
    {"Тел. исполнителя", "FIELD_WRK", Rule::Phone, "ИспТел"},
    {"Тип транспорта", nullptr, Rule::Text, "ТипТС"},
    {"Марка а/м", "FIELD_WRK", Rule::Text, "Марка"},
    {"Номер а/м", "FIELD_WRK", Rule::Text, "Номер"},
    {"Марка прицепа", "FIELD_WRK", Rule::TrailerMake},
    {"Номер прицепа", "FIELD_WRK", Rule::TrailerNumber},
    {"Водитель", "FIELD_WRK", Rule::Text, "Водитель"},
    {"Тел. водителя", "FIELD_WRK", Rule::Phone, "ВодительТел"},
    // The kilometres and tariff units need no right: the calculations'
    // right is the "Расчет" menu's, and its view flag is never set.
    {"КМ", nullptr, Rule::Text, "Пробег"},
    {nullptr, nullptr, Rule::Text, "Тоннаж"},
    {nullptr, nullptr, Rule::Text, "Кубометры"},
    {"Расчет Клт", "FIELD_CASH", Rule::PayType, "Нал"},
    {"Сумма", "FIELD_CLT_SUMM", Rule::Money, "Сумма"},
    {"Расчет Исп", "FIELD_CASH", Rule::PayType, "WrkNal"},
    {"Срок Опл Клт", "FIELD_CLT_LIMIT", Rule::Mark, "КлтСрок", "КлтСрокДата"},
    {"Документы Клт", "FIELD_CLT_DOC", Rule::Mark, "КлтДокПол", "КлтДокДата"},
    {"Исполнителю", "FIELD_WRK_SUMM", Rule::Money, "СуммаИсполнителю"},
    {"Срок Опл Исп", "FIELD_WRK_LIMIT", Rule::Mark, "ИспСрок", "ИспСрокДата"},
    {"Документы Исп", "FIELD_WRK_DOC", Rule::Mark, "ИспДокПол", "ИспДокДата"},
    {"Диспетчеру", "FIELD_DSP_SUMM", Rule::Money, "СуммаДиспетчеру"},
    {"Прибыль", "FIELD_PROFIT", Rule::Money, "СуммаПрибыли"},
    {"Источник", "FIELD_SRC", Rule::Text, "Источник"},
    {"Реклама", "FIELD_SRC", Rule::Advert},
    {"Диспетчер", "FIELD_SRC", Rule::DispName},
    {"Тел. диспетчера", "FIELD_SRC", Rule::DispPhone},
    {"Счет", nullptr, Rule::Invoice},
    {"Путевой лист", nullptr, Rule::WayList},
    {"Менеджер", nullptr, Rule::Text, "Автор"},
    {"Создан", nullptr, Rule::Created},
    {"Заметки", "FIELD_MEMO", Rule::Text, "Заметки"},
    {"Фирма", nullptr, Rule::Text, "Firm"},
    {"Фирма Исп", nullptr, Rule::FirmIsp},
    {"К оплате", "FIELD_CLT_SUMM", Rule::Money, "СуммаКлиенту"},
    {"Бонус", "FIELD_BNS_SUMM", Rule::Money, "BonusSum"},
}};

// The financial report's codes 1..40.
const std::array<Column, 40> kFinancial{{
    {"№", nullptr, Rule::OrderNo},
    {"Период заказа", "FIELD_PERIOD", Rule::Period},
    {"Загрузка", "FIELD_ROUTE", Rule::Text, "Загрузка"},
    {"Разгрузка", "FIELD_ROUTE", Rule::Text, "Разгрузка"},
    {"Груз", "FIELD_GOOD", Rule::Text, "Груз"},
    {"Расчет Клт", "FIELD_CASH", Rule::PayType, "Нал"},
    {"Клиент", "FIELD_CLT", Rule::Text, "Организация"},
    {"Тел. клиента", "FIELD_CLT", Rule::Phone, "КлтТел", nullptr, true},
    {"Контактное лицо", "FIELD_CLT", Rule::Text, "Заказчик"},
    {"Тел. заказчика", "FIELD_CLT", Rule::Phone, "ЗаказчикТел", nullptr, true},
    {"Тарифы Клт", nullptr, Rule::ClientRates},
    {"Сумма", "FIELD_CLT_SUMM", Rule::Money, "Сумма"},
    {"Срок Опл Клт", "FIELD_CLT_LIMIT", Rule::Mark, "КлтСрок", "КлтСрокДата"},
    {"Оплата Клт", "FIELD_CLT_PAY", Rule::Mark, "ОплатаКлиента", "ОплКлтДата"},
    {"Документы Клт", "FIELD_CLT_DOC", Rule::Mark, "КлтДокПол", "КлтДокДата"},
    {"Исполнитель", "FIELD_WRK", Rule::Text, "Исполнитель"},
    {"Тел. исполнителя", "FIELD_WRK", Rule::Phone, "ИспТел"},
    {"Транспорт", "FIELD_WRK", Rule::Vehicle},
    {"Водитель", "FIELD_WRK", Rule::Text, "Водитель"},
    {"Тел. водителя", "FIELD_WRK", Rule::Phone, "ВодительТел"},
    {"Тарифы Исп", nullptr, Rule::WorkerRates},
    {"Исполнителю", "FIELD_WRK_SUMM", Rule::Money, "СуммаИсполнителю"},
    {"Срок Опл Исп", "FIELD_WRK_LIMIT", Rule::Mark, "ИспСрок", "ИспСрокДата"},
    {"Оплата Исп", "FIELD_WRK_PAY", Rule::Mark, "ОплатаИсполнителю", "ОплИспДата"},
    {"Документы Исп", "FIELD_WRK_DOC", Rule::Mark, "ИспДокПол", "ИспДокДата"},
    {"Диспетчер", "FIELD_SRC", Rule::DispName},
    {"Тел. диспетчера", "FIELD_SRC", Rule::DispPhone},
    {"Диспетчеру", "FIELD_DSP_SUMM", Rule::Money, "СуммаДиспетчеру"},
    {"Оплата Дсп", "FIELD_DSP_PAY", Rule::Mark, "ОплатаДиспетчеру", "ОплДспДата"},
    {"Расходы Клт", nullptr, Rule::Expenses},
    {"Прибыль", "FIELD_PROFIT", Rule::Money, "СуммаПрибыли"},
    {"Счет", nullptr, Rule::Invoice},
    {"Фирма", nullptr, Rule::Text, "Firm"},
    {"Менеджер", nullptr, Rule::Text, "Автор"},
    {"Заметки", "FIELD_MEMO", Rule::Text, "Заметки"},
    {"Фирма Исп", nullptr, Rule::FirmIsp},
    {"К оплате", "FIELD_CLT_SUMM", Rule::Money, "СуммаКлиенту"},
    {"Расчет Исп", "FIELD_CASH", Rule::PayType, "WrkNal"},
    {"Бонус", "FIELD_BNS_SUMM", Rule::Money, "BonusSum"},
    {"Оплата Бонуса", "FIELD_BNS_PAY", Rule::Mark, "BonusPayment", "BonusPayDate"},
}};

// Codes start at 1, hence the subtraction. at() throws std::out_of_range for a code outside the
// table, 0 included, so callers check the range first. Any kind other than FinancialSet reads the
// summary table, as in ReportKindOf.
const Column& ColumnOf(int kind, int code)
{
    if (kind == FinancialSet)
        return kFinancial.at(std::size_t(code - 1));
    return kSummary.at(std::size_t(code - 1));
}

// The columns of the orders statement the reports read.
const QStringList& RowColumns()
{
    // OpenOrderRows limits the statement to these names, so a field that a column table or the
    // switch in BuildColumnReport reads from the order's row has to be listed here as well.
    static const QStringList names{
        "ID", "OrderNum", "НачалоЗаказа", "ОкончаниеЗаказа", "ОбщееВремя", "Экспедирование", "ДопПодача", "Организация", "КлтТел",
        "Заказчик", "ЗаказчикТел", "Загрузка", "Разгрузка", "Груз", "Мест", "Объем", "Вес", "Комплектация", "Условия", "ТипЗагр",
        "ТипВыгр", "Исполнитель", "ИспТел", "ТипТС", "Марка", "Номер", "Прицеп_ID", "Водитель", "ВодительТел", "Пробег", "Тоннаж",
        "Кубометры", "Нал", "WrkNal", "Сумма", "СуммаКлиенту", "КлтСрок", "КлтСрокДата", "ОплатаКлиента", "ОплКлтДата", "КлтДокПол",
        "КлтДокДата", "СуммаИсполнителю", "ИспСрок", "ИспСрокДата", "ОплатаИсполнителю", "ОплИспДата", "ИспДокПол", "ИспДокДата",
        "СуммаДиспетчеру", "ОплатаДиспетчеру", "ОплДспДата", "BonusSum", "BonusPayment", "BonusPayDate", "СуммаПрибыли", "Источник",
        "Реклама_ID", "Диспетчер_ID", "Счет_ID", "ПутЛист", "Автор", "Создано", "Заметки", "Firm", "ФирмаИсп_ID"};
    return names;
}

// An invalid date gives empty text, so a missing start or end leaves its side of the period blank.
QString DayTime(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy  hh:mm")) : QString();
}

// The minutes are padded to two digits and the hours are not wrapped at a day: 65 gives "1:05",
// 1500 gives "25:00".
QString Minutes(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// A rate in its shortest form with the decimal comma: 1500, 12,5.
QString Rate(const Money& m)
{
    // Format 'g' drops trailing zeros, and 15 significant digits keep the rounding noise of a
    // double out of the text.
    return QString::number(m.toDouble(), 'g', 15).replace(u'.', u',');
}

// The four rates of one source. A set is replaced as a whole when a later source overrides it,
// never rate by rate.
struct Rates {
    Money hour, km, ton, cube;
    bool any() const { return hour.kopecks() != 0 || km.kopecks() != 0 || ton.kopecks() != 0 || cube.kopecks() != 0; }
};

// The names go in the fixed order hour, kilometre, ton, cubic metre; they are parameters because
// the client's, performer's and driver's columns are named differently.
Rates ReadRates(const Query& q, const char* h, const char* k, const char* t, const char* c)
{
    return {q.money(QString::fromUtf8(h)), q.money(QString::fromUtf8(k)), q.money(QString::fromUtf8(t)), q.money(QString::fromUtf8(c))};
}

// What an order's rates are read from.
struct OrderRates {
    // An intercity order shows a single word instead of rates.
    bool intercity = false;
    // A tariff of 0 or less means the order has none, and the vehicle type's rates below are the
    // starting point.
    int tariff = 0, type = 0, client = 0, worker = 0;
    Rates typeClient, typeWorker;
};

// The look-ups of one run, read once for all its orders.
class Lookups {
public:
    // Reads a side table only if a rule in the set needs it, so a column left out costs no query.
    // Trailers, advertising sources, dispatchers, firms, tariffs, price lists and drivers are read
    // without regard to the orders; invoices, way lists, expenses and the orders' own rate data
    // are limited to the chosen ones. A new rule that uses a look-up needs its own condition here:
    // without it the map stays empty and the cells come out blank with no error.
    Lookups(AppContext& ctx, const QList<int>& orders, const QSet<Rule>& rules) : m_ctx(ctx)
    {
        auto need = [&](Rule r) { return rules.contains(r); };
        if (need(Rule::TrailerMake) || need(Rule::TrailerNumber))
            read(QStringLiteral("select ID, ПрицепМарка, ПрицепНомер from Прицепы"), [this](const Query& q) {
                trailers.insert(q.integer(QStringLiteral("ID")), {q.str(QStringLiteral("ПрицепМарка")), q.str(QStringLiteral("ПрицепНомер"))});
            });
        if (need(Rule::Advert))
            read(QStringLiteral("select ID, Наименование from Реклама"),
                 [this](const Query& q) { adverts.insert(q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Наименование"))); });
        if (need(Rule::DispName) || need(Rule::DispPhone))
            read(QStringLiteral("select ID, ФИО, Контакты from Диспетчеры"), [this](const Query& q) {
                const QString contacts = q.str(QStringLiteral("Контакты"));
                // Windows, old Mac and Unix line breaks all count, so "1\r\n2" gives "1" as the
                // first line.
                const QStringList lines = contacts.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
                dispatchers.insert(q.integer(QStringLiteral("ID")), {q.str(QStringLiteral("ФИО")), contacts.isEmpty() ? QString() : lines.first()});
            });
        if (need(Rule::FirmIsp))
            read(QStringLiteral("select ID, Firm from Фирмы"),
                 [this](const Query& q) { firms.insert(q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Firm"))); });
        if (need(Rule::Invoice))
            readFor(orders, QStringLiteral("select ID, НомерДок, Постфикс, ДатаДок, Фир_ID from Платежи where ID in "
                                           "(select Счет_ID from Заказы where ID in (%1))"),
                    [this](const Query& q) {
                        const auto prefixes = m_ctx.caches().Firms.FirmPrefix.value(q.integer(QStringLiteral("Фир_ID")));
                        // An invoice without a number of its own bears its postfix alone.
                        const int n = q.integer(QStringLiteral("НомерДок"));
                        // The number is put together as the second of the firm's prefixes followed
                        // by the number with its postfix.
                        const QString number = prefixes[1] + DocumentNumberText(n, q.str(QStringLiteral("Постфикс")));
                        const QDateTime day = q.dateTime(QStringLiteral("ДатаДок"));
                        invoices.insert(q.integer(QStringLiteral("ID")), {number, day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QString()});
                    });
        if (need(Rule::WayList))
            readFor(orders, QStringLiteral("select ID, НомерДок from Путевые where ID in (select ПутЛист from Заказы where ID in (%1))"),
                    [this](const Query& q) { wayLists.insert(q.integer(QStringLiteral("ID")), q.str(QStringLiteral("НомерДок"))); });
        // Grouping gives one row per order, so insert never overwrites a sum. An order without
        // expenses has no entry and reads as zero later.
        if (need(Rule::Expenses))
            readFor(orders, QStringLiteral("select Заказ_ID, sum(Расходные) as Расходные from Расходные where Заказ_ID in (%1) group by Заказ_ID"),
                    [this](const Query& q) { expenses.insert(q.integer(QStringLiteral("Заказ_ID")), q.money(QStringLiteral("Расходные"))); });
        // Rates have several sources: the vehicle type, the tariff, the counterparty's price list
        // and, for the performer, the driver. They are gathered here and ranked when the cell is
        // made in BuildColumnReport.
        if (need(Rule::ClientRates) || need(Rule::WorkerRates)) {
            // The join drops an order whose vehicle type has no row in ТС; such an order gets no
            // entry, and its rate cells stay empty.
            readFor(orders,
                    QStringLiteral("select Заказы.ID as ID, Межгород, Тариф_ID, ТипТС_ID, Клиент_ID, Исполнитель_ID, Аренда, Пробег, Тонна, Куб,"
                                   " СтавкаИсполнителя, ПробегИсполнителя, ТоннаИсполнителя, КубИсполнителя"
                                   " from Заказы, ТС where ТС.ID=Заказы.ТипТС_ID and Заказы.ID in (%1)"),
                    [this](const Query& q) {
                        OrderRates o;
                        o.intercity = q.boolean(QStringLiteral("Межгород"));
                        o.tariff = q.integer(QStringLiteral("Тариф_ID"));
                        o.type = q.integer(QStringLiteral("ТипТС_ID"));
                        o.client = q.integer(QStringLiteral("Клиент_ID"));
                        o.worker = q.integer(QStringLiteral("Исполнитель_ID"));
                        o.typeClient = ReadRates(q, "Аренда", "Пробег", "Тонна", "Куб");
                        o.typeWorker = ReadRates(q, "СтавкаИсполнителя", "ПробегИсполнителя", "ТоннаИсполнителя", "КубИсполнителя");
                        orderRates.insert(q.integer(QStringLiteral("ID")), o);
                    });
            read(QStringLiteral("select ID, Аренда, Пробег, Тонна, Куб, СтавкаИсполнителя, ПробегИсполнителя, ТоннаИсполнителя,"
                                " КубИсполнителя from Тарифы"),
                 [this](const Query& q) {
                     const int id = q.integer(QStringLiteral("ID"));
                     // One row of the table feeds both sides, the client's rates and the
                     // performer's, under the same tariff ID.
                     tariffClient.insert(id, ReadRates(q, "Аренда", "Пробег", "Тонна", "Куб"));
                     tariffWorker.insert(id, ReadRates(q, "СтавкаИсполнителя", "ПробегИсполнителя", "ТоннаИсполнителя", "КубИсполнителя"));
                 });
            // The first row of a counterparty and vehicle type counts.
            read(QStringLiteral("select Клиент_ID, ТипТС_ID, Аренда, Пробег, Тонна, Куб from Прайс order by ID"), [this](const Query& q) {
                const auto key = std::pair(q.integer(QStringLiteral("Клиент_ID")), q.integer(QStringLiteral("ТипТС_ID")));
                // QHash::insert would replace an earlier entry, so this check, together with the
                // order by ID, is what lets the lowest ID win.
                if (!clientPrices.contains(key))
                    clientPrices.insert(key, ReadRates(q, "Аренда", "Пробег", "Тонна", "Куб"));
            });
            read(QStringLiteral("select Исполнитель_ID, ТипТС_ID, Аренда, Пробег, Тонна, Куб from ИспПрайс order by ID"), [this](const Query& q) {
                const auto key = std::pair(q.integer(QStringLiteral("Исполнитель_ID")), q.integer(QStringLiteral("ТипТС_ID")));
                if (!workerPrices.contains(key))
                    workerPrices.insert(key, ReadRates(q, "Аренда", "Пробег", "Тонна", "Куб"));
            });
            // The active driver of the name; the first of several.
            Query d(ctx.db(), QStringLiteral("select Водитель, ЧасТариф, КмТариф, ТнТариф, КубТариф from Водители where Активно=:Да order by ID"));
            // The dialect supplies the value that stands for true in the database in use.
            d.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true)).open();
            for (; !d.eof(); d.next()) {
                // Keyed by name because the order's row read by the report carries the driver's
                // name and no driver ID.
                const QString name = d.str(QStringLiteral("Водитель"));
                if (!drivers.contains(name))
                    drivers.insert(name, ReadRates(d, "ЧасТариф", "КмТариф", "ТнТариф", "КубТариф"));
            }
        }
    }

    // Two texts of one look-up row: make and number of a trailer, name and first contact line of a
    // dispatcher, number and date of an invoice.
    struct Pair {
        QString first, second;
    };
    // Keyed by the ID of the table each was read from, except for expenses and orderRates, which
    // go by the order's ID. A map whose rule was not asked for is empty.
    QHash<int, Pair> trailers, dispatchers, invoices;
    QHash<int, QString> adverts, firms, wayLists;
    QHash<int, Money> expenses;
    QHash<int, OrderRates> orderRates;
    QHash<int, Rates> tariffClient, tariffWorker;
    // Keyed by counterparty and vehicle type, in that order.
    QHash<std::pair<int, int>, Rates> clientPrices, workerPrices;
    QHash<QString, Rates> drivers;

private:
    // Calls each once per row with the query standing on that row, so the callback reads fields
    // and must not move the query.
    template <class F>
    void read(const QString& sql, F each)
    {
        Query q(m_ctx.db(), sql);
        q.open();
        for (; !q.eof(); q.next())
            each(q);
    }
    // As read, but for statements limited to the chosen orders. The bound list is made on the same
    // query that runs the statement, and its text takes the place of %1, which sql must therefore
    // contain.
    template <class F>
    void readFor(const QList<int>& orders, const QString& sql, F each)
    {
        Query q(m_ctx.db());
        q.sql(sql.arg(q.bindList(QStringLiteral("Заказ"), orders)));
        q.open();
        for (; !q.eof(); q.next())
            each(q);
    }

    AppContext& m_ctx;
};

}  // namespace

// The numbers at the end of each kind are the codes of its Rule::Money and Rule::Expenses columns,
// those that get a total. A money column added to a table has to be added here too, or its sum is
// gathered and never written. The column count must match the size of the table, since it is the
// bound by which codes are checked before ColumnOf.
const ColumnReportKind& ReportKindOf(int kind)
{
    static const ColumnReportKind summary{SummarySet, 54, "Сводный отчет по выбранным заказам", "Сводный отчет",
                                          "Формирование сводного отчета", {33, 37, 40, 41, 53, 54}};
    static const ColumnReportKind financial{FinancialSet, 40, "Финансовый отчет по выбранным заказам", "Финансовый отчет",
                                            "Формирование финансового отчета", {12, 22, 28, 30, 31, 37, 39}};
    return kind == FinancialSet ? financial : summary;
}

// Gives empty text for a code out of range. The two columns without a title are codes 30 and 31 of
// the summary report, whose names come from the system options.
QString ColumnTitle(AppContext& ctx, int kind, int code)
{
    if (code < 1 || code > ReportKindOf(kind).columns)
        return {};
    const Column& c = ColumnOf(kind, code);
    if (c.title)
        return QString::fromUtf8(c.title);
    const SystemOptions& o = ctx.options().system;
    return code == 30 ? o.FirstTarif : o.SecondTarif;
}

// Decides in a fixed order: an unknown code is refused, hidden contacts win over any right, a
// column without a right key is open to everyone, and the rest need the view right. A user with
// FIELD_CLT whose contacts are hidden thus sees the client's name but not the phone.
bool ColumnAllowed(AppContext& ctx, int kind, int code)
{
    if (code < 1 || code > ReportKindOf(kind).columns)
        return false;
    const Column& c = ColumnOf(kind, code);
    if (c.contact && ctx.session().HideContacts)
        return false;
    if (!c.right)
        return true;
    // A right that is not found counts as refused.
    const FieldRight* r = ctx.rights().fieldPair(QString::fromUtf8(c.right));
    return r && r->View;
}

// Folds IDs into runs of consecutive numbers. It works on its own copy, sorted and freed of
// duplicates: 5, 3, 4, 9, 3 becomes "3..5" and "9". An empty list gives an empty result.
QStringList IdRanges(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QStringList out;
    for (qsizetype i = 0; i < ids.size();) {
        // j moves to the last ID of the run that starts at i, and the next run starts right after
        // it; a run of one ID is written without dots.
        qsizetype j = i;
        while (j + 1 < ids.size() && ids[j + 1] == ids[j] + 1)
            ++j;
        out << (j == i ? QString::number(ids[i]) : QStringLiteral("%1..%2").arg(ids[i]).arg(ids[j]));
        i = j + 1;
    }
    return out;
}

// Opens q on the chosen orders and returns record numbers within q, not order IDs, in the order in
// which the report should list them. The caller steps through them with setRecNo, so q has to stay
// open meanwhile.
QList<int> OpenOrderRows(AppContext& ctx, Query& q, const QStringList& columns, const QList<int>& orders, OrdersSort sort,
                         bool descending)
{
    // What counts is the number of runs, not of orders: a thousand consecutive IDs make one run
    // and keep the requested sort, while a widely scattered choice is listed in the order it was
    // made.
    const bool choiceOrder = IdRanges(orders).size() > kMaxRanges;
    {
        OrdersQuery oq(ctx.db().isServer());
        oq.only(columns);
        oq.where(SqlCondition::in(QStringLiteral("Заказы.ID"), QStringLiteral("Заказ"), QList<qlonglong>(orders.begin(), orders.end())));
        // With a scope the statement may return fewer rows than there are chosen orders, so an ID
        // in the choice is no proof of a row.
        if (const std::optional<DataScope> scope = SessionDataScope(ctx.session()))
            oq.scope(*scope);
        if (!choiceOrder)
            oq.orderBy(sort, descending);
        oq.render().applyTo(q);
    }
    q.open();
    QList<int> rows;
    if (choiceOrder) {
        // Maps an order's ID to its record, so the choice can be walked without searching the
        // result for each ID.
        QHash<int, int> rowOf;
        for (int i = 0; i < q.recordCount(); ++i) {
            q.setRecNo(i);
            rowOf.insert(q.integer(QStringLiteral("ID")), i);
        }
        // Keeps an order chosen twice from being listed twice. With order 4 in record 0 and order
        // 9 in record 1, the choice 9, 4, 9 gives the rows 1, 0; an ID without a record is
        // skipped.
        QSet<int> done;
        for (int id : orders)
            if (rowOf.contains(id) && !done.contains(id)) {
                done.insert(id);
                rows << rowOf.value(id);
            }
    } else {
        for (int i = 0; i < q.recordCount(); ++i)
            rows << i;
    }
    return rows;
}

// Lays out all columns of the kind in the positions of the set, fills the permitted ones, and
// removes the hidden ones at the very end, so a position p means the same column until then. A
// column shown but not permitted keeps its heading over empty cells. Throws ReportStopped when the
// progress callback returns false.
Workbook BuildColumnReport(AppContext& ctx, const ColumnReportRequest& r)
{
    const ColumnReportKind& k = ReportKindOf(r.kind);
    const int n = k.columns;
    // A set of the wrong size is replaced by the default, since codes and shown are indexed up to
    // n below.
    ColumnSet set = r.set;
    if (set.size() != n)
        set = DefaultColumnSet(n);
    // A code outside the kind's range shows nothing.
    QList<bool> allowed(n, false);
    QSet<Rule> rules;
    for (int p = 0; p < n; ++p) {
        const int code = set.codes[p];
        // Indexed by position, not by code. ColumnAllowed has checked the range once this is true,
        // which makes the ColumnOf calls for permitted positions valid.
        allowed[p] = set.shown[p] && ColumnAllowed(ctx, r.kind, code);
        if (allowed[p])
            rules.insert(ColumnOf(r.kind, code).rule);
    }

    Workbook wb = report::NewReport(ctx, QString::fromUtf8(k.sheetName));
    Sheet& s = wb.sheet(1);
    for (int p = 1; p <= n; ++p) {
        // Sheet rows and columns count from 1, the set's lists from 0, hence p - 1 here and below.
        s.set(2, p, ColumnTitle(ctx, r.kind, set.codes[p - 1]));
        s.setColumnWidth(p, 20);
    }
    SetInteriorColor(s, 2, n);
    report::HeaderLook(s, n);

    // The rows: the journal's sort while the choice folds into a few runs
    // of IDs, else the order of the choice.
    Query q(ctx.db());
    const QList<int> rows = OpenOrderRows(ctx, q, RowColumns(), r.orders, r.sort, r.descending);

    // Gets the rules of permitted columns only, so data the user may not see is not looked up
    // either.
    Lookups look(ctx, r.orders, rules);
    // The leading space belongs to the suffix, as the rate text puts it straight after the number.
    const QString suffix = QLatin1Char(' ') + ctx.caches().Currency.trimmed();
    // Summed by column code, which is also how the kind lists the columns to total.
    QHash<int, Money> totals;
    // Row 1 is the title and row 2 the headings, so the first order lands in row 3 and y - 2 is
    // the number of orders done.
    int y = 2;
    office::Font bold;
    bold.bold = true;
    for (int row : rows) {
        q.setRecNo(row);
        ++y;
        const int id = q.integer(QStringLiteral("ID"));
        QList<int> tall;  // the columns of the row whose text has line breaks
        for (int p = 1; p <= n; ++p) {
            if (!allowed[p - 1])
                continue;
            const int code = set.codes[p - 1];
            const Column& c = ColumnOf(r.kind, code);
            const QString field = c.field ? QString::fromUtf8(c.field) : QString();
            switch (c.rule) {
            case Rule::OrderNo:
                report::SetOrder(s, y, p, q.str(QStringLiteral("OrderNum")), id);
                break;
            case Rule::Period: {
                const QDateTime b = q.dateTime(QStringLiteral("НачалоЗаказа")), e = q.dateTime(QStringLiteral("ОкончаниеЗаказа"));
                // An end on the same day as the start is shown by its time alone; otherwise both
                // sides carry the date. If either is missing the longer form is used, with that
                // side blank.
                const bool sameDay = b.isValid() && e.isValid() && b.date() == e.date();
                s.set(y, p, DayTime(b) + QStringLiteral(" — ") + (sameDay ? e.toString(QStringLiteral("hh:mm")) : DayTime(e)));
                break;
            }
            case Rule::TotalTime:
                // Forwarding adds an hour to the stored minutes: 150 with forwarding gives 210,
                // that is 3:30.
                report::SetMinutes(s, y, p, q.integer(QStringLiteral("ОбщееВремя")) + (q.boolean(QStringLiteral("Экспедирование")) ? 60 : 0));
                break;
            case Rule::Forwarding:
                if (q.boolean(QStringLiteral("Экспедирование")))
                    s.set(y, p, QStringLiteral("1:00"));
                break;
            case Rule::AddTime:
                // Zero leaves the cell empty instead of showing "0:00".
                if (const int m = q.integer(QStringLiteral("ДопПодача")); m != 0)
                    s.set(y, p, Minutes(m));
                break;
            case Rule::Text:
                // A number stored with a fraction (kilometres, tariff units)
                // reads with the decimal comma, as the workbook's numbers.
                if (QString v = q.str(field); !v.isEmpty()) {
                    // Only a value the database returned as a double is changed; points inside
                    // ordinary text, such as abbreviations in an address, are left alone.
                    if (q.value(field).typeId() == QMetaType::Double)
                        v.replace(u'.', u',');
                    s.set(y, p, v);
                    // Rows with such text get their height set after the last column.
                    if (v.contains(u'\n') || v.contains(u'\r'))
                        tall << p;
                }
                break;
            case Rule::Phone:
                s.set(y, p, q.str(field));
                s.cell({y, p}).setAlignment(HAlign::Left);
                break;
            case Rule::TrailerMake:
            case Rule::TrailerNumber:
                // ID 0 means no trailer. The contains check comes before the brackets because
                // operator[] on a non-const QHash would insert an empty entry for an unknown ID.
                if (const int t = q.integer(QStringLiteral("Прицеп_ID")); t != 0 && look.trailers.contains(t))
                    s.set(y, p, c.rule == Rule::TrailerMake ? look.trailers[t].first : look.trailers[t].second);
                break;
            case Rule::PayType:
                s.set(y, p, report::PayTypeText(ctx, q.integer(field)));
                break;
            case Rule::Money: {
                const Money m = q.money(field);
                report::SetMoney(s, y, p, m, true);
                // Only permitted columns get this far, so a column refused to the user never
                // builds up a sum.
                totals[code] += m;
                break;
            }
            case Rule::Mark: {
                // The flag decides, not the date: a set flag without a date gives an empty cell,
                // and an unset flag gives a dash even if a date is stored.
                const QDateTime d = q.dateTime(QString::fromUtf8(c.date));
                if (q.boolean(field)) {
                    s.set(y, p, d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString());
                    s.cell({y, p}).setAlignment(HAlign::Right);
                } else {
                    report::SetDash(s, y, p);
                }
                break;
            }
            case Rule::Advert:
                if (const int a = q.integer(QStringLiteral("Реклама_ID")); a != 0)
                    s.set(y, p, look.adverts.value(a));
                break;
            case Rule::DispName:
            case Rule::DispPhone:
                if (const int d = q.integer(QStringLiteral("Диспетчер_ID")); d != 0 && look.dispatchers.contains(d))
                    s.set(y, p, c.rule == Rule::DispName ? look.dispatchers[d].first : look.dispatchers[d].second);
                break;
            case Rule::Invoice:
                if (const int inv = q.integer(QStringLiteral("Счет_ID")); inv != 0 && look.invoices.contains(inv)) {
                    const auto& i = look.invoices[inv];
                    // Kept apart from the date because its length sets the bold part: for "№ 15"
                    // that is characters 1 to 4, and the rest stays in the normal font.
                    const QString head = QStringLiteral("№ ") + i.first;
                    s.set(y, p, head + QStringLiteral(" от ") + i.second);
                    s.cell({y, p}).setAlignment(HAlign::Right);
                    s.setCharactersFont({y, p}, 1, int(head.size()), bold);
                }
                break;
            case Rule::WayList:
                // 0 means no way list; an ID not found in the look-up gives empty text.
                if (const int w = q.integer(QStringLiteral("ПутЛист")); w != 0)
                    s.set(y, p, look.wayLists.value(w));
                break;
            case Rule::Created:
                s.set(y, p, DayTime(q.dateTime(QStringLiteral("Создано"))));
                break;
            case Rule::FirmIsp:
                s.set(y, p, look.firms.value(q.integer(QStringLiteral("ФирмаИсп_ID"))));
                break;
            case Rule::Vehicle:
                s.set(y, p, q.str(QStringLiteral("Марка")) + QLatin1Char(' ') + q.str(QStringLiteral("Номер")));
                break;
            case Rule::ClientRates:
            case Rule::WorkerRates: {
                // Orders without an entry were dropped by the join in Lookups.
                const auto it = look.orderRates.constFind(id);
                if (it == look.orderRates.cend())
                    break;
                const OrderRates& o = *it;
                if (o.intercity) {
                    s.set(y, p, QStringLiteral("Ставка"));
                    break;
                }
                const bool client = c.rule == Rule::ClientRates;
                // The start is the tariff's rates if the order has a tariff, else the vehicle
                // type's. A tariff ID missing from the look-up gives four zeros, not the type's
                // rates.
                Rates rates = o.tariff <= 0 ? (client ? o.typeClient : o.typeWorker)
                                            : (client ? look.tariffClient : look.tariffWorker).value(o.tariff);
                const auto& prices = client ? look.clientPrices : look.workerPrices;
                // A price list row for this counterparty and vehicle type replaces the whole set,
                // zeros included: with a tariff of 1000 an hour and 20 a kilometre, a row holding
                // only 900 an hour gives 900 and 0.
                if (const auto pr = prices.constFind(std::pair(client ? o.client : o.worker, o.type)); pr != prices.cend())
                    rates = *pr;
                if (!client) {
                    // On the performer's side the driver's own rates have the last word, again as
                    // a whole set, but only if at least one of them is not zero. A driver with no
                    // rates filled in leaves the result above unchanged.
                    const auto dr = look.drivers.constFind(q.str(QStringLiteral("Водитель")));
                    if (dr != look.drivers.cend() && dr->any())
                        rates = *dr;
                }
                s.setColumnWidth(p, 30);
                // One arg() call with five strings fills the places in a single pass, with %5, the
                // currency, repeated after each rate: 12.5 a kilometre reads "1 км = 12,5" and the
                // currency.
                s.set(y, p, QStringLiteral("1 ч = %1%5 / 1 км = %2%5\n1 тн = %3%5 / 1 м3 = %4%5")
                                .arg(Rate(rates.hour), Rate(rates.km), Rate(rates.ton), Rate(rates.cube), suffix));
                s.cell({y, p}).setWrap(true);
                // The text has a line break by its making, so it counts for the row height without
                // a check.
                tall << p;
                break;
            }
            case Rule::Expenses: {
                // An order without an entry shows zero and adds nothing to the total.
                const Money m = look.expenses.value(id);
                report::SetMoney(s, y, p, m, true);
                totals[code] += m;
                break;
            }
            }
        }
        // A row of one-line cells keeps the sheet's row height, which is
        // what fitting it gives; a row with line breaks takes the height
        // of its highest cell.
        if (!tall.isEmpty()) {
            // Starts from the present height, so the row can grow but never shrink.
            double h = s.rowHeight(y);
            for (int p : tall)
                h = std::max(h, s.textHeightPt({y, p}));
            s.setRowHeight(y, h);
        }
        // Called after every fiftieth order and after the last: for 120 orders at 50, 100 and 120,
        // and not at all when there are no rows. An empty callback is skipped. Returning false
        // leaves by exception, so no half-filled workbook is returned.
        if (r.progress && ((y - 2) % 50 == 0 || y - 2 == int(rows.size())) && !r.progress(y - 2, int(rows.size())))
            throw ReportStopped{};
    }

    // Finish: the widths, the totals, the grid, the columns left out, the
    // title.
    s.autoFitColumns();
    // The last order's row, or the heading row 2 if there were none. Totals go two rows below,
    // which leaves an empty row between.
    const int last = y;
    for (int code : k.totalCodes) {
        // positionOf counts from 0 and sheet columns from 1. A code that has no position falls
        // below 1 and is skipped by the next check.
        const int p = set.positionOf(code) + 1;
        if (p >= 1 && set.shown[p - 1]) {
            report::SetMoney(s, last + 2, p, totals.value(code));
            // Set after autoFitColumns, which would otherwise decide the width of the total
            // columns.
            s.setColumnWidth(p, 14);
        }
    }
    report::BoldRow(s, last + 2, n);
    report::Grid(s, last, n);
    // Runs from right to left so that a deletion does not move the columns still to be checked:
    // with 3 and 5 hidden, 5 goes first and 3 is still 3. It has to follow the totals, which are
    // placed by the positions before deletion.
    for (int p = n; p >= 1; --p)
        if (!set.shown[p - 1])
            s.deleteColumns(p, 1);
    const QString first = QString::fromUtf8(k.sheetName);
    // Written after the deletions, because removing a hidden first column would take the title in
    // A1 with it.
    s.set(1, 1, first + QStringLiteral("\nпо выбранным заказам\nпо состоянию на ") + ctx.clock().today().toString(QStringLiteral("dd.MM.yyyy")));
    // Covers the report's name alone; the two lines below it stay in the normal font.
    s.setCharactersFont({1, 1}, 1, int(first.size()), bold);
    s.cell({1, 1}).setWrap(true).setAlignment({}, office::VAlign::Top);
    s.setRowHeight(1, 45);
    s.range(QStringLiteral("A1:Z1")).merge();
    s.select({2, 1});
    return wb;
}

// Builds the workbook, puts it out and returns the resulting file. A stopped build throws past
// both later steps, so neither a file nor a remembered column set comes of it.
QString MakeColumnReport(AppContext& ctx, const ColumnReportRequest& r)
{
    const ColumnReportKind& k = ReportKindOf(r.kind);
    Workbook wb = BuildColumnReport(ctx, r);
    const QString file = report::OutputReport(ctx, wb, QString::fromUtf8(k.sheetName), false, QString::fromUtf8(k.audit));
    // Saves the set as requested, not the default that BuildColumnReport may have used in its
    // place, and only after the output has succeeded.
    ColumnSets(ctx.db(), r.kind, ctx.session().UserID).SaveLast(r.set);
    return file;
}

}  // namespace kv::colreport
