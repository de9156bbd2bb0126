/*
 * Builds the form for the monthly summary book: a firm page and a page with a year field and a
 * grid of twelve month rows. The constructor makes the grid without cells; LoadData fills it and
 * has to run before a month can be ticked. The tick boxes in the grid are the only record of the
 * chosen months: the select-all box and the quarter captions write them, and Months reads them
 * back. OKBtnClick gathers months, year and firm into one request and passes the checking and
 * building steps to RunReport.
 */
#include "reports/windows/BookReportUnit.h"

#include "documents/PDUnit.h"
#include "reports/MonthBook.h"
#include "reports/windows/ReportPages.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/FirmBox.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// Indexed by grid row, so the order is fixed: row 0 is month 1. The strings are read back with
// QString::fromUtf8.
const char* const kBookMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                   "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

}  // namespace

TBookReportForm::TBookReportForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Сводная книга по месяцам"));
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    root->addWidget(Pager, 1);

    {
        const ReportFirmPage firm = AddFirmPage(Pager, true);
        FirmSheet = firm.page;
        Firm = firm.Firm;
        AllFirms = firm.AllFirms;
    }

    ClientSheet = new QWidget;
    {
        auto* l = new QVBoxLayout(ClientSheet);
        auto* year = new QHBoxLayout;
        year->addWidget(new QLabel(QStringLiteral("Отчетный год:"), ClientSheet));
        PrevDayBtn = new QToolButton(ClientSheet);
        PrevDayBtn->setObjectName(QStringLiteral("PrevDayBtn"));
        PrevDayBtn->setArrowType(Qt::LeftArrow);
        PrevDayBtn->setToolTip(QStringLiteral("Назад"));
        Year = new QLineEdit(ClientSheet);
        Year->setObjectName(QStringLiteral("Year"));
        Year->setAlignment(Qt::AlignCenter);
        // The pattern also accepts an empty or shorter text, so that the field can be edited.
        // OKBtnClick therefore tests the length again.
        Year->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), Year));
        ui::LimitToFormat(Year, 4);
        NextDayBtn = new QToolButton(ClientSheet);
        NextDayBtn->setObjectName(QStringLiteral("NextDayBtn"));
        NextDayBtn->setArrowType(Qt::RightArrow);
        NextDayBtn->setToolTip(QStringLiteral("Вперед"));
        year->addWidget(PrevDayBtn);
        year->addWidget(Year);
        year->addWidget(NextDayBtn);
        year->addStretch(1);
        l->addLayout(year);
        auto* months = new QHBoxLayout;
        months->addWidget(new QLabel(QStringLiteral("включить месяцы:"), ClientSheet));
        months->addStretch(1);
        SelectAll = new QCheckBox(QStringLiteral("Включить все"), ClientSheet);
        SelectAll->setObjectName(QStringLiteral("SelectAll"));
        months->addWidget(SelectAll);
        l->addLayout(months);
        // Columns: 0 the hidden month number, 1 the quarter caption, 2 the month name, 3 the tick
        // box. The cells stay null until LoadData runs, which is why the loops over them test the
        // item first.
        Grid = new QTableWidget(12, 4, ClientSheet);
        Grid->setObjectName(QStringLiteral("Grid"));
        Grid->horizontalHeader()->hide();
        Grid->verticalHeader()->hide();
        // This stops text editing only. Qt still toggles a tick box on a click, because the check
        // flag of the item governs that.
        Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Grid->setSelectionMode(QAbstractItemView::NoSelection);
        Grid->setColumnHidden(0, true);
        Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        Grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        Grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
        l->addWidget(Grid, 1);
    }
    Pager->addTab(ClientSheet, QStringLiteral("Месяцы >"));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    const ReportFoot foot = AddReportFoot(this, root, bottom, false, false);
    OKBtn = foot.OKBtn;
    CancelBtn = foot.CancelBtn;
    Timer = foot.Timer;

    FillOwnFirms(ctx, Firm);
    // The year comes from the application's clock object, not straight from the system date.
    Year->setText(QString::number(ctx.clock().now().date().year()));
    Pager->setCurrentWidget(FirmSheet);

    connect(SelectAll, &QCheckBox::toggled, this, [this](bool on) {
        for (int r = 0; r < Grid->rowCount(); ++r)
            if (QTableWidgetItem* box = Grid->item(r, 3))
                box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    // A caption spans three rows, and the division gives the same quarter for each of them: rows
    // 6, 7 and 8 all give 2, the third quarter counted from 0.
    connect(Grid, &QTableWidget::cellClicked, this, ui::Guard([this](int row, int col) {
        if (col == 1)
            ChooseQuarter(row / 3);
    }));
    // The quarter captions act as links: a hand and an underline under the
    // mouse.
    Grid->setMouseTracking(true);
    // cellEntered reports only moves onto a cell. Leaving the grid altogether arrives as a Leave
    // event of the viewport, so eventFilter is needed to drop the last underline.
    Grid->viewport()->installEventFilter(this);
    // Any column but the captions passes -1, which clears the underline as the mouse moves on to
    // the months.
    connect(Grid, &QTableWidget::cellEntered, this, [this](int row, int col) {
        UnderlineQuarter(col == 1 ? row / 3 : -1);
        Grid->viewport()->setCursor(col == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
    // Moves the year by one but keeps it at four digits: 9999 plus 1 and 1000 minus 1 leave the
    // field as it is. An empty field fails the conversion, so the arrows do nothing then.
    const auto step = [this](int by) {
        bool ok = false;
        const int y = Year->text().toInt(&ok);
        if (ok && y + by >= 1000 && y + by <= 9999)
            Year->setText(QString::number(y + by));
    };
    connect(PrevDayBtn, &QToolButton::clicked, this, ui::Guard([step] { step(-1); }));
    connect(NextDayBtn, &QToolButton::clicked, this, ui::Guard([step] { step(1); }));
    WireReportFoot(*this, foot, Firm, Pager, FirmSheet, [this](bool) { OKBtnClick(); });
    ui::SetDesignedSize(this, {420, 440});
}

// Can be run again: setItem replaces and deletes the former cell, so a second run gives fresh
// cells and clears the ticks. The old spans are dropped first and set anew with the captions.
void TBookReportForm::LoadData()
{
    Grid->clearSpans();
    for (int r = 0; r < 12; ++r) {
        auto* month = new QTableWidgetItem;
        // The number is 1-based, while Months derives it from the row instead. The two agree only
        // as long as the rows stay in calendar order.
        month->setData(Qt::UserRole, r + 1);
        Grid->setItem(r, 0, month);
        Grid->setItem(r, 2, new QTableWidgetItem(QString::fromUtf8(kBookMonths[r])));
        auto* box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        box->setCheckState(Qt::Unchecked);
        Grid->setItem(r, 3, box);
        // Only rows 0, 3, 6 and 9 hold a caption, each stretched over three rows. For r = 6 the
        // text is "3 квартал" and it covers rows 6 to 8. UnderlineQuarter relies on this placing
        // when it looks in row q * 3.
        if (r % 3 == 0) {
            auto* quarter = new QTableWidgetItem(QStringLiteral("%1 квартал").arg(r / 3 + 1));
            quarter->setTextAlignment(Qt::AlignCenter);
            quarter->setForeground(QColor(0, 128, 192));
            Grid->setItem(r, 1, quarter);
            Grid->setSpan(r, 1, 3, 1);
        }
    }
}

// Walks the rows from the top, so the list is ascending and without repeats; it is empty when
// nothing is ticked.
QList<int> TBookReportForm::Months() const
{
    QList<int> out;
    for (int r = 0; r < Grid->rowCount(); ++r)
        if (Grid->item(r, 3) && Grid->item(r, 3)->checkState() == Qt::Checked)
            out << r + 1;
    return out;
}

// Writes every row, not just the three wanted, so earlier ticks in other quarters are lost.
// Quarter 1 ticks rows 3 to 5, April to June.
void TBookReportForm::ChooseQuarter(int quarter)
{
    for (int r = 0; r < Grid->rowCount(); ++r)
        if (QTableWidgetItem* box = Grid->item(r, 3))
            box->setCheckState(r / 3 == quarter ? Qt::Checked : Qt::Unchecked);
}

// Sets all four captions on each call, so the previous underline needs no remembering. With -1 no
// q matches and all of them become plain.
void TBookReportForm::UnderlineQuarter(int quarter)
{
    for (int q = 0; q < 4; ++q) {
        if (QTableWidgetItem* caption = Grid->item(q * 3, 1)) {
            QFont f = caption->font();
            f.setUnderline(q == quarter);
            caption->setFont(f);
        }
    }
}

// Only watches the event and still hands it to the base class, so the viewport's own handling of
// Leave is not cut off.
bool TBookReportForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Grid->viewport() && e->type() == QEvent::Leave)
        UnderlineQuarter(-1);
    return TChildForm::eventFilter(watched, e);
}

// The two lambdas share r by reference: check fills it and make reads it, so check has to succeed
// before make runs. Each refusal turns to the page where the missing entry is.
bool TBookReportForm::OKBtnClick()
{
    report::MonthBookRequest r;
    const auto check = [&] {
        r.months = Months();
        if (r.months.isEmpty()) {
            Pager->setCurrentWidget(ClientSheet);
            ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не выбран месяц."));
            return false;
        }
        bool ok = false;
        r.year = Year->text().toInt(&ok);
        // Both tests are needed: an empty field fails the conversion, while "202" converts but has
        // only three characters.
        if (!ok || Year->text().size() != 4) {
            Pager->setCurrentWidget(ClientSheet);
            ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указан <b>отчетный год</b>."));
            return false;
        }
        if (!AllFirms->isChecked() && Firm->currentIndex() < 0) {
            TellNoFirm(ctx(), Pager, FirmSheet);
            return false;
        }
        // With no firm selected the data is an invalid variant and gives 0. The test above lets
        // that through only when all firms are ticked.
        r.firmId = Firm->currentData().toInt();
        r.allFirms = AllFirms->isChecked();
        return true;
    };
    const auto make = [&] {
        report::MakeMonthBook(ctx(), r);
    };
    return RunReport(ctx(), {.right = QStringLiteral("ACCESS_REPORT_MONTH"), .check = check, .make = make});
}

void TBookReportForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("svodnaya_kniga_po_mesyatsam.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

// LoadData is passed as the load step because the constructor leaves the month grid without cells.
TBookReportForm* TBookReportForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TBookReportForm>(
        host, {.name = QStringLiteral("BookReportForm"), .command = command, .buttonCaption = QStringLiteral("Сводная книга по месяцам")},
        {.load = [](TBookReportForm& w) { w.LoadData(); }});
}

}  // namespace kv
