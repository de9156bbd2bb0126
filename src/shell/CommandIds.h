// Typed ids of the commands and items declared in CommandList.h, so that the
// ribbon's table, the rights rules, the quick-access links and the bindings
// name them through the compiler rather than by strings:
//
//   kv::cmd::ClientManagerBtn            an item of the main window
//   kv::cmd::TOrderForm::AddClientBtn    an item of another window
//
// An id stands for its item's object name and its window's class; the
// registry answers both. Cheap to include: no widgets, no containers.
#pragma once

#include "shell/CommandList.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kv {

namespace detail {

// One index per declared item, in the order of the list.
enum class CommandIndex : std::uint16_t {
#define KV_COMMAND_INDEX_MAIN(name) TDesktopForm_##name,
#define KV_COMMAND_INDEX_WINDOW(window, name) window##_##name,
    KV_COMMANDS(KV_COMMAND_INDEX_MAIN, KV_COMMAND_INDEX_WINDOW)
#undef KV_COMMAND_INDEX_MAIN
#undef KV_COMMAND_INDEX_WINDOW
    Count
};

}  // namespace detail

class CommandId {
public:
    // No item: an id the registry lacks.
    constexpr CommandId() = default;
    constexpr explicit CommandId(detail::CommandIndex index) : m_index(std::uint16_t(index)) {}
    // Any index, registered or not (for checks on ids that come from outside
    // the list).
    static constexpr CommandId fromIndex(std::uint16_t index) { return CommandId(detail::CommandIndex(index)); }

    constexpr std::uint16_t index() const { return m_index; }
    friend constexpr bool operator==(CommandId, CommandId) = default;

private:
    std::uint16_t m_index = 0xFFFF;
};

inline std::size_t qHash(CommandId id, std::size_t seed = 0) noexcept
{
    return (std::size_t(id.index()) * 0x9E3779B1u) ^ seed;
}

namespace cmd {

#define KV_COMMAND_ID_MAIN(name) inline constexpr CommandId name{detail::CommandIndex::TDesktopForm_##name};
#define KV_COMMAND_ID_WINDOW(window, name) \
    namespace window {                     \
    inline constexpr CommandId name{detail::CommandIndex::window##_##name}; \
    }
KV_COMMANDS(KV_COMMAND_ID_MAIN, KV_COMMAND_ID_WINDOW)
#undef KV_COMMAND_ID_MAIN
#undef KV_COMMAND_ID_WINDOW

}  // namespace cmd

// The class of the main window, owner of the ribbon's items.
inline constexpr QStringView kMainWindowClass = u"TDesktopForm";

struct CommandEntry {
    CommandId id;
    QStringView window;   // the class of the window it belongs to: "TOrderForm"
    QStringView name;     // its object name: "AddClientBtn"
};

// Every declared item, in the order of the list (entry i has index i).
std::span<const CommandEntry> CommandRegistry();

bool IsRegistered(CommandId id);
// The item's object name and its window's class; empty for an id the
// registry lacks.
QString CommandName(CommandId id);
QString CommandWindow(CommandId id);
// The item of that window with that object name, if declared.
std::optional<CommandId> FindCommand(QStringView window, QStringView name);
inline std::optional<CommandId> FindMainCommand(QStringView name)
{
    return FindCommand(kMainWindowClass, name);
}

}  // namespace kv
