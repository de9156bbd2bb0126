// The two lists of payment-term wordings, the clients' and the performers',
// offered by the terms windows and the order window: one row of SMS
// (ServiceLogin "PAY_COND"), the clients' wordings in CLT_MSG and the
// performers' in WRK_MSG, one a line in alphabetical order. A wording is
// unique in its list without regard to case.
//
// Each change reads the stored list again in its transaction and changes
// only the wording it concerns, so that wordings another workstation stored
// meanwhile are kept.
#pragma once

#include "shell/Catalogue.h"

#include <QStringList>

namespace kv {

class AppContext;

enum class PayCondKind { Client = 1, Worker = 2 };

inline constexpr int kPayCondLength = 255;

class PayCondStore {
public:
    PayCondStore(AppContext& ctx, PayCondKind kind);

    // The stored wordings, blank lines left out, sorted without regard to
    // case.
    QStringList List();
    Refusal Create(const QString& text);
    // A change of case of the same wording is allowed; the same text
    // changes nothing.
    Refusal Rename(const QString& old, const QString& text);
    Refusal Delete(const QString& text);

private:
    QString column() const;
    // lock: the row is held until the change's end, so that a change on
    // another workstation waits and then reads what this one stored.
    QStringList read(bool lock = false);
    void write(const QStringList& list);

    AppContext& m_ctx;
    PayCondKind m_kind;
};

// The wording a typed text is stored as: trimmed, each line break (the
// lists keep one wording a line) a blank, at most kPayCondLength characters.
QString PayCondWording(const QString& typed);

// Sorted without regard to case, blank lines left out.
QStringList SortedWordings(QStringList list);

}  // namespace kv
