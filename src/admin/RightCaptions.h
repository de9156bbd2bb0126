// How the profile editor shows each rights key: its caption (a leading "— "
// marks a right that depends on the one above), its hint, and for three keys
// the condition under which the row is offered at all. The keys, their
// order and their sections are those of RightsList.h.
#pragma once

#include <QString>

#include <span>

namespace kv {

enum class RightCondition {
    None,
    Ati,           // only with the freight-exchange dictionary beside the program
    CheckWorkers,  // only while the option "Предпроверка перевозчиков" is ticked
};

struct RightCaption {
    const char* key;
    const char* caption;  // UTF-8
    const char* hint;     // UTF-8; lines separated by "\n"
    RightCondition condition = RightCondition::None;
};

// In the order of the keys.
std::span<const RightCaption> rightCaptions();
const RightCaption* findRightCaption(const QString& key);

}  // namespace kv
