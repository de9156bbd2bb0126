// The reminder centre's list, its file commands, find and replace, and the
// poll with its alerts.
#include "crm/windows/ReminderUnit.h"

#include "crm/windows/ReminderAlertUnit.h"
#include "crm/windows/ReminderSound.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace kv {

// The find and replace dialog of the reminder centre.
class TReminderFindDialog : public QDialog {
public:
    // The form is the Qt parent as well as m_owner, so the dialog is destroyed with the form it
    // calls.
    explicit TReminderFindDialog(TRemForm* owner) : QDialog(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("FindDialog"));
        auto* grid = new QGridLayout(this);
        FindText = new QLineEdit(this);
        FindText->setObjectName(QStringLiteral("FindText"));
        ReplaceText = new QLineEdit(this);
        ReplaceText->setObjectName(QStringLiteral("ReplaceText"));
        ReplaceLabel = new QLabel(QStringLiteral("Заменить на:"), this);
        MatchCase = new QCheckBox(QStringLiteral("С учетом регистра"), this);
        WholeCell = new QCheckBox(QStringLiteral("Только ячейка целиком"), this);
        Backward = new QCheckBox(QStringLiteral("Искать назад"), this);
        FindNextBtn = new QPushButton(QStringLiteral("Найти далее"), this);
        FindNextBtn->setObjectName(QStringLiteral("FindNextBtn"));
        ReplaceBtn = new QPushButton(QStringLiteral("Заменить"), this);
        ReplaceBtn->setObjectName(QStringLiteral("ReplaceBtn"));
        ReplaceAllBtn = new QPushButton(QStringLiteral("Заменить все"), this);
        ReplaceAllBtn->setObjectName(QStringLiteral("ReplaceAllBtn"));
        auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
        grid->addWidget(new QLabel(QStringLiteral("Найти:"), this), 0, 0);
        grid->addWidget(FindText, 0, 1);
        grid->addWidget(ReplaceLabel, 1, 0);
        grid->addWidget(ReplaceText, 1, 1);
        grid->addWidget(MatchCase, 2, 0, 1, 2);
        grid->addWidget(WholeCell, 3, 0, 1, 2);
        grid->addWidget(Backward, 4, 0, 1, 2);
        auto* buttons = new QVBoxLayout;
        for (QPushButton* b : {FindNextBtn, ReplaceBtn, ReplaceAllBtn, close}) {
            // QDialog makes its push buttons auto-default, and Enter would press the one with the
            // focus. With that off, Enter stays with FindNextBtn, the default button set below.
            b->setAutoDefault(false);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        grid->addLayout(buttons, 0, 2, 5, 1);
        FindNextBtn->setDefault(true);
        connect(FindNextBtn, &QPushButton::clicked, this, ui::Guard([this] {
            // Replace mode hides the Backward box but leaves its tick, so a tick made in find mode
            // must not count there: !true || true gives forward.
            m_owner->FindNext(FindText->text(), !Backward->isChecked() || m_replace, MatchCase->isChecked(),
                              WholeCell->isChecked());
        }));
        // Both replace buttons work once on the reminder found.
        for (QPushButton* b : {ReplaceBtn, ReplaceAllBtn})
            connect(b, &QPushButton::clicked, this, ui::Guard([this] {
                m_owner->ReplaceSelected(FindText->text(), ReplaceText->text(), MatchCase->isChecked());
            }));
        // Hiding keeps the dialog and what was typed in it; findDialog() shows the same object
        // again.
        connect(close, &QPushButton::clicked, this, &QDialog::hide);
    }

    // Turns the one dialog into find or replace by showing and hiding widgets. The mode is
    // remembered because the find button reads it for its direction.
    void setReplace(bool replace)
    {
        m_replace = replace;
        setWindowTitle(replace ? QStringLiteral("Заменить") : QStringLiteral("Найти"));
        for (QWidget* w : {static_cast<QWidget*>(ReplaceLabel), static_cast<QWidget*>(ReplaceText),
                           static_cast<QWidget*>(ReplaceBtn), static_cast<QWidget*>(ReplaceAllBtn)})
            w->setVisible(replace);
        Backward->setVisible(!replace);
        // Hidden widgets take no room in the layout, so the window is fitted again after each
        // switch.
        adjustSize();
    }

    QLineEdit* FindText = nullptr;
    QLineEdit* ReplaceText = nullptr;
    QLabel* ReplaceLabel = nullptr;
    QCheckBox* MatchCase = nullptr;
    QCheckBox* WholeCell = nullptr;
    QCheckBox* Backward = nullptr;
    QPushButton* FindNextBtn = nullptr;
    QPushButton* ReplaceBtn = nullptr;
    QPushButton* ReplaceAllBtn = nullptr;

private:
    TRemForm* m_owner;
    bool m_replace = false;
};

namespace {

// The colours of the rows by type (once, weekly, monthly, yearly) and the
// two bands.
const QColor kTypeColours[] = {QColor(255, 255, 223), QColor(225, 255, 225), QColor(210, 233, 255),
                               QColor(255, 221, 221)};
const QColor kBands[] = {QColor(244, 249, 253), QColor(230, 238, 251)};

// Minutes since midnight, the sort key of the time column: 9 and 30 give 570. The fields are text,
// and toInt() makes 0 of what is not a number.
int minutesOf(const Reminder& r)
{
    return r.Time_H.toInt() * 60 + r.Time_M.toInt();
}

}  // namespace

// ---- The lists -------------------------------------------------------------------------

void TRemForm::LoadReminders()
{
    // Rebuilds what depends on the file: m_all in full, m_shown through the filter, the counts and
    // the grid. The poll walks m_all, so the timer is stopped first. References into m_all or
    // m_shown are dead after this call.
    m_timer->stop();
    m_all.clear();
    m_shown.clear();
    std::fill(std::begin(m_counts), std::end(m_counts), 0);
    ReminderFile file(eventsPath());
    const bool exists = file.exists();
    if (exists) {
        try {
            m_all = file.ReadAll();
        } catch (const IniError&) {
            // An unreadable file counts as an empty one: the lists stay empty, but exists is still
            // true, so the timer starts again at the end.
            m_all.clear();
        }
    }
    const int filter = FilterEdit->currentIndex();
    for (const Reminder& r : m_all) {
        // The filter's index is compared with the type itself: 0 lets all types through, 2 only
        // type 2. Entries without a type stay in m_all but are neither shown nor counted.
        if (!r.HasType || (filter > 0 && r.RemType != filter))
            continue;
        m_shown.append(r);
        // The range test guards the array index: a type outside Once to Yearly may be shown, but
        // it has no counter.
        if (r.RemType >= rem::Once && r.RemType <= rem::Yearly)
            ++m_counts[r.RemType - 1];
    }
    // The numbers follow the filter, since only rows that went into m_shown were counted.
    for (int i = 0; i < 4; ++i)
        StatusBarItem[i]->setText(m_lang.text(QStringLiteral("StatusBarItem%1").arg(i + 1)) + u' '
                                  + QString::number(m_counts[i]));
    fillGrid();
    // The sort mark appears from two rows up, the same limit from which SortBy() does anything.
    Grid->horizontalHeader()->setSortIndicatorShown(m_shown.size() >= 2);
    Grid->resizeColumnsToContents();
    Grid->horizontalHeader()->setStretchLastSection(true);
    // Without a file there is nothing to poll, and the timer rests until a later load finds one.
    if (exists)
        m_timer->start();
}

// Draws m_shown row for row in its present order, so callers change the list or the colour mode
// first and call this after. Each of the four cells gets an item; FindNext() relies on that when
// it reads item(row, c) without a test.
void TRemForm::fillGrid()
{
    Grid->clearContents();
    Grid->setRowCount(int(m_shown.size()));
    QFont bold = Grid->font();
    bold.setBold(true);
    for (int row = 0; row < m_shown.size(); ++row) {
        const Reminder& r = m_shown[row];
        const QString cells[4] = {m_lang.typeCaption(r.RemType), r.Title.isEmpty() ? QStringLiteral("-") : r.Title,
                                  r.Text, r.timeText()};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The key travels with the row, apart from what it shows.
            item->setData(Qt::UserRole, r.Text);
            if (c == 2)
                item->setFont(bold);
            // ColorByType goes with mode 3, so a type without a colour of its own stays plain.
            // Mode 2 alternates by row number: rows 0 and 2 get the first band, row 1 the second.
            // Mode 1 sets no background.
            if (ColorByType && r.RemType >= rem::Once && r.RemType <= rem::Yearly)
                item->setBackground(kTypeColours[r.RemType - 1]);
            else if (m_settings.ColorMode == 2)
                item->setBackground(kBands[row % 2]);
            Grid->setItem(row, c, item);
        }
    }
    // A selection is kept by position, and after a sort or a reload that position may hold another
    // reminder, so it is dropped.
    Grid->clearSelection();
}

// Returns the key of the selected reminder, which is its text, or an empty string when no row is
// selected. All cells of a row carry the key, so it does not matter which selected item comes
// first.
QString TRemForm::SelectedText() const
{
    const QList<QTableWidgetItem*> items = Grid->selectedItems();
    return items.isEmpty() ? QString() : items.first()->data(Qt::UserRole).toString();
}

// Sorts m_shown only; m_all keeps the order in which the file was read. Asking for the same column
// again turns the direction round, while another column starts ascending.
void TRemForm::SortBy(int column)
{
    if (m_shown.size() < 2)
        return;
    // The timer may be at rest already, so it is started again below only if it was running here.
    const bool restart = m_timer->isActive();
    m_timer->stop();
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = column;
    const bool ascending = m_sortAscending;
    auto key = [this, column](const Reminder& r) {
        switch (column) {
        case 0:
            return m_lang.typeCaption(r.RemType);
        case 1:
            return r.Title;
        default:
            return r.Text;
        }
    };
    // The sort is stable, so rows that compare equal keep their former order: sorting by title and
    // then by type leaves the titles in order within each type.
    std::stable_sort(m_shown.begin(), m_shown.end(), [&](const Reminder& a, const Reminder& b) {
        // Times compare as numbers: 9:30 is 570 and 10:05 is 605, so the difference is -35 and
        // 9:30 comes first when ascending. The other columns compare as text without regard to
        // case.
        const int c = column == 3 ? minutesOf(a) - minutesOf(b) : key(a).compare(key(b), Qt::CaseInsensitive);
        // Descending tests c > 0 and not "not less", because equal rows must give false both ways
        // round, as std::stable_sort requires.
        return ascending ? c < 0 : c > 0;
    });
    fillGrid();
    Grid->horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (restart)
        m_timer->start();
}

// Mode 1 is plain, 2 is banded and 3 colours by type. The mode may come from the settings file and
// is used as an index below, so it is first brought into range: 7 becomes 3 and 0 becomes 1.
void TRemForm::ApplyColorMode(int mode)
{
    mode = qBound(1, mode, 3);
    m_settings.ColorMode = mode;
    ColorByType = mode == 3;
    // setChecked() does not emit triggered, so the action's handler does not call this method
    // again.
    ColorModeBtn[mode - 1]->setChecked(true);
    try {
        ReminderSettings::Write(settingsPath(), QStringLiteral("ColorMode"), mode);
    } catch (const IniError&) {
        // The look is kept for this run all the same.
    }
    fillGrid();
}

// Gives the title and the text equal shares of the width: a viewport of 720 less 150 leaves 570,
// so 285 each. The type column takes 100 of the 150 held back, and 50 remain for the time.
void TRemForm::ColSizeBtnClick()
{
    Grid->horizontalHeader()->setStretchLastSection(false);
    Grid->setColumnWidth(0, 100);
    const int half = qRound((Grid->viewport()->width() - 150) / 2.0);
    Grid->setColumnWidth(1, half);
    Grid->setColumnWidth(2, half);
}

// The first write that fails leaves the loop, so the columns after it are not written.
void TRemForm::saveColumnWidths()
{
    try {
        for (int c = 0; c < Grid->columnCount(); ++c)
            ReminderSettings::Write(settingsPath(), QStringLiteral("Col%1").arg(c), Grid->columnWidth(c));
    } catch (const IniError&) {
        // Widths are a comfort, not data.
    }
}

// 0 is the default for a width that was not stored, and such a column is left as it is.
void TRemForm::restoreColumnWidths()
{
    for (int c = 0; c < Grid->columnCount(); ++c) {
        const int w = ReminderSettings::ReadInteger(settingsPath(), QStringLiteral("Col%1").arg(c), 0);
        if (w > 0)
            Grid->setColumnWidth(c, w);
    }
}

// ---- File commands ---------------------------------------------------------------------

void TRemForm::ClearBtnClick()
{
    // The message boxes take markup (DelBtnClick() passes bold tags), so plain texts from the
    // language file are escaped before they are shown.
    if (!m_ctx.messages().AskQuestion(text("ConfirmCaption"), text("ConfirmDeleteAll").toHtmlEscaped()))
        return;
    stopSound();
    ReminderFile(eventsPath()).Clear();
    LoadReminders();
}

// Copies the events file to a name the user chooses. With no events file there is nothing to copy,
// and no dialog appears.
void TRemForm::SaveBtnClick()
{
    ReminderFile file(eventsPath());
    if (!file.exists())
        return;
    QString path = AskFileName(text("SaveBtn"), QStringLiteral("RMD (*.rmd)"), true);
    if (path.isEmpty())
        return;
    // The test ignores case: list.RMD stays as typed, while list becomes list.rmd and list.txt
    // becomes list.txt.rmd.
    if (!path.endsWith(QStringLiteral(".rmd"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".rmd");
        // The save dialog asked about the name as typed; the file the
        // extension makes of it is asked about here.
        if (QFileInfo::exists(path)
            && !m_ctx.messages().AskQuestion(
                text("ReplaceCaption"), text("ReplaceFile").arg(QFileInfo(path).fileName()).toHtmlEscaped()))
            return;
    }
    try {
        file.CopyTo(path);
    } catch (const IniError& e) {
        m_ctx.messages().ShowInformation(QStringLiteral("Ошибка"), e.message().toHtmlEscaped());
    }
}

void TRemForm::OpenBtnClick()
{
    // Yes leads to saving and ends the command there; the import below is reached by No, or
    // without a question when no rows are shown.
    if (!m_shown.isEmpty()
        && m_ctx.messages().AskQuestion(text("OpenConfirmCaption"), text("OpenConfirm").toHtmlEscaped())) {
        // The reminders are saved first; the import is started again after.
        SaveBtnClick();
        return;
    }
    const QString path = AskFileName(text("OpenBtn"), QStringLiteral("RMD (*.rmd)"), false);
    if (path.isEmpty())
        return;
    try {
        ReminderFile(eventsPath()).ReplaceFrom(path);
    } catch (const IniError& e) {
        m_ctx.messages().ShowInformation(QStringLiteral("Ошибка"), e.message().toHtmlEscaped());
        return;
    }
    // The marks belong to the texts of the replaced file. An imported reminder with the same text
    // must not be held back by them today.
    m_alerted.clear();
    LoadReminders();
}

// ---- Sounds ---------------------------------------------------------------------------

void TRemForm::OpenWaveBtnClick()
{
    stopSound();
    const QString path =
        AskFileName(text("OpenWaveBtn"), QStringLiteral("MP3 - WAVE - MIDI (*.wav *.mp3 *.mid)"), false);
    if (path.isEmpty())
        return;
    QString name;
    try {
        name = ReminderSounds(m_ctx.env().WorkDir, m_ctx.env().ProgramDir).CopyIn(path);
    } catch (const std::runtime_error& e) {
        m_ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QString::fromStdString(e.what()).toHtmlEscaped());
        return;
    }
    // The list is read again first and puts the former choice back, so the newly copied sound has
    // to be chosen after it.
    fillSoundList();
    setSound(name);
}

// The button is a switch on m_playing. ShowReminderAlert() sets that state too, so the button also
// silences the sound of an alert.
void TRemForm::PlayBtnClick()
{
    if (m_playing) {
        stopSound();
        return;
    }
    const QString name = WaveEdit->currentIndex() > 0 ? WaveEdit->currentText() : QString();
    const QString path = ReminderSounds(m_ctx.env().WorkDir, m_ctx.env().ProgramDir).PathOf(name);
    // The button turns to "stop" only when the player reports that it has started; otherwise it
    // stays as it was.
    if (!path.isEmpty() && m_sound->play(path))
        setPlayState(true);
}

// The player emits no finished() after stop(), so the state and the button are reset here
// directly.
void TRemForm::stopSound()
{
    if (m_sound)
        m_sound->stop();
    setPlayState(false);
}

void TRemForm::setPlayState(bool playing)
{
    m_playing = playing;
    PlayBtn->setText(playing ? QStringLiteral("■") : QStringLiteral("▶"));
    PlayBtn->setToolTip(text(playing ? "StopBtn" : "PlayBtn"));
}

void TRemForm::ShowAlertBtnClick()
{
    AlertWnd->ShowAlerts();
}

void TRemForm::ToolBarShowBtnClick(bool shown)
{
    ToolBar->setVisible(shown);
    // The bar has already changed, so a failed write only means that the choice is not stored for
    // the next run.
    try {
        ReminderSettings::Write(settingsPath(), QStringLiteral("ToolBarShow"), shown ? 1 : 0);
    } catch (const IniError&) {
    }
}

// ---- Find and replace -------------------------------------------------------------------

void TRemForm::findDialog(bool replace)
{
    // Made at first use and then kept, so find and replace share one dialog and the text typed in
    // it.
    if (!m_find)
        m_find = new TReminderFindDialog(this);
    m_find->setReplace(replace);
    m_find->show();
    m_find->raise();
    m_find->FindText->setFocus();
}

bool TRemForm::FindNext(const QString& find, bool forward, bool matchCase, bool wholeCell)
{
    if (find.isEmpty() || Grid->rowCount() == 0)
        return false;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int rows = Grid->rowCount();
    const int current = Grid->currentRow();
    for (int step = 1; step <= rows; ++step) {
        // With no current row currentRow() is -1: forward then begins at row 0, and backward
        // counts down from rows, so 5 rows begin at 4. From row 2 of 5, forward visits 3 and 4 and
        // ends at 5; the search does not wrap round.
        const int row = forward ? current + step : (current < 0 ? rows : current) - step;
        if (row < 0 || row >= rows)
            break;
        for (int c = 0; c < Grid->columnCount(); ++c) {
            const QString cell = Grid->item(row, c)->text();
            const bool hit = wholeCell ? cell.compare(find, cs) == 0 : cell.contains(find, cs);
            if (hit) {
                // The hit becomes the current cell, so the next call goes on from this row;
                // further hits within the same row are passed over.
                Grid->setCurrentCell(row, c);
                Grid->selectRow(row);
                return true;
            }
        }
    }
    m_ctx.messages().ShowInformation(windowTitle(), text("SearchFinished").toHtmlEscaped());
    return false;
}

void TRemForm::ReplaceSelected(const QString& find, const QString& with, bool matchCase)
{
    const QString key = SelectedText();
    const auto it = std::find_if(m_all.cbegin(), m_all.cend(), [&key](const Reminder& r) { return r.Text == key; });
    if (key.isEmpty() || it == m_all.cend() || find.isEmpty())
        return;
    // This has to be a copy: LoadReminders() below empties m_all, and r is still needed after it
    // to find the row again.
    Reminder r = *it;
    ReminderFile file(eventsPath());
    const QString title = ReplaceFirst(r.Title, find, with, matchCase);
    const QString textValue = ReplaceFirst(r.Text, find, with, matchCase);
    // The new title is stored under the old key before the text is looked at, so it stays even
    // when the new text is refused below.
    if (title != r.Title) {
        r.Title = title;
        Reminder stored = r;
        stored.Text = key;
        file.Write(stored);
    }
    // The text is the key, and an empty key stands for "nothing selected" elsewhere, so a
    // replacement that would empty the text is ignored.
    if (textValue != r.Text && !textValue.isEmpty()) {
        // Texts that differ only in case count as taken. The reminder itself is left out by its
        // exact text, so "Call Bank" may become "Call bank".
        const bool taken = std::any_of(m_all.cbegin(), m_all.cend(), [&](const Reminder& o) {
            return o.Text != key && o.Text.compare(textValue, Qt::CaseInsensitive) == 0;
        });
        if (taken) {
            showProblems({QStringLiteral("RemindExists")});
        } else {
            // The reminder moves to the key of its new text; its Last stays
            // behind.
            Reminder moved = r;
            moved.Text = textValue;
            moved.Last.clear();
            moved.Postponed.clear();
            file.Erase(key);
            file.Write(moved, true);
            r.Text = textValue;
        }
    }
    LoadReminders();
    // r.Text is the new key after a move and the old one otherwise, so the same reminder is
    // selected again. If the filter hides it, no row matches.
    for (int row = 0; row < Grid->rowCount(); ++row)
        if (Grid->item(row, 2)->data(Qt::UserRole).toString() == r.Text)
            Grid->selectRow(row);
}

// ---- The poll and its alerts ---------------------------------------------------------------

bool TRemForm::Polling() const
{
    return m_timer->isActive();
}

void TRemForm::TimerTimer()
{
    // An unset PollAllowed counts as consent. A refusal leaves the timer running, so the question
    // is put again at the next tick.
    if (PollAllowed && !PollAllowed())
        return;
    m_timer->stop();
    const QDateTime now = m_ctx.clock().now();
    const QString today = ReminderDateText(now.date());
    for (const Reminder& r : m_all) {
        const ReminderDue due = ReminderRules::Due(r, now, m_settings.Counts);
        // m_alerted holds the reminders whose alert could not be recorded in the file. They are
        // held back while the stored day is today and may come again the next day.
        if (!due || m_alerted.value(r.Text.toLower()) == today)
            continue;
        // One alert is shown per tick, and further due reminders wait for later ones. The return
        // is also needed because ShowReminderAlert() reloads m_all, after which r and the loop's
        // iterators are no longer valid.
        ShowReminderAlert(r, due);
        return;
    }
    // The timer was stopped above, so it must be started again here when nothing was due. If the
    // file has gone, it rests until a later load.
    if (ReminderFile(eventsPath()).exists())
        m_timer->start();
}

void TRemForm::ShowReminderAlert(const Reminder& r, ReminderDue due)
{
    const QDateTime now = m_ctx.clock().now();
    if (m_settings.KeepAlertWhileSound)
        AlertWnd->setAutoHide(false);
    if (r.Sound.isEmpty()) {
        AlertWnd->setAutoHide(false);
    } else {
        const QString path = ReminderSounds(m_ctx.env().WorkDir, m_ctx.env().ProgramDir).PathOf(r.Sound);
        if (!path.isEmpty() && m_sound->play(path))
            setPlayState(true);
    }
    // The alert is built before the file is changed and keeps what it needs itself, since a
    // once-only reminder is erased just below.
    const ReminderAlert alert = BuildReminderAlert(r, due, now, m_lang);
    try {
        ReminderFile file(eventsPath());
        // Each branch records that the alert was given. The postponement is tested first, so for a
        // postponed alert neither Erase() nor SetLast() is called here, whatever its type.
        if (due.postponed)
            file.ClearPostponed(r.Text);
        else if (r.RemType == rem::Once)
            file.Erase(r.Text);
        else
            file.SetLast(r.Text, now.date());
    } catch (const IniError&) {
        // A file that cannot be written must not bring the alert back every
        // second: it is kept from coming again today in this run.
        m_alerted.insert(r.Text.toLower(), ReminderDateText(now.date()));
    }
    AlertWnd->AddAlert(alert);
    // r refers into m_all, which this call empties, so nothing after it may use r.
    LoadReminders();
    if (!m_timer->isActive() && ReminderFile(eventsPath()).exists())
        m_timer->start();
}

void TRemForm::ApplyAlertAction(Postponement p, const ReminderAlert& alert)
{
    // The postponement counts from the moment of the click, not from the time the alert appeared.
    const QDateTime at = PostponedMoment(p, m_ctx.clock().now());
    try {
        // Text and title are taken from the alert because a once-only reminder may have left the
        // file when its alert was shown.
        ReminderFile(eventsPath()).Postpone(alert.Text, alert.Title, at);
    } catch (const IniError& e) {
        m_ctx.messages().ShowInformation(QStringLiteral("Ошибка сохранения"), e.message().toHtmlEscaped());
        return;
    }
    // A mark from today would make TimerTimer() pass over the postponed reminder, so it is
    // removed.
    m_alerted.remove(alert.Text.toLower());
    LoadReminders();
}

void TRemForm::DeleteFromAlert(const ReminderAlert& alert)
{
    // The poll goes on while the question waits, and the alerts it adds
    // may move the one asked about: its key is taken first.
    const QString key = alert.Text;
    ReminderFile file(eventsPath());
    // A once-only reminder may have been erased when its alert came; then there is nothing to
    // delete and no question is asked.
    if (!file.Find(key))
        return;
    if (!m_ctx.messages().AskQuestion(text("ConfirmCaption"), text("ConfirmDelete").toHtmlEscaped()))
        return;
    stopSound();
    file.Erase(key);
    LoadReminders();
}

}  // namespace kv
