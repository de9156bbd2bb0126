// Blanks made from source: each blank is a function over the document
// layer that builds it, and the cells or placeholders its callers rely on.
// The build writes them into Бланки/ of the program folder
// (kalvaro-blanks), and reads each back to check that every cell of its map
// and every placeholder is where the callers look for it. The files come
// out the same on every run.
#pragma once

#include "platform/office/Cells.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/WordDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv::office {

// A cell that callers read or fill, with the text the blank holds there
// ("" for a cell left empty for them).
struct BlankCell {
    int sheet = 1;
    Cell cell;
    QString text;
};

struct BlankSource {
    QString path;  // under Бланки/, e.g. "Счет.xlsx" or "Клиенты/<name>/..."
    std::function<Workbook()> workbook;     // a spreadsheet blank, or
    std::function<WordDocument()> document;  // a word-processor blank
    QList<BlankCell> cells;
    QStringList placeholders;  // each must stand in the document's main text
};

// The faults of a written blank against its source; empty when it holds.
QStringList CheckBlank(const BlankSource& source, const QString& file);
// Writes every blank under the folder and checks it; the faults of all.
QStringList WriteBlanks(const QList<BlankSource>& sources, const QString& folder);

}  // namespace kv::office
