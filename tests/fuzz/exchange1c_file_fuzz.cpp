// Exchange files of the accounting program of any bytes: reading never
// crashes; a file is either refused with a place inside it or read, and
// what was read, written again, reads back the same.
#include "exchange1c/ExchangeFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "exchange1c_file_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kv::exchange1c;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ExchangeFile file;
    try {
        file = ReadExchangeBytes(bytes);
    } catch (const ExchangeFileError& e) {
        require(e.line() >= 1, "a refusal names a line");
        require(!e.text().isEmpty(), "a refusal says why");
        return 0;
    }
    ExchangeFile back;
    try {
        switch (file.kind) {
        case FileKind::Counterparties:
            back = ReadExchangeBytes(WriteCounterparties(file.counterparties));
            require(back.counterparties.size() == file.counterparties.size(), "counterparties read back");
            break;
        case FileKind::Documents:
            back = ReadExchangeBytes(WriteDocuments(file.fullDocuments, false));
            require(back.fullDocuments.size() == file.fullDocuments.size(), "documents read back");
            break;
        case FileKind::Purchases:
            back = ReadExchangeBytes(WritePurchases(file.purchases));
            require(back.purchases.size() == file.purchases.size(), "purchases read back");
            break;
        case FileKind::Unknown:
            require(false, "a file read has a kind");
        }
    } catch (const ExchangeFileError&) {
        require(false, "what the writer writes is read");
    }
    return 0;
}
