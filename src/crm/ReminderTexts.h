// What the reminder centre says and how it is set up: its captions and
// messages (Russian.lng beside the program, sections Reminder and Schedule),
// its settings (Settings.ini in the data folder, section Reminder), the alert
// messages, the checks of its editor, its replace rule and its sound files.
#pragma once

#include "crm/ReminderRules.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class ReminderLanguage {
public:
    // The texts of the file; a missing file or key gives empty texts.
    static ReminderLanguage Load(const QString& path);

    // A key of section Reminder.
    QString text(const QString& key) const;
    // The weekday 0 (Monday) ... 6 (Schedule: Day1 ... Day7).
    QString day(int index) const;
    // The month 0 (January) ... 11 (Month1 ... Month12).
    QString month(int index) const;
    // The caption of the "new" command of a type: once, weekly, monthly,
    // yearly; "" for another type.
    QString typeCaption(int type) const;
    QStringList days() const;
    QStringList months() const;

private:
    QHash<QString, QString> m_reminder;
    QHash<QString, QString> m_schedule;
};

struct ReminderSettings {
    int ColorMode = 1;           // 1 plain, 2 bands, 3 by type
    bool ToolBarShow = true;
    int DisplayTime = 3000;      // ms an alert stays when it hides itself
    bool AlertAutoHide = false;
    bool AlertAutoSize = false;
    bool AlertAutoDelete = false;
    int AlertAlphaEnd = 225;     // 0-255
    bool AlertGryphButtons = true;
    bool KeepAlertWhileSound = false;  // WaveLength not 0
    ReminderDayCounts Counts;

    static ReminderSettings Read(const QString& path);
    // Stores one integer of the section (ColorMode, ToolBarShow, Col0...).
    static void Write(const QString& path, const QString& key, int value);
    static int ReadInteger(const QString& path, const QString& key, int defaultValue);
};

// One alert: the reminder it is about (its key kept apart from the text
// shown), the HTML the alert window shows and its icon (0 due, 1 late or
// missed, 2 in advance).
struct ReminderAlert {
    QString Text;
    QString Title;
    int RemType = 0;
    ReminderDue Due;
    QString Html;
    int Icon = 0;
};

// The alert of a due reminder at `now`: the timing line, the type's header,
// the title and the text (title and text shown as they are, never read as
// HTML).
ReminderAlert BuildReminderAlert(const Reminder& r, ReminderDue due, const QDateTime& now,
                                 const ReminderLanguage& lang);

// What the editor holds when "Готово" is pressed.
struct ReminderDraft {
    int RemType = rem::Once;
    QString Title;
    QString Text;
    QDate Date;          // once; invalid when empty
    int DayOfWeek = -1;  // weekly, 0-6; -1 none chosen
    int DayOfMonth = 1;  // monthly and yearly
    int Month = -1;      // yearly, 0-11; -1 none chosen
    int Hour = 0;
    int Minute = 0;
    QString Sound;

    Reminder toReminder() const;
};

// The keys of the editor's problems, in the order they are told (EnterTitle,
// EnterText, RemindExists, EnterDate, EnterDay, EnterDateTime,
// EnterDayOfWeek, EnterMonth); changing is the text of the reminder being
// changed ("" for a new one).
QStringList ReminderProblems(const ReminderDraft& d, const QList<Reminder>& all, const QString& changing,
                             const QDateTime& now);

// The replace of the reminder centre: the part before the first occurrence
// of `find`, `with`, and at most 250 characters of the rest; the value as it
// is when `find` does not occur.
QString ReplaceFirst(const QString& value, const QString& find, const QString& with, bool matchCase);

// The sound files of the reminders: copied into the data folder (the program
// folder is never written); the program folder's own sounds are offered too.
// A reminder names its sound by a plain file name (no folder, not hidden) of
// a .wav, .mp3 or .mid file; any other name plays nothing.
class ReminderSounds {
public:
    ReminderSounds(QString dataDir, QString programDir);

    // The names of the sound files of both folders, by name, each once.
    QStringList Names() const;
    // The file a name plays (the data folder's first); "" when the name is
    // not a plain sound name or no such file exists.
    QString PathOf(const QString& name) const;
    // Copies a chosen file into the data folder under its own name (a file
    // already there of that name is replaced) and returns the name; a file
    // that lies there already is only named. Raises std::runtime_error
    // with the reason when it cannot be copied.
    QString CopyIn(const QString& source) const;

    static bool PlainName(const QString& name);

private:
    QString m_data;
    QString m_program;
};

}  // namespace kv
