// The stored order selection of a way list, read back on any text: no
// crash; what it accepts is a list of positive order IDs that, written out
// again, reads back the same.
#include "documents/WayList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "way_list_condition_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    bool restrict = false;
    QList<int> ids;
    if (!kv::waylist::ParseCondition(text, &restrict, &ids))
        return 0;
    for (const int id : ids)
        require(id > 0, "an accepted ID is positive");
    require(restrict || ids.isEmpty(), "IDs only with a selection");
    bool again = false;
    QList<int> idsAgain;
    require(kv::waylist::ParseCondition(kv::waylist::ConditionText(restrict, ids), &again, &idsAgain),
            "the written text reads back");
    require(again == restrict && idsAgain == ids, "the same selection");
    return 0;
}
