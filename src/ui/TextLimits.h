// The editors of stored text keep to what the database keeps: a line editor
// takes as many characters as its column holds (the program's schema as the
// upgrade steps leave it says how many), and no editor takes text that is
// not well-formed (a lone surrogate pasted in), which the database would not
// give back as typed, nor control characters (pasted from elsewhere, they
// blank the documents the text goes into): a line editor takes none, a memo
// keeps its tabs and line breaks. The stores refuse both as well
// (platform/db/TextColumns.h); the editors let the user meet the rule while
// typing.
//
// Every limit an editor has is declared through one of the routines below,
// so that a test can walk the limits of every window and hold each against
// the schema: the column the editor writes, the column a part of which it
// writes (the taxpayer number before the "/" of ИННКПП), or a format the
// text must keep (digits of a number, a date typed as text).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QApplication;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace kv::ui {

// The editor takes the column's length as its limit. A text it already holds
// is never cut by the limit: a longer one stays as it is, for the store to
// refuse with a message. A column of no known length leaves the limit as
// it is.
void LimitToColumn(QLineEdit* edit, const QString& table, const QString& column);
// The editor writes a part of the column (with other text beside it): its
// own limit, which the column's length must hold.
void LimitToPartOf(QLineEdit* edit, int length, const QString& table, const QString& column);
// A limit of the text's format, not of a column: the digits of a number, a
// date typed in a text, an identifier of a fixed form, a search keyword.
// With a column named, the format's text is stored in it, which must hold
// the limit.
void LimitToFormat(QLineEdit* edit, int length, const QString& table = {}, const QString& column = {});

// Shows a stored text whole, however long: the editor's limit stands for
// what is typed, and grows to the stored text rather than cut it.
void SetStoredText(QLineEdit* edit, const QString& text);
// Fields shown from stored values, which another window has stored anew:
// each field still showing the old value (not typed in since) takes the
// new one, and `stored` becomes `now`.
void FollowStoredTexts(QStringList& stored, const QStringList& now, const QList<QLineEdit*>& fields);

// What an editor declared: the column ("Таблица.Столбец") of LimitToColumn
// or LimitToPartOf, whether it is a part, whether it declared a format.
QString LimitColumn(const QLineEdit* edit);
bool LimitIsPart(const QLineEdit* edit);
bool LimitIsFormat(const QLineEdit* edit);

// Ill-formed text only (for a field whose length the store checks itself).
void RefuseIllFormedText(QLineEdit* edit);
// A memo: lone surrogates that reach it are taken out again.
void RefuseIllFormedText(QPlainTextEdit* edit);
// A memo: control characters that reach it are taken out again (a vertical
// tab or a form feed becomes a line break); tabs and line breaks stay.
void RefuseControlCharacters(QPlainTextEdit* edit);
void RefuseControlCharacters(QTextEdit* edit);

// A memo of at most length characters: what is typed or pasted beyond is
// dropped, the end of what was added, never the text that stood after it; a
// longer text set as a whole keeps its beginning.
void LimitPlainText(QPlainTextEdit* edit, int length);

// Every editor of the program keeps to the rules above from the moment it
// is first shown (line editors: well-formed text without control
// characters; memos: without control characters), whoever made it; the
// editors of numbers and dates inside spin boxes keep their own rules.
void InstallTextInputRules(QApplication& app);

}  // namespace kv::ui
