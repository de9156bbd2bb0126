// The numbers of the order papers that run in one sequence for the whole
// database (the business-trip orders, the trip certificates, the service
// jobs): the last number issued is kept in Константы under the paper's key.
#pragma once

#include <QString>

#include <functional>

namespace kv {

class AppContext;

// The number the number dialog offers: the last one issued plus 1 (1 when
// the key has none yet).
int NextDocumentNumber(AppContext& ctx, const QString& key);

// Issues a number under the key's lock: the number the user typed, or, when
// the user kept the offered one and another workstation has issued it
// meanwhile, the next free one. make() builds the paper with it; once it
// returns, the number is stored as the last issued (also a lower one a user
// typed; a missing row is made). When make() throws, nothing is stored.
// The number issued.
int IssueDocumentNumber(AppContext& ctx, const QString& key, int typed, int offered, const std::function<void(int)>& make);

}  // namespace kv
