/*
 * Drives the exchange window: a tab with a grid for each list, a settings tab that takes their
 * place when asked for, and the buttons that refresh, import and export. The grids only picture
 * m_lists: a refresh fills the lists, the import and the export work on them, and fillGrids draws
 * them again afterwards. The session is held in m_connection, and both the refresh and the export
 * authorise before they start. The settings are read from the controls at each run, and a Run
 * object marks the window busy for as long as the work lasts.
 */
#include "crmexchange/windows/RBSUnit.h"

#include "crmexchange/CrmExchange.h"
#include "shell/AppContext.h"
#include "shell/ServiceSecrets.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/InputGate.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

using namespace crmexchange;

namespace {

const QString kCaption = QStringLiteral("Обмен с РосБизнесСофт");

// A read-only grid whose clicks select whole rows; the object name is the list's GridName, from
// which the page's name is derived too.
QTableWidget* makeGrid(QWidget* parent, const QString& name)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(name);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(21);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setWordWrap(false);
    return g;
}

}  // namespace

// A run of the window: the commands disabled and closing refused while it
// goes; whatever way it ends, the window is idle again.
class TRBSForm::Run {
public:
    // With a button given, the progress bar takes its place for the run; with null no bar is shown
    // and the buttons stay where they are, only disabled.
    Run(TRBSForm* w, QPushButton* replaced) : m_w(w), m_replaced(replaced)
    {
        w->m_busy = true;
        w->EnableCommands(false);
        if (replaced) {
            w->PB->setValue(0);
            w->PB->show();
            replaced->hide();
        }
        // Override cursors are stacked by Qt, so this call needs exactly one
        // restoreOverrideCursor, which the destructor makes.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Undoes the constructor on every way out, early returns and exceptions included. It ends the
    // busy state outright instead of counting, so two runs must follow one another and never nest.
    ~Run()
    {
        QApplication::restoreOverrideCursor();
        if (m_replaced)
            m_replaced->show();
        m_w->PB->hide();
        m_w->EnableCommands(true);
        m_w->setWindowTitle(kCaption);
        m_w->m_busy = false;
    }
    // A copy would restore the cursor and free the window a second time.
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

private:
    // Neither pointer is owned; the window must outlive the run.
    TRBSForm* m_w;
    QPushButton* m_replaced;
};

// The order matters: the list pages come first so that a tab's index equals its ListId, the
// settings page follows at index kListCount, and loadSettings needs the controls of both steps
// before it.
TRBSForm::TRBSForm(AppContext& ctx) : TChildForm(ctx)
{
    setObjectName(QStringLiteral("TRBSForm"));
    setWindowTitle(kCaption);
    setMinimumSize(605, 500);

    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    for (int i = 0; i < kListCount; ++i) {
        const auto id = ListId(i);
        auto* page = new QWidget;
        // Named after the grid: "ClientGrid" gives "ClientSheet".
        page->setObjectName(GridName(id).replace(QStringLiteral("Grid"), QStringLiteral("Sheet")));
        QTableWidget* g = makeGrid(page, GridName(id));
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(g);
        Grids[size_t(i)] = g;
        Pager->addTab(page, PageCaption(id));
        g->setColumnCount(int(ColumnTitles(id).size()));
        g->setHorizontalHeaderLabels(ColumnTitles(id));
    }
    buildSettingsPage();
    SettingsBtn = new ui::TLinkLabel(QStringLiteral("Настройки"), Pager);
    SettingsBtn->setObjectName(QStringLiteral("SettingsBtn"));
    SettingsBtn->setToolTip(QStringLiteral("Настройки обмена"));
    Pager->setCornerWidget(SettingsBtn, Qt::TopRightCorner);

    UpdateBtn = new QPushButton(QStringLiteral("Обновить данные"), this);
    UpdateBtn->setObjectName(QStringLiteral("UpdateBtn"));
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->hide();
    GetBtn = new QPushButton(QStringLiteral("Получить"), this);
    GetBtn->setObjectName(QStringLiteral("GetBtn"));
    QFont bold = GetBtn->font();
    bold.setBold(true);
    GetBtn->setFont(bold);
    SendBtn = new QPushButton(QStringLiteral("Отправить"), this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(UpdateBtn);
    bottom->addStretch(1);
    bottom->addWidget(PB, 2);
    bottom->addWidget(GetBtn);
    bottom->addWidget(SendBtn);
    bottom->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pager, 1);
    layout->addLayout(bottom);
    resize(1000, 640);

    // The controls are filled first because takeAccount reads them, and Authorization is reset in
    // between because takeAccount copies the login and password only while no session is held.
    loadSettings();
    m_connection.Authorization = {};
    takeAccount();

    connect(SettingsBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { SettingsBtnClick(); }));
    connect(UpdateBtn, &QPushButton::clicked, this, ui::Guard([this] { UpdateBtnClick(); }));
    connect(GetBtn, &QPushButton::clicked, this, ui::Guard([this] { GetBtnClick(); }));
    connect(SendBtn, &QPushButton::clicked, this, ui::Guard([this] { SendBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(SaveBtn, &QPushButton::clicked, this, ui::Guard([this] { SaveBtnClick(true); }));
    connect(CloselBtn, &QPushButton::clicked, this, ui::Guard([this] { SaveBtnClick(false); }));
    // Connected after the first loadSettings, which therefore sets the enabled state of the two
    // modes itself.
    connect(UpdateData, &QCheckBox::toggled, this, [this](bool on) {
        KVMode->setEnabled(on);
        RBSMode->setEnabled(on);
    });
}

TRBSForm::~TRBSForm() = default;

// The refresh is handed over as the after step, apart from load, which only sets the focus; so an
// opened window starts to fill its lists without a click.
TRBSForm* TRBSForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TRBSForm>(host, {.name = QStringLiteral("RBSForm"), .command = command},
                                     {.load = [](TRBSForm& w) { w.UpdateBtn->setFocus(); },
                                      .after = [](TRBSForm& w) { ui::RunGuarded([&w] { w.UpdateBtnClick(); }); }});
}

// Builds the settings controls and adds their page as the last tab. The constructor calls it after
// the list pages are in place, since the page is addressed as index kListCount from here on.
void TRBSForm::buildSettingsPage()
{
    SettingsPage = new QWidget;
    SettingsPage->setObjectName(QStringLiteral("SettingsSheet"));
    Login = new QLineEdit(SettingsPage);
    Login->setObjectName(QStringLiteral("Login"));
    ui::LimitToFormat(Login, 255);
    Parole = new QLineEdit(SettingsPage);
    Parole->setObjectName(QStringLiteral("Parole"));
    Parole->setEchoMode(QLineEdit::Password);
    ui::LimitToFormat(Parole, 255);
    URL = new QLineEdit(SettingsPage);
    URL->setObjectName(QStringLiteral("URL"));
    URL->setPlaceholderText(QStringLiteral("https://"));
    ui::LimitToFormat(URL, 255);
    UpdateData = new QCheckBox(QStringLiteral("Обновлять существующие"), SettingsPage);
    UpdateData->setObjectName(QStringLiteral("UpdateData"));
    auto* priority = new QGroupBox(QStringLiteral(" Приоритет актуальности данных "), SettingsPage);
    KVMode = new QCheckBox(QStringLiteral("Kalvaro"), priority);
    KVMode->setObjectName(QStringLiteral("KVMode"));
    RBSMode = new QCheckBox(QStringLiteral("РосБизнесСофт"), priority);
    RBSMode->setObjectName(QStringLiteral("RBSMode"));
    // Exactly one of the two: a click on the checked one leaves it checked.
    auto* modes = new QButtonGroup(this);
    // Check boxes are not exclusive by themselves; the group makes them so, and checking one in
    // loadSettings clears the other.
    modes->setExclusive(true);
    modes->addButton(KVMode);
    modes->addButton(RBSMode);
    auto* pl = new QHBoxLayout(priority);
    pl->addWidget(KVMode);
    pl->addWidget(RBSMode);
    pl->addStretch(1);
    auto* groups = new QGroupBox(QStringLiteral(" Обмен данных "), SettingsPage);
    CLT = new QCheckBox(QStringLiteral("Клиенты"), groups);
    CLT->setObjectName(QStringLiteral("CLT"));
    WRK = new QCheckBox(QStringLiteral("Исполнители"), groups);
    WRK->setObjectName(QStringLiteral("WRK"));
    FRM = new QCheckBox(QStringLiteral("Сотрудники и фирмы"), groups);
    FRM->setObjectName(QStringLiteral("FRM"));
    ORD = new QCheckBox(QStringLiteral("Заказы"), groups);
    ORD->setObjectName(QStringLiteral("ORD"));
    DOC = new QCheckBox(QStringLiteral("Документы"), groups);
    DOC->setObjectName(QStringLiteral("DOC"));
    auto* gl = new QGridLayout(groups);
    gl->addWidget(CLT, 0, 0);
    gl->addWidget(WRK, 0, 1);
    gl->addWidget(FRM, 0, 2);
    gl->addWidget(ORD, 1, 0);
    gl->addWidget(DOC, 1, 1);
    ServiceID = new QLineEdit(SettingsPage);
    ServiceID->setObjectName(QStringLiteral("ServiceID"));
    ui::LimitToFormat(ServiceID, 255);
    SaveBtn = new QPushButton(QStringLiteral("Сохранить"), SettingsPage);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    CloselBtn = new QPushButton(QStringLiteral("Отмена"), SettingsPage);
    CloselBtn->setObjectName(QStringLiteral("CloselBtn"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Логин:"), Login);
    form->addRow(QStringLiteral("Пароль:"), Parole);
    form->addRow(QStringLiteral("Адрес:"), URL);
    form->addRow(QStringLiteral("Номенклатура (ID):"), ServiceID);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CloselBtn);
    auto* l = new QVBoxLayout(SettingsPage);
    l->addLayout(form);
    l->addWidget(UpdateData);
    auto* frames = new QHBoxLayout;
    frames->addWidget(priority);
    frames->addWidget(groups, 1);
    l->addLayout(frames);
    l->addStretch(1);
    l->addLayout(buttons);
    Pager->addTab(SettingsPage, QStringLiteral("Настройки"));
    // Hidden until showSettings swaps it with the list tabs.
    Pager->setTabVisible(kListCount, false);
}

// Puts the stored settings into the controls and keeps them in m_stored. It serves the opening of
// the window and also the cancelling of the settings page, where it overwrites what was typed.
void TRBSForm::loadSettings()
{
    m_stored = LoadCrmSettings(ctx());
    Login->setText(m_stored.login);
    Parole->setText(m_stored.password);
    URL->setText(m_stored.url);
    UpdateData->setChecked(m_stored.updateData);
    (m_stored.mode == 1 ? RBSMode : KVMode)->setChecked(true);
    // Set here as well as in the toggled handler, since that signal comes only when the check mark
    // changes.
    KVMode->setEnabled(m_stored.updateData);
    RBSMode->setEnabled(m_stored.updateData);
    ServiceID->setText(m_stored.serviceId);
    CLT->setChecked(m_stored.clt);
    WRK->setChecked(m_stored.wrk);
    FRM->setChecked(m_stored.frm);
    ORD->setChecked(m_stored.ord);
    DOC->setChecked(m_stored.doc);
}

// Reads the controls, not m_stored, so a run started while the settings page is open works with
// what is typed there, saved or not. Only the address is trimmed; login and password are taken as
// typed.
CrmSettings TRBSForm::Settings() const
{
    CrmSettings s;
    s.url = URL->text().trimmed();
    s.login = Login->text();
    s.password = Parole->text();
    s.updateData = UpdateData->isChecked();
    s.mode = RBSMode->isChecked() ? 1 : 0;
    s.serviceId = ServiceID->text();
    s.clt = CLT->isChecked();
    s.wrk = WRK->isChecked();
    s.frm = FRM->isChecked();
    s.ord = ORD->isChecked();
    s.doc = DOC->isChecked();
    return s;
}

// The address, and the account while no session is held.
void TRBSForm::takeAccount()
{
    // The address is taken on each call, also while a session is held.
    m_connection.Url = URL->text().trimmed();
    if (m_connection.Authorization.Sess_id.isEmpty()) {
        m_connection.Authorization.Login = Login->text();
        m_connection.Authorization.Password = Parole->text();
    }
}

// Shows either the settings tab alone or the list tabs alone. Leaving the settings leads to the
// first list, not to the one looked at before.
void TRBSForm::showSettings(bool shown)
{
    for (int i = 0; i < kListCount; ++i)
        Pager->setTabVisible(i, !shown);
    Pager->setTabVisible(kListCount, shown);
    Pager->setCurrentIndex(shown ? kListCount : 0);
    SettingsBtn->setVisible(!shown);
}

void TRBSForm::SettingsBtnClick()
{
    showSettings(true);
    Login->setFocus();
}

// Serves both buttons of the settings page: true stores the controls, false puts the stored values
// back. Either way the lists return and the connection takes the address again.
void TRBSForm::SaveBtnClick(bool save)
{
    if (save) {
        RequireExchangeRight(ctx());
        const CrmSettings s = Settings();
        // A false result is told as a matter of the password alone, so the settings still count as
        // stored in m_stored and the page closes.
        if (!SaveCrmSettings(ctx(), s))
            tell(QStringLiteral("Пароль не сохранен"),
                 QStringLiteral("Пароль <b>РосБизнесСофт</b> запомнен только до выхода из программы.<br>")
                     + ServiceSecrets::NotRememberedText());
        m_stored = s;
    } else {
        // What was typed and not stored is dropped.
        loadSettings();
    }
    showSettings(false);
    takeAccount();
}

// Disables the four buttons below the tabs. CancelBtn is among them on purpose: keyPressEvent asks
// its state before Escape may close the window.
void TRBSForm::EnableCommands(bool enabled)
{
    for (QPushButton* b : {UpdateBtn, GetBtn, SendBtn, CancelBtn})
        b->setEnabled(enabled);
}

// One processed row moves the bar by one. Processing events lets the bar be drawn during the work,
// but it lets clicks through as well, which is why the handlers check m_busy.
void TRBSForm::StepProgress()
{
    PB->setValue(PB->value() + 1);
    QCoreApplication::processEvents();
}

void TRBSForm::tell(const QString& title, const QString& html)
{
    ctx().messages().ShowInformation(title, html);
}

// Redraws one grid from its list, titles included. The items made here belong to the table once
// set, and clearContents deletes those of the drawing before.
void TRBSForm::fillGrid(ListId id)
{
    QTableWidget* g = Grid(id);
    const CrmList& list = m_lists[id];
    // Held back until all cells are set, so the table is not repainted cell by cell.
    g->setUpdatesEnabled(false);
    g->clearContents();
    g->setColumnCount(int(list.titles.size()));
    g->setHorizontalHeaderLabels(list.titles);
    g->setRowCount(int(list.rows.size()));
    for (int r = 0; r < list.rows.size(); ++r)
        for (int c = 0; c < list.rows[r].size(); ++c) {
            auto* it = new QTableWidgetItem(list.rows[r][c]);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            g->setItem(r, c, it);
        }
    g->resizeColumnsToContents();
    // Long texts must not push the other columns away: a column of 480 pixels is cut to 300, one
    // of 120 stays.
    for (int c = 0; c < g->columnCount(); ++c)
        g->setColumnWidth(c, std::min(g->columnWidth(c), 300));
    g->setUpdatesEnabled(true);
}

void TRBSForm::fillGrids()
{
    for (int i = 0; i < kListCount; ++i)
        fillGrid(ListId(i));
}

void TRBSForm::UpdateBtnClick()
{
    if (m_busy)
        return;
    // Lets waiting events through, such as the first drawing of a window just opened, before the
    // long work starts.
    QCoreApplication::processEvents();
    // Without a login or password the settings page opens instead of a request being sent. This
    // comes before the Run, so the commands stay enabled.
    if (Login->text().isEmpty() || Parole->text().isEmpty()) {
        SettingsBtnClick();
        return;
    }
    RequireExchangeRight(ctx());
    takeAccount();
    Run run(this, nullptr);
    setWindowTitle(kCaption + QStringLiteral(" — Авторизация"));
    // A value means refusal. Its own message is told first when it has a title, then the general
    // one; the lists and grids stay as they were.
    if (const auto refusal = m_connection.Authorize()) {
        if (!refusal->title.isEmpty())
            tell(refusal->title, refusal->html);
        tell(QStringLiteral("Ошибка авторизации"),
             QStringLiteral("<b>Ошибка авторизации</b> пользователя в системе <b>РосБизнесСофт</b>."));
        return;
    }
    const CrmSettings s = Settings();
    RefreshHooks hooks;
    // The new title would not be seen during the requests unless events are processed here.
    hooks.step = [this](ListId id) {
        setWindowTitle(LoadCaption(id));
        QCoreApplication::processEvents();
    };
    // An empty title marks a text for the long message window, shown under the window's caption.
    hooks.told = [this](const QString& title, const QString& html) {
        if (title.isEmpty())
            ctx().messages().ShowLongInformation(kCaption, html);
        else
            tell(title, html);
    };
    // Draws the grids on every way out, so lists read before a failure are shown too. Being
    // declared after run, it is destroyed first, while the window is still busy.
    struct Fill {
        TRBSForm* w;
        ~Fill() { w->fillGrids(); }
    } fill{this};
    try {
        RefreshLists(ctx(), m_connection, s, m_lists, hooks);
    } catch (const CrmError& e) {
        tell(e.title(), e.html());
    }
}

// Imports what m_lists already holds; nothing is asked of the CRM here, so no authorisation is
// needed.
void TRBSForm::GetBtnClick()
{
    if (m_busy)
        return;
    RequireExchangeRight(ctx());
    Run run(this, GetBtn);
    int rows = 0;
    for (const CrmList& l : m_lists.lists)
        rows += int(l.rows.size());
    // The bar counts the rows of all lists: 3 in one and 5 in another give 8. At least 1, because
    // a QProgressBar with both limits at 0 shows an endless busy bar.
    PB->setMaximum(std::max(rows, 1));
    try {
        // The run's transaction stays open while the bar is drawn: another
        // window's save would go into it and be undone with it.
        const ui::InputOnlyTo gate(this);
        ImportLists(ctx(), m_lists, Settings(), [this] {
            StepProgress();
            return true;
        });
    } catch (const CrmError& e) {
        tell(e.title(), e.html());
    }
    // Reached after a CrmError as well, so the grids show the lists as the import left them.
    fillGrids();
}

// Works in two runs, one after the other: the first covers the authorisation without a bar, the
// second puts the bar in place of SendBtn for the export.
void TRBSForm::SendBtnClick()
{
    if (m_busy)
        return;
    RequireExchangeRight(ctx());
    takeAccount();
    {
        Run run(this, nullptr);
        setWindowTitle(kCaption + QStringLiteral(" — Авторизация"));
        if (const auto refusal = m_connection.Authorize()) {
            if (!refusal->title.isEmpty())
                tell(refusal->title, refusal->html);
            tell(QStringLiteral("Ошибка авторизации"),
                 QStringLiteral("<b>Ошибка авторизации</b> пользователя в системе <b>РосБизнесСофт</b>."));
            return;
        }
    }
    const CrmSettings s = Settings();
    Run run(this, SendBtn);
    // The settings are passed in too, so that the bar's length is counted under the same choices
    // as the export itself.
    PB->setMaximum(std::max(ExportRowCount(m_lists, s), 1));
    ExportHooks hooks;
    hooks.block = [this](const QString& caption) { setWindowTitle(caption); };
    hooks.step = [this] {
        StepProgress();
        return true;
    };
    hooks.told = [this](const QString& title, const QString& html) { tell(title, html); };
    // As in the refresh, the grids are drawn again even when the export breaks off halfway.
    struct Fill {
        TRBSForm* w;
        ~Fill() { w->fillGrids(); }
    } fill{this};
    try {
        ExportLists(ctx(), m_connection, m_lists, s, hooks);
    } catch (const CrmError& e) {
        tell(e.title(), e.html());
    }
}

void TRBSForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("obmen_s_rosbiznessoft.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // Escape on the settings page means its cancel button; on the lists it closes the window,
        // but not during a run, when CancelBtn is disabled.
        if (Pager->currentIndex() == kListCount)
            SaveBtnClick(false);
        else if (CancelBtn->isEnabled())
            CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
