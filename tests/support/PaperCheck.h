// Whether the text of a PDF is whole on paper. pdftotext reads every text
// line the file holds, also the part a cell clipped or another cell hides;
// this check renders the pages (pdftoppm) and looks, for each word of each
// line, at what the page shows where the word stands: the word lies inside
// the page, its ink is there across its whole width and height (the band
// between the baseline and the height of the small letters), and no word of
// another line crosses it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kv::test {

struct PaperWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points, from the page's top left
};

struct PaperLine {
    QList<PaperWord> words;
    QString text() const;
};

struct PaperPage {
    double width = 0, height = 0;  // points
    QList<PaperLine> lines;
};

// The text lines of each page as pdftotext places them.
QList<PaperPage> PdfTextLines(const QString& pdf);

struct PaperFault {
    int page = 0;        // from 1
    QString line;        // the text line
    QString word;        // the word at fault
    QString why;
};

// The faults of a PDF: every word of every line that is not whole on paper,
// and every expected text the pages do not hold (the converter leaves out
// the characters of a line that its cell cuts off entirely; blanks and line
// breaks do not count). An empty list when the text is whole; a fault of
// page 0 when the PDF could not be read or rendered.
QList<PaperFault> WholeOnPaperFaults(const QString& pdf, const QStringList& expected = {}, int dpi = 300);

// The faults as text for a test's message, at most limit of them.
QString DescribePaperFaults(const QList<PaperFault>& faults, int limit = 12);

// Whether the tools of the check (pdftotext, pdftoppm) are there.
bool PaperToolsPresent();

}  // namespace kv::test
