/*
 * Turns reminders and their INI settings into what the user sees, and checks what the user enters.
 * The language and settings loaders read their files through one case-blind section lookup, and a
 * missing or unreadable file gives empty texts or default settings instead of an error. The alert
 * builder takes a reminder together with the kind that ReminderRules found for it and renders both
 * as HTML in the loaded language. The editor part validates a draft, which is then converted to a
 * Reminder for storage. The sound part resolves bare file names against the data folder first and
 * the program folder second.
 */
#include "crm/ReminderTexts.h"

#include "platform/db/TextColumns.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <stdexcept>

namespace kv {

namespace {

const QString kSection = QStringLiteral("Reminder");

// Gathers the values of a section into a hash with lower-cased keys, so every lookup must lower
// its key too. Sections whose names differ only in case are merged, and the first value met for a
// key wins: with "Day1=Mon" before "day1=Tue" the result is "Mon".
QHash<QString, QString> sectionOf(const QList<IniSection>& all, const QString& name)
{
    QHash<QString, QString> out;
    for (const IniSection& s : all) {
        if (s.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const auto& [k, v] : s.values)
            if (!out.contains(k.toLower()))
                out.insert(k.toLower(), v);
    }
    return out;
}

QString hm(const QTime& t)
{
    return t.toString(QStringLiteral("H:mm"));
}

// Shown as written: no mark-up of the user's text is read as such.
QString shownText(const QString& s)
{
    // Escaping comes first; done after the replacements it would turn the inserted <br> tags into
    // visible text.
    QString html = s.toHtmlEscaped();
    // The pair is replaced before the single characters, otherwise one Windows line end would give
    // two breaks.
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    html.replace(u'\n', QStringLiteral("<br>"));
    html.replace(u'\r', QStringLiteral("<br>"));
    return html;
}

// Lower case, because PlainName lowers a file's suffix before looking it up here.
const QStringList kSoundSuffixes = {QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("mid")};

}  // namespace

// ---- Language -------------------------------------------------------------------

ReminderLanguage ReminderLanguage::Load(const QString& path)
{
    ReminderLanguage lang;
    if (!QFileInfo::exists(path))
        return lang;
    try {
        const QList<IniSection> all = IniFile(path).readAll();
        lang.m_reminder = sectionOf(all, kSection);
        // Weekday names come from this section, whereas month names are ordinary keys of the
        // Reminder section.
        lang.m_schedule = sectionOf(all, QStringLiteral("Schedule"));
    } catch (const IniError&) {
        // An unreadable file is a missing one: the window shows empty texts.
    }
    return lang;
}

QString ReminderLanguage::text(const QString& key) const
{
    return m_reminder.value(key.toLower());
}

QString ReminderLanguage::day(int index) const
{
    // The stored index counts from 0 and the file's keys from 1: "0" (Monday) reads day1 and "6"
    // reads day7. An index outside the range, like a missing key, gives an empty text.
    return index >= 0 && index < 7 ? m_schedule.value(QStringLiteral("day%1").arg(index + 1)) : QString();
}

QString ReminderLanguage::month(int index) const
{
    return index >= 0 && index < 12 ? text(QStringLiteral("Month%1").arg(index + 1)) : QString();
}

QString ReminderLanguage::typeCaption(int type) const
{
    switch (type) {
    case rem::Once:
        return text(QStringLiteral("NewSingleBtn"));
    case rem::Weekly:
        return text(QStringLiteral("NewWeeklyBtn"));
    case rem::Monthly:
        return text(QStringLiteral("NewMonthlyBtn"));
    case rem::Yearly:
        return text(QStringLiteral("NewYearlyBtn"));
    default:
        return {};
    }
}

QStringList ReminderLanguage::days() const
{
    // The list has seven entries even when names are missing, so a position in it equals the
    // stored DayOfWeek. months() keeps the same rule with twelve.
    QStringList out;
    for (int i = 0; i < 7; ++i)
        out << day(i);
    return out;
}

QStringList ReminderLanguage::months() const
{
    QStringList out;
    for (int i = 0; i < 12; ++i)
        out << month(i);
    return out;
}

// ---- Settings ---------------------------------------------------------------------

ReminderSettings ReminderSettings::Read(const QString& path)
{
    ReminderSettings s;
    if (!QFileInfo::exists(path))
        return s;
    QHash<QString, QString> values;
    try {
        values = sectionOf(IniFile(path).readAll(), kSection);
    } catch (const IniError&) {
        return s;
    }
    // A missing key yields an empty string, which toInt rejects just as it rejects "abc", so both
    // end in the default value.
    auto integer = [&values](const char* key, int defaultValue) {
        bool ok = false;
        const int v = values.value(QString::fromLatin1(key).toLower()).toInt(&ok);
        return ok ? v : defaultValue;
    };
    s.ColorMode = integer("ColorMode", 1);
    // A mode out of range falls back to 1 and is not moved to the nearest bound: 7 gives 1, not 3.
    if (s.ColorMode < 1 || s.ColorMode > 3)
        s.ColorMode = 1;
    s.ToolBarShow = integer("ToolBarShow", 1) != 0;
    s.DisplayTime = qMax(0, integer("DisplayTime", 3000));
    // These three switches are on for exactly 1, while ToolBarShow, AlertGryphButtons and
    // WaveLength count any non-zero number as on. A value of 2 therefore turns the tool bar on but
    // leaves auto-hide off.
    s.AlertAutoHide = integer("AlertAutoHide", 0) == 1;
    s.AlertAutoSize = integer("AlertAutoSize", 0) == 1;
    s.AlertAutoDelete = integer("AlertAutoDelete", 0) == 1;
    s.AlertAlphaEnd = qBound(0, integer("AlertAlphaEnd", 225), 255);
    s.AlertGryphButtons = integer("AlertGryphButtons", 1) != 0;
    s.KeepAlertWhileSound = integer("WaveLength", 0) != 0;
    // Held as signed bytes; a negative count counts no day.
    s.Counts.AfterDaysCount = qBound(0, integer("AfterDaysCount", 0), 127);
    // With 0 the yearly rule has no advance window: its first day is then the date itself, and the
    // rule asks for a day before that date.
    s.Counts.BeforeDaysCount = qBound(0, integer("BeforeDaysCount", 0), 127);
    return s;
}

// Nothing is caught here, so an error raised by the write reaches the caller, unlike in the two
// reading methods.
void ReminderSettings::Write(const QString& path, const QString& key, int value)
{
    IniFile(path).writeInteger(kSection, key, value);
}

// Returns the stored number as it is; the bounds and fallbacks that Read applies to particular
// keys are not applied here.
int ReminderSettings::ReadInteger(const QString& path, const QString& key, int defaultValue)
{
    if (!QFileInfo::exists(path))
        return defaultValue;
    try {
        return IniFile(path).readInteger(kSection, key, defaultValue);
    } catch (const IniError&) {
        return defaultValue;
    }
}

// ---- Alerts -------------------------------------------------------------------------

ReminderAlert BuildReminderAlert(const Reminder& r, ReminderDue due, const QDateTime& now,
                                 const ReminderLanguage& lang)
{
    // Each of these fragments opens a FONT and leaves it open; a return to black is one more
    // nested FONT. The closing tags are added in one go when Html is put together.
    const QString F = QStringLiteral("<FONT face=\"Tahoma\" size=\"8\" color=\"clBlack\">");
    const QString R = QStringLiteral(" <FONT color=\"clRed\">");
    const QString R2 = QStringLiteral(" - <FONT color=\"clRed\">");
    const QString R3 = QStringLiteral("<FONT color=\"clRed\">");
    const QString K1 = QStringLiteral("<FONT color=\"clBlack\"> ");
    const QString K2 = QStringLiteral("<FONT color=\"clBlack\"> - ");
    const QString K3 = QStringLiteral(" <FONT color=\"clBlack\">");
    const QString GT = QStringLiteral(" >> ");
    const QString DASH = QStringLiteral(" - ");
    auto L = [&lang](const char* key) { return lang.text(QString::fromLatin1(key)); };

    const QString nowText = hm(now.time());
    QString t = r.timeText();
    QString dt = r.Date.toHtmlEscaped();
    int type = r.RemType;
    // Due sets this flag only after the stored moment parsed as valid, and with kinds 1 to 3,
    // which are the ones the once branch words. Only the local type changes: the caption and
    // RemType of the alert still name the recurring kind.
    if (due.postponed) {
        // The postponement of a recurring reminder tells its moment as a once
        // reminder does.
        const QDateTime p = ParseReminderMoment(r.Postponed);
        t = hm(p.time());
        dt = ReminderDateText(p.date());
        type = rem::Once;
    }
    // Worked out for every type, though only the weekly line uses it. For other types DayOfWeek
    // may be empty, which toInt reads as 0, so w then holds the first weekday's name without being
    // shown.
    const QString w = lang.day(r.DayOfWeek.toInt()).toHtmlEscaped();
    const QString k = r.DayOfMonth.trimmed().toHtmlEscaped();
    const QString mn = lang.month(r.Month.toInt()).toHtmlEscaped();
    const QString kmn = k + L("EndOfDate") + u' ' + mn;

    QString line;
    // The icon follows the kind: 0 for an alert at its very minute, 1 for a late one, 2 for a
    // yearly one announced in advance.
    int icon = 1;
    switch (type) {
    case rem::Once:
        if (due.kind == 1) {
            line = L("TodayAt") + R + nowText;
            icon = 0;
        } else if (due.kind == 2) {
            line = L("Delayed") + GT + L("TodayAt") + R + t;
        } else {
            line = L("WaitedFrom") + R + dt + K1 + L("At") + R + t;
        }
        break;
    case rem::Weekly:
        if (due.kind == 1) {
            line = L("Today") + R + w + K2 + L("Time") + R + nowText;
            icon = 0;
        } else if (due.kind == 2) {
            line = L("Delayed") + GT + L("Today") + R2 + w;
        } else {
            // Kind 3: an occurrence on an earlier day was missed. The weekly rule reports no date
            // for it, so the line names the weekday alone.
            line = L("Waited") + GT + L("DayOfWeek") + DASH + R3 + w;
        }
        break;
    case rem::Monthly:
        if (due.kind == 1) {
            line = L("Today") + R + k + L("EndOfNum") + K3 + L("dayOfMonth") + R2 + nowText;
            icon = 0;
        } else if (due.kind == 2) {
            line = L("Delayed") + GT + L("Today") + R + k + L("EndOfNum") + K3 + L("number");
        } else {
            line = L("DelayedFrom") + R + k + L("EndOfNum") + K3 + L("dayOfMonth");
        }
        break;
    case rem::Yearly:
        switch (due.kind) {
        case 1:
            line = L("Today") + R + kmn + K2 + L("Time") + R + nowText;
            icon = 0;
            break;
        case 2:
            line = L("Delayed") + GT + L("Today") + R + kmn;
            break;
        case 3:
            line = L("Delayed") + GT + L("Yesterday") + R + kmn;
            break;
        case 4:
            line = L("Delayed") + GT + L("BeforeYesterday") + R + kmn;
            break;
        case 5:
            line = L("DelayedFrom") + R + kmn;
            break;
        case 6:
            line = L("Tomorrow") + R + kmn;
            icon = 2;
            break;
        case 7:
            line = L("AfterTomorrow") + R + kmn;
            icon = 2;
            break;
        // Kind 8, a date more than two days ahead but inside the BeforeDaysCount window.
        default:
            line = L("Soon") + R + kmn;
            icon = 2;
            break;
        }
        break;
    default:
        break;
    }

    ReminderAlert a;
    // Text and Title stay unescaped here, since Text is the key by which ReminderFile finds the
    // section; escaping belongs to Html alone.
    a.Text = r.Text;
    a.Title = r.Title;
    a.RemType = r.RemType;
    a.Due = due;
    a.Icon = icon;
    // Every font the timing line opens is closed before the header.
    const QString timing = F + line;
    // The count of opened fonts varies with the branch taken. A once reminder missed on an earlier
    // day opens four (F, R, K1, R) and gets four closing tags, one due at its minute opens two. A
    // branch may thus gain or lose a fragment without a change here, as long as the tag is spelled
    // "<FONT".
    a.Html = timing + QStringLiteral("</FONT>").repeated(timing.count(QStringLiteral("<FONT"))) + QStringLiteral("<BR>")
             + QStringLiteral("<B>") + F
             + lang.typeCaption(r.RemType) + u' ' + L("Remind") + QStringLiteral("</FONT></B><BR>")
             + QStringLiteral("<FONT face=\"Tahoma\" size=\"8\" color=\"clBlue\">") + shownText(r.Title)
             + QStringLiteral("</FONT><BR>") + QStringLiteral("<FONT face=\"Tahoma\" size=\"8\" color=\"clBlue\">")
             + shownText(r.Text) + QStringLiteral("</FONT>");
    return a;
}

// ---- Editor ----------------------------------------------------------------------

Reminder ReminderDraft::toReminder() const
{
    // Fills only the schedule fields of the chosen type and checks none of them; ReminderProblems
    // does the checking. Last and Postponed stay empty, as a draft carries no alert history.
    Reminder r;
    r.Text = Text;
    r.Title = Title;
    r.HasType = true;
    r.RemType = RemType;
    switch (RemType) {
    case rem::Once:
        r.Date = ReminderDateText(Date);
        break;
    case rem::Weekly:
        r.DayOfWeek = QString::number(DayOfWeek);
        break;
    case rem::Monthly:
        r.DayOfMonth = QString::number(DayOfMonth);
        break;
    case rem::Yearly:
        r.Month = QString::number(Month);
        r.DayOfMonth = QString::number(DayOfMonth);
        break;
    default:
        break;
    }
    r.Time_H = QString::number(Hour);
    r.Time_M = QString::number(Minute);
    r.Sound = Sound;
    return r;
}

// Returns language keys of the messages, not the messages themselves; an empty list means that no
// problem was found. The argument changing is the present text of the reminder being edited, or
// empty for a new one.
QStringList ReminderProblems(const ReminderDraft& d, const QList<Reminder>& all, const QString& changing,
                             const QDateTime& now)
{
    QStringList keys;
    if (d.Title.trimmed().isEmpty())
        keys << QStringLiteral("EnterTitle");
    if (d.Text.trimmed().isEmpty())
        keys << QStringLiteral("EnterText");
    for (const Reminder& r : all) {
        if (r.Text.compare(d.Text, Qt::CaseInsensitive) != 0)
            continue;
        // The edited reminder does not clash with itself: "Call" may be saved again as "call", but
        // not under the text of another reminder.
        if (!changing.isEmpty() && r.Text.compare(changing, Qt::CaseInsensitive) == 0)
            continue;
        keys << QStringLiteral("RemindExists");
        break;
    }
    switch (d.RemType) {
    // The time is compared by whole minutes, as the due rules do. At 14:30:45 a reminder for 14:30
    // today is still accepted and is due at once, while 14:29 gives EnterDateTime.
    case rem::Once:
        if (!d.Date.isValid())
            keys << QStringLiteral("EnterDate");
        else if (d.Date < now.date())
            keys << QStringLiteral("EnterDay");
        else if (d.Date == now.date() && QTime(d.Hour, d.Minute) < QTime(now.time().hour(), now.time().minute()))
            keys << QStringLiteral("EnterDateTime");
        break;
    case rem::Weekly:
        if (d.DayOfWeek < 0 || d.DayOfWeek > 6)
            keys << QStringLiteral("EnterDayOfWeek");
        break;
    case rem::Yearly:
        if (d.Month < 0 || d.Month > 11)
            keys << QStringLiteral("EnterMonth");
        break;
    default:
        break;
    }
    return keys;
}

QString ReplaceFirst(const QString& value, const QString& find, const QString& with, bool matchCase)
{
    // An empty search text would match at position 0 and put the replacement in front of the
    // value.
    if (find.isEmpty())
        return value;
    const qsizetype at = value.indexOf(find, 0, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (at < 0)
        return value;
    // Only the first match changes: replacing "x" by "-" in "aXbx" gives "a-bx" without regard to
    // case and "aXb-" with it. The limit of 250 is applied to the part after the match, not to the
    // joined result.
    return value.left(at) + with + db::LeftText(value.mid(at + find.size()), 250);
}

// ---- Sounds -------------------------------------------------------------------------

ReminderSounds::ReminderSounds(QString dataDir, QString programDir)
    : m_data(std::move(dataDir)), m_program(std::move(programDir))
{
}

// Accepts a bare file name, so that joining it to a folder names an entry directly in that folder;
// "..", a path and a drive prefix all fail. The suffix is what follows the last dot: "bell.WAV"
// passes, "bell.wav.txt" does not.
bool ReminderSounds::PlainName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u'/') || name.contains(u'\\')
        || name.contains(u':') || name != name.trimmed())
        return false;
    return kSoundSuffixes.contains(QFileInfo(name).suffix().toLower());
}

QStringList ReminderSounds::Names() const
{
    QStringList names;
    QSet<QString> seen;
    for (const QString& dir : {m_data, m_program}) {
        // QDir takes an empty path as the current directory, whose files would otherwise be
        // listed.
        if (dir.isEmpty())
            continue;
        const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& f : files)
            if (PlainName(f) && !seen.contains(f.toLower())) {
                // Seen names are kept in lower case, so a sound present in both folders is listed
                // once, in the data folder's spelling. PathOf searches the folders in the same
                // order.
                seen.insert(f.toLower());
                names << f;
            }
    }
    // Each folder was sorted on its own, so the merged list needs sorting again.
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString ReminderSounds::PathOf(const QString& name) const
{
    if (!PlainName(name))
        return {};
    for (const QString& dir : {m_data, m_program}) {
        if (dir.isEmpty())
            continue;
        const QString path = QDir(dir).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// Brings a sound into the data folder and returns the bare name, the form that a reminder's Sound
// field holds. Failures are thrown as runtime_error with the message in UTF-8.
QString ReminderSounds::CopyIn(const QString& source) const
{
    const QFileInfo from(source);
    const QString name = from.fileName();
    if (!PlainName(name))
        throw std::runtime_error(
            QStringLiteral("Файл %1 не является звуковым файлом (WAV, MP3, MIDI).").arg(name).toStdString());
    const QString target = QDir(m_data).filePath(name);
    // A file chosen from the data folder itself, even through another path or a link, needs no
    // copying.
    if (QFileInfo(target).canonicalFilePath() == from.canonicalFilePath())
        return name;
    const QString copy = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a leftover of an interrupted copy would make it fail. The
    // ".part" ending also keeps an unfinished file out of Names.
    QFile::remove(copy);
    if (!QFile::copy(source, copy))
        throw std::runtime_error(
            QStringLiteral("Не удается скопировать файл %1 в папку данных %2.").arg(source, m_data).toStdString());
    // QFile::rename does not replace an existing file, so the old sound has to go first; it is
    // removed only once the new copy is complete.
    QFile::remove(target);
    if (!QFile::rename(copy, target)) {
        QFile::remove(copy);
        throw std::runtime_error(
            QStringLiteral("Не удается скопировать файл %1 в папку данных %2.").arg(source, m_data).toStdString());
    }
    return name;
}

}  // namespace kv
