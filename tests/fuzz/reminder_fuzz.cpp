// Reminder files of any bytes: reading does not crash, every reminder read
// is judged by the due rules at a few moments (leap days, month ends, the
// turn of the year) without crashing, and a reminder's text, however odd,
// comes back as it was through its section name.
//
// Input: the file's bytes, then (after a zero byte) a text in UTF-8 that is
// written as a reminder and read back.
#include "crm/ReminderFile.h"
#include "crm/ReminderRules.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "reminder_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    const QByteArray content = zero < 0 ? input : input.left(zero);
    const QString text = zero < 0 ? QString() : QString::fromUtf8(input.mid(zero + 1));

    // The section name of any text reads back as the text.
    require(kv::DecodeReminderKey(kv::EncodeReminderKey(text)) == text, "a text comes back from its section name");

    const QString path = dir.filePath(QStringLiteral("Events.rem"));
    {
        QFile f(path);
        require(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "the scratch file opens");
        f.write(content);
    }
    kv::ReminderFile file(path);
    const QList<kv::Reminder> all = file.ReadAll();
    const QDateTime moments[] = {QDateTime(QDate(2024, 2, 29), QTime(23, 59)), QDateTime(QDate(2023, 2, 28), QTime(0, 0)),
                                 QDateTime(QDate(2024, 12, 31), QTime(12, 30)), QDateTime(QDate(2025, 1, 1), QTime(0, 1))};
    for (const kv::Reminder& r : all) {
        r.timeText();
        for (const QDateTime& now : moments) {
            const kv::ReminderDue due = kv::ReminderRules::Due(r, now, {3, 7});
            require(due.kind >= 0 && due.kind <= 8, "an alert kind is one of the eight");
        }
    }

    // A reminder of the text is found again with its text and title, and the
    // file still reads.
    if (text.trimmed().isEmpty())
        return 0;
    kv::Reminder r;
    r.Text = text;
    r.Title = text;
    r.HasType = true;
    r.RemType = kv::rem::Once;
    r.Date = QStringLiteral("01.03.2024");
    try {
        file.Write(r, true);
    } catch (const kv::IniError&) {
        return 0;
    }
    const std::optional<kv::Reminder> back = file.Find(text);
    require(back.has_value(), "a written reminder is found");
    require(back->Text.compare(text, Qt::CaseInsensitive) == 0, "its text reads back");
    file.ReadAll();
    return 0;
}
