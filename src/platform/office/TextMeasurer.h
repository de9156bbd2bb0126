// Widths of text in the fonts of documents, without a display: the advance
// widths of Liberation Sans (metric-compatible with Arial), which the
// blanks use, stand for every font. Column auto-fit and the row heights
// measured from text use them.
#pragma once

#include <QString>

namespace kv::office {

class TextMeasurer {
public:
    // Pixels at 96 per inch.
    static double widthPx(const QString& text, const QString& fontName, double sizePt, bool bold);
    // Lines the text takes when wrapped at word borders into widthPx (a
    // word longer than the width is broken); line feeds start new lines.
    static int wrappedLines(const QString& text, const QString& fontName, double sizePt, bool bold, int widthPx);
};

}  // namespace kv::office
