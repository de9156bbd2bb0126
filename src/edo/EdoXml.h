// The files of electronic document flow: a client invoice in the operator's
// invoice format "ЭДОСч" 3.01, a VAT invoice, an act or a transfer document
// in the tax service's transfer-document format 5.01 (КНД 1115131), as its
// published schema has it (an optional value left empty is left out). XML
// 1.0 in windows-1251 (a character the code page lacks is written as a
// character reference), one tab a level; a character XML 1.0 forbids never
// reaches the file.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace kv::edo {

struct EdoDocument;

// A participant identifier or a GUID as a part of a file name: only
// letters, digits, "-", "." and "@" stay, anything else becomes "_".
QString FileNamePart(const QString& id);

// "ON_SCHET_" (invoice) or "ON_NSCHFDOPPR_" + recipient + "_" + sender +
// "_" + yyyymmdd + "_" + the GUID (upper case, no braces).
QString EdoFileId(const EdoDocument& d, const QDate& today, const QString& guid);

// The file of the document; now is the moment of its making.
QByteArray BuildEdoXml(const EdoDocument& d, const QString& fileId, const QDateTime& now);

}  // namespace kv::edo
