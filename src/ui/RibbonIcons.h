// The ribbon's icons: one SVG file per icon in ui/icons/, built into the
// resources as ":/ui/icons/<name>.svg" ("people", "truck", "document" ...).
// Each file is drawn on a 32 x 32 grid in currentColor and gives its own
// colour on its root element (color="#2B79C2"); a multicoloured icon takes
// that colour, a plain one a grey. An icon name that has no file is a fault
// of the caller: it gives a null icon (the tests check every name used).
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

namespace kv::ui {

// Whether an icon of that name exists; every icon's name.
bool RibbonIconExists(const QString& name);
QStringList RibbonIconNames();

// The colour an icon has among the multicoloured icons; invalid for an
// unknown name.
QColor IconColor(const QString& name);

// The icon drawn in one colour at size x size pixels (32 for large buttons,
// 16 for small ones); a null pixmap for an unknown name.
QPixmap IconPixmap(const QString& name, const QColor& color, int size);

// A button icon: multicoloured or plain, with its disabled look.
QIcon RibbonIcon(const QString& name, bool multicoloured, int size);

}  // namespace kv::ui
