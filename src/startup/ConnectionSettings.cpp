#include "startup/ConnectionSettings.h"

#include "platform/ini/IniFile.h"
#include "startup/StartupFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

namespace kv {

namespace {

constexpr char16_t kScrambleKey = 0x4B56;

StartupFailure damagedConfigSet()
{
    return StartupFailure(QStringLiteral("Ошибка"),
                          QStringLiteral("Файл настроек подключения \"config.set\" поврежден.\n"
                                         "Программа будет закрыта."));
}

// The lines of an unscrambled config.set, or nothing when the text is not
// one: any bytes of even length unscramble to some text, so a damaged or
// foreign file is told by its form. A config.set is text (no control
// characters but the line breaks and tabs, no broken UTF-16) whose every line
// ends with a line break, so a file cut short ends in the middle of a line;
// its first line is a connection kind, and it holds at least the lines that
// kind reads: the server's eight (kind, host, user, password, database and
// the file store's host, user and password), the file's two (kind, path,
// which may be empty). Lines after the eighth are not read.
std::optional<QStringList> configSetLines(const QString& text)
{
    if (!QStringView(text).isValidUtf16() || !text.endsWith(u'\n'))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        if ((c < 0x20 && c != u'\n' && c != u'\t') || (c >= 0x7F && c < 0xA0) || c == 0xFFFE || c == 0xFFFF)
            return std::nullopt;
    }
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.chop(1);  // the break that ends the last line
    const QStringList lines = normal.split(u'\n');
    const QString& kind = lines.first();
    qsizetype needed = 0;
    if (kind == u"internet")
        needed = 8;
    else if (kind == u"standard" || kind == u"terminal")
        needed = 2;
    else
        return std::nullopt;
    if (lines.size() < needed)
        return std::nullopt;
    return lines;
}

}  // namespace

void CheckConfigIni(const QString& programDir)
{
    const IniFile ini(QDir(programDir).filePath(kConfigIni));
    const QString problem = ini.readProblem();
    if (problem.isEmpty())
        return;
    throw StartupFailure(QStringLiteral("Ошибка"),
                         QStringLiteral("Не удается прочитать файл настроек \"%1\": %2.\n"
                                        "Программа будет закрыта.")
                             .arg(QDir::toNativeSeparators(ini.path()), problem));
}

QString UnscrambleConfig(const QString& text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(char16_t(text[i].unicode() ^ kScrambleKey));
    return out;
}

QByteArray EncodeConfigSet(const QStringList& lines)
{
    const QString scrambled = UnscrambleConfig(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    QByteArray out;
    out.reserve(scrambled.size() * 2);
    for (QChar c : scrambled) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

ConfigEntries DecodeConfigSet(const QByteArray& data)
{
    ConfigEntries e;
    if (data.size() % 2 != 0)
        throw damagedConfigSet();
    QString scrambled(data.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < scrambled.size(); ++i)
        scrambled[i] = QChar(char16_t(quint8(data[2 * i]) | (quint8(data[2 * i + 1]) << 8)));
    const std::optional<QStringList> lines = configSetLines(UnscrambleConfig(scrambled));
    if (!lines)
        throw damagedConfigSet();
    for (int i = 0; i < 8 && i < lines->size(); ++i)
        e[i] = lines->at(i);
    return e;
}

ConfigEntries ReadConnectionConfig(const QString& programDir)
{
    ConfigEntries e;
    const QDir dir(programDir);
    CheckConfigIni(programDir);
    const QString setPath = dir.filePath(kConfigSet);
    if (QFileInfo::exists(setPath)) {
        QFile f(setPath);
        if (!f.open(QIODevice::ReadOnly))
            throw damagedConfigSet();
        return DecodeConfigSet(f.readAll());
    }
    const IniFile ini(dir.filePath(kConfigIni));
    if (!ini.exists())
        return e;
    const QString kind = ini.readString(QStringLiteral("Common"), QStringLiteral("Connection"),
                                        QStringLiteral("standard"));
    if (kind == u"internet") {
        e[0] = kind;
        e[1] = ini.readString(QStringLiteral("Common"), QStringLiteral("HostName"));
        e[2] = ini.readString(QStringLiteral("Common"), QStringLiteral("UserName"));
        e[3] = ini.readString(QStringLiteral("Common"), QStringLiteral("Password"));
        e[4] = ini.readString(QStringLiteral("Common"), QStringLiteral("Database"));
        e[5] = ini.readString(QStringLiteral("FTP"), QStringLiteral("HostName"));
        e[6] = ini.readString(QStringLiteral("FTP"), QStringLiteral("UserName"));
        e[7] = ini.readString(QStringLiteral("FTP"), QStringLiteral("Password"));
    } else if (kind == u"terminal") {
        e[0] = kind;
    } else {
        e[0] = QStringLiteral("standard");
        const QString path = ini.readString(QStringLiteral("Common"), QStringLiteral("DataBasePath"));
        if (!path.isEmpty())
            e[1] = path;
    }
    return e;
}

bool StartOpensAsFile(const QString& path)
{
    const QFileInfo named(path);
    return named.isFile()
           && (path.endsWith(QStringLiteral(".KV"))
               || named.fileName().compare(kDatabaseFileName, Qt::CaseInsensitive) != 0);
}

ConnectionPlan PlanConnection(const ConfigEntries& config, const QString& programDir,
                              const ProgramSettings& settings)
{
    ConnectionPlan plan;
    const QString progDir = withSlash(QDir(programDir).absolutePath());
    plan.TerminalMode = config[0] == u"terminal";
    if (config[0] != u"internet") {
        plan.InternetServer = false;
        plan.WorkBase = config[1];
        if (!plan.WorkBase.isEmpty()) {
            // A folder, or a database file the settings stored; a file of the
            // program's own name in another letter case gets the name
            // appended, and is then reported missing.
            if (!StartOpensAsFile(plan.WorkBase) && !plan.WorkBase.contains(kDatabaseFileName))
                plan.WorkBase = withSlash(plan.WorkBase) + kDatabaseFileName;
            plan.WorkDir = withSlash(QFileInfo(plan.WorkBase).absolutePath());
        } else {
            plan.WorkDir = progDir;
            plan.WorkBase = plan.WorkDir + kDatabaseFileName;
        }
        // The message names the folder searched and where another one is set.
        if (!QFileInfo(plan.WorkBase).isFile())
            throw StartupFailure(
                QStringLiteral("Ошибка"),
                QStringLiteral("Не найден файл базы данных \"DataBASE.KV\" в папке \"%1\".\n"
                               "Папку базы данных задает параметр DataBasePath раздела [Common] "
                               "в файле \"%2\".\n"
                               "Новую базу данных создает команда:\n%3 --file \"%4\"\n"
                               "Программа будет закрыта.")
                    .arg(QDir::toNativeSeparators(plan.WorkDir),
                         QDir::toNativeSeparators(QDir(progDir).filePath(kConfigIni)),
                         QDir::toNativeSeparators(QDir(progDir).filePath(QStringLiteral("kalvaro-newdb"))),
                         QDir::toNativeSeparators(plan.WorkBase)));
        plan.params.backend = db::Backend::SQLite;
        plan.params.filePath = plan.WorkBase;
        return plan;
    }

    plan.InternetServer = true;
    db::ConnectionParams& p = plan.params;
    p.backend = db::Backend::MariaDB;
    const QString host = config[1];
    const qsizetype colon = host.indexOf(u':');
    if (colon < 0) {
        p.host = host;
        p.port = 3306;
    } else {
        p.host = host.left(colon);
        const QString portText = host.mid(colon + 1, 5);
        bool ok = false;
        const int port = portText.trimmed().toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            throw StartupFailure(QStringLiteral("Ошибка"),
                                 QStringLiteral("Неверный номер порта сервера базы данных: \"%1\".\n"
                                                "Проверьте настройки подключения в файле \"%2\".\n"
                                                "Программа будет закрыта.")
                                     .arg(host.mid(colon + 1), kConfigIni));
        p.port = port;
    }
    p.user = config[2];
    p.password = config[3].isEmpty() ? settings.defaultServerPassword : config[3];
    p.database = config[4];
    plan.WorkDir = progDir;
    return plan;
}

}  // namespace kv
