// The mass SMS and mass e-mail windows opened for a list of performers
// (their recipients limited to them and to the drivers of their vehicles).
// The program sets the openers on the window host; while one is unset, the
// windows that offer it hide their button.
#pragma once

#include <QList>

#include <functional>

namespace kv {

class TChildWindowHost;

struct MassSendOpeners {
    // Исполнители.ID, in the caller's order (repeats allowed).
    std::function<void(const QList<qlonglong>& performers)> sms;
    std::function<void(const QList<qlonglong>& performers)> mail;
};

void SetMassSendOpeners(TChildWindowHost& host, MassSendOpeners openers);
// The host's openers; all empty when none were set (or without a host).
MassSendOpeners FindMassSendOpeners(TChildWindowHost* host);

}  // namespace kv
