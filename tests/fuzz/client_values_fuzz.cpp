// What the client windows read back from stored texts that any workstation
// or an import may have written: the taxpayer number with its KPP, a
// passport, the phones of a contact person, a name to store, and a found
// word marked in a cell. Nothing crashes, and each keeps its promise: a
// split joins back, a passport read and written again stays as it was, the
// marked cell is the escaped text with one mark.
//
// Input: UTF-8 text, a zero byte, a keyword (invalid bytes are replaced).
#include "clients/ClientSearch.h"
#include "clients/Clients.h"
#include "clients/Customers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "client_values_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype zero = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    const QString keyword = zero < 0 ? QString() : QString::fromUtf8(bytes.mid(zero + 1));

    const auto [inn, kpp] = kv::SplitInnKpp(text);
    require(!inn.contains(u'/'), "the INN ends at the first slash");
    if (text.contains(u'/') && text.size() - inn.size() - 1 <= 255)
        require(inn + u'/' + kpp == text, "INN and KPP join back");

    const kv::Passport p = kv::Passport::fromText(text);
    const QString written = p.text();
    require(kv::Passport::fromText(written).text() == written, "a passport read and written again is the same");
    require(p.Number.size() <= kv::client_limits::PassportNumber, "a number of at most 20 characters");

    const auto [phone, addPhone] = kv::SplitCustomerPhones(text);
    require(!phone.contains(u'\n'), "the phone is one line");
    require(addPhone.size() <= 255, "the additional phone of at most 255 characters");

    const QString name = kv::CleanClientName(text);
    require(name.size() <= text.size() && !name.contains(u'\\'), "a short name to store");

    QString marked = kv::MarkFirst(text, keyword);
    const QString open = QStringLiteral("<font color=\"#FF0000\">");
    const qsizetype at = marked.indexOf(open);
    if (at >= 0) {
        marked.remove(at, open.size());
        marked.remove(marked.indexOf(QStringLiteral("</font>"), at), 7);
    }
    require(marked == text.toHtmlEscaped(), "the cell is the escaped text and one mark");
    return 0;
}
