/*
 * Turns the command list into one constant table and answers lookups in both directions. Going
 * from an id to its name or window is a bounds check and an array access, because an id's index is
 * also its position in the table. Going from a window and a name to an id uses a hash built from
 * the same table on the first search and kept until the program ends. The table and its strings
 * are static, so the answers refer to them instead of copying text.
 */
#include "shell/CommandIds.h"

#include <QHash>

namespace kv {

namespace {

// The list is expanded here with two row makers, in the same order as the enum of indexes, so row
// i holds the id with index i. The prefix u"" joins the stringized name into one UTF-16 literal:
// X_WINDOW(TOrderForm, AddClientBtn) becomes the row cmd::TOrderForm::AddClientBtn, u"TOrderForm",
// u"AddClientBtn".
constexpr CommandEntry kEntries[] = {
#define KV_COMMAND_ENTRY_MAIN(name) {cmd::name, kMainWindowClass, QStringView(u"" #name)},
#define KV_COMMAND_ENTRY_WINDOW(window, name) {cmd::window::name, QStringView(u"" #window), QStringView(u"" #name)},
    KV_COMMANDS(KV_COMMAND_ENTRY_MAIN, KV_COMMAND_ENTRY_WINDOW)
#undef KV_COMMAND_ENTRY_MAIN
#undef KV_COMMAND_ENTRY_WINDOW
};

// Ties the row count to the enum, since the lookups below index the table directly with an id's
// index. It compares only the counts; the matching order comes from expanding the same list in
// both places.
static_assert(std::size(kEntries) == std::size_t(detail::CommandIndex::Count));

// The static storage of the names backs the strings handed out.
QString fromStatic(QStringView s)
{
    // fromRawData makes a QString that points at the given characters without copying them, so
    // pass only views of data that lives as long as the program. A caller may still modify the
    // result: QString then detaches to its own buffer and leaves the literal untouched.
    return QString::fromRawData(s.data(), s.size());
}

// Joins both parts into one hash key, such as "TOrderForm|AddClientBtn". The window has to be part
// of it because a name is unique only within its window. The bar cannot occur in a C++ identifier,
// so each stored key contains exactly one and two different declared items cannot produce the same
// key.
QString key(QStringView window, QStringView name)
{
    QString k;
    // The extra 1 is for the separator, so the three appends fit in a single allocation.
    k.reserve(window.size() + 1 + name.size());
    k.append(window).append(u'|').append(name);
    return k;
}

const QHash<QString, CommandId>& byWindowAndName()
{
    // A function-local static is built on the first call, and the language guarantees a single
    // initialisation even if several threads arrive together. After that the hash is const and is
    // only read.
    static const QHash<QString, CommandId> index = [] {
        QHash<QString, CommandId> h;
        // insert would replace the value of an equal key, but a window and name pair declared
        // twice already fails to compile as a repeated enumerator.
        for (const CommandEntry& e : kEntries)
            h.insert(key(e.window, e.name), e.id);
        return h;
    }();
    return index;
}

}  // namespace

std::span<const CommandEntry> CommandRegistry()
{
    return kEntries;
}

bool IsRegistered(CommandId id)
{
    // The comparison is strict because the last valid index is the size minus one. A
    // default-constructed id carries 0xFFFF and so fails here, as long as the list stays below
    // 65536 entries.
    return id.index() < std::size(kEntries);
}

QString CommandName(CommandId id)
{
    // The check must come before the array access, since fromIndex can make an id with any 16-bit
    // index.
    return IsRegistered(id) ? fromStatic(kEntries[id.index()].name) : QString();
}

QString CommandWindow(CommandId id)
{
    return IsRegistered(id) ? fromStatic(kEntries[id.index()].window) : QString();
}

std::optional<CommandId> FindCommand(QStringView window, QStringView name)
{
    // The match is exact and case-sensitive on both parts. The first search also pays for building
    // the index.
    const auto it = byWindowAndName().constFind(key(window, name));
    // Both calls return the same static hash, which is what makes comparing their iterators valid.
    if (it == byWindowAndName().cend())
        return std::nullopt;
    return *it;
}

}  // namespace kv
