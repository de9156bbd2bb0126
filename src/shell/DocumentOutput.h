// Where the documents of a run go besides the files the callers name: the
// working folder of the user's data folder (removed when the program
// closes) for working copies, the folders of the issued documents in the
// user's data folder (never removed by the program), showing a document to
// the user in the desktop's program for it, and printing it on the default
// printer.
#pragma once

#include <QString>

namespace kv {

class AppContext;

namespace office {
class Workbook;
class WordDocument;
}  // namespace office

// A new dated folder for this moment's working files, with a trailing '/':
// <data folder>/Kalvaro/TempWord/dd-MM-yyyy hh-mm-ss/ (two documents of one
// second share it).
QString DocumentWorkFolder(AppContext& ctx);
// The folder of issued documents of a kind, with a trailing '/':
// <data folder>/Kalvaro/<name>/ ("ПД" the payment documents, "ТН" the
// consignment notes, "Доверенности" the powers of attorney, "Путевые листы"
// the way lists). The program never removes what it saves there. Throws
// office::OfficeError when it cannot be made.
QString IssuedDocumentFolder(AppContext& ctx, const QString& name);
// A file name in the folder from a document's name (made fit for a file
// name: FileNameStem, control characters gone, at most 255 bytes with the
// extension); a name taken gets " (2)", " (3)"...
QString FreeFileName(const QString& folder, const QString& baseName, const QString& extension);

// Saves the document under its name in a working folder (an issued one in
// its folder of issued documents, keptFolder) and opens it with the
// desktop's program; the file. Throws office::OfficeError.
QString ShowDocument(AppContext& ctx, const office::Workbook& book, const QString& baseName,
                     const QString& keptFolder = {});
QString ShowDocument(AppContext& ctx, const office::WordDocument& doc, const QString& baseName,
                     const QString& keptFolder = {});

// The document saved for sending in its folder of issued documents: as
// PDF, or as the workbook (the Word document) itself when no PDF can be
// made; the file. The name is free: nothing older is replaced. Throws
// office::OfficeError when neither can be written.
QString SaveIssuedDocument(AppContext& ctx, const office::Workbook& book, const QString& baseName,
                           const QString& keptFolder);
QString SaveIssuedDocument(AppContext& ctx, const office::WordDocument& doc, const QString& baseName,
                           const QString& keptFolder);

// Prints the document on the default printer, copies times (none for 0):
// of a workbook, its first sheet. Throws office::OfficeError.
void PrintDocument(AppContext& ctx, const office::Workbook& book, const QString& baseName, int copies);
void PrintDocument(AppContext& ctx, const office::WordDocument& doc, const QString& baseName, int copies);

// The document as a PDF file at pdfPath, an older file of that name
// replaced; throws office::OfficeError.
void SaveDocumentAsPdf(AppContext& ctx, const office::Workbook& book, const QString& pdfPath);
void SaveDocumentAsPdf(AppContext& ctx, const office::WordDocument& doc, const QString& pdfPath);

}  // namespace kv
