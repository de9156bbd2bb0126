#include "shell/windows/MassSendOpeners.h"

#include "shell/windows/ChildWindowHost.h"

#include <QObject>

namespace kv {

namespace {

const char* const kHolderName = "MassSendOpeners";

// Keeps the program's openers under the window host.
class OpenersHolder : public QObject {
public:
    explicit OpenersHolder(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kHolderName)); }
    MassSendOpeners openers;
};

}  // namespace

void SetMassSendOpeners(TChildWindowHost& host, MassSendOpeners openers)
{
    auto* h = host.findChild<OpenersHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new OpenersHolder(&host);
    h->openers = std::move(openers);
}

MassSendOpeners FindMassSendOpeners(TChildWindowHost* host)
{
    if (!host)
        return {};
    auto* h = host->findChild<OpenersHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly);
    return h ? h->openers : MassSendOpeners{};
}

}  // namespace kv
