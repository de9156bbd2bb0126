/*
 * Builds the window that makes a reconciliation act with a client or a performer over a period.
 * Open checks the rights and hands LoadData over as the loading step; the constructor has by then
 * laid out the pages and read the options, and LoadData fills the grids and firms and hides the
 * side the user has no right to. The side tab decides which grid page is shown and which grid
 * OKBtnClick reads. OKBtnClick gathers the pages into one ActRequest, passes it to
 * ReconciliationAct and, for sending, gives the resulting file to the mailer. The period is shared
 * with the rest of the program through the desktop environment, the options through
 * properties.ini.
 */
#include "documents/windows/ActForPaymentsUnit.h"

#include "documents/ClientPayDocs.h"
#include "documents/PDUnit.h"
#include "documents/ReconciliationAct.h"
#include "journal/OrdersFilter.h"
#include "journal/windows/JournalCommands.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/WindowProtocol.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/PayDocsMailer.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"
#include "ui/SearchGrid.h"
#include "ui/TextLimits.h"
#include "shell/windows/FirmBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// The ini section used by both readOptions and writeOptions; the key names in the two must stay
// the same, or an option silently falls back to its default.
const QString kSection = QStringLiteral("ReconciliationAct");

// Both counterparty pages are built here, so the client and performer grids look and search alike.
// The page's layout takes the grid, and the caller keeps only the pointer for reading the chosen
// row.
ui::TSearchGrid* counterpartGrid(QWidget* page, const QString& caption)
{
    auto* l = new QVBoxLayout(page);
    auto* grid = new ui::TSearchGrid(page);
    grid->setCaption(caption, false);
    grid->SearchEdit->setPlaceholderText(QStringLiteral(" Найти по ИНН или наименованию"));
    ui::LimitToFormat(grid->SearchEdit, 60);
    l->addWidget(grid);
    return grid;
}

}  // namespace

TActForPaymentsForm::TActForPaymentsForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Акт сверки взаиморасчетов"));
    auto* root = new QVBoxLayout(this);
    TypePager = new QTabBar(this);
    TypePager->setObjectName(QStringLiteral("TypePager"));
    TypePager->addTab(QStringLiteral("по Клиенту"));
    TypePager->addTab(QStringLiteral("по Исполнителю"));
    root->addWidget(TypePager);
    Pager = new QTabWidget(this);
    root->addWidget(Pager, 1);

    // The sheets are created without a parent; Pager becomes their owner in addTab.
    FirmSheet = new QWidget;
    {
        auto* f = new QFormLayout(FirmSheet);
        Firm = new QComboBox(FirmSheet);
        Firm->setObjectName(QStringLiteral("Firm"));
        Firm->setMaxVisibleItems(10);
        f->addRow(QStringLiteral("Организация:"), Firm);
    }
    Pager->addTab(FirmSheet, QStringLiteral("Фирма >"));
    ClientSheet = new QWidget;
    ClientGrid = counterpartGrid(ClientSheet, QStringLiteral("Выберите клиента:"));
    Pager->addTab(ClientSheet, QStringLiteral("Клиент >"));
    WorkerSheet = new QWidget;
    WorkerGrid = counterpartGrid(WorkerSheet, QStringLiteral("Выберите исполнителя:"));
    Pager->addTab(WorkerSheet, QStringLiteral("Исполнитель >"));

    {
        const ui::PeriodSheet period = ui::MakePeriodSheet();
        PeriodSheet = period.page;
        BeginDate = period.BeginDate;
        EndDate = period.EndDate;
        // The sheet's own quick links are hidden, and the year links and the period menu take row
        // 4 of its grid instead.
        for (ui::TLinkLabel* link : period.FastDay)
            link->hide();
        auto* links = new QHBoxLayout;
        FastPrevYear = new ui::TLinkLabel(QStringLiteral("Прошлый год"), PeriodSheet);
        FastYear = new ui::TLinkLabel(QStringLiteral("Текущий год"), PeriodSheet);
        SelectPeriodBtn = new ui::TLinkLabel(QStringLiteral("Выбрать период"), PeriodSheet);
        for (ui::TLinkLabel* link : {FastPrevYear, FastYear, SelectPeriodBtn})
            links->addWidget(link);
        links->addStretch();
        period.grid->addLayout(links, 4, 0, 1, 2);
    }
    Pager->addTab(PeriodSheet, QStringLiteral("Период >"));

    ParamsSheet = new QWidget;
    {
        auto* l = new QVBoxLayout(ParamsSheet);
        auto* modes = new QGroupBox(QStringLiteral("Режим сверки"), ParamsSheet);
        auto* ml = new QVBoxLayout(modes);
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        // The position in this list is the mode number less one: the third caption is mode 3. That
        // number goes into properties.ini and into ActRequest, so reordering the captions would
        // change the meaning of stored settings.
        const char* const captions[] = {"только по счетам", "по всем заказам", "по актам — оплата счетов", "по актам — оплата заказов"};
        for (int i = 0; i < 4; ++i) {
            Mode[std::size_t(i)] = new QCheckBox(QString::fromUtf8(captions[i]), modes);
            Mode[std::size_t(i)]->setObjectName(QStringLiteral("Mode%1").arg(i + 1));
            group->addButton(Mode[std::size_t(i)], i + 1);
            ml->addWidget(Mode[std::size_t(i)]);
        }
        // One box is checked before readOptions runs, so the exclusive group has a choice even
        // when the stored mode is out of range.
        Mode[0]->setChecked(true);
        l->addWidget(modes);
        ShowInbalance = new QCheckBox(QStringLiteral("Учитывать сальдо"), ParamsSheet);
        ContragentData = new QCheckBox(QStringLiteral("Данные контрагента"), ParamsSheet);
        ContragentData->setChecked(true);
        l->addWidget(ShowInbalance);
        l->addWidget(ContragentData);
        l->addStretch();
    }
    Pager->addTab(ParamsSheet, QStringLiteral("Параметры >"));

    SelectPeriodMenu = new QMenu(this);
    for (const PeriodCommand& p : PeriodCommands()) {
        // Codes above 34 are not offered here; SetPeriod accepts only 1 to 12 and 31 to 34. The
        // section headings are added just before codes 1 and 31, so they rely on the commands
        // coming in ascending order within each group.
        if (p.code > 34)
            continue;
        if (p.code == 1)
            SelectPeriodMenu->addSection(QStringLiteral("Месяц"));
        if (p.code == 31)
            SelectPeriodMenu->addSection(QStringLiteral("Квартал"));
        QAction* item = SelectPeriodMenu->addAction(QString::fromUtf8(p.caption));
        item->setData(p.code);
        // The code is copied into the lambda, because p no longer exists when the item is picked.
        connect(item, &QAction::triggered, this, ui::Guard([this, code = p.code] { SetPeriod(code); }));
    }

    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Сформировать"), this);
    OKBtn->setDefault(true);
    QFont bold = OKBtn->font();
    bold.setBold(true);
    OKBtn->setFont(bold);
    SignedReportBtn = new QPushButton(QStringLiteral("Уже подписанные"), this);
    SendBtn = new QPushButton(QStringLiteral("Отправить @"), this);
    PrintOutBtn = new QPushButton(QStringLiteral("Сразу печатать"), this);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    // The four buttons share one handler, which tells them apart by the pointer it is given.
    for (QPushButton* b : {OKBtn, SignedReportBtn, SendBtn, PrintOutBtn}) {
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, ui::Guard([this, b] { OKBtnClick(b); }));
    }
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    // A one-shot delay of 1 ms: the focus moves to the OK button only after the combo box or the
    // pager has finished handling its own event, which could otherwise take the focus back.
    Timer = new QTimer(this);
    Timer->setInterval(1);
    Timer->setSingleShot(true);

    const QDate today = ctx.clock().now().date();
    const DesktopEnvironment& env = ctx.env();
    // Starts from the period last used in the program; a date not yet set there becomes today.
    BeginDate->setDate(env.CurBeginDate.isValid() ? env.CurBeginDate.date() : today);
    EndDate->setDate(env.CurEndDate.isValid() ? env.CurEndDate.date() : today);

    connect(TypePager, &QTabBar::currentChanged, this, [this] { TypePagerChange(); });
    // The activated signal comes only from the user's choice, so filling the combo in LoadData
    // does not move the focus.
    connect(Firm, &QComboBox::activated, this, ui::Guard([this] { Timer->start(); }));
    connect(Pager, &QTabWidget::currentChanged, this, [this] {
        if (Pager->currentWidget() == FirmSheet)
            Timer->start();
    });
    connect(Timer, &QTimer::timeout, this, ui::Guard([this] { OKBtn->setFocus(); }));
    for (ui::TSearchGrid* grid : {ClientGrid, WorkerGrid})
        connect(grid->Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OKBtnClick(OKBtn); }));
    connect(FastYear, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        // Written as this->ctx() because the constructor's parameter ctx hides the method, and the
        // lambda captures only this.
        const int year = this->ctx().clock().now().date().year();
        BeginDate->setDate(QDate(year, 1, 1));
        EndDate->setDate(QDate(year, 12, 31));
    }));
    connect(FastPrevYear, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        const int year = this->ctx().clock().now().date().year() - 1;
        BeginDate->setDate(QDate(year, 1, 1));
        EndDate->setDate(QDate(year, 12, 31));
    }));
    connect(SelectPeriodBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { SelectPeriodMenu->popup(QCursor::pos()); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    readOptions();
    resize(640, 460);
}

// Called at the end of the constructor, as it needs the check boxes to exist. A stored mode
// outside 1 to 4, say 7, is ignored and the first mode stays; a valid one unchecks the previous
// box through the exclusive group.
void TActForPaymentsForm::readOptions()
{
    const IniFile ini(QDir(ctx().env().WorkDir).filePath(kPropertiesFile));
    ShowInbalance->setChecked(ini.readBool(kSection, QStringLiteral("ShowInbalance"), false));
    ContragentData->setChecked(ini.readBool(kSection, QStringLiteral("ContragentData"), true));
    const int mode = ini.readInteger(kSection, QStringLiteral("ActMode"), 1);
    if (mode >= 1 && mode <= 4)
        Mode[std::size_t(mode - 1)]->setChecked(true);
}

void TActForPaymentsForm::writeOptions()
{
    IniFile ini(QDir(ctx().env().WorkDir).filePath(kPropertiesFile));
    ini.writeBool(kSection, QStringLiteral("ShowInbalance"), ShowInbalance->isChecked());
    ini.writeBool(kSection, QStringLiteral("ContragentData"), ContragentData->isChecked());
    ini.writeInteger(kSection, QStringLiteral("ActMode"), ActMode());
}

// Fills the lists first and only then settles the side. A row's find text holds the INN and KPP,
// next to the name in text, and its id is what OKBtnClick later reads back as the counterparty.
void TActForPaymentsForm::LoadData()
{
    ctx().CheckConnection();
    ClientPayDocs docs(ctx());
    QList<catalogue::Row> clients;
    for (const PayDocsClient& c : docs.Clients()) {
        catalogue::Row r;
        r.id = c.id;
        r.text = c.name;
        r.find = c.innKpp;
        clients << r;
    }
    ClientGrid->setRows(clients);
    QList<catalogue::Row> workers;
    for (const ActCounterparty& w : ActPerformers(ctx())) {
        catalogue::Row r;
        r.id = w.id;
        r.text = w.name;
        r.find = w.innKpp;
        workers << r;
    }
    WorkerGrid->setRows(workers);
    // Cleared first so that a repeated load does not double the firms. The id is kept as item
    // data, and OKBtnClick takes the firm from there.
    Firm->clear();
    for (const auto& [id, name] : docs.Firms())
        Firm->addItem(name, id);
    const OwnFirms& firms = ctx().caches().Firms;
    SelectWorkingFirm(firms, Firm);

    // The sides the user's rights allow.
    const bool clientRight = ctx().rights().ACCESS_ACT_PAYMENT;
    const bool workerRight = ctx().rights().ACCESS_ACT_PAYMENT_WRK;
    TypePager->setTabVisible(0, clientRight);
    TypePager->setTabVisible(1, workerRight);
    // Opens on the client side whenever it is allowed. Otherwise the performer side must be, since
    // Open refuses a user with neither right.
    TypePager->setCurrentIndex(clientRight ? 0 : 1);
    // Called directly because currentChanged is not emitted when the index stays the same, for
    // example when the client tab was already current.
    TypePagerChange();
    Pager->setCurrentWidget(FirmSheet);
    // Sending is offered only when the host has a mailer.
    SendBtn->setVisible(bool(FindPayDocsMailer(host())));
}

bool TActForPaymentsForm::ClientMode() const
{
    return TypePager->currentIndex() == 0;
}

// Gives 1 to 4: with the third box checked, i is 2 and the result is 3. With none checked it would
// be 1, the same default as in readOptions.
int TActForPaymentsForm::ActMode() const
{
    int mode = 1;
    for (int i = 0; i < 4; ++i)
        if (Mode[std::size_t(i)]->isChecked())
            mode = i + 1;
    return mode;
}

// Keeps just one of the two grid pages visible, the one whose grid ClientMode selects in
// OKBtnClick and for F3.
void TActForPaymentsForm::TypePagerChange()
{
    const bool client = ClientMode();
    Pager->setTabVisible(Pager->indexOf(ClientSheet), client);
    Pager->setTabVisible(Pager->indexOf(WorkerSheet), !client);
    if (Pager->currentWidget() == (client ? WorkerSheet : ClientSheet))
        Pager->setCurrentWidget(client ? ClientSheet : WorkerSheet);
}

// The year passed on is that of BeginDate, not the current one. After "Прошлый год" clicked in
// 2024, BeginDate is 01.01.2023, so a month picked next is asked for in 2023. When
// FilterPeriodDays returns false, both dates stay as they were.
void TActForPaymentsForm::SetPeriod(int p)
{
    if (!((p >= 1 && p <= 12) || (p >= 31 && p <= 34)))
        return;
    QDate first, last;
    if (FilterPeriodDays(p, BeginDate->date().year(), ctx().clock().now().date(), &first, &last)) {
        BeginDate->setDate(first);
        EndDate->setDate(last);
    }
}

// Returns true only when ReconciliationAct has returned without throwing; a missing right, an
// incomplete choice, a reversed period or a DocumentError gives false.
bool TActForPaymentsForm::OKBtnClick(QPushButton* sender)
{
    const bool client = ClientMode();
    // The right is checked again for the side in use, independently of which tabs are visible.
    if (client ? !ctx().rights().ACCESS_ACT_PAYMENT : !ctx().rights().ACCESS_ACT_PAYMENT_WRK)
        return false;
    const int counterparty = (client ? ClientGrid : WorkerGrid)->currentId();
    // An empty combo has no current data, which converts to 0 and is caught below as no firm
    // chosen.
    const int firm = Firm->currentData().toInt();
    bool made = false;
    ui::RunGuarded([&] {
        ctx().CheckConnection();
        // The period is stored before the checks, so it is remembered even when no act is made.
        ctx().env().CurBeginDate = QDateTime(BeginDate->date(), QTime(0, 0));
        ctx().env().CurEndDate = QDateTime(EndDate->date(), QTime(0, 0));
        const bool send = sender == SendBtn;
        // Looked up before the act is made: with no mailer, Send ends here and no act is produced
        // for it.
        const PayDocsMailer mailer = send ? FindPayDocsMailer(host()) : PayDocsMailer();
        if (counterparty == 0 || firm == 0 || (send && !mailer))
            return;
        // Equal dates pass, giving an act for a single day.
        if (BeginDate->date() > EndDate->date()) {
            ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Начало периода <b>позже</b> его окончания."));
            return;
        }
        ActRequest r;
        r.party = client ? ActParty::Client : ActParty::Worker;
        r.firmId = firm;
        r.counterpartyId = counterparty;
        r.begin = BeginDate->date();
        r.end = EndDate->date();
        r.mode = ActMode();
        r.showInbalance = ShowInbalance->isChecked();
        r.contragentData = ContragentData->isChecked();
        // An act to be sent uses the signed blank too; the "Уже подписанные" button differs from
        // the plain one only in this flag, and its output is still Show.
        r.signedBlank = sender == SignedReportBtn || send;
        const ActOutput output = send ? ActOutput::Send : sender == PrintOutBtn ? ActOutput::Print : ActOutput::Show;
        ActResult result;
        try {
            result = ReconciliationAct(ctx(), r, output);
            made = true;
        } catch (const DocumentError& e) {
            ctx().messages().ShowInformation(e.title(), e.html());
        }
        // Reached after a DocumentError as well, so the chosen options are kept when the act is
        // refused.
        writeOptions();
        // The mail needs the file named in the result, which is filled only when the act was made.
        if (made && send) {
            PayDocsMail m;
            m.client = client;
            m.counterpartyId = counterparty;
            m.firmId = firm;
            m.files = {result.file};
            m.description = result.sendInfo;
            m.subject = QStringLiteral("Акт сверки");
            m.text = QStringLiteral("Высылаю сверки взаиморасчетов.");
            mailer(m);
        }
    });
    return made;
}

// F3 continues the search in the grid of the current side, whichever page is open. Keys not
// handled here go on to the base class.
void TActForPaymentsForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F1:
        OpenHelpPage(ctx(), QStringLiteral("akt_sverki_vzaimoraschetov.html"));
        return;
    case Qt::Key_Escape:
        CloseWindow();
        return;
    case Qt::Key_F3:
        (ClientMode() ? ClientGrid : WorkerGrid)->FindNext();
        return;
    default:
        break;
    }
    TChildForm::keyPressEvent(e);
}

// Returns null when the user may make acts for neither side. One right is enough to open the
// window, and LoadData then hides the other side.
TActForPaymentsForm* TActForPaymentsForm::Open(TChildWindowHost& host, QAction* command)
{
    AppContext& ctx = HostContext(host);
    if (!ctx.rights().ACCESS_ACT_PAYMENT && !ctx.rights().ACCESS_ACT_PAYMENT_WRK)
        return nullptr;
    return OpenChildWindow<TActForPaymentsForm>(host, {.name = QStringLiteral("ActForPaymentsForm"), .single = true, .command = command},
                                                {.load = [](TActForPaymentsForm& w) { w.LoadData(); }});
}

}  // namespace kv
