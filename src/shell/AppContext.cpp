/*
 * Builds the shared context of a run and keeps its replaceable parts usable. The clock, opener and
 * messages have a default from the start, while the converter, printer, secrets and ExtractData
 * are made when first asked for. The connection check at the end serves both the context and
 * callers that hold only a database.
 */
#include "shell/AppContext.h"

#include "platform/db/DbError.h"
#include "platform/office/Converter.h"
#include "shell/AuditLog.h"
#include "shell/ExtractData.h"
#include "shell/ServiceSecrets.h"
#include "platform/sys/SecretStore.h"

namespace kv {

// The settings and notices take references to the connection and session, which works because
// those members are declared, and so built, before them.
AppContext::AppContext()
    : m_settings(m_db, m_session),
      m_notices(&m_db),
      m_clock(std::make_shared<Clock>()),
      m_opener(std::make_shared<NoOpener>()),
      m_messages(std::make_shared<NoMessages>())
{
    m_cacheFollower = std::make_unique<CacheFollower>(*this);
}

// Defined here, where the types held by unique_ptr and only forward-declared in the header are
// complete.
AppContext::~AppContext() = default;

// A null clock brings back the default, so clock() can dereference without a test; the opener and
// messages follow the same rule.
void AppContext::setClock(std::shared_ptr<Clock> clock)
{
    m_clock = clock ? std::move(clock) : std::make_shared<Clock>();
}

void AppContext::setOpener(std::shared_ptr<Opener> opener)
{
    m_opener = opener ? std::move(opener) : std::make_shared<NoOpener>();
}

void AppContext::setMessages(std::shared_ptr<UserMessages> messages)
{
    m_messages = messages ? std::move(messages) : std::make_shared<NoMessages>();
}

ExtractData& AppContext::extractData()
{
    if (!m_extractData)
        m_extractData = std::make_unique<ExtractData>(*this);
    return *m_extractData;
}

office::Converter& AppContext::converter()
{
    if (!m_converter)
        m_converter = std::make_shared<office::Converter>();
    return *m_converter;
}

office::Printer& AppContext::printer()
{
    if (!m_printer)
        m_printer = std::make_shared<office::LpPrinter>();
    return *m_printer;
}

// Null is accepted: the next converter() call then makes the default one.
void AppContext::setConverter(std::shared_ptr<office::Converter> converter) { m_converter = std::move(converter); }
void AppContext::setPrinter(std::shared_ptr<office::Printer> printer) { m_printer = std::move(printer); }

void AppContext::setSecretStore(std::shared_ptr<SecretStore> store)
{
    m_secretStore = std::move(store);
    // Drops the secrets object made over the former store; references taken from secrets() before
    // this call are no longer valid.
    m_secrets.reset();
}

ServiceSecrets& AppContext::secrets()
{
    if (!m_secrets)
        m_secrets = std::make_unique<ServiceSecrets>(*this);
    return *m_secrets;
}

// Host h, port 3306 and database d give "h:3306/d". Changing this form would make secrets stored
// under the old name unreachable.
QString AppContext::SecretScope() const
{
    if (m_env.InternetServer || m_db.isServer())
        return m_db.params().host + u':' + QString::number(m_db.params().port) + u'/' + m_db.params().database;
    return m_env.WorkBase.isEmpty() ? m_db.params().filePath : m_env.WorkBase;
}

void AppContext::CheckConnection()
{
    kv::CheckConnection(m_db);
}

void AppContext::SaveToLog(const QString& action, const QString& description)
{
    kv::SaveToLog(m_db, m_session, action, description);
}

void CheckConnection(db::Database& db)
{
    if (db.isServer()) {
        if (db.ping())
            return;
        // Lost inside a transaction: the server has rolled back what it
        // wrote. A new connection would write the rest without it, outside
        // any transaction; the work stops here, to be done again whole.
        if (db.transactionDepth() > 0)
            throw db::DbError(QStringLiteral("Соединение с сервером базы данных прервано: изменения не сохранены."));
        // Outside a transaction no unfinished work hangs on the lost connection, so a new one can
        // take its place.
        db.reconnect();
    } else if (!db.isOpen()) {
        db.reconnect();
    }
}

}  // namespace kv
