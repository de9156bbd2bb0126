// Answers of the outside services of any bytes: the requisites look-up's
// pages, the tracking service's JSON, the web service's version texts, the
// parcel look-up's status lines and checksums. Reading them does not crash,
// a track is thinned to its limit and keeps its ends, a version compares
// with itself as equal, and a parcel is delivered by its status alone.
//
// Input: one byte choosing the service, then the answer's bytes.
#include "order/ParcelTracking.h"
#include "platform/net/Download.h"
#include "shell/CompanyLookup.h"
#include "shell/Requisites.h"
#include "shell/Tracking.h"
#include "startup/UpdateCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Stops the process on a broken promise, which the fuzzer takes as a crash and keeps the input
// for. Unlike assert, the check does not vanish when NDEBUG is defined.
void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "service_answers_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The choosing byte must exist before data[0] and size - 1 are used; with a single byte the
    // answer is empty and is still read.
    if (size < 1 || size > 200000)
        return 0;
    const QByteArray answer(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    // The two low bits choose the service and the higher ones are used again as settings: 0x10
    // gives case 0 with the flag of ApplyCompanyAnswer set.
    switch (data[0] % 4) {
    case 0: {
        const QStringList lines = kv::CleanServiceAnswer(QString::fromUtf8(answer));
        kv::Requisites rec;
        const bool company = kv::ApplyCompanyAnswer(lines, rec, data[0] & 0x10);
        require(company == (lines.size() == 11), "a company from eleven lines only");
        require(company || rec.Firm.isEmpty(), "no company, no name");
        // The bank is read into the same rec after the company, so eleven lines must satisfy both
        // readers, while three to ten satisfy this one alone.
        const bool bank = kv::ApplyBankAnswer(lines, rec);
        require(bank == (lines.size() >= 3), "a bank from three lines or more");
        break;
    }
    case 1: {
        namespace t = kv::tracking;
        t::ParseLogin(answer);
        const t::PositionAnswer p = t::ParsePosition(answer);
        require(!p.position || p.error == 0, "no position from an error");
        if (p.position)
            t::PositionMapQuery(*p.position);
        const t::MileageAnswer m = t::ParseMileage(answer);
        if (m.mileage)
            t::GetKilometres(*m.mileage);
        t::TrackAnswer track = t::ParseTrack(answer);
        // ThinTrack changes the list in place, so the points are kept here for comparison.
        const QList<QPointF> before = track.points;
        // The limit runs from 2 to 51, never below the two ends that must stay. A first byte of 13
        // gives 13 % 4 = 1 and 13 >> 2 = 3, so the limit is 5.
        const int limit = 2 + (data[0] >> 2) % 50;
        t::ThinTrack(track.points, limit);
        require(before.size() <= limit ? track.points == before : track.points.size() <= limit,
                "thinned to the limit, and only above it");
        if (!before.isEmpty()) {
            require(track.points.first() == before.first(), "the first point stays");
            require(track.points.last() == before.last(), "the last point stays");
        }
        t::TrackMapQuery(track.points);
        const t::UnitsAnswer units = t::ParseUnits(answer);
        require(units.units.size() <= t::kMaxUnits, "no more units than the limit");
        // Only error 1 is tied to an empty list; units along with another error value pass.
        require(units.error != 1 || units.units.isEmpty(), "no units from an error");
        for (const t::TrackedUnit& u : units.units)
            require(!u.id.isEmpty() && u.id.size() <= 15, "a unit id fits its column");
        break;
    }
    case 2: {
        const QString text = kv::DecodeServiceText(answer, QByteArray());
        const std::optional<int> self = kv::CompareVersions(text, text);
        require(!self || *self == 0, "a version equals itself");
        const std::optional<int> a = kv::CompareVersions(text, QStringLiteral("3.0.0"));
        const std::optional<int> b = kv::CompareVersions(QStringLiteral("3.0.0"), text);
        // The two orders must either both compare or both give nothing, and then be exact
        // negatives: 1 one way needs -1 the other.
        require(a.has_value() == b.has_value() && (!a || *a == -*b), "the order is symmetric");
        kv::TrackInfo parcel;
        const bool dated = kv::GetTrackInfo(text, parcel);
        require(dated == parcel.at.isValid(), "a parcel's moment read or not");
        require(parcel.done == kv::IsDeliveredStatus(parcel.status), "delivered by the status alone");
        break;
    }
    default: {
        const QByteArray sum = kv::net::ParseSha256(answer);
        require(sum.isEmpty() || sum.size() == 32, "a checksum of 32 bytes");
        break;
    }
    }
    return 0;
}
