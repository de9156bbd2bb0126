// The program's look: the application style and palette, and the style sheet
// that paints one window in the current accent colours.
#pragma once

#include "shell/ColorScheme.h"

#include <QColor>
#include <QIcon>
#include <QString>

class QApplication;
class QWidget;

namespace kv::ui {

QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);

// The ribbon's colours of a theme (1 white, 2 light grey, 3 dark grey).
struct RibbonPalette {
    QColor tabStrip;     // behind the tab captions
    QColor panel;        // the page of groups
    QColor border;
    QColor text;
    QColor groupCaption;
    QColor separator;
};
RibbonPalette RibbonThemePalette(int colorScheme);

// The program's icon.
QIcon ApplicationIcon();

// Language, style, palette, fonts and icon of the whole application; once at
// start.
void ApplyApplicationLook(QApplication& app);

// The style sheet of a window in the given colours: focus borders of edits,
// hover and pressed colours of buttons, selection colours of lists, grids,
// calendars and sliders, hover colours of page tabs.
QString WindowStyleSheet(const CurrentColors& c);

// Gives a borderless window rounded corners (its shape follows its size);
// called from the window's resize handler.
void SetRoundedShape(QWidget* window);

}  // namespace kv::ui
