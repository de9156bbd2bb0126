// The postal envelope to a client from one of the own firms, from the blank
// Бланки/Конверт.xlsx (a firm's own folder first): the sender's name,
// address and index, the recipient's name, address and index.
#pragma once

#include "platform/office/BlankSet.h"

#include <QString>

namespace kv {

class AppContext;

namespace office {
class Workbook;
class Sheet;
}

namespace envelope {
inline constexpr office::Cell SenderName{1, 2};
inline constexpr office::Cell SenderAddress{3, 2};
inline constexpr office::Cell SenderIndex{6, 4};
inline constexpr office::Cell RecipientName{15, 8};
inline constexpr office::Cell RecipientAddress{17, 8};
inline constexpr office::Cell RecipientIndex{20, 8};
// The large index box of the recipient at the foot of the envelope.
inline constexpr office::Cell IndexBox{24, 1};
}  // namespace envelope

office::BlankSource EnvelopeBlankSource();

// The postal-index font of the index box. The program never installs it:
// where the system lacks it the pickers say so (EnvelopeFontMissingText)
// and the index prints in the font the office program puts in its place.
inline constexpr const char* kEnvelopeIndexFont = "ZIPcode";
QString EnvelopeFontMissingText();

// A postal address split into its index (the first six characters when
// they start with a number other than 0) and the rest.
struct PostAddress {
    QString index;
    QString address;
};
PostAddress SplitPostAddress(const QString& text);

// Fills the blank for the client from the firm. Throws DocumentError.
office::Workbook BuildClientEnvelope(AppContext& ctx, int firmId, int clientId);
// The names and addresses of a filled envelope whole on paper: their boxes
// grow with them (the envelope is printed a page large).
void FitEnvelopeTexts(office::Sheet& sheet);
// Builds it, shows it (its file) or prints it, and writes the audit line.
QString ClientEnvelope(AppContext& ctx, int firmId, int clientId, bool toPrint);

}  // namespace kv
