// Answers of the outside CRM of any bytes: reading never crashes and stays
// within its limits; an authorisation, list, add or edit answer is either
// read or refused; a list read gives every record all its fields.
#include "crmexchange/CrmProtocol.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "crm_answers_fuzz: %s\n", what);
        std::abort();
    }
}

int depthOf(const kv::crmexchange::XmlElement& e)
{
    int d = 0;
    for (const auto& c : e.children)
        d = std::max(d, depthOf(c));
    return d + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kv::crmexchange;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ReplyLimits limits;
    QString why;
    if (const auto doc = ParseXml(bytes, &why))
        require(depthOf(*doc) <= limits.maxDepth, "depth within the limit");
    else
        require(!why.isEmpty(), "a refusal says why");
    ReadAuthAnswer(bytes);
    const QStringList fields = {QStringLiteral("id"), QStringLiteral("name")};
    const ListAnswer list = ReadListAnswer(bytes, fields);
    for (const QStringList& r : list.records)
        require(r.size() == fields.size(), "a record has every field");
    const AddAnswer add = ReadAddAnswer(bytes);
    require(add.kind != AddAnswer::Added || add.id > 0, "an added id is positive");
    ReadEditAnswer(bytes);
    RBSDateToText(QString::fromUtf8(bytes));
    CollapseSpaces(QString::fromUtf8(bytes));
    return 0;
}
