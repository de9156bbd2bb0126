// The requisites record of one company (name, registration numbers,
// addresses, contacts, bank details) and the parser that fills it from free
// text the user copied from a letter, an invoice or a web page.
#pragma once

#include <QString>
#include <QStringList>

namespace kv {

struct Requisites {
    QString Firm;            // short name: legal form and the name in quotes
    QString FullName;        // the legal form written out
    QString INN;
    QString KPP;
    QString INNKPP;          // "INN/KPP" of an own firm
    QString OGRN;
    QString OKPO;
    QString OKATO;
    QString Address;         // legal address
    QString FaktAddress;
    QString PostAddress;
    QString Phone;
    QString Fax;
    QString EMail;
    QString BankAccount;
    QString CorAccount;
    QString Bank;            // with its city after a look-up
    QString BankName;        // of an own firm
    QString BIK;
    QString Boss;            // as written in the text
    QString Buh;
    QString ClientDirector;  // post and name in the genitive
    QString ClientBasis;     // basis of the signatory's authority
    QString DirMark;         // "Фамилия И.О."
    QString BuhMark;
    QString City;
    QString FirmFullName;    // of an own firm
    bool WithoutNDS = false;

    // Empties what the parser and the look-ups fill; INNKPP, BankName,
    // BuhMark, City, FirmFullName and WithoutNDS keep what the last load of
    // an own firm put there.
    void ClearFields();
};

// A pasted text as the lines of a memo: CR LF, LF or CR end a line; a line
// break at the very end makes no empty last line.
QStringList SplitLines(const QString& text);

// Fills the record from the lines, field by field, each from the first line
// that carries one of its labels (in any letter case); a field without a
// label keeps its value. The lines are the parser's scratch: the short-name
// line is emptied.
void ExtractRequisites(QStringList& lines, Requisites& rec);

// A value printed in two columns: the part before the first run of four
// blanks, unless the key (lower case) occurs after it, when the whole value
// stays; "" without such a run.
QString GetFirstColumn(const QString& value, const QString& key);

// Trims blanks and control characters (every character up to U+0020) at
// both ends.
QString TrimControls(const QString& s);

}  // namespace kv
