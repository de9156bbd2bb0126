#include "shell/WindowProtocol.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace kv {

int NextFreeWindowNumber(const QList<int>& numbers)
{
    const QSet<int> used(numbers.cbegin(), numbers.cend());
    int n = 1;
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

bool HasBaseName(const QString& name, const QString& base)
{
    return !base.isEmpty() && name.startsWith(base, Qt::CaseSensitive);
}

TWindowProperties ReadWindowProperties(const QString& workDir, const QString& formName)
{
    const IniFile ini(QDir(workDir).filePath(kPropertiesFile));
    TWindowProperties p;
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
    r.moveTopLeft(QPoint(p.Left, p.Top));
    if (p.Height > 0)
        r.setHeight(p.Height);
    if (p.Width > 0)
        r.setWidth(p.Width);
    return r;
}

bool NeedsCentring(const QRect& r)
{
    return r.left() == 0 && r.top() == 0;
}

QPoint CentredPosition(const QSize& area, const QSize& window)
{
    return QPoint(std::max(0, (area.width() - window.width()) / 2),
                  std::max(0, (area.height() - window.height()) / 2));
}

StatusZone StatusBarZone(int x)
{
    if (x >= 265 && x <= 495)
        return StatusZone::Filter;
    if (x >= 696 && x <= 845)
        return StatusZone::PrintKind;
    if (x >= 846 && x <= 3000)
        return StatusZone::Firm;
    return StatusZone::None;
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
