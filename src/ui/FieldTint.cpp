#include "ui/FieldTint.h"

#include <QAbstractSpinBox>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace kv::ui {

namespace {

void tintOne(QWidget* w, const QColor& ground)
{
    if (!ground.isValid()) {
        w->setProperty("kvTinted", false);
        w->setStyleSheet(QString());
        return;
    }
    // A property of this widget alone: its children never match the rule.
    w->setProperty("kvTinted", true);
    const QString name = ground.name();
    w->setStyleSheet(QStringLiteral("[kvTinted=\"true\"] { background: %1; }\n"
                                    "[kvTinted=\"true\"]:disabled { background: #F4F4F4; }")
                         .arg(name));
}

}  // namespace

void TintField(QWidget* w, const QColor& ground)
{
    if (!w)
        return;
    tintOne(w, ground);
    // The text field inside an editable list or a date field is a widget of
    // its own, which the window's sheet paints white.
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
        if (auto* edit = w->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
            tintOne(edit, ground);
}

}  // namespace kv::ui
