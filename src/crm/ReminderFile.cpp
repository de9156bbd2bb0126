/*
 * Keeps reminders in an INI file, one section per reminder, with the reminder's text, escaped, as
 * the section name. Reading decodes each section into a Reminder; writing first looks up the name
 * under which the file already holds the text, so that an existing section is updated and not
 * doubled. Texts are matched without regard to case throughout. No contents are cached: each
 * operation goes to the file again, so changes made by another workstation are seen. Dates and
 * moments are stored as text, with parsers that accept a little more than the formatters produce.
 */
#include "crm/ReminderFile.h"

#include "platform/ini/IniFile.h"
#include "platform/ini/Windows1251.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace kv {

namespace {

// Key names as they stand in the file: fromSection reads what the writing methods store, so
// renaming one leaves the values already stored under the old name unread.
const QString kTitle = QStringLiteral("Title");
const QString kRemType = QStringLiteral("RemType");
const QString kDate = QStringLiteral("Date");
const QString kDayOfWeek = QStringLiteral("DayOfWeek");
const QString kDayOfMonth = QStringLiteral("DayOfMonth");
const QString kMonth = QStringLiteral("Month");
const QString kTimeH = QStringLiteral("Time_H");
const QString kTimeM = QStringLiteral("Time_M");
const QString kSound = QStringLiteral("Sound");
const QString kLast = QStringLiteral("Last");
const QString kPostponed = QStringLiteral("Postponed");

// The characters written as "%XX": the ones a name or a value cannot hold,
// and "%" itself.
bool escapedByte(char16_t c)
{
    // DecodeReminderKey uses this same test to decide which "%XX" to turn back, so a character
    // added here changes both directions at once.
    return c < 0x20 || c == 0x7F || c == u'%' || c == u']';
}

// Judges a single UTF-16 unit, so a character stored as a surrogate pair is tested, and later
// escaped, as two separate halves.
bool inCodePage(QChar c)
{
    bool ok = true;
    toWindows1251(QStringView(&c, 1), &ok);
    return ok;
}

int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Reads exactly the given number of hex digits, or gives -1 when the text ends too early or holds
// another character: "2" with two digits wanted is -1, "25" is 37.
int hexNumber(const QString& s, qsizetype from, int digits)
{
    if (from + digits > s.size())
        return -1;
    int v = 0;
    for (int i = 0; i < digits; ++i) {
        const int h = hexValue(s[from + i]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

IniFile iniOf(const QString& path)
{
    return IniFile(path, IniEncoding::Windows1251);
}

Reminder fromSection(const IniSection& s)
{
    Reminder r;
    r.Text = DecodeReminderKey(s.name);
    r.Title = DecodeReminderKey(s.value(kTitle));
    // HasType tells a section without the type key from one whose type is stored as 0, since
    // RemType is 0 in both cases.
    r.HasType = s.has(kRemType);
    bool ok = false;
    r.RemType = s.value(kRemType).toInt(&ok);
    if (!ok)
        r.RemType = 0;
    r.Date = s.value(kDate);
    r.DayOfWeek = s.value(kDayOfWeek);
    r.DayOfMonth = s.value(kDayOfMonth);
    r.Month = s.value(kMonth);
    r.Time_H = s.value(kTimeH, QStringLiteral("0"));
    r.Time_M = s.value(kTimeM, QStringLiteral("0"));
    r.Sound = DecodeReminderKey(s.value(kSound));
    r.Last = s.value(kLast);
    r.Postponed = s.value(kPostponed);
    return r;
}

}  // namespace

QString Reminder::timeText() const
{
    // Hour 9 and minute 5 give "9:05"; a part that is not a number counts as 0.
    return QStringLiteral("%1:%2").arg(Time_H.toInt()).arg(Time_M.toInt(), 2, 10, QLatin1Char('0'));
}

QString ReminderDateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

QDate ParseReminderDate(const QString& text)
{
    const QString t = text.trimmed();
    const QStringList parts = t.split(u'.');
    if (parts.size() == 3) {
        bool okD = false, okM = false, okY = false;
        const int d = parts[0].toInt(&okD);
        const int m = parts[1].toInt(&okM);
        int y = parts[2].toInt(&okY);
        // The length limit refuses a year of more than four characters. "5.3.24" passes and
        // becomes 5 March 2024, "5.3.85" becomes 5 March 1985; a day that does not exist, such as
        // 31.02, comes back as an invalid date.
        if (!okD || !okM || !okY || parts[2].size() > 4)
            return {};
        // Two digits: 00..29 are 2000..2029, the rest 1930..1999.
        if (parts[2].size() <= 2)
            y += y < 30 ? 2000 : 1900;
        return QDate(y, m, d);
    }
    // Text without exactly two dots is tried as an ISO date, such as 2024-03-05.
    return QDate::fromString(t, Qt::ISODate);
}

QString ReminderMomentText(const QDateTime& at)
{
    return ReminderDateText(at.date()) + u' ' + at.time().toString(QStringLiteral("H:mm"));
}

QDateTime ParseReminderMoment(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(u' ');
    if (blank < 0)
        return {};
    const QDate d = ParseReminderDate(t.left(blank));
    const QStringList hm = t.mid(blank + 1).trimmed().split(u':');
    if (!d.isValid() || hm.size() != 2)
        return {};
    bool okH = false, okM = false;
    const QTime time(hm[0].toInt(&okH), hm[1].toInt(&okM));
    // The flags are needed besides isValid: a failed toInt gives 0, so "x:30" would otherwise pass
    // as 0:30.
    if (!okH || !okM || !time.isValid())
        return {};
    return QDateTime(d, time);
}

QString EncodeReminderKey(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // Blanks at the ends would be trimmed away when read.
        const bool edge = (i == 0 || i == text.size() - 1) && c.isSpace();
        // An ASCII blank at either end takes the two-digit form, another space such as U+00A0 the
        // "%u" form below. The text " 50%" becomes "%2050%25": the leading blank and the percent
        // sign are escaped, the digits stay.
        if (escapedByte(u) || (edge && u < 0x80))
            out += u'%' + QStringLiteral("%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        else if (edge || !inCodePage(c))
            out += QStringLiteral("%u") + QStringLiteral("%1").arg(u, 4, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString DecodeReminderKey(const QString& name)
{
    if (!name.contains(u'%'))
        return name;
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        // The "%u" form can be tried first because "u" is no hex digit and cannot begin a
        // two-digit code. Six characters are consumed, five here and one by the loop: "%u0416"
        // gives one letter.
        if (i + 1 < name.size() && name[i + 1] == u'u') {
            const int v = hexNumber(name, i + 2, 4);
            if (v >= 0) {
                out += QChar(char16_t(v));
                i += 5;
                continue;
            }
        }
        // "%25" turns into "%", while "%41" stays as it is, since the writer never escapes a plain
        // letter.
        const int v = hexNumber(name, i + 1, 2);
        // Only what the writer escapes; any other "%" is the text's own.
        if (v >= 0 && (escapedByte(char16_t(v)) || v == 0x20)) {
            out += QChar(char16_t(v));
            i += 2;
            continue;
        }
        out += c;
    }
    return out;
}

ReminderFile::ReminderFile(QString path) : m_path(std::move(path)) {}

bool ReminderFile::exists() const
{
    return QFile::exists(m_path);
}

QList<Reminder> ReminderFile::ReadAll() const
{
    QList<Reminder> out;
    if (!exists())
        return out;
    for (const IniSection& s : iniOf(m_path).readAll()) {
        Reminder r = fromSection(s);
        // A section that repeats an earlier one's text (a hand-merged file)
        // reads as that one: every write by the text goes to the first.
        const auto first = std::find_if(out.cbegin(), out.cend(), [&r](const Reminder& o) {
            return o.Text.compare(r.Text, Qt::CaseInsensitive) == 0;
        });
        if (first != out.cend()) {
            const QString text = r.Text;
            r = *first;
            // The repeated section stays in the list with its own spelling of the text, which may
            // differ in case; the other fields are the first one's.
            r.Text = text;
        }
        out.append(r);
    }
    return out;
}

std::optional<Reminder> ReminderFile::Find(const QString& text) const
{
    for (const Reminder& r : ReadAll())
        if (r.Text.compare(text, Qt::CaseInsensitive) == 0)
            return r;
    return std::nullopt;
}

// Gives the name to pass to the INI file for this text. A section named "100%" decodes to itself,
// while the written form is "100%25"; without the lookup a write would go to a second section. The
// written form is used when nothing matches, as for a new reminder.
QString ReminderFile::sectionFor(const QString& text) const
{
    // The section as the file names it: a name written by an older
    // installation may read as the text without being its written form.
    if (exists())
        for (const IniSection& s : iniOf(m_path).readAll())
            if (DecodeReminderKey(s.name).compare(text, Qt::CaseInsensitive) == 0)
                return s.name;
    return EncodeReminderKey(text);
}

void ReminderFile::Write(const Reminder& r, bool clearLast)
{
    QList<QPair<QString, QString>> values{{kTitle, EncodeReminderKey(r.Title)},
                                          {kRemType, QString::number(r.RemType)}};
    // Stores just the date fields that the type uses. Those of the other types are neither written
    // nor put on the removal list.
    switch (r.RemType) {
    case rem::Once:
        values.append({kDate, r.Date});
        break;
    case rem::Weekly:
        values.append({kDayOfWeek, r.DayOfWeek});
        break;
    case rem::Monthly:
        values.append({kDayOfMonth, r.DayOfMonth});
        break;
    case rem::Yearly:
        values.append({kMonth, r.Month});
        values.append({kDayOfMonth, r.DayOfMonth});
        break;
    default:
        break;
    }
    values.append({kTimeH, r.Time_H});
    values.append({kTimeM, r.Time_M});
    values.append({kSound, EncodeReminderKey(r.Sound)});
    QStringList remove;
    // Starts the reminder afresh: the last day shown is emptied and a pending postponement
    // removed, in the same call as the new values.
    if (clearLast) {
        values.append({kLast, QString()});
        remove << kPostponed;
    }
    iniOf(m_path).writeStrings(sectionFor(r.Text), values, remove);
}

void ReminderFile::Erase(const QString& text)
{
    if (exists())
        iniOf(m_path).eraseSection(sectionFor(text));
}

void ReminderFile::SetLast(const QString& text, const QDate& day)
{
    // A reminder erased meanwhile (by another workstation of the folder)
    // stays erased: a section of Last alone is a reminder nobody sees whose
    // text cannot be used again.
    if (!Find(text))
        return;
    // Recording the day also ends a postponement, in one write.
    iniOf(m_path).writeStrings(sectionFor(text), {{kLast, ReminderDateText(day)}}, {kPostponed});
}

void ReminderFile::ClearPostponed(const QString& text)
{
    if (exists())
        iniOf(m_path).deleteKey(sectionFor(text), kPostponed);
}

// A repeating reminder keeps its schedule and gets the new moment beside it; any other one, or a
// text not in the file, is stored as a one-time reminder at that moment. For 05.03.2024 9:05 the
// first gets Postponed "05.03.2024 9:05", the second Date "05.03.2024", Time_H "9" and Time_M "5".
void ReminderFile::Postpone(const QString& text, const QString& title, const QDateTime& at)
{
    const std::optional<Reminder> stored = Find(text);
    const QString section = sectionFor(text);
    // The range test relies on the numeric order of the rem constants, so a new repeating type has
    // to lie between Weekly and Yearly.
    if (stored && stored->RemType >= rem::Weekly && stored->RemType <= rem::Yearly) {
        iniOf(m_path).writeStrings(section, {{kPostponed, ReminderMomentText(at)}});
        return;
    }
    iniOf(m_path).writeStrings(section, {{kTitle, EncodeReminderKey(title)},
                                         {kRemType, QString::number(rem::Once)},
                                         {kDate, ReminderDateText(at.date())},
                                         {kTimeH, QString::number(at.time().hour())},
                                         {kTimeM, QString::number(at.time().minute())}});
}

void ReminderFile::Clear()
{
    // A file that does not exist already counts as cleared; one that cannot be removed throws.
    if (exists() && !QFile::remove(m_path))
        throw IniError(QStringLiteral("Не удается удалить файл %1.").arg(m_path));
}

void ReminderFile::CopyTo(const QString& target) const
{
    QFile in(m_path);
    if (!in.open(QIODevice::ReadOnly))
        throw IniError(QStringLiteral("Не удается прочитать файл %1: %2").arg(m_path, in.errorString()));
    const QByteArray data = in.readAll();
    // QSaveFile replaces the target on commit, so a failed write leaves an earlier copy there as
    // it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        throw IniError(QStringLiteral("Не удается записать файл %1: %2").arg(target, out.errorString()));
}

void ReminderFile::ReplaceFrom(const QString& source)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw IniError(QStringLiteral("Не удается прочитать файл %1: %2").arg(source, in.errorString()));
    const QByteArray data = in.readAll();
    // readAll does not report a failure by itself. Without this check a partly read source would
    // replace the current reminders.
    if (in.error() != QFileDevice::NoError)
        throw IniError(QStringLiteral("Не удается прочитать файл %1: %2").arg(source, in.errorString()));
    // The reminders are touched only after the source has been read in full, and are replaced as a
    // whole on commit.
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        throw IniError(QStringLiteral("Не удается записать файл %1: %2").arg(m_path, out.errorString()));
}

}  // namespace kv
