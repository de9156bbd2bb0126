// Postal envelopes: one of the own firms sends, a client or a performer
// receives. The blank Бланки/Конверт.xlsx (the firm's own folder first)
// gets the sender's full name, address and postal index, the recipient's
// full name, address and index; it is shown or printed, and the audit
// log gets one line.
#pragma once

#include "platform/office/BlankSet.h"

#include <QString>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

// The cells of the blank.
namespace envelope {
inline constexpr office::Cell SenderName{1, 2};
inline constexpr office::Cell SenderAddress{3, 2};
inline constexpr office::Cell SenderIndex{6, 4};
inline constexpr office::Cell RecipientName{15, 8};
inline constexpr office::Cell RecipientAddress{17, 8};
inline constexpr office::Cell RecipientIndex{20, 8};
// The recipient's index in the postal code font, for the sorting machines.
inline constexpr office::Cell RecipientCode{24, 1};
}  // namespace envelope

office::BlankSource EnvelopeBlankSource();

// The postal index at the head of an address: its first six characters as
// they stand, when the number their leading digits make (after blanks and
// a sign) is not 0; "" otherwise.
QString EnvelopeIndex(const QString& address);
// The address without its index: when the seventh character is a comma, a
// semicolon, a full stop or a blank, the rest from the eighth (at most 255
// characters, trimmed); else the whole address.
QString EnvelopeAddress(const QString& address);

enum class EnvelopeTo { Client, Performer };

// Fills the blank for the recipient (Клиенты.ID or Исполнители.ID) from the
// firm; name gets the recipient's short name. A recipient not found leaves
// its cells empty. Throws DocumentError when the blank does not open.
office::Workbook BuildEnvelope(AppContext& ctx, EnvelopeTo to, int recipientId, int firmId, QString* name = nullptr);
// Builds the envelope, shows it (the file) or prints it (""), and writes
// the audit line. Throws DocumentError.
QString CreateEnvelope(AppContext& ctx, EnvelopeTo to, int recipientId, int firmId, bool toPrint);

}  // namespace kv
