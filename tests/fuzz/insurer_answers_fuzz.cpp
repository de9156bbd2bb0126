// Answers of the cargo insurer of any bytes: the lists, the claim,
// confirmation and status answers. Reading them does not crash, a list
// stays within its limit, a text within its size, and an answer that is
// not a JSON object gives no claim.
//
// Input: one byte choosing the answer, then the answer's bytes.
#include "insurance/InsurerWire.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "insurer_answers_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kv::insurance;
    if (size < 1 || size > 200000)
        return 0;
    const QByteArray answer(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 5) {
    case 0: {
        const QList<Contract> c = ParseContracts(answer);
        require(c.size() <= kMaxItems, "contracts within the limit");
        for (const Contract& k : c) {
            require(k.number.size() <= kMaxText, "a text within its size");
            const QString shown = ShownDate(k.startDate);
            require(shown.isEmpty() || shown.size() == 10, "a date shown whole or not at all");
        }
        break;
    }
    case 1:
        require(ParseRisks(answer).size() <= kMaxItems, "risks within the limit");
        require(ParseProducts(answer).size() <= kMaxItems, "products within the limit");
        require(ParseCurrencies(answer).size() <= kMaxItems, "currencies within the limit");
        break;
    case 2: {
        const CreateAnswer a = ParseCreateAnswer(answer);
        require(!a.accepted() || QJsonDocument::fromJson(answer).isObject(), "a claim only from an object");
        ParseAcceptType(answer);
        FirstLineTrue(answer);
        break;
    }
    case 3: {
        const InsureAnswer a = ParseInsureAnswer(answer);
        require(a.read || !a.result, "no confirmation without an answer");
        break;
    }
    default: {
        const StatusAnswer s = ParseStatusAnswer(answer);
        require(!s.empty || s.statusName.isEmpty(), "no status from an empty answer");
        if (const auto m = PremiumAmount(s.premium))
            require(!WireAmount(*m).isEmpty(), "a premium writes back");
        JournalPremium(QString::fromUtf8(answer));
        break;
    }
    }
    return 0;
}
