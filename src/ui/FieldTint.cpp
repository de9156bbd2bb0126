#include "ui/FieldTint.h"

#include <QColor>
#include <QVariant>
#include <QWidget>

namespace kv::ui {

void TintField(QWidget* w, const QColor& ground)
{
    if (!w)
        return;
    // A property of this widget alone: its children never match the rule.
    w->setProperty("kvTinted", true);
    const QString name = ground.name();
    w->setStyleSheet(QStringLiteral("[kvTinted=\"true\"] { background: %1; }\n"
                                    "[kvTinted=\"true\"]:disabled { background: #F4F4F4; }")
                         .arg(name));
}

}  // namespace kv::ui
