/*
 * Turns one order into a request file ready for mailing. The two entry points read the order's
 * head once and use it for both the document and the file name. SaveQueuedRequest settles the
 * folder and name, and SaveRequestPdfOrWord writes the PDF or falls back on Word, so the returned
 * path tells which format came out.
 */
#include "documents/QueuedRequests.h"

#include "documents/ClientRequest.h"
#include "documents/PerformerRequest.h"
#include "platform/office/OfficeError.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ReferenceCaches.h"
#include "shell/ValueHelpers.h"

#include <QDir>
#include <QFile>

namespace kv {

QString SaveQueuedRequest(AppContext& ctx, const office::WordDocument& doc, const QString& folder, const QString& name)
{
    const QString dir = QDir(ctx.env().WorkDir).filePath(folder);
    if (!QDir().mkpath(dir))
        throw office::OfficeError(QStringLiteral("Не удалось создать папку ") + dir);
    const QString base = QDir(dir).filePath(FileNameStem(QStringLiteral("Заявка ") + name, 8));
    return SaveRequestPdfOrWord(ctx, doc, base + QStringLiteral(".pdf"));
}

QString SaveRequestPdfOrWord(AppContext& ctx, const office::WordDocument& doc, const QString& pdf)
{
    // The old file goes first: the existence test below would otherwise take a PDF left by an
    // earlier run for the new one.
    QFile::remove(pdf);
    try {
        SaveDocumentAsPdf(ctx, doc, pdf);
        if (QFile::exists(pdf))
            return pdf;
    } catch (const office::OfficeError&) {
        // The document itself goes instead.
    }
    QString word = pdf;
    // The path has to end in a four-character extension: "Заявка 125.pdf" loses ".pdf" and becomes
    // "Заявка 125.docx".
    word.chop(4);
    word += QStringLiteral(".docx");
    QFile::remove(word);
    doc.save(word);
    if (!QFile::exists(word))
        throw office::OfficeError(QStringLiteral("Не удалось сохранить файл <b>%1</b>.").arg(word.toHtmlEscaped()));
    return word;
}

QString QueuedPerformerRequest(AppContext& ctx, int orderId)
{
    const PerformerRequestHead h = ReadPerformerRequestHead(ctx, orderId);
    const office::WordDocument doc = FilledPerformerRequest(ctx, h, 0, false, BlankKinds::kWorkerBlank, true);
    return SaveQueuedRequest(ctx, doc, QStringLiteral("Заявки_Исп"), PerformerRequestName(h, 0, false));
}

QString QueuedClientRequest(AppContext& ctx, int orderId)
{
    const ClientRequestHead h = ReadClientRequestHead(ctx, orderId);
    const ClientRequest r = BuildClientRequest(ctx, h, 0, true, BlankKinds::kClientBlank);
    return SaveQueuedRequest(ctx, r.document, QStringLiteral("Заявки_Клт"), ClientRequestFileNumber(h, 0, false, true));
}

}  // namespace kv
