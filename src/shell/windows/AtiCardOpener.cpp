/*
 * Keeps two callbacks, one taking a firm's INN and one a cargo draft with a window number, in
 * small named QObjects that are children of the window host. Each setter creates the holder on
 * first use and later replaces the callback inside it. The finders hand back a copy, which is
 * empty when no holder exists, so a caller tests it before calling.
 */
#include "shell/windows/AtiCardOpener.h"

#include "shell/windows/ChildWindowHost.h"

#include <QObject>

namespace kv {

namespace {

// Neither holder class has Q_OBJECT, so findChild matches them as plain QObjects and the name
// alone tells them apart: the two names must stay different.
const char* const kHolderName = "AtiCardOpener";
const char* const kPostingHolderName = "AtiPostingOpener";

// Keeps the opener under the window host.
class OpenerHolder : public QObject {
public:
    explicit OpenerHolder(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kHolderName)); }
    AtiCardOpener opener;
};

class PostingHolder : public QObject {
public:
    explicit PostingHolder(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kPostingHolderName)); }
    AtiPostingOpener opener;
};

}  // namespace

void SetAtiCardOpener(TChildWindowHost& host, AtiCardOpener opener)
{
    auto* h = host.findChild<OpenerHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new OpenerHolder(&host);
    h->opener = std::move(opener);
}

AtiCardOpener FindAtiCardOpener(TChildWindowHost* host)
{
    if (!host)
        return {};
    auto* h = host->findChild<OpenerHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly);
    return h ? h->opener : AtiCardOpener{};
}

void SetAtiPostingOpener(TChildWindowHost& host, AtiPostingOpener opener)
{
    auto* h = host.findChild<PostingHolder*>(QString::fromLatin1(kPostingHolderName), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new PostingHolder(&host);
    h->opener = std::move(opener);
}

AtiPostingOpener FindAtiPostingOpener(TChildWindowHost* host)
{
    if (!host)
        return {};
    auto* h = host->findChild<PostingHolder*>(QString::fromLatin1(kPostingHolderName), Qt::FindDirectChildrenOnly);
    return h ? h->opener : AtiPostingOpener{};
}

}  // namespace kv
