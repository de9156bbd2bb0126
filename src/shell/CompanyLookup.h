// The answers of the company requisites look-up service: a short HTML page
// whose text is a fixed sequence of lines (11 for a company by its taxpayer
// number, at least 3 for a bank by its identification code).
#pragma once

#include <QString>
#include <QStringList>

namespace kv {

struct Requisites;

// The page's lines: the head and "</html>" cut off, "<br>" deleted, the
// capitalised legal forms written in the usual case.
QStringList CleanServiceAnswer(const QString& page);

// Fills the record from a company answer (the record cleared before);
// false, with Firm empty, when the answer is not 11 lines. EGRYL: the
// address as the state register writes it (line 11) instead of line 10.
bool ApplyCompanyAnswer(const QStringList& lines, Requisites& rec, bool EGRYL);

// Sets Bank (name and city) and CorAccount from a bank answer; both empty
// and false when it has fewer than 3 lines.
bool ApplyBankAnswer(const QStringList& lines, Requisites& rec);

}  // namespace kv
