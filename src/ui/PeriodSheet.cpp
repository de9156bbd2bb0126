/*
 * Builds the widgets of a period page and the menu of period presets, and leaves what they do to
 * the caller. MakePeriodSheet sets no dates and connects no signals; it hands back plain pointers
 * into one page. The menu reports a choice by passing its code to the callback.
 */
#include "ui/PeriodSheet.h"

#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace kv::ui {

namespace {

QDateEdit* dateField(QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

}  // namespace

PeriodSheet MakePeriodSheet()
{
    PeriodSheet s;
    // The page has no parent, so the caller must give it one or delete it; the widgets made below
    // are its children and go with it.
    s.page = new QWidget;
    auto* l = new QGridLayout(s.page);
    s.grid = l;
    l->addWidget(new QLabel(QStringLiteral("Период оказания услуг:"), s.page), 0, 0, 1, 2);
    l->addWidget(new QLabel(QStringLiteral("начиная с"), s.page), 1, 0);
    l->addWidget(new QLabel(QStringLiteral("включительно по"), s.page), 1, 1);
    s.BeginDate = dateField(s.page);
    s.EndDate = dateField(s.page);
    l->addWidget(s.BeginDate, 2, 0);
    l->addWidget(s.EndDate, 2, 1);
    for (int i = 0; i < 4; ++i)
        s.FastDay[std::size_t(i)] = new TLinkLabel(i % 2 == 0 ? QStringLiteral("Вчера") : QStringLiteral("Сегодня"), s.page);
    // Side 0 puts links 0 and 1 under the start date, side 1 puts links 2 and 3 under the end
    // date.
    for (int side = 0; side < 2; ++side) {
        auto* links = new QHBoxLayout;
        links->addWidget(s.FastDay[std::size_t(side * 2)]);
        links->addWidget(s.FastDay[std::size_t(side * 2 + 1)]);
        links->addStretch();
        l->addLayout(links, 3, side);
    }
    l->setRowStretch(5, 1);
    return s;
}

QMenu* MakePeriodPresetMenu(QWidget* owner, const std::function<void(int)>& set)
{
    auto* menu = new QMenu(owner);
    const QList<std::pair<int, QString>> presets = {
        {1, QStringLiteral("Неделя")},    {2, QStringLiteral("Месяц")},     {0, {}},
        {3, QStringLiteral("1 квартал")}, {4, QStringLiteral("2 квартал")}, {5, QStringLiteral("3 квартал")},
        {6, QStringLiteral("4 квартал")}, {0, {}},                          {7, QStringLiteral("Год")},
        {8, QStringLiteral("Все")}};
    for (const auto& [code, caption] : presets) {
        if (code == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(caption);
        a->setObjectName(QStringLiteral("PDPeriodBtn%1").arg(code));
        // The connection holds its own copy of the callback, and what that captures by reference
        // must live as long as the menu.
        QObject::connect(a, &QAction::triggered, menu, [set, code = code] { RunGuarded([&] { set(code); }); });
    }
    return menu;
}

}  // namespace kv::ui
