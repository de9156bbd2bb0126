/*
 * Picks the order number to display, decides whether an unchanged field keeps its stored
 * reference, and tests file names for folder parts.
 */
#include "order/OrderRecord.h"

namespace kv {

QString OrderRecord::numberText() const
{
    const QString n = OrderNumber.trimmed();
    if (OrderNumberShown && !n.isEmpty())
        return n;
    return QString::number(ID);
}

int OrderRecord::kept(const KeptLink& link, const QString& shown) const
{
    // An empty text never keeps a reference, even when the field is unchanged.
    if (!stored() || Links.recordId != ID || link.id <= 0 || link.shown.isEmpty() || link.shown != shown)
        return 0;
    return link.id;
}

int OrderRecord::keptOfWorker(const KeptLink& link, const QString& shown) const
{
    return WorkerName == Links.worker.shown ? kept(link, shown) : 0;
}

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name) {
        // The colon is refused because it can introduce a drive on Windows.
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

}  // namespace kv
