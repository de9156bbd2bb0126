#include "platform/office/TextMeasurer.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace kv::office {

namespace {

struct Width {
    char16_t ch;
    uint16_t regular, bold;
};

constexpr Width kWidths[] = {
#include "platform/office/FontWidths.inc"
};

// 1/2048 em of a character; an unknown one counts as a lower-case "о".
int units(char16_t c, bool bold)
{
    const auto it = std::lower_bound(std::begin(kWidths), std::end(kWidths), c,
                                     [](const Width& w, char16_t v) { return w.ch < v; });
    if (it != std::end(kWidths) && it->ch == c)
        return bold ? it->bold : it->regular;
    if (c == u'\t')
        return 569 * 4;
    return bold ? 1251 : 1139;
}

}  // namespace

double TextMeasurer::widthPx(const QString& text, const QString& fontName, double sizePt, bool bold)
{
    Q_UNUSED(fontName);
    qint64 total = 0;
    for (QChar c : text)
        total += units(c.unicode(), bold);
    return double(total) / 2048.0 * sizePt * 96.0 / 72.0;
}

int TextMeasurer::wrappedLines(const QString& text, const QString& fontName, double sizePt, bool bold, int widthPx)
{
    const double space = TextMeasurer::widthPx(QStringLiteral(" "), fontName, sizePt, bold);
    int lines = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        ++lines;
        double x = 0;
        for (const QString& word : paragraph.split(u' ')) {
            double w = TextMeasurer::widthPx(word, fontName, sizePt, bold);
            const double needed = x > 0 ? x + space + w : w;
            if (x > 0 && needed > widthPx) {
                ++lines;
                x = 0;
            } else if (x > 0) {
                x += space;
            }
            // a word wider than the line breaks where it must
            while (w > widthPx && widthPx > 0) {
                ++lines;
                w -= widthPx;
            }
            x += w;
        }
    }
    return std::max(lines, 1);
}

}  // namespace kv::office
