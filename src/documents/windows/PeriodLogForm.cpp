/*
 * Builds and drives the filter row and the table shared by the journals derived from
 * TPeriodLogForm. A derived form has to call the make helpers first, because the filter, link and
 * table methods use the widgets created there. While code sets the dates, m_filling is up and
 * reloadOnFilter returns at once; the day links and SetPeriod then load the log themselves. The
 * rows, the full date span and the deletion come from the derived class through virtual methods.
 */
#include "documents/windows/PeriodLogForm.h"

#include "documents/WayListLog.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/FirmBox.h"
#include "ui/CaptionHeader.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>

namespace kv {

TPeriodLogForm::TPeriodLogForm(AppContext& ctx, const QString& helpPage) : TChildForm(ctx), m_helpPage(helpPage) {}

QComboBox* TPeriodLogForm::makeFirmBox()
{
    Firm = new QComboBox(this);
    Firm->setObjectName(QStringLiteral("Firm"));
    return Firm;
}

void TPeriodLogForm::makePeriodRow(QHBoxLayout* row)
{
    DateFrom = new QDateEdit(this);
    DateFrom->setObjectName(QStringLiteral("DateFrom"));
    DateTo = new QDateEdit(this);
    DateTo->setObjectName(QStringLiteral("DateTo"));
    for (QDateEdit* e : {DateFrom, DateTo}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    TodayBtn = new ui::TLinkLabel(QStringLiteral("Сегодня"), this);
    TodayBtn->setObjectName(QStringLiteral("TodayBtn"));
    YesterdayBtn = new ui::TLinkLabel(QStringLiteral("Вчера"), this);
    YesterdayBtn->setObjectName(QStringLiteral("YesterdayBtn"));
    PeriodBtn = new ui::TLinkLabel(QStringLiteral("Еще"), this);
    PeriodBtn->setObjectName(QStringLiteral("PeriodMenu"));
    row->addWidget(new QLabel(QStringLiteral("c"), this));
    row->addWidget(DateFrom);
    row->addWidget(new QLabel(QStringLiteral("по"), this));
    row->addWidget(DateTo);
    for (QWidget* w : std::initializer_list<QWidget*>{TodayBtn, YesterdayBtn, PeriodBtn})
        row->addWidget(w);
    row->addStretch(1);
    PDPeriodMenu = ui::MakePeriodPresetMenu(this, [this](int code) { SetPeriod(code); });
}

void TPeriodLogForm::makeTable(const QStringList& captions, int stretched)
{
    Actions = MakeLogTable(this, captions, stretched);
}

QTableWidget* MakeLogTable(QWidget* parent, const QStringList& captions, int stretched)
{
    auto* table = new QTableWidget(0, int(captions.size()), parent);
    // Every caption keeps its room, whatever the column holds.
    ui::TCaptionHeader::Install(table);
    table->setObjectName(QStringLiteral("Actions"));
    table->setHorizontalHeaderLabels(captions);
    // Hidden, but still needed: selectedIndexes reads the selection from the items of this column,
    // so each row must have a first cell.
    table->setColumnHidden(0, true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(22);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The index counts the hidden column too: 1 is the first column the user sees.
    table->horizontalHeader()->setSectionResizeMode(stretched, QHeaderView::Stretch);
    QFont headerFont = table->horizontalHeader()->font();
    headerFont.setBold(true);
    table->horizontalHeader()->setFont(headerFont);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    return table;
}

void TPeriodLogForm::startFilters()
{
    // With the flag up, a change signal that leads to reloadOnFilter loads nothing, so no log is
    // read for a half-set period.
    m_filling = true;
    AddOwnFirms(ctx().caches().Firms, Firm);
    const QDate today = ctx().clock().now().date();
    // Both ends belong to the period: on the 10th it runs from the 3rd to the 10th, eight calendar
    // days.
    DateFrom->setDate(today.addDays(-7));
    DateTo->setDate(today);
    m_filling = false;
}

void TPeriodLogForm::connectPeriodLinks()
{
    // The clock is read at each click, so a window left open past midnight takes the new day. Both
    // dates get the same day, then the log is loaded once.
    auto setDay = [this](int back) {
        const QDate day = ctx().clock().now().date().addDays(-back);
        m_filling = true;
        DateFrom->setDate(day);
        DateTo->setDate(day);
        m_filling = false;
        ui::RunGuarded([this] { LoadLog(); });
    };
    connect(TodayBtn, &ui::TLinkLabel::clicked, this, ui::Guard([setDay] { setDay(0); }));
    connect(YesterdayBtn, &ui::TLinkLabel::clicked, this, ui::Guard([setDay] { setDay(1); }));
    connect(PeriodBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { PDPeriodMenu->popup(QCursor::pos()); }));
}

void TPeriodLogForm::reloadOnFilter()
{
    if (m_filling)
        return;
    ui::RunGuarded([this] { LoadLog(); });
}

void TPeriodLogForm::showCells(const QList<QStringList>& rows, const QList<int>& rightAligned, const QList<int>& widened)
{
    // Going down to no rows first drops the old items and their selection, so a shorter row cannot
    // keep cells of the previous log.
    Actions->setRowCount(0);
    Actions->setRowCount(int(rows.size()));
    QFont bold = Actions->font();
    bold.setBold(true);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& cells = rows[r];
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 1 || c == 2)
                item->setFont(bold);
            if (rightAligned.contains(c))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Actions->setItem(r, c, item);
        }
    }
    // The minimum is applied after fitting to the contents: a widened column fitted to 60 becomes
    // 100, one fitted to 140 stays.
    Actions->resizeColumnsToContents();
    for (int c : widened)
        Actions->setColumnWidth(c, std::max(100, Actions->columnWidth(c)));
    if (!rows.isEmpty())
        Actions->selectRow(0);
}

// Returns row positions, not the text of the hidden cells. They match the list given to showCells,
// which fills the table in that list's order; rows 0 and 2 selected give {0, 2}.
QList<int> TPeriodLogForm::selectedIndexes() const
{
    QList<int> out;
    for (int r = 0; r < Actions->rowCount(); ++r)
        if (Actions->item(r, 0) && Actions->item(r, 0)->isSelected())
            out << r;
    return out;
}

void TPeriodLogForm::SetPeriod(int p)
{
    ctx().CheckConnection();
    QDate from, to;
    // Code 8 has no fixed length, so the journal supplies its span. The other codes are counted
    // from today by PresetDays; when it returns false, the dates and the log stay as they were.
    if (p == 8) {
        const QPair<QDate, QDate> all = allDates();
        from = all.first;
        to = all.second;
    } else if (!WayListLog::PresetDays(p, ctx().clock().now().date(), &from, &to)) {
        return;
    }
    m_filling = true;
    DateFrom->setDate(from);
    DateTo->setDate(to);
    m_filling = false;
    LoadLog();
}

// A key arrives here when the focused widget has not used it up, so a child that handles Delete or
// Escape itself keeps it from the form.
void TPeriodLogForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), m_helpPage);
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        ui::RunGuarded([this] { deleteChosen(); });
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
