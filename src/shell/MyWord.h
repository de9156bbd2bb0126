// The Word routines: a blank filled as a working copy, then saved (as a
// Word document or PDF), printed, or shown to the user. The documents are
// .docx files filled by the document layer; PDF and printing go through
// LibreOffice and the printer of the context.
//
// One document at a time, as the routines act on the active document: the
// working copy lives in a dated folder under the user's data folder
// (<data>/Kalvaro/TempWord/dd-MM-yyyy hh-mm-ss/, removed when the program
// closes). The selection is the text the last WordFind found; WordTypeText
// and WordAddTable act on it.
//
// Routines that report failure return false (or 550); the others throw
// office::OfficeError, as the callers expect. LastError() holds the
// message of the last failure for the caller's dialog.
#pragma once

#include "platform/office/WordDocument.h"

#include <QString>

#include <optional>

namespace kv {

class AppContext;

class MyWord {
public:
    explicit MyWord(AppContext& ctx);
    ~MyWord();
    MyWord(const MyWord&) = delete;
    MyWord& operator=(const MyWord&) = delete;

    // Nothing to start: documents are made without a running program.
    // Always true.
    bool WordStart();
    // Opens the blank and saves the working copy under its file name in a
    // new dated folder; false (and no copy) when the blank cannot be read.
    bool WordOpenTemplate(const QString& FileName);
    // Read-only protection with the global setting DocumentPassword, when
    // it is set.
    void WordProtect();
    bool WordGoToStart();
    // Selects the first occurrence (without regard to case); false and no
    // selection when there is none.
    bool WordFind(const QString& Text);
    // Every occurrence in the main text (text boxes included), not in the
    // page headers and footers.
    bool WordReplaceAll(const QString& FindText, const QString& ReplaceText);
    bool WordReplaceInHeaderFooter(const QString& FindText, const QString& ReplaceText);
    // Replaces the selection with the text (line feeds become line
    // breaks); without a selection the text is a new paragraph at the end.
    bool WordTypeText(const QString& Text);
    bool WordResetCursor();
    // A table with single borders in place of the selection; TableIndex is
    // that table's index among the document's tables.
    bool WordAddTable(int Rows, int Cols, int& TableIndex);
    bool WordSetTableSize(int Table, double RowHeight, double ColWidth);
    bool WordSetColumnWidth(int Table, int Col, double Width);
    bool WordSetCellText(int Table, int Row, int Col, const QString& Text);
    // Bold on light grey.
    bool WordSetCellBold(int Table, int Row, int Col);
    // The width between the margins plus 10 points; 550 without a document.
    int WordGetTextWidth();
    // Saves the document there (a .docx); the document is that file from
    // now on.
    bool WordSaveAs(const QString& FileName);
    bool WordSaveAsPDF(const QString& FileName);
    // Saves the document and opens it with the desktop's program for it.
    bool WordShow(bool Visible);
    // The document on the default printer, once.
    bool WordPrint();
    bool WordCloseDocument();
    bool WordQuit();

    // The message of the last routine that failed ("" when none did).
    QString LastError() const { return m_lastError; }
    // The file of the active document: the working copy, or the last
    // WordSaveAs.
    QString DocumentPath() const { return m_path; }
    office::WordDocument* Document() { return m_doc ? &*m_doc : nullptr; }

private:
    office::WordDocument& active();
    bool fail(const QString& message);
    AppContext& m_ctx;
    std::optional<office::WordDocument> m_doc;
    std::optional<office::TextMatch> m_selection;
    QString m_path;
    QString m_lastError;
};

}  // namespace kv
