// The rules of the child-window protocol that need no window: window numbers
// and names, the geometry kept in properties.ini, where a new window goes, and
// the click zones of the main window's status bar.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace kv {

// The smallest number from 1 up that none of the open windows carries.
int NextFreeWindowNumber(const QList<int>& numbers);

// base followed by the smallest i from 1 up such that no open window has that
// name (exact, case-sensitive comparison).
QString TypeFreeName(const QString& base, const QStringList& names);

// A window's geometry as properties.ini keeps it, per window class.
struct TWindowProperties {
    int Left = 0;
    int Top = 0;
    int Height = 0;
    int Width = 0;
};

inline const QString kPropertiesFile = QStringLiteral("properties.ini");

// Reads the geometry of a window class from properties.ini in the data folder;
// a missing value is 0 and a negative Left or Top becomes 0.
TWindowProperties ReadWindowProperties(const QString& workDir, const QString& formName);

// Writes it; false when the file cannot be written (the geometry is then lost,
// which is all that happens).
bool WriteWindowProperties(const QString& workDir, const QString& formName, const TWindowProperties& p);

// The window's geometry once the stored values are applied: Left and Top
// always, Height and Width only when not 0 (0 keeps the designed size).
QRect ApplyWindowProperties(const QRect& designed, const TWindowProperties& p);

// A window that sits at 0, 0 has no place of its own yet and is centred.
bool NeedsCentring(const QRect& r);

// Top left corner of a window of the given size centred in the free client
// area of the main window; never above or left of the area.
QPoint CentredPosition(const QSize& area, const QSize& window);

// The status bar: six text panels, left to right: order count, selected
// count, journal filter or period, signed-in user, kind of printed request,
// chosen firms.
inline constexpr int kStatusPanelCount = 6;
inline constexpr int kStatusPanelWidths[kStatusPanelCount] = {145, 120, 230, 200, 150, 255};

enum class StatusZone {
    None,
    Filter,     // cancel the journal's filter, or pick a period
    PrintKind,  // kind of printed request
    Firm,       // choose the firms
};

// The zone under x pixels from the bar's left edge, with the panels of the
// widths given (those of a panel grown for its text), or the standard ones.
StatusZone StatusBarZone(int x, const QList<int>& panelWidths);
StatusZone StatusBarZone(int x);

// The hint of a zone; filtered tells whether the journal has a filter now.
QString StatusZoneHint(StatusZone zone, bool filtered);

}  // namespace kv
