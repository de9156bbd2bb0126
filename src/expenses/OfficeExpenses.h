// Office expenses: the items (Расходы.Тип 2) of each own firm kept by month.
// A month row (Расходные_М) holds an item's amount of one month for one firm;
// it is the sum of the month's book entries (РасходКнига), and an entry with
// cost lines (Затраты) whose prices do not sum to zero has that sum. Every
// write that changes an entry or a line writes the sums that follow from it
// in the same transaction.
//
// The period of the office expenses window is a month (index 0..11), the
// whole year (12) or a quarter (13..16). Money is held in kopecks
// throughout; every value is bound.
#pragma once

#include "expenses/TransportExpenses.h"
#include "platform/db/Money.h"
#include "shell/Catalogue.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class AppContext;

inline constexpr int kPeriodYear = 12;

// "Январь" ... "Декабрь", "— ГОД —", "1 квартал" ... "4 квартал".
const QStringList& OfficePeriodNames();
// The months (1..12) of a period index; empty for an unknown index.
QList<int> OfficePeriodMonths(int index);

struct OfficeItem {
    int ID = 0;
    QString Name;
};

struct OfficeOptions {
    bool useWorkerFirm = false;  // "Учитывать другую фирму для исполнителя"
    bool orderPay = false;       // "Только оплаченные заказы"
    bool showArchived = false;   // "Показывать архивные виды расходов"
};

// The order figures of a firm and a period.
struct OrderFigures {
    int orders = 0;   // "ЗАКАЗОВ"
    Money total;      // "ИТОГО"
    Money worker;     // "ИСПОЛНИТЕЛЯМ"
    Money disp;       // "ДИСПЕТЧЕРАМ"
    Money bonus;      // "БОНУСЫ"
    Money profit;     // "ДОХОД"
};

struct BookEntry {
    int ID = 0;
    int MonthID = 0;       // М_ID
    QDate Date;            // ДатаРасхода, a whole day
    Money Sum;             // СуммаРасхода
    QString Description;   // ОписаниеРасхода
};

struct CostLine {
    int ID = 0;
    int EntryID = 0;       // Расход_ID: the book entry
    QString Name;          // Название
    Money Price;           // Цена
    QString Comment;       // Описание
};

class OfficeExpenseStore {
public:
    explicit OfficeExpenseStore(AppContext& ctx) : m_ctx(ctx) {}

    // The items by name, the archived ones too when asked.
    QList<OfficeItem> Items(bool archived);
    // The stored amount of an item for a firm and a period (0 without rows).
    Money ItemAmount(int itemId, int firmId, int year, int index);
    // Every month's amount of an item in a year (index 0 = January).
    QList<Money> ItemMonths(int itemId, int firmId, int year);
    // The same of every item at once, by item ID (an item without rows is
    // missing), whatever the number of items.
    QHash<int, Money> ItemAmounts(int firmId, int year, int index);
    QHash<int, QList<Money>> ItemsMonths(int firmId, int year);
    OrderFigures Orders(int firmId, int year, int index, const OfficeOptions& o);
    Money Transport(int firmId, int year, int index);
    // Every month's transport spending of a year (index 0 = January).
    QList<Money> TransportMonths(int firmId, int year);

    // The month row of an item, month and firm, made when there is none.
    int MonthRow(int itemId, int firmId, int year, int month);
    Money MonthAmount(int monthId);

    QList<BookEntry> Entries(int monthId);
    // A closing store refuses a zero sum ("Отсутствует <b>сумма расхода</b>.");
    // a new entry gets its key in e.ID. An entry whose cost lines sum to
    // other than zero takes their sum (in e.Sum too). The month amount
    // follows.
    Refusal SaveEntry(BookEntry& e, bool closing, const QString& actionName);
    // The month amount follows; the entry's lines and documents stay.
    Refusal DeleteEntry(const BookEntry& e, const QString& actionName);

    QList<CostLine> Lines(int entryId);
    // The name and a non-zero price are required; the entry's sum and the
    // month amount follow when the lines sum to other than zero.
    Refusal SaveLine(CostLine& l, const QString& expenName);
    Refusal DeleteLine(const CostLine& l, const QString& expenName);
    // Writes a non-zero sum of the entry's lines into the entry and the
    // month amount; returns that sum (0: the entry's own sum stands).
    Money ApplyLines(int entryId);

private:
    // Locks the book entry to the end of the caller's transaction.
    void lockEntry(int entryId);
    void updateMonth(int monthId);
    AppContext& m_ctx;
};

}  // namespace kv
