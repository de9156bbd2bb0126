/*
 * Builds the window of the reminder centre and runs the editor in which a reminder is made or
 * changed. The constructor loads the texts and settings first, since the widgets take their
 * captions from them, and reads the events file only when the grid and the timer exist.
 * ReadyBtnClick() gathers the editor's fields into a draft, checks it, writes it to the file and
 * reloads the list. A reminder's text is its key, and m_changing holds the key of the one being
 * changed. m_filling tells the program's own filling of the fields from the user's edits, which
 * set TextChanged and ScheduleChanged.
 */
#include "crm/windows/ReminderUnit.h"

#include "crm/windows/ReminderAlertUnit.h"
#include "crm/windows/ReminderSound.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "ui/CaptionHeader.h"
#include "ui/ErrorReport.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

TRemForm::TRemForm(AppContext& ctx, QWidget* parent) : QDialog(parent, Qt::Window), m_ctx(ctx)
{
    setObjectName(QStringLiteral("RemForm"));
    setWindowTitle(QStringLiteral("Центр напоминаний"));
    setSizeGripEnabled(true);
    // This has to come before any widget is built: text() reads m_lang, and so do the menus, the
    // editor and the grid's headings.
    m_lang = ReminderLanguage::Load(QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Russian.lng")));
    m_settings = ReminderSettings::Read(settingsPath());
    m_sound = MakeDesktopSoundPlayer();
    // AlertWnd is made further down, but finished() can come only after a sound was started, and
    // nothing plays during construction.
    connect(m_sound.get(), &ReminderSoundPlayer::finished, this, [this] {
        setPlayState(false);
        AlertWnd->SoundEnded();
    });
    // The file dialogs are reached through this member, so the commands depend only on the path it
    // returns. An empty path means the user cancelled, and the callers test for that.
    AskFileName = [this](const QString& caption, const QString& filter, bool save) {
        return save ? QFileDialog::getSaveFileName(this, caption, {}, filter)
                    : QFileDialog::getOpenFileName(this, caption, m_ctx.env().WorkDir, filter);
    };

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(4, 4, 4, 4);
    // Creates both MainMenu and ToolBar, which the next two lines put into the layout.
    buildMenus();
    col->setMenuBar(MainMenu);
    col->addWidget(ToolBar);
    buildEditor();
    col->addWidget(EditorBar);

    Grid = new QTableWidget(0, 4, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    ui::TCaptionHeader::Install(Grid);
    Grid->setHorizontalHeaderLabels({text("ColTitle1"), text("ColTitle2"), text("ColTitle3"), text("ColTitle4")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setToolTip(text("Remind"));
    QFont headerFont = Grid->horizontalHeader()->font();
    headerFont.setBold(true);
    Grid->horizontalHeader()->setFont(headerFont);
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, ui::Guard([this](int c) { SortBy(c); }));
    // NewReminder() disables ChangeBtn but leaves the grid usable, so a double click during the
    // entry of a new reminder must do nothing. trigger() also flips the check mark, which
    // ChangeBtnClick() gets as its argument.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] {
        if (ChangeBtn->isEnabled())
            ChangeBtn->trigger();
    }));
    col->addWidget(Grid, 1);

    auto* status = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        StatusBarItem[i] = new QLabel(this);
        StatusBarItem[i]->setObjectName(QStringLiteral("StatusBarItem%1").arg(i + 1));
        status->addWidget(StatusBarItem[i]);
    }
    status->addStretch(1);
    col->addLayout(status);

    // The alert window keeps a reference to m_lang but its own copy of the settings, so later
    // changes to m_settings do not reach it.
    AlertWnd = new TReminderAlertWindow(m_lang, m_settings, this);
    connect(AlertWnd, &TReminderAlertWindow::postponeRequested, this,
            [this](Postponement p, const ReminderAlert& a) { ui::RunGuarded([&] { ApplyAlertAction(p, a); }); });
    connect(AlertWnd, &TReminderAlertWindow::deleteRequested, this,
            [this](const ReminderAlert& a) { ui::RunGuarded([&] { DeleteFromAlert(a); }); });

    m_timer = new QTimer(this);
    // One look at the reminders a second. The timer is not started here; LoadReminders() does that
    // when there is an events file.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, ui::Guard([this] { TimerTimer(); }));

    resize(720, 420);
    ToolBarShowBtn->setChecked(m_settings.ToolBarShow);
    ToolBar->setVisible(m_settings.ToolBarShow);
    restoreColumnWidths();
    fillSoundList();
    // stopSound() runs inside this call, so the player and the editor's buttons must exist by now.
    closeEditor();
    // From here on the grid, the timer and the status labels are in place, as this call uses all
    // of them without a test.
    LoadReminders();
    // Checks the button of the stored mode and draws the grid once more, now with its colours.
    ApplyColorMode(m_settings.ColorMode);
}

TRemForm::~TRemForm()
{
    if (m_sound)
        m_sound->stop();
}

// Returns the one form of a frame and makes it at the first call. The search goes by the object
// name set in the constructor and looks at direct children only, so changing that name would
// produce a new form at each call. The frame owns the form; without a frame the result is null.
TRemForm* TRemForm::Of(QWidget* frame, AppContext& ctx)
{
    if (!frame)
        return nullptr;
    if (auto* f = frame->findChild<TRemForm*>(QStringLiteral("RemForm"), Qt::FindDirectChildrenOnly))
        return f;
    return new TRemForm(ctx, frame);
}

QString TRemForm::text(const char* key) const
{
    return m_lang.text(QString::fromLatin1(key));
}

QString TRemForm::eventsPath() const
{
    return QDir(m_ctx.env().WorkDir).filePath(QStringLiteral("Events.rem"));
}

QString TRemForm::settingsPath() const
{
    return QDir(m_ctx.env().WorkDir).filePath(QStringLiteral("Settings.ini"));
}

// The former player is destroyed by the assignment and its connection goes with it, so the new one
// is connected just as in the constructor. The player must not be null, because PlayBtnClick() and
// ShowReminderAlert() use it without a test.
void TRemForm::setSoundPlayer(std::unique_ptr<ReminderSoundPlayer> player)
{
    m_sound = std::move(player);
    connect(m_sound.get(), &ReminderSoundPlayer::finished, this, [this] {
        setPlayState(false);
        AlertWnd->SoundEnded();
    });
}

// ---- Building -----------------------------------------------------------------------

void TRemForm::buildMenus()
{
    MainMenu = new QMenuBar(this);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    // One key serves as both the caption's key in the language file and the object name. The
    // action is also added to the form itself, so its shortcut works while the toolbar is hidden.
    // Handlers receive the check state, which most of them ignore.
    auto action = [this](const char* key, auto handler) {
        auto* a = new QAction(text(key), this);
        a->setObjectName(QString::fromLatin1(key));
        connect(a, &QAction::triggered, this, [handler](bool on) { ui::RunGuarded([&] { handler(on); }); });
        addAction(a);
        return a;
    };
    NewSingleBtn = action("NewSingleBtn", [this](bool) { NewReminder(rem::Once); });
    NewWeeklyBtn = action("NewWeeklyBtn", [this](bool) { NewReminder(rem::Weekly); });
    NewMonthlyBtn = action("NewMonthlyBtn", [this](bool) { NewReminder(rem::Monthly); });
    NewYearlyBtn = action("NewYearlyBtn", [this](bool) { NewReminder(rem::Yearly); });
    // The handler hangs on triggered, which setChecked() does not emit. That is why NewReminder()
    // and CancelBtnClick() can clear the check mark without running ChangeBtnClick().
    ChangeBtn = action("ChangeBtn", [this](bool on) { ChangeBtnClick(on); });
    ChangeBtn->setCheckable(true);
    ChangeBtn->setShortcut(Qt::Key_F2);
    DelBtn = action("DelBtn", [this](bool) { DelBtnClick(); });
    DelBtn->setShortcut(Qt::Key_Delete);
    ClearBtn = action("ClearBtn", [this](bool) { ClearBtnClick(); });
    OpenBtn = action("OpenBtn", [this](bool) { OpenBtnClick(); });
    SaveBtn = action("SaveBtn", [this](bool) { SaveBtnClick(); });
    // Hiding leaves the form and its timer alive, so the poll goes on and alerts still come.
    ExitBtn = action("ExitBtn", [this](bool) { hide(); });
    FindBtn = action("FindBtn", [this](bool) { findDialog(false); });
    FindBtn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    ReplaceBtn = action("ReplaceBtn", [this](bool) { findDialog(true); });
    ReplaceBtn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    byTypeBtn = action("byTypeBtn", [this](bool) { SortBy(0); });
    byTitleBtn = action("byTitleBtn", [this](bool) { SortBy(1); });
    byRmdBtn = action("byRmdBtn", [this](bool) { SortBy(2); });
    byTimeBtn = action("byTimeBtn", [this](bool) { SortBy(3); });
    ColAutoSizeBtn = action("ColAutoSizeBtn", [this](bool) { Grid->resizeColumnsToContents(); });
    ColSizeBtn = action("ColSizeBtn", [this](bool) { ColSizeBtnClick(); });
    // An action group is exclusive by default, so checking one colour mode unchecks the other two.
    auto* colours = new QActionGroup(this);
    for (int i = 0; i < 3; ++i) {
        // Captions count from 1 and the array from 0: i = 0 gives the key ColorModeBtn1 and mode
        // 1.
        const QByteArray key = "ColorModeBtn" + QByteArray::number(i + 1);
        ColorModeBtn[i] = action(key.constData(), [this, i](bool) { ApplyColorMode(i + 1); });
        ColorModeBtn[i]->setCheckable(true);
        colours->addAction(ColorModeBtn[i]);
    }
    ShowAlertBtn = action("ShowAlertBtn", [this](bool) { ShowAlertBtnClick(); });
    ToolBarShowBtn = action("ToolBarShowBtn", [this](bool on) { ToolBarShowBtnClick(on); });
    ToolBarShowBtn->setCheckable(true);
    for (QAction* a : {ChangeBtn, DelBtn, FindBtn, ReplaceBtn})
        a->setShortcutContext(Qt::WindowShortcut);

    auto* newMenu = new QMenu(text("NewSItem"), this);
    newMenu->setObjectName(QStringLiteral("NewSItemMenu"));
    newMenu->addActions({NewSingleBtn, NewWeeklyBtn, NewMonthlyBtn, NewYearlyBtn});
    // The sound stops as soon as the menu opens, before a type is chosen.
    connect(newMenu, &QMenu::aboutToShow, this, ui::Guard(this, &TRemForm::stopSound));

    QMenu* file = MainMenu->addMenu(text("FileSItem"));
    file->addMenu(newMenu);
    file->addActions({OpenBtn, SaveBtn});
    file->addSeparator();
    file->addAction(ExitBtn);
    QMenu* edit = MainMenu->addMenu(text("EditBtn"));
    edit->addActions({ChangeBtn, DelBtn, ClearBtn});
    QMenu* search = MainMenu->addMenu(text("SearchBtn"));
    search->addActions({FindBtn, ReplaceBtn});
    QMenu* view = MainMenu->addMenu(text("ViewBtn"));
    view->addMenu(text("SortBtn"))->addActions({byTypeBtn, byTitleBtn, byRmdBtn, byTimeBtn});
    view->addMenu(text("ColSizeSubBtn"))->addActions({ColAutoSizeBtn, ColSizeBtn});
    view->addMenu(text("ColorBtn"))->addActions({ColorModeBtn[0], ColorModeBtn[1], ColorModeBtn[2]});
    view->addActions({ShowAlertBtn, ToolBarShowBtn});

    NewSItem = new QToolButton(this);
    NewSItem->setObjectName(QStringLiteral("NewSItem"));
    NewSItem->setText(text("NewSItem"));
    NewSItem->setMenu(newMenu);
    NewSItem->setPopupMode(QToolButton::InstantPopup);
    NewSItem->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar->addWidget(NewSItem);
    ToolBar->addAction(ChangeBtn);
    ToolBar->addAction(DelBtn);
    ToolBar->addSeparator();
    auto* filterLabel = new QLabel(text("FilterEdit"), this);
    ToolBar->addWidget(filterLabel);
    FilterEdit = new QComboBox(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    // The position of an item is its meaning: LoadReminders() compares the index with the
    // reminder's type, and 0 stands for no filter. The order of these texts must therefore follow
    // the type numbers.
    for (int i = 0; i <= 4; ++i)
        FilterEdit->addItem(m_lang.text(QStringLiteral("FilterItem%1").arg(i)));
    FilterEdit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Connected after the items are in: the first addItem() moves the index from -1 to 0, and
    // LoadReminders() would then run before the grid and the timer exist.
    connect(FilterEdit, &QComboBox::currentIndexChanged, this, ui::Guard([this] { LoadReminders(); }));
    ToolBar->addWidget(FilterEdit);
}

void TRemForm::buildEditor()
{
    EditorBar = new QWidget(this);
    EditorBar->setObjectName(QStringLiteral("EditorBar"));
    auto* grid = new QGridLayout(EditorBar);
    grid->setContentsMargins(0, 0, 0, 0);
    auto label = [this](const char* key) { return new QLabel(text(key), EditorBar); };
    TitleEdit = new QLineEdit(EditorBar);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    RemindEdit = new QLineEdit(EditorBar);
    RemindEdit->setObjectName(QStringLiteral("RemindEdit"));
    for (QLineEdit* e : {TitleEdit, RemindEdit})
        e->setMinimumWidth(250);
    DateEdit = new QDateEdit(EditorBar);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setCalendarPopup(true);
    DateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DaysEdit = new QComboBox(EditorBar);
    DaysEdit->setObjectName(QStringLiteral("DaysEdit"));
    DaysEdit->addItems(m_lang.days());
    MonthEdit = new QComboBox(EditorBar);
    MonthEdit->setObjectName(QStringLiteral("MonthEdit"));
    MonthEdit->addItems(m_lang.months());
    // The ranges keep impossible times out at the widget, so hours stay within 0 to 23 and minutes
    // within 0 to 59.
    auto spin = [this](const char* name, int low, int high) {
        auto* s = new QSpinBox(EditorBar);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(low, high);
        return s;
    };
    DayOfM = spin("DayOfM", 1, 31);
    HEdit = spin("HEdit", 0, 23);
    MEdit = spin("MEdit", 0, 59);
    WaveEdit = new QComboBox(EditorBar);
    WaveEdit->setObjectName(QStringLiteral("WaveEdit"));
    WaveEdit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    OpenWaveBtn = new QToolButton(EditorBar);
    OpenWaveBtn->setObjectName(QStringLiteral("OpenWaveBtn"));
    OpenWaveBtn->setText(QStringLiteral("…"));
    OpenWaveBtn->setToolTip(text("OpenWaveBtn"));
    PlayBtn = new QToolButton(EditorBar);
    PlayBtn->setObjectName(QStringLiteral("PlayBtn"));
    ReadyBtn = new QPushButton(text("ReadyBtn"), EditorBar);
    ReadyBtn->setObjectName(QStringLiteral("ReadyBtn"));
    CancelBtn = new QPushButton(text("CancelBtn"), EditorBar);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Without this QDialog would let Enter press a button by itself; here keyPressEvent() decides
    // what Enter does.
    for (QPushButton* b : {ReadyBtn, CancelBtn})
        b->setAutoDefault(false);

    grid->addWidget(label("TitleEdit"), 0, 0);
    grid->addWidget(TitleEdit, 0, 1, 1, 3);
    grid->addWidget(label("RemindEdit"), 1, 0);
    grid->addWidget(RemindEdit, 1, 1, 1, 3);
    auto* when = new QHBoxLayout;
    for (auto [key, w] : {std::pair<const char*, QWidget*>{"DateEdit", DateEdit},
                          {"DaysEdit", DaysEdit},
                          {"MonthEdit", MonthEdit},
                          {"DayOfM", DayOfM}}) {
        QLabel* l = label(key);
        // showFieldsOf() finds the label by the field's object name plus "Label", for example
        // DateEditLabel, and uses the result without a test. The keys in this list must therefore
        // equal the object names.
        l->setObjectName(QString::fromLatin1(key) + QStringLiteral("Label"));
        l->setBuddy(w);
        when->addWidget(l);
        when->addWidget(w);
    }
    when->addWidget(label("TimeStr"));
    when->addWidget(HEdit);
    when->addWidget(label("HStr"));
    when->addWidget(MEdit);
    when->addWidget(label("MStr"));
    when->addStretch(1);
    grid->addLayout(when, 2, 0, 1, 4);
    auto* sound = new QHBoxLayout;
    sound->addWidget(label("WaveEdit"));
    sound->addWidget(WaveEdit);
    sound->addWidget(OpenWaveBtn);
    sound->addWidget(PlayBtn);
    sound->addStretch(1);
    sound->addWidget(ReadyBtn);
    sound->addWidget(CancelBtn);
    grid->addLayout(sound, 3, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    // PlayBtn was made without a caption; this gives it its first symbol and tooltip.
    setPlayState(false);

    // Marks the schedule as changed by the user. While m_filling is set the signals come from the
    // program's own filling and are ignored.
    auto schedule = [this] {
        if (!m_filling)
            ScheduleChanged = true;
    };
    connect(RemindEdit, &QLineEdit::textEdited, this, ui::Guard([this] {
        if (!m_filling)
            TextChanged = true;
    }));
    connect(DateEdit, &QDateEdit::dateChanged, this, schedule);
    connect(DaysEdit, &QComboBox::currentIndexChanged, this, schedule);
    connect(DayOfM, &QSpinBox::valueChanged, this, schedule);
    connect(HEdit, &QSpinBox::valueChanged, this, schedule);
    connect(MEdit, &QSpinBox::valueChanged, this, schedule);
    // The index counts from 0 and DaysInMonth() from 1, so February is index 1 and is asked for as
    // month 2. Lowering the maximum also cuts the value: with day 31 chosen, February leaves 29.
    // Without a month (-1) the limit is 31.
    connect(MonthEdit, &QComboBox::currentIndexChanged, this, [this, schedule](int month) {
        // 2004 is a leap year: 29 February may be chosen.
        DayOfM->setMaximum(month >= 0 ? DaysInMonth(month + 1, 2004) : 31);
        schedule();
    });
    // activated comes only from a choice by the user, so setSound() and fillSoundList() do not
    // stop a sound through it.
    connect(WaveEdit, &QComboBox::activated, this, ui::Guard([this] { stopSound(); }));
    connect(OpenWaveBtn, &QToolButton::clicked, this, ui::Guard([this] { OpenWaveBtnClick(); }));
    connect(PlayBtn, &QToolButton::clicked, this, ui::Guard([this] { PlayBtnClick(); }));
    connect(ReadyBtn, &QPushButton::clicked, this, ui::Guard([this] { ReadyBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CancelBtnClick(); }));
}

// Shows the fields a type needs with their labels: the date for a once-only reminder, the weekday
// for a weekly one, the day for a monthly one, and month with day for a yearly one. Hour and
// minute are not touched, as they apply to each type.
void TRemForm::showFieldsOf(int type)
{
    const bool date = type == rem::Once, days = type == rem::Weekly, month = type == rem::Yearly;
    const bool day = type == rem::Monthly || type == rem::Yearly;
    for (auto [w, on] : {std::pair<QWidget*, bool>{DateEdit, date}, {DaysEdit, days}, {MonthEdit, month}, {DayOfM, day}}) {
        w->setVisible(on);
        EditorBar->findChild<QLabel*>(w->objectName() + QStringLiteral("Label"))->setVisible(on);
    }
}

// ---- The editor -------------------------------------------------------------------

bool TRemForm::EditorOpen() const
{
    // isHidden() tells whether the editor itself was hidden. isVisible() would also be false while
    // the whole form is hidden, even with the editor open.
    return !EditorBar->isHidden();
}

void TRemForm::openEditor()
{
    EditorBar->show();
    TitleEdit->setFocus();
}

// Forgets the key under change but leaves the buttons, the grid and the filter as they are;
// callers enable those again themselves. An alert's sound is silenced here too, since there is one
// player for both.
void TRemForm::closeEditor()
{
    stopSound();
    EditorBar->hide();
    m_changing.clear();
}

// Reads the list of sounds again and puts the former choice back by name, because clear() loses
// the index. Entry 0 must stay the "no sound" text: the code elsewhere takes any index above 0 for
// a real sound.
void TRemForm::fillSoundList()
{
    const QString chosen = WaveEdit->currentIndex() > 0 ? WaveEdit->currentText() : QString();
    WaveEdit->clear();
    WaveEdit->addItem(text("NoSound"));
    WaveEdit->addItems(ReminderSounds(m_ctx.env().WorkDir, m_ctx.env().ProgramDir).Names());
    setSound(chosen);
}

void TRemForm::setSound(const QString& name)
{
    if (name.isEmpty()) {
        WaveEdit->setCurrentIndex(0);
        return;
    }
    // Qt::MatchFixedString compares without regard to case, so a stored Bell.wav finds bell.wav in
    // the list.
    int i = WaveEdit->findText(name, Qt::MatchFixedString);
    if (i < 0) {
        // A sound the folders no longer hold keeps its name.
        WaveEdit->addItem(name);
        i = WaveEdit->count() - 1;
    }
    WaveEdit->setCurrentIndex(i);
}

// Reads the fields as they stand, unchecked. Weekday and month count from 0 and are -1 when none
// is chosen; the sound is empty for entry 0. Fields hidden for the present type are read as well,
// so RemType tells which ones matter.
ReminderDraft TRemForm::draft() const
{
    ReminderDraft d;
    d.RemType = EditType;
    d.Title = TitleEdit->text();
    d.Text = RemindEdit->text();
    d.Date = DateEdit->date();
    d.DayOfWeek = DaysEdit->currentIndex();
    d.DayOfMonth = DayOfM->value();
    d.Month = MonthEdit->currentIndex();
    d.Hour = HEdit->value();
    d.Minute = MEdit->value();
    d.Sound = WaveEdit->currentIndex() > 0 ? WaveEdit->currentText() : QString();
    return d;
}

void TRemForm::NewReminder(int type)
{
    // The signals of the fields filled below must not count as edits by the user.
    m_filling = true;
    Grid->clearSelection();
    ChangeBtn->setChecked(false);
    // An empty m_changing makes ReadyBtnClick() treat the draft as a new reminder.
    m_changing.clear();
    EditType = type;
    TitleEdit->setText(m_lang.typeCaption(type) + u' ' + text("Remind"));
    RemindEdit->clear();
    setSound({});
    const QDateTime now = m_ctx.clock().now();
    HEdit->setValue(now.time().hour());
    MEdit->setValue(now.time().minute());
    DateEdit->setDate(now.date());
    DaysEdit->setCurrentIndex(-1);
    MonthEdit->setCurrentIndex(-1);
    // An earlier yearly reminder may have left a lower maximum, such as 29 for February.
    DayOfM->setMaximum(31);
    DayOfM->setValue(1);
    showFieldsOf(type);
    m_filling = false;
    TextChanged = ScheduleChanged = false;
    // Neither changing nor deleting is offered until the new reminder is saved or cancelled;
    // ReadyBtnClick() and CancelBtnClick() enable both again.
    ChangeBtn->setEnabled(false);
    DelBtn->setEnabled(false);
    Grid->setEnabled(true);
    FilterEdit->setEnabled(true);
    openEditor();
}

// Opens the editor on a once-only reminder already filled in: Cap goes to the title, Tit to the
// text, and Dt to the date and time. Nothing is stored until the user confirms.
void TRemForm::NewRem(const QString& Cap, const QString& Tit, const QDateTime& Dt)
{
    NewReminder(rem::Once);
    // NewReminder() has ended its own filling, so the flag is set again for these fields.
    m_filling = true;
    TitleEdit->setText(Cap);
    RemindEdit->setText(Tit);
    DateEdit->setDate(Dt.date());
    HEdit->setValue(Dt.time().hour());
    MEdit->setValue(Dt.time().minute());
    m_filling = false;
}

void TRemForm::ChangeBtnClick(bool pressed)
{
    // A second press releases the button and gives up the change; what was typed is dropped.
    if (!pressed) {
        closeEditor();
        Grid->setEnabled(true);
        FilterEdit->setEnabled(true);
        return;
    }
    const QString key = SelectedText();
    const auto it = std::find_if(m_all.cbegin(), m_all.cend(), [&key](const Reminder& r) { return r.Text == key; });
    // Nothing is selected, or the list no longer holds that text: the click has already checked
    // the button, so the mark is taken back.
    if (key.isEmpty() || it == m_all.cend()) {
        ChangeBtn->setChecked(false);
        return;
    }
    const Reminder& r = *it;
    m_filling = true;
    // The key is copied because the poll goes on while the editor is open, and a reload by it
    // replaces m_all.
    m_changing = r.Text;
    EditType = r.RemType;
    TitleEdit->setText(r.Title);
    RemindEdit->setText(r.Text);
    HEdit->setValue(r.Time_H.toInt());
    MEdit->setValue(r.Time_M.toInt());
    setSound(r.Sound);
    switch (r.RemType) {
    case rem::Once:
        // A date that cannot be read is replaced by today, so the field always gets a valid one.
        DateEdit->setDate(ParseReminderDate(r.Date).isValid() ? ParseReminderDate(r.Date) : m_ctx.clock().today());
        break;
    case rem::Weekly:
        // An empty field must become -1, "none chosen", since toInt() would make it 0, the first
        // day of the list. Numbers outside are drawn in: 9 becomes 6.
        DaysEdit->setCurrentIndex(r.DayOfWeek.isEmpty() ? -1 : qBound(-1, r.DayOfWeek.toInt(), 6));
        break;
    case rem::Monthly:
        // A yearly reminder opened earlier may have left the maximum at 29, and a stored day of 31
        // would then be cut to 29.
        DayOfM->setMaximum(31);
        DayOfM->setValue(r.DayOfMonth.toInt());
        break;
    case rem::Yearly:
        MonthEdit->setCurrentIndex(r.Month.isEmpty() ? -1 : qBound(-1, r.Month.toInt(), 11));
        // The list may show that month already from an earlier change (and
        // a monthly one since raised the maximum to 31): no change of the
        // month sets the maximum then, so it is set here.
        DayOfM->setMaximum(MonthEdit->currentIndex() >= 0 ? DaysInMonth(MonthEdit->currentIndex() + 1, 2004) : 31);
        DayOfM->setValue(r.DayOfMonth.toInt());
        break;
    default:
        break;
    }
    showFieldsOf(r.RemType);
    m_filling = false;
    // Cleared only after the filling, so from here the flags stand for edits by the user alone.
    TextChanged = ScheduleChanged = false;
    // The selection and the filter stay fixed during a change, so the row being edited remains the
    // selected one.
    Grid->setEnabled(false);
    FilterEdit->setEnabled(false);
    openEditor();
}

void TRemForm::showProblems(const QStringList& keys)
{
    QStringList lines;
    // Each line is escaped by itself and the breaks are added after, so they still work as markup.
    for (const QString& k : keys)
        lines << m_lang.text(k).toHtmlEscaped();
    m_ctx.messages().ShowInformation(text("Error"), lines.join(QStringLiteral("<br>")));
}

void TRemForm::ReadyBtnClick()
{
    // The check mark alone is not enough: without a key there is no stored reminder to replace.
    const bool changing = ChangeBtn->isChecked() && !m_changing.isEmpty();
    const ReminderDraft d = draft();
    const QStringList problems = ReminderProblems(d, m_all, changing ? m_changing : QString(), m_ctx.clock().now());
    if (!problems.isEmpty()) {
        // The editor stays open with its entries, so the user can correct them and confirm again.
        showProblems(problems);
        return;
    }
    stopSound();
    Reminder r = d.toReminder();
    // The key stays exactly as stored while the text was not typed in.
    if (changing && !TextChanged)
        r.Text = m_changing;
    try {
        ReminderFile file(eventsPath());
        // A changed text means a new key, so the entry under the old one is removed; otherwise
        // both would stand in the file.
        if (changing && TextChanged)
            file.Erase(m_changing);
        file.Write(r, changing && ScheduleChanged);
    } catch (const IniError& e) {
        // After a failed write the editor stays open as well, and the entries are not lost.
        m_ctx.messages().ShowInformation(QStringLiteral("Ошибка сохранения"), e.message().toHtmlEscaped());
        return;
    }
    // A mark from today would keep the reminder silent until tomorrow, even with a new time.
    m_alerted.remove(r.Text.toLower());
    closeEditor();
    ChangeBtn->setChecked(false);
    ChangeBtn->setEnabled(true);
    DelBtn->setEnabled(true);
    Grid->setEnabled(true);
    FilterEdit->setEnabled(true);
    // Comes after the write, so the list shows the stored state; it also starts the poll when this
    // reminder created the file.
    LoadReminders();
}

// Brings the form back to its resting state from a new entry as well as from a change. It can be
// called with no editor open, as showEvent() and DelBtnClick() do.
void TRemForm::CancelBtnClick()
{
    closeEditor();
    Grid->setEnabled(true);
    FilterEdit->setEnabled(true);
    ChangeBtn->setChecked(false);
    ChangeBtn->setEnabled(true);
    DelBtn->setEnabled(true);
}

void TRemForm::DelBtnClick()
{
    const QString key = SelectedText();
    if (!key.isEmpty()
        && m_ctx.messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                        QStringLiteral("Вы действительно хотите <b>удалить напоминание?</b>"))) {
        // The sound ends only once the user has agreed; a refused question leaves it to
        // CancelBtnClick() below.
        stopSound();
        ReminderFile(eventsPath()).Erase(key);
        LoadReminders();
    }
    // Runs whatever the answer was, so an open editor closes and cannot go on with a reminder that
    // has just been deleted.
    CancelBtnClick();
}

// ---- Window -------------------------------------------------------------------------

void TRemForm::ShowModal()
{
    exec();
}

void TRemForm::showEvent(QShowEvent* e)
{
    ToolBar->setVisible(ToolBarShowBtn->isChecked());
    // With Tag at 0 the form opens in its resting state. Another value keeps an editor that was
    // opened before the form is shown, for instance through NewRem().
    if (Tag == 0)
        CancelBtnClick();
    QDialog::showEvent(e);
}

void TRemForm::hideEvent(QHideEvent* e)
{
    // Saved at each hiding and not in the destructor, while the grid still has its widths.
    saveColumnWidths();
    QDialog::hideEvent(e);
}

void TRemForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(m_ctx, QStringLiteral("crm___upravlenie_vzaimootnosheniyami_s_klientami.html"));
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter confirms only while the focus is on a field inside the editor; isAncestorOf()
        // gives false when no widget has the focus.
        if (EditorOpen() && EditorBar->isAncestorOf(focusWidget())) {
            ReadyBtn->click();
            return;
        }
        // Elsewhere Enter is accepted without effect, so QDialog does not pass it to a default
        // button. Other keys go on to QDialog, where Escape closes the window.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace kv
