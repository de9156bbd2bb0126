/*
 * Stores one mailer callback in a named child object of the window host and hands out copies of
 * it, so the callback lives no longer than the host.
 */
#include "documents/windows/PayDocsMail.h"

#include "shell/windows/ChildWindowHost.h"

namespace kv {

namespace {

// Keeps the program's payment documents mailer under the window host.
class PayDocsMailerHolder : public QObject {
public:
    explicit PayDocsMailerHolder(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("PayDocsMailer")); }
    PayDocsMailer mailer;
};

}  // namespace

void SetPayDocsMailer(TChildWindowHost& host, PayDocsMailer mailer)
{
    auto* h = host.findChild<PayDocsMailerHolder*>(QStringLiteral("PayDocsMailer"), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new PayDocsMailerHolder(&host);
    // An existing holder is reused, so a second call replaces the earlier mailer.
    h->mailer = std::move(mailer);
}

PayDocsMailer FindPayDocsMailer(TChildWindowHost* host)
{
    if (!host)
        return {};
    auto* h = host->findChild<PayDocsMailerHolder*>(QStringLiteral("PayDocsMailer"), Qt::FindDirectChildrenOnly);
    // Without a holder the caller gets an empty function to test for.
    return h ? h->mailer : PayDocsMailer{};
}

}  // namespace kv
