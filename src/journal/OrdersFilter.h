// The conditions of the orders filter window as values, and the one builder
// that turns them into the journal's selection: each ticked condition adds
// its part to a group, the groups are joined by "or". Every value a user
// typed or chose is bound; a typed text is searched for as text (its
// apostrophes, "%", "_" and backslashes mean themselves).
//
//   OrdersFilter f;
//   f[FilterField::Gruz] = {.on = true, .text = "Мебель", .contains = true};
//   f[FilterField::ClientPayment] = {.on = true, .entry = 1};   // "Не оплачено"
//   OrdersFilterBuilder b(ctx.db(), ctx.clock().now(), ctx.env().ManualOrderNumber);
//   if (FilterProblem problem = OrdersFilterProblem(f)) ...   // shown to the user
//   journal.FilterData = SqlCondition::anyOf({b.group(f), b.group(g)});
#pragma once

#include "platform/db/SqlCondition.h"
#include "platform/db/Money.h"

#include <QDateTime>
#include <QString>

#include <array>

namespace kv {

namespace db {
class Database;
}

// One condition a box of the filter window ticks, in the order the window
// shows them page by page.
enum class FilterField : int {
    // Заказ
    OrderNumber,     // "№ заказа:" numFrom..numTo
    OrderCreate,     // "Создания:" from..to (date and time)
    OrderStart,      // "Начала заказа:"
    OrderEnd,        // "Окончания заказа:"
    OrderState,      // "Состояние:" entry 0 Не определен, 1 Запланирован, 2 В движении, 3 Завершен
    OrderUserState,  // "Статус:" entry 0 (нет статуса), else text
    // Груз
    Gruz, Complect, Load, Unload, GruzMass, GruzVol, GruzLoad, GruzUnload,
    // Источник
    Source, Advert, Disp, Manager, Department, FirmWorker,
    // Транспорт
    AutoType, AutoName, AutoNumber, TrailerName, TrailerNumber,
    // Клиент
    ClientGroup, Client, CompanyGroup, Customer,
    ClientManager,    // entry 0 "(общий)", else text
    ClientDocuments,  // entry 0 Получены (from..to days), 1 Не получены
    // Исполнитель
    WorkerGroup,
    WorkerType,       // entry 0 Наша организация, 1 Привлеченная организация
    Worker,
    Agent,            // contacts, or staff when OrdersFilter::AgentIsStaff
    Driver,           // contains: the text is no entry of the list
    WorkerDocuments,
    // Суммы
    Summ, ClientSumm, WorkerSumm, DispSumm, Profit,  // sumFrom..sumTo
    TarifType,        // entry 0 fixed, 1 by tariffs; text2 the tariff when entry2 > 0
    // Оплата
    PaymentType, WorkerPaymentType,                          // entry: list index of the pay type
    ClientPayment, WorkerPayment, DispPayment, BonusPayment, // entry 0 Оплачено, 1 Не оплачено
    ClientPaymentLimit, WorkerPaymentLimit,                  // days from..to
    ClientPaymentDate, WorkerPaymentDate, DispPaymentDate, BonusPaymentDate,
    // ПД
    PD,               // entry 0 Выписан (text2 number, text3 postfix), 1 Не выписан
    InvoiceCreate, ActCreate, ActOrig,
    // Инфо
    Info,             // text the position's name, text2 the value
    Count
};
inline constexpr int kFilterFieldCount = int(FilterField::Count);

// The state of one condition: its tick and its editors. Which members a
// condition reads is noted at FilterField.
struct FilterCondition {
    bool on = false;
    QString text;
    int entry = -1;         // a list's chosen entry; -1 none
    bool contains = false;  // the "~" mode: the text is contained, not equal
    QDateTime from, to;     // date (and time) editors; days use only the date
    qlonglong numFrom = 0, numTo = 0;
    Money sumFrom, sumTo;
    QString text2;          // TarifName, PDNumber, InfoValue
    int entry2 = -1;        // TarifName's entry (0 is "(Все)")
    QString text3;          // Postfix
};

struct OrdersFilter {
    std::array<FilterCondition, kFilterFieldCount> conditions;
    bool AgentIsStaff = false;   // "Персонал:" instead of "Контактное лицо:"
    bool PDWorkerSide = false;   // "от Исполнителя" instead of "Клиенту"

    FilterCondition& operator[](FilterField f) { return conditions[std::size_t(f)]; }
    const FilterCondition& operator[](FilterField f) const { return conditions[std::size_t(f)]; }
};

// What keeps a filter from being applied or stored: the condition at fault
// (Count when none in particular) and the message to show (HTML), in which
// %1, where it stands, is the condition's caption in the window.
struct FilterProblem {
    FilterField field = FilterField::Count;
    QString html;

    explicit operator bool() const { return !html.isEmpty(); }
};

// What keeps the filter from being applied; nothing when nothing does: a
// number range whose "с" is above its "по", a period of dates whose "с" is
// after its "по" (it would show no order), a client invoice number that is no
// whole number.
FilterProblem OrdersFilterProblem(const OrdersFilter& f);

// The days a period code of the period menu stands for in a year: 1..12 a
// month, 31..34 a quarter, 41 from the 1st of January to today. False for
// any other code.
bool FilterPeriodDays(int code, int year, const QDate& today, QDate* first, QDate* last);

// "%" + text + "%" with the wildcards of the text made literal for
// "like ... escape '!'".
QString LikeContainsPattern(const QString& text);
// column like :name escape '!', matching the text anywhere as it is typed.
SqlCondition ContainsText(const QString& column, const QString& name, const QString& text);

class OrdersFilterBuilder {
public:
    // `now` is the moment the "Состояние:" conditions compare with;
    // `manualOrderNumber`: orders may carry numbers of their own.
    OrdersFilterBuilder(db::Database& db, const QDateTime& now, bool manualOrderNumber);

    // One group: every ticked condition holds. An empty condition (nothing
    // ticked) matches every order.
    SqlCondition group(const OrdersFilter& f) const;
    // One ticked condition's part; empty when it adds nothing.
    SqlCondition condition(const OrdersFilter& f, FilterField field) const;

private:
    db::Database& m_db;
    QDateTime m_now;
    bool m_manual;
};

}  // namespace kv
