// Addresses and names of any text: the address dialog cuts a line into its
// fields and composes it again without crashing, each field a trimmed piece
// of one part of the line, the postal code six digits or nothing; a name
// cleaned for storing holds no apostrophe or backslash.
//
// Input: UTF-8 text (invalid bytes are replaced).
#include "clients/Clients.h"
#include "performers/AddressParts.h"
#include "performers/Performers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "address_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const kv::AddressParts p = kv::SplitAddress(text);
    for (const QString* field : {&p.zip, &p.region, &p.district, &p.city, &p.street, &p.building}) {
        require(!field->contains(u','), "a field from one part of the line");
        require(*field == field->trimmed(), "a trimmed field");
    }
    require(p.zip.isEmpty() || (p.zip.size() == 6 && p.zip.toInt() > 0), "a postal code of six digits");
    const QString line = kv::ComposeAddress(p, {});
    require(kv::SplitAddress(line).zip == p.zip, "the postal code survives composing");

    const QString name = kv::CleanPerformerName(text);
    require(!name.contains(u'\'') && !name.contains(u'\\'), "a clean name");
    const auto [inn, kpp] = kv::SplitInnKpp(text);
    require(inn.size() + kpp.size() <= text.size(), "parts of the value");
    kv::JoinInnKpp(inn, kpp);
    return 0;
}
