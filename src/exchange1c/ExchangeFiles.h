// The exchange files of the accounting program: counterparties (clients or
// performers), the client payment documents and the performers' transport
// services (purchases). Written as XML 1.0 in UTF-8, no attributes, one
// element a line: a leaf element with its value on one line, a parent's tags
// on lines of their own, one tab a level, lines ending with CR LF; a line
// break inside a value is written as a character reference, so that a leaf
// stays on its line. Read back by an XML parser: character references come
// back as the characters they stand for, and a file that is no well-formed
// XML is refused with the line and column where it breaks.
//
// Documents are told apart by their kind and their whole number text (a
// "15/1" and a "151" are two documents); each keeps its own tax. Money is
// written with a decimal comma and read with a comma or a point; dates are
// dd.mm.yyyy.
#pragma once

#include "platform/db/Money.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <stdexcept>

namespace kv::exchange1c {

// The sixteen values of a counterparty, in the order of the file.
enum CounterpartyField {
    C_Name, C_Fullname, C_Group, C_INN, C_KPP, C_OGRN, C_OKPO, C_Address, C_FactAddress, C_PostAddress,
    C_Phone, C_Mail, C_BankAccount, C_BankName, C_CorAccount, C_BIK, CounterpartyFieldCount
};

struct Counterparty {
    std::array<QString, CounterpartyFieldCount> f;
    QString& operator[](int i) { return f[std::size_t(i)]; }
    const QString& operator[](int i) const { return f[std::size_t(i)]; }
    friend bool operator==(const Counterparty&, const Counterparty&) = default;
};

// The element names of the counterparty values.
const QList<QString>& CounterpartyTags();

// One line of a document or a purchase.
struct ExchangeLine {
    QString service, description, unit, count, price, sum, tax;
    friend bool operator==(const ExchangeLine&, const ExchangeLine&) = default;
};

// Document kinds: 1 invoice, 2 VAT invoice, 3 act, 4 universal transfer
// document.
struct ExchangeDocument {
    int kind = 1;
    QString number;           // prefix, number and postfix
    QString date;             // dd.mm.yyyy
    QString payerInn, payerKpp;
    QString contractNumber, contractDate;
    QString payer;
    QString total;            // "1500,00"
    QString responsible;
    QString byInvoice;        // acts and transfer documents: the invoice of their orders
    QList<ExchangeLine> lines;
    friend bool operator==(const ExchangeDocument&, const ExchangeDocument&) = default;
};

struct ExchangePurchase {
    QString number, date, supplierInn, supplierKpp, supplier, total, responsible;
    QString vatInvoiceNumber, vatInvoiceDate, actNumber, actDate, invoiceNumber, invoiceDate;
    QString contractNumber, contractDate;
    QList<ExchangeLine> lines;
    friend bool operator==(const ExchangePurchase&, const ExchangePurchase&) = default;
};

// ---- Writing -------------------------------------------------------------------

QByteArray WriteCounterparties(const QList<Counterparty>& list);
// A transfer document is written as the caller hands it: either as one Акт
// carrying УПД 1 (doubled false) or as a СчетФактура and an Акт of the same
// content, see DocumentElements.
QByteArray WriteDocuments(const QList<ExchangeDocument>& list, bool doubleTransfer);
QByteArray WritePurchases(const QList<ExchangePurchase>& list);

// The elements a document is written as: {kind element, with УПД 1}. A
// transfer document with doubling on and a tax other than "0" becomes a VAT
// invoice and an act; otherwise an act that says УПД 1 only when doubling
// is off.
struct DocumentElement {
    QString name;
    bool transferMark = false;
};
QList<DocumentElement> DocumentElements(int kind, bool doubleTransfer, const QString& tax);

// Money as the files write it: two decimals, a decimal comma.
QString MoneyText(Money m);
// A sum as the files hold it ("1 500,00", "1500.5", "-3") to money; false
// when it is no amount.
bool ParseMoney(const QString& text, Money* m);

// ---- Reading -------------------------------------------------------------------

class ExchangeFileError : public std::runtime_error {
public:
    ExchangeFileError(qint64 line, qint64 column, const QString& text)
        : std::runtime_error(text.toStdString()), m_line(line), m_column(column), m_text(text) {}
    qint64 line() const { return m_line; }
    qint64 column() const { return m_column; }
    const QString& text() const { return m_text; }
    // "Строка 12, позиция 5: …" for the user.
    QString html() const;

private:
    qint64 m_line, m_column;
    QString m_text;
};

enum class FileKind { Unknown, Counterparties, Documents, Purchases };

// A document as the import reads it: kind, number, date, payer and its key,
// total, each line's sum, tax and contract.
struct ReadDocument {
    int kind = 1;
    QString number, date, payer, payerKey, total, contractNumber, contractDate, tax;
    QStringList sums;
    friend bool operator==(const ReadDocument&, const ReadDocument&) = default;
};

struct ExchangeFile {
    FileKind kind = FileKind::Unknown;
    QList<Counterparty> counterparties;
    // Documents in the order of their numbers (numeric part, then the whole
    // text), kinds 1 to 4 within one number; two of one kind and number are
    // one document, the later values over the earlier, the line sums of both.
    QList<ReadDocument> documents;
    // Whole documents of the file, in file order (a transfer document's
    // kind is 4 when it says УПД 1).
    QList<ExchangeDocument> fullDocuments;
    QList<ExchangePurchase> purchases;
};

// Reads a file of any kind. Throws ExchangeFileError for bytes that are no
// well-formed XML, a root the exchange does not know, a document without a
// number, a date that is no dd.mm.yyyy date, an amount that is no amount or
// a tax other than "0", "0%" or a whole number.
ExchangeFile ReadExchangeBytes(const QByteArray& bytes);

}  // namespace kv::exchange1c
