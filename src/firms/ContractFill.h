// A contract filled from its blank: the placeholders between dollar signs
// ("$NUMBER$", "$FIRM_INFO$", "$CLIENT$"...) replaced with the data of the
// contract, the own firm, the counterparty and the manager. The blank is
// looked for in the firm's folder of the blanks first, the signed variant
// first when asked for; the blank itself is never written.
#pragma once

#include "firms/Contracts.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kv {

class AppContext;

namespace office {
class WordDocument;
}

// «05»  марта  2025 г.
QString ContractDateText(const QDate& date);

// The placeholders and their values in the order they are replaced (one
// placeholder may come twice: a value of several lines replaces one
// occurrence a pass).
QList<QPair<QString, QString>> ContractPlaceholders(AppContext& ctx, ContractSide side, const Contract& c);

// Replaces the placeholders: a value of several lines only its first
// occurrence, others every occurrence; "$NUMBER$" and "$DATE$" in the page
// headers and footers too when headerData.
void FillContract(office::WordDocument& doc, const QList<QPair<QString, QString>>& values, bool headerData);

// A plain file name of a contract number: characters a file name cannot
// hold, and dots at the ends, become "_"; never a path.
QString ContractFileName(const QString& numberText);

// The blank's path for the contract (the signed variant when signedBlank
// and it exists).
QString ContractBlankPath(AppContext& ctx, ContractSide side, const Contract& c, bool signedBlank);

// The filled document. Throws office::OfficeError when the blank cannot be
// opened.
office::WordDocument FilledContract(AppContext& ctx, ContractSide side, const Contract& c, bool signedBlank);

// Writes the filled contract as a PDF into the workstation's own documents
// folder ("Договоры_Клт/Договор <number>.pdf") for sending; the file. Throws
// office::OfficeError when the blank or the PDF cannot be made; a file
// that could not be made whole is removed.
QString ContractPdf(AppContext& ctx, ContractSide side, const Contract& c);

}  // namespace kv
