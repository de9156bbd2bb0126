// The quick-search field of the journals: it empties when entered, shows its
// "далее" link while it has the focus (the link takes its click before it
// hides), and Ctrl+Backspace empties it.
#pragma once

#include <functional>

class QLineEdit;
class QWidget;

namespace kv::ui {

// `allowed` says whether the link may show at all (empty: always); a field
// without a link (next null) only empties when entered and on Ctrl+Backspace.
// With emptyOnEntry false the field keeps its text when entered.
void FollowSearchFocus(QLineEdit* field, QWidget* next, std::function<bool()> allowed = {}, bool emptyOnEntry = true);

}  // namespace kv::ui
