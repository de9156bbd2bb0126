// The export of one document for electronic document flow: what the
// export stores besides the file (the firm's operator settings, the
// client's participant identifier, the dialog's options), the file itself,
// and the sent mark.
#pragma once

#include <QByteArray>
#include <QString>

namespace kv {

class AppContext;

namespace edo {

struct EdoDocument;

// The firm's operator settings changed since last stored (under the firm's
// own keys; all four when it has no identifier of its own yet), the
// client's identifier (when changed since last stored; the document then
// takes it as stored) and the options of the dialog.
void SaveEdoChoices(AppContext& ctx, EdoDocument& d);

// The file's identifier with a new GUID.
QString NewEdoFileId(AppContext& ctx, const EdoDocument& d);

// Writes the file whole or not at all; false with the reason in *error.
bool WriteEdoFile(const QString& path, const QByteArray& bytes, QString* error);

// The sent mark of today on the document, through the marks of the payment
// documents (their right and the user's clients); false when the user may
// not set it.
bool MarkEdoSent(AppContext& ctx, const EdoDocument& d);

}  // namespace edo
}  // namespace kv
