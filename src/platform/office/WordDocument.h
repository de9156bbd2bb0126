// Word-processor documents (.docx): a blank opened as a working copy in
// memory (the file itself is never written) or a new document; placeholders
// replaced wherever the word processor put them, tables inserted at an
// anchor, paragraphs typed, read-only protection; saved.
#pragma once

#include "platform/office/Cells.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace pugi {
struct xml_node_struct;
}

namespace kv::office {

struct DocumentData;
class TemplateFiller;
class WordDocument;

// Where a text was found: valid until the document changes.
struct TextMatch {
    QString part;
    pugi::xml_node_struct* paragraph = nullptr;
    int start = 0;   // in the paragraph's text
    int length = 0;
};

struct ParagraphFormat {
    std::optional<HAlign> align;
    std::optional<double> spaceAfterPt;
};

// A table of the document's main text.
class WordTable {
public:
    int index() const;  // among the tables of the main text, from 1
    int rowCount() const;
    int columnCount() const;
    // Heights and widths in points.
    void setRowHeights(double points);
    void setColumnWidths(double points);
    void setColumnWidth(int col, double points);
    // The cell's text (line feeds as line breaks), centred vertically.
    void setCellText(int row, int col, const QString& text);
    // The cell's text bold, its background shaded when a colour is given.
    void setCellBold(int row, int col, std::optional<Color> shade = kLightGrey);
    QString cellText(int row, int col) const;
    bool cellBold(int row, int col) const;
    std::optional<Color> cellShade(int row, int col) const;
    double columnWidth(int col) const;
    double rowHeight(int row) const;

private:
    friend class WordDocument;
    WordTable(WordDocument& doc, pugi::xml_node_struct* table) : m_doc(&doc), m_table(table) {}
    WordDocument* m_doc;
    pugi::xml_node_struct* m_table;
};

class WordDocument {
public:
    // The parts of the document searched.
    enum Story { Body = 1, Headers = 2, Footers = 4, HeadersFooters = Headers | Footers, AllStories = 7 };

    static WordDocument create();
    // Throws OfficeError with a message naming the file.
    static WordDocument open(const QString& path);
    static WordDocument fromData(const QByteArray& data);
    WordDocument(WordDocument&&) noexcept;
    WordDocument& operator=(WordDocument&&) noexcept;
    ~WordDocument();

    // The text of the stories, a paragraph a line (tables cell by cell,
    // text boxes where they stand).
    QString text(int stories = Body) const;

    // The first occurrence, without regard to case; text boxes belong to
    // the story they stand in.
    std::optional<TextMatch> find(const QString& text, int stories = Body) const;
    // Puts the value in place of the match, in the formatting of its first
    // character; line feeds in the value become line breaks.
    void replace(const TextMatch& match, const QString& value);
    // Every occurrence (a value that contains the text is not searched
    // again) or the first; the number replaced.
    int replaceAll(const QString& find, const QString& value, int stories = Body);
    bool replaceFirst(const QString& find, const QString& value, int stories = Body);
    // Every placeholder of the filler (named without regard to case) in one
    // pass over each paragraph: a value put in is never searched again. The
    // number replaced.
    int fill(const TemplateFiller& filler, int stories = Body);

    // A table with single lines around and inside, in place of the match
    // (the match's paragraph goes when nothing else is left in it).
    WordTable insertTable(const TextMatch& at, int rows, int cols);
    int tableCount() const;
    WordTable table(int index);  // from 1; throws when there is none

    // The width of the text between the page margins, in points; nullopt
    // when the document says none.
    std::optional<double> textWidthPt() const;

    // A paragraph at the end of the main text.
    void appendParagraph(const QList<Run>& runs, const ParagraphFormat& format = {});

    // Only reading is allowed until the protection is lifted with the
    // password (a deterrent: programs may offer to edit anyway).
    void protectReadOnly(const QString& password);
    bool isProtected() const;
    // The Word verifier of a password: base64 of the hash for the salt.
    static QByteArray protectionHash(const QString& password, const QByteArray& salt, int spinCount);

    void save(const QString& path) const;
    QByteArray toData() const;

private:
    friend class WordTable;
    WordDocument();
    std::unique_ptr<DocumentData> d;
};

// A blank's placeholders filled in one pass (TemplateFiller, names without
// regard to case; the first value of a name holds): every one in the main
// text, and those of headerNames in the headers and footers too. With
// multiLineFirstOnly a value of several lines (a line feed leading it does
// not count) goes in place of its name's first occurrence only, as typing
// it would; a name listed twice so takes its first two occurrences.
int FillBlank(WordDocument& doc, const QList<QPair<QString, QString>>& values, const QStringList& headerNames = {},
              bool multiLineFirstOnly = false);

}  // namespace kv::office
