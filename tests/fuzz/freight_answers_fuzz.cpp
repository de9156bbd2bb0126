// The freight exchange's answers of any bytes, and load offers of any
// texts: reading an answer does not crash and keeps its limits, and the body
// of an offer is always valid JSON that gives back its texts.
//
// Input: one byte choosing what is read, then the bytes.
#include "freight/AtiAnswers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "freight_answers_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 200000)
        return 0;
    namespace f = kv::freight;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: {
        f::ParseAccountName(bytes);
        if (const auto s = f::ParseSummary(bytes))
            require(s->atiId.size() <= bytes.size() + 32, "a code no longer than the answer");
        break;
    }
    case 1: {
        const f::FirmActivity a = f::ParseStatistics(bytes);
        Q_UNUSED(a);
        break;
    }
    default: {
        // The texts of an offer, split at the zero bytes.
        const QList<QByteArray> parts = bytes.split('\0');
        const auto part = [&](int i) { return QString::fromUtf8(parts.value(i)); };
        f::LoadOffer o;
        o.dateFrom = part(0);
        o.load = part(1);
        o.unload = part(2);
        o.cargo = (data[0] & 8) ? f::kFreeCargo : part(3);
        o.cargoText = part(4);
        o.mass = part(5);
        o.carType = part(6);
        o.sum = part(7);
        o.payType = data[0] % 7;
        QJsonParseError e;
        const QJsonDocument d = QJsonDocument::fromJson(f::LoadOfferBody(o), &e);
        require(e.error == QJsonParseError::NoError && d.isObject(), "the body is valid JSON");
        require(d.object().value("FirstDate").toString() == o.dateFrom, "the date comes back as it was");
        break;
    }
    }
    return 0;
}
