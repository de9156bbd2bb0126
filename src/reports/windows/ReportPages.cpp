#include "reports/windows/ReportPages.h"

#include "journal/windows/JournalCommands.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildForm.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFormLayout>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

ReportFirmPage AddFirmPage(QTabWidget* pager, bool allFirms)
{
    ReportFirmPage p;
    p.page = new QWidget;
    auto* l = new QVBoxLayout(p.page);
    auto* f = new QFormLayout;
    p.Firm = new QComboBox(p.page);
    p.Firm->setObjectName(QStringLiteral("Firm"));
    f->addRow(QStringLiteral("Организация:"), p.Firm);
    l->addLayout(f);
    if (allFirms) {
        p.AllFirms = new QCheckBox(QStringLiteral("По всем фирмам"), p.page);
        p.AllFirms->setObjectName(QStringLiteral("AllFirms"));
        l->addWidget(p.AllFirms);
        QObject::connect(p.AllFirms, &QCheckBox::toggled, p.Firm, &QWidget::setDisabled);
    }
    l->addStretch(1);
    pager->addTab(p.page, QStringLiteral("Фирма >"));
    return p;
}

ReportPeriodPage AddPeriodPage(QTabWidget* pager, TChildForm& owner, QMenu* const& menu)
{
    const ui::PeriodSheet sheet = ui::MakePeriodSheet();
    ReportPeriodPage p;
    p.page = sheet.page;
    p.BeginDate = sheet.BeginDate;
    p.EndDate = sheet.EndDate;
    p.FastDay = sheet.FastDay;
    p.SelectPeriodBtn = new ui::TLinkLabel(QStringLiteral("Выбрать период"), p.page);
    p.SelectPeriodBtn->setObjectName(QStringLiteral("SelectPeriodBtn"));
    sheet.grid->addWidget(p.SelectPeriodBtn, 4, 0, 1, 2, Qt::AlignLeft);
    TChildForm* w = &owner;
    for (int i = 0; i < 4; ++i) {
        QDateEdit* date = i < 2 ? p.BeginDate : p.EndDate;
        QObject::connect(p.FastDay[std::size_t(i)], &ui::TLinkLabel::clicked, w, [w, date, i] {
            const QDate day = w->ctx().clock().now().date();
            date->setDate(i % 2 == 0 ? day.addDays(-1) : day);
        });
    }
    // The menu may be made after the page: it is looked up at the click.
    QObject::connect(p.SelectPeriodBtn, &ui::TLinkLabel::clicked, w, [&menu] {
        if (menu)
            menu->popup(QCursor::pos());
    });
    pager->addTab(p.page, QStringLiteral("Период >"));
    return p;
}

QMenu* MakeReportPeriodMenu(QWidget* owner, bool year, const std::function<void(int)>& set)
{
    auto* menu = new QMenu(owner);
    for (const PeriodCommand& p : PeriodCommands()) {
        if (p.code == 41 && !year)
            continue;
        if (p.code == 1)
            menu->addSection(QStringLiteral("Месяц"));
        if (p.code == 31)
            menu->addSection(QStringLiteral("Квартал"));
        if (p.code == 41)
            menu->addSection(QStringLiteral("Год"));
        QAction* item = menu->addAction(QString::fromUtf8(p.caption));
        item->setData(p.code);
        QObject::connect(item, &QAction::triggered, menu, [set, code = p.code] { set(code); });
    }
    return menu;
}

}  // namespace kv
