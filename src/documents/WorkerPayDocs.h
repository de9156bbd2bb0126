// What the performer documents wizard reads and does, apart from its
// window: the performers and accounts it offers, the period of a
// performer's open orders, the orders it lists and counts, the next numbers
// it proposes, the options it remembers per firm, and the issue of a
// package of documents in one transaction.
#pragma once

#include "documents/PDWorkerDoc.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>

namespace kv {

class AppContext;

namespace db {
class Database;
}

struct WorkerChoiceRow {
    int ID = 0;
    QString Name, InnKpp;
    bool WithoutVat = false;
    bool LimitAction = false;
};

// An account to choose: item 0 is the card's own ("Основной" or the bank's
// name), then the active rows of Банки.
struct AccountChoice {
    QStringList titles;
    QList<int> ids;      // 0 for item 0
    int current = 0;     // the last main account, else 0
};

// The order of the orders page.
struct WorkerOrderItem {
    int ID = 0;
    QString text;  // "<b>№ 12</b> — 14.03.2023  (A—B) — <b>4 000,00 руб.</b>"
};

// What the wizard has chosen: the issue's whole input.
struct WorkerDocsChoice {
    int firmId = 0;
    int workerId = 0;
    int payFaceId = 0;            // 0: the performer itself
    int subId = 0;                // a subcontracted row (single-row mode)
    int contractType = 1;
    int bankId = 0, payerBankId = 0;
    QDate begin, end;
    bool onlyCashless = false, onlyUnpaid = false;
    bool pickOrders = false;      // only the ticked orders
    QList<int> ticked;
    struct Kind {
        bool on = false;
        int number = 0;
        QString postfix;
        QDate date;
        int copies = 1;
    };
    std::array<Kind, 4> kinds{};  // invoice, VAT invoice, act, transfer document
    bool commonNumber = false;
    int nds = 20;
    int ndsRule = NdsApart;
    bool withoutNds = false;
    bool recountNds = false;
    bool setClientPayment = false;
    bool setPaymentLimit = false;
    bool limitUserDate = false;
    QDate limitDate;
    enum class Output { Show, Print, Send };
    Output output = Output::Show;
    bool invisible = false;
};

struct WorkerDocsIssue {
    QList<IssuedDocument> documents;  // in the order made: 1, 3, 2, 4
    QStringList files;                // saved for sending
    QString description;              // "Счет № 12; Акт № 12"
    QList<int> orders;                // the orders documented
};

class WorkerPayDocs {
public:
    explicit WorkerPayDocs(AppContext& ctx) : m_ctx(ctx) {}

    QList<WorkerChoiceRow> ActiveWorkers();
    // The active own firms the user may work for, by name.
    QStringList FirmNames();
    // The firms of the user's data scope; empty: every firm.
    QList<int> UserFirms() const;
    // The active firm of the name, 0 when none.
    int FirmID(const QString& name);
    AccountChoice FirmBanks(int firm);
    AccountChoice WorkerBanks(int worker);
    // The account number shown under the performer's account choice.
    QString WorkerAccountText(int worker, int bankId);
    // "Основной" and the contract kinds of the contract blanks.
    QStringList ContractTypes();
    // "Договор № 12 от 01.02.2023", "—" when there is none.
    QString ContractText(int worker, int firm, int type);
    // The earliest and latest start of the performer's orders without a
    // performer invoice; today for both when there is none.
    std::pair<QDate, QDate> OpenPeriod(int worker, bool onlyCashless, bool onlyUnpaid);
    // The orders of the orders page.
    QList<WorkerOrderItem> Orders(const WorkerDocsChoice& c);
    // The count line: the number of orders, their sum, and what the first
    // order says of the VAT and the contract type.
    struct Count {
        int orders = 0;
        Money sum;
        bool zeroVat = false;
        int contractType = 0;  // WrkContract of the first order (0 or 1: the main one)
    };
    Count CountOrders(const WorkerDocsChoice& c);
    // "1 заказ", "3 заказа", "11 заказов".
    static QString CountWord(int n);

    // The orders of a journal selection that one package takes: the
    // performer and the firm of the first, the later ones of the same
    // performer and firm; the period from the earlier of today and the
    // first start to the latest start. mixed: the selection also holds
    // orders of another performer or firm (the package is then refused).
    struct Selection {
        int worker = 0;
        int firm = 0;
        QList<int> orders;
        QDate begin, end;
        bool mixed = false;
    };
    Selection SelectionOf(const QList<qint64>& orders);

    // The next number and the last postfix of each kind for the performer
    // in the year of today.
    void ProposeNumbers(WorkerDocsChoice& c);

    // The options of a firm remembered in properties.ini, section
    // PD_FIRM_<id>: the kinds, the copies and the two conditions; and the
    // VAT and numbering settings of the whole program.
    void LoadFirmOptions(WorkerDocsChoice& c);
    void SaveFirmOptions(const WorkerDocsChoice& c);

    // Issues the ticked kinds in the order 1, 3, 2, 4: every check first
    // (firm, performer, payer, numbers, orders), then one transaction for
    // the whole package, then the documents put out. A refusal or a
    // failure throws DocumentError and leaves no document stored.
    WorkerDocsIssue Issue(WorkerDocsChoice c, TPDForm& pd);

private:
    void addPeriod(db::Query& q, const WorkerDocsChoice& c) const;
    void addKindLines(db::Query& q, const WorkerDocsChoice& c, const QString& table) const;
    // The orders of the period (the ticked ones when picked) not yet paid to
    // the performer; {0} when there are none.
    QList<int> unpaidOrders(const WorkerDocsChoice& c);

    AppContext& m_ctx;
};

// The kind's name in the messages and the mail: "Счет", "Сч-ф", "Акт", "УПД".
QString WorkerKindShortName(int kind);

}  // namespace kv
