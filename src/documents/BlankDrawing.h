// Drawing aids shared by the blanks the build makes: Arial or Times at a size, an
// area by its corners, and a merged box with its text and look.
#pragma once

#include "platform/office/Spreadsheet.h"

namespace kv::blank {

inline office::Font arial(double pt, bool bold = false)
{
    office::Font f;
    f.name = QStringLiteral("Arial");
    f.size = pt;
    if (bold)
        f.bold = true;
    return f;
}

inline office::Font times(double pt, bool bold = false)
{
    office::Font f = arial(pt, bold);
    f.name = QStringLiteral("Times New Roman");
    return f;
}

inline office::Area area(int r1, int c1, int r2, int c2)
{
    return {{r1, c1}, {r2, c2}};
}

// A merged box with a text (or empty for the engine) and its look.
inline void box(office::Sheet& s, office::Area a, const QString& text, const office::Font& font,
                office::HAlign h = office::HAlign::Left, office::VAlign v = office::VAlign::Center, bool wrap = false)
{
    if (!text.isEmpty())
        s.set(a.first, text);
    s.range(a).setFont(font).setAlignment(h, v).setWrap(wrap);
    if (a.first != a.last)
        s.range(a).merge();
}

}  // namespace kv::blank
