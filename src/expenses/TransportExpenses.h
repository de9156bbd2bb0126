// Transport expenses (ТрансРасход): what the company spends on its vehicles
// and on its storage. One row per expense: the own firm that bears it, the
// supplier, the kind (a transport cost type, Расходы.Тип 3), what was bought,
// the vehicle (1: the storage), the cost, how and whether it was paid and who
// was responsible. Rows are deleted for real.
//
// The journal lists the expenses of one firm or of every firm the user may
// see: by default those of the current month onward in the current year and
// every one not marked paid; a filter replaces that condition. Every value is
// bound; the rights are checked here.
#pragma once

#include "platform/db/Money.h"
#include "platform/db/SqlCondition.h"
#include "shell/Catalogue.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class AppContext;

inline constexpr int kStorageVehicle = 1;  // Авто_ID of the storage ("Склад")

struct TransExpense {
    int ID = 0;
    int FirmID = 0;          // Фирма_ID
    QString Supplier;        // Поставщик
    QString Contact;         // Контакт
    int KindID = 0;          // ТипЗатрат_ID
    int VehicleID = kStorageVehicle;  // Авто_ID
    QString Title;           // Наименование
    QDate Date;              // ДатаРасхода
    Money Cost;              // Стоимость
    int PayType = 1;         // Расчет as stored: 0 cash, 1 with VAT, 2 without VAT, 3 card
    bool HasDeadline = false;  // СрокОпл
    QDate Deadline;          // СрокОплДата
    Money Paid;              // Оплачено
    bool PaidMark = false;   // Опл
    QDate PaidDate;          // ОплДата
    QString Comment;         // Комментарий: "Описание:"
    QString Person;          // Ответственный
    QString Note;            // Примечание
    int Quantity = 1;        // Количество
    Money Price;             // Цена
};

// A row of the journal.
struct TransExpenseRow {
    int ID = 0;
    QDate Date;
    QString Supplier, Contact, Kind, Title, Comment, Person;
    Money Cost, Paid;
    int PayType = 1;
    bool HasDeadline = false;
    QDate Deadline;
    bool PaidMark = false;
    QDate PaidDate;
    int VehicleID = kStorageVehicle;
    QString Make, Number;

    bool storage() const { return VehicleID < 2; }
    // The cost's colour: none paid (red), partly paid (green), else normal.
    enum class Payment { Unpaid, Partly, Normal };
    Payment payment() const;
};

// "Фильтр транспортных расходов": each ticked criterion narrows the list.
struct TransExpenseFilter {
    bool dateOn = false;
    QDate from, to;
    bool kindOn = false;
    int kindId = 0;
    bool titleOn = false;
    QString title;
    bool placeOn = false;
    bool storage = true;   // "Склад"; else the vehicle below
    int vehicleId = 0;
    bool paymentOn = false;
    bool paid = true;      // "Оплачено"; else "Не оплачено"

    // Whether any criterion is ticked (a vehicle place needs a vehicle).
    bool active() const;
};

struct IdName {
    int ID = 0;
    QString Name;
};

class TransExpenseStore {
public:
    explicit TransExpenseStore(AppContext& ctx) : m_ctx(ctx) {}

    // firmId 0: every firm the user may see. Without a filter the current
    // month onward in the current year and every expense not marked paid.
    QList<TransExpenseRow> List(int firmId, const std::optional<TransExpenseFilter>& filter);
    // The expenses of the IDs as they are stored now, by date (those
    // deleted meanwhile are not there).
    QList<TransExpenseRow> Rows(const QList<int>& ids);
    std::optional<TransExpense> Load(int id);
    // The card's checks, then the row and a log row; a new row gets its key
    // in e.ID. A vehicle that is no longer active is stored as the storage.
    Refusal Save(TransExpense& e);
    // Needs ACCESS_OPERATION_TRANSEXPEN_DEL; the attached files stay.
    Refusal Delete(int id, const QString& title);

    // The active transport cost types by name.
    QList<IdName> Kinds();
    // The active vehicles as "Марка [Номер]", by make and number.
    QList<IdName> Vehicles();
    // The pick lists: suppliers ("Поставщик — Контакт"), titles, persons.
    QStringList Suppliers();
    QStringList Titles();
    QStringList Persons();

private:
    QList<TransExpenseRow> rows(const SqlCondition& where);
    QStringList distinct(const QString& column);
    AppContext& m_ctx;
};

namespace trans_expense_texts {
inline const QString NoSupplier = QStringLiteral("Не заполнен <b>Поставщик</b>.");
inline const QString NoKind = QStringLiteral("Не выбран <b>Тип расхода</b>.");
inline const QString NoTitle = QStringLiteral("Не заполнено <b>Наименование</b>.");
inline const QString NoVehicle = QStringLiteral("Не выбран <b>Транспорт</b>.");
inline const QString NoCost = QStringLiteral("Не указана <b>Стоимость</b>.");
}  // namespace trans_expense_texts

}  // namespace kv
