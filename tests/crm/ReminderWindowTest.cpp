/*
 * Checks the reminder window from entry through the stored file to the alert, with a clock set by
 * hand, recorded messages and a silent player in place of the real ones. Tests drive the poll by
 * calling TimerTimer(), and one call brings up one alert at most. The window keeps its own list,
 * so after a test writes to the file directly it must call LoadReminders() before the window knows
 * of it. A reminder's text is its key in the file, which is why changing the text moves the entry
 * and why two reminders cannot share one.
 */
#include "crm/ReminderFile.h"
#include "crm/windows/ReminderAlertUnit.h"
#include "crm/windows/ReminderSound.h"
#include "crm/windows/ReminderUnit.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/Windows1251.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"
#include "ui/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv;

namespace {

// Plays nothing; remembers what it was asked to play and ends on request.
class FakeSound : public ReminderSoundPlayer {
public:
    // Reports success without looking at the path, so from here on the window believes the sound
    // is running until stop() or end().
    bool play(const QString& path) override
    {
        played << path;
        on = true;
        return true;
    }
    // Stops without emitting finished(); only end() stands for a sound that ran out by itself.
    void stop() override { on = false; }
    bool playing() const override { return on; }
    // The flag is cleared before the signal, so that a handler asking playing() already gets
    // false.
    void end()
    {
        on = false;
        Q_EMIT finished();
    }
    QStringList played;
    bool on = false;
};

QDateTime at(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

}  // namespace

// The fixture needs no database: the reminder centre works from two temporary folders, the context
// and the file. The day is Monday, 4 March 2024, 9:30, which is why weekly reminders with day 0
// are due at once.
class ReminderCentre : public ::testing::Test {
protected:
    // The context is completed before the window is built, since the window reads its folder and
    // settings at construction. A test that changes either has to build the window again.
    void SetUp() override
    {
        QFile::copy(QDir(qEnvironmentVariable("KV_PROGRAM_DIR")).filePath(QStringLiteral("Russian.lng")),
                    QDir(program.path()).filePath(QStringLiteral("Russian.lng")));
        ctx.env().ProgramDir = program.path() + u'/';
        ctx.env().WorkDir = data.path() + u'/';
        ctx.setClock(clock);
        ctx.setMessages(messages);
        // Turns an error the program would report into a test failure. The reporter belongs to the
        // whole application, so it is set again for each test.
        ui::SetApplicationErrorReporter([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
        form = std::make_unique<TRemForm>(ctx);
        auto player = std::make_unique<FakeSound>();
        // The window owns the player; this pointer only lets tests look inside it. It is void once
        // the window is rebuilt, until another player is installed.
        sound = player.get();
        form->setSoundPlayer(std::move(player));
    }
    // The window goes first, before the messages, the clock and the temporary folders it works
    // with.
    void TearDown() override { form.reset(); }

    QString events() const { return QDir(data.path()).filePath(QStringLiteral("Events.rem")); }
    // A new reader for each call, so tests see what is on disk now and not what the window
    // remembers.
    ReminderFile file() const { return ReminderFile(events()); }
    void write(const Reminder& r) { ReminderFile(events()).Write(r); }
    QStringList shownTexts() const
    {
        QStringList out;
        for (int r = 0; r < form->Grid->rowCount(); ++r)
            out << form->Grid->item(r, 2)->text();
        return out;
    }
    // Compares the text stored under the user role, which is the reminder's key, while
    // shownTexts() reads what the cell displays.
    bool select(const QString& text)
    {
        for (int r = 0; r < form->Grid->rowCount(); ++r)
            if (form->Grid->item(r, 2)->data(Qt::UserRole).toString() == text) {
                // The current cell and the selected row are separate things in Qt, so both are set
                // to leave no doubt about which reminder an action concerns.
                form->Grid->setCurrentCell(r, 2);
                form->Grid->selectRow(r);
                return true;
            }
        return false;
    }
    // The default date is the fixture's today. Hours and minutes are stored as plain numbers
    // without a leading zero, as in 8 and 5 for 8:05.
    Reminder once(const QString& text, int h, int m, const QString& date = QStringLiteral("04.03.2024"))
    {
        Reminder r;
        r.Text = text;
        r.Title = QStringLiteral("Заголовок");
        r.HasType = true;
        r.RemType = rem::Once;
        r.Date = date;
        r.Time_H = QString::number(h);
        r.Time_M = QString::number(m);
        return r;
    }

    // Destruction runs from the bottom up, so the window goes before the messages, clock, folders
    // and context.
    AppContext ctx;
    test::TempDir data, program;
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(at(2024, 3, 4, 9, 30));
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TRemForm> form;
    FakeSound* sound = nullptr;
};

// One reminder goes through its whole life: refused, stored, retitled, moved in time, renamed.
// Then two further entries try the limits of time and uniqueness.
TEST_F(ReminderCentre, NewChangeAndDeleteThroughTheEditor)
{
    form->show();
    EXPECT_FALSE(form->EditorOpen());
    EXPECT_EQ(form->NewSingleBtn->text(), "Однократное");
    form->NewWeeklyBtn->trigger();
    ASSERT_TRUE(form->EditorOpen());
    EXPECT_EQ(form->TitleEdit->text(), "Еженедельное напоминание");
    EXPECT_TRUE(form->DaysEdit->isVisibleTo(form.get()));
    EXPECT_FALSE(form->DateEdit->isVisibleTo(form.get()));
    // Nothing typed: every problem in one message, nothing stored.
    form->TitleEdit->clear();
    form->ReadyBtn->click();
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].title, "Ошибка заполнения");
    // The three problems are gathered into one message: a new weekly reminder starts with no text
    // and no day, and the title was just cleared.
    EXPECT_EQ(messages->shown[0].html,
              "Не заполнен заголовок напоминания.<br>Не заполнен текст напоминания.<br>Не указан день недели.");
    EXPECT_FALSE(file().exists());

    form->TitleEdit->setText(QStringLiteral("Планёрка <i>"));
    // The text becomes a section name in the file, where square brackets mark the borders, so it
    // must be stored in a way that brings both brackets back.
    form->RemindEdit->setText(QStringLiteral("Отчёт ]за неделю["));
    form->DaysEdit->setCurrentIndex(0);
    form->HEdit->setValue(10);
    form->MEdit->setValue(5);
    form->ReadyBtn->click();
    EXPECT_FALSE(form->EditorOpen());
    EXPECT_EQ(shownTexts(), QStringList{"Отчёт ]за неделю["});
    // The hour 10 and minute 5 are shown as 10:05: the minute is padded to two digits.
    EXPECT_EQ(form->Grid->item(0, 3)->text(), "10:05");
    EXPECT_EQ(form->StatusBarItem[1]->text(), "Еженедельных: 1");
    // Polling starts with the first reminder; clearing the list later stops it again.
    EXPECT_TRUE(form->Polling());

    // Changing the title keeps Last; changing the hour empties it.
    file().SetLast(QStringLiteral("Отчёт ]за неделю["), QDate(2024, 3, 4));
    form->LoadReminders();
    ASSERT_TRUE(select(QStringLiteral("Отчёт ]за неделю[")));
    form->ChangeBtn->trigger();
    ASSERT_TRUE(form->EditorOpen());
    EXPECT_EQ(form->DaysEdit->currentIndex(), 0);
    // The list is locked while the editor is open, so the selection cannot move away from the
    // reminder being changed.
    EXPECT_FALSE(form->Grid->isEnabled());
    form->TitleEdit->setText(QStringLiteral("Новый заголовок"));
    form->ReadyBtn->click();
    EXPECT_EQ(file().Find(QStringLiteral("Отчёт ]за неделю["))->Last, "04.03.2024");
    ASSERT_TRUE(select(QStringLiteral("Отчёт ]за неделю[")));
    form->ChangeBtn->trigger();
    form->HEdit->setValue(11);
    form->ReadyBtn->click();
    // Last is the day of the latest alert and keeps a reminder from coming twice that day. Moved
    // from 10:05 to 11:05 it is due again today, so the mark must go; a new title does not alter
    // the schedule and leaves it.
    EXPECT_TRUE(file().Find(QStringLiteral("Отчёт ]за неделю["))->Last.isEmpty());
    // A new text moves the reminder to a new key.
    ASSERT_TRUE(select(QStringLiteral("Отчёт ]за неделю[")));
    form->ChangeBtn->trigger();
    form->RemindEdit->setText(QStringLiteral("Отчёт"));
    // setText() emits no textEdited(), which Qt reserves for typing, so the test sends the signal
    // itself.
    Q_EMIT form->RemindEdit->textEdited(form->RemindEdit->text());
    form->ReadyBtn->click();
    EXPECT_EQ(shownTexts(), QStringList{"Отчёт"});
    // One entry in the file shows that the old key was removed and not left beside the new one.
    EXPECT_EQ(file().ReadAll().size(), 1);

    // A once reminder one minute too early is refused, at this minute taken.
    form->NewSingleBtn->trigger();
    // The title is already filled in by the chosen type and the date is today, so only text and
    // time are given. With the clock at 9:30, 9:29 has passed and 9:30 has not.
    form->RemindEdit->setText(QStringLiteral("Сейчас"));
    form->HEdit->setValue(9);
    form->MEdit->setValue(29);
    form->ReadyBtn->click();
    EXPECT_EQ(messages->last(), "Время напоминания уже прошло.");
    form->MEdit->setValue(30);
    form->ReadyBtn->click();
    EXPECT_EQ(file().ReadAll().size(), 2);
    // The same text in another type is refused even when the filter hides it.
    form->FilterEdit->setCurrentIndex(1);
    EXPECT_EQ(shownTexts(), QStringList{"Сейчас"});
    form->NewMonthlyBtn->trigger();
    // The text differs from the stored one in its first letter's case, so the comparison has to
    // ignore case.
    form->RemindEdit->setText(QStringLiteral("отчёт"));
    form->ReadyBtn->click();
    EXPECT_EQ(messages->last(), "Напоминание с таким текстом уже существует.");
    // The refused editor is still open and must be closed before the list can be used again.
    form->CancelBtn->click();

    messages->answers = {true};
    ASSERT_TRUE(select(QStringLiteral("Сейчас")));
    form->DelBtn->trigger();
    EXPECT_EQ(messages->shown.last().title, "Подтверждение удаления");
    EXPECT_FALSE(file().Find(QStringLiteral("Сейчас")));
    form->FilterEdit->setCurrentIndex(0);
    EXPECT_EQ(shownTexts(), QStringList{"Отчёт"});
}

// Months are chosen by a zero-based index: 1 is February and 3 is April. A yearly reminder names
// no year, so February has to offer the 29th for leap years.
TEST_F(ReminderCentre, YearlyFebruaryAllowsThe29th)
{
    form->NewYearlyBtn->trigger();
    EXPECT_EQ(form->MonthEdit->currentIndex(), -1);
    form->MonthEdit->setCurrentIndex(1);
    EXPECT_EQ(form->DayOfM->maximum(), 29);
    form->MonthEdit->setCurrentIndex(3);
    EXPECT_EQ(form->DayOfM->maximum(), 30);
}

TEST_F(ReminderCentre, ChangingAYearlyReminderLimitsTheDayToItsMonthAfterAMonthlyOne)
{
    Reminder february = once(QStringLiteral("Годовой отчёт"), 10, 0);
    february.RemType = rem::Yearly;
    february.Date.clear();
    // Stored months count from zero as well, so this is February.
    february.Month = QStringLiteral("1");
    february.DayOfMonth = QStringLiteral("20");
    write(february);
    Reminder monthly = once(QStringLiteral("Зарплата"), 10, 0);
    monthly.RemType = rem::Monthly;
    monthly.Date.clear();
    monthly.DayOfMonth = QStringLiteral("31");
    write(monthly);
    form->LoadReminders();
    form->show();
    // The monthly reminder in the middle raises the limit to 31. The second visit to February
    // shows that the limit comes down to 29 again and does not linger from the last edit.
    for (const QString& text : {february.Text, monthly.Text, february.Text}) {
        ASSERT_TRUE(select(text));
        form->ChangeBtn->trigger();
        ASSERT_TRUE(form->EditorOpen());
        if (text == february.Text) {
            EXPECT_EQ(form->MonthEdit->currentIndex(), 1);
            EXPECT_EQ(form->DayOfM->maximum(), 29) << "February";
            EXPECT_EQ(form->DayOfM->value(), 20);
        } else {
            EXPECT_EQ(form->DayOfM->maximum(), 31);
            EXPECT_EQ(form->DayOfM->value(), 31);
        }
        form->CancelBtn->click();
    }
    // The day typed past February's end stays within it.
    ASSERT_TRUE(select(february.Text));
    form->ChangeBtn->trigger();
    // A spin box cuts a value to its range, so 31 becomes 29 before it is stored.
    form->DayOfM->setValue(31);
    form->ReadyBtn->click();
    EXPECT_EQ(file().Find(february.Text)->DayOfMonth, "29");
}

// Follows two reminders due at the same minute through alerting, postponing and deleting. The
// order of the steps counts, as later ones rely on which alert is current and on what the clock
// was last set to.
TEST_F(ReminderCentre, ThePollAlertsPostponesAndDeletes)
{
    bool signedIn = false;
    // The hook is asked at poll time and refers to the local flag, so changing the flag is enough
    // to sign the user in.
    form->PollAllowed = [&signedIn] { return signedIn; };
    Reminder first = once(QStringLiteral("<b>Позвонить</b> \"Ромашке\" ]\nсрочно"), 9, 30);
    // A sound is accepted only as a plain file name. This one contains folders, so it is not
    // played, while the alert itself still comes.
    first.Sound = QStringLiteral("../../etc/звонок.wav");
    write(first);
    Reminder weekly;
    weekly.Text = QStringLiteral("Еженедельное");
    weekly.Title = QStringLiteral("Планёрка");
    weekly.HasType = true;
    weekly.RemType = rem::Weekly;
    weekly.DayOfWeek = QStringLiteral("0");
    weekly.Time_H = QStringLiteral("9");
    weekly.Time_M = QStringLiteral("30");
    weekly.Sound = QStringLiteral("звонок.wav");
    write(weekly);
    // An empty file will do: the window needs it to exist, and the fake player does not read it.
    QFile wav(QDir(data.path()).filePath(QStringLiteral("звонок.wav")));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.close();
    form->LoadReminders();

    // Nobody signed in: nothing yet.
    form->TimerTimer();
    EXPECT_EQ(form->AlertWnd->count(), 0);
    signedIn = true;
    form->TimerTimer();
    ASSERT_EQ(form->AlertWnd->count(), 1);
    const ReminderAlert* a = form->AlertWnd->Current();
    EXPECT_EQ(a->Text, first.Text);
    EXPECT_EQ(a->Icon, 0);
    // The message is shown as rich text, so the tags in the reminder must be escaped, while the
    // alert keeps the raw text for looking it up in the file.
    EXPECT_TRUE(form->AlertWnd->Message->text().contains(QStringLiteral("&lt;b&gt;Позвонить&lt;/b&gt;")));
    EXPECT_FALSE(form->AlertWnd->autoHide());
    EXPECT_TRUE(sound->played.isEmpty());  // no plain name, no sound
    EXPECT_FALSE(file().Find(first.Text));  // a once reminder goes with its alert

    form->TimerTimer();
    ASSERT_EQ(form->AlertWnd->count(), 2);
    EXPECT_EQ(form->AlertWnd->Current()->Text, "Еженедельное");
    ASSERT_EQ(sound->played.size(), 1);
    EXPECT_EQ(sound->played[0], QDir(data.path()).filePath(QStringLiteral("звонок.wav")));
    EXPECT_EQ(file().Find(QStringLiteral("Еженедельное"))->Last, "04.03.2024");
    // Nothing is left to alert: the first reminder was erased with its alert, and the weekly one
    // has today in Last.
    form->TimerTimer();
    EXPECT_EQ(form->AlertWnd->count(), 2);

    // Postponing the weekly one by an hour keeps its schedule.
    form->AlertWnd->Menu->findChild<QAction*>(QStringLiteral("Aft1H"))->trigger();
    std::optional<Reminder> w = file().Find(QStringLiteral("Еженедельное"));
    EXPECT_EQ(w->RemType, rem::Weekly);
    // 9:30 plus an hour. The time goes into a separate field, so the weekly day and hour stay as
    // they were.
    EXPECT_EQ(w->Postponed, "04.03.2024 10:30");
    clock->set(at(2024, 3, 4, 10, 30));
    form->TimerTimer();
    ASSERT_EQ(form->AlertWnd->count(), 3);
    EXPECT_TRUE(form->AlertWnd->Current()->Due.postponed);
    // The postponement is used up by its alert; left in place, it would bring the reminder again
    // at the next poll.
    EXPECT_TRUE(file().Find(QStringLiteral("Еженедельное"))->Postponed.isEmpty());
    EXPECT_EQ(file().Find(QStringLiteral("Еженедельное"))->RemType, rem::Weekly);

    // The once reminder, already gone, comes back postponed past midnight to
    // the next day.
    form->AlertWnd->Step(-2);
    ASSERT_EQ(form->AlertWnd->Current()->Text, first.Text);
    clock->set(at(2024, 3, 4, 23, 30));
    // The reminder is no longer in the file, so it is written anew from the copy in the alert.
    // 23:30 plus an hour is 0:30 on the 5th, and the date has to move along with the time.
    form->AlertWnd->Menu->findChild<QAction*>(QStringLiteral("Aft1H"))->trigger();
    std::optional<Reminder> back = file().Find(first.Text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Date, "05.03.2024");
    EXPECT_EQ(back->timeText(), "0:30");
    // The clock still says 23:30 and the reminder is due at 0:30, so no alert is added.
    form->TimerTimer();
    EXPECT_EQ(form->AlertWnd->count(), 3);
    // Deleting from the alert asks first; an alert whose reminder is gone asks nothing.
    messages->answers = {true};
    form->AlertWnd->Menu->findChild<QAction*>(QStringLiteral("DelRemBtn"))->trigger();
    EXPECT_FALSE(file().Find(first.Text));
    const int asked = int(messages->shown.size());
    // The alert is still current although its reminder was deleted a moment ago, which is the case
    // of an alert with nothing left to delete.
    form->AlertWnd->Menu->findChild<QAction*>(QStringLiteral("DelRemBtn"))->trigger();
    EXPECT_EQ(messages->shown.size(), asked);
    // The alert window's own buttons touch only the alerts.
    form->AlertWnd->DeleteBtn->click();
    EXPECT_EQ(form->AlertWnd->count(), 2);
    EXPECT_TRUE(file().Find(QStringLiteral("Еженедельное")));
}

// A question that lets the poll go on while it waits for the answer, as the
// desktop's modal question does.
class QuestionWhilePolling : public test::RecordingMessages {
public:
    std::function<void()> whileAsked;
    // The hook runs before the answer is given, so the file and the alert list can change between
    // the click and the reply.
    bool AskQuestion(const QString& title, const QString& html) override
    {
        if (whileAsked)
            whileAsked();
        return RecordingMessages::AskQuestion(title, html);
    }
};

TEST_F(ReminderCentre, DeletingFromAnAlertWhileFurtherAlertsComeDeletesThatAlertsReminder)
{
    auto asking = std::make_shared<QuestionWhilePolling>();
    // The window was built with the other recorder, so this works because it takes the messages
    // from the context when it needs them.
    ctx.setMessages(asking);
    Reminder weekly;
    weekly.Text = QStringLiteral("Еженедельная планёрка");
    weekly.Title = QStringLiteral("Планёрка");
    weekly.HasType = true;
    weekly.RemType = rem::Weekly;
    weekly.DayOfWeek = QStringLiteral("0");
    weekly.Time_H = QStringLiteral("9");
    weekly.Time_M = QStringLiteral("30");
    write(weekly);
    // Missed once reminders that come one a second after it.
    const int missed = 40;
    for (int i = 0; i < missed; ++i)
        write(once(QStringLiteral("Пропущенное %1").arg(i), 8, 0));
    form->LoadReminders();
    form->TimerTimer();
    ASSERT_EQ(form->AlertWnd->count(), 1);
    ASSERT_EQ(form->AlertWnd->Current()->Text, weekly.Text);

    asking->answers = {true};
    // Each poll adds one alert while the question is open. The action must have fixed its reminder
    // before asking: whichever alert is current afterwards may be another, and a reference into a
    // growing list might no longer hold.
    asking->whileAsked = [this] {
        for (int i = 0; i < missed; ++i)
            form->TimerTimer();
    };
    form->AlertWnd->Menu->findChild<QAction*>(QStringLiteral("DelRemBtn"))->trigger();
    // The weekly alert plus forty missed ones: none is dropped or merged.
    EXPECT_EQ(form->AlertWnd->count(), 1 + missed);
    EXPECT_FALSE(file().Find(weekly.Text));
    // The missed reminders were erased by their own alerts and the weekly one by the answer, which
    // leaves nothing in the file.
    EXPECT_TRUE(file().ReadAll().isEmpty());
}

// Marking a reminder as alerted must change an existing entry only. If it created a missing one, a
// reminder deleted by somebody else would return with its next alert.
TEST_F(ReminderCentre, AReminderErasedElsewhereIsNotBroughtBackByItsAlert)
{
    Reminder weekly;
    weekly.Text = QStringLiteral("Планёрка по понедельникам");
    weekly.Title = QStringLiteral("Планёрка");
    weekly.HasType = true;
    weekly.RemType = rem::Weekly;
    weekly.DayOfWeek = QStringLiteral("0");
    weekly.Time_H = QStringLiteral("9");
    weekly.Time_M = QStringLiteral("30");
    write(weekly);
    // Not due until 18:00; it stays as the one entry the file should still hold.
    write(once(QStringLiteral("Другое"), 18, 0));
    form->LoadReminders();
    // Another workstation of the data folder deletes it; this one still
    // lists it and alerts it when it is due.
    file().Erase(weekly.Text);
    form->TimerTimer();
    ASSERT_EQ(form->AlertWnd->count(), 1);
    EXPECT_FALSE(file().Find(weekly.Text));
    EXPECT_EQ(file().ReadAll().size(), 1);
    // So its text can be used again.
    form->NewWeeklyBtn->trigger();
    form->RemindEdit->setText(weekly.Text);
    form->DaysEdit->setCurrentIndex(2);
    form->ReadyBtn->click();
    EXPECT_FALSE(form->EditorOpen());
    ASSERT_TRUE(file().Find(weekly.Text));
    EXPECT_EQ(file().Find(weekly.Text)->RemType, rem::Weekly);
}

TEST_F(ReminderCentre, AFileThatCannotBeWrittenDoesNotRepeatTheAlert)
{
    // A data folder so deep that its file is read and rewritten in place but
    // no new file fits beside it: every save of the file, which writes a new
    // file and puts it in the old one's place, fails, whoever runs the test.
    QString deep = data.path();
    // The target is the folder's length: 4094 less the 11 bytes of the file name, so 4083. Linux
    // allows paths of 4095 bytes, which leaves room for the file itself but not for a name two
    // characters longer.
    const int target = 4094 - int(QByteArray("/Events.rem").size());
    // Lengths are taken in UTF-8 bytes because the limit counts bytes. Each part has 200 letters,
    // below the usual 255 for one name. From 40 bytes, twenty parts of 201 give 4060, and the last
    // part fills the rest with 22 letters.
    while (deep.toUtf8().size() + 1 + 200 < target)
        deep += u'/' + QString(200, u'd');
    deep += u'/' + QString(target - int(deep.toUtf8().size()) - 1, u'e');
    ASSERT_TRUE(QDir().mkpath(deep));
    QFile f(deep + QStringLiteral("/Events.rem"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Monday at 9:00 is half an hour past, so the reminder is due at the first poll.
    f.write("[Weekly]\r\nTitle=t\r\nRemType=2\r\nDayOfWeek=0\r\nTime_H=9\r\nTime_M=0\r\n");
    f.close();
    ctx.env().WorkDir = deep + u'/';
    // Built again because the folder has changed. No player is installed this time, so the
    // fixture's sound pointer must not be used in this test.
    form = std::make_unique<TRemForm>(ctx);
    ASSERT_EQ(form->All().size(), 1);
    // Proves that saving really fails here; without it the test could pass on a system where the
    // long path is no obstacle.
    EXPECT_THROW(ReminderFile(deep + QStringLiteral("/Events.rem")).SetLast(QStringLiteral("Weekly"), clock->today()),
                 IniError);
    // The day of the alert cannot be stored, so the window has to remember it by itself, or each
    // poll would show the same alert again.
    for (int tick = 0; tick < 3; ++tick)
        form->TimerTimer();
    EXPECT_EQ(form->AlertWnd->count(), 1);
    EXPECT_TRUE(form->Polling());
    form.reset();
    QDir(data.path()).removeRecursively();
}

TEST_F(ReminderCentre, TheSoundEndHidesAnAlertThatWaitsForIt)
{
    QFile settings(QDir(data.path()).filePath(QStringLiteral("Settings.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Reminder]\nWaveLength=1\nAlertAutoHide=1\n");
    settings.close();
    // The settings file is read at construction, so the window is rebuilt after writing it and
    // gets a new fake player.
    form = std::make_unique<TRemForm>(ctx);
    auto player = std::make_unique<FakeSound>();
    sound = player.get();
    form->setSoundPlayer(std::move(player));
    Reminder r = once(QStringLiteral("Со звуком"), 9, 30);
    r.Sound = QStringLiteral("звонок.wav");
    write(r);
    // Here the sound lies in the program folder, while the poll test has it in the data folder:
    // both places are searched.
    QFile wav(QDir(program.path()).filePath(QStringLiteral("звонок.wav")));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.close();
    form->LoadReminders();
    form->TimerTimer();
    ASSERT_EQ(sound->played.size(), 1);
    EXPECT_TRUE(form->AlertWnd->isVisible());
    // Hiding is switched on in the settings but held back while the sound plays, so that the alert
    // does not vanish in the middle of it.
    EXPECT_FALSE(form->AlertWnd->autoHide());
    // Ended while fading in: it only stays.
    ASSERT_TRUE(form->AlertWnd->fading());
    sound->end();
    EXPECT_TRUE(form->AlertWnd->isVisible());
    EXPECT_EQ(form->PlayBtn->text(), "▶");
    // Ended once shown: it hides.
    form->AlertWnd->findChild<QPropertyAnimation*>()->stop();
    // Set by hand because nothing is played a second time; end() then reports another finished
    // sound.
    sound->on = true;
    sound->end();
    EXPECT_FALSE(form->AlertWnd->isVisible());
}

TEST_F(ReminderCentre, ExportImportClearFindReplaceAndSort)
{
    write(once(QStringLiteral("Бета"), 12, 0, QStringLiteral("05.03.2024")));
    write(once(QStringLiteral("Альфа"), 8, 5, QStringLiteral("05.03.2024")));
    form->LoadReminders();
    // Before any sorting the rows keep the order in which they were written.
    EXPECT_EQ(shownTexts(), (QStringList{"Бета", "Альфа"}));
    form->byRmdBtn->trigger();
    EXPECT_EQ(shownTexts(), (QStringList{"Альфа", "Бета"}));
    form->byTimeBtn->trigger();
    EXPECT_EQ(shownTexts(), (QStringList{"Альфа", "Бета"}));
    // Choosing the same order again reverses it: 8:05 before 12:00 becomes 12:00 before 8:05.
    form->byTimeBtn->trigger();
    EXPECT_EQ(shownTexts(), (QStringList{"Бета", "Альфа"}));

    const QString out = QDir(data.path()).filePath(QStringLiteral("копия"));
    // Takes the place of the file dialog. The name has no extension, so the export has to add it.
    form->AskFileName = [&out](const QString&, const QString&, bool) { return out; };
    form->SaveBtn->trigger();
    ASSERT_TRUE(QFile::exists(out + QStringLiteral(".rmd")));
    messages->answers = {true};
    form->ClearBtn->trigger();
    EXPECT_FALSE(file().exists());
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_FALSE(form->Polling());
    // An unreadable choice keeps what is there; a good one replaces it.
    form->AskFileName = [this](const QString&, const QString&, bool) {
        return QDir(data.path()).filePath(QStringLiteral("нет.rmd"));
    };
    form->OpenBtn->trigger();
    EXPECT_EQ(messages->shown.last().title, "Ошибка");
    form->AskFileName = [&out](const QString&, const QString&, bool) -> QString { return out + QStringLiteral(".rmd"); };
    form->OpenBtn->trigger();
    EXPECT_EQ(file().ReadAll().size(), 2);

    // Find: forward from the selection; the end is told.
    form->FilterEdit->setCurrentIndex(0);
    EXPECT_TRUE(form->FindNext(QStringLiteral("альфа"), true, false, false));
    EXPECT_EQ(form->SelectedText(), "Альфа");
    EXPECT_FALSE(form->FindNext(QStringLiteral("альфа"), true, true, false));
    EXPECT_EQ(messages->last(), "Поиск завершен.");
    // Replace: the title and the text of the selected reminder, once.
    ASSERT_TRUE(select(QStringLiteral("Альфа")));
    // In Альфа the letters ль become ЛЬ ], giving АЛЬ ]фа. The text is the key, so the entry moves
    // to a new one, the selection follows it, and the bracket must be stored properly again.
    form->ReplaceSelected(QStringLiteral("ль"), QStringLiteral("ЛЬ ]"), true);
    EXPECT_FALSE(file().Find(QStringLiteral("Альфа")));
    ASSERT_TRUE(file().Find(QStringLiteral("АЛЬ ]фа")));
    EXPECT_EQ(form->SelectedText(), "АЛЬ ]фа");
    // The colours by type.
    form->ColorModeBtn[2]->trigger();
    EXPECT_TRUE(form->ColorByType);
    EXPECT_EQ(form->Grid->item(0, 0)->background().color(), QColor(255, 255, 223));
}

TEST_F(ReminderCentre, ExportAsksBeforeReplacingTheFileItsExtensionNames)
{
    write(once(QStringLiteral("Альфа"), 8, 5, QStringLiteral("05.03.2024")));
    form->LoadReminders();
    // The save dialog asked about "копия"; the export writes "копия.rmd",
    // which holds another set.
    const QString out = QDir(data.path()).filePath(QStringLiteral("копия"));
    QFile kept(out + QStringLiteral(".rmd"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    // Compared byte for byte after the refusal, so even a harmless rewrite of the file would show.
    kept.write("[Другое]\n");
    kept.close();
    form->AskFileName = [&out](const QString&, const QString&, bool) { return out; };
    messages->answers = {false};
    form->SaveBtn->trigger();
    ASSERT_FALSE(messages->shown.isEmpty());
    EXPECT_EQ(messages->shown.last().kind, "question");
    // The question has to name the file that will really be replaced, with its extension, and not
    // the name that was typed.
    EXPECT_TRUE(messages->last().contains(QStringLiteral("копия.rmd")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("[Другое]\n"));
    kept.close();
    messages->answers = {true};
    form->SaveBtn->trigger();
    const auto copied = ReminderFile(out + QStringLiteral(".rmd")).ReadAll();
    // The old set is replaced and not added to: its entry is gone and only the exported reminder
    // remains.
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied.first().Text, "Альфа");
}

TEST_F(ReminderCentre, ShowingWithTag1KeepsWhatNewRemPrepared)
{
    // Tag has to be set before show(): with 1 the window keeps the prepared editor, with 0 showing
    // it closes the editor, as the second half checks.
    form->Tag = 1;
    form->NewRem(QStringLiteral("Позвонить: Ромашка"), QStringLiteral("+7 900"), at(2024, 3, 4, 15, 20));
    form->show();
    EXPECT_TRUE(form->EditorOpen());
    EXPECT_EQ(form->DateEdit->date(), QDate(2024, 3, 4));
    EXPECT_EQ(form->HEdit->value(), 15);
    form->hide();
    form->Tag = 0;
    form->show();
    EXPECT_FALSE(form->EditorOpen());
    // Hiding the window does not stop the poll.
    write(once(QStringLiteral("x"), 10, 0));
    form->LoadReminders();
    form->hide();
    EXPECT_TRUE(form->Polling());
}

// The program's player plays through the sound module beside the program:
// nothing of the reminder centre brings Qt Multimedia into the program.
TEST(ReminderSounds, TheDesktopPlayerNeedsNoAudioLibraryOfItsOwn)
{
    // Linux lists the libraries mapped into the process in this file, so the check needs that
    // system. It reads the list before a player is made, and so covers what the program loads at
    // start.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("libQt6Multimedia"));
    std::unique_ptr<ReminderSoundPlayer> player = MakeDesktopSoundPlayer();
    // A file that is not there plays nothing, and loads nothing.
    EXPECT_FALSE(player->play(QStringLiteral("/nonexistent/reminder.wav")));
    EXPECT_FALSE(player->playing());
    // Stopping when nothing was ever started has to be harmless, as the window may do so without
    // asking.
    player->stop();
}
