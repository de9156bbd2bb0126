// The ground of a field or a page with "Цветовые акценты полей": a style
// sheet of the widget's own, since the window's style sheet paints the
// fields white over any palette. Only the widget itself takes it (not the
// lists, headers or scroll bars inside it); a disabled field keeps the
// window's grey.
#pragma once

class QColor;
class QWidget;

namespace kv::ui {

// An invalid colour takes the tint off again.
void TintField(QWidget* w, const QColor& ground);

}  // namespace kv::ui
