/*
 * Hands a file or a link to the desktop's default program and, when that fails, tells the user
 * why. The quiet call does the work: it tells links from files by their scheme, and asks the
 * desktop about a file before handing it over. The other call wraps it and adds the message, whose
 * text is worked out afresh from the same string. Nothing is remembered between calls.
 */
#include "shell/windows/DesktopOpener.h"

#include "shell/windows/Messages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <QWidget>

namespace kv {

namespace {

// Whether the desktop names a program for files of this kind. The launcher
// hands a file it has no program for to nobody, and says so only on its
// error output; asked first, the program can tell the user. When the desktop
// cannot be asked, the launcher is left to try.
bool desktopHasProgramFor(const QString& file)
{
    // The kind is a MIME name, such as application/pdf for a PDF file.
    const QString kind = QMimeDatabase().mimeTypeForFile(file).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), kind});
    // Waits up to five seconds and holds the calling thread meanwhile. A missing xdg-mime, a
    // timeout, a crash or a non-zero exit code all count as "cannot be asked" and give true.
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return true;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

// The texts are HTML, so whatever comes from the caller is escaped before it goes in. The reason
// is judged from the scheme, and for a file from whether it exists now.
QString OpenFailureText(const QString& fileOrAddress)
{
    const QUrl asUrl(fileOrAddress);
    const QString shown = fileOrAddress.toHtmlEscaped();
    const QString scheme = asUrl.scheme().toLower();
    const QString desktop = QStringLiteral("<br>Назначьте программу по умолчанию в настройках рабочего стола "
                                           "(или установите ее) и повторите действие.");
    // The four characters of "tel:" are cut off and the rest is decoded, so "tel:%2B7900" is shown
    // as +7900. Escaping comes after decoding, since decoding can bring out a "<".
    if (scheme == u"tel")
        return QStringLiteral("Не удалось позвонить по номеру <b>%1</b>: на компьютере нет программы для звонков.")
                   .arg(QUrl::fromPercentEncoding(fileOrAddress.mid(4).toUtf8()).toHtmlEscaped())
               + desktop;
    if (scheme == u"whatsapp" || scheme == u"skype")
        return QStringLiteral("Не удалось открыть <b>%1</b>: на компьютере нет программы для таких ссылок.").arg(shown)
               + desktop;
    if (scheme == u"mailto")
        return QStringLiteral("Не удалось написать письмо <b>%1</b>: на компьютере нет почтовой программы.")
                   .arg(QUrl::fromPercentEncoding(fileOrAddress.mid(7).toUtf8()).toHtmlEscaped())
               + desktop;
    if (scheme == u"http" || scheme == u"https")
        return QStringLiteral("Не удалось открыть страницу <b>%1</b>: на компьютере нет браузера.").arg(shown)
               + desktop;
    const QFileInfo file(fileOrAddress);
    if (!file.exists())
        return QStringLiteral("Файл <b>%1</b> не найден.").arg(QDir::toNativeSeparators(fileOrAddress).toHtmlEscaped());
    // Only the part after the last dot counts: archive.tar.gz is reported as ".gz".
    const QString suffix = file.suffix().isEmpty() ? QStringLiteral("без расширения") : u'.' + file.suffix();
    return QStringLiteral("Файл <b>%1</b> не открылся: на компьютере нет программы для файлов %2.")
               .arg(QDir::toNativeSeparators(file.absoluteFilePath()).toHtmlEscaped(), suffix.toHtmlEscaped())
           + desktop;
}

bool DesktopOpener::open(const QString& fileOrAddress)
{
    if (fileOrAddress.isEmpty())
        return false;
    if (openQuietly(fileOrAddress))
        return true;
    ShowInformation(QStringLiteral("Ошибка"), OpenFailureText(fileOrAddress));
    return false;
}

bool DesktopOpener::openQuietly(const QString& fileOrAddress)
{
    if (fileOrAddress.isEmpty())
        return false;
    const QUrl asUrl(fileOrAddress);
    // Web pages, e-mail, and the phone and messenger links of the cards.
    static const QStringList schemes = {QStringLiteral("http"),  QStringLiteral("https"),
                                        QStringLiteral("mailto"), QStringLiteral("tel"),
                                        QStringLiteral("whatsapp"), QStringLiteral("skype")};
    // A plain path has no scheme and is taken as a file, and so is a link whose scheme is not in
    // the list.
    const bool web = asUrl.isValid() && schemes.contains(asUrl.scheme());
    if (web)
        return QDesktopServices::openUrl(asUrl);
    const QFileInfo file(fileOrAddress);
    // Existence is tested first, so no query process is started for a missing file.
    if (!file.exists() || !desktopHasProgramFor(file.absoluteFilePath()))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

void DesktopOpener::ActivateNextVisibleWindow()
{
    QWidget* own = QApplication::activeWindow();
    if (!own)
        return;
    own->window()->lower();
}

}  // namespace kv
