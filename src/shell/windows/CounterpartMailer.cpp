#include "shell/windows/CounterpartMailer.h"

#include "shell/windows/ChildWindowHost.h"

#include <QObject>

namespace kv {

namespace {

const char* const kHolderName = "CounterpartMailer";

// Keeps the program's mailer under the window host.
class CounterpartHolder : public QObject {
public:
    explicit CounterpartHolder(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kHolderName)); }
    CounterpartMailer mailer;
};

}  // namespace

void SetCounterpartMailer(TChildWindowHost& host, CounterpartMailer mailer)
{
    auto* h = host.findChild<CounterpartHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new CounterpartHolder(&host);
    h->mailer = std::move(mailer);
}

CounterpartMailer FindCounterpartMailer(TChildWindowHost* host)
{
    if (!host)
        return {};
    auto* h = host->findChild<CounterpartHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly);
    return h ? h->mailer : CounterpartMailer{};
}

}  // namespace kv
