/*
 * Measures text by adding up the advance widths of its characters in ems and multiplying by the
 * point size. Each public method locks the mutex of the one Fonts object, or calls a method that
 * does, and gets a Face from it, loaded on first use through fontconfig and FreeType and then
 * kept. A Face without a font file answers from the built-in table, so callers get a width either
 * way. wrapLines builds on the same widths to count lines as a greedy line breaker would.
 */
#include "platform/office/TextMeasurer.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>

namespace kv::office {

namespace {

struct Width {
    char16_t ch;
    uint16_t regular, bold;
};

// Must stay sorted by ch in ascending order, as builtInUnits looks characters up with a binary
// search.
constexpr Width kWidths[] = {
#include "platform/office/FontWidths.inc"
};

// 1/2048 em of a character of the built-in widths; an unknown one counts
// as a lower-case "о".
int builtInUnits(char16_t c, bool bold)
{
    const auto it = std::lower_bound(std::begin(kWidths), std::end(kWidths), c,
                                     [](const Width& w, char16_t v) { return w.ch < v; });
    if (it != std::end(kWidths) && it->ch == c)
        return bold ? it->bold : it->regular;
    if (c == u'\t')
        return 569 * 4;
    return bold ? 1251 : 1139;
}

// One font file: its advance widths in font units, read once.
struct Face {
    FT_Face face = nullptr;  // null: the built-in widths
    bool bold = false;
    double unitsPerEm = 2048;
    double lineEms = 1.117;  // ascent and descent
    QHash<char16_t, int> advances;
    int fallback = 0;        // an unknown character: the widest of "о" and the font's own blank

    // The width of one UTF-16 unit in ems, independent of the font size. A width read from the
    // font is stored in advances, the fallback included, so this writes to the Face and needs the
    // Fonts mutex held.
    double ems(char16_t c)
    {
        if (!face)
            return builtInUnits(c, bold) / 2048.0;
        if (c == u'\t')
            return 4 * ems(u' ');
        const auto it = advances.constFind(c);
        if (it != advances.constEnd())
            return *it / unitsPerEm;
        int units = fallback;
        // Glyph 0 means the font lacks the character, which then keeps the fallback.
        // FT_LOAD_NO_SCALE gives the advance in font units, so no size has to be set on the face.
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        FT_Fixed advance = 0;
        if (glyph != 0 && FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) == 0)
            units = int(advance);
        advances.insert(c, units);
        return units / unitsPerEm;
    }
};

class Fonts {
public:
    static Fonts& instance()
    {
        static Fonts fonts;
        return fonts;
    }

    QMutex mutex;

    // Finds the face of a name and style or loads it. The reference stays valid until Fonts is
    // destroyed, as entries are held by pointer and not removed earlier. A failed load is stored
    // as well, so it is not tried again for each text.
    Face& face(const QString& name, bool bold, bool italic)
    {
        const QString key = name.toLower() + (bold ? u'b' : u'-') + (italic ? u'i' : u'-');
        auto it = m_faces.find(key);
        if (it != m_faces.end())
            return *it->second;
        auto f = std::make_unique<Face>();
        f->bold = bold;
        const QString file = match(name, bold, italic);
        if (m_library && !file.isEmpty() && FT_New_Face(m_library, file.toLocal8Bit().constData(), 0, &f->face) == 0
            && f->face->units_per_EM > 0) {
            f->unitsPerEm = f->face->units_per_EM;
            // The descender is negative below the baseline, hence the subtraction: 1854 and -434
            // at 2048 units per em give 2288 / 2048 = 1.117.
            f->lineEms = double(f->face->ascender - f->face->descender) / f->unitsPerEm;
            FT_Fixed advance = 0;
            for (const char16_t c : {u'о', u' '}) {
                const FT_UInt glyph = FT_Get_Char_Index(f->face, c);
                if (glyph != 0 && FT_Get_Advance(f->face, glyph, FT_LOAD_NO_SCALE, &advance) == 0)
                    f->fallback = std::max(f->fallback, int(advance));
            }
            if (f->fallback == 0)
                f->fallback = int(f->unitsPerEm / 2);
        } else {
            // A face that opened but has no units per em cannot be scaled; it is closed before the
            // pointer is cleared, and the built-in widths serve instead.
            if (f->face)
                FT_Done_Face(f->face);
            f->face = nullptr;
        }
        m_files.insert(key, f->face ? file : QString());
        return *m_faces.emplace(key, std::move(f)).first->second;
    }

    QString file(const QString& name, bool bold, bool italic)
    {
        // m_files is filled only by face, so that runs first. The key below has to be built
        // exactly as it is there.
        face(name, bold, italic);
        return m_files.value(name.toLower() + (bold ? u'b' : u'-') + (italic ? u'i' : u'-'));
    }

    ~Fonts()
    {
        // The faces belong to the library and have to be closed before it.
        for (auto& [key, f] : m_faces)
            if (f->face)
                FT_Done_Face(f->face);
        m_faces.clear();
        if (m_library)
            FT_Done_FreeType(m_library);
        if (m_config)
            FcConfigDestroy(m_config);
    }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

private:
    Fonts()
    {
        if (FT_Init_FreeType(&m_library) != 0)
            m_library = nullptr;
        m_config = FcInitLoadConfigAndFonts();
    }

    // The file fontconfig gives for the name, the weight and the slant.
    QString match(const QString& name, bool bold, bool italic)
    {
        if (!m_config)
            return {};
        FcPattern* pattern = FcPatternCreate();
        const QByteArray family = (name.isEmpty() ? QStringLiteral("Arial") : name).toUtf8();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // Fontconfig expects both substitutions before a match: the first applies the configured
        // aliases of the family, the second fills in what the pattern leaves open.
        FcConfigSubstitute(m_config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(m_config, pattern, &result);
        QString file;
        FcChar8* path = nullptr;
        // path points into found, so the text is copied before the pattern is destroyed.
        if (found && FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path)
            file = QString::fromUtf8(reinterpret_cast<const char*>(path));
        // Only the outline fonts measure.
        if (!file.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive) && !file.endsWith(QStringLiteral(".otf"), Qt::CaseInsensitive))
            file.clear();
        if (found)
            FcPatternDestroy(found);
        FcPatternDestroy(pattern);
        return file;
    }

    FT_Library m_library = nullptr;
    FcConfig* m_config = nullptr;
    std::map<QString, std::unique_ptr<Face>> m_faces;
    QHash<QString, QString> m_files;
};

double textEms(Face& f, QStringView text)
{
    double ems = 0;
    for (const QChar c : text)
        ems += f.ems(c.unicode());
    return ems;
}

}  // namespace

double TextMeasurer::widthPt(const QString& text, const QString& fontName, double sizePt, bool bold, bool italic)
{
    Fonts& fonts = Fonts::instance();
    // Held until the sum is finished, not only for the lookup, because measuring may add to the
    // face's stored widths.
    QMutexLocker lock(&fonts.mutex);
    return textEms(fonts.face(fontName, bold, italic), text) * sizePt;
}

double TextMeasurer::widthPx(const QString& text, const QString& fontName, double sizePt, bool bold)
{
    return widthPt(text, fontName, sizePt, bold) * 96.0 / 72.0;
}

namespace {

// Lines of a text wrapped into widthPt: at blanks, and after a hyphen
// inside a word too when hyphens break; a piece wider than the line breaks
// between its characters.
int wrapLines(Face& f, const QString& text, double sizePt, double widthPt, bool hyphensBreak)
{
    const double space = f.ems(u' ') * sizePt;
    int lines = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        ++lines;
        double x = 0;
        for (const QString& word : paragraph.split(u' ')) {
            // The pieces of the word: after each hyphen when hyphens break.
            QStringList pieces;
            if (hyphensBreak) {
                qsizetype from = 0;
                for (qsizetype i = 0; i < word.size(); ++i)
                    if (word[i] == u'-' && i + 1 < word.size() && i > 0) {
                        // The hyphen stays with the piece before it: "рост-вес" gives "рост-" and
                        // "вес", while "-5" and "5-" stay whole.
                        pieces << word.mid(from, i + 1 - from);
                        from = i + 1;
                    }
                pieces << word.mid(from);
            } else {
                pieces << word;
            }
            for (qsizetype p = 0; p < pieces.size(); ++p) {
                const double w = textEms(f, pieces[p]) * sizePt;
                // A blank counts only before the first piece of a word and not at the start of a
                // line.
                const double gap = p == 0 && x > 0 ? space : 0;
                // With a width of 100 and a blank of 5, words of 60, 30 and 20 reach 60, then 95;
                // the third would reach 120 and opens a second line.
                if (x > 0 && x + gap + w > widthPt) {
                    ++lines;
                    x = 0;
                } else {
                    x += gap;
                }
                // With a width of zero or less nothing is broken between characters; each piece
                // that has a width just takes its own line.
                if (w <= widthPt || widthPt <= 0) {
                    x += w;
                    continue;
                }
                // A piece wider than the line: as many of its characters on
                // each line as the line holds.
                if (x > 0) {
                    ++lines;
                    x = 0;
                }
                for (const QChar c : pieces[p]) {
                    const double cw = f.ems(c.unicode()) * sizePt;
                    // Testing x > 0 lets a character wider than the line stand alone without an
                    // empty line before it. Characters of 10 in a width of 25 go two to a line.
                    if (x > 0 && x + cw > widthPt) {
                        ++lines;
                        x = 0;
                    }
                    x += cw;
                }
            }
        }
    }
    return std::max(lines, 1);
}

}  // namespace

// Neither way of breaking gives more lines in every case. With ten equal characters to a line,
// "aaaa-" followed by twelve "b" takes two lines when broken only between characters, but three
// when the hyphen breaks first, since the twelve then start on a new line. Extra breaks after
// hyphens can also save a line.
int TextMeasurer::wrappedLinesPt(const QString& text, const QString& fontName, double sizePt, bool bold, bool italic,
                                 double widthPt)
{
    Fonts& fonts = Fonts::instance();
    QMutexLocker lock(&fonts.mutex);
    Face& f = fonts.face(fontName, bold, italic);
    // The converter may break after a hyphen or not: the more lines of the
    // two.
    return std::max(wrapLines(f, text, sizePt, widthPt, false), wrapLines(f, text, sizePt, widthPt, true));
}

int TextMeasurer::wrappedLines(const QString& text, const QString& fontName, double sizePt, bool bold, int widthPx)
{
    return wrappedLinesPt(text, fontName, sizePt, bold, false, widthPx * 72.0 / 96.0);
}

double TextMeasurer::lineHeightPt(const QString& fontName, double sizePt, bool bold, bool italic)
{
    Fonts& fonts = Fonts::instance();
    QMutexLocker lock(&fonts.mutex);
    // With the built-in widths a 10 pt font gives 11.17 pt.
    return fonts.face(fontName, bold, italic).lineEms * sizePt;
}

double TextMeasurer::digitWidthPt(const QString& fontName, double sizePt, bool bold)
{
    Fonts& fonts = Fonts::instance();
    QMutexLocker lock(&fonts.mutex);
    Face& f = fonts.face(fontName, bold, false);
    // The digits of a font may differ in width, so all ten are compared.
    double widest = 0;
    for (char16_t c = u'0'; c <= u'9'; ++c)
        widest = std::max(widest, f.ems(c));
    return widest * sizePt;
}

QString TextMeasurer::fontFile(const QString& fontName, bool bold, bool italic)
{
    Fonts& fonts = Fonts::instance();
    QMutexLocker lock(&fonts.mutex);
    return fonts.file(fontName, bold, italic);
}

}  // namespace kv::office
