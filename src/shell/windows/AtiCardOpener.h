// "Сведения АТИ" of the order window's client and performer menus: the
// freight-exchange card of a firm, found by its INN. The program sets the
// opener on the window host when it has the freight-exchange card; while
// none is set (or the exchange is not installed) the items are hidden.
//
// "Разместить груз  →  АТИ" of the order window's cargo menu: the order's
// cargo as the window holds it, handed to the freight exchange's posting
// window in the same way.
#pragma once

#include "platform/db/Money.h"

#include <QDate>
#include <QString>

#include <functional>

namespace kv {

class TChildWindowHost;

using AtiCardOpener = std::function<void(const QString& inn)>;

void SetAtiCardOpener(TChildWindowHost& host, AtiCardOpener opener);
// The host's opener; empty when none was set (or without a host).
AtiCardOpener FindAtiCardOpener(TChildWindowHost* host);

struct CargoDraft {
    QDate start;
    QDate end;
    QString load;     // the addresses
    QString unload;
    QString cargo;
    QString mass;
    QString volume;
    QString carType;
    QString loadKind;
    QString unloadKind;
    Money sum;        // the performer's
    int payType = 0;  // 0 cash, 1 with VAT, 2 without VAT
};
using AtiPostingOpener = std::function<void(const CargoDraft& draft, int windowNumber)>;
void SetAtiPostingOpener(TChildWindowHost& host, AtiPostingOpener opener);
AtiPostingOpener FindAtiPostingOpener(TChildWindowHost* host);

}  // namespace kv
