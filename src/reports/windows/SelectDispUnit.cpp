#include "reports/windows/SelectDispUnit.h"

#include "documents/PDUnit.h"
#include "journal/OrdersFilter.h"
#include "journal/windows/JournalCommands.h"
#include "platform/db/Query.h"
#include "platform/sys/Plural.h"
#include "reports/DispatcherReports.h"
#include "reports/windows/ReportPages.h"
#include "shell/AppContext.h"
#include "shell/CommandRights.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/CatalogueForms.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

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

const DispReportKind* findDispReport(int docType)
{
    for (const DispReportKind& r : kDispReports)
        if (r.docType == docType)
            return &r;
    return nullptr;
}

}  // namespace

TSelectDispForm::TSelectDispForm(AppContext& ctx) : TChildForm(ctx)
{
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    root->addWidget(Pager, 1);
    {
        const ReportFirmPage firm = AddFirmPage(Pager, false);
        FirmSheet = firm.page;
        Firm = firm.Firm;
    }
    m_choice = new ReportChoicePage(Pager, QStringLiteral("Диспетчер >"), QStringLiteral("Выберите диспетчера:"), QStringLiteral("Диспетчер"),
                                    QStringLiteral("DispSearch"), QStringLiteral("DispGrid"));
    DispSheet = m_choice->page;
    DispSearch = m_choice->SearchField;
    NextSearch = m_choice->NextSearch;
    DispGrid = m_choice->Grid;
    {
        const ReportPeriodPage period = AddPeriodPage(Pager, *this, SelectPeriodMenu);
        PeriodSheet = period.page;
        BeginDate = period.BeginDate;
        EndDate = period.EndDate;
        SelectPeriodBtn = period.SelectPeriodBtn;
    }
    SelectPeriodMenu = MakeReportPeriodMenu(this, true, [this](int code) { SetPeriod(code); });
    OrderCountLabel = new QLabel(this);
    OrderCountLabel->setObjectName(QStringLiteral("OrderCountLabel"));
    root->addWidget(OrderCountLabel);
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
    root->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(false); });
    connect(PrintOutBtn, &QPushButton::clicked, this, [this] { OKBtnClick(true); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CloseWindow(); });
    connect(DispGrid, &QTableWidget::cellDoubleClicked, this, [this] { OKBtnClick(false); });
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
    if (caption.isEmpty())
        return nullptr;
    return OpenChildWindow<TSelectDispForm>(host, {.name = QStringLiteral("SelectDispForm"), .command = command, .buttonCaption = caption},
                                            {.prepare =
                                                 [caption, docType](TSelectDispForm& w) {
                                                     w.DocType = docType;
                                                     w.setWindowTitle(caption);
                                                     const DesktopEnvironment& env = w.ctx().env();
                                                     const QDate today = w.ctx().clock().now().date();
                                                     w.m_loading = true;
                                                     w.BeginDate->setDate(env.CurBeginDate.isValid() ? env.CurBeginDate.date() : today);
                                                     w.EndDate->setDate(env.CurEndDate.isValid() ? env.CurEndDate.date() : today);
                                                     w.m_loading = false;
                                                 },
                                             .load =
                                                 [](TSelectDispForm& w) {
                                                     w.m_loading = true;
                                                     ReferenceCaches& caches = w.ctx().caches();
                                                     if (caches.Firms.firms.isEmpty() && !caches.Firms.loaded)
                                                         LoadFirmList(w.ctx().db(), w.ctx().session(), false, caches);
                                                     for (const OwnFirms::Firm& f : caches.Firms.firms)
                                                         w.Firm->addItem(f.name, f.id);
                                                     int at = caches.Firms.CurrentFirmID != 0 ? w.Firm->findText(caches.Firms.CurrentFirm) : -1;
                                                     if (at < 0)
                                                         at = w.Firm->findText(caches.Firms.DefaultFirm);
                                                     w.Firm->setCurrentIndex(at < 0 ? 0 : at);
                                                     w.LoadData();
                                                     w.Pager->setCurrentWidget(w.FirmSheet);
                                                     w.m_loading = false;
                                                     w.ShowOrderCount();
                                                 }});
}

void TSelectDispForm::LoadData()
{
    db::Query q(ctx().db(), QStringLiteral("select ID, ФИО from Диспетчеры order by ФИО"));
    q.open();
    QList<std::pair<int, QString>> rows;
    for (; !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("ФИО"))});
    m_choice->setRows(std::move(rows));
}

void TSelectDispForm::Search(bool next)
{
    m_choice->search(next);
}

int TSelectDispForm::CurrentDisp() const
{
    return m_choice->currentId();
}

void TSelectDispForm::ShowOrderCount()
{
    const int disp = CurrentDisp();
    const int firm = Firm->currentData().toInt();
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
    OrderCountLabel->setText(n > 0 ? CountWithWord(n, QStringLiteral("заказ"), QStringLiteral("заказа"), QStringLiteral("заказов")) : QString());
}

void TSelectDispForm::SetPeriod(int p)
{
    QDate first, last;
    if (FilterPeriodDays(p, BeginDate->date().year(), ctx().clock().now().date(), &first, &last)) {
        m_loading = true;
        BeginDate->setDate(first);
        EndDate->setDate(last);
        m_loading = false;
    }
    ui::RunGuarded([this] { ShowOrderCount(); });
}

bool TSelectDispForm::OKBtnClick(bool print)
{
    const DispReportKind* kind = findDispReport(DocType);
    const int disp = CurrentDisp();
    if (!kind || disp == 0)
        return false;
    bool made = false;
    ui::RunGuarded([&] {
        ctx().CheckConnection();
        if (!ctx().rights().granted(QString::fromUtf8(kind->right))) {
            ctx().messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
            return;
        }
        report::DispReportRequest r;
        r.firmId = Firm->currentData().toInt();
        if (r.firmId == 0) {
            Pager->setCurrentWidget(FirmSheet);
            ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не выбрана <b>организация</b>."));
            return;
        }
        ctx().env().CurBeginDate = QDateTime(BeginDate->date(), QTime(0, 0));
        ctx().env().CurEndDate = QDateTime(EndDate->date(), QTime(0, 0));
        r.dispId = disp;
        r.begin = BeginDate->date();
        r.end = EndDate->date();
        r.toPrint = print;
        try {
            if (DocType == 1)
                report::DispCashReport(ctx(), r);
            else
                report::DispPiecePaymentReport(ctx(), r);
            made = true;
        } catch (const DocumentError& e) {
            ctx().messages().ShowInformation(e.title(), e.html());
        }
    });
    return made;
}

void TSelectDispForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        CloseWindow();
        return;
    case Qt::Key_F3:
        Search(true);
        return;
    case Qt::Key_F1:
        if (const DispReportKind* kind = findDispReport(DocType)) {
            OpenHelpPage(ctx(), QString::fromUtf8(kind->help));
            return;
        }
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        if (DispSearch->hasFocus()) {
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
