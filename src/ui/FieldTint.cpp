#include "ui/FieldTint.h"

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
    // The text field inside an editable list is a widget of its own, which
    // the window's sheet paints white. (A date or time field draws its ground
    // itself: a sheet on its text field would take the window's padding and
    // cut the text at larger fonts.)
    if (qobject_cast<QComboBox*>(w))
        if (auto* edit = w->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
            tintOne(edit, ground);
}

}  // namespace kv::ui
