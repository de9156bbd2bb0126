// The user's colour scheme: a theme for the main ribbon, one of five accents
// and the current colours that every window is painted in.
//
// Colours are 32-bit values whose lowest byte is red, then green, then blue
// (0x00BBGGRR); the settings store that integer.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace kv {

using TColor = quint32;

constexpr TColor RgbToTColor(int r, int g, int b)
{
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
constexpr int TColorRed(TColor c) { return int(c & 0xFF); }
constexpr int TColorGreen(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int TColorBlue(TColor c) { return int((c >> 16) & 0xFF); }

// "#RRGGBB" and back.
TColor TColorFromHex(const QString& hex);
QString TColorToHex(TColor c);

inline constexpr TColor clWhite = RgbToTColor(0xFF, 0xFF, 0xFF);

// A colour as users and the database write it: a name of the classic palette
// ("clRed", any case), a number of the 0x00BBGGRR form in decimal or after
// "$" in hexadecimal ("255", "$0000FF"), or "#RRGGBB". Nothing for anything
// else, the empty text included.
std::optional<TColor> ColorFromText(const QString& text);

// The colour text form of the stored colours (a user's order colour, a
// firm's colour): white is empty text; one of the twenty named colours of the
// classic palette its name ("clRed"); any other "$" and eight upper-case
// hexadecimal digits of 00BBGGRR. Read back, empty or unreadable text is
// white.
QString ColorToText(TColor c);
TColor ColorFromTextOrWhite(const QString& text);

// A random light colour: a random 24-bit value with its hue and saturation
// kept and its luminance set to 220 on the 0..240 scale of hue, luminance and
// saturation. `random` gives a value from 0 up to but not including 0xFFFFFF.
TColor RandomLightColor(const std::function<quint32()>& random);
// The conversions between a colour and hue, luminance and saturation on the
// 0..240 scale.
struct Hls {
    int hue = 0, luminance = 0, saturation = 0;
};
Hls ColorToHls(TColor c);
TColor HlsToColor(const Hls& hls);

// Themes of the main ribbon (the setting ColorScheme).
enum class RibbonTheme { White = 1, LightGray = 2, DarkGray = 3 };
inline constexpr int kDefaultColorScheme = 2;

// Accents (the setting Accent).
enum class Accent { Blue = 1, Green = 2, Orange = 3, Purple = 4, Yellow = 5 };
inline constexpr int kDefaultAccent = 1;
inline constexpr int kAccentCount = 5;

// The five current colours of an accent and the orders journal's two
// alternating row colours.
struct CurrentColors {
    TColor Hot = 0;     // hover and selection
    TColor Down = 0;    // pressed and focus, progress bars, dialog glyphs
    TColor Lite = 0;    // light background: active rows, hints, info panels
    TColor Dark = 0;    // dark accent
    TColor Super = 0;   // strong accent: alert captions and borders
    TColor FirstBand = 0;
    TColor SecondBand = 0;

    friend bool operator==(const CurrentColors&, const CurrentColors&) = default;
};

// The colours of accent 1 to 5; any other value gives the blue ones.
CurrentColors AccentColors(int accent);

// The accent's caption on the settings page ("Синий" ...); "" outside 1 to 5.
QString AccentCaption(int accent);
// The theme's caption ("Белая" ...); "" outside 1 to 3.
QString ColorSchemeCaption(int scheme);

}  // namespace kv
