/*
 * Converts documents by running LibreOffice as a child process, prints PDF files through a print
 * command and counts the pages of a PDF. convert() takes the lock, sorts the items by target
 * format and calls runGroup() once for each; runGroup() copies the inputs to a temporary folder,
 * starts the program and writes the good results to their places. Errors travel as a list parallel
 * to the items, where an empty text means success. The runs share the profile folder m_profile, so
 * they go one after another.
 */
#include "platform/office/Converter.h"

#include "platform/office/OfficeError.h"
#include "platform/office/Package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <unistd.h>

namespace kv::office {

namespace {

QString findProgram(const QString& given)
{
    if (!given.isEmpty())
        return given;
    // When the search fails the bare name is kept, and executable() searches again at each call,
    // so a program installed later is still found.
    const QString found = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    return found.isEmpty() ? QStringLiteral("soffice") : found;
}

bool executable(const QString& program)
{
    // A name with a slash is checked as a path; a bare one is looked up in PATH.
    if (program.contains(u'/'))
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Starts a program in a process group of its own, so that a time-out ends
// it with every child it started.
void startInGroup(QProcess& p, const QString& program, const QStringList& args)
{
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed.
    // setsid() makes the child's pid also its group number, on which killGroup() relies.
    p.setChildProcessModifier([] { ::setsid(); });
    p.start(program, args);
}

void killGroup(QProcess& p)
{
    const qint64 pid = p.processId();
    // A negative number addresses the whole group. The test matters: processId() is 0 when nothing
    // runs, and kill() with 0 would hit this program's own group.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    p.kill();
    p.waitForFinished(5000);
}

QString failedMessage(const QString& input, const QString& format)
{
    return QStringLiteral("Не удалось преобразовать файл %1 в <b>%2</b>: LibreOffice не смог его прочитать.")
        .arg(boldFileName(input), format.toUpper());
}

}  // namespace

QString Converter::missingMessage()
{
    return QStringLiteral("Не найден <b>LibreOffice</b>: без него документ нельзя сохранить в PDF и напечатать."
                          "<br>Установите пакеты <b>libreoffice-calc</b> и <b>libreoffice-writer</b>.");
}

Converter::Converter(QString program, std::chrono::milliseconds timeout)
    : m_program(findProgram(program)), m_timeout(timeout)
{
}

Converter::~Converter() = default;

bool Converter::available() const { return executable(m_program); }

QString Converter::version() const
{
    if (!available())
        return {};
    QProcess p;
    startInGroup(p, m_program, {QStringLiteral("--version")});
    if (!p.waitForFinished(30000)) {
        killGroup(p);
        return {};
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // Keeps the name and the number and leaves out what follows: "LibreOffice 1.2.3 abc" gives
    // "LibreOffice 1.2.3". If the output looks different, its first line is returned.
    static const QRegularExpression kVersion(QStringLiteral(R"(^(\S+\s+[0-9][0-9.]*))"));
    const auto m = kVersion.match(out);
    return m.hasMatch() ? m.captured(1) : out.section(u'\n', 0, 0);
}

void Converter::convert(const QString& input, const QString& output)
{
    // The list overload takes m_mutex itself, so this one must not hold it.
    const QStringList errors = convert(QList<Conversion>{{input, output}});
    if (!errors.value(0).isEmpty())
        throw OfficeError(errors.value(0));
}

QStringList Converter::convert(const QList<Conversion>& items)
{
    // Held for the whole run, because two LibreOffice processes cannot work on one profile at the
    // same time. Callers on other threads wait here.
    QMutexLocker lock(&m_mutex);
    QStringList errors;
    for (qsizetype i = 0; i < items.size(); ++i)
        errors << QString();
    if (items.isEmpty())
        return errors;
    if (!available()) {
        for (QString& e : errors)
            e = missingMessage();
        return errors;
    }
    // One start for each target format.
    QStringList formats;
    for (const Conversion& c : items) {
        const QString format = QFileInfo(c.output).suffix().toLower();
        if (!formats.contains(format))
            formats << format;
    }
    for (const QString& format : formats) {
        QList<Conversion> group;
        QList<qsizetype> where;
        // where remembers the place of each item in the full list. For outputs a.pdf, b.xlsx and
        // c.PDF the pdf group has where = {0, 2}, so its second error goes to errors[2].
        for (qsizetype i = 0; i < items.size(); ++i)
            if (QFileInfo(items[i].output).suffix().toLower() == format) {
                group << items[i];
                where << i;
            }
        const QStringList groupErrors = runGroup(group, format);
        for (qsizetype k = 0; k < where.size(); ++k)
            errors[where[k]] = groupErrors.value(k);
    }
    return errors;
}

QStringList Converter::runGroup(const QList<Conversion>& items, const QString& format)
{
    QStringList errors;
    for (qsizetype i = 0; i < items.size(); ++i)
        errors << QString();
    // Made on the first run and again after a time-out has dropped it; otherwise it is reused by
    // later runs.
    if (!m_profile || !m_profile->isValid()) {
        m_profile = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kalvaro-office-XXXXXX"));
        // Numbers, dates and true/false as a Russian viewer shows them
        // ("1 234,50", "ИСТИНА"), whatever the locale of the process.
        QDir(m_profile->path()).mkpath(QStringLiteral("user"));
        // Has to be written before the program's first start with this profile, as the settings
        // are read at start.
        QFile settings(m_profile->filePath(QStringLiteral("user/registrymodifications.xcu")));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
                           "xmlns:oor=\"http://openoffice.org/2001/registry\" "
                           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                           "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" "
                           "oor:op=\"fuse\"><value>ru-RU</value></prop></item>\n</oor:items>\n");
    }
    // Removed with its contents on every way out of this method, so results must be copied out
    // before it returns.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/kalvaro-convert-XXXXXX"));
    if (!m_profile->isValid() || !work.isValid()) {
        for (QString& e : errors)
            e = QStringLiteral("Не удалось создать <b>временную папку</b> для преобразования документа.");
        return errors;
    }
    // Inputs under plain names: the program never meets a name it could
    // misread (Cyrillic, "№", blanks) and equal names do not collide.
    QDir(work.path()).mkpath(QStringLiteral("in"));
    QDir(work.path()).mkpath(QStringLiteral("out"));
    // A profile of its own keeps this start apart from a LibreOffice the user has open, which
    // would otherwise take over the request.
    QStringList args{QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--nologo"),
                     QStringLiteral("--nodefault"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                     QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(m_profile->path()).toString(),
                     QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), work.filePath(QStringLiteral("out"))};
    QList<qsizetype> started;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QFileInfo in(items[i].input);
        // The number ties input and output together: the second item, "Отчет.XLSX", becomes
        // in/2.xlsx, and its PDF is expected at out/2.pdf.
        const QString copy = work.filePath(QStringLiteral("in/") + QString::number(i + 1) + u'.' + in.suffix().toLower());
        if (!in.isFile()) {
            errors[i] = QStringLiteral("Файл %1 <b>не найден</b>.").arg(boldFileName(items[i].input));
            continue;
        }
        if (!QFile::copy(items[i].input, copy)) {
            errors[i] = QStringLiteral("Не удалось <b>прочитать файл</b> %1.").arg(boldFileName(items[i].input));
            continue;
        }
        args << copy;
        // Items that failed before the start are left out here, so the later steps do not
        // overwrite their messages.
        started << i;
    }
    if (started.isEmpty())
        return errors;

    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    startInGroup(p, m_program, args);
    const auto failAll = [&](const QString& message) {
        for (qsizetype i : started)
            errors[i] = message;
        return errors;
    };
    if (!p.waitForStarted(30000))
        return failAll(missingMessage());
    // The time-out covers the whole group, not each file.
    if (!p.waitForFinished(int(m_timeout.count()))) {
        killGroup(p);
        // a profile left by a killed program is not used again
        m_profile.reset();
        return failAll(QStringLiteral("LibreOffice <b>не ответил</b> за %1 с: документ не преобразован.")
                           .arg(std::chrono::duration_cast<std::chrono::seconds>(m_timeout).count()));
    }
    // The exit code is not consulted. Each item is judged by its own output file, so one
    // unreadable document does not spoil the others.
    for (qsizetype i : started) {
        const QString out = work.filePath(QStringLiteral("out/") + QString::number(i + 1) + u'.' + format);
        QFile f(out);
        QByteArray bytes;
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        // An empty or absent file counts as a failure, and a PDF must also begin with its
        // signature.
        const bool good = !bytes.isEmpty() && (format != u"pdf" || bytes.startsWith("%PDF"));
        if (!good) {
            errors[i] = failedMessage(items[i].input, format);
            continue;
        }
        // A failed write becomes the error of this item alone, and the loop goes on.
        try {
            writeFileAtomically(items[i].output, bytes);
        } catch (const OfficeError& e) {
            errors[i] = e.message();
        }
    }
    return errors;
}

// ---- printing

void LpPrinter::print(const QString& pdf, int copies, const QString& title)
{
    // Nothing to print is no error, and the print command is not even looked for.
    if (copies < 1)
        return;
    if (!executable(m_program))
        throw OfficeError(QStringLiteral("Не найдена <b>команда печати</b> lp: установите пакет <b>cups-client</b>."));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("-n"), QString::number(copies)};
    if (!title.isEmpty())
        args << QStringLiteral("-t") << title;
    // "--" ends the options, so a file name beginning with "-" is still taken as a file.
    args << QStringLiteral("--") << pdf;
    startInGroup(p, m_program, args);
    // lp normally returns once the job is queued, so success means that the job was accepted, not
    // that the paper is out.
    if (!p.waitForFinished(60000)) {
        killGroup(p);
        throw OfficeError(QStringLiteral("Принтер <b>не ответил</b>: документ не напечатан."));
    }
    // An exit code means something only after a normal exit, so a crash is tested for first.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // The message is markup, so the command's own words are escaped before they go into it.
        const QString why = QString::fromLocal8Bit(p.readAll()).trimmed().toHtmlEscaped();
        throw OfficeError(QStringLiteral("Не удалось <b>напечатать</b> документ %1.%2")
                              .arg(boldFileName(pdf), why.isEmpty() ? QString() : QStringLiteral("<br>") + why));
    }
}

// Scans the raw bytes without parsing the PDF. The result is 0 when the file cannot be read, is no
// PDF or shows no page tree in plain text.
int pdfPageCount(const QString& pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray data = f.readAll();
    if (!data.startsWith("%PDF"))
        return 0;
    // The root page tree: the largest /Count of a /Type /Pages object.
    static const QRegularExpression kCount(QStringLiteral(R"(/Type\s*/Pages\b[^>]*?/Count\s+(\d+)|/Count\s+(\d+)[^>]*?/Type\s*/Pages\b)"));
    int pages = 0;
    // Latin-1 maps each byte to one character, so binary parts pass through without decoding
    // errors.
    auto it = kCount.globalMatch(QString::fromLatin1(data));
    while (it.hasNext()) {
        const auto m = it.next();
        // The two groups serve the two orders of the keys, and one of them is empty. Inner nodes
        // of the tree count only their own pages: with 12 at the root and 8 and 4 below it, the
        // largest, 12, is the total.
        pages = std::max(pages, (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toInt());
    }
    return pages;
}

}  // namespace kv::office
