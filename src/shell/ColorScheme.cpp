#include "shell/ColorScheme.h"

#include "shell/HtmlText.h"

namespace kv {

TColor TColorFromHex(const QString& hex)
{
    QString h = hex.trimmed();
    if (h.startsWith(u'#'))
        h.remove(0, 1);
    bool ok = false;
    const uint rgb = h.toUInt(&ok, 16);
    if (!ok || h.size() != 6)
        return 0;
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
    if (!ok || n < 0 || n > 0xFFFFFF)
        return std::nullopt;
    return TColor(n);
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
