// The items of the order window's field menus: each item keeps what it
// needs before it is enabled (the field free, something chosen, a right);
// TOrderForm::PopupFieldMenu enables them as the order stands when the
// menu pops up.
#pragma once

#include "ui/ErrorReport.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace kv::ordermenu {

// What an item needs before it is enabled.
enum Need : int {
    Nothing = 0,
    FreeField = 1,   // the field can be changed now
    Chosen = 2,      // something is chosen in the field
};

// The item's needs and right are kept on the action.
inline const char* const kNeed = "kvNeed";
inline const char* const kRight = "kvRight";
inline const char* const kField = "kvField";

// Adds the item before another (at the end when there is none). Made in
// place: a menu drops every connection to itself of an action moved within
// it, so an item is never moved after it is wired.
inline QAction* addItem(QMenu* menu, const QString& caption, int need, bool* right, QWidget* field,
                        std::function<void()> run, QAction* before = nullptr)
{
    auto* a = new QAction(caption, menu);
    menu->insertAction(before, a);
    a->setProperty(kNeed, need);
    a->setProperty(kRight, QVariant::fromValue(reinterpret_cast<quintptr>(right)));
    a->setProperty(kField, QVariant::fromValue(static_cast<QObject*>(field)));
    QObject::connect(a, &QAction::triggered, menu, [run = std::move(run)] { ui::RunGuarded(run); });
    return a;
}

// Puts the link right of the field, in the field's cell of its grid.
inline void placeBeside(QWidget* field, QWidget* link)
{
    for (QGridLayout* g : field->parentWidget()->findChildren<QGridLayout*>()) {
        const int at = g->indexOf(field);
        if (at < 0)
            continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        g->getItemPosition(at, &row, &column, &rows, &columns);
        auto* box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        g->removeWidget(field);
        box->addWidget(field, 1);
        box->addWidget(link);
        g->addLayout(box, row, column, rows, columns);
        return;
    }
}

}  // namespace kv::ordermenu
