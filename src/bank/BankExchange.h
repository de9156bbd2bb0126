// The exchange files of the bank's client program: plain text in
// windows-1251 (or in the encoding of a byte-order mark it starts with; a
// statement in UTF-8 without the mark or in the DOS code page is refused,
// not read as windows-1251),
// lines parted by CR LF, first line "1CClientBankExchange", then header
// keys, payment sections "СекцияДокумент=<kind>" .. "КонецДокумента",
// account sections "СекцияРасчСчет" .. "КонецРасчСчет" and "КонецФайла".
//
// The reader takes from every payment section of the kinds a side accepts
// one statement row; every key is read within its own section (a key a
// section lacks is empty, never the previous section's value), keys the
// program does not know are passed over. A file broken inside its sections
// is refused as a whole with the line where it breaks, so that nothing of
// it is booked.
//
// The writer makes the payment orders the bank's program loads.
#pragma once

#include "platform/db/Money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <stdexcept>

namespace kv::bank {

// Whose payments a statement is read for: the clients' incoming ones (the
// payer is the counterparty) or the company's outgoing ones to performers
// (the recipient is).
enum class Side { Client, Worker };

inline const QString kExchangeMark = QStringLiteral("1CClientBankExchange");

// One payment of a statement.
struct StatementRow {
    QString number;      // "Номер="
    QString date;        // "Дата=", or "ДатаСписано=" when it has a value
    QString issued;      // "Дата=" itself: the payment order's own date
    QString amountText;  // "Сумма=" as written
    Money amount;
    bool amountIsNumber = false;
    QString inn;       // the payer's (recipient's) INN
    QString name;      // the payer's (recipient's) name
    QString purpose;   // "НазначениеПлатежа=", "…1=" in its place, "…2=" appended
    int line = 0;      // the line of "КонецДокумента"
    friend bool operator==(const StatementRow&, const StatementRow&) = default;
};

struct Statement {
    bool isStatement = false;  // its first line is the exchange mark
    QString createdDate;       // "ДатаСоздания=" (at most 12 characters)
    QString createdTime;       // "ВремяСоздания=" (at most 8)
    QList<StatementRow> rows;  // in file order
    // The statement's identity: both header keys have a value.
    bool hasIdentity() const { return !createdDate.isEmpty() && !createdTime.isEmpty(); }
};

// A file that breaks the format inside its sections.
class StatementError : public std::runtime_error {
public:
    StatementError(int line, const QString& what)
        : std::runtime_error(what.toStdString()), m_line(line), m_what(what) {}
    int line() const { return m_line; }
    const QString& text() const { return m_what; }

private:
    int m_line;
    QString m_what;
};

// The text of an exchange file: the encoding of its byte-order mark, else
// windows-1251.
QString DecodeExchangeText(const QByteArray& bytes);

// A statement read for a side; a text whose first line is not the mark is
// no statement (no identity, no rows). Throws StatementError.
Statement ReadStatement(const QByteArray& bytes, Side side);
// The same from a file; a file that cannot be read throws StatementError
// with line 0.
Statement ReadStatementFile(const QString& path, Side side);

// The amounts of the payment orders: "1500.00", "1500.5", "1234.56". (The
// amounts of the purpose texts, "1500-00", are kv::FormatSumDash.)
QString FormatSumPoint(Money m);

// ---- Payment orders -------------------------------------------------------------------------

// One side of a payment order: the paying firm or the recipient.
struct PaymentParty {
    QString account;    // as stored (the writer keeps the digits)
    QString inn;
    QString kpp;
    QString shortName;
    QString fullName;   // the recipient's "Получатель1="
    QString bankName;   // "Банк, город": split at its first comma
    QString bik;
    QString corrAccount;
};

struct PaymentOrderRecord {
    QString number;
    QDate date;
    Money amount;
    PaymentParty recipient;
    QString purpose;
};

struct PaymentOrderFile {
    QDate created;
    QTime createdTime;
    QDate periodFrom, periodTo;
    PaymentParty payer;
    QList<PaymentOrderRecord> orders;
};

// The lines of the file, in the order the bank's program expects them.
QStringList PaymentOrderLines(const PaymentOrderFile& file);
// The file's bytes: windows-1251, every line ended by CR LF, no byte-order
// mark. *lossless (when given) becomes false when a character had no place
// in the code page.
QByteArray ExchangeFileBytes(const QStringList& lines, bool* lossless = nullptr);

}  // namespace kv::bank
