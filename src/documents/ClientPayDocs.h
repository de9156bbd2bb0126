// What the client payment-documents dialog reads and does, without a
// window: the clients and firm values it offers, the orders a choice
// covers (the running count, the page of orders to tick), the package made
// from orders chosen in the journal, and the issue run that checks the
// choice and has the document engine make each ticked kind.
#pragma once

#include "documents/PDUnit.h"
#include "platform/db/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace kv {

class AppContext;
struct DirectDocuments;

namespace db {
class Query;
}

// The kinds in the order of the dialog's boxes: 1 invoice, 2 VAT invoice,
// 3 act, 4 universal transfer document.
inline constexpr int kPayDocKinds = 4;

struct PayDocsClient {
    int id = 0;
    QString name;      // Организация
    QString innKpp;    // ИННКПП
    bool detailed = false;     // Детально
    bool limitAction = false;  // LimitAction = 1
};

// What picks the orders of a package: the count, the order page and the
// issue use the same conditions.
struct PayDocsSelection {
    int firmId = 0;
    int clientId = 0;
    QDate begin, end;                        // the start of the orders, both days included
    std::array<bool, kPayDocKinds> kinds{{true, true, true, true}};
    bool onlyCashless = false;               // pay types 1 and 2
    bool onlyUnpaid = false;
    bool needOrderCheck = false;             // only the orders ticked by hand
    QList<int> ticked;                       // those orders
};

// One row of the page "Заказы >".
struct PayDocsOrderRow {
    int id = 0;
    QString html;
    bool ticked = false;
};

struct PayDocsCount {
    int orders = 0;
    Money total;               // the sum of СуммаКлиенту
    int firstPayType = -1;     // Нал of the first order, -1 without orders
    int firstContract = 0;     // CltContract of the first order
};

// The values of the chosen firm the dialog loads.
struct PayDocsFirmValues {
    int firmId = 0;
    bool withoutNds = false;
    QStringList banks;          // item 0 the firm's own bank (or "Основной"), then its accounts
    QList<int> bankIds;         // 0 for item 0, then the accounts' IDs
    int bankIndex = 0;          // the firm's main account, else 0
    QString nds;                // the setting "НДС"
    int ndsRule = 1;            // "НДС_Правило" (0 without VAT)
    std::optional<bool> recountNds;
    bool commonNumber = false;  // "ОбщийНомер" = 1
    std::array<int, kPayDocKinds> next{};          // the next numbers of the year
    std::array<QString, kPayDocKinds> postfix;     // the postfix of the newest document of the year
    bool tarifMode = false;     // as the firm's newest document
};

struct PayDocsClientBanks {
    QStringList titles;  // item 0 the client's own bank (or "Основной"), then its accounts
    QList<int> ids;      // 0 for item 0
    int selected = 0;
};

// A package of orders chosen in the journal: one client and one firm.
struct PayDocsPackage {
    int clientId = 0;
    int firmId = 0;
    QString firmName;
    QList<int> orders;
    QDate begin, end;  // covers every order of the package
};

// One kind of an issue: the box, its number, postfix and date, detail and
// copies.
struct PayDocsKindChoice {
    bool on = false;
    QString number;
    QString postfix;
    QDate date;
    bool detail = false;
    int copies = 1;
};

struct PayDocsIssue {
    enum class Output { Show, Signed, Send, Print };

    PayDocsSelection selection;
    std::array<PayDocsKindChoice, kPayDocKinds> kinds;
    bool commonNumber = false;
    int payerId = 0;            // with payFace: the client that pays
    bool payFace = false;
    int nds = 0;
    int ndsRule = 1;
    bool withoutNds = false;
    bool recountNds = false;
    bool tarifMode = false;
    bool setClientPayment = false;
    bool setPaymentLimit = false;
    bool limitDateOption = false;
    QDate limitDate;
    int contractType = 1;       // 1 the main contract
    int bankId = 0;             // the firm's account (0 its own bank columns)
    int payerBankId = 0;        // the client's account
    Output output = Output::Show;
    bool invisible = false;     // "Не показывать документы" (only for Show)
};

struct PayDocsIssueResult {
    bool issued = false;                // false: stopped at a check, nothing stored
    QList<IssuedDocument> documents;    // in the order of issue
    QList<int> orders;                  // the orders of the package
    QString documentList;               // "Счет № 15; Акт № 15"
    DocumentCard missing;               // a party lacking requisites: its card to open
};

class ClientPayDocs {
public:
    explicit ClientPayDocs(AppContext& ctx);

    // "12 заказов" (Plural).
    static QString CountText(int n);
    // The label of a kind in the list of sent documents: "Счет № ".
    static QString KindLabel(int kind);

    // The active clients the user may see, by name.
    QList<PayDocsClient> Clients();
    // The own firms the user may work with: names and IDs, by name.
    QList<std::pair<int, QString>> Firms();
    // The firm of that name among them; 0 when there is none.
    int FirmId(const QString& name);
    // The firm's values in the year of today.
    PayDocsFirmValues FirmValues(int firmId);
    PayDocsClientBanks ClientBanks(int clientId);
    // The account number of the client's account of that item (item 0: the
    // client's own РС); "—" when empty.
    QString ClientAccount(int clientId, int bankId);
    // "Договор № 7/23 от 10.01.2023", or "—".
    QString ContractLabel(int clientId, int firmId, int contractType);
    // The contract kinds: "Основной", then the contract blanks.
    QStringList ContractTypes();

    // The period of the client's orders without an invoice (the first and
    // the last start); today to today when there is none.
    std::pair<QDate, QDate> PresetPeriod(int clientId, bool onlyCashless, bool onlyUnpaid);
    // The client's orders the choice covers, ignoring the hand-ticked list;
    // each ticked when its ID is in remembered.
    QList<PayDocsOrderRow> OrderRows(const PayDocsSelection& s, const QList<int>& remembered);
    PayDocsCount Count(const PayDocsSelection& s);
    // The orders an issue takes, by ID.
    QList<int> SelectOrders(const PayDocsSelection& s);

    // The package of the orders chosen in the journal. Orders of more than
    // one client or firm are refused with a message (nothing is dropped
    // silently); nothing when refused or when no order is given.
    std::optional<PayDocsPackage> PackageForOrders(const QList<qint64>& orders);

    // The issue run: checks the choice (messages through ctx.messages()),
    // then the engine issues each ticked kind, invoices, acts, VAT invoices,
    // transfer documents in that order. openOrderDocuments is called with an
    // order when the user asks to see its existing documents.
    PayDocsIssueResult Issue(const PayDocsIssue& issue, const std::function<void(int)>& openOrderDocuments = {});
    // The direct mode: the same checks of the firm, the client, the account
    // and the numbers, then the ticked kinds in the order 1, 2, 3, 4 for the
    // one amount of direct (an order between own firms, the journal's
    // orders, or an expense), issued by the firm and to the client chosen.
    // The period, the order selection, the tariffs and the payer are not used.
    PayDocsIssueResult IssueDirect(const PayDocsIssue& issue, const DirectDocuments& direct);

private:
    void addSelection(db::Query& q, const PayDocsSelection& s, bool kinds, bool orderCondition) const;
    bool explainEmpty(const PayDocsIssue& issue, const std::function<void(int)>& openOrderDocuments);
    bool clientVisible(int clientId);
    // Steps common to both modes: the firm, the client (and payer), the
    // period (withPeriod), the account question, the common number and the
    // numbers taken. False when stopped (the message shown).
    bool checkChoice(PayDocsIssue& issue, bool withPeriod);
    void setOutput(TPDForm& pd, const PayDocsIssue& issue) const;
    // The engine's messages of an issued document; false when it was not made.
    bool noteIssued(const IssuedDocument& doc);

    AppContext& m_ctx;
};

}  // namespace kv
