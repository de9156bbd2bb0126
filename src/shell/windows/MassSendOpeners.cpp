/*
 * Keeps one opener for each kind of mass sending with the window host. The openers live in a named
 * child object of the host, created by the first registration and deleted with the host.
 */
#include "shell/windows/MassSendOpeners.h"

#include "shell/windows/ChildWindowHost.h"

#include <QObject>

namespace kv {

namespace {

const char* const kHolderName = "MassSendOpeners";

// Keeps the program's openers under the window host.
class OpenersHolder : public QObject {
public:
    // holder() searches by this object name, so both must use kHolderName.
    explicit OpenersHolder(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kHolderName)); }
    MassSendOpener sms, mail;
    // Any kind other than Sms selects the mail opener.
    MassSendOpener& of(MassSendKind kind) { return kind == MassSendKind::Sms ? sms : mail; }
};

OpenersHolder* holder(TChildWindowHost* host)
{
    return host ? host->findChild<OpenersHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

void SetMassSendOpener(TChildWindowHost& host, MassSendKind kind, MassSendOpener opener)
{
    OpenersHolder* h = holder(&host);
    if (!h)
        h = new OpenersHolder(&host);
    // A second registration of the same kind replaces the first.
    h->of(kind) = std::move(opener);
}

MassSendOpener FindMassSendOpener(TChildWindowHost* host, MassSendKind kind)
{
    OpenersHolder* h = holder(host);
    // Without a host, a holder or a registration of this kind, the result is a default-constructed
    // opener.
    return h ? h->of(kind) : MassSendOpener{};
}

}  // namespace kv
