/*
 * Converts colours between text, the 0x00BBGGRR integer and hue, luminance and saturation, and
 * holds the accent table. "#RRGGBB" text has red first while the integer has red in its lowest
 * byte, so that form goes through RgbToTColor or the channel readers and is not read as a plain
 * number. The luminance part works in whole numbers and mostly adds half the divisor before
 * dividing, to round, so a colour taken there and back may differ slightly.
 */
#include "shell/ColorScheme.h"

#include "shell/HtmlText.h"

#include <algorithm>

namespace kv {

TColor TColorFromHex(const QString& hex)
{
    QString h = hex.trimmed();
    if (h.startsWith(u'#'))
        h.remove(0, 1);
    bool ok = false;
    const uint rgb = h.toUInt(&ok, 16);
    // Unreadable text gives 0, the same value as black, so a caller that must tell the two apart
    // checks the text first, as ColorFromText does.
    if (!ok || h.size() != 6)
        return 0;
    // The outer bytes change places: "#D5E1F2" becomes 0x00F2E1D5.
    return RgbToTColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

std::optional<TColor> ColorFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.startsWith(u'#')) {
        if (t.size() != 7)
            return std::nullopt;
        bool ok = false;
        t.mid(1).toUInt(&ok, 16);
        return ok ? std::optional<TColor>(TColorFromHex(t)) : std::nullopt;
    }
    if (t.startsWith(QStringLiteral("cl"), Qt::CaseInsensitive)) {
        const QString hex = PaletteColorHex(t);
        return hex.isEmpty() ? std::nullopt : std::optional<TColor>(TColorFromHex(hex));
    }
    bool ok = false;
    const qlonglong n = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    // The limit is the three colour bytes: "255" is pure red, "$FF0000" pure blue, and 16777216 is
    // refused.
    if (!ok || n < 0 || n > 0xFFFFFF)
        return std::nullopt;
    return TColor(n);
}

namespace {

// The twenty named colours of the colour text form, 0x00BBGGRR.
struct NamedColor {
    const char* name;
    TColor value;
};
constexpr NamedColor kNamedColors[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080},     {"clGreen", 0x008000},   {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080},     {"clTeal", 0x808000},    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},        {"clLime", 0x00FF00},    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;

// Gives one channel's level along the 240 steps of the hue circle: it climbs from n1 to n2 below
// 40, stays at n2 below 120, falls back below 160 and rests at n1 after that. For a hue of 0 to
// 240 shifted by a third of the circle, one correction by 240 is enough.
int hueToRgb(int n1, int n2, int hue)
{
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    if (hue < kHlsMax / 6)
        return n1 + (((n2 - n1) * hue + (kHlsMax / 12)) / (kHlsMax / 6));
    if (hue < kHlsMax / 2)
        return n2;
    if (hue < (kHlsMax * 2) / 3)
        return n1 + (((n2 - n1) * (((kHlsMax * 2) / 3) - hue) + (kHlsMax / 12)) / (kHlsMax / 6));
    return n1;
}

}  // namespace

QString ColorToText(TColor c)
{
    c &= 0xFFFFFF;
    // White must be caught before the table, which lists it too and would give its name instead of
    // the empty text.
    if (c == clWhite)
        return {};
    for (const NamedColor& n : kNamedColors)
        if (n.value == c)
            return QString::fromLatin1(n.name);
    return QStringLiteral("$%1").arg(c, 8, 16, QLatin1Char('0')).toUpper();
}

TColor ColorFromTextOrWhite(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return clWhite;
    // The names that ColorToText writes are matched here first, so they read back to the same
    // values without relying on PaletteColorHex.
    for (const NamedColor& n : kNamedColors)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    if (const std::optional<TColor> c = ColorFromText(t))
        return *c & 0xFFFFFF;
    return clWhite;
}

Hls ColorToHls(TColor c)
{
    const int r = TColorRed(c), g = TColorGreen(c), b = TColorBlue(c);
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    Hls h;
    // Pure red has cMax 255 and cMin 0, which gives 61455 / 510 = 120, half of the scale; its
    // saturation below comes to 240 and its hue to 0.
    h.luminance = (((cMax + cMin) * kHlsMax) + kRgbMax) / (2 * kRgbMax);
    if (cMax == cMin) {
        h.saturation = 0;
        // A grey has no hue, and the divisions by d further down would divide by zero. The 160 is
        // only a filler, since HlsToColor ignores the hue at saturation 0.
        h.hue = (kHlsMax * 2) / 3;
        return h;
    }
    if (h.luminance <= kHlsMax / 2)
        h.saturation = (((cMax - cMin) * kHlsMax) + ((cMax + cMin) / 2)) / (cMax + cMin);
    else
        h.saturation = (((cMax - cMin) * kHlsMax) + ((2 * kRgbMax - cMax - cMin) / 2)) / (2 * kRgbMax - cMax - cMin);
    const int d = cMax - cMin;
    const int rDelta = (((cMax - r) * (kHlsMax / 6)) + (d / 2)) / d;
    const int gDelta = (((cMax - g) * (kHlsMax / 6)) + (d / 2)) / d;
    const int bDelta = (((cMax - b) * (kHlsMax / 6)) + (d / 2)) / d;
    // The largest channel picks the base, 0 for red, 80 for green and 160 for blue, and the other
    // two shift it by up to 40 either way. Red 255, green 0, blue 128 gives 20 - 40 = -20, which
    // wraps to 220.
    if (r == cMax)
        h.hue = bDelta - gDelta;
    else if (g == cMax)
        h.hue = (kHlsMax / 3) + rDelta - bDelta;
    else
        h.hue = ((2 * kHlsMax) / 3) + gDelta - rDelta;
    if (h.hue < 0)
        h.hue += kHlsMax;
    if (h.hue > kHlsMax)
        h.hue -= kHlsMax;
    return h;
}

TColor HlsToColor(const Hls& hls)
{
    const int lum = std::clamp(hls.luminance, 0, kHlsMax);
    const int sat = std::clamp(hls.saturation, 0, kHlsMax);
    if (sat == 0) {
        const int v = (lum * kRgbMax) / kHlsMax;
        return RgbToTColor(v, v, v);
    }
    // magic2 is the highest channel level and magic1 the lowest, lying evenly about the luminance.
    // Luminance 120 with saturation 240 gives 240 and 0, so hue 0 comes out as pure red again.
    const int magic2 = lum <= kHlsMax / 2 ? (lum * (kHlsMax + sat) + (kHlsMax / 2)) / kHlsMax
                                           : lum + sat - ((lum * sat) + (kHlsMax / 2)) / kHlsMax;
    const int magic1 = 2 * lum - magic2;
    const auto channel = [&](int hue) {
        return std::clamp((hueToRgb(magic1, magic2, hue) * kRgbMax + (kHlsMax / 2)) / kHlsMax, 0, kRgbMax);
    };
    return RgbToTColor(channel(hls.hue + kHlsMax / 3), channel(hls.hue), channel(hls.hue - kHlsMax / 3));
}

TColor RandomLightColor(const std::function<quint32()>& random)
{
    // The remainder keeps the value below 0xFFFFFF even when the generator returns more. A grey
    // stays grey: at luminance 220 each channel becomes 233.
    Hls h = ColorToHls(TColor(random() % 0xFFFFFFu));
    h.luminance = 220;
    return HlsToColor(h);
}

QString TColorToHex(TColor c)
{
    return QStringLiteral("#%1%2%3")
        .arg(TColorRed(c), 2, 16, QChar(u'0'))
        .arg(TColorGreen(c), 2, 16, QChar(u'0'))
        .arg(TColorBlue(c), 2, 16, QChar(u'0'))
        .toUpper();
}

namespace {

struct AccentRow {
    const char* hot;
    const char* down;
    const char* lite;
    const char* dark;
    const char* super;
    const char* firstBand;
    const char* secondBand;
};

// The rows follow the order of the Accent enumeration, because AccentColors reads row accent - 1:
// accent 3 takes the orange row, while 0 or 6 falls back to the first.
const AccentRow kAccents[kAccentCount] = {
    {"#D5E1F2", "#A2BCE2", "#EFF3FA", "#254C86", "#0080C0", "#F4F9FD", "#E6EEFB"},  // blue
    {"#D3F0E0", "#86BFA0", "#F0FBF4", "#1A5E39", "#22B14C", "#E7FEC9", "#FFFDE1"},  // green
    {"#FDE5DD", "#F4B99C", "#FDF0E8", "#BC4022", "#DF5900", "#FEEBC7", "#FFF3EA"},  // orange
    {"#F0DAEE", "#E0BFDE", "#F9EEF8", "#6E306A", "#800080", "#EBE8F7", "#FAEFFA"},  // purple
    {"#FDE3C8", "#F4D09C", "#FEF4E7", "#E79A27", "#E8B400", "#FAF0D8", "#FEFBEB"},  // yellow
};

TColor c(const char* hex)
{
    return TColorFromHex(QString::fromLatin1(hex));
}

}  // namespace

CurrentColors AccentColors(int accent)
{
    const AccentRow& r = kAccents[(accent >= 1 && accent <= kAccentCount) ? accent - 1 : 0];
    CurrentColors cc;
    cc.Hot = c(r.hot);
    cc.Down = c(r.down);
    cc.Lite = c(r.lite);
    cc.Dark = c(r.dark);
    cc.Super = c(r.super);
    cc.FirstBand = c(r.firstBand);
    cc.SecondBand = c(r.secondBand);
    return cc;
}

QString AccentCaption(int accent)
{
    switch (accent) {
    case 1: return QStringLiteral("Синий");
    case 2: return QStringLiteral("Зеленый");
    case 3: return QStringLiteral("Оранжевый");
    case 4: return QStringLiteral("Фиолетовый");
    case 5: return QStringLiteral("Желтый");
    default: return {};
    }
}

QString ColorSchemeCaption(int scheme)
{
    switch (scheme) {
    case 1: return QStringLiteral("Белая");
    case 2: return QStringLiteral("Светло-серая");
    case 3: return QStringLiteral("Темно-серая");
    default: return {};
    }
}

}  // namespace kv
