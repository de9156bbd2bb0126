// Pasted requisites of any text: the parser and the name and address
// helpers do not crash, and what they give keeps the promised shape
// (accounts of at most 20 characters, bank codes of at most 9, a region
// code of two digits or nothing).
//
// Input: UTF-8 text (invalid bytes are replaced).
#include "shell/NamesAddresses.h"
#include "shell/Requisites.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "requisites_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList lines = kv::SplitLines(text);
    kv::Requisites rec;
    kv::ExtractRequisites(lines, rec);
    require(rec.BankAccount.size() <= 20, "a settlement account of at most 20 characters");
    require(rec.CorAccount.size() <= 20, "a correspondent account of at most 20 characters");
    require(rec.BIK.size() <= 9, "a bank code of at most 9 characters");
    require(rec.Firm.isEmpty() || lines.size() > 0, "a name from some line");

    const QString code = kv::GetRegionCode(text);
    require(code.isEmpty() || (code.size() == 2 && code[0].isDigit() && code[1].isDigit()), "a two-digit code");
    const QString phone = kv::StandardPhoneNumber(text);
    for (const QChar c : phone)
        require(c.isDigit() || c == u',' || c == u' ', "a phone of digits");
    kv::GetShortName(text);
    kv::GetCutBack(text);
    kv::GetBossPost(text, text);
    kv::GetSeparateName(text);
    kv::GerSeparateAddress(text);
    require(!kv::JoinLines(text).contains(u'\n'), "one line");
    return 0;
}
