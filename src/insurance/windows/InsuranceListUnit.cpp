/*
 * Shows one firm's cargo claims for a period from the program's own database and brings their
 * statuses up to date by asking the insurer. LoadLog reads the firm's access code into m_pin, then
 * reloadGrid fills m_rows and copies it row by row into the grid, so grid row r stands for
 * m_rows[r]. Refreshing goes the other way: refreshRow sends the row's claim id, stores the
 * answer, changes m_rows and redraws that row. m_loading is raised around the window's own date
 * changes and database writes, so that the signals they cause don't start another load; it begins
 * true and is cleared by Open.
 */
#include "insurance/windows/InsuranceListUnit.h"

#include "insurance/ClaimFlow.h"
#include "insurance/InsurerService.h"
#include "insurance/windows/InsuranceEditUnit.h"
#include "insurance/windows/InsuranceSettingsUnit.h"
#include "journal/windows/JournalCommands.h"
#include "shell/AppContext.h"
#include "shell/AuditLog.h"
#include "shell/ChangeNotifier.h"
#include "shell/Clock.h"
#include "shell/Opener.h"
#include "shell/ReferenceCaches.h"
#include "shell/UserMessages.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/FirmBox.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

using namespace insurance;

namespace {

const QString kCaption = QStringLiteral("Журнал страхования грузов");

QTableWidgetItem* cell(const QString& text, bool right = false)
{
    auto* it = new QTableWidgetItem(text);
    // Without the editable flag a double click doesn't start an editor in the cell and is left to
    // open the claim.
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (right)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return it;
}

// Draws a 10 by 10 dot in the status colour, whose three numbers are taken as red, green and blue.
// A new QPixmap has undefined content, so it is filled with transparency first, or the corners
// around the circle would show garbage.
QIcon marker(const QString& status)
{
    const std::array<int, 3> c = StatusColor(status);
    QPixmap p(10, 10);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(c[0], c[1], c[2]));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(0, 0, 10, 10);
    return QIcon(p);
}


// Every column at least as wide as its caption.
void fitListHeader(QTableWidget* g)
{
    QHeaderView* h = g->horizontalHeader();
    for (int i = 0; i < g->columnCount(); ++i) {
        const QTableWidgetItem* head = g->horizontalHeaderItem(i);
        if (g->isColumnHidden(i) || !head)
            continue;
        // The text is measured in the header's own font, with 16 pixels added for the margins: a
        // caption 50 pixels wide needs 66, so a column of 40 grows to 66 and one of 90 stays as it
        // is.
        const int needs = h->fontMetrics().horizontalAdvance(head->text()) + 16;
        if (h->sectionSize(i) < needs)
            h->resizeSection(i, needs);
    }
}

QString number(Money m)
{
    return MoneyToStr(m);
}

}  // namespace

TInsuranceListForm::TInsuranceListForm(AppContext& ctx) : TChildForm(ctx)
{
    setObjectName(QStringLiteral("TInsuranceListForm"));
    setWindowTitle(kCaption);
    // These are the names the two windows are opened under: the default baseName of OpenStored and
    // the name given in TInsuranceSettingsForm::Open. Renaming a window there means changing it
    // here as well.
    DependentWindows = {QStringLiteral("InsuranceEditForm"), QStringLiteral("InsuranceSettingsForm")};
    AskPolicyFile = [this](const QString& proposed) {
        QFileDialog dialog(this, QStringLiteral("Сохранение страхового полиса"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.selectFile(proposed);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                        : QString();
    };

    DateFrom = new QDateEdit(this);
    DateFrom->setObjectName(QStringLiteral("DateFrom"));
    DateTo = new QDateEdit(this);
    DateTo->setObjectName(QStringLiteral("DateTo"));
    for (QDateEdit* d : {DateFrom, DateTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    PeriodBtn = new ui::TLinkLabel(QStringLiteral("Еще"), this);
    PeriodBtn->setObjectName(QStringLiteral("PeriodBtn"));
    PeriodMenu = new QMenu(this);
    PeriodMenu->setObjectName(QStringLiteral("PeriodMenu"));
    for (const PeriodCommand& p : PeriodCommands()) {
        QAction* a = PeriodMenu->addAction(QString::fromUtf8(p.caption));
        a->setData(p.code);
        // The code is copied into the lambda because p refers to the loop's element, while the
        // action fires long after the loop has ended.
        connect(a, &QAction::triggered, this, ui::Guard([this, code = p.code] { SetPeriod(code); }));
    }
    CLT_Firm = new QComboBox(this);
    CLT_Firm->setObjectName(QStringLiteral("CLT_Firm"));
    Grid = new QTableWidget(0, 10, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Статус"), QStringLiteral("Клиент"), QStringLiteral("Груз"),
                                     QStringLiteral("Стоимость"), QStringLiteral("№ полиса"), QStringLiteral("Премия"),
                                     QStringLiteral("Дата"), QStringLiteral("№ заказа"), QString()});
    // Columns 0 and 9 carry the claim's own ID and the insurer's ClaimID. They are hidden before
    // fitListHeader runs, which skips hidden columns; the methods here take both ids from m_rows,
    // not from these cells.
    Grid->setColumnHidden(0, true);
    Grid->setColumnHidden(9, true);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The bold font has to be set before fitListHeader measures the captions, or the widths would
    // come out for the thinner font.
    QFont bold = Grid->horizontalHeader()->font();
    bold.setBold(true);
    Grid->horizontalHeader()->setFont(bold);
    fitListHeader(Grid);
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    SumLabel = new QLabel(this);
    SumLabel->setObjectName(QStringLiteral("SumLabel"));
    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        return b;
    };
    AddBtn = button("AddBtn", "Добавить");
    RefreshBtn = button("RefreshBtn", "Обновить статус");
    PrintBtn = button("PrintBtn", "PDF полис");
    UpdateBtn = button("UpdateBtn", "Обновить журнал");
    CancelBtn = button("CancelBtn", "Закрыть");
    ManualBtn = new ui::TLinkLabel(QStringLiteral("Инструкция"), this);
    ManualBtn->setObjectName(QStringLiteral("ManualBtn"));
    SettingsBtn = new ui::TLinkLabel(QStringLiteral("Параметры"), this);
    SettingsBtn->setObjectName(QStringLiteral("SettingsBtn"));
    PopupMenu = new QMenu(this);
    DeleteAction = PopupMenu->addAction(QStringLiteral("Удалить"));
    DeleteAction->setObjectName(QStringLiteral("InsuranceDeleteBtn"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("c"), this));
    top->addWidget(DateFrom);
    top->addWidget(new QLabel(QStringLiteral("по"), this));
    top->addWidget(DateTo);
    top->addWidget(PeriodBtn);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Фирма:"), this));
    top->addWidget(CLT_Firm, 1);
    top->addWidget(ManualBtn);
    top->addWidget(SettingsBtn);
    auto* totals = new QHBoxLayout;
    totals->addWidget(CountLabel);
    totals->addStretch(1);
    totals->addWidget(SumLabel);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(AddBtn);
    bottom->addWidget(RefreshBtn);
    bottom->addWidget(PrintBtn);
    bottom->addStretch(1);
    bottom->addWidget(UpdateBtn);
    bottom->addWidget(CancelBtn);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(new QLabel(QStringLiteral("Оформленные анкеты:"), this));
    v->addWidget(Grid, 1);
    v->addLayout(totals);
    v->addLayout(bottom);
    resize(900, 480);

    // The firms and the first period are set before the signals are connected, so filling the
    // boxes loads nothing. On the 15th the period shown is from the 8th to the 15th.
    AddOwnFirms(ctx.caches().Firms, CLT_Firm);
    const QDate today = ctx.clock().today();
    DateFrom->setDate(today.addDays(-7));
    DateTo->setDate(today);

    // Shared by both dates and the firm box: each change reloads the stored claims without asking
    // the insurer. SetPeriod raises m_loading to keep this quiet while it moves the two dates.
    const auto reload = [this] {
        if (!m_loading)
            ui::RunGuarded([this] { LoadLog(false); });
    };
    connect(DateFrom, &QDateEdit::dateChanged, this, reload);
    connect(DateTo, &QDateEdit::dateChanged, this, reload);
    connect(CLT_Firm, &QComboBox::currentIndexChanged, this, reload);
    connect(PeriodBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { PeriodMenu->popup(QCursor::pos()); }));
    connect(AddBtn, &QPushButton::clicked, this, ui::Guard([this] { AddClaim(); }));
    connect(RefreshBtn, &QPushButton::clicked, this, ui::Guard([this] {
        // The this-> is required: a plain ctx would name the constructor's parameter, which the
        // lambda doesn't capture.
        this->ctx().CheckConnection();
        // Only the current row is asked about, and without the Refreshed test that RefreshStatuses
        // applies, so the user can query a claim the bulk pass leaves out.
        if (Grid->currentRow() >= 0 && SelectedID() != 0)
            refreshRow(Grid->currentRow());
    }));
    connect(PrintBtn, &QPushButton::clicked, this, ui::Guard([this] {
        if (SelectedID() != 0)
            GetPrintPolicy(SelectedID());
    }));
    connect(UpdateBtn, &QPushButton::clicked, this, ui::Guard([this] { LoadLog(true); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OpenSelected(); }));
    connect(Grid, &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& pos) {
        // The position arrives in viewport coordinates, not in those of the table with its header,
        // hence the mapping through viewport(). An empty journal gets no menu.
        if (!m_rows.isEmpty())
            PopupMenu->popup(Grid->viewport()->mapToGlobal(pos));
    }));
    connect(DeleteAction, &QAction::triggered, this, ui::Guard([this] { InsuranceDelete(); }));
    connect(SettingsBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { OpenSettings(); }));
    connect(ManualBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        const QString url = this->ctx().env().Settings.serviceUrl(QStringLiteral("/help/insurance.pdf"));
        if (!url.isEmpty())
            this->ctx().opener().open(url);
    }));
    // A claim stored or answered elsewhere shows here.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        // Rebuilds the grid from the database alone, without reading the code again or asking the
        // insurer. It stays out while this window is writing, before a load has found a code, and
        // when GridTag turns the grid off.
        if (c.table == u"Полисы" && !m_loading && !m_pin.isEmpty() && GridTag != 1)
            ui::RunGuarded([this] { reloadGrid(); });
    });
}

TInsuranceListForm* TInsuranceListForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TInsuranceListForm>(host, {.name = QStringLiteral("InsuranceListForm"), .command = command},
                                               {.load =
                                                    [](TInsuranceListForm& w) {
                                                        // Until this is cleared, the date, firm and change
                                                        // handlers ignore everything. The stored rows are
                                                        // loaded here without a status refresh; the requests
                                                        // to the insurer are left to the after step.
                                                        w.m_loading = false;
                                                        w.LoadLog(false);
                                                        w.Grid->setFocus();
                                                    },
                                                .after = [](TInsuranceListForm& w) { w.RefreshStatuses(); }});
}

// ToRefresh adds a pass over the insurer's statuses; here only "Обновить журнал" asks for it.
// Changes of date or firm, a deletion and saved settings pass false, so they don't cost a request
// for each open claim.
void TInsuranceListForm::LoadLog(bool ToRefresh)
{
    ctx().CheckConnection();
    InsurerService s(ctx());
    // The chosen firm's code, also none: the code of the firm shown before
    // is never sent for another firm's claims.
    const bool has = s.LoadPin(CLT_Firm->currentText());
    m_pin = s.Pin;
    if (!has)
        return;
    // The return comes after m_pin is set, so a journal with GridTag 1 shows no rows but still has
    // the code GetPrintPolicy needs.
    if (GridTag == 1)
        return;
    reloadGrid();
    if (ToRefresh)
        RefreshStatuses();
}

void TInsuranceListForm::reloadGrid()
{
    const int firm = FirmIdByName(ctx(), CLT_Firm->currentText());
    m_rows = LoadJournal(ctx(), firm, DateFrom->date(), DateTo->date());
    // Dropping all rows deletes their items and the selection. They are then added in the order of
    // m_rows, which keeps the row numbers of both equal; sorting the grid by itself would break
    // SelectedID and refreshRow.
    Grid->setRowCount(0);
    for (int r = 0; r < m_rows.size(); ++r) {
        Grid->insertRow(r);
        showRow(r);
    }
    Grid->resizeColumnsToContents();
    // Has to follow resizeColumnsToContents, which sets every width anew.
    fitListHeader(Grid);
    const JournalTotals t = Totals(m_rows);
    CountLabel->setText(QStringLiteral("Всего полисов:   ") + QString::number(t.count));
    SumLabel->setText(QStringLiteral("ИТОГО:   ") + number(t.sum));
}

// Works for a new row and for a redraw alike: setItem takes ownership of the new cell and deletes
// the one it replaces. The grid row must already exist.
void TInsuranceListForm::showRow(int r)
{
    const JournalRow& row = m_rows[r];
    auto* status = cell(row.StatusName);
    if (!row.StatusName.isEmpty())
        status->setIcon(marker(row.StatusName));
    Grid->setItem(r, 0, cell(QString::number(row.ID)));
    Grid->setItem(r, 1, status);
    Grid->setItem(r, 2, cell(row.Client));
    Grid->setItem(r, 3, cell(row.CargoName));
    Grid->setItem(r, 4, cell(number(row.CargoCost), true));
    Grid->setItem(r, 5, cell(row.ClaimNumber));
    // The premium is kept as text and shown as it stands, while the cargo cost is a Money value
    // and goes through number().
    Grid->setItem(r, 6, cell(row.InsurancePremium, true));
    Grid->setItem(r, 7, cell(row.CreationDate.toString(QStringLiteral("dd.MM.yyyy")), true));
    Grid->setItem(r, 8, cell(row.OrderNumber, true));
    Grid->setItem(r, 9, cell(row.ClaimID));
}

void TInsuranceListForm::refreshRow(int r)
{
    // A claim without a ClaimID can't be looked up at the insurer, and without a code nothing can
    // be sent; such rows are left as they are.
    if (r < 0 || r >= m_rows.size() || m_rows[r].ClaimID.isEmpty() || m_pin.isEmpty())
        return;
    InsurerService s(ctx());
    s.Pin = m_pin;
    const StatusAnswer a = s.Status(m_rows[r].ClaimID);
    // The former value is remembered, not assumed false. When RefreshStatuses calls, the flag is
    // already true and must stay so after the first row; otherwise a change notice from the next
    // write could run reloadGrid and replace m_rows in the middle of the loop.
    const bool loading = std::exchange(m_loading, true);
    const bool stored = ApplyStatus(ctx(), m_rows[r].ID, m_rows[r].ClaimID, a);
    m_loading = loading;
    // When nothing was stored, the row keeps its shown values, so the grid doesn't run ahead of
    // the database.
    if (!stored)
        return;
    m_rows[r].StatusName = a.statusName;
    // An answer without a policy number doesn't wipe out the one already known.
    if (!a.claimNumber.isEmpty())
        m_rows[r].ClaimNumber = a.claimNumber;
    m_rows[r].InsurancePremium = a.insurancePremium;
    showRow(r);
}

// Walks the loaded rows and asks the insurer only about those whose status Refreshed picks out,
// one after another, with the progress noted in the window title. The totals are worked out again
// at the end because the answers can bring new premiums.
void TInsuranceListForm::RefreshStatuses()
{
    const QString caption = windowTitle();
    setWindowTitle(caption + QStringLiteral(" — Обновление статусов"));
    const bool loading = std::exchange(m_loading, true);
    for (int r = 0; r < m_rows.size(); ++r) {
        if (Refreshed(m_rows[r].StatusName))
            refreshRow(r);
    }
    m_loading = loading;
    setWindowTitle(caption);
    const JournalTotals t = Totals(m_rows);
    CountLabel->setText(QStringLiteral("Всего полисов:   ") + QString::number(t.count));
    SumLabel->setText(QStringLiteral("ИТОГО:   ") + number(t.sum));
}

int TInsuranceListForm::SelectedID() const
{
    const int r = Grid->currentRow();
    // currentRow is -1 when no row is current; that and a row beyond m_rows both give 0, which
    // callers take as "nothing selected".
    return r >= 0 && r < m_rows.size() ? m_rows[r].ID : 0;
}

void TInsuranceListForm::InsuranceDelete()
{
    const int id = SelectedID();
    if (id == 0)
        return;
    ctx().CheckConnection();
    // The status is read again from the database because the grid may be behind, for instance when
    // the claim was sent from another workstation. The shown status serves only when the record
    // isn't found.
    const std::optional<Policy> p = LoadPolicy(ctx(), id);
    const QString status = p ? p->StatusName : m_rows[Grid->currentRow()].StatusName;
    if (!DeleteAllowed(status)) {
        // The message is HTML, so the status text is escaped before it goes between the tags.
        ctx().messages().ShowInformation(QStringLiteral("Запрещено"), QStringLiteral("<b>Невозможно удалить</b> анкету со статусом <b>") +
                                                                          status.toHtmlEscaped() + QStringLiteral("</b>."));
        return;
    }
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                      QStringLiteral("Вы действительно хотите <b>удалить анкету?</b>")))
        return;
    // Keeps the change notice of this deletion from reloading the grid; the single reload is the
    // LoadLog below.
    const bool loading = std::exchange(m_loading, true);
    DeletePolicy(ctx(), id);
    m_loading = loading;
    LoadLog(false);
}

// Turns a period command into two dates in the year of DateFrom, not the current year: 1 to 12 are
// months, 31 to 34 quarters, 41 runs from 1 January to today. Other codes change nothing.
void TInsuranceListForm::SetPeriod(int p)
{
    const int y = DateFrom->date().year();
    QDate from, to;
    if (p >= 1 && p <= 12) {
        from = QDate(y, p, 1);
        // The last day is found as the day before the next month, which handles month lengths and
        // leap years: for code 2 in 2024, 1 February becomes 1 March, less a day is 29 February.
        to = from.addMonths(1).addDays(-1);
    } else if (p >= 31 && p <= 34) {
        // Code 33 gives (33 - 31) * 3 + 1 = 7, so the third quarter starts on 1 July and ends on
        // 30 September, the day before 1 October.
        from = QDate(y, (p - 31) * 3 + 1, 1);
        to = from.addMonths(3).addDays(-1);
    } else if (p == 41) {
        from = QDate(y, 1, 1);
        to = ctx().clock().today();
    } else {
        return;
    }
    // Without the flag each setDate would reload by itself, the first time with the new start and
    // the old end.
    m_loading = true;
    DateFrom->setDate(from);
    DateTo->setDate(to);
    m_loading = false;
    LoadLog(false);
}

void TInsuranceListForm::GetPrintPolicy(int ID)
{
    InsurerService s(ctx());
    // Uses the code left by the last LoadLog, so that must have run first.
    s.Pin = m_pin;
    const std::optional<PolicyFile> f = FetchPolicy(ctx(), s, ID);
    if (!f)
        return;
    const QString path = AskPolicyFile(f->fileName);
    if (path.isEmpty())
        return;
    QFile out(path);
    // All three steps are checked because QFile buffers: a full disk may show up only at flush,
    // after write has accepted every byte. The log entry below is reached only when the whole file
    // went out.
    if (!out.open(QIODevice::WriteOnly) || out.write(f->pdf) != f->pdf.size() || !out.flush()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка запроса"), out.errorString().toHtmlEscaped());
        return;
    }
    out.close();
    SaveToLog(ctx().db(), ctx().session(), QStringLiteral("Совкомбанк Страхование: сохранение полиса ") + f->claimNumber);
}

void TInsuranceListForm::OpenSelected()
{
    const int id = SelectedID();
    if (id == 0 || !host())
        return;
    const std::optional<Policy> p = LoadPolicy(ctx(), id);
    // A claim without an order gets an empty number, which is what OpenStored expects for it.
    const QString number = p && p->Order_ID != 0 ? OrderNumberText(ctx(), p->Order_ID) : QString();
    TInsuranceEditForm::OpenStored(*host(), id, number, this);
}

void TInsuranceListForm::AddClaim()
{
    if (!host())
        return;
    // The button is off while the window is being opened, so a click handled meanwhile can't start
    // a second claim.
    AddBtn->setEnabled(false);
    TInsuranceEditForm::OpenNew(*host(), CLT_Firm->currentText(), this);
    AddBtn->setEnabled(true);
}

void TInsuranceListForm::OpenSettings()
{
    if (!host())
        return;
    AddBtn->setEnabled(false);
    // The settings window keeps this callback and may outlive the journal; the QPointer turns null
    // when the journal is destroyed, and the call then does nothing.
    TInsuranceSettingsForm* w = TInsuranceSettingsForm::Open(*host(), this, [self = QPointer(this)] {
        if (self)
            self->LoadLog(false);
    });
    if (w) {
        // Brings the settings to the journal's firm. A changed index fires that window's own
        // handler, which loads the firm's values; findText gives -1 for a name not in its list,
        // and the firm there is left alone.
        const int i = w->CLT_Firm->findText(CLT_Firm->currentText());
        if (i >= 0)
            w->CLT_Firm->setCurrentIndex(i);
    }
    AddBtn->setEnabled(true);
}

}  // namespace kv
