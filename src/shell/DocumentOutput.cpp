/*
 * Saves a finished workbook or Word document to disk and hands it on: opened on the desktop, kept
 * as an issued file, printed, or turned into a PDF. The public functions choose the file extension
 * that fits the document type and pass it to one of the shared templates show, saveIssued, print
 * or toPdf. Those pick a folder, then a free name in it, then save. The converter works from file
 * to file, so a PDF needs a working copy saved first. The folder functions return paths ending in
 * '/', which FreeFileName relies on when it joins the parts.
 */
#include "shell/DocumentOutput.h"

#include "platform/office/Converter.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv {

QString DocumentWorkFolder(AppContext& ctx)
{
    QString base = ctx.env().AppDataDir;
    if (base.isEmpty())
        base = QDir::tempPath() + u'/';
    // AppDataDir may come with or without its last '/', so exactly one is ensured before the
    // subfolder is added.
    if (!base.endsWith(u'/'))
        base += u'/';
    const QString folder = base + QStringLiteral("Kalvaro/TempWord/")
                           + ctx.clock().now().toString(QStringLiteral("dd-MM-yyyy hh-mm-ss")) + u'/';
    // mkpath also succeeds when the folder is already there, so a second document of the same
    // second gets the same folder and FreeFileName keeps the two apart. The path is escaped
    // because the message is HTML.
    if (!QDir().mkpath(folder))
        throw office::OfficeError(QStringLiteral("Не удалось создать <b>рабочую папку</b> документов<br>%1.")
                                      .arg(folder.toHtmlEscaped()));
    return folder;
}

QString IssuedDocumentFolder(AppContext& ctx, const QString& name)
{
    QString base = ctx.env().AppDataDir;
    if (base.isEmpty())
        base = QDir::tempPath() + u'/';
    if (!base.endsWith(u'/'))
        base += u'/';
    // No date here, unlike the working folder: documents issued under one name gather in one
    // folder from run to run.
    const QString folder = base + QStringLiteral("Kalvaro/") + SanitizeFileName(name) + u'/';
    if (!QDir().mkpath(folder))
        throw office::OfficeError(QStringLiteral("Не удалось создать папку документов<br>%1.").arg(folder.toHtmlEscaped()));
    return folder;
}

// The name is only looked up, not reserved: two calls with no save between them return the same
// name. The folder must end in '/'.
QString FreeFileName(const QString& folder, const QString& baseName, const QString& extension)
{
    // Room for the extension and " (n)" within the 255 bytes of a name.
    const QString stem = FileNameStem(baseName, extension.toUtf8().size() + 8);
    QString name = folder + stem + extension;
    // Counting starts at 2, the unnumbered file being the first: with "a.pdf" and "a (2).pdf"
    // present the result is "a (3).pdf". The 8 spare bytes hold a suffix up to " (99999)".
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = folder + stem + QStringLiteral(" (%1)").arg(n) + extension;
    return name;
}

namespace {

template <class Doc>
QString show(AppContext& ctx, const Doc& doc, const QString& baseName, const QString& extension, const QString& kept)
{
    const QString folder = kept.isEmpty() ? DocumentWorkFolder(ctx) : IssuedDocumentFolder(ctx, kept);
    const QString file = FreeFileName(folder, baseName, extension);
    doc.save(file);
    // The file is already saved at this point and stays when opening fails, so the message gives
    // its path.
    if (!ctx.opener().openQuietly(file))
        throw office::OfficeError(QStringLiteral("Документ сохранен, но <b>не открылся</b>: нет программы для файлов %1."
                                                 "<br>Файл: %2")
                                      .arg(extension, file.toHtmlEscaped()));
    return file;
}

// The extension must fit the format Doc writes. completeBaseName drops only the last suffix, so
// "act.1.pdf" gives a working copy named "act.1" plus the extension.
template <class Doc>
void toPdf(AppContext& ctx, const Doc& doc, const QString& pdfPath, const QString& extension)
{
    const QString work = FreeFileName(DocumentWorkFolder(ctx), QFileInfo(pdfPath).completeBaseName(), extension);
    doc.save(work);
    ctx.converter().convert(work, pdfPath);
    QFile::remove(work);
}

template <class Doc>
QString saveIssued(AppContext& ctx, const Doc& doc, const QString& baseName, const QString& kept, const QString& extension)
{
    // Made outside the try: without this folder the fallback could not save either, so its failure
    // goes straight to the caller.
    const QString folder = IssuedDocumentFolder(ctx, kept);
    // The PDF from a working copy; without a converter the document itself.
    try {
        // An OfficeError from any step here, be it the working folder, the save or the conversion,
        // leads to the fallback below. Other exceptions pass through.
        const QString work = FreeFileName(DocumentWorkFolder(ctx), baseName, extension);
        doc.save(work);
        const QString pdf = FreeFileName(folder, baseName, QStringLiteral(".pdf"));
        ctx.converter().convert(work, pdf);
        QFile::remove(work);
        return pdf;
    } catch (const office::OfficeError&) {
    }
    const QString file = FreeFileName(folder, baseName, extension);
    doc.save(file);
    return file;
}

template <class Doc>
void print(AppContext& ctx, const Doc& doc, const QString& baseName, int copies, const QString& extension)
{
    if (copies < 1)
        return;
    // The PDF is an intermediate file in the working folder; toPdf removes its own source copy,
    // while this one stays for the printer.
    const QString pdf = FreeFileName(DocumentWorkFolder(ctx), baseName, QStringLiteral(".pdf"));
    toPdf(ctx, doc, pdf, extension);
    ctx.printer().print(pdf, copies, baseName);
}

}  // namespace

QString SaveIssuedDocument(AppContext& ctx, const office::Workbook& book, const QString& baseName, const QString& keptFolder)
{
    return saveIssued(ctx, book, baseName, keptFolder, QStringLiteral(".xlsx"));
}

QString SaveIssuedDocument(AppContext& ctx, const office::WordDocument& doc, const QString& baseName,
                           const QString& keptFolder)
{
    return saveIssued(ctx, doc, baseName, keptFolder, QStringLiteral(".docx"));
}

QString ShowDocument(AppContext& ctx, const office::Workbook& book, const QString& baseName, const QString& keptFolder)
{
    return show(ctx, book, baseName, QStringLiteral(".xlsx"), keptFolder);
}

QString ShowDocument(AppContext& ctx, const office::WordDocument& doc, const QString& baseName, const QString& keptFolder)
{
    return show(ctx, doc, baseName, QStringLiteral(".docx"), keptFolder);
}

void PrintDocument(AppContext& ctx, const office::Workbook& book, const QString& baseName, int copies)
{
    if (copies < 1)
        return;
    // The first sheet is the document; the others stay on the screen.
    office::Workbook first = office::Workbook::fromData(book.toData());
    // Sheets are numbered from 1, and the later ones move up after a removal, so removing number 2
    // repeatedly leaves the first: 3 sheets, then 2, then 1. This is done on a copy because the
    // caller's book must keep its sheets.
    while (first.sheetCount() > 1)
        first.removeSheet(2);
    print(ctx, first, baseName, copies, QStringLiteral(".xlsx"));
}

void PrintDocument(AppContext& ctx, const office::WordDocument& doc, const QString& baseName, int copies)
{
    print(ctx, doc, baseName, copies, QStringLiteral(".docx"));
}

void SaveDocumentAsPdf(AppContext& ctx, const office::Workbook& book, const QString& pdfPath)
{
    toPdf(ctx, book, pdfPath, QStringLiteral(".xlsx"));
}

void SaveDocumentAsPdf(AppContext& ctx, const office::WordDocument& doc, const QString& pdfPath)
{
    toPdf(ctx, doc, pdfPath, QStringLiteral(".docx"));
}

}  // namespace kv
