/*
 * Builds the main window's frame and governs its child windows, ribbon commands, rights and
 * colours. A child opens through OpenChildWindowImpl: BeginVisualUpdate freezes the frame,
 * AttachChild docks the form, AddNewWindowButton shows it, and EndVisualUpdate places it and thaws
 * the frame. The number in a child's Tag ties it to its button in the window bar and its entry in
 * ParamExchange, and both are given up when the form is destroyed. Commands are bound to handlers
 * by name, and the rights are checked again at each run. ApplyColorScheme turns the ticked boxes
 * into the Cur...Color fields, from which ApplyDBuf styles the windows.
 */
#include "shell/DesktopUnit.h"

#include "shell/AuditLog.h"
#include "shell/BellPlayer.h"
#include "shell/CommandRights.h"
#include "shell/DueDates.h"
#include "shell/InputBoxUnit.h"
#include "shell/LongMessageInformationUnit.h"
#include "shell/MainCommands.h"
#include "shell/MessageInformationUnit.h"
#include "shell/MessageQuestionUnit.h"
#include "shell/OrdersJournalSurface.h"
#include "shell/ValueHelpers.h"
#include "ui/BackstageView.h"
#include "ui/ErrorReport.h"
#include "ui/Ribbon.h"
#include "ui/StatusPanels.h"
#include "ui/Theme.h"
#include "ui/WindowBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

// Set by the first main window constructed and cleared only by that same one, so a second instance
// neither takes the pointer over nor resets it.
TDesktopForm* DesktopForm = nullptr;

namespace {

// How long a tool tip stays (the application's hint hide pause).
constexpr int kHintHidePause = 600000;

}  // namespace

TDesktopForm::TDesktopForm(QWidget* parent)
    : QMainWindow(parent), m_settings(ADOConnection1, *this)
{
    if (!DesktopForm)
        DesktopForm = this;
    setObjectName(QStringLiteral("DesktopForm"));
    setWindowTitle(QStringLiteral("Kalvaro"));
    setMinimumSize(1024, 640);
    buildFrame();

    // The two timers are only set up here, not started: one minute between connection checks, 15
    // seconds between looks at the send option.
    PingTimer = new QTimer(this);
    PingTimer->setInterval(60000);
    connect(PingTimer, &QTimer::timeout, this, &TDesktopForm::PingTimerTimer);
    SendTime = new QTimer(this);
    SendTime->setInterval(15000);
    connect(SendTime, &QTimer::timeout, this, &TDesktopForm::SendTimeTimer);

    // Tool tips in the program's font, shown for as long as the mouse rests.
    QToolTip::setFont(QFont(QStringLiteral("Arial"), 10));
    // Installed on the application, the filter sees the events of every widget, so eventFilter has
    // to stay cheap and pass on what it does not handle.
    qApp->installEventFilter(this);

    // Has to follow buildFrame, since it reads the theme and accent boxes and paints the ribbon,
    // the settings view and the window bar.
    ApplyColorScheme();
}

TDesktopForm::~TDesktopForm()
{
    // Makes the destroyed handlers set in AttachChild return at once. Otherwise each child deleted
    // below would change the list and the window bar of a window that is being taken down.
    m_destroying = true;
    qApp->removeEventFilter(this);
    // The child windows go first, while the main window is whole.
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        delete sub;
    // The override cursor belongs to the whole application, so one left by an unfinished visual
    // update would outlive this window.
    if (m_overrideCursor)
        QApplication::restoreOverrideCursor();
    if (DesktopForm == this)
        DesktopForm = nullptr;
}

// The order of building counts: the ribbon must exist before buildQuickAccess adds its links, and
// the settings view before buildViewSheet adds its page to it.
void TDesktopForm::buildFrame()
{
    MainMenu = new ui::TRibbon(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    MainMenu->addFromTables(MainRibbonTabs(), MainRibbonGroups(), MainCommands());
    MainMenu->setCurrentTab(QStringLiteral("OrdersTab"));
    connect(MainMenu, &ui::TRibbon::applicationButtonClicked, this, &TDesktopForm::MainMenuApplicationMenuClick);
    setMenuWidget(MainMenu);

    m_central = new QStackedWidget(this);
    m_workArea = new QWidget(m_central);
    auto* work = new QVBoxLayout(m_workArea);
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(0);
    m_mdi = new QMdiArea(m_workArea);
    m_mdi->setObjectName(QStringLiteral("ClientArea"));
    m_mdi->setViewMode(QMdiArea::SubWindowView);
    m_mdi->setBackground(QColor(0xE4, 0xE7, 0xEB));
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TDesktopForm::subWindowActivated);
    work->addWidget(m_mdi, 1);
    WindowBar = new ui::TWindowBar(m_workArea);
    connect(WindowBar, &ui::TWindowBar::buttonClicked, this, &TDesktopForm::ActivateWindowButton);
    work->addWidget(WindowBar);
    m_central->addWidget(m_workArea);

    RibbonBackstageView = new ui::TBackstageView(m_central);
    connect(RibbonBackstageView, &ui::TBackstageView::closeRequested, this,
            &TDesktopForm::RibbonBackstageViewCloseUp);
    m_central->addWidget(RibbonBackstageView);
    setCentralWidget(m_central);
    buildViewSheet();
    QAction* exit = RibbonBackstageView->addCommand(QStringLiteral("ExitBtn"), QStringLiteral(" Выход"));
    // Leaving from the settings view goes through close(), and so through the questions and the
    // clean-up of closeEvent.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    StatusBar = new ui::TStatusPanels(this);
    setStatusBar(StatusBar);
    connect(StatusBar, &ui::TStatusPanels::mouseMovedAt, this, &TDesktopForm::StatusBarMouseMove);
    connect(StatusBar, &ui::TStatusPanels::mousePressedAt, this, &TDesktopForm::StatusBarMouseDown);
    FirmMenu = new QMenu(this);
    FirmMenu->setObjectName(QStringLiteral("FirmMenu"));
    FirmMenu->installEventFilter(this);
    BlankMenu = new QMenu(this);
    BlankMenu->setObjectName(QStringLiteral("BlankMenu"));

    // These boxes only hold option values here. They are hidden because a child widget outside a
    // layout would otherwise appear in the window's top left corner.
    AutoMaximized = new QCheckBox(QStringLiteral("Всегда развернутые окна"), this);
    AutoMaximized->setObjectName(QStringLiteral("AutoMaximized"));
    AutoMaximized->hide();
    ConfirmExit = new QCheckBox(QStringLiteral("Подтверждать выход"), this);
    ConfirmExit->setObjectName(QStringLiteral("ConfirmExit"));
    ConfirmExit->hide();
    MobileSending = new QCheckBox(QStringLiteral("Отправка заявок в мобильном приложении"), this);
    MobileSending->setObjectName(QStringLiteral("MobileSending"));
    MobileSending->hide();
    buildQuickAccess();
}

// The boxes start ticked, so the links show until an option is cleared. The links themselves come
// from the QuickAccessLinks table, and ApplyQuickAccessBar matches the two by the option's name.
void TDesktopForm::buildQuickAccess()
{
    auto option = [this](const QString& name, const QString& caption) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        box->setChecked(true);
        box->hide();
        return box;
    };
    QuickOrderCreate = option(QStringLiteral("QuickOrderCreate"), QStringLiteral("Создать заказ"));
    QuickOrderDublicate = option(QStringLiteral("QuickOrderDublicate"), QStringLiteral("Дублировать заказ"));
    QuickFilter = option(QStringLiteral("QuickFilter"), QStringLiteral("Фильтр заказов"));
    QuickContragent = option(QStringLiteral("QuickContragent"), QStringLiteral("Контрагент"));
    QuickRefresh = option(QStringLiteral("QuickRefresh"), QStringLiteral("Обновить журнал"));
    for (const QuickAccessLink& link : QuickAccessLinks())
        MainMenu->addQuickAccessLink(link.command);
}

void TDesktopForm::buildViewSheet()
{
    ViewSheet = new QWidget;
    ViewSheet->setObjectName(QStringLiteral("ViewSheet"));
    auto* grid = new QGridLayout(ViewSheet);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(48);
    grid->setVerticalSpacing(6);

    auto heading = [this](const QString& text) {
        auto* l = new QLabel(text, ViewSheet);
        l->setStyleSheet(QStringLiteral("font-weight: bold; color: #444444; padding-top: 8px;"));
        return l;
    };
    auto box = [this](const QString& name, const QString& caption) {
        auto* b = new QCheckBox(caption, ViewSheet);
        b->setObjectName(name);
        return b;
    };

    ColorSchemeLabel = heading(QStringLiteral("Тема"));
    ColorSchemeLabel->setObjectName(QStringLiteral("ColorSchemeLabel"));
    grid->addWidget(ColorSchemeLabel, 0, 0);
    ColorScheme1 = box(QStringLiteral("ColorScheme1"), ColorSchemeCaption(1));
    ColorScheme2 = box(QStringLiteral("ColorScheme2"), ColorSchemeCaption(2));
    ColorScheme3 = box(QStringLiteral("ColorScheme3"), ColorSchemeCaption(3));
    // Setting a tick from code does not emit clicked, the signal connected below, so whoever
    // changes these boxes from code has to call ApplyColorScheme afterwards.
    ColorScheme2->setChecked(true);
    int row = 1;
    for (QCheckBox* b : {ColorScheme1, ColorScheme2, ColorScheme3}) {
        grid->addWidget(b, row++, 0);
        connect(b, &QCheckBox::clicked, this, [this, b] { ColorScheme1Click(b); });
    }

    AccentLabel = heading(QStringLiteral("Акцент"));
    AccentLabel->setObjectName(QStringLiteral("AccentLabel"));
    grid->addWidget(AccentLabel, 0, 1);
    Accent1 = box(QStringLiteral("Accent1"), AccentCaption(1));
    Accent2 = box(QStringLiteral("Accent2"), AccentCaption(2));
    Accent3 = box(QStringLiteral("Accent3"), AccentCaption(3));
    Accent4 = box(QStringLiteral("Accent4"), AccentCaption(4));
    Accent5 = box(QStringLiteral("Accent5"), AccentCaption(5));
    Accent1->setChecked(true);
    row = 1;
    for (QCheckBox* b : {Accent1, Accent2, Accent3, Accent4, Accent5}) {
        grid->addWidget(b, row++, 1);
        connect(b, &QCheckBox::clicked, this, [this, b] { Accent1Click(b); });
    }

    grid->addWidget(heading(QStringLiteral("Визуальное восприятие")), 0, 2);
    ColorButtons = box(QStringLiteral("ColorButtons"), QStringLiteral("Разноцветные кнопки главного меню"));
    ColorButtons->setChecked(true);
    // Unlike the theme and accent boxes this one stands alone: its new state needs no balancing
    // against others and is read straight from the box.
    connect(ColorButtons, &QCheckBox::clicked, this, [this] { ApplyColorScheme(); });
    grid->addWidget(ColorButtons, 1, 2);

    grid->addWidget(heading(QStringLiteral("Цвет фона")), 3, 2);
    BackgroundColor = new QToolButton(ViewSheet);
    BackgroundColor->setObjectName(QStringLiteral("BackgroundColor"));
    BackgroundColor->setFixedSize(64, 24);
    BackgroundColor->setToolTip(QStringLiteral("Цвет фона журнала заказов"));
    connect(BackgroundColor, &QToolButton::clicked, this, &TDesktopForm::BackgroundColorMouseDown);
    grid->addWidget(BackgroundColor, 4, 2, Qt::AlignLeft);
    // This colours the button and stores the value. The journal gets the colour only with the next
    // ApplyColorScheme, for instance when the settings view closes.
    SetBackgroundColor(clWhite);

    // The spare height goes to the empty row 7 and the spare width to the empty column 3, which
    // keeps the boxes packed at the top left.
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(3, 1);
    RibbonBackstageView->addPage(QStringLiteral("ViewSheet"), QStringLiteral("Интерфейс"), ViewSheet);
}

// Mode and ProgramDir are set first because RunDesktopCreate is handed this object and may read
// them. The bell folder and the status note are left until it returns, since the note depends on
// the connection and on WorkBase.
void TDesktopForm::FormCreate(RunMode mode, const QString& programDir, const SchemaUpgrade& upgrade)
{
    Mode = mode;
    ProgramDir = programDir;
    RunDesktopCreate(*this, ADOConnection1, m_settings, upgrade);
    SetBellFolder(ProgramDir);
    if (InternetServer)
        StatusBar->setNote(QStringLiteral("Сервер: %1").arg(ADOConnection1.params().host));
    else
        StatusBar->setNote(QStringLiteral("База данных: %1").arg(WorkBase));
}

void TDesktopForm::CheckConnection()
{
    // The kv:: is needed here and in the other forwarding methods: inside the class the plain name
    // finds the member, which hides the free function of the same name.
    kv::CheckConnection(ADOConnection1);
}

void TDesktopForm::PingTimerTimer()
{
    // Caught here because an exception must not travel through Qt's event loop, which calls this
    // slot.
    try {
        CheckConnection();
    } catch (const db::DbError& e) {
        // The timer keeps running and tries again a minute later.
        ui::ShowApplicationError(e.message());
    }
}

void TDesktopForm::SaveToLog(const QString& action, const QString& description)
{
    kv::SaveToLog(ADOConnection1, *this, action, description);
}

// ---- Child-window protocol ------------------------------------------------

QList<TChildForm*> TDesktopForm::ChildWindows() const
{
    // An entry turns null when its form is destroyed, and such entries are skipped. The result is
    // a separate list, so callers can close windows while they walk through it although m_children
    // changes.
    QList<TChildForm*> l;
    for (const QPointer<TChildForm>& c : m_children)
        if (c)
            l.append(c);
    return l;
}

// Windows that are closing still count, so their number is not given to a new window before they
// are gone.
QList<int> TDesktopForm::usedNumbers() const
{
    QList<int> numbers;
    for (TChildForm* c : ChildWindows())
        numbers.append(c->Tag);
    return numbers;
}

// A window that is already closing is passed over. Otherwise a single window asked for again at
// that moment would be "found" and then vanish.
TChildForm* TDesktopForm::FindChildWindow(const QString& name) const
{
    for (TChildForm* c : ChildWindows())
        if (!c->m_closing && c->objectName() == name)
            return c;
    return nullptr;
}

TChildForm* TDesktopForm::ActiveChild() const
{
    // currentSubWindow still answers while the program or the main window is inactive, when
    // activeSubWindow would give null.
    QMdiSubWindow* sub = m_mdi->currentSubWindow();
    return sub ? qobject_cast<TChildForm*>(sub->widget()) : nullptr;
}

// Null while the journal is not open or its form does not offer this interface, so each caller has
// to test the result.
OrdersJournalSurface* TDesktopForm::OrdersJournal() const
{
    return dynamic_cast<OrdersJournalSurface*>(MDI_OrdersListForm.data());
}

// Calls nest, and each needs its own EndVisualUpdate. Only the outermost call freezes the frame:
// when a window is opened from code that has already begun an update, the depth goes from 1 to 2
// and nothing else happens.
void TDesktopForm::BeginVisualUpdate()
{
    if (++m_visualDepth > 1)
        return;
    TChildForm* active = ActiveChild();
    // Remembers how the window being left was shown, so that settleActiveChild can show the next
    // one the same way. The journal does not count, as it is fitted to the whole area anyway.
    if (active && active != MDI_OrdersListForm && active->SubWindow())
        MaxWinState = active->SubWindow()->isMaximized();
    if (!m_overrideCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_overrideCursor = true;
    }
    // Outstanding events run before painting is switched off, so the frame is not frozen half
    // drawn.
    QApplication::processEvents();
    setUpdatesEnabled(false);
}

// Besides finding a number this disables the main window, which keeps the user from starting
// another command meanwhile. AddNewWindowButton enables it again, and on a failure the guard in
// OpenChildWindowImpl does.
int TDesktopForm::GetNextFreeWindowNumber()
{
    setEnabled(false);
    return NextFreeWindowNumber(usedNumbers());
}

QString TDesktopForm::GetTypeFreeName(const QString& FormType) const
{
    QStringList names;
    for (TChildForm* c : ChildWindows())
        names.append(c->objectName());
    return TypeFreeName(FormType, names);
}

// Tag and the object name have to be set before this call: the number is claimed in ParamExchange
// and the frame's name is made from the form's.
void TDesktopForm::AttachChild(TChildForm* form)
{
    // Taken before addSubWindow, which can resize the form. WA_Resized tells that a size was set
    // explicitly; without it the form's own size hint stands in.
    form->m_designedSize = form->testAttribute(Qt::WA_Resized) ? form->size() : form->sizeHint();
    QMdiSubWindow* sub = m_mdi->addSubWindow(form);
    // Closing the frame deletes it together with the form inside, and that fires the destroyed
    // handler below.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setObjectName(form->objectName() + QStringLiteral("Frame"));
    form->m_ref = ParamExchange.Claim(form->Tag);
    m_children.append(form);
    const WindowRef ref = form->m_ref;
    // When this signal arrives the form's own part is already destroyed, so the handler keeps a
    // copy of the reference and uses the pointer only for comparing addresses.
    connect(form, &QObject::destroyed, this, [this, ref](QObject* gone) {
        if (m_destroying)
            return;
        m_children.removeIf([gone](const QPointer<TChildForm>& c) { return !c || c == gone; });
        // Only while the number is still this window's: a window that took
        // the number meanwhile keeps its button and its row.
        if (ParamExchange.Holds(ref))
            DeleteBtn(ref.number);
    });
    // Comes after the docking, because ApplyDBuf colours the title bar only when the form already
    // has a frame.
    ApplyDBuf(form, true);
}

// For a window whose opening failed: it is deleted at once, without the questions of a normal
// close. Null is accepted, as the form may not have been created at all.
void TDesktopForm::DiscardChild(TChildForm* form)
{
    if (!form)
        return;
    QMdiSubWindow* sub = form->SubWindow();
    // Marked first, so that FindChildWindow and subWindowActivated pass the form over during the
    // deletion. Deleting the frame deletes the form with it; only a form not yet docked is deleted
    // directly.
    form->m_closing = true;
    if (sub)
        delete sub;
    else
        delete form;
}

void TDesktopForm::AddNewWindowButton(int WindowNumber, int IconIndex, const QString& WindowCaption)
{
    // Tells settleActiveChild that the active window has just been opened, so that its FormShow
    // runs. EndVisualUpdate clears the mark.
    m_newWindow = true;
    try {
        WindowBar->addButton(WindowNumber, WindowCaption, IconIndex);
    } catch (...) {
        // A failed button never leaves the program disabled.
    }
    setEnabled(true);
    // The window appears and becomes the active one (a disabled frame
    // activates nothing, so this comes after the enabling).
    for (TChildForm* c : ChildWindows()) {
        if (c->Tag == WindowNumber && c->SubWindow() && !c->m_closing) {
            c->SubWindow()->show();
            m_mdi->setActiveSubWindow(c->SubWindow());
        }
    }
    // Presses the button explicitly, since the button exists only from this call on and the
    // activation signal may have come earlier or not at all. The journal is then fitted again, as
    // the bar may have changed the free height.
    SetActive(WindowNumber);
    VisualUpdate();
}

// Gives the active window its final state, size and place just before the frame is thawed. The
// journal is exempt, since VisualUpdate alone governs its geometry.
void TDesktopForm::settleActiveChild()
{
    TChildForm* active = ActiveChild();
    if (!active || !active->SubWindow())
        return;
    QMdiSubWindow* sub = active->SubWindow();
    // The free area as it is now that the window bar has its new button.
    m_workArea->layout()->activate();
    if (active != MDI_OrdersListForm) {
        // Maximised when the option asks for it or when the window left before was maximised.
        // FormShow is not called on this branch, only for a new window at normal size.
        if (AutoMaximized->isChecked() || MaxWinState) {
            sub->showMaximized();
        } else {
            if (sub->isMaximized() || sub->isMinimized())
                sub->showNormal();
            if (m_newWindow) {
                // A failing FormShow is swallowed here, inside the branch, so that the window is
                // still centred below.
                try {
                    active->FormShow();
                } catch (...) {
                }
            }
        }
        // Comes last because centring needs the final size, which FormShow may have changed.
        if (!sub->isMaximized() && NeedsCentring(sub->geometry()))
            sub->move(CentredPosition(m_mdi->viewport()->size(), sub->size()));
    }
}

// An inner call only lowers the depth, say from 2 to 1; the outermost does the work. Exceptions
// are swallowed on the way, because the steps after them have to run or the window would stay
// disabled, unpainted and under a wait cursor.
void TDesktopForm::EndVisualUpdate()
{
    if (m_visualDepth > 1) {
        --m_visualDepth;
        return;
    }
    m_visualDepth = 0;
    try {
        settleActiveChild();
    } catch (...) {
    }
    setEnabled(true);
    if (m_overrideCursor) {
        QApplication::restoreOverrideCursor();
        m_overrideCursor = false;
    }
    // Pending events are handled while painting is still off, so the intermediate positions of the
    // windows do not flicker past.
    try {
        QApplication::processEvents();
    } catch (...) {
    }
    setUpdatesEnabled(true);
    m_newWindow = false;
}

// 0 marks a window without a button, here as in DeleteBtn and subWindowActivated.
void TDesktopForm::SetActive(int n)
{
    if (n != 0)
        WindowBar->setDown(n);
}

// Removes the button and frees the number for the next window. The journal is fitted afterwards,
// because the bar may now leave it more room.
void TDesktopForm::DeleteBtn(int n)
{
    if (n == 0)
        return;
    WindowBar->removeButton(n);
    ParamExchange.Release(n);
    VisualUpdate();
}

void TDesktopForm::CloseAllWindows(const QString& FormType)
{
    // Every window of the base, whatever numbers the base has free.
    const QList<TChildForm*> children = ChildWindows();
    // Goes from the window opened last to the first. close() is a request that a form can refuse,
    // so some windows may still be open when this returns.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        TChildForm* c = *it;
        if (c->m_closing || !HasBaseName(c->objectName(), FormType))
            continue;
        if (QMdiSubWindow* sub = c->SubWindow())
            sub->close();
        else
            c->close();
    }
}

void TDesktopForm::VisualUpdate()
{
    TChildForm* journal = MDI_OrdersListForm;
    if (!journal || !journal->SubWindow())
        return;
    // The layout is brought up to date first. Otherwise the viewport would still have its size
    // from before the window bar changed, and the journal would be too high or too low.
    m_workArea->layout()->activate();
    journal->SubWindow()->setGeometry(QRect(QPoint(0, 0), m_mdi->viewport()->size()));
}

TWindowProperties TDesktopForm::LoadWindowProperties(const QString& FormName) const
{
    return ReadWindowProperties(WorkDir, FormName);
}

// With permanently maximised windows the size says nothing about the user's choice, so the stored
// one is kept. Mind the order of the arguments: height comes before width.
void TDesktopForm::SaveWindowProperties(const QString& FormName, int L, int T, int H, int W)
{
    if (AutoMaximized->isChecked() || WorkDir.isEmpty())
        return;
    WriteWindowProperties(WorkDir, FormName, TWindowProperties{L, T, H, W});
}

// Does nothing for a null form or one without a frame. A minimised window is restored first, since
// show() alone would leave it minimised.
void TDesktopForm::ShowChild(TChildForm* form)
{
    QMdiSubWindow* sub = form ? form->SubWindow() : nullptr;
    if (!sub)
        return;
    if (sub->isMinimized())
        sub->showNormal();
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    SetActive(form->Tag);
}

void TDesktopForm::ActivateWindowButton(int number)
{
    for (TChildForm* c : ChildWindows()) {
        if (c->Tag == number && !c->m_closing) {
            // Run as a visual update so that EndVisualUpdate brings the chosen window to the
            // maximised or normal state of the one left, just as for a new window.
            BeginVisualUpdate();
            ShowChild(c);
            EndVisualUpdate();
        }
    }
}

void TDesktopForm::subWindowActivated(QMdiSubWindow* sub)
{
    // Qt passes null when no child window is active, for example after the last one closes; then
    // the pressed button stays as it is.
    auto* form = sub ? qobject_cast<TChildForm*>(sub->widget()) : nullptr;
    if (!form || form->m_closing)
        return;
    if (form->Tag == 0)
        return;
    SetActive(form->Tag);
    // Guarded because FormActivate runs inside a Qt signal, through which an exception must not
    // pass.
    ui::RunGuarded([form] { form->FormActivate(); });
}

void TDesktopForm::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    if (MDI_OrdersListForm)
        VisualUpdate();
}

// The steps run at fixed moments: create and prepare before the window is visible, load once it is
// shown, after when the frame is thawed. The result is the new form or, for a single window
// already open, the existing one. A failure up to and including load removes the new window and is
// passed on to the caller.
TChildForm* OpenChildWindowImpl(TDesktopForm& desk, const ChildWindowOptions& options,
                                const std::function<TChildForm*()>& create,
                                const ChildWindowSteps<TChildForm>& steps)
{
    // Comes before the guard and the freeze, so a lost connection throws while there is nothing to
    // restore.
    if (options.checkConnection)
        desk.CheckConnection();

    // Restores the command and the main window whatever happens below.
    struct Guard {
        // The flag open stays true until the function is about to end the update itself. If it
        // were left true, the destructor would call EndVisualUpdate a second time and take a level
        // away from an outer update. The command is a QPointer because the action may be deleted
        // meanwhile.
        TDesktopForm& desk;
        QPointer<QAction> command;
        bool open = true;
        ~Guard()
        {
            if (command)
                command->setEnabled(true);
            if (open) {
                desk.setEnabled(true);
                desk.EndVisualUpdate();
            }
        }
    } guard{desk, {}};

    desk.BeginVisualUpdate();
    // A single window that is already open is only brought forward. This path takes no number, so
    // the main window is not disabled, and prepare, load and after do not run.
    if (options.single) {
        if (TChildForm* open = desk.FindChildWindow(options.name)) {
            desk.ShowChild(open);
            if (steps.reactivated)
                steps.reactivated(*open);
            guard.open = false;
            desk.EndVisualUpdate();
            return open;
        }
    }

    if (options.command) {
        // Disabled so that it cannot be triggered again while its window is being built. The guard
        // holds it from here on, to enable it again should a step throw.
        guard.command = options.command;
        options.command->setEnabled(false);
    }
    const int number = desk.GetNextFreeWindowNumber();
    TChildForm* w = nullptr;
    try {
        w = create();
        // The name is needed by AttachChild. The new form is not yet among the children, so it
        // does not count as taking the name that is being looked for.
        w->setObjectName(options.single ? options.name : desk.GetTypeFreeName(options.name));
        w->Tag = number;
        desk.AttachChild(w);
        if (steps.prepare)
            steps.prepare(*w);
        // Without a caption of its own the button takes the window title, read after prepare so
        // that this step can still set it.
        desk.AddNewWindowButton(number, options.iconIndex,
                                options.buttonCaption.isEmpty() ? w->windowTitle() : options.buttonCaption);
        // The command is free again before load, and the guard lets go of it. A state that load
        // gives the command is therefore not overwritten at the end.
        if (guard.command) {
            guard.command->setEnabled(true);
            guard.command = nullptr;
        }
        if (steps.load)
            steps.load(*w);
        desk.ApplyDBuf(w, true);
    } catch (...) {
        // Deleting the form also removes its button and its number through the destroyed handler.
        // Then the guard enables and thaws the main window while the exception travels on.
        desk.DiscardChild(w);
        throw;
    }
    guard.open = false;
    desk.EndVisualUpdate();

    // Runs outside the try block: an exception from this step reaches the caller, but the window
    // stays open and the frame is already restored.
    if (steps.after) {
        if (options.processEventsBeforeAfter)
            QApplication::processEvents();
        steps.after(*w);
    }
    return w;
}

// ---- Status bar -----------------------------------------------------------

void TDesktopForm::StatusBarMouseMove(int x)
{
    // Reset on each move, so that the hand and the hint vanish when the mouse leaves a zone; the
    // cases below set them only where a click would do something.
    StatusBar->unsetCursor();
    StatusBar->setToolTip({});
    const StatusZone zone = StatusBarZone(x);
    OrdersJournalSurface* journal = OrdersJournal();
    switch (zone) {
    case StatusZone::Filter:
        StatusBar->setCursor(Qt::PointingHandCursor);
        StatusBar->setToolTip(StatusZoneHint(zone, journal && journal->FilterType() != 0));
        break;
    case StatusZone::PrintKind:
        if (!StatusBar->panelText(4).isEmpty()) {
            StatusBar->setCursor(Qt::PointingHandCursor);
            StatusBar->setToolTip(StatusZoneHint(zone, false));
        }
        break;
    case StatusZone::Firm:
        StatusBar->setCursor(Qt::PointingHandCursor);
        StatusBar->setToolTip(StatusZoneHint(zone, false));
        break;
    case StatusZone::None:
        break;
    }
}

// Uses the same zones as StatusBarMouseMove, so a change of the conditions in one has to be made
// in the other for the hand cursor to keep its meaning.
void TDesktopForm::StatusBarMouseDown(int x, const QPoint& globalPos, Qt::MouseButton button)
{
    switch (StatusBarZone(x)) {
    case StatusZone::Filter:
        if (OrdersJournalSurface* journal = OrdersJournal()) {
            // One zone serves two ends: with a filter on, the click cancels it through the ribbon
            // command, and so with the rights check of BindCommand; with none, it offers the
            // periods.
            if (journal->FilterType() != 0) {
                if (QAction* cancel = Command(QStringLiteral("DeleteFilterLBtn")))
                    cancel->trigger();
            } else {
                journal->PopupPeriodMenu(globalPos);
            }
        }
        break;
    case StatusZone::PrintKind:
        if (!StatusBar->panelText(4).isEmpty() && MainMenu->isGroupShown(QStringLiteral("PrintFormsBar"))
            && !BlankMenu->isEmpty())
            BlankMenu->popup(globalPos);
        break;
    case StatusZone::Firm:
        if (!FirmMenu->isEmpty()) {
            // A left click closes the menu after a choice; a right click
            // leaves it open for choosing several firms.
            m_firmMenuStaysOpen = button == Qt::RightButton;
            FirmMenu->popup(globalPos);
        }
        break;
    case StatusZone::None:
        break;
    }
}

// ---- Ribbon ---------------------------------------------------------------

QAction* TDesktopForm::BindCommand(const QString& name, std::function<void()> handler)
{
    QAction* action = Command(name);
    if (!action)
        return nullptr;
    // Drops the action's earlier connections to this window, so binding a name again replaces the
    // handler instead of running both.
    action->disconnect(this);
    // The rights are checked where the command runs, whatever road led
    // there (its button, a shortcut, a forwarded command, a favourite).
    connect(action, &QAction::triggered, this, [this, name, handler = std::move(handler)] {
        if (!CommandAllowed(name)) {
            showAccessDenied();
            return;
        }
        ui::RunGuarded(handler);
    });
    // RunCommand refuses names that are not in this set. Visibility is worked out at once because
    // a command can be bound after the sign-in, when the hiding passes have already run.
    m_bound.insert(name);
    action->setVisible(commandOffered(name));
    // A newly visible command may bring back a group that was hidden for having nothing to show.
    // Before the rights are applied ApplyRights will do this anyway.
    if (m_rightsApplied)
        updateRightsContainers();
    return action;
}

QAction* TDesktopForm::Command(const QString& name) const
{
    return MainMenu->command(name);
}

void TDesktopForm::MainMenuApplicationMenuClick()
{
    // The settings view covers the ribbon and the windows; the window bar
    // goes with the windows.
    MainMenu->hide();
    m_central->setCurrentWidget(RibbonBackstageView);
    RibbonBackstageView->setFocus();
}

// Options changed in the settings view take effect here: the quick links and the colours are
// applied anew, the journal's background among them.
void TDesktopForm::RibbonBackstageViewCloseUp()
{
    m_central->setCurrentWidget(m_workArea);
    MainMenu->show();
    ApplyQuickAccessBar();
    ApplyColorScheme();
}

bool TDesktopForm::BackstageOpen() const
{
    return m_central->currentWidget() == RibbonBackstageView;
}

// ---- Rights on the main window ---------------------------------------------

Installation TDesktopForm::installation() const
{
    return Installation{InternetServer, Ati};
}

bool TDesktopForm::CommandAllowed(const QString& name) const
{
    // Before ApplyRights each command counts as allowed, because no rights have been loaded that
    // could decide it.
    return !m_rightsApplied || !HiddenByRights(name, *this, installation());
}

bool TDesktopForm::commandOffered(const QString& name) const
{
    // The installation rule counts only after HideUnavailableCommands and the rights only after
    // ApplyRights, so a command bound before the sign-in is visible at first.
    return (!m_unavailableHidden || !HiddenByInstallation(name, installation())) && CommandAllowed(name);
}

// One name can stand for four kinds of item, tried in this order: a ribbon command, a settings
// page, a command of the settings view, and last a bar or tab, which also receives any name not
// found before.
void TDesktopForm::hideItem(const QString& name)
{
    if (QAction* action = Command(name)) {
        action->setVisible(false);
    } else if (SettingsPageNames().contains(name)) {
        RibbonBackstageView->setPageVisible(name, false);
    } else if (auto* backstage = RibbonBackstageView->findChild<QAction*>(name)) {
        backstage->setVisible(false);
    } else {
        // A bar or a tab.
        MainMenu->setItemHidden(name, true);
    }
}

void TDesktopForm::HideUnavailableCommands()
{
    // Set before the pass, so that a command bound later is held to the same rules by
    // commandOffered.
    m_unavailableHidden = true;
    MainMenu->beginUpdate();
    // The unload mode of the 1C exchange starts on "Акты", by original date
    // on offer.
    if (QAction* acts = Command(QStringLiteral("Mode4")))
        acts->setChecked(true);
    if (QAction* byOrigDate = Command(QStringLiteral("ByOrigDate")))
        byOrigDate->setVisible(true);
    const Installation here = installation();
    for (const QString& name : InstallationRuleNames())
        if (HiddenByInstallation(name, here))
            hideItem(name);
    MainMenu->endUpdate();
}

// Only hides and never shows, so what the installation rules removed stays removed. The groups are
// settled at the end, when the state of all their members is known.
void TDesktopForm::ApplyRights()
{
    m_rightsApplied = true;
    const Installation here = installation();
    MainMenu->beginUpdate();
    for (const QString& name : RightsRuleNames())
        if (HiddenByRights(name, *this, here))
            hideItem(name);
    // The print confirmation never offers a request the user may not print,
    // whatever was ticked before.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != kPrintConfirmFormName)
            continue;
        for (const DialogBoxRight& box : PrintConfirmBoxRights()) {
            if (granted(box.right))
                continue;
            if (auto* b = w->findChild<QCheckBox*>(box.box)) {
                // Unticking is needed as well as hiding, because a hidden box keeps its tick and
                // would still count as chosen.
                b->setChecked(false);
                b->hide();
            }
        }
    }
    updateRightsContainers();
    MainMenu->endUpdate();
}

void TDesktopForm::updateRightsContainers()
{
    // Worked out afresh from the members as they are now, so that a command
    // bound later brings its group back.
    const Installation here = installation();
    // ApplyRights calls this between its own beginUpdate and endUpdate, so the two pairs nest.
    MainMenu->beginUpdate();
    // Everything that could be hidden is shown first, so the members are judged without the result
    // of an earlier run.
    for (const ContainerRule& rule : RightsContainers())
        for (const QString& name : rule.hidden)
            MainMenu->setItemHidden(name, false);
    // Settings pages do not lie in the ribbon, so they are judged by the rights; other members
    // count by whether the ribbon shows them now.
    const QSet<QString> gone = HiddenContainers([this, &here](const QString& member) {
        if (SettingsPageNames().contains(member))
            return !HiddenByRights(member, *this, here);
        return MainMenu->isShown(member);
    });
    for (const ContainerRule& rule : RightsContainers()) {
        for (const QString& name : rule.hidden) {
            const bool hide = gone.contains(name);
            // The application button and the settings separator are no ribbon items of the usual
            // kind, and each has its own call for showing and hiding.
            if (name == kApplicationButtonItem)
                MainMenu->applicationButton()->setVisible(!hide);
            else if (name == u"OrdersListSeparator")
                RibbonBackstageView->setPageVisible(name, !hide);  // an item of the settings view
            else
                MainMenu->setItemHidden(name, hide);
        }
    }
    MainMenu->endUpdate();
}

void TDesktopForm::ApplyQuickAccessBar()
{
    const QHash<QString, const QCheckBox*> options = {
        {QStringLiteral("QuickOrderCreate"), QuickOrderCreate},
        {QStringLiteral("QuickOrderDublicate"), QuickOrderDublicate},
        {QStringLiteral("QuickFilter"), QuickFilter},
        {QStringLiteral("QuickContragent"), QuickContragent},
        {QStringLiteral("QuickRefresh"), QuickRefresh},
    };
    MainMenu->beginUpdate();
    for (const QuickAccessLink& link : QuickAccessLinks()) {
        const QCheckBox* box = options.value(link.option);
        // A link whose option has no box in the table above stays visible.
        MainMenu->setQuickAccessLinkVisible(link.command, !box || box->isChecked());
    }
    MainMenu->endUpdate();
}

// False enters the trash view and true leaves it. Example: a command disabled beforehand is
// recorded as false, disabled with the rest, and comes back disabled. A call with true outside the
// trash view leaves the other commands alone.
void TDesktopForm::SetTrashMenuState(bool Normal)
{
    const QStringList& keep = TrashViewKeepsState();
    MainMenu->beginUpdate();
    if (!Normal) {
        // Entering the trash: each item's state is kept for the way back
        // (a second call while there keeps the first record).
        for (const QString& name : MainMenu->commandNames()) {
            if (keep.contains(name))
                continue;
            QAction* action = Command(name);
            if (!m_trashView)
                m_enabledBeforeTrash.insert(name, action->isEnabled());
            action->setEnabled(false);
        }
        m_trashView = true;
    } else if (m_trashView) {
        // Leaving it: every item as it was (an item that came meanwhile is
        // enabled).
        for (const QString& name : MainMenu->commandNames())
            if (!keep.contains(name))
                Command(name)->setEnabled(m_enabledBeforeTrash.value(name, true));
        m_enabledBeforeTrash.clear();
        m_trashView = false;
    }
    // Set after the loops, so that the restore command is usable in the trash view even if the
    // loop has just disabled it.
    if (QAction* restore = Command(QStringLiteral("RestoreOrderBtn")))
        restore->setEnabled(!Normal);
    if (QAction* trash = Command(QStringLiteral("TrashFilterBtn")))
        trash->setText(Normal ? kTrashCaption : kLeaveTrashCaption);
    MainMenu->endUpdate();
}

// True only when the command was really triggered. Missing rights are told to the user, while an
// unknown, unbound or disabled command is refused silently, and the caller has just the result to
// go by.
bool TDesktopForm::RunCommand(const QString& name)
{
    QAction* action = Command(name);
    if (!action)
        return false;
    if (!CommandAllowed(name)) {
        showAccessDenied();
        return false;
    }
    if (!m_bound.contains(name) || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

void TDesktopForm::showAccessDenied()
{
    // The message window may not exist yet; then the refusal stays without a message.
    if (!MessageInformation)
        return;
    MessageInformation->setWindowTitle(kAccessDeniedTitle);
    MessageInformation->Message->setHTMLText(kAccessDeniedText);
    MessageInformation->exec();
}

// ---- Colour scheme --------------------------------------------------------

int TDesktopForm::SelectedAccent() const
{
    // 1 is also the answer when no accent is ticked, so a caller that must tell the two apart has
    // to look at the boxes, as ApplyColorScheme does.
    if (Accent2->isChecked())
        return 2;
    if (Accent3->isChecked())
        return 3;
    if (Accent4->isChecked())
        return 4;
    if (Accent5->isChecked())
        return 5;
    return 1;
}

// Here 0 stands for no theme ticked, and ApplyColorScheme then leaves the ribbon's theme alone.
int TDesktopForm::SelectedColorScheme() const
{
    if (ColorScheme1->isChecked())
        return 1;
    if (ColorScheme2->isChecked())
        return 2;
    if (ColorScheme3->isChecked())
        return 3;
    return 0;
}

CurrentColors TDesktopForm::CurrentColorSet() const
{
    // Starts from the full set of the ticked accent and puts the five stored colours over it, so
    // that windows are styled with the colours last applied.
    CurrentColors c = AccentColors(SelectedAccent());
    c.Hot = CurHotColor;
    c.Down = CurDownColor;
    c.Lite = CurLiteColor;
    c.Dark = CurDarkColor;
    c.Super = CurSuperColor;
    return c;
}

void TDesktopForm::ApplyColorScheme()
{
    // The ribbon: a ticked accent and theme set its look; with none ticked
    // it keeps what it has.
    const CurrentColors colors = AccentColors(SelectedAccent());
    const bool accentTicked = Accent1->isChecked() || Accent2->isChecked() || Accent3->isChecked()
                              || Accent4->isChecked() || Accent5->isChecked();
    if (accentTicked)
        MainMenu->setAccent(colors);
    if (const int scheme = SelectedColorScheme())
        MainMenu->setColorScheme(scheme);
    MainMenu->setMulticoloured(ColorButtons->isChecked());
    RibbonBackstageView->setAccent(colors);
    WindowBar->setAccentColors(TColorToHex(colors.Hot), TColorToHex(colors.Down), TColorToHex(colors.Super));

    // Stored before the windows are styled below, because ApplyDBuf takes its colours from these
    // fields through CurrentColorSet.
    CurHotColor = colors.Hot;
    CurDownColor = colors.Down;
    CurLiteColor = colors.Lite;
    CurDarkColor = colors.Dark;
    CurSuperColor = colors.Super;

    if (OrdersJournalSurface* journal = OrdersJournal())
        journal->ApplyColorScheme(colors, m_background);

    const QColor glyph = ui::ToQColor(CurDownColor);
    auto paintGlyph = [&glyph](QLabel* icon) {
        if (icon)
            icon->setStyleSheet(QStringLiteral("color: %1;").arg(glyph.name()));
    };
    // The message windows are tested for null because this method already runs in the constructor,
    // when they may not have been created.
    if (MessageQuestion)
        paintGlyph(MessageQuestion->MessageIcon);
    if (MessageInformation)
        paintGlyph(MessageInformation->MessageIcon);
    if (LongMessageInformation)
        paintGlyph(LongMessageInformation->MessageIcon);

    for (QWidget* w : {static_cast<QWidget*>(MessageQuestion), static_cast<QWidget*>(MessageInformation),
                       static_cast<QWidget*>(LongMessageInformation), static_cast<QWidget*>(InputBoxForm)})
        if (w)
            ApplyDBuf(w, true);
    for (const QPointer<QWidget>& w : m_sharedWindows)
        if (w)
            ApplyDBuf(w, true);
    for (TChildForm* c : ChildWindows())
        ApplyDBuf(c, true);

    // Starts from the current palette so that only the tool tip background changes, for the whole
    // application.
    QPalette pal = QApplication::palette();
    pal.setColor(QPalette::ToolTipBase, ui::ToQColor(CurLiteColor));
    QApplication::setPalette(pal);
}

void TDesktopForm::ApplyDBuf(QWidget* Form, bool)
{
    // The main window is left out: a style sheet set on it would pass down to all the widgets
    // inside, the ribbon included.
    if (!Form || Form == this)
        return;
    Form->setStyleSheet(ui::WindowStyleSheet(CurrentColorSet()));
    Form->setProperty("kvAccent", SelectedAccent());
    // The frame of a child window: its title bar when active.
    if (auto* child = qobject_cast<TChildForm*>(Form); child && child->SubWindow()) {
        QPalette pal = child->SubWindow()->palette();
        pal.setColor(QPalette::Highlight, ui::ToQColor(CurDarkColor));
        child->SubWindow()->setPalette(pal);
    }
}

void TDesktopForm::RegisterSharedWindow(QWidget* w)
{
    // Kept as a QPointer, so a shared window deleted elsewhere turns null and is skipped at the
    // next change of colours.
    m_sharedWindows.append(w);
    ApplyDBuf(w, true);
}

// Makes the boxes act as a single choice. With Accent1 ticked, a click on Accent3 leaves only
// Accent3 ticked and SelectedAccent gives 3; a click on the ticked box, which unticks it, ticks it
// again.
void TDesktopForm::Accent1Click(QCheckBox* Sender)
{
    if (m_choiceGuard)
        return;
    m_choiceGuard = true;
    for (QCheckBox* b : {Accent1, Accent2, Accent3, Accent4, Accent5})
        b->setChecked(b == Sender);
    m_choiceGuard = false;
    ApplyColorScheme();
}

// The same single choice for the three themes; since the clicked box is always ticked again, a
// click cannot leave the window without a theme.
void TDesktopForm::ColorScheme1Click(QCheckBox* Sender)
{
    if (m_choiceGuard)
        return;
    m_choiceGuard = true;
    for (QCheckBox* b : {ColorScheme1, ColorScheme2, ColorScheme3})
        b->setChecked(b == Sender);
    m_choiceGuard = false;
    ApplyColorScheme();
}

void TDesktopForm::SetBackgroundColor(TColor c)
{
    m_background = c;
    BackgroundColor->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid #9A9A9A; }")
                                       .arg(TColorToHex(c)));
}

void TDesktopForm::BackgroundColorMouseDown()
{
    const QColor chosen = QColorDialog::getColor(ui::ToQColor(m_background), this,
                                                 QStringLiteral("Цвет фона"));
    // A cancelled dialog returns an invalid colour, and the present one stays.
    if (chosen.isValid())
        SetBackgroundColor(ui::FromQColor(chosen));
}

// ---- Services ---------------------------------------------------------------

void TDesktopForm::PlayBell(int t)
{
    kv::PlayBell(t);
}

void TDesktopForm::RunFile(const QString& a)
{
    if (a.isEmpty())
        return;
    // Handed to the desktop as one address: never through a command line.
    const QUrl asUrl(a);
    // The list of schemes is needed because a path such as C:/a.pdf also parses as an address,
    // with the scheme "c". It is therefore opened as a local file, and a relative path is taken
    // from the current directory.
    const bool web = asUrl.isValid()
                     && (asUrl.scheme() == u"http" || asUrl.scheme() == u"https" || asUrl.scheme() == u"mailto");
    QDesktopServices::openUrl(web ? asUrl : QUrl::fromLocalFile(QFileInfo(a).absoluteFilePath()));
}

// The bar belongs to the orders journal, so without an open journal all three progress methods do
// nothing. The events are processed so that the panel is drawn while the caller goes on working.
void TDesktopForm::StartProgressBar(int ActionCount, const QString& Title)
{
    OrdersJournalSurface* j = OrdersJournal();
    if (!j)
        return;
    j->PBLabel()->setText(Title);
    j->PB()->setValue(0);
    j->PB()->setMaximum(ActionCount);
    j->ProgressBarPanel()->setVisible(true);
    QApplication::processEvents();
}

void TDesktopForm::NextProgressBarAction()
{
    OrdersJournalSurface* j = OrdersJournal();
    if (!j)
        return;
    // The panel hides itself at the last step: after StartProgressBar with 3, the third call
    // reaches 3 of 3.
    j->PB()->setValue(j->PB()->value() + 1);
    if (j->PB()->value() >= j->PB()->maximum())
        j->ProgressBarPanel()->setVisible(false);
    QApplication::processEvents();
}

void TDesktopForm::HideProgressBarAction()
{
    OrdersJournalSurface* j = OrdersJournal();
    if (!j)
        return;
    // Runs the bar visibly to its end, pausing a millisecond at each step. From 40 of 100 that is
    // 61 passes, during which the interface is blocked.
    for (int p = j->PB()->value(); p <= j->PB()->maximum(); ++p) {
        j->PB()->setValue(p);
        QThread::msleep(1);
    }
    j->ProgressBarPanel()->setVisible(false);
    QApplication::processEvents();
}

void TDesktopForm::ShowCallPanel(const QString& Phone)
{
    OrdersJournalSurface* j = OrdersJournal();
    if (!j)
        return;
    j->CallNumber()->setText(CallPanelText(Phone));
    j->CallPanel()->setVisible(true);
    j->CallPanelTimer()->start();
}

int TDesktopForm::GetPayTypeForBase(int z) const
{
    return kv::GetPayTypeForBase(z);
}

int TDesktopForm::GetPayTypeForField(int z) const
{
    // The second argument is the last valid index of PAY_TYPE, one less than its size: 4 for a
    // list of five.
    return kv::GetPayTypeForField(z, int(PAY_TYPE.size()) - 1);
}

QString TDesktopForm::GetMobilePhone(const QString& s) const
{
    return kv::GetMobilePhone(s);
}

QString TDesktopForm::GetShowPhone(const QString& s) const
{
    return kv::GetShowPhone(s);
}

QString TDesktopForm::SortOrderList(const QStringList& s) const
{
    return kv::SortOrderList(s);
}

QString TDesktopForm::GetTruePeriodTime(const QString& t1, const QString& t2) const
{
    return kv::GetTruePeriodTime(t1, t2);
}

QString TDesktopForm::TrimPeriodTime(const QString& t) const
{
    return kv::TrimPeriodTime(t);
}

QDateTime TDesktopForm::AddBusinessDay(const QDateTime& CDT, int DayCount) const
{
    return kv::AddBusinessDay(CDT, DayCount, StopDaysList);
}

// The result goes into CurDate rather than being returned. GetWorkerLimitDate writes to the same
// field, so the value has to be read before either is called again.
void TDesktopForm::GetClientLimitDate(const QDateTime& FromDate, int Order_ID)
{
    CurDate = kv::GetClientLimitDate(ADOConnection1, FromDate, Order_ID, DayForPay, StopDaysList);
}

void TDesktopForm::GetWorkerLimitDate(const QDateTime& FromDate, int Order_ID)
{
    CurDate = kv::GetWorkerLimitDate(ADOConnection1, FromDate, Order_ID, DayForPay, StopDaysList);
}

bool TDesktopForm::eventFilter(QObject* watched, QEvent* event)
{
    // The firm menu opened with the right button stays open after a choice.
    if (watched == FirmMenu && event->type() == QEvent::MouseButtonRelease && m_firmMenuStaysOpen) {
        // Triggering the item here and returning true keeps the release from the menu, which would
        // close on it. Disabled items, separators and submenus take the usual path.
        if (QAction* a = FirmMenu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            if (a->isEnabled() && !a->menu() && !a->isSeparator()) {
                a->trigger();
                return true;
            }
        }
    }
    // HintStyle: every tool tip of the program in Arial 10, kept up while
    // the mouse rests.
    if (event->type() == QEvent::ToolTip) {
        // The filter also receives events of objects that are not widgets, for which the cast
        // gives null.
        auto* w = qobject_cast<QWidget*>(watched);
        auto* help = static_cast<QHelpEvent*>(event);
        if (w && !w->toolTip().isEmpty()) {
            // Shown here with its own duration of 600000 ms, ten minutes; returning true keeps Qt
            // from showing the tip again with its shorter default. A widget without a tip is left
            // to the usual handling.
            QToolTip::showText(help->globalPos(), w->toolTip(), w, {}, kHintHidePause);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace kv
