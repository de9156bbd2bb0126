/*
 * Holds what the one-choice report dialogs share: the pages, the buttons, the search, the period
 * presets and the keys. A derived form constructs through it, adds its own pages and widgets,
 * makes the period menu, and then calls AddButtons. Its LoadData feeds the list through
 * LoadChoices, and its OKBtnClick reads the result back through CurrentChoice and ChosenFirm.
 */
#include "reports/windows/ReportChoiceForm.h"

#include "journal/OrdersFilter.h"
#include "platform/db/Query.h"
#include "reports/windows/ReportPages.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "ui/ErrorReport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

TReportChoiceForm::TReportChoiceForm(AppContext& ctx, const Choice& choice) : TChildForm(ctx)
{
    m_root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    m_root->addWidget(Pager, 1);
    {
        const ReportFirmPage firm = AddFirmPage(Pager, false);
        FirmSheet = firm.page;
        Firm = firm.Firm;
    }
    m_choice = new ReportChoicePage(Pager, choice.tab, choice.prompt, choice.column, choice.searchName, choice.gridName);
    NextSearch = m_choice->NextSearch;
    {
        // SelectPeriodMenu is null at this point; the derived constructor creates the menu
        // afterwards, since its presets call that form's own SetPeriod.
        const ReportPeriodPage period = AddPeriodPage(Pager, *this, SelectPeriodMenu);
        PeriodSheet = period.page;
        BeginDate = period.BeginDate;
        EndDate = period.EndDate;
        SelectPeriodBtn = period.SelectPeriodBtn;
    }
}

// Call it once, last among the additions to m_root, because the row goes to the end of that
// layout.
void TReportChoiceForm::AddButtons()
{
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Сформировать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    PrintOutBtn = new QPushButton(QStringLiteral("Сразу печатать"), this);
    PrintOutBtn->setObjectName(QStringLiteral("PrintOutBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(PrintOutBtn);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    m_root->addLayout(buttons);

    // OKBtnClick is virtual and runs on the click, after construction, so the derived form's
    // version is reached.
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(false); }));
    connect(PrintOutBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(true); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

void TReportChoiceForm::LoadChoices(db::Query& q, const QString& column)
{
    // Reads from the query's current row to its end, so the query must already be open; an empty
    // result gives an empty list.
    QList<std::pair<int, QString>> rows;
    for (; !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(column)});
    m_choice->setRows(std::move(rows));
}

void TReportChoiceForm::Search(bool next)
{
    m_choice->search(next);
}

int TReportChoiceForm::CurrentChoice() const
{
    return m_choice->currentId();
}

int TReportChoiceForm::ChosenFirm()
{
    // An empty or unselected box yields an invalid QVariant, which converts to 0, the value that
    // means no firm.
    const int firm = Firm->currentData().toInt();
    if (firm == 0)
        TellNoFirm(ctx(), Pager, FirmSheet);
    return firm;
}

bool TReportChoiceForm::SetPeriodDays(int p)
{
    QDate first, last;
    // The preset's year comes from the begin date, not from today: with a begin date in 2023, code
    // 2 gives February 2023.
    if (!FilterPeriodDays(p, BeginDate->date().year(), ctx().clock().now().date(), &first, &last))
        return false;
    BeginDate->setDate(first);
    EndDate->setDate(last);
    return true;
}

void TReportChoiceForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        CloseWindow();
        return;
    case Qt::Key_F3:
        Search(true);
        return;
    case Qt::Key_F1:
        // A form with an empty HelpPage lets F1 go on to the base class.
        if (const QString page = HelpPage(); !page.isEmpty()) {
            OpenHelpPage(ctx(), page);
            return;
        }
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        // Down and PageDown step through matches only while the search field has the focus;
        // elsewhere they keep their ordinary handling.
        if (m_choice->SearchField->hasFocus()) {
            Search(true);
            return;
        }
        break;
    default:
        break;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
