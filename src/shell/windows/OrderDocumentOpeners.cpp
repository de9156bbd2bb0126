/*
 * Stores the order window's openers on the window host, in a QObject child that is found again by
 * its name. Setting them again replaces the whole struct.
 */
#include "shell/windows/OrderDocumentOpeners.h"

#include "shell/windows/ChildWindowHost.h"

#include <QObject>

namespace kv {

namespace {

// Must stay unique among the host's direct children: the holder has no Q_OBJECT, so its name alone
// identifies it.
const char* const kHolderName = "OrderDocumentOpeners";

// Keeps the openers under the window host.
class OpenersHolder : public QObject {
public:
    explicit OpenersHolder(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kHolderName)); }
    OrderDocumentOpeners openers;
};

}  // namespace

void SetOrderDocumentOpeners(TChildWindowHost& host, OrderDocumentOpeners openers)
{
    auto* h = host.findChild<OpenersHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new OpenersHolder(&host);
    h->openers = std::move(openers);
}

OrderDocumentOpeners FindOrderDocumentOpeners(TChildWindowHost* host)
{
    if (!host)
        return {};
    auto* h = host->findChild<OpenersHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly);
    return h ? h->openers : OrderDocumentOpeners{};
}

}  // namespace kv
