// The main window: the hub that owns the connection, the session and the
// settings, and in which every journal, card and tool opens as a child window.
#pragma once

#include "platform/db/Database.h"
#include "shell/Session.h"
#include "shell/SettingsStore.h"
#include "startup/DesktopEnvironment.h"
#include "startup/DesktopStartup.h"

#include <QMainWindow>

class QMdiArea;
class QTimer;
class QLabel;

namespace kv {

class TDesktopForm : public QMainWindow, public DesktopEnvironment, public Session {
    Q_OBJECT

public:
    explicit TDesktopForm(QWidget* parent = nullptr);
    ~TDesktopForm() override;

    // Reads the settings, connects, checks the format and prepares the
    // window; throws StartupFailure for a fatal start.
    void FormCreate(RunMode mode, const QString& programDir, const SchemaUpgrade& upgrade);

    // Makes sure the connection is usable before a query: the server is
    // pinged and reconnected when it does not answer; the file is reopened
    // when closed. Errors of the reconnect reach the caller.
    void CheckConnection();

    // Booleans in the connection's dialect.
    QVariant GetBool(bool b) const { return ADOConnection1.dialect().GetBool(b); }
    bool GetBoolValue(const QVariant& v) const { return ADOConnection1.dialect().GetBoolValue(v); }

    // One audit row for the signed-in user.
    void SaveToLog(const QString& action, const QString& description = {});

    // Settings.
    int LoadParamValue(const QString& key) { return m_settings.LoadParamValue(key); }
    int LoadParamRecordValue(const QString& key) { return m_settings.LoadParamRecordValue(key); }
    void SaveParamValue(const QString& key, int value) { m_settings.SaveParamValue(key, value); }
    QString LoadConstantValue(const QString& key) { return m_settings.LoadConstantValue(key); }
    QString LoadConstantRecordValue(const QString& key) { return m_settings.LoadConstantRecordValue(key); }
    void SaveConstantValue(const QString& key, const QString& value) { m_settings.SaveConstantValue(key, value); }

    SettingsStore& settings() { return m_settings; }
    QMdiArea* mdiArea() const { return m_mdi; }

    // The one connection of the program.
    db::Database ADOConnection1;
    QTimer* PingTimer = nullptr;

public Q_SLOTS:
    void PingTimerTimer();

private:
    QMdiArea* m_mdi = nullptr;
    QLabel* m_connectionLabel = nullptr;
    SettingsStore m_settings;
};

// The main window of the running program.
extern TDesktopForm* DesktopForm;

}  // namespace kv
