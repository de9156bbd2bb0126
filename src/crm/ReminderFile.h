// The reminders of the reminder centre: the file Events.rem in the data
// folder, shared by the workstations that use that folder. One INI section a
// reminder (windows-1251, as older installations wrote it); the section's
// name is the reminder's text, which is its key: two reminders never have
// the same text (compared without regard to case).
//
// A text may hold what an INI section name cannot ("]", a line break, blanks
// at its ends, a character windows-1251 lacks): such characters are written
// as "%" and two hexadecimal digits ("%5D", "%0A", "%25" for "%" itself) or
// "%u" and four ("%u263A"), and read back as they were. Any other "%" of a
// name reads as itself, so the files of older installations read unchanged.
// The title and the sound are written the same way.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// The kinds of reminder (RemType).
namespace rem {
inline constexpr int Once = 1;
inline constexpr int Weekly = 2;
inline constexpr int Monthly = 3;
inline constexpr int Yearly = 4;
}  // namespace rem

struct Reminder {
    QString Text;        // the message; the reminder's key
    QString Title;
    bool HasType = false;  // the section has a RemType line (else it is never shown)
    int RemType = 0;     // 1-4; anything else: no type, never due
    QString Date;        // once: the day, "dd.MM.yyyy"
    QString DayOfWeek;   // weekly: "0" Monday ... "6" Sunday
    QString DayOfMonth;  // monthly and yearly: "1" ... "31"
    QString Month;       // yearly: "0" January ... "11" December
    QString Time_H = QStringLiteral("0");
    QString Time_M = QStringLiteral("0");
    QString Sound;       // a file name without folder, or ""
    QString Last;        // recurring: the day last alerted, "dd.MM.yyyy", or ""
    // A recurring reminder postponed from its alert: the moment it comes
    // again, "dd.MM.yyyy H:mm", or "" (it keeps its schedule meanwhile).
    QString Postponed;

    // "9:05": the time of day as the list shows it (0 for what is no number).
    QString timeText() const;
};

// The day as the file writes it ("dd.MM.yyyy"), and as it reads one (also
// "d.M.yy" and the ISO form); invalid when the text is no date.
QString ReminderDateText(const QDate& d);
QDate ParseReminderDate(const QString& text);
// "dd.MM.yyyy H:mm", and back; invalid when the text is no such moment.
QString ReminderMomentText(const QDateTime& at);
QDateTime ParseReminderMoment(const QString& text);

// The section name of a text and the text of a section name (see above).
QString EncodeReminderKey(const QString& text);
QString DecodeReminderKey(const QString& name);

class ReminderFile {
public:
    explicit ReminderFile(QString path);

    const QString& path() const { return m_path; }
    bool exists() const;

    // Every section in file order; a section repeating an earlier one's text
    // (without regard to case) has that one's values. A missing file is no
    // reminder.
    QList<Reminder> ReadAll() const;
    // The reminder of that text (without regard to case).
    std::optional<Reminder> Find(const QString& text) const;

    // Writes the reminder's section: Title, RemType, the keys of its type,
    // Time_H, Time_M, Sound; keys of other types that the section has stay.
    // clearLast empties Last and the postponement (the schedule changed).
    // Errors of the file raise IniError, leaving it as it was.
    void Write(const Reminder& r, bool clearLast = false);
    void Erase(const QString& text);
    // The alert of a recurring reminder: Last := the day, the postponement
    // gone (nothing when the file no longer has it); of a postponed one:
    // only the postponement gone.
    void SetLast(const QString& text, const QDate& day);
    void ClearPostponed(const QString& text);
    // Postpones the reminder of that text (and title) to the moment: a once
    // reminder (also one already erased by its alert) becomes a once
    // reminder at that moment; a recurring one keeps its schedule and comes
    // once more at that moment.
    void Postpone(const QString& text, const QString& title, const QDateTime& at);
    // "Удалить все": the file is removed.
    void Clear();
    // The file's bytes into another file (export), and another file's bytes
    // as the new file (import); the file stays whole when the other cannot be
    // read. Both raise IniError with the reason.
    void CopyTo(const QString& target) const;
    void ReplaceFrom(const QString& source);

private:
    QString sectionFor(const QString& text) const;

    QString m_path;
};

}  // namespace kv
