// The texts of administration read back on any input: a typed percentage
// that is accepted shows and reads again as the same number; a stored colour
// written out reads back as the same colour; a log description's note never
// carries a mark that came with the description.
#include "admin/ActionLog.h"
#include "admin/Salary.h"
#include "shell/ColorScheme.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "admin_texts_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<double> v = kv::ParseSalaryPercent(text)) {
        require(std::isfinite(*v) && *v >= 0, "a percentage is a number not below 0");
        const std::optional<double> again = kv::ParseSalaryPercent(kv::SalaryPercentText(*v));
        require(again && (*again == *v || std::fabs(*again - *v) <= std::fabs(*v) * 1e-14), "it reads back");
    }
    const kv::TColor c = kv::ColorFromTextOrWhite(text);
    require(c <= 0xFFFFFF, "a colour of 24 bits");
    require(kv::ColorFromTextOrWhite(kv::ColorToText(c)) == c, "a colour reads back");
    const QString note = kv::FormatActionDescription(text);
    QString marks = note;
    for (const char* allowed : {"<b>", "</b>", "<br>"})
        marks.remove(QString::fromLatin1(allowed));
    require(!marks.contains(u'<') && !marks.contains(u'>'), "no mark of the description's own");
    return 0;
}
