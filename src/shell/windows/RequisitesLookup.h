// The company and bank look-ups of the cards (client, performer, own firm,
// bank account) by a taxpayer number or a bank code, through the look-up
// service of the connection settings. Without a service there is no look-up
// at all: the cards hide their "Заполнить" and start nothing while a number
// is typed. A look-up started by the typing itself says nothing when it finds
// nothing, so that the typing goes on; one asked for by "Заполнить" says why.
#pragma once

#include <QString>

namespace kv {

class AppContext;

// Whether a look-up service is set.
bool LookupServiceSet(AppContext& ctx);

// The company of the number into the context's requisites record
// (ctx.extractData()); false when nothing was found (asked: with a message).
bool LookUpCompany(AppContext& ctx, const QString& taxNumber, bool asked);
// The bank of the code into the record's Bank and CorAccount; false when
// nothing was found (asked: with a message).
bool LookUpBank(AppContext& ctx, const QString& bankCode, bool asked);

}  // namespace kv
