/*
 * Reads, checks and stores a user's mail settings, whose values lie under keys made of a family
 * name and a suffix, as in "SMTP_3_5" for user 3 and firm 5. Loading settles the suffix first and
 * takes all values and the password under it, so firm and common settings are not mixed. The
 * result is turned into the options of the SMTP client, with the port and the security mode worked
 * out from the texts. Passwords take another road than the rest, through the secret store. The
 * signature has its own search, which falls back firm to user to file to a made-up text.
 */
#include "messaging/MailSettings.h"

#include "platform/db/Query.h"
#include "platform/ini/Windows1251.h"
#include "shell/AppContext.h"
#include "shell/ServiceSecrets.h"
#include "shell/SettingsStore.h"

#include <QFile>
#include <QSet>

namespace kv {

// Login and password are tested as typed, without trimming, so blanks count as filled in.
bool MailSettings::Complete() const
{
    return !SMTP.trimmed().isEmpty() && PortNumber() > 0 && !Login.isEmpty() && !Password.isEmpty();
}

// 0 stands for no usable port: " 587 " gives 587, while "", "abc", "0" and "70000" give 0.
int MailSettings::PortNumber() const
{
    bool ok = false;
    const int p = Port.trimmed().toInt(&ok);
    return ok && p > 0 && p < 65536 ? p : 0;
}

// Case and outer blanks do not matter, so " ssl " is SSL. A word not known here is treated like an
// empty setting.
net::SmtpSecurity MailSettings::SecurityMode() const
{
    const QString s = Security.trimmed().toUpper();
    if (s == u"NONE")
        return net::SmtpSecurity::None;
    if (s == u"SSL")
        return net::SmtpSecurity::Ssl;
    if (s == u"STARTTLS")
        return net::SmtpSecurity::StartTls;
    // Port 465 gives SSL and 587 gives STARTTLS; an unusable port counts as 0 and so gives
    // STARTTLS too. Plain SMTP cannot come out of this fallback.
    return PortNumber() == 465 ? net::SmtpSecurity::Ssl : net::SmtpSecurity::StartTls;
}

// The text is HTML, so the server name is escaped before it goes in.
QString PlainMailQuestion(const MailSettings& settings)
{
    return QStringLiteral("Соединение с почтовым сервером <b>%1</b> не защищено: письмо, логин и пароль пойдут "
                          "открытым текстом.<br><br>Отправить?")
        .arg(settings.SMTP.trimmed().toHtmlEscaped());
}

QString MailSettings::SenderAddress() const
{
    return EMail.trimmed().isEmpty() ? Login.trimmed() : EMail.trimmed();
}

// Checks nothing: with an unusable port the options carry port 0, so Complete() has to be asked
// first. The host is trimmed, login and password go as typed.
net::SmtpOptions MailSettings::Options() const
{
    net::SmtpOptions o;
    o.host = SMTP.trimmed();
    o.port = PortNumber();
    o.security = SecurityMode();
    o.user = Login;
    o.password = Password;
    o.caFile = CaFile;
    o.connectTimeoutSeconds = ConnectTimeoutSeconds;
    o.timeoutSeconds = TimeoutSeconds;
    return o;
}

// The firm's EMAIL value alone decides. With user 3 and firm 5 a filled "EMAIL_3_5" gives "_3_5";
// when it is empty the result is "_3", even if other keys of the firm are filled. A firmId of 0 or
// less skips the lookup.
QString MailSettingsSuffix(SettingsStore& settings, int userId, int firmId)
{
    const QString user = QStringLiteral("_%1").arg(userId);
    const QString firm = user + QStringLiteral("_%1").arg(firmId);
    if (firmId > 0 && !settings.LoadConstantValue(QStringLiteral("EMAIL") + firm).isEmpty())
        return firm;
    return user;
}

QString MailPasswordKey(const QString& suffix)
{
    return QStringLiteral("MAIL_PASS") + suffix;
}

MailSettings LoadMailSettings(AppContext& ctx, int userId, int firmId, MailPassword password)
{
    SettingsStore& settings = ctx.settings();
    const QString suffix = MailSettingsSuffix(settings, userId, firmId);
    const auto value = [&](const char* key) { return settings.LoadConstantValue(QLatin1String(key) + suffix); };
    MailSettings s;
    s.Suffix = suffix;
    s.SenderName = value("SENDER");
    s.EMail = value("EMAIL");
    s.Login = value("MAIL_LOGIN");
    s.SMTP = value("SMTP");
    s.Port = value("PORT");
    s.Security = value("MAIL_SECURITY");
    ServiceSecrets& secrets = ctx.secrets();
    const QString key = MailPasswordKey(suffix);
    // The question is put only when server, port and login are there, as the password alone would
    // not make sending possible. Otherwise AskWhenMissing reads the password like Known, in the
    // last branch. A password that is not had becomes an empty string in each branch, and
    // Complete() then says no.
    if (password == MailPassword::AskWhenMissing && !s.SMTP.trimmed().isEmpty() && s.PortNumber() > 0
        && !s.Login.isEmpty()) {
        s.Password = secrets
                         .Need(key, QStringLiteral("Пароль почты"),
                               QStringLiteral("Пароль почтового ящика %1 на сервере %2:").arg(s.Login, s.SMTP.trimmed()))
                         .value_or(QString());
    } else if (password == MailPassword::KeptOnly) {
        s.Password = secrets.ReadKept(key).value_or(QString());
    } else {
        s.Password = secrets.Read(key).value_or(QString());
    }
    return s;
}

namespace {

// MAIL_PASS: the passwords that older versions kept in the database.
const char* const kFamilies[] = {"SENDER", "EMAIL", "MAIL_LOGIN", "MAIL_PASS", "SMTP", "PORT", "MAIL_SECURITY", "SIGNATURE"};

// "<family>_<user>_%" with the wildcards of the names escaped by "!".
QString firmKeys(const char* family, int userId)
{
    // For "EMAIL" and user 3 the prefix "EMAIL_3_" becomes "EMAIL!_3!_%". It matches "EMAIL_3_5",
    // but neither the common "EMAIL_3" nor "EMAIL_31_5" of another user.
    QString prefix = QStringLiteral("%1_%2_").arg(QLatin1String(family)).arg(userId);
    // "!" is doubled first; done later, it would double the marks just put before "%" and "_".
    prefix.replace(u'!', QStringLiteral("!!")).replace(u'%', QStringLiteral("!%")).replace(u'_', QStringLiteral("!_"));
    return prefix + u'%';
}

}  // namespace

// The suffix comes straight from firmId, not from MailSettingsSuffix, which would lead to the
// common keys as long as the firm has no address stored. The password is written last, so on false
// the other values are already stored.
bool StoreMailSettings(AppContext& ctx, int userId, int firmId, const MailSettings& v, const QString& signature)
{
    SettingsStore& settings = ctx.settings();
    const QString suffix = firmId > 0 ? QStringLiteral("_%1_%2").arg(userId).arg(firmId) : QStringLiteral("_%1").arg(userId);
    const QList<std::pair<const char*, QString>> values = {
        {"SENDER", v.SenderName}, {"EMAIL", v.EMail}, {"MAIL_LOGIN", v.Login},       {"SMTP", v.SMTP},
        {"PORT", v.Port},         {"MAIL_SECURITY", v.Security}, {"SIGNATURE", signature},
    };
    for (const auto& [family, value] : values) {
        const QString key = QLatin1String(family) + suffix;
        if (settings.LoadConstantValue(key) != value)
            settings.SaveConstantValue(key, value);
    }
    if (v.Password.isEmpty())
        return true;
    return ctx.secrets().Write(MailPasswordKey(suffix), v.Password);
}

// Searches the firm keys of the EMAIL family; a row with an empty value counts as well.
bool HasFirmMailSettings(db::Database& db, int userId)
{
    db::Query q(db, QStringLiteral("select Ключ from Константы where Ключ like :K escape '!'"));
    q.bind(QStringLiteral("K"), firmKeys("EMAIL", userId)).open();
    return !q.eof();
}

// The suffixes must be gathered before the keys are deleted, because the keys are one of their two
// sources.
void DeleteFirmMailSettings(AppContext& ctx, int userId)
{
    db::Database& db = ctx.db();
    // The firms' passwords on this workstation go with their settings: of
    // every firm, and of every firm a key of this user names (a firm's
    // password is kept also when no address of its own was stored).
    QSet<QString> suffixes;
    db::Query own(db, QStringLiteral("select ID from Фирмы"));
    for (own.open(); !own.eof(); own.next())
        suffixes.insert(QStringLiteral("_%1_%2").arg(userId).arg(own.integer(QStringLiteral("ID"))));
    for (const char* family : kFamilies) {
        db::Query keys(db, QStringLiteral("select Ключ from Константы where Ключ like :K escape '!'"));
        // Cutting the family off a found key leaves the suffix: "EMAIL_3_5" without its 5 letters
        // is "_3_5", the form MailPasswordKey takes. The set drops the repeats that several
        // families bring.
        keys.bind(QStringLiteral("K"), firmKeys(family, userId));
        for (keys.open(); !keys.eof(); keys.next())
            suffixes.insert(keys.str(QStringLiteral("Ключ")).mid(int(qstrlen(family))));
    }
    for (const QString& suffix : suffixes)
        ctx.secrets().Remove(MailPasswordKey(suffix));
    for (const char* family : kFamilies) {
        db::Query q(db, QStringLiteral("delete from Константы where Ключ like :K escape '!'"));
        q.bind(QStringLiteral("K"), firmKeys(family, userId)).exec();
    }
}

// An empty firm signature counts as none, so it cannot be used to switch the common one off.
QString LoadSignature(SettingsStore& settings, int userId, int firmId)
{
    const QString user = QStringLiteral("SIGNATURE_%1").arg(userId);
    QString s = settings.LoadConstantValue(user + QStringLiteral("_%1").arg(firmId));
    if (s.isEmpty())
        s = settings.LoadConstantValue(user);
    return s;
}

QString MessageSignature(AppContext& ctx, int userId, int firmId, const QString& userName, const QString& firmName)
{
    QString signature = LoadSignature(ctx.settings(), userId, firmId);
    if (signature.isEmpty()) {
        // No separator is added here, so ProgramDir has to end with one.
        const QString blanks = ctx.env().ProgramDir + QStringLiteral("Бланки/");
        for (const QString& path : QStringList{blanks + QString::number(firmId) + QStringLiteral("/Подпись.txt"),
                                               blanks + QStringLiteral("Подпись.txt")}) {
            // The firm's folder is named by its number, as in "Бланки/5/Подпись.txt", and is tried
            // first. A file that cannot be opened or holds just blanks leaves the signature empty,
            // and the next one is tried.
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                signature = DecodeLegacyText(file.readAll()).trimmed();
                if (!signature.isEmpty())
                    break;
            }
        }
    }
    if (signature.isEmpty())
        signature = QStringLiteral("С уважением,\n") + userName + u'\n' + firmName;
    return signature;
}

}  // namespace kv
