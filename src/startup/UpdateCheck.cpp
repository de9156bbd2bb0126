/*
 * Asks the update service for a newer program version or user manual, shows its news as plain
 * text, and downloads and hands over a new version. Two one-shot timers start the news and the
 * automatic check; a manual check can go on to startDownload, whose worker thread ends in
 * DownloadTerminate and, a second later, UpdateTimerTimer, which offers the restart. The worker
 * posts its progress and result as queued calls, so the members they fill are written on the
 * window's thread. m_downloading blocks further checks until UpdateTimerTimer has run.
 */
#include "startup/UpdateCheck.h"

#include "order/OpenOrderMarks.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "platform/ini/Windows1251.h"
#include "platform/net/Waiting.h"
#include "shell/AppContext.h"
#include "startup/RunMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace kv {

namespace {

// Stands for failure inside ordinary result strings, so callers compare with it before using a
// fetched text.
const QString kError = QString::fromLatin1(net::kRequestError);
const QString kUpdateTitle = QStringLiteral("Обновление Kalvaro");

// Splits "1.12.3" into 1, 12, 3. An empty text, an empty part ("1..2") or anything that is not a
// number gives no value rather than a partial list.
std::optional<QList<qint64>> versionParts(const QString& v)
{
    const QString t = v.trimmed();
    // The length limit turns away answers such as an error page before they are split.
    if (t.isEmpty() || t.size() > 40)
        return std::nullopt;
    QList<qint64> parts;
    for (const QString& p : t.split(u'.')) {
        bool ok = false;
        const qint64 n = p.toLongLong(&ok);
        // toLongLong alone would take "+5" or "-0"; the test of the first character refuses signs
        // and leading blanks.
        if (!ok || n < 0 || p.isEmpty() || !p.front().isDigit())
            return std::nullopt;
        parts << n;
    }
    return parts;
}

}  // namespace

// Gives -1, 0 or 1 as a is older than, equal to or newer than b, and no value when either text is
// no version. Callers must keep "no value" apart from 0, which means the same version.
std::optional<int> CompareVersions(const QString& a, const QString& b)
{
    const auto pa = versionParts(a), pb = versionParts(b);
    if (!pa || !pb)
        return std::nullopt;
    // Parts are compared as numbers, the first difference deciding: "1.10" is newer than "1.9",
    // since 10 > 9. The shorter list is filled with zeros, so "2.1" equals "2.1.0".
    for (qsizetype i = 0; i < qMax(pa->size(), pb->size()); ++i) {
        const qint64 x = pa->value(i, 0), y = pb->value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// The byte order mark decides first, then the charset of the header; a body with neither is read
// as Windows-1251.
QString DecodeServiceText(const QByteArray& body, const QByteArray& contentType)
{
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.mid(3));
    if (contentType.toLower().contains("charset=utf-8"))
        return QString::fromUtf8(body);
    return fromWindows1251(body);
}

namespace {

// The value of an attribute of a tag's text ("a href='x'"), "" without it.
QString newsAttribute(QStringView tag, const QString& name)
{
    // The value may stand in double quotes, single quotes or none. Groups 2, 3 and 4 hold these
    // three forms, and just one of them is filled by a match.
    static const QRegularExpression value(QStringLiteral(R"re(\s*=\s*("([^"]*)"|'([^']*)'|([^\s>]+)))re"));
    qsizetype at = 0;
    while ((at = tag.indexOf(name, at, Qt::CaseInsensitive)) >= 0) {
        // A blank must come before the name, so the "href" inside "data-href" is passed over and
        // the search goes on behind it.
        const bool starts = at > 0 && tag[at - 1].isSpace();
        at += name.size();
        if (!starts)
            continue;
        // Anchored right behind the name: "hreflang=" does not match as "href", and the value of a
        // later attribute is not picked up.
        const QRegularExpressionMatch m =
            value.match(tag.toString(), at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (m.hasMatch())
            return m.captured(2) + m.captured(3) + m.captured(4);
    }
    return {};
}

// The character of an entity ("amp", "#1025", "#x401"), null when unknown.
QChar newsEntity(QStringView name)
{
    static const QHash<QString, QChar> named = {
        {QStringLiteral("amp"), u'&'},   {QStringLiteral("lt"), u'<'},   {QStringLiteral("gt"), u'>'},
        {QStringLiteral("quot"), u'"'},  {QStringLiteral("apos"), u'\''}, {QStringLiteral("nbsp"), u' '},
        {QStringLiteral("laquo"), QChar(0xAB)}, {QStringLiteral("raquo"), QChar(0xBB)},
        {QStringLiteral("mdash"), QChar(0x2014)}, {QStringLiteral("ndash"), QChar(0x2013)},
    };
    if (name.startsWith(u'#')) {
        bool ok = false;
        // Decimal and hexadecimal forms meet here: "#1025" and "#x401" are both 0x401.
        const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X') ? name.mid(2).toUInt(&ok, 16)
                                                                                   : name.mid(1).toUInt(&ok, 10);
        // Codes below 0x20 are control characters, and those from 0xD800 start with the
        // surrogates, which are no characters alone. The upper bound also keeps the code within
        // the 16 bits of one QChar.
        return ok && code >= 0x20 && code < 0xD800 ? QChar(char16_t(code)) : QChar();
    }
    return named.value(name.toString().toLower());
}

}  // namespace

// Walks the HTML once, dropping tags, turning block tags into line breaks, decoding entities and
// writing a link's address in brackets after its text. The blanks are tidied afterwards, and the
// result has at most kNewsChars characters, the ellipsis included.
QString NewsText(const QString& html)
{
    const QStringView h(html);
    QString raw;
    QString link;  // the address of the link open now
    qsizetype i = 0;
    // Enough of the text for the characters shown, however many blanks run
    // together; the rest is not read.
    while (i < h.size() && raw.size() < kNewsChars * 8) {
        const QChar c = h[i];
        if (c == u'<') {
            const qsizetype close = h.indexOf(u'>', i + 1);
            if (close < 0)
                break;  // a tag never closed: what follows is no text
            const QStringView tag = h.mid(i + 1, close - i - 1);
            const bool closing = tag.startsWith(u'/');
            qsizetype n = closing ? 1 : 0;
            // Reads the tag's name, stopping at a blank, a slash or the twelfth character. For
            // "/script" n runs from 1 to 7, and the six characters after the slash give "script".
            while (n < tag.size() && n < 12 && tag[n].isLetterOrNumber())
                ++n;
            const QString name = tag.mid(closing ? 1 : 0, n - (closing ? 1 : 0)).toString().toLower();
            i = close + 1;
            if (name == u"script" || name == u"style") {
                if (!closing) {
                    // The content of a script or style is skipped up to its closing tag, which the
                    // next round reads and drops like other tags. Without a closing tag the rest
                    // of the text is skipped.
                    const qsizetype end = h.indexOf(QString(QStringLiteral("</") + name), i, Qt::CaseInsensitive);
                    i = end < 0 ? h.size() : end;
                }
                continue;
            }
            static const QStringList breaks = {QStringLiteral("br"), QStringLiteral("p"), QStringLiteral("div"),
                                               QStringLiteral("li"), QStringLiteral("tr"), QStringLiteral("table"),
                                               QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3")};
            // Opening and closing tags both break the line, so "</p><p>" would give two breaks
            // without the test of the last character.
            if (breaks.contains(name) && !raw.endsWith(u'\n'))
                raw += u'\n';
            if (name == u"a" && !closing) {
                const QString href = newsAttribute(tag, QStringLiteral("href")).trimmed();
                const QString scheme = QUrl(href).scheme().toLower();
                // Only web addresses are kept for display; for a relative address or another
                // scheme link stays empty, and the link's text stands alone.
                link = scheme == u"http" || scheme == u"https" ? href : QString();
            } else if (name == u"a" && closing && !link.isEmpty()) {
                // A link whose text already is its address is not followed by the same address
                // again.
                if (!raw.trimmed().endsWith(link))
                    raw += QStringLiteral(" (") + link + u')';
                link.clear();
            }
            continue;
        }
        if (c == u'&') {
            const qsizetype semi = h.indexOf(u';', i + 1);
            // A semicolon counts as the end of an entity only within ten characters of the "&",
            // leaving names of one to nine characters. A plain "&" in a sentence with a later
            // semicolon therefore stays text.
            if (semi > i + 1 && semi - i <= 10) {
                if (const QChar e = newsEntity(h.mid(i + 1, semi - i - 1)); !e.isNull()) {
                    raw += e;
                    i = semi + 1;
                    continue;
                }
            }
        }
        // An "&" that opens no known entity also lands here and is copied; the characters behind
        // it follow one by one, so the entity shows as written.
        raw += c;
        ++i;
    }
    // Blanks run together in a line, no empty lines.
    QStringList lines;
    // Filtered after the entities are decoded, so characters written as entities pass the filter
    // too. The split needs the line breaks to survive it.
    for (const QString& line : db::WithoutControlCharacters(raw, true).split(u'\n')) {
        const QString simple = line.simplified();
        if (!simple.isEmpty())
            lines << simple;
    }
    const QString text = lines.join(u'\n');
    if (db::TextLength(text) <= kNewsChars)
        return text;
    // One character less than the limit leaves room for the ellipsis.
    return db::LeftText(text, kNewsChars - 1).trimmed() + QChar(0x2026);
}

// Creates the three timers without starting them. Each is a child of this object and fires once
// per start.
UpdateCheck::UpdateCheck(AppContext& ctx, UpdateSurface& surface, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_surface(surface)
{
    const auto once = [this](int ms, void (UpdateCheck::*slot)()) {
        auto* t = new QTimer(this);
        t->setInterval(ms);
        t->setSingleShot(true);
        connect(t, &QTimer::timeout, this, slot);
        return t;
    };
    CheckUpdateTimer = once(2000, &UpdateCheck::CheckUpdateTimerTimer);
    NewsTimer = once(100, &UpdateCheck::NewsTimerTimer);
    UpdateTimer = once(1000, &UpdateCheck::UpdateTimerTimer);
}

// The worker holds a pointer to this object, so it must have ended before the object goes. The
// cancel flag stops a running transfer at its next progress call; wait() blocks until then, or
// until a small request before it is finished.
UpdateCheck::~UpdateCheck()
{
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

// Empty when no service address is set, which the callers test; otherwise they append a file name
// to it directly.
QString UpdateCheck::UpdateURL() const
{
    return m_ctx.env().Settings.serviceUrl(QStringLiteral("/update/"));
}

// The target of the download, which UpdateTimerTimer deletes again after a failure.
QString UpdateCheck::NewVersionPath() const
{
    return QDir(m_ctx.env().ProgramDir).filePath(kNewVersionFile);
}

QString UpdateCheck::UpdaterPath() const
{
    return QDir(m_ctx.env().ProgramDir).filePath(kUpdaterFile);
}

void UpdateCheck::info(const QString& title, const QString& html)
{
    m_ctx.messages().ShowInformation(title, html);
}

bool UpdateCheck::ask(const QString& title, const QString& html)
{
    return m_ctx.messages().AskQuestion(title, html);
}

// News comes first, after 100 ms, and the version check after 2 seconds.
void UpdateCheck::StartTimers()
{
    NewsTimer->start();
    CheckUpdateTimer->start();
}

// One file of the update folder as text, waited for (and read, by `read`
// when given, off the window's thread); "!ERROR!" for a failure, for an
// answer over maxBytes and for an empty text.
QString UpdateCheck::fetchText(const QString& file, qint64 maxBytes, QString (*read)(const QString&))
{
    const QString base = UpdateURL();
    if (base.isEmpty())
        return kError;
    const QString url = base + file;
    net::HttpOptions options = httpOptions;
    // The caller's limit can only tighten the general one, not raise it.
    options.maxBytes = qMin(options.maxBytes, maxBytes);
    return net::Waiting<QString>([&] {
        const net::HttpResult r = net::HttpClient(options).get(url);
        if (!r.ok)
            return kError;
        QString text = DecodeServiceText(r.body, r.contentType).trimmed();
        // Runs before the test for an empty text, so a page of tags without any words counts as a
        // failure too.
        if (read)
            text = read(text);
        return text.isEmpty() ? kError : text;
    });
}

void UpdateCheck::NewsTimerTimer()
{
    NewsTimer->stop();
    // The news is short: a larger answer is no news. It is read as plain
    // text off the window's thread, and only that is shown.
    ResultNews = fetchText(kNewsFile, kNewsBytes, &NewsText);
    // A failed fetch is silent: the news was not asked for by the user.
    if (ResultNews == kError)
        return;
    m_surface.ShowNews(ResultNews);
}

void UpdateCheck::CheckUpdateTimerTimer()
{
    CheckUpdateTimer->stop();
    // The program may be closing: its connection is gone, and nothing is
    // checked then.
    if (!m_ctx.db().isOpen())
        return;
    QString setting;
    try {
        setting = m_ctx.settings().LoadConstantValue(QStringLiteral("CheckUpdate"));
    } catch (const db::DbError&) {
        return;  // a timer has nobody to tell; the next start checks again
    }
    // Only the stored text "0" turns the automatic check off; any other, an empty one included,
    // leaves it on.
    if (setting != u"0")
        CheckUpdateBtnClick(false);
}

// The program's version is looked at first, and the manual only when no newer program is
// published. An automatic check (manual false) shows at most the notice and stays silent on
// errors; a manual one asks, starts the download and reports each outcome.
void UpdateCheck::CheckUpdateBtnClick(bool manual)
{
    // A running download owns the thread, the result and the target file, so no second one may
    // start.
    if (m_downloading)
        return;
    try {
        m_ctx.CheckConnection();
    } catch (const db::DbError&) {
        // The web service is asked all the same; the timer tells the rest.
    }
    ResultUpdate = fetchText(kPublishedVersionFile);
    const QString current = m_ctx.env().CurrentVersion;
    // A published or own version that cannot be read gives no order as well and is treated like a
    // failed connection.
    const std::optional<int> order =
        ResultUpdate == kError ? std::nullopt : CompareVersions(ResultUpdate, current);
    if (!order) {
        if (manual)
            info(QStringLiteral("Ошибка связи"),
                 UpdateURL().isEmpty()
                     ? QStringLiteral("<b>Не удалось проверить обновления</b>.<br>Не указан адрес сервиса обновлений.")
                     : QStringLiteral("<b>Не удалось проверить обновления</b>.<br>Повторите попытку позднее."));
        return;
    }
    if (*order > 0) {
        // Only a newer version is offered.
        if (!manual) {
            m_surface.ShowNewVersionNotice();
            return;
        }
        QString size;
        const QString url = UpdateURL() + kPublishedProgramFile;
        // Asks for the headers alone, to name the size in the question: 15728640 bytes are shown
        // as 15.0 in the format of the locale. Without a length the question simply omits it.
        const net::HttpResult head =
            net::Waiting<net::HttpResult>([&] { return net::HttpClient(httpOptions).head(url); });
        if (head.ok && head.contentLength > 0)
            size = QStringLiteral(" (размер: ") + QLocale().toString(head.contentLength / 1024.0 / 1024.0, 'f', 1)
                   + QStringLiteral(" Мб)");
        const QString question = QStringLiteral("Доступна новая версия — <b>") + ResultUpdate.toHtmlEscaped()
                                 + QStringLiteral("</b>") + size
                                 + QStringLiteral(" — см. <b><A href=\"update\">Что нового</A></b><br>")
                                 + QStringLiteral("Ваша версия — ") + current.toHtmlEscaped() + QStringLiteral(".<br>")
                                 + QStringLiteral("<b>Установить</b> новую версию сейчас?");
        if (ask(kUpdateTitle, question))
            startDownload();
        return;
    }

    // The program is current: the user manual.
    qint64 local = 0;
    const QString manualPath = QDir(m_ctx.env().ProgramDir).filePath(kManualFile);
    if (QFileInfo::exists(manualPath)) {
        QFile f(manualPath);
        // local is 0 without a manual, its size when it can be opened, and 1 as the mark of a file
        // that exists but cannot be opened. The comparison below skips that mark.
        local = f.open(QIODevice::ReadOnly) ? f.size() : 1;
    }
    ResultManual = fetchText(kManualSizeFile);
    bool number = false;
    ResultManual.toLongLong(&number);
    // The service publishes the manual's size, not a version: any difference counts as a new
    // manual. With no local file, an answer of "81920" differs from "0" and the manual is offered.
    if (ResultManual != kError && number && local != 1 && ResultManual != QString::number(local)) {
        if (!manual) {
            m_surface.ShowNewVersionNotice();
            return;
        }
        // The updater is started only after a yes, and fetches the manual itself from the address
        // passed to it; the error is shown when it does not start.
        if (ask(kUpdateTitle, QStringLiteral("Доступна <b>новая версия</b> руководства пользователя.<br><br>"
                                             "Загрузить новую версию сейчас?"))
            && !m_surface.StartUpdater({QStringLiteral("DownloadUserManual"), UpdateURL() + kManualFile}))
            info(QStringLiteral("Ошибка обновления"),
                 QStringLiteral("<b>Программа обновления</b> не найдена рядом с программой."));
        return;
    }
    if (manual)
        info(QStringLiteral("Нет обновлений"), QStringLiteral("Вы используете самую новую версию <b>Kalvaro</b>."));
}

// Prepares the shared state on the window's thread, then starts the worker. m_thread is free here:
// DownloadTerminate clears it before UpdateTimerTimer resets m_downloading.
void UpdateCheck::startDownload()
{
    m_surface.HideNewVersionNotice();
    // Disabled until the program starts again.
    m_surface.SetCheckUpdateEnabled(false);
    m_downloading = true;
    m_cancel = false;
    // Emptied so that the result of an earlier run cannot be taken for this one's.
    m_download = {};
    WebFileSize = 0;
    const QString base = UpdateURL();
    const QString target = NewVersionPath();
    // The program may take long: a long whole time-out, but a transfer that
    // stops fails soon all the same.
    const net::HttpOptions small = httpOptions;
    const net::HttpOptions options = [this] {
        net::HttpOptions o = httpOptions;
        // The qint64 factor makes the product 64 bits wide; 2147483648 does not fit into an int.
        o.maxBytes = qint64(2) * 1024 * 1024 * 1024;
        o.timeoutSeconds = qMax(o.timeoutSeconds, 3600);
        if (o.stallTimeoutSeconds <= 0)
            o.stallTimeoutSeconds = 60;
        return o;
    }();
    // Address, path and options are copied into the worker, which touches this object only through
    // queued calls and the atomic cancel flag.
    m_thread = QThread::create([this, base, target, small, options] {
        const net::HttpClient ask(small);
        const net::HttpClient client(options);
        net::DownloadResult result;
        // The size the service announces, and its checksum when it publishes one.
        const net::HttpResult head = ask.head(base + kPublishedProgramFile);
        // -1 means an unknown size for the check, while WebFileSize uses 0 for it, hence the qMax
        // in the posted call.
        const qint64 announced = head.ok ? head.contentLength : -1;
        QMetaObject::invokeMethod(this, [this, announced] { WebFileSize = qMax<qint64>(announced, 0); },
                                  Qt::QueuedConnection);
        net::DownloadCheck check;
        check.expectedSize = announced > 0 ? announced : -1;
        const net::HttpResult sum = ask.get(base + kPublishedChecksumFile);
        // Three outcomes: a checksum that can be read is handed to the download, one that cannot
        // be read stops it, and a 404 means that none is published, so the download goes on
        // without it. Any other failure stops it as well, since a checksum may exist.
        if (sum.ok) {
            check.sha256 = net::ParseSha256(sum.body);
            if (check.sha256.isEmpty())
                result.error = QStringLiteral("Контрольная сумма на сервере неверна");
        } else if (sum.status != 404) {
            result.error = QStringLiteral("Не удалось получить контрольную сумму: ") + sum.error;
        }
        if (result.error.isEmpty()) {
            // Holds the last count reported, -1 before the first. The callback may refer to it
            // because DownloadFile returns before it goes out of scope.
            qint64 posted = -1;
            result = net::DownloadFile(client, base + kPublishedProgramFile, target, check,
                                       [this, &posted](qint64 received, qint64 total) {
                                           // A step a megabyte, and the last one.
                                           if (received != posted
                                               && (posted < 0 || received - posted >= 1024 * 1024 || received == total)) {
                                               posted = received;
                                               QMetaObject::invokeMethod(
                                                   this, [this, received, total] { DownloadProgress(received, total); },
                                                   Qt::QueuedConnection);
                                           }
                                           // Returning false ends the transfer; the destructor
                                           // asks for this through m_cancel.
                                           return !m_cancel.load();
                                       });
        }
        // Posted before the thread finishes. Queued calls to one object arrive in order, so
        // m_download is filled when DownloadTerminate runs.
        QMetaObject::invokeMethod(this, [this, result] { m_download = result; }, Qt::QueuedConnection);
    });
    connect(m_thread, &QThread::finished, this, &UpdateCheck::DownloadTerminate, Qt::QueuedConnection);
    m_surface.SetUpdatePanelVisible(true);
    m_surface.SetDownloadProgress(0, -1);
    m_thread->start();
}

void UpdateCheck::DownloadProgress(qint64 received, qint64 total)
{
    // The transfer's own total is preferred, then the size announced beforehand; -1 tells the
    // window that neither is known.
    m_surface.SetDownloadProgress(received, total > 0 ? total : (WebFileSize > 0 ? WebFileSize : -1));
}

void UpdateCheck::DownloadTerminate()
{
    if (m_thread) {
        // finished() is emitted shortly before the thread has really ended, and a running QThread
        // must not be deleted. The pointer is cleared so the destructor does not wait for it
        // again.
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    UpdateTimer->start();
}

// Tells whether other users have an active mark in the database and, if so, shows their names.
// Each call queries anew, so the caller can repeat it until the others have left.
bool UpdateCheck::othersSignedIn()
{
    db::Database& db = m_ctx.db();
    const QVariant yes = db.dialect().GetBool(true);
    db::Query count(db, QStringLiteral("select count(*) as cc from Пользователи where ST=1 and Active=:Active"));
    count.bind(QStringLiteral("Active"), yes).open();
    // The user of this program is counted too, so one means nobody else.
    if (count.integer(QStringLiteral("cc")) <= 1)
        return false;
    db::Query names(db, QStringLiteral("select ФИО from Пользователи where ST=1 and Active=:Active and ID<>:ID "
                                       "order by ФИО"));
    names.bind(QStringLiteral("Active"), yes).bind(QStringLiteral("ID"), m_ctx.session().UserID).open();
    QStringList list;
    for (; !names.eof(); names.next())
        list << QStringLiteral("<b>") + names.str(QStringLiteral("ФИО")).toHtmlEscaped() + QStringLiteral("</b>");
    m_ctx.messages().ShowLongInformation(QStringLiteral("Пользователи в системе"), list.join(QStringLiteral("<br>")));
    return true;
}

// Ends a download: a failure is reported, a success leads through the restart question, the other
// users and the updater's presence to closing the program. Each return after a successful download
// leaves the new file in place for the next start.
void UpdateCheck::UpdateTimerTimer()
{
    UpdateTimer->stop();
    m_surface.SetUpdatePanelVisible(false);
    m_downloading = false;
    if (!m_download.ok) {
        // The next start takes a file under this name as ready to install, so nothing of a failed
        // download may stay there.
        QFile::remove(NewVersionPath());
        QString html = QStringLiteral("<b>Не удалось загрузить обновление</b>.<br>Повторите попытку позднее.");
        if (!m_download.error.isEmpty())
            html += QStringLiteral("<br><br>") + m_download.error.toHtmlEscaped();
        info(QStringLiteral("Ошибка обновления"), html);
        return;
    }
    if (!ask(kUpdateTitle, QStringLiteral("<b>Новая версия</b> программы готова к установке.<br>"
                                          "Для установки обновления необходимо перезапустить программу.<br>"
                                          "— Выполнить перезапуск сейчас?")))
        return;  // "Kalvaro.new" waits for the next start
    if (!m_ctx.env().InternetServer) {
        // A yes asks the database again, a no gives up for this run.
        while (othersSignedIn()) {
            if (!ask(kUpdateTitle,
                     QStringLiteral("<b>Для обновления</b> необходимо <b>закрыть программу</b> на других рабочих "
                                    "местах.<br>В данный момент невозможно обновить файлы, так как программа "
                                    "используется.<br>— Повторить попытку обновления?")))
                return;
        }
    }
    // Tested while the program can still go on: after this the windows close and the session mark
    // is cleared.
    const QFileInfo updater(UpdaterPath());
    if (!updater.isFile() || !updater.isExecutable()) {
        info(QStringLiteral("Ошибка обновления"),
             QStringLiteral("<b>Новая версия</b> программы загружена, но <b>программа обновления</b> не найдена "
                            "рядом с программой.<br><br>Обновление будет выполнено при запуске, когда она "
                            "появится."));
        return;
    }
    // The open windows first, as at an exit: one kept open with unsaved
    // edits keeps the program running, and the new version waits for the
    // next start.
    if (!m_surface.CloseWindows()) {
        info(kUpdateTitle, QStringLiteral("<b>Обновление</b> будет выполнено автоматически при следующем запуске."));
        return;
    }
    // The user's options, session mark and open-order marks, then the
    // connection.
    db::Database& db = m_ctx.db();
    // Without a connection or a signed-in user there are no options or marks to write.
    if (db.isOpen() && m_ctx.session().UserID != 0) {
        try {
            m_surface.SaveUserSetting();
        } catch (const db::DbError&) {
            // The options stay as stored; the marks are cleared all the same.
        }
        try {
            EndSessionMark(m_ctx);
            NoUseNow(m_ctx, -1);
        } catch (const db::DbError&) {
            // The next sign-in cleans what is left.
        }
    }
    // Closed only now, because the options and marks above are written through this connection.
    db.close();
    // The program ends in any case: the session mark is cleared and the
    // windows closed, so a run going on would work without a session mark
    // (and let a second sign-in as the same user in).
    if (!m_surface.StartUpdater({kUpdaterArgument}))
        info(QStringLiteral("Ошибка обновления"), QStringLiteral("<b>Не удалось запустить</b> программу обновления."));
    m_surface.QuitForUpdate();
}

// Returns the release notes, or no value with the reason in error, which may be null. Unlike
// fetchText it passes on the request's own error text, and an empty answer counts as success.
std::optional<QString> UpdateCheck::FetchInnovations(QString* error)
{
    const QString base = UpdateURL();
    if (base.isEmpty()) {
        if (error)
            *error = QStringLiteral("Не указан адрес сервиса обновлений.");
        return std::nullopt;
    }
    const QString url = base + kPublishedNotesFile;
    // Release notes are a few pages: a larger answer is refused, and the
    // text is decoded off the window's thread.
    net::HttpOptions options = httpOptions;
    options.maxBytes = qMin<qint64>(options.maxBytes, 1024 * 1024);
    // Carries both outcomes out of the waiting call: text holds the notes when ok is true and the
    // error message otherwise.
    struct Notes {
        bool ok = false;
        QString text;
    };
    const Notes n = net::Waiting<Notes>([&] {
        const net::HttpResult r = net::HttpClient(options).get(url);
        return r.ok ? Notes{true, DecodeServiceText(r.body, r.contentType)} : Notes{false, r.error};
    });
    if (!n.ok) {
        if (error)
            *error = n.text;
        return std::nullopt;
    }
    return n.text;
}

}  // namespace kv
