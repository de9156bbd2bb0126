// The debtor and creditor reports: what each chosen client still has to pay
// for its orders, or what the company still has to pay each chosen
// performer for orders and subcontracted stages, laid out in a workbook.
#pragma once

#include "platform/db/Money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

enum class DebtSide { Debtor, Creditor };

struct DebtOptions {
    bool allPeriod = true;         // "За весь период"
    bool finalOrder = false;       // "Только завершенные заказы"
    bool accountExists = false;    // "Только с выписанным счетом"
    bool usePayLimit = true;       // "Учитывать срок оплаты"
    bool onlyWithPayLimit = false; // "Только со сроком оплаты"
    bool maxDebt = false;          // "Максимальный долг"
    bool showZero = false;         // "Показывать нулевые"
    bool allFirms = false;
    int firmId = 0;
    QDate begin, end;
};

struct DebtParty {
    int id = 0;
    QString name;
    Money maxDebt;
    int managerId = 0;
};

struct DebtRow {
    QString name;
    Money balance;
    Money maxDebt;
    QString manager;
};

struct DebtReport {
    QList<DebtRow> rows;
    Money total;
    QString periodText;   // "за весь период", "за период с … по …", "за …"
    QDate reference;      // "по состоянию на"
};

class DebtReports {
public:
    DebtReports(AppContext& ctx, DebtSide side);

    DebtSide side() const { return m_side; }
    QString Caption() const;

    // The active counterparties (clients within the user's scope), by name.
    QList<DebtParty> Parties();
    // The balance of one counterparty at the reference moment.
    Money Balance(int id, const DebtOptions& o, const QDateTime& reference);
    // The report of the chosen counterparties, in the order given.
    DebtReport Build(const QList<DebtParty>& chosen, const DebtOptions& o);
    // The report's workbook.
    office::Workbook Workbook(const DebtReport& report, const DebtOptions& o) const;
    // The audit line of a run.
    QString LogAction() const;

private:
    AppContext& m_ctx;
    DebtSide m_side;
};

}  // namespace kv
