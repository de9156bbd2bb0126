/*
 * Holds the rules for numbering, naming and placing windows and for finding what lies under the
 * mouse in the status bar. Stored geometry is read from the ini file, laid over the designed
 * rectangle, and a window left at the origin can then be centred. The functions work on plain
 * values and need no window; only the reading and writing of properties touch a file.
 */
#include "shell/WindowProtocol.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QSet>

#include <array>

#include <algorithm>

namespace kv {

int NextFreeWindowNumber(const QList<int>& numbers)
{
    const QSet<int> used(numbers.cbegin(), numbers.cend());
    int n = 1;
    // Gaps are filled first: with 1, 2 and 4 in use the result is 3.
    while (used.contains(n))
        ++n;
    return n;
}

QString TypeFreeName(const QString& base, const QStringList& names)
{
    const QSet<QString> used(names.cbegin(), names.cend());
    for (int i = 1;; ++i) {
        const QString name = base + QString::number(i);
        if (!used.contains(name))
            return name;
    }
}

TWindowProperties ReadWindowProperties(const QString& workDir, const QString& formName)
{
    const IniFile ini(QDir(workDir).filePath(kPropertiesFile));
    TWindowProperties p;
    // A negative position is raised to 0, so a window is not placed beyond the left or top edge. A
    // missing size stays 0, which ApplyWindowProperties takes as "keep the designed one".
    p.Left = std::max(0, ini.readInteger(formName, QStringLiteral("Left"), 0));
    p.Top = std::max(0, ini.readInteger(formName, QStringLiteral("Top"), 0));
    p.Height = ini.readInteger(formName, QStringLiteral("Height"), 0);
    p.Width = ini.readInteger(formName, QStringLiteral("Width"), 0);
    return p;
}

bool WriteWindowProperties(const QString& workDir, const QString& formName, const TWindowProperties& p)
{
    try {
        IniFile ini(QDir(workDir).filePath(kPropertiesFile));
        ini.writeInteger(formName, QStringLiteral("Left"), p.Left);
        ini.writeInteger(formName, QStringLiteral("Top"), p.Top);
        ini.writeInteger(formName, QStringLiteral("Height"), p.Height);
        ini.writeInteger(formName, QStringLiteral("Width"), p.Width);
        return true;
    } catch (const IniError&) {
        return false;
    }
}

QRect ApplyWindowProperties(const QRect& designed, const TWindowProperties& p)
{
    QRect r = designed;
    // Moving keeps the size, and setting height or width keeps the top left corner, so the
    // position must not be set by its edges afterwards.
    r.moveTopLeft(QPoint(p.Left, p.Top));
    if (p.Height > 0)
        r.setHeight(p.Height);
    if (p.Width > 0)
        r.setWidth(p.Width);
    return r;
}

bool NeedsCentring(const QRect& r)
{
    // The origin is also what ReadWindowProperties gives when no position is stored.
    return r.left() == 0 && r.top() == 0;
}

QPoint CentredPosition(const QSize& area, const QSize& window)
{
    // A window larger than the area goes to 0, keeping its top left corner in view: 1000 wide with
    // a window of 600 gives 200, with one of 1200 gives 0.
    return QPoint(std::max(0, (area.width() - window.width()) / 2),
                  std::max(0, (area.height() - window.height()) / 2));
}

StatusZone StatusBarZone(int x, const QList<int>& panelWidths)
{
    // The left edges of the panels: the filter's zone is its panel, the
    // print kind's and the firms' start a pixel into theirs; the firms' runs
    // to the far right.
    std::array<int, kStatusPanelCount + 1> left{};
    // Running sum: entry i is the left edge of panel i, and the last entry is the right end of the
    // bar. A width the list lacks is taken from kStatusPanelWidths.
    for (int i = 0; i < kStatusPanelCount; ++i)
        left[std::size_t(i + 1)] = left[std::size_t(i)] + panelWidths.value(i, kStatusPanelWidths[i]);
    if (x >= left[2] && x <= left[3])
        return StatusZone::Filter;
    if (x >= left[4] + 1 && x <= left[5])
        return StatusZone::PrintKind;
    // The zone reaches at least to 3000, even when the panels end earlier.
    if (x >= left[5] + 1 && x <= qMax(3000, left[6]))
        return StatusZone::Firm;
    return StatusZone::None;
}

StatusZone StatusBarZone(int x)
{
    return StatusBarZone(x, QList<int>(std::begin(kStatusPanelWidths), std::end(kStatusPanelWidths)));
}

QString StatusZoneHint(StatusZone zone, bool filtered)
{
    switch (zone) {
    case StatusZone::Filter:
        return filtered ? QStringLiteral("Отменить фильтр (ESC)") : QStringLiteral("Быстрый фильтр");
    case StatusZone::PrintKind:
        return QStringLiteral("Тип печатной заявки");
    case StatusZone::Firm:
        return QStringLiteral("Выбрать фирму");
    case StatusZone::None:
        break;
    }
    return {};
}

}  // namespace kv
