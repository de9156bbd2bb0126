// The document engine: builds the payment documents on the company's
// spreadsheet blanks. One per run, made with the run's context; it shows no
// window and no message of its own.
//
// A caller sets the public fields the document reads, calls LoadData for the
// issuing firm, then one document method per document:
//
//   TPDForm& pd = ...;
//   pd.NDS = 20; pd.NDSRule = NdsInside; pd.UseDetails = true;
//   pd.Firm_ID = firm; pd.Client_ID = client; pd.ContractType = 1;
//   pd.BeginDate = from; pd.EndDate = to; pd.NewDoc = true;
//   pd.LoadData();
//   const IssuedDocument doc = pd.CLT_DOC(1, 0, "", today);   // 0: the next number
//
// Failures come as DocumentError (title and HTML text for the message
// dialog); a failure stores nothing. Fields keep their values between calls:
// each caller sets every field the method it calls reads (Reset() puts them
// all back).
#pragma once

#include "documents/DocRoutines.h"
#include "platform/db/Money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace kv {

class AppContext;

namespace db {
class Database;
class Query;
}

namespace office {
class Workbook;
}

// The card of a party whose requisites a document lacks: the window that
// shows the refusal opens it for them to be filled.
struct DocumentCard {
    enum Kind { None, Firm, Client, Performer };
    Kind kind = None;
    int id = 0;
};

class DocumentError : public std::runtime_error {
public:
    DocumentError(QString title, QString html, DocumentCard card = {})
        : std::runtime_error(html.toStdString()), m_title(std::move(title)), m_html(std::move(html)), m_card(card) {}
    const QString& title() const { return m_title; }
    const QString& html() const { return m_html; }
    const DocumentCard& card() const { return m_card; }

private:
    QString m_title;
    QString m_html;
    DocumentCard m_card;
};

// What a document shows of a party (a firm, a client, a performer).
struct DocumentParty {
    QString name;  // as the party is known, for the message
    QString fullName, inn, address;
    QString bank, bik, account, corAccount;
};
// What a form must show of a party: always its full name and taxpayer
// number; its address (VAT invoice, transfer document); its bank (the
// invoice of the seller).
struct RequisitesNeed {
    bool address = false;
    bool bank = false;
};
// The requisites the party lacks, named as the card names them; empty when
// none.
QStringList MissingRequisites(const DocumentParty& party, RequisitesNeed need);
// Throws the refusal of the document when the party lacks any: the message
// names the party, its role ("продавца", "покупателя") and what is missing,
// and carries the card to open.
void RequireRequisites(const DocumentParty& party, RequisitesNeed need, const QString& role, DocumentCard card);

// The settings of the program that the documents read; Load takes them
// from the run's settings (user and global), tests set them directly.
struct DocumentOptions {
    // The order sequence "Очередность заказов": 1 by number, 2 by start,
    // 3 by end, 4 by creation, 5 by start grouped by client.
    int OrderPriority = 1;
    bool SilentClientOrderNumber = false;  // "Не использовать Клт № в документах"
    bool TarificationService = false;      // "Дополнительные услуги"
    bool PayDocByOrder = false;            // the order request is the basis of a one-order document
    QString FirstTarif = QStringLiteral("т");    // the units of the tonnage and volume tariffs
    QString SecondTarif = QStringLiteral("м3");
    int DayForPay = 3;                     // working days to pay when a client has no term
    QString ContractFullName;              // the label of the main contract ("" = "Договор")

    static DocumentOptions Load(AppContext& ctx);
};

// The extra condition on the orders of a document (in place of a text of
// SQL): the orders of a stored document of the kind, or a list of orders.
struct OrderCondition {
    int DocumentID = 0;    // the orders linked to this stored document of the kind
    QList<int> OrderIDs;   // only these orders
    bool isEmpty() const { return DocumentID == 0 && OrderIDs.isEmpty(); }
};

// What one order gives the line-text templates.
struct ServiceStringData {
    QDateTime OrderBeginDate, OrderEndDate;
    QString Load, Unload;
    QString AutoType, AutoName, AutoNumber;
    QString Driver;
    int OrderID = 0;
    QString Gruz;
    bool Freight = false;
    int TotalTime = 0;  // minutes
    double Mileage = 0, Tonnage = 0, Volume = 0;
};

// One line of a document's table.
struct DocumentLine {
    enum class Kind { Order, Hours, Kilometres, Tonnes, Cubes, Expense, Service, Summary };
    Kind kind = Kind::Order;
    QString text;
    QString quantityText;                 // "1", "—" (written as text)
    std::optional<double> quantity;       // a number instead (tariffs, services)
    bool quantityTwoDecimals = false;     // a service's quantity that is no whole number
    QString unit;
    bool centred = false;                 // quantity and unit are "—"
    Money price, sum;
    // The line as a VAT invoice shows it: the amount with the VAT, the VAT
    // in it (none when vatFree) and the code of the unit.
    Money gross, vat;
    bool vatFree = false;
    QString unitCode;
    // A tariff's price of one unit without the VAT: the quantity shown is
    // rounded, so the net amount over it would not be the tariff.
    std::optional<Money> unitNet;
};

// One amount the money of a document is made of: an order's part, an
// expense, a service, or the whole (a summary document). Its VAT is inside
// it, or added on top of it under the rule "on top"; line is the index of
// the line that shows it (-1: shown by tariff lines of their own, which do
// not count).
struct DocumentAmount {
    Money amount;
    bool vatBearing = true;
    int line = -1;
};

// A document as the sheet shows it.
struct PaymentDocument {
    int DocType = 1;
    int ID = 0;              // Платежи.ID (0 for a rebuilt document that was not stored)
    int DocNum = 0;
    QString Postfix;
    QDate DocDate;
    QString Prefix;          // the firm's number prefix of the kind
    QString ContractReference;
    QList<int> OrderIDs;
    QList<DocumentLine> lines;
    QList<DocumentAmount> Amounts;  // what the totals are made of (DocumentMoney.h)
    int CurrencyID = 1;      // 1 (or less) roubles
    QString CurrencyName;    // "" for roubles
    Money Total;             // the sum of the amounts (with the VAT on top under rule 2)
    Money TotalRow;          // the total row: net of the VAT under rule 1
    Money Vat;
    Money VatBase;           // the part of the amounts that bears VAT
    bool NoVat = false;      // "Без налога (НДС)"
    QString VatLabel;        // "В том числе НДС (20%):", "НДС (20%):", "Без налога (НДС)"
    QString CountLine;       // "Всего наименований 2, на сумму 5000,00 руб."
    QString WordsLine;       // the total in words [+ ", в т.ч. НДС: " + the VAT in words]
    // The counterparty lines of the header.
    QString BuyerLine;
};

// The document's number as its title shows it: the prefix, the number and
// the postfix; a document without a number (0, a letter designation) is
// named by its prefix and postfix alone.
QString DocumentNumberText(const PaymentDocument& doc);

struct IssuedDocument {
    bool issued = false;     // false: no order qualified, nothing was made
    PaymentDocument document;
    QString file;            // the file shown, saved for sending, or "" (printed, invisible)
    // The document is stored but could not be shown, printed or saved: why
    // (HTML, under the title "Ошибка").
    QString outputError;
    // Made, but not as asked: the signed blank was missing and the plain
    // one was used (HTML, under the title "Информация").
    QString notice;
};

// The folder of the user's data folder the payment documents are kept in.
inline const QString kPaymentDocumentsFolder = QStringLiteral("ПД");

struct VatInvoiceHeader;
struct UpdTransfer;
struct DocumentKindNames;

class TPDForm {
public:
    explicit TPDForm(AppContext& ctx);
    ~TPDForm();
    TPDForm(const TPDForm&) = delete;
    TPDForm& operator=(const TPDForm&) = delete;

    AppContext& ctx() const { return m_ctx; }

    // ---- Public fields --------------------------------------------------------

    int NDS = 0;             // VAT rate, percent
    int NDSRule = 0;         // NdsInside, NdsApart, NdsOnTop
    bool NewDoc = false;     // issue (store, link, log); false: rebuild through AddCond
    bool WithoutNDS = false;
    bool RecountNDS = false; // the VAT once from the total
    bool UseDetails = false; // one line per order (with its expenses and services)
    // CLT_MONEY: the detail to use in place of the stored document's.
    std::optional<bool> DetailsOverride;
    bool OnlyCashless = false;
    bool OnlyUnpaid = false;
    bool SetClientPayment = false;
    bool SetPaymentLimit = false;
    bool TarifMode = false;  // lines by tariff
    bool Signed = false;     // the signed blank ("_печать")
    bool ToPrint = false;
    bool ToSend = false;
    bool Invisible = false;
    bool SetPaymentLimitUserDate = false;
    int Firm_ID = 0;
    int ContractType = 1;    // 1 the main contract, 2... the kinds of the contract list
    int Bank_ID = 0;         // 0 the firm's own bank columns, < 0 its main account, > 0 that account
    int PayerBank_ID = 0;
    int ByOrderID = 0, ByExpenID = 0;
    int Client_ID = 0;
    int PayFace_ID = 0;      // the payer when another client pays
    int Worker_ID = 0, Disp_ID = 0, Auto_ID = 0, Driver_ID = 0, Sub_ID = 0;
    QDate BeginDate, EndDate;
    QDate PaymentLimitUserDate;
    Money DirDocSum;
    int PDCopy1 = 0, PDCopy2 = 0, PDCopy3 = 0, PDCopy4 = 0;
    Money HRPrice, KMPrice, TTPrice, VLPrice;
    QString ServiceString;
    OrderCondition AddCond;
    QString FileMark;        // "_печать" for the signed blank
    QString CurFirm;
    // The files saved with ToSend, for the e-mail composer's attachments.
    QStringList FileList;
    DocumentOptions Options;

    // ---- Firm-document state (LoadData, GetPersonal, GetServiceString) -----

    QString CurServiceTitle = QStringLiteral("Транспортные услуги");
    QString CurMeasureName = QStringLiteral("услуга");
    QString CurMeasureCode = QStringLiteral("—");
    QString CurQuantity = QStringLiteral("1");
    QString CurRequisites = QStringLiteral("111111111");
    QDate CurLimitDate;

    // The widths in pixels of the line measurers: the text columns of the
    // invoice, the VAT invoice, the act and the transfer document; ПД.ini
    // [Ширина] may set them.
    int TempWidth = 320, Temp_FWidth = 217, Temp_F21Width = 231, Temp_AWidth = 360, Temp_UWidth = 194;

    // Every public field back to its value at creation (Options stay).
    void Reset();

    // ---- Frame ----------------------------------------------------------------

    // Reads the widths of ПД.ini in the data folder; a missing or damaged
    // file keeps the built-in widths. Done once by the constructor.
    void FormCreate();
    // Loads the firm Firm_ID: the firm-document state and the seller's
    // requisites (ctx().extractData()).
    void LoadData();
    // The summary-line title of Client_ID: its wording preset's title, else
    // the firm's ServiceTitle.
    void GetPersonal();
    // The ORDER BY of order lists by Options.OrderPriority.
    QString CurPriority() const;
    // The payment due date from FromDate: the client's (performer's) own
    // working days, or Options.DayForPay; kept in CurLimitDate.
    QDate GetClientLimitDate(const QDate& FromDate, int client);
    QDate GetWorkerLimitDate(const QDate& FromDate, int worker);
    // The prices of an order: the client's price list for the vehicle type,
    // else the order's tariff, else the vehicle type's own prices.
    void GetTarifs(int OrderID);
    // The VAT of a stored client document (0 without VAT), by the rule it
    // was issued with (the engine's NDSRule for a document stored without
    // one) and counted as the document's totals count it: each order's
    // amount (in the client's currency where the document of its kind
    // takes that) with its VAT, on a detailed document less its included
    // expenses, each with its own VAT (none for a kind without), and its
    // services with a quantity (Options.TarificationService); the orders
    // of a summary document as one amount; and with RecountNDS the VAT of
    // the amounts taken together.
    Money GetNDSSumm(int PD_ID);
    // The same of many documents, by document ID, read in a few statements
    // whatever their number.
    QHash<int, Money> GetNDSSumms(const QList<int>& ids);

    // ---- Line texts -----------------------------------------------------------

    // The line text of one order for a document kind (1..4 client, 11..14
    // performer) into ServiceString; a preset with a unit changes the unit.
    void GetServiceString(int PDType, const ServiceStringData& order);
    // The same line text as the accounting exchange writes it: the parties
    // and the contract's firm are the order's own, the template's firm is
    // templateFirm; the unit is left alone, an empty template stays empty,
    // "$ЗАКАЗ$" is the order's number (else its ID) for every kind,
    // "$КЛТ_N$" falls back to the ID, and the trailing "; " of the address
    // lists go while inner empty items stay. Nothing of the engine changes.
    QString ExchangeServiceString(int PDType, const ServiceStringData& order, int templateFirm);
    // The payment purpose of an order for its performer.
    QString GetPaymentPurpose(int OrderID);
    // The act (or transfer document) of the orders of a client invoice, and
    // of a performer invoice: "15а от 05.03.2023"; "" when none. kind, when
    // given, gets the kind of the document named: 3 an act, 4 a transfer
    // document, 0 none.
    QString GetClientInvoiceActs(int InvoiceID, int* kind = nullptr);
    QString GetWorkerInvoiceActs(int InvoiceID, int* kind = nullptr);

    // ---- Client payment documents ----------------------------------------------

    // Issues (NewDoc) or rebuilds one client document of the kind (1
    // invoice, 2 VAT invoice, 3 act) and puts it out by the output switches. DocNum 0 (or less)
    // takes the next number of the firm's numbering for the kind and the
    // year of DocDate, inside the transaction that stores the document; a
    // number given must be free there. Nothing qualifying: issued false.
    // A rebuild of a stored document (AddCond.DocumentID) takes the VAT
    // rate, the detail and the tariff mode it was issued with.
    IssuedDocument CLT_DOC(int DocType, int DocNum, const QString& Postfix, const QDate& DocDate);
    // The lines and money of the stored client document AddCond.DocumentID
    // of the kind as its orders and its stored VAT, rule, detail and tariff
    // mode give them now; nothing is built, stored or put out. None when no
    // order qualifies.
    std::optional<PaymentDocument> CLT_MONEY(int DocType);

    // ---- Documents of the firm for one amount ----------------------------------

    // Issues (NewDoc) or rebuilds one document of the kind (1 invoice, 2 VAT
    // invoice, 3 act, 4 transfer document) from the firm Firm_ID to the
    // client Client_ID for the one amount DirDocSum (the VAT inside it
    // under the rules "inside" and "apart", net of it "on top"): an order
    // one own firm carried out for another (ByOrderID, -1 for several), or
    // an expense of an order (ByExpenID, the kind of the expense). One line;
    // no order is linked. DocNum 0 (or less) takes the next number as
    // CLT_DOC does. A rebuild of a stored document (AddCond.DocumentID)
    // takes its amount, VAT, rule, detail and subject from the row.
    IssuedDocument DIR_DOC(int DocType, int DocNum, const QString& Postfix, const QDate& DocDate);

    // The active client that stands for the own firm FirmID, found by the
    // firm's INN, or made from the firm's requisites: into Client_ID. The
    // seller's requisites (ctx().extractData()) then hold that firm: the
    // caller loads the issuing firm (LoadData) before a document.
    void GetFirmAsClient(int FirmID);

    // The contract reference of the current client, firm and ContractType
    // for the orders given (a one-order document may name its request).
    QString ContractReference(const QList<int>& orders);

private:
    struct OrderRow;
    struct LineRules;
    QString serviceText(int PDType, const ServiceStringData& order, const LineRules& rules);
    // The orders a document of the kind takes: locked until the issuing
    // transaction ends (on the server), and read.
    void lockOrders(int kind);
    // The VAT rate (or none), rule, detail and tariff mode the stored
    // document AddCond.DocumentID was issued with, into the fields.
    void readStoredSettings(int DocType);
    QList<OrderRow> selectOrders(int kind);
    void addOrderConditions(db::Query& q, int kind) const;
    static QList<OrderRow> readOrderRows(db::Query& q);
    void collectLines(const QList<OrderRow>& orders, PaymentDocument& doc);
    // An invoice is issued as paid (SetClientPayment) only for a user with
    // the right to mark invoices paid; for anybody else the switch is
    // passed over.
    bool marksPaid(int DocType) const;
    // The lines' money and the totals (FinishDocumentMoney).
    void finishMoney(PaymentDocument& doc) const;
    // The blank of the kind (with the signed one first when FileMark asks
    // for it); a notice in result when the signed one is missing.
    void openBlank(const QString& blank, IssuedDocument& result, std::optional<office::Workbook>& book);
    // The first sheet named and filled for the document and its buyer
    // (m_buyer).
    void fillSheet(office::Workbook& book, PaymentDocument& doc);
    void storeFirmDocument(PaymentDocument& doc);
    // A stored firm document's values into the fields.
    void loadFirmDocument(int DocType);
    void wordAmounts(PaymentDocument& doc);
    void store(PaymentDocument& doc);
    // Puts the document out by the output switches; its file is named
    // with names.filePrefix.
    QString output(office::Workbook& book, const PaymentDocument& doc, const DocumentKindNames& names);
    // After the document is stored: the sheet count of a universal transfer
    // document, then the output into result.file; a failed output goes to
    // result.outputError (the document stays stored).
    void putOut(office::Workbook& book, const PaymentDocument& doc, const DocumentKindNames& names, IssuedDocument& result);
    // The header of a VAT invoice: the parties, and what its orders give
    // (the consignor and consignee of a one-order document, the payment
    // of a rebuilt one, the act that shipped them).
    VatInvoiceHeader vatInvoiceHeader(const PaymentDocument& doc);
    VatInvoiceHeader updHeader(const PaymentDocument& doc);
    UpdTransfer updTransfer(const PaymentDocument& doc);
    // Refuses a document of the kind whose seller (the firm loaded) or
    // buyer (m_buyer) lacks what the form must show.
    void checkParties(int DocType);
    QString firmPrefix(int kind);

    AppContext& m_ctx;
    int m_buyer = 0;  // the client shown as the buyer by the current run
};

// The text of an order's information position of the code ("$ГО$",
// "$КОНТРАКТ$"): "" when the order has none.
QString OrderInfoPosition(db::Database& db, int orderId, const QString& code);

// The sheet count of a universal transfer document of two or more sheets
// and its page heading, from the document as it prints (LibreOffice; one
// sheet when it cannot be made).
void NumberUpdSheets(AppContext& ctx, office::Workbook& book, const PaymentDocument& doc);

// The VAT rule stored with a document (the current row of q, which reads
// the column NDSRule); fallback for a document stored without one.
int StoredNDSRule(db::Query& q, int fallback);

// The next number of a kind of client document in the numbering of a firm
// (its own and the firms of its Numeration list) for the year: the largest
// number plus one, 1 when there is none. Run it inside the transaction that
// stores the document, after LockNumbering.
int NextDocNumber(db::Database& db, int kind, int firmId, int year);
// Whether a number with that postfix is taken in the numbering.
bool DocNumberTaken(db::Database& db, int kind, int firmId, int year, int number, const QString& postfix);
// Holds the numbering of every firm until the transaction ends: on the
// server the rows of Фирмы are locked (in ID order); the file database's
// transaction holds its write lock already. The first statement of the
// transaction, which on the server reads committed data
// (Isolation::ReadCommitted), so that what it reads afterwards is current.
void LockNumbering(db::Database& db);
// The firms whose documents share one numbering with the firm (itself
// included).
QList<int> NumberingFirms(db::Database& db, int firmId);

// The blank, sheet title, file prefix and log text of a client document
// kind (1 invoice, 2 VAT invoice, 3 act, 4 transfer document).
struct DocumentKindNames {
    QString blank, sheetTitle, filePrefix, logText;
};
DocumentKindNames ClientDocumentNames(int kind);
// The blank's name of a client document kind for its date: the VAT invoice
// and the transfer document have a form before 1 July 2021 and one from it.
QString ClientDocumentBlank(int kind, const QDate& date);
// Whether a VAT invoice or transfer document of that date takes the form of
// 1 July 2021.
bool VatInvoiceForm2021(const QDate& date);
// The firm-document names of a kind: sheet title, file prefix and log text.
DocumentKindNames FirmDocumentNames(int kind);

}  // namespace kv
