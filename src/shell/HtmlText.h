// The small HTML of the program's messages: <b>, <br>, <FONT color size
// face>, <A href>. Colours may be written "#RRGGBB" or by the names of the
// classic palette ("clRed", "clBlue" ...).
#pragma once

#include <QString>

namespace kv {

// The text as Qt's rich-text labels render it: palette colour names become
// "#RRGGBB" and a font size in points becomes a style.
QString ToRichText(const QString& html);

// "#RRGGBB" of a name of the classic palette ("clRed", any case); "" for
// another name.
QString PaletteColorHex(const QString& name);

// The text a user copies from a message: line breaks where "<br>" stood,
// tags removed, the common entities decoded. A "<" with no ">" after it is
// kept as text.
QString HtmlToPlainText(const QString& html);

}  // namespace kv
