/*
 * Keeps each mailer function in a small holder object that is a child of the window host, so it
 * lives exactly as long as the host does. The setters create the holder on first use and
 * afterwards only replace its function. The finders return a copy, or an empty function for a null
 * host or a mailer never set, so callers must test it before calling.
 */
#include "shell/windows/CounterpartMailer.h"

#include "shell/windows/ChildWindowHost.h"

#include <QObject>

namespace kv {

namespace {

// The holders declare no Q_OBJECT, so findChild tells them apart by name alone; both names must
// stay distinct and unused by the host's other direct children.
const char* const kHolderName = "CounterpartMailer";
const char* const kCardHolderName = "CardMailer";

// Keeps the program's mailer under the window host.
class CounterpartHolder : public QObject {
public:
    explicit CounterpartHolder(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kHolderName)); }
    CounterpartMailer mailer;
};

class CardHolder : public QObject {
public:
    explicit CardHolder(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kCardHolderName)); }
    CardMailer mailer;
};

}  // namespace

void SetCardMailer(TChildWindowHost& host, CardMailer mailer)
{
    auto* h = host.findChild<CardHolder*>(QString::fromLatin1(kCardHolderName), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new CardHolder(&host);
    h->mailer = std::move(mailer);
}

CardMailer FindCardMailer(TChildWindowHost* host)
{
    if (!host)
        return {};
    auto* h = host->findChild<CardHolder*>(QString::fromLatin1(kCardHolderName), Qt::FindDirectChildrenOnly);
    return h ? h->mailer : CardMailer{};
}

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
