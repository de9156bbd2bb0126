#include "ui/PeriodSheet.h"

#include "ui/LinkLabel.h"

#include <QHBoxLayout>
#include <QLabel>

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

}  // namespace kv::ui
