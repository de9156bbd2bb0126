/*
 * Lets the user pick a firm, a dispatcher and a period, shows how many orders fall under them and
 * makes one of two dispatcher reports. DocType selects the row of the report table and so the
 * caption, the right, the help page and the report function. Each change of a choice leads to
 * ShowOrderCount, except while m_loading is set, which code that changes several fields uses to
 * get a single count at the end. OKBtnClick collects the same choices into a request and hands it
 * to RunReport.
 */
#include "reports/windows/SelectDispUnit.h"

#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "platform/sys/Plural.h"
#include "reports/DispatcherReports.h"
#include "journal/windows/JournalCommands.h"
#include "reports/windows/ReportPages.h"
#include "shell/AppContext.h"
#include "shell/windows/FirmBox.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTableWidget>

namespace kv {

namespace {

// The texts are plain UTF-8 literals so that the table can be constexpr; whoever reads them
// converts them with fromUtf8.
struct DispReportKind {
    int docType;
    const char* caption;
    const char* right;
    const char* help;
};
constexpr DispReportKind kDispReports[] = {
    {1, "Расчет по диспетчеру", "ACCESS_REPORT_CALC", "raschet_za_period.html"},
    {2, "Частичная оплата диспетчеру", "ACCESS_REPORT_PIECE", "chastichnaya_oplata_2.html"},
};

// An unknown docType gives nullptr, which the callers turn into an empty caption or help page, or
// a report not made. A further report needs a table row here and its own branch in OKBtnClick,
// where whatever is not 1 runs the part payments.
const DispReportKind* findDispReport(int docType)
{
    for (const DispReportKind& r : kDispReports)
        if (r.docType == docType)
            return &r;
    return nullptr;
}

}  // namespace

TSelectDispForm::TSelectDispForm(AppContext& ctx)
    : TReportChoiceForm(ctx, {QStringLiteral("Диспетчер >"), QStringLiteral("Выберите диспетчера:"), QStringLiteral("Диспетчер"),
                              QStringLiteral("DispSearch"), QStringLiteral("DispGrid")})
{
    DispSheet = m_choice->page;
    DispSearch = m_choice->SearchField;
    DispGrid = m_choice->Grid;
    SelectPeriodMenu = MakePeriodMenu(this, true, [this](int code) { SetPeriod(code); });
    OrderCountLabel = new QLabel(this);
    OrderCountLabel->setObjectName(QStringLiteral("OrderCountLabel"));
    m_root->addWidget(OrderCountLabel);
    AddButtons();

    connect(DispGrid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OKBtnClick(false); }));
    // Shared by the four change signals below. These also fire when code fills the fields, hence
    // the test of m_loading.
    const auto count = [this] {
        if (!m_loading)
            ui::RunGuarded([this] { ShowOrderCount(); });
    };
    connect(Firm, &QComboBox::currentIndexChanged, this, count);
    connect(DispGrid, &QTableWidget::itemSelectionChanged, this, count);
    connect(BeginDate, &QDateEdit::dateChanged, this, count);
    connect(EndDate, &QDateEdit::dateChanged, this, count);
    ui::SetDesignedSize(this, {380, 460});
}

QString TSelectDispForm::Caption(int docType)
{
    const DispReportKind* kind = findDispReport(docType);
    return kind ? QString::fromUtf8(kind->caption) : QString();
}

TSelectDispForm* TSelectDispForm::Open(TChildWindowHost& host, int docType, QAction* command)
{
    const QString caption = Caption(docType);
    // No caption means docType has no row in the table, for instance 3, and no window is opened.
    if (caption.isEmpty())
        return nullptr;
    return OpenChildWindow<TSelectDispForm>(host, {.name = QStringLiteral("SelectDispForm"), .command = command, .buttonCaption = caption},
                                            {.prepare =
                                                 [caption, docType](TSelectDispForm& w) {
                                                     w.DocType = docType;
                                                     w.setWindowTitle(caption);
                                                     const DesktopEnvironment& env = w.ctx().env();
                                                     const QDate today = w.ctx().clock().now().date();
                                                     // setDate emits dateChanged, and a count for each
                                                     // date would query the database before the firms and
                                                     // dispatchers are there.
                                                     w.m_loading = true;
                                                     // Starts from the period last used for a report,
                                                     // which OKBtnClick stores in env, or from today
                                                     // where none is kept.
                                                     w.BeginDate->setDate(env.CurBeginDate.isValid() ? env.CurBeginDate.date() : today);
                                                     w.EndDate->setDate(env.CurEndDate.isValid() ? env.CurEndDate.date() : today);
                                                     w.m_loading = false;
                                                 },
                                             .load =
                                                 [](TSelectDispForm& w) {
                                                     w.m_loading = true;
                                                     FillOwnFirms(w.ctx(), w.Firm);
                                                     w.LoadData();
                                                     w.Pager->setCurrentWidget(w.FirmSheet);
                                                     w.m_loading = false;
                                                     // Called after the flag is cleared, once for all the
                                                     // changes made above.
                                                     w.ShowOrderCount();
                                                 }});
}

void TSelectDispForm::LoadData()
{
    db::Query q(ctx().db(), QStringLiteral("select ID, ФИО from Диспетчеры order by ФИО"));
    q.open();
    LoadChoices(q, QStringLiteral("ФИО"));
}

int TSelectDispForm::CurrentDisp() const
{
    return CurrentChoice();
}

void TSelectDispForm::ShowOrderCount()
{
    const int disp = CurrentDisp();
    const int firm = Firm->currentData().toInt();
    // An empty firm box gives invalid data, which toInt turns into 0. Returning here also spares
    // the connection check and the query.
    if (disp == 0 || firm == 0) {
        OrderCountLabel->clear();
        return;
    }
    ctx().CheckConnection();
    report::DispReportRequest r;
    r.firmId = firm;
    r.dispId = disp;
    r.begin = BeginDate->date();
    r.end = EndDate->date();
    const int n = report::DispOrderCount(ctx(), r, DocType == 2);
    // The three words are the Russian plural forms, as for 1, 2 and 5 orders. A count of zero
    // leaves the label blank.
    OrderCountLabel->setText(n > 0 ? CountWithWord(n, QStringLiteral("заказ"), QStringLiteral("заказа"), QStringLiteral("заказов")) : QString());
}

void TSelectDispForm::SetPeriod(int p)
{
    // A preset changes both dates; without the flag the first change would count orders for a new
    // begin with an old end.
    m_loading = true;
    SetPeriodDays(p);
    m_loading = false;
    ui::RunGuarded([this] { ShowOrderCount(); });
}

bool TSelectDispForm::OKBtnClick(bool print)
{
    const DispReportKind* kind = findDispReport(DocType);
    const int disp = CurrentDisp();
    if (!kind || disp == 0)
        return false;
    // check fills r and make reads it. Both hold it by reference, which works because RunReport
    // calls them before it returns.
    report::DispReportRequest r;
    const auto check = [&] {
        r.firmId = ChosenFirm();
        if (r.firmId == 0)
            return false;
        // Reached only with a firm chosen, so a refused request leaves the stored period alone.
        ctx().env().CurBeginDate = QDateTime(BeginDate->date(), QTime(0, 0));
        ctx().env().CurEndDate = QDateTime(EndDate->date(), QTime(0, 0));
        r.dispId = disp;
        r.begin = BeginDate->date();
        r.end = EndDate->date();
        r.toPrint = print;
        return true;
    };
    const auto make = [&] {
        if (DocType == 1)
            report::DispCashReport(ctx(), r);
        else
            report::DispPiecePaymentReport(ctx(), r);
    };
    return RunReport(ctx(), {.right = QString::fromUtf8(kind->right), .check = check, .make = make, .busy = false});
}

QString TSelectDispForm::HelpPage() const
{
    const DispReportKind* kind = findDispReport(DocType);
    return kind ? QString::fromUtf8(kind->help) : QString();
}

}  // namespace kv
