// The rights keys of a profile (rows of Полномочия), in the order and under
// the section captions of the profile editor.
#pragma once

#include <QString>

#include <span>

namespace kv {

struct RightKey {
    const char* section;  // UTF-8: "Заказы", "Справочники", ...
    const char* key;      // ACCESS_..., ATI_GRUZ_ADD, FIELD_...
};

std::span<const RightKey> rightKeys();
// FIELD_ keys carry a read and a change right; the others one right.
bool isFieldRight(const QString& key);

}  // namespace kv
