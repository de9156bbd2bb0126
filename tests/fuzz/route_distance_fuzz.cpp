// The text of a map page of any bytes: reading the distance does not crash,
// and a distance read is digits with at most one decimal comma.
//
// Input: the page's text in UTF-8.
#include "route/RouteFiles.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> way = kv::route::DistanceFromPageText(text);
    static const QRegularExpression number(QStringLiteral("^\\d+(,\\d+)?$"));
    if (way && !number.match(*way).hasMatch()) {
        std::fprintf(stderr, "route_distance_fuzz: not a distance: %s\n", qPrintable(*way));
        std::abort();
    }
    return 0;
}
