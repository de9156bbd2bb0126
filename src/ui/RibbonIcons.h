// The ribbon's icons, drawn rather than stored: one glyph per kind of
// command ("people", "truck", "document", "journal" ...), in its own colour
// or, for plain icons, in one grey.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace kv::ui {

// The colour a glyph has among the multicoloured icons.
QColor GlyphColor(const QString& glyph);

// The glyph drawn in colour at size x size pixels (32 for large buttons, 16
// for small ones). An unknown glyph gives a neutral square.
QPixmap GlyphPixmap(const QString& glyph, const QColor& color, int size);

// A button icon: multicoloured or plain.
QIcon RibbonIcon(const QString& glyph, bool multicoloured, int size);

}  // namespace kv::ui
