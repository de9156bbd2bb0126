/*
 * Finds a service secret by trying this run's memory, then the workstation's store, then the
 * shared database, and copies what it finds towards the front of that chain. Memory and store are
 * both addressed by the scoped key, the database by the plain one. An empty entry in m_run marks a
 * secret as gone and blocks the later sources until Write replaces it. Clearing the database first
 * takes over the values this run has not met, then removes them in one transaction.
 */
#include "shell/ServiceSecrets.h"

#include "platform/db/Query.h"
#include "platform/sys/SecretStore.h"
#include "shell/AppContext.h"

#include <QStringList>

namespace kv {

namespace {

// The Константы keys under which older versions kept the services' secrets:
// each family followed by the user's ID (and a firm's), or by a firm's ID.
const char* const kFamilies[] = {"MAIL_PASS_", "MangoSign_", "MegafonKey_", "WialonToken_", "SovcomInsurancePin_",
                              "RBS_Password"};

// A prefix test, so "MangoSign_3" passes by its family "MangoSign_" whatever ID follows.
// "SMS_PASS" belongs to no family and is handled apart by the callers.
bool isLegacyConstant(const QString& key)
{
    for (const char* f : kFamilies)
        if (key.startsWith(QLatin1String(f)))
            return true;
    return false;
}

// "<family>%" with the wildcards of the family escaped by "!".
QString familyPattern(const char* family)
{
    QString p = QString::fromLatin1(family);
    // The "!" is doubled first; done later, it would also double the escapes just added for "%"
    // and "_". "MAIL_PASS_" becomes "MAIL!_PASS!_" and, with the closing wildcard,
    // "MAIL!_PASS!_%".
    p.replace(u'!', QStringLiteral("!!")).replace(u'%', QStringLiteral("!%")).replace(u'_', QStringLiteral("!_"));
    return p + u'%';
}

}  // namespace

QString ServiceSecrets::scoped(const QString& key) const
{
    return m_ctx.SecretScope() + QStringLiteral("|service|") + key;
}

std::optional<QString> ServiceSecrets::legacy(const QString& key)
{
    db::Database& db = m_ctx.db();
    // Without an open database there is simply no old copy, so Read can still fall through to
    // asking the user.
    if (!db.isOpen())
        return std::nullopt;
    if (key == kSmsPasswordSecret) {
        db::Query q(db, QStringLiteral("select ServicePass from SMS where ID=1"));
        q.open();
        const QString v = q.eof() ? QString() : q.str(QStringLiteral("ServicePass"));
        return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
    }
    // Keeps ordinary rows of Константы from being handed out, and then stored, as secrets.
    if (!isLegacyConstant(key))
        return std::nullopt;
    db::Query q(db, QStringLiteral("select Значение from Константы where Ключ=:Ключ"));
    q.bind(QStringLiteral("Ключ"), key).open();
    const QString v = q.eof() ? QString() : q.str(QStringLiteral("Значение"));
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

std::optional<QString> ServiceSecrets::ReadKept(const QString& key)
{
    // An entry found here ends the search even when it is empty, so a removed secret is not looked
    // for in the store again.
    if (const auto it = m_run.constFind(scoped(key)); it != m_run.constEnd())
        return it->isEmpty() ? std::nullopt : std::optional<QString>(*it);
    if (SecretStore* store = m_ctx.secretStore()) {
        if (std::optional<QString> v = store->read(scoped(key)); v && !v->isEmpty()) {
            // Later reads in this run are answered from memory without going to the store.
            m_run.insert(scoped(key), *v);
            return v;
        }
    }
    return std::nullopt;
}

std::optional<QString> ServiceSecrets::Read(const QString& key)
{
    if (std::optional<QString> v = ReadKept(key))
        return v;
    // Forgotten in this run: an older version's copy is not taken over again.
    if (m_run.contains(scoped(key)))
        return std::nullopt;
    if (std::optional<QString> v = legacy(key)) {
        // The result is not needed: Write puts the value into m_run before it tries the store, so
        // this run has the secret either way.
        Write(key, *v);
        return v;
    }
    return std::nullopt;
}

bool ServiceSecrets::Write(const QString& key, const QString& secret)
{
    // Saving an empty text means forgetting the secret; it counts as success even when there is no
    // store.
    if (secret.isEmpty()) {
        Remove(key);
        return true;
    }
    m_run.insert(scoped(key), secret);
    SecretStore* store = m_ctx.secretStore();
    return store && store->write(scoped(key), secret);
}

void ServiceSecrets::Remove(const QString& key)
{
    // An empty entry of the run: the secret is known to be gone, and a value
    // left in the database is not taken over again.
    m_run.insert(scoped(key), QString());
    if (SecretStore* store = m_ctx.secretStore())
        store->remove(scoped(key));
}

std::optional<QString> ServiceSecrets::Need(const QString& key, const QString& title, const QString& label)
{
    if (std::optional<QString> v = Read(key))
        return v;
    std::optional<QString> typed = m_ctx.messages().AskSecret(title, label);
    if (!typed || typed->isEmpty())
        return std::nullopt;
    // The typed secret is returned in both cases; the message only tells the user that it will be
    // asked for again after a restart.
    if (!Write(key, *typed))
        m_ctx.messages().ShowInformation(title, NotRememberedText());
    return typed;
}

QStringList ServiceSecrets::KeysInDatabase()
{
    QStringList keys;
    db::Database& db = m_ctx.db();
    for (const char* f : kFamilies) {
        // The comparison with '' also leaves out null values, so only rows that really hold a
        // secret are listed.
        db::Query q(db, QStringLiteral("select Ключ from Константы where Ключ like :K escape '!' and Значение<>'' "
                                       "order by Ключ"));
        q.bind(QStringLiteral("K"), familyPattern(f));
        for (q.open(); !q.eof(); q.next())
            if (!keys.contains(q.str(QStringLiteral("Ключ"))))
                keys << q.str(QStringLiteral("Ключ"));
    }
    // The gateway's password lies in a column of SMS, out of reach of the query above, and is
    // listed only when it is not empty.
    if (legacy(kSmsPasswordSecret))
        keys << kSmsPasswordSecret;
    return keys;
}

int ServiceSecrets::ClearDatabase()
{
    // Without the right nothing is read or changed, and the result is the same 0 as for a database
    // that holds no secrets.
    if (!m_ctx.rights().ACCESS_CONTROL_SYSTEM)
        return 0;
    m_ctx.CheckConnection();
    const QStringList keys = KeysInDatabase();
    // This workstation keeps what it had not yet taken over.
    for (const QString& key : keys) {
        // An entry of the run is either a value already known or the mark of a forgotten secret,
        // which must not be brought back.
        if (m_run.contains(scoped(key)))
            continue;
        if (std::optional<QString> v = legacy(key)) {
            SecretStore* store = m_ctx.secretStore();
            // A value already in the store wins over the database's copy and is only loaded into
            // memory; the database's copy is written when the store has none.
            std::optional<QString> kept = store ? store->read(scoped(key)) : std::nullopt;
            if (!kept || kept->isEmpty())
                Write(key, *v);
            else
                m_run.insert(scoped(key), *kept);
        }
    }
    db::Database& db = m_ctx.db();
    // Opened after the take-over, because legacy() can no longer find a value once its row is
    // cleared.
    db::Transaction tr(db);
    for (const QString& key : keys) {
        if (key == kSmsPasswordSecret) {
            // The row of SMS stays and only its password is blanked, while a constant's whole row
            // is deleted.
            db::Query q(db, QStringLiteral("update SMS set ServicePass='' where ID=1"));
            q.exec();
        } else {
            db::Query q(db, QStringLiteral("delete from Константы where Ключ=:Ключ"));
            q.bind(QStringLiteral("Ключ"), key).exec();
        }
    }
    if (!keys.isEmpty())
        m_ctx.SaveToLog(QStringLiteral("Удаление паролей и ключей служб из базы данных: %1").arg(keys.size()));
    tr.commit();
    return int(keys.size());
}

QString ServiceSecrets::NotRememberedText()
{
    return QStringLiteral("<b>Пароль не запомнен</b>: на этом компьютере нет доступного хранилища паролей.<br>"
                          "Он будет запрошен снова при следующем запуске программы.");
}

}  // namespace kv
