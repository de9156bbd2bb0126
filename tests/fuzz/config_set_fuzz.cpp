// The decoder of config.set on any bytes: it either refuses them as damaged
// or gives eight entries that the encoder writes back to the same entries.
#include "startup/ConnectionSettings.h"
#include "startup/StartupFailure.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "config_set_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    kv::ConfigEntries entries;
    try {
        entries = kv::DecodeConfigSet(bytes);
    } catch (const kv::StartupFailure&) {
        return 0;
    }
    require(size % 2 == 0, "bytes of an odd count are damaged");
    QStringList lines;
    for (const QString& e : entries) {
        require(!e.contains(u'\n'), "an entry is one line");
        lines << e;
    }
    const QByteArray again = kv::EncodeConfigSet(lines);
    require(kv::DecodeConfigSet(again) == entries, "the entries written back read the same");
    require(kv::UnscrambleConfig(kv::UnscrambleConfig(lines.join(u'\n'))) == lines.join(u'\n'),
            "scrambling twice gives the text back");
    return 0;
}
