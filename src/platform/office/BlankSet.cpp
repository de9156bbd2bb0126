/*
 * Builds blanks from their sources, saves them and reads each saved file back to compare it with
 * what its source promises. WriteBlanks() calls CheckBlank() for each file it has written, and
 * both collect faults as text instead of stopping at the first.
 */
#include "platform/office/BlankSet.h"

#include "platform/office/OfficeError.h"

#include <QDir>
#include <QFileInfo>

namespace kv::office {

QStringList CheckBlank(const BlankSource& source, const QString& file)
{
    QStringList faults;
    try {
        if (source.workbook) {
            Workbook wb = Workbook::open(file);
            for (const BlankCell& c : source.cells) {
                // Sheets count from 1. A wrong number is reported here, and the other cells are
                // still checked.
                if (c.sheet < 1 || c.sheet > wb.sheetCount()) {
                    faults << QStringLiteral("%1: no sheet %2").arg(source.path, QString::number(c.sheet));
                    continue;
                }
                const QString text = wb.sheet(c.sheet).text(c.cell);
                if (text != c.text)
                    faults << QStringLiteral("%1: sheet %2 %3 holds \"%4\", not \"%5\"")
                                  .arg(source.path, QString::number(c.sheet), c.cell.a1(), text, c.text);
            }
        } else if (source.document) {
            const WordDocument doc = WordDocument::open(file);
            for (const QString& p : source.placeholders)
                if (!doc.find(p))
                    faults << QStringLiteral("%1: no placeholder %2").arg(source.path, p);
        } else {
            faults << QStringLiteral("%1: made by nothing").arg(source.path);
        }
    } catch (const OfficeError& e) {
        // A failure to open or read ends the check of this blank, but the faults found before it
        // are kept.
        faults << QStringLiteral("%1: %2").arg(source.path, e.message());
    }
    return faults;
}

QStringList WriteBlanks(const QList<BlankSource>& sources, const QString& folder)
{
    QStringList faults;
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const BlankSource& s : sources) {
        const QString file = base + s.path;
        try {
            QDir().mkpath(QFileInfo(file).absolutePath());
            // A source with neither function saves nothing; CheckBlank() then reports it as made
            // by nothing.
            if (s.workbook)
                s.workbook().save(file);
            else if (s.document)
                s.document().save(file);
        } catch (const OfficeError& e) {
            faults << QStringLiteral("%1: %2").arg(s.path, e.message());
            // Skips the check, since a file from an earlier run may still lie at this path; the
            // remaining blanks are written all the same.
            continue;
        }
        faults << CheckBlank(s, file);
    }
    return faults;
}

}  // namespace kv::office
