// What the services and windows of a run share: the connection, the
// installation and its paths, the signed-in session and its rights, the
// settings and the options they hold, the exchange slots of the windows,
// the notices of stored changes, the clock and the opener of files. Made once at start and handed
// to whoever needs it; nothing reaches it through a global.
#pragma once

#include "platform/db/Database.h"
#include "shell/ChangeNotifier.h"
#include "shell/Clock.h"
#include "shell/DesktopEnvironment.h"
#include "shell/Opener.h"
#include "shell/ParamExchange.h"
#include "shell/ReferenceCaches.h"
#include "shell/Rights.h"
#include "shell/Session.h"
#include "shell/SettingsStore.h"
#include "shell/UserMessages.h"
#include "shell/UserSettings.h"

#include <memory>

namespace kv::office {
class Converter;
class Printer;
}  // namespace kv::office

namespace kv {

class ExtractData;
class SecretStore;
class ServiceSecrets;

class AppContext {
public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    db::Database& db() { return m_db; }
    const db::Dialect& dialect() const { return m_db.dialect(); }
    DesktopEnvironment& env() { return m_env; }
    const DesktopEnvironment& env() const { return m_env; }
    Session& session() { return m_session; }
    const Session& session() const { return m_session; }
    Rights& rights() { return m_rights; }
    const Rights& rights() const { return m_rights; }
    SettingsStore& settings() { return m_settings; }
    // The signed-in user's options and those of the whole database.
    UserSettings& options() { return m_options; }
    const UserSettings& options() const { return m_options; }
    ParamExchangeStore& exchange() { return m_exchange; }
    ChangeNotifier& notices() { return m_notices; }
    ReferenceCaches& caches() { return m_caches; }
    // Tells when a reference cache was rebuilt after a stored change.
    CacheFollower& cacheFollower() { return *m_cacheFollower; }
    const Clock& clock() const { return *m_clock; }
    Opener& opener() { return *m_opener; }
    // The opener itself, for one that hands some addresses on to it.
    std::shared_ptr<Opener> openerShared() const { return m_opener; }
    UserMessages& messages() { return *m_messages; }
    // The desktop's secret store of this workstation; null when the run has
    // none (the secrets are then kept for the run only).
    SecretStore* secretStore() const { return m_secretStore.get(); }
    void setSecretStore(std::shared_ptr<SecretStore> store);
    // The passwords and keys of the outside services (ServiceSecrets.h).
    ServiceSecrets& secrets();
    // What this database is called in the secret store: the server and its
    // database, or the database file.
    QString SecretScope() const;
    // The single service of requisites, look-ups, tracking and the file
    // store (the hidden service window), made on first use.
    ExtractData& extractData();
    // Documents to PDF (LibreOffice, kept for the run: its profile is made
    // once) and the printer; both replaced by tests.
    office::Converter& converter();
    office::Printer& printer();

    // Replaced by the desktop at start and by tests.
    void setClock(std::shared_ptr<Clock> clock);
    void setOpener(std::shared_ptr<Opener> opener);
    void setMessages(std::shared_ptr<UserMessages> messages);
    void setConverter(std::shared_ptr<office::Converter> converter);
    void setPrinter(std::shared_ptr<office::Printer> printer);

    // Makes sure the connection is usable before a query: the server is
    // pinged and reconnected when it does not answer; a closed file is
    // opened again. Errors of the reconnect reach the caller.
    void CheckConnection();
    // One audit row for the signed-in user.
    void SaveToLog(const QString& action, const QString& description = {});

private:
    db::Database m_db;
    DesktopEnvironment m_env;
    Session m_session;
    Rights m_rights;
    SettingsStore m_settings;
    ParamExchangeStore m_exchange;
    ChangeNotifier m_notices;
    ReferenceCaches m_caches;
    UserSettings m_options;
    std::unique_ptr<CacheFollower> m_cacheFollower;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<Opener> m_opener;
    std::shared_ptr<UserMessages> m_messages;
    std::unique_ptr<ExtractData> m_extractData;
    std::shared_ptr<SecretStore> m_secretStore;
    std::unique_ptr<ServiceSecrets> m_secrets;
    std::shared_ptr<office::Converter> m_converter;
    std::shared_ptr<office::Printer> m_printer;
};

// The reconnect rule of AppContext::CheckConnection for any connection.
void CheckConnection(db::Database& db);

}  // namespace kv
