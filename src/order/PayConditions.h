// The payment-term wordings ("предоплата не менее 50%", "по оригиналам
// ТТН"...): one list for clients and one for performers, kept one wording a
// line in the SMS row whose ServiceLogin is "PAY_COND", mirrored in the run's
// caches (CLT_PAY_COND, WRK_PAY_COND), which the payment-term boxes offer.
// A wording is at most 255 characters and unique in its list without regard
// to case.
//
// Each change reads both stored lists again, changes the one list and
// writes both, in one transaction: a change another workstation stored
// meanwhile is kept.
#pragma once

#include "shell/Catalogue.h"

#include <QString>
#include <QStringList>

namespace kv {

class AppContext;

inline constexpr int kPayConditionLength = 255;

class PayConditionEditor {
public:
    // client: the clients' list, else the performers'.
    PayConditionEditor(AppContext& ctx, bool client) : m_ctx(ctx), m_client(client) {}

    // The list as stored now (the caches follow), sorted without regard to
    // case.
    QStringList Load();
    // A new wording ("Ошибка создания" when the list holds it).
    Refusal Create(const QString& text);
    // A wording reworded in place ("Ошибка редактирования" when another
    // wording of the list is the new text; a change of case is allowed).
    Refusal Rename(const QString& from, const QString& to);
    // A wording removed; needs ACCESS_EDITOR_ADV_DEL.
    Refusal Remove(const QString& text);

private:
    template <class Change>
    Refusal change(const Change& f, const QString& action);

    AppContext& m_ctx;
    bool m_client;
};

}  // namespace kv
