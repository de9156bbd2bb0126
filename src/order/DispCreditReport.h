// "Кредиторская задолженность по диспетчерам": what the company still owes
// each chosen dispatcher — the dispatcher's pay over the dispatcher's orders
// not yet paid to the dispatcher, less the part payments made for them —
// for all time or for the orders that started in a period, laid out in a
// workbook.
#pragma once

#include "platform/db/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

struct DispCreditOptions {
    bool allPeriod = true;    // "За весь период"
    bool finalOrder = false;  // "Только завершенные заказы"
    bool showZero = false;    // "Показывать нулевые"
    bool allFirms = false;    // "По всем фирмам"
    int firmId = 0;           // the performer-side own firm otherwise
    QDate begin, end;
};

struct DispParty {
    int id = 0;
    QString name;
};

struct DispCreditRow {
    QString name;
    Money debt;
};

struct DispCreditData {
    QList<DispCreditRow> rows;
    Money total;          // of every chosen dispatcher, shown or not
    QString periodText;   // "за весь период", "за период с … по …", "за …"
    QDate reference;      // "по состоянию на"
};

class DispCreditReport {
public:
    explicit DispCreditReport(AppContext& ctx);

    static QString Caption() { return QStringLiteral("Кредиторская задолженность"); }
    static QString LogAction() { return QStringLiteral("Отчет по кредиторской задолженности по диспетчерам"); }

    // Every dispatcher, by name.
    QList<DispParty> Dispatchers();
    // What is owed to one dispatcher (negative when part payments exceed
    // the pay).
    Money Debt(int dispatcher, const DispCreditOptions& o);
    // The report of the chosen dispatchers, in the order given.
    DispCreditData Build(const QList<DispParty>& chosen, const DispCreditOptions& o);
    office::Workbook Workbook(const DispCreditData& data) const;

private:
    AppContext& m_ctx;
};

}  // namespace kv
