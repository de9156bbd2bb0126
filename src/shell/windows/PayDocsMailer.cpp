#include "shell/windows/PayDocsMailer.h"

#include "shell/windows/ChildWindowHost.h"

#include <QObject>

namespace kv {

namespace {

const char* const kHolderName = "PayDocsMailer";

// Keeps the program's mailer under the window host.
class MailerHolder : public QObject {
public:
    explicit MailerHolder(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kHolderName)); }
    PayDocsMailer mailer;
};

}  // namespace

void SetPayDocsMailer(TChildWindowHost& host, PayDocsMailer mailer)
{
    auto* h = host.findChild<MailerHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new MailerHolder(&host);
    h->mailer = std::move(mailer);
}

PayDocsMailer FindPayDocsMailer(TChildWindowHost* host)
{
    if (!host)
        return {};
    auto* h = host->findChild<MailerHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly);
    return h ? h->mailer : PayDocsMailer{};
}

}  // namespace kv
