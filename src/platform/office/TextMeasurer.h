// Widths of text in the fonts of documents, without a display, as the
// converter (LibreOffice) lays them out: the font a name stands for on this
// machine is the one fontconfig gives (Arial is Liberation Sans, Times New
// Roman Liberation Serif, metric-compatible), measured from its file with
// FreeType; without font files the advance widths of Liberation Sans
// built in here stand for every font. Column auto-fit and the boxes that
// grow with their text use them.
#pragma once

#include <QString>

namespace kv::office {

class TextMeasurer {
public:
    // Points (1/72 inch) at the font's size.
    static double widthPt(const QString& text, const QString& fontName, double sizePt, bool bold, bool italic = false);
    // Pixels at 96 per inch.
    static double widthPx(const QString& text, const QString& fontName, double sizePt, bool bold);
    // Lines the text takes when wrapped at word borders into widthPt points
    // (a word longer than the width is broken between its characters); line
    // feeds start new lines. The more lines of breaking after hyphens
    // inside words or not, as the converter may do either.
    static int wrappedLinesPt(const QString& text, const QString& fontName, double sizePt, bool bold, bool italic,
                              double widthPt);
    // The same into widthPx pixels at 96 per inch.
    static int wrappedLines(const QString& text, const QString& fontName, double sizePt, bool bold, int widthPx);
    // The distance of two wrapped lines of the font, in points.
    static double lineHeightPt(const QString& fontName, double sizePt, bool bold = false, bool italic = false);
    // The widest of the digits 0 to 9, in points: the unit of a column's
    // width in characters.
    static double digitWidthPt(const QString& fontName, double sizePt, bool bold = false);
    // The font file that stands for the name on this machine ("" for the
    // built-in widths).
    static QString fontFile(const QString& fontName, bool bold = false, bool italic = false);
};

}  // namespace kv::office
