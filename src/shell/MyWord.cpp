/*
 * Fills one Word document at a time: a blank is opened and saved at once as a working copy, text
 * is replaced or tables are put in, and the result is saved, printed or opened. WordFind leaves a
 * selection that the next WordTypeText or WordAddTable uses up, so a second insertion at a found
 * place needs a new find. Failures travel in two ways: some routines catch OfficeError and return
 * false with the message in m_lastError, others let it reach the caller.
 */
#include "shell/MyWord.h"

#include "platform/office/OfficeError.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"

#include <QFileInfo>

namespace kv {

MyWord::MyWord(AppContext& ctx) : m_ctx(ctx) {}
MyWord::~MyWord() = default;

// Throws when no document is open, so code that calls it needs no null test; inside guarded() that
// becomes a false return.
office::WordDocument& MyWord::active()
{
    if (!m_doc)
        throw office::OfficeError(QStringLiteral("Нет <b>открытого документа</b>."));
    return *m_doc;
}

bool MyWord::fail(const QString& message)
{
    m_lastError = message;
    return false;
}

bool MyWord::WordStart()
{
    m_lastError.clear();
    return true;
}

bool MyWord::WordOpenTemplate(const QString& FileName)
{
    m_selection.reset();
    try {
        office::WordDocument doc = office::WordDocument::open(FileName);
        const QString copy = DocumentWorkFolder(m_ctx) + QFileInfo(FileName).fileName();
        doc.save(copy);
        // Taken over only after the copy is saved: if opening or saving throws, the earlier
        // document and its path stay as they were, though the selection is already gone.
        m_doc = std::move(doc);
        m_path = copy;
        return true;
    } catch (const office::OfficeError& e) {
        return fail(e.message());
    }
}

void MyWord::WordProtect()
{
    const QString password = m_ctx.settings().LoadConstantValue(QStringLiteral("DocumentPassword"));
    // With an empty password active() is not reached, so this does nothing even when no document
    // is open.
    if (!password.isEmpty())
        active().protectReadOnly(password);
}

bool MyWord::WordGoToStart()
{
    m_selection.reset();
    return true;
}

bool MyWord::WordFind(const QString& Text)
{
    WordGoToStart();
    if (!m_doc)
        return false;
    m_selection = m_doc->find(Text);
    return m_selection.has_value();
}

bool MyWord::WordReplaceAll(const QString& FindText, const QString& ReplaceText)
{
    m_selection.reset();
    active().replaceAll(FindText, ReplaceText, office::WordDocument::Body);
    return true;
}

bool MyWord::WordReplaceInHeaderFooter(const QString& FindText, const QString& ReplaceText)
{
    m_selection.reset();
    active().replaceAll(FindText, ReplaceText, office::WordDocument::HeadersFooters);
    return true;
}

bool MyWord::WordTypeText(const QString& Text)
{
    office::WordDocument& doc = active();
    if (m_selection)
        doc.replace(*m_selection, Text);
    else
        doc.appendParagraph({{Text, {}}});
    // The match is spent: a second WordTypeText without a new WordFind adds a paragraph at the
    // end.
    m_selection.reset();
    return true;
}

bool MyWord::WordResetCursor()
{
    m_selection.reset();
    return true;
}

bool MyWord::WordAddTable(int Rows, int Cols, int& TableIndex)
{
    if (!m_doc || !m_selection)
        return fail(QStringLiteral("Не найдено <b>место для таблицы</b> в документе."));
    try {
        // The table put in is the one that is filled, whatever tables
        // of the same size the blank already has.
        const office::WordTable table = m_doc->insertTable(*m_selection, Rows, Cols);
        m_selection.reset();
        TableIndex = table.index();
        return true;
    } catch (const office::OfficeError& e) {
        // The selection goes on failure too, so a retry must search again; TableIndex keeps the
        // caller's value.
        m_selection.reset();
        return fail(e.message());
    }
}

namespace {
// Turns an OfficeError into false plus a stored message; other exceptions pass through. Success
// does not clear an older message, so LastError() tells about this call only after a false return.
template <class F>
bool guarded(QString& lastError, F f)
{
    try {
        f();
        return true;
    } catch (const office::OfficeError& e) {
        lastError = e.message();
        return false;
    }
}
}  // namespace

bool MyWord::WordSetTableSize(int Table, double RowHeight, double ColWidth)
{
    return guarded(m_lastError, [&] {
        office::WordTable t = active().table(Table);
        t.setColumnWidths(ColWidth);
        t.setRowHeights(RowHeight);
    });
}

bool MyWord::WordSetColumnWidth(int Table, int Col, double Width)
{
    return guarded(m_lastError, [&] {
        office::WordTable t = active().table(Table);
        if (Col < 1 || Col > t.columnCount())
            throw office::OfficeError(QStringLiteral("В таблице нет <b>колонки %1</b>.").arg(Col));
        t.setColumnWidth(Col, Width);
    });
}

bool MyWord::WordSetCellText(int Table, int Row, int Col, const QString& Text)
{
    return guarded(m_lastError, [&] { active().table(Table).setCellText(Row, Col, Text); });
}

bool MyWord::WordSetCellBold(int Table, int Row, int Col)
{
    return guarded(m_lastError, [&] { active().table(Table).setCellBold(Row, Col, office::kLightGrey); });
}

int MyWord::WordGetTextWidth()
{
    if (!m_doc)
        return 550;
    const auto width = m_doc->textWidthPt();
    if (!width)
        return 550;
    // The fraction is cut off: 467.7 points give 477.
    return int(*width + 10);
}

bool MyWord::WordSaveAs(const QString& FileName)
{
    return guarded(m_lastError, [&] {
        active().save(FileName);
        m_path = FileName;
    });
}

bool MyWord::WordSaveAsPDF(const QString& FileName)
{
    return guarded(m_lastError, [&] { SaveDocumentAsPdf(m_ctx, active(), FileName); });
}

bool MyWord::WordShow(bool Visible)
{
    if (!Visible)
        return true;
    office::WordDocument& doc = active();
    // Saved first so that the opened file holds the latest changes; a failure to open it throws
    // instead of returning false.
    doc.save(m_path);
    if (!m_ctx.opener().openQuietly(m_path))
        throw office::OfficeError(QStringLiteral("Документ сохранен, но <b>не открылся</b>: нет программы для файлов .docx."
                                                 "<br>Файл: %1")
                                      .arg(m_path.toHtmlEscaped()));
    return true;
}

bool MyWord::WordPrint()
{
    PrintDocument(m_ctx, active(), QFileInfo(m_path).completeBaseName(), 1);
    return true;
}

bool MyWord::WordCloseDocument()
{
    // m_path stays, so DocumentPath() still names the last file after closing.
    m_doc.reset();
    m_selection.reset();
    return true;
}

bool MyWord::WordQuit()
{
    WordCloseDocument();
    return true;
}

}  // namespace kv
