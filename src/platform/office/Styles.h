// The formats of a workbook (xl/styles.xml): fonts, fills, borders, number
// formats and the cell formats made of them. A change of format makes (or
// finds) the cell format that differs from the old one by that change, so
// equal formats are shared as the spreadsheet program does. Internal to the
// document layer.
#pragma once

#include "platform/office/Cells.h"

#include <QHash>
#include <QString>

#include <pugixml.hpp>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kv::office {

class Package;

class Styles {
public:
    Styles(Package& package, const QString& part);

    Font font(int xf) const;            // every field set
    Font fontAt(int fontId) const;
    Font standardFont() const { return fontAt(0); }
    QString numberFormat(int xf) const;  // file notation, "General" by default
    bool isDate(int xf) const;
    bool wraps(int xf) const;
    std::optional<Color> fill(int xf) const;
    std::optional<HAlign> hAlign(int xf) const;

    int withFont(int xf, const Font& font);
    int withFill(int xf, std::optional<Color> color);
    int withNumberFormat(int xf, const QString& fileFormat);
    int withAlignment(int xf, std::optional<HAlign> h, std::optional<VAlign> v, std::optional<bool> wrap);
    int withBorders(int xf, int edges, LineStyle style);

    // Writes the font's fields into a run's properties (rich text).
    static void writeRunFont(pugi::xml_node rPr, const Font& full);
    static Font readFont(const pugi::xml_node& font);

private:
    struct Pool {
        pugi::xml_node parent;
        std::vector<pugi::xml_node> items;
        std::unordered_map<std::string, int> index;  // built on first change
        bool indexed = false;
    };
    void load(Pool& pool, const char* parentName, const char* itemName);
    pugi::xml_node xfNode(int xf) const;
    int intern(Pool& pool, pugi::xml_node candidate);
    // A copy of the cell format with one field changed by edit.
    int derive(int xf, const std::function<void(pugi::xml_node)>& edit);
    int deriveItem(Pool& pool, int id, const std::function<void(pugi::xml_node)>& edit);
    pugi::xml_node root();
    int numberFormatId(const QString& code);

    Package& m_package;
    QString m_part;
    Pool m_fonts, m_fills, m_borders, m_xfs;
    QHash<int, QString> m_numFmts;  // custom ones
    pugi::xml_document m_scratch;
    QHash<QString, int> m_cache;  // "change|xf" -> xf
    // The changes of alignment and borders, the most frequent, by a number
    // made of the change and the xf.
    QHash<quint64, int> m_numberCache;
    QHash<QString, int> m_formatOrder;  // the number formats asked for
    // The format asked for last and its place: a report gives its cells
    // one or two formats, one cell after another.
    QString m_lastFormat;
    int m_lastFormatOrder = -1;
    // The font change asked for last and what it made of each format:
    // reports give cell after cell the same change (no key text made).
    std::optional<Font> m_lastFont;
    QHash<int, int> m_lastFontResults;
    // The fonts as read, by font ID (fonts are only ever added).
    mutable std::vector<std::optional<Font>> m_fontCache;
};

}  // namespace kv::office
