/*
 * Expands the KV_RIGHTS list into a constant table of section and key texts, which keeps the order
 * of that list.
 */
#include "shell/RightsKeys.h"

#include "shell/RightsList.h"

namespace kv {

namespace {

#define KV_RIGHT_ENTRY(section, key) {section, #key},
constexpr RightKey kKeys[] = {KV_RIGHTS(KV_RIGHT_ENTRY, KV_RIGHT_ENTRY)};
#undef KV_RIGHT_ENTRY

}  // namespace

std::span<const RightKey> rightKeys()
{
    return kKeys;
}

bool isFieldRight(const QString& key)
{
    return key.startsWith(QLatin1String("FIELD_"));
}

}  // namespace kv
