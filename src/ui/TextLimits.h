// The editors of stored text keep to what the database keeps: a line editor
// takes no more characters than its column holds (the program's schema
// says how many), and no editor takes text that is not well-formed (a lone
// surrogate pasted in), which the database would not give back as typed.
// The stores refuse both as well (platform/db/TextColumns.h); the editors
// let the user meet the rule while typing.
#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace kv::ui {

// The editor's own limit stays when it is the shorter one; a column of no
// known length leaves the limit as it is.
void LimitToColumn(QLineEdit* edit, const QString& table, const QString& column);
// Ill-formed text only (for a field whose length the store checks itself).
void RefuseIllFormedText(QLineEdit* edit);
// A memo: lone surrogates that reach it are taken out again.
void RefuseIllFormedText(QPlainTextEdit* edit);

}  // namespace kv::ui
