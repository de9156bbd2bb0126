// The order requests of the send queue's background run: one order each,
// nothing asked, no number given or stored, the signed blank of the default
// kind first, saved for the mail as PDF (the Word document when no PDF can
// be made) in the data folder, an older file of the same name replaced.
#pragma once

#include <QString>

namespace kv {

class AppContext;

namespace office {
class WordDocument;
}

// The request saved for the mail at pdf, else (no PDF could be made) as the
// Word document of the same name; the file written. Throws
// office::OfficeError when neither can be written.
QString SaveRequestPdfOrWord(AppContext& ctx, const office::WordDocument& doc, const QString& pdf);

// "Заявка <name>" in the folder of the data folder (made when missing), as
// PDF, else as the Word document; the file. Throws office::OfficeError when
// neither can be written.
QString SaveQueuedRequest(AppContext& ctx, const office::WordDocument& doc, const QString& folder, const QString& name);

// The performer's request in "Заявки_Исп", named by the order's number (its
// ID without one). The file. Throws DocumentError when the order is gone,
// office::OfficeError.
QString QueuedPerformerRequest(AppContext& ctx, int orderId);

// The client's request in "Заявки_Клт", named by the client's own number of
// the order, else the order's shown number, else its ID. The file. Throws
// DocumentError when the order is gone or a sum has no words,
// office::OfficeError.
QString QueuedClientRequest(AppContext& ctx, int orderId);

}  // namespace kv
