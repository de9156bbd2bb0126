// What the fleet's cards read from typed and stored texts: a size or count
// as typed, the licence period and the date of issue as they are typed, a
// driver's passport as stored and as exported. Nothing crashes, and each
// keeps its promise: a number read is one the card shows again the same, a
// typing aid adds at most one character, a passport read and written again
// keeps its series and number, the export is one line, a volume is
// written out in digits.
//
// Input: UTF-8 text (invalid bytes are replaced).
#include "clients/Clients.h"
#include "fleet/Drivers.h"
#include "fleet/FleetValues.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fleet_values_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    std::optional<double> measure;
    if (kv::ParseMeasure(text, &measure) && measure) {
        require(std::isfinite(*measure) && *measure >= 0, "a size is a number of 0 or more");
        std::optional<double> again;
        require(kv::ParseMeasure(kv::MeasureText(*measure), &again) && again, "a size shown is read again");
        require(std::fabs(*again - *measure) <= 1e-9 * std::max(1.0, *measure), "a size shown is the same size");
    }
    std::optional<int> count;
    if (kv::ParseCount(text, &count) && count)
        require(*count >= 0, "a count is 0 or more");

    for (QString (*aid)(const QString&) : {kv::DriveCatInfoTyped, kv::IssueDateTyped}) {
        const QString typed = aid(text);
        require((typed.startsWith(text) && typed.size() <= text.size() + 1) || (text.size() == 11 && typed.size() == 11),
                "a typing aid adds one character at most");
    }

    const kv::Passport read = kv::Passport::fromText(text);
    const QString stored = kv::DriverPassportText(read);
    const kv::Passport back = kv::Passport::fromText(stored);
    require(back.Series == kv::CollapseSpaces(read.Series) && back.Number == kv::CollapseSpaces(read.Number),
            "a passport written and read again keeps its series and number");
    require(kv::DriverPassportText(back) == stored, "a passport written twice is written the same");
    const QString exported = kv::PassportExportText(text);
    require(!exported.contains(u'\n') && !exported.contains(u'\r'), "the exported passport is one line");

    // A volume is written out in digits with one decimal comma at most.
    const QString volume = kv::VolumeText(text, text, text);
    static const QRegularExpression plain(QStringLiteral("^[0-9]+(,[0-9]+)?$"));
    require(volume.isEmpty() || plain.match(volume).hasMatch(), "a volume is written out in digits");
    return 0;
}
