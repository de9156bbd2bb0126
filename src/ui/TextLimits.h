// The editors of stored text keep to what the database keeps: a line editor
// takes no more characters than its column holds (the program's schema
// says how many), and no editor takes text that is not well-formed (a lone
// surrogate pasted in), which the database would not give back as typed,
// nor control characters (pasted from elsewhere, they blank the documents
// the text goes into): a line editor takes none, a memo keeps its tabs and
// line breaks.
// The stores refuse both as well (platform/db/TextColumns.h); the editors
// let the user meet the rule while typing.
#pragma once

#include <QString>

class QApplication;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace kv::ui {

// The editor's own limit stays when it is the shorter one; a column of no
// known length leaves the limit as it is.
void LimitToColumn(QLineEdit* edit, const QString& table, const QString& column);
// Ill-formed text only (for a field whose length the store checks itself).
void RefuseIllFormedText(QLineEdit* edit);
// A memo: lone surrogates that reach it are taken out again.
void RefuseIllFormedText(QPlainTextEdit* edit);
// A memo: control characters that reach it are taken out again (a vertical
// tab or a form feed becomes a line break); tabs and line breaks stay.
void RefuseControlCharacters(QPlainTextEdit* edit);
void RefuseControlCharacters(QTextEdit* edit);

// Every editor of the program keeps to the rules above from the moment it
// is first shown (line editors: well-formed text without control
// characters; memos: without control characters), whoever made it; the
// editors of numbers and dates inside spin boxes keep their own rules.
void InstallTextInputRules(QApplication& app);

}  // namespace kv::ui
