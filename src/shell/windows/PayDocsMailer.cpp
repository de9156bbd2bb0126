/*
 * Keeps four separate mail callbacks on the window host: for payment documents, requests, order
 * files and order events. Each lives in its own QObject child of the host, made by the first Set
 * call and reused by later ones. Find returns a copy of the function, so a window that keeps its
 * copy does not notice a mailer set afterwards.
 */
#include "shell/windows/PayDocsMailer.h"

#include "shell/windows/ChildWindowHost.h"

#include <QObject>

namespace kv {

namespace {

// The four holder names must differ: the holder classes have no Q_OBJECT, so findChild tells them
// apart by name and not by class.
const char* const kHolderName = "PayDocsMailer";

// Keeps the program's mailer under the window host.
class MailerHolder : public QObject {
public:
    // The host is the QObject parent and deletes the holder with itself; the callback and what it
    // captured live until then or until replaced.
    explicit MailerHolder(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kHolderName)); }
    PayDocsMailer mailer;
};

// The same for the requests.
const char* const kRequestHolderName = "RequestMailer";

class RequestMailerHolder : public QObject {
public:
    explicit RequestMailerHolder(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kRequestHolderName)); }
    RequestMailer mailer;
};

const char* const kFilesHolderName = "OrderFilesMailer";

class FilesMailerHolder : public QObject {
public:
    explicit FilesMailerHolder(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kFilesHolderName)); }
    OrderFilesMailer mailer;
};

}  // namespace

void SetOrderFilesMailer(TChildWindowHost& host, OrderFilesMailer mailer)
{
    auto* h = host.findChild<FilesMailerHolder*>(QString::fromLatin1(kFilesHolderName), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new FilesMailerHolder(&host);
    // An empty function withdraws the mailer: the holder stays, and Find then returns the empty
    // function.
    h->mailer = std::move(mailer);
}

OrderFilesMailer FindOrderFilesMailer(TChildWindowHost* host)
{
    // Callers must test the result before calling it, since calling an empty std::function throws.
    if (!host)
        return {};
    auto* h = host->findChild<FilesMailerHolder*>(QString::fromLatin1(kFilesHolderName), Qt::FindDirectChildrenOnly);
    return h ? h->mailer : OrderFilesMailer{};
}

void SetRequestMailer(TChildWindowHost& host, RequestMailer mailer)
{
    auto* h = host.findChild<RequestMailerHolder*>(QString::fromLatin1(kRequestHolderName), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new RequestMailerHolder(&host);
    h->mailer = std::move(mailer);
}

RequestMailer FindRequestMailer(TChildWindowHost* host)
{
    if (!host)
        return {};
    auto* h = host->findChild<RequestMailerHolder*>(QString::fromLatin1(kRequestHolderName), Qt::FindDirectChildrenOnly);
    return h ? h->mailer : RequestMailer{};
}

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

namespace {

const char* const kEventHolderName = "OrderEventMailer";

class EventMailerHolder : public QObject {
public:
    explicit EventMailerHolder(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kEventHolderName)); }
    OrderEventMailer mailer;
};

}  // namespace

void SetOrderEventMailer(TChildWindowHost& host, OrderEventMailer mailer)
{
    // Limited to direct children, so an object of the same name deeper under the host is not taken
    // for the holder.
    auto* h = host.findChild<EventMailerHolder*>(QString::fromLatin1(kEventHolderName), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new EventMailerHolder(&host);
    h->mailer = std::move(mailer);
}

OrderEventMailer FindOrderEventMailer(TChildWindowHost* host)
{
    if (!host)
        return {};
    auto* h = host->findChild<EventMailerHolder*>(QString::fromLatin1(kEventHolderName), Qt::FindDirectChildrenOnly);
    return h ? h->mailer : OrderEventMailer{};
}

}  // namespace kv
