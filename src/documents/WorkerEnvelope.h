// The postal envelope to a performer from one of the own firms: the blank
// and the address rules of the client's envelope (documents/Envelope.h),
// the performer's full name and postal address as the recipient.
#pragma once

#include <QString>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

// Fills the blank for the performer (Исполнители.ID) from the firm; name
// gets the performer's short name. A performer not found leaves the
// recipient's cells empty. Throws DocumentError.
office::Workbook BuildWorkerEnvelope(AppContext& ctx, int firmId, int workerId, QString* name = nullptr);
// Builds it, shows it (its file) or prints it (""), and writes the audit
// line. Throws DocumentError.
QString WorkerEnvelope(AppContext& ctx, int firmId, int workerId, bool toPrint);

}  // namespace kv
