// The forwarding papers of an order filled from Word blanks: the client's
// instruction to the own firm as forwarder ("Поручение экспедитору (по
// форме)": parties, route, cargo, vehicle and driver) and the forwarder's
// receipt ("Экспедиторская расписка (по форме)": parties and cargo). The
// consignor and consignee come from the order's information positions, the
// client standing in for them. Shown to the user; only the audit line is
// stored.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace kv {

class AppContext;

namespace office {
class WordDocument;
}

enum class ForwardingPaper { Instruction, Receipt };

QString ForwardingPaperTitle(ForwardingPaper paper);
QString ForwardingPaperBlank(ForwardingPaper paper);

// The placeholders and their values, the order's information positions
// first (the first value of a name holds). Throws DocumentError for an
// order that is not there.
QList<QPair<QString, QString>> ForwardingPlaceholders(AppContext& ctx, ForwardingPaper paper, int orderId);

// "150 000 руб." of the declared value: whole units with the thousands
// separator, then the currency text as the settings give it; "" for 0.
QString CargoValueText(double value, const QString& currency);

// The filled copy of the blank; throws DocumentError.
office::WordDocument BuildForwardingPaper(AppContext& ctx, ForwardingPaper paper, int orderId);
// Builds it, shows it and writes the audit line; the file shown.
QString ForwardingPaperShown(AppContext& ctx, ForwardingPaper paper, int orderId);

}  // namespace kv
